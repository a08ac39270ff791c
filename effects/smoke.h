// The two faint grey smoke plumes of the room: particle systems owned by the scene and
// configured here. Their size and speed scale with the room's radius R (0 for a model
// without bounds). The scene draws both at its centre + (28, 7, 206).
#pragma once

#include "effects/particle_system.h"

enum class SmokePlume { kA, kB };

inline constexpr float kSmokeOffset[3] = {28.0f, 7.0f, 206.0f};

// One plume: A leans towards +z from (0, 0, 5), B towards -z from (0, 0, -5); each curls
// back towards the middle and sinks as it fades.
void ConfigureSmokePlume(CParticleSystem& plume, SmokePlume which, float roomRadius);
// Plume A completely, then plume B. Only parameters change: puffs alive go on as born.
void ConfigureSmoke(CParticleSystem& plumeA, CParticleSystem& plumeB, float roomRadius);
