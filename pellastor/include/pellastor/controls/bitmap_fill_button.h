// An owner-drawn button showing one bitmap, centred and keyed out in one colour, on a fill colour inside
// its window region. Painting goes through a back buffer; when no memory DC can be made the button writes
// one debug line and draws nothing (a paint handler shows no message box).
#pragma once

#include <pellastor/controls/transparent_bitmap.h>

#include <plat/win/wrappers.h>

#include <memory>

namespace pellastor {

class CBitmapFillButton : public CButton {
 public:
  CBitmapFillButton();
  // Loads the bitmap resource of the report's module; a missing one leaves the button without a bitmap.
  void SetBitmap(UINT resourceId, COLORREF key);
  COLORREF FillColour() const { return m_fillColour; }
  CTransparentBitmap* Bitmap() const { return m_pBitmap.get(); }

  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;
  void DrawItem(const DRAWITEMSTRUCT& dis);

 private:
  COLORREF m_keyColour = RGB(255, 255, 255);
  std::unique_ptr<CTransparentBitmap> m_pBitmap;
  CBitmap m_backBuffer;
  COLORREF m_fillColour;
};

}  // namespace pellastor
