// The GPS control's routing of the component's codes and of the Average pane's relay, with recording panes
// and the scripted component.
#include "control_fixture.h"

#include <climits>
#include <cstring>

using namespace gps::component;
using namespace gps::component::testing;
using namespace plat::testing;

namespace {

// Each test hosts a control through the fixture, sends it codes or interface calls, and compares
// the entries in panes_.log with the expected pane calls, in order. The log, the control, the
// scripted component and the state_ record are fixture members, so a loop over cases must either
// rebuild them with remake() or clear the log before it looks at the next case. Where a click or a
// code can switch tabs, pump() runs before the result is read. Reference counts taken from fake_
// show whether connecting and disconnecting balance.
class ControlRoutingTest : public GpsControlTest {};

// One row: the code and its VARIANTs, the tab selected before; the pane calls, the tab selected after and
// the focused tab button (0: none of them).
TEST_F(ControlRoutingTest, CodeTable) {
  // The calls list is compared as a whole, so a row also fails on an extra call or a different
  // order, and an empty list means that no pane call was recorded. A focus of 0 skips the focus
  // check.
  struct Row {
    const char* name;
    LONG code;
    VARIANT p1, p2;
    int32_t start;
    std::vector<std::string> calls;
    int32_t tab;
    int focus;
  };
  // The rows hold VARIANTs that own no memory, so they can be copied freely and need no
  // VariantClear. A value that owns memory, such as a BSTR, has to be built inside the loop
  // instead.
  const VARIANT none = Empty();
  // Some rows pin down how a number is read. Code 10 with 0x00010001 has 1 in its low word and
  // still does nothing, so the high word counts too. Code 18 with the VT_I4 value 0xFFFF gives 1
  // but with 1 gives 0: the low word has to match VARIANT_TRUE, not merely be non-zero. Code 15
  // with INT32_MIN, the bits 0x80000000, must arrive as 2147483648 and not as a negative number.
  const std::vector<Row> rows = {
      {"1 focuses the first enabled tab", 1, none, none, kTabGpsLog, {}, kTabGpsLog, kTabSettings},
      {"2 focuses the pane's last field", 2, none, none, kTabSettings, {"Settings.FocusLast"}, kTabSettings, 0},
      {"3 stores only", 3, I4(0x0001FFFF), none, kTabSettings, {}, kTabSettings, 0},
      {"4 stores only", 4, I4(3), none, kTabSettings, {}, kTabSettings, 0},
      {"5 stores only", 5, I4(1), none, kTabSettings, {}, kTabSettings, 0},
      {"6 stores only", 6, none, none, kTabSettings, {}, kTabSettings, 0},
      {"7 stores only", 7, I4(10042), none, kTabSettings, {}, kTabSettings, 0},
      {"8 refreshes the GPS buttons", 8, none, none, kTabSettings, {"Settings.RefreshGpsButtons"}, kTabSettings, 0},
      {"9 from Status selects Settings", 9, none, none, kTabStatus,
       {"Log.StopRecording", "Settings.RefreshGpsButtons"}, kTabSettings, 0},
      {"9 from GPS Log stays", 9, none, none, kTabGpsLog, {"Log.StopRecording", "Settings.RefreshGpsButtons"},
       kTabGpsLog, 0},
      {"10 with the high word set does nothing", 10, I4(0x00010001), none, kTabSettings, {}, kTabSettings, 0},
      {"10 with 1 shows the main view", 10, I4(1), none, kTabSettings, {"Status.ShowView(0)"}, kTabStatus, 0},
      {"10 with 2 shows the satellites", 10, I4(2), none, kTabSettings, {"Status.ShowView(262)"}, kTabStatus, 0},
      {"10 with 3 does nothing", 10, I4(3), none, kTabSettings, {}, kTabSettings, 0},
      {"10 with a BSTR does nothing", 10, none, none, kTabSettings, {}, kTabSettings, 0},
      {"11 does nothing", 11, I4(1), none, kTabSettings, {}, kTabSettings, 0},
      {"12 reloads the device", 12, none, none, kTabSettings, {"Settings.ReloadDevice"}, kTabSettings, 0},
      {"13 enables Clear Trail", 13, none, none, kTabSettings, {"Settings.EnableClearTrail"}, kTabSettings, 0},
      {"14 ends logging", 14, none, none, kTabStatus, {"Log.LoggingEnded", "Settings.RefreshGpsButtons"},
       kTabStatus, 0},
      {"15 passes unsigned coordinates", 15, I4(INT32_MIN), I4(INT32_MIN), kTabSettings,
       {"Settings.MapClick(2147483648,2147483648)"}, kTabSettings, 0},
      {"15 without numbers does nothing", 15, I4(1), none, kTabSettings, {}, kTabSettings, 0},
      {"16 does nothing", 16, I4(1), none, kTabSettings, {}, kTabSettings, 0},
      {"17 touches no pane", 17, none, none, kTabSettings, {}, kTabSettings, 0},
      {"18 VT_BOOL true", 18, Bool(VARIANT_TRUE), none, kTabSettings, {"Settings.SetPanCaption(1)"}, kTabSettings, 0},
      {"18 VT_BOOL false", 18, Bool(VARIANT_FALSE), none, kTabSettings, {"Settings.SetPanCaption(0)"}, kTabSettings,
       0},
      {"18 VT_I4 0xFFFF", 18, I4(0xFFFF), none, kTabSettings, {"Settings.SetPanCaption(1)"}, kTabSettings, 0},
      {"18 VT_I4 1", 18, I4(1), none, kTabSettings, {"Settings.SetPanCaption(0)"}, kTabSettings, 0},
      {"18 VT_EMPTY does nothing", 18, none, none, kTabSettings, {}, kTabSettings, 0},
      {"19 refreshes the settings", 19, none, none, kTabSettings, {"Settings.RefreshSettings"}, kTabSettings, 0},
      {"20 recording started", 20, none, none, kTabSettings, {"Log.RecordingStarted"}, kTabSettings, 0},
      {"an unknown code does nothing", 77, I4(1), none, kTabSettings, {}, kTabSettings, 0},
      {"code 0 does nothing", 0, I4(1), none, kTabSettings, {}, kTabSettings, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh control keeps the tab, focus and log of one row out of the next. The log is not
    // cleared after hosting, so the expected lists also rely on hosting leaving it empty.
    remake();
    host_control(true, row.start);
    // The preset 55 makes any write to the result visible, whether it changes the type or the
    // value.
    VARIANT result = I4(55);
    VARIANT p1 = row.p1;
    // The string goes into the local copy, which can be freed below. It holds "1", a number that
    // code 10 would act on, so doing nothing shows that text is not converted. The row is found by
    // its name, so the two strings must be changed together.
    if (std::strcmp(row.name, "10 with a BSTR does nothing") == 0) plat::SetVariantBstr(p1, plat::bstr_from_cp1252("1"));
    EXPECT_EQ(control_->GPS_Control_Message(row.code, p1, row.p2, &result), S_OK);
    VariantClear(&p1);
    EXPECT_EQ(result.vt, VT_I4) << "the result is never written";
    EXPECT_EQ(plat::VariantI4(result), 55);
    pump();
    EXPECT_EQ(panes_.log, row.calls);
    EXPECT_EQ(control_->selected_tab(), row.tab);
    // The latched list must hold exactly this tab, so a previous button that stayed pressed fails
    // here as well.
    EXPECT_EQ(latched(), std::vector<int>{row.tab});
    EXPECT_TRUE(IsWindow(pane_window(row.tab))) << "the selected pane's window exists";
    if (row.focus) {
      EXPECT_EQ(GetFocus(), item(row.focus));
    }
  }
}

// The Settings tab is the selected one here, so the values must reach the readouts of the Status
// and Average panes while neither pane is shown.
TEST_F(ControlRoutingTest, DisplaySettingsReachBothReadouts) {
  host_control();
  CGpsPositionReadout& status = control_->status_pane()->Readout();
  CGpsPositionReadout& average = control_->average_pane()->Readout();
  message(3, I4(0x0001FFFF));
  EXPECT_EQ(control_->unit_system(), -1) << "low 16 bits, sign-extended";
  EXPECT_EQ(status.unit_system(), -1);
  EXPECT_EQ(average.unit_system(), -1);
  // The low word of 0x00020005 is 5 and the high word 2 is dropped, unlike code 10, where a set
  // high word blocks the command.
  message(4, I4(0x00020005));
  EXPECT_EQ(control_->datum(), 5);
  EXPECT_EQ(status.datum(), 5);
  EXPECT_EQ(average.datum(), 5);
  message(5, I4(5));
  EXPECT_EQ(control_->coordinate_format(), 5);
  EXPECT_EQ(status.coordinate_format(), 5);
  // The Average readout is checked through the text of a row, which shows that the format was
  // applied to the display and not just stored.
  EXPECT_EQ(average.row(2), "Northing:");
  EXPECT_EQ(status.second_format(), 0) << "no code carries the second format setting";
  message(7, I4(10042));
  EXPECT_EQ(control_->bearing_type(), 10042);

  VARIANT text;
  VariantInit(&text);
  plat::SetVariantBstr(text, plat::bstr_from_cp1252("NAD27"));
  message(6, text);
  VariantClear(&text);
  ASSERT_TRUE(control_->format_text().has_value());
  EXPECT_EQ(*control_->format_text(), "NAD27");
  EXPECT_EQ(status.datum_text(), "NAD27");
  EXPECT_EQ(average.datum_text(), "NAD27");
  // A null BSTR is a legal VT_BSTR value. It resets the stored text to no value, while the readout
  // ends up with an empty string. It owns nothing, so no VariantClear follows.
  VARIANT null_text;
  VariantInit(&null_text);
  null_text.vt = VT_BSTR;
  null_text.bstrVal = nullptr;
  message(6, null_text);
  EXPECT_FALSE(control_->format_text().has_value());
  EXPECT_EQ(status.datum_text(), "");
  message(6, I4(1));
  EXPECT_FALSE(control_->format_text().has_value()) << "another type is null text";

  // A numeric code with another type changes nothing.
  message(3, Bool(VARIANT_TRUE));
  message(4, Empty());
  message(5, Bool(VARIANT_TRUE));
  message(7, Empty());
  // The values set by the valid messages above must survive: -1, 5, 5 and 10042.
  EXPECT_EQ(control_->unit_system(), -1);
  EXPECT_EQ(control_->datum(), 5);
  EXPECT_EQ(control_->coordinate_format(), 5);
  EXPECT_EQ(control_->bearing_type(), 10042);
}

// The control is neither hosted nor connected here, so the record and the device list, which come
// from outside, are still null.
TEST_F(ControlRoutingTest, NewControlDefaults) {
  EXPECT_EQ(control_->bearing_type(), kControlBearingTrue);
  EXPECT_FALSE(control_->format_text().has_value());
  EXPECT_EQ(control_->state(), nullptr);
  EXPECT_EQ(control_->device_list(), nullptr);
}

// Control2 codes 1-9 with Data null and with the non-null value 1 (never dereferenced).
TEST_F(ControlRoutingTest, Control2Codes) {
  // The Average tab is selected because these codes reach the pane only while its window exists.
  host_control(true, kTabAverage);
  struct Row {
    LONG code;
    const char* with_null;
    const char* with_one;
  };
  // Codes 1 and 2 ignore Data and pass a fixed 1 or 0. The others reduce Data to a flag, 0 for
  // null and 1 for anything else, and each names its own control id. Code 3 is left out because it
  // passes the pointer on as a record; it is checked after the loop.
  const Row rows[] = {
      {1, "Average.SelectPoints(1)", "Average.SelectPoints(1)"},
      {2, "Average.SelectPoints(0)", "Average.SelectPoints(0)"},
      {4, "Average.Enable(298,0)", "Average.Enable(298,1)"},
      {5, "Average.Enable(301,0)", "Average.Enable(301,1)"},
      {6, "Average.Enable(306,0)", "Average.Enable(306,1)"},
      {7, "Average.Enable(299,0)", "Average.Enable(299,1)"},
      {8, "Average.Enable(300,0)", "Average.Enable(300,1)"},
      {9, "Average.Enable(304,0)", "Average.Enable(304,1)"},
  };
  // Reading through this address would fault, so the rows can pass only if the pointer is compared
  // with null and nothing more.
  LONG* const one = reinterpret_cast<LONG*>(uintptr_t{1});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    panes_.log.clear();
    EXPECT_EQ(control_->GPS_Control2_Message(row.code, nullptr), S_OK);
    EXPECT_EQ(control_->GPS_Control2_Message(row.code, one), S_OK);
    EXPECT_EQ(panes_.log, (std::vector<std::string>{row.with_null, row.with_one}));
  }
  panes_.log.clear();
  // Code 3 forwards a null pointer to the pane instead of dropping the call. Codes 0 and 10 lie
  // just outside the range and must add no entry, which leaves two entries in the log.
  MapPointRecord point{};
  control_->GPS_Control2_Message(3, reinterpret_cast<LONG*>(&point));
  control_->GPS_Control2_Message(3, nullptr);
  control_->GPS_Control2_Message(0, one);
  control_->GPS_Control2_Message(10, one);
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"Average.ShowPoint(point)", "Average.ShowPoint(null)"}));

  // Without the Average pane's window nothing reaches it.
  click(item(kTabSettings));
  pump();
  panes_.log.clear();
  // Code 3 receives the invalid address in this loop too, so the missing window has to stop the
  // call before the pointer is used.
  for (LONG code = 1; code <= 9; ++code) control_->GPS_Control2_Message(code, one);
  EXPECT_TRUE(panes_.log.empty());
}

