// The X-file grammar over the token stream: header, template declarations and
// data objects read member by member from their templates.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dxfile/document.h"
#include "platform/dxfile/errors.h"
#include "platform/dxfile/mszip.h"
#include "platform/dxfile/tokenizer.h"

namespace platform::dxfile {
namespace {

// Deep enough for any real hierarchy (tiny.x nests 17 frames); keeps hostile
// input from exhausting the stack.
constexpr unsigned kMaxObjectDepth = 200;
// Bounds the recursion of ReadStruct through template members: ParseMember refuses a template
// whose depth would reach 33.
constexpr unsigned kMaxTemplateDepth = 32;

// None means the token is no primitive type, and ParseMember then looks its text up as a template
// name. The four string spellings collapse into one String.
Prim PrimFromToken(Tok t) {
  switch (t) {
    case Tok::Word: return Prim::Word;
    case Tok::Dword: return Prim::Dword;
    case Tok::FloatType: return Prim::Float;
    case Tok::Double: return Prim::Double;
    case Tok::Char: return Prim::Char;
    case Tok::Uchar: return Prim::Uchar;
    case Tok::Byte: return Prim::Byte;
    case Tok::Sword: return Prim::Sword;
    case Tok::Sdword: return Prim::Sdword;
    case Tok::Lpstr:
    case Tok::Unicode:
    case Tok::Cstring:
    case Tok::StringType: return Prim::String;
    case Tok::Ulonglong: return Prim::Ulonglong;
    default: return Prim::None;
  }
}

bool IsSeparator(Tok t) { return t == Tok::Comma || t == Tok::Semicolon; }

// Object names and references are names, but text writers also use names
// that read as numbers ("01") or keywords; their spelling is the name.
bool IsNameLike(const Token& t) {
  if (t.kind == Tok::Name) return true;
  return (t.kind == Tok::Integer || t.kind == Tok::Float || t.kind >= Tok::Template) && !t.text.empty();
}

// Recursive-descent parser that fills the caller's Document. Run picks declarations and top-level
// objects; ParseTemplate turns a declaration into the member list that ReadStruct later follows to
// pack an object's values, and ReadChildren recurses into ParseObject for nested objects. Errors
// leave by Fail, so whatever was stored before the error stays in the Document.
class Parser {
 public:
  Parser(const char* body, size_t size, bool binary, unsigned floatBits, Document& doc, bool templatesOnly)
      : tok_(body, size, binary, floatBits), doc_(doc), templatesOnly_(templatesOnly) {}

  void Run() {
    for (;;) {
      const Token& t = tok_.Peek();
      if (t.kind == Tok::End) return;
      if (IsSeparator(t.kind)) {
        tok_.Next();
        continue;
      }
      if (t.kind == Tok::Template) {
        ParseTemplate();
        continue;
      }
      if (t.kind == Tok::Name) {
        Token typeName = tok_.Next();
        DataNode* node = ParseObject(typeName, 0);
        // A null node is an object that was skipped, either for its unknown template or because
        // just the templates are wanted.
        if (node && !templatesOnly_) doc_.topLevel.push_back(node);
        continue;
      }
      Fail(DXFILEERR_PARSEERROR, std::string("expected a template or a data object, found ") + TokName(t.kind),
           t.pos);
    }
  }

 private:
  Token Expect(Tok kind, const char* what) {
    Token t = tok_.Next();
    if (t.kind != kind) Fail(DXFILEERR_PARSEERROR, std::string("expected ") + what + ", found " + TokName(t.kind), t.pos);
    return t;
  }

  // ---- templates ----

