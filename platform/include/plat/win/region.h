// Regions: sets of pixels held as lists of non-overlapping rectangles (no ellipse or polygon regions).
//
// A window region set by SetWindowRgn belongs to the window from then on: DeleteObject of it answers
// FALSE and frees nothing; the window frees it when another region replaces it or when the window is
// destroyed. It clips the window's blits (pixels outside it are recorded as CLR_INVALID, "not shown").
// SelectClipRgn copies the region into the DC (NULL removes the clip); fills, blits and pixels of a
// memory DC change only pixels inside it, and GetClipBox answers the intersection.
#pragma once

#include <plat/win/gdi.h>
#include <plat/win/gdi_wrappers.h>

inline constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
inline constexpr int RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;

PLAT_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
PLAT_API HRGN CreateRectRgnIndirect(const RECT* r);
PLAT_API BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// dst = a op b (b unused for RGN_COPY); answers the kind of the result, RGN_ERROR for bad handles.
PLAT_API int CombineRgn(HRGN dst, HRGN a, HRGN b, int op);
PLAT_API int OffsetRgn(HRGN rgn, int dx, int dy);
PLAT_API BOOL PtInRegion(HRGN rgn, int x, int y);
PLAT_API BOOL RectInRegion(HRGN rgn, const RECT* r);
PLAT_API int GetRgnBox(HRGN rgn, RECT* r);
PLAT_API BOOL EqualRgn(HRGN a, HRGN b);
PLAT_API BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
PLAT_API BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
PLAT_API int SelectClipRgn(HDC dc, HRGN rgn);
PLAT_API int SetWindowRgn(HWND h, HRGN rgn, BOOL redraw);
// Copies the window's region into `rgn`; RGN_ERROR when the window has none.
PLAT_API int GetWindowRgn(HWND h, HRGN rgn);

namespace plat::win {
// The rectangles of a region (sorted by top, then left); empty for a stale handle.
PLAT_API std::vector<RECT> RegionRects(HRGN rgn);
}  // namespace plat::win

class PLAT_API CRgn : public CGdiObject {
 public:
  operator HRGN() const { return HRGN(m_hObject); }
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(const RECT* r) { return Attach(::CreateRectRgnIndirect(r)); }
  void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
  int CombineRgn(const CRgn* a, const CRgn* b, int op) {
    return ::CombineRgn(*this, a ? HRGN(*a) : HRGN{}, b ? HRGN(*b) : HRGN{}, op);
  }
  int CopyRgn(const CRgn* src) { return ::CombineRgn(*this, *src, HRGN{}, RGN_COPY); }
  int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
  BOOL RectInRegion(const RECT* r) const { return ::RectInRegion(*this, r); }
  int GetRgnBox(RECT* r) const { return ::GetRgnBox(*this, r); }
  BOOL EqualRgn(const CRgn* other) const { return ::EqualRgn(*this, *other); }
  static CRgn* FromHandle(HRGN h);
};
