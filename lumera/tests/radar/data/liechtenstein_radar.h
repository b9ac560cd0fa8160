// The Radar over real data, shared by the real-data test and the bench: the host's data component and the
// routing component in process over the Liechtenstein import (the router keeping its last overlay area),
// the find component in process with a control stand-in that answers 1 to every Radar message, the map
// centre as the origin, and the data component's point-of-interest driver over the locator files that
// `qvloc osm` wrote for the extract.
#pragma once

#include <host/datadrivers/folder_service.h>
#include <host/datadrivers/host_data_component.h>
#include <host/datadrivers/spatial_poi_source.h>
#include <host/framework.h>
#include <host/testing/fake_find_control.h>
#include <host/testing/recording_services.h>
#include <kelvarn_component/road_router.h>
#include <lumera/component/lumera_component.h>
#include <lumera/packed_points.h>
#include <lumera/resources/find_resources.h>
#include <plat/com/classreg.h>
#include <plat/testing/environment.h>
#include <qvfc/qvfc.h>
#include <typelibs/lumera/radar_categories.h>
#include <typelibs/lumera/radar_destination.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lumera::testing {

// Where the real data lies; Find answers false with the reason when a part is absent.
struct LiechtensteinFiles {
  std::filesystem::path import;   // qvnet import of the extract
  std::filesystem::path pois;     // qvloc osm's locator folder of the extract
  std::filesystem::path types;    // the authored reference tables (the type table among them)
  std::filesystem::path extract;  // the OpenStreetMap extract itself

  bool Find(const std::string& importDir, const std::string& poiDir, const std::string& typesDir,
            const std::string& extractFile, std::string* why) {
    import = importDir;
    pois = poiDir;
    types = typesDir;
    extract = extractFile;
    if (!std::filesystem::exists(extract)) return *why = "no extract at " + extract.string(), false;
    if (!std::filesystem::exists(import / "manifest.txt")) return *why = "no import at " + import.string(), false;
    if (!host::HasSpatialLocatorFiles(pois.string())) return *why = "no locator files in " + pois.string(), false;
    if (!std::filesystem::exists(types / "LocatorCodes.tab")) return *why = "no type table in " + types.string(), false;
    return true;
  }
};

// The routing component keeping the area of its last SetOverlayPath.
class OverlayRecordingRouter : public kelvarn::CRoadRouter {
 public:
  HRESULT SetOverlayPath(LONG x1, LONG y1, LONG x2, LONG y2) override {
    overlay = {static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), static_cast<uint32_t>(x2), static_cast<uint32_t>(y2)};
    overlayResult = kelvarn::CRoadRouter::SetOverlayPath(x1, y1, x2, y2);
    return overlayResult;
  }
  PackedRect overlay{};
  HRESULT overlayResult = E_FAIL;
};

// The routing component's class in process as the OverlayRecordingRouter; answers the registration's cookie.
inline DWORD RegisterOverlayRecordingRouter() {
  plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
  plat::CreateObject(&factory);
  factory->set_creator(&plat::CreateInstance<OverlayRecordingRouter>);
  DWORD cookie = 0;
  plat::register_inproc_class(kelvarn::CLSID_Kelvarn, kelvarn::kKelvarnProgId, kelvarn::kKelvarnIndependentProgId,
                              factory, &cookie);
  factory->Release();
  return cookie;
}

// The route the Radar would make, straight through the routing interface: the overlay over `area`, the
// connectivity search on, two stops, mode 2; the router is put back as it was. False when not routed.
inline bool DirectRoute(IQuorvelFramework_RoadRouter* r, const PackedPoint& from, const PackedPoint& to,
                        const PackedRect& area, double* metres, LONG* seconds) {
  VARIANT_BOOL before = VARIANT_FALSE;
  r->GetConnectivitySearch(&before);
  const bool overlay = SUCCEEDED(r->SetOverlayPath(static_cast<LONG>(area.x1), static_cast<LONG>(area.y1),
                                                   static_cast<LONG>(area.x2), static_cast<LONG>(area.y2)));
  r->SetConnectivitySearch(VARIANT_TRUE);
  r->ClearStops();
  r->AddStop(static_cast<LONG>(from.x), static_cast<LONG>(from.y), VARIANT_FALSE);
  r->AddStop(static_cast<LONG>(to.x), static_cast<LONG>(to.y), VARIANT_FALSE);
  VARIANT_BOOL ok = VARIANT_FALSE;
  const bool routed = SUCCEEDED(r->CalculateRoute(2, &ok)) && ok == VARIANT_TRUE;
  if (routed) {
    r->GetRouteDistance(2, metres);
    r->GetRouteTime(seconds);
  }
  r->SetConnectivitySearch(before);
  if (overlay) r->ClearOverlayPath();
  return routed;
}

class LiechtensteinRadar {
 public:
  explicit LiechtensteinRadar(const LiechtensteinFiles& files) : routerHost_(RouterConfig(scratch_.path().string())) {
    routerClass_ = RegisterOverlayRecordingRouter();
    // The data folder as the sample data's: the import as network/, and reference/ with the authored
    // tables beside the locator files and the area and phrase tables that qvloc wrote, which the host's
    // data component serves as its point-of-interest driver.
    const std::filesystem::path reference = scratch_.make_dir("reference");
    for (const std::filesystem::path& from : {files.types, files.pois})
      for (const auto& entry : std::filesystem::directory_iterator(from))
        if (!std::filesystem::exists(reference / entry.path().filename()))
          std::filesystem::create_symlink(entry.path(), reference / entry.path().filename());
    std::filesystem::create_directory_symlink(files.import, scratch_ / "network");
    scratch_.make_dir("edits");
    host::ProvideDataFolders(routerHost_.framework(), scratch_.path().string())
        ->SetToken("?ProductData.RoutingRoadEdits", (scratch_ / "edits").string());
  }
  ~LiechtensteinRadar() {
    if (component_) {
      component_->Disconnect();
      component_->Release();
    }
    if (control_) control_->Release();
    if (map_) map_->Release();
    if (fw_) fw_->Release();
    router_.reset();
    routerHost_.shutdown();
    plat::revoke_inproc_class(routerClass_);
  }
  LiechtensteinRadar(const LiechtensteinRadar&) = delete;
  LiechtensteinRadar& operator=(const LiechtensteinRadar&) = delete;

