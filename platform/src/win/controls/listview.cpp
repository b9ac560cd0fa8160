// The list view ("SysListView32"): an item model with sub-item texts, states and images, laid out by
// the deterministic geometry of <plat/win/commctrl.h>, with the mouse, key and notification rules there.
#include "win/controls/common_controls.h"

#include <plat/win/gdi.h>

#include <algorithm>
#include <cstring>
#include <map>

using namespace plat::win::detail;

namespace {

// `texts` has at least the label from construction on, and later code only grows it, so texts[0]
// can be read without a check. It may hold fewer entries than there are columns; readers treat a
// missing one as empty or skip it.
struct Item {
  std::vector<std::string> texts{std::string()};  // [0] the label, [k] sub-item k
  int image = 0;
  UINT state = 0;
  LPARAM lparam = 0;
};

// Holds what the list itself needs to know of a column; its width and heading text live in the
// header control's item at the same index. `sub_item` picks which of an item's texts the column
// draws, so it can differ from the column's position.
struct Column {
  int fmt = LVCFMT_LEFT;
  int sub_item = 0;
};

// The state bits the model stores. Both insertion and state changes mask with this, so other bits
// in a caller's request are dropped.
constexpr UINT kStateBits = LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED | LVIS_OVERLAYMASK |
                            LVIS_STATEIMAGEMASK;
constexpr int kCheckBoxSide = 16;
constexpr int kWheelRows = 3;

// The per-window model. Code holding a pointer to it must fetch it again with list_of after
// anything that runs a parent's handler, because the handler may destroy the list. ScrollSource
// lets GetScrollPos read the position without knowing the control's type.
struct ListData : ControlData, ScrollSource {
  std::vector<Item> items;
  int selected = 0;  // items with LVIS_SELECTED, kept by every state change and removal
  std::vector<Column> columns;  // parallel to the header's items
  HWND header{};
  HFONT font{};
  // `top` is the index of the first row shown, `offset` the pixels scrolled to the right, and
  // `mark` the item from which Shift extends a selection, -1 for none. Insertion, deletion and
  // sorting adjust `mark` so that it stays on the same item.
  int top = 0, offset = 0, mark = -1;
  DWORD ex_style = 0;
  COLORREF bk = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT), text_bk = GetSysColor(COLOR_WINDOW);
  HIMAGELIST normal{}, small{}, state{};
  int pressed_item = -1, pressed_sub = 0;
  // Label editing: the edit child, its item, and the item a click on its label will edit.
  HWND edit{};
  int edit_item = -1, pending_edit = -1;
  // Set while the end-of-edit notification is out, so that a focus loss caused by its handler does
  // not end the same edit a second time.
  bool ending_edit = false;
  bool left_down = false, right_down = false, after_double = false;
  // Running total of item moves that insertions and deletions cost, worked out from positions and
  // capacity; ListViewModelMoves reports it.
  uint64_t moves = 0;

  // The units differ: rows for the vertical bar, pixels for the horizontal one.
  int scroll_pos(int bar) const override { return bar == SB_VERT ? top : bar == SB_HORZ ? offset : 0; }
  int count() const { return static_cast<int>(items.size()); }
  bool valid(int i) const { return i >= 0 && i < count(); }
};

// Creates the model on first use and is meant for the window procedure. The rest of the code uses
// list_of, whose null result means there is no list to work on.
ListData* list_data(const std::shared_ptr<Wnd>& w) {
  if (!w->data) w->data = std::make_unique<ListData>();
  return static_cast<ListData*>(w->data.get());
}
ListData* list_of(HWND h) { return data_of<ListData>(h); }

DWORD view_of(HWND h) { return static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)) & LVS_TYPEMASK; }
DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)); }
// The views in which the small image list takes up room in a row and can raise its height.
bool lays_out_rows(HWND h) { return view_of(h) == LVS_REPORT || view_of(h) == LVS_SMALLICON; }

// ---- Geometry ----

struct Geometry {
  // A snapshot of the measurements, all in pixels. `state_w` and `small_w` are the widths set
  // aside for the state image and small image in column 0, 0 when there is none.
  int header = 0, row = 0, width = 0, height = 0;
  int state_w = 0, small_w = 0;
  std::vector<int> col_x;  // column left edges in content coordinates, plus the total width at the end
};

int image_side(HIMAGELIST l, bool height) {
  int cx = 0, cy = 0;
  if (!ImageList_GetIconSize(l, &cx, &cy)) return 0;
  return height ? cy : cx;
}

// Worked out afresh on each call from the font, styles, image lists, client size and header
// widths, so a Geometry goes stale once any of these change. With a text height of 13 the header
// is 19 and a row 16; a 16 pixel high small image raises the row to 17.
Geometry geometry(HWND h, const ListData& d) {
  Geometry g;
  const TEXTMETRICA tm = font_metrics(d.font);
  const DWORD style = style_of(h);
  // Must match header_height, which adds the same 6 to the header's font height. WM_SETFONT passes
  // the list's font on to the header so that the two agree.
  g.header = (view_of(h) == LVS_REPORT && !(style & LVS_NOCOLUMNHEADER)) ? tm.tmHeight + 6 : 0;
  g.row = tm.tmHeight + 3;
  const bool checks = (d.ex_style & LVS_EX_CHECKBOXES) != 0;
  if (d.small && lays_out_rows(h)) {
    g.row = std::max(g.row, image_side(d.small, true) + 1);
    g.small_w = image_side(d.small, false);
  }
  // A state image list decides the size even when check boxes are on; the fixed check box side is
  // used just when there is no such list.
  if (d.state) {
    g.row = std::max(g.row, image_side(d.state, true) + 1);
    g.state_w = image_side(d.state, false);
  } else if (checks) {
    g.row = std::max(g.row, kCheckBoxSide + 1);
    g.state_w = kCheckBoxSide;
  }
  RECT c;
  GetClientRect(h, &c);
  g.width = c.right;
  g.height = c.bottom;
  int x = 0;
  // Widths of 100 and 60 give the edges 0, 100 and 160. Without a header `col_x` is just {0},
  // which means no columns and a total width of 0.
  if (auto* hd = data_of<HeaderData>(d.header))
    for (const HeaderItem& it : hd->items) {
      g.col_x.push_back(x);
      x += it.width;
    }
  g.col_x.push_back(x);
  return g;
}

// One less than the number of edges, as the last entry is the total width. This and total_width
// rely on geometry having pushed that final entry.
int columns_of(const Geometry& g) { return static_cast<int>(g.col_x.size()) - 1; }
int total_width(const Geometry& g) { return g.col_x.back(); }
// Counts fully visible rows only: a height of 200 with a 19 pixel header and 16 pixel rows gives
// 181 / 16 = 11. The result is 0 in a very short window, so callers that step by a page raise it
// to 1.
int per_page(const Geometry& g) { return std::max(0, (g.height - g.header) / g.row); }
// The last top index that still fills the page: 30 items at 11 per page give 19. It is 0 when
// everything fits.
int max_top(const ListData& d, const Geometry& g) { return std::max(0, d.count() - per_page(g)); }
int max_offset(const Geometry& g) { return std::max(0, total_width(g) - g.width); }

// The result is not clipped. A row above `top` gets a y above the header's lower edge, and
// horizontal scrolling makes the left edge negative.
RECT row_rect(const ListData& d, const Geometry& g, int i) {
  const int y = g.header + (i - d.top) * g.row;
  return RECT{-d.offset, y, -d.offset + total_width(g), y + g.row};
}

// Column k's span on row i (column 0's span when there are no columns: the whole row).
RECT cell_rect(const ListData& d, const Geometry& g, int i, int k) {
  RECT r = row_rect(d, g, i);
  if (columns_of(g) == 0 || k < 0 || k >= columns_of(g)) return r;
  r.left = -d.offset + g.col_x[static_cast<size_t>(k)];
  r.right = -d.offset + g.col_x[static_cast<size_t>(k) + 1];
  return r;
}

struct Parts {
  RECT state, icon, label;
};
// Splits column 0 from left to right into state box, icon box and label, cutting the boxes off at
// the column's edge. With 16 pixels for each image, a 100 wide column gives 0-16, 16-32 and
// 32-100, while a 20 wide one gives 0-16, 16-20 and an empty label at 20.
Parts parts_of(const ListData& d, const Geometry& g, int i) {
  const RECT c = cell_rect(d, g, i, 0);
  Parts p;
  p.state = RECT{c.left, c.top, std::min(c.right, c.left + g.state_w), c.bottom};
  p.icon = RECT{p.state.right, c.top, std::min(c.right, p.state.right + g.small_w), c.bottom};
  p.label = RECT{p.icon.right, c.top, std::max(p.icon.right, c.right), c.bottom};
  return p;
}

struct Hit {
  UINT flags = LVHT_NOWHERE;
  int item = -1, sub = 0;
};

