/*
 * Moves the shown light-map image one step along a random walk whose whole state lies in the
 * caller's three variables.
 */
#include "scene/light_map_flicker.h"

#include <cmath>

#include "effects/random.h"

namespace {

constexpr float kStepSeconds = 0.1f;
constexpr int kLastImage = 9;

}  // namespace

void UpdateLightMapFlicker(float dt, int& lightMapFrame, float& flickerClock, int& lightMapTarget) {
  flickerClock += dt;
  if (!(flickerClock > kStepSeconds)) return;
  // Whole steps are dropped, not caught up: 0.35 s leaves about 0.05 s and moves one image.
  flickerClock = std::fmod(flickerClock, kStepSeconds);
  // Redraws until the target differs, so the step below never overshoots it.
  while (lightMapFrame == lightMapTarget) {
    const int r = crt::rand() % 21;
    lightMapTarget = r - 5;
    if (lightMapTarget < 0) lightMapTarget = 0;
    if (lightMapTarget > kLastImage) lightMapTarget = kLastImage;
  }
  lightMapFrame += lightMapTarget > lightMapFrame ? 1 : -1;
}
