/*
 * Walks a scene and drives an Emitter with it, so that one walk serves both the text and the
 * binary encoding. Write collects the template declarations and objects in memory, then puts the
 * 16-byte header in front and compresses the body if asked. Names, meshes and keys are checked
 * during the walk, so a WriteError can come when part of the body already exists; that part is
 * simply dropped. WriteFile touches the disk only after Write has succeeded, and goes through a
 * temporary file.
 */
#include "tools/xwriter/xwriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/xwriter/emitter.h"

namespace velmora::xwriter {
namespace {

std::string Where(const Mesh& m) { return "mesh '" + m.name + "': "; }

// An index must be below limit: with 3 vertices, 0 to 2 pass and 3 throws. The text in what names
// the offending field in the message.
void CheckFaces(const Mesh& m, const std::vector<std::vector<uint32_t>>& faces, size_t limit, const char* what) {
  for (const auto& f : faces) {
    if (f.empty()) throw WriteError(Where(m) + what + " has an empty face");
    for (uint32_t i : f)
      if (i >= limit) throw WriteError(Where(m) + what + " index " + std::to_string(i) + " out of range");
  }
}

// Must run before the mesh is written. WriteMesh and WriteSkin index by face and by vertex without
// further tests and rely on the sizes and ranges established here.
void Check(const Mesh& m) {
  CheckFaces(m, m.faces, m.vertices.size(), "faces");
  if (!m.normals.empty()) {
    if (m.normalFaces.empty()) {
      // Without normalFaces the vertex indices double as normal indices, so every vertex needs a
      // normal. Extra normals are allowed.
      if (m.normals.size() < m.vertices.size()) throw WriteError(Where(m) + "fewer normals than vertices");
    } else {
      if (m.normalFaces.size() != m.faces.size()) throw WriteError(Where(m) + "normalFaces must match faces");
      // Normals pair with face corners by position, so a four-cornered face needs exactly four
      // normal indices.
      for (size_t i = 0; i < m.faces.size(); ++i)
        if (m.normalFaces[i].size() != m.faces[i].size())
          throw WriteError(Where(m) + "normal face " + std::to_string(i) + " has a different corner count");
      CheckFaces(m, m.normalFaces, m.normals.size(), "normalFaces");
    }
  }
  if (!m.texCoords.empty() && m.texCoords.size() != m.vertices.size())
    throw WriteError(Where(m) + "texCoords must have one entry per vertex");
  if (!m.faceMaterials.empty()) {
    if (m.faceMaterials.size() != m.faces.size()) throw WriteError(Where(m) + "faceMaterials must match faces");
    // With no materials even index 0 is out of range, so a filled faceMaterials needs at least one
    // material.
    for (uint32_t i : m.faceMaterials)
      if (i >= m.materials.size()) throw WriteError(Where(m) + "material index " + std::to_string(i) + " out of range");
  }
  for (const SkinWeights& s : m.skinWeights) {
    if (s.weights.size() != s.vertexIndices.size())
      throw WriteError(Where(m) + "bone '" + s.boneName + "' has " + std::to_string(s.weights.size()) + " weights for " +
                       std::to_string(s.vertexIndices.size()) + " vertices");
    for (uint32_t i : s.vertexIndices)
      if (i >= m.vertices.size())
        throw WriteError(Where(m) + "bone '" + s.boneName + "' vertex index " + std::to_string(i) + " out of range");
  }
  if (!m.duplicationIndices.empty()) {
    if (m.duplicationIndices.size() != m.vertices.size())
      throw WriteError(Where(m) + "duplicationIndices must have one entry per vertex");
    // Four vertices split from three could be listed as 0, 1, 2, 0 with originalVertices 3.
    // Leaving originalVertices at 0 makes any filled list fail.
    for (uint32_t i : m.duplicationIndices)
      if (i >= m.originalVertices) throw WriteError(Where(m) + "duplication index out of range");
  }
}

// Names stand unquoted in text, where a space or brace would split or end them. The same rule
// holds for binary, so a scene's names do not depend on the format. An empty name passes and means
// unnamed. Bone names skip this check because they are written as quoted strings.
void CheckName(const std::string& n) {
  for (char c : n) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.';
    if (!ok) throw WriteError("name '" + n + "' holds a character names cannot have");
  }
}

// Maps each scene type to emitter calls. It only borrows the Emitter, which must outlive it, and
// the caller collects the result with Finish.
class SceneWriter {
 public:
  SceneWriter(Emitter& e) : e_(e) {}

