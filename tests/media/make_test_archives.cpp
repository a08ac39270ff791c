// Writes the two archives the resource test embeds: an interface-like archive
// (not solid, method 0x31, folders) and a scene-like one (solid, 0x33).
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/media/corpus.h"
#include "tools/rar/rar_writer.h"

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open leaves the stream in its failed state and turns the write into a no-op, so this
  // one result also reports a folder that does not exist; ofstream creates no directories.
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // Every entry gets this fixed time instead of the clock's, so the day of the run does not enter
  // the archives.
  const uint32_t time = velmora::rar::DosDateTime(2026, 12, 18, 12, 0, 0);

  velmora::rar::ArchiveOptions ui;
  ui.method = 1;
  velmora::rar::ArchiveWriter interface(ui);
  interface.AddDirectory("Digits", time);
  interface.AddDirectory("Notification", time);
  interface.AddFile("Digits\\digit_0.jpg", velmora::test::MakeBinary(3000, 1), time);
  interface.AddFile("Notification\\Loader.jpg", velmora::test::MakeBinary(9000, 2), time);

  velmora::rar::ArchiveOptions sceneOptions;
  sceneOptions.solid = true;
  velmora::rar::ArchiveWriter scene(sceneOptions);
  scene.AddFile("Cam_Tracks.txt", velmora::test::MakeText(4000, 3), time);
  scene.AddFile("Cam_Tracks.bin", velmora::test::MakeBinary(6000, 4), time);
  scene.AddFile("velmora_room.X", velmora::test::MakeText(50000, 5), time);

  // && stops at the first failure: if interface.rar cannot be saved, scene.Finish() is not called
  // and the exit code is 1, apart from the 2 for wrong usage.
  return Save(dir + "/interface.rar", interface.Finish()) && Save(dir + "/scene.rar", scene.Finish()) ? 0 : 1;
}
