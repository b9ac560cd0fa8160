// Text, geometry, show and enable, focus, capture, cursor, system values, the default procedure and the
// window-object helpers.
#include "win/internal.h"

#include <plat/res/resources.h>
#include <plat/sys/clock.h>
#include <plat/text/ansi.h>
#include <plat/win/menu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace plat::win::detail;

namespace {
// Implements window text, placement, visibility, focus, capture, hit testing, cursors and default
// message handling on top of window records looked up by handle with find. Most state changes are
// announced through send, and a handler may destroy the window, so code that goes on after a send
// often looks the handle up again. Focus, capture and the active window belong to the calling
// thread's state, while the cursor and its history are shared under one mutex. The Window and
// ChildSubclass objects at the end hook into a window's chain of procedures, where DefWindowProcA
// is the last resort.
std::mutex g_cursor_mutex;
HCURSOR g_cursor{};
// Gains an entry with each SetCursor call and is emptied only by clear_cursor_history.
std::vector<HCURSOR> g_history;
// Width, then height, as reported by GetSystemMetrics; set_screen replaces both.
int g_screen[2] = {1024, 768};

// Border thickness on one side. With both styles it is 3, so GetClientRect takes 6 off the width
// and 6 off the height.
LONG client_inset(const Wnd& w) {
  LONG inset = 0;
  if (w.style & WS_BORDER) inset += 1;
  if (w.ex_style & WS_EX_CLIENTEDGE) inset += 2;
  return inset;
}
}  // namespace

// ---- Text ----