  // Declares just the templates the scene uses, which takes a pass over the meshes of all frames
  // first. The member order here has to match the order in which Scene, WriteMesh and WriteSkin
  // emit their values, since readers split the data by these declarations.
  void Templates(const Scene& s) {
    bool skin = false, dup = false;
    ForEachMesh(s.frames, [&](const Mesh& m) {
      skin |= !m.skinWeights.empty();
      dup |= !m.duplicationIndices.empty();
    });
    if (skin) {
      e_.Template("XSkinMeshHeader", "3CF169CE-FF7C-44ab-93C0-F78F62D172E2",
                  {"WORD nMaxSkinWeightsPerVertex;", "WORD nMaxSkinWeightsPerFace;", "WORD nBones;"});
    }
    if (dup) {
      e_.Template("VertexDuplicationIndices", "B8D65549-D7C9-4995-89CF-53A9A8B031E3",
                  {"DWORD nIndices;", "DWORD nOriginalVertices;", "array DWORD indices[nIndices];"});
    }
    if (skin) {
      e_.Template("SkinWeights", "6F0D123B-BAD2-4167-A0D0-80224F25FABB",
                  {"STRING transformNodeName;", "DWORD nWeights;", "array DWORD vertexIndices[nWeights];",
                   "array FLOAT weights[nWeights];", "Matrix4x4 matrixOffset;"});
    }
    if (s.ticksPerSecond) {
      e_.Template("AnimTicksPerSecond", "9E415A43-7BA6-4a73-8743-B73D47E88476", {"DWORD AnimTicksPerSecond;"});
    }
  }

  void Scene(const velmora::xwriter::Scene& s) {
    if (s.ticksPerSecond) {
      e_.Begin("AnimTicksPerSecond", "");
      Int(s.ticksPerSecond);
      e_.End();
    }
    // Frames go before animation sets, so a frame of this scene is already defined when an
    // Animation refers to it.
    for (const Frame& f : s.frames) WriteFrame(f);
    for (const AnimationSet& set : s.animationSets) WriteSet(set);
  }

  template <typename F>
  static void ForEachMesh(const std::vector<Frame>& frames, F&& fn) {
    // Takes a frame's own meshes before its children, the same order as WriteFrame. The callback
    // is passed down by reference, so one object sees all the meshes.
    for (const Frame& f : frames) {
      for (const Mesh& m : f.meshes) fn(m);
      ForEachMesh(f.children, fn);
    }
  }

 private:
  void Int(uint32_t v, char sep = ';') {
    e_.Int(v);
    e_.Sep(sep);
    e_.Line();
  }

  // An array written one element per line: `fn` writes element i with its own
  // inner separators; elements are separated by ',' and the last gets ';'.
  template <typename F>
  void Array(size_t n, F&& fn) {
    // With n of 0 nothing is written, not even the closing semicolon.
    for (size_t i = 0; i < n; ++i) {
      fn(i);
      e_.Sep(i + 1 < n ? ',' : ';');
      e_.Line();
    }
  }

  // Each component closes with its own semicolon and Array adds the element separator, so a vector
  // in a list reads 1.0;2.0;3.0;, and the last one ends in two semicolons.
  void Vector(const Vec3& v) {
    e_.Float(v.x);
    e_.Sep(';');
    e_.Float(v.y);
    e_.Sep(';');
    e_.Float(v.z);
    e_.Sep(';');
  }

