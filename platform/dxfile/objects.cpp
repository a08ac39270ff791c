// The COM objects of the DirectX file interface over a parsed Document.
#include <cstring>
#include <memory>
#include <new>

#include "platform/com/com_object.h"
#include "platform/dxfile/document.h"
#include "platform/dxfile/errors.h"

namespace platform::dxfile {
namespace {


// Follows the ask-for-size-then-fetch pattern: with a null `buf` only the needed size is stored in
// `*len`. The size counts the terminator, so "Box" needs 4, but an empty name reports 0, not 1.
// When the buffer is too small the call fails and leaves `*len` as it was.
HRESULT CopyName(const std::string& name, LPSTR buf, LPDWORD len) {
  if (!len) return DXFILEERR_BADVALUE;
  if (name.empty()) {
    if (buf && *len > 0) buf[0] = '\0';
    *len = 0;
    return DXFILE_OK;
  }
  DWORD need = static_cast<DWORD>(name.size() + 1);
  if (buf) {
    if (*len < need) return DXFILEERR_BADVALUE;
    std::memcpy(buf, name.c_str(), need);
  }
  *len = need;
  return DXFILE_OK;
}

class FileData;

// Stands for a child that names another object instead of containing it. `child_` points into the
// parent node's children vector, so `doc_` must stay held and that vector must not grow once a
// reference is handed out.
class DataReference final : public com::ComObject<IDirectXFileDataReference> {
 public:
  DataReference(std::shared_ptr<Document> doc, const Child* child) : ComObject(1), doc_(std::move(doc)), child_(child) {}

  bool Answers(REFIID riid) const override { return riid == IID_IDirectXFileObject || riid == IID_IDirectXFileDataReference; }
  HRESULT STDMETHODCALLTYPE GetName(LPSTR buf, LPDWORD len) override { return CopyName(child_->refName, buf, len); }
  HRESULT STDMETHODCALLTYPE GetId(LPGUID guid) override {
    if (!guid) return DXFILEERR_BADVALUE;
    *guid = child_->refHasId ? child_->refId : GUID{};
    return DXFILE_OK;
  }
  HRESULT STDMETHODCALLTYPE Resolve(LPDIRECTXFILEDATA* ppDataObj) override;

 private:
  std::shared_ptr<Document> doc_;
  const Child* child_;
};

// A view of one node plus a cursor over its children. The node belongs to the Document, which
// `doc_` keeps alive; two FileData objects on the same node walk its children independently.
class FileData final : public com::ComObject<IDirectXFileData> {
 public:
  FileData(std::shared_ptr<Document> doc, const DataNode* node) : ComObject(1), doc_(std::move(doc)), node_(node) {}

