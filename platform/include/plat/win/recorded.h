// What the window layer records for inspection (used by the testing library's inspectors) and its test
// switches. Not for the modules.
#pragma once

#include <plat/win/winuser.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::win {

// A basic control's last default painting: its "face".
struct ControlFace {
  std::string class_name;
  std::string text;
  bool checked = false, pushed = false, disabled = false, focus = false, is_default = false;
  UINT color_message = 0;  // the WM_CTLCOLOR* asked (0: none)
  HBRUSH brush{};          // the reply
  COLORREF text_color = 0, bk_color = 0;
  int bk_mode = 0;
  HFONT font{};
  HGDIOBJ image{};  // a static's picture (STM_SETIMAGE)
};
// One entry of a window's display list.
struct DisplayEntry {
  std::string kind;  // "face" (a control), "background" (a dialog's WM_CTLCOLORDLG fill); the drawing layer adds its own kinds
  ControlFace face;
  std::shared_ptr<const void> data;  // the drawing layer's record (a plat::win::DrawOp for kind "draw")
};
PLAT_API std::vector<DisplayEntry> DisplayList(HWND h);
PLAT_API void AddDisplayEntry(HWND h, DisplayEntry e, bool in_paint);
// The face the window's last paint recorded; empty class name when none.
PLAT_API ControlFace LastFace(HWND h);

// Message spy: called for every message sent or dispatched to any window (before the procedure).
// `posted` is true for messages that came through the queue. Answers a cookie.
using MessageObserver = std::function<void(const MSG& msg, bool posted)>;
PLAT_API uint32_t AddMessageObserver(MessageObserver o);
PLAT_API void RemoveMessageObserver(uint32_t cookie);

// Beeps (MessageBeep types) and cursors set, in order.
PLAT_API std::vector<UINT> Beeps();
PLAT_API std::vector<HCURSOR> CursorHistory();
PLAT_API void ClearRecords();

// Input as the simulator makes it (queued on the calling thread's input queue).
struct InputEvent {
  enum Kind { KeyDown, KeyUp, SysKeyDown, SysKeyUp, Char, MouseMove, ButtonDown, ButtonUp, Wheel } kind;
  int vk = 0;        // keys; buttons: VK_LBUTTON, VK_RBUTTON, 4 (middle)
  char ch = 0;       // Char
  POINT pt{};        // screen point for mouse events
  int wheel = 0;
};
PLAT_API void QueueInput(const InputEvent& e);
// The simulator's keyboard (GetAsyncKeyState) and cursor position.
PLAT_API void SetAsyncKey(int vk, bool down);
PLAT_API POINT CursorPos();
PLAT_API void SetCursorPosition(POINT screen);
PLAT_API SHORT AsyncKey(int vk);
PLAT_API void SetScreenSize(int cx, int cy);

// Called when GetMessageA finds nothing to wait for under a clock that is not the real one; the testing
// library fails the test there. Null: no report.
PLAT_API void SetIdleGetMessageHandler(std::function<void()> handler);
// The window that received the most consecutive WM_PAINTs without the queue going idle (a window that
// invalidates itself while painting); null when none beyond `threshold`.
PLAT_API HWND BusyPaintWindow(uint32_t threshold = 1000);

// Live objects for leak checks: GDI objects by OBJ_* kind (stock objects left out), with icons counted
// under kLiveIconKind and image lists under kLiveImageListKind; windows by class name.
inline constexpr DWORD kLiveIconKind = 0x100, kLiveImageListKind = 0x101;
PLAT_API std::map<DWORD, size_t> LiveGdiObjectCounts();
PLAT_API std::map<std::string, size_t> LiveWindowCounts();

// Fault switch: creation of windows of this class fails (empty: none).
PLAT_API void FailWindowCreation(const std::string& class_name);

// Destroys every window of the calling thread, kills its timers' messages, clears its queues, hooks,
// focus and capture (the end of a test).
PLAT_API void ResetThreadState();

}  // namespace plat::win

namespace plat::win {

// A run of a rich edit's text with one format.
struct RichRun {
  std::string text;  // line breaks as "\r"
  bool bold = false, italic = false, underline = false;
  bool auto_color = true;
  COLORREF color = 0;
  LONG size_twips = 0;
  std::string face;
};
PLAT_API std::vector<RichRun> RichEditRuns(HWND rich);

// A user's pick of a combo box item from its dropped-down list (the list is not a window here):
// CBN_SELCHANGE, the edit text set, CBN_SELENDOK, CBN_CLOSEUP. Answers FALSE for an index outside.
PLAT_API BOOL ComboUserPick(HWND combo, int index);
// The tooltip's text for a tool (TTF_IDISHWND tool window, or uId), performing the TTN_NEEDTEXTA round
// trip for callback tools. Empty when the tool is not there.
PLAT_API std::optional<std::string> TooltipText(HWND tooltip, HWND owner, UINT_PTR tool_id);
// Relayed events a tooltip received (TTM_RELAYEVENT), and whether it is active.
PLAT_API int TooltipRelayCount(HWND tooltip);
// A list box's tab stops in pixels.
PLAT_API std::vector<int> ListBoxTabStops(HWND list);

}  // namespace plat::win
