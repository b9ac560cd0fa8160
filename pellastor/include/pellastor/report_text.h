// Texts and small tables of the report that need no window: time texts, route labels, turn directions,
// the route tree's images, the road-type icon lists, splitting, column look-up and the menu look.
#pragma once

#include <pellastor/report_settings.h>
#include <pellastor/route_model.h>

#include <plat/base/wintypes.h>
#include <plat/mfc/cstring.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellastor {

// "H:MM:SS" with total hours (90061 gives "25:01:01"); a negative number gets a minus sign before the
// text of its absolute value ("-0:00:05").
CString TimeText(int64_t seconds);

// The GEO_UNIT_DISTANCE code of a unit system: 2 (miles) for 1, 4 (nautical miles) for 2 and 3, else 0
// (kilometres).
int32_t DistanceUnitOf(int32_t unitSystem);
// A distance in kilometres as the report writes it, in the unit of the unit system.
CString DistanceText(double km, int32_t unitSystem);

// "distance : time" of a route; the route item's label is "name : distance : time".
CString RouteSummary(const CRouteLine& route, int32_t unitSystem);
CString RouteItemLabel(const CRouteLine& route, int32_t unitSystem);

// The direction from an entry to the next one, from the next entry's head bearing minus this entry's
// tail bearing: "Continue straight", "Turn back", "Bear left", "Turn right", ...
CString TurnDirectionText(const CItinEntry& entry, const CItinEntry& next);

// The route tree's images of a route: the plain image (image, selected image and its legs' state) and
// the check image of a route item, as indexes into the tree's state image list.
struct TreeImages {
  int32_t plain;
  int32_t check;
};
TreeImages ChooseTreeImages(const CRouteLine& route);
// The state value of an image index (index × 4096 under the state-image mask).
inline UINT StateImage(int32_t index) { return static_cast<UINT>(index) << 12; }
// The icon resources of the tree's state image list, by index.
inline constexpr std::array<UINT, 13> kTreeStateIcons = {18026, 18059, 18062, 18063, 18061, 18064, 18065,
                                                         18074, 18075, 18076, 18028, 18072, 18073};

// The road-type icon lists of the report list (16, 32 and 48 pixels wide), in their order.
std::vector<UINT> RoadTypeIcons(int32_t width);

// Cuts at every separator character, trims each piece, keeps the non-empty ones; answers whether any
// separator occurred.
bool Split(const CString& text, const char* separators, std::vector<CString>& pieces);

// The column type at an index of a column list, none outside it.
std::optional<int32_t> ColumnTypeAt(const std::vector<ReportColumn>& columns, int32_t index);

// How the report's pop-up menus look: the colour record's text and highlight colours, font height 11 or
// the control's standard menu font size, face "Arial", no fixed pitch.
struct MenuLook {
  COLORREF text_color;
  COLORREF menu_color;
  int32_t fixed_pitch;
  int32_t font_height;
  const char* face;
};
MenuLook ReportMenuLook(COLORREF textColor, COLORREF highlightColor, std::optional<int16_t> stdMenuFontSize);

// The dialog's four font faces.
inline constexpr std::array<const char*, 4> kFontFaces = {"Arial", "Arial", "Arial", "Arial"};

}  // namespace pellastor
