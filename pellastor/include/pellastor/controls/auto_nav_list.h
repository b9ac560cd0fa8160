// The report's own list: the editable list with the report's header, the report's colours, and mouse and
// scroll input passed on to the report (its splitter and its GPS following).
//
// It keeps a pointer to the last colour record received, not a copy: the records sent down belong to
// windows that outlive their children, and it is forgotten when the list's window goes.
#pragma once

#include <pellastor/controls/colour_set.h>
#include <pellastor/controls/multi_edit_list.h>
#include <pellastor/controls/report_header.h>

#include <memory>

namespace pellastor {

// The control id the list gives its header when it takes it over (the header is made with id 0).
inline constexpr int32_t kReportHeaderId = 18007;

class CAutoNavListCtrl : public CMultiEditListCtrl {
 public:
  explicit CAutoNavListCtrl(ReportListOwner* owner) : m_pOwner(owner) {}
  ~CAutoNavListCtrl() override;

  CReportHeaderCtrl* ReportHeader() const { return m_pHeader.get(); }
  // Scrolls so that the row is the top row; rows outside the list are ignored.
  void EnsureRowAtTop(int row);

  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  std::unique_ptr<CReportHeaderCtrl> m_pHeader;
  ReportListOwner* m_pOwner;
  const DlgColorSet* m_pColors = nullptr;
};

}  // namespace pellastor
