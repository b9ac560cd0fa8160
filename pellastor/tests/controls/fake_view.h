// A fake of what the report list's columns and menu read of the report.
#pragma once

#include <pellastor/controls/report_view.h>

#include <vector>

namespace pellastor::testing {

// Keeps in public fields the state that the list's columns and menu reach through ReportView, so a
// test sets the fields before a call and reads them after it. Getters hand out the field itself or
// its value, and setters store their argument. Refill fills nothing: it appends the flag it was
// given to a log, whose length tells how many refills were asked for.
class FakeReportView : public ReportView {
 public:
  FakeReportView() {
    display.unit_system = 1;
    display.bearing_type = 1;
    // Members are initialised before this body runs, so the format read here is already the
    // default of display.
    settings.ResetHeaderTexts(display.lat_lon_format);
    colours.SetDialogDefaults();
  }
  CReportSettings& Settings() override { return settings; }
  bool WaypointColumnsShown() const override { return waypoint_shown; }
  void SetWaypointColumnsShown(bool w) override { waypoint_shown = w; }
  const ReportDisplay& Display() const override { return display; }
  bool GpsTrackChecked() const override { return gps_checked; }
  const GpsPosition& Gps() const override { return gps; }
  void SetGpsRow(int32_t row) override { gps_row = row; }
  ReportRows& Rows() override { return rows; }
  CReportEventFirer* Firer() override { return firer; }
  std::optional<int16_t> StandardMenuFontSize() const override { return menu_font_size; }
  const DlgColorSet& Colours() const override { return colours; }
  void Refill(bool keepPosition) override { refills.push_back(keepPosition); }

  CReportSettings settings;
  bool waypoint_shown = false;
  ReportDisplay display;
  bool gps_checked = false;
  GpsPosition gps;
  int32_t gps_row = -1;
  ReportRows rows;
  CReportEventFirer* firer = nullptr;
  std::optional<int16_t> menu_font_size;
  DlgColorSet colours;
  std::vector<bool> refills;
};

}  // namespace pellastor::testing
