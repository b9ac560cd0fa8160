// The Radar search: codes 44 (reset) and 45 (run), the destination records and their order.
//
// A run holds its own references to itself, the control and the router for its whole length, so that a
// Disconnect or a release that arrives through the pane's message pump during the run cannot take them
// away; it restores the router through them. Every way out of a run clears the router's overlay once it
// was set, puts the remembered connectivity setting back once it was changed, restores the cursor, ends
// RadarInProgress and clears TimerInterrupt. While a run is under way codes 44 and 45 do nothing.
#include <lumera/component/exit_code.h>
#include <lumera/component/lumera_component.h>
#include <lumera/component/radar_directions.h>
#include <lumera/component/radar_engine.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/sys/clock.h>
#include <plat/text/ansi.h>
#include <plat/win/dialog.h>
#include <plat/win/menu.h>
#include <plat/win/winuser.h>
#include <sarnex/sarnex.h>
#include <typelibs/kelvarn/road_router.h>
#include <typelibs/lumera/radar_destination.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

namespace lumera {

namespace {

constexpr uint32_t kStrGpsWarning = 358;
constexpr uint32_t kStrDoNotWarn = 359;
constexpr uint32_t kStrInterrupt = 363;
constexpr uint32_t kStrPreparing = 366;
constexpr uint32_t kStrFound = 367;
constexpr uint32_t kStrSorting = 368;
constexpr char kCaptionCancel[] = "Cancel";
constexpr int32_t kMaxCandidates = 16;
constexpr LONG kGpsReceiver = 1;
constexpr LONG kRouteMode = 2;
constexpr LONG kUnitMetres = 2;
constexpr double kGpsTolerance = 2.220446049250313e-16;
// Values of LastRadarSearchType. The value 0 occurs as well: ResetRadar leaves it alone, and step
// 3 treats it like kOriginReset.
constexpr int32_t kOriginReset = 1;
constexpr int32_t kOriginMapCentre = 3;
constexpr int32_t kOriginGps = 4;

PackedRect ToPacked(const geoRect& r) { return {r.p1.x, r.p1.y, r.p2.x, r.p2.y}; }
PackedPoint ToPacked(const geoPoint& p) { return {p.x, p.y}; }
geoPoint ToGeo(const PackedPoint& p) { return {p.x, p.y}; }

PackedPoint CandidateCentre(const WDLPOIInfo& c) { return CentreOf(ToPacked(c.rect)); }

bool Inside(const PackedPoint& p, const geoRect& r) {
  return p.x >= r.p1.x && p.x <= r.p2.x && p.y >= r.p1.y && p.y <= r.p2.y;
}

CString StringText(uint32_t id) { return CString(LumeraString(id).c_str()); }

}  // namespace

// ---- Order of destinations ----

RadarOrderKey MakeRadarOrderKey(const RadarDestination& d) {
  // The key points at the name inside d, so it must not outlive the record. An unrouted record
  // gets time 0, which leaves distance as the first thing that separates two unrouted ones.
  RadarOrderKey k;
  k.unrouted = !d.routed;
  k.time = d.routed ? d.time : 0;
  const double scaled = d.distance * 1000.0;
  // NaN, infinite and negative distances are flagged instead of converted, because NaN would break
  // the strict ordering the sort needs and has no integer value.
  if (!std::isfinite(d.distance) || d.distance < 0.0) {
    k.distanceUnusable = true;
  } else if (scaled >= 9.2e18) {
    // Near the top of the int64_t range the value is capped, since converting a larger double is
    // undefined. Below that the fraction is cut off: 1234.5678 becomes 1234567.
    k.thousandths = std::numeric_limits<int64_t>::max();
  } else {
    k.thousandths = static_cast<int64_t>(scaled);
  }
  k.featureCode = d.candidate.featureCode;
  k.name = &d.candidate.name;
  return k;
}

// Compares field by field, and the first difference decides. A routed record of 400 s comes before
// any unrouted one, and 300 s over 9000 m comes before 400 s over 2000 m. Distance counts only
// when the times are equal, and the name, compared without regard to case, comes last.
bool RadarKeyBefore(const RadarOrderKey& a, const RadarOrderKey& b) {
  if (a.unrouted != b.unrouted) return !a.unrouted;
  if (a.time != b.time) return a.time < b.time;
  if (a.distanceUnusable != b.distanceUnusable) return !a.distanceUnusable;
  if (a.thousandths != b.thousandths) return a.thousandths < b.thousandths;
  if (a.featureCode != b.featureCode) return a.featureCode < b.featureCode;
  const std::string_view na = a.name ? std::string_view(*a.name, a.name->GetLength()) : std::string_view();
  const std::string_view nb = b.name ? std::string_view(*b.name, b.name->GetLength()) : std::string_view();
  return plat::collate_no_case(na, nb) < 0;
}

bool RadarDestinationBefore(const RadarDestination& a, const RadarDestination& b) {
  return RadarKeyBefore(MakeRadarOrderKey(a), MakeRadarOrderKey(b));
}

void SortRadarDestinations(std::vector<RadarDestination*>& list) {
  std::stable_sort(list.begin(), list.end(), [](const RadarDestination* a, const RadarDestination* b) {
    // Null entries go to the end. Two nulls compare as equal, which keeps the ordering strict, and
    // the stable sort leaves equal entries in the order in which they were found.
    if (!a || !b) return a != nullptr && b == nullptr;
    return RadarDestinationBefore(*a, *b);
  });
}

CString DirectLine(bool isExit, const CString& distanceText, double bearing) {
  CString compass;
  WendleFormatCompassDirectionFull(CompassSector(bearing), compass);
  CString line("<i>Detailed routing directions not available.</i>  ");
  line += isExit ? "Exit is <b>" : "Destination is <b>";
  line += distanceText;
  line += " ";
  line += compass;
  line += ".</b>";
  return line;
}

// ---- The run ----

// What one run holds and must give back on every way out.
struct CLumeraComponent::RadarRunScope {
  // The constructor marks the run as active before any step is taken, so the guard in
  // RadarRunUnderWay already holds while the GPS warning is open and RadarInProgress is still 0.
  explicit RadarRunScope(CLumeraComponent* component) : c(component), self(component->OwnUnknown()) {
    if (component->m_control) component->m_control->QueryInterface(IID_IQuorvel_Lumera_Control, control.put_void());
    router = component->svc<IQuorvelFramework_RoadRouter>(kSvcRoadRouter4);
    c->m_radarRunActive = true;
  }
  // The body still uses c. That works because the members are released only after it, in reverse
  // order of declaration, so self, which keeps the component alive, goes after the router and the
  // control. Keep self declared before them.
  ~RadarRunScope() {
    RestoreRouter();
    RestoreCursor();
    c->m_state.RadarInProgress = 0;
    c->m_state.TimerInterrupt = 0;
    c->m_radarRunActive = false;
  }
  RadarRunScope(const RadarRunScope&) = delete;
  RadarRunScope& operator=(const RadarRunScope&) = delete;

  void WaitCursor() {
    if (cursorSet) return;
    savedCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    cursorSet = true;
  }
  void RestoreCursor() {
    if (cursorSet) SetCursor(savedCursor);
    cursorSet = false;
  }
  // May be called repeatedly: the flags are cleared at the end, so the destructor does nothing
  // more after an explicit call. Only what this run changed is put back.
  void RestoreRouter() {
    if (!router) return;
    if (connectivityChanged) router->SetConnectivitySearch(savedConnectivity);
    if (overlaySet) router->ClearOverlayPath();
    connectivityChanged = overlaySet = false;
  }
  // A message to the control while one is attached (none after a Disconnect), through the run's own
  // reference. The control's result word (1 when nothing answered).
  LONG Send(LONG code, const VARIANT& p1, const VARIANT& p2) {
    if (!control || !c->m_control) return 1;
    VARIANT result;
    VariantInit(&result);
    // Preset to 1, so a control that leaves the result alone is not taken for one that answered 0,
    // which AddItem reads as a request to stop.
    plat::SetVariantI4(result, 1);
    control->Message(code, p1, p2, &result);
    const LONG answer = result.vt == VT_I4 ? plat::VariantI4(result) : 1;
    VariantClear(&result);
    return answer;
  }
  void Send(LONG code) {
    VARIANT none;
    VariantInit(&none);
    Send(code, none, none);
  }
  void Begin(int32_t count) {
    VARIANT p1, p2;
    VariantInit(&p1);
    VariantInit(&p2);
    plat::SetVariantI4(p1, count);
    Send(LCTL_RADAR_BEGIN, p1, p2);
  }
  // LCTL_RADAR_ADD_ITEM; false when the control answered 0 or an interrupt is pending.
  bool AddItem(const CString& text, int32_t item) {
    VARIANT p1, p2;
    VariantInit(&p1);
    VariantInit(&p2);
    // Detach hands the string over to the variant, and the VariantClear below frees it after the
    // call.
    plat::SetVariantBstr(p1, Bstr(text).Detach());
    plat::SetVariantI4(p2, item);
    const LONG answer = Send(LCTL_RADAR_ADD_ITEM, p1, p2);
    VariantClear(&p1);
    // Remembered separately from TimerInterrupt, so that the check after the region query still
    // sees a stop the control asked for through its answer. TimerInterrupt is read after the
    // message because it may be set while the control handles it.
    if (answer == 0) stopAsked = true;
    return answer != 0 && c->m_state.TimerInterrupt == 0;
  }

