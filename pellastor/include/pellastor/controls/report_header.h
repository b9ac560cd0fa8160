// The header of the report list. When the list's column 0 is the icon column, a double click on its right
// divider puts it back to the width the report recorded for it (36 pixels when none) instead of
// auto-sizing it.
#pragma once

#include <pellastor/controls/report_owner.h>

#include <plat/win/list_wrappers.h>

#include <map>

namespace pellastor {

inline constexpr int32_t kIconColumnType = 16;
inline constexpr int kDefaultIconColumnWidth = 36;

class CReportHeaderCtrl : public CHeaderCtrl {
 public:
  explicit CReportHeaderCtrl(ReportListOwner* owner) : m_pOwner(owner) {}

  // Keeps the first width recorded for a column; later ones leave it unchanged.
  void RecordColumnWidth(int column, int width) { m_widths.emplace(column, width); }
  bool ResizeAllowed() const { return m_bResizeAllowed; }

  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  ReportListOwner* m_pOwner;
  bool m_bResizeAllowed = false;
  std::map<int, int> m_widths;
};

}  // namespace pellastor
