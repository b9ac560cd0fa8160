// The tape-recorder controls: set-up, the button table, the REW and FFWD holds, the enabling and
// lighting of the buttons and the messages to the GPS Log pane.
#include <gps/component/panes/log_playback_dialog.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/pane_keys.h>
#include <gps/component/panes/settings_sub_dialog.h>

#include <plat/win/controls.h>
#include <plat/win/font.h>

namespace gps::component {

using namespace playback_ids;

namespace {
constexpr int32_t kButtons[] = {kRec, kStop, kPause, kRew, kPlay, kFfwd};
// The order must match kPlaybackSpeeds, because the index of the chosen label is used to look up
// the multiplier there.
constexpr const char* kSpeedLabels[] = {"1x", "2x", "5x", "10x", "25x", "50x"};
}  // namespace

CLogPlaybackDialog::CLogPlaybackDialog(CGpsControl& owner) : CPaneDialogImpl(&owner) {
  bold_ = CreateFontA(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

CLogPlaybackDialog::~CLogPlaybackDialog() {
  // The window goes before the font, since the speed label uses bold_ until it is destroyed.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  if (bold_) DeleteObject(bold_);
}

bool CLogPlaybackDialog::lit(int32_t id) {
  const toolkit::PaneOwnerDrawEntry* row = OwnerDrawRow(id);
  return row && (row->state & 1u) != 0;
}

// The row's state is stored even without a window; only the repaint needs one.
void CLogPlaybackDialog::Light(int32_t id, bool on) {
  if (toolkit::PaneOwnerDrawEntry* row = OwnerDrawRow(id)) row->state = on ? 1u : 0u;
  if (m_hWnd)
    if (HWND button = GetDlgItem(m_hWnd, id)) InvalidateRect(button, nullptr, FALSE);
}

// Unlike Act, this sends no WMX_LOG_COMMAND to the parent. Before the window exists it only stores
// the values, and SetUp applies them later through UpdateButtons.
void CLogPlaybackDialog::SetState(int32_t mode, int32_t sub_state) {
  mode_ = mode;
  sub_ = sub_state;
  UpdateButtons();
}

void CLogPlaybackDialog::SetSpeed(int32_t multiplier) {
  speed_ = multiplier;
  // A multiplier that isn't in the table leaves the list selection alone but is still stored and
  // sent. CB_SETCURSEL raises no CBN_SELCHANGE, so this doesn't call itself again through the
  // command handler.
  if (m_hWnd)
    for (size_t i = 0; i < kPlaybackSpeeds.size(); ++i)
      if (kPlaybackSpeeds[i] == multiplier) SendDlgItemMessageA(m_hWnd, kSpeed, CB_SETCURSEL, i, 0);
  if (m_hWnd)
    if (HWND parent = GetParent(m_hWnd))
      SendMessageA(parent, WMX_LOG_COMMAND, kLogCommandSpeed, static_cast<LPARAM>(multiplier));
}

void CLogPlaybackDialog::UpdateButtons() {
  if (!m_hWnd) return;
  // Read before the buttons are disabled, because disabling the focused one can lose the focus.
  const HWND focused = GetFocus();
  auto enable = [this](int32_t id, bool on) { EnableWindow(GetDlgItem(m_hWnd, id), on ? TRUE : FALSE); };
  // Everything starts disabled and dark, so each branch below names only what its mode turns on.
  for (int32_t id : kButtons) enable(id, false);
  enable(kSpeed, false);
  for (int32_t id : kButtons) Light(id, false);
  if (mode_ == kModeRecording) {
    Light(kRec, true);
    enable(kRec, true);
    enable(kStop, true);
    Light(kPause, sub_ == kSubPaused);
    enable(kPause, true);
  } else if (mode_ == kModePlaying) {
    enable(kStop, true);
    Light(kRew, sub_ == kSubRewHeld);
    enable(kRew, true);
    Light(kFfwd, sub_ == kSubFfwdHeld);
    enable(kFfwd, true);
    Light(kPause, sub_ == kSubPaused);
    enable(kPause, true);
    Light(kPlay, true);
    enable(kPlay, true);
    enable(kSpeed, true);
  } else {
    // Any mode other than recording and playing lands here. Play and the speed list need a log,
    // while Rec depends on its own flag.
    if (log_available_) {
      enable(kPlay, true);
      enable(kSpeed, true);
    }
    if (recording_allowed_) enable(kRec, true);
  }
  if (!focused) return;
  // The focus returns to its old window if that can still take it. Otherwise it moves to the first
  // tab stop, but only if it was in this dialog, so focus elsewhere isn't stolen.
  if (IsWindow(focused) && IsWindowEnabled(focused) && IsWindowVisible(focused)) {
    ::SetFocus(focused);
  } else if (GetParent(focused) == m_hWnd || focused == m_hWnd) {
    if (HWND first = GetFirstTabStop()) ::SetFocus(first);
  }
}

// The new state is stored and shown before the parent hears of it. SendMessageA returns only after
// the parent has handled the command, so its handler already sees the new state.
void CLogPlaybackDialog::Act(int32_t mode, int32_t sub_state) {
  mode_ = mode;
  sub_ = sub_state;
  UpdateButtons();
  if (m_hWnd)
    if (HWND parent = GetParent(m_hWnd))
      SendMessageA(parent, WMX_LOG_COMMAND, static_cast<WPARAM>(mode), static_cast<LPARAM>(sub_state));
}

void CLogPlaybackDialog::OnHoldMouse(HWND button, UINT msg, LPARAM l) {
  const bool rew = GetDlgCtrlID(button) == kRew;
  const int32_t held = rew ? kSubRewHeld : kSubFfwdHeld;
  const int32_t released = rew ? kSubRewReleased : kSubFfwdReleased;
  switch (msg) {
    case WM_LBUTTONDOWN:
      ::SetFocus(button);
      Act(mode_, held);
      break;
    case WM_LBUTTONUP:
      // Dragging off the button has already sent the release, in which case sub_ no longer equals
      // held and letting go sends no second one.
      if (sub_ == held) Act(mode_, released);
      break;
    case WM_MOUSEMOVE: {
      if (sub_ != held) break;
      RECT client{};
      GetClientRect(button, &client);
      // The SHORT casts keep the sign: a low word of 0xFFFB is -5, a point left of the button,
      // where an unsigned reading would give 65531.
      const POINT p{static_cast<SHORT>(LOWORD(static_cast<uint32_t>(l))), static_cast<SHORT>(HIWORD(static_cast<uint32_t>(l)))};
      if (!PtInRect(&client, p)) Act(mode_, released);
      break;
    }
    default:
      break;
  }
}

void CLogPlaybackDialog::SetUp() {
  SendDlgItemMessageA(m_hWnd, kSpeedLabel, WM_SETFONT, bold_.to_u32(), TRUE);
  HWND list = GetDlgItem(m_hWnd, kSpeed);
  for (const char* label : kSpeedLabels) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
  SendMessageA(list, CB_SETCURSEL, 0, 0);
  UpdateButtons();
}

bool CLogPlaybackDialog::OnHookMessage(MSG& msg) { return ForwardOwnChildKeys(*this, msg); }

bool CLogPlaybackDialog::TabOutBackward() {
  if (HWND parent = GetParent(m_hWnd)) SendMessageA(parent, WMX_FOCUS_LAST, 0, 0);
  return true;
}

BOOL CLogPlaybackDialog::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                                              DWORD map_id) {
  if (map_id != 0) {
    // With a non-zero map_id, hwnd is the child control and not the dialog. The hold logic only
    // watches the mouse here; the message still goes on to the base class.
    if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_MOUSEMOVE) &&
        (GetDlgCtrlID(hwnd) == kRew || GetDlgCtrlID(hwnd) == kFfwd) && IsWindowEnabled(hwnd))
      OnHoldMouse(hwnd, msg, l);
    return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
  }
  const auto set_up = [this] { SetUp(); };
  const auto tick = [] {};
  if (HandleSetUpAndTimer(*this, hwnd, msg, w, l, result, 0, false, set_up, tick)) return TRUE;
  switch (msg) {
    case WM_COMMAND: {
      const int32_t id = LOWORD(w);
      const UINT code = HIWORD(w);
      if (id == kSpeed && code == CBN_SELCHANGE) {
        const auto index = static_cast<int>(SendDlgItemMessageA(m_hWnd, kSpeed, CB_GETCURSEL, 0, 0));
        // CB_GETCURSEL gives -1 when nothing is selected, which must not reach the table.
        if (index >= 0 && index < static_cast<int>(kPlaybackSpeeds.size()))
          SetSpeed(kPlaybackSpeeds[static_cast<size_t>(index)]);
        result = 0;
        return TRUE;
      }
      if (code != BN_CLICKED) break;
      // REW and FFWD have no case because they act on press and release in OnHoldMouse, not on a
      // click.
      switch (id) {
        case kRec:
          Act(kModeRecording, kSubNormal);
          return TRUE;
        case kStop:
          Act(kModeStopped, kSubNormal);
          // Act has just disabled Stop, so the focus goes to the speed list when a log makes it
          // usable. The window is checked again because the parent's handler ran inside Act.
          if (HWND list = m_hWnd ? GetDlgItem(m_hWnd, kSpeed) : HWND{}; list && IsWindowEnabled(list)) ::SetFocus(list);
          return TRUE;
        case kPause:
          // Pause toggles within the current mode, so it serves both recording and playing.
          Act(mode_, sub_ == kSubPaused ? kSubNormal : kSubPaused);
          return TRUE;
        case kPlay:
          Act(kModePlaying, kSubNormal);
          return TRUE;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace gps::component