  void ParseTemplate() {
    tok_.Next();  // template
    Token name = Expect(Tok::Name, "a template name");
    Expect(Tok::OBrace, "'{'");
    auto tpl = std::make_shared<Template>();
    tpl->name = std::string(name.text);
    // The GUID is optional; without one the id stays zeroed.
    if (tok_.Peek().kind == Tok::Guid) tpl->id = tok_.Next().guid;
    for (;;) {
      Token t = tok_.Next();
      if (t.kind == Tok::CBrace) break;
      if (t.kind == Tok::OBracket) {
        SkipRestriction();
        // A restriction has to be the last thing in a template, so the closing brace must follow
        // it directly.
        Expect(Tok::CBrace, "'}' after the restriction");
        break;
      }
      if (IsSeparator(t.kind)) continue;
      // An unclosed template ends up here with the End token, which ParseMember rejects as a
      // member type.
      ParseMember(*tpl, t);
    }
    tpl->flatFloats = FlatFloats(*tpl);
    // Added once it is complete, so a member naming its own template finds an earlier declaration
    // or nothing. That keeps templates free of cycles, which ReadStruct's recursion relies on.
    // Objects and templates that already hold an earlier declaration keep it through their shared
    // pointer.
    doc_.templates.Add(std::move(tpl));
  }

  // Counts the FLOATs in a template made of nothing else, so ReadStruct can read an instance as
  // one block. Two members, a Vector (3 FLOATs) array of 2 and a single FLOAT, give 2 * 3 + 1 = 7.
  // Zero means "not flat": another primitive, a size taken from a member, or more than 4096
  // values.
  static uint32_t FlatFloats(const Template& t) {
    uint64_t n = 0;
    for (const Member& m : t.members) {
      uint64_t k = 1;
      for (const Dimension& d : m.dims) {
        if (d.member >= 0) return 0;
        k *= d.fixed;
        if (k > 4096) return 0;
      }
      if (m.prim == Prim::Float) n += k;
      else if (m.prim == Prim::None && m.sub->flatFloats) n += k * m.sub->flatFloats;
      else return 0;
      if (n > 4096) return 0;
    }
    return static_cast<uint32_t>(n);
  }

  // Drops the tokens up to the first ']'. The contents are not kept, so ReadChildren accepts a
  // child whatever the restriction lists.
  void SkipRestriction() {
    for (;;) {
      Token t = tok_.Next();
      if (t.kind == Tok::CBracket) return;
      if (t.kind == Tok::End || t.kind == Tok::OBrace || t.kind == Tok::CBrace)
        Fail(DXFILEERR_PARSEERROR, "unterminated template restriction", t.pos);
    }
  }

  // `t` is the member's first token, already consumed by ParseTemplate.
  void ParseMember(Template& tpl, Token t) {
    bool isArray = false;
    if (t.kind == Tok::Array) {
      isArray = true;
      t = tok_.Next();
    }
    Member m;
    m.prim = PrimFromToken(t.kind);
    if (m.prim == Prim::None) {
      if (t.kind != Tok::Name) Fail(DXFILEERR_PARSEERROR, std::string("expected a member type, found ") + TokName(t.kind), t.pos);
      m.sub = doc_.templates.SharedByName(t.text);
      if (!m.sub) Fail(DXFILEERR_NOTEMPLATE, "unknown template '" + std::string(t.text) + "' in template " + tpl.name, t.pos);
      // A template of primitives has depth 0, one that holds it has depth 1, and so on.
      tpl.depth = std::max(tpl.depth, m.sub->depth + 1);
      if (tpl.depth > kMaxTemplateDepth) Fail(DXFILEERR_BADTYPE, "templates nested too deeply", t.pos);
    }
    Token name = tok_.Next();
    // A keyword or number is accepted as a member name as long as the token carries its spelling.
    if (name.kind != Tok::Name && name.text.empty())
      Fail(DXFILEERR_PARSEERROR, std::string("expected a member name, found ") + TokName(name.kind), name.pos);
    m.name = std::string(name.text);
    if (isArray) {
      while (tok_.Peek().kind == Tok::OBracket) {
        tok_.Next();
        Token d = tok_.Next();
        Dimension dim;
        if (d.kind == Tok::Integer) {
          if (d.ival < 0 || d.ival > 0xFFFFFFFFll) Fail(DXFILEERR_BADARRAYSIZE, "bad array dimension", d.pos);
          dim.fixed = static_cast<uint32_t>(d.ival);
        } else if (d.kind == Tok::Name) {
          // The search does not stop at a match, so of several earlier members with the same name
          // the last one gives the size. Unlike template names, member names are compared
          // case-sensitively.
          for (size_t i = 0; i < tpl.members.size(); ++i)
            if (tpl.members[i].name == d.text) dim.member = static_cast<int>(i);
          if (dim.member < 0) Fail(DXFILEERR_BADARRAYSIZE, "array size '" + std::string(d.text) + "' names no earlier member", d.pos);
          const Member& sm = tpl.members[dim.member];
          // ReadStruct keeps one integer per scalar member, so an array, a template member or a
          // non-integer cannot serve as a size.
          if (!PrimIsInteger(sm.prim) || !sm.dims.empty())
            Fail(DXFILEERR_BADARRAYSIZE, "array size '" + std::string(d.text) + "' is not an integer member", d.pos);
        } else {
          Fail(DXFILEERR_PARSEERROR, "expected an array dimension", d.pos);
        }
        m.dims.push_back(dim);
        Expect(Tok::CBracket, "']'");
      }
      if (m.dims.empty()) Fail(DXFILEERR_PARSEERROR, "array member without a dimension", name.pos);
    }
    // A dimension after a member that was not introduced by "array" also fails here, since its '['
    // is not a semicolon.
    Expect(Tok::Semicolon, "';' after a member");
    if (m.prim != Prim::None || m.sub->hasValues) {
      // A fixed dimension of 0 means the member contributes no values. A size taken from a member
      // is not known yet, so it counts as possibly holding some.
      bool anyZero = false;
      for (const Dimension& d : m.dims)
        if (d.member < 0 && d.fixed == 0) anyZero = true;
      if (!anyZero) tpl.hasValues = true;
    }
    // Added last, so an array dimension can refer to earlier members but not to the member itself.
    // ReadStruct depends on this: the size has been read by the time it is needed.
    tpl.members.push_back(std::move(m));
  }

