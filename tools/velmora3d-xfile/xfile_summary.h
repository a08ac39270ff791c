// What an X file holds, counted through the DirectX file interface: the frame
// tree, meshes, materials, skinning and animation. Used by velmora3d-xfile
// and by the reader's tests.
#pragma once

#include <array>
#include <deque>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/dxfile.h"

namespace velmora::xfile {

struct MeshInfo {
  std::string name;
  std::string frame;  // the enclosing frame's name ("" for unnamed)
  bool inFrame = false;  // false for a mesh at the top level of the file
  uint32_t vertices = 0;
  uint32_t faces = 0;
  uint32_t materials = 0;
  uint64_t corners = 0;          // face corners, summed over the faces
  uint32_t materialsUsed = 0;    // distinct material indices the faces use
  std::vector<std::string> textures;
  bool skinned = false;
  uint32_t bones = 0;  // SkinWeights objects
};

struct FrameInfo {
  std::string name;
  int depth = 0;
  bool hasTransform = false;
  std::array<float, 16> transform{};
};

struct AnimationInfo {
  std::string name;
  std::string target;  // the referenced frame
  std::map<uint32_t, uint32_t> keysByType;
};

struct AnimationSetInfo {
  std::string name;
  std::deque<AnimationInfo> animations;
};

struct Summary {
  std::string format;
  unsigned floatBits = 0;
  uint32_t frames = 0;
  uint32_t meshes = 0;
  uint64_t meshVertices = 0;
  uint64_t faces = 0;
  uint32_t materials = 0;
  std::vector<std::string> textures;
  uint32_t skinWeights = 0;
  uint32_t animSets = 0;
  uint32_t animations = 0;
  uint64_t keys = 0;
  std::map<uint32_t, uint32_t> keyTypes;  // key type -> number of AnimationKey objects
  std::vector<std::string> frameNames;
  std::vector<FrameInfo> frameTree;  // pre-order, with depth
  std::deque<MeshInfo> meshList;
  std::deque<AnimationSetInfo> animSetList;
  // The bounding sphere as the model loader computes it, when it loaded the
  // file (loaderResult says why not otherwise).
  bool loaderRan = false;
  HRESULT loaderResult = S_OK;
  bool hasBounds = false;
  float boundsCenter[3] = {0, 0, 0};
  float boundsRadius = 0;
};

// Reads `size` bytes of an X file. On failure returns the DXFILEERR_* code and
// fills *error with the position and reason.
HRESULT Summarize(const void* data, size_t size, Summary* out, std::string* error);

// Collapses the doubled backslashes writers put in paths ("a\\b.bmp").
std::string UnescapePath(const char* s);

}  // namespace velmora::xfile
