// The host's notification sinks: setting and option changes to the control, the manual map move,
// suspend and resume, and the map context menu.
#include "bound_fixture.h"

#include <host/events/host_events.h>

namespace gps::component::testing {
namespace {

// Exercises the sinks through which a host reports changes, and checks the coded messages the
// component then sends to its control and how its auto-pan state moves. The first fixture
// connects, attaches a recording control and lets the tests call the sink methods directly; the
// later one fires changes through a host events object, which covers advising and unadvising too.
// In both, the control gets its close event before the test releases it. Auto-pan has three states
// to keep apart: on, suspended and off.
class NotificationSinks : public BoundSystem {
 protected:
  void SetUp() override {
    BoundSystem::SetUp();
    Connect();
    control = NewRecordingControl();
    gps->AttachControl(0, 3, AsUnknown(control));
    // Drops whatever attaching sent, so that a test sees only what its own calls cause.
    control->Clear();
  }
  void TearDown() override {
    // The close event goes out while the test still holds its reference, so the control is alive
    // when the component handles it.
    gps->ControlEvent(0, kControlEventClose);
    control->Release();
    BoundSystem::TearDown();
  }
  plat::ComObject<RecordingControl>* control = nullptr;
};

TEST_F(NotificationSinks, SettingChangesGoToTheControl) {
  // The value counts as well as the id: 10030 sends code 3 for 0 and 3 but nothing for 7, and
  // 10050 sends code 4 for 55 but nothing for 56.
  const struct {
    LONG id;
    LONG value;
    LONG code;  // 0: nothing sent
  } cases[] = {
      {10030, 0, 3}, {10030, 3, 3}, {10030, 7, 0}, {10040, 10041, 7}, {10040, 10042, 7}, {10050, 55, 4},
      {10050, 56, 0}, {10060, 1, 5},  {10060, 4, 0},  {10099, 1, 0},
  };
  for (const auto& c : cases) {
    control->Clear();
    // S_OK comes back for ignored changes too, so only the recorded codes tell whether something
    // was sent.
    EXPECT_EQ(gps->OnSettingChanged(0, c.id, 0, c.value), S_OK);
    if (c.code == 0) {
      EXPECT_TRUE(control->Codes().empty()) << c.id << " " << c.value;
      continue;
    }
    ASSERT_EQ(control->Codes(), (std::vector<LONG>{c.code})) << c.id;
    EXPECT_EQ(control->messages[0].param1.vt, VT_I4);
    // Reading the 64-bit llVal of a VT_I4 value also requires the upper half to be zero.
    EXPECT_EQ(control->messages[0].param1.llVal, c.value);
  }
  // Read after the loop: the last 10040 row set 10042, and the later rows for other settings must
  // leave the bearing at 1.
  SHORT bearing = -1;
  gps->GetBearing(&bearing);
  EXPECT_EQ(bearing, 1) << "10042 is magnetic";
}

// Option change 10070 clears the option text and takes the text given: control code 6 carries it (null
// without one); another option code does nothing.
TEST_F(NotificationSinks, OptionTextChange) {
  const struct {
    LONG code;
    const char* text;  // nullptr: none given
    bool sent;
    const char* carried;
  } cases[] = {
      {10070, "Fuel stops", true, "Fuel stops"}, {10070, nullptr, true, ""}, {10070, "", true, ""},
      {10071, "x", false, ""},
  };
  for (const auto& c : cases) {
    control->Clear();
    // Built even when there is no text, because the string has to live through the call; the row
    // without text passes nullptr instead.
    Bstr text(c.text ? c.text : "");
    EXPECT_EQ(gps->OnOptionChanged(0, c.code, c.text ? text.get() : nullptr), S_OK);
    if (!c.sent) {
      EXPECT_TRUE(control->Codes().empty()) << c.code;
      continue;
    }
    ASSERT_EQ(control->Codes(), (std::vector<LONG>{6}));
    EXPECT_EQ(control->messages[0].param1.vt, VT_BSTR);
    EXPECT_EQ(plat::bstr_to_cp1252(control->messages[0].param1.bstrVal), c.carried) << (c.text ? c.text : "(null)");
    // Null and empty text both convert to "", so the comparison above cannot tell them apart; this
    // one can.
    if (!c.text) EXPECT_EQ(control->messages[0].param1.bstrVal, nullptr);
  }
}

TEST_F(NotificationSinks, ManualMapMove) {
  // The component's own pan changes nothing, not even the control.
  gps->SetDisplayPosition(1, 1);
  gps->ViewChanged(gpsCookie, 1, 2);
  EXPECT_TRUE(gps->AutoPanOn());
  // SetDisplayPosition may have left codes of its own, so an empty log is not required, only that
  // 15 is not the last code.
  EXPECT_TRUE(control->Codes().empty() || control->Codes().back() != 15);
  // Another source, nothing tracked: auto-pan off (delay 5 > 0), code 15 with (y, x).
  control->Clear();
  gps->ViewChanged(-1, 11, 22);
  EXPECT_FALSE(gps->AutoPanOn());
  ASSERT_EQ(control->Codes(), (std::vector<LONG>{15}));
  EXPECT_EQ(control->messages[0].param1.llVal, 11);
  EXPECT_EQ(control->messages[0].param2.llVal, 22);
}

TEST_F(NotificationSinks, ManualMapMoveWhileTrackingSuspendsOrSwitchesOff) {
  LONG ok = 0;
  Bstr name("GPS 1");
  // Starts tracking, the condition under which AutoDisableGPSPanning decides what a manual move
  // does: 0 suspends auto-pan, 1 switches it off.
  gps->Initialize(1, name, -1, -1, &ok);
  for (int32_t disable : {0, 1}) {
    gps->State().AutoDisableGPSPanning = disable;
    gps->SetDisplayPosition(1, 1);
    gps->ViewChanged(-1, 0, 0);
    EXPECT_FALSE(gps->AutoPanOn());
    EXPECT_EQ(gps->AutoPanSuspended(), disable == 0) << disable;
    // IsAutoPanOn counts a suspended auto-pan as on, while AutoPanOn does not. With 0 they answer
    // true and false; with 1 both answer false.
    VARIANT_BOOL on = 0;
    gps->IsAutoPanOn(&on);
    EXPECT_EQ(on, disable == 0 ? VARIANT_TRUE : VARIANT_FALSE);
    // StopEx resumes a suspended auto-pan.
    if (disable == 0) {
      gps->StopEx(1);
      EXPECT_TRUE(gps->AutoPanOn());
      EXPECT_FALSE(gps->AutoPanSuspended());
      // StopEx ended the tracking, so it is started again for the pass with 1.
      gps->Initialize(1, name, -1, -1, &ok);
    }
  }
}

TEST_F(NotificationSinks, SuspendThenResumeLeavesAutoPanSuspended) {
  gps->AutoPanButtonDown(1);
  gps->Suspend();
  EXPECT_FALSE(gps->AutoPanOn());
  // Resume does not switch auto-pan back on; it stays suspended. The cast selects the Resume of
  // the suspend sink interface.
  static_cast<IQuorvelFramework_SuspendSink&>(*gps).Resume();
  EXPECT_FALSE(gps->AutoPanOn());
  EXPECT_TRUE(gps->AutoPanSuspended());
  // Off before: stays off.
  gps->AutoPanButtonDown(0);
  gps->Suspend();
  static_cast<IQuorvelFramework_SuspendSink&>(*gps).Resume();
  EXPECT_FALSE(gps->AutoPanSuspended());
}

TEST_F(NotificationSinks, ContextMenu) {
  Owned<FakeMenuContext> context;
  IUnknown* ctx = static_cast<IQuorvelFramework_MenuContext*>(context.p);
  // With 0 as the first argument a missing context is accepted. With 1 a context is required, and
  // the pane it names decides.
  EXPECT_EQ(gps->AddItems(0, nullptr, 0), S_OK);
  EXPECT_EQ(gps->AddItems(1, nullptr, 0), E_FAIL);
  EXPECT_EQ(gps->AddItems(1, ctx, 0), S_OK);
  context->pane = "primary";
  EXPECT_EQ(gps->AddItems(1, ctx, 0), S_OK) << "compared without case";
  context->pane = "Secondary";
  EXPECT_EQ(gps->AddItems(1, ctx, 0), E_FAIL);
  // Another component's cookie is answered with S_OK but runs nothing, so the position display
  // stays off.
  EXPECT_EQ(gps->RunItem(1, ctx, peerCookie, 1), S_OK);
  EXPECT_FALSE(gps->DisplayPosition());
  // Item 1 switches the display on together with auto-pan and item 2 switches the display off; the
  // control gets the new state as a boolean, under code 18 for item 1. There is no item 3, so it
  // fails.
  ASSERT_EQ(gps->RunItem(1, ctx, gpsCookie, 1), S_OK);
  EXPECT_TRUE(gps->DisplayPosition());
  EXPECT_TRUE(gps->AutoPanOn());
  EXPECT_EQ(control->Codes().back(), 18);
  EXPECT_EQ(control->messages.back().param1.boolVal, VARIANT_TRUE);
  ASSERT_EQ(gps->RunItem(1, ctx, gpsCookie, 2), S_OK);
  EXPECT_FALSE(gps->DisplayPosition());
  EXPECT_EQ(control->messages.back().param1.boolVal, VARIANT_FALSE);
  EXPECT_EQ(gps->RunItem(1, ctx, gpsCookie, 3), E_FAIL);
}

}  // namespace
}  // namespace gps::component::testing

