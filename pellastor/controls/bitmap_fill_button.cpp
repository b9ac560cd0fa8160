// The bitmap fill button: back buffer, region fill, centred transparent bitmap, region-clipped copy.
#include <pellastor/controls/bitmap_fill_button.h>

#include <pellastor/controls/colour_set.h>

#include <plat/sys/debug_output.h>
#include <plat/sys/module.h>
#include <plat/win/region.h>

namespace pellastor {

// Paints an owner-drawn button as a solid fill with an optional transparent bitmap in its middle,
// cut to the window's region. WM_DRAWITEM comes back from the parent through OnChildNotify, which
// calls DrawItem. The drawing is built in a memory bitmap and copied in one step, so no half-drawn
// state is seen. The fill starts as the system button colour until a colour record changes it.
CBitmapFillButton::CBitmapFillButton() : m_fillColour(GetSysColor(COLOR_BTNFACE)) {}

void CBitmapFillButton::SetBitmap(UINT resourceId, COLORREF key) {
  m_pBitmap.reset();
  auto bitmap = std::make_unique<CTransparentBitmap>();
  // When the resource cannot be loaded there is no bitmap, and DrawItem paints just the fill.
  if (bitmap->Attach(LoadBitmapA(plat::this_module(), MAKEINTRESOURCEA(resourceId)))) m_pBitmap = std::move(bitmap);
  m_keyColour = key;
}

LRESULT CBitmapFillButton::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WMX_SETCOLORS) {
    if (const auto* record = reinterpret_cast<const DlgColorSet*>(w); record && record->set[kNormal])
      m_fillColour = record->colours[kSelected];
    Invalidate();
    return 1;
  }
  return CButton::WindowProc(msg, w, l);
}

BOOL CBitmapFillButton::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  if (msg == WM_DRAWITEM && l) {
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CButton::OnChildNotify(msg, w, l, result);
}

void CBitmapFillButton::DrawItem(const DRAWITEMSTRUCT& dis) {
  CDC* target = CDC::FromHandle(dis.hDC);
  CDC memory;
  if (!memory.CreateCompatibleDC(target)) {
    OutputDebugStringA("Error: Creating CompatibleDC");
    return;
  }
  RECT client{};
  GetClientRect(&client);
  // The buffer is made anew at each draw, so it fits the present client size.
  m_backBuffer.DeleteObject();
  m_backBuffer.CreateCompatibleBitmap(target, client.right, client.bottom);
  CBitmap* old = memory.SelectObject(&m_backBuffer);

  CRgn region;
  // GetWindowRgn copies into a region that must already exist, hence the empty one.
  region.CreateRectRgn(0, 0, 0, 0);
  // A window without a region of its own answers RGN_ERROR; its whole rectangle is used then.
  if (GetWindowRgn(m_hWnd, region) == RGN_ERROR) {
    RECT r{};
    GetWindowRect(&r);
    ScreenToClient(&r);
    region.SetRectRgn(r.left, r.top, r.right, r.bottom);
  }
  memory.FillSolidRect(&client, RGB(0, 0, 0));
  CBrush fill(m_fillColour);
  FillRgn(memory.GetSafeHdc(), region, fill);
  if (m_pBitmap) {
    // Centre minus half the bitmap: an 80 wide button with a 24 wide bitmap starts it at 40 - 12 =
    // 28.
    const int x = (client.left + client.right) / 2 - m_pBitmap->Width() / 2;
    const int y = (client.top + client.bottom) / 2 - m_pBitmap->Height() / 2;
    m_pBitmap->DrawTransparent(&memory, x, y, m_keyColour);
  }
  SelectClipRgn(dis.hDC, region);
  target->BitBlt(0, 0, client.right, client.bottom, &memory, 0, 0, SRCCOPY);
  // The DC belongs to the sender of the draw message, so the clipping is taken off again.
  SelectClipRgn(dis.hDC, HRGN{});
  // A bitmap cannot be deleted while selected into a DC, and the next draw deletes this one.
  memory.SelectObject(old);
}

}  // namespace pellastor
