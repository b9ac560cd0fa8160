// The route report control's type library: its identities, the dispatch interface `_DPellastor` (28
// members) and the event interface `_DPellastorEvents` (66 events, dispids 1-66).
//
// Both interfaces are tables. The event table below is the one place where an event's dispid, name and
// parameters are written: the dispid constants, the typed fire functions of the report, the container's
// sink dispatch and the tests' recording sink are all made from it.
//
// Every event starts with the short `ControlCookie`. The route events come in four shapes:
//   I  itinerary entry: cookie, long nRtKey, long nLegKey, long nItinIndex, short* flag, outputs
//   L  leg:             cookie, long nRtKey, long nLegIndex, short* flag, outputs
//   R  route ("line"):  cookie, long nRtKey, short* flag, outputs
//   P  point:           cookie, long nRtKey, long nPointIndex, short* flag, outputs
// The three counts (GetItinCount, GetLegCount, GetPointCount) have no index parameter; `O` marks the
// events of no shape. Parameter names stand as the interface has them (`controlCokie` in GetItinMBR,
// `bSucceed` in GetLegRouteType, `nPointKey` in GetPointFeatureCode): dispatch goes by dispid.
// Coordinates are packed map coordinates (32-bit; lat is y, lon is x).
#pragma once

#include <plat/com/dispatch.h>
#include <plat/com/guid.h>
#include <plat/com/variant.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pellastor_tlb {

// Turns one X-macro table into the event enumerators, the parameter arrays and the kEvents rows at
// compile time, beside a handwritten table of the dispatch members. Row n of both tables holds
// dispid n, so FindEvent and FindMember go straight from a dispid to its row. Code that fires an
// event can check its C++ argument types with ArgumentsMatch, which maps each type through
// kVarTypeOf and compares the results with the row. The tables are constants and nothing changes
// at run time; only the order of the macro expansions matters, as the rows refer to the parameter
// arrays.
inline constexpr GUID LIBID_PELLASTORLib = {0x8492B5D7, 0xB5AC, 0x4F01, {0xA4, 0xAF, 0x1B, 0x59, 0x37, 0xB2, 0xED, 0x63}};
// COM identifies a type library by its LIBID together with the major and minor version, so these
// two numbers belong to the GUID above and change with the interface.
inline constexpr uint16_t kLibVersionMajor = 1;
inline constexpr uint16_t kLibVersionMinor = 0;
inline constexpr const char* kLibHelpString = "Pellastor ActiveX Control module";
inline constexpr const char* kLibHelpFile = "Pellastor.hlp";

// COM knows an interface or class only by its GUID. A container that asks for one of these must
// use the same sixteen bytes, so a value stays fixed as long as the interface behind it keeps its
// members.
inline constexpr IID DIID__DPellastor = {0xF4AAE2D7, 0xB69B, 0x48C1, {0xB3, 0x92, 0x5B, 0xEF, 0x8D, 0xCC, 0xDC, 0xFF}};
inline constexpr IID DIID__DPellastorEvents = {0x5E9614C2, 0xD0E8, 0x4C48, {0x8C, 0x4A, 0xB2, 0x0D, 0x2F, 0xAB, 0x46, 0x69}};
inline constexpr CLSID CLSID_Pellastor = {0x405C2619, 0x56AB, 0x4BB0, {0xB4, 0x57, 0x9E, 0xF0, 0x40, 0xA9, 0xB1, 0x0C}};
inline constexpr const char* kProgId = "Quorvel.TB2003.Pellastor.1";
inline constexpr CLSID CLSID_PellastorPropPage = {0x20016EF4, 0x4CB6, 0x11D3, {0xA3, 0xFA, 0x00, 0x00, 0xC0, 0x50, 0x66, 0x58}};
inline constexpr const char* kPropPageProgId = "Pellastor.PellastorPropPage.1";