BOOL SetWindowTextA(HWND h, LPCSTR text) {
  // Goes through the message rather than the record, so a window's own procedure can take part.
  // Null text is sent as an empty string.
  return SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND h, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  // Leaves a valid empty string behind if no procedure fills the buffer.
  buf[0] = '\0';
  return static_cast<int>(SendMessageA(h, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthA(HWND h) { return static_cast<int>(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0)); }

// ---- Geometry ----

BOOL GetWindowRect(HWND h, RECT* r) {
  auto w = find(h);
  if (!w || !r) return FALSE;
  POINT o{0, 0};
  // A child's rect is stored relative to its parent's client area and needs the parent's origin; a
  // window without a parent already has screen coordinates.
  if (w->parent) o = client_origin_screen(w->parent);
  *r = RECT{w->rect.left + o.x, w->rect.top + o.y, w->rect.right + o.x, w->rect.bottom + o.y};
  return TRUE;
}

BOOL GetClientRect(HWND h, RECT* r) {
  auto w = find(h);
  if (!w || !r) return FALSE;
  // The client rectangle starts at 0,0. Its size is held at zero when the borders are larger than
  // the window: a width of 3 with inset 3 gives 0, not -3.
  const LONG inset = client_inset(*w);
  *r = RECT{0, 0, std::max<LONG>(0, w->rect.right - w->rect.left - 2 * inset),
            std::max<LONG>(0, w->rect.bottom - w->rect.top - 2 * inset)};
  return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* p) {
  if (!find(h) || !p) return FALSE;
  POINT o = client_origin_screen(h);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* p) {
  if (!find(h) || !p) return FALSE;
  POINT o = client_origin_screen(h);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

// A null window stands for the screen. With origins 100,50 and 30,20, each point moves by 70,30;
// the answer packs the two offsets into its low and high 16 bits.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  POINT a = from ? client_origin_screen(from) : POINT{0, 0};
  POINT b = to ? client_origin_screen(to) : POINT{0, 0};
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  return MAKELONG(static_cast<uint32_t>(dx), static_cast<uint32_t>(dy));
}

// Works in a fixed order: WM_WINDOWPOSCHANGING, new rectangle, child order, WM_WINDOWPOSCHANGED,
// WM_MOVE, WM_SIZE, then showing or hiding. Handlers of the later messages therefore already see
// the new geometry.
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = find(h);
  if (!w) return FALSE;
  WINDOWPOS wp{h, after, x, y, cx, cy, flags};
  // Fills in the current values for whatever the caller leaves unchanged, so the handler sees real
  // numbers and not ignored arguments.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // The handler may have destroyed the window.
  if (!find(h)) return FALSE;
  // Read after the handler has run, so a move made inside it counts as old and is not reported a
  // second time below.
  const RECT old = w->rect;
  RECT old_client;
  GetClientRect(h, &old_client);
  // Tests wp.flags, not flags, so the handler's edits to position, size and these two bits take
  // effect.
  if (!(wp.flags & SWP_NOMOVE) || !(wp.flags & SWP_NOSIZE)) {
    const int nx = (wp.flags & SWP_NOMOVE) ? old.left : wp.x;
    const int ny = (wp.flags & SWP_NOMOVE) ? old.top : wp.y;
    // A negative size becomes zero, which keeps right >= left and bottom >= top.
    const int ncx = (wp.flags & SWP_NOSIZE) ? old.right - old.left : std::max(0, wp.cx);
    const int ncy = (wp.flags & SWP_NOSIZE) ? old.bottom - old.top : std::max(0, wp.cy);
    w->rect = RECT{nx, ny, nx + ncx, ny + ncy};
  }
  if (!(flags & SWP_NOZORDER) && w->parent) {
    if (auto pw = find(w->parent)) {
      // The front of the list is the top of the order; hit walks it from the front.
      auto& ch = pw->children;
      if (after == HWND_TOP || after == HWND_TOPMOST) {
        ch.erase(std::remove(ch.begin(), ch.end(), h), ch.end());
        ch.insert(ch.begin(), h);
      } else if (after == HWND_BOTTOM) {
        ch.erase(std::remove(ch.begin(), ch.end(), h), ch.end());
        // The end of the list is the bottom.
        ch.push_back(h);
      } else if (after && after != h && std::find(ch.begin(), ch.end(), after) != ch.end()) {
        ch.erase(std::remove(ch.begin(), ch.end(), h), ch.end());
        // Searched for again because the erase has shifted the elements and made earlier iterators
        // invalid.
        ch.insert(std::find(ch.begin(), ch.end(), after) + 1, h);
      }
    }
  }
  // WindowFromPoint sorts by this bit.
  if (after == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
  send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  // Still a success, since the position was applied before the window went away.
  if (!find(h)) return TRUE;
  if (w->rect.left != old.left || w->rect.top != old.top) {
    // WM_MOVE carries the client area's origin, not the window's corner: relative to the parent's
    // client area for a child, in screen coordinates otherwise.
    POINT o{0, 0};
    ClientToScreen(h, &o);
    if (w->parent) ScreenToClient(w->parent, &o);
    send(h, WM_MOVE, 0, MAKELPARAM(static_cast<uint32_t>(o.x), static_cast<uint32_t>(o.y)));
  }
  RECT nc;
  GetClientRect(h, &nc);
  // find(h) comes first because nc is filled in only if the window survived WM_MOVE. The client
  // size is compared, so a plain move sends no WM_SIZE.
  if (find(h) && (nc.right != old_client.right || nc.bottom != old_client.bottom)) {
    send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<uint32_t>(nc.right), static_cast<uint32_t>(nc.bottom)));
    invalidate(h, true);
  }
  // Comes last, so the window appears at its final size. SW_SHOWNA keeps ShowWindow from making it
  // active.
  if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  BOOL ok = SetWindowPos(h, HWND{}, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // Repaints even when the size is the same, a case in which SetWindowPos does not invalidate.
  if (ok && repaint) invalidate(h, true);
  return ok;
}

BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp) {
  auto w = find(h);
  if (!w || !wp) return FALSE;
  wp->flags = 0;
  // Only two states are reported: shown normally or hidden.
  wp->showCmd = (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  wp->rcNormalPosition = w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* wp) {
  if (!wp) return FALSE;
  const RECT& r = wp->rcNormalPosition;
  // rcNormalPosition uses the same coordinates as the stored rect, so a rectangle from
  // GetWindowPlacement can be given back unchanged.
  return MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

namespace {
// Looks at the window's own bits only; hidden or disabled ancestors are ruled out because hit and
// WindowFromPoint test each level on the way down.
bool mouse_target(HWND h) {
  auto w = find(h);
  return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}
// The deepest visible, enabled, non-transparent window under a screen point within h (h included).
HWND hit(HWND h, POINT screen) {
  auto w = find(h);
  if (!w) return HWND{};
  for (HWND c : w->children) {
    if (!mouse_target(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    if (!PtInRect(&r, screen) || outside_window_region(c, r, screen)) continue;
    // A transparent child without a hit of its own gives null, and the search goes on with the
    // siblings below it.
    HWND deeper = hit(c, screen);
    if (deeper) return deeper;
  }
  return is_builtin_transparent(h) ? HWND{} : h;
}
}  // namespace

HWND WindowFromPoint(POINT p) {
  auto ts = this_thread_state();
  std::vector<HWND> tops;
  // Only windows of the calling thread are considered, and children are left to hit.
  for (HWND t : ts->windows)
    if (auto w = find(t); w && !(w->style & WS_CHILD)) tops.push_back(t);
  // Topmost windows first, then the newest top-level window first.
  std::vector<HWND> order;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) order.push_back(*it);
  // The sort must be stable: it moves topmost windows ahead and keeps newest first within each
  // group.
  std::stable_sort(order.begin(), order.end(), [](HWND a, HWND b) {
    return (find(a)->ex_style & WS_EX_TOPMOST) > (find(b)->ex_style & WS_EX_TOPMOST);
  });
  for (HWND t : order) {
    if (!mouse_target(t)) continue;
    RECT r;
    GetWindowRect(t, &r);
    if (!PtInRect(&r, p) || outside_window_region(t, r, p)) continue;
    HWND found = hit(t, p);
    if (found) return found;
  }
  return HWND{};
}

// Unlike hit, this looks at direct children only and also accepts hidden, disabled and transparent
// ones. Without a child at the point the answer is the parent, or null outside its client area.
HWND ChildWindowFromPoint(HWND parent, POINT client_pt) {
  auto w = find(parent);
  if (!w) return HWND{};
  POINT screen = client_pt;
  ClientToScreen(parent, &screen);
  for (HWND c : w->children) {
    RECT r;
    GetWindowRect(c, &r);
    if (PtInRect(&r, screen)) return c;
  }
  RECT rc;
  GetClientRect(parent, &rc);
  return PtInRect(&rc, client_pt) ? parent : HWND{};
}

// The right and bottom edges lie outside: 0 to 10 holds 9 but not 10. Adjoining rectangles thus
// never share a point, and an empty one holds none.
BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL SetRect(RECT* r, int l, int t, int rr, int b) {
  if (!r) return FALSE;
  *r = RECT{l, t, rr, b};
  return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// Moves each edge, so the width changes by twice dx; negative values shrink the rectangle.
BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Built in a local first, so out may be the same rectangle as a or b. 0,0,10,10 with 5,5,20,20
  // gives 5,5,10,10; rectangles that merely touch give an empty result.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = RECT{};
    return FALSE;
  }
  *out = r;
  return TRUE;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // An empty input is left out, so its coordinates do not stretch the result. If both are empty,
  // out receives b and the answer is FALSE.
  if (IsRectEmpty(a)) {
    *out = *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(out);
}
// Two null pointers do not count as equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL CopyRect(RECT* out, const RECT* in) {
  if (!out || !in) return FALSE;
  *out = *in;
  return TRUE;
}

// ---- Show and enable ----

namespace {
void invalidate_visible_tree(HWND h) {
  auto w = find(h);
  // Stops at a hidden window, so nothing beneath it is invalidated either.
  if (!w || !(w->style & WS_VISIBLE)) return;
  invalidate(h, true);
  // Walks a copy, so a change to the child list during the walk does not upset the loop.
  for (HWND c : std::vector<HWND>(w->children)) invalidate_visible_tree(c);
}
}  // namespace

// Answers whether the window's own visible bit was set before the call, not whether the call
// succeeded.
BOOL ShowWindow(HWND h, int cmd) {
  auto w = find(h);
  if (!w) return FALSE;
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = cmd != SW_HIDE;
  // No change means no message and no repaint.
  if (was == show) return was;
  // The focus is dealt with while the window still counts as visible.
  if (!show) set_focus_after_hide_or_destroy(h);
  // Sent before the style changes, so the handler still finds the old visibility.
  send(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!find(h)) return was;
  if (show) {
    w->style |= WS_VISIBLE;
    // The window and every visible descendant are painted afresh.
    invalidate_visible_tree(h);
    auto ts = w->thread;
    // Only a non-child window shown with SW_SHOW becomes active, and only if the thread has no
    // active window yet.
    if (!(w->style & WS_CHILD) && cmd == SW_SHOW && !ts->active) ts->active = h;
  } else {
    w->style &= ~WS_VISIBLE;
    // Drops the pending paint of the hidden window; the parent is repainted because the area is
    // uncovered now.
    w->invalid = false;
    if (w->parent) invalidate(w->parent, true);
  }
  return was;
}

BOOL IsWindowVisible(HWND h) {
  auto w = find(h);
  // Each ancestor must be visible as well, so a visible child of a hidden parent gives FALSE.
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!w->parent) return TRUE;
    w = find(w->parent);
  }
  return FALSE;
}

