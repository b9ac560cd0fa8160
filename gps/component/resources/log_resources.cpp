// The GPS Log pane's template 227 (376 x 55 dialog units like the other panes), the playback controls'
// template 226 (134 x 30, inside frame 291 of 227), their button bitmaps 229-248 drawn in code, and the
// tooltip strings of both.
//
// Bitmaps: each button has a normal picture (the symbol in black, REC's disc in red, on white), a
// pressed one (the symbol in navy, REC's in dark red) and a disabled one (the symbol in grey), all on
// white, which the painter takes as transparent: REC a disc, Stop a square, Pause two bars, REW and FFWD
// double triangles, Play a triangle.
#include <gps/component/panes/gps_log_pane.h>
#include <gps/component/panes/log_playback_dialog.h>

#include "child_template.h"

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/win/controls.h>
#include <plat/win/gdi.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

namespace gps::component {

namespace {
// Registers the GPS Log pane, the playback dialog that sits inside it, the playback buttons'
// pictures and the tips of both dialogs. Each picture starts as a Shape, a yes-or-no test per
// pixel; Draw turns the test into a pixel array and RegisterButton calls Draw three times with
// different inks. CGpsLogPane::RegisterResources runs it all once, so registering the pane also
// registers the dialog it hosts.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// BS_OWNERDRAW leaves the painting to the parent, so the captions in the playback template are not
// drawn by the button itself.
constexpr DWORD kBitmapButton = kChild | WS_TABSTOP | BS_OWNERDRAW;

// The kPlaybackPlace frame is 140 x 40, which leaves 6 units across and 10 down around the 134 x
// 30 playback dialog. Enlarging that dialog means enlarging this frame too. The combo box's height
// of 100 includes its dropped list.
plat::DialogTemplate LogPaneTemplate() {
  using namespace log_ids;
  constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
  return ChildDialogTemplate(376, 55, {
      {"Button", "", kFrame, kChild | BS_GROUPBOX, 0, 2, 0, 200, 54},
      {"Static", "Log:", kLogLabel, kChild | SS_LEFT, 0, 6, 9, 20, 8},
      {"ComboBox", "", kLog, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL, 0, 28, 7,
       116, 100},
      {"Button", "New", kNew, kButton, 0, 148, 7, 24, 12},
      {"Button", "Delete", kDelete, kButton, 0, 174, 7, 26, 12},
      {"Static", "Number of Readings:", kReadingsLabel, kChild | SS_LEFT, 0, 6, 23, 72, 8},
      {"Static", "N/A", kReadings, kChild | SS_LEFT, 0, 80, 23, 60, 8},
      {"msctls_progress32", "", kProgress, kChild | WS_BORDER, 0, 6, 37, 120, 10},
      {"Static", "Counter", kCounter, kChild | SS_LEFT, 0, 132, 36, 40, 12},
      {"Button", "", kPlaybackPlace, kChild | BS_GROUPBOX, 0, 206, 0, 140, 40},
      {"Button", "Clear Trail", kClearTrail, kButton, 0, 206, 42, 60, 12},
  });
}

// Six buttons, 20 wide at a pitch of 22, run from 2 to 132 and leave a margin of 2 on either side
// of the 134 units. A seventh would need a wider dialog.
plat::DialogTemplate PlaybackTemplate() {
  using namespace playback_ids;
  return ChildDialogTemplate(134, 30, {
      {"Button", "REC", kRec, kBitmapButton, 0, 2, 2, 20, 12},
      {"Button", "Stop", kStop, kBitmapButton, 0, 24, 2, 20, 12},
      {"Button", "Pause", kPause, kBitmapButton, 0, 46, 2, 20, 12},
      {"Button", "REW", kRew, kBitmapButton, 0, 68, 2, 20, 12},
      {"Button", "Play", kPlay, kBitmapButton, 0, 90, 2, 20, 12},
      {"Button", "FFWD", kFfwd, kBitmapButton, 0, 112, 2, 20, 12},
      {"Static", "Playback Speed:", kSpeedLabel, kChild | SS_LEFT, 0, 2, 18, 60, 8},
      {"ComboBox", "", kSpeed, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 64, 16, 40, 80},
  });
}

// Whether pixel (x, y) of a w x h picture lies on the symbol.
using Shape = std::function<bool(int x, int y, int w, int h)>;

// Tests a triangle whose vertical base is at one end of the columns left to right - 1 and whose
// tip is at the other. The range check also protects the division below: with right <= left every
// x is rejected before span is used.
bool Triangle(int x, int y, int left, int right, int h, bool pointing_right) {
  if (x < left || x >= right) return false;
  const int span = right - left;
  const int along = pointing_right ? x - left : right - 1 - x;  // 0 at the base
  // The half height shrinks linearly from base to tip. For Play at 10 x 12 the span is 8: along 0
  // gives 10 * 8 / 16 = 5, rows 1 to 11, and along 7 gives 10 / 16 = 0, row 6 alone.
  const int half = (h - 2) * (span - along) / (2 * span);
  const int mid = h / 2;
  return std::abs(y - mid) <= half;
}

// The shapes are std::function objects built during static initialisation, so RegisterResources
// must not be called from another file's static initialiser, where they may still be empty.
const Shape kDisc = [](int x, int y, int w, int h) {
  const int r = (w < h ? w : h) / 2 - 1;
  // Distances are doubled so that the centre of an even-sized picture stays a whole number; the
  // radius is doubled to match. At 13 x 13, r is 5 and the middle row runs from x = 1 (dx = -10,
  // 100 <= 100) to x = 11.
  const int dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
  return dx * dx + dy * dy <= 4 * r * r;
};
const Shape kSquare = [](int x, int y, int w, int h) { return x >= 2 && x < w - 2 && y >= 2 && y < h - 2; };
// At 13 x 13 the gap between the bars is columns 5 and 6, and rows 2 to 10 are filled.
const Shape kBars = [](int x, int y, int w, int h) {
  const bool rows = y >= 2 && y < h - 2;
  return rows && ((x >= 3 && x < w / 2 - 1) || (x >= w / 2 + 1 && x < w - 3));
};
const Shape kPlayShape = [](int x, int y, int w, int h) { return Triangle(x, y, 1, w - 1, h, true); };
// The two triangles meet at w / 2 without sharing a column, because Triangle leaves out its right
// bound. At width 20 they take columns 1 to 9 and 10 to 18.
const Shape kRewShape = [](int x, int y, int w, int h) {
  return Triangle(x, y, 1, w / 2, h, false) || Triangle(x, y, w / 2, w - 1, h, false);
};
const Shape kFfwdShape = [](int x, int y, int w, int h) {
  return Triangle(x, y, 1, w / 2, h, true) || Triangle(x, y, w / 2, w - 1, h, true);
};

// Pixels are stored row by row from the top, and the shape is given the full size so that one test
// serves any picture size.
std::vector<COLORREF> Draw(const Shape& shape, int w, int h, COLORREF ink, COLORREF paper) {
  std::vector<COLORREF> pixels(static_cast<size_t>(w * h), paper);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (shape(x, y, w, h)) pixels[static_cast<size_t>(y * w + x)] = ink;
  return pixels;
}

// The three ids are plain UINTs told apart only by position: swapping two compiles and shows the
// wrong picture. The disabled ink is fixed here, so it is the same grey for every button.
void RegisterButton(HMODULE module, const Shape& shape, int w, int h, COLORREF ink, COLORREF pressed_ink,
                    UINT normal, UINT pressed, UINT disabled) {
  constexpr COLORREF kWhite = 0xFFFFFF, kGrey = 0x808080;
  plat::win::RegisterBitmap(module, normal, w, h, Draw(shape, w, h, ink, kWhite));
  plat::win::RegisterBitmap(module, pressed, w, h, Draw(shape, w, h, pressed_ink, kWhite));
  plat::win::RegisterBitmap(module, disabled, w, h, Draw(shape, w, h, kGrey, kWhite));
}
}  // namespace

void CGpsLogPane::RegisterResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace playback_bitmaps;
    const HMODULE module = plat::this_module();
    plat::res::RegisterDialog(module, kGpsLogPaneDialog, LogPaneTemplate());
    plat::res::RegisterDialog(module, kLogPlaybackDialog, PlaybackTemplate());
    RegisterButton(module, kDisc, 13, 13, kRecInk, kRecPressedInk, kRecNormal, kRecPressed, kRecDisabled);
    RegisterButton(module, kSquare, 12, 12, kInk, kPressedInk, kStopNormal, kStopPressed, kStopDisabled);
    RegisterButton(module, kBars, 13, 13, kInk, kPressedInk, kPauseNormal, kPausePressed, kPauseDisabled);
    RegisterButton(module, kRewShape, 20, 12, kInk, kPressedInk, kRewNormal, kRewPressed, kRewDisabled);
    RegisterButton(module, kPlayShape, 10, 12, kInk, kPressedInk, kPlayNormal, kPlayPressed, kPlayDisabled);
    RegisterButton(module, kFfwdShape, 19, 12, kInk, kPressedInk, kFfwdNormal, kFfwdPressed, kFfwdDisabled);
    // The tips of both dialogs go in together, each id being its own dialog's base plus an offset.
    // The offsets are not consecutive, so a new tip needs a check that its sum is still free.
    plat::res::RegisterStrings(module, {
                                           {kStrLogTipBase + 83, "Select a log file"},
                                           {kStrLogTipBase + 84, "Creates a new log file"},
                                           {kStrLogTipBase + 85, "Deletes the current log file"},
                                           {kStrLogTipBase + 23, "Clear all GPS points from the map display"},
                                           {kStrPlaybackTipBase + 74, "Record a new log file"},
                                           {kStrPlaybackTipBase + 75, "Stops logging"},
                                           {kStrPlaybackTipBase + 76, "Pauses the log file"},
                                           {kStrPlaybackTipBase + 77, "Rewinds the log file"},
                                           {kStrPlaybackTipBase + 78, "Plays back a log file"},
                                           {kStrPlaybackTipBase + 79, "Fast forwards the log file"},
                                           {kStrPlaybackTipBase + 81, "Selects a playback speed for the log file"},
                                       });
  });
}

}  // namespace gps::component