// One parameter: its type (VT_I2 short, VT_I4 long, VT_R8 double, VT_BSTR; with VT_BYREF for an output
// the container fills) and its name.
struct Param {
  // An output is the base type with the VT_BYREF bit added: VT_I4 is 3 and VT_BYREF is 0x4000, so
  // a long the container fills has 0x4003. Compare the whole value to tell an input from an output
  // of the same type.
  VARTYPE vt;
  const char* name;
  // Tests only the flag bit, so the answer does not depend on the base type.
  bool by_ref() const { return (vt & VT_BYREF) != 0; }
};

// ---- _DPellastor ----

struct Member {
  // Must equal the row's position plus one, since FindMember indexes with id - 1.
  DISPID id;
  const char* name;
  bool property;  // ControlCookie only: a read/write property of type short
  // A view, not a copy: it points at one of the constant arrays in detail, which live as long as
  // the program. Empty for a member without arguments.
  std::span<const Param> params;
};

namespace detail {
// C++ has no arrays of length zero, so this holds one placeholder entry that kNone leaves out of
// its span.
inline constexpr Param kNoParams[1] = {{VT_EMPTY, ""}};
// For the property this entry gives the type of the value that is read or written.
inline constexpr Param kShortProperty[] = {{VT_I2, "ControlCookie"}};
// The span in kMembers takes its length from the array, so SetColors gets eight parameters from
// these eight entries. Adding or removing an entry changes the member's signature with no other
// edit.
inline constexpr Param kSetColors[] = {{VT_I4, "nDlgColor"}, {VT_I4, "sDlgColor"}, {VT_I4, "textColor"},
                                       {VT_I4, "nColor"},    {VT_I4, "sColor"},    {VT_I4, "hColor"},
                                       {VT_I4, "dColor"},    {VT_I4, "listBoxColor"}};
inline constexpr Param kRegPath[] = {{VT_BSTR, "lpPath"}};
// Shared by AddRoute, RemoveRoute, RefreshRoute, SetActiveRoute and UpdateRouteName; a change here
// changes the signature of all five.
inline constexpr Param kRtKey[] = {{VT_I4, "nRtKey"}};
inline constexpr Param kUnits[] = {{VT_I2, "nUnits"}};
inline constexpr Param kDatum[] = {{VT_I2, "nDatum"}};
inline constexpr Param kLlf[] = {{VT_I2, "nllf"}};
inline constexpr Param kBearing[] = {{VT_I2, "nBearing"}};
inline constexpr Param kTracking[] = {{VT_I2, "bTracking"}};
inline constexpr Param kRouteCheck[] = {{VT_I4, "nRtKey"}, {VT_I2, "bCheck"}};
// The one output among the dispatch members: GetGPSTrackingStatus writes its answer through this
// pointer instead of returning it.
inline constexpr Param kIsTracking[] = {{VT_BYREF | VT_I2, "bIsTracking"}};
inline constexpr Param kGpsOn[] = {{VT_I2, "bOn"}};
inline constexpr Param kZone[] = {{VT_BSTR, "strSPCSZONE"}};
inline constexpr Param kPackage[] = {{VT_I2, "nPackage"}};
inline constexpr Param kProduct[] = {{VT_I4, "nProduct"}};
inline constexpr Param kCtrlHeight[] = {{VT_I2, "nCtrlHeight"}};
inline constexpr Param kFontSize[] = {{VT_I2, "nFontSize"}};
// Starts at the placeholder but has length 0, so a loop over the parameters runs no step and
// size() is 0.
inline constexpr std::span<const Param> kNone = std::span<const Param>(kNoParams, 0);
}  // namespace detail

