// Icons: the handle table, the per-module icon resources and loading at a size.
#include <plat/res/resources.h>
#include <plat/win/recorded.h>
#include <plat/win/icon.h>

#include "win/internal.h"

#include <cstdlib>
#include <map>
#include <tuple>
#include <mutex>

using plat::win::IconPicture;

namespace {

// Keeps icons as pictures behind handles and fills them from pictures registered per module and
// id. A load finds the registered entry, picks the nearest picture, scales it and stores the
// result as a new icon object. Shared loads are also remembered per module, id and size, so a
// repeat returns the same handle while it is live. The resource table and the shared map are used
// under one mutex.
struct IconObject {
  IconPicture picture;
  bool shared = false;
};

plat::win::detail::HandleTable<IconObject>& icons() {
  static auto* t = new plat::win::detail::HandleTable<IconObject>;
  return *t;
}

struct IconResources {
  std::mutex mutex;
  std::map<std::pair<uint32_t, UINT>, plat::win::IconResource> table;
  // Shared icons handed out, one per (module, id, size), as the real loader does.
  std::map<std::tuple<uint32_t, UINT, int, int>, HICON> shared;
};
IconResources& resources() {
  static auto* r = new IconResources;
  return *r;
}

constexpr int kMaxSide = 16384;

// Zero and negative sides are refused here because ScalePicture divides by them and casts them to
// size_t.
bool valid_size(int cx, int cy) { return cx > 0 && cy > 0 && cx <= kMaxSide && cy <= kMaxSide; }

// The registered picture nearest the asked size (by the larger side difference; the larger on a tie).
const IconPicture* nearest(const plat::win::IconResource& r, int cx, int cy) {
  const IconPicture* best = nullptr;
  int best_diff = 0;
  for (const IconPicture& p : r.sizes) {
    // Adds both side differences. Asked for 24 x 24, pictures of 16 x 16 and 32 x 32 both score
    // 16, and the tie goes to the larger area, 32 x 32.
    const int diff = std::abs(p.cx - cx) + std::abs(p.cy - cy);
    if (!best || diff < best_diff || (diff == best_diff && p.cx * p.cy > best->cx * best->cy)) {
      best = &p;
      best_diff = diff;
    }
  }
  return best;
}

HICON add_icon(IconPicture p, bool shared) {
  auto o = std::make_shared<IconObject>();
  o->picture = std::move(p);
  o->shared = shared;
  return HICON::from_u32(icons().add(std::move(o)));
}

}  // namespace

namespace plat::win {

// Scales by picking the nearest lower source pixel, without blending. cx and cy must be positive.
IconPicture ScalePicture(const IconPicture& p, int cx, int cy) {
  IconPicture out;
  out.cx = cx;
  out.cy = cy;
  const size_t n = static_cast<size_t>(cx) * static_cast<size_t>(cy);
  // A pixel list whose length does not match cx * cy counts as absent, so the loop never reads
  // past it and the result stays all placeholder colour.
  const bool has_pixels = p.pixels.size() == static_cast<size_t>(p.cx) * static_cast<size_t>(p.cy) && !p.pixels.empty();
  const bool has_mask = p.mask.size() == p.pixels.size() && has_pixels;
  out.pixels.assign(n, kPlaceholderColor);
  if (has_mask) out.mask.assign(n, 0);
  if (!has_pixels) return out;
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      // From 16 to 32 wide, x = 31 reads column 31 * 16 / 32 = 15, the last one. The product is
      // 64-bit so that large sides cannot overflow.
      const size_t sx = static_cast<size_t>(static_cast<int64_t>(x) * p.cx / cx);
      const size_t sy = static_cast<size_t>(static_cast<int64_t>(y) * p.cy / cy);
      const size_t from = sy * static_cast<size_t>(p.cx) + sx;
      const size_t to = static_cast<size_t>(y) * static_cast<size_t>(cx) + static_cast<size_t>(x);
      out.pixels[to] = p.pixels[from];
      if (has_mask) out.mask[to] = p.mask[from];
    }
  return out;
}

void RegisterIcon(HMODULE module, UINT id, IconResource icon) {
  auto& r = resources();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.table[{module.to_u32(), id}] = std::move(icon);
}

HICON CreateIconFromPicture(const IconPicture& picture) {
  if (!valid_size(picture.cx, picture.cy)) return HICON{};
  // Scaling to its own size gives a picture whose pixel count fits its sides and drops a mask that
  // does not match.
  return add_icon(ScalePicture(picture, picture.cx, picture.cy), false);
}

bool IconPictureOf(HICON icon, IconPicture* out) {
  auto o = icon ? icons().get(icon.to_u32()) : nullptr;
  if (!o) return false;
  if (out) *out = o->picture;
  return true;
}

HICON LoadResourceIcon(HMODULE module, UINT id, int cx, int cy, bool shared) {
  auto& r = resources();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (HMODULE m : {module, plat::res::PlatformModule()}) {
    auto it = r.table.find({m.to_u32(), id});
    if (it == r.table.end()) continue;
    // A zero side searches as 32, but the icon then takes the chosen picture's own side.
    const IconPicture* p = nearest(it->second, cx > 0 ? cx : 32, cy > 0 ? cy : 32);
    if (!p) return HICON{};
    const int w = cx > 0 ? cx : p->cx, h = cy > 0 ? cy : p->cy;
    if (!valid_size(w, h)) return HICON{};
    if (shared) {
      // The key holds the module where the icon was found, so modules falling back to the
      // platform's icon share one handle.
      const auto key = std::make_tuple(m.to_u32(), id, w, h);
      auto s = r.shared.find(key);
      if (s != r.shared.end() && icons().get(s->second.to_u32())) return s->second;
      HICON icon = add_icon(ScalePicture(*p, w, h), true);
      r.shared[key] = icon;
      return icon;
    }
    return add_icon(ScalePicture(*p, w, h), false);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return HICON{};
}

}  // namespace plat::win

HICON LoadIconA(HINSTANCE inst, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return HICON{};
  return plat::win::LoadResourceIcon(inst, static_cast<UINT>(reinterpret_cast<uintptr_t>(name)), 32, 32, true);
}

BOOL DestroyIcon(HICON icon) {
  auto o = icon ? icons().get(icon.to_u32()) : nullptr;
  if (!o) return FALSE;
  // Other callers may hold the same shared handle, so it stays alive and the call still reports
  // success.
  if (o->shared) return TRUE;
  return icons().remove(icon.to_u32()) ? TRUE : FALSE;
}

HICON CopyIcon(HICON icon) {
  auto o = icon ? icons().get(icon.to_u32()) : nullptr;
  if (!o) return HICON{};
  // The copy is not shared, even if its source is, so DestroyIcon really frees it.
  return add_icon(o->picture, false);
}

namespace plat::win::detail {
void CountLiveIcons(std::map<DWORD, size_t>& counts) {
  icons().for_each([&](uint32_t, const std::shared_ptr<IconObject>&) { ++counts[plat::win::kLiveIconKind]; });
}
}  // namespace plat::win::detail