BOOL EnableWindow(HWND h, BOOL enable) {
  auto w = find(h);
  if (!w) return FALSE;
  const bool was_disabled = (w->style & WS_DISABLED) != 0;
  // The window is already in the requested state, so no message is sent.
  if (was_disabled == !enable) return was_disabled;
  if (!enable) {
    auto ts = w->thread;
    // Focus held by the window or one of its descendants is given up before the disabled bit is
    // set.
    if (ts->focus && (ts->focus == h || IsChild(h, ts->focus))) SetFocus(HWND{});
    if (ts->capture == h) ReleaseCapture();
    w->style |= WS_DISABLED;
  } else {
    w->style &= ~WS_DISABLED;
  }
  send(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  invalidate(h, true);
  return was_disabled;
}

// Checks the window's own bit only, not those of its parents.
BOOL IsWindowEnabled(HWND h) {
  auto w = find(h);
  return w && !(w->style & WS_DISABLED);
}

// ---- Focus, activation, capture ----

HWND SetFocus(HWND h) {
  auto ts = this_thread_state();
  HWND old = ts->focus;
  if (h) {
    auto w = find(h);
    // Focus is kept per thread, so a window of another thread is refused just like a dead one.
    if (!w || w->thread_id != std::this_thread::get_id()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return HWND{};
    }
    if (!IsWindowEnabled(h)) return HWND{};
    // The top-level window of the new focus becomes the active one.
    HWND top = GetAncestor(h, GA_ROOT);
    // Comes before the test for an unchanged focus, so focusing the same window again still
    // updates the active window.
    if (top) ts->active = top;
  }
  if (old == h) return old;
  // Stored before the messages go out, so GetFocus inside a WM_KILLFOCUS handler already gives the
  // new window.
  ts->focus = h;
  if (old && find(old)) send(old, WM_KILLFOCUS, ToParam(h), 0);
  // Skipped if the WM_KILLFOCUS handler moved the focus elsewhere or destroyed the window.
  if (h && find(h) && ts->focus == h) send(h, WM_SETFOCUS, ToParam(old), 0);
  return old;
}

HWND GetFocus() { return this_thread_state()->focus; }

HWND SetActiveWindow(HWND h) {
  auto ts = this_thread_state();
  HWND old = ts->active;
  if (h && !find(h)) return HWND{};
  // A child is replaced by its top-level window; null clears the active window. No message is sent
  // here.
  ts->active = h ? GetAncestor(h, GA_ROOT) : HWND{};
  return old;
}
HWND GetActiveWindow() { return this_thread_state()->active; }

HWND SetCapture(HWND h) {
  auto ts = this_thread_state();
  HWND old = ts->capture;
  // A dead or null handle leaves the current capture in place.
  if (find(h)) ts->capture = h;
  return old;
}
BOOL ReleaseCapture() {
  this_thread_state()->capture = HWND{};
  return TRUE;
}
HWND GetCapture() { return this_thread_state()->capture; }

// ---- Cursor ----

HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name) {
  // Only integer ids are supported; string names fail with the last error set.
  if (!name || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return HCURSOR{};
  }
  const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
  // With a module the id is looked up in its resources; without one it must be one of the stock
  // ids below.
  if (inst) {
    HCURSOR c = plat::res::FindCursor(inst, id);
    if (!c) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return c;
  }
  switch (id) {
    case kIdcArrow: case kIdcIbeam: case kIdcWait: case kIdcHand: case kIdcSizeWE: case kIdcSizeNS:
      return HCURSOR::from_u32(id);  // stock cursors: their ids, never freed
    default:
      return HCURSOR{};
  }
}

