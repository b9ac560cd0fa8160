/*
 * Creates a tooltip window and registers, removes and feeds its tools on behalf of an owner
 * window. A tool is identified by the owner together with the tool's window handle. Mouse messages
 * have to be relayed to the tooltip before it can show text. A null tooltip turns the calls into
 * no-ops.
 */
#include <toolkit/tooltip_table.h>

#include <cstring>

namespace toolkit {

HWND CreateToolTipWindow(HWND owner) {
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, owner,
                             HMENU{}, HINSTANCE{}, nullptr);
  if (!tip) return tip;
  SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The tip appears after the mouse has rested for 200 milliseconds.
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(200, 0));
  return tip;
}

namespace {
TOOLINFOA ToolOf(HWND owner, HWND tool_window) {
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  // This flag makes uId a window handle, so adding and deleting must use the same owner and window
  // to meet the same tool.
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = owner;
  ti.uId = tool_window.to_u32();
  return ti;
}
}  // namespace

void AddTableTool(HWND tooltip, HWND owner, HWND tool_window, int32_t kind, uint32_t text_id, const char* text,
                  HMODULE module) {
  if (!tooltip) return;
  TOOLINFOA ti = ToolOf(owner, tool_window);
  ti.hinst = module;
  switch (kind) {
    case kToolTipPlainText: ti.lpszText = const_cast<LPSTR>(text ? text : ""); break;
    case kToolTipCallback: ti.lpszText = LPSTR_TEXTCALLBACKA; break;
    // The id is packed into the pointer itself, and hinst names the module whose strings are
    // searched.
    case kToolTipStringResource: ti.lpszText = const_cast<LPSTR>(MAKEINTRESOURCEA(text_id)); break;
    default: return;
  }
  SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

void DeleteTableTool(HWND tooltip, HWND owner, HWND tool_window) {
  if (!tooltip) return;
  TOOLINFOA ti = ToolOf(owner, tool_window);
  SendMessageA(tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

void RelayToToolTip(HWND tooltip, HWND window, UINT msg, WPARAM w, LPARAM l) {
  if (!tooltip || !IsWindow(tooltip)) return;
  MSG m{};
  m.hwnd = window;
  m.message = msg;
  m.wParam = w;
  m.lParam = l;
  SendMessageA(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

void CopyToolTipText(char* buffer, size_t capacity, const char* text) {
  if (!buffer || capacity == 0) return;
  // One byte is kept for the terminator: 200 characters into a capacity of 80 copy 79. A null text
  // leaves an empty string.
  const size_t n = text ? strnlen(text, capacity - 1) : 0;
  if (n) std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

}  // namespace toolkit
