/*
 * Loads the room's textures once, then draws the whole room into a Raster for a given eye point.
 * Render flattens the frame tree into a list of meshes, ties some frame names to a light map and
 * its projection, and shades the rest with two computed lights. The drawing order matters: opaque
 * meshes fill the depth buffer first, then come the blended gems, the additive light shafts and
 * the glows of torches and fireplaces. Pictures that could not be decoded stay in the texture
 * table and are drawn in a flat tint.
 */
#include "tools/roompreview/room_view.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <stb_image.h>

#include "tools/roomgen/furniture.h"
#include "tools/roomgen/jpeg_writer.h"

namespace roompreview {

namespace {

using roomgen::Frame;
using roomgen::Mesh;

// Frame names that share a wall's light map, one row per wall in the order wall01 to wall04. Each
// row must end with nullptr because Render walks it until then; a new longest row needs a larger
// second dimension.
const char* const kWallShields[4][9] = {
    {"s_shield01", "s_shield", "Swords02", "Swords01", nullptr},
    {"RoundShield14", "BigShield13", "RoundShield17", "BigShield17", "RoundShield21", "BigShield21",
     "RoundShield22", "BigShield22", nullptr},
    {nullptr},
    {"BigShield26", "RoundShield26", "BigShield27", "RoundShield27", "BigShield28", "RoundShield28",
     "BigShield29", "RoundShield29", nullptr},
};

// Just scales a byte to 0..1 without any gamma curve; 128 becomes about 0.502.
float Srgb(uint8_t c) { return c / 255.f; }

}  // namespace

// Bilinear lookup. With border set, coordinates outside 0..1 give black, as light maps need;
// otherwise the texture repeats. Alpha is set before the early returns, so callers get 1 in those
// cases.
Rgb Sample(const Texture& t, float u, float v, bool border, float* alpha) {
  if (alpha) *alpha = 1;
  if (!t.loaded) return t.tint;
  if (border && (u < 0 || u > 1 || v < 0 || v > 1)) return {0, 0, 0};
  // Texel centres sit at half positions: u = 0.5 on a width of 4 gives x = 1.5, an even mix of
  // texels 1 and 2.
  float x = u * t.width - 0.5f, y = v * t.height - 0.5f;
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto at = [&](int xi, int yi) {
    if (border) {
      // Coordinates inside 0..1 can still reach half a texel past the edge, so neighbour -1
      // becomes 0 here.
      xi = std::clamp(xi, 0, t.width - 1);
      yi = std::clamp(yi, 0, t.height - 1);
    } else {
      // The remainder of a negative number is negative in C++, so the width is added before a
      // second remainder: -1 with width 4 gives 3.
      xi = ((xi % t.width) + t.width) % t.width;
      yi = ((yi % t.height) + t.height) % t.height;
    }
    return &t.rgba[(size_t(yi) * t.width + xi) * 4];
  };
  const float *a = at(x0, y0), *b = at(x0 + 1, y0), *c = at(x0, y0 + 1), *d = at(x0 + 1, y0 + 1);
  float out[4];
  for (int k = 0; k < 4; ++k)
    out[k] = (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
  if (alpha) *alpha = out[3];
  return {out[0], out[1], out[2]};
}

RoomView::RoomView(const roomgen::RoomModel& room, const std::string& dir) : room_(room), dir_(dir) {
  roomgen::ForEachFrame(room.root, Mat4::Identity(), [&](const Frame& f, const Mat4&) {
    if (f.mesh)
      for (const auto& m : f.mesh->materials) Load(m.texture);
  });
  // Loads ten light maps for each of four sets. Render uses number 5 alone; the others are there
  // for the texture table.
  for (const char* set : {"floor", "wall1", "wall2", "ceiling"})
    for (int i = 1; i <= 10; ++i) {
      char n[64];
      std::snprintf(n, sizeof n, "%s_IL%04d.jpg", set, i);
      Load(n);
    }
  Load("ray.jpg");
  // Render draws flames as glows and does not sample this picture.
  Load("flame.tga");
}

void RoomView::Load(const std::string& name) {
  // Names are decoded once, even when many materials share them. Failed loads are stored too, so
  // they are not tried again.
  if (name.empty() || textures_.count(name)) return;
  Texture t;
  std::string path = dir_ + "/" + name;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (name.ends_with(".jpg") && !bytes.empty()) {
    try {
      roomgen::RgbImage img = roomgen::DecodeJpeg(bytes);
      t.width = img.width;
      t.height = img.height;
      for (size_t i = 0; i < img.rgb.size(); i += 3)
        t.rgba.insert(t.rgba.end(), {Srgb(img.rgb[i]), Srgb(img.rgb[i + 1]), Srgb(img.rgb[i + 2]), 1.f});
      // Set after the pixels are complete; if decoding throws, the texture stays unloaded and
      // Sample falls back to its tint.
      t.loaded = true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "preview: %s: %s\n", path.c_str(), e.what());
    }
  } else if (!bytes.empty() && !name.ends_with(".dds")) {
    int w, h, n;
    // The last argument forces four channels whatever the file holds, which matches the RGBA
    // layout Sample indexes.
    unsigned char* px = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (px) {
      t.width = w;
      t.height = h;
      for (int i = 0; i < w * h * 4; ++i) t.rgba.push_back(Srgb(px[i]));
      stbi_image_free(px);
      t.loaded = true;
    }
  }
  // Compressed DDS pictures (banner, gems) are shown in their main colour.
  if (name == "banner.dds") t.tint = {0.55f, 0.08f, 0.07f};
  if (name == "giantgem.dds") t.tint = {0.9f, 0.15f, 0.2f};
  if (name == "giantgem_green.dds") t.tint = {0.15f, 0.85f, 0.3f};
  textures_[name] = std::move(t);
}

const Texture& RoomView::Tex(const std::string& name) const {
  // Static so that the returned reference outlives the call. Materials with an empty texture name
  // end up here, since Load ignores them.
  static const Texture none;
  auto it = textures_.find(name);
  return it == textures_.end() ? none : it->second;
}

void RoomView::Render(Raster* raster, Vec3 eye) const {
  Vec3 centre;
  float radius;
  roomgen::BoundingSphere(room_, &centre, &radius);
  const float intensity = 0.5f;
  // The light shines down and slightly towards +z; negating its direction gives the vector to the
  // light that the dot product needs.
  const Vec3 toLight0 = -Normalize(Vec3{0, -1, 0.1f});

  // Which light map and projection each mesh takes, as the scene's groups decide.
  std::vector<std::pair<const Frame*, Mat4>> meshes;
  // Keeps pointers into the frame tree together with each frame's world matrix, so the later loops
  // need not walk the tree again.
  roomgen::ForEachFrame(room_.root, Mat4::Identity(), [&](const Frame& f, const Mat4& w) {
    if (f.mesh) meshes.push_back({&f, w});
  });
  std::map<std::string, Mat4> proj;
  // Must have the same keys as proj: the mesh loop looks a name up in proj and then calls set.at,
  // which throws if it is missing.
  std::map<std::string, std::string> set;
  // Uses the first mesh with that name and falls back to the identity matrix when there is none.
  auto projectionOf = [&](const std::string& surface) {
    for (auto& [f, w] : meshes)
      if (f->name == surface) return roomgen::LightMapMatrix(roomgen::MeshBox(*f->mesh), w);
    return Mat4::Identity();
  };
  for (int i = 0; i < 4; ++i) {
    std::string wall = "wall0" + std::to_string(i + 1);
    Mat4 p = projectionOf(wall);
    // wall01 takes its map from the wall2 set, the other three walls from wall1.
    std::string s = i == 0 ? "wall2_IL0005.jpg" : "wall1_IL0005.jpg";
    for (const std::string& n : {wall, "arches0" + std::to_string(i + 1)}) {
      proj[n] = p;
      set[n] = s;
    }
    for (const char* const* n = kWallShields[i]; *n; ++n) {
      // Shields use the projection of the wall itself, not of their own box, so they pick up the
      // light that falls on that part of the wall.
      proj[*n] = p;
      set[*n] = s;
    }
  }
  proj["floor"] = proj["gold"] = projectionOf("floor");
  set["floor"] = set["gold"] = "floor_IL0005.jpg";
  proj["dome"] = projectionOf("dome");
  set["dome"] = "ceiling_IL0005.jpg";

  // Gems wait for the second pass because they blend with what is already in the frame and, when
  // translucent, write no depth.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& [f, w] : meshes) {
      const Mesh& m = *f->mesh;
      bool gem = f->name.find("giantgem") != std::string::npos;
      if ((pass == 1) != gem) continue;
      auto lm = proj.find(f->name);
      const bool mapped = lm != proj.end();
      const Texture* lightMap = mapped ? &Tex(set.at(f->name)) : nullptr;
      for (size_t t = 0; t < m.FaceCount(); ++t) {
        const roomgen::Material& mat = m.materials[m.faceMaterial[t]];
        const Texture& tex = Tex(mat.texture);
        roompreview::Varying v[3];
        for (int k = 0; k < 3; ++k) {
          uint32_t i = m.indices[3 * t + k];
          v[k].world = TransformPoint(m.positions[i], w);
          v[k].normal = Normalize(TransformNormal(m.normals[i], w));
          v[k].u = m.uvs[2 * i];
          v[k].v = m.uvs[2 * i + 1];
        }
        Shader shade = [&](const Varying& f2, float* alpha) {
          float ta;
          Rgb c = Sample(tex, f2.u, f2.v, false, &ta);
          if (mapped) {
            // Light map coordinates come from the pixel's world position, not from the mesh's own
            // texture coordinates.
            Vec3 uv = TransformPoint(f2.world, lm->second);
            Rgb l = Sample(*lightMap, uv.x, uv.y, true);
            *alpha = 1;
            return Rgb{c.r * l.r, c.g * l.g, c.b * l.b};
          }
          // Fixed-function lighting: white material ambient, the two lights.
          Vec3 n = f2.normal;
          float d0 = std::fmax(0.f, Dot(n, toLight0));
          // The second light sits at the centre of the room's bounding sphere and does not weaken
          // with distance.
          float d1 = std::fmax(0.f, Dot(n, Normalize(centre - f2.world)));
          // Ambient light alone gives 0.8, 0.3, 0. A white surface facing the centre with d0 = 0
          // and d1 = 1 reaches 1.3, 0.8, 0.5, and the clamp below cuts red to 1.
          Rgb lit{0.3f + intensity + mat.diffuse.r * (d0 + intensity * d1) + mat.emissive.r,
                  0.3f + mat.diffuse.g * (d0 + intensity * d1) + mat.emissive.g,
                  mat.diffuse.b * (d0 + intensity * d1) + mat.emissive.b};
          lit = {std::fmin(lit.r, 1.f), std::fmin(lit.g, 1.f), std::fmin(lit.b, 1.f)};
          *alpha = gem ? mat.diffuse.a * ta : 1;
          return Rgb{c.r * lit.r, c.g * lit.g, c.b * lit.b};
        };
        raster->Triangle(v[0], v[1], v[2], shade);
      }
    }

