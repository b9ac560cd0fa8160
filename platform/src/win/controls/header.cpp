// The header control ("SysHeader32"): a row of column items with widths, clicks and divider drags.
#include "win/controls/common_controls.h"

#include <algorithm>

using namespace plat::win::detail;

namespace {

// Creates the state on first use, so the first message to reach HeaderProc already finds a
// HeaderData. The cast is unchecked: call this only for a window whose data is empty or already a
// HeaderData.
HeaderData* header_data(const std::shared_ptr<Wnd>& w) {
  if (!w->data) w->data = std::make_unique<HeaderData>();
  return static_cast<HeaderData*>(w->data.get());
}

// The left edge is the sum of the widths before item i: with widths 50, 30 and 20, item 2 spans 80
// to 100. The index is not checked here, so callers must have validated it.
RECT item_rect(const HeaderData& d, int i, int height) {
  int x = 0;
  for (int k = 0; k < i; ++k) x += d.items[static_cast<size_t>(k)].width;
  return RECT{x, 0, x + d.items[static_cast<size_t>(i)].width, height};
}

int item_count(const HeaderData& d) { return static_cast<int>(d.items.size()); }

// Hit test in client coordinates: flags and the item.
std::pair<UINT, int> hit(HWND h, const HeaderData& d, POINT p) {
  RECT client;
  GetClientRect(h, &client);
  // Points outside the client are settled first, so the loops below deal only with points inside
  // it. The left and right tests come before the vertical one, so a point that is both left of and
  // above the header reports HHT_TOLEFT.
  if (p.x < 0) return {HHT_TOLEFT, -1};
  if (p.x >= client.right) return {HHT_TORIGHT, -1};
  if (p.y < 0 || p.y >= client.bottom) return {HHT_NOWHERE, -1};
  // Dividers get a full pass before the item bodies, because the grab zone reaches into the items
  // on both sides of an edge. In a single pass the left item's body would claim its part of the
  // zone. Where zones overlap, the lowest index wins.
  int x = 0;
  for (int i = 0; i < item_count(d); ++i) {
    x += d.items[static_cast<size_t>(i)].width;
    if (p.x >= x - kHeaderDividerZone && p.x <= x + kHeaderDividerZone) return {HHT_ONDIVIDER, i};
  }
  x = 0;
  for (int i = 0; i < item_count(d); ++i) {
    const int right = x + d.items[static_cast<size_t>(i)].width;
    // The span is half-open, so a shared edge belongs to the item on its right and a zero-width
    // item cannot match here.
    if (p.x >= x && p.x < right) return {HHT_ONHEADER, i};
    x = right;
  }
  return {HHT_NOWHERE, -1};
}

// The parent's handler runs inside this call and may delete items or destroy the header. Callers
// that go on using the header's data look it up again afterwards.
LRESULT notify(HWND h, UINT code, int item, int button, HDITEMA* pitem) {
  NMHEADERA nm{};
  nm.hdr.code = code;
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = pitem;
  return notify_parent(h, &nm.hdr);
}

// Writes only the fields the caller's mask asks for; for text the caller also supplies the buffer
// and its size. HDF_STRING is added on the way out because the stored format keeps just the two
// low bits.
void fill_item(const HeaderItem& it, HDITEMA* out) {
  if (out->mask & HDI_WIDTH) out->cxy = it.width;
  if (out->mask & HDI_TEXT) copy_out(it.text, out->pszText, out->cchTextMax);
  if (out->mask & HDI_FORMAT) out->fmt = it.fmt | HDF_STRING;
  if (out->mask & HDI_LPARAM) out->lParam = it.lparam;
}

// HDM_SETITEMA: HDN_ITEMCHANGINGA (non-zero refuses), the change, HDN_ITEMCHANGEDA.
BOOL set_item(HWND h, int index, const HDITEMA* in) {
  auto w = find(h);
  if (!w || !in) return FALSE;
  HeaderData* d = header_data(w);
  if (index < 0 || index >= item_count(*d)) return FALSE;
  // The handlers receive this copy while the new values are read from `in`, so a handler that
  // rewrites the copy's fields does not alter what is stored.
  HDITEMA copy = *in;
  if (notify(h, HDN_ITEMCHANGINGA, index, 0, &copy)) return FALSE;
  // The handler may have destroyed the header or removed items, so the record, the data pointer
  // and the upper bound are all checked again before the write.
  w = find(h);
  if (!w) return FALSE;
  d = header_data(w);
  if (index >= item_count(*d)) return FALSE;
  HeaderItem& it = d->items[static_cast<size_t>(index)];
  if (in->mask & HDI_WIDTH) it.width = std::max(0, in->cxy);
  if (in->mask & HDI_TEXT) it.text = text_from(in->pszText);
  if (in->mask & HDI_FORMAT) it.fmt = in->fmt & 3;
  if (in->mask & HDI_LPARAM) it.lparam = in->lParam;
  invalidate(h, true);
  notify(h, HDN_ITEMCHANGEDA, index, 0, &copy);
  return TRUE;
}

void paint(HWND h, HeaderData& d) {
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  RECT client{};
  GetClientRect(h, &client);
  int x = 0;
  for (size_t k = 0; k < d.items.size(); ++k) {
    const HeaderItem& it = d.items[k];
    // The item's box in COLOR_BTNFACE with a raised edge (sunken while pressed), and its text in the
    // header's font and COLOR_BTNTEXT, aligned as its format says.
    RECT box{x, 0, x + it.width, client.bottom};
    x += it.width;
    const bool pressed = static_cast<int>(k) == d.pressed;
    fill_box(ps.hdc, box, GetSysColor(COLOR_BTNFACE));
    // A zero-width item gets no edge, since an edge around an empty box would still leave marks on
    // its neighbour.
    if (box.right > box.left) DrawEdge(ps.hdc, &box, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int shift = pressed ? 1 : 0;
    // The text is inset 6 pixels on each side and moves one pixel right and down while pressed. An
    // 80 wide item at 0 has its text in 6 to 74, or in 7 to 75 when pressed.
    draw_cell_text(ps.hdc, RECT{box.left + 6 + shift, box.top + shift, box.right - 6 + shift, box.bottom + shift},
                   it.text, d.font, GetSysColor(COLOR_BTNTEXT), text_align(it.fmt));
    // Each item is also recorded as a display entry carrying the same text, font and colours as
    // the drawing above; keep the two in step when changing either.
    plat::win::DisplayEntry e;
    e.kind = "hd.item";
    e.face.class_name = WC_HEADERA;
    e.face.text = it.text;
    e.face.font = d.font;
    e.face.text_color = GetSysColor(COLOR_BTNTEXT);
    e.face.bk_color = GetSysColor(COLOR_BTNFACE);
    plat::win::AddDisplayEntry(h, std::move(e), true);
  }
  EndPaint(h, &ps);
}

}  // namespace

namespace plat::win::detail {

// Based on the header's own font, or a default handle when the window has no header data. The list
// view's geometry uses the same text height plus 6, so both must change together.
int header_height(HWND header) {
  auto* d = data_of<HeaderData>(header);
  return font_metrics(d ? d->font : HFONT{}).tmHeight + 6;
}

LRESULT HeaderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  HeaderData* d = header_data(w);
  switch (msg) {
    case HDM_GETITEMCOUNT: return item_count(*d);
    case HDM_INSERTITEMA: {
      auto* in = reinterpret_cast<const HDITEMA*>(lp);
      if (!in) return -1;
      // An index outside the row is pulled in rather than refused: with 3 items, 99 appends at 3
      // and -1 inserts at 0. The index actually used is returned.
      const int at = std::clamp(static_cast<int>(static_cast<intptr_t>(wp)), 0, item_count(*d));
      HeaderItem it;
      if (in->mask & HDI_WIDTH) it.width = std::max(0, in->cxy);
      if (in->mask & HDI_TEXT) it.text = text_from(in->pszText);
      if (in->mask & HDI_FORMAT) it.fmt = in->fmt & 3;
      if (in->mask & HDI_LPARAM) it.lparam = in->lParam;
      d->items.insert(d->items.begin() + at, std::move(it));
      invalidate(h, true);
      return at;
    }
    case HDM_DELETEITEM: {
      const int i = static_cast<int>(static_cast<intptr_t>(wp));
      if (i < 0 || i >= item_count(*d)) return FALSE;
      d->items.erase(d->items.begin() + i);
      invalidate(h, true);
      return TRUE;
    }
    case HDM_GETITEMA: {
      const int i = static_cast<int>(static_cast<intptr_t>(wp));
      auto* out = reinterpret_cast<HDITEMA*>(lp);
      if (!out || i < 0 || i >= item_count(*d)) return FALSE;
      fill_item(d->items[static_cast<size_t>(i)], out);
      return TRUE;
    }
    case HDM_SETITEMA: return set_item(h, static_cast<int>(static_cast<intptr_t>(wp)), reinterpret_cast<const HDITEMA*>(lp));
    case HDM_LAYOUT: {
      auto* l = reinterpret_cast<HDLAYOUT*>(lp);
      if (!l || !l->prc || !l->pwpos) return FALSE;
      // The header takes the top strip of the caller's rectangle, whose top then moves down to
      // leave the rest for content. With a height of 19, a 200 by 100 rectangle at 0 gives a 200
      // by 19 header and a remaining top of 19.
      const int height = header_height(h);
      *l->pwpos = WINDOWPOS{h, HWND{}, l->prc->left, l->prc->top, l->prc->right - l->prc->left, height, 0};
      l->prc->top += height;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lp);
      if (!info) return -1;
      auto [flags, item] = hit(h, *d, info->pt);
      info->flags = flags;
      info->iItem = item;
      return item;
    }
    case HDM_GETITEMRECT: {
      const int i = static_cast<int>(static_cast<intptr_t>(wp));
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || i < 0 || i >= item_count(*d)) return FALSE;
      RECT c;
      GetClientRect(h, &c);
      *r = item_rect(*d, i, c.bottom);
      return TRUE;
    }
    case WM_SETFONT:
      d->font = plat::FromParam<HFONT>(wp);
      if (lp) invalidate(h, true);
      return 0;
    case WM_GETFONT: return static_cast<LRESULT>(d->font.to_u32());
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(h, &p);
      // The sizing cursor is set only when the pointer is over this window itself and on a
      // divider; everything else keeps the default handling.
      if (plat::FromParam<HWND>(wp) == h && hit(h, *d, p).first == HHT_ONDIVIDER) {
        SetCursor(LoadCursorA(HINSTANCE{}, IDC_SIZEWE));
        return TRUE;
      }
      return DefWindowProcA(h, msg, wp, lp);
    }
    case WM_LBUTTONDOWN: {
      auto [flags, item] = hit(h, *d, point_of(lp));
      if (flags == HHT_ONDIVIDER) {
        HDITEMA it{};
        it.mask = HDI_WIDTH;
        it.cxy = d->items[static_cast<size_t>(item)].width;
        // A non-zero answer refuses the drag before any tracking state or capture is set, so there
        // is nothing to undo.
        if (notify(h, HDN_BEGINTRACKA, item, 0, &it)) return 0;
        if (!(d = data_of<HeaderData>(h)) || item >= item_count(*d)) return 0;
        d->tracking = item;
        d->track_start_x = point_of(lp).x;
        // The width is read again after the notification because the handler may have changed it.
        // During the drag the width is this start width plus the pointer's travel: 80 wide,
        // pressed at x 82 and now at 100, gives 98.
        d->track_start_width = d->track_width = d->items[static_cast<size_t>(item)].width;
        // Capture keeps the moves and the release coming here when the pointer leaves the header;
        // without it a drag could be left open.
        SetCapture(h);
      } else if (flags == HHT_ONHEADER) {
        d->pressed = item;
        SetCapture(h);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      // The item's stored width stays as it is during a drag. Moves just report the prospective
      // width, floored at 0, and the release applies it.
      if (d->tracking < 0) return 0;
      const int item = d->tracking;
      d->track_width = std::max(0, d->track_start_width + point_of(lp).x - d->track_start_x);
      HDITEMA it{};
      it.mask = HDI_WIDTH;
      it.cxy = d->track_width;
      notify(h, HDN_TRACKA, item, 0, &it);
      return 0;
    }
    case WM_LBUTTONUP: {
      const int tracking = d->tracking, pressed = d->pressed;
      // Both states are cleared before capture is released and handlers run, so a message arriving
      // from inside them finds no drag or press in progress.
      d->tracking = d->pressed = -1;
      if (GetCapture() == h) ReleaseCapture();
      if (tracking >= 0) {
        // The width follows the release point (a drag may end without a move message in between).
        const int width = std::max(0, d->track_start_width + point_of(lp).x - d->track_start_x);
        HDITEMA it{};
        it.mask = HDI_WIDTH;
        it.cxy = width;
        notify(h, HDN_ENDTRACKA, tracking, 0, &it);
        auto* now = data_of<HeaderData>(h);
        // Nothing is applied when the width already matches, for example after a drag back to the
        // start. Otherwise set_item makes the change, which gives the parent its chance to refuse
        // it.
        if (now && tracking < item_count(*now) && now->items[static_cast<size_t>(tracking)].width != width)
          set_item(h, tracking, &it);
      } else if (pressed >= 0) {
        auto [flags, item] = hit(h, *d, point_of(lp));
        // A click needs press and release on the body of the same item; sliding to another item or
        // onto a divider zone cancels it.
        if (flags == HHT_ONHEADER && item == pressed) notify(h, HDN_ITEMCLICKA, item, 0, nullptr);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      auto [flags, item] = hit(h, *d, point_of(lp));
      if (flags == HHT_ONDIVIDER) notify(h, HDN_DIVIDERDBLCLICKA, item, 0, nullptr);
      else if (flags == HHT_ONHEADER) notify(h, HDN_ITEMDBLCLICKA, item, 0, nullptr);
      return 0;
    }
    case WM_PAINT:
      paint(h, *d);
      return 0;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail
