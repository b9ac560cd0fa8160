// Inserting a Radar destination into the host's active route (code 46), and the GPS position as the
// Radar accepts it.
//
// The destination arrives as an address in a VT_I4. Only the address of a record in the current
// destination list is taken; a record freed by a reset since the pane read it, or any other number, does
// nothing. With an origin that is not valid nothing is inserted and nothing is changed.
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>
#include <plat/sys/clock.h>
#include <plat/win/winuser.h>
#include <typelibs/lumera/radar_destination.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumera {

namespace {

constexpr uint32_t kStrInsertStop = 362;  // "Insert stop at <b>%s</b> into route <b>%s</b>?"
constexpr int32_t kStyleYesNoQuestion = 36;
constexpr int32_t kAnswerYes = 6;
constexpr int32_t kAnswerNo = 7;
constexpr LONG kGpsReceiver = 1;
constexpr LONG kEditSettingRecalculate = 1;
constexpr LONG kStopKindDestination = 1;
constexpr LONG kStopKindOrigin = 2;
constexpr int32_t kOriginGps = 4;
// Widens the range checks in ReadRadarGpsPosition by one double epsilon.
constexpr double kBoundTolerance = 2.220446049250313e-16;

// The asctime form of a local time ("Sat Feb  3 04:05:06 2001"), in the C locale's English names.
CString AscTimeText(const SYSTEMTIME& t) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = t.wDayOfWeek < 7 ? kDays[t.wDayOfWeek] : "???";
  const char* month = t.wMonth >= 1 && t.wMonth <= 12 ? kMonths[t.wMonth - 1] : "???";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", day, month, t.wDay, t.wHour, t.wMinute,
                t.wSecond, t.wYear);
  CString text(buffer);
  // Takes off the newline that the asctime form ends with, since the text goes into a stop label.
  text.Trim();
  return text;
}

}  // namespace

// Writes *point and *status only after every check has passed, so on false the caller's values are
// untouched. point must not be null; status may be.
bool CLumeraComponent::ReadRadarGpsPosition(PackedPoint* point, int32_t* status) {
  auto* gps = svc<IQuorvel_GPS_Status>(kSvcGpsStatus);
  auto* advanced = svc<IQuorvel_GPS_Advanced>(kSvcGpsAdvanced);
  if (!gps || !advanced) return false;
  LONG tracking = 0;
  if (FAILED(gps->IsTracking(kGpsReceiver, &tracking)) || tracking == 0) return false;
  // Starting from NaN means a getter that reports success without writing a value is still refused
  // by the range checks.
  double latitude = NAN, longitude = NAN;
  if (FAILED(gps->Latitude(kGpsReceiver, &latitude)) || FAILED(gps->Longitude(kGpsReceiver, &longitude))) return false;
  // NaN fails every comparison, infinities the bounds.
  if (!(latitude >= -90.0 - kBoundTolerance && latitude <= 90.0 + kBoundTolerance)) return false;
  // The longitude range is half open: -180 is accepted and 180 refused, so the same meridian has
  // one form.
  if (!(longitude >= -180.0 - kBoundTolerance && longitude < 180.0 - kBoundTolerance)) return false;
  SHORT fix = 0;
  // Status values 0 and 1 count as no usable position; any other value is accepted and handed back
  // through status.
  if (FAILED(advanced->Status(kGpsReceiver, &fix)) || fix == 0 || fix == 1) return false;
  *point = {PackLongitude(longitude), PackLatitude(latitude)};
  if (status) *status = fix;
  return true;
}

