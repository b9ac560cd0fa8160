// Opaque handle types. A handle's value is a 32-bit index into the table of its kind, never an
// address, so it fits the 32-bit slots that carry it. Kinds do not mix: an HWND is not an HKEY. The GDI
// kinds convert to HGDIOBJ, and back only by an explicit conversion, as a cast would on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace plat {

template <typename Tag>
class Handle {
 public:
  constexpr Handle() noexcept = default;
  constexpr Handle(std::nullptr_t) noexcept {}
  static constexpr Handle from_u32(uint32_t v) noexcept {
    Handle h;
    h.value_ = v;
    return h;
  }
  constexpr uint32_t to_u32() const noexcept { return value_; }
  constexpr explicit operator bool() const noexcept { return value_ != 0; }
  friend constexpr bool operator==(Handle a, Handle b) noexcept { return a.value_ == b.value_; }
  friend constexpr bool operator==(Handle a, std::nullptr_t) noexcept { return a.value_ == 0; }
  friend constexpr bool operator<(Handle a, Handle b) noexcept { return a.value_ < b.value_; }

 private:
  uint32_t value_ = 0;
};

struct GdiObjTag;
using HGDIOBJ = Handle<GdiObjTag>;

// A GDI object kind: converts to HGDIOBJ implicitly, from it explicitly.
template <typename Tag>
class GdiHandle : public Handle<Tag> {
 public:
  using Handle<Tag>::Handle;
  constexpr GdiHandle() noexcept = default;
  constexpr GdiHandle(Handle<Tag> h) noexcept : Handle<Tag>(h) {}
  constexpr explicit GdiHandle(HGDIOBJ h) noexcept : Handle<Tag>(Handle<Tag>::from_u32(h.to_u32())) {}
  static constexpr GdiHandle from_u32(uint32_t v) noexcept { return GdiHandle(Handle<Tag>::from_u32(v)); }
  constexpr operator HGDIOBJ() const noexcept { return HGDIOBJ::from_u32(this->to_u32()); }
};

// The one pair of helpers that turn a handle into its 32-bit value and back.
template <typename H>
constexpr uint32_t handle_to_u32(H h) noexcept {
  return h.to_u32();
}
template <typename H>
constexpr H handle_from_u32(uint32_t v) noexcept {
  return H::from_u32(v);
}

struct HandleHash {
  template <typename H>
  size_t operator()(H h) const noexcept {
    return std::hash<uint32_t>()(h.to_u32());
  }
};

}  // namespace plat

using HKEY = plat::Handle<struct KeyTag>;
using HMODULE = plat::Handle<struct ModuleTag>;
using HINSTANCE = HMODULE;
using HWND = plat::Handle<struct WindowTag>;
using HMENU = plat::Handle<struct MenuTag>;
using HDC = plat::Handle<struct DcTag>;
using HGDIOBJ = plat::HGDIOBJ;
using HFONT = plat::GdiHandle<struct FontTag>;
using HBRUSH = plat::GdiHandle<struct BrushTag>;
using HPEN = plat::GdiHandle<struct PenTag>;
using HBITMAP = plat::GdiHandle<struct BitmapTag>;
using HRGN = plat::GdiHandle<struct RegionTag>;
using HICON = plat::Handle<struct IconTag>;
using HCURSOR = plat::Handle<struct CursorTag>;
using HIMAGELIST = plat::Handle<struct ImageListTag>;
using HGLOBAL = plat::Handle<struct GlobalTag>;
using HLOCAL = plat::Handle<struct LocalTag>;
using HHOOK = plat::Handle<struct HookTag>;

inline constexpr HKEY HKEY_CLASSES_ROOT = HKEY::from_u32(0x80000000u);
inline constexpr HKEY HKEY_LOCAL_MACHINE = HKEY::from_u32(0x80000002u);

static_assert(sizeof(HWND) == 4 && sizeof(HKEY) == 4 && sizeof(HFONT) == 4);
