// Tooltips from a class's tooltip table: the tooltip window, one tool a row, and the TTN_NEEDTEXTA
// answer.
//
// The tooltip window is a "tooltips_class32" popup owned by the control or pane (TTS_ALWAYSTIP,
// topmost, initial delay 200 ms). A tool's id is its window (TTF_IDISHWND); kind 0 shows the row's
// plain text, kind 1 asks the owner (LPSTR_TEXTCALLBACK), kind 2 shows the row's string resource of the
// module. A row whose window does not exist gets a tool for a null window. Callback texts are written
// into the notification's 80-byte buffer: at most kToolTipTextMax bytes and a terminator.
#pragma once

#include <toolkit/owner_draw_rows.h>

#include <plat/win/controls.h>

#include <cstddef>
#include <span>

namespace toolkit {

inline constexpr size_t kToolTipTextCapacity = sizeof(NMTTDISPINFOA::szText);  // 80
inline constexpr size_t kToolTipTextMax = kToolTipTextCapacity - 1;            // 79

HWND CreateToolTipWindow(HWND owner);
// Adds (or replaces) the tool of `tool_window` on `owner`.
void AddTableTool(HWND tooltip, HWND owner, HWND tool_window, int32_t kind, uint32_t text_id, const char* text,
                  HMODULE module);
void DeleteTableTool(HWND tooltip, HWND owner, HWND tool_window);
// Relays a mouse message of `window` to the tooltip (TTM_RELAYEVENT).
void RelayToToolTip(HWND tooltip, HWND window, UINT msg, WPARAM w, LPARAM l);
bool IsMouseMessage(UINT msg);
// Copies `text` into a tooltip buffer of `capacity` bytes, cut to capacity - 1 and terminated.
void CopyToolTipText(char* buffer, size_t capacity, const char* text);

// TTN_NEEDTEXTA of a table: the row whose control window is the notification's idFrom gets
// `text(row id, buffer, capacity)` with the buffer emptied first; no row: nothing written.
template <typename Rows, typename TextFn>
void AnswerToolTipNeedText(const Rows& rows, HWND dialog, NMTTDISPINFOA* info, TextFn text) {
  if (!info) return;
  for (const auto& row : rows) {
    HWND h = GetDlgItem(dialog, row.id);
    if (h && h.to_u32() == info->hdr.idFrom) {
      info->szText[0] = '\0';
      text(row.id, info->szText, kToolTipTextCapacity);
      return;
    }
  }
}

}  // namespace toolkit
