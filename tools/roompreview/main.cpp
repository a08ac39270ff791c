// velmora-roompreview --media DIR --out DIR [--size WxH]: renders the generated
// room from the first point of every camera track and from a few fixed views,
// and writes a contact sheet of the textures and light maps, as PNG files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <stb_image_write.h>

#include "tools/roompreview/d3d_view.h"
#include "tools/roompreview/raster.h"
#include "tools/roompreview/room_view.h"
#include "tools/roomgen/room_layout.h"
#include "tools/roomgen/tracks.h"

namespace roompreview {
namespace {

// View matrix for row vectors in a left-handed frame: the axes fill the columns and the last row
// moves the eye to the origin. With the eye at (0, 0, -10) looking at the origin, f is (0, 0, 1)
// and m[3][2] is 10, so the origin comes out 10 units ahead.
Mat4 LookAt(Vec3 eye, Vec3 at) {
  Vec3 f = Normalize(at - eye);
  Vec3 up{0, 1, 0};
  // Within about 2.6 degrees of straight up or down, the cross product with +y would shrink
  // towards zero and leave r without a usable direction, so +z stands in.
  if (std::fabs(f.y) > 0.999f) up = {0, 0, 1};
  Vec3 r = Normalize(Cross(up, f)), u = Cross(f, r);
  Mat4 v = Mat4::Identity();
  v.m[0][0] = r.x, v.m[0][1] = u.x, v.m[0][2] = f.x;
  v.m[1][0] = r.y, v.m[1][1] = u.y, v.m[1][2] = f.y;
  v.m[2][0] = r.z, v.m[2][1] = u.z, v.m[2][2] = f.z;
  v.m[3][0] = -Dot(r, eye), v.m[3][1] = -Dot(u, eye), v.m[3][2] = -Dot(f, eye);
  return v;
}

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) {
    std::fprintf(stderr, "velmora-roompreview: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Renders at twice the size and averages down, which smooths edges and textures.
bool Shoot(const RoomView& view, Vec3 eye, Vec3 at, int w, int h, const std::string& path) {
  Raster r(2 * w, 2 * h, LookAt(eye, at), roomgen::kPi / 4, 10, 1500);
  view.Render(&r, eye);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  const auto& px = r.Pixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb s{};
      for (int k = 0; k < 4; ++k) {
        // k runs over a 2 x 2 block: k / 2 picks the row, k % 2 the column. Pixel (3, 1) averages
        // columns 6 and 7 of rows 2 and 3. Clamping waits until after the average, so values above
        // 1 count in full.
        const Rgb& p = px[size_t(2 * y + k / 2) * (2 * w) + 2 * x + k % 2];
        s = {s.r + p.r / 4, s.g + p.g / 4, s.b + p.b / 4};
      }
      uint8_t* o = &rgb[(size_t(y) * w + x) * 3];
      o[0] = uint8_t(std::clamp(s.r, 0.f, 1.f) * 255 + 0.5f);
      o[1] = uint8_t(std::clamp(s.g, 0.f, 1.f) * 255 + 0.5f);
      o[2] = uint8_t(std::clamp(s.b, 0.f, 1.f) * 255 + 0.5f);
    }
  return WritePng(path, w, h, rgb);
}

// Every texture and light map in a grid of 128 x 128 cells, in name order, each
// scaled to fit its cell with its shape kept. Compressed DDS pictures show their tint.
bool ContactSheet(const RoomView& view, const std::string& path) {
  const int tile = 128, gap = 4, cols = 10;
  const auto& tex = view.Textures();
  // Rounds up, so that a part-filled last row gets its space: 23 pictures make (23 + 9) / 10 = 3
  // rows, and the sheet is then 3 * 132 + 4 = 400 pixels high.
  int rows = int((tex.size() + cols - 1) / cols);
  int w = cols * (tile + gap) + gap, h = rows * (tile + gap) + gap;
  std::vector<uint8_t> rgb(size_t(w) * h * 3, 40);
  int i = 0;
  for (const auto& [name, t] : tex) {
    int ox = gap + (i % cols) * (tile + gap), oy = gap + (i / cols) * (tile + gap);
    int tw = tile, th = tile;
    // Just the shorter side shrinks: a 256 x 64 picture becomes 128 x 32. Very long, thin ones
    // keep at least one pixel, and a picture that is not loaded takes the whole cell.
    if (t.loaded && t.width > t.height) th = std::max(1, tile * t.height / t.width);
    if (t.loaded && t.height > t.width) tw = std::max(1, tile * t.width / t.height);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        Rgb c = Sample(t, (x + 0.5f) / tw, (y + 0.5f) / th, true);
        uint8_t* o = &rgb[(size_t(oy + y) * w + ox + x) * 3];
        o[0] = uint8_t(std::clamp(c.r, 0.f, 1.f) * 255);
        o[1] = uint8_t(std::clamp(c.g, 0.f, 1.f) * 255);
        o[2] = uint8_t(std::clamp(c.b, 0.f, 1.f) * 255);
      }
    ++i;
  }
  return WritePng(path, w, h, rgb);
}

// A file that cannot be opened gives an empty string, which parses to no tracks, so main then goes
// on with the fixed views alone.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace
}  // namespace roompreview

