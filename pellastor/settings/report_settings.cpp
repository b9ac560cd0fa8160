/*
 * Loads and saves the report's settings in the registry and supplies the column header texts.
 * SetRegPath builds two key names, the report's own key and a defaults key below it, and then
 * calls Load, which asks the first key for each value and the second one where that fails. Most
 * values found in neither key leave the current setting alone. Save writes to the report's own key
 * only. Display orders are kept as comma-separated text and read by ParseDisplayOrder.
 */
#include <pellastor/report_settings.h>

#include <pellastor/report_strings.h>

#include <plat/sys/debug_output.h>
#include <toolkit/registry_key.h>
#include <wendle/wendle.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace pellastor {

namespace {

// Reads values from the report key, falling back on the defaults key.
class ValueReader {
 public:
  // The results of Open are not looked at: with a key that did not open, the reads are expected to
  // fail and the fallback or nullopt follows.
  ValueReader(const CString& reportKey, const CString& defaultsKey) {
    own_.Open(HKEY_LOCAL_MACHINE, reportKey);
    defaults_.Open(HKEY_LOCAL_MACHINE, defaultsKey);
  }

  std::optional<DWORD> Dword(const char* name) {
    DWORD v = 0;
    // The fallback works value by value, so a column may take its type from the report key and its
    // width from the defaults.
    if (own_.GetDWORD(name, v) || defaults_.GetDWORD(name, v)) return v;
    return std::nullopt;
  }

  std::optional<CString> String(const char* name) {
    CString v;
    if (own_.GetString(name, v) || defaults_.GetString(name, v)) return v;
    return std::nullopt;
  }

 private:
  toolkit::CRegistryKey own_;
  toolkit::CRegistryKey defaults_;
};

std::string Name(const char* prefix, uint32_t i, const char* suffix) {
  return std::string(prefix) + std::to_string(i) + suffix;
}

// One column list: the count, then per column its type, width and header text.
void LoadColumns(ValueReader& r, const char* countName, const char* prefix, std::vector<ReportColumn>& columns,
                 std::map<int32_t, CString>& texts) {
  const std::optional<DWORD> count = r.Dword(countName);
  // Without a count in either key the present columns stay; a stored count of 0 goes on and
  // empties the list.
  if (!count) return;
  uint32_t n = *count;
  // The count comes from the registry and drives the loop below, so it is capped before any column
  // is read.
  if (n > CReportSettings::kMaxColumns) {
    OutputDebugStringA(("Pellastor: " + std::string(countName) + " " + std::to_string(n) + " cut to " +
                        std::to_string(CReportSettings::kMaxColumns))
                           .c_str());
    n = CReportSettings::kMaxColumns;
  }
  columns.clear();
  for (uint32_t i = 0; i < n; ++i) {
    const std::optional<DWORD> type = r.Dword(Name(prefix, i, "Type").c_str());
    const std::optional<DWORD> width = r.Dword(Name(prefix, i, "Width").c_str());
    // A column lacking its type or width is left out and the later ones move up, so positions in
    // the vector can differ from the numbers in the value names.
    if (!type || !width) continue;
    const auto t = static_cast<int32_t>(*type);
    columns.push_back({t, static_cast<int32_t>(*width)});
    // Header texts are kept by column type, not position: two columns of one type share a text and
    // the later one wins. Types without a stored text keep the entry they had.
    if (std::optional<CString> text = r.String(Name(prefix, i, "Text").c_str())) texts[t] = *text;
  }
}

void SetIfPresent(std::optional<DWORD> v, DWORD& out) {
  if (v) out = *v;
}
// The type of the target member picks the overload; here any nonzero value counts as true.
void SetIfPresent(std::optional<DWORD> v, bool& out) {
  if (v) out = *v != 0;
}

}  // namespace

int32_t ListPercentOfShare(double share) {
  // A share such as 0.29 times 100 comes out just below 29 in binary floating point, and the cast
  // would cut it to 28. The tolerance keeps the percent stable over a save and a load.
  constexpr double kTolerance = 1e-6;  // percent
  return static_cast<int32_t>(share * 100.0 + kTolerance);
}

// A null or empty path clears both key names. Otherwise "Software\X" gives "Software\X\Pellastor"
// and "Software\X\Pellastor\AppDefaults"; a backslash already at the end is not doubled.
void CReportSettings::SetRegPath(const char* path) {
  CString key(path ? path : "");
  if (key.IsEmpty()) {
    m_strReportKey.Empty();
    m_strDefaultsKey.Empty();
  } else {
    if (key[key.GetLength() - 1] != '\\') key += "\\";
    // The subkey name comes from the string table, so editing that text would also move where the
    // settings are stored.
    m_strReportKey = key + ReportString(IDS_REG_SUBKEY);
    m_strDefaultsKey = m_strReportKey + "\\AppDefaults";
  }
  Load();
}