  // ---- data objects ----

  // Reads the object after its template name; returns null for an object of an
  // unknown template, which is skipped whole.
  DataNode* ParseObject(const Token& typeName, unsigned depth) {
    // Top-level objects have depth 0, so 200 further levels can nest below one.
    if (depth > kMaxObjectDepth) Fail(DXFILEERR_PARSEERROR, "data objects nested too deeply", typeName.pos);
    std::shared_ptr<const Template> tpl = doc_.templates.SharedByName(typeName.text);
    std::string name;
    const Token& n = tok_.Peek();
    if (n.kind != Tok::OBrace) {
      // An object name. Text writers sometimes use names that look like numbers or keywords.
      Token nt = tok_.Next();
      if (!IsNameLike(nt))
        Fail(DXFILEERR_PARSEERROR, std::string("expected an object name or '{', found ") + TokName(nt.kind), nt.pos);
      name = std::string(nt.text);
    }
    Token ob = Expect(Tok::OBrace, "'{'");
    // The name has been consumed by now, and SkipBlock starts just inside the brace.
    if (!tpl) {
      SkipBlock(ob.pos);
      return nullptr;
    }
    if (templatesOnly_) {
      SkipBlock(ob.pos);
      return nullptr;
    }
    // The node is stored before its members and children are read, which puts parents ahead of
    // their children in doc.nodes. ParseFile's line counting needs that order.
    doc_.nodes.emplace_back();
    // This reference, and the pointer returned from it, stay valid while nested objects are
    // appended, because a deque does not move its elements when it grows at the end. A vector
    // would leave them dangling.
    DataNode& node = doc_.nodes.back();
    node.tpl = tpl;
    node.pos = typeName.pos;
    node.name = std::move(name);
    if (tok_.Peek().kind == Tok::Guid) node.id = tok_.Next().guid;
    // Members come first because their number and sizes follow from the template; whatever remains
    // before the closing brace is children.
    ReadMembers(*tpl, node);
    ReadChildren(node, depth);
    return &node;
  }

  // Matches braces without looking at the contents, starting one level deep. The braces of a data
  // reference count as a level too. An unclosed block is reported at its opening brace, `openPos`,
  // not at the end of the file.
  void SkipBlock(size_t openPos) {
    unsigned level = 1;
    while (level > 0) {
      Token t = tok_.Next();
      if (t.kind == Tok::OBrace) {
        if (++level > kMaxObjectDepth) Fail(DXFILEERR_PARSEERROR, "data objects nested too deeply", t.pos);
      } else if (t.kind == Tok::CBrace) {
        --level;
      } else if (t.kind == Tok::End) {
        Fail(DXFILEERR_PARSEERROR, "data object not closed before the end of the file", openPos);
      }
    }
  }

