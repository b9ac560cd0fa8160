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

// The rectangle is in the header's client coordinates, so callers convert points with to_screen
// before using them as mouse input. It stays all zero if the header does not fill it in.
RECT header_item(HWND list, int column) {
  RECT r{};
  SendMessageA(header_of(list), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
  return r;
}

}  // namespace

namespace input = plat::win::input;

// A missing cell fails the test without stopping it, and the caller goes on with the point (0, 0).
POINT cell_point(HWND list, int i, int column) {
  const auto p = input::row_point(list, i, column);
  EXPECT_TRUE(p.has_value()) << "the list has no row " << i << " column " << column;
  return p.value_or(POINT{});
}

// The click lands in column 0. The modifiers let a test extend or toggle the selection as a user
// would with keys held.
void select_row(HWND list, int i, uint32_t modifiers) {
  EXPECT_TRUE(input::click_row(list, i, 0, modifiers)) << "the list has no row " << i;
}

void click_cell(HWND list, int i, int column) {
  EXPECT_TRUE(input::click_row(list, i, column)) << "the list has no row " << i << " column " << column;
}

void double_click_row(HWND list, int i) { EXPECT_TRUE(input::double_click_row(list, i)) << "the list has no row " << i; }

void rclick_row(HWND list, int i) { EXPECT_TRUE(input::rclick_row(list, i)) << "the list has no row " << i; }

void check_item(HWND list, int i) { plat::win::input::check_item(list, i); }

void header_click(HWND list, int column) { click_at(to_screen(header_of(list), middle(header_item(list, column)))); }

// Grabs the divider at the column's right edge, halfway down the header. A negative dx drags to
// the left.
void header_drag_divider(HWND list, int column, int dx) {
  const RECT r = header_item(list, column);
  const HWND header = header_of(list);
  const POINT from = to_screen(header, POINT{r.right, (r.top + r.bottom) / 2});
  mouse_move(from);
  mouse_down(from);
  // The half step gives the header a move while the button is down, before the final position.
  // With the edge at 100 and dx 30 the pointer goes to 115 and then 130.
  mouse_move(POINT{from.x + dx / 2, from.y});
  mouse_move(POINT{from.x + dx, from.y});
  mouse_up(POINT{from.x + dx, from.y});
}

// The double-click is made of two full clicks at one point. The point is worked out once
// beforehand, so the second click stays put even if the first changes the layout.
void header_divider_double_click(HWND list, int column) {
  const RECT r = header_item(list, column);
  const POINT p = to_screen(header_of(list), POINT{r.right, (r.top + r.bottom) / 2});
  click_at(p);
  click_at(p);
}

std::vector<plat::win::ListRow> list_rows(HWND list) { return plat::win::ListViewRows(list); }

}  // namespace plat::testing
