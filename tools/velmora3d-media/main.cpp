// velmora3d-media: list, extract and pack RAR 2.0 media archives.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/velmora3d-media/tool.h"

namespace {

const char kUsage[] =
    "usage: velmora3d-media COMMAND ...\n"
    "\n"
    "  list ARCHIVE [--json]                      show the entries of an archive\n"
    "  extract ARCHIVE NAME [-p PASSWORD] [-o FILE]\n"
    "                                             write one entry's bytes to a file\n"
    "  pack -o ARCHIVE [options] FILE...          make a RAR 2.0 archive\n"
    "\n"
    "'velmora3d-media COMMAND --help' describes each command.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora::media_tool;
  // The program's own name is dropped, so args[0] is the command word.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    // Help that was not asked for goes to standard error with status 2. The same text on request
    // goes to standard output with status 0.
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  std::string command = args[0];
  // Each Run function gets only what follows the command: for "list a.rar --json" it sees "a.rar"
  // and "--json".
  args.erase(args.begin());
  if (command == "list") return RunList(args);
  if (command == "extract") return RunExtract(args);
  if (command == "pack") return RunPack(args);
  // Command words must match exactly, in lower case; anything else ends here.
  std::fprintf(stderr, "velmora3d-media: unknown command '%s'\n\n%s", command.c_str(), kUsage);
  return kExitUsage;
}
