// The start-location sub-dialog: labels by format, map points, Done and Cancel against the held
// coordinates, and the record's fields keeping decimal degrees whatever is typed.
#include "settings_pane_fixture.h"

#include <gps/component/panes/start_location_dialog.h>

namespace gps::component::testing {
namespace {

using namespace settings_ids;
namespace ld = location_ids;
using plat::testing::pump;
using plat::testing::ScriptedResponders;

// Tests work through the real control: open_dialog hosts it and clicks the location button, type
// and click_field act on the child windows, and results are read from state_. LocationCoord1 and 2
// are the record, HoldLocationCoord1 and 2 the held values that Done replaces and Cancel goes back
// to.
class StartLocationDialogTest : public SettingsPaneTest {
 protected:
  void SetUp() override {
    SettingsPaneTest::SetUp();
    CopyText(state_.LocationCoord1, sizeof state_.LocationCoord1, "42.358333");
    CopyText(state_.LocationCoord2, sizeof state_.LocationCoord2, "-71.060000");
  }
  void open_dialog(int32_t format = 0) {
    host();
    // Code 5 carries the coordinate format and is sent before the click, so the dialog opens with
    // its labels already in that format.
    control_->GPS_Control_Message(5, I4(format), {}, nullptr);
    click_id(kLocationButton);
    // A failed ASSERT here returns from open_dialog, not from the test that called it.
    ASSERT_TRUE(dialog().open());
  }
  CStartLocationDialog& dialog() { return static_cast<CStartLocationDialog&>(*pane().SubDialog(kLocationButton)); }
  HWND field(int id) { return GetDlgItem(dialog().m_hWnd, id); }
  std::string field_text(int id) {
    char buffer[512] = "";
    GetWindowTextA(field(id), buffer, sizeof buffer);
    return buffer;
  }
  void type(const char* c1, const char* c2) {
    SetWindowTextA(field(ld::kCoord1), c1);
    SetWindowTextA(field(ld::kCoord2), c2);
  }
  void click_field(int id) {
    plat::testing::click(field(id));
    pump();
  }
};

TEST_F(StartLocationDialogTest, LabelsFollowTheFormat) {
  const struct {
    int32_t format;
    const char* label1;
    const char* label2;
  } cases[] = {{0, "Latitude:", "Longitude:"}, {5, "Zone/Easting:", "Northing:"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    open_dialog(c.format);
    EXPECT_EQ(field_text(ld::kLabel1), c.label1);
    EXPECT_EQ(field_text(ld::kLabel2), c.label2);
    click_field(ld::kCancel);
    // open_dialog hosts the control again on each pass, so the previous window has to go first.
    control_->DestroyControlWindow();
  }
}

TEST_F(StartLocationDialogTest, AMapClickShowsThePointOnlyWhileOpen) {
  open_dialog();
  // The extreme value INT32_MIN in both arguments has to appear as 0.000000 in both fields.
  control_->GPS_Control_Message(15, I4(static_cast<int32_t>(0x80000000u)), I4(static_cast<int32_t>(0x80000000u)),
                                nullptr);
  EXPECT_EQ(field_text(ld::kCoord1), "0.000000");
  EXPECT_EQ(field_text(ld::kCoord2), "0.000000");
  EXPECT_STREQ(state_.LocationCoord1, "42.358333") << "the record waits for Done or the close";
  click_field(ld::kCancel);
  control_->GPS_Control_Message(15, I4(0), I4(0), nullptr);  // closed: nothing
  // This also shows that the zero point displayed before Cancel was not stored by the close.
  EXPECT_STREQ(state_.LocationCoord1, "42.358333");
}

TEST_F(StartLocationDialogTest, DoneStoresDecimalDegreesOfTheTypedFormat) {
  open_dialog(1);
  // Minutes are divided by 60 and W makes the value negative: 42 + 21.5/60 = 42.358333 and -(71 +
  // 3.6/60) = -71.060000. The space after \xB0 ends the hex escape; digits directly behind it
  // would be read as part of it.
  type("42\xB0 21.500' N", "71\xB0 03.600' W");
  click_field(ld::kDone);
  EXPECT_FALSE(dialog().open());
  EXPECT_STREQ(state_.LocationCoord1, "42.358333");
  EXPECT_STREQ(state_.LocationCoord2, "-71.060000");
  EXPECT_STREQ(state_.HoldLocationCoord1, "42.358333");
  EXPECT_STREQ(state_.HoldLocationCoord2, "-71.060000");
}

TEST_F(StartLocationDialogTest, CancelAfterTwoDonesRestoresTheSecond) {
  open_dialog();
  type("10.5", "20.5");
  click_field(ld::kDone);
  // Reopened through the button alone, because open_dialog would host the control a second time.
  click_id(kLocationButton);
  type("11.5", "21.5");
  click_field(ld::kDone);
  click_id(kLocationButton);
  type("12.5", "22.5");
  click_field(ld::kCancel);  // and the close that follows stores what Cancel restored
  // 11.5 is the latest Done; 10.5 would mean the hold was taken once only, 12.5 that Cancel kept
  // the typed text.
  EXPECT_STREQ(state_.LocationCoord1, "11.500000");
  EXPECT_STREQ(state_.HoldLocationCoord1, "11.500000");
  EXPECT_STREQ(state_.HoldLocationCoord2, "21.500000");
}

TEST_F(StartLocationDialogTest, ACloseKeepsTheTypedPositionOnlyWhenItParses) {
  const struct {
    std::string c1, c2, stored1;
  } cases[] = {
      {"33.25", "-100.5", "33.250000"},
      {"abc", "-100.5", "42.358333"},
      {std::string(200, '7'), std::string(200, '8'), "42.358333"},  // a long paste stays within the fields
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c1.substr(0, 10));
    // The first row leaves 33.250000 in the record, so it is reset for the rows that expect the
    // old position to survive.
    CopyText(state_.LocationCoord1, sizeof state_.LocationCoord1, "42.358333");
    open_dialog();
    type(c.c1.c_str(), c.c2.c_str());
    control_->SelectTab(kTabGpsLog);  // closes the pane with the dialog
    EXPECT_STREQ(state_.LocationCoord1, c.stored1.c_str());
    EXPECT_STREQ(state_.HoldLocationCoord1, "42.358333") << "the held value is not touched";
    control_->DestroyControlWindow();
  }
}

TEST_F(StartLocationDialogTest, DoneRefusesTextThatDoesNotParse) {
  open_dialog();
  type("abc", "-71.06");
  ScriptedResponders responders;
  // The answer is scripted before the click, since the message box is modal and would otherwise
  // wait for a user.
  responders.answer_message_box(IDOK);
  click_field(ld::kDone);
  // ASSERT rather than EXPECT, because the next lines index the first box.
  ASSERT_EQ(responders.boxes_shown().size(), 1u);
  EXPECT_EQ(responders.boxes_shown()[0].text, "Invalid coordinates");
  EXPECT_EQ(responders.boxes_shown()[0].caption, "Quorvel GPS Error");
  EXPECT_EQ(responders.boxes_shown()[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_TRUE(dialog().open());
  EXPECT_STREQ(state_.HoldLocationCoord1, "42.358333");
}

}  // namespace
}  // namespace gps::component::testing
