// CRoadRouter: the routing component. The host creates it by ProgID ("Quorvel.TB2003.Kelvarn"), hands it
// its cookie, settings key and framework; the host and the other components then route through its
// routing interface. It owns the route engine, finds the network, speed table and road edits through
// the host's folder service (or its registry values), adopts the host's road data drivers, saves changed
// road edits when it is disconnected, and reports progress to the host's sink.
//
// Everything runs on the host's thread; nothing is locked. While a calculation runs (the progress sink
// is called from inside it), routing, overlay and status calls answer E_FAIL; lifecycle, data-driver and
// Notify calls are queued and carried out in order when the calculation returns (a queued Disconnect
// also asks the search to stop at its next check).
#pragma once

#include <kelvarn/route_engine.h>
#include <plat/com/unknown.h>
#include <toolkit/host_binding.h>
#include <typelibs/host/framework.h>
#include <typelibs/kelvarn/road_router.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kelvarn {

inline constexpr CLSID CLSID_Kelvarn = {0xE09A771A, 0xEE2A, 0x46C4, {0x81, 0x41, 0x3A, 0x6E, 0xC2, 0x8E, 0x01, 0x32}};
inline constexpr char kKelvarnProgId[] = "Quorvel.TB2003.Kelvarn.1";
inline constexpr char kKelvarnIndependentProgId[] = "Quorvel.TB2003.Kelvarn";

// Usage bits of a data driver ("QVS.DataDriver.DataUsage.Value").
inline constexpr uint32_t kUsageRoads = 0x00000004;
inline constexpr uint32_t kUsageExcluded = 0x04000000;
inline constexpr uint32_t kUsageExcludedOverride = 0x10000000;

