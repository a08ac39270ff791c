// Reading and writing .reg text. Strings are written as "text" with backslash and double
// quote escaped, 4-byte DWORDs as dword:%08x, everything else (and strings that the quoted
// form cannot carry) as hex bytes, hex(N): naming the type when it is not REG_BINARY.
#include "platform/win32/registry_file.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "platform/win32/registry.h"
#include "platform/host.h"

namespace platform::win32 {
namespace {

// Must treat case as Folded does, since ParseRegistry finds duplicates by folded name and the
// lookups below by this comparison.
bool SameKey(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Names compare without ASCII case, as the registry's do.
std::string Folded(const std::string& s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// How often the parser looks for an end signal: about every millisecond of work.
constexpr int kLinesBetweenSignalChecks = 4096;

// Takes either case and returns -1 for anything that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(const std::string& text, size_t& pos, std::string* out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  ++pos;
  out->clear();
  while (pos < text.size()) {
    char c = text[pos++];
    if (c == '"') return true;
    // Only a backslash or a quote can be escaped; a backslash before any other character is kept
    // as it stands, so C:\temp written with a single backslash still reads as C:\temp.
    if (c == '\\' && pos < text.size() && (text[pos] == '\\' || text[pos] == '"')) c = text[pos++];
    out->push_back(c);
  }
  // The text ran out before a closing quote.
  return false;
}

// Blanks may surround a pair but not split it: "0a, ff" gives 10 and 255. Empty text succeeds with
// no bytes, and a trailing comma is accepted, which lets a value end after a continued line.
bool ReadHexBytes(const std::string& text, std::vector<BYTE>* out) {
  out->clear();
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    int hi = HexDigit(text[i]);
    int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<BYTE>(hi * 16 + lo));
    i += 2;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size()) {
      if (text[i] != ',') return false;
      ++i;
    }
  }
  return true;
}

// Chooses the form by its prefix, which must be in lower case. On failure the reason is set and
// the value may already be partly filled, so the caller must drop it.
bool ParseData(const std::string& text, RegistryValue* v, std::string* reason) {
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    std::string s;
    // Reaching the end of the text is required too, so anything after the closing quote is
    // refused.
    if (!ReadQuoted(text, pos, &s) || pos != text.size()) {
      *reason = "a string value is not closed by a double quote";
      return false;
    }
    v->type = REG_SZ;
    v->data.assign(s.begin(), s.end());
    // The text form leaves out the NUL, but the stored data carries it: "abc" becomes four bytes,
    // and that is the size a query reports.
    v->data.push_back(0);
    return true;
  }
  if (text.rfind("dword:", 0) == 0) {
    std::string digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) {
      *reason = "a dword value needs one to eight hex digits";
      return false;
    }
    DWORD value = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) {
        *reason = "a dword value needs one to eight hex digits";
        return false;
      }
      // The limit of eight digits keeps this within 32 bits. For dword:1f the steps are 1, then 1
      // * 16 + 15 = 31.
      value = value * 16 + static_cast<DWORD>(d);
    }
    v->type = REG_DWORD;
    // Least significant byte first, whatever the host's order: 0x12345678 is stored as 78 56 34
    // 12.
    v->data = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
               static_cast<BYTE>(value >> 24)};
    return true;
  }
  std::string bytes;
  if (text.rfind("hex:", 0) == 0) {
    v->type = REG_BINARY;
    bytes = text.substr(4);
  } else if (text.rfind("hex(", 0) == 0) {
    size_t close = text.find("):");
    // The prefix "hex(" fills positions 0 to 3, so a closing parenthesis at 4 means no digits. In
    // "hex(7):" it sits at 5 and the type is 7.
    if (close == std::string::npos || close == 4) {
      *reason = "hex(N): needs a type number";
      return false;
    }
    DWORD type = 0;
    for (size_t i = 4; i < close; ++i) {
      int d = HexDigit(text[i]);
      if (d < 0) {
        *reason = "hex(N): needs a hex type number";
        return false;
      }
      type = type * 16 + static_cast<DWORD>(d);
    }
    v->type = type;
    bytes = text.substr(close + 2);
  } else {
    *reason = "a value must be \"text\", dword:, hex: or hex(N):";
    return false;
  }
  if (!ReadHexBytes(bytes, &v->data)) {
    *reason = "hex bytes must be pairs of hex digits separated by commas";
    return false;
  }
  return true;
}