// The size counts bytes including the terminator, although the parameter is a SHORT pointer: size
// 5 leaves room for "Poin" and the zero byte, and size 1 for the zero byte alone. A zero or
// negative size writes nothing.
TEST_F(ControlRoutingTest, AverageLabelIsBoundedByTheBuffer) {
  struct Row {
    const char* name;
    bool window;
    LONG size;
    std::string expected;  // the bytes before the terminator; "-" nothing written
  };
  const Row rows[] = {
      {"window, size 0", true, 0, "-"},   {"window, size 1", true, 1, ""},
      {"window, size 5", true, 5, "Poin"}, {"window, size 40", true, 40, "Point 7"},
      {"no window, size 0", false, 0, "-"}, {"no window, size 1", false, 1, ""},
      {"no window, size 5", false, 5, ""},  {"negative size", true, -3, "-"},
  };
  host_control(true, kTabAverage);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The tab is switched only when the row needs the other situation. The first four rows use the
    // Average tab selected at the start, the next three need it gone, and the last one brings it
    // back.
    if (row.window != (control_->selected_tab() == kTabAverage)) {
      click(item(row.window ? kTabAverage : kTabSettings));
      pump();
    }
    char buffer[48];
    // The fill makes untouched bytes recognisable. The buffer is larger than the largest size in
    // the table, 40, so the checks stay inside it.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(control_->GPS_Control2_GetAverageLabel(reinterpret_cast<SHORT*>(buffer), row.size), S_OK);
    if (row.expected == "-") {
      EXPECT_EQ(buffer[0], 'x');
    } else {
      EXPECT_EQ(std::string(buffer), row.expected);
      // The index is the first byte after the terminator, 5 for "Poin" and 8 for "Point 7". The
      // second case also shows that the rest of the 40 bytes is not padded.
      EXPECT_EQ(buffer[row.expected.size() + 1], 'x') << "nothing past the terminator";
    }
  }
  EXPECT_EQ(control_->GPS_Control2_GetAverageLabel(nullptr, 5), S_OK);
}

