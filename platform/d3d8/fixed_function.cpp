/*
 * Writes GLSL for a described pipeline state, builds and keeps the resulting programs, and feeds
 * them their uniforms. FixedFunction::Use packs the key, finds the program or has Build make it,
 * binds it and uploads the groups whose version has moved. VertexSource does transform, lighting
 * and texture coordinates and passes them on in varyings; FragmentSource runs the texture stages
 * on them. Both read the same PipelineKey, so their declarations have to agree. The GL calls go
 * through the global function table, which must be loaded, with a context current, before the
 * first use.
 */
#include "platform/d3d8/fixed_function.h"

#include <cstdio>
#include <string>

#include "platform/d3d8/log.h"

namespace platform::d3d8 {

// This is 64-bit FNV-1a over the whole key. A collision, or the cut to a 32-bit size_t, only costs
// lookup time, since the map still compares all the bytes.
size_t ProgramKeyHash::operator()(const ProgramKey& key) const {
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t b : key.bytes) hash = (hash ^ b) * 1099511628211ull;
  return static_cast<size_t>(hash);
}

// Writes the fields in a fixed order, so equal descriptions give equal bytes; the unused tail
// stays zero. A field that alters the generated source has to be packed here, or two different
// pipelines would share one program. The key takes 4 bytes, one per light slot and 10 per stage,
// and must fit in ProgramKey's 64.
ProgramKey PipelineKey::Pack() const {
  ProgramKey key;
  size_t i = 0;
  auto put = [&](unsigned v) { key.bytes[i++] = static_cast<uint8_t>(v); };
  put(pretransformed | lighting << 1 | hasNormal << 2 | hasDiffuse << 3 | hasSpecular << 4 | normalizeNormals << 5 |
      localViewer << 6 | specular << 7);
  // Each source gets two bits, so its value must stay within 0..3.
  put(diffuseSource | ambientSource << 2 | specularSource << 4 | emissiveSource << 6);
  put(lightCount);
  for (uint8_t t : lightTypes) put(t);
  put(stageCount);
  for (const Stage& s : stages) {
    // Two bits for texgen, then three each for the size and the transform count: pass-through with
    // size 2 and count 2 packs to 0 | 8 | 64 = 72.
    put(s.texgen | s.coordSize << 2 | s.transformCount << 5);
    put(s.projected | s.textured << 1);
    put(s.colorOp);
    put(s.colorArg0);
    put(s.colorArg1);
    put(s.colorArg2);
    put(s.alphaOp);
    put(s.alphaArg0);
    put(s.alphaArg1);
    put(s.alphaArg2);
  }
  return key;
}

// A linked program with its uniform locations. A location stays -1 when the linker dropped the
// uniform, and GL ignores uploads to -1, so Use needs no checks of its own.
struct FixedFunction::Program {
  GLuint id = 0;
  // The version of each uniform group last uploaded to this program. It starts at 0, so a group
  // still at version 0 counts as up to date; that matches GL, which sets uniforms to zero at link
  // time.
  std::array<uint64_t, UniformBlock::kGroupCount> seen{};
  GLint worldView = -1, projection = -1, normalMatrix = -1, tlScale = -1, tlOffset = -1;
  GLint texMatrix[kShaderStages]{-1, -1};
  GLint globalAmbient = -1, matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1;
  GLint lightPos = -1, lightDir = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1, lightAtten = -1,
        lightSpot = -1;
  GLint textureFactor = -1;
  // The length of the light arrays this program declares, and so the number of elements to upload.
  int lightCount = 0;
  // Runs when a cache entry is destroyed, so the GL context must still be current then.
  ~Program() {
    if (id) gl.glDeleteProgram(id);
  }
};

// The constructor and destructor are defined here because unique_ptr can only delete a Program
// once that type is complete.
FixedFunction::FixedFunction() = default;
FixedFunction::~FixedFunction() = default;

namespace {

std::string N(int i) { return std::to_string(i); }

// A stage argument as a vec4 expression.
std::string Arg(unsigned arg, const std::string& current) {
  std::string base;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: base = "v_diffuse"; break;
    case D3DTA_CURRENT: base = current; break;
    case D3DTA_TEXTURE: base = "tex"; break;
    case D3DTA_TFACTOR: base = "u_tfactor"; break;
    case D3DTA_SPECULAR: base = "v_specular"; break;
    default: base = "temp"; break;
  }
  // Replication is applied before the complement, so an argument with both flags becomes one minus
  // its alpha in every component.
  if (arg & D3DTA_ALPHAREPLICATE) base = "vec4(" + base + ".a)";
  if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
  return base;
}

