// The Radar pane's search: the radius and repeat controls, the checks before a run, the progress of a
// run and the message pump that keeps the interface alive while the component routes.
#include <lumera/component/lumera_component.h>
#include <lumera/control/lumera_control.h>
#include <lumera/panes/radar_pane.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/bstr.h>
#include <plat/text/format.h>
#include <plat/win/controls.h>
#include <sarnex/sarnex.h>
#include <wendle/richtext.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <cmath>

#include "radar_pane_ids.h"

namespace lumera {

using namespace radar_ids;

namespace {

// The stored maximum of the unit system, in its own unit; 0 for a system outside 0..3.
double MaxDistance(const ControlState& s) {
  switch (s.m_current_system) {
    case 0:
      return s.MaxDistKM;
    case 1:
      return s.MaxDistMI;
    case 2:
    case 3:
      return s.MaxDistNM;
    default:
      return 0.0;
  }
}

// The up-down limit: the whole part of max(value + 0.5, 1), within 1..32767; 0 for another system.
int32_t RadiusLimit(const ControlState& s) {
  if (s.m_current_system < 0 || s.m_current_system > 3) return 0;
  // Adding a half before the cast rounds to the nearest whole unit: 24.6 becomes 25.1 and gives
  // 25, while 0.2 becomes 0.7 and is raised to 1 below.
  const double v = MaxDistance(s) + 0.5;
  if (!(v >= 1.0)) return 1;  // also NaN
  // The cap comes before the cast because converting a double outside the int32_t range is
  // undefined; infinity ends here too.
  if (v >= static_cast<double>(kMaxUpDown)) return kMaxUpDown;
  return static_cast<int32_t>(v);
}

// The stored maximum in kilometres.
double LimitKm(const ControlState& s) {
  // The maximum is converted unrounded, so RunSearch compares with the stored value and not with
  // the up-down's whole number.
  switch (s.m_current_system) {
    case 0:
      return s.MaxDistKM;
    case 1:
      return GeoUnits_ConvertDistance(s.MaxDistMI, GEO_MILES, GEO_KILOMETERS);
    case 2:
    case 3:
      return GeoUnits_ConvertDistance(s.MaxDistNM, GEO_NAUTICAL_MILES, GEO_KILOMETERS);
    default:
      return 0.0;
  }
}

}  // namespace

void CRadarPane::RefreshRadiusControls() {
  const ControlState* s = state();
  if (!Alive() || !s) return;
  // The unit and the radius are pointers into the shared state and may be null; each control is
  // then left as it was.
  if (s->pRadarRadiusDistanceUnit) {
    CString unit;
    WendleFormatUnit(static_cast<GEO_UNIT_DISTANCE>(*s->pRadarRadiusDistanceUnit), 1, unit);
    SetDlgItemTextA(m_hWnd, kUnit, unit);
  }
  const int32_t limit = RadiusLimit(*s);
  SendMessageA(Item(kRadiusUpDown), UDM_SETRANGE32, 1, limit);
  if (s->pstrRadarRadiusDistance) {
    // The stored text is lowered, not just the edit box, because RunSearch reads its radius from
    // the state. With a limit of 25, "40" becomes "25" and "10" stays.
    if (plat::atol32(*s->pstrRadarRadiusDistance) > limit)
      *s->pstrRadarRadiusDistance = CString(plat::format("%d", limit));
    SetDlgItemTextA(m_hWnd, kRadius, *s->pstrRadarRadiusDistance);
  }
}

// Checks the radius in kilometres and either sends LCMD_RADAR_RUN or refuses. Each command can end
// in the pane's destruction, so Alive() is asked again before the window is used further.
void CRadarPane::RunSearch() {
  ControlState* s = state();
  const HWND search = Item(kSearch);
  // The button's enabled state also gates calls that do not come from a click on it.
  if (!search || !IsWindowEnabled(search) || !s) return;
  if (s->RadarInProgress) return;
  // The repeat timer is stopped first so that it cannot start a second run during these checks.
  // The refusing paths end in FinishSearch, which starts it again.
  Send(LCMD_RADAR_STOP_TIMER);
  if (!Alive()) return;
  ResetSearch();
  if (!Alive()) return;
  // Set before ShowProgress, which takes its heading from this type; 2 selects kStrSearching.
  s->LastRadarSearchType = 2;
  s->LastRadarSearchGPSStatus = -1;
  ShowProgress(0, nullptr);
  FillResultsList();
  if (!Alive()) return;
  SaveState();
  if (!s->pstrRadarRadiusDistance || !s->pRadarRadiusDistanceUnit) {
    ResetSearch();
    if (Alive()) FinishSearch();
    return;
  }
  const int32_t radius = plat::atol32(*s->pstrRadarRadiusDistance);
  // Both sides of the later comparison are in kilometres: a radius of 10 miles becomes about
  // 16.09.
  const double r = GeoUnits_ConvertDistance(static_cast<double>(radius),
                                            static_cast<GEO_UNIT_DISTANCE>(*s->pRadarRadiusDistanceUnit),
                                            GEO_KILOMETERS);
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(r > 0.0)) {
    RefuseRadius(CString(LumeraControlString(kStrInvalidDistance)));
    return;
  }
  const double limit = LimitKm(*s);
  // LimitKm gives 0 for an unknown unit system, so every positive radius then falls through to the
  // refusal.
  if (r <= limit) {
    VARIANT km;
    VariantInit(&km);
    plat::SetVariantR8(km, r);
    Send(LCMD_RADAR_RUN, &km);
    return;
  }
  CString text;
  WendleFormatDistance_Auto(limit, s->m_current_system, 0, text);
  RefuseRadius(CString(plat::format(LumeraControlString(kStrDistanceAbove).c_str(), static_cast<const char*>(text))));
}

