// The piece: a slow loop in D minor for pads, harp, chimes and a low drone.
#pragma once

#include "tools/musicgen/synth.h"

namespace music {

// Length of one pass of the loop, in seconds (eleven chords of five seconds).
constexpr double kLoopSeconds = 55.0;

// Renders one seamless pass of the loop.
LoopBuffer RenderLoop();

}  // namespace music
