// The report list's header: the icon column's divider double click and the cursor before the first hit test.
#include <pellastor/controls/report_header.h>

namespace pellastor {

LRESULT CReportHeaderCtrl::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_LBUTTONDBLCLK:
      if (m_pOwner && m_pOwner->ItineraryColumn0Type() == kIconColumnType) {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        if (GetItem(0, &item)) {
          const int x = MousePoint(l).x;
          if (item.cxy - GetSystemMetrics(SM_CXCURSOR) < x && x <= item.cxy) {
            auto it = m_widths.find(0);
            item.cxy = it == m_widths.end() ? kDefaultIconColumnWidth : it->second;
            SetItem(0, &item);
            return 0;
          }
        }
      }
      break;
    case WM_SETCURSOR:
      if (!m_bResizeAllowed) {
        SetCursor(LoadCursorA(HINSTANCE{}, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_NCHITTEST:
      m_bResizeAllowed = true;  // this header always allows resizing
      break;
    default: break;
  }
  return CHeaderCtrl::WindowProc(msg, w, l);
}

}  // namespace pellastor
