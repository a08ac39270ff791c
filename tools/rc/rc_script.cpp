// Reading a resource script.
//
// Understood: comments; #include "file" (a header of ids, or another script) and
// #include <...> (ignored: the window-style names are built in); #define, #undef, #ifdef,
// #ifndef, #if (numbers, defined(X), !, &&, ||), #else, #endif; #pragma (ignored);
// LANGUAGE; numeric or named ids and types; BITMAP, ICON, CURSOR, RCDATA and custom types
// ("MediaData", SOUND) with a file name; DIALOG and DIALOGEX with STYLE, EXSTYLE, CAPTION,
// FONT, MENU and CLASS and the usual control statements; STRINGTABLE. MENU, ACCELERATORS,
// VERSIONINFO, TEXTINCLUDE and DESIGNINFO blocks are skipped.
#include "tools/rc/rc_script.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace velmora::rc {
namespace {

namespace fs = std::filesystem;

// Carries a failure from any depth of the lexer or parser up to ParseScript, which turns it into a
// false return and an error text. The message is complete when thrown, place included, so nothing
// is added on the way up.
struct Failure {
  std::string message;
};

// Names a script may use without defining them: window, dialog and control styles and the
// standard dialog ids, with their Windows values.
const std::map<std::string, int64_t>& BuiltIns() {
  // Values are 64-bit so that 0x80000000 stays positive while IDC_STATIC can be -1; callers narrow
  // the result to the width they need. NameValue looks here after the script's own #defines, so a
  // script may redefine one of these names.
  static const std::map<std::string, int64_t> names = {
      {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000}, {"WS_MINIMIZE", 0x20000000},
      {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000},
      {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000},
      {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
      {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
      {"WS_POPUPWINDOW", 0x80880000}, {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_NOPARENTNOTIFY", 0x4},
      {"WS_EX_TOPMOST", 0x8}, {"WS_EX_ACCEPTFILES", 0x10}, {"WS_EX_TRANSPARENT", 0x20}, {"WS_EX_TOOLWINDOW", 0x80},
      {"WS_EX_WINDOWEDGE", 0x100}, {"WS_EX_CLIENTEDGE", 0x200}, {"WS_EX_CONTEXTHELP", 0x400},
      {"WS_EX_STATICEDGE", 0x20000}, {"WS_EX_CONTROLPARENT", 0x10000}, {"WS_EX_APPWINDOW", 0x40000},
      {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8}, {"DS_NOFAILCREATE", 0x10},
      {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100},
      {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800}, {"DS_CENTERMOUSE", 0x1000},
      {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x48},
      {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
      {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
      {"BS_AUTORADIOBUTTON", 0x9}, {"BS_PUSHBOX", 0xA}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20},
      {"BS_ICON", 0x40}, {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300},
      {"BS_TOP", 0x400}, {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00}, {"BS_PUSHLIKE", 0x1000},
      {"BS_MULTILINE", 0x2000}, {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
      {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKRECT", 0x4},
      {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_BLACKFRAME", 0x7}, {"SS_GRAYFRAME", 0x8},
      {"SS_WHITEFRAME", 0x9}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_BITMAP", 0xE},
      {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12}, {"SS_NOPREFIX", 0x80},
      {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200}, {"SS_RIGHTJUST", 0x400}, {"SS_REALSIZEIMAGE", 0x800},
      {"SS_SUNKEN", 0x1000},
      {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_UPPERCASE", 0x8},
      {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
      {"ES_NOHIDESEL", 0x100}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000}, {"ES_NUMBER", 0x2000},
      {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
      {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200},
      {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800},
      {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
      {"LBS_HASSTRINGS", 0x40}, {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100},
      {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000}, {"LBS_STANDARD", 0xA00003},
      {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1},
      {"TBS_AUTOTICKS", 0x1}, {"TBS_VERT", 0x2}, {"TBS_HORZ", 0x0}, {"TBS_TOP", 0x4}, {"TBS_BOTTOM", 0x0},
      {"TBS_LEFT", 0x4}, {"TBS_RIGHT", 0x0}, {"TBS_BOTH", 0x8}, {"TBS_NOTICKS", 0x10}, {"TBS_ENABLESELRANGE", 0x20},
      {"TBS_FIXEDLENGTH", 0x40}, {"TBS_NOTHUMB", 0x80}, {"TBS_TOOLTIPS", 0x100},
      {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
      {"IDCLOSE", 8}, {"IDHELP", 9}, {"IDC_STATIC", -1},
      {"LANG_NEUTRAL", 0}, {"LANG_ENGLISH", 9}, {"SUBLANG_NEUTRAL", 0}, {"SUBLANG_DEFAULT", 1},
      {"SUBLANG_ENGLISH_US", 1}, {"SUBLANG_ENGLISH_UK", 2},
  };
  return names;
}

// Keywords have no kind of their own: BEGIN or DIALOG is a Name, and the parser decides by
// position what it means. Lex does not produce End; it is the default kind, which Peek hands out
// past the last token.
enum class Tok { End, Number, Name, String, Punct };

struct Token {
  Tok kind = Tok::End;
  // For a String, the contents with quotes removed and escapes resolved; for a Number, the digits
  // without their L or U suffix.
  std::string text;
  int64_t number = 0;
  std::string where;
};

// The cast to unsigned char matters because std::toupper is undefined for negative values, which
// bytes above 0x7F would be where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Splits text into tokens; `where` names the place for messages.
std::vector<Token> Lex(const std::string& text, const std::string& where) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    Token t;
    t.where = where;
    if (std::isdigit(c)) {
      // The whole alphanumeric run is taken, so 0x1F, 10L and a malformed 12ab each arrive as one
      // piece to be checked below.
      size_t start = i;
      while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
      std::string digits = text.substr(start, i - start);
      // L and U are not hex digits, so stripping them from the end cannot damage a hex number:
      // 0x10UL becomes 0x10.
      while (!digits.empty() && (std::toupper(static_cast<unsigned char>(digits.back())) == 'L' ||
                                 std::toupper(static_cast<unsigned char>(digits.back())) == 'U'))
        digits.pop_back();
      size_t used = 0;
      try {
        // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is 8. `used` receives how
        // many characters were converted, so 12ab gives 2 against a length of 4 and is refused
        // below.
        t.number = static_cast<int64_t>(std::stoull(digits, &used, 0));
      } catch (...) {
        // Reached when stoull finds no number or one too large for 64 bits. Zero cannot match the
        // length of the non-empty digits, so both cases end in the same message.
        used = 0;
      }
      if (used != digits.size() || digits.empty()) throw Failure{where + ": bad number '" + text.substr(start, i - start) + "'"};
      t.kind = Tok::Number;
      t.text = digits;
    } else if (std::isalpha(c) || c == '_') {
      size_t start = i;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      t.kind = Tok::Name;
      t.text = text.substr(start, i - start);
    } else if (c == '"' || (c == 'L' && i + 1 < text.size() && text[i + 1] == '"')) {
      ++i;
      std::string s;
      for (;;) {
        // Callers pass one logical line or one #define value, so a string has to close within it.
        if (i >= text.size()) throw Failure{where + ": a string is not closed"};
        char ch = text[i++];
        if (ch == '"') {
          if (i < text.size() && text[i] == '"') {  // "" is a quote inside the string
            s += '"';
            ++i;
            continue;
          }
          break;
        }
        if (ch == '\\' && i < text.size()) {
          char e = text[i++];
          switch (e) {
            case 'n': s += '\n'; break;
            case 't': s += '\t'; break;
            case 'r': s += '\r'; break;
            case 'a': s += '\a'; break;
            case '0': s += '\0'; break;
            case '\\': s += '\\'; break;
            case '"': s += '"'; break;
            // An unknown escape keeps its backslash, so "art\logo.bmp" comes through unchanged and
            // Resolve can later turn the backslash into a slash.
            default: s += '\\'; s += e; break;
          }
          continue;
        }
        s += ch;
      }
      t.kind = Tok::String;
      t.text = s;
    } else {
      t.kind = Tok::Punct;
      t.text = std::string(1, static_cast<char>(c));
      // Doubled | and & become one token, which lets EvalCondition tell the logical operators of
      // #if from the bitwise ones used in styles and ids.
      if ((c == '|' || c == '&') && i + 1 < text.size() && text[i + 1] == static_cast<char>(c)) t.text += t.text;
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Blanks out comments, keeping line breaks and string contents.
std::string StripComments(const std::string& in) {
  // Comments are overwritten with spaces and not removed, so the line count stays right for
  // messages and the tokens on either side of a comment do not run together.
  std::string out = in;
  bool inString = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (inString) {
      if (out[i] == '"') inString = false;
      continue;
    }
    if (out[i] == '"') {
      inString = true;
    } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      size_t end = out.find("*/", i + 2);
      size_t stop = end == std::string::npos ? out.size() : end + 2;
      for (; i < stop; ++i)
        if (out[i] != '\n') out[i] = ' ';
      --i;
    } else if (out[i] == '\n') {
      // The string state ends with the line, so an unmatched quote cannot hide comments on later
      // lines.
      inString = false;
    }
  }
  return out;
}

// Works in two passes over shared state. ReadFile runs the preprocessor and gathers the tokens of
// the script and its includes into tokens_ and the macros into defines_; Parse then walks tokens_
// and fills the Script. Macros are expanded during the second pass, so a statement sees the
// definitions as they stand after all files were read.
class Reader {
 public:
  Reader(std::vector<fs::path> includeDirs, Script* out) : includeDirs_(std::move(includeDirs)), out_(out) {}

  // Calls itself for each quoted #include, so an included file's tokens land exactly where the
  // #include stood. Macros belong to the reader and carry across files, which makes #ifndef header
  // guards work; the #if stack is local, so a file must close the conditions it opens.
  void ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure{path.string() + ": cannot be read"};
    // Recorded for included headers and scripts as well as the main one, since WriteDepfile lists
    // these paths as what the output depends on.
    out_->dependencies.push_back(fs::absolute(path));
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::istringstream lines(StripComments(buffer.str()));
    std::string line;
    int lineNo = 0;
    std::vector<bool> active;  // one entry per open #if
    // The result of the #if itself, kept beside `active` so that #else can take its opposite.
    std::vector<bool> taken;
    // A line counts when all enclosing conditions hold; with no open #if the list is empty and
    // all_of gives true.
    auto on = [&] { return std::all_of(active.begin(), active.end(), [](bool b) { return b; }); };
    while (std::getline(lines, line)) {
      ++lineNo;
      while (!line.empty() && line.back() == '\r') line.pop_back();
      // Continuation applies to statements too, not just directives. The next line is joined in
      // place of the backslash, and messages then give the number of the last line joined.
      while (!line.empty() && line.back() == '\\') {  // continued directive
        line.pop_back();
        std::string next;
        if (!std::getline(lines, next)) break;
        ++lineNo;
        line += next;
      }
      const std::string where = path.string() + ":" + std::to_string(lineNo);
      size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      if (line[first] != '#') {
        // Lines in a disabled branch are not even lexed, so a bad number or an open string there
        // causes no failure.
        if (on())
          for (auto& t : Lex(line, where)) tokens_.push_back(std::move(t));
        continue;
      }
      std::istringstream directive(line.substr(first + 1));
      std::string word, rest;
      directive >> word;
      std::getline(directive, rest);
      if (word == "if") {
        // The expression is not evaluated inside a disabled branch, where it may use syntax that
        // EvalCondition refuses. An entry is still pushed so that the matching #endif has
        // something to pop.
        bool value = on() && EvalCondition(Lex(rest, where), where);
        active.push_back(value);
        taken.push_back(value);
      } else if (word == "ifdef" || word == "ifndef") {
        bool defined = defines_.count(Trim(rest)) != 0;
        bool value = word == "ifdef" ? defined : !defined;
        active.push_back(value);
        taken.push_back(value);
      } else if (word == "else") {
        if (active.empty()) throw Failure{where + ": #else without #if"};
        // Inside a disabled outer branch this can become true, but on() still gives false because
        // the outer entry is false.
        active.back() = !taken.back();
      } else if (word == "endif") {
        if (active.empty()) throw Failure{where + ": #endif without #if"};
        active.pop_back();
        // The conditional directives above must run even in disabled code to keep nesting
        // balanced. Everything after this test has an effect or can fail, so it is reached in
        // enabled code alone.
        taken.pop_back();
      } else if (!on()) {
        continue;
      } else if (word == "define") {
        std::istringstream def(rest);
        std::string name, value;
        def >> name;
        std::getline(def, value);
        if (name.empty()) throw Failure{where + ": #define needs a name"};
        // The value is kept as text and not evaluated here, so it may use names that are defined
        // further down. A #define without a value stores an empty text, which is enough for #ifdef
        // and defined().
        defines_[name] = Trim(value);
      } else if (word == "undef") {
        defines_.erase(Trim(rest));
      } else if (word == "include") {
        // The raw text is used without Lex, so backslashes in an include path are not read as
        // escapes. A quoted file is looked for first beside the file that includes it.
        std::string target = Trim(rest);
        if (target.size() > 2 && target.front() == '"' && target.back() == '"') {
          ReadFile(Resolve(target.substr(1, target.size() - 2), path.parent_path(), where));
        } else if (!(target.size() > 2 && target.front() == '<' && target.back() == '>')) {
          throw Failure{where + ": #include needs \"file\" or <file>"};
        }
      } else if (word == "pragma") {
      } else if (word == "error") {
        throw Failure{where + ": #error" + rest};
      } else {
        throw Failure{where + ": #" + word + " is not understood"};
      }
    }
    // Checked per file, so an #if left open in a header is reported against that header and not
    // against the script that includes it.
    if (!active.empty()) throw Failure{path.string() + ": #if without #endif"};
  }

  void Parse() {
    while (!AtEnd()) Statement();
  }

 private:
  static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  }

  // Tries an absolute path, then the base directory, then the include directories in their given
  // order, and the first existing match wins. Backslashes become slashes first so that
  // Windows-style paths work on other systems; the message keeps the name as written.
  fs::path Resolve(const std::string& name, const fs::path& base, const std::string& where) const {
    std::string fixed = name;
    std::replace(fixed.begin(), fixed.end(), '\\', '/');
    if (fs::path(fixed).is_absolute() && fs::exists(fixed)) return fixed;
    if (fs::exists(base / fixed)) return base / fixed;
    for (const auto& dir : includeDirs_)
      if (fs::exists(dir / fixed)) return dir / fixed;
    std::string searched = base.string();
    for (const auto& dir : includeDirs_) searched += ", " + dir.string();
    throw Failure{where + ": file '" + name + "' not found (looked in " + searched + ")"};
  }

  // #if expressions: numbers, names, defined(X), !, &&, ||, parentheses.
  bool EvalCondition(const std::vector<Token>& t, const std::string& where) {
    size_t pos = 0;
    // std::function lets the three levels call each other: parentheses in unary lead back to
    // orExpr. The nesting gives ! the tightest binding, then &&, then ||, so !A && B || C reads as
    // ((!A) && B) || C.
    std::function<int64_t()> orExpr, andExpr, unary;
    unary = [&]() -> int64_t {
      if (pos >= t.size()) throw Failure{where + ": #if expression ends early"};
      const Token& k = t[pos++];
      if (k.text == "!") return !unary();
      if (k.text == "(") {
        int64_t v = orExpr();
        if (pos >= t.size() || t[pos++].text != ")") throw Failure{where + ": ) missing in #if"};
        return v;
      }
      if (k.kind == Tok::Number) return k.number;
      if (k.kind == Tok::Name && k.text == "defined") {
        bool paren = pos < t.size() && t[pos].text == "(";
        if (paren) ++pos;
        if (pos >= t.size()) throw Failure{where + ": defined needs a name"};
        // The name is looked up without being expanded, so a macro defined as 0 or with no value
        // still counts as defined.
        bool d = defines_.count(t[pos++].text) != 0;
        if (paren && (pos >= t.size() || t[pos++].text != ")")) throw Failure{where + ": ) missing in #if"};
        return d;
      }
      if (k.kind == Tok::Name) {
        auto it = defines_.find(k.text);
        // An undefined name counts as 0, as in the C preprocessor. A defined one gives its value
        // when that is a single number token and 0 otherwise; names inside the value are not
        // followed.
        if (it == defines_.end()) return 0;
        auto value = Lex(it->second, where);
        return value.size() == 1 && value[0].kind == Tok::Number ? value[0].number : 0;
      }
      throw Failure{where + ": '" + k.text + "' is not understood in #if"};
    };
    andExpr = [&]() -> int64_t {
      int64_t v = unary();
      while (pos < t.size() && t[pos].text == "&&") {
        ++pos;
        // The right side is parsed before the values are combined. Written inside v && unary(), it
        // would be skipped when v is 0, and its tokens would be left over and reported as an
        // error.
        int64_t r = unary();
        v = v && r;
      }
      return v;
    };
    orExpr = [&]() -> int64_t {
      int64_t v = andExpr();
      while (pos < t.size() && t[pos].text == "||") {
        ++pos;
        int64_t r = andExpr();
        v = v || r;
      }
      return v;
    };
    bool v = orExpr() != 0;
    // Leftover tokens mean an unsupported operator: in VER == 3 the parse stops after VER and the
    // message names '='.
    if (pos != t.size()) throw Failure{where + ": '" + t[pos].text + "' is not understood in #if"};
    return v;
  }

  // Token stream.
  bool AtEnd() const { return pos_ >= tokens_.size(); }
  // Past the end this gives a shared End token with empty text, so callers can test kind or text
  // without checking AtEnd first.
  const Token& Peek(size_t ahead = 0) const {
    static const Token end;
    return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end;
  }
  // At the end of the script the place of the last token is used, so a message about a missing END
  // still points near the unfinished statement.
  std::string Where() const {
    if (!AtEnd()) return Peek().where;
    return tokens_.empty() ? std::string("script") : tokens_.back().where;
  }
  // Throwing at the end is what stops the loops that wait for BEGIN or END when a block is not
  // closed. The returned reference points into tokens_.
  const Token& Next() {
    if (AtEnd()) throw Failure{Where() + ": the script ends in the middle of a statement"};
    return tokens_[pos_++];
  }
  // Consumes the token if it matches, ignoring case, and otherwise leaves the position alone.
  // Strings do not match, so a caption or table text "END" cannot close a block.
  bool Accept(const std::string& text) {
    if (!AtEnd() && (Peek().kind == Tok::Punct || Peek().kind == Tok::Name) && Upper(Peek().text) == Upper(text)) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(const std::string& text) {
    if (!Accept(text)) throw Failure{Where() + ": '" + text + "' expected, found '" + Peek().text + "'"};
  }
  bool AcceptBegin() { return Accept("BEGIN") || Accept("{"); }
  bool AcceptEnd() { return Accept("END") || Accept("}"); }
  void ExpectBegin() {
    if (!AcceptBegin()) throw Failure{Where() + ": BEGIN expected, found '" + Peek().text + "'"};
  }
  std::string ExpectString() {
    if (Peek().kind != Tok::String) throw Failure{Where() + ": a string in double quotes expected"};
    return Next().text;
  }

  // Expressions: | & + - ~ unary minus, parentheses, numbers and names.
  std::optional<int64_t> NameValue(const std::string& name, int depth) {
    // Each expansion adds one to the depth, so #define A A, or A and B defined through each other,
    // stops here after 32 levels and does not recurse without end.
    if (depth > 32) throw Failure{Where() + ": #define of " + name + " refers to itself"};
    auto it = defines_.find(name);
    if (it != defines_.end()) {
      // The value is evaluated by the ordinary expression code, with its tokens put temporarily in
      // place of the script's. Moving the vector keeps its elements at the same addresses, so
      // token references held by callers, `name` among them, stay valid; a copy here would break
      // them.
      auto saved = std::move(tokens_);
      size_t savedPos = pos_;
      tokens_ = Lex(it->second, Where());
      pos_ = 0;
      if (tokens_.empty()) throw Failure{Where() + ": " + name + " is defined without a value"};
      int64_t v = Or(depth + 1);
      // Noted while the macro's own tokens are in place. The script's tokens are put back before
      // the failure is thrown, so the message gives the place of use. A value such as 5 "x" is
      // refused because the string is left over.
      bool whole = AtEnd();
      tokens_ = std::move(saved);
      pos_ = savedPos;
      if (!whole) throw Failure{Where() + ": the value of " + name + " is not a number"};
      return v;
    }
    auto b = BuiltIns().find(name);
    if (b != BuiltIns().end()) return b->second;
    // No value means an unknown name, which Primary reports with the token's own place.
    return std::nullopt;
  }
  int64_t Primary(int depth) {
    const Token& t = Next();
    if (t.kind == Tok::Number) return t.number;
    if (t.text == "(") {
      int64_t v = Or(depth);
      Expect(")");
      return v;
    }
    // The sign applies to the next primary alone, so -1 + 2 is 1 and ~1 & 3 is 2.
    if (t.text == "-") return -Primary(depth);
    if (t.text == "~") return ~Primary(depth);
    if (t.kind == Tok::Name)
      if (auto v = NameValue(t.text, depth)) return *v;
    throw Failure{t.where + ": '" + t.text + "' is not a number or a known name"};
  }
  // One level of the precedence chain Or, And, Additive, Primary. As in C, + and - bind tighter
  // than &, which binds tighter than |: 1 | 2 & 2 + 1 is 1 | (2 & 3), or 3.
  int64_t Additive(int depth) {
    int64_t v = Primary(depth);
    while (!AtEnd() && (Peek().text == "+" || Peek().text == "-")) {
      bool plus = Next().text == "+";
      int64_t r = Primary(depth);
      v = plus ? v + r : v - r;
    }
    return v;
  }
  int64_t And(int depth) {
    int64_t v = Additive(depth);
    while (!AtEnd() && Peek().text == "&") {
      Next();
      v &= Additive(depth);
    }
    return v;
  }
  int64_t Or(int depth) {
    int64_t v = And(depth);
    while (!AtEnd() && Peek().text == "|") {
      Next();
      v |= And(depth);
    }
    return v;
  }
  // Reads a whole expression and stops at the first token that cannot continue it, normally a
  // comma, a string or a keyword, which the caller then checks.
  int64_t Number() { return Or(0); }

  // A style: terms joined by |, where NOT x removes x's bits from the default.
  uint32_t Style(uint32_t defaults) {
    // Bits to clear are gathered apart and removed last, so the order of terms does not matter.
    // With defaults 0x50000000, NOT WS_VISIBLE | WS_TABSTOP gives set 0x00010000 and clear
    // 0x10000000, and the result is 0x40010000.
    uint32_t set = 0, clear = 0;
    do {
      bool negate = Accept("NOT");
      // And is used here, not Number, so that each | comes back to this loop and the next term may
      // start with NOT. Within parentheses | belongs to the expression, and NOT is not recognised
      // there.
      uint32_t v = static_cast<uint32_t>(And(0));
      if (negate)
        clear |= v;
      else
        set |= v;
    } while (Accept("|"));
    return (defaults | set) & ~clear;
  }

  // An id or type: a number (or a defined name), else a name.
  void NameOrNumber(uint16_t* id, std::string* name) {
    // Writes one of the two outputs and leaves the other as the caller set it. A quoted id is a
    // name even if it holds digits, and names are upper-cased so that later comparisons ignore
    // case.
    const Token& t = Peek();
    if (t.kind == Tok::String) {
      *name = Upper(Next().text);
      return;
    }
    // An unquoted word with no known value is itself the name. If it is defined or built in, its
    // number is used, so adding a #define for a word changes a named resource into a numbered one.
    if (t.kind == Tok::Name && !defines_.count(t.text) && !BuiltIns().count(t.text)) {
      *name = Upper(Next().text);
      return;
    }
    int64_t v = Number();
    // Zero is kept out because it marks a resource that has a name and no number.
    if (v < 1 || v > 0xFFFF) throw Failure{Where() + ": resource numbers go from 1 to 65535"};
    *id = static_cast<uint16_t>(v);
  }

  // Skips the header up to BEGIN, then counts nested pairs, so a POPUP block inside a MENU does
  // not end the skipping early.
  void SkipBlock() {
    while (!AcceptBegin()) Next();
    int depth = 1;
    while (depth > 0) {
      if (AcceptBegin())
        ++depth;
      else if (AcceptEnd())
        --depth;
      else
        Next();
    }
  }

  // Reads one top-level statement. LANGUAGE and STRINGTABLE are tested first because they have no
  // id; the others start with an id followed by a type, and the type decides how the rest is read.
  void Statement() {
    if (Accept("LANGUAGE")) {
      Number();
      Expect(",");
      Number();
      return;
    }
    if (Accept("STRINGTABLE")) {
      StringTable();
      return;
    }
    // Taken before anything is consumed, so later messages point to the start of the statement
    // even when it covers several lines.
    const std::string where = Where();
    uint16_t id = 0;
    std::string name;
    NameOrNumber(&id, &name);
    const Token& typeToken = Next();
    const std::string type = Upper(typeToken.text);
    if (typeToken.kind == Tok::Name && (type == "DIALOG" || type == "DIALOGEX")) {
      DialogStatement(id, name, type == "DIALOGEX");
      return;
    }
    static const std::set<std::string> kSkipped = {"MENU", "MENUEX", "ACCELERATORS", "VERSIONINFO", "TEXTINCLUDE",
                                                   "DESIGNINFO", "TOOLBAR", "AFX_DIALOG_LAYOUT"};
    if (typeToken.kind == Tok::Name && kSkipped.count(type)) {
      SkipBlock();
      return;
    }
    Resource r;
    r.id = id;
    r.name = name;
    static const std::map<std::string, uint16_t> kTypes = {
        {"CURSOR", 12}, {"BITMAP", 2}, {"ICON", 14}, {"FONT", 8}, {"RCDATA", 10}, {"HTML", 23}, {"MANIFEST", 24}};
    // The standard keywords are tested before #defines, so a macro with such a name does not alter
    // the type. A numeric type reaches the same typeId: type 2 gets the BMP handling below just as
    // BITMAP does.
    if (typeToken.kind == Tok::Name && kTypes.count(type)) {
      r.typeId = kTypes.at(type);
    } else if (typeToken.kind == Tok::Number) {
      r.typeId = static_cast<uint16_t>(typeToken.number);
    } else if (typeToken.kind == Tok::Name && defines_.count(typeToken.text)) {
      // Dereferencing is allowed because the name is known to be in defines_: NameValue then
      // returns a number or throws.
      r.typeId = static_cast<uint16_t>(*NameValue(typeToken.text, 0));
    } else if (typeToken.kind == Tok::Name || typeToken.kind == Tok::String) {
      r.typeName = type;
    } else {
      throw Failure{where + ": a resource type expected, found '" + typeToken.text + "'"};
    }
    // Memory options from older scripts are accepted between the type and the file name and have
    // no effect.
    static const std::set<std::string> kMemoryOptions = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE",
                                                         "DISCARDABLE", "PURE", "IMPURE", "SHARED", "NONSHARED"};
    while (Peek().kind == Tok::Name && kMemoryOptions.count(Upper(Peek().text))) Next();
    if (Peek().text == "BEGIN" || Peek().text == "{")
      throw Failure{Where() + ": resource data written inline is not supported; put it in a file"};
    // Looked up from the main script's directory even when the statement came from an included
    // file, unlike #include, which starts at the including file.
    r.file = fs::absolute(Resolve(ExpectString(), baseDir_, where));
    out_->dependencies.push_back(r.file);
    // A file that cannot be measured throws filesystem_error, which ParseScript also catches.
    r.size = fs::file_size(r.file);
    if (r.typeId == 2) {  // a BMP file: the resource is the DIB after the 14-byte file header
      std::ifstream in(r.file, std::ios::binary);
      char magic[2] = {};
      in.read(magic, 2);
      // The size must cover the file header and at least 12 bytes of bitmap header, which also
      // keeps the subtraction below from wrapping. If the read fails, magic stays zero and the
      // file is refused.
      if (r.size < 14 + 12 || magic[0] != 'B' || magic[1] != 'M')
        throw Failure{where + ": " + r.file.string() + " is not a BMP file"};
      // skip and size go to WriteSource as the .incbin offset and length: a 1078-byte file is
      // embedded from byte 14 for 1064 bytes.
      r.skip = 14;
      r.size -= 14;
    }
    if (r.typeId == 14) {  // an .ico file, kept whole
      std::ifstream in(r.file, std::ios::binary);
      unsigned char head[4] = {};
      in.read(reinterpret_cast<char*>(head), 4);
      // An .ico file starts with two zero bytes and then type 1 in little-endian order. A cursor
      // file has type 2 there and is refused.
      if (r.size < 6 || head[0] || head[1] || head[2] != 1 || head[3])
        throw Failure{where + ": " + r.file.string() + " is not an .ico file"};
    }
    // Type and id together form the key, each as number or name. The same file under another id or
    // type is allowed, and WriteSource embeds its bytes once when the skip and size agree as well.
    for (const auto& other : out_->resources)
      if (other.typeId == r.typeId && other.typeName == r.typeName && other.id == r.id && other.name == r.name)
        throw Failure{where + ": the resource is defined twice"};
    out_->resources.push_back(std::move(r));
  }

  void StringTable() {
    while (!AcceptBegin()) Next();  // options such as LANGUAGE
    while (!AcceptEnd()) {
      StringItem s;
      s.id = static_cast<uint32_t>(Number());
      // The comma between id and text is optional.
      Accept(",");
      s.text = ExpectString();
      out_->strings.push_back(std::move(s));
    }
  }

  // Called after the id and the DIALOG or DIALOGEX keyword were consumed. It reads position and
  // size, then optional statements in whatever order they come, then the controls. The dialog is
  // added to the Script at the very end, once it is complete and known to be unique.
  void DialogStatement(uint16_t id, const std::string& name, bool extended) {
    Dialog d;
    d.id = id;
    d.name = name;
    d.extended = extended;
    d.x = static_cast<int>(Number());
    Expect(",");
    d.y = static_cast<int>(Number());
    Expect(",");
    d.cx = static_cast<int>(Number());
    Expect(",");
    d.cy = static_cast<int>(Number());
    if (Accept(",")) Number();  // help id
    d.style = 0x80000000u | 0x00800000u | 0x00080000u;  // WS_POPUP | WS_BORDER | WS_SYSMENU unless STYLE says
    for (;;) {
      if (Accept("STYLE")) {
        // STYLE replaces the default set above and does not add to it, so a NOT term has no
        // default bits to remove here.
        d.style = Style(0);
      } else if (Accept("EXSTYLE")) {
        d.exStyle = Style(0);
      } else if (Accept("CAPTION")) {
        d.caption = ExpectString();
      } else if (Accept("FONT")) {
        d.hasFont = true;
        d.pointSize = static_cast<int>(Number());
        Expect(",");
        d.fontFace = ExpectString();
        if (Accept(",")) {
          d.weight = static_cast<int>(Number());
          if (Accept(",")) {
            d.italic = Number() != 0;
            if (Accept(",")) Number();  // character set
          }
        }
      } else if (Accept("MENU") || Accept("CLASS")) {
        // The menu or class is a single token, a name, number or string, and is dropped.
        Next();
      } else if (Accept("LANGUAGE")) {
        Number();
        Expect(",");
        Number();
      } else if (Accept("CHARACTERISTICS") || Accept("VERSION")) {
        Number();
      } else {
        break;
      }
    }
    // These bits are added after the loop so that a STYLE written after CAPTION or FONT cannot
    // lose them. STYLE WS_POPUP with a caption and a font ends as 0x80C00040.
    if (!d.caption.empty()) d.style |= 0x00C00000u;  // WS_CAPTION
    if (d.hasFont) d.style |= 0x40;                   // DS_SETFONT
    ExpectBegin();
    while (!AcceptEnd()) d.controls.push_back(ControlStatement(extended));
    for (const auto& other : out_->dialogs)
      if (other.id == d.id && other.name == d.name) throw Failure{Where() + ": the dialog is defined twice"};
    out_->dialogs.push_back(std::move(d));
  }

  // Reads one control line. The shorthand keywords take their class and base style from the table
  // and may end with a style; CONTROL names its class and puts the style before the position. Both
  // forms can end with an extended style.
  Control ControlStatement(bool extended) {
    struct Kind {
      // Null marks the CONTROL statement, whose class is read from the script.
      const char* className;
      uint32_t style;
      // Whether a text or a number precedes the id. EDITTEXT, COMBOBOX, LISTBOX and SCROLLBAR
      // start directly with the id.
      bool text;
    };
    static const std::map<std::string, Kind> kKinds = {
        {"LTEXT", {"STATIC", 0x00020000, true}},        {"RTEXT", {"STATIC", 0x00020002, true}},
        {"CTEXT", {"STATIC", 0x00020001, true}},        {"PUSHBUTTON", {"BUTTON", 0x00010000, true}},
        {"DEFPUSHBUTTON", {"BUTTON", 0x00010001, true}}, {"CHECKBOX", {"BUTTON", 0x00010002, true}},
        {"AUTOCHECKBOX", {"BUTTON", 0x00010003, true}}, {"RADIOBUTTON", {"BUTTON", 0x00000004, true}},
        {"AUTORADIOBUTTON", {"BUTTON", 0x00000009, true}}, {"STATE3", {"BUTTON", 0x00010005, true}},
        {"AUTO3STATE", {"BUTTON", 0x00010006, true}},   {"GROUPBOX", {"BUTTON", 0x00000007, true}},
        {"PUSHBOX", {"BUTTON", 0x0001000A, true}},      {"EDITTEXT", {"EDIT", 0x00810000, false}},
        {"COMBOBOX", {"COMBOBOX", 0x00010001, false}},  {"LISTBOX", {"LISTBOX", 0x00800001, false}},
        {"SCROLLBAR", {"SCROLLBAR", 0x00000000, false}}, {"ICON", {"STATIC", 0x00000003, true}},
        {"CONTROL", {nullptr, 0, true}},
    };
    // Used as defaults and not as fixed bits, so NOT WS_VISIBLE in the script can still hide a
    // control.
    constexpr uint32_t kChildVisible = 0x40000000u | 0x10000000u;
    const Token& word = Next();
    auto kind = kKinds.find(Upper(word.text));
    if (word.kind != Tok::Name || kind == kKinds.end())
      throw Failure{word.where + ": '" + word.text + "' is not a control statement"};
    Control c;
    if (kind->second.text) {
      if (Peek().kind == Tok::String)
        c.text = Next().text;
      else
        c.textId = static_cast<int>(Number());
      Expect(",");
    }
    c.id = static_cast<int>(Number());
    Expect(",");
    const bool generic = kind->second.className == nullptr;
    if (generic) {
      c.className = Next().text;  // "msctls_trackbar32", or a keyword such as BUTTON
      Expect(",");
      c.style = Style(kChildVisible);
      Expect(",");
    } else {
      c.className = kind->second.className;
    }
    static const std::set<std::string> kPredefined = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    // The standard classes get one spelling, so "Button" and BUTTON give the same output; other
    // class names keep the case in which they were written.
    if (kPredefined.count(Upper(c.className))) c.className = Upper(c.className);
    const bool icon = Upper(word.text) == "ICON";
    c.x = static_cast<int>(Number());
    Expect(",");
    c.y = static_cast<int>(Number());
    // ICON may stop after x and y, so its comma is tested and not demanded. Once a comma follows
    // y, a width and a height must come next, even if the script wants just a style after them.
    if (!icon || Accept(",")) {
      if (!icon) Expect(",");
      c.cx = static_cast<int>(Number());
      Expect(",");
      c.cy = static_cast<int>(Number());
    }
    if (!generic) {
      c.style = kind->second.style | kChildVisible;
      // The table's style serves as the default, so NOT can remove parts of it. EDITTEXT starts at
      // 0x50810000, and ES_AUTOHSCROLL | NOT WS_TABSTOP turns that into 0x50800080.
      if (Accept(",")) c.style = Style(c.style);
    }
    if (Accept(",")) {
      c.exStyle = Style(0);
      // A help id is accepted in DIALOGEX alone. In a plain DIALOG the comma stays unread and the
      // next control statement fails on it.
      if (extended && Accept(",")) Number();  // help id
    }
    return c;
  }

  std::vector<fs::path> includeDirs_;
  // Not owned. It is filled while reading, so after a failure it holds whatever was stored before
  // that point.
  Script* out_;
  // Macro texts exactly as written, expanded by NameValue each time they are used.
  std::map<std::string, std::string> defines_;
  // The tokens of all files in reading order. NameValue swaps in a macro's tokens for a moment, so
  // pos_ has to be saved and restored together with this.
  std::vector<Token> tokens_;
  size_t pos_ = 0;

 public:
  // Has to be set before Parse, which looks up resource files from here; ReadFile does not use it.
  fs::path baseDir_;
};

}  // namespace

// Clears *out first, so results from an earlier call do not mix in. On failure it returns false
// with *error set, and *out may be partly filled; on success *error is left untouched.
bool ParseScript(const fs::path& script, const std::vector<fs::path>& includeDirs, Script* out, std::string* error) {
  *out = Script{};
  try {
    Reader reader(includeDirs, out);
    // A script given as a bare file name has an empty parent path; "." stands for the current
    // directory and shows up readably in the list of searched places.
    reader.baseDir_ = script.parent_path().empty() ? fs::path(".") : script.parent_path();
    reader.ReadFile(script);
    reader.Parse();
    return true;
  } catch (const Failure& f) {
    *error = f.message;
  } catch (const fs::filesystem_error& e) {
    *error = e.what();
  }
  return false;
}

}  // namespace velmora::rc
