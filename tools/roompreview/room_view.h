// Draws the room the way the saver does, as far as a preview needs: light-mapped
// walls, arches, wall shields, floor, gold and dome (unlit, texture times light
// map); every other mesh lit by the room's two lights; gems blended; flames,
// halos and the light shafts added on top.
#pragma once

#include <map>
#include <string>

#include "tools/roompreview/raster.h"
#include "tools/roomgen/lightmap.h"
#include "tools/roomgen/room_model.h"

namespace roompreview {

struct Texture {
  int width = 0, height = 0;
  std::vector<float> rgba;  // linear 0..1
  Rgb tint{1, 1, 1};       // stands in when the image could not be read
  bool loaded = false;
};

class RoomView {
 public:
  // Textures and light maps come from `mediaDir` (the generated scene folder).
  RoomView(const roomgen::RoomModel& room, const std::string& mediaDir);
  void Render(Raster* raster, Vec3 eye) const;

  const std::map<std::string, Texture>& Textures() const { return textures_; }

 private:
  const Texture& Tex(const std::string& name) const;
  void Load(const std::string& name);

  const roomgen::RoomModel& room_;
  std::string dir_;
  std::map<std::string, Texture> textures_;
};

// Bilinear, wrapping (or black outside [0, 1] when `border`).
Rgb Sample(const Texture& t, float u, float v, bool border, float* alpha = nullptr);

}  // namespace roompreview
