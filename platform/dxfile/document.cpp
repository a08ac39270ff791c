/*
 * Looks up templates by lower-cased name and data objects by exact name or GUID.
 */
#include "platform/dxfile/document.h"

namespace platform::dxfile {
namespace {

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

}  // namespace

void TemplateSet::Add(std::shared_ptr<const Template> t) {
  std::string key = Lower(t->name);
  // Replaces an earlier template of the same name.
  byName_[key] = std::move(t);
}

std::shared_ptr<const Template> TemplateSet::SharedByName(std::string_view name) const {
  auto it = byName_.find(Lower(name));
  return it == byName_.end() ? nullptr : it->second;
}

const DataNode* Document::FindByName(std::string_view name) {
  // The index is built once, on the first lookup, and its keys are views into the nodes' own
  // names, so nodes must not be added, renamed or removed afterwards.
  if (!indexed_) {
    for (const DataNode& n : nodes)
      if (!n.name.empty()) nameIndex_.emplace(n.name, &n);  // keeps the first of a name
    indexed_ = true;
  }
  auto it = nameIndex_.find(name);
  return it == nameIndex_.end() ? nullptr : it->second;
}

const DataNode* Document::FindById(const GUID& id) const {
  for (const DataNode& n : nodes)
    if (n.id == id) return &n;
  return nullptr;
}

}  // namespace platform::dxfile
