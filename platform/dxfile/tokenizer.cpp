/*
 * Splits the body of an X file, text or binary, into one common kind of token, and reads runs of
 * floats and dwords straight into a caller's buffer. Token reading and bulk reading advance the
 * same position, and the bulk readers first use up a token that was peeked, so the two can be
 * mixed. In binary data a list of numbers is handed out one element at a time, with the remaining
 * count kept between calls, and a bulk read can pick up in the middle of a list. The text of a
 * token is a view into the body, which must outlive it. Malformed input ends in Fail with an
 * offset into the body.
 */
#include "platform/dxfile/tokenizer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/dxfile/errors.h"

namespace platform::dxfile {
namespace {

// Copied with memcpy because values in the body can start at any offset; the bytes are taken in
// the machine's own order.
uint16_t U16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t U32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Signs and dots belong to words, so "-1.5" and "..." each come out as one token. The parameter
// must be unsigned, or bytes from 0x80 up would compare as negative where char is signed.
bool IsWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '+' || c >= 0x80;
}

// Only the first argument is folded to upper case, so the second must already be upper case.
// Folding covers ASCII letters only and doesn't depend on the locale.
bool EqualNoCase(std::string_view a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

struct Keyword {
  const char* upper;
  Tok tok;
};
// Whole words are compared, so WORD can't match inside DWORD and the order of entries doesn't
// matter.
constexpr Keyword kKeywords[] = {
    {"TEMPLATE", Tok::Template}, {"ARRAY", Tok::Array},       {"WORD", Tok::Word},
    {"DWORD", Tok::Dword},       {"FLOAT", Tok::FloatType},   {"DOUBLE", Tok::Double},
    {"CHAR", Tok::Char},         {"UCHAR", Tok::Uchar},       {"BYTE", Tok::Byte},
    {"SWORD", Tok::Sword},       {"SDWORD", Tok::Sdword},     {"VOID", Tok::Void},
    {"LPSTR", Tok::Lpstr},       {"UNICODE", Tok::Unicode},   {"CSTRING", Tok::Cstring},
    {"STRING", Tok::StringType}, {"ULONGLONG", Tok::Ulonglong}, {"BINARY", Tok::Binary},
    {"BINARY_RESOURCE", Tok::BinaryResource},
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const char* TokName(Tok t) {
  switch (t) {
    case Tok::End: return "end of file";
    case Tok::Name: return "a name";
    case Tok::String: return "a string";
    case Tok::Integer: return "an integer";
    case Tok::Float: return "a float";
    case Tok::Guid: return "a GUID";
    case Tok::OBrace: return "'{'";
    case Tok::CBrace: return "'}'";
    case Tok::OParen: return "'('";
    case Tok::CParen: return "')'";
    case Tok::OBracket: return "'['";
    case Tok::CBracket: return "']'";
    case Tok::OAngle: return "'<'";
    case Tok::CAngle: return "'>'";
    case Tok::Dot: return "'.'";
    case Tok::Comma: return "','";
    case Tok::Semicolon: return "';'";
    case Tok::Template: return "'template'";
    case Tok::Array: return "'array'";
    default: return "a type keyword";
  }
}

// The float size matters only for binary float lists; ParseFile lets through 32 or 64 bits, giving
// 4 or 8 bytes.
Tokenizer::Tokenizer(const char* body, size_t size, bool binary, unsigned floatBits)
    : body_(body), size_(size), binary_(binary), floatBytes_(floatBits / 8) {}

void Tokenizer::Read(Token& t) {
  // ReadBinary sets the text only for names and strings, and the parser takes an empty text to
  // mean that there is no spelling, so one left from an earlier token must be cleared.
  t.text = {};
  if (binary_) ReadBinary(t);
  else ReadText(t);
}

void Tokenizer::ReadText(Token& t) {
  // Goes round again after each comment, since more blanks or another comment may follow. A zero
  // byte counts as a blank.
  for (;;) {
    while (pos_ < size_) {
      char c = body_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0') ++pos_;
      else break;
    }
    if (pos_ >= size_) {
      t.kind = Tok::End;
      // The position stays at the end, so further calls keep returning End.
      t.pos = size_;
      return;
    }
    char c = body_[pos_];
    if (c == '#' || (c == '/' && pos_ + 1 < size_ && body_[pos_ + 1] == '/')) {
      const void* nl = std::memchr(body_ + pos_, '\n', size_ - pos_);
      pos_ = nl ? static_cast<size_t>(static_cast<const char*>(nl) - body_) + 1 : size_;
      continue;
    }
    break;
  }
  t.pos = pos_;
  char c = body_[pos_];
  // End doubles as the marker for "no punctuation", as the real end was handled above.
  Tok punct = Tok::End;
  switch (c) {
    case '{': punct = Tok::OBrace; break;
    case '}': punct = Tok::CBrace; break;
    case '(': punct = Tok::OParen; break;
    case ')': punct = Tok::CParen; break;
    case '[': punct = Tok::OBracket; break;
    case ']': punct = Tok::CBracket; break;
    case ',': punct = Tok::Comma; break;
    case ';': punct = Tok::Semicolon; break;
    case '>': punct = Tok::CAngle; break;
    default: break;
  }
  if (punct != Tok::End) {
    t.kind = punct;
    t.text = std::string_view(body_ + pos_, 1);
    ++pos_;
    return;
  }
  if (c == '<') {
    ReadGuidText(t);
    return;
  }
  if (c == '"') {
    // The string runs to the next quote, over line breaks if need be. There are no escapes: a
    // backslash is an ordinary character.
    const void* q = std::memchr(body_ + pos_ + 1, '"', size_ - pos_ - 1);
    if (!q) Fail(DXFILEERR_PARSEERROR, "unterminated string", pos_);
    size_t end = static_cast<size_t>(static_cast<const char*>(q) - body_);
    t.kind = Tok::String;
    t.text = std::string_view(body_ + pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    return;
  }
  if (IsWordChar(static_cast<unsigned char>(c))) {
    ReadWord(t);
    return;
  }
  Fail(DXFILEERR_PARSEERROR, std::string("unexpected character '") + c + "'", pos_);
}

// Takes the longest run of word characters and then classifies it: "01" is the integer 1, "1.5" a
// float, "2ndFrame" a name. The text is kept in every case so that the parser can still use it as
// a name. Callers make sure the first character is a word character, so the run is never empty.
void Tokenizer::ReadWord(Token& t) {
  size_t start = pos_;
  while (pos_ < size_ && IsWordChar(static_cast<unsigned char>(body_[pos_]))) ++pos_;
  std::string_view w(body_ + start, pos_ - start);
  t.text = w;
  char c0 = w[0];
  if ((c0 >= '0' && c0 <= '9') || c0 == '-' || c0 == '+' || c0 == '.') {
    const char* b = w.data();
    const char* e = w.data() + w.size();
    // std::from_chars doesn't accept a leading plus sign.
    if (*b == '+') ++b;
    bool isFloat = false;
    for (const char* p = b; p < e; ++p)
      if (*p == '.' || *p == 'e' || *p == 'E') isFloat = true;
    // An integer too large for 64 bits falls through to the double parse and becomes a Float
    // token.
    if (!isFloat) {
      int64_t v = 0;
      auto r = std::from_chars(b, e, v);
      if (r.ec == std::errc() && r.ptr == e) {
        t.kind = Tok::Integer;
        t.ival = v;
        t.fval = static_cast<double>(v);
        return;
      }
    }
    double d = 0;
    auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc() && r.ptr == e) {
      t.kind = Tok::Float;
      t.fval = d;
      return;
    }
    // Not a number: a name such as "-" or "...", or one that starts with a digit.
  } else {
    for (const Keyword& k : kKeywords) {
      if (EqualNoCase(w, k.upper)) {
        t.kind = k.tok;
        return;
      }
    }
  }
  t.kind = Tok::Name;
}

void Tokenizer::ReadGuidText(Token& t) {
  const void* q = std::memchr(body_ + pos_, '>', size_ - pos_);
  if (!q) Fail(DXFILEERR_PARSEERROR, "unterminated GUID", pos_);
  size_t end = static_cast<size_t>(static_cast<const char*>(q) - body_);
  // Hex digits of the 8-4-4-4-12 form, spaces allowed.
  char hex[32];
  int n = 0;
  int groups[5] = {0, 0, 0, 0, 0};
  int g = 0;
  for (size_t i = pos_ + 1; i < end; ++i) {
    char c = body_[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '-') {
      if (++g > 4) Fail(DXFILEERR_PARSEERROR, "malformed GUID", pos_);
      continue;
    }
    // The limit of 32 digits keeps writes inside hex, as the limit on dashes above does for
    // groups.
    if (HexValue(c) < 0 || n >= 32) Fail(DXFILEERR_PARSEERROR, "malformed GUID", pos_);
    hex[n++] = c;
    ++groups[g];
  }
  if (n != 32 || g != 4 || groups[0] != 8 || groups[1] != 4 || groups[2] != 4 || groups[3] != 4 || groups[4] != 12)
    Fail(DXFILEERR_PARSEERROR, "malformed GUID", pos_);
  // Reads count digits as one number, highest digit first. Digits 0 to 7 form Data1, 8 to 11 Data2
  // and 12 to 15 Data3; the last two groups run together as the eight bytes of Data4.
  auto hexAt = [&](int i, int count) {
    uint32_t v = 0;
    for (int k = 0; k < count; ++k) v = (v << 4) | static_cast<uint32_t>(HexValue(hex[i + k]));
    return v;
  };
  t.kind = Tok::Guid;
  t.guid.Data1 = hexAt(0, 8);
  t.guid.Data2 = static_cast<uint16_t>(hexAt(8, 4));
  t.guid.Data3 = static_cast<uint16_t>(hexAt(12, 4));
  for (int k = 0; k < 8; ++k) t.guid.Data4[k] = static_cast<uint8_t>(hexAt(16 + 2 * k, 2));
  t.text = std::string_view(body_ + pos_, end + 1 - pos_);
  pos_ = end + 1;
}

void Tokenizer::ReadBinary(Token& t) {
  t.pos = pos_;
  // Inside a list the elements are read without bounds checks, because the whole list was checked
  // against the body when it was opened.
  if (listLeft_ > 0) {
    --listLeft_;
    if (listFloat_) {
      t.kind = Tok::Float;
      if (floatBytes_ == 8) {
        std::memcpy(&t.fval, body_ + pos_, 8);
      } else {
        float f;
        std::memcpy(&f, body_ + pos_, 4);
        t.fval = f;
      }
      pos_ += floatBytes_;
    } else {
      t.kind = Tok::Integer;
      // Binary integers are read as unsigned, so the value is never negative here.
      t.ival = U32(body_ + pos_);
      t.fval = static_cast<double>(t.ival);
      pos_ += 4;
    }
    return;
  }
  for (;;) {
    if (pos_ >= size_) {
      t.kind = Tok::End;
      t.pos = size_;
      return;
    }
    if (size_ - pos_ < 2) Fail(DXFILEERR_PARSEERROR, "truncated token", pos_);
    uint16_t code = U16(body_ + pos_);
    t.pos = pos_;
    pos_ += 2;
    auto need = [&](size_t n) {
      // Compares with the bytes left instead of adding n to the position, so a huge length from
      // the file can't overflow the sum.
      if (size_ - pos_ < n) Fail(DXFILEERR_PARSEERROR, "truncated token", t.pos);
    };
    switch (code) {
      case 0: {
        // Zero padding after the last object ends the stream; anything else is junk.
        for (size_t i = t.pos; i < size_; ++i)
          if (body_[i] != 0) Fail(DXFILEERR_PARSEERROR, "unknown token 0", t.pos);
        pos_ = size_;
        t.kind = Tok::End;
        t.pos = size_;
        return;
      }
      case 1:
      case 2: {
        need(4);
        uint32_t n = U32(body_ + pos_);
        pos_ += 4;
        need(n);
        t.kind = code == 1 ? Tok::Name : Tok::String;
        t.text = std::string_view(body_ + pos_, n);
        pos_ += n;
        return;
      }
      case 3:
        need(4);
        t.kind = Tok::Integer;
        t.ival = U32(body_ + pos_);
        t.fval = static_cast<double>(t.ival);
        pos_ += 4;
        return;
      case 5:
        need(16);
        t.kind = Tok::Guid;
        t.guid.Data1 = U32(body_ + pos_);
        t.guid.Data2 = U16(body_ + pos_ + 4);
        t.guid.Data3 = U16(body_ + pos_ + 6);
        std::memcpy(t.guid.Data4, body_ + pos_ + 8, 8);
        pos_ += 16;
        return;
      case 6:
      case 7: {
        need(4);
        uint32_t n = U32(body_ + pos_);
        pos_ += 4;
        size_t elem = code == 6 ? 4 : floatBytes_;
        // Dividing avoids overflow in n * elem: with 40 bytes left and 8-byte elements, up to 5
        // are accepted.
        if (n > (size_ - pos_) / elem) Fail(DXFILEERR_PARSEERROR, "list runs past the end of the data", t.pos);
        // An empty list yields no token; reading goes on with the next one.
        if (n == 0) continue;
        listLeft_ = n;
        listFloat_ = code == 7;
        // The count is now above zero, so this call returns the first element at once and doesn't
        // recurse further.
        ReadBinary(t);
        return;
      }
      case 10: t.kind = Tok::OBrace; return;
      case 11: t.kind = Tok::CBrace; return;
      case 12: t.kind = Tok::OParen; return;
      case 13: t.kind = Tok::CParen; return;
      case 14: t.kind = Tok::OBracket; return;
      case 15: t.kind = Tok::CBracket; return;
      case 16: t.kind = Tok::OAngle; return;
      case 17: t.kind = Tok::CAngle; return;
      case 18: t.kind = Tok::Dot; return;
      case 19: t.kind = Tok::Comma; return;
      case 20: t.kind = Tok::Semicolon; return;
      case 31: t.kind = Tok::Template; return;
      case 40: t.kind = Tok::Word; return;
      case 41: t.kind = Tok::Dword; return;
      case 42: t.kind = Tok::FloatType; return;
      case 43: t.kind = Tok::Double; return;
      case 44: t.kind = Tok::Char; return;
      case 45: t.kind = Tok::Uchar; return;
      case 46: t.kind = Tok::Sword; return;
      case 47: t.kind = Tok::Sdword; return;
      case 48: t.kind = Tok::Void; return;
      case 49: t.kind = Tok::Lpstr; return;
      case 50: t.kind = Tok::Unicode; return;
      case 51: t.kind = Tok::Cstring; return;
      case 52: t.kind = Tok::Array; return;
      default:
        Fail(DXFILEERR_PARSEERROR, "unknown token " + std::to_string(code), t.pos);
    }
  }
}

float Tokenizer::FloatOf(const Token& t) {
  if (t.kind != Tok::Integer && t.kind != Tok::Float)
    Fail(DXFILEERR_BADVALUE, std::string("expected a number, found ") + TokName(t.kind), t.pos);
  // Integer tokens fill fval too, so a whole number is accepted where a float is expected.
  return static_cast<float>(t.fval);
}

uint32_t Tokenizer::DwordNoting(const Token& t) {
  // Noted before the conversion, which wraps negatives: afterwards -5 can't be told from
  // 4294967291. The parser needs the sign to reject negative array sizes.
  lastNegative_ = (t.kind == Tok::Integer && t.ival < 0) || (t.kind == Tok::Float && t.fval < 0);
  return DwordOf(t);
}

uint32_t Tokenizer::DwordOf(const Token& t) {
  if (t.kind == Tok::Integer) {
    if (t.ival < -2147483648ll || t.ival > 4294967295ll) Fail(DXFILEERR_BADVALUE, "value out of range for a DWORD", t.pos);
    return static_cast<uint32_t>(t.ival);
  }
  // The range test is negated so that a NaN, for which every comparison is false, is refused
  // before the cast to an integer.
  if (t.kind == Tok::Float) {
    // An integer member written as "3.0" is accepted; "3.5" is not.
    if (!(t.fval >= -2147483648.0 && t.fval <= 4294967295.0) || t.fval != static_cast<double>(static_cast<int64_t>(t.fval)))
      Fail(DXFILEERR_BADVALUE, "expected an integer, found " + std::string(t.text.empty() ? "a float" : t.text), t.pos);
    // Goes through a signed type because converting a negative double directly to unsigned is
    // undefined.
    return static_cast<uint32_t>(static_cast<int64_t>(t.fval));
  }
  Fail(DXFILEERR_BADVALUE, std::string("expected a number, found ") + TokName(t.kind), t.pos);
}

// Skips whitespace, comments and separators before a text value; false at the
// end of the data.
bool Tokenizer::SkipToValueText() {
  while (pos_ < size_) {
    char c = body_[pos_];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '\f' || c == '\v' || c == '\0') {
      ++pos_;
    } else if (c == '#' || (c == '/' && pos_ + 1 < size_ && body_[pos_ + 1] == '/')) {
      const void* nl = std::memchr(body_ + pos_, '\n', size_ - pos_);
      pos_ = nl ? static_cast<size_t>(static_cast<const char*>(nl) - body_) + 1 : size_;
    } else {
      // Only says that something is there, not that it is a number; a brace also stops here and is
      // refused when the value is parsed.
      return true;
    }
  }
  return false;
}

float Tokenizer::ParseFloatText() {
  // Fast path: up to 7 significant digits and 10 decimals, where
  // mantissa / 10^k in float arithmetic is exact on both sides and so
  // correctly rounded. Anything else goes to from_chars.
  static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  // Works on a copy of the position, so when the fast path gives up, ReadText starts again from
  // the same character.
  size_t p = pos_;
  bool neg = false;
  if (p < size_ && (body_[p] == '-' || body_[p] == '+')) neg = body_[p++] == '-';
  uint32_t mant = 0;
  int digits = 0, frac = 0;
  bool any = false;
  while (p < size_ && body_[p] >= '0' && body_[p] <= '9') {
    mant = mant * 10 + static_cast<uint32_t>(body_[p++] - '0');
    any = true;
    // Leading zeros don't count as significant digits. "-12.50" gives mantissa 1250, 4 digits and
    // 2 decimals, so 1250 / 100 = 12.5, negated at the end.
    if (mant) ++digits;
    // Stopping at the eighth digit also keeps the mantissa within 32 bits.
    if (digits > 7) break;
  }
  if (digits <= 7 && p < size_ && body_[p] == '.') {
    ++p;
    while (p < size_ && body_[p] >= '0' && body_[p] <= '9') {
      mant = mant * 10 + static_cast<uint32_t>(body_[p++] - '0');
      any = true;
      ++frac;
      if (mant) ++digits;
      if (digits > 7 || frac > 10) break;
    }
  }
  // A word character after the digits means the number isn't finished, as in "1e5", or isn't a
  // number at all, so it goes to the slow path. At least one digit is required, which rules out a
  // lone sign or dot.
  if (any && digits <= 7 && frac <= 10 && mant <= (1u << 24) &&
      (p >= size_ || !IsWordChar(static_cast<unsigned char>(body_[p])))) {
    float v = static_cast<float>(mant) / kPow10[frac];
    pos_ = p;
    return neg ? -v : v;
  }
  Token t;
  ReadText(t);
  if (t.kind == Tok::Integer || t.kind == Tok::Float) {
    // Re-read the spelling straight to float to round once.
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    if (*b == '+') ++b;
    float f = 0;
    auto r = std::from_chars(b, e, f);
    if (r.ec == std::errc() && r.ptr == e) return f;
    // Reached when the spelling fits a double but not a float.
    return static_cast<float>(t.fval);
  }
  return FloatOf(t);
}

// The fast path takes plain digits only. The loop stops once the value passes 32 bits, so the
// 64-bit sum can't overflow. "-5" and "3.0" go through ReadText and DwordNoting, which handle
// signs and whole floats.
uint32_t Tokenizer::ParseDwordText() {
  size_t p = pos_;
  uint64_t v = 0;
  while (p < size_ && body_[p] >= '0' && body_[p] <= '9' && v <= 0xFFFFFFFFu) v = v * 10 + static_cast<uint64_t>(body_[p++] - '0');
  if (p > pos_ && v <= 0xFFFFFFFFu && (p >= size_ || !IsWordChar(static_cast<unsigned char>(body_[p])))) {
    pos_ = p;
    lastNegative_ = false;
    return static_cast<uint32_t>(v);
  }
  Token t;
  ReadText(t);
  return DwordNoting(t);
}

namespace {
// The output is packed object data and may be unaligned, hence memcpy.
inline void Put(uint8_t* out, size_t i, float v) { std::memcpy(out + 4 * i, &v, 4); }
inline void Put(uint8_t* out, size_t i, uint32_t v) { std::memcpy(out + 4 * i, &v, 4); }
}  // namespace

void Tokenizer::ReadFloats(uint8_t* out, size_t n) {
  size_t i = 0;
  // The bytes of a peeked token already lie behind the position, so it has to be taken as the
  // first value or it would be lost.
  if (havePeek_ && n > 0) {
    Token t = Next();
    while (t.kind == Tok::Comma || t.kind == Tok::Semicolon) t = Next();
    Put(out, i++, FloatOf(t));
  }
  if (!binary_) {
    for (; i < n; ++i) {
      if (!SkipToValueText()) Fail(DXFILEERR_BADVALUE, "expected a number, found end of file", size_);
      Put(out, i, ParseFloatText());
    }
    return;
  }
  while (i < n) {
    if (listLeft_ == 0) {
      Token t;
      // If a list starts here, this returns its first element and leaves the rest counted, so the
      // next round copies them in bulk.
      ReadBinary(t);
      if (t.kind == Tok::Comma || t.kind == Tok::Semicolon) continue;
      Put(out, i++, FloatOf(t));
      continue;
    }
    // Lists needn't line up with members: with 10 elements left and 3 wanted, 3 are taken and 7
    // stay for the next read. A longer request carries on into the next list.
    size_t take = std::min<size_t>(listLeft_, n - i);
    // Only 32-bit floats already have the output format; doubles are narrowed and integers
    // converted by value.
    if (listFloat_ && floatBytes_ == 4) {
      std::memcpy(out + 4 * i, body_ + pos_, take * 4);
      pos_ += take * 4;
    } else {
      for (size_t k = 0; k < take; ++k) {
        if (listFloat_) {
          double d;
          std::memcpy(&d, body_ + pos_, 8);
          Put(out, i + k, static_cast<float>(d));
          pos_ += 8;
        } else {
          Put(out, i + k, static_cast<float>(U32(body_ + pos_)));
          pos_ += 4;
        }
      }
    }
    listLeft_ -= static_cast<uint32_t>(take);
    i += take;
  }
}

void Tokenizer::ReadDwords(uint8_t* out, size_t n) {
  size_t i = 0;
  // Plain dwords copied in bulk below never pass through DwordNoting, so a sign noted by an
  // earlier read must not linger.
  lastNegative_ = false;
  if (havePeek_ && n > 0) {
    Token t = Next();
    while (t.kind == Tok::Comma || t.kind == Tok::Semicolon) t = Next();
    Put(out, i++, DwordNoting(t));
  }
  if (!binary_) {
    for (; i < n; ++i) {
      if (!SkipToValueText()) Fail(DXFILEERR_BADVALUE, "expected a number, found end of file", size_);
      Put(out, i, ParseDwordText());
    }
    return;
  }
  while (i < n) {
    // A float list is taken one value at a time so that DwordOf can check each: 3.0 is accepted,
    // 3.5 is refused.
    if (listLeft_ == 0 || listFloat_) {
      Token t;
      ReadBinary(t);
      if (t.kind == Tok::Comma || t.kind == Tok::Semicolon) continue;
      Put(out, i++, DwordNoting(t));
      continue;
    }
    size_t take = std::min<size_t>(listLeft_, n - i);
    std::memcpy(out + 4 * i, body_ + pos_, take * 4);
    pos_ += take * 4;
    listLeft_ -= static_cast<uint32_t>(take);
    i += take;
  }
}

}  // namespace platform::dxfile
