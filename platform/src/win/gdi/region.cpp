// Rectangle-list regions, clip regions of DCs and window regions.
#include <plat/win/region.h>

#include "win/gdi/gdi_internal.h"

#include <algorithm>
#include <map>

using namespace plat::win::detail;

namespace {

// Keeps regions as lists of rectangles behind GDI handles, and hit tests, fills and set operations
// work on those lists. combine does the set work for CombineRgn, EqualRgn and FrameRgn, and gives
// rectangles that do not overlap. Regions set on windows are also listed in a table under its own
// mutex. SetWindowRgn hands the region to the window, and it is released when another replaces it
// or the window gets WM_NCDESTROY.
struct RegionData {
  std::vector<RECT> rects;
};

std::shared_ptr<RegionData> region_of(HRGN h) {
  auto o = plat::win::FindGdiObject(h);
  if (!o || o->type != OBJ_REGION || !o->payload) return nullptr;
  return std::static_pointer_cast<RegionData>(o->payload);
}

bool empty_rect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Relies on empty rectangles never being stored; otherwise an empty region would be reported as
// SIMPLEREGION.
int kind_of(const std::vector<RECT>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The set operation over a grid of the edges of both lists, merged back into rectangles: spans per band,
// bands with equal spans joined.
std::vector<RECT> combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int op) {
  std::vector<LONG> xs, ys;
  for (const auto* list : {&a, &b})
    for (const RECT& r : *list) {
      xs.push_back(r.left);
      xs.push_back(r.right);
      ys.push_back(r.top);
      ys.push_back(r.bottom);
    }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECT> out;
  std::vector<std::pair<LONG, LONG>> previous;
  size_t previous_start = 0;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    std::vector<std::pair<LONG, LONG>> spans;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const bool in_a = point_in_rects(a, xs[i], ys[j]), in_b = point_in_rects(b, xs[i], ys[j]);
      bool in = false;
      switch (op) {
        case RGN_AND: in = in_a && in_b; break;
        case RGN_OR: in = in_a || in_b; break;
        case RGN_XOR: in = in_a != in_b; break;
        case RGN_DIFF: in = in_a && !in_b; break;
        default: in = in_a; break;
      }
      if (!in) continue;
      // Touching cells grow one span: the union of 0..10 and 5..15 has three cells, 0..5, 5..10
      // and 10..15, and ends as the single span 0..15.
      if (!spans.empty() && spans.back().second == xs[i]) spans.back().second = xs[i + 1];
      else spans.emplace_back(xs[i], xs[i + 1]);
    }
    // A band with the same spans as the one above extends its rectangles: 0..5 over 5..10 becomes
    // 0..10. A band without spans clears `previous`, so the next one starts new rectangles.
    const bool joins = !spans.empty() && spans == previous && !out.empty() && out.back().bottom == ys[j];
    if (joins) {
      // previous_start is the first rectangle of the last band written, so all its rectangles grow
      // together.
      for (size_t k = previous_start; k < out.size(); ++k) out[k].bottom = ys[j + 1];
      continue;
    }
    previous_start = out.size();
    for (auto [l, r] : spans) out.push_back(RECT{l, ys[j], r, ys[j + 1]});
    previous = std::move(spans);
  }
  return out;
}

HRGN make_region(std::vector<RECT> rects) {
  auto data = std::make_shared<RegionData>();
  data->rects = std::move(rects);
  auto o = std::make_shared<plat::win::GdiObject>();
  o->type = OBJ_REGION;
  o->payload = data;
  return HRGN(plat::win::AddGdiObject(o));
}

// Window regions, freed with their window.
struct WindowRegions {
  std::mutex mutex;
  std::map<uint32_t, HRGN> table;
  // Zero until the first SetWindowRgn call registers the observer.
  uint32_t observer = 0;
};
WindowRegions& window_regions() {
  static auto* w = new WindowRegions;
  return *w;
}

void release_window_region(HRGN rgn) {
  // The mark is cleared first, so DeleteObject sees a region that no window owns.
  if (auto o = plat::win::FindGdiObject(rgn)) o->owned_by_window = false;
  DeleteObject(rgn);
}

}  // namespace