HCURSOR SetCursor(HCURSOR c) {
  std::lock_guard<std::mutex> lock(g_cursor_mutex);
  HCURSOR old = g_cursor;
  g_cursor = c;
  // Repeated calls with the same cursor are recorded too.
  g_history.push_back(c);
  return old;
}
HCURSOR GetCursor() {
  std::lock_guard<std::mutex> lock(g_cursor_mutex);
  return g_cursor;
}
BOOL GetCursorPos(POINT* p) {
  if (!p) return FALSE;
  *p = plat::win::CursorPos();
  return TRUE;
}

namespace plat::win::detail {
// Returns a copy, so the caller can go through it without holding the lock.
std::vector<HCURSOR> cursor_history() {
  std::lock_guard<std::mutex> lock(g_cursor_mutex);
  return g_history;
}
void clear_cursor_history() {
  std::lock_guard<std::mutex> lock(g_cursor_mutex);
  g_history.clear();
}
void set_screen(int cx, int cy) {
  g_screen[0] = cx;
  g_screen[1] = cy;
}
}  // namespace plat::win::detail

// ---- System values ----

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return g_screen[0];
    case SM_CYSCREEN: return g_screen[1];
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 16;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    default: return 0;
  }
}

// An unlisted index gives 0, which cannot be told apart from black.
COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(0xFF, 0xFF, 0xFF);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 0x80);
    case COLOR_HIGHLIGHTTEXT: return RGB(0xFF, 0xFF, 0xFF);
    case COLOR_BTNFACE: return RGB(0xC0, 0xC0, 0xC0);
    case COLOR_BTNSHADOW: return RGB(0x80, 0x80, 0x80);
    case COLOR_GRAYTEXT: return RGB(0x80, 0x80, 0x80);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(0xFF, 0xFF, 0xFF);
    case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
    case COLOR_3DLIGHT: return RGB(0xDF, 0xDF, 0xDF);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(0xFF, 0xFF, 0xE1);
    default: return 0;
  }
}

