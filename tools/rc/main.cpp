// velmora-rc: compiles a resource script into a C++ source holding the resource table.
//
//   velmora-rc SCRIPT.rc -o OUTPUT.cpp [-d DEPFILE] [-I DIR]...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/rc/rc_emit.h"
#include "tools/rc/rc_script.h"

// Collects paths from the command line, then parses the script, writes the source and, if asked,
// the depfile, each step running only if the one before succeeded. Exits with 0 on success, 1 when
// a step fails and 2 on bad usage.
int main(int argc, char** argv) {
  std::filesystem::path script, output, depfile;
  std::vector<std::filesystem::path> includeDirs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option in last place has no value, so it falls through to the unexpected-argument branch.
    bool hasValue = i + 1 < argc;
    if (arg == "-o" && hasValue) {
      output = argv[++i];
    } else if (arg == "-d" && hasValue) {
      depfile = argv[++i];
    } else if (arg == "-I" && hasValue) {
      includeDirs.emplace_back(argv[++i]);
    } else if (arg.rfind("-I", 0) == 0 && arg.size() > 2) {
      includeDirs.emplace_back(arg.substr(2));
    } else if (arg[0] != '-' && script.empty()) {
      script = arg;
    } else {
      std::fprintf(stderr, "velmora-rc: unexpected argument '%s'\n", arg.c_str());
      // An empty script path makes the check after the loop print the usage and return 2.
      script.clear();
      break;
    }
  }
  if (script.empty() || output.empty()) {
    std::fprintf(stderr, "usage: velmora-rc SCRIPT.rc -o OUTPUT.cpp [-d DEPFILE] [-I DIR]...\n");
    return 2;
  }
  velmora::rc::Script parsed;
  std::string error;
  if (!velmora::rc::ParseScript(script, includeDirs, &parsed, &error) ||
      !velmora::rc::WriteSource(parsed, script, output, &error) ||
      (!depfile.empty() && !velmora::rc::WriteDepfile(parsed, output, depfile, &error))) {
    std::fprintf(stderr, "velmora-rc: %s\n", error.c_str());
    // Runs even when parsing failed, so output from an earlier run does not survive as if current.
    std::remove(output.string().c_str());
    return 1;
  }
  return 0;
}
