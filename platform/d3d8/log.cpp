/*
 * Duplicates are dropped through one process-wide set, whose mutex stays held while printing so
 * that warnings from different threads cannot interleave; the consequence is not part of the key.
 */
#include "platform/d3d8/log.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace platform::d3d8 {

void WarnOnce(const char* what, unsigned value, const char* consequence) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, unsigned>> seen;
  std::lock_guard<std::mutex> lock(mutex);
  if (!seen.emplace(what, value).second) return;
  std::fprintf(stderr, "d3d8: %s %u %s\n", what, value, consequence);
}

}  // namespace platform::d3d8
