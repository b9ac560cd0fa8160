// Device contexts, the GDI handle table, invalidation and painting, the display list and control faces.
#include "win/gdi/gdi_internal.h"

#include <plat/win/gdi_table.h>

#include <algorithm>

using namespace plat::win::detail;

namespace {

// Keeps device contexts and GDI objects in two handle tables and records painting as display-list
// entries on each window. InvalidateRect gathers an update rectangle, and UpdateWindow turns it
// into a WM_PAINT sent at once. BeginPaint takes that pending state, empties the window's lists
// and hands out a fresh DC; EndPaint frees it. For controls, paint_face runs the whole cycle: it
// asks for colours through a temporary DC, then stores one face entry. DCs hold plain handles to
// selected objects, so DeleteObject searches the live DCs before it removes anything.
struct DcState {
  COLORREF text = RGB(0, 0, 0), bk = RGB(0xFF, 0xFF, 0xFF);
  int bk_mode = OPAQUE;
  UINT align = 0;
  int rop2 = R2_COPYPEN;
  HGDIOBJ font, brush, pen, bitmap;
};

struct Dc {
  HWND hwnd;
  bool whole_window = false;
  bool paint = false;
  DcState state;
  // Stack filled by SaveDC; level 1 is element 0, and RestoreDC cuts the stack back to below the
  // level it restores.
  std::vector<DcState> saved;
};

// Device contexts take the upper half of the index space, so that no DC handle is ever also a GDI
// object's handle (GetObjectType tells them apart).
HandleTable<Dc>& dcs() {
  // Allocated once and never freed, so the table remains usable while static objects are destroyed
  // at exit.
  static auto* t = new HandleTable<Dc>(0x80000);
  return *t;
}
HandleTable<plat::win::GdiObject>& gdi() {
  static auto* t = new HandleTable<plat::win::GdiObject>;
  return *t;
}

// Builds the table once, on first use, even when several threads ask together. Each object carries
// the stock flag, which makes DeleteObject leave it alone.
HGDIOBJ stock(int which) {
  static HGDIOBJ table[32];
  static std::once_flag once;
  std::call_once(once, [] {
    auto make = [](DWORD type, COLORREF c) {
      auto o = std::make_shared<plat::win::GdiObject>();
      o->type = type;
      o->stock = true;
      o->color = c;
      return HGDIOBJ::from_u32(gdi().add(o));
    };
    table[WHITE_BRUSH] = make(OBJ_BRUSH, RGB(255, 255, 255));
    table[LTGRAY_BRUSH] = make(OBJ_BRUSH, RGB(0xC0, 0xC0, 0xC0));
    table[GRAY_BRUSH] = make(OBJ_BRUSH, RGB(0x80, 0x80, 0x80));
    table[3] = make(OBJ_BRUSH, RGB(0x40, 0x40, 0x40));
    table[BLACK_BRUSH] = make(OBJ_BRUSH, RGB(0, 0, 0));
    table[NULL_BRUSH] = make(OBJ_BRUSH, 0);
    table[WHITE_PEN] = make(OBJ_PEN, RGB(255, 255, 255));
    table[BLACK_PEN] = make(OBJ_PEN, RGB(0, 0, 0));
    table[NULL_PEN] = make(OBJ_PEN, 0);
    // The range has to reach DEFAULT_GUI_FONT (17), which make_dc selects into each new DC and
    // dialogs use as their font.
    for (int i = 10; i <= 17; ++i) table[i] = make(OBJ_FONT, 0);
  });
  // Indexes outside the table give a null handle, and so do slots inside it that were not filled,
  // such as 9 or 18.
  if (which < 0 || which >= 32) return HGDIOBJ{};
  return table[which];
}

// The result shares ownership, so the state stays alive for the caller even if the DC is freed
// meanwhile.
std::shared_ptr<Dc> find_dc(HDC dc) { return dc ? dcs().get(dc.to_u32()) : nullptr; }

}  // namespace

namespace plat::win {
HGDIOBJ AddGdiObject(std::shared_ptr<GdiObject> obj) { return HGDIOBJ::from_u32(gdi().add(std::move(obj))); }
std::shared_ptr<GdiObject> FindGdiObject(HGDIOBJ h) { return h ? gdi().get(h.to_u32()) : nullptr; }
namespace detail {
// Adds to the caller's map without clearing it, so counts from earlier calls accumulate. Stock
// objects and system colour brushes are left out.
void CountLiveGdiObjects(std::map<DWORD, size_t>& counts) {
  gdi().for_each([&](uint32_t, const std::shared_ptr<GdiObject>& o) {
    if (!o->stock) ++counts[o->type];
  });
}
}  // namespace detail
}  // namespace plat::win