// With `sub_items` a hit in a later column reports that column. Without it such a hit counts only
// under LVS_EX_FULLROWSELECT and is reported as sub-item 0. Callers use the two forms to tell
// where a click fell from whether it selects the row.
Hit hit_test(HWND h, const ListData& d, POINT p, bool sub_items) {
  const Geometry g = geometry(h, d);
  Hit r;
  // Points over the header or outside the client are rejected first, which also keeps the row
  // division below from seeing a negative distance.
  if (p.y < g.header || p.x < 0 || p.y >= g.height || p.x >= g.width) return r;
  const int i = d.top + (p.y - g.header) / g.row;
  if (!d.valid(i)) return r;
  const Parts parts = parts_of(d, g, i);
  // Only x is compared, since the row was already found from y.
  auto in = [&](const RECT& rc) { return p.x >= rc.left && p.x < rc.right; };
  if (in(parts.state)) r.flags = LVHT_ONITEMSTATEICON;
  else if (in(parts.icon)) r.flags = LVHT_ONITEMICON;
  else if (in(parts.label)) r.flags = LVHT_ONITEMLABEL;
  if (r.flags != LVHT_NOWHERE) {
    r.item = i;
    return r;
  }
  if (sub_items || (d.ex_style & LVS_EX_FULLROWSELECT))
    for (int k = 1; k < columns_of(g); ++k)
      if (in(cell_rect(d, g, i, k))) {
        r.flags = LVHT_ONITEMLABEL;
        r.item = i;
        r.sub = sub_items ? k : 0;
        return r;
      }
  return r;
}

// ---- Notifications ----

LRESULT notify_item(HWND h, UINT code, int item, int sub, UINT new_state, UINT old_state, UINT changed, POINT pt,
                    LPARAM lparam) {
  NMITEMACTIVATE nm{};
  nm.hdr.code = code;
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uNewState = new_state;
  nm.uOldState = old_state;
  nm.uChanged = changed;
  nm.ptAction = pt;
  nm.lParam = lparam;
  // The thread's key state as GetKeyState reads it, fetched once for both keys.
  const auto ts = this_thread_state();
  if (ts->key_state[VK_SHIFT] & 0x80) nm.uKeyFlags |= 0x4;
  if (ts->key_state[VK_CONTROL] & 0x80) nm.uKeyFlags |= 0x2;
  return notify_parent(h, &nm.hdr);
}

// For notifications whose answer does not matter; the parent's result is dropped.
void notify_plain(HWND h, UINT code) {
  NMHDR hdr{};
  hdr.code = code;
  notify_parent(h, &hdr);
}

// Applies new states (one entry per item), notifying as rule 1 says: items losing bits first, then items
// gaining bits, each group in index order; each item's state changes just before its notification.
void apply_states(HWND h, std::vector<std::pair<int, UINT>> wanted) {
  // Holding the shared pointer keeps the window record alive while handlers run, so `dead` can
  // still be read after one of them destroys the list.
  const auto w = find(h);
  auto* d = w ? list_of(h) : nullptr;
  if (!d) return;
  // The list's model as list_of would find it after a handler ran: none once the list is destroyed.
  ListData* const list = d;
  auto current = [&]() -> ListData* { return !w->dead && w->data.get() == list ? list : nullptr; };
  std::vector<std::pair<int, UINT>> losing, gaining;
  for (auto [i, s] : wanted) {
    if (!d->valid(i)) continue;
    // Items already in the wanted state are dropped here, so callers may pass an entry for every
    // item. An item that both loses and gains bits counts as losing: going from selected to
    // focused puts it in the first group.
    const UINT old = d->items[static_cast<size_t>(i)].state;
    if (old == s) continue;
    ((old & ~s) ? losing : gaining).emplace_back(i, s);
  }
  // The callers here build their entries in index order, so the check normally avoids the sort.
  // Ordering by index is what fixes the sequence of notifications within a group.
  auto by_index = [](const auto& a, const auto& b) { return a.first < b.first; };
  for (auto* group : {&losing, &gaining})
    if (!std::is_sorted(group->begin(), group->end(), by_index)) std::sort(group->begin(), group->end(), by_index);
  losing.insert(losing.end(), gaining.begin(), gaining.end());
  bool any = false;
  for (auto [i, s] : losing) {
    d = current();  // a handler may have changed or destroyed the list
    if (!d || !d->valid(i)) continue;
    Item& it = d->items[static_cast<size_t>(i)];
    const UINT old = it.state;
    // An earlier handler may already have brought the item to this state, and then there is
    // nothing to report.
    if (old == s) continue;
    it.state = s;
    // Adds 1 when the item becomes selected, subtracts 1 when it stops being so, and otherwise
    // adds 0. It runs before the notification, so a handler asking for the selected count gets one
    // that includes this item.
    d->selected += ((s & LVIS_SELECTED) != 0) - ((old & LVIS_SELECTED) != 0);
    any = true;
    // `it` must not be used after this call, since the handler may insert or delete items and move
    // the storage.
    notify_item(h, LVN_ITEMCHANGED, i, 0, s, old, LVIF_STATE, POINT{0, 0}, it.lparam);
  }
  if (any) invalidate(h, true);
}

// The states every item would have after setting (state & mask) on item `target` (-1: every item),
// with the single-focus and single-selection rules applied.
std::vector<std::pair<int, UINT>> states_after(HWND h, const ListData& d, int target, UINT state, UINT mask) {
  mask &= kStateBits;
  std::vector<std::pair<int, UINT>> out;
  const bool single = (style_of(h) & LVS_SINGLESEL) != 0;
  // Other items give up focus or selection only when the target is being given it; clearing a bit
  // on the target leaves them alone.
  const bool focusing = target >= 0 && (mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED);
  const bool selecting = target >= 0 && single && (mask & LVIS_SELECTED) && (state & LVIS_SELECTED);
  for (int i = 0; i < d.count(); ++i) {
    UINT s = d.items[static_cast<size_t>(i)].state;
    // Bits outside the mask survive: a focused item given LVIS_SELECTED with that same mask ends
    // up focused and selected.
    if (target == -1 || i == target) s = (s & ~mask) | (state & mask);
    else {
      if (focusing) s &= ~LVIS_FOCUSED;
      if (selecting) s &= ~LVIS_SELECTED;
    }
    out.emplace_back(i, s);
  }
  if (target == -1 && d.count() > 0) {
    // Setting focus or single selection on every item keeps it on the first only.
    bool seen_focus = false, seen_sel = false;
    for (auto& [i, s] : out) {
      if (s & LVIS_FOCUSED) {
        if (seen_focus) s &= ~LVIS_FOCUSED;
        seen_focus = true;
      }
      if (single && (s & LVIS_SELECTED)) {
        if (seen_sel) s &= ~LVIS_SELECTED;
        seen_sel = true;
      }
    }
  }
  return out;
}

// The usual route for changing states after insertion, because it applies the single-focus and
// single-selection rules, keeps `selected` right and notifies the parent.
void set_state(HWND h, int target, UINT state, UINT mask) {
  auto* d = list_of(h);
  if (!d) return;
  apply_states(h, states_after(h, *d, target, state, mask));
}

// Only `item` selected (none for -1), and focused when `focus`.
void select_only(HWND h, int item, bool focus) {
  // State images and the other bits are left as they were. When `focus` is false the focus stays
  // where it is, which is how a click on empty space clears the selection without losing the
  // keyboard position.
  auto* d = list_of(h);
  if (!d) return;
  std::vector<std::pair<int, UINT>> wanted;
  for (int i = 0; i < d->count(); ++i) {
    UINT s = d->items[static_cast<size_t>(i)].state & ~LVIS_SELECTED;
    if (focus) s &= ~LVIS_FOCUSED;
    if (i == item) s |= LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
    wanted.emplace_back(i, s);
  }
  apply_states(h, wanted);
}

// Both ends are included and may come in either order: 5 and 2 select items 2 to 5 and deselect
// the rest. Focus is untouched, so callers move it with a separate focus_item.
void select_range(HWND h, int from, int to) {
  auto* d = list_of(h);
  if (!d) return;
  if (from > to) std::swap(from, to);
  std::vector<std::pair<int, UINT>> wanted;
  for (int i = 0; i < d->count(); ++i) {
    UINT s = d->items[static_cast<size_t>(i)].state & ~LVIS_SELECTED;
    if (i >= from && i <= to) s |= LVIS_SELECTED;
    wanted.emplace_back(i, s);
  }
  apply_states(h, wanted);
}