TEST_F(ControlRoutingTest, NullArgumentsAnswerOkAndChangeNothing) {
  host_control();
  panes_.log.clear();
  EXPECT_EQ(control_->GPS_Control_SetState(nullptr), S_OK);
  EXPECT_EQ(control_->GPS_Control_GetState(nullptr), S_OK);
  // The control keeps a pointer to the caller's record and not a copy, and a null SetState must
  // not replace it.
  EXPECT_EQ(control_->state(), &state_);
  EXPECT_EQ(control_->GPS_Control_SetLogsPath(nullptr), S_OK);
  // An empty string is ignored like a null one, so neither can clear a folder that the panes
  // already have.
  const Bstr empty("");
  EXPECT_EQ(control_->GPS_Control_SetLogsPath(empty), S_OK);
  EXPECT_TRUE(panes_.log.empty());
  const Bstr path("/logs/gps");
  EXPECT_EQ(control_->GPS_Control_SetLogsPath(path), S_OK);
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"Log.SetLogFolder(/logs/gps)", "Average.SetLogFolder(/logs/gps)"}));

  EXPECT_EQ(control_->GPS_Control_Connect(nullptr, framework(), 2, 1), S_OK);
  EXPECT_EQ(control_->component(), fake_->unknown()) << "a null component keeps the connection";

  // A null framework: the component's steps still run.
  remake();
  // With false the fixture leaves connecting to the test, which can then pass its own framework
  // argument.
  host_control(false);
  EXPECT_EQ(control_->GPS_Control_Connect(fake_->unknown(), nullptr, 2, 1), S_OK);
  EXPECT_EQ(control_->device_list(), &fake_->device_list);
  EXPECT_NE(control_->status(), nullptr);
  EXPECT_EQ(control_->GetFramework(), nullptr);
}

