// Direct3D 8 as the saver calls it: on Windows the SDK's <d3d8.h>, elsewhere our layer
// on OpenGL with the same interfaces and values.
#pragma once

#ifdef _WIN32
#include "platform/win32.h"
#include <d3d8.h>
// Gamma-ramp flags the cross compiler's headers lack.
#ifndef D3DSGR_NO_CALIBRATION
#define D3DSGR_NO_CALIBRATION 0x00000000L
#endif
#ifndef D3DSGR_CALIBRATE
#define D3DSGR_CALIBRATE 0x00000001L
#endif
#else
#include "platform/d3d8/caps.h"
#include "platform/d3d8/interfaces.h"
#include "platform/d3d8/math_types.h"
#include "platform/d3d8/types.h"
#endif