  // Reads up to and including the object's closing brace. Separators left over after the last
  // member value are passed over here.
  void ReadChildren(DataNode& node, unsigned depth) {
    for (;;) {
      Token t = tok_.Next();
      switch (t.kind) {
        case Tok::CBrace: return;
        case Tok::Comma:
        case Tok::Semicolon: continue;
        // A brace without a type name before it is a reference: a name, a GUID, or a name followed
        // by a GUID. It is recorded without being looked up, so it may point to an object further
        // on or to one that does not exist.
        case Tok::OBrace: {
          Child c;
          c.kind = Child::Reference;
          Token r = tok_.Next();
          if (IsNameLike(r)) {
            c.refName = std::string(r.text);
            r = tok_.Next();
          }
          if (r.kind == Tok::Guid) {
            c.refId = r.guid;
            c.refHasId = true;
            r = tok_.Next();
          }
          if (r.kind != Tok::CBrace || (c.refName.empty() && !c.refHasId))
            Fail(DXFILEERR_BADDATAREFERENCE, "malformed data reference", t.pos);
          node.children.push_back(std::move(c));
          continue;
        }
        case Tok::Name: {
          DataNode* child = ParseObject(t, depth + 1);
          // A child of an unknown template has been skipped, and its parent simply does not list
          // it.
          if (child) {
            Child c;
            c.node = child;
            node.children.push_back(std::move(c));
          }
          continue;
        }
        case Tok::End:
          Fail(DXFILEERR_PARSEERROR, "data object '" + node.tpl->name + "' not closed before the end of the file",
               t.pos);
        default:
          Fail(DXFILEERR_PARSEERROR,
               std::string("unexpected ") + TokName(t.kind) + " in data object '" + node.tpl->name + "'", t.pos);
      }
    }
  }

  // Records where each top-level member starts in the packed data, plus the end. A DWORD n
  // followed by FLOAT a[n], with n = 2, gives the offsets 0, 4 and 12, so a member's size is the
  // difference between its offset and the next.
  void ReadMembers(const Template& tpl, DataNode& node) {
    node.memberOffsets.reserve(tpl.members.size() + 1);
    ReadStruct(tpl, node, true);
    node.memberOffsets.push_back(static_cast<uint32_t>(node.data.size()));
  }

