/*
 * Converts the room model into the X file writer's own scene types and serialises it to bytes.
 * WriteRoomX turns the frame tree over to ToFrame, which recurses through the children and has
 * ToMesh copy geometry, materials and skinning. The animations follow as one set of matrix keys
 * that refer to frames by name, so names must match between the two.
 */
#include "tools/roomgen/x_output.h"

#include "tools/xwriter/xwriter.h"

namespace roomgen {

namespace xw = velmora::xwriter;

namespace {

// Flattens row by row, which puts the translation in elements 12 to 14.
xw::Matrix ToMatrix(const Mat4& m) {
  xw::Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i * 4 + j] = m.m[i][j];
  return r;
}

// Normals are read per position and uvs as two floats per position, so both arrays must be at
// least that long.
xw::Mesh ToMesh(const Mesh& m) {
  xw::Mesh out;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    out.vertices.push_back({m.positions[i].x, m.positions[i].y, m.positions[i].z});
    out.normals.push_back({m.normals[i].x, m.normals[i].y, m.normals[i].z});
    out.texCoords.push_back({m.uvs[2 * i], m.uvs[2 * i + 1]});
  }
  for (size_t f = 0; f < m.FaceCount(); ++f)
    out.faces.push_back({m.indices[3 * f], m.indices[3 * f + 1], m.indices[3 * f + 2]});
  for (const Material& mat : m.materials) {
    xw::Material x;
    x.diffuse = {mat.diffuse.r, mat.diffuse.g, mat.diffuse.b, mat.diffuse.a};
    x.power = mat.power;
    x.specular = {mat.specular.r, mat.specular.g, mat.specular.b};
    x.emissive = {mat.emissive.r, mat.emissive.g, mat.emissive.b};
    x.textureFilename = mat.texture;
    out.materials.push_back(x);
  }
  out.faceMaterials = m.faceMaterial;
  for (const SkinWeights& s : m.skin) {
    xw::SkinWeights w;
    w.boneName = s.bone;
    w.vertexIndices = s.vertices;
    w.weights = s.weights;
    w.offset = ToMatrix(s.offset);
    out.skinWeights.push_back(w);
  }
  // The duplication table is written just for skinned meshes, as the identity mapping 0, 1, 2 and
  // so on.
  if (!m.skin.empty()) {
    // No vertex was split from another: each one is its own original.
    out.originalVertices = static_cast<uint32_t>(m.positions.size());
    for (uint32_t i = 0; i < out.originalVertices; ++i) out.duplicationIndices.push_back(i);
  }
  return out;
}

xw::Frame ToFrame(const Frame& f) {
  xw::Frame out;
  out.name = f.name;
  out.transform = ToMatrix(f.transform);
  if (f.mesh) out.meshes.push_back(ToMesh(*f.mesh));
  std::vector<const Frame*> kids;
  for (const auto& c : f.children) kids.push_back(c.get());
  // File order whose loaded order is the model's order (see LoadedOrder).
  std::vector<const Frame*> file;
  // For model children A, B, C, D the file holds A, D, C, B. Inserting each one directly after A
  // gives A D, then A C D, then A B C D.
  if (!kids.empty()) {
    file.push_back(kids[0]);
    for (size_t i = kids.size(); i-- > 1;) file.push_back(kids[i]);
  }
  for (const Frame* c : file) out.children.push_back(ToFrame(*c));
  return out;
}

}  // namespace

std::vector<uint8_t> WriteRoomX(const RoomModel& model) {
  xw::Scene scene;
  scene.frames.push_back(ToFrame(model.root));
  xw::AnimationSet set;
  set.name = model.animationSetName;
  for (const FrameAnimation& a : model.animations) {
    xw::Animation anim;
    anim.frameName = a.frame;
    xw::AnimationKey key;
    key.keyType = xw::kMatrixKey;
    for (const MatrixKey& k : a.keys) {
      xw::Matrix m = ToMatrix(k.matrix);
      // Each key carries the whole matrix as 16 floats at its time.
      key.keys.push_back({k.time, std::vector<float>(m.begin(), m.end())});
    }
    anim.keys.push_back(std::move(key));
    set.animations.push_back(std::move(anim));
  }
  scene.animationSets.push_back(std::move(set));
  xw::Options options;
  options.format = xw::Format::CompressedBinary;
  options.floatBits = 32;
  return xw::Write(scene, options);
}

}  // namespace roomgen
