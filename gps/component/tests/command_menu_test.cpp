// The host command menu and the keyboard commands.
#include "bound_fixture.h"

#include <gps/component/registry_store.h>

namespace gps::component::testing {
namespace {

using CommandMenu = BoundSystem;

// The list is compared whole, so the order of the calls counts as well as their text: position 7
// is added before position 6, and the menu itself comes ahead of its commands.
TEST_F(CommandMenu, RegistersTheMenuAndEightCommandsInOrder) {
  Connect();
  // Drops the calls recorded while connecting, so that the exact comparison below sees only those
  // of AddCommands.
  host->Take();
  ASSERT_EQ(gps->AddCommands(), S_OK);
  const std::vector<std::string> expected = {
      "BeginCommands(2)",
      "AddMenu(GPS,Voice commands to operate GPS.,0)",
      "AddCommand(0,Start GPS.,Ctrl+G,GPS,Starts GPS tracking.)",
      "AddCommand(1,Stop GPS.,Ctrl+G,GPS,Stops GPS tracking.)",
      "AddCommand(2,GPS Status.,,GPS,Displays the GPS Status dialog box.)",
      "AddCommand(3,Monitor GPS.,,GPS,Displays the GPS Monitor dialog box.)",
      "AddCommand(4,Center on GPS.,Ctrl+W,GPS,Recenters the map on the current GPS location.)",
      "AddCommand(5,Stop Centering on GPS.,Ctrl+W,GPS,Stops the map from recentering on your current GPS location.)",
      "AddCommand(7,Stop Center on GPS.,Ctrl+W,GPS,Stops the map from recentering on your current GPS location.)",
      "AddCommand(6,Clear GPS.,,GPS,Clears the GPS \"bread-crumb\" trail from the map.)",
      "EndCommands(2)",
  };
  EXPECT_EQ(host->Take(), expected);
  // Ids are looked up by position, not by order of adding, so 6 and 7 must still map to their own
  // ids. None may be 0, the id that RunCommand ignores.
  for (int p = 0; p < 8; ++p) {
    EXPECT_NE(gps->CommandId(p), 0);
    EXPECT_EQ(gps->CommandId(p), host->CommandIdAt(p));
  }
}

TEST_F(CommandMenu, VoiceIndexFromAppDefaults) {
  // Written before Connect, so the value is in place whichever later step reads it. It arrives as
  // the last argument of AddMenu, which is 0 in the test above.
  RegWriteDword(kSettingsKey, "AppDefaults", "VoiceCommandMenuIndex", 4);
  Connect();
  host->Take();
  gps->AddCommands();
  EXPECT_EQ(host->Take()[1], "AddMenu(GPS,Voice commands to operate GPS.,4)");
}

TEST_F(CommandMenu, StatesFollowReceiverPlaybackAndAutoPan) {
  Connect();
  gps->AddCommands();
  // Looks the state up afresh at each call, so the same lambda serves after every change; -1 is
  // enabled and 0 disabled.
  auto state = [&](int p) { return host->commandStates[gps->CommandId(p)]; };
  // No receiver, no playback: start enabled, the rest (but Clear) disabled.
  EXPECT_EQ(state(0), -1);
  for (int p : {1, 2, 3, 4, 5, 7}) EXPECT_EQ(state(p), 0) << p;
  EXPECT_EQ(host->commandStates.count(gps->CommandId(6)), 0u) << "Clear is never set";
  LONG ok = 0;
  Bstr name("GPS 1");
  gps->Initialize(1, name, -1, -1, &ok);
  gps->AutoPanButtonDown(0);
  EXPECT_EQ(state(0), 0);
  for (int p : {1, 2, 3, 4}) EXPECT_EQ(state(p), -1) << p;
  EXPECT_EQ(state(5), 0);
  EXPECT_EQ(state(7), 0);
  // Switching auto-pan on swaps the pair: Center (4) goes from -1 to 0, while both stop commands
  // (5 and 7) go from 0 to -1.
  gps->AutoPanButtonDown(1);
  EXPECT_EQ(state(4), 0);
  EXPECT_EQ(state(5), -1);
  EXPECT_EQ(state(7), -1);
  // Auto-pan was last switched on, yet 5 and 7 must go back to 0: without a receiver the pan state
  // no longer enables them.
  gps->StopEx(1);
  EXPECT_EQ(state(0), -1);
  for (int p : {1, 2, 3, 4, 5, 7}) EXPECT_EQ(state(p), 0) << p;
}

TEST_F(CommandMenu, RunCommand) {
  Connect();
  auto* control = NewRecordingControl();
  gps->AttachControl(0, 3, AsUnknown(control));
  // Before AddCommands, another cookie, id 0: nothing.
  EXPECT_EQ(gps->RunCommand(gpsCookie, 5, 0, 0), S_OK);
  gps->AddCommands();
  host->Take();
  control->Clear();
  // A valid id under another component's cookie, then the right cookie with id 0: each fails on
  // one condition alone.
  EXPECT_EQ(gps->RunCommand(peerCookie, gps->CommandId(4), 0, 0), S_OK);
  EXPECT_EQ(gps->RunCommand(gpsCookie, 0, 0, 0), S_OK);
  EXPECT_FALSE(gps->AutoPanOn());
  EXPECT_TRUE(control->Codes().empty());
  // Center on / stop centring.
  gps->RunCommand(gpsCookie, gps->CommandId(4), 0, 0);
  EXPECT_TRUE(gps->AutoPanOn());
  gps->RunCommand(gpsCookie, gps->CommandId(7), 0, 0);
  EXPECT_FALSE(gps->AutoPanOn());
  // Status and Monitor: the tab and code 10 only.
  for (int p : {2, 3}) {
    // Both recorders are emptied on each pass, so the exact comparisons see a single command.
    host->Take();
    control->Clear();
    gps->RunCommand(gpsCookie, gps->CommandId(p), 0, 0);
    EXPECT_EQ(host->Take(), (std::vector<std::string>{"BringPageUp(3)"}));
    ASSERT_EQ(control->Codes(), (std::vector<LONG>{10}));
    // The parameter tells the two apart: 1 for Status (position 2), 2 for Monitor (position 3).
    EXPECT_EQ(control->messages[0].param1.llVal, p == 3 ? 2 : 1);
    // Starts at 1, so the 0 expected below must have been written by the call; it shows that
    // neither command set up receiver 1.
    LONG valid = 1;
    gps->IsValidId(1, &valid);
    EXPECT_EQ(valid, 0);
  }
  gps->ControlEvent(0, kControlEventClose);
  control->Release();
}

TEST_F(CommandMenu, KeyboardCommands) {
  ConnectAndStart();
  EXPECT_EQ(host->keys.size(), 2u);
  Sink().Idle();
  EXPECT_EQ(host->keys.size(), 2u) << "one registration per key";
  // Ctrl+W without tracking: handled, nothing switched.
  LONG handled = 0;
  ASSERT_EQ(host->Press(0x57, &handled), S_OK);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(gps->AutoPanOn());
  // Ctrl+G on a playing log stops ... here: starts receiver 1 (a serial port that does not exist fails).
  Sink().QueryFlag(nullptr);
  EXPECT_TRUE(host->keys.empty());
  Sink().Idle();
  EXPECT_EQ(host->keys.size(), 2u);
}

}  // namespace
}  // namespace gps::component::testing
