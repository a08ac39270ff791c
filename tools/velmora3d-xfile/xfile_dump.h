// Renders a Summary as readable text or as one JSON object.
#pragma once

#include <string>

#include "tools/velmora3d-xfile/xfile_summary.h"

namespace velmora::xfile {

std::string ToText(const Summary& s);
std::string ToJson(const Summary& s);

}  // namespace velmora::xfile
