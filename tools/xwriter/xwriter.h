// The X-file writer of the asset pipeline: an in-memory model (frames with
// meshes, normals, texture coordinates, materials and textures, skin weights,
// animation sets) written as text, binary or MSZIP-compressed X files.
//
//   velmora::xwriter::Scene scene;
//   velmora::xwriter::Frame& root = scene.frames.emplace_back();
//   root.name = "Scene_Root";
//   ... fill meshes and children ...
//   std::string error;
//   if (!velmora::xwriter::WriteFile("room.x", scene, {velmora::xwriter::Format::CompressedBinary}, &error)) ...
//
// Conventions are the file format's: Direct3D's left-handed coordinates,
// row vectors, matrices row-major with the translation in elements 12-14,
// faces listed clockwise seen from the front, animation times in ticks.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::xwriter {

using Matrix = std::array<float, 16>;
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Vec2 {
  float u = 0, v = 0;
};
struct Vec3 {
  float x = 0, y = 0, z = 0;
};
struct ColorRGBA {
  float r = 1, g = 1, b = 1, a = 1;
};
struct ColorRGB {
  float r = 0, g = 0, b = 0;
};

struct Material {
  std::string name;              // optional
  ColorRGBA diffuse;             // the face colour
  float power = 0;               // specular exponent
  ColorRGB specular;
  ColorRGB emissive;
  std::string textureFilename;   // "" for none; written as given (use '\\' or '/' as you like)
};

struct SkinWeights {
  std::string boneName;                 // the name of the bone's Frame
  std::vector<uint32_t> vertexIndices;  // into the mesh's vertices
  std::vector<float> weights;           // one per vertex index
  Matrix offset = kIdentity;            // mesh space to bone space
};

struct Mesh {
  std::string name;                               // optional
  std::vector<Vec3> vertices;
  std::vector<std::vector<uint32_t>> faces;       // polygons of vertex indices (3 or more each)
  std::vector<Vec3> normals;                      // optional
  // Normal indices per face, the same shape as `faces`; left empty, the
  // face's vertex indices are used (one normal per vertex).
  std::vector<std::vector<uint32_t>> normalFaces;
  std::vector<Vec2> texCoords;                    // optional; one per vertex
  std::vector<Material> materials;                // optional
  std::vector<uint32_t> faceMaterials;            // per face, into `materials`; empty = all 0
  std::vector<SkinWeights> skinWeights;           // optional; the XSkinMeshHeader is worked out
  // Optional VertexDuplicationIndices: for every vertex, the original vertex
  // it was split from, and how many original vertices there were.
  std::vector<uint32_t> duplicationIndices;
  uint32_t originalVertices = 0;
};

struct Frame {
  std::string name;  // "" writes an unnamed frame
  Matrix transform = kIdentity;
  std::vector<Mesh> meshes;
  std::vector<Frame> children;
};

// Key types of AnimationKey and the number of values each key carries.
enum KeyType : uint32_t { kRotationKey = 0, kScaleKey = 1, kPositionKey = 2, kMatrixKey = 4 };
// Rotation keys are quaternions stored w, x, y, z; scale and position 3
// values; matrix keys 16.
struct Key {
  uint32_t time = 0;
  std::vector<float> values;
};
struct AnimationKey {
  uint32_t keyType = kMatrixKey;
  std::vector<Key> keys;
};
struct Animation {
  std::string name;       // optional
  std::string frameName;  // the Frame it drives, written as a reference
  std::vector<AnimationKey> keys;
  bool writeOptions = false;  // AnimationOptions { openClosed; positionQuality; }
  uint32_t openClosed = 1;
  uint32_t positionQuality = 1;
};
struct AnimationSet {
  std::string name;
  std::vector<Animation> animations;
};

struct Scene {
  std::vector<Frame> frames;  // top-level frames
  std::vector<AnimationSet> animationSets;
  uint32_t ticksPerSecond = 0;  // written as AnimTicksPerSecond when not 0
};

enum class Format { Text, Binary, CompressedText, CompressedBinary };

struct Options {
  Format format = Format::Text;
  unsigned floatBits = 32;      // 32 or 64 (size of binary float values)
  bool declareTemplates = true; // declare the non-retained-mode templates used (skinning, tick rate)
  int compressionLevel = 9;     // zlib level for the compressed forms
};

// Thrown by Write for a model the format cannot hold (an index out of range,
// lists of mismatched sizes); the message names the mesh and the field.
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<uint8_t> Write(const Scene& scene, const Options& options);
// Writes to `path`; on failure returns false with the reason in *error.
bool WriteFile(const std::string& path, const Scene& scene, const Options& options, std::string* error);

// MSZIP blocks for `body` (32 KiB each, "CK", deflate history carried over),
// as they follow the size field of a compressed X file.
std::vector<uint8_t> CompressMszip(const uint8_t* body, size_t size, int level = 9);

}  // namespace velmora::xwriter
