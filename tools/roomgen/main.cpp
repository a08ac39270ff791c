// velmora-roomgen --out DIR [--tracks FILE]: writes the treasure room's model
// (velmora_room.X), Sphere.obj, the camera tracks (Cam_Tracks.txt and .bin) and
// the forty light maps into DIR.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/roomgen/jpeg_writer.h"
#include "tools/roomgen/lightmap.h"
#include "tools/roomgen/obj_writer.h"
#include "tools/roomgen/room_layout.h"
#include "tools/roomgen/tracks.h"
#include "tools/roomgen/x_output.h"

namespace {

void WriteBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The stream buffers its data, so a full disk may show up only on flush; left to the destructor,
  // the failure would go unnoticed.
  if (!out.flush()) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

std::string ReadText(const std::string& path) {
  // Binary mode keeps line endings as they are, so the copy of the tracks written by main matches
  // its source byte for byte.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns 2 for a wrong command line, which sets it apart from the 1 that main returns when the
// work itself fails.
int Usage() {
  std::fprintf(stderr,
               "usage: velmora-roomgen --out DIR [--tracks Cam_Tracks.txt]\n"
               "Writes velmora_room.X, Sphere.obj, Cam_Tracks.txt, Cam_Tracks.bin and the 40 light maps into DIR\n"
               "(made when missing).\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, tracksPath = VELMORA_ROOMGEN_TRACKS;
  // An option given last without its value fails the i + 1 < argc test and ends in Usage. When an
  // option is repeated, the last value wins.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
      out = argv[++i];
    else if (std::strcmp(argv[i], "--tracks") == 0 && i + 1 < argc)
      tracksPath = argv[++i];
    else
      return Usage();
  }
  if (out.empty()) return Usage();
  try {
    auto start = std::chrono::steady_clock::now();
    // Prints the time since the start of the run, not since the previous lap; a step's own cost is
    // the difference between two lines.
    auto lap = [&](const char* what) {
      double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("velmora-roomgen: %-12s %6.2f s\n", what, s);
    };
    // Tracks first: a typo in the source should fail before the slow steps.
    std::string trackText = ReadText(tracksPath);
    std::vector<roomgen::Track> tracks = roomgen::ParseTrackText(trackText);
    std::vector<uint8_t> trackBin = roomgen::EncodeTracks(tracks);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // The return value of create_directories is no use here, as it is also false for a folder that
    // already exists; only ec tells a failure.
    if (ec) throw std::runtime_error("cannot make the folder " + out + ": " + ec.message());

    roomgen::RoomModel room = roomgen::BuildRoom();
    std::vector<uint8_t> x = roomgen::WriteRoomX(room);
    WriteBytes(out + "/velmora_room.X", x.data(), x.size());
    std::string sphere = roomgen::SphereObj(8, 12);
    WriteBytes(out + "/Sphere.obj", sphere.data(), sphere.size());
    WriteBytes(out + "/Cam_Tracks.txt", trackText.data(), trackText.size());
    WriteBytes(out + "/Cam_Tracks.bin", trackBin.data(), trackBin.size());
    std::printf("velmora-roomgen: %zu triangles, %zu tracks\n", roomgen::TriangleCount(room), tracks.size());
    lap("model");

    // The baker keeps a reference to room, which must stay alive and unchanged until the last
    // Bake.
    roomgen::LightMapBaker baker(room);
    for (const roomgen::LightMapJob& job : roomgen::LightMapBaker::RoomJobs()) {
      std::vector<roomgen::RgbImage> images = baker.Bake(job);
      for (int k = 0; k < roomgen::kFlickerStates; ++k) {
        char name[64];
        // File numbers start at 1 while states start at 0: the floor's state 0 goes to
        // floor_IL0001.jpg and its state 9 to floor_IL0010.jpg.
        std::snprintf(name, sizeof name, "/%s_IL%04d.jpg", job.baseName.c_str(), k + 1);
        std::vector<uint8_t> jpg = roomgen::EncodeJpeg(images[k], 90);
        WriteBytes(out + name, jpg.data(), jpg.size());
      }
      lap(job.baseName.c_str());
    }
  } catch (const std::exception& e) {
    // Files written before the failure stay in the folder, so a status of 1 can leave a partial
    // set behind.
    std::fprintf(stderr, "velmora-roomgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