  // Reads one instance of `tpl` into node.data.
  void ReadStruct(const Template& tpl, DataNode& node, bool topLevel) {
    // Integer values of this instance's scalar members, for array sizes.
    // As written: a count written as -5 stays -5.
    int64_t small[16];
    std::vector<int64_t> large;
    // The sizes belong to one instance of one template, so nested structs each use their own
    // array. Up to 16 members need no heap allocation, which matters when a large array of structs
    // calls this once per element.
    int64_t* values = small;
    if (tpl.members.size() > 16) {
      large.resize(tpl.members.size());
      values = large.data();
    }
    for (size_t i = 0; i < tpl.members.size(); ++i) {
      const Member& m = tpl.members[i];
      if (topLevel) {
        if (node.data.size() > 0xFFFFFFF0u) Fail(DXFILEERR_BADVALUE, "data object too large", tok_.Position());
        node.memberOffsets.push_back(static_cast<uint32_t>(node.data.size()));
      }
      values[i] = 0;
      // Scalars are read once, and the integers among them are remembered in `values`. A flat
      // template goes through the block reader and gives the same bytes as reading it member by
      // member.
      if (m.dims.empty()) {
        if (m.prim == Prim::Float) ReadFloatBlock(node, 1);
        else if (m.prim == Prim::Dword) values[i] = ReadDwordBlock(node, 1);
        else if (m.prim != Prim::None) values[i] = ReadPrim(m.prim, node);
        else if (m.sub->flatFloats) ReadFloatBlock(node, m.sub->flatFloats);
        else ReadStruct(*m.sub, node, false);
        continue;
      }
      // Dimensions multiply into one element count: FLOAT m[n][3] with n = 2 reads 6 values, 24
      // bytes.
      uint64_t count = 1;
      bool hasValues = m.prim != Prim::None || m.sub->hasValues;
      for (const Dimension& d : m.dims) {
        const int64_t dim = d.member >= 0 ? values[d.member] : d.fixed;
        if (dim < 0)
          Fail(DXFILEERR_BADARRAYSIZE,
               "array '" + m.name + "' of " + tpl.name + " has a negative size (" + std::to_string(dim) + ")",
               tok_.Position());
        count *= static_cast<uint64_t>(dim);
        // An empty array is legal; it reads nothing, and its offset equals that of the next
        // member.
        if (count == 0) break;
        // Every value needs at least one byte of input, so a larger count is a lie.
        if (hasValues && count > tok_.Remaining() + 1)
          Fail(DXFILEERR_BADARRAYSIZE,
               "array '" + m.name + "' of " + tpl.name + " claims " + std::to_string(count) +
                   " elements, more than the data holds",
               tok_.Position());
      }
      // Elements without values take no input, so the check above does not bound their count.
      // Looping over them would do nothing, possibly billions of times.
      if (count == 0 || !hasValues) continue;
      if (m.prim == Prim::Float) {
        ReadFloatBlock(node, count);
      } else if (m.prim == Prim::Dword) {
        ReadDwordBlock(node, count);
      } else if (m.prim != Prim::None) {
        for (uint64_t k = 0; k < count; ++k) ReadPrim(m.prim, node);
      } else if (m.sub->flatFloats) {
        // The earlier check counted elements, but one element here is several floats. With 200
        // bytes remaining, 100 Vectors pass as 100 elements and are refused here as 300 values.
        uint64_t n = count * m.sub->flatFloats;
        if (n > tok_.Remaining() + 1)
          Fail(DXFILEERR_BADARRAYSIZE, "array '" + m.name + "' of " + tpl.name + " claims more values than the data holds",
               tok_.Position());
        ReadFloatBlock(node, n);
      } else {
        for (uint64_t k = 0; k < count; ++k) ReadStruct(*m.sub, node, false);
      }
    }
  }

  // Extends the packed data and returns the start of the new bytes. The limit keeps offsets within
  // 32 bits. The pointer is good until the data grows again, so it has to be filled at once.
  uint8_t* Grow(DataNode& node, uint64_t bytes) {
    size_t at = node.data.size();
    if (at + bytes > 0xFFFFFFF0u) Fail(DXFILEERR_BADVALUE, "data object too large", tok_.Position());
    node.data.resize(at + static_cast<size_t>(bytes));
    return node.data.data() + at;
  }

  void ReadFloatBlock(DataNode& node, uint64_t n) { tok_.ReadFloats(Grow(node, n * 4), static_cast<size_t>(n)); }

  // Returns the last value read as written, for use as an array size.
  int64_t ReadDwordBlock(DataNode& node, uint64_t n) {
    // `n` must be at least 1, as the last value is read back below. ReadStruct passes 1 or a count
    // it has checked to be non-zero.
    uint8_t* p = Grow(node, n * 4);
    tok_.ReadDwords(p, static_cast<size_t>(n));
    uint32_t v;
    std::memcpy(&v, p + (n - 1) * 4, 4);
    // The stored bits alone cannot tell -5 from 4294967291, as both are 0xFFFFFFFB. The
    // tokenizer's sign flag decides, so that ReadStruct can refuse a negative size instead of
    // taking it for a huge one.
    return tok_.LastDwordNegative() ? static_cast<int32_t>(v) : static_cast<int64_t>(v);
  }

  // Separators between values may be commas or semicolons, in whatever number. If values are
  // missing, the closing brace is returned and ReadPrim rejects it.
  Token NextValue() {
    for (;;) {
      Token t = tok_.Next();
      if (!IsSeparator(t.kind)) return t;
    }
  }

  template <typename T>
  void Append(DataNode& node, T v) {
    size_t at = node.data.size();
    node.data.resize(at + sizeof(T));
    std::memcpy(node.data.data() + at, &v, sizeof(T));
  }