void toggle_check(HWND h, int item) {
  auto* d = list_of(h);
  if (!d || !d->valid(item)) return;
  const UINT s = d->items[static_cast<size_t>(item)].state;
  // State image 2 means checked and turns into 1; anything else, including no image at all, turns
  // into 2. Going through set_state gives the parent an LVN_ITEMCHANGED for the toggle.
  const UINT image = (s & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? 1 : 2;
  set_state(h, item, INDEXTOSTATEIMAGEMASK(image), LVIS_STATEIMAGEMASK);
}

void focus_item(HWND h, int item) { set_state(h, item, LVIS_FOCUSED, LVIS_FOCUSED); }

int focused_item(const ListData& d) {
  for (int i = 0; i < d.count(); ++i)
    if (d.items[static_cast<size_t>(i)].state & LVIS_FOCUSED) return i;
  return -1;
}

// ---- Scrolling ----

void set_top(HWND h, ListData& d, int top) {
  // Callers may pass any value, such as the item count for the bottom, because the range is
  // enforced here. Passing the current `top` re-clamps it after the page size or row height has
  // changed.
  const Geometry g = geometry(h, d);
  const int t = std::clamp(top, 0, max_top(d, g));
  if (t != d.top) {
    d.top = t;
    invalidate(h, true);
  }
}

void set_offset(HWND h, ListData& d, int offset) {
  const Geometry g = geometry(h, d);
  // The limit is the part of the columns that does not fit the client, so the offset is forced to
  // 0 when they all fit.
  const int o = std::clamp(offset, 0, max_offset(g));
  if (o != d.offset) {
    d.offset = o;
    invalidate(h, true);
    if (d.header) {
      // The header scrolls with the columns.
      invalidate(d.header, true);
    }
  }
}

void ensure_visible(HWND h, ListData& d, int i, bool partial_ok) {
  if (!d.valid(i)) return;
  const Geometry g = geometry(h, d);
  // A page of at least one row keeps the arithmetic meaningful in a window too short to show a
  // full row.
  const int page = std::max(1, per_page(g));
  if (i < d.top) set_top(h, d, i);
  else if (i >= d.top + page) {
    // The row just after the full page is partly visible when the height left for rows is not a
    // multiple of the row height. With `partial_ok` that is enough and no scrolling happens.
    const int partial_row = (g.height - g.header) % g.row != 0 && i == d.top + page;
    // Scrolls just far enough to make the item the last full row: item 15 with 11 rows per page
    // gives top 5, showing 5 to 15.
    if (!(partial_ok && partial_row)) set_top(h, d, i - page + 1);
  }
}

void scroll_bar(HWND h, ListData& d, bool vertical, UINT code, int pos) {
  // The targets computed below may overshoot either end; set_top and set_offset clamp them.
  const Geometry g = geometry(h, d);
  if (vertical) {
    const int page = std::max(1, per_page(g));
    switch (code) {
      case SB_LINEUP: set_top(h, d, d.top - 1); break;
      case SB_LINEDOWN: set_top(h, d, d.top + 1); break;
      case SB_PAGEUP: set_top(h, d, d.top - page); break;
      case SB_PAGEDOWN: set_top(h, d, d.top + page); break;
      case SB_THUMBPOSITION: case SB_THUMBTRACK: set_top(h, d, pos); break;
      case SB_TOP: set_top(h, d, 0); break;
      case SB_BOTTOM: set_top(h, d, d.count()); break;
      default: break;
    }
  } else {
    // A horizontal line step is two average characters of the list's font, while a horizontal page
    // is the whole client width.
    const int line = font_metrics(d.font).tmAveCharWidth * 2;
    switch (code) {
      case SB_LINELEFT: set_offset(h, d, d.offset - line); break;
      case SB_LINERIGHT: set_offset(h, d, d.offset + line); break;
      case SB_PAGELEFT: set_offset(h, d, d.offset - g.width); break;
      case SB_PAGERIGHT: set_offset(h, d, d.offset + g.width); break;
      case SB_THUMBPOSITION: case SB_THUMBTRACK: set_offset(h, d, pos); break;
      case SB_LEFT: set_offset(h, d, 0); break;
      case SB_RIGHT: set_offset(h, d, total_width(g)); break;
      default: break;
    }
  }
}

// ---- Model ----

void check_boxes_on(ListData& d) {
  // Items without a state image get image 1, the unchecked box. The state is written directly, so
  // no notification goes out, and items that already have an image keep it.
  if (!(d.ex_style & LVS_EX_CHECKBOXES)) return;
  for (Item& it : d.items)
    if ((it.state & LVIS_STATEIMAGEMASK) == 0) it.state |= INDEXTOSTATEIMAGEMASK(1);
}

// Sub-item `sub`'s text, the item's texts grown to it (room made for every column at once, so that
// filling a row cell by cell does not move its texts once per cell).
std::string& text_slot(const ListData& d, Item& it, int sub) {
  // `sub` must not be negative; callers check it. The returned reference holds until this item's
  // texts grow again or the item itself moves.
  if (static_cast<int>(it.texts.size()) <= sub) {
    it.texts.reserve(std::max(static_cast<size_t>(sub) + 1, d.columns.size()));
    it.texts.resize(static_cast<size_t>(sub) + 1);
  }
  return it.texts[static_cast<size_t>(sub)];
}

// `w` is the list's record, its style and redraw flag read from it directly (one insertion per row of
// a fill).
int insert_item(HWND h, const Wnd& w, ListData& d, const LVITEMA& in) {
  Item it;
  if (in.mask & LVIF_TEXT) it.texts[0] = text_from(in.pszText);
  if (in.mask & LVIF_IMAGE) it.image = in.iImage;
  if (in.mask & LVIF_PARAM) it.lparam = in.lParam;
  // Focus and selection are kept out of the stored state and applied after the insertion. Stored
  // directly, they would bypass the `selected` count and could leave two items focused.
  const UINT focus_sel = (in.mask & LVIF_STATE) ? (in.state & in.stateMask & (LVIS_FOCUSED | LVIS_SELECTED)) : 0;
  if (in.mask & LVIF_STATE) it.state = in.state & in.stateMask & kStateBits & ~(LVIS_FOCUSED | LVIS_SELECTED);
  if ((d.ex_style & LVS_EX_CHECKBOXES) && (it.state & LVIS_STATEIMAGEMASK) == 0) it.state |= INDEXTOSTATEIMAGEMASK(1);
  int at = std::clamp(in.iItem, 0, d.count());
  // In a sorted list the caller's index is ignored. The scan passes labels that compare equal, so
  // a new item lands after its equals: adding "b" to "a", "b", "c" gives index 2.
  if (w.style & LVS_SORTASCENDING) {
    at = 0;
    while (at < d.count() && compare_nocase(d.items[static_cast<size_t>(at)].texts[0], it.texts[0]) <= 0) ++at;
  }
  // Has to be counted before the insertion changes size and capacity. A full vector moves every
  // item to new storage, and the items from `at` on shift by one: 4 items at capacity 4 with an
  // insertion at 1 count as 4 + 3 = 7.
  if (d.items.size() == d.items.capacity()) d.moves += d.items.size();
  d.moves += d.items.size() - static_cast<size_t>(at);
  d.items.insert(d.items.begin() + at, std::move(it));
  // The mark belongs to an item rather than a position, so it moves along when something is
  // inserted at or before it.
  if (d.mark >= at) ++d.mark;
  // The redraw flag is tested so that a bulk fill with redrawing off does not invalidate once per
  // row.
  if (w.redraw) invalidate(h, true);
  // Focus or selection given at insertion goes through the normal rules (others may lose theirs).
  if (focus_sel) set_state(h, at, focus_sel, focus_sel);
  return at;
}

// Sends no notification. The selected count has to be corrected before the erase, while the item's
// state can still be read.
bool delete_item(HWND h, ListData& d, int i) {
  if (!d.valid(i)) return false;
  d.moves += d.items.size() - static_cast<size_t>(i) - 1;
  if (d.items[static_cast<size_t>(i)].state & LVIS_SELECTED) --d.selected;
  d.items.erase(d.items.begin() + i);
  if (d.mark == i) d.mark = -1;
  else if (d.mark > i) --d.mark;
  // The shorter list may no longer reach as far down: with 11 rows per page and top 1, going from
  // 12 items to 11 brings top back to 0.
  const Geometry g = geometry(h, d);
  d.top = std::clamp(d.top, 0, max_top(d, g));
  invalidate(h, true);
  return true;
}

// The item index must already be valid. A sub-item beyond the stored texts reads as an empty
// string, as cells that were never filled have no entry.
void get_item(const ListData& d, LVITEMA* out) {
  const Item& it = d.items[static_cast<size_t>(out->iItem)];
  if (out->mask & LVIF_TEXT) {
    static const std::string empty;
    const std::string& t = out->iSubItem >= 0 && out->iSubItem < static_cast<int>(it.texts.size())
                               ? it.texts[static_cast<size_t>(out->iSubItem)]
                               : empty;
    copy_out(t, out->pszText, out->cchTextMax);
  }
  // Image, lParam and state belong to the whole item, so a request for a sub-item stops after the
  // text.
  if (out->iSubItem != 0) return;
  if (out->mask & LVIF_IMAGE) out->iImage = it.image;
  if (out->mask & LVIF_PARAM) out->lParam = it.lparam;
  // The caller gets just the state bits named in its stateMask.
  if (out->mask & LVIF_STATE) out->state = it.state & out->stateMask;
}

// LVM_SETITEM and LVM_SETITEMTEXT on item i.
BOOL set_item(HWND h, int i, const LVITEMA& in) {
  auto* d = list_of(h);
  if (!d || !d->valid(i) || in.iSubItem < 0) return FALSE;
  Item& it = d->items[static_cast<size_t>(i)];
  // A sub-item has nothing but text to set, and its change is not notified.
  if (in.iSubItem > 0) {
    if (in.mask & LVIF_TEXT) text_slot(*d, it, in.iSubItem) = text_from(in.pszText);
    invalidate(h, true);
    return TRUE;
  }
  UINT changed = 0;
  // Each field is compared first, so that LVN_ITEMCHANGED names the fields that really differ and
  // setting an equal value sends nothing.
  if ((in.mask & LVIF_TEXT) && it.texts[0] != text_from(in.pszText)) {
    it.texts[0] = text_from(in.pszText);
    changed |= LVIF_TEXT;
  }
  if ((in.mask & LVIF_IMAGE) && it.image != in.iImage) {
    it.image = in.iImage;
    changed |= LVIF_IMAGE;
  }
  if ((in.mask & LVIF_PARAM) && it.lparam != in.lParam) {
    it.lparam = in.lParam;
    changed |= LVIF_PARAM;
  }
  // These are copied out because `it` may dangle once the handler has run. The same state is
  // passed as old and new since this notification reports other fields; state changes follow
  // through set_state with their own.
  const UINT st = it.state;
  const LPARAM lparam = it.lparam;
  if (changed) {
    invalidate(h, true);
    notify_item(h, LVN_ITEMCHANGED, i, 0, st, st, changed, POINT{0, 0}, lparam);
  }
  if (in.mask & LVIF_STATE) set_state(h, i, in.state, in.stateMask);
  return TRUE;
}

// LVM_SORTITEMS: a stable merge sort by the caller's callback over the items' lParams.
void sort_items(HWND h, PFNLVCOMPARE compare, LPARAM sort_param) {
  auto* d = list_of(h);
  if (!d || !compare) return;
  const size_t n = d->items.size();
  std::vector<LPARAM> keys;
  keys.reserve(n);
  // The callback sees copies of the lParams and the sort permutes indices, so the items stay in
  // place and intact while the caller's code runs.
  for (const Item& it : d->items) keys.push_back(it.lparam);
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  order = stable_merge_sort(std::move(order), [&](size_t a, size_t b) { return compare(keys[a], keys[b], sort_param); });
  d = list_of(h);  // the callback may have changed the list
  // The order refers to the old positions. If the callback changed the number of items it no
  // longer fits, and the sort is dropped.
  if (!d || d->items.size() != n) return;
  std::vector<Item> sorted;
  sorted.reserve(n);
  int mark = -1;
  for (size_t k = 0; k < n; ++k) {
    // order[k] is the old index of the item now at k, so the mark follows its item: with the order
    // 2, 0, 1 a mark on 0 becomes 1. Selection and focus travel inside the items, which leaves
    // `selected` valid.
    if (static_cast<int>(order[k]) == d->mark) mark = static_cast<int>(k);
    sorted.push_back(std::move(d->items[order[k]]));
  }
  d->items.swap(sorted);
  d->mark = mark;
  invalidate(h, true);
}

int text_width(const ListData& d, const std::string& s) { return plat::win::TextWidth(font_metrics(d.font), s); }

// The width that shows column k's widest text (cells, and the header's text when asked).
int auto_width(const ListData& d, int k, bool use_header) {
  // Every item is measured, so the cost grows with the row count. Items without a text for this
  // column are skipped, and a column with no text at all comes out as just the margin.
  int w = 0;
  for (const Item& it : d.items)
    if (k < static_cast<int>(it.texts.size())) w = std::max(w, text_width(d, it.texts[static_cast<size_t>(k)]));
  if (use_header)
    if (auto* hd = data_of<HeaderData>(d.header))
      if (k >= 0 && k < static_cast<int>(hd->items.size())) w = std::max(w, text_width(d, hd->items[static_cast<size_t>(k)].text));
  return w + kAutoSizeMargin;
}

BOOL set_column_width(HWND h, int k, int width) {
  auto* d = list_of(h);
  if (!d || !d->header) return FALSE;
  // The two automatic codes are negative numbers, so they have to be recognised before the width
  // is floored at 0.
  if (width == LVSCW_AUTOSIZE) width = auto_width(*d, k, false);
  else if (width == LVSCW_AUTOSIZE_USEHEADER) width = auto_width(*d, k, true);
  HDITEMA it{};
  it.mask = HDI_WIDTH;
  it.cxy = std::max(0, width);
  // The header owns the width. Its HDN_ITEMCHANGEDA comes back through from_header, which lays the
  // list out again, so that is not done here. A parent that refuses the change makes this return
  // FALSE.
  return SendMessageA(d->header, HDM_SETITEMA, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&it)) ? TRUE : FALSE;
}