HBRUSH GetSysColorBrush(int index) {
  static std::mutex m;
  static HGDIOBJ brushes[32];
  if (index < 0 || index >= 32) return HBRUSH{};
  // The lock covers both the check and the creation, so two threads cannot make different brushes
  // for one index.
  std::lock_guard<std::mutex> lock(m);
  if (!brushes[index]) {
    auto o = std::make_shared<plat::win::GdiObject>();
    o->type = OBJ_BRUSH;
    // The stock flag makes DeleteObject report success without removing the brush, which keeps the
    // cached handle valid for later callers.
    o->stock = true;
    // The colour is read once, at the first request for this index; later calls return the same
    // brush.
    o->color = GetSysColor(index);
    brushes[index] = plat::win::AddGdiObject(o);
  }
  return HBRUSH(brushes[index]);
}

HGDIOBJ GetStockObject(int which) { return stock(which); }

DWORD GetObjectType(HGDIOBJ obj) {
  auto o = plat::win::FindGdiObject(obj);
  if (o) return o->type;
  if (find_dc(HDC::from_u32(obj.to_u32()))) return OBJ_DC;
  return 0;
}

BOOL DeleteObject(HGDIOBJ obj) {
  auto o = plat::win::FindGdiObject(obj);
  if (!o) return FALSE;
  if (o->stock) return TRUE;  // stock objects are never freed
  if (o->owned_by_window) return FALSE;  // a window's region is freed by the window
  // An object selected into a live DC stays until it is deselected.
  bool selected = false;
  // Compares the handle with the four selected objects of each live DC. A match makes the delete
  // fail, so the caller must select something else first or free the DC.
  dcs().for_each([&](uint32_t, const std::shared_ptr<Dc>& d) {
    const DcState& st = d->state;
    if (st.font == obj || st.brush == obj || st.pen == obj || st.bitmap == obj) selected = true;
  });
  if (selected) return FALSE;
  return gdi().remove(obj.to_u32()) ? TRUE : FALSE;
}

