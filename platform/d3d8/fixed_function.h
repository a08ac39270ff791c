// Direct3D's fixed-function pipeline as generated GLSL programs.
//
// The states that change what is computed (lighting on or off, light types,
// material sources, texture-coordinate sources and transforms, stage
// operations) form a key; each distinct key gets its own program, compiled
// once and kept. Everything else is a uniform, uploaded to a program only
// when its group changed since that program last saw it. The programs follow
// Direct3D's documented equations: lighting in camera space with
// attenuation 1 / (a0 + a1 d + a2 d²) cut at the light's range, the spot cone
// between theta and phi with its falloff power, specular from the half vector
// (local or infinite viewer) added after the texture stages, and stage
// results clamped to 0..1 after every stage.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/d3d8/device_state.h"
#include "platform/d3d8/gl_cache.h"

namespace platform::d3d8 {

// Attribute slots of the generated programs.
enum AttribSlot { kAttribPosition, kAttribNormal, kAttribDiffuse, kAttribSpecular, kAttribTex0, kAttribTex1 };

struct ProgramKey {
  std::array<uint8_t, 64> bytes{};
  bool operator==(const ProgramKey& other) const { return bytes == other.bytes; }
};

struct ProgramKeyHash {
  size_t operator()(const ProgramKey& key) const;
};

// What a program's key is made of, in readable form.
struct PipelineKey {
  bool pretransformed = false;
  bool lighting = false;
  bool hasNormal = false, hasDiffuse = false, hasSpecular = false;
  bool normalizeNormals = false, localViewer = false, specular = false;
  uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;  // D3DMCS_*, resolved
  uint8_t lightCount = 0;
  std::array<uint8_t, kMaxActiveLights> lightTypes{};
  uint8_t stageCount = 0;  // stages before the first disabled colour operation
  struct Stage {
    uint8_t texgen = 0;       // 0 pass-through, 1 normal, 2 position, 3 reflection (camera space)
    uint8_t coordSize = 0;    // 1..4 components of the source set; 0 when the vertex has none
    uint8_t transformCount = 0;
    bool projected = false;
    bool textured = false;    // a texture is bound to the stage
    uint8_t colorOp = 0, colorArg0 = 0, colorArg1 = 0, colorArg2 = 0;
    uint8_t alphaOp = 0, alphaArg0 = 0, alphaArg1 = 0, alphaArg2 = 0;
  };
  std::array<Stage, kShaderStages> stages{};

  ProgramKey Pack() const;
};

// Uniform values, grouped as they change.
struct UniformBlock {
  enum Group { kTransform, kProjection, kTexMatrix, kLights, kMaterial, kFactor, kGroupCount };
  std::array<uint64_t, kGroupCount> versions{};
  float worldView[16]{}, projection[16]{}, normalMatrix[9]{}, tlScale[4]{}, tlOffset[4]{};
  float texMatrix[kShaderStages][16]{};
  float globalAmbient[4]{};
  float lightPos[kMaxActiveLights][3]{}, lightDir[kMaxActiveLights][3]{};
  float lightDiffuse[kMaxActiveLights][4]{}, lightSpecular[kMaxActiveLights][4]{}, lightAmbient[kMaxActiveLights][4]{};
  float lightAtten[kMaxActiveLights][4]{}, lightSpot[kMaxActiveLights][3]{};
  float matDiffuse[4]{}, matAmbient[4]{}, matSpecular[4]{}, matEmissive[4]{}, matPower = 0;
  float textureFactor[4]{};
};

class FixedFunction {
 public:
  FixedFunction();
  ~FixedFunction();
  FixedFunction(const FixedFunction&) = delete;
  FixedFunction& operator=(const FixedFunction&) = delete;

  // Makes the key's program current and brings its uniforms up to date;
  // false when GL refused to build it (the draw is then skipped).
  bool Use(GlCache& cache, const PipelineKey& key, const UniformBlock& uniforms);

 private:
  struct Program;
  std::unique_ptr<Program> Build(GlCache& cache, const PipelineKey& key);
  std::unordered_map<ProgramKey, std::unique_ptr<Program>, ProgramKeyHash> m_programs;
  Program* m_last = nullptr;
  ProgramKey m_lastKey;
};

}  // namespace platform::d3d8
