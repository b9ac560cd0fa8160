// The report's route tree: route items newest first, leg items, titles, check images, clicks, the double
// click's collapse rule and the wait cursor while the container answers.
#include "report_test_fixture.h"

#include <plat/testing/win.h>
#include <plat/testing/win_trees.h>
#include <plat/win/treeview.h>

#include <algorithm>
#include <climits>
#include <functional>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// The helpers read the tree control itself, not the report's nodes, so the tests compare what the
// control holds. The two point helpers return screen coordinates, which is what click_at is given.
class RouteTreeItemsTest : public ReportTest {
 protected:
  std::vector<std::string> RootTexts() {
    std::vector<std::string> out;
    for (HTREEITEM i = report->Tree().GetRootItem(); i; i = report->Tree().GetNextSiblingItem(i))
      out.push_back(static_cast<const char*>(report->Tree().GetItemText(i)));
    return out;
  }
  std::vector<std::string> LegTexts(LONG key) {
    std::vector<std::string> out;
    for (HTREEITEM i = report->Tree().GetChildItem(report->RouteItem(key)); i; i = report->Tree().GetNextSiblingItem(i))
      out.push_back(static_cast<const char*>(report->Tree().GetItemText(i)));
    return out;
  }
  // The result is a flag, not a number of children: for an item with any children the control
  // answers 1. LegTexts gives the real number.
  int ChildCount(LONG key) {
    TVITEMA it{};
    it.mask = TVIF_CHILDREN;
    it.hItem = report->RouteItem(key);
    report->Tree().GetItem(&it);
    return it.cChildren;
  }
  // Gives the golden route its own key, title and creation date. Legs and points are the same in
  // such routes, so the date is what decides their order in the tree.
  CRouteLine Named(LONG key, const char* name, LONG date) {
    CRouteLine r = GoldenRoute();
    r.m_nKey = key;
    r.m_strText = name;
    r.m_nDateCreated = date;
    return r;
  }
  // The rectangle asked for with TRUE covers just the label, and the check image lies to its left.
  // The loop therefore walks along the middle of the row from x = 0 until the hit test names the
  // image of this item. If it finds none, the point ends at the label's left edge. The item must
  // be visible, because the control has no rectangle for an item under a collapsed parent.
  POINT StateIconOf(HTREEITEM item) {
    RECT r{};
    report->Tree().GetItemRect(item, &r, TRUE);
    POINT pt{0, (r.top + r.bottom) / 2};
    for (; pt.x < r.left; ++pt.x) {
      UINT flags = 0;
      if (report->Tree().HitTest(pt, &flags) == item && (flags & TVHT_ONITEMSTATEICON)) break;
    }
    report->Tree().ClientToScreen(&pt);
    return pt;
  }
  // The point lies three pixels inside the label, so the click lands on the text and not on the
  // image or the expand button.
  POINT LabelOf(HTREEITEM item) {
    RECT r{};
    report->Tree().GetItemRect(item, &r, TRUE);
    POINT pt{r.left + 3, (r.top + r.bottom) / 2};
    report->Tree().ClientToScreen(&pt);
    return pt;
  }
};

TEST_F(RouteTreeItemsTest, NewestFirstWithDatesFarApart) {
  // The dates are the ends of the 32-bit range. Comparing them by subtraction would fail:
  // INT32_MAX minus INT32_MIN wraps to -1, which would make the newest route look older.
  Add(Named(1, "Old", INT32_MIN));
  Add(Named(2, "New", INT32_MAX));
  Add(Named(3, "Mid", 0));
  const std::vector<std::string> roots = RootTexts();
  ASSERT_EQ(roots.size(), 3u);
  // rfind with position 0 is a prefix test. The item's label goes on after the name with text that
  // depends on the unit system.
  EXPECT_EQ(roots[0].rfind("New", 0), 0u);
  EXPECT_EQ(roots[1].rfind("Mid", 0), 0u);
  EXPECT_EQ(roots[2].rfind("Old", 0), 0u);
}