void layout_header(HWND h, ListData& d) {
  if (!d.header) return;
  const Geometry g = geometry(h, d);
  // The header window is shifted left by the scroll offset so that its items line up with the
  // columns, and widened to reach the client's right edge. With a client of 300, an offset of 50
  // and columns totalling 250, it spans -50 to 300.
  SetWindowPos(d.header, HWND{}, -d.offset, 0, std::max(g.width + d.offset, total_width(g)), g.header,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // A height of 0 means another view or LVS_NOCOLUMNHEADER, and the header is hidden. SW_SHOWNA
  // shows it without activating it.
  ShowWindow(d.header, g.header > 0 ? SW_SHOWNA : SW_HIDE);
}

// Row i's state image (a state list and a state image index above 0: image index - 1) and its small
// image (a small list and an image index of 0 or more), each at the top left of its box.
void draw_row_images(HDC dc, const ListData& d, const Geometry& g, int i) {
  const Item& it = d.items[static_cast<size_t>(i)];
  const Parts p = parts_of(d, g, i);
  // The state image index sits in the bits from 12 up; 0 means no image, which is why 1 is
  // subtracted for the image list.
  const int state_image = static_cast<int>((it.state & LVIS_STATEIMAGEMASK) >> 12);
  if (d.state && state_image > 0) ImageList_Draw(d.state, state_image - 1, dc, p.state.left, p.state.top, ILD_TRANSPARENT);
  if (g.small_w > 0 && it.image >= 0) ImageList_Draw(d.small, it.image, dc, p.icon.left, p.icon.top, ILD_TRANSPARENT);
}

// Grid lines (LVS_EX_GRIDLINES, report view) in COLOR_BTNFACE: one under every row of the page, filled
// or not, and one at the right edge of every column, from the header down to the client's bottom.
void draw_grid_lines(HDC dc, const ListData& d, const Geometry& g) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, pen);
  const int right = std::min(g.width, total_width(g) - d.offset);
  // Each line lies on the last pixel of its row: a header of 19 and rows of 16 give y 34, 50 and
  // so on. The loop ends at the client's bottom rather than at the last item.
  for (int y = g.header + g.row - 1; y < g.height; y += g.row) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, right, y);
  }
  for (int k = 1; k <= columns_of(g); ++k) {
    const int x = g.col_x[static_cast<size_t>(k)] - d.offset - 1;
    if (x < 0 || x >= g.width) continue;
    MoveToEx(dc, x, g.header, nullptr);
    LineTo(dc, x, g.height);
  }
  // The old pen goes back first, because a GDI object must not be deleted while it is selected
  // into a device context.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Row i's background, texts and focus: the row in the list's background colour, each cell's text box in
// the text background colour, the selection in COLOR_HIGHLIGHT over the label (the whole row with
// LVS_EX_FULLROWSELECT), then each column's text in the list's font, aligned as its column says. Without
// columns (the icon and list views) the label runs to the client's right edge.
void draw_row(HDC dc, const ListData& d, const Geometry& g, int i, bool selected, bool focus) {
  const Item& it = d.items[static_cast<size_t>(i)];
  const RECT row = row_rect(d, g, i);
  // The whole client width is cleared first, so the area to the right of the last column does not
  // keep old pixels.
  fill_box(dc, RECT{0, row.top, g.width, row.bottom}, d.bk);
  const int columns = std::max(1, columns_of(g));
  const bool full_row = (d.ex_style & LVS_EX_FULLROWSELECT) != 0;
  Parts p = parts_of(d, g, i);
  if (columns_of(g) == 0) p.label.right = std::max(p.label.left, static_cast<LONG>(g.width));
  for (int k = 0; k < columns; ++k) {
    const RECT cell = k == 0 ? p.label : cell_rect(d, g, i, k);
    const bool lit = selected && (k == 0 || full_row);
    fill_box(dc, cell, lit ? GetSysColor(COLOR_HIGHLIGHT) : d.text_bk);
  }
  // The cell loop starts at the label, so full-row selection has to fill the state and icon boxes
  // separately. The images are drawn after this function and end up on top.
  if (selected && full_row) fill_box(dc, RECT{p.state.left, row.top, p.label.left, row.bottom}, GetSysColor(COLOR_HIGHLIGHT));
  for (int k = 0; k < columns; ++k) {
    const Column* column = static_cast<size_t>(k) < d.columns.size() ? &d.columns[static_cast<size_t>(k)] : nullptr;
    // A column draws the text its sub_item names; with no Column record, or a negative sub_item,
    // it falls back to the column's own position.
    const size_t sub = column && column->sub_item >= 0 ? static_cast<size_t>(column->sub_item) : static_cast<size_t>(k);
    if (sub >= it.texts.size()) continue;
    RECT box = k == 0 ? p.label : cell_rect(d, g, i, k);
    box.left += 2;
    box.right -= 2;
    const bool lit = selected && (k == 0 || full_row);
    // Column 0 is left-aligned whatever its format says.
    const UINT align = k == 0 || !column ? DT_LEFT : text_align(column->fmt);
    draw_cell_text(dc, box, it.texts[sub], d.font, lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : d.text, align);
  }
  if (focus) {
    // With full-row selection the focus frame runs from the state box to the end of the columns,
    // otherwise around the label alone.
    const RECT box{full_row ? p.state.left : p.label.left, row.top, full_row ? row.right : p.label.right, row.bottom};
    DrawFocusRect(dc, &box);
  }
}

