// The report dialog's own behaviour: tab order, the splitter, Go To, the list's item-changed handling,
// "GPS Track", Enter and Escape, painting and the settings saved on destruction.
#include "report_test_fixture.h"

#include <plat/testing/registry_sandbox.h>
#include <plat/testing/win.h>
#include <plat/win/recorded.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace pellastor_tlb;
using namespace plat::testing;
using Action = ModelContainer::Action;

namespace {

class ReportDialogTest : public ReportTest {
 protected:
  std::vector<std::vector<LONG>>& Record(DISPID id) {
    auto& out = recorded[id];
    // Reads every argument after the first as a LONG, so it suits events that carry nothing else
    // there. The rule writes no reply.
    wired.container->rules.push_back({id, std::nullopt, std::nullopt, Action::Answer, false, [&out](const EventCall& c) {
                                        std::vector<LONG> args;
                                        for (size_t i = 1; i < c.count(); ++i) args.push_back(c.InLong(i));
                                        out.push_back(args);
                                      }});
    return out;
  }
  // Converts to the dialog's client coordinates, in which the splitter positions below are given.
  RECT ClientRectOf(CWnd& w) {
    RECT r{};
    w.GetWindowRect(&r);
    report->ScreenToClient(&r);
    return r;
  }
  POINT Screen(POINT pt) {
    report->ClientToScreen(&pt);
    return pt;
  }
  std::map<DISPID, std::vector<std::vector<LONG>>> recorded;
};

TEST_F(ReportDialogTest, TabOrderStartsAtTheTreeThenTheList) {
  HWND tree = report->Tree().GetSafeHwnd();
  // FALSE asks for the next control rather than the previous one.
  EXPECT_EQ(GetNextDlgTabItem(report->GetSafeHwnd(), tree, FALSE), report->List().GetSafeHwnd());
  EXPECT_EQ(GetNextDlgTabItem(report->GetSafeHwnd(), report->List().GetSafeHwnd(), FALSE),
            report->GpsTrackButton().GetSafeHwnd());
}

TEST_F(ReportDialogTest, SplitterReleasePositions) {
  const RECT tree0 = ClientRectOf(report->Tree());
  const RECT list0 = ClientRectOf(report->List());
  // Two pixels right of the tree lies inside the gap between tree and list, where a drag has to
  // begin.
  const LONG gapX = tree0.right + 2;
  const LONG y = tree0.top + 20;
  struct Case {
    LONG releaseX;
    bool moves;
  } cases[] = {{tree0.left - 5, false}, {list0.right + 5, false}, {240, true}};
  for (const Case& c : cases) {
    const RECT before = ClientRectOf(report->Tree());
    const LONG gap = before.right + 2;
    drag(Screen(POINT{gap, y}), Screen(POINT{c.releaseX, y}));
    pump();
    const RECT after = ClientRectOf(report->Tree());
    if (!c.moves) {
      EXPECT_EQ(after.right, before.right) << c.releaseX;
      continue;
    }
    // The gap is seven pixels wide around the release point: for 240 the tree ends at 237 and the
    // list begins at 244.
    EXPECT_EQ(after.right, c.releaseX - 3);
    EXPECT_EQ(ClientRectOf(report->List()).left, c.releaseX + 4);
    RECT client{}, treeClient{};
    report->GetClientRect(&client);
    report->Tree().GetClientRect(&treeClient);
    // The share is measured to the middle of the gap, half of seven pixels beyond the tree, as a
    // part of the dialog's client width.
    EXPECT_DOUBLE_EQ(report->TreeShare(), (treeClient.right + 3.5) / client.right);
  }
  (void)gapX;
}

TEST_F(ReportDialogTest, ShareIsSavedOnDestruction) {
  // Opened before the path is set and the report is destroyed, so that the write lands in the
  // sandbox.
  RegistrySandbox reg;
  report->SetRegPath("Software\\Quorvel\\Report");
  const RECT tree0 = ClientRectOf(report->Tree());
  drag(Screen(POINT{tree0.right + 2, tree0.top + 20}), Screen(POINT{240, tree0.top + 20}));
  pump();
  // Taken while the report still exists; the reset below destroys it, and that is when the setting
  // is written.
  const int percent = pellastor::ListPercentOfShare(report->TreeShare());
  report.reset();
  char expected[64];
  // The dump shows a DWORD as eight hexadecimal digits, so 60 would read 0000003c.
  std::snprintf(expected, sizeof expected, "\"ListPercent\"=dword:%08x", percent);
  EXPECT_NE(reg.dump().find(expected), std::string::npos) << reg.dump();
}

TEST_F(ReportDialogTest, GoToForEachRowKind) {
  auto& centre = Record(kEv_SetMapCenter);
  auto& mbr = Record(kEv_SetMapMBR);
  const CRouteLine golden = GoldenRoute();
  // The same order as the event's arguments. The inverse mark is left out because the event does
  // not carry it.
  auto mbrOf = [](const RouteMbr& m) { return std::vector<LONG>{m.nw_lat, m.nw_lon, m.se_lat, m.se_lon}; };
  CRouteLine wp = GoldenRoute();
  wp.m_nKey = 8;
  wp.m_bIsWaypointList = true;
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  Add(wp);
  // No row selected: the route's MBR, or the leg's for a leg item.
  Select(report->RouteItem(7));
  report->GoTo();
  ASSERT_EQ(mbr.size(), 1u);
  EXPECT_EQ(mbr.back(), mbrOf(golden.m_mbr));
  Select(report->Tree().GetChildItem(report->RouteItem(7)));
  report->GoTo();
  EXPECT_EQ(mbr.back(), mbrOf(golden.m_legs[0].m_mbr));
  // A step row: its entry's MBR; a waypoint row: the point at magnification 12, zoom 0.
  Select(report->RouteItem(7));
  // Row 0 is the departure, so row 1 is the first step: leg 0, entry 0. In the waypoint list
  // further down there is no departure row, and row 1 is point 1.
  report->List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  report->GoTo();
  EXPECT_EQ(mbr.back(), mbrOf(golden.m_legs[0].m_itins[0].m_mbr));
  Select(report->RouteItem(8));
  report->List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  report->GoTo();
  ASSERT_EQ(centre.size(), 1u);
  const CRoutePoint& p = golden.m_points[1];
  // Latitude comes first here as well, so Y stands before X.
  EXPECT_EQ(centre[0], (std::vector<LONG>{static_cast<LONG>(p.m_nY), static_cast<LONG>(p.m_nX), 12, 0}));
  // Nothing selected in the tree: nothing.
  report->Tree().SelectItem(nullptr);
  report->GoTo();
  // Still the three from the route, the leg and the step, so the last call fired neither event.
  EXPECT_EQ(mbr.size(), 3u);
  EXPECT_EQ(centre.size(), 1u);
}

TEST_F(ReportDialogTest, GoToEnabledOnlyByANewSelection) {
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  Select(report->RouteItem(7));
  EXPECT_FALSE(report->GoToButton().IsWindowEnabled());  // the fill's text and lParam changes leave it
  // A text change also notifies the list's parent of a changed item, but it is no selection and
  // must not enable the button.
  report->List().SetItemText(0, 1, "changed");
  EXPECT_FALSE(report->GoToButton().IsWindowEnabled());
  report->List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(report->GoToButton().IsWindowEnabled());
}

TEST_F(ReportDialogTest, GpsTrackEnablesShowTurns) {
  report->SetGPSStatus(true);
  EXPECT_FALSE(report->ShowTurnsButton().IsWindowEnabled());
  // The button works as a toggle: the first click starts tracking and the second ends it, and Show
  // Turns follows both times.
  click(report->GpsTrackButton().GetSafeHwnd());
  pump();
  EXPECT_TRUE(report->GetGPSTrackingStatus());
  EXPECT_TRUE(report->ShowTurnsButton().IsWindowEnabled());
  click(report->GpsTrackButton().GetSafeHwnd());
  pump();
  EXPECT_FALSE(report->ShowTurnsButton().IsWindowEnabled());
}

TEST_F(ReportDialogTest, EnterAndEscape) {
  auto& mbr = Record(kEv_SetMapMBR);
  Add(GoldenRoute());
  Select(report->RouteItem(7));
  struct Case {
    UINT focusId;
    bool enter;
    bool acted;
    // Enter on Go To acts as the button does. In the note box both keys act and hand the focus to
    // the list. In the tree neither is taken, so the result is false and the focus stays.
    bool listFocused;
  } cases[] = {{IDC_GOTO, true, true, false},        {IDC_NOTE_EDIT, true, true, true},
               {IDC_NOTE_EDIT, false, true, true},   {IDC_GOTO, false, false, false},
               {IDC_ROUTE_TREE, true, false, false}, {IDC_ROUTE_TREE, false, false, false}};
  for (const Case& c : cases) {
    // The control is shown and enabled first because a disabled window cannot take the focus, and
    // the case would then test the wrong control.
    HWND target = ::GetDlgItem(report->GetSafeHwnd(), static_cast<int>(c.focusId));
    ::ShowWindow(target, SW_SHOW);
    ::EnableWindow(target, TRUE);
    ::SetFocus(target);
    ASSERT_EQ(::GetFocus(), target);
    // Counted afresh in each round, as the recorded events add up over the cases; only Enter on Go
    // To may add one.
    const size_t before = mbr.size();
    EXPECT_EQ(c.enter ? report->OnEnter() : report->OnEscape(), c.acted) << c.focusId;
    EXPECT_EQ(::GetFocus() == report->List().GetSafeHwnd(), c.listFocused) << c.focusId;
    EXPECT_EQ(mbr.size() - before, c.focusId == IDC_GOTO && c.enter ? 1u : 0u);
  }
}

TEST_F(ReportDialogTest, PaintEndsWhenTheTreeCannotTakeTheFocus) {
  CWnd box;
  // A plain child window that holds the focus while the tree is disabled and cannot take it. The
  // paint must still come to an end and leave the focus here.
  ASSERT_TRUE(box.Create("ListBox", "", WS_CHILD | WS_VISIBLE, RECT{300, 100, 400, 200}, report.get(), 999));
  report->Tree().EnableWindow(FALSE);
  box.SetFocus();
  report->Invalidate();
  pump();
  EXPECT_EQ(plat::win::BusyPaintWindow(), HWND{});
  EXPECT_EQ(::GetFocus(), box.GetSafeHwnd());
  // The report list keeps the focus through a paint.
  report->Tree().EnableWindow(TRUE);
  report->Disconnect();
  report->Invalidate();
  pump();
  EXPECT_EQ(::GetFocus(), report->List().GetSafeHwnd());
}

}  // namespace

namespace {

TEST_F(ReportDialogTest, HeaderClickChangesTheColumnType) {
  report->Settings().m_reportOrder = {2, 3, 5};
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  Select(report->RouteItem(7));
  ScriptedResponders responders;
  // Chosen before the click, because the menu opens while the click is being handled and needs an
  // answer then.
  responders.choose_menu_command(kColumnMenuBase + 3);
  HWND header = plat::FromParam<HWND>(::SendMessageA(report->List().GetSafeHwnd(), LVM_GETHEADER, 0, 0));
  RECT item{};
  ::SendMessageA(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  // The item's rectangle is in the header's own coordinates, so the point is converted from the
  // header and not from the list.
  POINT pt{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ::ClientToScreen(header, &pt);
  click_at(pt);
  pump();
  ASSERT_EQ(responders.menus_shown().size(), 1u);
  // The third header, index 2, was clicked, and the command's offset of 3 from the menu base
  // becomes that column's type.
  EXPECT_EQ(report->Settings().m_itinColumns[2].type, 3);
  EXPECT_EQ(Rows().size(), 6u);  // filled again
}

}  // namespace
