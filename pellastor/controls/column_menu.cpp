// The column menu: building it from the menu order, tracking it, and applying the choice.
#include <pellastor/controls/column_menu.h>

#include <pellastor/controls/report_header.h>

#include <toolkit/uni_menu.h>

namespace pellastor {

// Lets the user change what a report column shows by picking another type from a menu on its
// header. A header click is checked and remembered, the menu is built from the column order in the
// settings, and the choice is written into the shown column list before the columns are set up and
// filled again. Waypoint and itinerary columns have separate lists, and the view's present mode
// picks the one used.
std::unique_ptr<CMenu> MakeReportMenu(const MenuLook& look) {
  auto menu = std::make_unique<toolkit::CUniMenu>();
  menu->text_colour = look.text_color;
  menu->menu_colour = look.menu_color;
  menu->fixed_pitch = look.fixed_pitch != 0;
  menu->font_height = look.font_height;
  menu->face = look.face;
  return menu;
}

std::vector<ReportColumn>& CColumnMenu::ShownColumns() {
  CReportSettings& s = m_view.Settings();
  return m_view.WaypointColumnsShown() ? s.m_wyptColumns : s.m_itinColumns;
}

bool CColumnMenu::OnHeaderClick(int column) {
  const std::vector<ReportColumn>& shown = ShownColumns();
  if (column < 0 || static_cast<size_t>(column) >= shown.size()) return false;
  // The icon column has no menu; false tells the caller the click was not used.
  if (shown[static_cast<size_t>(column)].type == kIconColumnType) return false;
  m_nClickedColumn = column;
  ShowColumnMenu(column);
  return true;
}

// The items point into texts, so the caller must keep that vector alive and unchanged for as long
// as the menu is in use. Null means no menu could be made.
std::unique_ptr<CMenu> CColumnMenu::BuildColumnMenu(std::vector<CString>& texts) {
  const DlgColorSet& colours = m_view.Colours();
  const MenuLook look = ReportMenuLook(colours.colours[kText], colours.colours[kHot], m_view.StandardMenuFontSize());
  std::unique_ptr<CMenu> menu = m_maker ? m_maker(look) : MakeReportMenu(look);
  if (!menu) return nullptr;
  texts.clear();
  if (!menu->CreatePopupMenu()) return nullptr;
  const std::vector<LONG>& order = m_view.WaypointColumnsShown() ? m_view.Settings().m_wyptOrder : m_view.Settings().m_reportOrder;
  std::vector<LONG> types;
  for (LONG type : order) {
    CString text = m_columns.GetColumnHeaderText(type);
    // A type without header text gets no item, so types and texts stay in step.
    if (text.IsEmpty()) continue;
    texts.push_back(text);
    types.push_back(type);
  }
  // Every text is in place now: the items may point at them.
  for (size_t i = 0; i < types.size(); ++i)
    menu->AppendMenu(MF_OWNERDRAW, static_cast<UINT_PTR>(types[i]) + kColumnMenuBase,
                     reinterpret_cast<LPCSTR>(static_cast<const char*>(texts[i])));
  return menu;
}

void CColumnMenu::ShowColumnMenu(int column) {
  // Declared before the menu, so it is destroyed after it.
  std::vector<CString> texts;
  std::unique_ptr<CMenu> menu = BuildColumnMenu(texts);
  if (!menu) return;
  std::vector<ReportColumn>& shown = ShownColumns();
  // The column's present type is marked as the default item.
  if (column >= 0 && static_cast<size_t>(column) < shown.size())
    menu->SetDefaultItem(static_cast<UINT>(shown[static_cast<size_t>(column)].type) + kColumnMenuBase);
  POINT at{};
  GetCursorPos(&at);
  // TPM_RETURNCMD makes the call answer with the chosen item's id, or 0 when the menu is
  // dismissed.
  const auto command = static_cast<UINT>(menu->TrackPopupMenu(TPM_RETURNCMD | TPM_BOTTOMALIGN, at.x, at.y, m_pReport));
  if (command >= kColumnMenuBase && m_nClickedColumn >= 0 && static_cast<size_t>(m_nClickedColumn) < shown.size()) {
    // The id is the type plus kColumnMenuBase, so taking the base off gives the type back: an item
    // made for type 7 returns 7.
    shown[static_cast<size_t>(m_nClickedColumn)].type = static_cast<int32_t>(command - kColumnMenuBase);
    if (m_view.WaypointColumnsShown())
      m_columns.SetupWaypointColumns(true);
    else
      m_columns.SetupItineraryColumns(true);
    m_view.Refill(false);
  }
  // The report is redrawn whether or not a choice was made.
  if (m_pReport && m_pReport->GetSafeHwnd()) m_pReport->Invalidate();
  menu->DestroyMenu();
}

}  // namespace pellastor