// The inverse of the unescaping in ReadQuoted; both must cover the same two characters or names
// and strings change on a round trip.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The quoted form holds one NUL-terminated string without control characters.
bool PrintableString(const RegistryValue& v) {
  if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0) return false;
  // The last byte, the closing NUL, is left out of the check. A NUL further in counts as a control
  // character and sends the value to the hex form, which keeps every byte.
  for (size_t i = 0; i + 1 < v.data.size(); ++i)
    if (v.data[i] < 0x20 && v.data[i] != '\t') return false;
  return true;
}

std::string FormatValue(const RegistryValue& v) {
  std::string line = v.name.empty() ? "@=" : "\"" + Escape(v.name) + "\"=";
  // The closing NUL is dropped here and put back by ParseData.
  if (PrintableString(v)) return line + "\"" + Escape(std::string(v.data.begin(), v.data.end() - 1)) + "\"";
  if (v.type == REG_DWORD && v.data.size() == 4) {
    char buf[16];
    // The top byte is widened to DWORD before the shift, because a byte of 0x80 or more shifted by
    // 24 would overflow an int.
    std::snprintf(buf, sizeof buf, "dword:%08x",
                  v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24));
    return line + buf;
  }
  char prefix[24];
  if (v.type == REG_BINARY)
    std::snprintf(prefix, sizeof prefix, "hex:");
  else
    std::snprintf(prefix, sizeof prefix, "hex(%x):", v.type);
  line += prefix;
  // Long data continues on further lines, as the registry editor writes it.
  size_t width = line.size();
  // Each byte but the last adds three columns, and a line breaks after the comma that takes it
  // past 76. With the prefix "a"=hex: the width starts at 8, so 23 bytes reach 77 and the line
  // breaks; a continued line starts at 2 and holds 25.
  for (size_t i = 0; i < v.data.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", v.data[i]);
    line += hex;
    width += 2;
    if (i + 1 < v.data.size()) {
      line += ',';
      ++width;
      if (width > 76) {
        line += "\\\n  ";
        width = 2;
      }
    }
  }
  return line;
}

}  // namespace

// A linear search; the result points into the document, which keeps ownership.
RegistryKey* RegistryDocument::FindKey(const std::string& path) {
  for (auto& k : keys)
    if (SameKey(k.path, path)) return &k;
  return nullptr;
}

const RegistryKey* RegistryDocument::FindKey(const std::string& path) const {
  for (const auto& k : keys)
    if (SameKey(k.path, path)) return &k;
  return nullptr;
}

// A key also exists when only something below it is listed: with just HKEY_CURRENT_USER\A\B in the
// file, HKEY_CURRENT_USER\A exists although FindKey returns null for it. Requiring a backslash
// right after the prefix keeps a key named AB from vouching for A.
bool RegistryDocument::KeyExists(const std::string& path) const {
  for (const auto& k : keys) {
    if (SameKey(k.path, path)) return true;
    if (k.path.size() > path.size() && k.path[path.size()] == '\\' &&
        strncasecmp(k.path.c_str(), path.c_str(), path.size()) == 0)
      return true;
  }
  return false;
}

// An existing key keeps its spelling. Parent keys are not added, since KeyExists infers them.
RegistryKey& RegistryDocument::AddKey(const std::string& path) {
  if (RegistryKey* k = FindKey(path)) return *k;
  keys.push_back(RegistryKey{path, {}});
  return keys.back();
}

