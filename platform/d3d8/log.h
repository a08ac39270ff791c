// Warnings from the Direct3D layer, each printed once per process.
#pragma once

namespace platform::d3d8 {

// Prints "d3d8: <what> <value> ..." to standard error the first time a
// (what, value) pair is seen.
void WarnOnce(const char* what, unsigned value, const char* consequence);

}  // namespace platform::d3d8