  // Starts the host's data component (the import's host roads, which the overlay routes over, and the
  // points of interest) with the routing component, then the find component with the data component's
  // point-of-interest driver tracked; false with the reason when one did not start.
  bool Start(std::string* why) {
    if (!routerHost_.start({host::kHostDataProgId, kelvarn::kKelvarnIndependentProgId})) {
      *why = "the routing component did not start";
      for (const std::string& e : routerHost_.errors()) *why += ": " + e;
      return false;
    }
    for (host::ComponentEntry& e : routerHost_.framework().entries()) {
      if (e.prog_id == kelvarn::kKelvarnIndependentProgId)
        e.component->QueryInterface(IID_IQuorvelFramework_RoadRouter4, router_.put_void());
      if (host::HostDataComponent* d = host::HostDataComponent::From(e.component.get())) data_ = d;
    }
    if (!router_) return *why = "the routing component answers no routing interface", false;
    if (!data_ || data_->PoiDriverCount() != 1) return *why = "the data component serves no points of interest", false;

    RegisterFindControlResources();
    plat::CreateObject(&fw_);
    plat::CreateObject(&component_);
    plat::CreateObject(&map_);
    map_->capable = 0;  // no place names from the host
    plat::CreateObject(&control_);
    fw_->provide_service(IID_IQuorvelFramework_RoadRouter4, router_.get());
    fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, map_->GetControllingUnknown());
    component_->Connect(fw_->GetControllingUnknown());
    component_->DataDriverAdded(1, data_->PoiWrapperUnknown(0));
    component_->AttachControl(0, 1, control_->GetControllingUnknown());
    ControlState& s = component_->state();
    s.m_bSuppressWarningMessages = 1;  // the warning about the map centre answers OK
    s.m_current_system = 0;
    return true;
  }

  // The categories' codes as the Radar's filter (none: every point of interest).
  void ChooseCategories(uint32_t bits) {
    ControlState& s = component_->state();
    if (*s.pRadarHFILTER) FilterDestroy(*s.pRadarHFILTER);
    *s.pRadarHFILTER = 0;
    if (bits == 0) return;
    HFILTER f = FilterCreate(QVFC_KIND_INCLUDE);
    for (const RadarCategory& c : kRadarCategories)
      if (bits & c.bit)
        for (uint32_t code : c.Codes()) FilterAdd(f, code);
    *s.pRadarHFILTER = f;
  }

  // One run from `origin` (the map centre), as the pane starts it: code 45 with the radius in kilometres.
  void Run(const PackedPoint& origin, double radiusKm) {
    map_->centreX = origin.x;
    map_->centreY = origin.y;
    component_->state().LastRadarSearchType = 0;
    VARIANT params[6];
    for (VARIANT& v : params) VariantInit(&v);
    plat::SetVariantR8(params[0], radiusKm);
    VARIANT result;
    VariantInit(&result);
    component_->Message(LCMD_RADAR_RUN, params[0], params[1], params[2], params[3], params[4], params[5], &result);
    VariantClear(&result);
  }

  // The route the Radar would make (see DirectRoute below).
  bool DirectRoute(const PackedPoint& from, const PackedPoint& to, const PackedRect& area, double* metres,
                   LONG* seconds) {
    return lumera::testing::DirectRoute(router_.get(), from, to, area, metres, seconds);
  }

  CLumeraComponent& component() { return *component_; }
  std::vector<RadarDestination*>& Destinations() { return *component_->state().pItins; }
  IQuorvelFramework_RoadRouter* router() { return router_.get(); }
  OverlayRecordingRouter& routerImpl() { return *static_cast<OverlayRecordingRouter*>(static_cast<kelvarn::CRoadRouter*>(router_.get())); }
  WDLRegionSource* source() { return data_->PoiSource(0); }
  host::testing::FakeFindControl& control() { return *control_; }

 private:
  static host::HostConfig RouterConfig(const std::string& dir) {
    host::HostConfig c;
    c.settings_folder = dir;
    return c;
  }
  plat::testing::ScratchDir scratch_;
  DWORD routerClass_ = 0;
  host::Host routerHost_;
  plat::ComPtr<IQuorvelFramework_RoadRouter> router_;
  host::HostDataComponent* data_ = nullptr;
  plat::ComObject<host::Framework>* fw_ = nullptr;
  plat::ComObject<CLumeraComponent>* component_ = nullptr;
  plat::ComObject<host::testing::FakeMapPlaces>* map_ = nullptr;
  plat::ComObject<host::testing::FakeFindControl>* control_ = nullptr;
};

// The packed centre of a destination's candidate.
inline PackedPoint DestinationPoint(const RadarDestination& d) {
  return CentreOf(PackedRect{d.candidate.rect.p1.x, d.candidate.rect.p1.y, d.candidate.rect.p2.x, d.candidate.rect.p2.y});
}

}  // namespace lumera::testing