void CReportSettings::Load() {
  if (!HasRegPath()) return;
  ValueReader r(m_strReportKey, m_strDefaultsKey);
  SetIfPresent(r.Dword("GPSListScrollDelay"), m_nGPSListScrollDelay);
  SetIfPresent(r.Dword("DisplayRoadTypeIcons"), m_bDisplayRoadTypeIcons);
  SetIfPresent(r.Dword("FullListOnRouteEntry"), m_bFullListOnRouteEntry);
  SetIfPresent(r.Dword("EnableTurnsDialog"), m_bEnableTurnsDialog);
  LoadColumns(r, "ListColCount", "COL", m_itinColumns, m_itinHeaderText);
  // The optional hook runs between the two lists: it finds the new itinerary columns in place, but
  // the waypoint columns as they were before this load.
  if (apply_bearing_type) apply_bearing_type();
  LoadColumns(r, "WyptListColCount", "WyptCOL", m_wyptColumns, m_wyptHeaderText);
  if (const std::optional<DWORD> p = r.Dword("ListPercent")) {
    // 0 selects a quarter, 1 to 99 are hundredths (40 gives 0.4), and 100 or more leaves the share
    // unchanged.
    if (*p == 0) m_fTreeShare = 0.25;
    else if (*p <= 99) m_fTreeShare = *p * 0.01;
  }
  // Unlike the settings above, the orders are emptied first, so a missing value means no stored
  // order instead of the previous one.
  m_wyptOrder.clear();
  m_reportOrder.clear();
  if (const std::optional<CString> order = r.String("WyptHeaderDisplayOrder")) m_wyptOrder = ParseDisplayOrder(*order);
  if (const std::optional<CString> order = r.String("ReportHeaderDisplayOrder"))
    m_reportOrder = ParseDisplayOrder(*order);
}

void CReportSettings::Save() const {
  if (!HasRegPath()) return;
  toolkit::CRegistryKey key;
  key.Open(HKEY_LOCAL_MACHINE, m_strReportKey);
  // Write failures are not reported: the settings stay as the user left them for this session.
  key.SetDWORD("FullListOnRouteEntry", m_bFullListOnRouteEntry ? 1 : 0);
  // Load stops at this count, so values left in the key by a longer list are not read back.
  key.SetDWORD("ListColCount", static_cast<DWORD>(m_itinColumns.size()));
  for (size_t i = 0; i < m_itinColumns.size(); ++i) {
    key.SetDWORD(Name("COL", static_cast<uint32_t>(i), "Type").c_str(), static_cast<DWORD>(m_itinColumns[i].type));
    key.SetDWORD(Name("COL", static_cast<uint32_t>(i), "Width").c_str(), static_cast<DWORD>(m_itinColumns[i].width));
  }
  for (size_t i = 0; i < m_wyptColumns.size(); ++i) {
    key.SetDWORD(Name("WyptCOL", static_cast<uint32_t>(i), "Type").c_str(), static_cast<DWORD>(m_wyptColumns[i].type));
    key.SetDWORD(Name("WyptCOL", static_cast<uint32_t>(i), "Width").c_str(),
                 static_cast<DWORD>(m_wyptColumns[i].width));
  }
  key.SetDWORD("ListPercent", static_cast<DWORD>(ListPercentOfShare(m_fTreeShare)));
}

// Discards header texts read from the registry, so a call after Load loses them. Both lists start
// from the same defaults for types 0 to 21.
void CReportSettings::ResetHeaderTexts(int32_t latLonFormat) {
  m_itinHeaderText.clear();
  for (int32_t type = 0; type <= 21; ++type) m_itinHeaderText[type] = DefaultHeaderText(type, latLonFormat);
  m_wyptHeaderText = m_itinHeaderText;
}

CString DefaultHeaderText(int32_t type, int32_t latLonFormat) {
  // The index is the column type, so the order of the entries is fixed. The zeros at 9, 10 and 15
  // are placeholders: those types return above the lookup with a name that depends on the
  // latitude/longitude format.
  static constexpr UINT kIds[22] = {IDS_COL_FROM,       IDS_COL_TO,          IDS_COL_LEG_DIST,
                                    IDS_COL_TOTAL_DISTANCE, IDS_COL_TIME_TO_TURN, IDS_COL_TOTAL_TIME,
                                    IDS_COL_DIRECTION,  IDS_COL_NEAR,        IDS_COL_EXIT,
                                    0,                  0,                   IDS_COL_BEARING,
                                    IDS_COL_WAYPOINT,   IDS_COL_COMMENTS,    IDS_COL_LOCATION,
                                    0,                  IDS_COL_ICON,        IDS_COL_TURN_DIRECTION,
                                    IDS_COL_SYNOPSIS,   IDS_COL_TURN,        IDS_COL_TOTAL_TIME_END,
                                    IDS_COL_TOTAL_DISTANCE_END};
  if (type < 0 || type > 21) return CString();
  if (type == 9) return WDLLatLonFieldName(latLonFormat, 1);
  if (type == 10) return WDLLatLonFieldName(latLonFormat, 2);
  if (type == 15) return WDLLatLonFieldName(latLonFormat, 3);
  return ReportString(kIds[type]);
}

// Fields that yield no number are dropped, not stored as 0: "2,,x,4" gives 2 and 4. A number too
// large for LONG is dropped as well, and empty text gives an empty order.
std::vector<LONG> ParseDisplayOrder(const CString& text) {
  std::vector<LONG> order;
  const std::string s(static_cast<const char*>(text));
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string::npos) end = s.size();
    // As "%ld" reads: blanks, a sign, digits; whatever follows the digits is ignored.
    size_t i = start;
    while (i < end && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v'))
      ++i;
    // from_chars accepts a minus sign but no plus sign and skips no blanks, so both are stepped
    // over by hand.
    if (i < end && s[i] == '+') ++i;
    LONG v = 0;
    const auto [p, ec] = std::from_chars(s.data() + i, s.data() + end, v);
    if (ec == std::errc() && p != s.data() + i) order.push_back(v);
    // For the last field, end is the text's size, so start passes it and the loop ends.
    start = end + 1;
  }
  return order;
}

}  // namespace pellastor