int main(int argc, char** argv) {
  using namespace roompreview;
  std::string media, out;
  int w = 640, h = 480;
  bool direct3d = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--media") && i + 1 < argc)
      media = argv[++i];
    else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out = argv[++i];
    else if (!std::strcmp(argv[i], "--d3d"))
      direct3d = true;
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &w, &h) == 2)
      ;
    else {
      // Also reached by an option whose value is missing and by a --size that does not read as two
      // numbers.
      std::fprintf(stderr,
                   "usage: velmora-roompreview --media DIR --out DIR [--size WxH] [--d3d]\n"
                   "DIR holds the generated scene media (velmora-roomgen and velmora-texgen output).\n"
                   "--d3d renders through the saver's room scene (d3d_*.png) as well.\n");
      return 2;
    }
  }
  if (media.empty() || out.empty()) return 2;
  roomgen::RoomModel room = roomgen::BuildRoom();
  RoomView view(room, media);
  std::string text = ReadText(media + "/Cam_Tracks.txt");
  std::vector<roomgen::Track> tracks;
  try {
    tracks = roomgen::ParseTrackText(text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-roompreview: %s\n", e.what());
    return 1;
  }
  bool ok = true;
  std::vector<Shot> shots;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const auto& p = tracks[i].points;
    // One segment takes four points, and p[0] to p[3] are read below.
    if (p.size() < 4) continue;
    // The player's start: the first point, facing its target or along the curve.
    Vec3 eye = p[0].position;
    // t falls from 1 to 0 along the segment, so 0.965 is a spot just past the start and gives the
    // direction of travel.
    Vec3 at = p[0].hasTarget ? p[0].target
                             : roomgen::Bezier(p[0].position, p[1].position, p[2].position, p[3].position, 0.965f);
    char name[64];
    std::snprintf(name, sizeof name, "/track%02zu_%s.png", i + 1, tracks[i].name.c_str());
    // With &= the call is made whatever ok holds, so one failed picture does not stop the later
    // ones.
    ok &= Shoot(view, eye, at, w, h, out + name);
    // name + 1 drops the leading slash, so that the prefix joins the file name. The list is filled
    // in either case but rendered only with --d3d.
    shots.push_back({out + "/d3d_" + (name + 1), eye, at});
    // With --d3d, also the middle of every segment, looking as the player would there.
    for (size_t s = 0; direct3d && s + 3 < p.size(); s += 3) {
      Vec3 e = roomgen::Bezier(p[s].position, p[s + 1].position, p[s + 2].position, p[s + 3].position, 0.5f);
      Vec3 ahead = roomgen::Bezier(p[s].position, p[s + 1].position, p[s + 2].position, p[s + 3].position, 0.45f);
      // Since t falls, 0.45 lies beyond 0.5: without a target the view goes 100 units from e
      // towards ahead.
      Vec3 look = p[s].hasTarget ? p[s].target : e + Normalize(ahead - e) * 100.f;
      char mid[96];
      std::snprintf(mid, sizeof mid, "/d3d_track%02zu_segment%02zu.png", i + 1, s / 3 + 1);
      shots.push_back({out + mid, e, look});
    }
  }
  struct Fixed {
    const char* name;
    Vec3 eye, at;
  };
  const Fixed fixed[] = {
      {"hall", {-300, 230, -330}, {40, 60, 60}},
      {"dragon", {-60, 110, -210}, {0, 95, -30}},
      {"north_wall", {0, 150, 120}, {-40, 120, 400}},
      {"east_wall", {-120, 140, 0}, {400, 120, 0}},
      {"vault", {0, 120, -200}, {0, 470, 40}},
      {"corner_fire", {-150, 110, -140}, {-330, 60, -330}},
  };
  for (const Fixed& f : fixed) {
    ok &= Shoot(view, f.eye, f.at, w, h, out + "/view_" + f.name + ".png");
    shots.push_back({out + "/d3d_view_" + f.name + ".png", f.eye, f.at});
  }
  // The dragon mid-way through its idle motion (last, since the animation then stays on).
  shots.push_back({out + "/d3d_dragon_idle_a.png", {-60, 110, -210}, {0, 95, -30}, 1.5f});
  // Both idle shots are played on one scene, whose animation is not reset between them, so this
  // one shows it after 3 seconds in all.
  shots.push_back({out + "/d3d_dragon_idle_b.png", {-60, 110, -210}, {0, 95, -30}, 1.5f});
  if (direct3d) ok &= RenderThroughDirect3D(media, w, h, shots);
  ok &= ContactSheet(view, out + "/sheet.png");
  return ok ? 0 : 1;
}