// Rows stay in dispid order without gaps, because FindMember uses the position. These dispids are
// separate from those of the events: SetActiveRoute is member 13, a call into the control, and
// also event 53, which the control fires.
inline constexpr Member kMembers[] = {
    {1, "ControlCookie", true, detail::kShortProperty},
    {2, "SetColors", false, detail::kSetColors},
    {3, "InitializeWindow", false, detail::kNone},
    {4, "SetRegPath", false, detail::kRegPath},
    {5, "AddRoute", false, detail::kRtKey},
    {6, "RemoveRoute", false, detail::kRtKey},
    {7, "RefreshAllRoutes", false, detail::kNone},
    {8, "RefreshRoute", false, detail::kRtKey},
    {9, "SetUnitSystem", false, detail::kUnits},
    {10, "SetDatum", false, detail::kDatum},
    {11, "SetLLF", false, detail::kLlf},
    {12, "SetBearingType", false, detail::kBearing},
    {13, "SetActiveRoute", false, detail::kRtKey},
    {14, "SetGPSTrackingStatus", false, detail::kTracking},
    {15, "GPSTrackingUpdate", false, detail::kNone},
    {16, "UpdateRouteName", false, detail::kRtKey},
    {17, "SetRouteCheck", false, detail::kRouteCheck},
    {18, "GetGPSTrackingStatus", false, detail::kIsTracking},
    {19, "SetBackFocus", false, detail::kNone},
    {20, "Disconnect", false, detail::kNone},
    {21, "SetGPSStatus", false, detail::kGpsOn},
    {22, "SetStatePlaneZone", false, detail::kZone},
    {23, "SetNavPackageType", false, detail::kPackage},
    {24, "SetProduct", false, detail::kProduct},
    {25, "SetStdCtrlHeight", false, detail::kCtrlHeight},
    {26, "SetStdMenuFontSize", false, detail::kFontSize},
    {27, "ShowDirectionView", false, detail::kNone},
    {28, "ShowTurnView", false, detail::kNone},
};
inline constexpr size_t kMemberCount = sizeof(kMembers) / sizeof(kMembers[0]);
// Stops the build when a row is added or lost. It checks the number of rows, not their order, so a
// new member goes at the end with the next dispid.
static_assert(kMemberCount == 28);

