// "Quorvel.Host.Data.1": the host's data component. It serves the host's road data and its
// point-of-interest tables to the other components through data-driver wrappers and announces its
// drivers on its connection points (IQuorvelFramework_DataDriverListSink and ...Sink2).
//
// The data folder is the settings path the host hands over (SetSettingsPath, qvhost --data). At Start it
// loads DIR/network/roads/HostRoads.qrd into a fake road driver, wraps it with usage 0x00000004 and fires
// DataDriverAdded(its cookie, wrapper); at ComponentAdded it fires it again for the newcomer. A file
// that cannot be read leaves no road driver and LoadError() says why.
//
// Point-of-interest drivers (AddPoiDriver, before Start): each a wrapper of usage 0x40000000 whose
// parameter set holds "QVS.DataDriver.Connection", a WDLRegionSource* (paramFromPtr) answering region
// queries over the driver's table. Start announces them after the road driver, in the order added.
// When none was added and DIR/reference holds spatial locator files, Start serves one driver over them
// instead ("Points of interest (reference)", a SpatialPoiSource).
//
// Disconnect closes every driver (DriverClosing from the wrapper to its sinks); the host never fires
// DataDriverListSink slot 4 to say that a driver leaves.
//
// Test controls: the usage of the next driver, announcing the driver with DataDriverListSink slot 4 and
// then slot 4 with null, changing the usage and firing DataDriverListSink2 slot 3, closing the driver.
#pragma once

#include <host/datadrivers/data_driver_wrapper.h>
#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <roaddata/fake_road_driver.h>
#include <typelibs/host/framework.h>

#include <host/datadrivers/poi_table.h>

#include <memory>
#include <string>
#include <vector>

namespace host {

inline constexpr CLSID CLSID_HostData = {0x5B2E90C4, 0x7A1D, 0x4C83, {0x9E, 0x26, 0xD1, 0x47, 0x0B, 0x8F, 0x3A, 0x65}};
inline constexpr char kHostDataProgId[] = "Quorvel.Host.Data.1";
inline constexpr uint32_t kPoiDriverUsage = 0x40000000u;
inline constexpr char kDataConnectionParameter[] = "QVS.DataDriver.Connection";

class HostDataComponent : public plat::ComObjectRoot,
                          public IQuorvelFramework_ComponentSink,
                          public IQuorvelFramework_SettingsRootSink,
                          public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(HostDataComponent)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingsRootSink, IQuorvelFramework_SettingsRootSink)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()

  HostDataComponent();
  ~HostDataComponent();
  void FinalRelease();
  HRESULT QueryInterfaceOverride(REFIID iid, void** out);
  // The component behind a host component's pointer (null for another object); borrowed.
  static HostDataComponent* From(IUnknown* component);

  HRESULT SetCookie(SHORT cookie) override;
  HRESULT Connect(IUnknown*) override { return S_OK; }
  HRESULT Start() override;
  HRESULT QueryFlag(SHORT*) override { return S_OK; }
  HRESULT Disconnect() override;
  HRESULT Stop() override { return S_OK; }
  HRESULT ComponentAdded(SHORT cookie) override;
  HRESULT ComponentRemoved(SHORT) override { return S_OK; }
  HRESULT Idle() override { return S_OK; }
  HRESULT Notify(LONG, void*) override { return S_OK; }

  HRESULT SetRegistryKey(BSTR) override { return S_OK; }
  HRESULT SetProfilePaths(BSTR, BSTR, LONG) override { return S_OK; }
  HRESULT SetSettingsPath(BSTR path) override;
  HRESULT Placeholder6(LONG, LONG, LONG) override { return S_OK; }

  // ---- The host's side ----
  void SetDataFolder(const std::string& dir) { dir_ = dir; }
  const std::string& LoadError() const { return error_; }
  // The usage the road driver is wrapped with (0x00000004 unless told otherwise before Start).
  void SetRoadUsage(uint32_t usage) { usage_ = usage; }
  // Serves the given driver instead of the roads file (tests; not owned), from the next Start.
  void ServeDriver(QuorvelDataDriverProtocol* driver) { external_ = driver; }
  QuorvelFrameworkDataDriver* Wrapper() const { return wrapper_; }
  IUnknown* WrapperUnknown() const;
  // DataDriverListSink slot 4 with the driver, then slot 4 with null.
  void AnnounceDeferred();
  // The wrapper's usage changes; DataDriverListSink2 slot 3 tells the components.
  void ChangeUsage(uint32_t usage);
  // The driver closes (DriverClosing to its sinks) and is released.
  void CloseDriver();
  size_t ListSinkCount() const { return list_.sink_count(); }

  // A point-of-interest driver over `records`, served from the next Start.
  void AddPoiDriver(const std::string& name, std::vector<PoiRecord> records);
  // A point-of-interest driver over any data connection of the host, served from the next Start.
  void AddPoiSource(const std::string& name, std::unique_ptr<HostRegionSource> source);
  size_t PoiDriverCount() const { return pois_.size(); }
  // The wrapper of the i-th point-of-interest driver (null before Start and after Disconnect).
  QuorvelFrameworkDataDriver* PoiWrapper(size_t i) const { return i < pois_.size() ? pois_[i].wrapper : nullptr; }
  IUnknown* PoiWrapperUnknown(size_t i) const;
  const std::string& PoiName(size_t i) const { return pois_[i].name; }
  HostRegionSource* PoiSource(size_t i) const { return pois_[i].source.get(); }

 private:
  void FireAdded();
  void StartPoiDrivers();
  void ClosePoiDrivers();

  struct PoiDriver {
    std::string name;
    std::unique_ptr<HostRegionSource> source;
    plat::ComObject<QuorvelFrameworkDataDriver>* wrapper = nullptr;  // one reference while served
  };

  SHORT cookie_ = -1;
  std::string dir_;
  std::string error_;
  uint32_t usage_ = 0x00000004;
  std::unique_ptr<roaddata::FakeRoadDriver> roads_;
  QuorvelDataDriverProtocol* external_ = nullptr;
  plat::ComObject<QuorvelFrameworkDataDriver>* wrapper_ = nullptr;  // one reference
  std::vector<PoiDriver> pois_;
  plat::ConnectionPoint list_{this, IID_IQuorvelFramework_DataDriverListSink};
  plat::ConnectionPoint list2_{this, IID_IQuorvelFramework_DataDriverListSink2};
};

// Registers "Quorvel.Host.Data.1" and the data-driver wrapper class in process (once per process).
void RegisterHostDataClasses();

}  // namespace host
