// One token stream over the body of an X file, for both encodings. Binary
// integer and float lists are handed out one element at a time, so the parser
// reads values by template without caring where a writer split its lists.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dxfile.h"

namespace platform::dxfile {

enum class Tok : uint8_t {
  End, Name, String, Integer, Float, Guid,
  OBrace, CBrace, OParen, CParen, OBracket, CBracket, OAngle, CAngle, Dot, Comma, Semicolon,
  Template, Array,
  // Type keywords.
  Word, Dword, FloatType, Double, Char, Uchar, Byte, Sword, Sdword, Void, Lpstr, Unicode, Cstring,
  StringType, Ulonglong, Binary, BinaryResource,
};

struct Token {
  Tok kind = Tok::End;
  std::string_view text;  // Name and String bytes; the spelling of any text token
  int64_t ival = 0;       // Integer
  double fval = 0;        // Float (and Integer, converted)
  GUID guid{};            // Guid
  size_t pos = 0;         // byte offset of the token in the body
};

class Tokenizer {
 public:
  Tokenizer(const char* body, size_t size, bool binary, unsigned floatBits);

  const Token& Peek() {
    if (!havePeek_) {
      Read(peek_);
      havePeek_ = true;
    }
    return peek_;
  }
  Token Next() {
    if (havePeek_) {
      havePeek_ = false;
      return peek_;
    }
    Token t;
    Read(t);
    return t;
  }
  size_t Position() const { return havePeek_ ? peek_.pos : pos_; }
  size_t Remaining() const { return size_ - pos_; }

  // Bulk reads of member values, skipping separators: the fast path for the
  // long FLOAT and DWORD arrays of meshes and keys. Integers may stand for
  // floats; floats with a fraction may not stand for DWORDs.
  // `out` needs no alignment: values are stored with memcpy.
  void ReadFloats(uint8_t* out, size_t n);
  void ReadDwords(uint8_t* out, size_t n);
  // True when the last DWORD read was written as a negative number (stored wrapped).
  bool LastDwordNegative() const { return lastNegative_; }

 private:
  void Read(Token& t);
  void ReadText(Token& t);
  void ReadBinary(Token& t);
  void ReadWord(Token& t);
  void ReadGuidText(Token& t);
  bool SkipToValueText();
  float ParseFloatText();
  uint32_t ParseDwordText();
  // Converts a single value token read by Next().
  static float FloatOf(const Token& t);
  static uint32_t DwordOf(const Token& t);

  const char* body_;
  size_t size_;
  // DwordOf, noting whether the value was written negative.
  uint32_t DwordNoting(const Token& t);
  bool lastNegative_ = false;
  size_t pos_ = 0;
  bool binary_;
  unsigned floatBytes_;
  // Binary list state: elements left in the current INTEGER_LIST/FLOAT_LIST.
  uint32_t listLeft_ = 0;
  bool listFloat_ = false;
  bool havePeek_ = false;
  Token peek_;
};

const char* TokName(Tok t);

}  // namespace platform::dxfile