bool ParseRegistry(const std::string& input, RegistryDocument* doc, RegistryParseError* error) {
  *doc = RegistryDocument{};
  // Lines are taken from the text in place: a large file is not copied again.
  size_t at = input.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  auto getline = [&](std::string& out) {
    if (at >= input.size()) return false;
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    out.assign(input, at, end - at);
    at = end + 1;
    return true;
  };
  std::string raw;
  int lineNo = 0;
  bool sawHeader = false;
  RegistryKey* current = nullptr;
  // Where each key and each value of the current key sits, by folded name: a file of
  // many values (or many keys) is read in linear time.
  std::unordered_map<std::string, size_t> keyIndex, valueIndex;
  std::string comments;  // ; lines waiting for the key or value below them
  auto fail = [&](int line, const std::string& reason) {
    error->line = line;
    error->reason = reason;
    return false;
  };
  while (getline(raw)) {
    ++lineNo;
    if (lineNo % kLinesBetweenSignalChecks == 0 && host::EndRequested()) {
      error->interrupted = true;
      return fail(lineNo, "stopped by a signal");
    }
    const int startLine = lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();  // a CR LF line end
    // A comment is kept from its ';' to the end of the line as it is, trailing blanks and
    // carriage returns included. One that ends in a carriage return is written back with
    // CR LF, so that the next read takes only that line end away again.
    if (const size_t first = raw.find_first_not_of(" \t"); first != std::string::npos && raw[first] == ';') {
      comments.append(raw, first);
      comments += raw.back() == '\r' ? "\r\n" : "\n";
      continue;
    }
    std::string line = raw;
    // A line ending in a backslash continues on the next one (long hex data).
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
      line.pop_back();
      std::string next;
      if (!getline(next)) break;
      ++lineNo;
      if (!next.empty() && next.back() == '\r') next.pop_back();
      size_t start = next.find_first_not_of(" \t");
      line += start == std::string::npos ? "" : next.substr(start);
    }
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line = line.substr(first);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!sawHeader) {
      if (line != "REGEDIT4" && line != "Windows Registry Editor Version 5.00")
        return fail(startLine, "the first line must be REGEDIT4");
      doc->header = line;
      sawHeader = true;
      continue;
    }
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 3) return fail(startLine, "a key line must be [KEY NAME]");
      if (line[1] == '-') return fail(startLine, "key deletions ([-KEY]) have no place in a settings file");
      const std::string path = line.substr(1, line.size() - 2);
      auto [it, added] = keyIndex.emplace(Folded(path), doc->keys.size());
      if (added) doc->keys.push_back(RegistryKey{path, {}, ""});
      current = &doc->keys[it->second];
      current->comments += comments;
      comments.clear();
      valueIndex.clear();
      for (size_t i = 0; i < current->values.size(); ++i) valueIndex.emplace(Folded(current->values[i].name), i);
      continue;
    }
    if (!current) return fail(startLine, "a value comes before any [KEY] line");
    RegistryValue v;
    size_t pos = 0;
    if (line[0] == '@') {
      pos = 1;
    } else if (!ReadQuoted(line, pos, &v.name)) {
      return fail(startLine, "a value name must be in double quotes");
    }
    if (pos >= line.size() || line[pos] != '=') return fail(startLine, "a value name must be followed by =");
    std::string data = line.substr(pos + 1);
    if (data == "-") return fail(startLine, "value deletions (=-) have no place in a settings file");
    std::string reason;
    if (!ParseData(data, &v, &reason)) return fail(startLine, reason);
    auto [it, added] = valueIndex.emplace(Folded(v.name), current->values.size());
    if (added) {
      v.comments = std::move(comments);
      comments.clear();
      current->values.push_back(std::move(v));
    } else {
      // A later line of the same name wins; its comments stay for what follows.
      RegistryValue& existing = current->values[it->second];
      existing.type = v.type;
      existing.data = std::move(v.data);
    }
  }
  doc->tail = comments;
  return true;
}

// Keeps the order of keys and values. Stored comments already end in a newline, so they go
// directly before their key or value; blank lines are not preserved but set afresh, one before
// each key.
std::string FormatRegistry(const RegistryDocument& doc) {
  std::string out = doc.header + "\n";
  for (const auto& k : doc.keys) {
    out += "\n" + k.comments + "[" + k.path + "]\n";
    for (const auto& v : k.values) out += v.comments + FormatValue(v) + "\n";
  }
  if (!doc.tail.empty()) out += "\n" + doc.tail;
  return out;
}

}  // namespace platform::win32
