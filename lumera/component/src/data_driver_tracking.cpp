// CLumeraComponent: tracking the host's point-of-interest data drivers, whose data connections the
// Radar's region query searches.
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>
#include <plat/com/connpoint.h>
#include <qvparam/qvparam.h>

#include <algorithm>

namespace lumera {

namespace {

constexpr char kUsageParameter[] = "QVS.DataDriver.DataUsage.Value";
constexpr char kConnectionParameter[] = "QVS.DataDriver.Connection";
constexpr uint32_t kUsageMapOnly = 0x04000000u;
constexpr uint32_t kUsageOwnResults = 0x10000000u;
constexpr uint32_t kUsagePointsOfInterest = 0x40000000u;
constexpr size_t kMaxDriverName = 1023;

struct DriverFacts {
  uint32_t usage = 0;
  // Borrowed from the parameter set without taking a reference; stays null when the driver names
  // no connection.
  WDLRegionSource* connection = nullptr;
};

// The usage and data connection from the driver's parameter set; false without the driver interface,
// a set or a usage value.
bool Examine(IUnknown* driver, DriverFacts* facts) {
  plat::ComPtr<IQuorvelFramework_DataDriver> dd;
  if (FAILED(driver->QueryInterface(IID_IQuorvelFramework_DataDriver, dd.put_void())) || !dd) return false;
  ParameterSet* set = nullptr;
  if (FAILED(dd->GetParameterSet(&set)) || set == nullptr) return false;
  intptr_t usage = 0;
  // The usage value is required, while the connection below is optional: a driver without one can
  // still be tracked.
  if (!paramGet(set, kUsageParameter, &usage)) return false;
  facts->usage = static_cast<uint32_t>(usage);
  intptr_t connection = 0;
  if (paramGet(set, kConnectionParameter, &connection)) facts->connection = paramPtr<WDLRegionSource>(connection);
  return true;
}

// The points-of-interest bit is required, and the map-only bit rules a driver out unless the
// own-results bit is set too. So 0x40000000 is tracked, 0x44000000 is not, and 0x54000000 is.
bool Tracked(uint32_t usage) {
  if ((usage & kUsageMapOnly) != 0 && (usage & kUsageOwnResults) == 0) return false;
  return (usage & kUsagePointsOfInterest) != 0;
}

// COM promises the same IUnknown pointer for an object whichever interface it is asked through, so
// the tracking list can compare plain pointers. A null argument gives an empty pointer.
plat::ComPtr<IUnknown> IdentityOf(IUnknown* p) {
  plat::ComPtr<IUnknown> identity;
  if (p != nullptr) p->QueryInterface(IID_IUnknown, identity.put_void());
  return identity;
}

}  // namespace

bool CLumeraComponent::tracksDriver(IUnknown* driver) const {
  plat::ComPtr<IUnknown> identity = IdentityOf(driver);
  return identity && std::find(m_trackedDrivers.begin(), m_trackedDrivers.end(), identity.get()) != m_trackedDrivers.end();
}

// Expects the pointer from IdentityOf, since the list is searched by address. Returns true when
// the driver is tracked on return, including when it already was, and false when its usage does
// not qualify.
bool CLumeraComponent::TrackDriver(IUnknown* identity) {
  // Tested before any advise: a driver announced twice is advised and tracked once.
  if (std::find(m_trackedDrivers.begin(), m_trackedDrivers.end(), identity) != m_trackedDrivers.end()) return true;
  DriverFacts facts;
  if (!Examine(identity, &facts) || !Tracked(facts.usage)) return false;
  DWORD cookie = 0, cookie2 = 0;
  // The two advises are independent, and neither is required: a driver that refuses one or both is
  // still tracked, and only a cookie that was really given is stored for the later unadvise.
  if (SUCCEEDED(plat::com_advise(identity, OwnUnknown(), IID_IQuorvelFramework_DataDriverSink, &cookie)) && cookie != 0)
    m_driverSinks.AddSinkCookie(identity, cookie);
  if (SUCCEEDED(plat::com_advise(identity, OwnUnknown(), IID_IQuorvelFramework_DataDriverSink2, &cookie2)) && cookie2 != 0)
    m_driverSinks.AddSink2Cookie(identity, cookie2);
  // Stays empty when the driver gives no name; the entry is added all the same, to keep the three
  // lists equally long.
  std::string name;
  plat::ComPtr<IQuorvelFramework_DataDriver> dd;
  if (SUCCEEDED(identity->QueryInterface(IID_IQuorvelFramework_DataDriver, dd.put_void())) && dd) {
    BSTR text = nullptr;
    if (SUCCEEDED(dd->GetName(&text)) && text != nullptr) name = plat::bstr_to_cp1252(text);
    SysFreeString(text);
  }
  if (name.size() > kMaxDriverName) name.resize(kMaxDriverName);
  // The list stores raw pointers, so this reference keeps the driver alive until DropDriver
  // releases it. The three push_back calls belong together: one index must mean the same driver in
  // all three lists.
  identity->AddRef();
  m_trackedDrivers.push_back(identity);
  m_dataConnections.push_back(facts.connection);
  m_trackedDriverNames.push_back(std::move(name));
  return true;
}

// Undoes TrackDriver and returns false, changing nothing, for a driver that is not in the list. A
// second notice about the same driver therefore does no harm.
bool CLumeraComponent::DropDriver(IUnknown* identity) {
  auto it = std::find(m_trackedDrivers.begin(), m_trackedDrivers.end(), identity);
  if (it == m_trackedDrivers.end()) return false;
  // The index is taken before the erase, which invalidates the iterator, and then finds the
  // matching entries in the other two lists.
  size_t i = static_cast<size_t>(it - m_trackedDrivers.begin());
  m_trackedDrivers.erase(it);
  m_dataConnections.erase(m_dataConnections.begin() + static_cast<ptrdiff_t>(i));
  m_trackedDriverNames.erase(m_trackedDriverNames.begin() + static_cast<ptrdiff_t>(i));
  m_driverSinks.RemoveObject(identity);  // both sinks unadvised, their references released
  // Released last, so the list's reference still holds the object while its sinks are being
  // unadvised.
  identity->Release();
  return true;
}

void CLumeraComponent::DropAllDrivers() {
  while (!m_trackedDrivers.empty()) DropDriver(m_trackedDrivers.front());
}

// Drivers without a connection are skipped, so positions in the output do not match the tracking
// lists: connections A, null, B come out as A, B.
void CLumeraComponent::DataConnections(CArray<WDLRegionSource*, WDLRegionSource*>& out) const {
  out.RemoveAll();
  for (WDLRegionSource* connection : m_dataConnections)
    if (connection != nullptr) out.Add(connection);
}

// TrackDriver's answer is not passed on: a null or unsuitable driver is ignored, and the host
// still gets S_OK.
HRESULT CLumeraComponent::DataDriverAdded(LONG, IUnknown* driver) {
  return plat::com_guard([&] {
    if (plat::ComPtr<IUnknown> identity = IdentityOf(driver)) TrackDriver(identity.get());
    return S_OK;
  });
}

HRESULT CLumeraComponent::DataDriverRemoved(LONG, IUnknown* driver) {
  return plat::com_guard([&] {
    if (plat::ComPtr<IUnknown> identity = IdentityOf(driver)) DropDriver(identity.get());
    return S_OK;
  });
}

// Usage can change while a driver is loaded, so it is examined afresh and compared with the list:
// one that now qualifies is added, and one that no longer does is dropped.
HRESULT CLumeraComponent::DataDriverChanged(LONG, IUnknown* driver) {
  return plat::com_guard([&] {
    // This local reference keeps the driver alive to the end of the call, even after DropDriver
    // has released the list's own.
    plat::ComPtr<IUnknown> identity = IdentityOf(driver);
    if (!identity) return S_OK;
    DriverFacts facts;
    bool wanted = Examine(identity.get(), &facts) && Tracked(facts.usage);
    bool tracked = std::find(m_trackedDrivers.begin(), m_trackedDrivers.end(), identity.get()) != m_trackedDrivers.end();
    if (wanted && !tracked) TrackDriver(identity.get());
    if (!wanted && tracked) DropDriver(identity.get());
    return S_OK;
  });
}

// Does the same as a removal notice; whichever of the two arrives first drops the driver, and the
// other finds nothing to do.
HRESULT CLumeraComponent::DriverClosing(IUnknown* driver) {
  return plat::com_guard([&] {
    if (plat::ComPtr<IUnknown> identity = IdentityOf(driver)) DropDriver(identity.get());
    return S_OK;
  });
}

// Only the arguments are checked; the tracking lists do not depend on data changes.
HRESULT CLumeraComponent::DataChanged(IUnknown* driver, void* info) {
  return driver == nullptr || info == nullptr ? E_POINTER : S_OK;
}

HRESULT CLumeraComponent::DataChanged2(IUnknown* driver, void* info) {
  return driver == nullptr || info == nullptr ? E_POINTER : S_OK;
}

}  // namespace lumera
