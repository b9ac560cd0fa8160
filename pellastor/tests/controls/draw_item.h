// Owner-drawn controls drawn into a bitmap instead of their window: the drawing keeps only to the
// control's own clipping, not to the window region a window DC brings along.
#pragma once

#include <plat/testing/win_drawing.h>
#include <plat/win/gdi_wrappers.h>
#include <plat/win/wrappers.h>

#include <vector>

namespace pellastor::testing {

// The pixels (w x h, row-major) of a bitmap filled with `background` after the control's WM_DRAWITEM
// (ODA_DRAWENTIRE) drew into it; empty when the control did not take the message.
inline std::vector<COLORREF> DrawItemInto(CWnd& control, UINT type, int w, int h, COLORREF background) {
  CClientDC screen(&control);
  CDC memory;
  if (!memory.CreateCompatibleDC(&screen)) return {};
  CBitmap target;
  target.CreateCompatibleBitmap(&screen, w, h);
  CBitmap* old = memory.SelectObject(&target);
  const RECT all{0, 0, w, h};
  memory.FillSolidRect(&all, background);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = type;
  dis.CtlID = static_cast<UINT>(control.GetDlgCtrlID());
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hwndItem = control.GetSafeHwnd();
  dis.hDC = memory.GetSafeHdc();
  dis.rcItem = all;
  LRESULT result = 0;
  const BOOL taken = control.OnChildNotify(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis), &result);
  memory.SelectObject(old);
  if (!taken) return {};
  return plat::testing::bitmap_pixels(target).pixels;
}

}  // namespace pellastor::testing
