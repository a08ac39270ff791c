// libFuzzer target over the sim tool's JSON reader: any text parses or is refused with
// UsageError; nothing else may escape, and what parses is a tree of the kinds it names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/velmora3d-sim/json_reader.h"
#include "tools/velmora3d-sim/sim_options.h"

namespace {

void Walk(const JsonValue& value) {
  if (value.kind == JsonValue::Kind::Object && value.keys.size() != value.items.size()) std::abort();
  if (value.kind != JsonValue::Kind::Object && !value.keys.empty()) std::abort();
  for (const JsonValue& item : value.items) Walk(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    Walk(ParseJson(text));
  } catch (const UsageError&) {
  }
  return 0;
}
