#include "tools/rc/rc_emit.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace velmora::rc {
namespace {

std::string Literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string LiteralOrNull(const std::string& s) { return s.empty() ? "nullptr" : Literal(s); }

bool WriteText(const std::filesystem::path& path, const std::string& text, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    *error = path.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

bool WriteSource(const Script& script, const std::filesystem::path& scriptPath, const std::filesystem::path& output,
                 std::string* error) {
  for (const Resource& r : script.resources) {
    if (r.file.string().find_first_of("\"\\\n") != std::string::npos) {
      *error = r.file.string() + ": file names with quotes, backslashes or line breaks cannot be embedded";
      return false;
    }
  }
  std::ostringstream body;
  body << "// Made by velmora-rc from " << scriptPath.filename().string() << "; do not edit.\n"
       << "#include \"platform/win32/resource_table.h\"\n\n";
  // One copy of each embedded file part, however many resources name it.
  std::vector<size_t> symbol(script.resources.size());
  std::vector<size_t> firsts;
  for (size_t i = 0; i < script.resources.size(); ++i) {
    const Resource& r = script.resources[i];
    symbol[i] = i;
    for (size_t j : firsts) {
      const Resource& o = script.resources[j];
      if (o.file == r.file && o.skip == r.skip && o.size == r.size) symbol[i] = j;
    }
    if (symbol[i] == i) firsts.push_back(i);
  }
  if (!firsts.empty()) {
    body << "asm(\".pushsection .rodata.velmora_resources,\\\"a\\\",@progbits\\n\"\n";
    for (size_t i : firsts) {
      const Resource& r = script.resources[i];
      body << "    \".balign 16\\n\"\n"
           << "    \"velmora_resource_" << i << ":\\n\"\n"
           << "    \".incbin \\\"" << r.file.string() << "\\\"," << r.skip << "," << r.size << "\\n\"\n";
    }
    body << "    \".popsection\\n\");\n\n";
    for (size_t i : firsts) body << "extern \"C\" const unsigned char velmora_resource_" << i << "[];\n";
    body << "\n";
  }
  body << "namespace {\nusing namespace platform::win32;\n\n";
  if (!script.resources.empty()) {
    body << "const ResourceEntry kEntries[] = {\n";
    for (size_t i = 0; i < script.resources.size(); ++i) {
      const Resource& r = script.resources[i];
      body << "    {" << r.typeId << ", " << LiteralOrNull(r.typeName) << ", " << r.id << ", " << LiteralOrNull(r.name)
           << ", velmora_resource_" << symbol[i] << ", " << r.size << "u},\n";
    }
    body << "};\n\n";
  }
  for (size_t d = 0; d < script.dialogs.size(); ++d) {
    const Dialog& dialog = script.dialogs[d];
    if (dialog.controls.empty()) continue;
    body << "const DialogControl kDialog" << d << "Controls[] = {\n";
    for (const Control& c : dialog.controls) {
      body << "    {" << Literal(c.className) << ", " << (c.textId >= 0 ? "nullptr" : Literal(c.text)) << ", "
           << c.textId << ", " << c.id << ", 0x" << std::hex << c.style << "u, 0x" << c.exStyle << "u" << std::dec
           << ", " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << "},\n";
    }
    body << "};\n\n";
  }
  if (!script.dialogs.empty()) {
    body << "const DialogTemplate kDialogs[] = {\n";
    for (size_t d = 0; d < script.dialogs.size(); ++d) {
      const Dialog& g = script.dialogs[d];
      body << "    {" << g.id << ", " << LiteralOrNull(g.name) << ", " << (g.extended ? "true" : "false") << ", 0x"
           << std::hex << g.style << "u, 0x" << g.exStyle << "u" << std::dec << ", " << g.x << ", " << g.y << ", "
           << g.cx << ", " << g.cy << ", " << Literal(g.caption) << ", "
           << (g.hasFont ? Literal(g.fontFace) : std::string("nullptr")) << ", " << g.pointSize << ", " << g.weight
           << ", " << (g.italic ? "true" : "false") << ", "
           << (g.controls.empty() ? std::string("nullptr") : "kDialog" + std::to_string(d) + "Controls") << ", "
           << g.controls.size() << "},\n";
    }
    body << "};\n\n";
  }
  if (!script.strings.empty()) {
    body << "const StringEntry kStrings[] = {\n";
    for (const StringItem& item : script.strings) body << "    {" << item.id << "u, " << Literal(item.text) << "},\n";
    body << "};\n\n";
  }
  body << "}  // namespace\n\n"
       << "extern \"C\" const platform::win32::ResourceTable velmora_resource_table = {\n"
       << "    " << (script.resources.empty() ? "nullptr" : "kEntries") << ", " << script.resources.size() << ",\n"
       << "    " << (script.dialogs.empty() ? "nullptr" : "kDialogs") << ", " << script.dialogs.size() << ",\n"
       << "    " << (script.strings.empty() ? "nullptr" : "kStrings") << ", " << script.strings.size() << "};\n";
  return WriteText(output, body.str(), error);
}

bool WriteDepfile(const Script& script, const std::filesystem::path& output, const std::filesystem::path& depfile,
                  std::string* error) {
  auto escape = [](const std::string& p) {
    std::string out;
    for (char c : p) {
      if (c == ' ' || c == '#') out += '\\';
      if (c == '$') out += '$';
      out += c;
    }
    return out;
  };
  std::string text = escape(output.string()) + ":";
  for (const auto& dep : script.dependencies) text += " \\\n  " + escape(dep.string());
  return WriteText(depfile, text + "\n", error);
}

}  // namespace velmora::rc
