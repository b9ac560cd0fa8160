// The report as a user meets it: the Comments viewer over a cell, the shaped "Go To" and "Show Turns"
// buttons (colours, tooltips, keyboard and mouse), the image list the list shares, and the bearing
// headers of a settings load.
#include "report_test_fixture.h"

#include <plat/testing/registry_sandbox.h>
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/testing/win_lists.h>
#include <plat/win/imagelist.h>
#include <wendle/wendle.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace pellastor_tlb;
using namespace plat::testing;
using Action = ModelContainer::Action;

namespace {

class ReportUserInputTest : public ReportTest {
 protected:
  // A waypoint list (key 8) whose three points carry the given comments.
  void AddCommentedWaypoints(const char* first, const char* second, const char* third) {
    CRouteLine wp = GoldenRoute();
    wp.m_nKey = 8;
    wp.m_bIsWaypointList = true;
    wp.m_points[0].m_strNote = first;
    wp.m_points[1].m_strNote = second;
    wp.m_points[2].m_strNote = third;
    Add(wp);
    Select(report->RouteItem(8));
  }
  // The layout shows "Show Turns" for a navigation package with the turn view enabled.
  void ShowTurnsShown() {
    report->Settings().m_bEnableTurnsDialog = true;
    report->SetPackageType(0x9E);
    ASSERT_TRUE(report->ShowTurnsButton().IsWindowVisible());
  }
  std::string HeaderText(int column) {
    char text[128] = {};
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT;
    c.pszText = text;
    c.cchTextMax = sizeof text;
    report->List().GetColumn(column, &c);
    return text;
  }
};

TEST_F(ReportUserInputTest, CommentsViewerShowsTheWholeTextReadOnly) {
  const std::string longLine(80, 'w');  // far wider than the 200-pixel Comments column
  AddCommentedWaypoints("Gate code 1234\nAsk for Anna", longLine.c_str(), "Short");
  HWND list = report->List().GetSafeHwnd();
  ASSERT_EQ(Rows().size(), 3u);
  struct Case {
    int row;
    const char* legend;
    std::string whole;  // empty: no viewer
  } cases[] = {{0, "two lines", "Gate code 1234\nAsk for Anna"}, {1, "over-wide", longLine}, {2, "short", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    click_cell(list, c.row, 2);
    pump();
    CInPlaceEdit* viewer = report->List().ActiveEditor();
    if (c.whole.empty()) {
      EXPECT_EQ(viewer, nullptr);
      continue;
    }
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Item(), c.row);
    EXPECT_EQ(viewer->SubItem(), 2);
    EXPECT_EQ(::GetDlgCtrlID(viewer->GetSafeHwnd()), static_cast<int>(IDC_NOTE_VIEWER));
    EXPECT_TRUE(viewer->GetStyle() & ES_READONLY);
    CString shown;
    viewer->GetWindowText(shown);
    CString whole(c.whole.c_str());
    WDLReplaceLFWithCRLF(whole);
    EXPECT_TRUE(shown == c.whole.c_str() || shown == whole) << static_cast<const char*>(shown);
    // Typing changes nothing: the viewer is read-only, and nothing reaches the container.
    wired.container->log.clear();
    type_text("x");
    pump();
    CString after;
    if (CInPlaceEdit* still = report->List().ActiveEditor()) still->GetWindowText(after);
    else after = shown;
    EXPECT_TRUE(after == shown);
    EXPECT_TRUE(wired.container->log.empty());
    report->List().CloseEditor();
  }
  // The list opens no editor of its own: a second click on the focused row's comment shows the viewer
  // again, never an editable box.
  click_cell(list, 0, 2);
  pump();
  ASSERT_NE(report->List().ActiveEditor(), nullptr);
  EXPECT_TRUE(report->List().ActiveEditor()->GetStyle() & ES_READONLY);
}

TEST_F(ReportUserInputTest, SmallImageListIsDestroyedOnlyByTheReport) {
  HWND list = report->List().GetSafeHwnd();
  EXPECT_TRUE(report->List().GetStyle() & LVS_SHAREIMAGELISTS);
  const auto small = plat::FromParam<HIMAGELIST>(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  ASSERT_NE(small, HIMAGELIST{});
  const int icons = ImageList_GetImageCount(small);
  EXPECT_GT(icons, 0);
  report->List().DestroyWindow();  // the list goes first, as when the report is destroyed
  EXPECT_EQ(ImageList_GetImageCount(small), icons);
  const size_t before = live_gdi_objects()[plat::win::kLiveImageListKind];
  report.reset();
  EXPECT_EQ(ImageList_GetImageCount(small), 0);
  EXPECT_LT(live_gdi_objects()[plat::win::kLiveImageListKind], before);
}

TEST_F(ReportUserInputTest, ShapedButtonsTakeTheRecordsColoursAndTheirTooltips) {
  ShowTurnsShown();
  report->SetGPSStatus(true);
  report->SetGPSTrackingStatus(true);  // "Show Turns" enabled
  const COLORREF normal = 0x123456;
  report->SetColors(0x010101, 0x020202, 0x030303, normal, 0x050505, 0x060606, 0x070707, 0x080808);
  report->UpdateWindow();
  pump();
  struct Case {
    CShapedButton* button;
    const char* tip;
  } cases[] = {{&report->GoToButton(), "Recenters the map on the selected leg."},
               {&report->ShowTurnsButton(), "Switches to turn-by-turn view."}};
  report->GoToButton().EnableWindow(TRUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    EXPECT_TRUE(c.button->GetStyle() & BS_OWNERDRAW);
    EXPECT_EQ(c.button->FaceColour(CShapedButton::kFaceNormal), normal);
    c.button->Invalidate();
    c.button->UpdateWindow();
    RECT r{};
    c.button->GetClientRect(&r);
    EXPECT_EQ(color_at(c.button->GetSafeHwnd(), POINT{5, r.bottom / 2}), std::optional<COLORREF>(normal));
    EXPECT_EQ(tooltip_text(report->ToolTip().GetSafeHwnd(), c.button->GetSafeHwnd()), std::optional<std::string>(c.tip));
  }
  // A second record repaints them in its colours.
  report->SetColors(0x010101, 0x020202, 0x030303, 0x0A0B0C, 0x050505, 0x060606, 0x070707, 0x080808);
  for (const Case& c : cases) {
    c.button->UpdateWindow();
    RECT r{};
    c.button->GetClientRect(&r);
    EXPECT_EQ(color_at(c.button->GetSafeHwnd(), POINT{5, r.bottom / 2}), std::optional<COLORREF>(0x0A0B0C)) << c.tip;
  }
  // "GPS Track" keeps its own tooltip.
  auto& gpsTrack = static_cast<CToolTipButton&>(report->GpsTrackButton());
  EXPECT_EQ(tooltip_text(gpsTrack.ToolTipWindow(), gpsTrack.GetSafeHwnd()),
            std::optional<std::string>("Select to follow along in the Route Directions when tracking with GPS."));
}

TEST_F(ReportUserInputTest, ShapedButtonsWorkByClickAndByKeyboard) {
  std::vector<std::vector<LONG>> mbrs;
  wired.container->rules.push_back({kEv_SetMapMBR, std::nullopt, std::nullopt, Action::Answer, false,
                                    [&mbrs](const EventCall& c) { mbrs.push_back({c.InLong(1)}); }});
  Add(GoldenRoute());
  Select(report->RouteItem(7));
  ShowTurnsShown();
  report->SetGPSStatus(true);
  report->SetGPSTrackingStatus(true);
  report->GoToButton().EnableWindow(TRUE);
  struct Case {
    const char* legend;
    bool keyboard;
    bool goTo;
  } cases[] = {{"click Go To", false, true},
               {"space on Go To", true, true},
               {"click Show Turns", false, false},
               {"space on Show Turns", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    CShapedButton& b = c.goTo ? report->GoToButton() : report->ShowTurnsButton();
    const size_t mbrBefore = mbrs.size();
    site.log.clear();
    if (c.keyboard) {
      b.SetFocus();
      key(VK_SPACE);
    } else {
      click(b.GetSafeHwnd());
    }
    pump();
    if (c.goTo) {
      EXPECT_EQ(mbrs.size(), mbrBefore + 1);
    } else {
      ASSERT_FALSE(site.log.empty());
      EXPECT_EQ(site.log.front(), "turn view");
    }
  }
  // Enter on the focused "Go To" (the control forwards it) still goes to the map.
  report->GoToButton().SetFocus();
  const size_t before = mbrs.size();
  EXPECT_TRUE(report->OnEnter());
  EXPECT_EQ(mbrs.size(), before + 1);
}

TEST_F(ReportUserInputTest, SettingsLoadWritesTheBearingHeaderForTheCurrentType) {
  RegistrySandbox reg(R"([HKEY_LOCAL_MACHINE\Software\Quorvel\Report\Pellastor]
"ListColCount"=dword:00000003
"COL0Type"=dword:00000010
"COL0Width"=dword:00000024
"COL1Type"=dword:0000000b
"COL1Width"=dword:00000064
"COL1Text"="Heading"
"COL2Type"=dword:00000002
"COL2Width"=dword:00000050
)");
  report->Settings().m_itinColumns = {{16, 36}, {11, 100}, {2, 80}};
  report->InitializeWindow();
  report->SetBearingType(kBearingMagneticCommand);
  EXPECT_EQ(HeaderText(1), "Bearing (M)");
  // The load reads the new header text and writes it at once, in the current (magnetic) type.
  report->SetRegPath("Software\\Quorvel\\Report");
  EXPECT_EQ(HeaderText(1), "Heading (M)");
  // A reload rebuilds the columns with the same header.
  report->InitializeWindow();
  EXPECT_EQ(HeaderText(1), "Heading (M)");
  report->SetBearingType(kBearingTrueCommand);
  EXPECT_EQ(HeaderText(1), "Heading (T)");
}

}  // namespace