void paint(HWND h, ListData& d) {
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  const Geometry g = geometry(h, d);
  const bool focused = GetFocus() == h;
  // Without keyboard focus the selection is hidden unless LVS_SHOWSELALWAYS is set; the items'
  // states themselves do not change.
  const bool show_sel = focused || (style_of(h) & LVS_SHOWSELALWAYS);
  // One row more than the full page is drawn, to cover a partly visible row at the bottom.
  const int last = std::min(d.count(), d.top + per_page(g) + 1);
  for (int i = d.top; i < last; ++i) {
    const Item& it = d.items[static_cast<size_t>(i)];
    plat::win::DisplayEntry e;
    e.kind = "lv.row";
    e.face.class_name = WC_LISTVIEWA;
    // The entry's text is all of the item's texts joined by tabs, in stored order rather than
    // column order.
    for (size_t k = 0; k < it.texts.size(); ++k) e.face.text += (k ? "\t" : "") + it.texts[k];
    const bool selected = (it.state & LVIS_SELECTED) && show_sel;
    e.face.checked = (it.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    e.face.pushed = selected;
    e.face.focus = focused && (it.state & LVIS_FOCUSED);
    e.face.text_color = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : d.text;
    e.face.bk_color = selected ? GetSysColor(COLOR_HIGHLIGHT) : d.text_bk;
    e.face.font = d.font;
    // Read out before `e` is moved into the display list, since draw_row needs it afterwards.
    const bool focus = e.face.focus;
    plat::win::AddDisplayEntry(h, std::move(e), true);
    draw_row(ps.hdc, d, g, i, selected, focus);
    draw_row_images(ps.hdc, d, g, i);
  }
  // The grid comes last because the row backgrounds would paint over it.
  if ((d.ex_style & LVS_EX_GRIDLINES) && view_of(h) == LVS_REPORT) draw_grid_lines(ps.hdc, d, g);
  EndPaint(h, &ps);
}

// Returns the address so that one lookup serves both reading and replacing a list; an unknown kind
// gives null, which callers answer with 0.
HIMAGELIST* image_slot(ListData& d, int which) {
  switch (which) {
    case LVSIL_NORMAL: return &d.normal;
    case LVSIL_SMALL: return &d.small;
    case LVSIL_STATE: return &d.state;
    default: return nullptr;
  }
}

// ---- Label editing ----

constexpr UINT_PTR kEditTimer = 0x4C56;  // the delayed start of an edit after a click on the label
// An edit waits this many milliseconds after the click, giving a double-click time to cancel it.
constexpr int kDoubleClickTime = 500;

// Guards the owner map and is held just for the map access itself. It is not recursive and
// EditLabelProc takes it on every message, so holding it across a call that sends to the edit
// would deadlock.
std::mutex g_edit_mutex;
std::map<uint32_t, std::pair<HWND, WNDPROC>>& edit_owners() {  // edit child -> (list, previous procedure)
  // Allocated once and not freed, so the map outlasts static destruction and a late message to an
  // edit can still look itself up.
  static auto* m = new std::map<uint32_t, std::pair<HWND, WNDPROC>>;
  return *m;
}

LRESULT notify_label(HWND h, UINT code, int item, LPSTR text) {
  auto* d = list_of(h);
  NMLVDISPINFOA nm{};
  nm.hdr.code = code;
  nm.item.mask = LVIF_TEXT;
  nm.item.iItem = item;
  nm.item.pszText = text;
  // A null text, which tells the parent that the edit was cancelled, gets a size of 0; otherwise
  // the size includes the terminator.
  nm.item.cchTextMax = text ? static_cast<int>(std::strlen(text)) + 1 : 0;
  if (d && d->valid(item)) nm.item.lParam = d->items[static_cast<size_t>(item)].lparam;
  return notify_parent(h, &nm.hdr);
}

// Ends the edit: LVN_ENDLABELEDITA with the text (null when cancelled); a TRUE answer stores it.
void end_edit(HWND h, bool save) {
  auto* d = list_of(h);
  // Both WM_KILLFOCUS and the Enter and Escape keys lead here, and the handler below can move the
  // focus. The flag makes such a nested call return at once.
  if (!d || !d->edit || d->ending_edit) return;
  d->ending_edit = true;
  const HWND edit = d->edit;
  const int item = d->edit_item;
  // One extra byte leaves room for the terminator, and the string is then cut at the first zero so
  // that the stored text carries no padding.
  std::string text(static_cast<size_t>(std::max(0, GetWindowTextLengthA(edit))) + 1, '\0');
  GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  const LRESULT answer = notify_label(h, LVN_ENDLABELEDITA, item, save ? text.data() : nullptr);
  // The list may be gone after the handler, so it is looked up again. The edit is forgotten before
  // DestroyWindow, so a focus loss during the destruction finds nothing left to end.
  if ((d = list_of(h))) {
    d->edit = HWND{};
    d->edit_item = -1;
    d->ending_edit = false;
  }
  if (save && answer) {
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.pszText = text.data();
    // Stored through set_item, so the parent gets LVN_ITEMCHANGED when the text really differs.
    set_item(h, item, it);
  }
  {
    std::lock_guard<std::mutex> lock(g_edit_mutex);
    edit_owners().erase(edit.to_u32());
  }
  DestroyWindow(edit);
}

LRESULT EditLabelProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND list;
  WNDPROC previous;
  {
    // The owner and the previous procedure are copied out under the lock, and the message is
    // handled after it is released.
    std::lock_guard<std::mutex> lock(g_edit_mutex);
    auto it = edit_owners().find(e.to_u32());
    if (it == edit_owners().end()) return DefWindowProcA(e, msg, wp, lp);
    list = it->second.first;
    previous = it->second.second;
  }
  switch (msg) {
    // Asks a dialog to leave all keys to the edit; otherwise Enter and Escape would press the
    // dialog's buttons instead of ending the edit.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProcA(previous, e, msg, wp, lp);
    case WM_KEYDOWN:
      if (wp == VK_RETURN || wp == VK_ESCAPE) {
        // Enter saves and Escape cancels. The edit is destroyed in this call, so the message must
        // not be passed on afterwards.
        end_edit(list, wp == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      // Swallows the characters that belong to the two keys handled above, so the edit control
      // does not act on them as well.
      if (wp == '\r' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The edit control handles its focus loss first, because end_edit destroys it. Clicking
      // elsewhere therefore saves the text.
      const LRESULT r = CallWindowProcA(previous, e, msg, wp, lp);
      end_edit(list, true);
      return r;
    }
    case WM_NCDESTROY: {
      {
        std::lock_guard<std::mutex> lock(g_edit_mutex);
        // Covers an edit destroyed by some other route, such as along with its list. `previous`
        // was copied earlier and is still good for the final call.
        edit_owners().erase(e.to_u32());
      }
      return CallWindowProcA(previous, e, msg, wp, lp);
    }
    default: break;
  }
  return CallWindowProcA(previous, e, msg, wp, lp);
}

// LVM_EDITLABELA: LVN_BEGINLABELEDITA (non-zero cancels), then an edit child over the label.
HWND begin_edit(HWND h, int item) {
  auto* d = list_of(h);
  if (!d) return HWND{};
  // One edit at a time: a running one is ended and saved first. That notifies the parent, so the
  // list and the index are checked again on the next line.
  if (d->edit) end_edit(h, true);
  if (!(d = list_of(h)) || !d->valid(item)) return HWND{};
  // A copy, because the handler receives a writable pointer. The edit child later takes its text
  // from the model, so changes to this buffer do not show up in it.
  std::string text = d->items[static_cast<size_t>(item)].texts[0];
  if (notify_label(h, LVN_BEGINLABELEDITA, item, text.data())) return HWND{};
  if (!(d = list_of(h)) || !d->valid(item)) return HWND{};
  // Scrolling has to come before the rectangles are computed, as it changes where the row lies.
  ensure_visible(h, *d, item, false);
  const Parts p = parts_of(*d, geometry(h, *d), item);
  HWND edit = CreateWindowExA(0, "Edit", d->items[static_cast<size_t>(item)].texts[0].c_str(),
                              WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, p.label.left, p.label.top,
                              std::max<LONG>(p.label.right - p.label.left, 20), p.label.bottom - p.label.top, h,
                              plat::ChildId(1), HINSTANCE{}, nullptr);
  if (!edit || !(d = list_of(h))) return HWND{};
  send(edit, WM_SETFONT, static_cast<WPARAM>(d->font.to_u32()), FALSE);
  {
    std::lock_guard<std::mutex> lock(g_edit_mutex);
    // The entry must exist before the procedure is swapped, because EditLabelProc finds its list
    // through it. The old procedure is known only from the swap's return value and is filled in
    // afterwards.
    edit_owners()[edit.to_u32()] = {h, nullptr};
  }
  const auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditLabelProc)));
  {
    std::lock_guard<std::mutex> lock(g_edit_mutex);
    edit_owners()[edit.to_u32()].second = previous;
  }
  // Recorded before SetFocus, so that an edit losing the focus again right away can be found and
  // ended.
  d->edit = edit;
  d->edit_item = item;
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return edit;
}

