// CRoadRouter and the host's data drivers: adopting a road driver (its sinks advised, its served
// protocol object in the engine's driver list), the deferred switch, re-examining and dropping.
#include <kelvarn_component/road_router.h>

#include <plat/com/connpoint.h>
#include <plat/sys/debug_output.h>
#include <qvparam/qvparam.h>
#include <typelibs/host/data_driver.h>

namespace kelvarn {

namespace {

constexpr char kUsageName[] = "QVS.DataDriver.DataUsage.Value";
constexpr char kDriverName[] = "QVS.DataDriver.Driver";

struct DriverFacts {
  uint32_t usage = 0;
  // Stays null when the driver's set names no served object; such a driver can still be adopted,
  // without an entry in the engine's driver list.
  QuorvelDataDriverProtocol* served = nullptr;
};

// The usage and the served object from the driver's parameter set; false when the driver has no
// IQuorvelFramework_DataDriver, no set or no usage value.
bool Examine(IUnknown* driver, DriverFacts* facts) {
  plat::ComPtr<IQuorvelFramework_DataDriver> dd;
  if (FAILED(driver->QueryInterface(IID_IQuorvelFramework_DataDriver, dd.put_void())) || !dd) return false;
  ParameterSet* set = nullptr;
  if (FAILED(dd->GetParameterSet(&set)) || set == nullptr) return false;
  intptr_t usage = 0;
  if (!paramGet(set, kUsageName, &usage)) return false;
  facts->usage = static_cast<uint32_t>(usage);
  intptr_t served = 0;
  if (paramGet(set, kDriverName, &served)) facts->served = paramPtr<QuorvelDataDriverProtocol>(served);
  return true;
}

// The override bit cancels the exclusion: a usage with both bits and the roads bit is wanted, one
// with only the excluded and roads bits is not.
bool Excluded(uint32_t usage) { return (usage & kUsageExcluded) != 0 && (usage & kUsageExcludedOverride) == 0; }
bool Wanted(uint32_t usage) { return !Excluded(usage) && (usage & kUsageRoads) != 0; }

// COM guarantees one IUnknown pointer per object whichever interface is asked, so this pointer can
// serve as the key of drivers_. A null argument gives a null result.
plat::ComPtr<IUnknown> IdentityOf(IUnknown* p) {
  plat::ComPtr<IUnknown> identity;
  if (p != nullptr) p->QueryInterface(IID_IUnknown, identity.put_void());
  return identity;
}

}  // namespace

// True means the driver is in drivers_ on return, whether it was added now or earlier. The engine
// must exist, which the host's notifications check before they get here.
bool CRoadRouter::Adopt(LONG id, IUnknown* driver) {
  plat::ComPtr<IUnknown> identity = IdentityOf(driver);
  if (!identity) return false;
  if (drivers_.count(identity.get()) != 0) return true;  // adopted already: advised once only
  DriverFacts facts;
  // The usage is judged before anything is advised or registered, so a refused driver leaves
  // nothing to undo.
  if (!Examine(identity.get(), &facts) || !Wanted(facts.usage)) return false;
  IUnknown* own = GetControllingUnknown();
  // A zero cookie stands for no connection. A driver that accepts one sink or neither is adopted
  // all the same.
  DWORD c1 = 0, c2 = 0;
  if (SUCCEEDED(plat::com_advise(identity.get(), own, IID_IQuorvelFramework_DataDriverSink, &c1)) && c1 != 0)
    driverSinks_.AddSinkCookie(identity.get(), c1);
  if (SUCCEEDED(plat::com_advise(identity.get(), own, IID_IQuorvelFramework_DataDriverSink2, &c2)) && c2 != 0)
    driverSinks_.AddSink2Cookie(identity.get(), c2);
  if (facts.served != nullptr) engine_->state().AddDriver(facts.served);
  AdoptedDriver& d = drivers_[identity.get()];
  // The entry holds a reference, which keeps the raw pointer used as the map key valid for as long
  // as the entry exists.
  d.identity = identity;
  d.served = facts.served;
  d.announcer = id;
  return true;
}

bool CRoadRouter::Drop(IUnknown* identity) {
  auto it = drivers_.find(identity);
  if (it == drivers_.end()) return false;
  // The served object leaves the engine's list while the entry still holds the driver; erasing
  // first would lose the pointer and might release the driver too early.
  if (engine_ && it->second.served != nullptr) engine_->state().RemoveDriver(it->second.served);
  driverSinks_.RemoveObject(identity);  // both sinks unadvised, their references released
  drivers_.erase(it);                   // the component's own reference
  return true;
}

// Takes the first entry anew each time, because Drop erases it and an iterator kept across the
// call would be invalid.
void CRoadRouter::DropAll() {
  while (!drivers_.empty()) Drop(drivers_.begin()->first);
}

void CRoadRouter::SwitchLocalOn() {
  engine_->SetLocalSearch(true);
  engine_->SetRoadClassMode(1);
}

HRESULT CRoadRouter::DataDriverAdded(LONG id, IUnknown* driver) {
  if (!engine_) return E_FAIL;
  // The lambda captures this reference by value, so the driver stays alive until a deferred call
  // has run.
  plat::ComPtr<IUnknown> held(driver);
  auto call = [this, id, held] {
    if (held && Adopt(id, held.get())) SwitchLocalOn();
  };
  // When Defer takes the call, it must not also run here. The host gets S_OK whether or not the
  // driver is adopted.
  if (Defer(call)) return S_OK;
  call();
  return S_OK;
}

// A call with a driver adopts it but only notes that the switch is due; a call with a null driver
// then carries it out. Drivers A and B followed by null therefore switch local search on once,
// after both are in place.
HRESULT CRoadRouter::DataDriverRemoved(LONG id, IUnknown* driver) {
  if (!engine_) return E_FAIL;
  plat::ComPtr<IUnknown> held(driver);
  auto call = [this, id, held] {
    if (held) {
      if (Adopt(id, held.get())) deferredSwitch_ = true;
      return;
    }
    if (deferredSwitch_) SwitchLocalOn();
    // Cleared so that a further null call does not switch again.
    deferredSwitch_ = false;
  };
  if (Defer(call)) return S_OK;
  call();
  return S_OK;
}

HRESULT CRoadRouter::DataDriverChanged(LONG id, IUnknown* driver) {
  if (!engine_) return E_FAIL;
  plat::ComPtr<IUnknown> held(driver);
  auto call = [this, id, held] {
    plat::ComPtr<IUnknown> identity = IdentityOf(held.get());
    if (!identity) return;
    // An unknown driver may have become a wanted one, so it is treated as newly added. A known one
    // is examined again and dropped when its usage is no longer wanted or cannot be read.
    if (drivers_.count(identity.get()) == 0) {
      if (Adopt(id, identity.get())) SwitchLocalOn();
      return;
    }
    DriverFacts facts;
    if (!Examine(identity.get(), &facts) || !Wanted(facts.usage)) Drop(identity.get());
  };
  if (Defer(call)) return S_OK;
  call();
  return S_OK;
}

HRESULT CRoadRouter::DriverClosing(IUnknown* driver) {
  plat::ComPtr<IUnknown> identity = IdentityOf(driver);
  // Checked before deferring, so the caller learns at once that the driver is not an adopted one.
  if (!identity || drivers_.count(identity.get()) == 0) return E_FAIL;
  // The captured reference keeps the pointer valid until then; if the driver has been dropped in
  // the meantime, Drop finds no entry and does nothing.
  if (Defer([this, identity] { Drop(identity.get()); })) return S_OK;
  Drop(identity.get());
  return S_OK;
}

HRESULT CRoadRouter::SourceChanged(LONG, LONG, IUnknown* source) {
#ifndef NDEBUG
  plat::ComPtr<IUnknown> identity = IdentityOf(source);
  // Both sides go through IdentityOf because pointers to different interfaces of one object need
  // not be equal.
  if (identity && identity.get() == IdentityOf(GetControllingUnknown()).get())
    OutputDebugStringA("CRoadRouter:\tEXCLUDED FROM DATA CHANGE\n");
#else
  (void)source;
#endif
  return S_OK;
}

}  // namespace kelvarn
