// The turn view with the rich static created in process: layout, one refresh's calls, font sizes over
// updates, off-route and no-time figures, the picture, and a rejected call.
#include <pellastor/turnview/turn_view.h>

#include "../report/report_test_fixture.h"

#include <plat/com/classreg.h>
#include <plat/testing/win_drawing.h>
#include <plat/win/recorded.h>
#include <plat/win/responders.h>
#include <richstatic/richstatic.h>
#include <toolkit/control_containment.h>

using namespace pellastor;
using namespace pellastor::testing;

namespace {

void RegisterRichStatic() {
  // The static's initializer runs once per process, so every later SetUp finds the class already
  // registered and does not register it twice.
  static bool done = [] {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    plat::CreateObject(&factory);
    factory->set_creator(&plat::CreateInstance<richstatic::CRichStatic>);
    DWORD cookie = 0;
    plat::register_inproc_class(richstatic::CLSID_RichStatic, "", "", factory, &cookie);
    factory->Release();
    return true;
  }();
  (void)done;
}

// The rich control's window is two levels below the holder, hence the two GW_CHILD steps. A
// field's text can be split over several runs, so they are joined before comparing.
std::string Joined(HWND holder) {
  std::string out;
  for (const auto& run : plat::testing::rich_runs(::GetWindow(::GetWindow(holder, GW_CHILD), GW_CHILD))) out += run.text;
  return out;
}

class TurnViewTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Registration and containment have to come before CreateView, which creates the fields'
    // controls from this class.
    RegisterRichStatic();
    toolkit::EnableControlContainment(richstatic::CLSID_RichStatic);
    view = std::make_unique<CTurnByTurnDlg>(&site);
    ASSERT_TRUE(view->CreateView(&host));
    view->SetReport(report.get());
    view->MoveWindow(0, 0, 700, 200);
    view->ShowWindow(SW_SHOW);
    // Creating, sizing and showing the view already calls the controls. Clearing the log last lets
    // a test see just the calls it causes itself.
    richstatic::testing::CallLog().clear();
  }
  void TearDown() override {
    // The view holds pointers to the site and the report, so it goes before the base fixture tears
    // down. The fault and the screen size outlive a test and are put back for the next one.
    view.reset();
    richstatic::testing::SetFault(0);
    plat::win::SetScreenSize(1024, 768);
    ReportTest::TearDown();
  }
  std::string Text(int field) { return Joined(view->Field(field).GetSafeHwnd()); }
  std::unique_ptr<CTurnByTurnDlg> view;
  CRouteLine route = GoldenRoute();
};

TEST_F(TurnViewTest, FieldsAfterAnUpdate) {
  report->SetUnitSystem(1);
  view->Update(&route, 0, 0, 1.609344, 60);
  EXPECT_EQ(Text(kNextTurnName), "B Road");
  EXPECT_EQ(Text(kDistanceToTurn), "1.0mi");
  EXPECT_EQ(Text(kTimeToTurn), "00:01:00");
  EXPECT_EQ(Text(kTimeToStop), "00:04:00");     // 60 + 180
  // The leg's full time is 300 s. The current entry takes 120 s of it and 60 s are left, so 60 s
  // are already driven and 240 s remain.
  EXPECT_EQ(Text(kTimeToFinish), "00:04:00");   // to the next stop: 300 + (60 - 120)
  EXPECT_EQ(view->PictureIndex(), DirectionPicture(route.m_legs[0].m_itins[0], route.m_legs[0].m_itins[1]));
  // The index alone would not show that the picture was set, so the bitmap held by the picture
  // control is compared as well.
  EXPECT_EQ(view->PictureBitmap(view->PictureIndex()), HBITMAP::from_u32(static_cast<uint32_t>(
      ::SendMessageA(::GetDlgItem(view->GetSafeHwnd(), IDC_PICTURE), STM_GETIMAGE, IMAGE_BITMAP, 0))));
}

