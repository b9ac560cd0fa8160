// A bitmap that draws itself with one colour left transparent: the destination shows through wherever the
// bitmap has the key colour.
#pragma once

#include <plat/win/gdi_wrappers.h>

namespace pellastor {

class CTransparentBitmap : public CBitmap {
 public:
  // Draws at (x, y); a width and height of 0 draw at the bitmap's own size, others stretch it.
  void DrawTransparent(CDC* dc, int x, int y, COLORREF key, int width = 0, int height = 0);
  int Width() const;
  int Height() const;

  COLORREF m_maskForeground = RGB(0, 0, 0);
  COLORREF m_maskBackground = RGB(255, 255, 255);
};

}  // namespace pellastor
