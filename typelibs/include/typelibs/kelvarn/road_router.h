// The routing component's interfaces: the routing interface (one method table answering four IIDs),
// the overlay interface, and the project's route-status interface.
//
// Conventions of IQuorvelFramework_RoadRouter (every version; the find component reads version 4):
// - Every method answers E_FAIL when the component has no route engine, then E_POINTER for a null out
//   or record pointer (nothing changed). Exceptions: GetRoadClassFeatureCount and GetRoadClassFeatures
//   check the pointer first; SetLongLegOption answers S_OK and GetLongLegOption -1 without an engine.
//   While a calculation runs (a progress sink calling back), every method answers E_FAIL.
// - VARIANT_BOOL in: only -1 (VARIANT_TRUE) is true; 1 (Win32 TRUE) and every other value are false.
//   VARIANT_BOOL out: -1 or 0.
// - Points: the 8-byte geoPoint {x, y} of packed map coordinates (x first), or two LONG arguments.
// - Road class 1-14 (anything else is class 0 inside); road kind 0-7; road preference 0 normal,
//   1 preferred, 2 avoid (any other value sets preferred; a stored scenic leaves the out value).
// - Distance units:  0 miles  (metres x 0.0006215040397762585)
//                    1 nautical miles (metres x 0.0005400734499891985)
//                    2 metres
//                    3 kilometres (metres x 0.001)
//   GetStepDistance leaves the out value unchanged for another unit; GetStepDistance2, GetStep's
//   elapsed distance and GetRouteDistance count another unit as miles.
// - Bad indexes: GetStepName "", GetStepHeading 2, GetStepTime/GetStepAttribute/2/3 0,
//   GetStepRoadType 0 and 0, GetStepShapeStart/End -1, GetStepReference -1, GetStepPoint/GetRouteStop/
//   GetStepDistance/GetStepDistance2 the out value unchanged (GetStepDistance2 answers 0.0);
//   RemoveStop, GetStop, SetStopFlag, GetStopFlag, GetShapePoint, GetLegEnds E_FAIL;
//   GetRoadEdit the record unchanged; FindRoadEdit not found: both unchanged.
// - Methods marked "loads edits" first read "RoadEdits.tbl" while the edits are not loaded.
#pragma once

#include <plat/base/hresult.h>
#include <plat/base/wintypes.h>
#include <plat/com/bstr.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <sarnex/sarnex.h>
#include <typelibs/host/framework.h>

#include <cstddef>

namespace kelvarn {
struct RoadEdit;  // the 56-byte road-edit record (kelvarn/road_edits.h)
}