  CLumeraComponent* c;
  plat::ComPtr<IUnknown> self;
  plat::ComPtr<IQuorvel_Lumera_Control> control;
  plat::ComPtr<IQuorvelFramework_RoadRouter> router;
  bool overlaySet = false;
  bool connectivityChanged = false;
  VARIANT_BOOL savedConnectivity = VARIANT_FALSE;
  bool cursorSet = false;
  HCURSOR savedCursor = nullptr;
  bool stopAsked = false;
  PackedPoint origin;
};

// The guard sits here and not in ResetRadar, because a run calls ResetRadar itself as its first
// step, when it already counts as under way.
void CLumeraComponent::RadarReset() {
  if (RadarRunUnderWay()) return;
  ResetRadar();
}

void CLumeraComponent::RadarRun(double radius) {
  if (RadarRunUnderWay()) return;
  RunRadarRoutes(radius);
}

// Both flags are needed. RadarInProgress covers only the working part and is cleared before the
// finishing message, while m_radarRunActive lasts as long as the run's scope, that message
// included.
bool CLumeraComponent::RadarRunUnderWay() const { return m_radarRunActive || m_state.RadarInProgress != 0; }

void CLumeraComponent::ResetRadar() {
  ControlState& s = m_state;
  // After this the type is 0 or kOriginReset, so at the start of a run a position from an earlier
  // search is not reused: the origin comes from the GPS or, failing that, the map centre.
  if (s.LastRadarSearchType != 0) s.LastRadarSearchType = kOriginReset;
  s.LastRadarSearchGPSStatus = -1;
  s.LastRadarSearchRadius = 0.0;
  s.LastRadarSearchStartGeolat = 0;
  s.LastRadarSearchStartGeolon = 0;
  s.LastRadarSearchStartTimeT = 0;
  s.ItinSelectionParam = -1;
  m_radarCandidates.RemoveAll();
  // The list owns its records through plain pointers, so they are deleted before the list is
  // cleared. Pointers to these records kept elsewhere are invalid from here on.
  for (RadarDestination* d : m_itineraries) delete d;
  m_itineraries.clear();
}

void CLumeraComponent::SetRadarButtonCaption(const CString& caption) {
  // The host is told only when the caption changes. The new text is remembered even if the host's
  // service is not available.
  if (caption == m_radarButtonCaption) return;
  m_radarButtonCaption = caption;
  if (auto* host = svc<IQuorvelFramework_RadarRouteHost>(kSvcRadarRouteHost)) {
    Bstr text(caption);
    host->SetButtonCaption(text);
  }
}

// Both outputs are written only when everything has been read and accepted, so after false the
// caller's values are unchanged and the run turns to the map centre.
bool CLumeraComponent::ReadGpsOrigin(PackedPoint* origin, int32_t* status) {
  auto* gps = svc<IQuorvel_GPS_Status>(kSvcGpsStatus);
  if (!gps) return false;
  LONG tracking = 0;
  if (FAILED(gps->IsTracking(kGpsReceiver, &tracking)) || tracking == 0) return false;
  double lat = std::numeric_limits<double>::quiet_NaN(), lon = lat;
  if (FAILED(gps->Latitude(kGpsReceiver, &lat)) || FAILED(gps->Longitude(kGpsReceiver, &lon))) return false;
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // too. Longitude 180 is refused while -180 is accepted.
  if (!(lat >= -90.0 - kGpsTolerance && lat <= 90.0 + kGpsTolerance && lon >= -180.0 - kGpsTolerance &&
        lon < 180.0 - kGpsTolerance))
    return false;
  SHORT fix = 0;
  auto* advanced = svc<IQuorvel_GPS_Advanced>(kSvcGpsAdvanced);
  // A position counts only with a fix status other than 0 and 1. Without the advanced GPS service
  // the status is unknown, and the GPS is not used as origin.
  if (!advanced || FAILED(advanced->Status(kGpsReceiver, &fix)) || fix == 0 || fix == 1) return false;
  *origin = {PackLongitude(lon), PackLatitude(lat)};
  *status = fix;
  return true;
}

void CLumeraComponent::FillPlaceInformation() {
  auto* places = svc<IQuorvelFramework_HostService10>(kSvcHostService10);
  if (!places) return;
  SHORT capable = 0;
  if (FAILED(places->QueryCapability(7, &capable)) || capable == 0) return;
  for (int i = 0; i < m_radarCandidates.GetSize(); ++i) {
    WDLPOIInfo& candidate = m_radarCandidates[i];
    const PackedPoint centre = CandidateCentre(candidate);
    // A candidate that already has its first text is left as it is, as is one whose centre lies
    // outside the world.
    if (!IsPackedPointInWorld(centre) || !candidate.info[0].IsEmpty()) continue;
    plat::ComPtr<IUnknown> placeUnknown;
    if (FAILED(places->GetPlaceAt(static_cast<LONG>(centre.x), static_cast<LONG>(centre.y), placeUnknown.put())) ||
        !placeUnknown)
      continue;
    plat::ComPtr<IQuorvelFramework_PlaceObject> place;
    if (FAILED(placeUnknown->QueryInterface(IID_IQuorvelFramework_PlaceObject, place.put_void())) || !place) continue;
    LONG kind = 0;
    if (FAILED(place->GetKind(&kind)) || kind != 1) continue;
    Bstr name, regionName, phone;
    place->GetName(0, name.put());
    plat::ComPtr<IUnknown> regionUnknown;
    if (SUCCEEDED(place->GetRegion(regionUnknown.put())) && regionUnknown) {
      plat::ComPtr<IQuorvelFramework_PlaceRegion> region;
      if (SUCCEEDED(regionUnknown->QueryInterface(IID_IQuorvelFramework_PlaceRegion, region.put_void())) && region)
        region->GetRegionName(regionName.put());
    }
    place->GetPhone(phone.put());
    // The name decides: without it none of the four texts is touched, so a failed GetName cannot
    // blank them. Region and phone are optional and become empty when they cannot be read.
    if (name.empty()) continue;
    candidate.info[0] = name.ToCString();
    candidate.info[1] = regionName.ToCString();
    candidate.info[2] = CString();
    candidate.info[3] = phone.ToCString();
  }
}

// Carries out the numbered steps; the value returned tells RunRadarRoutes how much is left to tidy
// up. kFinishedOnly and kSorted need nothing more than the finishing message, whereas
// kNoDestination and kInterrupted leave the pane's list, the cursor and the router to the caller.
CLumeraComponent::RadarEnd CLumeraComponent::RadarRunSteps(RadarRunScope& run, double radius) {
  ControlState& s = m_state;
  // 1.
  ResetRadar();
  CArray<WDLRegionSource*, WDLRegionSource*> sources;
  DataConnections(sources);
  if (sources.GetSize() == 0) return RadarEnd::kFinishedOnly;
  // 2.
  PackedPoint origin;
  int32_t status = -1;
  if (ReadGpsOrigin(&origin, &status)) {
    s.LastRadarSearchStartGeolat = static_cast<int32_t>(origin.y);
    s.LastRadarSearchStartGeolon = static_cast<int32_t>(origin.x);
    s.LastRadarSearchType = kOriginGps;
    s.LastRadarSearchGPSStatus = status;
    s.LastRadarSearchStartTimeT = static_cast<int32_t>(plat::Time());
  }
  // 3.
  if (s.LastRadarSearchType == 0 || s.LastRadarSearchType == kOriginReset) {
    PackedPoint centre;
    if (GetMapCenter(&centre) && IsPackedPointInWorld(centre)) {
      s.LastRadarSearchStartGeolat = static_cast<int32_t>(centre.y);
      s.LastRadarSearchStartGeolon = static_cast<int32_t>(centre.x);
      s.LastRadarSearchType = kOriginMapCentre;
      s.LastRadarSearchStartTimeT = static_cast<int32_t>(plat::Time());
    }
  }
  // 4.
  run.origin = {static_cast<uint32_t>(s.LastRadarSearchStartGeolon), static_cast<uint32_t>(s.LastRadarSearchStartGeolat)};
  if (!IsPackedPointInWorld(run.origin)) return RadarEnd::kFinishedOnly;
  // 5.
  if (s.LastRadarSearchType != kOriginGps && m_settings.radarShowWarn != 0) {
    int32_t answer = 0;
    bool ticked = false;
    ShowMessageWithCheck(StringText(kStrGpsWarning), &answer, MB_OKCANCEL | MB_ICONQUESTION, StringText(kStrDoNotWarn),
                         false, &ticked);
    // Stored before the answer is looked at, so a tick also counts when the user cancels. With
    // messages suppressed the answer is 1, which is IDOK, and the run goes on without a question.
    m_settings.radarShowWarn = ticked ? 0 : 1;
    if (answer != IDOK) return RadarEnd::kFinishedOnly;
  }
  // 6.
  run.WaitCursor();
  s.RadarInProgress = 1;
  SetFlags(0, -1, 0);
  run.Begin(0);
  SetRadarButtonCaption(kCaptionCancel);
  if (!run.AddItem(StringText(kStrPreparing), 0)) return RadarEnd::kInterrupted;
  // 7.
  s.LastRadarSearchRadius = radius;
  CArray<WDLPOIInfo, WDLPOIInfo&> origins;
  WDLPOIInfo originRecord;
  // The query takes its origins as records with a rectangle, so the single starting point is
  // passed as a rectangle whose two corners are the same.
  originRecord.rect = geoRect{ToGeo(run.origin), ToGeo(run.origin)};
  origins.Add(originRecord);
  CArray<geoRect, geoRect&> searchRects;
  CString error;
  const HFILTER filter = s.pRadarHFILTER ? *s.pRadarHFILTER : 0;
  WendleRegionQuery(sources, kMaxCandidates, searchRects, radius, filter, 0, origins, m_radarCandidates, error, nullptr,
                    nullptr, 1, 1, nullptr);
  // Tested before the error text, so a search the user has interrupted ends as interrupted and
  // shows no error box.
  if (run.stopAsked || s.TimerInterrupt != 0) return RadarEnd::kInterrupted;
  if (!error.IsEmpty()) {
    // The list and the cursor are put back before the box opens. RadarInProgress drops only after
    // it closes, and since the tidying is done here, kFinishedOnly is returned.
    run.Send(LCTL_RADAR_CLEAR);
    run.RestoreCursor();
    ShowMessage(error, nullptr, MB_OK | MB_ICONEXCLAMATION);
    s.RadarInProgress = 0;
    return RadarEnd::kFinishedOnly;
  }
  if (m_radarCandidates.GetSize() == 0) return RadarEnd::kNoDestination;
  // 8.
  FillPlaceInformation();
  // 9-11.
  if (run.router) {
    const RadarEnd end = PrepareRouter(run, radius);
    // From PrepareRouter, kSorted just means "go on"; nothing has been sorted yet. Without a
    // router this step is skipped and the destinations get a straight line and a direct-line text.
    if (end != RadarEnd::kSorted) return end;
  }
  // 12.
  SetFlags(-1, -1, -1);
  SetRadarButtonCaption(StringText(kStrInterrupt));
  // Counted only now, because PrepareRouter may have dropped candidates while narrowing the area.
  const int32_t n = static_cast<int32_t>(m_radarCandidates.GetSize());
  run.Begin(n);
  for (int32_t i = 0; i < n; ++i) {
    // Copied: the control's pump may run anything, but never this list (codes 44 and 45 wait).
    const WDLPOIInfo candidate = m_radarCandidates[i];
    const CString distanceText = RadarDistanceText(candidate.distance, s.m_current_system);
    CString found;
    found.Format(StringText(kStrFound), i + 1, n, static_cast<const char*>(distanceText));
    if (!run.AddItem(found, i + 1)) {
      // Unlike an interrupt in the earlier steps, this one ends only the loop: the destinations
      // finished so far are kept, sorted and shown. The flag is cleared because the request has
      // been met.
      s.TimerInterrupt = 0;
      break;
    }
    const PackedPoint centre = CandidateCentre(candidate);
    if (!IsPackedPointInWorld(centre)) continue;
    auto destination = std::make_unique<RadarDestination>();
    destination->candidate = candidate;
    const bool isExit = IsRadarExitCode(candidate.featureCode);
    const RadarDestination* last = m_itineraries.empty() ? nullptr : m_itineraries.back();
    // Only the record added last is compared, so two candidates at one place share a route when
    // nothing was added between them. This saves a second calculation.
    if (last && IsSamePlace(CandidateCentre(last->candidate), centre)) {
      CopyRoute(*last, isExit, distanceText, destination.get());
    } else {
      RouteDestination(run, centre, isExit, distanceText, destination.get());
    }
    // Ownership passes to the list here; ResetRadar deletes the record later.
    m_itineraries.push_back(destination.release());
  }
  // 13.
  SetRadarButtonCaption(kCaptionCancel);
  // The answer is ignored on purpose of order: the routes are complete, and only sorting and
  // tidying remain.
  run.AddItem(StringText(kStrSorting), 0);
  if (m_itineraries.size() > 1) SortRadarDestinations(m_itineraries);
  run.RestoreRouter();
  run.Send(LCTL_RADAR_CLEAR);
  s.RadarInProgress = 0;
  run.RestoreCursor();
  return RadarEnd::kSorted;
}

CLumeraComponent::RadarEnd CLumeraComponent::PrepareRouter(RadarRunScope& run, double radius) {
  // 9. The search area: the radius rectangle and every usable candidate rectangle, merged and grown.
  std::vector<geoRect> rects;
  geoRect around{};
  if (geoPointMBR(ToGeo(run.origin), radius, &around) >= 0 && IsValidRect(ToPacked(around))) rects.push_back(around);
  for (int i = 0; i < m_radarCandidates.GetSize(); ++i)
    if (IsValidRect(ToPacked(m_radarCandidates[i].rect))) rects.push_back(m_radarCandidates[i].rect);
  geoRect area{};
  geoMergeMBRs(rects.data(), static_cast<int32_t>(rects.size()), &area);
  geoRect grown = area;
  // If growing fails or gives an invalid rectangle, the merged area is used as it is. Only when
  // that is invalid too does the run end without a destination.
  if (geoExpandMBR(&grown, 0.5) >= 0 && IsValidRect(ToPacked(grown))) {
    area = grown;
  } else if (!IsValidRect(ToPacked(area))) {
    return RadarEnd::kNoDestination;
  }
  // 10. Narrowed while the router finds the area too large.
  IQuorvelFramework_RoadRouter* router = run.router.get();
  // Set before the call, so the overlay is cleared on the way out even if the router reports a
  // failure.
  run.overlaySet = true;
  HRESULT hr = router->SetOverlayPath(static_cast<LONG>(area.p1.x), static_cast<LONG>(area.p1.y),
                                      static_cast<LONG>(area.p2.x), static_cast<LONG>(area.p2.y));
  while (hr == KELVARN_E_AREA_TOO_LARGE) {
    if (!run.AddItem(StringText(kStrPreparing), 0)) return RadarEnd::kInterrupted;
    const double before = geoArea(area, GEO_KILOMETERS);
    geoRect shrunk = area;
    const bool ok = geoExpandMBR(&shrunk, -3.0) >= 0;
    const double after = geoArea(shrunk, GEO_KILOMETERS);
    // Demanding a strictly smaller area makes sure the loop ends. When the rectangle cannot shrink
    // further, the run goes on with step 11 and the candidates it has; a destination whose route
    // then fails gets the direct line.
    if (!ok || !IsValidRect(ToPacked(shrunk)) || !(after < before)) break;
    CArray<WDLPOIInfo, WDLPOIInfo&> kept;
    for (int i = 0; i < m_radarCandidates.GetSize(); ++i)
      if (Inside(CandidateCentre(m_radarCandidates[i]), shrunk)) kept.Add(m_radarCandidates[i]);
    m_radarCandidates.RemoveAll();
    for (int i = 0; i < kept.GetSize(); ++i) m_radarCandidates.Add(kept[i]);
    if (m_radarCandidates.GetSize() == 0) return RadarEnd::kNoDestination;
    area = shrunk;
    hr = router->SetOverlayPath(static_cast<LONG>(area.p1.x), static_cast<LONG>(area.p1.y),
                                static_cast<LONG>(area.p2.x), static_cast<LONG>(area.p2.y));
  }
  // 11.
  VARIANT_BOOL connectivity = VARIANT_FALSE;
  // If the setting cannot be read, savedConnectivity keeps VARIANT_FALSE, and that is what
  // RestoreRouter will set.
  if (SUCCEEDED(router->GetConnectivitySearch(&connectivity))) run.savedConnectivity = connectivity;
  for (LONG roadClass = 1; roadClass <= 9; ++roadClass) router->ApplyRoadClassSet(roadClass);
  run.connectivityChanged = true;
  router->SetConnectivitySearch(VARIANT_TRUE);
  return RadarEnd::kSorted;
}

// Expects a new record with its candidate filled in and routed still false, because without a
// router nothing here sets that flag before it is tested.
void CLumeraComponent::RouteDestination(RadarRunScope& run, const PackedPoint& centre, bool isExit,
                                        const CString& distanceText, RadarDestination* d) {
  IQuorvelFramework_RoadRouter* router = run.router.get();
  if (router) {
    router->ClearStops();
    router->AddStop(static_cast<LONG>(run.origin.x), static_cast<LONG>(run.origin.y), VARIANT_FALSE);
    router->AddStop(static_cast<LONG>(centre.x), static_cast<LONG>(centre.y), VARIANT_FALSE);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Both are needed: the call itself must succeed and the router must report that it found a
    // route.
    d->routed = SUCCEEDED(router->CalculateRoute(kRouteMode, &ok)) && ok == VARIANT_TRUE;
  }
  if (d->routed) {
    double metres = 0.0;
    if (FAILED(router->GetRouteDistance(kUnitMetres, &metres))) metres = 0.0;
    LONG seconds = 0;
    if (FAILED(router->GetRouteTime(&seconds))) seconds = 0;
    d->distance = metres;
    d->time = seconds;
    LONG count = 0;
    if (FAILED(router->GetShapePointCount(&count))) count = 0;
    // A point the router cannot give ends the shape.
    for (LONG i = 0; i < count; ++i) {
      geoPoint p{};
      if (FAILED(router->GetShapePoint(i, &p))) break;
      d->shape.Add(ToPacked(p));
    }
    // The shape ends at the destination itself, even where the router's points stop short of it or
    // broke off early.
    d->shape.Add(centre);
    BuildDirections(router, isExit, m_state.m_current_system, &d->directions);
    return;
  }
  // The candidate's distance is in kilometres and a route's in metres. Converting it, 2.5 to 2500,
  // lets the sort key and the readers of the record use one unit.
  d->distance = d->candidate.distance * 1000.0;
  d->time = 0;
  d->shape.Add(run.origin);
  d->shape.Add(centre);
  d->directions.assign(1, DirectLine(isExit, distanceText, d->candidate.bearing));
}

void CLumeraComponent::CopyRoute(const RadarDestination& last, bool isExit, const CString& distanceText,
                                 RadarDestination* d) {
  d->shape = last.shape;
  d->distance = last.distance;
  d->time = last.time;
  d->routed = last.routed;
  if (!d->routed) {
    // The line names this record's own kind.
    d->directions.assign(1, DirectLine(isExit, distanceText, d->candidate.bearing));
    return;
  }
  d->directions = last.directions;
  // The exit note belongs to this record's own kind, not the previous one's.
  if (d->directions.empty()) return;
  CString& line = d->directions.back();
  const CString note(LumeraString(360).c_str());
  const bool hasNote = line.GetLength() >= note.GetLength() && line.Right(note.GetLength()) == note;
  // The note is there although the previous record is no exit, so BuildDirections did not add it
  // and it must stay. Otherwise an exit's note is removed for a non-exit, and a missing one is
  // added for an exit; two records of the same kind share the line unchanged.
  if (hasNote && !IsRadarExitCode(last.candidate.featureCode)) return;  // the route's own text
  if (hasNote && !isExit) line = line.Left(line.GetLength() - note.GetLength());
  if (!hasNote && isExit) line += note;
}

void CLumeraComponent::RunRadarRoutes(double radius) {
  // Lives until the end of the function, so the finishing message is still sent under the run's
  // guard and with the component held.
  RadarRunScope run(this);
  const RadarEnd end = RadarRunSteps(run, radius);
  switch (end) {
    case RadarEnd::kNoDestination:  // 14.
      run.RestoreRouter();
      run.Send(LCTL_RADAR_CLEAR);
      run.RestoreCursor();
      m_state.RadarInProgress = 0;
      break;
    case RadarEnd::kInterrupted:  // 15.
      run.RestoreRouter();
      run.Send(LCTL_RADAR_CLEAR);
      m_state.RadarInProgress = 0;
      m_state.TimerInterrupt = 0;
      run.RestoreCursor();
      break;
    case RadarEnd::kSorted:
    case RadarEnd::kFinishedOnly: break;
  }
  m_state.TimerInterrupt = 0;
  // 16.
  if (m_control && !m_disconnecting) {
    plat::ComPtr<IQuorvel_Lumera_Control> control;
    m_control->QueryInterface(IID_IQuorvel_Lumera_Control, control.put_void());
    if (control) {
      VARIANT none, result;
      VariantInit(&none);
      VariantInit(&result);
      control->Message(LCTL_RADAR_FINISHED, none, none, &result);
      VariantClear(&result);
    }
  }
}

}  // namespace lumera
