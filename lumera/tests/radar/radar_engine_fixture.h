// What the Radar engine's tests share: the find component connected to a host framework that offers a
// fake router, a scripted GPS, map centre, message box, place lookup and Radar button host, one tracked
// point-of-interest driver whose data connection answers scripted candidates, and the fake find control.
#pragma once

#include "../component_fixture.h"

#include <host/datadrivers/data_driver_wrapper.h>
#include <host/testing/fake_router.h>
#include <lumera/component/radar_engine.h>
#include <lumera/resources/find_resources.h>
#include <plat/com/bstr.h>
#include <qvparam/qvparam.h>
#include <typelibs/gps/gps_status.h>
#include <typelibs/lumera/radar_destination.h>
#include <wendle/wendle.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace lumera::testing {

// The gas-station feature code the Radar tests search for.
inline constexpr uint32_t kGas = 0x8813C26;

inline constexpr double kOriginLon = 8.0;
inline constexpr double kOriginLat = 50.0;

inline PackedPoint At(double lon, double lat) { return PackDegrees({lon, lat}); }
// A point `km` north of the origin.
inline PackedPoint NorthOfOrigin(double km) { return At(kOriginLon, kOriginLat + km / 111.2); }

// A two-step route from the origin to the point: 60 s and 1000 m, then 240 s and 2500 m, over a
// three-point shape.
inline host::testing::FakeRouter::Route TwoStepRoute(const PackedPoint& to, LONG seconds = 300,
                                                     double metres = 3500.0) {
  host::testing::FakeRouter::Route r;
  r.seconds = seconds;
  r.metres = metres;
  const PackedPoint o = At(kOriginLon, kOriginLat);
  const PackedPoint mid = {o.x, (o.y + to.y) / 2};
  r.shape = {{o.x, o.y}, {mid.x, mid.y}, {to.x, to.y}};
  r.steps = {{"Main Street", 60, 1000.0, 0, 1}, {"Harbour Road", 240, 2500.0, 1, 2}};
  return r;
}

// A data connection answering the scripted records (or an error).
struct ScriptedSource : WDLRegionSource {
  int32_t QueryRegion(const geoRect&, HFILTER, CArray<WDLPOIInfo, WDLPOIInfo&>& found, CString& err) override {
    ++queries;
    if (!error.empty()) {
      err = error.c_str();
      return -1;
    }
    for (const WDLPOIInfo& r : records) {
      WDLPOIInfo copy = r;
      found.Add(copy);
    }
    return 0;
  }
  void Add(uint32_t id, uint32_t code, const char* name, const PackedPoint& p) {
    WDLPOIInfo r;
    r.id = id;
    r.featureCode = code;
    r.name = name;
    r.rect = geoRect{{p.x, p.y}, {p.x, p.y}};
    records.push_back(r);
  }
  std::vector<WDLPOIInfo> records;
  std::string error;
  int queries = 0;
};

// A tracked point-of-interest driver as the host makes one: its wrapper over a served driver whose data
// connection is the given source. Close lets both go.
struct ScriptedDriver {
  void Open(WDLRegionSource* source) {
    plat::CreateObject(&driver);
    served = std::make_unique<CSearchDataDriver>();
    driver->SetDriver(served.get());
    driver->SetUsage(0x40000000u);
    ParameterSet* set = nullptr;
    driver->GetParameterSet(&set);
    set->Set("QVS.DataDriver.Connection", paramFromPtr(source));
  }
  void Close() {
    if (!driver) return;
    driver->SetDriver(nullptr);
    driver->Release();
    driver = nullptr;
    served.reset();
  }
  IQuorvelFramework_DataDriver* face() const { return static_cast<IQuorvelFramework_DataDriver*>(driver); }

  plat::ComObject<host::QuorvelFrameworkDataDriver>* driver = nullptr;
  std::unique_ptr<CSearchDataDriver> served;
};

// A place of the host's place lookup: a named place in a region, with a phone.
class FakePlace : public plat::ComObjectRoot, public IQuorvelFramework_PlaceObject, public IQuorvelFramework_PlaceRegion {
 public:
  QV_COM_MAP_BEGIN(FakePlace)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceObject, IQuorvelFramework_PlaceObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceRegion, IQuorvelFramework_PlaceRegion)
  QV_COM_MAP_END()
  FakePlace() { ++g_live_fakes; }
  ~FakePlace() { --g_live_fakes; }
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT GetKind(LONG* k) override { return *k = kind, S_OK; }
  HRESULT GetName(LONG, BSTR* n) override { return *n = plat::bstr_from_cp1252(name), S_OK; }
  HRESULT GetPhone(BSTR* p) override { return *p = plat::bstr_from_cp1252(phone), S_OK; }
  HRESULT GetRegion(IUnknown** r) override {
    *r = static_cast<IQuorvelFramework_PlaceRegion*>(this);
    (*r)->AddRef();
    return S_OK;
  }
  HRESULT GetRegionName(BSTR* n) override { return *n = plat::bstr_from_cp1252(region), S_OK; }
  LONG kind = 1;
  std::string name = "Springfield", region = "Sangamon", phone = "555-0100";
};