TEST_F(TurnViewTest, OffRouteAndNoTime) {
  view->Update(&route, 0, 0, 1.0, 60);
  // The times from a valid update are kept, because an update with time -1 has to leave these
  // three fields as they were.
  const std::string times[] = {Text(kTimeToTurn), Text(kTimeToStop), Text(kTimeToFinish)};
  view->Update(&route, 0, 0, -1.0, -1);
  // rfind with position 0 matches at the start only, so this is a prefix test that allows text
  // after "Off Route".
  for (int f : {kDistanceToTurn, kDistanceToStop, kDistanceToFinish}) EXPECT_EQ(Text(f).rfind("Off Route", 0), 0u) << f;
  EXPECT_EQ(Text(kTimeToTurn), times[0]);
  EXPECT_EQ(Text(kTimeToStop), times[1]);
  EXPECT_EQ(Text(kTimeToFinish), times[2]);
  view->Update(nullptr, 0, 0, 2.0, 5);  // no route: nothing
  view->Update(&route, 5, 0, 2.0, 5);   // no leg: nothing
  // Either of the two ignored updates would have put 5 s here, so the unchanged text shows that
  // both returned without writing.
  EXPECT_EQ(Text(kTimeToTurn), times[0]);
}

TEST_F(TurnViewTest, FontSizesStayOverUpdates) {
  std::vector<SHORT> before;
  for (int f = 0; f < kTurnFieldCount; ++f) before.push_back(view->Field(f).GetFontSize());
  // A refresh reads the font size and sets it again, so a small error would add up over repeated
  // updates. The distances run from 1.5 to 10.5, which also makes the text longer on the way.
  for (int i = 0; i < 10; ++i) view->Update(&route, 0, 0, 1.5 + i, 60);
  for (int f = 0; f < kTurnFieldCount; ++f) EXPECT_EQ(view->Field(f).GetFontSize(), before[static_cast<size_t>(f)]) << f;
}

TEST_F(TurnViewTest, OneRefreshInOrder) {
  view->Refresh();
  const auto& log = richstatic::testing::CallLog();
  // The copy below takes the first ten entries, so a shorter log has to stop the test here.
  ASSERT_GE(log.size(), 12u);
  const std::vector<std::string> name(log.begin(), log.begin() + 10);
  // The log holds member numbers as CRichStaticX sends them: read the font size (25), prepare text
  // (3), text colour (1), prepare flag (2), font, back colour, the empty test (16), clear (7),
  // font size (8), append (4). The size is read before the clear and written after it, and the
  // text comes last.
  EXPECT_EQ(name[0], "25()");
  EXPECT_EQ(name[1], "3()");
  EXPECT_EQ(name[2].substr(0, 2), "1(");
  EXPECT_EQ(name[3], "2(1)");
  EXPECT_EQ(name[4], "5(Arial)");
  EXPECT_EQ(name[5], "6(255,255,223)");
  EXPECT_EQ(name[6], "16()");
  EXPECT_EQ(name[7], "7()");
  EXPECT_EQ(name[8].substr(0, 2), "8(");
  EXPECT_EQ(name[9], "4( )");
}

TEST_F(TurnViewTest, LayoutByScreenHeight) {
  struct Case {
    int screen;
    LONG cap;
  } cases[] = {{700, 130}, {800, 165}, {1100, 200}, {1300, 260}};
  view->MoveWindow(0, 0, 800, 400);
  for (const Case& c : cases) {
    plat::win::SetScreenSize(1024, c.screen);
    view->Layout();
    RECT g{};
    ::GetWindowRect(::GetDlgItem(view->GetSafeHwnd(), IDC_NEXT_TURN_GROUP), &g);
    EXPECT_EQ(g.bottom - g.top, c.cap - 4) << c.screen;
    RECT b{};
    ::GetWindowRect(::GetDlgItem(view->GetSafeHwnd(), IDC_SHOW_DIRECTIONS), &b);
    // GetWindowRect answers in screen coordinates, while the expected left edge, 800 - 124 = 676,
    // is relative to the view. With a width of 120 that leaves 4 at the right.
    view->ScreenToClient(&b);
    EXPECT_EQ(b.left, 800 - 124);
    EXPECT_EQ(b.right - b.left, 120);
  }
  // A small client is laid out as 500 x 90.
  view->MoveWindow(0, 0, 400, 80);
  RECT g{};
  ::GetWindowRect(::GetDlgItem(view->GetSafeHwnd(), IDC_NEXT_TURN_GROUP), &g);
  // The minimum width counts, not the real 400: 0.52 × 500 - 2 = 258, where 400 would give 206.
  // The height is likewise 90 - 4 = 86.
  EXPECT_EQ(g.right - g.left, static_cast<LONG>(0.52 * 500) - 2);
  EXPECT_EQ(g.bottom - g.top, 86);
}