  // Light shafts under the grate: 6 x 6 upright quads turned towards the eye.
  for (auto& [f, w] : meshes) {
    if (f->name != "ceil_cage") continue;
    roomgen::Box b = roomgen::MeshBox(*f->mesh);
    Vec3 size = b.Size();
    const Texture& ray = Tex("ray.jpg");
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        // Starts half a cell in, so shafts hang from cell centres: a cage 120 wide puts them at
        // 10, 30 and so on up to 110.
        Vec3 top = TransformPoint({b.min.x + size.x / 12 + i * size.x / 6, b.max.y, b.min.z + size.z / 12 + j * size.z / 6}, w);
        Vec3 to = eye - top;
        // Dropping the height from the eye direction keeps the quads upright; they turn around the
        // vertical axis alone.
        Vec3 right = Normalize(Cross({0, 1, 0}, Vec3{to.x, 0, to.z}));
        Varying q[4];
        q[0].world = top - right * 20;
        q[1].world = top + right * 20;
        // Each shaft widens from 40 units at the top to 80 at the bottom, 300 units lower.
        q[2].world = top + right * 40 - Vec3{0, 300, 0};
        q[3].world = top - right * 40 - Vec3{0, 300, 0};
        q[0].u = 0, q[0].v = 0, q[1].u = 1, q[1].v = 0, q[2].u = 1, q[2].v = 1, q[3].u = 0, q[3].v = 1;
        Shader shaft = [&](const Varying& f2, float* alpha) {
          Rgb c = Sample(ray, f2.u, f2.v, true);
          *alpha = 50 / 255.f;
          return Rgb{c.r * 250 / 255.f, c.g * 200 / 255.f, c.b * 200 / 255.f};
        };
        // Additive triangles are not culled, so the winding of the two halves doesn't matter, and
        // overlapping shafts add up.
        raster->Triangle(q[0], q[1], q[2], shaft, Blend::kAdditive);
        raster->Triangle(q[0], q[2], q[3], shaft, Blend::kAdditive);
      }
  }

  // Flames and their halos.
  Vec3 torchCentre;
  int torches = 0;
  for (auto& [f, w] : meshes)
    if (f->name.find("torch") != std::string::npos) {
      torchCentre = torchCentre + TranslationOf(w);
      ++torches;
    }
  // Averages the torch positions; the test avoids dividing by zero in a room without torches.
  if (torches) torchCentre = torchCentre * (1.f / torches);
  for (auto& [f, w] : meshes) {
    if (f->name.find("torch") != std::string::npos) {
      Vec3 p[2];
      roomgen::TorchFlamePoints(*f->mesh, TranslationOf(w), torchCentre, p);
      for (Vec3 q : p) {
        // The flame points are in the torch's own space, so they go through its world matrix. The
        // offsets below are added afterwards and therefore point straight up however the torch is
        // turned.
        Vec3 at = TransformPoint(q, w);
        raster->Glow(at + Vec3{0, 8, 0}, 9, {1.0f, 0.6f, 0.2f});
        raster->Glow(at + Vec3{0, 14, 0}, 6, {0.9f, 0.8f, 0.5f});
        // The wide, dim glow is the halo around the two small, bright ones that form the flame.
        raster->Glow(at + Vec3{0, 10, 0}, 40, {0.18f, 0.12f, 0.1f});
      }
    }
    if (f->name.find("fireplace") != std::string::npos) {
      // Fireplace glows are placed from the frame's origin, without reference to the shape of the
      // mesh.
      Vec3 at = TranslationOf(w);
      raster->Glow(at + Vec3{0, 14, 0}, 26, {1.0f, 0.5f, 0.15f});
      raster->Glow(at + Vec3{0, 24, 0}, 14, {0.9f, 0.8f, 0.4f});
      raster->Glow(at + Vec3{0, 10, 0}, 60, {0.15f, 0.1f, 0.08f});
    }
  }
}

}  // namespace roompreview
