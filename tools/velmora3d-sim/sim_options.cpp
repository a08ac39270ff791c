/*
 * Sorts the arguments once, in the constructor, into positional ones and a map from option name to
 * value text. Integer and Number convert that text only when asked, through Value, which throws if
 * the option is absent. Each failure becomes a UsageError.
 */
#include "tools/velmora3d-sim/sim_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

SimOptions::SimOptions(int argc, char** argv, std::initializer_list<const char*> names) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      positional.push_back(arg);
      continue;
    }
    bool known = false;
    for (const char* name : names) known = known || arg == name;
    if (!known) throw UsageError("unknown option " + arg);
    if (values.count(arg) != 0) throw UsageError(arg + " given twice");
    if (i + 1 >= argc) throw UsageError(arg + " needs a value");
    // The next argument is taken whatever it looks like, so a value may itself start with a dash,
    // as in "--dt -5".
    values[arg] = argv[++i];
  }
}

const std::string& SimOptions::Value(const char* name) const {
  const auto it = values.find(name);
  if (it == values.end()) throw UsageError(std::string(name) + " is required");
  return it->second;
}

long long SimOptions::Integer(const char* name, long long min, long long max) const {
  const std::string& text = Value(name);
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // The empty text needs its own test: strtoll stops at once on the terminating zero, which would
  // otherwise pass as 0.
  if (text.empty() || *end != '\0' || errno == ERANGE || value < min || value > max)
    throw UsageError(std::string(name) + " must be a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not \"" + text + "\"");
  return value;
}

double SimOptions::Number(const char* name) const {
  const std::string& text = Value(name);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value))
    throw UsageError(std::string(name) + " must be a number, not \"" + text + "\"");
  return value;
}