namespace plat::win::detail {

// The bitmap slot starts out null while font, brush and pen get stock objects. Each DC made here
// must be given to free_dc, or it stays in the table and blocks deletion of whatever is selected
// into it.
HDC make_dc(HWND h, bool whole_window, bool paint) {
  auto d = std::make_shared<Dc>();
  d->hwnd = h;
  d->whole_window = whole_window;
  d->paint = paint;
  d->state.font = stock(DEFAULT_GUI_FONT);
  d->state.brush = stock(WHITE_BRUSH);
  d->state.pen = stock(BLACK_PEN);
  return HDC::from_u32(dcs().add(d));
}

void free_dc(HDC dc) {
  // The extra state is dropped first, while the handle still resolves in the table.
  forget_dc_extra(dc);
  dcs().remove(dc.to_u32());
}

DcInfo dc_info(HDC dc) {
  auto d = find_dc(dc);
  if (!d) return {};
  return DcInfo{true, d->hwnd, d->whole_window, d->paint};
}

void record_face(HWND h, ControlFace face) {
  auto w = find(h);
  if (!w) return;
  DisplayEntry e;
  e.kind = "face";
  e.face = std::move(face);
  // A face replaces everything recorded during the paint so far, including a background entry from
  // the erase step. Entries in display_outside are kept.
  w->display.clear();
  w->display.push_back(std::move(e));
}

// Lets the window that answers the colour message set colours on a temporary DC, then copies them
// into face. The receiver is ask if given, otherwise the parent; with neither, default_ctlcolor
// answers.
void ask_colors(HWND ctl, UINT msg, ControlFace& face, HWND ask) {
  auto w = find(ctl);
  if (!w) return;
  HWND parent = ask ? ask : w->parent;
  HDC dc = make_dc(ctl, false, false);
  LRESULT brush = parent ? send(parent, msg, ToParam(dc), ToParam(ctl)) : default_ctlcolor(dc, msg);
  face.color_message = msg;
  face.brush = HBRUSH::from_u32(static_cast<uint32_t>(brush));
  // The colours must be read back before free_dc, because the getters return their failure values
  // once the handle is gone.
  face.text_color = GetTextColor(dc);
  face.bk_color = GetBkColor(dc);
  face.bk_mode = GetBkMode(dc);
  free_dc(dc);
}

void paint_face(HWND h, ControlFace face, UINT color_message) {
  auto w = find(h);
  if (!w) return;
  PAINTSTRUCT ps;
  // BeginPaint has to come before record_face, since it empties the display list and would wipe a
  // face stored earlier.
  BeginPaint(h, &ps);
  face.disabled = (w->style & WS_DISABLED) != 0;
  if (color_message) ask_colors(h, color_message, face);
  record_face(h, face);
  EndPaint(h, &ps);
}

}  // namespace plat::win::detail

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  auto w = find(h);
  if (!w || !ps) return HDC{};
  *ps = PAINTSTRUCT{};
  HDC dc = make_dc(h, false, true);
  ps->hdc = dc;
  ps->rcPaint = w->invalid ? w->update : RECT{};
  // The flags are copied and cleared before WM_ERASEBKGND is sent, so an InvalidateRect made by
  // the handler survives for the next paint.
  const bool erase = w->erase;
  w->invalid = false;
  w->erase = false;
  // Emptied before the erase message, so that a background entry recorded by the handler stays in
  // the list.
  w->display.clear();
  w->display_outside.clear();
  // A zero result means nobody erased, so fErase becomes TRUE and the painter must do it. Without
  // a pending erase it stays FALSE.
  if (erase) ps->fErase = send(h, WM_ERASEBKGND, ToParam(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (ps) free_dc(ps->hdc);
  return TRUE;
}

HDC GetDC(HWND h) {
  // A null window is accepted and gives a DC tied to no window; a non-null handle must belong to a
  // live window.
  if (h && !find(h)) return HDC{};
  return make_dc(h, false, false);
}
HDC GetWindowDC(HWND h) {
  if (h && !find(h)) return HDC{};
  return make_dc(h, true, false);
}
int ReleaseDC(HWND, HDC dc) {
  if (!find_dc(dc)) return 0;
  free_dc(dc);
  return 1;
}

int SaveDC(HDC dc) {
  auto d = find_dc(dc);
  if (!d) return 0;
  d->saved.push_back(d->state);
  save_dc_extra(dc);
  // The depth after the push is the level number, so the first save returns 1.
  return static_cast<int>(d->saved.size());
}
BOOL RestoreDC(HDC dc, int saved) {
  auto d = find_dc(dc);
  if (!d || d->saved.empty()) return FALSE;
  const int n = static_cast<int>(d->saved.size());
  // Negative values count back from the newest save. With three saves, -1 gives 3 + (-1) + 1 = 3
  // and -3 gives 1, while -4 gives 0 and is refused, as is a plain 0.
  const int level = saved < 0 ? n + saved + 1 : saved;
  if (level < 1 || level > n) return FALSE;
  d->state = d->saved[static_cast<size_t>(level - 1)];
  // The restored level is removed along with those above it: restoring level 2 of 3 leaves one
  // saved state.
  d->saved.resize(static_cast<size_t>(level - 1));
  restore_dc_extra(dc, static_cast<size_t>(level));
  return TRUE;
}

// Generates a setter that returns the previous value and a matching getter. Both return fail when
// the DC is unknown.
#define PLAT_DC_FIELD(SetName, GetName, Type, field, fail)   \
  Type SetName(HDC dc, Type v) {                             \
    auto d = find_dc(dc);                                    \
    if (!d) return fail;                                     \
    Type old = d->state.field;                               \
    d->state.field = v;                                      \
    return old;                                              \
  }                                                          \
  Type GetName(HDC dc) {                                     \
    auto d = find_dc(dc);                                    \
    return d ? d->state.field : fail;                        \
  }
// The failure values lie outside the valid ones: all bits set for colours and alignment, and 0 for
// the background and raster modes, whose constants start at 1.
PLAT_DC_FIELD(SetTextColor, GetTextColor, COLORREF, text, 0xFFFFFFFFu)
PLAT_DC_FIELD(SetBkColor, GetBkColor, COLORREF, bk, 0xFFFFFFFFu)
PLAT_DC_FIELD(SetBkMode, GetBkMode, int, bk_mode, 0)
PLAT_DC_FIELD(SetTextAlign, GetTextAlign, UINT, align, 0xFFFFFFFFu)
PLAT_DC_FIELD(SetROP2, GetROP2, int, rop2, 0)
#undef PLAT_DC_FIELD

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  auto d = find_dc(dc);
  auto o = plat::win::FindGdiObject(obj);
  if (!d || !o) return HGDIOBJ{};
  // The object's own type chooses the slot, so a handle of another type, such as a region, is
  // refused and the DC stays unchanged.
  HGDIOBJ* slot = nullptr;
  switch (o->type) {
    case OBJ_FONT: slot = &d->state.font; break;
    case OBJ_BRUSH: slot = &d->state.brush; break;
    case OBJ_PEN: slot = &d->state.pen; break;
    case OBJ_BITMAP: slot = &d->state.bitmap; break;
    default: return HGDIOBJ{};
  }
  // The previous handle goes back to the caller, who is expected to reselect it. For a bitmap it
  // can be null, because a new DC starts without one.
  HGDIOBJ old = *slot;
  *slot = obj;
  return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  auto d = find_dc(dc);
  if (!d) return HGDIOBJ{};
  switch (kind) {
    case OBJ_FONT: return d->state.font;
    case OBJ_BRUSH: return d->state.brush;
    case OBJ_PEN: return d->state.pen;
    case OBJ_BITMAP: return d->state.bitmap;
    default: return HGDIOBJ{};
  }
}

BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase) {
  auto w = find(h);
  if (!w) return FALSE;
  // With redrawing switched off the call still succeeds, but nothing is marked for painting.
  if (!w->redraw) return TRUE;
  RECT rc;
  GetClientRect(h, &rc);
  RECT add = r ? *r : rc;
  if (w->invalid) {
    RECT u;
    // The update area is one bounding rectangle, not a region: (0,0,10,10) joined with
    // (20,20,30,30) becomes (0,0,30,30).
    UnionRect(&u, &w->update, &add);
    w->update = u;
  } else {
    w->update = add;
  }
  w->invalid = true;
  // An erase request is sticky; a later call with erase FALSE does not cancel it.
  w->erase = w->erase || erase;
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* r) {
  auto w = find(h);
  if (!w) return FALSE;
  if (!r) {
    w->invalid = false;
    w->erase = false;
  } else {
    // Validating a part: the update rectangle keeps its bounds unless the part covers it.
    if (r->left <= w->update.left && r->top <= w->update.top && r->right >= w->update.right &&
        r->bottom >= w->update.bottom)
      w->invalid = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* r, BOOL) {
  auto w = find(h);
  if (!w) return FALSE;
  // An empty rectangle is stored when nothing is pending, because update keeps its old bounds
  // after validation.
  if (r) *r = w->invalid ? w->update : RECT{};
  return w->invalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND h) {
  auto w = find(h);
  if (!w) return FALSE;
  // The message is sent directly, so the paint has finished when this returns. Hidden windows and
  // those with redrawing off keep their invalid state.
  if (w->invalid && w->redraw && IsWindowVisible(h)) send(h, WM_PAINT, 0, 0);
  return TRUE;
}

namespace {
void redraw(HWND h, const RECT* r, UINT flags, bool top) {
  auto w = find(h);
  if (!w) return;
  // The rectangle is in the top window's coordinates, so children are passed null and invalidated
  // whole.
  if (flags & RDW_INVALIDATE) InvalidateRect(h, top ? r : nullptr, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_VALIDATE) ValidateRect(h, nullptr);
  // RDW_UPDATENOW is stripped for the recursion, so the whole tree is marked before any painting
  // starts. The child list is copied, which keeps the loop valid if the window's list changes.
  if (flags & RDW_ALLCHILDREN)
    for (HWND c : std::vector<HWND>(w->children)) redraw(c, nullptr, flags & ~RDW_UPDATENOW, false);
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(h);
    // The window is looked up again because its paint handler may have destroyed it.
    if (flags & RDW_ALLCHILDREN)
      if (auto w2 = find(h))
        for (HWND c : std::vector<HWND>(w2->children)) UpdateWindow(c);
  }
}
}  // namespace

BOOL RedrawWindow(HWND h, const RECT* r, HRGN, UINT flags) {
  if (!find(h)) return FALSE;
  redraw(h, r, flags, true);
  return TRUE;
}

namespace plat::win {

std::vector<DisplayEntry> DisplayList(HWND h) {
  auto w = find(h);
  if (!w) return {};
  auto all = w->display;
  // Entries made during painting come first, followed by those drawn outside it, whatever order
  // they were added in.
  all.insert(all.end(), w->display_outside.begin(), w->display_outside.end());
  return all;
}

void AddDisplayEntry(HWND h, DisplayEntry e, bool in_paint) {
  auto w = find(h);
  if (!w) return;
  (in_paint ? w->display : w->display_outside).push_back(std::move(e));
}

ControlFace LastFace(HWND h) {
  auto w = find(h);
  if (!w) return {};
  // Searches from the newest entry back, and only in the list filled during painting.
  for (auto it = w->display.rbegin(); it != w->display.rend(); ++it)
    if (it->kind == "face") return it->face;
  return {};
}

}  // namespace plat::win
