// The report dialog's layout as arithmetic: where the route tree, its two splitter markers, the list and
// the three buttons go for a client rectangle, the tree's share of the width, the button height, the
// package type and the product. The report applies the answer to its windows.
#pragma once

#include <plat/base/wintypes.h>

#include <cstdint>
#include <optional>

namespace pellastor {

struct PlacedWindow {
  RECT rect{};
  bool shown = false;
};

struct ReportLayout {
  PlacedWindow tree;
  PlacedWindow marker_top;
  PlacedWindow marker_bottom;
  PlacedWindow list;
  PlacedWindow gps_track;   // "GPS Track"
  PlacedWindow go_to;       // "Go To"
  PlacedWindow show_turns;  // "Show Turns"
};

struct LayoutInput {
  RECT client{};
  double tree_share = 0.25;
  std::optional<int16_t> std_ctrl_height;  // the control's standard control height; 20 without a control
  int16_t package = 0;
  int32_t product = 0;
  bool turns_enabled = false;  // "EnableTurnsDialog"
  bool visible = true;         // the dialog's visible flag: every placed window is shown only when set
};

// No width or height in the answer is negative (a negative one is 0).
ReportLayout ButtonLayout(const LayoutInput& in);

}  // namespace pellastor
