// The GPS object and its control run by the host library (hosted_fixture.h) on the virtual clock, for
// tests that work the real panes as a user: the installation offers averaging (the Average tab) and
// starts no automatic log, so that a log recorded is the user's. The tabs are clicked; the selected
// pane's controls are found by id.
#pragma once

#include "hosted_fixture.h"

#include <gps/component/registry_store.h>

#include <plat/testing/virtual_clock.h>
#include <plat/testing/win.h>

#include <string>

namespace gps::component::testing {

// The virtual clock comes first: the object starts its worker when it is made.
struct VirtualClockFirst {
  plat::testing::VirtualClock clock;
};

class HostedPanes : public VirtualClockFirst, public HostedGps {
 protected:
  void SetUp() override {
    HostedGps::SetUp();
    const std::string key = host::HostConfig{}.registry_root + "\\" + kGpsIndependentProgId;
    RegWriteDword(key.c_str(), "AppDefaults", "AveragingSupport", 1);
    RegWriteDword(key.c_str(), "SavedSettings", "AutoLogging", 0);
  }
  // Starts the host and checks that the installation's settings reached the object.
  void StartHostWithAveraging() {
    StartHost();
    ASSERT_EQ(gps->State().AveragingSupport, 1);
    ASSERT_EQ(gps->State().AutoLogging, 0);
  }
  void ClickTab(int32_t tab) {
    plat::testing::click(GetDlgItem(control->m_hWnd, tab));
    plat::testing::pump();
  }
  HWND pane() { return control->SelectedPaneWindow(); }
  HWND item(int id) { return pane() ? GetDlgItem(pane(), id) : HWND{}; }
};

}  // namespace gps::component::testing