// ---- The default procedure ----

namespace plat::win::detail {
LRESULT default_ctlcolor(HDC dc, UINT msg) {
  // Edit fields and list boxes get the window colour, the other kinds the button face. The text
  // background and the returned brush use the same colour, so text blends into the filled area.
  const bool window_bg = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(window_bg ? COLOR_WINDOW : COLOR_BTNFACE));
  return static_cast<LRESULT>(GetSysColorBrush(window_bg ? COLOR_WINDOW : COLOR_BTNFACE).to_u32());
}
}  // namespace plat::win::detail

LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // Takes the initial text from the creation data; TRUE lets the creation go on.
      if (cs && cs->lpszName) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      return TRUE;
    case WM_GETTEXT:
      // The buffer size in wp is passed along as the limit for the copy.
      return copy_out(w->text, reinterpret_cast<char*>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // An empty paint cycle, which clears the pending paint so that WM_PAINT does not come again
      // for the same area.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_NCHITTEST: {
      RECT r;
      GetWindowRect(h, &r);
      // The casts through SHORT keep the sign: a low word of 0xFFF6 becomes -10, as happens left
      // of the screen origin.
      POINT p{static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp))), static_cast<SHORT>(HIWORD(static_cast<uint64_t>(lp)))};
      if (!PtInRect(&r, p)) return HTNOWHERE;
      if (is_builtin_transparent(h)) return HTTRANSPARENT;
      return HTCLIENT;
    }
    case WM_SETCURSOR: {
      // The parent is asked first, and a TRUE from it ends the matter, so a parent can override
      // the cursor of its children.
      if ((w->style & WS_CHILD) && w->parent && send(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
      // The class cursor of the window under the mouse; a parent asked about a child leaves it to the
      // child (answers FALSE) unless its own procedure decides otherwise.
      if (static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp))) == HTCLIENT && find(h) && plat::FromParam<HWND>(wp) == h) {
        // A class without a cursor falls back to the arrow.
        SetCursor(w->cls->cursor ? w->cls->cursor : LoadCursorA(HINSTANCE{}, IDC_ARROW));
        return TRUE;
      }
      return FALSE;
    }
    case WM_SETREDRAW:
      w->redraw = wp != 0;
      return 0;
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSTATIC:
      return default_ctlcolor(plat::FromParam<HDC>(wp), msg);
    case WM_MOUSEWHEEL:
      // Climbs from child to parent until a procedure handles it; a top-level window ends the
      // climb with 0.
      if ((w->style & WS_CHILD) && w->parent) return send(w->parent, msg, wp, lp);
      return 0;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (mis && mis->CtlType == ODT_MENU) {
        // The measure structure names no menu, so the one being tracked is used; WM_DRAWITEM below
        // carries the menu's handle in hwndItem.
        HMENU m = plat::win::TrackedMenu();
        if (auto* hnd = plat::win::GetMenuDrawHandler(m)) {
          hnd->MeasureItem(mis);
          return TRUE;
        }
      }
      return 0;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (dis && dis->CtlType == ODT_MENU) {
        HMENU m = HMENU::from_u32(dis->hwndItem.to_u32());
        if (auto* hnd = plat::win::GetMenuDrawHandler(m)) {
          hnd->DrawItem(dis);
          return TRUE;
        }
      }
      return 0;
    }
    default:
      // A reflected message that gets this far was handled by nobody. The flag tells this apart
      // from a handler that answered 0.
      if (msg >= OCM_BASE && msg < OCM_BASE + WM_USER) plat::win::detail::reflection_unhandled() = true;
      return 0;
  }
}

