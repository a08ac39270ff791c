/*
 * Turns object, value and separator calls into text or binary tokens in out_, as binary_ decides.
 * Text is written as the calls arrive, with depth_ and lineStart_ steering the indentation. In
 * binary, Int and Float only collect values, and Flush later writes the run as one list token.
 * Whatever puts a structural token into out_ must flush first, or pending numbers would land
 * behind it. Finish comes last, since it moves the buffer out.
 */
#include "tools/xwriter/emitter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "tools/xwriter/xwriter.h"

namespace velmora::xwriter {
namespace {

enum : uint16_t {
  kName = 1, kString = 2, kGuid = 5, kIntList = 6, kFloatList = 7,
  kOBrace = 10, kCBrace = 11, kOBracket = 14, kCBracket = 15, kDot = 18, kSemicolon = 20,
  kTemplate = 31, kWord = 40, kDword = 41, kFloat = 42, kLpstr = 49, kArray = 52,
};

// The first three fields are copied in host byte order, the last eight bytes as spelled. On a
// little-endian machine 3CF169CE-FF7C-44ab-93C0-... starts CE 69 F1 3C 7C FF AB 44 93 C0. The text
// must be a full GUID without angle brackets.
void ParseGuid(const char* text, uint8_t out[16]) {
  unsigned d1, d2, d3, b[8];
  std::sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
              &b[6], &b[7]);
  uint32_t v1 = d1;
  uint16_t v2 = static_cast<uint16_t>(d2), v3 = static_cast<uint16_t>(d3);
  std::memcpy(out, &v1, 4);
  std::memcpy(out + 4, &v2, 2);
  std::memcpy(out + 6, &v3, 2);
  for (int i = 0; i < 8; ++i) out[8 + i] = static_cast<uint8_t>(b[i]);
}

}  // namespace

void Emitter::Text(const std::string& s) {
  if (lineStart_) Indent();
  out_.insert(out_.end(), s.begin(), s.end());
}

// Runs only when text arrives on a fresh line, so two Line calls in a row leave an empty line
// without trailing spaces.
void Emitter::Indent() {
  out_.insert(out_.end(), static_cast<size_t>(depth_), ' ');
  lineStart_ = false;
}

void Emitter::Line() {
  if (binary_) return;
  out_.push_back('\n');
  lineStart_ = true;
}

void Emitter::Token(uint16_t code) {
  out_.push_back(static_cast<uint8_t>(code & 0xFF));
  out_.push_back(static_cast<uint8_t>(code >> 8));
}

void Emitter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Emitter::Name(const std::string& s) {
  Token(kName);
  U32(static_cast<uint32_t>(s.size()));
  out_.insert(out_.end(), s.begin(), s.end());
}

// Int and Float flush before switching kind, so at most one of the two vectors holds values here.
// Int(5), Int(7), Float(1) gives an integer list of count 2 holding 5 and 7, while the 1 waits for
// the next flush. With nothing pending, nothing is written.
void Emitter::Flush() {
  if (list_ == List::Ints) {
    Token(kIntList);
    U32(static_cast<uint32_t>(ints_.size()));
    for (uint32_t v : ints_) U32(v);
    ints_.clear();
  } else if (list_ == List::Floats) {
    Token(kFloatList);
    U32(static_cast<uint32_t>(floats_.size()));
    for (double d : floats_) {
      if (double_) {
        uint8_t b[8];
        std::memcpy(b, &d, 8);
        out_.insert(out_.end(), b, b + 8);
      } else {
        float f = static_cast<float>(d);
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        out_.insert(out_.end(), b, b + 4);
      }
    }
    floats_.clear();
  }
  list_ = List::None;
}

void Emitter::Begin(const std::string& type, const std::string& name) {
  if (binary_) {
    Flush();
    Name(type);
    if (!name.empty()) Name(name);
    Token(kOBrace);
  } else {
    if (!lineStart_) Line();
    Text(name.empty() ? type + " {" : type + " " + name + " {");
    Line();
  }
  ++depth_;
}

