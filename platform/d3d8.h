// Direct3D 8 as the saver calls it. On Windows this would be the SDK's <d3d8.h>.
#pragma once

#include "platform/d3d8/caps.h"
#include "platform/d3d8/interfaces.h"
#include "platform/d3d8/math_types.h"
#include "platform/d3d8/types.h"