namespace plat::win::detail {
bool& reflection_unhandled() {
  // One flag per thread, returned by reference so that callers can both read and clear it. It
  // stays set until someone clears it.
  thread_local bool flag = false;
  return flag;
}
}  // namespace plat::win::detail

// ---- Window objects ----

namespace plat {

// An object that goes while its window lives is taken out of the window's chain, so that no message
// reaches freed memory (the window goes on with the entries below it).
Window::~Window() {
  // Searches all windows, not just m_hWnd, because a ChildSubclass can put its owner into the
  // chain of another window.
  windows().for_each([this](uint32_t, const std::shared_ptr<Wnd>& w) {
    auto& ch = w->chain;
    ch.erase(std::remove_if(ch.begin(), ch.end(), [this](const ProcEntry& e) { return e.obj == this; }), ch.end());
    auto& f = w->final_objects;
    f.erase(std::remove(f.begin(), f.end(), this), f.end());
  });
}
void Window::OnFinalMessage(HWND) {}

HWND Window::Create(LPCSTR class_name, HWND parent, const RECT& r, LPCSTR text, DWORD style, DWORD ex_style,
                    uint32_t id, LPVOID param) {
  auto w = create_window(ex_style, class_name, text, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                         HMENU::from_u32(id), HINSTANCE{}, param, this, false);
  if (!w) {
    // Cleared in case the handle was already set while the creation was under way.
    m_hWnd = HWND{};
    return HWND{};
  }
  return m_hWnd;
}

BOOL Window::DestroyWindow() { return ::DestroyWindow(m_hWnd); }

// The last entry is the innermost message when handlers nest. The pointer refers into that list,
// so it should not be kept beyond the handling of the message.
const MSG* Window::GetCurrentMessage() const {
  auto ts = this_thread_state();
  return ts->current.empty() ? nullptr : &ts->current.back();
}

// Passes the current message on with its original parameters; outside a message the answer is 0.
LRESULT Window::DefWindowProc() {
  const MSG* m = GetCurrentMessage();
  if (!m) return 0;
  return DefWindowProc(m->message, m->wParam, m->lParam);
}

LRESULT Window::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(m_hWnd);
  if (!w) return 0;
  // Searches from the top and calls the entry just below this object: in a chain of P, A, B,
  // object B passes on to A. The lowest entry, or an object not in the chain, goes to
  // DefWindowProcA.
  for (size_t i = w->chain.size(); i-- > 0;)
    if (w->chain[i].obj == this) return i == 0 ? DefWindowProcA(m_hWnd, msg, wp, lp) : call_entry_at(w, i - 1, msg, wp, lp);
  return DefWindowProcA(m_hWnd, msg, wp, lp);
}