// Everything that can refuse the request, including the user's answer and the origin check, comes
// before step 5 starts to change the selection and edit setting.
void CLumeraComponent::RadarInsertStop(intptr_t address) {
  // 1.
  const LumeraItineraryList* list = m_state.pItins;
  if (address == 0 || !list) return;
  // The number is only compared with the pointers in the list. It is dereferenced after a match,
  // so a stale address is never read.
  const auto found = std::find_if(list->begin(), list->end(), [address](const RadarDestination* d) {
    return d && reinterpret_cast<intptr_t>(d) == address;
  });
  if (found == list->end()) return;
  const RadarDestination& d = **found;
  auto* active = svc<IQuorvelFramework_ActiveRoute>(kSvcActiveRoute);
  auto* tracking = svc<IQuorvelFramework_TrackRoute>(kSvcTrackRoute);
  const LONG routeId = m_state.m_nCurrentAppRouteID;
  if (!active || routeId == 0 || m_activeRouteName.IsEmpty() || !tracking) return;
  LONG handle = 0;
  // The shape handle is used in step 6 to move the origin onto the route. It is fetched here so
  // that a failure ends the request before the user is asked.
  if (FAILED(tracking->GetRouteShapeHandle(routeId, &handle))) return;
  // 2.
  const PackedPoint target = CentreOf(PackedRect{d.candidate.rect.p1.x, d.candidate.rect.p1.y, d.candidate.rect.p2.x,
                                                 d.candidate.rect.p2.y});
  if (!IsPackedPointInWorld(target)) return;
  // A candidate without a name is shown, and inserted, under its first info text.
  const CString label = d.candidate.name.IsEmpty() ? d.candidate.info[0] : d.candidate.name;
  // 3.
  CString question;
  question.Format(LumeraString(kStrInsertStop).c_str(), label.str(), m_activeRouteName.str());
  // Starts as No, so the route stays unchanged if ShowMessage returns without storing an answer.
  int32_t answer = kAnswerNo;
  ShowMessage(question, &answer, kStyleYesNoQuestion);
  if (answer != kAnswerYes) return;
  // 4.
  PackedPoint origin{0, 0};
  CString originLabel;
  // Without an accepted GPS position the map centre becomes the origin, and the label tells the
  // user which one was used.
  if (ReadRadarGpsPosition(&origin, nullptr)) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    originLabel.Format("GPS at %s", AscTimeText(now).str());
  } else {
    GetMapCenter(&origin);
    originLabel = "Map Center";
  }
  // 5. Without a valid origin nothing is inserted, so nothing is saved or changed either.
  if (!IsPackedPointInWorld(origin)) return;
  auto* editor = svc<IQuorvelFramework_RouteEditor>(kSvcRouteEditor);
  // The selection is -1 during the insertions and is put back in step 8, so no return may be added
  // between here and there.
  LONG savedSelection = 0;
  active->GetSelection(&savedSelection);
  active->SetSelection(-1);
  // f1: the recalculation setting exists. f2: its value before it was switched off. f3: the route
  // was already calculated. Step 8 restores the setting if f1 and f2 are both non-zero; otherwise
  // it recalculates directly, but only if f3 is set.
  LONG f1 = 0, f2 = 0, f3 = 0;
  if (editor && SUCCEEDED(editor->HasEditSetting(kEditSettingRecalculate, &f1)) && f1 != 0) {
    if (FAILED(editor->GetEditSetting(kEditSettingRecalculate, &f2))) f2 = 0;
    editor->SetEditSetting(kEditSettingRecalculate, 0);
  } else {
    // The call may have failed after writing f1, and step 8 must not restore a setting that was
    // not switched off here.
    f1 = 0;
  }
  if (FAILED(active->IsRouteCalculated(routeId, &f3))) f3 = 0;
  // 6.
  bool inserted = false;
  auto* shapes = svc<IQuorvelFramework_HostService20>(kSvcHostService20);
  LONG hasShape = 0;
  if (m_state.LastRadarSearchType == kOriginGps && shapes && SUCCEEDED(shapes->HasFollowedShape(&hasShape)) &&
      hasShape != 0) {
    // The origin moves to the nearest point on the route only if both lookups succeed and the
    // result lies in the world. Otherwise it stays as read.
    LONG a = 0, b = 0;
    QvMapPoint onRoute{0, 0};
    if (SUCCEEDED(shapes->NearestShapeSegment(handle, static_cast<LONG>(origin.x), static_cast<LONG>(origin.y), 0, 0,
                                              &a, &b)) &&
        SUCCEEDED(shapes->NearestPointOnSegment(handle, a, b, static_cast<LONG>(origin.x),
                                                static_cast<LONG>(origin.y), &onRoute)) &&
        IsPackedPointInWorld(PackedPoint{onRoute.x, onRoute.y}))
      origin = {onRoute.x, onRoute.y};
  }
  if (editor) {
    Bstr originName(originLabel);
    // The origin goes in before the destination. Each result is or-ed into inserted, so one
    // success is enough for Apply at the end.
    inserted |= SUCCEEDED(editor->InsertStop(routeId, 1, -1, static_cast<LONG>(origin.x), static_cast<LONG>(origin.y),
                                             kStopKindOrigin, originName, 0));
    // 7.
    Bstr name(label);
    inserted |= SUCCEEDED(editor->InsertStop(routeId, 1, -1, static_cast<LONG>(target.x), static_cast<LONG>(target.y),
                                             kStopKindDestination, name, 0));
  }
  // 8.
  if (editor && f1 != 0 && f2 != 0)
    editor->SetEditSetting(kEditSettingRecalculate, f2);
  else if (editor && f3 != 0)
    editor->RecalculateRoute(routeId);
  active->SetSelection(savedSelection);
  if (inserted) active->Apply();
}

}  // namespace lumera