TEST_F(RouteTreeItemsTest, LegItemsOnlyForLegsThatExist) {
  // In each row the expected number equals the legs, not the gaps between points: three points
  // with one leg give one item, not two.
  struct Case {
    size_t points;
    size_t legs;
    int children;
  } cases[] = {{3, 2, 2}, {1, 0, 0}, {0, 0, 0}, {3, 1, 1}, {3, 0, 0}};
  // The key stays 7, so each pass replaces the route of the pass before. A row without legs must
  // also leave none of the earlier leg items behind.
  for (const Case& c : cases) {
    CRouteLine r = GoldenRoute();
    r.m_points.resize(c.points);
    r.m_legs.resize(c.legs);
    Add(r);
    EXPECT_EQ(ChildCount(7), c.children > 0 ? 1 : 0) << c.points << " " << c.legs;
    EXPECT_EQ(LegTexts(7).size(), static_cast<size_t>(c.children));
  }
}

TEST_F(RouteTreeItemsTest, LegKeyZeroGetsItsOwnItem) {
  // With both leg keys zero the key can't tell the legs apart, nor can zero mean that a leg has no
  // item. Two separate children under a single root are expected.
  CRouteLine r = GoldenRoute();
  r.m_legs[0].m_nKey = 0;
  r.m_legs[1].m_nKey = 0;
  Add(r);
  ASSERT_NE(report->RouteItem(7), nullptr);
  // The label isn't the leg's own text, which has a small "to" ("Start to Middle"). It matches the
  // names of the two points joined by "To".
  EXPECT_EQ(LegTexts(7), (std::vector<std::string>{"Start To Middle", "Middle To End"}));
  EXPECT_EQ(RootTexts().size(), 1u);
}

TEST_F(RouteTreeItemsTest, NumberedLabelsForProductSix) {
  report->SetProduct(6);
  Add(GoldenRoute());
  // The numbers are the points' reference numbers, which MakePoint sets to ten times the key: 11
  // gives 110, 12 gives 120.
  EXPECT_EQ(LegTexts(7), (std::vector<std::string>{"(110)Start To (120)Middle", "(120)Middle To (130)End"}));
}

TEST_F(RouteTreeItemsTest, AddingAHeldKeyLeavesOneItem) {
  Add(GoldenRoute());
  Add(GoldenRoute());
  EXPECT_EQ(RootTexts().size(), 1u);
  // One route item and its two leg items. A second set left behind would make six.
  EXPECT_EQ(report->Tree().GetCount(), 3u);
  EXPECT_EQ(report->Nodes().size(), 3u);  // nodes go with their items
}

TEST_F(RouteTreeItemsTest, RetitledAfterAUnitChange) {
  Add(GoldenRoute());
  const std::string before = RootTexts()[0];
  report->SetUnitSystem(1);
  // This check shows that the title depends on the unit system at all. Without it the next one
  // could pass on a label that never changes.
  EXPECT_NE(RootTexts()[0], before);
  EXPECT_EQ(RootTexts()[0], std::string(RouteItemLabel(*report->FindRoute(7), 1)));
}

TEST_F(RouteTreeItemsTest, CheckImageClickTogglesWithoutSelecting) {
  Add(GoldenRoute());
  HTREEITEM item = report->RouteItem(7);
  // Adding the route may have logged events, so the log is emptied to make the counts cover the
  // click alone.
  wired.container->log.clear();
  click_at(StateIconOf(item));
  pump();
  EXPECT_EQ(report->Tree().GetSelectedItem(), nullptr);
  // The golden route starts displayed, so one click turns it off.
  EXPECT_FALSE(report->FindRoute(7)->m_bDisplayed);
  EXPECT_EQ(Count(pellastor_tlb::kEv_ShowRoute), 1u);
  EXPECT_EQ(Count(pellastor_tlb::kEv_SetActiveRoute), 0u);
}