inline constexpr IID IID_IQuorvelFramework_RoadRouter = {0x0136C402, 0x0CFA, 0x11D3, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_RoadRouter2 = {0xE0E99DC1, 0x3148, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
inline constexpr IID IID_IQuorvelFramework_RoadRouter3 = {0x31EE72C1, 0xE154, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};
// IID_IQuorvelFramework_RoadRouter4 is declared with the host's IIDs (typelibs/host/framework.h).
inline constexpr IID IID_IQuorvelFramework_RoadOverlay = {0x6A3F1C20, 0x58B1, 0x4E0D, {0x9C, 0x47, 0x2B, 0x15, 0xD8, 0x3E, 0x71, 0xA4}};
inline constexpr IID IID_IQuorvelKelvarn_RouteStatus = {0x2E7D4B91, 0x0C3A, 0x4F62, {0xB8, 0x15, 0x74, 0xE2, 0x9A, 0x06, 0xC3, 0x5D}};

// SetOverlayPath results.
inline constexpr HRESULT KELVARN_E_NO_ROADS = static_cast<HRESULT>(0x80040001);  // no roads in the rectangle
inline constexpr HRESULT KELVARN_E_AREA_TOO_LARGE = static_cast<HRESULT>(0x80040002);  // more than 30000 roads

// One step of a route as GetStep fills it (distances in the requested unit; the name belongs to the
// caller).
struct RouteStepInfo {
  LONG time;             // seconds
  LONG roadClass;        // 1-14, 0 unknown
  LONG roadKind;         // 0-7
  geoPoint point;        // where the step begins
  double distance;
  LONG attribute;
  LONG attribute2;
  BSTR name;
  LONG heading;          // sector 0-7
  LONG reference;        // leg index at a leg's first step, else -1
  LONG elapsedTime;      // seconds from the route start to the step
  double elapsedDistance;
};
static_assert(offsetof(RouteStepInfo, time) == 0 && offsetof(RouteStepInfo, roadClass) == 4 &&
              offsetof(RouteStepInfo, roadKind) == 8 && offsetof(RouteStepInfo, point) == 12 &&
              offsetof(RouteStepInfo, distance) == 24 && offsetof(RouteStepInfo, attribute) == 32 &&
              offsetof(RouteStepInfo, attribute2) == 36 && offsetof(RouteStepInfo, name) == 40 &&
              offsetof(RouteStepInfo, heading) == 48 && offsetof(RouteStepInfo, reference) == 52 &&
              offsetof(RouteStepInfo, elapsedTime) == 56 && offsetof(RouteStepInfo, elapsedDistance) == 64 &&
              sizeof(RouteStepInfo) == 72,
              "RouteStepInfo keeps its natural layout");

struct IQuorvelFramework_RoadRouter : IUnknown {
  virtual HRESULT SetLocalSearch(VARIANT_BOOL on) = 0;                                        // 3
  virtual HRESULT GetLocalSearch(VARIANT_BOOL* on) = 0;                                       // 4
  virtual HRESULT SetRetrievalParameter(SHORT value) = 0;                                     // 5
  virtual HRESULT GetRetrievalParameter(SHORT* value) = 0;                                    // 6
  virtual HRESULT SetLinkLimit(LONG metres) = 0;                                              // 7
  virtual HRESULT GetLinkLimit(LONG* metres) = 0;                                             // 8
  // 0 empties the feature table, 1 rebuilds the built-in one; other values are ignored.
  virtual HRESULT SetRoadClassMode(LONG mode) = 0;                                            // 9
  // 0 or 1; unchanged while neither is in force.
  virtual HRESULT GetRoadClassMode(LONG* mode) = 0;                                           // 10
  // count < 1 or a class outside 1-14: nothing; a null array with count >= 1: E_POINTER.
  virtual HRESULT SetRoadClassFeatures(LONG roadClass, LONG* codes, LONG count) = 0;          // 11
  // E_FAIL when the code is not in the table; *second is always 0.
  virtual HRESULT GetFeatureRoadClass(LONG code, LONG* roadClass, LONG* second) = 0;         // 12
  virtual HRESULT SetSearchLimitB(LONG value) = 0;                                            // 13
  virtual HRESULT GetSearchLimitB(LONG* value) = 0;                                           // 14
  virtual HRESULT SetSearchLimitB2(LONG value) = 0;                                           // 15
  virtual HRESULT GetSearchLimitB2(LONG* value) = 0;                                          // 16
  virtual HRESULT SetConnectivitySearch(VARIANT_BOOL on) = 0;                                 // 17
  virtual HRESULT GetConnectivitySearch(VARIANT_BOOL* on) = 0;                                // 18
  // Always S_OK; IQuorvelKelvarn_RouteStatus::GetNetworkOpen tells the outcome.
  virtual HRESULT OpenNetwork(BSTR folder) = 0;                                               // 19
  // The folder of the open network; "" while none is open.
  virtual HRESULT GetNetworkInfo(BSTR* folder) = 0;                                           // 20
  virtual HRESULT SetSnapLimit(LONG metres) = 0;                                              // 21
  virtual HRESULT GetSnapLimit(LONG* metres) = 0;                                             // 22
  virtual HRESULT SetCacheOption(VARIANT_BOOL on) = 0;                                        // 23
  virtual HRESULT GetCacheOption(VARIANT_BOOL* on) = 0;                                       // 24
  virtual HRESULT SetCacheOption2(VARIANT_BOOL on, LONG value) = 0;                           // 25
  virtual HRESULT GetCacheOption2(VARIANT_BOOL* on, LONG* value) = 0;                         // 26
  virtual HRESULT SetNetworkFlag(VARIANT_BOOL on) = 0;                                        // 27
  virtual HRESULT GetNetworkFlag(VARIANT_BOOL* on) = 0;                                       // 28
  virtual HRESULT SetSnapLimit2(LONG rings) = 0;                                              // 29
  virtual HRESULT GetSnapLimit2(LONG* rings) = 0;                                             // 30
  virtual HRESULT SetSearchLimitA(LONG value) = 0;                                            // 31
  virtual HRESULT GetSearchLimitA(LONG* value) = 0;                                           // 32
  virtual HRESULT SetSearchLimitA2(LONG value) = 0;                                           // 33
  virtual HRESULT GetSearchLimitA2(LONG* value) = 0;                                          // 34
  virtual HRESULT SetSearchLimitA3(LONG value) = 0;                                           // 35
  virtual HRESULT GetSearchLimitA3(LONG* value) = 0;                                          // 36
  // E_POINTER for any null out; E_FAIL when no node is found.
  virtual HRESULT FindNearestNode(LONG x, LONG y, LONG radius, LONG minimum, geoPoint* node, LONG* distance,
                                  LONG* id1, LONG* id2) = 0;                                  // 37
  // E_FAIL when 100 stops are entered.
  virtual HRESULT AddStop(LONG x, LONG y, VARIANT_BOOL passThrough) = 0;                      // 38
  virtual HRESULT RemoveStop(LONG index) = 0;                                                 // 39
  virtual HRESULT ClearStops() = 0;                                                           // 40
  virtual HRESULT GetStopCount(LONG* count) = 0;                                              // 41
  virtual HRESULT GetStop(LONG index, geoPoint* point, VARIANT_BOOL* passThrough) = 0;        // 42
  virtual HRESULT SetStopFlag(LONG index, VARIANT_BOOL passThrough) = 0;                      // 43
  virtual HRESULT GetStopFlag(LONG index, VARIANT_BOOL* passThrough) = 0;                     // 44
  // Loads edits. Modes 0-3 calculate (*ok -1 or 0); another mode: *ok 0. Always S_OK.
  virtual HRESULT CalculateRoute(LONG mode, VARIANT_BOOL* ok) = 0;                            // 45
  virtual HRESULT GetRouteStopCount(LONG* count) = 0;                                         // 46
  virtual HRESULT GetRouteStop(LONG index, geoPoint* point) = 0;                              // 47
  virtual HRESULT GetStepCount(LONG* count) = 0;                                              // 48
  virtual HRESULT GetStepName(LONG step, BSTR* name) = 0;                                     // 49
  virtual HRESULT GetStepHeading(LONG step, LONG* heading) = 0;                               // 50
  virtual HRESULT GetStepTime(LONG step, LONG* seconds) = 0;                                  // 51
  // E_POINTER when either pointer is null.
  virtual HRESULT GetStepRoadType(LONG step, LONG* roadClass, LONG* roadKind) = 0;            // 52
  virtual HRESULT GetStepPoint(LONG step, geoPoint* point) = 0;                               // 53
  virtual HRESULT GetStepDistance(LONG step, LONG unit, double* distance) = 0;                // 54
  virtual HRESULT GetStepAttribute(LONG step, LONG* value) = 0;                               // 55
  virtual HRESULT GetStepAttribute2(LONG step, LONG* value) = 0;                              // 56
  // Seconds from the route start to the step.
  virtual HRESULT GetStepAttribute3(LONG step, LONG* seconds) = 0;                            // 57
  virtual HRESULT GetStepDistance2(LONG step, LONG unit, double* distance) = 0;               // 58
  virtual HRESULT GetStepShapeStart(LONG step, LONG* index) = 0;                              // 59
  virtual HRESULT GetStepShapeEnd(LONG step, LONG* index) = 0;                                // 60
  virtual HRESULT GetStepReference(LONG step, LONG* leg) = 0;                                 // 61
  // Slots 49, 50, 51, 52, 53, 54, 55, 56, 61, 57, 58 in that order into the record.
  virtual HRESULT GetStep(LONG step, LONG unit, RouteStepInfo* info) = 0;                     // 62
  virtual HRESULT GetRouteTime(LONG* seconds) = 0;                                            // 63
  virtual HRESULT GetRouteDistance(LONG unit, double* distance) = 0;                          // 64
  virtual HRESULT GetShapePointCount(LONG* count) = 0;                                        // 65
  virtual HRESULT GetShapePoint(LONG index, geoPoint* point) = 0;                             // 66
  virtual HRESULT HasStepReference(LONG step, VARIANT_BOOL* has) = 0;                         // 67
  virtual HRESULT SetSearchOption(LONG value) = 0;                                            // 68
  virtual HRESULT GetSearchOption(LONG* value) = 0;                                           // 69
  virtual HRESULT SetSearchFlag(VARIANT_BOOL on) = 0;                                         // 70
  virtual HRESULT GetSearchFlag(VARIANT_BOOL* on) = 0;                                        // 71
  virtual HRESULT SetSearchFlag2(VARIANT_BOOL on) = 0;                                        // 72
  virtual HRESULT GetSearchFlag2(VARIANT_BOOL* on) = 0;                                       // 73
  virtual HRESULT SetSearchFlag3(VARIANT_BOOL on) = 0;                                        // 74
  virtual HRESULT GetSearchFlag3(VARIANT_BOOL* on) = 0;                                       // 75
  virtual HRESULT SetSearchFlag4(VARIANT_BOOL on) = 0;                                        // 76
  virtual HRESULT GetSearchFlag4(VARIANT_BOOL* on) = 0;                                       // 77
  // A file path; null or "" resolves "?ProductData.RoutingSpeedTable" and reads its "Speed.tbl".
  // E_FAIL when nothing could be loaded (the defaults stay).
  virtual HRESULT LoadSpeedTable(BSTR path) = 0;                                              // 78
  virtual HRESULT ResetSpeedTable() = 0;                                                      // 79
  // E_FAIL for a refused type or a speed outside 1-32767.
  virtual HRESULT SetRoadTypeSpeeds(LONG roadClass, LONG roadKind, LONG speed) = 0;           // 80
  virtual HRESULT GetRoadTypeSpeeds(LONG roadClass, LONG roadKind, SHORT* speed) = 0;         // 81
  virtual HRESULT SetRoadTypePreference(LONG roadClass, LONG roadKind, LONG preference) = 0;  // 82
  virtual HRESULT GetRoadTypePreference(LONG roadClass, LONG roadKind, LONG* preference) = 0; // 83
  // An object without IQuorvelFramework_RouteProgressSink: the old sink is released, S_OK.
  virtual HRESULT SetProgressSink(IUnknown* sink) = 0;                                        // 84
  virtual HRESULT ClearProgressSink() = 0;                                                    // 85
  virtual HRESULT AddRoadEdit(kelvarn::RoadEdit* edit) = 0;                                   // 86 loads edits
  virtual HRESULT RemoveRoadEdit(LONG id) = 0;                                                // 87 loads edits
  virtual HRESULT ClearRoadEdits() = 0;                                                       // 88 counts as a load
  virtual HRESULT GetRoadEditCount(LONG* count) = 0;                                          // 89 loads edits
  virtual HRESULT GetRoadEdit(LONG index, kelvarn::RoadEdit* edit) = 0;                       // 90 loads edits
  virtual HRESULT FindRoadEdit(kelvarn::RoadEdit* edit, LONG* index) = 0;                     // 91 loads edits
  virtual HRESULT UpdateRoadEdit(kelvarn::RoadEdit* edit) = 0;                                // 92 loads edits
  virtual HRESULT GetLegEnds(LONG leg, geoPoint* first, geoPoint* second) = 0;                // 93
  // Road-filter handles (qvfc): old may be null. Setting destroys no filter, so a handle handed out
  // (GetRoadFilter, or old) stays usable and can be set again; 0 sets the component's own road filter
  // again. The component destroys the filter it holds when it is destroyed, a caller's included.
  virtual HRESULT SetRoadFilter(LONG filter, LONG* old) = 0;                                  // 94
  virtual HRESULT GetRoadFilter(LONG* filter) = 0;                                            // 95
  // A code already in the table keeps its class.
  virtual HRESULT SetFeatureRoadClass(LONG code, LONG roadClass) = 0;                         // 96
  virtual HRESULT RemoveFeatureRoadClass(LONG code) = 0;                                      // 97
  virtual HRESULT GetRoadClassFeatureCount(LONG roadClass, LONG* count) = 0;                  // 98
  // At most max codes in ascending order; max 0 or a null array writes nothing.
  virtual HRESULT GetRoadClassFeatures(LONG roadClass, LONG* codes, LONG max) = 0;            // 99
  virtual HRESULT ClearRoadClassFeatures(LONG roadClass) = 0;                                 // 100
  virtual HRESULT ApplyRoadClassSet(LONG roadClass) = 0;                                      // 101
  // S_OK, KELVARN_E_NO_ROADS or KELVARN_E_AREA_TOO_LARGE.
  virtual HRESULT SetOverlayPath(LONG x1, LONG y1, LONG x2, LONG y2) = 0;                     // 102
  virtual HRESULT ClearOverlayPath() = 0;                                                     // 103
  // The route-result pass of long legs (on by default).
  virtual HRESULT SetLongLegOption(VARIANT_BOOL on) = 0;                                      // 104
  virtual HRESULT GetLongLegOption(VARIANT_BOOL* on) = 0;                                     // 105
};

// The four published versions share the one method table.
using IQuorvelFramework_RoadRouter2 = IQuorvelFramework_RoadRouter;
using IQuorvelFramework_RoadRouter3 = IQuorvelFramework_RoadRouter;
using IQuorvelFramework_RoadRouter4 = IQuorvelFramework_RoadRouter;

// The overlay of added points and polylines. Pairs are (x, y) of packed 32-bit coordinates.
struct IQuorvelFramework_RoadOverlay : IUnknown {
  // E_FAIL for a null rectangle; S_OK and nothing without a road network.
  virtual HRESULT LoadArea(geoRect* rect) = 0;                                                // 3
  // E_POINTER for a null id; E_FAIL for null pairs or a count below 1.
  virtual HRESULT AddPolyline(ULONG* pairs, LONG count, ULONG* id) = 0;                       // 4
  virtual HRESULT AddPoint(ULONG* pair, ULONG* id) = 0;                                       // 5
  virtual HRESULT Remove(ULONG id) = 0;                                                       // 6
  virtual HRESULT Clear() = 0;                                                                // 7
  virtual HRESULT UpdateAll(ULONG* pair) = 0;                                                 // 8
  virtual HRESULT Update(ULONG id, ULONG* pair) = 0;                                          // 9
  // An unknown id leaves *count unchanged.
  virtual HRESULT GetPointCount(ULONG id, LONG* count) = 0;                                   // 10
  // Writes at most the count GetPointCount last answered for the id (pairs sized by it).
  virtual HRESULT GetPoints(ULONG id, ULONG* pairs) = 0;                                      // 11
};

// The route and network status (a project interface of the routing component).
struct IQuorvelKelvarn_RouteStatus : IUnknown {
  // The status of the last calculation or network open (0 success; the route statuses 1-24).
  virtual HRESULT GetRouteStatus(LONG* status) = 0;                                           // 3
  virtual HRESULT GetNetworkOpen(VARIANT_BOOL* open) = 0;                                     // 4
  // -1 not searched, 2 short-leg search, 3 long-leg search; E_INVALIDARG outside the legs of the last
  // calculation.
  virtual HRESULT GetLegSearch(LONG leg, LONG* search) = 0;                                   // 5
  // What ended the last calculation with status 24, the road network damaged: the file, the record and
  // the rule it breaks, as a new BSTR (the caller frees it); an empty string after any other outcome.
  virtual HRESULT GetNetworkDamage(BSTR* text) = 0;                                           // 6
};