namespace plat::win::detail {

// Left and top are inside, right and bottom are not: 0..10 holds 0 but not 10. Adjoining
// rectangles therefore never share a point, which combine relies on when it tests corners.
bool point_in_rects(const std::vector<RECT>& rects, LONG x, LONG y) {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

bool region_rects(HRGN rgn, std::vector<RECT>* out) {
  auto r = region_of(rgn);
  if (!r) return false;
  *out = r->rects;
  return true;
}

bool window_region_rects(HWND h, std::vector<RECT>* out) {
  auto& w = window_regions();
  HRGN rgn;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    auto it = w.table.find(h.to_u32());
    if (it == w.table.end()) return false;
    // Only the handle is taken under the lock. If the region is freed before its rectangles are
    // read, region_rects finds nothing and returns false.
    rgn = it->second;
  }
  return region_rects(rgn, out);
}

}  // namespace plat::win::detail

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // Corners may come in either order: (10, 10, 0, 0) gives 0..10 both ways. A zero width or height
  // gives a valid handle to an empty region.
  const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return make_region(empty_rect(r) ? std::vector<RECT>{} : std::vector<RECT>{r});
}

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : HRGN{}; }

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  auto d = region_of(rgn);
  if (!d) return FALSE;
  const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  // Changes the object in place, so the handle keeps its value.
  d->rects = empty_rect(r) ? std::vector<RECT>{} : std::vector<RECT>{r};
  return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int op) {
  auto d = region_of(dst), ra = region_of(a);
  // The range test relies on the operation codes running from RGN_AND up to RGN_COPY.
  if (!d || !ra || op < RGN_AND || op > RGN_COPY) return RGN_ERROR;
  if (op == RGN_COPY) {
    // Copying ignores b, which may be null. The union with an empty list also puts the rectangles
    // into merged form.
    d->rects = combine(ra->rects, {}, RGN_OR);
    return kind_of(d->rects);
  }
  auto rb = region_of(b);
  if (!rb) return RGN_ERROR;
  // combine finishes its new list before the assignment, so dst may be the same region as a or b.
  d->rects = combine(ra->rects, rb->rects, op);
  return kind_of(d->rects);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  auto d = region_of(rgn);
  if (!d) return RGN_ERROR;
  for (RECT& r : d->rects) OffsetRect(&r, dx, dy);
  return kind_of(d->rects);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  auto d = region_of(rgn);
  return d && point_in_rects(d->rects, x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* r) {
  auto d = region_of(rgn);
  if (!d || !r) return FALSE;
  for (const RECT& x : d->rects) {
    RECT i;
    // Needs a real overlap: rectangles that only share an edge do not count.
    if (IntersectRect(&i, &x, r)) return TRUE;
  }
  return FALSE;
}

int GetRgnBox(HRGN rgn, RECT* out) {
  auto d = region_of(rgn);
  if (!d || !out) return RGN_ERROR;
  *out = RECT{};
  for (size_t i = 0; i < d->rects.size(); ++i) {
    const RECT& r = d->rects[i];
    // The first rectangle starts the box and the others widen it. An empty region leaves it all
    // zero and returns NULLREGION.
    if (i == 0) *out = r;
    else UnionRect(out, out, &r);
  }
  return kind_of(d->rects);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = region_of(a), rb = region_of(b);
  if (!ra || !rb) return FALSE;
  // Compares the covered points and not the lists, so one area cut into different rectangles is
  // still equal.
  return combine(ra->rects, rb->rects, RGN_XOR).empty() ? TRUE : FALSE;
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  auto d = region_of(rgn);
  if (!d) return FALSE;
  for (const RECT& r : d->rects)
    if (!FillRect(dc, &r, brush)) return FALSE;
  return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h) {
  auto d = region_of(rgn);
  if (!d || w <= 0 || h <= 0) return FALSE;
  // The frame is the region minus the region shrunk by (w, h): the region less its copies offset inwards.
  std::vector<RECT> inner = d->rects;
  // A point stays in `inner` only if the points w to each side and h above and below are in the
  // region too. For 0..100 with w = 2, the shifts leave 2..100 and then 2..98.
  for (auto [dx, dy] : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, h}, std::pair{0, -h}}) {
    // Each shift starts from the full region; shifting `inner` instead would add the steps up.
    std::vector<RECT> moved = d->rects;
    for (RECT& r : moved) OffsetRect(&r, dx, dy);
    inner = combine(inner, moved, RGN_AND);
  }
  for (const RECT& r : combine(d->rects, inner, RGN_DIFF))
    if (!FillRect(dc, &r, brush)) return FALSE;
  return TRUE;
}

int SelectClipRgn(HDC dc, HRGN rgn) {
  if (!dc_info(dc).valid) return RGN_ERROR;
  if (!rgn) {
    // Null removes the clip, whereas an empty region is passed on as an empty list.
    set_dc_clip(dc, nullptr);
    return SIMPLEREGION;
  }
  auto d = region_of(rgn);
  if (!d) return RGN_ERROR;
  set_dc_clip(dc, &d->rects);
  return kind_of(d->rects);
}

// On success the window owns the region, so the caller must no longer delete it. A null region
// removes the current one.
int SetWindowRgn(HWND h, HRGN rgn, BOOL redraw) {
  if (!IsWindow(h)) return 0;
  if (rgn && !region_of(rgn)) return 0;
  auto& w = window_regions();
  HRGN old{};
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.observer)
      w.observer = plat::win::AddMessageObserver([](const MSG& m, bool) {
        if (m.message != WM_NCDESTROY) return;
        auto& wr = window_regions();
        HRGN gone{};
        {
          std::lock_guard<std::mutex> inner(wr.mutex);
          auto it = wr.table.find(m.hwnd.to_u32());
          if (it == wr.table.end()) return;
          gone = it->second;
          wr.table.erase(it);
        }
        // Runs after the inner lock is gone, so DeleteObject is not called with the table's mutex
        // held.
        release_window_region(gone);
      });
    auto it = w.table.find(h.to_u32());
    if (it != w.table.end()) {
      old = it->second;
      w.table.erase(it);
    }
    if (rgn) w.table[h.to_u32()] = rgn;
  }
  if (rgn) plat::win::FindGdiObject(rgn)->owned_by_window = true;
  // Setting the same region again must not free it, hence the comparison.
  if (old && old != rgn) release_window_region(old);
  if (redraw) InvalidateRect(h, nullptr, TRUE);
  return 1;
}

int GetWindowRgn(HWND h, HRGN rgn) {
  std::vector<RECT> rects;
  auto d = region_of(rgn);
  // rgn must already exist, since it receives a copy and the window keeps its own. A window
  // without a region gives RGN_ERROR and leaves rgn unchanged.
  if (!d || !window_region_rects(h, &rects)) return RGN_ERROR;
  d->rects = rects;
  return kind_of(rects);
}

namespace plat::win {
std::vector<RECT> RegionRects(HRGN rgn) {
  auto d = region_of(rgn);
  return d ? d->rects : std::vector<RECT>{};
}
}  // namespace plat::win
