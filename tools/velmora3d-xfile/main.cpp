// velmora3d-xfile: shows what an X file holds, as the saver's reader sees it.
//   velmora3d-xfile dump FILE [--json]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/xfile_scene.h"
#include "tools/velmora3d-xfile/xfile_dump.h"
#include "tools/velmora3d-xfile/xfile_summary.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: velmora3d-xfile dump FILE [--json]\n"
               "  Prints the frame tree, meshes, materials, skinning and animation of an X file\n"
               "  (text, binary or compressed; --json prints one JSON object of counts instead).\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "dump") return Usage();
  std::string path;
  bool json = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--json") json = true;
    else if (path.empty()) path = a;
    else return Usage();
  }
  if (path.empty()) return Usage();

  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "velmora3d-xfile: %s: cannot open the file\n", path.c_str());
    return 1;
  }
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() > 0xFFFFFFFFu) {
    std::fprintf(stderr, "velmora3d-xfile: %s: file too large\n", path.c_str());
    return 1;
  }
  velmora::xfile::Summary s;
  std::string error;
  HRESULT hr = velmora::xfile::Summarize(data.data(), data.size(), &s, &error);
  if (FAILED(hr)) {
    std::fprintf(stderr, "velmora3d-xfile: %s: %s (error 0x%08X)\n", path.c_str(), error.c_str(),
                 static_cast<unsigned>(hr));
    return 1;
  }
  // The bounding sphere comes from the saver's own loader, run without a device.
  {
    CXFileScene scene;
    s.loaderRan = true;
    s.loaderResult = scene.LoadFromMemory(data.data(), data.size());
    if (SUCCEEDED(s.loaderResult)) {
      D3DXVECTOR3 c = scene.GetCenter();
      s.hasBounds = true;
      s.boundsCenter[0] = c.x;
      s.boundsCenter[1] = c.y;
      s.boundsCenter[2] = c.z;
      s.boundsRadius = scene.GetRadius();
    }
  }
  std::string out = json ? velmora::xfile::ToJson(s) : velmora::xfile::ToText(s);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