// ---- _DPellastorEvents ----
//
// X(dispid, name, shape, never_fired, (parameters)): V(type, name) an input, R(type, name) a by-reference
// output; types I2 short, I4 long, R8 double, BSTR. The cookie is written out in every row.
#define PELLASTOR_EVENTS(X, V, R)                                                                                  \
  X(1, GetItinCount, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), R(I2, bSucceeded), R(I4, nCount))) \
  X(2, GetItinName, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(BSTR, bstrName))) \
  X(3, GetItinRoadType, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I2, nRoadType))) \
  X(4, GetRoadTypeModifier, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I2, nModifier))) \
  X(5, GetItinDistance, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(R8, fDistance))) \
  X(6, GetItinTime, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I4, lTime))) \
  X(7, GetItinDirection, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I2, nDirection))) \
  X(8, GetItinBearing, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(R8, fBearing))) \
  X(9, GetItinCfcc, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I4, nCfcc))) \
  X(10, GetItinPlaceID, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I4, nPlaceID))) \
  X(11, GetItinExitID, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I4, nExitID))) \
  X(12, GetItinStopIndex, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I4, nStopIndex))) \
  X(13, GetItinTimeFromStart, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I4, nTimeFromStart))) \
  X(14, GetItinDistanceFromStart, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(R8, fDistance))) \
  X(15, GetItinMBR, 'I', false, (V(I2, controlCokie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I4, nw_lat), R(I4, nw_lon), R(I4, se_lat), R(I4, se_lon), R(I2, bIsInverseMBR))) \
  X(16, GetLegCount, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I4, nLegCount))) \
  X(17, GetLegText, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(BSTR, bstrText))) \
  X(18, GetLegFeatureCode, 'L', true, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(I4, nFeatureCode))) \
  X(19, GetLegKey, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(I4, nKey))) \
  X(20, GetLegKVID, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(I2, nKVID))) \
  X(21, GetLegRouteType, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceed), R(I2, nRtType))) \
  X(22, GetLegDistance, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(R8, fDistance))) \
  X(23, GetLegTime, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(I4, nTime))) \
  X(24, GetLegBearing, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(R8, fBearing))) \
  X(25, GetLegTimeFromStart, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(I4, nTimeFromStart))) \
  X(26, GetLegDistanceFromStart, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(R8, fDistanceFromStart))) \
  X(27, GetLegMBR, 'L', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegIndex), R(I2, bSucceeded), R(I4, nw_lat), R(I4, nw_lon), R(I4, se_lat), R(I4, se_lon), R(I2, bIsInverseMBR))) \
  X(28, BeginLineQuery, 'O', false, (V(I2, ControlCookie))) \
  X(29, EndLineQuery, 'O', false, (V(I2, ControlCookie))) \
  X(30, GetNextLine, 'O', false, (V(I2, ControlCookie), R(I2, bSucceeded), R(I4, nRtKey))) \
  X(31, GetLineText, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(BSTR, bstrText))) \
  X(32, GetLineFeatureCode, 'R', true, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I4, nFeatureCode))) \
  X(33, GetLineDisplayed, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I2, bDisplayed))) \
  X(34, GetLineDistance, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(R8, fDistance))) \
  X(35, GetLineTime, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I4, nTime))) \
  X(36, GetLineBearing, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(R8, fBearing))) \
  X(37, GetLineDateCreated, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I4, nDateCreated))) \
  X(38, GetLineDateLastModified, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I4, nDateLastModified))) \
  X(39, GetLineCurrentPointIndex, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I4, nCurrentPointIndex))) \
  X(40, GetLineIsWaypointList, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I2, bIsWaypointList))) \
  X(41, GetLineMBR, 'R', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I4, nw_lat), R(I4, nw_lon), R(I4, se_lat), R(I4, se_lon), R(I2, bIsInverseMBR))) \
  X(42, GetPointCount, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), R(I2, bSucceeded), R(I4, nCount))) \
  X(43, GetPointGeoPoint, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(I4, lat), R(I4, lon))) \
  X(44, GetPointText, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(BSTR, bstrText))) \
  X(45, GetPointNote, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(BSTR, bstrNote))) \
  X(46, GetPointFeatureCode, 'P', true, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointKey), R(I2, bSucceeded), R(I4, nFeatureCode))) \
  X(47, GetPointKey, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(I4, nKey))) \
  X(48, GetPointType, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(I2, nType))) \
  X(49, GetPointPlaceID, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(I4, nPlaceID))) \
  X(50, GetPointExitID, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(I4, nExitID))) \
  X(51, SetMapCenter, 'O', false, (V(I2, ControlCookie), V(I4, lat), V(I4, lon), V(I4, mag), V(I4, zoom))) \
  X(52, SetMapMBR, 'O', false, (V(I2, ControlCookie), V(I4, nw_lat), V(I4, nw_lon), V(I4, se_lat), V(I4, se_lon))) \
  X(53, SetActiveRoute, 'O', false, (V(I2, ControlCookie), V(I4, nRtKey))) \
  X(54, ShowRoute, 'O', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I2, bShow))) \
  X(55, GetPlaceName, 'O', false, (V(I2, ControlCookie), V(I4, nID), R(BSTR, bstrName))) \
  X(56, GetCurrentGPSTrackInfo, 'O', false, (V(I2, ControlCookie), R(I2, bSucceeded), R(I4, nLegIndex), R(I4, nItinIndex), R(R8, fDistAwayFromNextItin), R(I4, lTimeAwayFromNextItin))) \
  X(57, SetCurrentPointIndex, 'O', true, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex))) \
  X(58, GetItinStartGeo, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(I4, lat), R(I4, lon))) \
  X(59, ExitFocus, 'O', false, (V(I2, ControlCookie))) \
  X(60, AdjustBearing, 'O', false, (V(I2, ControlCookie), V(I4, lat), V(I4, lon), V(I2, nCurrentType), V(I2, nResultType), R(R8, fResultVal))) \
  X(61, GetPointReferenceNumber, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(I4, nRefNum))) \
  X(62, GetItinHeadBearing, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(R8, fBearing))) \
  X(63, GetItinTailBearing, 'I', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nLegKey), V(I4, nItinIndex), R(I2, bSucceeded), R(R8, fBearing))) \
  X(64, GetPointAttribute, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(I4, nAttribute))) \
  X(65, GetPointDuration, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(I4, lDuration))) \
  X(66, GetPointDepartureTime, 'P', false, (V(I2, ControlCookie), V(I4, nRtKey), V(I4, nPointIndex), R(I2, bSucceeded), R(I4, lDeparture)))

