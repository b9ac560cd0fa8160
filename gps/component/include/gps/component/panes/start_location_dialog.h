// CStartLocationDialog: the Settings pane's start-location sub-dialog (dialog 216): the receiver's start
// position, from a map click or typed in the host's coordinate format. Done confirms into the held
// coordinates; Cancel restores them; closing the window keeps the typed position as the working value.
//
// Decisions:
//  - The record's coordinate fields always hold decimal degrees ("%f"): Done and the close parse the
//    typed texts in the current format. Done refuses text that does not parse with "Invalid coordinates"
//    (the dialog stays open, nothing changes); the close leaves the fields as they are then.
//  - Cancel also shows the restored values in the edits, so the close that follows stores them.
//  - A map point is (packed y, packed x), unsigned 32-bit: latitude 256 - y / 2^23, longitude
//    x / 2^23 - 256.
#pragma once

#include <gps/component/panes/settings_sub_dialog.h>

namespace gps::component {

namespace location_ids {
inline constexpr int32_t kPrompt = 231, kLabel1 = 205, kCoord1 = 232, kLabel2 = 206, kCoord2 = 233, kDone = 229,
                         kCancel = 230;
}  // namespace location_ids

class CStartLocationDialog final : public CSettingsSubDialog {
 public:
  explicit CStartLocationDialog(CGpsControl& control);
  void SetState(ControlState&) override { Refresh(); }
  void GetState(ControlState&) override {}
  bool Done() override;
  // Labels and edits from the working coordinates.
  void Refresh();
  // Shows a clicked map point in the edits; the record is not changed.
  void SetFromMap(uint32_t packed_y, uint32_t packed_x);

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

 private:
  void OnInit() override;
  void OnCancel() override;
  void ShowPair(const char* lat, const char* lon);
  // The typed position in decimal degrees, when it parses.
  bool ReadTyped(double* lat, double* lon);
};

}  // namespace gps::component
