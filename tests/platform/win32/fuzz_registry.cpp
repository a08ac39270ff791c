// libFuzzer target over the settings file's parser: any text is parsed; what parses is
// written, and the text written must parse again to the same keys, values and comments,
// and be written again the same, so that rewriting a user's file changes nothing in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win32/registry_file.h"

namespace {

using platform::win32::RegistryDocument;

bool Same(const RegistryDocument& a, const RegistryDocument& b) {
  if (a.header != b.header || a.tail != b.tail || a.keys.size() != b.keys.size()) return false;
  for (size_t k = 0; k < a.keys.size(); ++k) {
    const auto &x = a.keys[k], &y = b.keys[k];
    if (x.path != y.path || x.comments != y.comments || x.values.size() != y.values.size()) return false;
    for (size_t v = 0; v < x.values.size(); ++v) {
      const auto &p = x.values[v], &q = y.values[v];
      if (p.name != q.name || p.type != q.type || p.data != q.data || p.comments != q.comments) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RegistryDocument first, second;
  platform::win32::RegistryParseError error;
  if (!platform::win32::ParseRegistry(text, &first, &error)) return 0;
  const std::string written = platform::win32::FormatRegistry(first);
  if (!platform::win32::ParseRegistry(written, &second, &error)) std::abort();
  if (!Same(first, second) || platform::win32::FormatRegistry(second) != written) std::abort();
  return 0;
}
