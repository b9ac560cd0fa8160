// List view and header input helpers.
#include <plat/testing/win_lists.h>

#include <plat/win/input.h>

namespace plat::testing {

namespace {

POINT to_screen(HWND h, POINT p) {
  ClientToScreen(h, &p);
  return p;
}

POINT middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

HWND header_of(HWND list) { return plat::FromParam<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)); }

RECT header_item(HWND list, int column) {
  RECT r{};
  SendMessageA(header_of(list), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
  return r;
}

void with_modifiers(uint32_t modifiers, bool down) {
  if (modifiers & kShift) (down ? key_down : key_up)(VK_SHIFT);
  if (modifiers & kCtrl) (down ? key_down : key_up)(VK_CONTROL);
}

}  // namespace

POINT cell_point(HWND list, int i, int column) {
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), FALSE);
  RECT r{};
  r.top = column;
  r.left = LVIR_LABEL;
  SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
  return to_screen(list, middle(r));
}

void select_row(HWND list, int i, uint32_t modifiers) {
  const POINT p = cell_point(list, i, 0);
  with_modifiers(modifiers, true);
  click_at(p);
  with_modifiers(modifiers, false);
}

void click_cell(HWND list, int i, int column) { click_at(cell_point(list, i, column)); }

void double_click_row(HWND list, int i) {
  const POINT p = cell_point(list, i, 0);
  click_at(p);
  click_at(p);
}

void rclick_row(HWND list, int i) { rclick_at(cell_point(list, i, 0)); }

void check_item(HWND list, int i) { plat::win::input::check_item(list, i); }

void header_click(HWND list, int column) { click_at(to_screen(header_of(list), middle(header_item(list, column)))); }

void header_drag_divider(HWND list, int column, int dx) {
  const RECT r = header_item(list, column);
  const HWND header = header_of(list);
  const POINT from = to_screen(header, POINT{r.right, (r.top + r.bottom) / 2});
  mouse_move(from);
  mouse_down(from);
  mouse_move(POINT{from.x + dx / 2, from.y});
  mouse_move(POINT{from.x + dx, from.y});
  mouse_up(POINT{from.x + dx, from.y});
}

void header_divider_double_click(HWND list, int column) {
  const RECT r = header_item(list, column);
  const POINT p = to_screen(header_of(list), POINT{r.right, (r.top + r.bottom) / 2});
  click_at(p);
  click_at(p);
}

std::vector<plat::win::ListRow> list_rows(HWND list) { return plat::win::ListViewRows(list); }

}  // namespace plat::testing
