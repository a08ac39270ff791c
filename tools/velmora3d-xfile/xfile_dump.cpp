/*
 * Turns a filled Summary into text: ToJson gives one object of totals and name lists, ToText an
 * indented listing that also shows the frame tree, each mesh and each animation. Both append to a
 * single string and return it, leaving the printing to the caller. Small helpers format names,
 * numbers and result codes, so a value looks the same wherever it appears.
 */
#include "tools/velmora3d-xfile/xfile_dump.h"

#include <cstdio>

namespace velmora::xfile {
namespace {

std::string JsonString(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x80) {
          // Bytes above 0x7F are taken as Latin-1, the usual encoding of these files.
          char buf[8];
          // Latin-1 codes equal the Unicode code points, so the byte value is the escape. Six
          // characters and the terminating zero fit in the buffer.
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          r += buf;
        } else {
          r.push_back(static_cast<char>(c));
        }
    }
  }
  return r + "\"";
}

// Six significant digits, with trailing zeros dropped: 0.5 prints as 0.5 and 1234567 as
// 1.23457e+06.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// HRESULT is signed and failures are negative; the cast gives the usual form, such as 0x80004005
// for E_FAIL.
std::string Hex(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

// For the text listing only: the name is put between quotes without escaping, unlike in
// JsonString.
std::string Quoted(const std::string& s) { return s.empty() ? "(unnamed)" : "\"" + s + "\""; }

}  // namespace

std::string ToJson(const Summary& s) {
  std::string j = "{\n";
  // Appends one member whose value is already JSON. Exactly one call must pass `last`, or the
  // object ends with a comma or lacks one between members.
  auto field = [&](const char* k, const std::string& v, bool last = false) {
    j += "  \"" + std::string(k) + "\": " + v + (last ? "\n" : ",\n");
  };
  field("format", JsonString(s.format));
  field("float_bits", std::to_string(s.floatBits));
  field("frames", std::to_string(s.frames));
  field("meshes", std::to_string(s.meshes));
  field("mesh_vertices", std::to_string(s.meshVertices));
  field("faces", std::to_string(s.faces));
  field("materials", std::to_string(s.materials));
  std::string tex = "[";
  for (size_t i = 0; i < s.textures.size(); ++i) tex += (i ? ", " : "") + JsonString(s.textures[i]);
  field("textures", tex + "]");
  field("skin_weights", std::to_string(s.skinWeights));
  field("anim_sets", std::to_string(s.animSets));
  field("animations", std::to_string(s.animations));
  field("keys", std::to_string(s.keys));
  std::string kt = "{";
  bool first = true;
  // JSON member names must be strings, so the numeric type is quoted. The number is how many key
  // objects have that type, not how many keys they hold: two objects of type 0 with 10 keys each
  // give "0": 2 here and 20 in "keys".
  for (auto& [type, n] : s.keyTypes) {
    kt += (first ? "\"" : ", \"") + std::to_string(type) + "\": " + std::to_string(n);
    first = false;
  }
  field("key_types", kt + "}");
  std::string names = "[";
  for (size_t i = 0; i < s.frameNames.size(); ++i) names += (i ? ", " : "") + JsonString(s.frameNames[i]);
  // This is the last member only if the loader did not run; otherwise the sphere or the loader's
  // error follows. That relies on hasBounds being set only together with loaderRan.
  field("frame_names", names + "]", !s.loaderRan);
  if (s.hasBounds) {
    field("bounding_sphere",
          "{\"center\": [" + Num(s.boundsCenter[0]) + ", " + Num(s.boundsCenter[1]) + ", " + Num(s.boundsCenter[2]) +
              "], \"radius\": " + Num(s.boundsRadius) + "}",
          true);
  } else if (s.loaderRan) {
    field("bounding_sphere", "null");
    field("loader_error", JsonString(Hex(s.loaderResult)), true);
  }
  return j + "}\n";
}

std::string ToText(const Summary& s) {
  std::string t = "format " + s.format + ", " + std::to_string(s.floatBits) + "-bit floats\n";
  t += "frames: " + std::to_string(s.frames) + "\n";
  for (const FrameInfo& f : s.frameTree) {
    // Two spaces for the list and two more per level, so a frame at depth 1 is indented by four.
    t += std::string(2 + 2 * f.depth, ' ') + "Frame " + Quoted(f.name);
    if (f.hasTransform) {
      // The 16 values are printed in stored order, four to a bracket.
      const auto& m = f.transform;
      t += "  rows [" + Num(m[0]) + " " + Num(m[1]) + " " + Num(m[2]) + " " + Num(m[3]) + "] [" + Num(m[4]) + " " +
           Num(m[5]) + " " + Num(m[6]) + " " + Num(m[7]) + "] [" + Num(m[8]) + " " + Num(m[9]) + " " + Num(m[10]) +
           " " + Num(m[11]) + "] [" + Num(m[12]) + " " + Num(m[13]) + " " + Num(m[14]) + " " + Num(m[15]) + "]";
    }
    t += "\n";
  }
  t += "meshes: " + std::to_string(s.meshes) + " (" + std::to_string(s.meshVertices) + " vertices, " +
       std::to_string(s.faces) + " faces)\n";
  for (const MeshInfo& m : s.meshList) {
    // inFrame decides, not the name, because a mesh may lie in a frame without a name; that one
    // reads "in frame (unnamed)".
    t += "  Mesh " + Quoted(m.name) + (m.inFrame ? " in frame " + Quoted(m.frame) : std::string(" at top level")) +
         ": " + std::to_string(m.vertices) +
         " vertices, " + std::to_string(m.faces) + " faces, " + std::to_string(m.materials) + " materials";
    // "skinned with 0 bones" is possible: a skin header alone marks the mesh as skinned, and only
    // weight objects count as bones.
    t += m.skinned ? ", skinned with " + std::to_string(m.bones) + " bones" : ", not skinned";
    for (const std::string& tx : m.textures) t += "\n    texture \"" + tx + "\"";
    t += "\n";
  }
  t += "materials: " + std::to_string(s.materials) + ", textures: " + std::to_string(s.textures.size()) +
       ", skin weights: " + std::to_string(s.skinWeights) + "\n";
  t += "animation sets: " + std::to_string(s.animSets) + ", animations: " + std::to_string(s.animations) +
       ", keys: " + std::to_string(s.keys) + "\n";
  for (const AnimationSetInfo& set : s.animSetList) {
    t += "  AnimationSet " + Quoted(set.name) + ": " + std::to_string(set.animations.size()) + " animations\n";
    for (const AnimationInfo& a : set.animations) {
      t += "    Animation " + Quoted(a.name) + " -> " + Quoted(a.target) + ":";
      // Here the number is the sum of the keys of that type within the animation, unlike key_types
      // in the JSON, which counts key objects.
      for (auto& [type, n] : a.keysByType) t += " type " + std::to_string(type) + " x" + std::to_string(n);
      t += "\n";
    }
  }
  // If the loader was not run, neither this line nor the sphere is printed.
  if (s.loaderRan && !s.hasBounds) t += "bounding sphere: not available, the model loader failed with " + Hex(s.loaderResult) + "\n";
  if (s.hasBounds) {
    t += "bounding sphere: centre (" + Num(s.boundsCenter[0]) + ", " + Num(s.boundsCenter[1]) + ", " +
         Num(s.boundsCenter[2]) + "), radius " + Num(s.boundsRadius) + "\n";
  }
  return t;
}

}  // namespace velmora::xfile