// ---- Mouse and keys ----

void left_press(HWND h, POINT p, WPARAM keys, bool is_double) {
  // Taking the focus ends a label edit that had it, and handlers run on the way, so the model is
  // fetched only afterwards.
  if (GetFocus() != h) SetFocus(h);
  auto* d = list_of(h);
  if (!d) return;
  // The first test finds the exact cell, for the click report, the check boxes and label editing.
  // The second follows the selection rule, by which a later column counts only with full-row
  // select.
  const Hit hit = hit_test(h, *d, p, true);
  const Hit row_hit = hit_test(h, *d, p, false);
  d->left_down = true;
  d->after_double = is_double;
  d->pressed_item = hit.item;
  d->pressed_sub = hit.sub;
  // A press on a check box toggles it and leaves selection, focus and mark alone.
  if (hit.item >= 0 && hit.flags == LVHT_ONITEMSTATEICON && (d->ex_style & LVS_EX_CHECKBOXES)) {
    toggle_check(h, hit.item);
    return;
  }
  const bool single = (style_of(h) & LVS_SINGLESEL) != 0;
  if (row_hit.item < 0) {
    // A plain click on empty space clears the selection; with Ctrl or Shift held it is kept.
    if (!(keys & (MK_CONTROL | MK_SHIFT))) select_only(h, -1, false);
    return;
  }
  const int i = row_hit.item;
  // Read before this press changes anything. Editing needs an item that was already selected and
  // focused, so the first click selects and a later one on the label starts the edit.
  const UINT before = d->items[static_cast<size_t>(i)].state;
  if (is_double) {
    d->pending_edit = -1;
    KillTimer(h, kEditTimer);
  } else if ((style_of(h) & LVS_EDITLABELS) && hit.flags == LVHT_ONITEMLABEL && hit.sub == 0 &&
             !(keys & (MK_CONTROL | MK_SHIFT)) && (before & LVIS_FOCUSED) && (before & LVIS_SELECTED)) {
    d->pending_edit = i;
    SetTimer(h, kEditTimer, kDoubleClickTime, nullptr);
  }
  if ((keys & MK_SHIFT) && !single) {
    // The range runs from the mark, and the mark stays put, so repeated Shift clicks pivot around
    // the same item. With a mark on 3, clicking 6 and then 1 selects 3 to 6 and then 1 to 3.
    const int from = d->mark >= 0 ? d->mark : i;
    select_range(h, from, i);
    focus_item(h, i);
  } else if (keys & MK_CONTROL) {
    const bool selected = (d->items[static_cast<size_t>(i)].state & LVIS_SELECTED) != 0;
    set_state(h, i, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if ((d = list_of(h))) d->mark = i;
  } else {
    select_only(h, i, true);
    if ((d = list_of(h))) d->mark = i;
  }
}

void right_press(HWND h, POINT p) {
  if (GetFocus() != h) SetFocus(h);
  auto* d = list_of(h);
  if (!d) return;
  const Hit hit = hit_test(h, *d, p, false);
  d->right_down = true;
  d->pressed_item = hit.item;
  d->pressed_sub = hit_test(h, *d, p, true).sub;
  if (hit.item < 0) {
    select_only(h, -1, false);
  } else if (!(d->items[static_cast<size_t>(hit.item)].state & LVIS_SELECTED)) {
    select_only(h, hit.item, true);
    if ((d = list_of(h))) d->mark = hit.item;
  }
}

void activate(HWND h, UINT code, POINT p) {
  auto* d = list_of(h);
  if (!d) return;
  const Hit hit = hit_test(h, *d, p, true);
  // A click on empty space is reported too, with item -1 and an lParam of 0.
  const int item = hit.flags == LVHT_NOWHERE ? -1 : hit.item;
  LPARAM lparam = d->valid(item) ? d->items[static_cast<size_t>(item)].lparam : 0;
  notify_item(h, code, item, item >= 0 ? hit.sub : 0, 0, 0, 0, p, lparam);
}

void key_down(HWND h, int vk) {
  NMLVKEYDOWN nm{};
  nm.hdr.code = LVN_KEYDOWN;
  nm.wVKey = static_cast<WORD>(vk);
  // The parent hears of the key first and its answer is not used. It may empty or destroy the
  // list, hence the fresh lookup before the key is acted on.
  notify_parent(h, &nm.hdr);
  auto* d = list_of(h);
  if (!d || d->count() == 0) return;
  const Geometry g = geometry(h, *d);
  const int page = std::max(1, per_page(g));
  const int focus = focused_item(*d);
  const int from = focus >= 0 ? focus : 0;
  int to = -1;
  switch (vk) {
    // With no focused item the arrow keys go to the first item, while the page keys count from
    // index 0.
    case VK_UP: to = focus >= 0 ? from - 1 : 0; break;
    case VK_DOWN: to = focus >= 0 ? from + 1 : 0; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = d->count() - 1; break;
    case VK_SPACE:
      if ((d->ex_style & LVS_EX_CHECKBOXES) && focus >= 0) toggle_check(h, focus);
      return;
    default: return;
  }
  // Moves past either end stop there: Page Up from item 3 with 11 rows per page aims at -8 and
  // lands on 0.
  to = std::clamp(to, 0, d->count() - 1);
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  const bool single = (style_of(h) & LVS_SINGLESEL) != 0;
  if (ctrl) {
    // Ctrl moves the focus alone, keeping the selection and the mark.
    focus_item(h, to);
  } else if (shift && !single) {
    select_range(h, d->mark >= 0 ? d->mark : from, to);
    focus_item(h, to);
  } else {
    select_only(h, to, true);
    if ((d = list_of(h))) d->mark = to;
  }
  if ((d = list_of(h))) ensure_visible(h, *d, to, false);
}

LRESULT from_header(HWND h, ListData& d, LPARAM lp) {
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  auto w = find(h);
  if (!w || !w->parent) return 0;
  const HWND parent = w->parent;
  // The list's parent sees the header's notification unchanged and first, and its answer is handed
  // back to the header. That is how it can refuse a drag or a width change.
  const LRESULT answer = send(parent, WM_NOTIFY, static_cast<WPARAM>(hdr->idFrom), lp);
  const auto* nm = reinterpret_cast<const NMHEADERA*>(lp);
  if (hdr->code == HDN_ITEMCLICKA) {
    const int column = nm->iItem;
    NMLISTVIEW lv{};
    lv.hdr.code = LVN_COLUMNCLICK;
    lv.iItem = -1;
    // The click is reported by the column's sub_item rather than its position, falling back to the
    // position when there is no Column record.
    lv.iSubItem = column >= 0 && column < static_cast<int>(d.columns.size()) ? d.columns[static_cast<size_t>(column)].sub_item : column;
    notify_parent(h, &lv.hdr);
  } else if (hdr->code == HDN_DIVIDERDBLCLICKA) {
    set_column_width(h, nm->iItem, LVSCW_AUTOSIZE_USEHEADER);
  } else if (hdr->code == HDN_ITEMCHANGEDA) {
    if (auto* d2 = list_of(h)) {
      layout_header(h, *d2);
      // Narrower columns may leave the offset beyond its new limit, so it is clamped again after
      // the layout.
      set_offset(h, *d2, d2->offset);
    }
    invalidate(h, true);
  }
  return answer;
}

}  // namespace