class CRoadRouter : public plat::ComObjectRoot,
                    public IQuorvelFramework_ComponentSink,
                    public IQuorvelFramework_RoadRouter,
                    public IQuorvelFramework_DataDriverListSink,
                    public IQuorvelFramework_DataDriverListSink2,
                    public IQuorvelFramework_BusySink,
                    public IQuorvelFramework_DataDriverSink,
                    public IQuorvelFramework_DataDriverSink2,
                    public IQuorvelFramework_SettingsRootSink,
                    public IQuorvelKelvarn_RouteStatus,
                    public IQuorvelFramework_RoadOverlay {
 public:
  QV_COM_MAP_BEGIN(CRoadRouter)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink2, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink3, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_RoadRouter, IQuorvelFramework_RoadRouter)
  QV_COM_ENTRY(IID_IQuorvelFramework_RoadRouter2, IQuorvelFramework_RoadRouter)
  QV_COM_ENTRY(IID_IQuorvelFramework_RoadRouter3, IQuorvelFramework_RoadRouter)
  QV_COM_ENTRY(IID_IQuorvelFramework_RoadRouter4, IQuorvelFramework_RoadRouter)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverListSink, IQuorvelFramework_DataDriverListSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverListSink2, IQuorvelFramework_DataDriverListSink2)
  QV_COM_ENTRY(IID_IQuorvelFramework_BusySink, IQuorvelFramework_BusySink)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverSink, IQuorvelFramework_DataDriverSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverSink2, IQuorvelFramework_DataDriverSink2)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingsRootSink, IQuorvelFramework_SettingsRootSink)
  QV_COM_ENTRY(IID_IQuorvelKelvarn_RouteStatus, IQuorvelKelvarn_RouteStatus)
  QV_COM_MAP_END()
  static constexpr bool kAggregatable = true;

  CRoadRouter();
  ~CRoadRouter();
  HRESULT FinalConstruct();
  void FinalRelease();

  // Test hook: the next FinalConstruct leaves the component without a route engine (it still succeeds).
  static void FailNextEngineCreation();

  // The overlay interface, which QueryInterface does not answer (no reference taken).
  IQuorvelFramework_RoadOverlay* Overlay() { return this; }
  // The engine (null when its creation failed); for tests and benches of the deliverable's own code.
  CRouteEngine* Engine() { return engine_.get(); }
  size_t AdoptedDriverCount() const { return drivers_.size(); }
  bool Calculating() const { return busy_; }

  // ---- IQuorvelFramework_ComponentSink ----
  HRESULT SetCookie(SHORT cookie) override;
  HRESULT Connect(IUnknown* framework) override;
  HRESULT Start() override { return S_OK; }
  HRESULT QueryFlag(SHORT*) override { return S_OK; }
  HRESULT Disconnect() override;
  HRESULT Stop() override { return S_OK; }
  HRESULT ComponentAdded(SHORT cookie) override;
  HRESULT ComponentRemoved(SHORT cookie) override;
  HRESULT Idle() override { return S_OK; }
  HRESULT Notify(LONG id, void* data) override;

  // ---- IQuorvelFramework_SettingsRootSink ----
  HRESULT SetRegistryKey(BSTR key) override;
  HRESULT SetProfilePaths(BSTR, BSTR, LONG) override { return S_OK; }
  HRESULT SetSettingsPath(BSTR) override { return S_OK; }
  HRESULT Placeholder6(LONG, LONG, LONG) override { return S_OK; }

  // ---- IQuorvelFramework_BusySink ----
  HRESULT BusyBegin(LONG) override { return S_OK; }
  HRESULT BusyEnd(LONG) override { return S_OK; }

  // ---- Data drivers ----
  HRESULT DataDriverAdded(LONG id, IUnknown* driver) override;
  // Announces a driver with the deferred switch; null makes the deferred switch.
  HRESULT DataDriverRemoved(LONG id, IUnknown* driver) override;
  HRESULT DataDriverChanged(LONG id, IUnknown* driver) override;
  HRESULT DriverClosing(IUnknown* driver) override;
  HRESULT DataChanged(IUnknown*, void*) override { return S_OK; }
  HRESULT DataChanged2(IUnknown*, void*) override { return S_OK; }
  HRESULT SourceChanged(LONG a, LONG b, IUnknown* source) override;

  // ---- IQuorvelKelvarn_RouteStatus ----
  HRESULT GetRouteStatus(LONG* status) override;
  HRESULT GetNetworkOpen(VARIANT_BOOL* open) override;
  HRESULT GetLegSearch(LONG leg, LONG* search) override;
  HRESULT GetNetworkDamage(BSTR* text) override;

  // ---- IQuorvelFramework_RoadRouter (router_interface.cpp) ----
  HRESULT SetLocalSearch(VARIANT_BOOL on) override;
  HRESULT GetLocalSearch(VARIANT_BOOL* on) override;
  HRESULT SetRetrievalParameter(SHORT value) override;
  HRESULT GetRetrievalParameter(SHORT* value) override;
  HRESULT SetLinkLimit(LONG metres) override;
  HRESULT GetLinkLimit(LONG* metres) override;
  HRESULT SetRoadClassMode(LONG mode) override;
  HRESULT GetRoadClassMode(LONG* mode) override;
  HRESULT SetRoadClassFeatures(LONG roadClass, LONG* codes, LONG count) override;
  HRESULT GetFeatureRoadClass(LONG code, LONG* roadClass, LONG* second) override;
  HRESULT SetSearchLimitB(LONG value) override;
  HRESULT GetSearchLimitB(LONG* value) override;
  HRESULT SetSearchLimitB2(LONG value) override;
  HRESULT GetSearchLimitB2(LONG* value) override;
  HRESULT SetConnectivitySearch(VARIANT_BOOL on) override;
  HRESULT GetConnectivitySearch(VARIANT_BOOL* on) override;
  HRESULT OpenNetwork(BSTR folder) override;
  HRESULT GetNetworkInfo(BSTR* folder) override;
  HRESULT SetSnapLimit(LONG metres) override;
  HRESULT GetSnapLimit(LONG* metres) override;
  HRESULT SetCacheOption(VARIANT_BOOL on) override;
  HRESULT GetCacheOption(VARIANT_BOOL* on) override;
  HRESULT SetCacheOption2(VARIANT_BOOL on, LONG value) override;
  HRESULT GetCacheOption2(VARIANT_BOOL* on, LONG* value) override;
  HRESULT SetNetworkFlag(VARIANT_BOOL on) override;
  HRESULT GetNetworkFlag(VARIANT_BOOL* on) override;
  HRESULT SetSnapLimit2(LONG rings) override;
  HRESULT GetSnapLimit2(LONG* rings) override;
  HRESULT SetSearchLimitA(LONG value) override;
  HRESULT GetSearchLimitA(LONG* value) override;
  HRESULT SetSearchLimitA2(LONG value) override;
  HRESULT GetSearchLimitA2(LONG* value) override;
  HRESULT SetSearchLimitA3(LONG value) override;
  HRESULT GetSearchLimitA3(LONG* value) override;
  HRESULT FindNearestNode(LONG x, LONG y, LONG radius, LONG minimum, geoPoint* node, LONG* distance, LONG* id1,
                          LONG* id2) override;
  HRESULT AddStop(LONG x, LONG y, VARIANT_BOOL passThrough) override;
  HRESULT RemoveStop(LONG index) override;
  HRESULT ClearStops() override;
  HRESULT GetStopCount(LONG* count) override;
  HRESULT GetStop(LONG index, geoPoint* point, VARIANT_BOOL* passThrough) override;
  HRESULT SetStopFlag(LONG index, VARIANT_BOOL passThrough) override;
  HRESULT GetStopFlag(LONG index, VARIANT_BOOL* passThrough) override;
  HRESULT CalculateRoute(LONG mode, VARIANT_BOOL* ok) override;
  HRESULT GetRouteStopCount(LONG* count) override;
  HRESULT GetRouteStop(LONG index, geoPoint* point) override;
  HRESULT GetStepCount(LONG* count) override;
  HRESULT GetStepName(LONG step, BSTR* name) override;
  HRESULT GetStepHeading(LONG step, LONG* heading) override;
  HRESULT GetStepTime(LONG step, LONG* seconds) override;
  HRESULT GetStepRoadType(LONG step, LONG* roadClass, LONG* roadKind) override;
  HRESULT GetStepPoint(LONG step, geoPoint* point) override;
  HRESULT GetStepDistance(LONG step, LONG unit, double* distance) override;
  HRESULT GetStepAttribute(LONG step, LONG* value) override;
  HRESULT GetStepAttribute2(LONG step, LONG* value) override;
  HRESULT GetStepAttribute3(LONG step, LONG* seconds) override;
  HRESULT GetStepDistance2(LONG step, LONG unit, double* distance) override;
  HRESULT GetStepShapeStart(LONG step, LONG* index) override;
  HRESULT GetStepShapeEnd(LONG step, LONG* index) override;
  HRESULT GetStepReference(LONG step, LONG* leg) override;
  HRESULT GetStep(LONG step, LONG unit, RouteStepInfo* info) override;
  HRESULT GetRouteTime(LONG* seconds) override;
  HRESULT GetRouteDistance(LONG unit, double* distance) override;
  HRESULT GetShapePointCount(LONG* count) override;
  HRESULT GetShapePoint(LONG index, geoPoint* point) override;
  HRESULT HasStepReference(LONG step, VARIANT_BOOL* has) override;
  HRESULT SetSearchOption(LONG value) override;
  HRESULT GetSearchOption(LONG* value) override;
  HRESULT SetSearchFlag(VARIANT_BOOL on) override;
  HRESULT GetSearchFlag(VARIANT_BOOL* on) override;
  HRESULT SetSearchFlag2(VARIANT_BOOL on) override;
  HRESULT GetSearchFlag2(VARIANT_BOOL* on) override;
  HRESULT SetSearchFlag3(VARIANT_BOOL on) override;
  HRESULT GetSearchFlag3(VARIANT_BOOL* on) override;
  HRESULT SetSearchFlag4(VARIANT_BOOL on) override;
  HRESULT GetSearchFlag4(VARIANT_BOOL* on) override;
  HRESULT LoadSpeedTable(BSTR path) override;
  HRESULT ResetSpeedTable() override;
  HRESULT SetRoadTypeSpeeds(LONG roadClass, LONG roadKind, LONG speed) override;
  HRESULT GetRoadTypeSpeeds(LONG roadClass, LONG roadKind, SHORT* speed) override;
  HRESULT SetRoadTypePreference(LONG roadClass, LONG roadKind, LONG preference) override;
  HRESULT GetRoadTypePreference(LONG roadClass, LONG roadKind, LONG* preference) override;
  HRESULT SetProgressSink(IUnknown* sink) override;
  HRESULT ClearProgressSink() override;
  HRESULT AddRoadEdit(RoadEdit* edit) override;
  HRESULT RemoveRoadEdit(LONG id) override;
  HRESULT ClearRoadEdits() override;
  HRESULT GetRoadEditCount(LONG* count) override;
  HRESULT GetRoadEdit(LONG index, RoadEdit* edit) override;
  HRESULT FindRoadEdit(RoadEdit* edit, LONG* index) override;
  HRESULT UpdateRoadEdit(RoadEdit* edit) override;
  HRESULT GetLegEnds(LONG leg, geoPoint* first, geoPoint* second) override;
  HRESULT SetRoadFilter(LONG filter, LONG* old) override;
  HRESULT GetRoadFilter(LONG* filter) override;
  HRESULT SetFeatureRoadClass(LONG code, LONG roadClass) override;
  HRESULT RemoveFeatureRoadClass(LONG code) override;
  HRESULT GetRoadClassFeatureCount(LONG roadClass, LONG* count) override;
  HRESULT GetRoadClassFeatures(LONG roadClass, LONG* codes, LONG max) override;
  HRESULT ClearRoadClassFeatures(LONG roadClass) override;
  HRESULT ApplyRoadClassSet(LONG roadClass) override;
  HRESULT SetOverlayPath(LONG x1, LONG y1, LONG x2, LONG y2) override;
  HRESULT ClearOverlayPath() override;
  HRESULT SetLongLegOption(VARIANT_BOOL on) override;
  HRESULT GetLongLegOption(VARIANT_BOOL* on) override;

  // ---- IQuorvelFramework_RoadOverlay (overlay_face.cpp) ----
  HRESULT LoadArea(geoRect* rect) override;
  HRESULT AddPolyline(ULONG* pairs, LONG count, ULONG* id) override;
  HRESULT AddPoint(ULONG* pair, ULONG* id) override;
  HRESULT Remove(ULONG id) override;
  HRESULT Clear() override;
  HRESULT UpdateAll(ULONG* pair) override;
  HRESULT Update(ULONG id, ULONG* pair) override;
  HRESULT GetPointCount(ULONG id, LONG* count) override;
  HRESULT GetPoints(ULONG id, ULONG* pairs) override;

 private:
  struct AdoptedDriver {
    plat::ComPtr<IUnknown> identity;
    QuorvelDataDriverProtocol* served = nullptr;  // in the engine's driver list
    LONG announcer = 0;                          // the id it was announced with
  };
  // The engine exists and no calculation runs.
  bool Ready() const { return engine_ != nullptr && !busy_; }
  // While a calculation runs: queue the call (true); else false and the caller goes on.
  bool Defer(std::function<void()> call);
  void RunDeferred();

  // Host binding (host_binding.cpp).
  void DoConnect(IUnknown* framework);
  void DoDisconnect();
  void SetUpRoutingData();
  // A folder token through the host's folder service; requireResolved: only 0x00040009 counts.
  bool ResolveFolderToken(const char* token, bool requireResolved, std::string* folder);
  // A registry value under HKEY_LOCAL_MACHINE\<settings key>, resolved by the framework's Folders.
  bool ResolveRegistryFolder(const char* valueName, std::string* folder);
  void OpenNetworkFolder(const std::string& folder);
  void LoadSpeedTableOf(const std::string& folder);
  // After a calculation: the road types of the route's steps that the loaded speed table has no row for
  // and whose speed the host has not set (each once per load), on the diagnostics stream. (Network damage goes back through the status
  // interface, GetNetworkDamage.)
  void SayCalculationProblems();
  // The store's damage with its file's path as the file layer maps it ("/" separators).
  std::string ShownNetworkDamage() const;
  void DoNotify(LONG id, const std::u16string& keyPath);

  // Data drivers (data_drivers.cpp). Adopt answers whether the driver is (now or already) adopted.
  bool Adopt(LONG id, IUnknown* driver);
  bool Drop(IUnknown* identity);
  void DropAll();
  void SwitchLocalOn();

  // Road edits, the component half (road_edits_file.cpp).
  bool FindEditsFolder(std::string* folder);
  void EnsureEditsLoaded();
  void SaveEditsIfChanged();

  static int32_t ProgressCallback(void* context, int32_t percent, bool* stop);

  std::unique_ptr<CRouteEngine> engine_;
  plat::ComPtr<IUnknown> framework_;
  SHORT cookie_ = -1;
  std::string settingsKey_;
  std::string speedTableShown_;  // the speed table loaded last, as the diagnostics name it
  std::set<uint32_t> missingRowsSaid_;  // road types named as having no row since that load
  bool deferredSwitch_ = false;
  bool editsClearedAsLoad_ = false;
  bool editsFileUnreadable_ = false;
  plat::ComPtr<IQuorvelFramework_RouteProgressSink> progressSink_;
  toolkit::CHostSinkSet listSinks_{IID_IQuorvelFramework_DataDriverListSink};
  toolkit::CHostSinkSet listSinks2_{IID_IQuorvelFramework_DataDriverListSink2};
  toolkit::CHostSinkSet busySinks_{IID_IQuorvelFramework_BusySink};
  toolkit::CObjectSinkRegistry driverSinks_;
  std::map<IUnknown*, AdoptedDriver> drivers_;
  std::map<ULONG, LONG> overlayCounts_;
  bool busy_ = false;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace kelvarn