// Each event row wraps its parameters in parentheses so that their commas do not split the
// arguments of X. Written directly before such a list, this macro takes the parentheses as its own
// call and leaves the bare, comma-separated entries.
#define PELLASTOR_UNPAREN(...) __VA_ARGS__

// The dispid constants: kEv_GetItinCount = 1, ...
enum EventId : DISPID {
// Uses only the dispid and the name and drops the parameter list, so row 30 becomes
// kEv_GetNextLine = 30. The enum is unscoped with DISPID as its underlying type, so an enumerator
// converts to a DISPID without a cast.
#define PELLASTOR_X_ID(id, name, shape, never, params) kEv_##name = id,
// PELLASTOR_EVENTS needs a macro for V and R too; this one expands to nothing, as the enumerators
// have no use for parameters.
#define PELLASTOR_X_NONE(t, n)
  PELLASTOR_EVENTS(PELLASTOR_X_ID, PELLASTOR_X_NONE, PELLASTOR_X_NONE)
#undef PELLASTOR_X_ID
#undef PELLASTOR_X_NONE
};

// One row of the event table, made from one X(...) line. Name and parameters refer to constants,
// so a row can be copied or pointed to freely and owns nothing.
struct Event {
  DISPID id;
  const char* name;
  // The letter gives the family, not the number of parameters: GetItinCount and GetItinName are
  // both 'I', but have five and six. In the 'O' rows even the success flag may be absent:
  // GetPlaceName and AdjustBearing have only their result as output.
  char shape;        // 'I', 'L', 'R', 'P' or 'O'
  // Set for dispids 18, 32, 46 and 57. Their rows stay in the table because leaving one out would
  // shift every later event away from its position.
  bool never_fired;  // belongs to the interface only: the report never fires it
  std::span<const Param> params;  // in call order, the cookie first
};

namespace detail {
// Pastes the short type onto VT_ and turns the name into text: V(I4, nRtKey) becomes Param{VT_I4,
// "nRtKey"}.
#define PELLASTOR_X_V(t, n) Param{VT_##t, #n}
// Like the input form with the by-reference bit added. The OR gives a type wider than VARTYPE,
// hence the cast back.
#define PELLASTOR_X_R(t, n) Param{static_cast<VARTYPE>(VT_BYREF | VT_##t), #n}
// Makes one named array per event. Row 30 gives kEv_GetNextLine_params with three entries: the
// cookie as VT_I2, bSucceeded as VT_BYREF | VT_I2 and nRtKey as VT_BYREF | VT_I4.
#define PELLASTOR_X_PARAMS(id, name, shape, never, params) \
  inline constexpr Param kEv_##name##_params[] = {PELLASTOR_UNPAREN params};
// Has to come before kEvents, whose rows name these arrays. The V and R macros stay defined after
// it because the expansion for kEvents passes them again.
PELLASTOR_EVENTS(PELLASTOR_X_PARAMS, PELLASTOR_X_V, PELLASTOR_X_R)
#undef PELLASTOR_X_PARAMS
}  // namespace detail

// Indexed by dispid − 1: kEvents[id - 1].id == id.
inline constexpr Event kEvents[] = {
#define PELLASTOR_X_EVENT(id, name, shape, never, params) {id, #name, shape, never, detail::kEv_##name##_params},
    PELLASTOR_EVENTS(PELLASTOR_X_EVENT, PELLASTOR_X_V, PELLASTOR_X_R)
#undef PELLASTOR_X_EVENT
};
#undef PELLASTOR_X_V
#undef PELLASTOR_X_R
// Counted from the expanded rows, so it follows the table by itself; FindEvent takes its upper
// bound from it.
inline constexpr size_t kEventCount = sizeof(kEvents) / sizeof(kEvents[0]);
// A new event needs its row and this number changed together, so none slips in or out of the
// interface unnoticed.
static_assert(kEventCount == 66);