namespace plat::win::detail {

LRESULT ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  // Valid until something below runs a handler; branches that go on afterwards fetch `d` again.
  // `w` keeps the window record itself alive for the whole message.
  ListData* d = list_data(w);
  const int i_wp = static_cast<int>(static_cast<intptr_t>(wp));
  switch (msg) {
    case WM_CREATE: {
      // Created with no size and not visible; layout_header gives it its place and decides whether
      // it shows.
      d->header = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD, 0, 0, 0, 0, h, plat::ChildId(0), HINSTANCE{}, nullptr);
      if ((d = list_of(h))) layout_header(h, *d);
      return 0;
    }
    case WM_SIZE:
      layout_header(h, *d);
      // A taller window holds more rows, so the old top may now lie past the limit.
      set_top(h, *d, d->top);
      return 0;
    case WM_DESTROY:
      // The list owns its image lists and destroys them unless LVS_SHAREIMAGELISTS says that the
      // caller keeps them.
      if (!(w->style & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST l : {d->normal, d->small, d->state})
          if (l) ImageList_Destroy(l);
      }
      d->normal = d->small = d->state = HIMAGELIST{};
      return 0;
    case WM_SETFONT:
      d->font = plat::FromParam<HFONT>(wp);
      if (d->header) send(d->header, WM_SETFONT, wp, lp);
      if ((d = list_of(h))) layout_header(h, *d);
      invalidate(h, true);
      return 0;
    case WM_GETFONT: return static_cast<LRESULT>(d->font.to_u32());
    case WM_SETREDRAW:
      DefWindowProcA(h, msg, wp, lp);
      if (wp) invalidate(h, true);
      return 0;
    case WM_PAINT:
      paint(h, *d);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      invalidate(h, true);
      notify_plain(h, NM_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      invalidate(h, true);
      notify_plain(h, NM_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: left_press(h, point_of(lp), wp, false); return 0;
    case WM_LBUTTONDBLCLK:
      left_press(h, point_of(lp), wp, true);
      activate(h, NM_DBLCLK, point_of(lp));
      return 0;
    case WM_LBUTTONUP:
      if (d->left_down) {
        // A click needs a press that began in this list. The flag is cleared before the handler
        // runs, and the release that ends a double-click sends no NM_CLICK.
        d->left_down = false;
        if (!d->after_double) activate(h, NM_CLICK, point_of(lp));
      }
      return 0;
    case WM_RBUTTONDOWN: right_press(h, point_of(lp)); return 0;
    case WM_RBUTTONDBLCLK:
      right_press(h, point_of(lp));
      // Keeps the release after a right double-click from sending NM_RCLICK as well.
      if ((d = list_of(h))) d->right_down = false;
      activate(h, NM_RDBLCLK, point_of(lp));
      return 0;
    case WM_RBUTTONUP:
      if (d->right_down) {
        d->right_down = false;
        activate(h, NM_RCLICK, point_of(lp));
      }
      return 0;
    case WM_KEYDOWN: key_down(h, static_cast<int>(wp)); return 0;
    case WM_VSCROLL: case WM_HSCROLL:
      scroll_bar(h, *d, msg == WM_VSCROLL, LOWORD(wp), static_cast<SHORT>(HIWORD(wp)));
      return 0;
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<SHORT>(HIWORD(wp));
      // A notch of 120 scrolls 3 rows, upward when positive. Multiplying before dividing lets a
      // partial turn of 40 still count as 1 row, while anything under 40 gives 0.
      set_top(h, *d, d->top - delta * kWheelRows / 120);
      return 0;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr && d->header && hdr->hwndFrom == d->header) return from_header(h, *d, lp);
      return 0;
    }
    case LVM_EDITLABELA: return static_cast<LRESULT>(begin_edit(h, i_wp).to_u32());
    case LVM_GETEDITCONTROL: return static_cast<LRESULT>(d->edit.to_u32());
    case WM_TIMER:
      if (wp == kEditTimer) {
        // The timer repeats until it is killed, and this one should fire once. The pending item is
        // cleared before begin_edit runs handlers, and checked because items may have been deleted
        // during the wait.
        KillTimer(h, kEditTimer);
        const int item = d->pending_edit;
        d->pending_edit = -1;
        if (d->valid(item)) begin_edit(h, item);
        return 0;
      }
      return DefWindowProcA(h, msg, wp, lp);
    case LVM_GETITEMCOUNT: return d->count();
    case LVM_SETITEMCOUNT:
      // Just a hint that reserves room and adds no items; a count of 1000000 or more is ignored,
      // though the answer is still TRUE.
      if (wp < 1000000) d->items.reserve(wp);
      return TRUE;
    case LVM_INSERTITEMA: {
      auto* in = reinterpret_cast<const LVITEMA*>(lp);
      if (!in || in->iSubItem != 0) return -1;
      return insert_item(h, *w, *d, *in);
    }
    case LVM_DELETEITEM: return delete_item(h, *d, i_wp) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
      d->items.clear();
      // The count, top and mark all refer to items that are gone, so they must be reset together
      // with the clear.
      d->selected = 0;
      d->top = 0;
      d->mark = -1;
      invalidate(h, true);
      return TRUE;
    case LVM_GETITEMA: {
      auto* out = reinterpret_cast<LVITEMA*>(lp);
      if (!out || !d->valid(out->iItem) || out->iSubItem < 0) return FALSE;
      get_item(*d, out);
      return TRUE;
    }
    case LVM_SETITEMA: {
      auto* in = reinterpret_cast<const LVITEMA*>(lp);
      return in ? set_item(h, in->iItem, *in) : FALSE;
    }
    case LVM_SETITEMTEXTA: {
      auto* in = reinterpret_cast<const LVITEMA*>(lp);
      if (!in) return FALSE;
      if (in->iSubItem > 0) {
        // A sub-item's text, as set_item stores it (nothing is notified): the common step of a fill.
        if (!d->valid(i_wp)) return FALSE;
        text_slot(*d, d->items[static_cast<size_t>(i_wp)], in->iSubItem) = text_from(in->pszText);
        if (w->redraw) invalidate(h, true);
        return TRUE;
      }
      LVITEMA copy = *in;
      // This message concerns text alone, so the mask is forced on the copy and whatever the
      // caller left in it is ignored.
      copy.mask = LVIF_TEXT;
      return set_item(h, i_wp, copy);
    }
    case LVM_GETITEMTEXTA: {
      auto* out = reinterpret_cast<LVITEMA*>(lp);
      if (!out || !d->valid(i_wp) || out->iSubItem < 0) return 0;
      const Item& it = d->items[static_cast<size_t>(i_wp)];
      static const std::string empty;
      return copy_out(out->iSubItem < static_cast<int>(it.texts.size()) ? it.texts[static_cast<size_t>(out->iSubItem)] : empty,
                      out->pszText, out->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
      auto* in = reinterpret_cast<const LVITEMA*>(lp);
      if (!in || (i_wp != -1 && !d->valid(i_wp))) return FALSE;
      set_state(h, i_wp, in->state, in->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return d->valid(i_wp) ? static_cast<LRESULT>(d->items[static_cast<size_t>(i_wp)].state & static_cast<UINT>(lp)) : 0;
    case LVM_GETSELECTEDCOUNT: return d->selected;
    case LVM_GETNEXTITEM: {
      // Every requested flag must be set on the item; with none requested, the next item in order
      // matches. The search starts after the given index, so -1 begins at item 0.
      const UINT flags = static_cast<UINT>(lp) & (LVNI_FOCUSED | LVNI_SELECTED);
      for (int i = std::max(0, i_wp + 1); i < d->count(); ++i)
        if ((d->items[static_cast<size_t>(i)].state & flags) == flags) return i;
      return -1;
    }
    case LVM_FINDITEMA: {
      auto* f = reinterpret_cast<const LVFINDINFOA*>(lp);
      // Searching by lParam is the one supported kind; other requests answer -1.
      if (!f || !(f->flags & LVFI_PARAM)) return -1;
      for (int i = std::max(0, i_wp + 1); i < d->count(); ++i)
        if (d->items[static_cast<size_t>(i)].lparam == f->lParam) return i;
      return -1;
    }
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || !d->valid(i_wp)) return FALSE;
      const Geometry g = geometry(h, *d);
      const Parts p = parts_of(*d, g, i_wp);
      // On input the rectangle's left field carries the code for the wanted part, so it is read
      // before the result overwrites it.
      switch (r->left) {
        case LVIR_BOUNDS: *r = row_rect(*d, g, i_wp); break;
        case LVIR_ICON: *r = p.icon; break;
        case LVIR_LABEL: *r = p.label; break;
        case LVIR_SELECTBOUNDS:
          *r = (d->ex_style & LVS_EX_FULLROWSELECT) ? row_rect(*d, g, i_wp) : RECT{p.icon.left, p.icon.top, p.label.right, p.label.bottom};
          break;
        default: return FALSE;
      }
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || !d->valid(i_wp)) return FALSE;
      const Geometry g = geometry(h, *d);
      // Sub-item and code arrive in the rectangle's top and left fields and are saved before it is
      // overwritten.
      const int sub = r->top, code = r->left;
      if (sub < 0 || (sub > 0 && sub >= columns_of(g))) return FALSE;
      if (sub == 0) {
        const Parts p = parts_of(*d, g, i_wp);
        *r = code == LVIR_BOUNDS ? row_rect(*d, g, i_wp) : code == LVIR_ICON ? p.icon : p.label;
      } else {
        *r = cell_rect(*d, g, i_wp, sub);
        // Sub-items have no icon, so an empty box at the cell's left edge is returned.
        if (code == LVIR_ICON) r->right = r->left;
      }
      return TRUE;
    }
    case LVM_HITTEST: case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lp);
      if (!info) return -1;
      const Hit hit = hit_test(h, *d, info->pt, msg == LVM_SUBITEMHITTEST);
      info->flags = hit.flags;
      info->iItem = hit.item;
      if (msg == LVM_SUBITEMHITTEST) info->iSubItem = hit.sub;
      return hit.item;
    }
    case LVM_ENSUREVISIBLE:
      if (!d->valid(i_wp)) return FALSE;
      ensure_visible(h, *d, i_wp, lp != 0);
      return TRUE;
    case LVM_SCROLL: {
      const Geometry g = geometry(h, *d);
      // The vertical distance comes in pixels and is cut down to whole rows: 40 with 16 pixel rows
      // scrolls 2. The horizontal one is used as pixels.
      set_top(h, *d, d->top + static_cast<int>(lp) / g.row);
      set_offset(h, *d, d->offset + i_wp);
      return TRUE;
    }
    case LVM_GETTOPINDEX: return d->top;
    case LVM_GETCOUNTPERPAGE: return per_page(geometry(h, *d));
    case LVM_GETHEADER: return static_cast<LRESULT>(d->header.to_u32());
    case LVM_INSERTCOLUMNA: {
      auto* in = reinterpret_cast<const LVCOLUMNA*>(lp);
      if (!in || !d->header) return -1;
      HDITEMA it{};
      it.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT;
      it.fmt = (in->mask & LVCF_FMT) ? in->fmt & 3 : LVCFMT_LEFT;
      it.cxy = (in->mask & LVCF_WIDTH) ? in->cx : 0;
      it.pszText = (in->mask & LVCF_TEXT) ? in->pszText : nullptr;
      // The header clamps the index and returns the one it used. Inserting the Column at that same
      // place keeps `columns` parallel to the header's items.
      const int at = static_cast<int>(SendMessageA(d->header, HDM_INSERTITEMA, wp, reinterpret_cast<LPARAM>(&it)));
      if (!(d = list_of(h)) || at < 0) return -1;
      Column c;
      c.fmt = it.fmt;
      c.sub_item = (in->mask & LVCF_SUBITEM) ? in->iSubItem : at;
      d->columns.insert(d->columns.begin() + std::min<size_t>(static_cast<size_t>(at), d->columns.size()), c);
      layout_header(h, *d);
      invalidate(h, true);
      return at;
    }
    case LVM_DELETECOLUMN: {
      // The header goes first; if it refuses the index, `columns` stays untouched and the two
      // remain parallel. The items' texts are not shifted, since the remaining columns find theirs
      // through sub_item.
      if (!d->header || !SendMessageA(d->header, HDM_DELETEITEM, wp, 0)) return FALSE;
      if ((d = list_of(h)) && i_wp >= 0 && i_wp < static_cast<int>(d->columns.size()))
        d->columns.erase(d->columns.begin() + i_wp);
      if (d) layout_header(h, *d);
      invalidate(h, true);
      return TRUE;
    }
    case LVM_GETCOLUMNA: {
      auto* out = reinterpret_cast<LVCOLUMNA*>(lp);
      if (!out || !d->header || i_wp < 0 || i_wp >= static_cast<int>(d->columns.size())) return FALSE;
      HDITEMA it{};
      it.mask = HDI_WIDTH | HDI_TEXT;
      it.pszText = (out->mask & LVCF_TEXT) ? out->pszText : nullptr;
      it.cchTextMax = (out->mask & LVCF_TEXT) ? out->cchTextMax : 0;
      if (!SendMessageA(d->header, HDM_GETITEMA, wp, reinterpret_cast<LPARAM>(&it))) return FALSE;
      if (!(d = list_of(h))) return FALSE;
      // Width and text come from the header, which writes the text straight into the caller's
      // buffer; format and sub-item come from the list's own record.
      if (out->mask & LVCF_WIDTH) out->cx = it.cxy;
      if (out->mask & LVCF_FMT) out->fmt = d->columns[static_cast<size_t>(i_wp)].fmt;
      if (out->mask & LVCF_SUBITEM) out->iSubItem = d->columns[static_cast<size_t>(i_wp)].sub_item;
      return TRUE;
    }
    case LVM_SETCOLUMNA: {
      auto* in = reinterpret_cast<const LVCOLUMNA*>(lp);
      if (!in || !d->header || i_wp < 0 || i_wp >= static_cast<int>(d->columns.size())) return FALSE;
      if (in->mask & LVCF_FMT) d->columns[static_cast<size_t>(i_wp)].fmt = in->fmt & 3;
      if (in->mask & LVCF_SUBITEM) d->columns[static_cast<size_t>(i_wp)].sub_item = in->iSubItem;
      HDITEMA it{};
      if (in->mask & LVCF_WIDTH) {
        it.mask |= HDI_WIDTH;
        it.cxy = in->cx;
      }
      if (in->mask & LVCF_TEXT) {
        it.mask |= HDI_TEXT;
        it.pszText = in->pszText;
      }
      if (in->mask & LVCF_FMT) {
        it.mask |= HDI_FORMAT;
        it.fmt = in->fmt & 3;
      }
      // A change of sub_item alone leaves the mask 0, as the header does not know that field, and
      // no message is sent.
      if (it.mask && !SendMessageA(d->header, HDM_SETITEMA, wp, reinterpret_cast<LPARAM>(&it))) return FALSE;
      invalidate(h, true);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      HDITEMA it{};
      it.mask = HDI_WIDTH;
      if (!d->header || !SendMessageA(d->header, HDM_GETITEMA, wp, reinterpret_cast<LPARAM>(&it))) return 0;
      return it.cxy;
    }
    // The low word is read as signed, so that the negative automatic codes survive: 0xFFFF arrives
    // as -1.
    case LVM_SETCOLUMNWIDTH: return set_column_width(h, i_wp, static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp))));
    case LVM_SETIMAGELIST: {
      HIMAGELIST* slot = image_slot(*d, i_wp);
      if (!slot) return 0;
      const HIMAGELIST old = *slot;
      *slot = plat::FromParam<HIMAGELIST>(lp);
      // Image sizes affect the row height and so the page size, which can put the current top out
      // of range. The old list is returned, not destroyed.
      set_top(h, *d, d->top);
      invalidate(h, true);
      return static_cast<LRESULT>(old.to_u32());
    }
    case LVM_GETIMAGELIST: {
      HIMAGELIST* slot = image_slot(*d, i_wp);
      return slot ? static_cast<LRESULT>(slot->to_u32()) : 0;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = d->ex_style;
      // A mask of 0 stands for all bits, so the new value replaces the whole style; otherwise only
      // the masked bits change.
      const DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
      d->ex_style = (old & ~mask) | (static_cast<DWORD>(lp) & mask);
      // Items inserted before check boxes were turned on receive their unchecked image here.
      check_boxes_on(*d);
      invalidate(h, true);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return d->ex_style;
    case LVM_SETBKCOLOR: d->bk = static_cast<COLORREF>(lp); invalidate(h, true); return TRUE;
    case LVM_GETBKCOLOR: return d->bk;
    case LVM_SETTEXTCOLOR: d->text = static_cast<COLORREF>(lp); invalidate(h, true); return TRUE;
    case LVM_GETTEXTCOLOR: return d->text;
    case LVM_SETTEXTBKCOLOR: d->text_bk = static_cast<COLORREF>(lp); invalidate(h, true); return TRUE;
    case LVM_GETTEXTBKCOLOR: return d->text_bk;
    case LVM_SORTITEMS:
      sort_items(h, reinterpret_cast<PFNLVCOMPARE>(lp), static_cast<LPARAM>(wp));
      return TRUE;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail

int GetScrollPos(HWND h, int bar) {
  auto w = find(h);
  if (!w) return 0;
  // The cast finds any control whose data implements ScrollSource; other windows, and those
  // without data, report 0.
  auto* s = dynamic_cast<const ScrollSource*>(w->data.get());
  return s ? s->scroll_pos(bar) : 0;
}

namespace plat::win {

// Returns a snapshot in item order, so later changes to the list do not show in it. Short rows are
// padded with empty texts up to the column count: one text under three columns gives three. Rows
// with more texts than columns keep them all.
std::vector<ListRow> ListViewRows(HWND list) {
  std::vector<ListRow> rows;
  auto* d = list_of(list);
  if (!d) return rows;
  const int columns = std::max<int>(1, static_cast<int>(d->columns.size()));
  for (const Item& it : d->items) {
    ListRow r;
    r.texts = it.texts;
    if (static_cast<int>(r.texts.size()) < columns) r.texts.resize(static_cast<size_t>(columns));
    r.state = it.state;
    r.image = it.image;
    r.lparam = it.lparam;
    rows.push_back(std::move(r));
  }
  return rows;
}

uint64_t ListViewModelMoves(HWND list) {
  auto* d = list_of(list);
  return d ? d->moves : 0;
}

}  // namespace plat::win