  // Reads one primitive value and appends it; returns it as written for use
  // as an array size (0 for non-integers).
  int64_t ReadPrim(Prim p, DataNode& node) {
    Token t = NextValue();
    if (p == Prim::String) {
      if (t.kind != Tok::String)
        Fail(DXFILEERR_BADVALUE, std::string("expected a string, found ") + TokName(t.kind), t.pos);
      // The packed data holds a raw pointer to the text, not the text itself. The copy lives in
      // doc_.strings, a deque, so later strings do not move it; the pointer is valid as long as
      // the Document keeps that entry.
      doc_.strings.emplace_back(t.text);
      const char* s = doc_.strings.back().c_str();
      Append(node, s);
      return 0;
    }
    if (t.kind != Tok::Integer && t.kind != Tok::Float)
      Fail(DXFILEERR_BADVALUE, std::string("expected a number, found ") + TokName(t.kind), t.pos);
    if (p == Prim::Float) {
      Append(node, static_cast<float>(t.fval));
      return 0;
    }
    if (p == Prim::Double) {
      Append(node, t.fval);
      return 0;
    }
    int64_t v = t.ival;
    // The range test comes first because converting an out-of-range double to an integer is
    // undefined. NaN fails its comparisons and is refused as well.
    if (t.kind == Tok::Float) {
      // An integer member written as "3.0" is accepted; "3.5" is not, nor a value
      // beyond the 64-bit range, which has no integer to convert to.
      if (!(t.fval >= -9223372036854775808.0 && t.fval < 9223372036854775808.0) ||
          t.fval != static_cast<double>(static_cast<int64_t>(t.fval)))
        Fail(DXFILEERR_BADVALUE, "expected an integer, found " + std::string(t.text.empty() ? "a float" : t.text), t.pos);
      v = static_cast<int64_t>(t.fval);
    }
    switch (p) {
      case Prim::Word:
      case Prim::Sword:
        // The range joins the signed and unsigned ones, so -1 and 65535 are both accepted and both
        // stored as 0xFFFF. The value returned keeps its sign. The DWORD and byte cases work the
        // same way.
        if (v < -32768 || v > 65535) Fail(DXFILEERR_BADVALUE, "value out of range for a WORD", t.pos);
        Append(node, static_cast<uint16_t>(v));
        return v;
      case Prim::Dword:
      case Prim::Sdword:
        if (v < -2147483648ll || v > 4294967295ll) Fail(DXFILEERR_BADVALUE, "value out of range for a DWORD", t.pos);
        Append(node, static_cast<uint32_t>(v));
        return v;
      case Prim::Char:
      case Prim::Uchar:
      case Prim::Byte:
        if (v < -128 || v > 255) Fail(DXFILEERR_BADVALUE, "value out of range for a byte", t.pos);
        Append(node, static_cast<uint8_t>(v));
        return v;
      case Prim::Ulonglong:
        Append(node, static_cast<uint64_t>(v));
        return v;
      default:
        Fail(DXFILEERR_INTERNALERROR, "unhandled member type", t.pos);
    }
  }

  Tokenizer tok_;
  Document& doc_;
  bool templatesOnly_;
};

// Reads exactly `n` decimal digits, so "0032" gives 32. Anything else in the field, including a
// space or a sign, gives -1.
int Digits(const uint8_t* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

}  // namespace

// The types a member may have to serve as an array size.
bool PrimIsInteger(Prim p) {
  switch (p) {
    case Prim::Word:
    case Prim::Sword:
    case Prim::Dword:
    case Prim::Sdword:
    case Prim::Char:
    case Prim::Uchar:
    case Prim::Byte:
    case Prim::Ulonglong: return true;
    default: return false;
  }
}

// Checks the header without touching the last error. It accepts two digits for the major version,
// whereas ParseFile insists on 3. The out parameters may be null and are written only on success.
bool PeekHeader(const void* data, size_t size, std::string* format, unsigned* floatBits) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < 16 || std::memcmp(p, "xof ", 4) != 0) return false;
  if (Digits(p + 4, 2) < 0 || Digits(p + 6, 2) < 0) return false;
  std::string f(reinterpret_cast<const char*>(p + 8), 4);
  if (f != "txt " && f != "bin " && f != "tzip" && f != "bzip") return false;
  int bits = Digits(p + 12, 4);
  if (bits != 32 && bits != 64) return false;
  if (format) *format = f;
  if (floatBits) *floatBits = static_cast<unsigned>(bits);
  return true;
}

