/*
 * Keeps an ordered list of COM objects and registers the class that creates such lists. The set
 * holds one reference on each item from AddItem until FinalRelease, and the same object may be
 * added twice.
 */
#include <host/search/item_set.h>

#include <plat/com/classreg.h>

#include <mutex>

namespace host::search {

void ItemSetObject::FinalRelease() {
  for (IUnknown* i : items_) i->Release();
  items_.clear();
}

HRESULT ItemSetObject::AddItem(IUnknown* item) {
  if (!item) return E_POINTER;
  item->AddRef();
  items_.push_back(item);
  return S_OK;
}

HRESULT ItemSetObject::GetCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(items_.size());
  return S_OK;
}

// The caller gets its own reference and must release it; on a bad index the out pointer is null.
HRESULT ItemSetObject::GetItem(LONG index, IUnknown** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return E_INVALIDARG;
  (*item = items_[static_cast<size_t>(index)])->AddRef();
  return S_OK;
}

void RegisterItemSetClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    if (FAILED(plat::CreateObject(&factory))) return;
    factory->set_creator(&plat::CreateInstance<ItemSetObject>);
    DWORD cookie = 0;
    plat::register_inproc_class(CLSID_QuorvelFrameworkItemSet, "", "", factory, &cookie);
    factory->Release();
  });
}

}  // namespace host::search