  void MatrixValues(const Matrix& m) {
    for (int i = 0; i < 16; ++i) {
      e_.Float(m[i]);
      e_.Sep(i < 15 ? ',' : ';');
    }
    // The first semicolon ended the array of 16 values; this one ends the matrix member that holds
    // it.
    e_.Sep(';');
    e_.Line();
  }

  // Two triangles come out in text as 2; then 3;0,1,2;, and 3;0,2,3;; on lines of their own. In
  // binary the same calls form one run of nine integers: 2, 3, 0, 1, 2, 3, 0, 2, 3.
  void Faces(const std::vector<std::vector<uint32_t>>& faces) {
    Int(static_cast<uint32_t>(faces.size()));
    Array(faces.size(), [&](size_t i) {
      const auto& f = faces[i];
      e_.Int(static_cast<uint32_t>(f.size()));
      e_.Sep(';');
      for (size_t k = 0; k < f.size(); ++k) {
        e_.Int(f[k]);
        e_.Sep(k + 1 < f.size() ? ',' : ';');
      }
    });
  }

  void WriteFrame(const Frame& f) {
    CheckName(f.name);
    e_.Begin("Frame", f.name);
    // The matrix is written even when it is the identity.
    e_.Begin("FrameTransformMatrix", "");
    MatrixValues(f.transform);
    e_.End();
    for (const Mesh& m : f.meshes) WriteMesh(m);
    for (const Frame& c : f.children) WriteFrame(c);
    e_.End();
  }

  void WriteMesh(const Mesh& m) {
    CheckName(m.name);
    Check(m);
    e_.Begin("Mesh", m.name);
    Int(static_cast<uint32_t>(m.vertices.size()));
    Array(m.vertices.size(), [&](size_t i) { Vector(m.vertices[i]); });
    Faces(m.faces);

    if (!m.normals.empty()) {
      e_.Begin("MeshNormals", "");
      Int(static_cast<uint32_t>(m.normals.size()));
      Array(m.normals.size(), [&](size_t i) { Vector(m.normals[i]); });
      // MeshNormals needs its own face list, so the mesh's faces are repeated when no separate one
      // is given.
      Faces(m.normalFaces.empty() ? m.faces : m.normalFaces);
      e_.End();
    }
    if (!m.texCoords.empty()) {
      e_.Begin("MeshTextureCoords", "");
      Int(static_cast<uint32_t>(m.texCoords.size()));
      Array(m.texCoords.size(), [&](size_t i) {
        e_.Float(m.texCoords[i].u);
        e_.Sep(';');
        e_.Float(m.texCoords[i].v);
        e_.Sep(';');
      });
      e_.End();
    }
    if (!m.duplicationIndices.empty()) {
      e_.Begin("VertexDuplicationIndices", "");
      Int(static_cast<uint32_t>(m.duplicationIndices.size()));
      Int(m.originalVertices);
      Array(m.duplicationIndices.size(), [&](size_t i) { e_.Int(m.duplicationIndices[i]); });
      e_.End();
    }
    if (!m.materials.empty()) {
      e_.Begin("MeshMaterialList", "");
      Int(static_cast<uint32_t>(m.materials.size()));
      Int(static_cast<uint32_t>(m.faces.size()));
      // One index is written per face even when all use material 0: two materials and three faces
      // without faceMaterials give the counts 2 and 3, then 0, 0, 0.
      Array(m.faces.size(), [&](size_t i) { e_.Int(m.faceMaterials.empty() ? 0 : m.faceMaterials[i]); });
      for (const Material& mat : m.materials) WriteMaterial(mat);
      e_.End();
    }
    if (!m.skinWeights.empty()) WriteSkin(m);
    e_.End();
  }

