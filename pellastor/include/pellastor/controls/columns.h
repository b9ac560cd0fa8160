// The report list's columns and the cells of its step rows (one row per itinerary entry).
//
// What a column shows is chosen by its report column type (0 … 21); the list's columns are created from
// the shown column list. Every step row's lParam is a handle of the current fill's row table, which holds
// the row's kind, route, leg and entry whole.
#pragma once

#include <pellastor/controls/multi_edit_list.h>
#include <pellastor/controls/report_view.h>
#include <pellastor/route_model.h>

#include <plat/mfc/cstring.h>

#include <cstdint>

namespace pellastor {

inline constexpr int32_t kColumnTypeCount = 22;

class CReportColumns {
 public:
  // The list may be null (no list window yet): the set-ups then do nothing.
  CReportColumns(CMultiEditListCtrl* list, ReportView& view) : m_pList(list), m_view(view) {}

  // Creates the list's columns from the itinerary (waypoint) column list, unless they are shown already
  // and `force` is false.
  void SetupItineraryColumns(bool force);
  void SetupWaypointColumns(bool force);
  // Deletes every row, then every column.
  void ClearListColumns();
  CString GetColumnHeaderText(int32_t type);
  CString GetBearingHeaderText();

  // Sets one cell; column 0 also carries the image and the row's handle.
  void SetCellText(int row, int column, const CString& text, int32_t image, uint32_t rowHandle);
  // The cell of one column type in a step row; missing route, leg or entry leaves it untouched.
  void FormatCell(int32_t type, int row, int column, const CRouteLine* route, int32_t leg, int32_t entry,
                  uint32_t rowHandle);
  // Appends the row of one itinerary entry and fills its cells by the itinerary column list; answers the
  // row, −1 when nothing was added.
  int AddStepRow(const CRouteLine* route, int32_t leg, int32_t entry);

 private:
  void SetupColumns(const std::vector<ReportColumn>& columns, bool waypoint);
  CString PointName(const CRouteLine& route, int32_t index, bool numbered) const;
  void NoteGpsRow(int row, int32_t leg, int32_t entry);

  CMultiEditListCtrl* m_pList;
  ReportView& m_view;
};

}  // namespace pellastor
