// Transparent drawing through a monochrome mask: bitmap XOR, mask AND, bitmap XOR.
#include <pellastor/controls/transparent_bitmap.h>

namespace pellastor {

int CTransparentBitmap::Width() const {
  BITMAP b{};
  return GetBitmap(&b) ? static_cast<int>(b.bmWidth) : 0;
}

int CTransparentBitmap::Height() const {
  BITMAP b{};
  return GetBitmap(&b) ? static_cast<int>(b.bmHeight) : 0;
}

void CTransparentBitmap::DrawTransparent(CDC* dc, int x, int y, COLORREF key, int width, int height) {
  if (!dc || !GetSafeHandle()) return;
  const int w = Width(), h = Height();
  CDC image, mask;
  if (!image.CreateCompatibleDC(dc) || !mask.CreateCompatibleDC(dc)) return;
  CBitmap maskBitmap;
  if (!maskBitmap.CreateBitmap(w, h, 1, 1, nullptr)) return;
  CBitmap* oldImage = image.SelectObject(this);
  CBitmap* oldMask = mask.SelectObject(&maskBitmap);
  // The key colour becomes the set (white) bits of the mask.
  image.SetBkColor(key);
  mask.BitBlt(0, 0, w, h, &image, 0, 0, SRCCOPY);

  // When a monochrome source is blitted to a colour DC, GDI paints its 0 bits in the text colour
  // and its 1 bits in the background colour, so these two decide what the AND keeps.
  const COLORREF oldText = dc->SetTextColor(m_maskForeground);
  const COLORREF oldBk = dc->SetBkColor(m_maskBackground);
  const bool stretch = width != 0 || height != 0;
  const int dw = stretch ? width : w, dh = stretch ? height : h;
  auto blit = [&](CDC* src, DWORD rop) {
    if (stretch) dc->StretchBlt(x, y, dw, dh, src, 0, 0, w, h, rop);
    else dc->BitBlt(x, y, w, h, src, 0, 0, rop);
  };
  // Where the mask is white the second XOR undoes the first; where it is black only the image
  // remains. With destination 0x5A and image 0x0F, the first XOR gives 0x55, which ends as 0x5A or
  // 0x0F.
  blit(&image, SRCINVERT);
  blit(&mask, SRCAND);
  blit(&image, SRCINVERT);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBk);
  // GDI will not delete a bitmap still selected into a DC, and maskBitmap is destroyed before the
  // DCs.
  image.SelectObject(oldImage);
  mask.SelectObject(oldMask);
}

}  // namespace pellastor
