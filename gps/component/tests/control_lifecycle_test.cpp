// The GPS control attached to the real GPS object as the host attaches it: its window first, then the
// object's AttachControl, the save event and the close event; the control made through the construction
// seam with recording panes and a recorder of its interface calls.
#include "bound_fixture.h"
#include "recording_panes.h"

#include <plat/testing/win.h>

namespace gps::component::testing {
namespace {

class ControlLifecycle : public BoundSystem {
 protected:
  void SetUp() override {
    BoundSystem::SetUp();
    top_ = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 900, 400, HWND{}, HMENU{}, HINSTANCE{},
                           nullptr);
    const GpsControlSeam previous =
        SetGpsControlSeam({RecordingPaneFactory(&panes_), [this](const std::string& call) { calls_.push_back(call); }});
    plat::CreateObject(&control_);
    SetGpsControlSeam(previous);
  }
  void TearDown() override {
    if (control_) {
      control_->DestroyControlWindow();
      control_->Release();
    }
    DestroyWindow(top_);
    plat::win::ResetThreadState();
    BoundSystem::TearDown();
  }
  ULONG gps_references() {
    gps.unknown()->AddRef();
    return gps.unknown()->Release();
  }
  IUnknown* control_unknown() { return static_cast<IQuorvel_GPS_Control*>(control_); }

  PaneScript panes_;
  std::vector<std::string> calls_;
  plat::ComObject<CGpsControl>* control_ = nullptr;
  HWND top_{};
};

TEST_F(ControlLifecycle, AttachSaveAndCloseThroughTheRealObject) {
  Connect();
  HWND window{};
  RECT r{10, 10, 10 + 645, 10 + 96};
  ASSERT_EQ(control_->CreateControlWindow(top_, &r, &window), S_OK);
  EXPECT_EQ(control_->selected_tab(), -1) << "no pane before SetState";
  const ULONG before = gps_references();

  ASSERT_EQ(gps->AttachControl(0, 1, control_unknown()), S_OK);
  EXPECT_EQ(calls_, (std::vector<std::string>{"Message(3)", "Message(4)", "Message(5)", "Message(7)", "Message(6)",
                                               "Connect", "SetState", "SetLogsPath"}));
  EXPECT_EQ(control_->state(), &gps->State());
  EXPECT_NE(control_->device_list(), nullptr) << "the object's device list";
  EXPECT_NE(control_->system(), nullptr);
  EXPECT_NE(control_->status(), nullptr);
  EXPECT_NE(control_->logging(), nullptr);
  EXPECT_EQ(control_->selected_tab(), gps->State().SelectedSubtab);
  EXPECT_EQ(control_->bearing_type(), 10041);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kTabStatus))) << "no receiver runs and no log plays";
  EXPECT_GT(gps_references(), before);

  calls_.clear();
  panes_.log.clear();
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(kTabGpsLog, BN_CLICKED),
               static_cast<LPARAM>(GetDlgItem(window, kTabGpsLog).to_u32()));
  ASSERT_EQ(gps->ControlEvent(1, 4), S_OK);
  EXPECT_EQ(calls_, (std::vector<std::string>{"GetState"}));
  EXPECT_EQ(gps->State().SelectedSubtab, kTabGpsLog);

  ASSERT_EQ(gps->ControlEvent(1, 2), S_OK);
  EXPECT_EQ(calls_, (std::vector<std::string>{"GetState", "Disconnect"}));
  EXPECT_EQ(gps_references(), before) << "every reference to the object released";
  EXPECT_EQ(control_->state(), nullptr);
  EXPECT_EQ(control_->device_list(), nullptr);
}

}  // namespace
}  // namespace gps::component::testing
