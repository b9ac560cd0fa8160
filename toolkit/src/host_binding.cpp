/*
 * Finds services on the host, first on the framework and then among its listed components, and
 * keeps the sink connections made to them. The module-wide slots own their references, taken by
 * BindGlobalHostServices and given back by ReleaseGlobalHostServices. CHostSinkSet keeps, for each
 * connected component, one reference and the cookie needed to disconnect it. CObjectSinkRegistry
 * ties objects to cookies, keys and values, and RemoveObject gives back whatever references those
 * entries hold.
 */
#include <toolkit/host_binding.h>

#include <vector>

namespace toolkit {

namespace {

using plat::ComPtr;

ComPtr<IQuorvelFramework_ComponentList> component_list(IUnknown* framework) {
  ComPtr<IQuorvelFramework_ComponentList> list;
  if (framework) framework->QueryInterface(IID_IQuorvelFramework_ComponentList, list.put_void());
  return list;
}

void walk(REFIID iid, bool skip_own, SHORT own_cookie, IUnknown* framework, IUnknown** holder) {
  if (!holder) return;
  // The holder must come in null or with a reference of its own, which is given back before the
  // search; a null framework therefore just empties it.
  ReleaseFrameworkService(holder);
  if (!framework) return;
  if (SUCCEEDED(framework->QueryInterface(iid, reinterpret_cast<void**>(holder))) && *holder) return;
  *holder = nullptr;
  ComPtr<IQuorvelFramework_ComponentList> list = component_list(framework);
  if (!list) return;
  SHORT count = 0;
  if (FAILED(list->GetCount(&count)) || count <= 0) return;
  for (SHORT i = 0; i < count && !*holder; ++i) {
    IUnknown* component = nullptr;
    SHORT cookie = -1;
    if (FAILED(list->GetItem(i, &component, &cookie)) || !component) continue;
    // With skip_own the caller's own entry is passed over, so a component does not find its own
    // implementation. The framework itself has already been asked above, whatever skip_own says.
    if (!(skip_own && cookie == own_cookie)) {
      if (FAILED(component->QueryInterface(iid, reinterpret_cast<void**>(holder)))) *holder = nullptr;
    }
    // Gives back GetItem's reference; a service just found is held by the one QueryInterface
    // added.
    component->Release();
  }
}

// The module-wide slots.
IUnknown* g_framework = nullptr;
IUnknown* g_annotation_list2 = nullptr;
IUnknown* g_annotation_list = nullptr;

}  // namespace

void FindFrameworkService(REFIID iid, SHORT own_cookie, IUnknown* framework, IUnknown** holder) {
  walk(iid, true, own_cookie, framework, holder);
}

void FindFrameworkServiceAnywhere(REFIID iid, IUnknown* framework, IUnknown** holder) {
  walk(iid, false, 0, framework, holder);
}

void ReleaseFrameworkService(IUnknown** holder) {
  if (holder && *holder) {
    IUnknown* p = *holder;
    *holder = nullptr;
    p->Release();
  }
}

void BindGlobalHostServices(IUnknown* framework) {
  // An earlier binding is released first, so a repeated call leaves no reference behind and a null
  // framework just clears the slots.
  ReleaseGlobalHostServices();
  if (!framework) return;
  framework->AddRef();
  g_framework = framework;
  FindFrameworkServiceAnywhere(IID_IQuorvelFramework_AnnotationList2, framework, &g_annotation_list2);
  FindFrameworkServiceAnywhere(IID_IQuorvelFramework_AnnotationList, framework, &g_annotation_list);
}

void ReleaseGlobalHostServices() {
  ReleaseFrameworkService(&g_framework);
  ReleaseFrameworkService(&g_annotation_list2);
  ReleaseFrameworkService(&g_annotation_list);
}

IUnknown* GlobalFramework() { return g_framework; }
IUnknown* GlobalAnnotationList2() { return g_annotation_list2; }
IUnknown* GlobalAnnotationList() { return g_annotation_list; }

// ---- CHostSinkSet ----

void CHostSinkSet::AdviseAll(SHORT own_cookie, IUnknown* own_sink, IUnknown* framework) {
  ComPtr<IQuorvelFramework_ComponentList> list = component_list(framework);
  if (!list) return;
  SHORT count = 0;
  if (FAILED(list->GetCount(&count)) || count <= 0) return;
  for (SHORT i = 0; i < count; ++i) {
    IUnknown* component = nullptr;
    SHORT cookie = -1;
    if (FAILED(list->GetItem(i, &component, &cookie)) || !component) continue;
    DWORD advise = 0;
    if (cookie != own_cookie && SUCCEEDED(plat::com_advise(component, own_sink, iid_, &advise))) {
      // GetItem's reference is released below, so the entry needs one of its own. Insert takes it
      // over in either case, and releases it when the component is already listed.
      component->AddRef();
      Insert(component, advise);
    }
    component->Release();
  }
}

void CHostSinkSet::UnadviseAll() {
  std::map<IUnknown*, DWORD> old;
  // The set is emptied before the calls go out, so a component that calls back while being
  // disconnected finds no stale entries.
  old.swap(entries_);
  for (auto& [component, cookie] : old) {
    plat::com_unadvise(component, iid_, cookie);
    component->Release();
  }
}

// Unlike AdviseAll, this makes no check for the caller's own cookie.
void CHostSinkSet::AdviseOne(SHORT cookie, IUnknown* own_sink, IUnknown* framework) {
  ComPtr<IQuorvelFramework_ComponentList> list = component_list(framework);
  if (!list) return;
  IUnknown* component = nullptr;
  if (FAILED(list->GetComponent(cookie, &component)) || !component) return;
  DWORD advise = 0;
  if (FAILED(plat::com_advise(component, own_sink, iid_, &advise))) {
    component->Release();
    return;
  }
  Insert(component, advise);  // the entry keeps GetComponent's reference
}

void CHostSinkSet::UnadviseOne(SHORT cookie, IUnknown* framework) {
  ComPtr<IQuorvelFramework_ComponentList> list = component_list(framework);
  if (!list) return;
  IUnknown* component = nullptr;
  if (FAILED(list->GetComponent(cookie, &component)) || !component) return;
  // Entries are matched by pointer, so GetComponent must answer the same IUnknown pointer that was
  // advised.
  Erase(component);
  component->Release();
}

bool CHostSinkSet::Insert(IUnknown* component, DWORD cookie) {
  if (!component) return false;
  if (entries_.count(component)) {
    // Already advised: keep the first entry and undo the second advise.
    plat::com_unadvise(component, iid_, cookie);
    component->Release();
    return false;
  }
  entries_.emplace(component, cookie);
  return true;
}

// 0 means that the component is not listed.
DWORD CHostSinkSet::Find(IUnknown* component) const {
  auto it = entries_.find(component);
  return it == entries_.end() ? 0 : it->second;
}

bool CHostSinkSet::Erase(IUnknown* component) {
  auto it = entries_.find(component);
  if (it == entries_.end()) return false;
  // Copied out first because erase makes the iterator invalid, and both values are still needed.
  IUnknown* held = it->first;
  DWORD cookie = it->second;
  entries_.erase(it);
  plat::com_unadvise(held, iid_, cookie);
  held->Release();
  return true;
}

// ---- CObjectSinkRegistry ----

CObjectSinkRegistry::~CObjectSinkRegistry() {
  // The objects are gathered first because RemoveObject erases from the maps being walked. An
  // object found in three maps is listed three times; Contains skips the repeats by comparing
  // pointers alone, without touching an object that may be gone.
  std::vector<IUnknown*> objects;
  for (auto& e : sink_) objects.push_back(e.first);
  for (auto& e : sink2_) objects.push_back(e.first);
  for (auto& e : object_to_key_) objects.push_back(e.first);
  for (auto& e : first_) objects.push_back(e.first);
  for (auto& e : second_) objects.push_back(e.first);
  for (IUnknown* o : objects)
    if (Contains(o)) RemoveObject(o);
}

namespace {

// An entry of a cookie map holds two references on its object.
bool add_cookie(std::map<IUnknown*, DWORD>& map, IUnknown* object, DWORD cookie) {
  if (!object || map.count(object)) return false;
  object->AddRef();
  object->AddRef();
  map.emplace(object, cookie);
  return true;
}

}  // namespace

bool CObjectSinkRegistry::AddSinkCookie(IUnknown* object, DWORD cookie) { return add_cookie(sink_, object, cookie); }

bool CObjectSinkRegistry::AddSink2Cookie(IUnknown* object, DWORD cookie) { return add_cookie(sink2_, object, cookie); }

bool CObjectSinkRegistry::Link(IUnknown* object, uint32_t key) {
  // Keeps the link one to one: with A linked to 7, neither A to 8 nor B to 7 is accepted, and a
  // refusal takes no reference. A new link takes two, one for each map.
  if (!object || object_to_key_.count(object) || key_to_object_.count(key)) return false;
  object->AddRef();
  object->AddRef();
  key_to_object_.emplace(key, object);
  object_to_key_.emplace(object, key);
  return true;
}

IUnknown* CObjectSinkRegistry::ObjectForKey(uint32_t key) const {
  auto it = key_to_object_.find(key);
  return it == key_to_object_.end() ? nullptr : it->second;
}

void CObjectSinkRegistry::AddFirst(IUnknown* object, uint32_t value) {
  if (!object) return;
  // One reference covers the object however many values it is given; RemoveObject gives back just
  // that one.
  if (!first_.count(object)) object->AddRef();
  first_.emplace(object, value);
}

void CObjectSinkRegistry::AddSecond(IUnknown* object, uint32_t value) {
  if (!object) return;
  if (!second_.count(object)) object->AddRef();
  second_.emplace(object, value);
}

void CObjectSinkRegistry::RemoveObject(IUnknown* object) {
  if (!object) return;
  object->AddRef();  // keeps the object alive until every map has let it go
  // The entry goes before the unadvise call, so a callback finds it gone. The two releases match
  // the two references add_cookie took.
  auto drop_cookie = [&](std::map<IUnknown*, DWORD>& map, REFIID iid) {
    auto it = map.find(object);
    if (it == map.end()) return;
    DWORD cookie = it->second;
    map.erase(it);
    plat::com_unadvise(object, iid, cookie);
    object->Release();
    object->Release();
  };
  drop_cookie(sink_, IID_IQuorvelFramework_DataDriverSink);
  drop_cookie(sink2_, IID_IQuorvelFramework_DataDriverSink2);
  auto k = object_to_key_.find(object);
  if (k != object_to_key_.end()) {
    // The key entry goes first, while k can still supply the key.
    key_to_object_.erase(k->second);
    object->Release();
    object_to_key_.erase(k);
    object->Release();
  }
  for (auto* multi : {&first_, &second_}) {
    if (multi->count(object)) {
      multi->erase(object);
      object->Release();
    }
  }
  object->Release();
}

// key_to_object_ needs no test, since Link and RemoveObject change it together with
// object_to_key_.
bool CObjectSinkRegistry::Contains(IUnknown* object) const {
  return sink_.count(object) || sink2_.count(object) || object_to_key_.count(object) || first_.count(object) ||
         second_.count(object);
}

// ---- Events ----

HRESULT FireDataDriverRemoved(plat::ConnectionPoint& point, LONG cookie, IUnknown* driver) {
  return point.fire<IQuorvelFramework_DataDriverListSink>(
      [&](IQuorvelFramework_DataDriverListSink* s) { return s->DataDriverRemoved(cookie, driver); });
}

HRESULT FireComponentEvent3(plat::ConnectionPoint& point, LONG a, LONG b) {
  return point.fire<IQuorvelFramework_ControlSite>(
      [&](IQuorvelFramework_ControlSite* s) { return s->ComponentEvent(a, b); });
}

}  // namespace toolkit
