// Internal records shared by the header, list view and tree view controls.
#pragma once

#include <plat/win/commctrl.h>
#include <plat/win/font.h>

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