namespace gps::component::testing {
namespace {

// Through the host's events component, as a running host fires them: Connect advises the setting,
// option, GPS host and command-menu sinks on it (it offers no map-move point); its setting and option
// changes reach the control; Disconnect unadvises every one.
class HostEventsComponent : public BoundSystem {
 protected:
  void SetUp() override {
    BoundSystem::SetUp();
    ASSERT_EQ(plat::CreateObject(&events), S_OK);
    // Has to be among the host's components before Connect looks for connection points, which is
    // why the test calls Connect itself.
    host->Add(static_cast<IConnectionPointContainer*>(events));
  }
  void TearDown() override {
    // A test stopped by a failed ASSERT may still be connected. Disconnect must then run while the
    // events object exists, since that is where the sinks are unadvised.
    if (gps->Framework()) gps->Disconnect();
    // The host's entries go before the test's own reference to the events object, so none of them
    // is left pointing at it.
    host->entries.clear();
    events->Release();
    BoundSystem::TearDown();
  }
  plat::ComObject<host::HostEvents>* events = nullptr;
};

TEST_F(HostEventsComponent, SettingAndOptionChangesReachTheControl) {
  Connect();
  for (const IID* iid : {&IID_IQuorvelFramework_SettingChangeSink, &IID_IQuorvelFramework_OptionChangeSink,
                         &IID_IQuorvelFramework_GpsHostSink, &IID_IQuorvelFramework_CommandMenuSink}) {
    EXPECT_EQ(events->sink_count(*iid), 1u);
  }
  auto* control = NewRecordingControl();
  gps->AttachControl(0, 3, AsUnknown(control));
  control->Clear();
  events->fire_setting_change(10030, 3);
  events->fire_option_change(10070, "Fuel stops");
  // The codes come in firing order: setting 10030 gives 3, then option 10070 gives 6.
  ASSERT_EQ(control->Codes(), (std::vector<LONG>{3, 6}));
  EXPECT_EQ(control->messages[0].param1.llVal, 3);
  EXPECT_EQ(plat::bstr_to_cp1252(control->messages[1].param1.bstrVal), "Fuel stops");
  gps->ControlEvent(0, kControlEventClose);
  control->Release();
  // Done here and not left to TearDown, so that the sink counts can be read while the events
  // object is still alive.
  gps->Disconnect();
  for (const IID* iid : {&IID_IQuorvelFramework_SettingChangeSink, &IID_IQuorvelFramework_OptionChangeSink,
                         &IID_IQuorvelFramework_GpsHostSink, &IID_IQuorvelFramework_CommandMenuSink}) {
    EXPECT_EQ(events->sink_count(*iid), 0u);
  }
}

}  // namespace
}  // namespace gps::component::testing
