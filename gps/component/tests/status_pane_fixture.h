// The Status pane's test fixture: the control with its real panes over the scripted fake component, the
// Status tab shown through the component's code 10.
#pragma once

#include "settings_pane_fixture.h"

#include <gps/component/panes/status_pane.h>

namespace gps::component::testing {

class StatusPaneTest : public SettingsPaneTest {
 protected:
  // Hosts the control and shows the Status tab (code 10 with 1: the status view).
  void show_status() {
    host();
    VARIANT empty{};
    control_->GPS_Control_Message(10, I4(1), empty, nullptr);
    plat::testing::pump();
  }
  CGpsStatusPane& status() { return static_cast<CGpsStatusPane&>(*control_->status_pane()); }
  HWND status_window() {
    HWND w = status().m_hWnd;
    return w && IsWindow(w) ? w : HWND{};
  }
  HWND status_item(int id) { return GetDlgItem(status_window(), id); }
  std::string status_text(int id) {
    char buffer[256] = "";
    GetWindowTextA(status_item(id), buffer, sizeof buffer);
    return buffer;
  }
  HWND satellite_window() {
    HWND w = status().satellite_pane().m_hWnd;
    return w && IsWindow(w) ? w : HWND{};
  }
  HWND satellite_item(int id) { return GetDlgItem(satellite_window(), id); }
  // The list box's lines.
  static std::vector<std::string> lines(HWND list) {
    std::vector<std::string> out;
    const auto n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[256] = "";
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      out.emplace_back(buffer);
    }
    return out;
  }
  // One refresh period of the Status pane.
  void tick(uint32_t ms = kStatusRefreshMs) {
    clock_.advance(ms);
    plat::testing::pump();
  }
  // Speed whole, speed tenths, heading whole, heading tenths.
  std::array<int32_t, 4> digit_values() {
    return {status().digits(0).value(), status().digits(1).value(), status().digits(2).value(),
            status().digits(3).value()};
  }
  void click_status(int id) {
    plat::testing::click(status_item(id));
    plat::testing::pump();
  }
  void send(LONG code, int32_t value) {
    VARIANT empty{};
    control_->GPS_Control_Message(code, I4(value), empty, nullptr);
    plat::testing::pump();
  }
};

}  // namespace gps::component::testing
