/*
 * Parses JSON text by recursive descent into a tree of JsonValue nodes. One offset moves forward
 * through the text: Value looks at the next character, picks the kind and calls itself for nested
 * elements, while Take, Expect and Word consume tokens. Any mismatch throws through Fail with the
 * offset reached, so a caller gets a complete tree or an exception. Callers then look up object
 * members with Find.
 */
#include "tools/velmora3d-sim/json_reader.h"

#include <cstdlib>
#include <cstring>

#include "tools/velmora3d-sim/sim_options.h"

namespace {

// Nesting deeper than this is refused rather than recursed into.
constexpr int kMaxDepth = 64;

class Parser {
 public:
  explicit Parser(const std::string& source) : text(source) {}

  JsonValue Document() {
    // The outermost value has depth 0 and each array or object adds one, so the 1 in "[[1]]" is
    // read at depth 2.
    JsonValue value = Value(0);
    SkipSpace();
    // Without this check, "{} x" would pass as an empty object.
    if (at != text.size()) Fail("text after the end of the JSON value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw UsageError("bad JSON at offset " + std::to_string(at) + ": " + what);
  }

  void SkipSpace() {
    while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr) ++at;
  }

  bool Take(char c) {
    SkipSpace();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }

  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }

  // Matches only the letters given: "truex" is read as true, and the caller then fails on the x.
  bool Word(const char* word) {
    const std::size_t n = std::strlen(word);
    if (text.compare(at, n, word) != 0) return false;
    at += n;
    return true;
  }

  JsonValue Value(int depth) {
    if (depth > kMaxDepth) Fail("nested too deeply");
    SkipSpace();
    if (at >= text.size()) Fail("unexpected end");
    JsonValue v;
    const char c = text[at];
    if (c == '{') {
      ++at;
      v.kind = JsonValue::Kind::Object;
      if (Take('}')) return v;
      do {
        SkipSpace();
        // A name and its value are appended in step, keeping keys[i] matched to items[i] as Find
        // requires.
        v.keys.push_back(String());
        Expect(':');
        v.items.push_back(Value(depth + 1));
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++at;
      v.kind = JsonValue::Kind::Array;
      if (Take(']')) return v;
      // A comma promises another value, so "[1,]" fails at the bracket.
      do v.items.push_back(Value(depth + 1));
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      v.kind = JsonValue::Kind::String;
      v.text = String();
    } else if (Word("true")) {
      v.kind = JsonValue::Kind::Boolean;
      v.number = 1;
    } else if (Word("false")) {
      v.kind = JsonValue::Kind::Boolean;
    } else if (Word("null")) {
      v.kind = JsonValue::Kind::Null;
    } else {
      v.kind = JsonValue::Kind::Number;
      v.number = Number();
    }
    return v;
  }

  double Number() {
    const char* begin = text.c_str() + at;
    // strtod alone would also accept leading spaces, "+1" or "nan"; checking the first character
    // keeps those out.
    if (*begin != '-' && (*begin < '0' || *begin > '9')) Fail("expected a value");
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) Fail("expected a number");
    at += static_cast<std::size_t>(end - begin);
    return value;
  }

  // A string at the current position (escapes other than \" and \\ kept as written).
  std::string String() {
    if (at >= text.size() || text[at] != '"') Fail("expected a string");
    ++at;
    std::string out;
    while (at < text.size() && text[at] != '"') {
      // Stepping over the backslash adds the next character unexamined, so an escaped quote does
      // not end the string.
      if (text[at] == '\\' && at + 1 < text.size()) ++at;
      out += text[at++];
    }
    if (at >= text.size()) Fail("unterminated string");
    ++at;
    return out;
  }

  // A reference, not a copy: the source string must outlive the parser, as it does in ParseJson.
  const std::string& text;
  std::size_t at = 0;
};

}  // namespace

// With duplicate names the first one wins. The pointer leads into this value's items and is good
// only while they stay unchanged.
const JsonValue* JsonValue::Find(const char* key) const {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

JsonValue ParseJson(const std::string& text) { return Parser(text).Document(); }
