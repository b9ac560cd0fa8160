// The report's settings in the registry: list columns, splitter share and a few switches, under the key
// the container names with SetRegPath (HKEY_LOCAL_MACHINE, created when missing). Every value is read
// from the report key "<path>\Pellastor" and, when absent there, from its "AppDefaults" subkey that the
// host's set-up fills; the save writes only what the user can change, and only into the report key.
//
// Reading rules:
//   - a DWORD missing from both keys keeps the value the report holds (on the first load: delay 20,
//     icons on, full list off, turns off, share 0.25);
//   - a missing column count leaves that column list as it is; a column whose type or width is missing
//     is skipped; at most kMaxColumns columns are read (a larger count is cut, with a debug line);
//   - "ListPercent" is used only in 1 … 99 (0 means 0.25; anything else keeps the current share);
//   - a "COL%dText" present (even empty) replaces the header text of its column type; a missing one
//     keeps the built-in text;
//   - display orders: the pieces between "," that parse as decimal numbers, others skipped.
// While no registry path is set, load and save do not touch the registry.
#pragma once

#include <plat/base/wintypes.h>
#include <plat/mfc/cstring.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace pellastor {

// The whole percent "ListPercent" saves for a tree share (0 … 1): the share × 100 truncated, after a
// tolerance far below one percent (1e-6), so that a share loaded from a whole percent (29 × 0.01 is
// 0.28999…) saves that percent again and a report only opened and closed changes no setting.
int32_t ListPercentOfShare(double share);

struct ReportColumn {
  int32_t type;   // report column type 0 … 21
  int32_t width;  // pixels
  bool operator==(const ReportColumn&) const = default;
};

class CReportSettings {
 public:
  static constexpr uint32_t kMaxColumns = 64;

  // Builds the two key paths from `path` and loads.
  void SetRegPath(const char* path);
  void Load();
  void Save() const;
  bool HasRegPath() const { return !m_strReportKey.IsEmpty(); }
  const CString& ReportKey() const { return m_strReportKey; }
  const CString& DefaultsKey() const { return m_strDefaultsKey; }

  // Fills both header text tables with the built-in texts (types 9, 10 and 15 from the lat/lon format's
  // field names).
  void ResetHeaderTexts(int32_t latLonFormat);

  // Run at step 3 of the load, between the itinerary and the waypoint columns: the report applies its
  // current bearing type there.
  std::function<void()> apply_bearing_type;

  DWORD m_nGPSListScrollDelay = 20;  // seconds
  bool m_bDisplayRoadTypeIcons = true;
  bool m_bFullListOnRouteEntry = false;
  bool m_bEnableTurnsDialog = false;
  std::vector<ReportColumn> m_itinColumns;
  std::vector<ReportColumn> m_wyptColumns;
  std::map<int32_t, CString> m_itinHeaderText;
  std::map<int32_t, CString> m_wyptHeaderText;
  double m_fTreeShare = 0.25;
  std::vector<LONG> m_wyptOrder;
  std::vector<LONG> m_reportOrder;

 private:
  CString m_strReportKey;
  CString m_strDefaultsKey;
};

// The built-in header text of a report column type ("" outside 0 … 21).
CString DefaultHeaderText(int32_t type, int32_t latLonFormat);

// The pieces of a display-order string that parse as decimal numbers ("2,x,0" gives 2, 0).
std::vector<LONG> ParseDisplayOrder(const CString& text);

}  // namespace pellastor
