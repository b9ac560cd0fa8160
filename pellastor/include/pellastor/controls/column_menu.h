// The column menu of the report list: a click on a column header opens a popup menu of the report column
// types of the shown list (in its menu order), and the choice replaces the clicked column's type.
//
// The menu object comes from a maker given the report's menu look; by default the toolkit's owner-drawn
// popup menu (CUniMenu) in that look. Item data points at the item's text, kept in an array filled
// completely before the first item is appended, so no text moves while the menu is up.
#pragma once

#include <pellastor/controls/columns.h>
#include <pellastor/controls/report_view.h>
#include <pellastor/report_text.h>

#include <plat/mfc/cstring.h>
#include <plat/win/wrappers.h>

#include <functional>
#include <memory>
#include <vector>

namespace pellastor {

inline constexpr UINT kColumnMenuBase = 18150;  // command id = report column type + this

using MenuMaker = std::function<std::unique_ptr<CMenu>(const MenuLook&)>;
// The report's popup menu: a CUniMenu in the look.
std::unique_ptr<CMenu> MakeReportMenu(const MenuLook& look);

class CColumnMenu {
 public:
  CColumnMenu(CReportColumns& columns, ReportView& view, CWnd* report, MenuMaker maker = {})
      : m_columns(columns), m_view(view), m_pReport(report), m_maker(std::move(maker)) {}

  // A header click on a column of the shown list: opens the menu unless the column is outside the list
  // or the icon column; answers whether it opened.
  bool OnHeaderClick(int column);
  // The menu of the shown list's menu order (types with an empty header text left out); null on failure.
  std::unique_ptr<CMenu> BuildColumnMenu(std::vector<CString>& texts);
  void ShowColumnMenu(int column);
  int ClickedColumn() const { return m_nClickedColumn; }

 private:
  std::vector<ReportColumn>& ShownColumns();

  CReportColumns& m_columns;
  ReportView& m_view;
  CWnd* m_pReport;
  MenuMaker m_maker;
  int m_nClickedColumn = -1;
};

}  // namespace pellastor