BOOL Window::SubclassWindow(HWND h) {
  // One object serves one window at a time, so an object that still has a handle is refused.
  if (m_hWnd || !find(h)) return FALSE;
  m_hWnd = h;
  SubclassWithObject(h, this, 0, true);
  entry_ = FindObjectEntry(h, this);
  return TRUE;
}

HWND Window::UnsubclassWindow() {
  HWND h = m_hWnd;
  if (!h) return h;
  auto w = find(h);
  // Only the top entry may be removed, as pop_back would otherwise take away someone else's. In
  // that case the object stays attached and null is returned.
  if (!w || w->chain.empty() || w->chain.back().obj != this) return HWND{};
  w->chain.pop_back();
  m_hWnd = HWND{};
  return h;
}

BOOL ChildSubclass::Subclass(HWND child_window, Window* owner_object, DWORD map) {
  if (!find(child_window) || !owner_object) return FALSE;
  child = child_window;
  owner = owner_object;
  map_id = map;
  // Kept for CallPrevious, which passes messages to what was there before.
  previous = SubclassWithObject(child, owner, map, false);
  return TRUE;
}

BOOL ChildSubclass::Installed() const {
  auto w = find(child);
  if (!w) return FALSE;
  // True only while this entry is on top with the same owner and map. A later subclass over it
  // gives FALSE, and Unsubclass then refuses as well.
  return !w->chain.empty() && w->chain.back().obj == owner && w->chain.back().map_id == map_id;
}

BOOL ChildSubclass::Unsubclass() {
  if (!Installed()) return FALSE;
  // The lookup needs no check, since Installed has just found the window and a non-empty chain.
  find(child)->chain.pop_back();
  return TRUE;
}

LRESULT ChildSubclass::CallPrevious(UINT msg, WPARAM wp, LPARAM lp) const {
  return CallWindowProcA(previous, child, msg, wp, lp);
}

}  // namespace plat

BOOL MessageBeep(UINT type) {
  plat::win::detail::record_beep(type);
  return TRUE;
}
