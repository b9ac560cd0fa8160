// The Device sub-dialog: its lists from the device list and the ports present, the settings text that
// follows the make, validation, Done, Cancel and code 12 against the held fields, and saved values the
// lists cannot show surviving an open and close.
#include "settings_pane_fixture.h"

#include <gps/component/panes/device_dialog.h>

#include <plat/testing/ports.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace gps::component::testing {
namespace {

using namespace settings_ids;
namespace dd = device_ids;
using plat::testing::pump;
using plat::testing::ScriptedResponders;

// Drives the Device sub-dialog through its window fields, with a three-device list written to a
// temporary folder and pseudo-terminals serving as COM ports. The fixture loads the list, maps the
// ports and gives the current and Hold fields the same make, port and settings. A test then opens
// the dialog, acts on the combos, the settings text or the buttons, and compares the windows or
// the state with what it started from. Tests that need other saved values or other ports put them
// in place before open_dialog().
constexpr char kThreeDevices[] =
    "<QuorvelGPSDevices>"
    "<Device><Name>Vandrell 1</Name><Make>0</Make><Settings>4800,8,N,1</Settings></Device>"
    "<Device><Name>Zodiac</Name><Make>1</Make><Settings>9600,8,N,1</Settings></Device>"
    "<Device><Name>Generic NMEA</Name><Make>2</Make><Settings>4800,8,N,1</Settings></Device>"
    "</QuorvelGPSDevices>";

class DeviceDialogTest : public SettingsPaneTest {
 protected:
  void SetUp() override {
    SettingsPaneTest::SetUp();
    // mkdtemp writes the chosen name over the XXXXXX, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/gps_device_dialog_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    const std::string path = folder_ + "/devices.qgd";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadDeviceList reads it.
    std::ofstream(path) << kThreeDevices;
    ASSERT_TRUE(fake_->device_list.LoadDeviceList(path));
    ASSERT_TRUE(com3_.ok() && com5_.ok());
    map_ = std::make_unique<plat::testing::ScopedComMap>(std::map<uint32_t, std::string>{
        {3, com3_.slave_path()}, {5, com5_.slave_path()}, {7, folder_ + "/missing"}});
    state_.SelectedDevice = state_.HoldSelectedDevice = 1;
    state_.SelectedPort = state_.HoldSelectedPort = 5;
    CopyText(state_.DeviceSettings, sizeof state_.DeviceSettings, "9600,8,N,1");
    CopyText(state_.HoldDeviceSettings, sizeof state_.HoldDeviceSettings, "9600,8,N,1");
  }
  // The port map outlives the base teardown, and the list file goes before its folder because
  // rmdir removes only an empty folder. After NoPortsGivesThePortMessage map_ is already null, and
  // resetting it again does nothing.
  void TearDown() override {
    SettingsPaneTest::TearDown();
    map_.reset();
    std::remove((folder_ + "/devices.qgd").c_str());
    rmdir(folder_.c_str());
  }
  void open_dialog() {
    host();
    click_id(kDeviceButton);
    ASSERT_TRUE(dialog().open());
  }
  // The cast is unchecked: it relies on the pane keeping a DeviceDialog under kDeviceButton.
  // Callers run host() first.
  DeviceDialog& dialog() { return static_cast<DeviceDialog&>(*pane().SubDialog(kDeviceButton)); }
  HWND field(int id) { return GetDlgItem(dialog().m_hWnd, id); }
  std::string field_text(int id) {
    char buffer[256] = "";
    GetWindowTextA(field(id), buffer, sizeof buffer);
    return buffer;
  }
  std::vector<std::string> combo_items(int id) {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessageA(field(id), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[128] = "";
      // CB_GETLBTEXT takes no buffer size, so an item must fit in 127 bytes and a terminator.
      SendMessageA(field(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      out.push_back(buffer);
    }
    return out;
  }
  int selection(int id) { return static_cast<int>(SendMessageA(field(id), CB_GETCURSEL, 0, 0)); }
  void click_field(int id) {
    plat::testing::click(field(id));
    pump();
  }

  std::string folder_;
  plat::testing::PtyPair com3_, com5_;
  std::unique_ptr<plat::testing::ScopedComMap> map_;
};

TEST_F(DeviceDialogTest, ListsShowTheDevicesAndThePortsPresent) {
  open_dialog();
  EXPECT_EQ(combo_items(dd::kMake), (std::vector<std::string>{"Vandrell 1", "Zodiac", "Generic NMEA"}));
  EXPECT_EQ(combo_items(dd::kPort), (std::vector<std::string>{"COM3", "COM5"})) << "COM7's path does not exist";
  EXPECT_EQ(selection(dd::kMake), 1);
  // Selections are list positions, not saved values: COM5 is at index 1 of COM3 and COM5.
  EXPECT_EQ(selection(dd::kPort), 1);
  EXPECT_EQ(field_text(dd::kSettings), "9600,8,N,1");
}

TEST_F(DeviceDialogTest, ChoosingAMakeOrAPortShowsTheMakesSettings) {
  open_dialog();
  plat::testing::choose_combo_item(field(dd::kMake), 2);
  pump();
  EXPECT_EQ(field_text(dd::kSettings), "4800,8,N,1");
  // No device in the list has 19200, so the 4800,8,N,1 expected below can come only from make 2's
  // settings being written again.
  SetWindowTextA(field(dd::kSettings), "19200,8,N,1");
  plat::testing::choose_combo_item(field(dd::kPort), 0);
  pump();
  EXPECT_EQ(field_text(dd::kSettings), "4800,8,N,1") << "a port change resets a hand-edited text";
}

TEST_F(DeviceDialogTest, DoneValidatesThenConfirmsIntoTheHeldFields) {
  const struct {
    const char* settings;
    const char* message;  // empty: accepted
  } cases[] = {
      {"4800,8,N,1", ""},
      {" 4800 , 8 , n , 1 ", ""},
      {"4800,8,N,1,comment", ""},
      {"4800,8,N", kInvalidSettingsMessage},
      {"14400,8,N,1", kInvalidSettingsMessage},
      {"4800,8,M,1", kInvalidSettingsMessage},
  };
  host();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    click_id(kDeviceButton);
    ASSERT_TRUE(dialog().open());
    SetWindowTextA(field(dd::kSettings), c.settings);
    ScriptedResponders responders;
    responders.answer_message_box(IDOK);
    click_field(dd::kDone);
    if (*c.message) {
      ASSERT_EQ(responders.boxes_shown().size(), 1u);
      EXPECT_EQ(responders.boxes_shown()[0].text, c.message);
      EXPECT_EQ(responders.boxes_shown()[0].caption, "Quorvel GPS Error");
      EXPECT_TRUE(dialog().open());
      // A refused Done leaves the dialog open, so Cancel closes it before the next case clicks the
      // Device button again.
      click_field(dd::kCancel);
    } else {
      EXPECT_TRUE(responders.boxes_shown().empty());
      EXPECT_FALSE(dialog().open());
      // The accepted text is held as typed: " 4800 , 8 , n , 1 " keeps its blanks and its small n.
      EXPECT_STREQ(state_.HoldDeviceSettings, c.settings);
      EXPECT_EQ(state_.HoldSelectedDevice, 1);
      EXPECT_EQ(state_.HoldSelectedPort, 5);
    }
  }
}

TEST_F(DeviceDialogTest, CancelAndCode12RestoreTheHeldValues) {
  open_dialog();
  plat::testing::choose_combo_item(field(dd::kMake), 2);
  plat::testing::choose_combo_item(field(dd::kPort), 0);
  pump();
  // Both combos have moved off index 1, to 2 and 0, so finding them at 1 again shows that the Hold
  // values were reloaded.
  control_->GPS_Control_Message(12, {}, {}, nullptr);
  EXPECT_EQ(selection(dd::kMake), 1);
  EXPECT_EQ(selection(dd::kPort), 1);
  EXPECT_EQ(field_text(dd::kSettings), "9600,8,N,1");

  plat::testing::choose_combo_item(field(dd::kMake), 0);
  pump();
  click_field(dd::kCancel);
  EXPECT_EQ(state_.SelectedDevice, 1);
  EXPECT_EQ(state_.SelectedPort, 5);
  EXPECT_STREQ(state_.DeviceSettings, "9600,8,N,1");
}

TEST_F(DeviceDialogTest, SavedValuesTheListsCannotShowSurviveAnOpenAndClose) {
  state_.SelectedDevice = state_.HoldSelectedDevice = 9;  // not in the device list
  state_.SelectedPort = state_.HoldSelectedPort = 6;      // not plugged in
  open_dialog();
  // CB_GETCURSEL gives -1 when nothing is selected. Closing must not write that back over the
  // saved 9 and 6.
  EXPECT_EQ(selection(dd::kMake), -1);
  EXPECT_EQ(selection(dd::kPort), -1);
  control_->SelectTab(kTabGpsLog);  // the pane and the sub-dialog close
  EXPECT_EQ(state_.SelectedDevice, 9);
  EXPECT_EQ(state_.SelectedPort, 6);
  EXPECT_EQ(state_.HoldSelectedDevice, 9);
}

TEST_F(DeviceDialogTest, NoPortsGivesThePortMessage) {
  // The fixture's map is destroyed before the empty one is made, so the two scopes do not overlap.
  map_.reset();
  plat::testing::ScopedComMap none;
  open_dialog();
  EXPECT_TRUE(combo_items(dd::kPort).empty());
  ScriptedResponders responders;
  responders.answer_message_box(IDOK);
  click_field(dd::kDone);
  ASSERT_EQ(responders.boxes_shown().size(), 1u);
  EXPECT_EQ(responders.boxes_shown()[0].text, "You must specify a communications port");
}

TEST_F(DeviceDialogTest, TheSettingsTextKeepsWhatTheRecordKeeps) {
  open_dialog();
  SetFocus(field(dd::kSettings));
  // Selects the whole text, so the typing replaces it. Typed input is subject to an edit control's
  // text limit, which SetWindowTextA would bypass. Of 60 characters 49 stay, as many as a 50-byte
  // buffer holds with its terminator.
  SendMessageA(field(dd::kSettings), EM_SETSEL, 0, -1);
  plat::testing::type_text(std::string(60, '9'));
  pump();
  EXPECT_EQ(field_text(dd::kSettings).size(), 49u);
}

}  // namespace
}  // namespace gps::component::testing