// Message 340 or 341, the radius selected for a correction, and the run reset and finished.
void CRadarPane::RefuseRadius(const CString& message) {
  VARIANT text, style;
  VariantInit(&text);
  VariantInit(&style);
  plat::SetVariantBstr(text, plat::bstr_from_cp1252(static_cast<const char*>(message)));
  plat::SetVariantI4(style, kMessageBoxStyle);
  if (control_) control_->SendComponentMessage(LCMD_MESSAGE_BOX, &text, &style);
  // The string is freed before the Alive() test, so it is released even when the pane went away
  // while the box was open.
  VariantClear(&text);
  if (!Alive()) return;
  const HWND radius = Item(kRadius);
  // The range 0 to -1 selects the whole text, so typing replaces the refused value.
  SendMessageA(radius, EM_SETSEL, 0, -1);
  SendMessageA(radius, EM_SCROLLCARET, 0, 0);
  ::SetFocus(radius);
  ResetSearch();
  if (Alive()) FinishSearch();
}

void CRadarPane::ResetSearch() {
  Send(LCMD_RADAR_RESET);
  // Callers have to test Alive() themselves afterwards, since this only skips the display when the
  // window is gone.
  if (Alive()) ShowProgress(0, nullptr);
}

void CRadarPane::ShowProgress(int32_t count, const CString* text) {
  const ControlState* s = state();
  if (!Alive()) return;
  uint32_t id = 0;
  // Without a state, or with another type, the id stays 0 and the heading is empty.
  switch (s ? s->LastRadarSearchType : 0) {
    case 1:
      id = kStrNoResults;
      break;
    case 2:
      id = kStrSearching;
      break;
    case 3:
      id = kStrFromMapCentre;
      break;
    case 4:
      id = kStrFromGps;
      break;
    default:
      break;
  }
  // The line is parsed as markup, so any markup characters in the string resource take effect.
  const std::string line = "<b>" + (id ? LumeraControlString(id) : std::string()) + "</b>";
  WDLSetRichTextFromMarkup(Item(kProgressText), line.c_str());
  SetDlgItemTextA(m_hWnd, kHint, LumeraControlString(kStrInterruptHint).c_str());
  int32_t percent = 0;
  if (total_ > 0) {
    // The product is formed in 64 bits, as count * 100 would overflow int32_t above about 21
    // million. A count of 37 out of 120 gives 3700 / 120, shown as 30%.
    percent = static_cast<int32_t>(static_cast<int64_t>(count) * 100 / total_);
    SetDlgItemTextA(m_hWnd, kPercent, plat::format("%d%%", percent).c_str());
  } else {
    // With no total there is nothing to divide by: the percentage is blank and the bar stands at
    // 0.
    SetDlgItemTextA(m_hWnd, kPercent, "");
  }
  SetDlgItemTextA(m_hWnd, kCurrent, text ? static_cast<const char*>(*text) : "");
  SendMessageA(Item(kProgress), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

// Unlike ShowProgress(0, nullptr), this also blanks the heading and the hint.
void CRadarPane::EmptyProgress() {
  WDLSetRichTextFromMarkup(Item(kProgressText), "");
  for (int32_t id : {kHint, kPercent, kCurrent}) SetDlgItemTextA(m_hWnd, id, "");
  SendMessageA(Item(kProgress), PBM_SETPOS, 0, 0);
}

// The total becomes the divisor in ShowProgress until ClearSearch zeroes it. Old interrupt flags
// are dropped before the first pump, or an earlier interruption would stop the new run at once.
void CRadarPane::BeginSearch(int32_t total) {
  if (!Alive()) return;
  total_ = total;
  interrupted_ = pressed_ = false;
  running_ = true;
  SetDefaultButton(kInterrupt);
  ShowRunningControls();
  EmptyProgress();
  ::SetFocus(Item(kInterrupt));
  // Pumping here lets the changed controls paint and react before the first item arrives.
  PumpDuringSearch();
}

void CRadarPane::AddFoundItem(const CString& text, int32_t count, int* interrupted) {
  if (interrupted) *interrupted = 0;
  if (!Alive()) {
    // No window to show the run in: the run stops.
    if (interrupted) *interrupted = 1;
    return;
  }
  ShowProgress(count, &text);
  PumpDuringSearch();
  // The flag is sticky: the pump sets it without lowering it, so later calls go on answering 1
  // until BeginSearch or ClearSearch resets it.
  if (interrupted) *interrupted = interrupted_ ? 1 : 0;
}

void CRadarPane::ClearSearch() {
  // Input still queued from the run is used up while the run's rules apply; otherwise a late click
  // could reach the Search button once it is enabled again.
  if (Alive()) PumpDuringSearch();
  // The run's state is reset even if the window is gone, hence before the second Alive() test.
  total_ = 0;
  interrupted_ = pressed_ = running_ = false;
  if (!Alive()) return;
  SetDefaultButton(kSearch);
  EmptyProgress();
  ShowRunningControls();
  ::SetFocus(Item(kSearch));
}

void CRadarPane::FinishSearch() {
  if (!Alive()) return;
  ShowProgress(0, nullptr);
  FillResultsList();
  // FillResultsList can lose the window, so it is checked once more before the timer starts.
  if (control_ && Alive()) Send(LCMD_RADAR_START_TIMER);
}

// Drains the thread's queue without waiting. It notes interrupt requests in interrupted_ and
// steers input to the pane, while paint, timer and other messages are dispatched as usual.
void CRadarPane::PumpDuringSearch() {
  MSG msg{};
  while (PeekMessageA(&msg, HWND{}, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      interrupted_ = true;
      // PeekMessageA has removed the quit message, so it is posted again for the outer message
      // loop. Returning at once keeps this loop from fetching it over and over.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // Read afresh for each message, because the previous dispatch may have destroyed the pane.
    const HWND pane = Alive() ? m_hWnd : HWND{};
    const HWND interrupt = Item(kInterrupt);
    auto under_point = [&msg]() {
      // The SHORT casts keep the sign of client coordinates, which are negative left of or above
      // the window: a low word of 0xFFFB means -5.
      POINT p{static_cast<SHORT>(LOWORD(static_cast<uint64_t>(msg.lParam))),
              static_cast<SHORT>(HIWORD(static_cast<uint64_t>(msg.lParam)))};
      if (msg.hwnd) ClientToScreen(msg.hwnd, &p);
      return WindowFromPoint(p);
    };
    // These keys interrupt on the key press, whichever window has the focus.
    if (msg.message == WM_KEYDOWN &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE || msg.wParam == VK_SPACE)) {
      interrupted_ = pressed_ = true;
    } else if (msg.message == WM_LBUTTONDOWN) {
      if (interrupt && under_point() == interrupt) pressed_ = true;
    } else if (msg.message == WM_LBUTTONUP) {
      // A click counts only if it is both pressed and released over the Interrupt button; letting
      // go elsewhere cancels it.
      if (pressed_ && interrupt && under_point() == interrupt) interrupted_ = true;
      pressed_ = false;
    }
    const bool input = (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) ||
                       (msg.message >= WM_KEYDOWN && msg.message <= 0x108);
    // This must follow the hit test above, which needs the original window to turn client
    // coordinates into screen ones.
    if (input) msg.hwnd = pane;  // no other window of the thread acts on input during a run
    if (input && !pane) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The window went during its own pump: the run cannot go on showing in it.
  if (!Alive()) interrupted_ = true;
}

void CRadarPane::SetRepeatMinutes(int32_t minutes) {
  ControlState* s = state();
  // Values outside 1..60 leave the current interval and timer untouched. The largest, 60, gives
  // 3,600,000 ms, well inside int32_t.
  if (!s || minutes < 1 || minutes > 60) return;
  s->RadarTimerMS = minutes * 60000;
  Send(LCMD_RADAR_START_TIMER);
}

}  // namespace lumera