// The result of a stage operation on the given component swizzle (".rgb" or ".a").
std::string Op(unsigned op, const std::string& a0, const std::string& a1, const std::string& a2,
               const std::string& sw, const std::string& current) {
  // The parentheses make the swizzle cover the whole argument, which may itself be an expression.
  auto s = [&](const std::string& v) { return "(" + v + ")" + sw; };
  // GLSL 1.20 needs the constant to match the operand: a float for alpha, a vec3 for colour.
  const std::string one = sw == ".a" ? "1.0" : "vec3(1.0)";
  switch (op) {
    case D3DTOP_SELECTARG1: return s(a1);
    case D3DTOP_SELECTARG2: return s(a2);
    case D3DTOP_MODULATE: return s(a1) + " * " + s(a2);
    case D3DTOP_MODULATE2X: return "2.0 * " + s(a1) + " * " + s(a2);
    case D3DTOP_MODULATE4X: return "4.0 * " + s(a1) + " * " + s(a2);
    case D3DTOP_ADD: return s(a1) + " + " + s(a2);
    case D3DTOP_ADDSIGNED: return s(a1) + " + " + s(a2) + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + s(a1) + " + " + s(a2) + " - 0.5)";
    case D3DTOP_SUBTRACT: return s(a1) + " - " + s(a2);
    // The sum eases towards 1 rather than passing it: 0.5 and 0.5 give 0.5 + 0.5 * 0.5 = 0.75.
    case D3DTOP_ADDSMOOTH: return s(a1) + " + " + s(a2) + " * (" + one + " - " + s(a1) + ")";
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + s(a2) + ", " + s(a1) + ", v_diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + s(a2) + ", " + s(a1) + ", tex.a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + s(a2) + ", " + s(a1) + ", u_tfactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return s(a1) + " + " + s(a2) + " * (1.0 - tex.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + s(a2) + ", " + s(a1) + ", " + current + ".a)";
    case D3DTOP_PREMODULATE: return s(a1) + " * " + s(a2);
    // In this and the next three operations the colour half also needs the first argument's alpha,
    // so a1 is used there without the swizzle. Their alpha half is a plain product.
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
      return sw == ".a" ? s(a1) + " * " + s(a2) : s(a1) + " + (" + a1 + ").a * " + s(a2);
    case D3DTOP_MODULATECOLOR_ADDALPHA:
      return sw == ".a" ? s(a1) + " * " + s(a2) : s(a1) + " * " + s(a2) + " + vec3((" + a1 + ").a)";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
      return sw == ".a" ? s(a1) + " * " + s(a2) : s(a1) + " + (1.0 - (" + a1 + ").a) * " + s(a2);
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
      return sw == ".a" ? s(a1) + " * " + s(a2)
                        : "(vec3(1.0) - " + s(a1) + ") * " + s(a2) + " + vec3((" + a1 + ").a)";
    // Treats 0..1 as an encoding of -1..1, since 4 (a - 0.5)(b - 0.5) equals (2a - 1)(2b - 1). Two
    // arguments of (0.5, 0.5, 1.0) give 4 * 0.25 = 1. The alpha half returns the same dot product
    // of the colours.
    case D3DTOP_DOTPRODUCT3: {
      std::string dot = "4.0 * dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5)";
      return sw == ".a" ? dot : "vec3(" + dot + ")";
    }
    case D3DTOP_MULTIPLYADD: return s(a0) + " + " + s(a1) + " * " + s(a2);
    // The extra argument is the weight: 1 gives the first argument, 0 the second.
    case D3DTOP_LERP: return "mix(" + s(a2) + ", " + s(a1) + ", " + s(a0) + ")";
    default:
      WarnOnce("texture-stage operation", op, "is not drawn; the stage passes its first argument");
      return s(a1);
  }
}

// Decides whether FragmentSource emits a texture fetch for the stage. Arguments count even when
// the operation ignores them, so a fetch may be emitted without need, but one that is needed is
// not left out. An operation that reads tex without naming it as an argument has to be listed
// here.
bool UsesTexture(const PipelineKey::Stage& st) {
  auto is = [](unsigned arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
  bool colour = is(st.colorArg1) || is(st.colorArg2) || is(st.colorArg0) || st.colorOp == D3DTOP_BLENDTEXTUREALPHA ||
                st.colorOp == D3DTOP_BLENDTEXTUREALPHAPM;
  bool alpha = st.alphaOp != D3DTOP_DISABLE && (is(st.alphaArg1) || is(st.alphaArg2) || is(st.alphaArg0) ||
                                                st.alphaOp == D3DTOP_BLENDTEXTUREALPHA ||
                                                st.alphaOp == D3DTOP_BLENDTEXTUREALPHAPM);
  return colour || alpha;
}

// A stage without a texture that only selects its texture passes the current
// value on, as Direct3D does (untextured geometry keeps its vertex alpha under
// the default stage-0 alpha operation); in other operations the missing
// texture reads as opaque white.
bool SelectsMissingTexture(const PipelineKey::Stage& st, unsigned op, unsigned arg1, unsigned arg2) {
  if (st.textured) return false;
  // Alpha replication still counts as plain. A complemented texture does not, so it goes through
  // Op.
  auto plainTexture = [](unsigned arg) { return (arg & ~D3DTA_ALPHAREPLICATE) == D3DTA_TEXTURE; };
  return (op == D3DTOP_SELECTARG1 && plainTexture(arg1)) || (op == D3DTOP_SELECTARG2 && plainTexture(arg2));
}

// A vertex colour is used only if the vertex carries one; otherwise the material's uniform stands
// in for it.
std::string MaterialColour(unsigned source, const PipelineKey& k, const char* material) {
  if (source == D3DMCS_COLOR1 && k.hasDiffuse) return "a_diffuse";
  if (source == D3DMCS_COLOR2 && k.hasSpecular) return "a_specular";
  return material;
}

// Builds the source by appending text in the order the shader runs: position, lighting, then
// texture coordinates. The fixed uniforms are declared whether or not the key uses them, as the
// linker drops idle ones.
std::string VertexSource(const PipelineKey& k) {
  std::string s =
      "#version 120\n"
      "attribute vec4 a_position;\nattribute vec3 a_normal;\nattribute vec4 a_diffuse;\nattribute vec4 a_specular;\n"
      "attribute vec4 a_tex0;\nattribute vec4 a_tex1;\n"
      "uniform mat4 u_worldView;\nuniform mat4 u_proj;\nuniform mat3 u_normalMatrix;\n"
      "uniform vec4 u_tlScale;\nuniform vec4 u_tlOffset;\nuniform mat4 u_texMatrix0;\nuniform mat4 u_texMatrix1;\n"
      "uniform vec4 u_globalAmbient;\nuniform vec4 u_matDiffuse;\nuniform vec4 u_matAmbient;\n"
      "uniform vec4 u_matSpecular;\nuniform vec4 u_matEmissive;\nuniform float u_matPower;\n";
  // GLSL does not allow arrays of length zero, so without lights they are not declared at all.
  if (k.lightCount) {
    std::string n = N(k.lightCount);
    s += "uniform vec3 u_lightPos[" + n + "];\nuniform vec3 u_lightDir[" + n + "];\nuniform vec4 u_lightDiffuse[" + n +
         "];\nuniform vec4 u_lightSpecular[" + n + "];\nuniform vec4 u_lightAmbient[" + n +
         "];\nuniform vec4 u_lightAtten[" + n + "];\nuniform vec3 u_lightSpot[" + n + "];\n";
  }
  s += "varying vec4 v_diffuse;\nvarying vec4 v_specular;\nvarying vec3 v_tc0;\nvarying vec3 v_tc1;\n"
       "void main() {\n";
  // The fourth component holds 1/w: 0.25 gives w = 4, and xyz is multiplied by 4 so that GL's own
  // divide by w cancels it. Zero is read as w = 1 to avoid dividing by zero. P and N are set here
  // too because the lighting and texgen code below reads them.
  if (k.pretransformed) {
    // Screen pixels, depth and 1/w: back to clip space, keeping w for perspective-correct interpolation.
    s += "  float w = a_position.w == 0.0 ? 1.0 : 1.0 / a_position.w;\n"
         "  gl_Position = vec4((a_position.xyz * u_tlScale.xyz + u_tlOffset.xyz) * w, w);\n"
         "  vec3 P = a_position.xyz;\n  vec3 N = vec3(0.0, 0.0, 1.0);\n";
  } else {
    s += "  vec4 eye = u_worldView * vec4(a_position.xyz, 1.0);\n  gl_Position = u_proj * eye;\n"
         "  vec3 P = eye.xyz;\n";
    // With no normal N is zero, so the dot product with any light is zero and only the ambient
    // terms light the vertex.
    s += k.hasNormal ? "  vec3 N = u_normalMatrix * a_normal;\n" : "  vec3 N = vec3(0.0);\n";
    // A zero normal is left alone, since normalizing it is undefined.
    if (k.hasNormal && k.normalizeNormals) s += "  if (dot(N, N) > 0.0) N = normalize(N);\n";
  }
  if (k.lighting) {
    s += "  vec4 cDiffuse = " + MaterialColour(k.diffuseSource, k, "u_matDiffuse") + ";\n";
    s += "  vec4 cAmbient = " + MaterialColour(k.ambientSource, k, "u_matAmbient") + ";\n";
    s += "  vec4 cSpecular = " + MaterialColour(k.specularSource, k, "u_matSpecular") + ";\n";
    s += "  vec4 cEmissive = " + MaterialColour(k.emissiveSource, k, "u_matEmissive") + ";\n";
    s += "  vec3 ambient = vec3(0.0);\n  vec3 diffuse = vec3(0.0);\n  vec3 specularSum = vec3(0.0);\n";
    // V points from the vertex to the eye, which sits at the origin of camera space. The infinite
    // viewer uses one direction for all vertices, towards negative z.
    s += k.localViewer ? "  vec3 V = dot(P, P) > 0.0 ? -normalize(P) : vec3(0.0, 0.0, -1.0);\n"
                       : "  vec3 V = vec3(0.0, 0.0, -1.0);\n";
    // Each light gets its own braces in the shader, so names such as L and att can repeat.
    for (int i = 0; i < k.lightCount; ++i) {
      const std::string I = "[" + N(i) + "]";
      s += "  {\n    vec3 L;\n    float att = 1.0;\n";
      // L points from the vertex to the light, hence the minus sign. A directional light keeps att
      // at 1.
      if (k.lightTypes[static_cast<size_t>(i)] == D3DLIGHT_DIRECTIONAL) {
        s += "    L = -u_lightDir" + I + ";\n";
      } else {
        // The attenuation vector holds the three coefficients in xyz and the range in w. With 1,
        // 0, 0.01 and a distance of 10, den is 2 and att 0.5. Coefficients that are all zero give
        // 1 within the range, and a vertex exactly at the light gets a fixed direction.
        s += "    vec3 d = u_lightPos" + I + " - P;\n    float dist = length(d);\n"
             "    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
             "    float den = u_lightAtten" + I + ".x + u_lightAtten" + I + ".y * dist + u_lightAtten" + I +
             ".z * dist * dist;\n"
             "    att = dist > u_lightAtten" + I + ".w ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);\n";
        if (k.lightTypes[static_cast<size_t>(i)] == D3DLIGHT_SPOT) {
          // rho is the cosine of the angle off the spot's axis. At x and above the light is at
          // full strength, at y and below it is dark, and between them z is the exponent: with x
          // 0.9, y 0.5, z 1 and rho 0.7 the factor is 0.5. When x equals y the first two cases
          // cover everything, so the division is not reached.
          s += "    float rho = dot(-L, u_lightDir" + I + ");\n"
               "    if (rho <= u_lightSpot" + I + ".y) att = 0.0;\n"
               "    else if (rho < u_lightSpot" + I + ".x) att *= pow((rho - u_lightSpot" + I +
               ".y) / (u_lightSpot" + I + ".x - u_lightSpot" + I + ".y), u_lightSpot" + I + ".z);\n";
        }
      }
      // Ambient light is added before the facing test, so surfaces turned away from the light
      // still receive it.
      s += "    ambient += att * u_lightAmbient" + I + ".rgb;\n    float nl = dot(N, L);\n"
           "    if (nl > 0.0) {\n      diffuse += att * nl * u_lightDiffuse" + I + ".rgb;\n";
      // Highlights stay inside the facing test, and pow is called only on a positive base because
      // GLSL leaves other cases undefined.
      if (k.specular)
        s += "      float nh = dot(N, normalize(V + L));\n"
             "      if (nh > 0.0) specularSum += att * pow(nh, u_matPower) * u_lightSpecular" + I + ".rgb;\n";
      s += "    }\n  }\n";
    }
    // Alpha comes from the diffuse colour alone; the lights do not affect it.
    s += "  v_diffuse = clamp(vec4(cEmissive.rgb + cAmbient.rgb * (u_globalAmbient.rgb + ambient) + "
         "cDiffuse.rgb * diffuse, cDiffuse.a), 0.0, 1.0);\n"
         "  v_specular = clamp(vec4(cSpecular.rgb * specularSum, cSpecular.a), 0.0, 1.0);\n";
  } else {
    // Missing colours default to opaque white and to zero, which leave a modulate and the final
    // specular add unchanged.
    s += k.hasDiffuse ? "  v_diffuse = a_diffuse;\n" : "  v_diffuse = vec4(1.0);\n";
    s += k.hasSpecular ? "  v_specular = a_specular;\n" : "  v_specular = vec4(0.0);\n";
  }
  for (int i = 0; i < kShaderStages; ++i) {
    const auto& st = k.stages[static_cast<size_t>(i)];
    const std::string tc = "v_tc" + N(i);
    // Stages past the last active one still write their varying, so it is never left undefined.
    if (i >= k.stageCount) {
      s += "  " + tc + " = vec3(0.0, 0.0, 1.0);\n";
      continue;
    }
    std::string in;
    const std::string a = "a_tex" + N(i);
    switch (st.texgen) {
      case 1: in = "vec4(N, 1.0)"; break;
      case 2: in = "vec4(P, 1.0)"; break;
      // reflect expects the direction from the eye to the vertex, which is P normalized; a vertex
      // at the eye gets a fixed direction instead.
      case 3: in = "vec4(reflect(dot(P, P) > 0.0 ? normalize(P) : vec3(0.0, 0.0, 1.0), N), 1.0)"; break;
      default:
        // Direct3D fills a coordinate's missing components with 1 first, then 0.
        switch (st.coordSize) {
          case 0: in = "vec4(0.0, 0.0, 1.0, 0.0)"; break;
          case 1: in = "vec4(" + a + ".x, 1.0, 0.0, 0.0)"; break;
          // The 1 lands in z, so the third column of the texture matrix acts as the translation of
          // a 2D transform.
          case 2: in = "vec4(" + a + ".xy, 1.0, 0.0)"; break;
          case 3: in = "vec4(" + a + ".xyz, 1.0)"; break;
          default: in = a; break;
        }
    }
    s += "  vec4 t" + N(i) + " = " + (st.transformCount ? "u_texMatrix" + N(i) + " * " + in : in) + ";\n";
    const std::string t = "t" + N(i);
    // The last transformed component becomes the divisor, stored in the varying's z: a count of 3
    // divides by z. The other branches store 1, so the division in FragmentSource changes nothing.
    if (st.projected && st.transformCount >= 2) {
      const char* q = st.transformCount == 2 ? ".y" : st.transformCount == 3 ? ".z" : ".w";
      s += "  " + tc + " = vec3(" + t + ".xy, " + t + q + ");\n";
    } else if (st.transformCount == 1) {
      s += "  " + tc + " = vec3(" + t + ".x, 0.0, 1.0);\n";
    } else {
      s += "  " + tc + " = vec3(" + t + ".xy, 1.0);\n";
    }
  }
  s += "}\n";
  return s;
}

// current starts as the diffuse colour and each stage replaces it, so a key with no stages outputs
// the vertex colour.
std::string FragmentSource(const PipelineKey& k) {
  std::string s =
      "#version 120\nuniform sampler2D u_tex0;\nuniform sampler2D u_tex1;\nuniform vec4 u_tfactor;\n"
      "varying vec4 v_diffuse;\nvarying vec4 v_specular;\nvarying vec3 v_tc0;\nvarying vec3 v_tc1;\n"
      "void main() {\n  vec4 current = v_diffuse;\n  vec4 tex = vec4(1.0);\n  vec4 temp = vec4(0.0);\n";
  for (int i = 0; i < k.stageCount; ++i) {
    const auto& st = k.stages[static_cast<size_t>(i)];
    const std::string tc = "v_tc" + N(i);
    if (UsesTexture(st))
      s += "  tex = texture2D(u_tex" + N(i) + ", " + (st.projected ? tc + ".xy / " + tc + ".z" : tc + ".xy") + ");\n";
    const std::string c0 = Arg(st.colorArg0, "current"), c1 = Arg(st.colorArg1, "current"),
                      c2 = Arg(st.colorArg2, "current");
    // Colour and alpha go into their own variables first, so both operations read the incoming
    // current before it is overwritten.
    s += "  vec3 rgb" + N(i) + " = " +
         (SelectsMissingTexture(st, st.colorOp, st.colorArg1, st.colorArg2) ? std::string("current.rgb")
                                                                            : Op(st.colorOp, c0, c1, c2, ".rgb", "current")) +
         ";\n";
    // A disabled alpha operation passes the alpha through while the stage's colour operation still
    // runs.
    if (st.alphaOp == D3DTOP_DISABLE || SelectsMissingTexture(st, st.alphaOp, st.alphaArg1, st.alphaArg2)) {
      s += "  float a" + N(i) + " = current.a;\n";
    } else {
      const std::string x0 = Arg(st.alphaArg0, "current"), x1 = Arg(st.alphaArg1, "current"),
                        x2 = Arg(st.alphaArg2, "current");
      s += "  float a" + N(i) + " = " + Op(st.alphaOp, x0, x1, x2, ".a", "current") + ";\n";
    }
    s += "  current = clamp(vec4(rgb" + N(i) + ", a" + N(i) + "), 0.0, 1.0);\n";
  }
  // Specular is added after the last stage and leaves alpha alone.
  if (k.specular) s += "  current.rgb = clamp(current.rgb + v_specular.rgb, 0.0, 1.0);\n";
  s += "  gl_FragColor = current;\n}\n";
  return s;
}

// Returns a shader the caller must delete, or 0 after printing the log and the source to stderr.
GLuint Compile(GLenum type, const std::string& source) {
  GLuint shader = gl.glCreateShader(type);
  const char* text = source.c_str();
  gl.glShaderSource(shader, 1, &text, nullptr);
  gl.glCompileShader(shader);
  GLint ok = 0;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d8: generated shader failed to compile: %s\n%s\n", log, source.c_str());
    gl.glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::unique_ptr<FixedFunction::Program> FixedFunction::Build(GlCache& cache, const PipelineKey& key) {
  GLuint vs = Compile(GL_VERTEX_SHADER, VertexSource(key));
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, FragmentSource(key)) : 0;
  // fs is 0 when either compile failed; only the vertex shader can be left to delete.
  if (!fs) {
    if (vs) gl.glDeleteShader(vs);
    return nullptr;
  }
  // From here the unique_ptr owns the GL program, so the early return after a failed link deletes
  // it.
  auto program = std::make_unique<Program>();
  program->id = gl.glCreateProgram();
  gl.glAttachShader(program->id, vs);
  gl.glAttachShader(program->id, fs);
  const char* names[] = {"a_position", "a_normal", "a_diffuse", "a_specular", "a_tex0", "a_tex1"};
  // Bindings take effect only at link time, so they come before glLinkProgram. The order of names
  // must match AttribSlot.
  for (GLuint i = 0; i < 6; ++i) gl.glBindAttribLocation(program->id, i, names[i]);
  gl.glLinkProgram(program->id);
  // GL only marks attached shaders here and frees them along with the program.
  gl.glDeleteShader(vs);
  gl.glDeleteShader(fs);
  GLint ok = 0;
  gl.glGetProgramiv(program->id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl.glGetProgramInfoLog(program->id, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d8: generated program failed to link: %s\n", log);
    return nullptr;
  }
  GLuint id = program->id;
  auto loc = [id](const char* name) { return gl.glGetUniformLocation(id, name); };
  program->worldView = loc("u_worldView");
  program->projection = loc("u_proj");
  program->normalMatrix = loc("u_normalMatrix");
  program->tlScale = loc("u_tlScale");
  program->tlOffset = loc("u_tlOffset");
  program->texMatrix[0] = loc("u_texMatrix0");
  program->texMatrix[1] = loc("u_texMatrix1");
  program->globalAmbient = loc("u_globalAmbient");
  program->matDiffuse = loc("u_matDiffuse");
  program->matAmbient = loc("u_matAmbient");
  program->matSpecular = loc("u_matSpecular");
  program->matEmissive = loc("u_matEmissive");
  program->matPower = loc("u_matPower");
  // An array's name gives the location of its first element, from which Use uploads the whole
  // array.
  program->lightPos = loc("u_lightPos");
  program->lightDir = loc("u_lightDir");
  program->lightDiffuse = loc("u_lightDiffuse");
  program->lightSpecular = loc("u_lightSpecular");
  program->lightAmbient = loc("u_lightAmbient");
  program->lightAtten = loc("u_lightAtten");
  program->lightSpot = loc("u_lightSpot");
  program->textureFactor = loc("u_tfactor");
  program->lightCount = key.lightCount;
  // Samplers are fixed to units 0 and 1 once; uniforms of a program persist. The program
  // stays bound: the draw that asked for it uses it next.
  cache.UseProgram(id);
  // glUniform writes to the bound program, so these calls depend on the UseProgram above.
  gl.glUniform1i(loc("u_tex0"), 0);
  gl.glUniform1i(loc("u_tex1"), 1);
  return program;
}

bool FixedFunction::Use(GlCache& cache, const PipelineKey& key, const UniformBlock& u) {
  ProgramKey packed = key.Pack();
  Program* program = nullptr;
  // Consecutive draws with the same key skip the hash lookup. After a failed build m_last is null,
  // so the map is asked instead.
  if (m_last && packed == m_lastKey) {
    program = m_last;
  } else {
    auto it = m_programs.find(packed);
    // A failed build is stored as null, so it is not compiled again on each draw. m_last stays
    // valid when the map grows because the programs live on the heap.
    if (it == m_programs.end()) it = m_programs.emplace(packed, Build(cache, key)).first;
    program = it->second.get();
    m_last = program;
    m_lastKey = packed;
  }
  if (!program) return false;
  cache.UseProgram(program->id);
  // Records the new version as it reports the change, so each true result must be followed by the
  // upload of the entire group.
  auto stale = [&](UniformBlock::Group g) {
    if (program->seen[g] == u.versions[g]) return false;
    program->seen[g] = u.versions[g];
    return true;
  };
  if (stale(UniformBlock::kTransform)) {
    gl.glUniformMatrix4fv(program->worldView, 1, GL_FALSE, u.worldView);
    // The normal matrix is stored row by row, so GL transposes it; the 4 x 4 matrices go up as
    // they are.
    gl.glUniformMatrix3fv(program->normalMatrix, 1, GL_TRUE, u.normalMatrix);
  }
  // The scale and offset for pretransformed vertices share this group, so a change to them must
  // also move the projection's version.
  if (stale(UniformBlock::kProjection)) {
    gl.glUniformMatrix4fv(program->projection, 1, GL_FALSE, u.projection);
    gl.glUniform4fv(program->tlScale, 1, u.tlScale);
    gl.glUniform4fv(program->tlOffset, 1, u.tlOffset);
  }
  if (stale(UniformBlock::kTexMatrix))
    for (int i = 0; i < kShaderStages; ++i) gl.glUniformMatrix4fv(program->texMatrix[i], 1, GL_FALSE, u.texMatrix[i]);
  if (stale(UniformBlock::kLights)) {
    gl.glUniform4fv(program->globalAmbient, 1, u.globalAmbient);
    const GLsizei n = program->lightCount;
    // Without lights the arrays do not exist in the program; the global ambient above is still
    // needed.
    if (n) {
      gl.glUniform3fv(program->lightPos, n, &u.lightPos[0][0]);
      gl.glUniform3fv(program->lightDir, n, &u.lightDir[0][0]);
      gl.glUniform4fv(program->lightDiffuse, n, &u.lightDiffuse[0][0]);
      gl.glUniform4fv(program->lightSpecular, n, &u.lightSpecular[0][0]);
      gl.glUniform4fv(program->lightAmbient, n, &u.lightAmbient[0][0]);
      gl.glUniform4fv(program->lightAtten, n, &u.lightAtten[0][0]);
      gl.glUniform3fv(program->lightSpot, n, &u.lightSpot[0][0]);
    }
  }
  if (stale(UniformBlock::kMaterial)) {
    gl.glUniform4fv(program->matDiffuse, 1, u.matDiffuse);
    gl.glUniform4fv(program->matAmbient, 1, u.matAmbient);
    gl.glUniform4fv(program->matSpecular, 1, u.matSpecular);
    gl.glUniform4fv(program->matEmissive, 1, u.matEmissive);
    gl.glUniform1f(program->matPower, u.matPower);
  }
  if (stale(UniformBlock::kFactor)) gl.glUniform4fv(program->textureFactor, 1, u.textureFactor);
  return true;
}

}  // namespace platform::d3d8