HRESULT ParseFile(const uint8_t* data, size_t size, Document& doc, bool templatesOnly) {
  if (!data || size < 16) {
    SetLastErrorAt(DXFILEERR_BADFILETYPE, "file is shorter than the 16-byte X file header", 0);
    return DXFILEERR_BADFILETYPE;
  }
  if (std::memcmp(data, "xof ", 4) != 0) {
    SetLastErrorAt(DXFILEERR_BADFILETYPE, "not an X file (no 'xof ' signature)", 0);
    return DXFILEERR_BADFILETYPE;
  }
  // The major version must be 3; the minor version just has to be two digits.
  if (Digits(data + 4, 2) != 3 || Digits(data + 6, 2) < 0) {
    SetLastErrorAt(DXFILEERR_BADFILEVERSION, "unsupported X file version", 4);
    return DXFILEERR_BADFILEVERSION;
  }
  std::string format(reinterpret_cast<const char*>(data + 8), 4);
  bool binary = format == "bin " || format == "bzip";
  bool compressed = format == "tzip" || format == "bzip";
  if (!binary && !compressed && format != "txt ") {
    HRESULT hr = format == "cmp " ? DXFILEERR_BADFILECOMPRESSIONTYPE : DXFILEERR_BADFILETYPE;
    SetLastErrorAt(hr, "unknown X file format '" + format + "'", 8);
    return hr;
  }
  int bits = Digits(data + 12, 4);
  if (bits != 32 && bits != 64) {
    SetLastErrorAt(DXFILEERR_BADFILEFLOATSIZE, "unsupported float size in the X file header", 12);
    return DXFILEERR_BADFILEFLOATSIZE;
  }
  doc.format = format;
  doc.floatBits = static_cast<unsigned>(bits);

  // Declared out here because `body` may point into it, both while parsing and while counting
  // lines below.
  std::vector<uint8_t> inflated;
  const char* body = reinterpret_cast<const char*>(data + 16);
  size_t bodySize = size - 16;
  if (compressed) {
    try {
      inflated = InflateMszip(data + 16, size - 16);
    } catch (const Failure& f) {
      // Positions from InflateMszip already count from the start of the file, while those from the
      // parser count from the start of the body and take the other route below.
      SetLastErrorAt(f.code, f.reason, f.pos);
      return f.code;
    } catch (const std::bad_alloc&) {
      SetLastError(DXFILEERR_BADALLOC, "out of memory while inflating");
      return DXFILEERR_BADALLOC;
    }
    body = reinterpret_cast<const char*>(inflated.data());
    bodySize = inflated.size();
  }
  try {
    Parser parser(body, bodySize, binary, doc.floatBits, doc, templatesOnly);
    parser.Run();
  } catch (const Failure& f) {
    SetLastError(f, body, bodySize, !binary, compressed);
    return f.code;
  } catch (const std::bad_alloc&) {
    SetLastError(DXFILEERR_BADALLOC, "out of memory while parsing");
    return DXFILEERR_BADALLOC;
  }
  // Positions of the objects for diagnostics; nodes are in file order.
  unsigned line = 1;
  size_t at = 0;
  for (DataNode& n : doc.nodes) {
    if (!binary) {
      size_t to = std::min(n.pos, bodySize);
      if (to > at) line += static_cast<unsigned>(std::count(body + at, body + to, '\n'));
      at = std::max(at, to);
      n.line = line;
    }
    // Turns the body offset into a file offset, which has to wait until the newlines are counted.
    // In a compressed file a body offset has no matching file position, so it stays as it is.
    if (!compressed) n.pos += 16;
  }
  ClearLastError();
  return DXFILE_OK;
}

}  // namespace platform::dxfile