// The host services of a run: GPS, message box, place lookup, Radar button (the map centre is the
// recording map view's).
class RadarHost : public plat::ComObjectRoot,
                  public IQuorvel_GPS_Status,
                  public IQuorvel_GPS_Advanced,
                  public IQuorvelFramework_MessageBox,
                  public IQuorvelFramework_HostService10,
                  public IQuorvelFramework_RadarRouteHost {
 public:
  QV_COM_MAP_BEGIN(RadarHost)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Status, IQuorvel_GPS_Status)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Advanced, IQuorvel_GPS_Advanced)
  QV_COM_ENTRY(IID_IQuorvelFramework_MessageBox, IQuorvelFramework_MessageBox)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService10, IQuorvelFramework_HostService10)
  QV_COM_ENTRY(IID_IQuorvelFramework_RadarRouteHost, IQuorvelFramework_RadarRouteHost)
  QV_COM_MAP_END()
  RadarHost() { ++g_live_fakes; }
  ~RadarHost() { --g_live_fakes; }
  // GPS (receiver 1 only); Status answers both interfaces' status.
  HRESULT IsTracking(LONG id, LONG* f) override { return *f = id == 1 ? tracking : 0, S_OK; }
  HRESULT GetUnits(SHORT*) override { return E_NOTIMPL; }
  HRESULT SetUnits(SHORT) override { return E_NOTIMPL; }
  HRESULT GetBearing(SHORT*) override { return E_NOTIMPL; }
  HRESULT SetBearing(SHORT) override { return E_NOTIMPL; }
  HRESULT Status(LONG, SHORT* s) override { return *s = fix, S_OK; }
  HRESULT Latitude(LONG, double* v) override { return *v = lat, S_OK; }
  HRESULT Longitude(LONG, double* v) override { return *v = lon, S_OK; }
  HRESULT Elevation(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Speed(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Heading(LONG, double*) override { return E_NOTIMPL; }
  HRESULT HeadingEx(LONG, BSTR, double*) override { return E_NOTIMPL; }
  HRESULT MagVar(LONG, double*) override { return E_NOTIMPL; }
  HRESULT GPSDate(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT GPSTime(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT Hdop(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Vdop(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Pdop(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Ehpe(LONG, double*) override { return E_NOTIMPL; }
  HRESULT Evpe(LONG, double*) override { return E_NOTIMPL; }
  HRESULT LastGSVmsg(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT SatCount(LONG, INT*) override { return E_NOTIMPL; }
  HRESULT ChanCount(LONG, INT*) override { return E_NOTIMPL; }
  HRESULT UsedInSol(LONG, INT, INT*) override { return E_NOTIMPL; }
  HRESULT SatView(LONG, INT, INT*, INT*, INT*, INT*) override { return E_NOTIMPL; }
  HRESULT Channel(LONG, INT, INT*, INT*) override { return E_NOTIMPL; }
  // Message box: answers in turn (1 when none is left); the check box as scripted.
  HRESULT Show(BSTR text, BSTR, LONG style, LONG* answer) override {
    boxes.push_back("Box(" + plat::bstr_to_cp1252(text) + "|" + std::to_string(style) + ")");
    *answer = Next();
    return S_OK;
  }
  HRESULT ShowWithCheck(BSTR text, BSTR, BSTR check, LONG style, VARIANT_BOOL checked, LONG* answer,
                        SHORT* state) override {
    if (onBox) onBox();
    boxes.push_back("Check(" + plat::bstr_to_cp1252(text) + "|" + plat::bstr_to_cp1252(check) + "|" +
                    std::to_string(style) + "|" + std::to_string(checked) + ")");
    *answer = Next();
    *state = tick ? -1 : 0;
    return S_OK;
  }
  // Place lookup
  HRESULT QueryCapability(LONG capability, SHORT* flag) override { return *flag = capability == 7 ? capable : 0, S_OK; }
  HRESULT GetPlaceAt(LONG, LONG, IUnknown** place) override {
    ++placeLookups;
    plat::ComObject<FakePlace>* p = nullptr;
    plat::CreateObject(&p);
    p->kind = placeKind;
    p->name = placeName;
    *place = static_cast<IQuorvelFramework_PlaceObject*>(p);  // the creation's reference
    return S_OK;
  }
  // Radar button
  HRESULT SetButtonCaption(BSTR caption) override {
    captions.push_back(plat::bstr_to_cp1252(caption));
    return S_OK;
  }

  LONG Next() {
    if (answers.empty()) return 1;
    LONG a = answers.front();
    answers.pop_front();
    return a;
  }
  LONG tracking = 0;
  SHORT fix = 3;
  double lat = kOriginLat, lon = kOriginLon;
  std::deque<LONG> answers;
  bool tick = false;
  std::vector<std::string> boxes;
  std::function<void()> onBox;  // runs inside the warning box (its modal loop)
  SHORT capable = 0;
  LONG placeKind = 1;
  std::string placeName = "Springfield";
  int placeLookups = 0;
  std::vector<std::string> captions;
};

class RadarEngineTest : public ComponentTest {
 protected:
  using Route = host::testing::FakeRouter::Route;
  using Step = host::testing::FakeRouter::Step;

  void SetUp() override {
    ComponentTest::SetUp();
    RegisterFindControlResources();
    plat::CreateObject(&router_);
    plat::CreateObject(&host_);
    plat::CreateObject(&control_);
    held_.push_back(router_->GetControllingUnknown());
    held_.push_back(host_->GetControllingUnknown());
    held_.push_back(control_->GetControllingUnknown());
    if (provideRouter_) fw_->provide_service(IID_IQuorvelFramework_RoadRouter4, router_->GetControllingUnknown());
    plat::CreateObject(&map_);
    held_.push_back(map_->GetControllingUnknown());
    SetCentre(At(kOriginLon, kOriginLat));
    fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, map_->GetControllingUnknown());
    for (const IID* iid : {&IID_IQuorvel_GPS_Status, &IID_IQuorvel_GPS_Advanced, &IID_IQuorvelFramework_MessageBox, &IID_IQuorvelFramework_HostService10,
                           &IID_IQuorvelFramework_RadarRouteHost})
      fw_->provide_service(*iid, host_->GetControllingUnknown());
    c().Connect(fw());
    poi_.Open(&source_);
    driver_ = poi_.driver;
    c().DataDriverAdded(1, poi_.face());
    c().AttachControl(0, 1, control_->GetControllingUnknown());
    control_->calls.clear();
    s().m_bSuppressWarningMessages = 0;
    s().m_current_system = 0;  // metric
  }
  void TearDown() override {
    if (component_) c().Disconnect();
    poi_.Close();
    ComponentTest::TearDown();
  }
  // A run as the pane starts it (code 45 with the radius in kilometres).
  void Run(double radiusKm = 10.0) {
    VARIANT r;
    VariantInit(&r);
    plat::SetVariantR8(r, radiusKm);
    VARIANT out = send(LCMD_RADAR_RUN, {r});
    VariantClear(&out);
  }
  // The control's messages of the run, without parameters of ADD_ITEM other than the text.
  const std::vector<std::string>& Messages() const { return control_->calls; }
  std::vector<RadarDestination*>& Destinations() { return *s().pItins; }
  void ExpectRouterRestored(VARIANT_BOOL before) {
    EXPECT_FALSE(router_->overlay);
    EXPECT_EQ(router_->connectivity, before);
    EXPECT_EQ(s().RadarInProgress, 0);
    EXPECT_EQ(s().TimerInterrupt, 0);
  }

  void SetCentre(const PackedPoint& p) {
    map_->centreX = p.x;
    map_->centreY = p.y;
  }
  PackedPoint Centre() const { return {map_->centreX, map_->centreY}; }
  bool provideRouter_ = true;
  plat::ComObject<host::testing::FakeMapPlaces>* map_ = nullptr;
  plat::ComObject<host::testing::FakeRouter>* router_ = nullptr;
  plat::ComObject<RadarHost>* host_ = nullptr;
  plat::ComObject<FakeControl>* control_ = nullptr;
  ScriptedDriver poi_;
  plat::ComObject<host::QuorvelFrameworkDataDriver>* driver_ = nullptr;
  ScriptedSource source_;
};

inline std::string Text(const CString& s) { return std::string(static_cast<const char*>(s)); }

}  // namespace lumera::testing