  bool Answers(REFIID riid) const override { return riid == IID_IDirectXFileObject || riid == IID_IDirectXFileData; }
  HRESULT STDMETHODCALLTYPE GetName(LPSTR buf, LPDWORD len) override { return CopyName(node_->name, buf, len); }
  HRESULT STDMETHODCALLTYPE GetId(LPGUID guid) override {
    if (!guid) return DXFILEERR_BADVALUE;
    *guid = node_->id;
    return DXFILE_OK;
  }
  // Hands out pointers straight into the node's packed bytes, not copies, so they last only as
  // long as the Document does. A null `member` asks for the whole block.
  HRESULT STDMETHODCALLTYPE GetData(LPCSTR member, DWORD* pcbSize, void** ppvData) override {
    if (!pcbSize || !ppvData) return DXFILEERR_BADVALUE;
    const auto& offs = node_->memberOffsets;
    if (!member) {
      *pcbSize = static_cast<DWORD>(node_->data.size());
      *ppvData = node_->data.empty() ? nullptr : const_cast<uint8_t*>(node_->data.data());
      return DXFILE_OK;
    }
    const auto& members = node_->tpl->members;
    // A member's size is the gap to the next offset, which is why the list carries an extra end
    // entry: offsets 0, 4, 16 give the second member 12 bytes starting at 4. The second bound
    // skips members that have no end offset. Names match case-sensitively, and an empty member
    // succeeds with a null pointer.
    for (size_t i = 0; i < members.size() && i + 1 < offs.size(); ++i) {
      if (members[i].name == member) {
        *pcbSize = offs[i + 1] - offs[i];
        *ppvData = *pcbSize ? const_cast<uint8_t*>(node_->data.data()) + offs[i] : nullptr;
        return DXFILE_OK;
      }
    }
    *pcbSize = 0;
    *ppvData = nullptr;
    return DXFILEERR_BADDATAREFERENCE;
  }
  HRESULT STDMETHODCALLTYPE GetType(const GUID** ppguid) override {
    if (!ppguid) return DXFILEERR_BADVALUE;
    *ppguid = &node_->tpl->id;
    return DXFILE_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNextObject(LPDIRECTXFILEOBJECT* ppChild) override {
    if (!ppChild) return DXFILEERR_BADVALUE;
    *ppChild = nullptr;
    if (next_ >= node_->children.size()) return DXFILEERR_NOMOREOBJECTS;
    const Child& c = node_->children[next_++];
    IDirectXFileObject* obj = nullptr;
    // A contained object can be read at once, while a reference is returned unresolved and its
    // target is looked up only when the caller asks for it.
    if (c.kind == Child::Data) obj = new (std::nothrow) FileData(doc_, c.node);
    else obj = new (std::nothrow) DataReference(doc_, &c);
    if (!obj) return DXFILEERR_BADALLOC;
    *ppChild = obj;
    return DXFILE_OK;
  }
  HRESULT STDMETHODCALLTYPE AddDataObject(LPDIRECTXFILEDATA) override { return E_NOTIMPL; }
  const DataNode* node() const { return node_; }
  const Document& doc() const { return *doc_; }
  HRESULT STDMETHODCALLTYPE AddDataReference(LPCSTR, const GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddBinaryObject(LPCSTR, const GUID*, LPCSTR, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }

 private:
  std::shared_ptr<Document> doc_;
  const DataNode* node_;
  size_t next_ = 0;
};

// Defined down here because it creates a FileData, which is only declared ahead of DataReference.
// The result is a new object whose child cursor starts at the first child.
HRESULT DataReference::Resolve(LPDIRECTXFILEDATA* ppDataObj) {
  if (!ppDataObj) return DXFILEERR_BADVALUE;
  *ppDataObj = nullptr;
  // The GUID takes precedence; the name is tried when there is no GUID or no node carries it. Both
  // searches cover nested objects too, unlike the lookups in EnumObject.
  const DataNode* target = child_->refHasId ? doc_->FindById(child_->refId) : nullptr;
  if (!target && !child_->refName.empty()) target = doc_->FindByName(child_->refName);
  if (!target) {
    SetLastError(DXFILEERR_BADDATAREFERENCE, "reference to '" + child_->refName + "' names no data object");
    return DXFILEERR_BADDATAREFERENCE;
  }
  auto* obj = new (std::nothrow) FileData(doc_, target);
  if (!obj) return DXFILEERR_BADALLOC;
  *ppDataObj = obj;
  return DXFILE_OK;
}

// Walks the top-level objects in order with a cursor that never rewinds. The lookups by GUID and
// name scan the same list from its start, leave the cursor alone and do not see nested objects.
class EnumObject final : public com::ComObject<IDirectXFileEnumObject> {
 public:
  explicit EnumObject(std::shared_ptr<Document> doc) : ComObject(1), doc_(std::move(doc)) {}

  bool Answers(REFIID riid) const override { return riid == IID_IDirectXFileEnumObject; }
  HRESULT STDMETHODCALLTYPE GetNextDataObject(LPDIRECTXFILEDATA* ppDataObj) override {
    if (!ppDataObj) return DXFILEERR_BADVALUE;
    *ppDataObj = nullptr;
    if (next_ >= doc_->topLevel.size()) return DXFILEERR_NOMOREOBJECTS;
    return Hand(doc_->topLevel[next_++], ppDataObj);
  }
  HRESULT STDMETHODCALLTYPE GetDataObjectById(REFGUID rguid, LPDIRECTXFILEDATA* ppDataObj) override {
    if (!ppDataObj) return DXFILEERR_BADVALUE;
    *ppDataObj = nullptr;
    for (const DataNode* n : doc_->topLevel)
      if (n->id == rguid) return Hand(n, ppDataObj);
    return DXFILEERR_NOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE GetDataObjectByName(LPCSTR name, LPDIRECTXFILEDATA* ppDataObj) override {
    if (!ppDataObj || !name) return DXFILEERR_BADVALUE;
    *ppDataObj = nullptr;
    for (const DataNode* n : doc_->topLevel)
      if (n->name == name) return Hand(n, ppDataObj);
    return DXFILEERR_NOTFOUND;
  }

 private:
  HRESULT Hand(const DataNode* n, LPDIRECTXFILEDATA* out) {
    auto* obj = new (std::nothrow) FileData(doc_, n);
    if (!obj) return DXFILEERR_BADALLOC;
    *out = obj;
    return DXFILE_OK;
  }

  std::shared_ptr<Document> doc_;
  size_t next_ = 0;
};

// Holds the templates that later loads start from: the built-in ones plus those added through
// RegisterTemplates.
class DirectXFile final : public com::ComObject<IDirectXFile> {
 public:
  DirectXFile() : ComObject(1), templates_(BuiltinTemplates()) {}

  bool Answers(REFIID riid) const override { return riid == IID_IDirectXFile; }
  HRESULT STDMETHODCALLTYPE CreateEnumObject(LPVOID pvSource, DXFILELOADOPTIONS options,
                                             LPDIRECTXFILEENUMOBJECT* ppEnumObj) override {
    if (!ppEnumObj) return DXFILEERR_BADVALUE;
    *ppEnumObj = nullptr;
    // Only the low four bits of the options choose the source; any higher bits are ignored here.
    if ((options & 0xF) != DXFILELOAD_FROMMEMORY || !pvSource) {
      SetLastError(DXFILEERR_BADVALUE, "only loading from memory is supported");
      return DXFILEERR_BADVALUE;
    }
    const auto* mem = static_cast<const DXFILELOADMEMORY*>(pvSource);
    // A null pointer is refused only with a nonzero size; an empty source goes on to the parser.
    if (!mem->lpMemory && mem->dSize) return DXFILEERR_BADVALUE;
    std::shared_ptr<Document> doc;
    try {
      doc = std::make_shared<Document>();
      // Each load gets its own copy of the set, so templates declared inside one file do not reach
      // the next, and later registrations leave this Document unchanged.
      doc->templates = templates_;
    } catch (const std::bad_alloc&) {
      return DXFILEERR_BADALLOC;
    }
    HRESULT hr = ParseFile(static_cast<const uint8_t*>(mem->lpMemory), mem->dSize, *doc, false);
    if (FAILED(hr)) return hr;
    auto* e = new (std::nothrow) EnumObject(std::move(doc));
    if (!e) return DXFILEERR_BADALLOC;
    *ppEnumObj = e;
    return DXFILE_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateSaveObject(LPCSTR, DXFILEFORMAT, LPDIRECTXFILESAVEOBJECT* ppSaveObj) override {
    if (ppSaveObj) *ppSaveObj = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RegisterTemplates(LPVOID pvData, DWORD cbSize) override {
    if (!pvData) return DXFILEERR_BADVALUE;
    try {
      // Parsing works on a scratch Document seeded with the current set, and the result replaces
      // `templates_` only on success. A failure partway through therefore registers nothing.
      Document doc;
      doc.templates = templates_;
      HRESULT hr = ParseFile(static_cast<const uint8_t*>(pvData), cbSize, doc, true);
      if (FAILED(hr)) return hr;
      templates_ = std::move(doc.templates);
    } catch (const std::bad_alloc&) {
      return DXFILEERR_BADALLOC;
    }
    return DXFILE_OK;
  }

 private:
  TemplateSet templates_;
};

}  // namespace

std::string DescribePosition(IDirectXFileObject* object) {
  // The cast yields null for a reference or a null `object`, and the description is then empty.
  auto* data = dynamic_cast<FileData*>(object);
  if (!data) return {};
  const DataNode* n = data->node();
  if (n->line) return "line " + std::to_string(n->line);
  const std::string& f = data->doc().format;
  bool compressed = f == "tzip" || f == "bzip";
  return "byte " + std::to_string(n->pos) + (compressed ? " of the inflated body" : "");
}

}  // namespace platform::dxfile

HRESULT WINAPI DirectXFileCreate(LPDIRECTXFILE* lplpDirectXFile) try {
  if (!lplpDirectXFile) return DXFILEERR_BADVALUE;
  *lplpDirectXFile = nullptr;
  // Running out of memory here is reported as DXFILEERR_BADALLOC. The nothrow `new` below covers
  // only the object's own storage: copying the templates in the constructor can still throw, and
  // the outer handler turns that into E_OUTOFMEMORY so that no exception crosses the API boundary.
  try {
    platform::dxfile::BuiltinTemplates();
  } catch (const std::bad_alloc&) {
    return DXFILEERR_BADALLOC;
  }
  auto* f = new (std::nothrow) platform::dxfile::DirectXFile();
  if (!f) return DXFILEERR_BADALLOC;
  *lplpDirectXFile = f;
  return DXFILE_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}
