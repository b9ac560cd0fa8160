// The GPS control's test fixture: the window layer's WindowTest, the host's framework object (appearance
// values, recorded MoveFocus calls), a top window, the scripted fake component and the control made with
// the recording panes and a recorder of its interface calls, hosted as the host hosts a windowed control
// (its window in the top window, then Connect and SetState with the test's record).
#pragma once

#include "fake_component.h"
#include "recording_panes.h"

#include <host/framework.h>
#include <plat/com/bstr.h>
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gps::component::testing {

class GpsControlTest : public plat::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    plat::CreateObject(&framework_);
    top_ = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 900, 400, HWND{}, HMENU{}, HINSTANCE{},
                           nullptr);
    make_objects();
  }
  void TearDown() override {
    drop_objects();
    plat::win::ResetThreadState();
    if (framework_) framework_->Release();
    WindowTest::TearDown();
  }
  void make_objects() {
    panes_.log.clear();
    calls_.clear();
    fake_ = NewFakeGpsComponent();
    const GpsControlSeam previous =
        SetGpsControlSeam({RecordingPaneFactory(&panes_), [this](const std::string& call) { calls_.push_back(call); }});
    plat::CreateObject(&control_);
    SetGpsControlSeam(previous);
  }
  void drop_objects() {
    if (control_) {
      control_->GPS_Control_Disconnect();
      control_->DestroyControlWindow();
      control_->Release();
      control_ = nullptr;
    }
    if (fake_) {
      EXPECT_EQ(fake_->references(), 1u) << "every reference to the component is balanced";
      fake_->Release();
    }
    fake_ = nullptr;
  }
  void remake() {
    drop_objects();
    make_objects();
  }
  // The window in the top window; then, with `hand_over`, Connect and SetState with the record.
  HWND host_control(bool hand_over = true, int32_t tab = kTabSettings) {
    HWND h{};
    RECT r{10, 10, 10 + 645, 10 + 96};
    EXPECT_EQ(control_->CreateControlWindow(top_, &r, &h), S_OK);
    plat::testing::pump();
    if (hand_over) {
      EXPECT_EQ(control_->GPS_Control_Connect(fake_->unknown(), framework(), 2, 1), S_OK);
      state_.SelectedSubtab = tab;
      state_.AveragingSupport = 1;
      EXPECT_EQ(control_->GPS_Control_SetState(&state_), S_OK);
    }
    plat::testing::pump();
    panes_.log.clear();
    fake_->calls.clear();
    return h;
  }
  IUnknown* framework() { return framework_->GetControllingUnknown(); }
  HWND item(int id) { return GetDlgItem(control_->m_hWnd, id); }
  HWND pane_window(int tab) {
    GpsPane* pane = control_->PaneOfTab(tab);
    return pane && pane->Window() && IsWindow(pane->Window()) ? pane->Window() : HWND{};
  }
  RECT child_rect(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(HWND{}, parent, p, 2);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  }
  std::vector<std::string> focus_calls() {
    std::vector<std::string> out;
    for (const host::CallRecord& r : framework_->record())
      if (r.call.rfind("MoveFocus", 0) == 0) out.push_back(r.call);
    return out;
  }
  // The ids of the latched tab buttons.
  std::vector<int> latched() {
    std::vector<int> out;
    for (int id : {kTabSettings, kTabStatus, kTabGpsLog, kTabAverage})
      if (control_->OwnerDrawRow(id)->state & 1) out.push_back(id);
    return out;
  }
  HRESULT message(LONG code, VARIANT p1 = {}, VARIANT p2 = {}) {
    return control_->GPS_Control_Message(code, p1, p2, nullptr);
  }

  plat::ComObject<host::Framework>* framework_ = nullptr;
  plat::ComObject<FakeGpsComponent>* fake_ = nullptr;
  plat::ComObject<CGpsControl>* control_ = nullptr;
  PaneScript panes_;
  std::vector<std::string> calls_;
  ControlState state_{};
  HWND top_{};
};

inline VARIANT I4(int32_t v) {
  VARIANT x;
  VariantInit(&x);
  plat::SetVariantI4(x, v);
  return x;
}
inline VARIANT Bool(VARIANT_BOOL b) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_BOOL;
  x.boolVal = b;
  return x;
}
inline VARIANT Empty() {
  VARIANT x;
  VariantInit(&x);
  return x;
}

}  // namespace gps::component::testing