TEST_F(ControlRoutingTest, StateRoundTripAndDisconnect) {
  // The count is taken before hosting, because host_control connects and thereby adds references.
  const ULONG before = fake_->references();
  host_control(true, kTabGpsLog);
  EXPECT_EQ(control_->device_list(), &fake_->device_list);
  EXPECT_GT(fake_->references(), before);
  ControlState out{};
  // The preset 9 is no valid tab, so the check below shows that GetState really wrote the field.
  out.SelectedSubtab = 9;
  panes_.log.clear();
  EXPECT_EQ(control_->GPS_Control_GetState(&out), S_OK);
  EXPECT_EQ(out.SelectedSubtab, kTabGpsLog);
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"Settings.GetState", "Log.GetState", "Average.GetState"}));

  EXPECT_EQ(control_->GPS_Control_Disconnect(), S_OK);
  EXPECT_EQ(fake_->references(), before) << "every interface released";
  EXPECT_EQ(control_->state(), nullptr) << "the record belongs to the component";
  EXPECT_EQ(control_->device_list(), nullptr) << "the device list belongs to the component";
  EXPECT_FALSE(control_->connected());

  // Connect twice without Disconnect: references stay balanced.
  control_->GPS_Control_Connect(fake_->unknown(), framework(), 2, 1);
  // The second Connect must give back what the first one took. If it did not, the count would grow
  // with each call, and the single Disconnect would not return it to the starting value.
  const ULONG once = fake_->references();
  control_->GPS_Control_Connect(fake_->unknown(), framework(), 2, 1);
  EXPECT_EQ(fake_->references(), once);
  control_->GPS_Control_Disconnect();
  EXPECT_EQ(fake_->references(), before);
}

TEST_F(ControlRoutingTest, TheRecorderSeesTheInterfaceCalls) {
  host_control();
  const Bstr path("/logs");
  control_->GPS_Control_SetLogsPath(path);
  control_->GPS_Control2_Message(4, nullptr);
  // The first two entries come from host_control, which connects before it sets the state. The
  // entry for a Control2 message carries the code but not Data.
  EXPECT_EQ(calls_, (std::vector<std::string>{"Connect", "SetState", "SetLogsPath", "Message2(4)"}));
}

}  // namespace
