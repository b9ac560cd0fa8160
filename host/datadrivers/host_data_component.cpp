/*
 * Brings the host's own data drivers to life and announces them to the advised sinks. Start builds
 * a wrapper for the road driver, either one supplied from outside or one loaded from the data
 * folder, and one for each point-of-interest source, then fires DataDriverAdded for all.
 * Disconnect closes both kinds, after which Start can run again. The wrappers hold only addresses
 * of drivers and sources, so each must be detached before what it names is destroyed.
 */
#include <host/datadrivers/host_data_component.h>
#include <host/datadrivers/spatial_poi_source.h>

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>

#include <mutex>

namespace host {

namespace {
// Answered by HostDataComponent::QueryInterfaceOverride with the object itself (in-process use only).
constexpr char kSpatialPoiName[] = "Points of interest (reference)";
constexpr IID kHostDataSelf = {0x9D3C2A71, 0x44B0, 0x4E1F, {0x8A, 0x5D, 0x60, 0x2C, 0x91, 0xB7, 0x3E, 0x08}};
}  // namespace

HostDataComponent::HostDataComponent() = default;
HostDataComponent::~HostDataComponent() = default;

void HostDataComponent::FinalRelease() {
  list_.UnadviseAll();
  list2_.UnadviseAll();
  ClosePoiDrivers();
  // The road wrapper is detached directly and not through Close, so its sinks get no DriverClosing
  // here. This runs while roads_ still exists.
  if (wrapper_ != nullptr) {
    wrapper_->SetDriver(nullptr);
    wrapper_->Release();
    wrapper_ = nullptr;
  }
}

HRESULT HostDataComponent::QueryInterfaceOverride(REFIID iid, void** out) {
  if (!IsEqualGUID(iid, kHostDataSelf)) return S_FALSE;
  // A pointer handed out by QueryInterface must carry a reference; From gives this one back at
  // once.
  GetControllingUnknown()->AddRef();
  *out = this;
  return S_OK;
}

// Returns null for a null component and for one of another class, which does not know the private
// IID.
HostDataComponent* HostDataComponent::From(IUnknown* component) {
  void* p = nullptr;
  if (component == nullptr || FAILED(component->QueryInterface(kHostDataSelf, &p)) || p == nullptr) return nullptr;
  auto* self = static_cast<HostDataComponent*>(p);
  self->GetControllingUnknown()->Release();  // borrowed: the caller's holder keeps it alive
  return self;
}

IUnknown* HostDataComponent::WrapperUnknown() const {
  // The cast names one base because the object can be seen as IUnknown through more than one.
  return wrapper_ == nullptr ? nullptr : static_cast<IQuorvelFramework_DataDriver*>(wrapper_);
}

HRESULT HostDataComponent::SetCookie(SHORT cookie) {
  cookie_ = cookie;
  return S_OK;
}

HRESULT HostDataComponent::SetSettingsPath(BSTR path) {
  dir_ = plat::bstr_to_cp1252(path);
  return S_OK;
}

HRESULT HostDataComponent::Start() {
  // Start does nothing while any wrapper is alive, so a second call neither reloads the roads nor
  // announces again.
  if (wrapper_ != nullptr) return S_OK;
  for (const PoiDriver& d : pois_)
    if (d.wrapper != nullptr) return S_OK;
  // A driver supplied from outside takes precedence, and the road file is then not read.
  QuorvelDataDriverProtocol* served = external_;
  if (served == nullptr) {
    auto roads = std::make_unique<roaddata::FakeRoadDriver>();
    std::string file = dir_ + "/network/roads/HostRoads.qrd";
    error_.clear();
    // roads_ is replaced only by a driver that loaded. On failure error_ always has a text, and
    // Start goes on with the points of interest.
    if (roads->Load(file, &error_)) {
      roads_ = std::move(roads);
      served = roads_.get();
    } else if (error_.empty()) {
      error_ = file + ": cannot be read";
    }
  }
  if (served != nullptr) {
    if (FAILED(plat::CreateObject(&wrapper_))) {
      wrapper_ = nullptr;
    } else {
      // The host's usage goes in first, because SetDriver may replace it with the driver's own
      // answer.
      wrapper_->SetUsage(usage_);
      wrapper_->SetDriver(served);
    }
  }
  // The reference source is added only when there is no other. Entries stay in pois_ after a
  // disconnect, so a new Start finds the list filled and does not add it twice.
  if (pois_.empty() && !dir_.empty() && HasSpatialLocatorFiles(dir_ + "/reference"))
    AddPoiSource(kSpatialPoiName, std::make_unique<SpatialPoiSource>(dir_ + "/reference", dir_ + "/reference"));
  StartPoiDrivers();
  FireAdded();
  return S_OK;
}

void HostDataComponent::AddPoiDriver(const std::string& name, std::vector<PoiRecord> records) {
  AddPoiSource(name, std::make_unique<PoiTableSource>(std::move(records)));
}

void HostDataComponent::AddPoiSource(const std::string& name, std::unique_ptr<HostRegionSource> source) {
  PoiDriver d;
  d.name = name;
  d.source = std::move(source);
  pois_.push_back(std::move(d));
}

IUnknown* HostDataComponent::PoiWrapperUnknown(size_t i) const {
  QuorvelFrameworkDataDriver* w = PoiWrapper(i);
  return w == nullptr ? nullptr : static_cast<IQuorvelFramework_DataDriver*>(w);
}

void HostDataComponent::StartPoiDrivers() {
  for (PoiDriver& d : pois_) {
    // Entries that already have a wrapper are passed over, and one whose wrapper cannot be created
    // does not stop the rest.
    if (d.wrapper != nullptr || FAILED(plat::CreateObject(&d.wrapper))) continue;
    d.wrapper->SetUsage(kPoiDriverUsage);
    ParameterSet* set = nullptr;
    d.wrapper->GetParameterSet(&set);
    // The address loses its type in the parameter set, so it is first cast to the exact base a
    // reader will cast it back to. These wrappers get no SetDriver; the connection is all they
    // offer.
    set->Set(kDataConnectionParameter, paramFromPtr(static_cast<WDLRegionSource*>(d.source.get())));
  }
}

void HostDataComponent::ClosePoiDrivers() {
  for (PoiDriver& d : pois_) {
    if (d.wrapper == nullptr) continue;
    plat::ComObject<QuorvelFrameworkDataDriver>* w = d.wrapper;
    // The entry is cleared before Close calls out to sinks, so a sink that comes back into this
    // component finds the wrapper already gone.
    d.wrapper = nullptr;
    w->Close();
    // The connection goes with the table; a wrapper kept by someone names it no more.
    ParameterSet* set = nullptr;
    w->GetParameterSet(&set);
    set->Remove(kDataConnectionParameter);
    w->Release();
  }
}

void HostDataComponent::FireAdded() {
  // The list is gathered before the first sink is called, so a sink that changes pois_ does not
  // upset the loop.
  std::vector<IUnknown*> drivers;
  if (IUnknown* w = WrapperUnknown()) drivers.push_back(w);
  for (size_t i = 0; i < pois_.size(); ++i)
    if (IUnknown* w = PoiWrapperUnknown(i)) drivers.push_back(w);
  for (IUnknown* w : drivers)
    list_.fire<IQuorvelFramework_DataDriverListSink>(
        [&](IQuorvelFramework_DataDriverListSink* s) { return s->DataDriverAdded(cookie_, w); });
}

HRESULT HostDataComponent::ComponentAdded(SHORT) {
  // Every driver is announced again to every sink, including those that know it, so sinks must
  // cope with repeats.
  FireAdded();
  return S_OK;
}

void HostDataComponent::AnnounceDeferred() {
  // Two rounds are fired: one with the road wrapper, which is null if there is none, and one with
  // null in any case.
  IUnknown* w = WrapperUnknown();
  list_.fire<IQuorvelFramework_DataDriverListSink>(
      [&](IQuorvelFramework_DataDriverListSink* s) { return s->DataDriverRemoved(cookie_, w); });
  list_.fire<IQuorvelFramework_DataDriverListSink>(
      [&](IQuorvelFramework_DataDriverListSink* s) { return s->DataDriverRemoved(cookie_, nullptr); });
}

void HostDataComponent::ChangeUsage(uint32_t usage) {
  // Stored even without a wrapper, so that the next Start applies it.
  usage_ = usage;
  if (wrapper_ == nullptr) return;
  wrapper_->SetUsage(usage);
  IUnknown* w = WrapperUnknown();
  list2_.fire<IQuorvelFramework_DataDriverListSink2>(
      [&](IQuorvelFramework_DataDriverListSink2* s) { return s->DataDriverChanged(cookie_, w); });
}

void HostDataComponent::CloseDriver() {
  if (wrapper_ == nullptr) return;
  plat::ComObject<QuorvelFrameworkDataDriver>* w = wrapper_;
  wrapper_ = nullptr;
  w->Close();
  w->Release();
  // The road driver goes last, after Close has detached it; a wrapper that someone still holds
  // then no longer points to it.
  roads_.reset();
}

HRESULT HostDataComponent::Disconnect() {
  CloseDriver();
  ClosePoiDrivers();
  return S_OK;
}

void RegisterHostDataClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto add = [](REFCLSID clsid, const char* prog_id, const char* independent, plat::ComCreator create) {
      plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
      // A class whose factory cannot be created is skipped silently, and call_once does not try
      // again.
      if (FAILED(plat::CreateObject(&factory))) return;
      factory->set_creator(create);
      DWORD cookie = 0;
      plat::register_inproc_class(clsid, prog_id, independent, factory, &cookie);
      factory->Release();
    };
    add(CLSID_HostData, kHostDataProgId, "Quorvel.Host.Data", &plat::CreateInstance<HostDataComponent>);
    add(CLSID_QuorvelFrameworkDataDriver, "", "", &plat::CreateInstance<QuorvelFrameworkDataDriver>);
  });
}

}  // namespace host
