// DeviceDialog: the Settings pane's device and port sub-dialog (dialog 215): the receiver make from the
// component's device list, the COM port from the ports present (plat::EnumerateComPorts), and the
// serial settings text. Done validates and confirms into the held fields; Cancel and the control's code
// 12 restore the held fields.
//
// Decisions:
//  - GetState (the control's, and this window's WM_DESTROY) keeps SelectedDevice and SelectedPort when
//    their list has nothing selected, so a saved make missing from the device list or a port not plugged
//    in now survives an open and close.
//  - The settings edit takes at most 49 characters (what the record keeps); SetState fills it from the
//    device-list entry whenever DeviceSettings is empty and the entry exists.
//  - A change of either list replaces the settings text with the make's default.
#pragma once

#include <gps/component/panes/settings_sub_dialog.h>

namespace gps::component {

namespace device_ids {
inline constexpr int32_t kDeviceLabel = 204, kMake = 224, kPortLabel = 225, kPort = 226, kSettingsLabel = 227,
                         kSettings = 228, kDone = 229, kCancel = 230;
}  // namespace device_ids

inline constexpr char kInvalidSettingsMessage[] =
    "You must specify a valid settings string (e.g. 4800,8,N,1)\nSuggestion: select the correct GPS device and use "
    "the default settings.";

class DeviceDialog final : public CSettingsSubDialog {
 public:
  explicit DeviceDialog(CGpsControl& control);
  void SetState(ControlState& state) override;
  void GetState(ControlState& state) override;
  bool Done() override;
  void RestoreHeld() override;

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  bool KeepDefaultEditColors(HWND child) override;

 private:
  void OnInit() override;
  void OnCancel() override;
  bool OnCommand(int32_t id, int32_t code) override;
  void FillLists();
  void ShowDefaultSettings();
  // The item data of the selection of a list; nothing when none is selected.
  bool SelectedData(int32_t list, int32_t* value);
};

}  // namespace gps::component
