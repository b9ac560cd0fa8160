// DateTimeDialog: the Settings pane's date and time sub-dialog (dialog 217): the date, time, zone and
// daylight-saving flag a receiver starts with, or the computer's clock ("Use Current System Date/Time",
// refreshed every second by timer 1 while checked). Done validates and confirms into the held fields;
// Cancel restores the held fields.
//
// Decisions:
//  - GetState (the control's, and this window's WM_DESTROY) keeps Zone when no row is selected; Done
//    writes -1 then, as the user confirmed a dialog without a zone.
//  - The date is valid in the Gregorian calendar of the widened year (pivot 80; years 100-9999), so
//    02/29/2100 is refused; numbers saturate instead of overflowing.
#pragma once

#include <gps/component/panes/settings_sub_dialog.h>

#include <string>

namespace gps::component {

namespace date_time_ids {
inline constexpr int32_t kUseCurrent = 235, kZoneLabel = 236, kZone = 237, kDst = 238, kDateLabel = 207,
                         kDate = 239, kTimeLabel = 212, kTime = 240, kDone = 229, kCancel = 230;
}  // namespace date_time_ids
inline constexpr UINT_PTR kDateTimeClockTimer = 1;

// The validation message of a date and time, or empty when they are valid.
std::string DateTimeProblem(const char* date, const char* time, bool use_current);

class DateTimeDialog final : public CSettingsSubDialog {
 public:
  explicit DateTimeDialog(CGpsControl& control);
  void SetState(ControlState& state) override;
  void GetState(ControlState& state) override;
  bool Done() override;
  UINT_PTR clock_timer() const { return timer_; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  bool KeepDefaultEditColors(HWND child) override;

 private:
  void OnInit() override;
  void OnCancel() override;
  bool OnCommand(int32_t id, int32_t code) override;
  void FillFromClock();
  void EnableFields();
  void WriteCurrent(ControlState& state, bool keep_zone);

  UINT_PTR timer_ = 0;
};

}  // namespace gps::component