TEST_F(RouteTreeItemsTest, ClickTable) {
  Add(Named(1, "One", 2));
  Add(Named(2, "Two", 1));
  // The rows build on one another, as each click starts from the selection the last one left. An
  // event is due when the click moves to another route, be it on the route item or on a leg: leg 1
  // of route 2 fires, and the click on route 2 itself then doesn't.
  struct Case {
    LONG route;
    int leg;  // -1 the route item
    size_t activeEvents;
  } cases[] = {{1, -1, 1}, {1, -1, 0}, {1, 0, 0}, {2, 1, 1}, {2, -1, 0}};
  for (const Case& c : cases) {
    HTREEITEM item = report->RouteItem(c.route);
    if (c.leg >= 0) {
      // A leg under a collapsed route has no rectangle, so LabelOf would have no place to click.
      report->Tree().Expand(item, TVE_EXPAND);
      item = report->Tree().GetChildItem(item);
      for (int i = 0; i < c.leg; ++i) item = report->Tree().GetNextSiblingItem(item);
    }
    wired.container->log.clear();
    click_at(LabelOf(item));
    pump();
    EXPECT_EQ(report->Tree().GetSelectedItem(), item);
    EXPECT_EQ(Count(pellastor_tlb::kEv_SetActiveRoute), c.activeEvents) << c.route << " " << c.leg;
    EXPECT_EQ(Count(pellastor_tlb::kEv_ShowRoute), 0u);
    EXPECT_FALSE(Rows().empty());
  }
}

TEST_F(RouteTreeItemsTest, AppliedLayoutEqualsButtonLayout) {
  for (SHORT package : {SHORT{1}, SHORT{0x9E}}) {
    report->SetPackageType(package);
    const ReportLayout l = report->CurrentLayout();
    RECT tree{}, list{};
    report->Tree().GetWindowRect(&tree);
    report->List().GetWindowRect(&list);
    // GetWindowRect answers in screen coordinates, while the layout's rectangles are relative to
    // the report's client area.
    report->ScreenToClient(&tree);
    report->ScreenToClient(&list);
    EXPECT_EQ(tree.left, l.tree.rect.left);
    EXPECT_EQ(tree.right, l.tree.rect.right);
    EXPECT_EQ(list.left, l.list.rect.left);
    EXPECT_EQ(list.right, l.list.rect.right);
    EXPECT_EQ(report->ShowTurnsButton().IsWindowVisible() != FALSE, l.show_turns.shown);
  }
}

}  // namespace

namespace {

TEST_F(RouteTreeItemsTest, KeyboardSelectionShowsTheList) {
  report->Settings().m_bFullListOnRouteEntry = true;
  Add(GoldenRoute());
  // The route is made active before the log is cleared. Down then moves to a leg of the same
  // route, which must not announce an active route again.
  report->SetActiveRoute(7);
  report->Tree().Expand(report->RouteItem(7), TVE_EXPAND);
  report->Tree().SetFocus();
  wired.container->log.clear();
  key(VK_DOWN);
  pump();
  EXPECT_EQ(report->Tree().GetSelectedItem(), report->Tree().GetChildItem(report->RouteItem(7)));
  EXPECT_EQ(Rows().size(), 4u);  // the first leg: departure, two steps, arrival
  EXPECT_EQ(Count(pellastor_tlb::kEv_SetActiveRoute), 0u);
}

}  // namespace