void Emitter::End() {
  // Lowered before the brace is written, so that it lines up with the line that opened the object.
  --depth_;
  if (binary_) {
    Flush();
    Token(kCBrace);
  } else {
    if (!lineStart_) Line();
    Text("}");
    Line();
  }
}

void Emitter::Reference(const std::string& name) {
  if (binary_) {
    Flush();
    Token(kOBrace);
    Name(name);
    Token(kCBrace);
  } else {
    if (!lineStart_) Line();
    Text("{ " + name + " }");
    Line();
  }
}

void Emitter::Int(uint32_t v) {
  if (binary_) {
    if (list_ != List::Ints) Flush();
    list_ = List::Ints;
    ints_.push_back(v);
  } else {
    Text(std::to_string(v));
  }
}

void Emitter::Float(float v) {
  // Text has no spelling for NaN or infinity, and readers take them as damage.
  if (!std::isfinite(v)) throw WriteError("a value is not a finite number");
  if (binary_) {
    if (list_ != List::Floats) Flush();
    list_ = List::Floats;
    floats_.push_back(v);
  } else {
    // The shortest fixed-point spelling that reads back as the same float:
    // exact, and free of exponents, which some readers reject.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    // A whole number comes back without a point, so 2 is spelled 2.0 and still reads as a float.
    if (s.find('.') == std::string::npos) s += ".0";
    Text(s);
  }
}

// Both encodings include the closing semicolon here, so callers add no Sep. The quote check is
// needed for text alone, where a quote would end the string early; binary carries the length.
void Emitter::String(const std::string& s) {
  if (binary_) {
    Flush();
    Token(kString);
    U32(static_cast<uint32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
    Token(kSemicolon);
  } else {
    if (s.find('"') != std::string::npos) throw WriteError("a string cannot hold a double quote: " + s);
    Text("\"" + s + "\";");
  }
}

void Emitter::Sep(char c) {
  if (binary_) return;
  Text(std::string(1, c));
}

void Emitter::Template(const std::string& name, const char* guid, const std::vector<std::string>& members) {
  if (!binary_) {
    Text("template " + name + " {");
    Line();
    ++depth_;
    Text(std::string("<") + guid + ">");
    Line();
    for (const std::string& m : members) {
      Text(m);
      Line();
    }
    --depth_;
    Text("}");
    Line();
    Line();
    return;
  }
  Flush();
  Token(kTemplate);
  Name(name);
  Token(kOBrace);
  Token(kGuid);
  uint8_t g[16];
  ParseGuid(guid, g);
  out_.insert(out_.end(), g, g + 16);
  // Members are spelled as in text: "[array ]TYPE name[dim];".
  for (const std::string& m : members) {
    // For "array DWORD indices[nIndices];" the words are array, DWORD and "indices[nIndices];",
    // which yield the name indices and the dimension nIndices. The name and its brackets must hold
    // no space, because rest takes a single word.
    std::istringstream in(m);
    std::string word, type, rest;
    in >> word;
    bool isArray = word == "array";
    type = isArray ? (in >> word, word) : word;
    in >> rest;
    if (isArray) Token(kArray);
    if (type == "WORD") Token(kWord);
    else if (type == "DWORD") Token(kDword);
    else if (type == "FLOAT") Token(kFloat);
    else if (type == "STRING") Token(kLpstr);
    else Name(type);
    std::string memberName = rest.substr(0, rest.find_first_of("[;"));
    Name(memberName);
    if (isArray) {
      std::string dim = rest.substr(rest.find('[') + 1);
      dim = dim.substr(0, dim.find(']'));
      Token(kOBracket);
      // A dimension is either a literal count, written as a number, or the name of a member that
      // holds the count.
      if (!dim.empty() && dim[0] >= '0' && dim[0] <= '9') {
        Token(3);
        U32(static_cast<uint32_t>(std::stoul(dim)));
      } else {
        Name(dim);
      }
      Token(kCBracket);
    }
    Token(kSemicolon);
  }
  Token(kCBrace);
}

std::vector<uint8_t> Emitter::Finish() {
  if (binary_) Flush();
  return std::move(out_);
}

}  // namespace velmora::xwriter
