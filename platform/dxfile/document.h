// In-memory model of a parsed X file: templates, data objects with their
// packed data, and children. Owned by one shared Document that every COM
// object handed out keeps alive.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dxfile.h"

namespace platform::dxfile {

enum class Prim : uint8_t { None, Word, Dword, Float, Double, Char, Uchar, Byte, Sword, Sdword, String, Ulonglong };

bool PrimIsInteger(Prim p);

struct Template;

struct Dimension {
  uint32_t fixed = 0;
  int member = -1;  // index of the earlier member holding the size, or -1 for `fixed`
};

struct Member {
  std::string name;
  Prim prim = Prim::None;                  // a primitive, or None for a template member
  std::shared_ptr<const Template> sub;     // the member's template when prim is None
  std::vector<Dimension> dims;             // empty for a scalar
};

struct Template {
  std::string name;
  GUID id{};
  std::vector<Member> members;
  unsigned depth = 0;        // nesting of template members, bounded to keep recursion shallow
  bool hasValues = false;    // false when the template holds no primitive value at all
  uint32_t flatFloats = 0;   // when the template is nothing but a fixed number of FLOATs (Vector: 3), that number
};

// Templates by name (case-insensitive, as real files spell names differently)
// and by GUID.
class TemplateSet {
 public:
  void Add(std::shared_ptr<const Template> t);
  std::shared_ptr<const Template> SharedByName(std::string_view name) const;

 private:
  std::unordered_map<std::string, std::shared_ptr<const Template>> byName_;
};

struct DataNode;

struct Child {
  enum Kind : uint8_t { Data, Reference } kind = Data;
  DataNode* node = nullptr;  // Data
  std::string refName;       // Reference
  GUID refId{};
  bool refHasId = false;
};

struct DataNode {
  std::shared_ptr<const Template> tpl;
  size_t pos = 0;     // where the object starts: file offset, or body offset for compressed files
  unsigned line = 0;  // 1-based line in text forms
  std::string name;
  GUID id{};
  std::vector<uint8_t> data;
  std::vector<uint32_t> memberOffsets;  // one per top-level member, plus the end
  std::vector<Child> children;
};

struct Document {
  std::string format;  // "txt ", "bin ", "tzip", "bzip"
  unsigned floatBits = 32;
  std::deque<DataNode> nodes;             // every data object, in file order (pre-order)
  std::vector<DataNode*> topLevel;
  std::deque<std::string> strings;        // storage behind string members
  TemplateSet templates;

  const DataNode* FindByName(std::string_view name);
  const DataNode* FindById(const GUID& id) const;

 private:
  std::unordered_map<std::string_view, const DataNode*> nameIndex_;
  bool indexed_ = false;
};

// The templates every reader knows without a declaration in the file.
const TemplateSet& BuiltinTemplates();

// Parses a complete X file (header included). Templates it declares go into
// doc.templates (which the caller seeds), data objects into doc.nodes unless
// `templatesOnly`. On failure returns the error code and sets the thread's
// last error with its position.
HRESULT ParseFile(const uint8_t* data, size_t size, Document& doc, bool templatesOnly);

}  // namespace platform::dxfile