namespace {

bool RouteExpanded(CRouteReport& report, LONG key) {
  return (report.Tree().GetItemState(report.RouteItem(key), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

}  // namespace

TEST_F(RouteTreeItemsTest, DoubleClickCollapsesAnExpandedRouteOnlyWhenItWasSelectedBefore) {
  Add(Named(1, "One", 2));
  Add(Named(2, "Two", 1));
  HWND tree = report->Tree().GetSafeHwnd();
  report->Tree().Expand(report->RouteItem(1), TVE_EXPAND);
  // Selecting route 2 after the expansion leaves route 1 expanded but not selected, which is the
  // state the first double click needs.
  Select(report->RouteItem(2));
  // Route 1 was not selected: the first press selects it, the double click leaves it expanded.
  tree_double_click(tree, report->RouteItem(1));
  pump();
  EXPECT_EQ(report->Tree().GetSelectedItem(), report->RouteItem(1));
  EXPECT_TRUE(RouteExpanded(*report, 1));
  // Now it was: the same double click collapses it, and the next one expands it again.
  clock_.advance(2000);
  tree_double_click(tree, report->RouteItem(1));
  pump();
  EXPECT_FALSE(RouteExpanded(*report, 1));
  // The test clock moves well past the double-click time, so the next press isn't paired with the
  // last one.
  clock_.advance(2000);
  tree_double_click(tree, report->RouteItem(1));
  pump();
  EXPECT_TRUE(RouteExpanded(*report, 1));
  // The expand button toggles any route, selected or not, without selecting it.
  struct Case {
    // The expected state follows from the clicks so far: route 1 starts expanded and route 2
    // collapsed, and each click flips the route it hits.
    LONG key;
    bool expanded;
  } cases[] = {{1, false}, {2, true}, {2, false}, {1, true}};
  for (const Case& c : cases) {
    clock_.advance(2000);
    tree_click(tree, report->RouteItem(c.key), TreePart::button);
    pump();
    EXPECT_EQ(RouteExpanded(*report, c.key), c.expanded) << c.key;
    EXPECT_EQ(report->Tree().GetSelectedItem(), report->RouteItem(1));
  }
}

TEST_F(RouteTreeItemsTest, WaitCursorWhileTheContainerAnswersRestoredAfter) {
  Add(Named(1, "One", 2));
  Add(Named(2, "Two", 1));
  const HCURSOR wait = LoadCursorA(HINSTANCE{}, IDC_WAIT);
  const HCURSOR arrow = LoadCursorA(HINSTANCE{}, IDC_ARROW);
  // Each rule notes the cursor while the container is handling the event, the one moment at which
  // the wait cursor has to be showing.
  std::vector<std::pair<DISPID, HCURSOR>> seen;
  for (DISPID id : {pellastor_tlb::kEv_SetActiveRoute, pellastor_tlb::kEv_ShowRoute, pellastor_tlb::kEv_SetMapMBR})
    wired.container->rules.push_back({id, std::nullopt, std::nullopt, ModelContainer::Action::Answer, false,
                                      [&seen, id](const EventCall&) { seen.emplace_back(id, current_cursor()); }});
  struct Case {
    const char* legend;
    std::function<void()> act;
    DISPID event;
  } cases[] = {
      {"click on another route", [&] { click_at(LabelOf(report->RouteItem(2))); }, pellastor_tlb::kEv_SetActiveRoute},
      {"click on a check image", [&] { click_at(StateIconOf(report->RouteItem(1))); }, pellastor_tlb::kEv_ShowRoute},
      {"double click on a route",
       [&] { tree_double_click(report->Tree().GetSafeHwnd(), report->RouteItem(2)); },
       pellastor_tlb::kEv_SetMapMBR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    clock_.advance(2000);
    // Starting from the arrow means that a wait cursor seen in the handler was set during this
    // action and not left by the case before.
    SetCursor(arrow);
    seen.clear();
    c.act();
    pump();
    // An action may fire other events too, and those are passed over. The flag keeps the case from
    // passing when the expected event never came.
    bool answered = false;
    for (const auto& [id, cursor] : seen)
      if (id == c.event) {
        answered = true;
        EXPECT_EQ(cursor, wait);
      }
    EXPECT_TRUE(answered);
    EXPECT_NE(current_cursor(), wait);
  }
  // The wait cursor went through the platform's cursor calls.
  const std::vector<HCURSOR> history = cursor_history();
  EXPECT_NE(std::find(history.begin(), history.end(), wait), history.end());
}
