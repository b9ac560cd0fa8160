// What the report list's columns, cells and column menu read of the report (and the few things they ask it
// to do). The report implements it; tests use a fake.
#pragma once

#include <pellastor/controls/colour_set.h>
#include <pellastor/event_firer.h>
#include <pellastor/gps_values.h>
#include <pellastor/report_settings.h>
#include <pellastor/report_tables.h>

#include <plat/mfc/cstring.h>

#include <wendle/wendle.h>

#include <cstdint>
#include <optional>

namespace pellastor {

// The display settings the formatters read.
struct ReportDisplay {
  int16_t unit_system = 1;      // 1, 2, 3 as given to SetUnitSystem
  int32_t lat_lon_format = 0;
  WDLDatum datum{};
  int32_t bearing_type = 1;     // 0 magnetic, 1 true; anything else reads "(M)" and fires nothing
  CString state_plane_zone;
  int32_t nav_package_type = 0;
};

class ReportView {
 public:
  virtual ~ReportView() = default;
  // Column lists, header text tables, the menu order arrays and DisplayRoadTypeIcons.
  virtual CReportSettings& Settings() = 0;
  // Which column list the list shows: false itinerary, true waypoint.
  virtual bool WaypointColumnsShown() const = 0;
  virtual void SetWaypointColumnsShown(bool waypoint) = 0;
  virtual const ReportDisplay& Display() const = 0;
  // The "GPS Track" check button, the last GPS position answered and the GPS row of the current fill.
  virtual bool GpsTrackChecked() const = 0;
  virtual const GpsPosition& Gps() const = 0;
  virtual void SetGpsRow(int32_t row) = 0;
  // The row table of the current fill (each row's lParam is one of its handles).
  virtual ReportRows& Rows() = 0;
  // The event firer while the control exists, else null.
  virtual CReportEventFirer* Firer() = 0;
  virtual std::optional<int16_t> StandardMenuFontSize() const = 0;
  virtual const DlgColorSet& Colours() const = 0;
  // Fills the list again (after a column type change), keeping the scroll position or not.
  virtual void Refill(bool keepPosition) = 0;
};

}  // namespace pellastor
