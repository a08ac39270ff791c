// Writing the C++ source that embeds a script's resources, and its dependency file.
#pragma once

#include <filesystem>
#include <string>

#include "tools/rc/rc_script.h"

namespace velmora::rc {

// The source defines the executable's resource table; file contents come in through the
// assembler's .incbin, so large media cost the compiler nothing.
bool WriteSource(const Script& script, const std::filesystem::path& scriptPath, const std::filesystem::path& output,
                 std::string* error);
// A make-style dependency file naming every file the output was made from.
bool WriteDepfile(const Script& script, const std::filesystem::path& output, const std::filesystem::path& depfile,
                  std::string* error);

}  // namespace velmora::rc