  void WriteMaterial(const Material& mat) {
    CheckName(mat.name);
    e_.Begin("Material", mat.name);
    for (float v : {mat.diffuse.r, mat.diffuse.g, mat.diffuse.b, mat.diffuse.a}) {
      e_.Float(v);
      e_.Sep(';');
    }
    // Closes the colour as a whole, after the semicolon of its last component; the specular and
    // emissive colours below follow the same pattern.
    e_.Sep(';');
    e_.Line();
    e_.Float(mat.power);
    e_.Sep(';');
    e_.Line();
    for (const ColorRGB& c : {mat.specular, mat.emissive}) {
      for (float v : {c.r, c.g, c.b}) {
        e_.Float(v);
        e_.Sep(';');
      }
      e_.Sep(';');
      e_.Line();
    }
    if (!mat.textureFilename.empty()) {
      e_.Begin("TextureFilename", "");
      e_.String(mat.textureFilename);
      e_.Line();
      e_.End();
    }
    e_.End();
  }

  // Turns the per-bone vertex lists around into bones per vertex, from which both maxima follow.
  // With bone 0 on vertices 0 and 1, bone 1 on 1 and 2, and a face 0, 1, 2, the lists are {0}, {0,
  // 1} and {1}, so maxVertex is 2. Entries count whatever their weight, zero included.
  void WriteSkin(const Mesh& m) {
    // Influences per vertex and per face, for the header.
    std::vector<std::vector<uint32_t>> vertexBones(m.vertices.size());
    for (size_t b = 0; b < m.skinWeights.size(); ++b)
      for (uint32_t i : m.skinWeights[b].vertexIndices) vertexBones[i].push_back(static_cast<uint32_t>(b));
    uint32_t maxVertex = 0, maxFace = 0;
    for (const auto& bones : vertexBones) maxVertex = std::max(maxVertex, static_cast<uint32_t>(bones.size()));
    std::vector<uint32_t> faceBones;
    for (const auto& f : m.faces) {
      faceBones.clear();
      for (uint32_t i : f) faceBones.insert(faceBones.end(), vertexBones[i].begin(), vertexBones[i].end());
      // unique drops only neighbouring repeats, hence the sort. In the example 0, 0, 1, 1 shrinks
      // to 0, 1, giving maxFace 2.
      std::sort(faceBones.begin(), faceBones.end());
      maxFace = std::max(maxFace, static_cast<uint32_t>(std::unique(faceBones.begin(), faceBones.end()) - faceBones.begin()));
    }
    e_.Begin("XSkinMeshHeader", "");
    // The template declares these fields as WORD, so larger values are held at 65535 instead of
    // wrapping, as 65536 would to 0.
    Int(std::min<uint32_t>(maxVertex, 0xFFFF));
    Int(std::min<uint32_t>(maxFace, 0xFFFF));
    Int(static_cast<uint32_t>(std::min<size_t>(m.skinWeights.size(), 0xFFFF)));
    e_.End();
    for (const SkinWeights& s : m.skinWeights) {
      e_.Begin("SkinWeights", "");
      e_.String(s.boneName);
      e_.Line();
      // This one count covers both arrays that follow, which is why Check insists on equal
      // lengths.
      Int(static_cast<uint32_t>(s.vertexIndices.size()));
      Array(s.vertexIndices.size(), [&](size_t i) { e_.Int(s.vertexIndices[i]); });
      Array(s.weights.size(), [&](size_t i) { e_.Float(s.weights[i]); });
      MatrixValues(s.offset);
      e_.End();
    }
  }

  void WriteSet(const AnimationSet& set) {
    CheckName(set.name);
    e_.Begin("AnimationSet", set.name);
    for (const Animation& a : set.animations) {
      CheckName(a.name);
      // The frame name is written as an unquoted reference, so it must obey the naming rule too.
      CheckName(a.frameName);
      e_.Begin("Animation", a.name);
      if (!a.frameName.empty()) e_.Reference(a.frameName);
      for (const AnimationKey& k : a.keys) WriteKeys(k);
      if (a.writeOptions) {
        e_.Begin("AnimationOptions", "");
        Int(a.openClosed);
        Int(a.positionQuality);
        e_.End();
      }
      e_.End();
    }
    e_.End();
  }