// Checks at compile time that each row's dispid is its index plus one, the rule on which every
// lookup by id - 1 rests.
constexpr bool EventsAreInDispidOrder() {
  // The index is unsigned and a DISPID signed, so the expected value is cast before the
  // comparison. Index 0 must hold 1 and index 65 must hold 66.
  for (size_t i = 0; i < kEventCount; ++i)
    if (kEvents[i].id != static_cast<DISPID>(i + 1)) return false;
  return true;
}
// Without this, two exchanged rows would still compile, and FindEvent would return the wrong event
// with the wrong parameters.
static_assert(EventsAreInDispidOrder(), "the event table must hold dispids 1-66 in order");

// The event of a dispid, or null.
inline const Event* FindEvent(DISPID id) {
  // The range test runs before the index is used: 0, negative dispids and 67 give null, while 66
  // gives kEvents[65]. The count is cast to the signed DISPID so that both comparisons are signed.
  // The result points into the constant table and is not to be freed.
  return id >= 1 && id <= static_cast<DISPID>(kEventCount) ? &kEvents[id - 1] : nullptr;
}
// The same lookup for the dispatch interface: 20 gives the row of Disconnect, 0 or 29 gives null.
// The caller has to test for null before using the row.
inline const Member* FindMember(DISPID id) {
  return id >= 1 && id <= static_cast<DISPID>(kMemberCount) ? &kMembers[id - 1] : nullptr;
}

// The VARTYPE of a C++ argument of a fire call: SHORT, LONG and double by value, pointers to them and to
// BSTR by reference.
template <typename T>
inline constexpr VARTYPE kVarTypeOf = VT_EMPTY;
// Specialisations match the exact type only. Anything else, such as float, a BSTR by value or a
// const-qualified SHORT, keeps the primary template's VT_EMPTY. No event row carries that type, so
// such an argument makes ArgumentsMatch false.
template <>
inline constexpr VARTYPE kVarTypeOf<SHORT> = VT_I2;
template <>
inline constexpr VARTYPE kVarTypeOf<LONG> = VT_I4;
template <>
inline constexpr VARTYPE kVarTypeOf<double> = VT_R8;
// Pointers stand for outputs: SHORT* matches an R(I2, ...) entry such as the success flag, but not
// a V(I2, ...) input.
template <>
inline constexpr VARTYPE kVarTypeOf<SHORT*> = VT_BYREF | VT_I2;
template <>
inline constexpr VARTYPE kVarTypeOf<LONG*> = VT_BYREF | VT_I4;
template <>
inline constexpr VARTYPE kVarTypeOf<double*> = VT_BYREF | VT_R8;
// BSTR has only this by-reference form, since strings appear in the event table only as outputs.
template <>
inline constexpr VARTYPE kVarTypeOf<BSTR*> = VT_BYREF | VT_BSTR;

// Whether the argument types A (after the cookie) match event `id`'s parameters.
template <DISPID id, typename... A>
constexpr bool ArgumentsMatch() {
  // The id is a template argument and must lie in 1 to 66; in a constant expression any other
  // value reads outside kEvents and does not compile.
  const Event& e = kEvents[id - 1];
  // The extra one is the cookie, which the caller leaves out of A. For GetItinCount, A is LONG,
  // LONG, SHORT*, LONG*: 4 + 1 equals its five parameters. This test must come before the loop,
  // which runs to params.size() and would otherwise read past the end of types.
  if (e.params.size() != sizeof...(A) + 1) return false;
  // Builds the signature in call order with the cookie's VT_I2 in front. For an event with the
  // cookie alone, such as BeginLineQuery, A is empty and the array holds just that entry.
  constexpr VARTYPE types[] = {VT_I2, kVarTypeOf<A>...};
  // Compares type and by-reference bit position by position. Names are not compared: nRtKey and
  // nLegKey are both VT_I4, so their order remains the caller's responsibility.
  for (size_t i = 0; i < e.params.size(); ++i)
    if (e.params[i].vt != types[i]) return false;
  return true;
}

}  // namespace pellastor_tlb
