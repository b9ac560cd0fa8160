// The report's list: header, colours, and input passed on to the report.
#include <pellastor/controls/auto_nav_list.h>

namespace pellastor {

// Draws the report's list in the report's colours and offers its mouse input to the owner's
// splitter before the list itself sees it. On creation it attaches its own header object to the
// list's header window, and the destructor detaches that object before deleting it. Colours arrive
// as a pointer to the sender's record, which must stay alive until the window goes or another
// record replaces it.
CAutoNavListCtrl::~CAutoNavListCtrl() {
  if (m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->UnsubclassWindow();
  m_pHeader.reset();
}

void CAutoNavListCtrl::EnsureRowAtTop(int row) {
  if (row < 0 || row >= GetItemCount()) return;
  RECT r{};
  if (!GetItemRect(0, &r, LVIR_BOUNDS)) return;
  // Scroll takes pixels, so the row distance is multiplied by the height of row 0: row 12 with row
  // 5 on top and 17 pixel rows scrolls 119. A row above the top gives a negative distance and
  // scrolls back.
  Scroll(SIZE{0, (row - GetTopIndex()) * (r.bottom - r.top)});
}

LRESULT CAutoNavListCtrl::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // A false answer means the splitter took the mouse, and the list must not act on it as well.
      if (!ForwardSplitterMouse(m_pOwner, m_hWnd, msg, l)) return 0;
      break;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (m_pOwner) m_pOwner->ListScrolled();
      break;
    case WM_MOUSEWHEEL:
      if (m_pOwner) m_pOwner->ListWheeled();
      break;
    case WM_CREATE: {
      // The base goes first because the header window is looked up right after it.
      const LRESULT r = CMultiEditListCtrl::WindowProc(msg, w, l);
      if (m_pOwner && !m_pHeader) {
        m_pHeader = std::make_unique<CReportHeaderCtrl>(m_pOwner);
        if (HWND header = GetHeaderCtrl() ? GetHeaderCtrl()->GetSafeHwnd() : HWND{}) {
          m_pHeader->SubclassWindow(header);
          ::SetWindowLongPtrA(header, GWL_ID, kReportHeaderId);
        }
      }
      return r;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      const LRESULT base = CMultiEditListCtrl::WindowProc(msg, w, l);
      if (!m_pColors) return base;
      HDC dc = HDC::from_u32(static_cast<uint32_t>(w));
      ::SetTextColor(dc, m_pColors->colours[kText]);
      ::SetBkColor(dc, m_pColors->colours[kDlgSelected]);
      return static_cast<LRESULT>(m_pColors->brushes[kDlgSelected].to_u32());
    }
    case WM_NCDESTROY:
      m_pColors = nullptr;  // the record is its sender's: a later window of this object waits for its own
      break;
    case WMX_SETCOLORS:
      if (const auto* record = reinterpret_cast<const DlgColorSet*>(w)) {
        if (record->set[kListBox]) {
          SetBkColor(record->colours[kListBox]);
          SetTextBkColor(record->colours[kListBox]);
        }
        if (record->set[kText]) CListCtrl::SetTextColor(record->colours[kText]);
        m_pColors = record;
        Invalidate();
      }
      return 1;
    default: break;
  }
  return CMultiEditListCtrl::WindowProc(msg, w, l);
}

}  // namespace pellastor
