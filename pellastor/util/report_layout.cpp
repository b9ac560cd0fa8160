/*
 * Computes the rectangles and visibility of a report's tree, list, resize markers and buttons
 * without touching a window. The tree takes a share of the width, the buttons a column at the
 * right, and the list what lies between.
 */
#include <pellastor/report_layout.h>

#include <algorithm>
#include <cmath>

namespace pellastor {

namespace {

PlacedWindow Place(int32_t x, int32_t y, int32_t w, int32_t h, bool shown) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  return PlacedWindow{RECT{x, y, x + w, y + h}, shown};
}

}  // namespace

ReportLayout ButtonLayout(const LayoutInput& in) {
  RECT c = in.client;
  c.right = std::max<LONG>(c.right, c.left + 500);
  c.bottom = std::max<LONG>(c.bottom, c.top + 90);
  const int32_t width = c.right - c.left;
  const int32_t height = c.bottom - c.top;
  const int32_t button_height = in.std_ctrl_height ? *in.std_ctrl_height : 20;
  const int32_t column_x = c.right - (in.product == 1 ? 90 : 85);
  int32_t y = c.top + 5;

  ReportLayout out;
  const double share = std::isfinite(in.tree_share) ? in.tree_share : 0.0;
  // The clamp comes before the cast because a double outside the int range has no defined
  // conversion.
  const int32_t tree_width = std::max(static_cast<int32_t>(std::clamp(width * share, -1e9, 1e9)) - 7, 0);
  out.tree = Place(c.left, c.top + 2, tree_width, height - 6, in.visible);
  const int32_t tree_right = c.left + tree_width;
  out.marker_top = Place(tree_right + 1, out.tree.rect.top, 5, 8, in.visible);
  out.marker_bottom = Place(tree_right + 1, out.tree.rect.bottom - 8, 5, 8, in.visible);
  // With c.left 0, width 600, share 0.4 and product 4, the tree is 233 wide, the column starts at
  // 515 and the list spans 240 to 505.
  out.list = Place(tree_right + 7, c.top + 2, column_x - 10 - tree_width - 7, height - 6, in.visible);

  // Here the hidden button takes no row, so go_to moves up into its place.
  if (in.product == 1 || in.product == 4) {
    out.gps_track = Place(column_x, y, 160, button_height, false);
  } else {
    out.gps_track = Place(column_x, y, 160, button_height, in.visible);
    y += 20;
  }
  out.go_to = Place(column_x, y, 80, button_height, in.visible);
  const bool turns = (in.package & 0x9E) != 0 && in.product != 1 && in.turns_enabled;
  out.show_turns = Place(column_x, y + button_height + 5, 80, button_height, turns && in.visible);
  return out;
}

}  // namespace pellastor