  void WriteKeys(const AnimationKey& k) {
    // Any type other than rotation, scale and position is held to 16 values, not just kMatrixKey.
    size_t want = k.keyType == kRotationKey ? 4 : (k.keyType == kScaleKey || k.keyType == kPositionKey) ? 3 : 16;
    e_.Begin("AnimationKey", "");
    Int(k.keyType);
    Int(static_cast<uint32_t>(k.keys.size()));
    for (size_t i = 0; i < k.keys.size(); ++i) {
      const Key& key = k.keys[i];
      if (key.values.size() != want)
        throw WriteError("animation key of type " + std::to_string(k.keyType) + " needs " + std::to_string(want) +
                         " values");
      // A position key at time 10 reads 10;3;1.0,2.0,3.0;;, in text, and the last key ends in
      // three semicolons. In binary each key's time and count form an integer list and its values
      // a float list; the first integer list also carries the key type and the number of keys.
      e_.Int(key.time);
      e_.Sep(';');
      e_.Int(static_cast<uint32_t>(key.values.size()));
      e_.Sep(';');
      for (size_t v = 0; v < key.values.size(); ++v) {
        e_.Float(key.values[v]);
        e_.Sep(v + 1 < key.values.size() ? ',' : ';');
      }
      e_.Sep(';');
      e_.Sep(i + 1 < k.keys.size() ? ',' : ';');
      e_.Line();
    }
    e_.End();
  }

  Emitter& e_;
};

}  // namespace

// Throws WriteError for a model or option it cannot write, and then returns no partial data.
std::vector<uint8_t> Write(const Scene& scene, const Options& options) {
  if (options.floatBits != 32 && options.floatBits != 64) throw WriteError("float size must be 32 or 64");
  bool binary = options.format == Format::Binary || options.format == Format::CompressedBinary;
  bool compressed = options.format == Format::CompressedText || options.format == Format::CompressedBinary;
  Emitter e(binary, options.floatBits);
  SceneWriter w(e);
  // Declarations have to precede the objects that use them.
  if (options.declareTemplates) w.Templates(scene);
  w.Scene(scene);
  std::vector<uint8_t> body = e.Finish();

  // Each form is exactly four characters, with a space as padding, which keeps the header at 16
  // bytes, as in "xof 0303bin 0032". The 17th byte of the buffer is the terminator and is not
  // copied.
  const char* form = binary ? (compressed ? "bzip" : "bin ") : (compressed ? "tzip" : "txt ");
  char header[17];
  std::snprintf(header, sizeof header, "xof 0303%s%04u", form, options.floatBits);
  std::vector<uint8_t> out(header, header + 16);
  if (!compressed) {
    if (!binary) out.push_back('\n');
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
  // Checked before the narrowing below, so that the body plus 16 still fits the 32-bit size field.
  if (body.size() > 0xFFFFFFFFu - 16) throw WriteError("model too large for a compressed X file");
  // The field holds the uncompressed size including the 16-byte header, not the packed size. A
  // body of 1000 bytes gives 1016, stored low byte first as F8 03 00 00.
  uint32_t total = static_cast<uint32_t>(body.size() + 16);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(total >> (8 * i)));
  std::vector<uint8_t> blocks = CompressMszip(body.data(), body.size(), options.compressionLevel);
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

// Only WriteError becomes a false return; other exceptions, such as running out of memory, pass
// through to the caller.
bool WriteFile(const std::string& path, const Scene& scene, const Options& options, std::string* error) {
  std::vector<uint8_t> data;
  try {
    data = Write(scene, options);
  } catch (const WriteError& e) {
    if (error) *error = e.what();
    return false;
  }
  // Kept beside the target so that the rename stays within one directory.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // The stream remembers earlier errors, so this one test also catches a failed open or write.
    // Leaving the block closes the file before it is renamed.
    if (!out.flush()) {
      if (error) *error = "cannot write " + tmp;
      std::remove(tmp.c_str());
      return false;
    }
  }
  // Replace the old file only once the new one is complete.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot rename " + tmp + " to " + path;
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace velmora::xwriter
