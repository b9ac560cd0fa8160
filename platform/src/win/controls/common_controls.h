// Internal records shared by the header, list view and tree view controls.
#pragma once

#include <plat/win/commctrl.h>
#include <plat/win/font.h>
#include <plat/win/gdi.h>

#include "win/internal.h"

#include <algorithm>

namespace plat::win::detail {

// A control that scrolls its own content answers GetScrollPos through this.
struct ScrollSource {
  virtual ~ScrollSource() = default;
  virtual int scroll_pos(int bar) const = 0;
};

struct HeaderItem {
  std::string text;
  int width = 0;
  int fmt = HDF_LEFT;
  LPARAM lparam = 0;
};

struct HeaderData : ControlData {
  std::vector<HeaderItem> items;
  HFONT font{};
  // Mouse: the item pressed (-1 none), or the divider being dragged.
  int pressed = -1;
  int tracking = -1;
  int track_start_x = 0, track_start_width = 0, track_width = 0;
};

// The metrics of a control's font (the default font when none was set).
inline TEXTMETRICA font_metrics(HFONT font) { return plat::win::MetricsOf(plat::win::LogFontOf(font)); }

// Painting helpers shared by the three controls: a solid fill of a box in a colour, and one line of a
// cell's text in the control's font and a text colour over whatever was filled beneath (the font left
// as it is when the control has none, so the DC's default font draws it).
inline void fill_box(HDC dc, const RECT& box, COLORREF color) {
  if (box.right <= box.left || box.bottom <= box.top || color == CLR_NONE) return;
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &box, b);
  DeleteObject(b);
}

// The DrawText alignment of a column or header format (left 0, right 1, centre 2 in both).
inline UINT text_align(int fmt) {
  switch (fmt & 3) {
    case 1: return DT_RIGHT;
    case 2: return DT_CENTER;
    default: return DT_LEFT;
  }
}

inline void draw_cell_text(HDC dc, RECT box, const std::string& text, HFONT font, COLORREF color, UINT align) {
  if (text.empty() || box.right <= box.left) return;
  HGDIOBJ old_font = font ? SelectObject(dc, font) : HGDIOBJ{};
  const COLORREF old_color = SetTextColor(dc, color);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), -1, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetBkMode(dc, old_mode);
  SetTextColor(dc, old_color);
  if (font) SelectObject(dc, old_font);
}

// Client coordinates of a mouse message's lParam.
inline POINT point_of(LPARAM lp) {
  return POINT{static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp))), static_cast<SHORT>(HIWORD(static_cast<uint64_t>(lp)))};
}

// Stores a text coming from a caller's structure: null and the callback marker (-1) store nothing.
inline std::string text_from(LPCSTR p) {
  if (!p || reinterpret_cast<intptr_t>(p) == -1) return {};
  return p;
}

int header_height(HWND header);

// A stable bottom-up merge sort that compares only elements of the range (compare(a, b) <= 0 keeps a
// first), so a callback that is no consistent order still ends with a permutation, never a fault.
template <typename T, typename Compare>
std::vector<T> stable_merge_sort(std::vector<T> order, Compare compare) {
  const size_t n = order.size();
  std::vector<T> buffer(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) buffer[out++] = compare(order[a], order[b]) <= 0 ? order[a++] : order[b++];
      while (a < mid) buffer[out++] = order[a++];
      while (b < hi) buffer[out++] = order[b++];
    }
    order.swap(buffer);
  }
  return order;
}

}  // namespace plat::win::detail