TEST_F(TurnViewTest, RejectedCallIsCaught) {
  richstatic::testing::SetFault(richstatic::kAppendText);
  // The control's error is caught in CRichStaticX::Call, so an update carries on with the next
  // call instead of throwing.
  EXPECT_NO_THROW(view->Update(&route, 0, 0, 1.0, 60));
  richstatic::testing::SetFault(richstatic::kGetFontSize);
  // A rejected read gives 0, which callers cannot tell from a real size of 0.
  EXPECT_EQ(view->Field(kTimeToTurn).GetFontSize(), 0);
  richstatic::testing::SetFault(0);
  // A rejected call may leave a debug line but must not show the user a message, so each entry in
  // the UI log is a failure.
  for (const auto& e : plat::win::UiLog()) ADD_FAILURE() << "shown: " << e.description;
}

}  // namespace

namespace {

TEST_F(TurnViewTest, ShowDirectionsIsAFlatShapedButton) {
  CShapedButton& button = view->DirectionsButton();
  // The mask limits the test to these three bits, so other style bits may change freely.
  EXPECT_EQ(button.ButtonStyle() & (SBS_FLATCOLORS | SBS_FOCUSRECT | SBS_COLORRECORD),
            SBS_FLATCOLORS | SBS_FOCUSRECT | SBS_COLORRECORD);
  EXPECT_EQ(plat::testing::tooltip_text(view->ToolTip().GetSafeHwnd(), button.GetSafeHwnd()),
            std::optional<std::string>("Return to list view."));
  // A colour record with distinct faces: every face in the normal colour, painted so.
  DlgColorSet record;
  record.SetDialogDefaults();
  record.SetColour(kNormal, 0x112233);
  record.SetColour(kSelected, 0x445566);
  record.SetColour(kHot, 0x778899);
  record.SetColour(kDisabled, 0xAABBCC);
  view->CopyColors(record);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(button.FaceColour(static_cast<CShapedButton::Face>(f)), 0x112233u) << f;
  // Invalidate only marks the area. UpdateWindow paints it at once, so the pixel read below sees
  // the new colour.
  button.Invalidate();
  button.UpdateWindow();
  RECT r{};
  button.GetClientRect(&r);
  EXPECT_EQ(plat::testing::color_at(button.GetSafeHwnd(), POINT{5, r.bottom / 2}), std::optional<COLORREF>(0x112233));
  // A click and the space bar each go back to the directions (the report is hidden behind the view, as the
  // control shows them).
  report->ShowWindow(SW_HIDE);
  // Earlier calls to the site are dropped, so the log has exactly one entry for the click and one
  // for the space bar.
  site.log.clear();
  plat::testing::click(button.GetSafeHwnd());
  plat::testing::pump();
  button.SetFocus();
  // Without the focus the space bar would not reach the button, and a failure below would say
  // nothing about its key handling.
  ASSERT_EQ(::GetFocus(), button.GetSafeHwnd());
  plat::testing::key(VK_SPACE);
  plat::testing::pump();
  EXPECT_EQ(site.log, (std::vector<std::string>{"direction view", "direction view"}));
}

}  // namespace
