// The Settings pane's test fixture: the GPS control made with its real Settings pane over the scripted
// fake component, hosted in a top window; the framework is a message-box service that shows its boxes
// through the window layer (ScriptedResponders answers them).
#pragma once

#include "fake_component.h"

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/settings_pane.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/testing/win.h>
#include <plat/testing/win_lists.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gps::component::testing {

// The host's message boxes (through the window layer's responders) and its focus service, which records
// each move as "MoveFocus(direction, mode)".
class BoxFramework : public plat::ComObjectRoot, public IQuorvelFramework_MessageBox, public IQuorvelFramework_Focus {
 public:
  // Both interfaces are listed, so a caller holding just the message-box pointer that host()
  // passes on can query the same object for the focus service.
  QV_COM_MAP_BEGIN(BoxFramework)
  QV_COM_ENTRY(IID_IQuorvelFramework_MessageBox, IQuorvelFramework_MessageBox)
  QV_COM_ENTRY(IID_IQuorvelFramework_Focus, IQuorvelFramework_Focus)
  QV_COM_MAP_END()
  HRESULT MoveFocus(SHORT direction, SHORT mode, SHORT, SHORT) override {
    // The last two arguments are dropped, so a test compares direction and mode alone: a call with
    // 0 and -1 is kept as "MoveFocus(0, -1)".
    focus_moves.push_back("MoveFocus(" + std::to_string(direction) + ", " + std::to_string(mode) + ")");
    return S_OK;
  }
  // Moves pile up over the life of the object; a test clears the list just before the key whose
  // move it checks.
  std::vector<std::string> focus_moves;
  HRESULT Show(BSTR text, BSTR title, LONG style, LONG* answer) override {
    // The converted strings are temporaries that live until the call returns, which keeps their
    // c_str() pointers valid while the box is shown.
    const int pressed = MessageBoxA(HWND{}, plat::bstr_to_cp1252(text).c_str(), plat::bstr_to_cp1252(title).c_str(),
                                    static_cast<UINT>(style));
    if (answer) *answer = pressed;
    return S_OK;
  }
};

inline VARIANT I4(int32_t v) {
  VARIANT x;
  VariantInit(&x);
  plat::SetVariantI4(x, v);
  return x;
}

// Zeroing first removes the tail of a longer earlier text, and copying at most size - 1 characters
// keeps the last byte as the terminator, so longer text is cut. The size must be at least 1, since
// 0 would wrap around in the subtraction.
inline void CopyText(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

// The control works on state_ itself, not on a snapshot: tests write fields to set up a case and
// read them back to see what a click changed. Fields that shape the first display are set before
// host(), later ones are followed by a message or a tab change that refreshes the pane.
class SettingsPaneTest : public plat::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    plat::CreateObject(&box_);
    top_ = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 900, 400, HWND{}, HMENU{}, HINSTANCE{},
                           nullptr);
    fake_ = NewFakeGpsComponent();
    plat::CreateObject(&control_);
    state_.StructureSize = sizeof state_;
    state_.AutoPanSupport = 1;
    state_.AutoGPSPanButton = 1;
    state_.AutoRotateSupport = 1;
    state_.AutoSplitMapSupport = 1;
    state_.AutoSplitMapMode = 1;
    state_.AveragingSupport = 1;
    state_.AutoLogging = 1;
    state_.HoldSelectedDevice = 0;
    state_.HoldSelectedPort = 5;
    // With this zone the held noon is sent as 17:00:00 UTC by the start tests, so changing it
    // shifts their expected times.
    state_.HoldZone = 0;
    CopyText(state_.HoldDeviceSettings, sizeof state_.HoldDeviceSettings, "4800,8,N,1");
    CopyText(state_.HoldLocationCoord1, sizeof state_.HoldLocationCoord1, "42.358333");
    CopyText(state_.HoldLocationCoord2, sizeof state_.HoldLocationCoord2, "-71.060000");
    CopyText(state_.HoldDate, sizeof state_.HoldDate, "12/31/99");
    CopyText(state_.HoldTime, sizeof state_.HoldTime, "12:00:00");
  }
  // The control is disconnected, destroyed and released first, because the check on the
  // component's reference count is meaningful only once the control has given its references back.
  // The one left is the fixture's own, and it is counted before Release() can free the object.
  void TearDown() override {
    if (control_) {
      control_->GPS_Control_Disconnect();
      control_->DestroyControlWindow();
      control_->Release();
    }
    plat::win::ResetThreadState();
    if (fake_) {
      EXPECT_EQ(fake_->references(), 1u) << "every reference to the component is balanced";
      fake_->Release();
    }
    if (box_) box_->Release();
    WindowTest::TearDown();
  }
  // The control in the top window, connected, with the record; the Settings tab shown.
  void host() {
    HWND h{};
    RECT r{10, 10, 10 + 645, 10 + 96};
    ASSERT_EQ(control_->CreateControlWindow(top_, &r, &h), S_OK);
    plat::testing::pump();
    // The cast picks one of the two interface bases; a plain conversion to IUnknown would be
    // ambiguous.
    control_->GPS_Control_Connect(fake_->unknown(), static_cast<IQuorvelFramework_MessageBox*>(box_), 2, 1);
    // Chosen before the record is handed over, so that the control comes up on the Settings tab.
    state_.SelectedSubtab = kTabSettings;
    control_->GPS_Control_SetState(&state_);
    plat::testing::pump();
    // Connecting and filling the pane make calls of their own; dropping them lets actions() start
    // with what the test does.
    fake_->calls.clear();
  }
  CGpsSettingsPane& pane() { return static_cast<CGpsSettingsPane&>(*control_->settings_pane()); }
  // Gives a null handle once the pane's window is gone, as after a start has switched to Status.
  HWND pane_window() {
    HWND w = pane().m_hWnd;
    return w && IsWindow(w) ? w : HWND{};
  }
  HWND item(int id) { return GetDlgItem(pane_window(), id); }
  std::string text(int id) {
    char buffer[256] = "";
    GetWindowTextA(item(id), buffer, sizeof buffer);
    return buffer;
  }
  bool enabled(int id) { return IsWindowEnabled(item(id)) != FALSE; }
  bool visible(int id) { return IsWindowVisible(item(id)) != FALSE; }
  // The component calls that act (the queries the buttons' refresh makes left out).
  std::vector<std::string> actions() {
    // rfind with position 0 can match only at the start, so this is a prefix test; the remaining
    // calls keep their order.
    std::vector<std::string> out;
    for (const std::string& c : fake_->calls)
      if (c.rfind("IsValidId", 0) != 0 && c.rfind("IsTracking", 0) != 0 && c.rfind("IsAutoPanOn", 0) != 0)
        out.push_back(c);
    return out;
  }
  void click_id(int id) {
    plat::testing::click(item(id));
    plat::testing::pump();
  }

  plat::ComObject<BoxFramework>* box_ = nullptr;
  plat::ComObject<FakeGpsComponent>* fake_ = nullptr;
  plat::ComObject<CGpsControl>* control_ = nullptr;
  ControlState state_{};
  HWND top_{};
};

}  // namespace gps::component::testing
