// The component side of the host binding: service lookup, the sets of advised sinks, the registry of
// watched data-driver objects, and the two outgoing events of a component.
//
// Everything runs on the host's UI thread; nothing here reports an error: a missing framework, list,
// service or connection point leaves the holder null or the component unadvised and the work goes on.
//
// The module-wide pointers of BindGlobalHostServices are one per deliverable (this library is linked
// statically into each, with hidden visibility); two instances of one deliverable share them.
#pragma once

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <cstdint>
#include <map>

namespace toolkit {

// Looks up a service: the framework object first, then the loaded components in list order, skipping
// the one with `own_cookie`; the first success wins. A non-null holder is released first (a second
// Connect without Disconnect). Afterwards the holder holds the service (one reference) or is null.
void FindFrameworkService(REFIID iid, SHORT own_cookie, IUnknown* framework, IUnknown** holder);
// The same walk without the own-cookie test: the caller itself may be the one that answers.
void FindFrameworkServiceAnywhere(REFIID iid, IUnknown* framework, IUnknown** holder);
// Releases a non-null holder and nulls it.
void ReleaseFrameworkService(IUnknown** holder);

template <typename I>
void FindFrameworkService(REFIID iid, SHORT own_cookie, IUnknown* framework, I** holder) {
  FindFrameworkService(iid, own_cookie, framework, reinterpret_cast<IUnknown**>(holder));
}
template <typename I>
void ReleaseFrameworkService(I** holder) {
  ReleaseFrameworkService(reinterpret_cast<IUnknown**>(holder));
}

// The module-wide framework copy and the two annotation services (each one reference). Binding again
// releases what the slots held first.
void BindGlobalHostServices(IUnknown* framework);
void ReleaseGlobalHostServices();
IUnknown* GlobalFramework();
IUnknown* GlobalAnnotationList2();
IUnknown* GlobalAnnotationList();

// One set per event IID: the other components on which the component's own sink is advised, each with
// its advise cookie and one reference. Ordered by the component's pointer value.
class CHostSinkSet {
 public:
  explicit CHostSinkSet(REFIID iid) : iid_(iid) {}
  ~CHostSinkSet() { UnadviseAll(); }
  CHostSinkSet(const CHostSinkSet&) = delete;
  CHostSinkSet& operator=(const CHostSinkSet&) = delete;

  // Advises own_sink on every listed component except own_cookie's.
  void AdviseAll(SHORT own_cookie, IUnknown* own_sink, IUnknown* framework);
  // Unadvises every entry (errors ignored) and releases it.
  void UnadviseAll();
  // Advises own_sink on the component with `cookie` (a newcomer).
  void AdviseOne(SHORT cookie, IUnknown* own_sink, IUnknown* framework);
  // Unadvises from the component with `cookie` (a leaver); unknown cookie or entry: nothing.
  void UnadviseOne(SHORT cookie, IUnknown* framework);
  // Inserts an entry for a component the caller advised itself; takes over the caller's reference.
  // A component already present keeps its entry: the new cookie is unadvised and the reference
  // released, so that no sink stays advised twice. Answers whether the entry was added.
  bool Insert(IUnknown* component, DWORD cookie);
  // The entry's cookie, 0 when none.
  DWORD Find(IUnknown* component) const;
  // Unadvises and erases one entry; false when none.
  bool Erase(IUnknown* component);

  REFIID iid() const { return iid_; }
  size_t size() const { return entries_.size(); }

 private:
  IID iid_;
  std::map<IUnknown*, DWORD> entries_;
};

// The component's registry of data-driver objects it watches, keyed by the object's pointer.
class CObjectSinkRegistry {
 public:
  CObjectSinkRegistry() = default;
  ~CObjectSinkRegistry();
  CObjectSinkRegistry(const CObjectSinkRegistry&) = delete;
  CObjectSinkRegistry& operator=(const CObjectSinkRegistry&) = delete;

  // Cookie maps (IQuorvelFramework_DataDriverSink, ...Sink2): two references per entry. False (nothing
  // taken) when the object already has an entry there.
  bool AddSinkCookie(IUnknown* object, DWORD cookie);
  bool AddSink2Cookie(IUnknown* object, DWORD cookie);
  // The linking maps object <-> key: one reference per entry.
  bool Link(IUnknown* object, uint32_t key);
  IUnknown* ObjectForKey(uint32_t key) const;
  // The multimaps: one reference per object however many entries.
  void AddFirst(IUnknown* object, uint32_t value);
  void AddSecond(IUnknown* object, uint32_t value);

  // Drops every trace of the object: unadvises both cookies (on the object), erases both link
  // entries, and its multimap entries, releasing each reference taken.
  void RemoveObject(IUnknown* object);

  bool Contains(IUnknown* object) const;

 private:
  std::map<IUnknown*, DWORD> sink_;
  std::map<IUnknown*, DWORD> sink2_;
  std::map<uint32_t, IUnknown*> key_to_object_;
  std::map<IUnknown*, uint32_t> object_to_key_;
  std::multimap<IUnknown*, uint32_t> first_;
  std::multimap<IUnknown*, uint32_t> second_;
};

// The component's two outgoing events on its own connection points (snapshot rules of the COM core):
// slot 4 of IQuorvelFramework_DataDriverListSink, slot 3 of IQuorvelFramework_ControlSite. Each answers
// the last sink's result, S_OK with none.
HRESULT FireDataDriverRemoved(plat::ConnectionPoint& point, LONG cookie, IUnknown* driver);
HRESULT FireComponentEvent3(plat::ConnectionPoint& point, LONG a, LONG b);

}  // namespace toolkit
