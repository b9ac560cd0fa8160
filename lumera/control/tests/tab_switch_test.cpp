// The find control's tab switch, the tab buttons and the pane layout, driven by clicks on the tab
// buttons and by the component's hand-over.
#include <find_control_fixture.h>

#include <plat/testing/win_drawing.h>

#include <algorithm>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// RECT has no comparison operator of its own, so the four edges are compared one by one.
inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class TabSwitchTest : public FindControlTest {};

TEST_F(TabSwitchTest, HandOverSelectsTheRecordsTabAfterTheWindowExists) {
  // The record is filled before hosting, because SetState reads the tab from it during
  // host_control.
  state().SelectedSubtab = kLumeraTabAdvanced;
  host_control();
  EXPECT_EQ(control_->current_tab(), kLumeraTabAdvanced);
  EXPECT_TRUE(IsWindow(pane_window(kLumeraTabAdvanced)));
  EXPECT_EQ(GetParent(pane_window(kLumeraTabAdvanced)), control_->m_hWnd);
  expect_commands({"50", "28", "6(false)"}, "SetState switches to the record's tab");
  char text[64] = {};
  GetWindowTextA(item(kLumeraTabQuickSearch), text, sizeof(text));
  EXPECT_STREQ(text, "QuickSearch");
}

// From-tab, to-tab, state present or not, EnableRadar: the commands, the pane windows and the record.
TEST_F(TabSwitchTest, SwitchTable) {
  struct Case {
    const char* name;
    int from, to;
    bool with_state;
    int enable_radar;
    std::vector<std::string> commands;
  };
  // Two rows stand out. The switch to Radar leaves out command 28, and the switch away from Radar
  // runs with EnableRadar 0, so a control can start on that tab while its button is hidden.
  const Case cases[] = {
      {"QuickSearch to Advanced", 427, 428, true, 1, {"50", "28", "6(false)"}},
      {"Advanced to Results", 428, 429, true, 1, {"50", "28", "6(false)"}},
      {"QuickSearch to Radar sends no clear", 427, 430, true, 1, {"50", "6(false)"}},
      {"Radar to QuickSearch", 430, 427, true, 0, {"50", "28", "6(false)"}},
      {"the same tab sends 50 only", 428, 428, true, 1, {"50"}},
      {"without a state the switch still happens", 427, 429, false, 1, {"50", "28", "6(false)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row needs a new control, since the start tab is taken from the record when it is
    // handed over.
    remake();
    state().SelectedSubtab = c.from;
    state().EnableRadar = c.enable_radar;
    host_control(c.with_state);
    if (!c.with_state) {
      // Connected, but no record handed over yet: the first tab comes from a click.
      control_->Connect(fake_->GetControllingUnknown(), framework(), 2, 1);
      click(item(c.from));
      pump();
    }
    // Two selected items give pSelections something to lose: a real switch with a record must
    // empty it, while a click on the same tab or a switch without a record must keep both.
    fake_->select_item();
    fake_->select_item();
    fake_->clear();
    // The handle is kept from before the click. Afterwards it tells a pane that was destroyed from
    // one that was left alone, which looking it up again by tab could not.
    const HWND before = pane_window(c.from);
    click(item(c.to));
    pump();
    expect_commands(c.commands, c.name);
    EXPECT_EQ(control_->current_tab(), c.to);
    EXPECT_TRUE(IsWindow(pane_window(c.to)));
    if (c.from != c.to) {
      EXPECT_FALSE(IsWindow(before)) << "the old pane window is destroyed";
    } else {
      EXPECT_EQ(pane_window(c.to), before) << "the same tab keeps its pane";
    }
    if (c.with_state) {
      EXPECT_EQ(state().SelectedSubtab, c.to);
      EXPECT_EQ(fake_->selections.empty(), c.from != c.to) << "pSelections emptied on a real switch";
      EXPECT_EQ(IsWindowVisible(item(kLumeraTabRadar)) != FALSE, c.enable_radar != 0);
    } else {
      EXPECT_EQ(fake_->selections.size(), 2u) << "no record: pSelections untouched";
    }
  }
}

TEST_F(TabSwitchTest, IdsOutsideTheFourChangeNothing) {
  host_control();
  fake_->clear();
  // 426 and 431 sit directly beside the valid ids 427 to 430. Neither the current tab, the record
  // nor the component may notice such a call.
  for (int id : {-1, 0, 426, 431}) {
    control_->SelectSubtab(id);
    EXPECT_EQ(control_->current_tab(), kLumeraTabQuickSearch);
  }
  expect_commands({}, "an id outside 427..430 sends nothing");
  EXPECT_EQ(state().SelectedSubtab, kLumeraTabQuickSearch);
}

TEST_F(TabSwitchTest, SetStateWithoutATabSelectsQuickSearch) {
  // With -1 in the record the control falls back to QuickSearch and writes that choice back, so
  // record and control agree after the hand-over.
  state().SelectedSubtab = -1;
  host_control();
  EXPECT_EQ(control_->current_tab(), kLumeraTabQuickSearch);
  EXPECT_EQ(state().SelectedSubtab, kLumeraTabQuickSearch);
}

// A null record is refused before anything changes. The control keeps the address it was given,
// not a copy, which is why the last check compares pointers.
TEST_F(TabSwitchTest, NullRecordsAnswerEPointerAndKeepTheState) {
  host_control();
  EXPECT_EQ(control_->SetState(nullptr), E_POINTER);
  EXPECT_EQ(control_->GetState(nullptr, VARIANT_FALSE), E_POINTER);
  EXPECT_EQ(control_->state(), &state());
}

// With Results current the Advanced button is drawn latched: sunken, hilite brush, bold font.
TEST_F(TabSwitchTest, ResultsLatchesTheAdvancedButton) {
  host_control();
  click(item(kLumeraTabResults));
  pump();
  EXPECT_EQ(control_->OwnerDrawRow(kLumeraTabAdvanced)->state, 1u);
  EXPECT_EQ(control_->OwnerDrawRow(kLumeraTabQuickSearch)->state, 0u);
  EXPECT_EQ(control_->OwnerDrawRow(kLumeraTabRadar)->state, 0u);
  // Takes the last edge drawn, as a button may be painted several times. The recorded flags carry
  // the edge kind in their upper 16 bits, and 0 stands for no edge drawn, which equals neither
  // expected kind.
  auto edge = [&](int id) {
    const auto ops = draw_ops(item(id), "DrawEdge");
    return ops.empty() ? 0u : ops.back().flags >> 16;
  };
  auto weight = [&](int id) {
    const auto texts = drawn_texts(item(id));
    return texts.empty() ? 0 : static_cast<int>(texts.back().font.lfWeight);
  };
  EXPECT_EQ(edge(kLumeraTabAdvanced), EDGE_SUNKEN);
  EXPECT_EQ(edge(kLumeraTabQuickSearch), EDGE_RAISED);
  EXPECT_GE(weight(kLumeraTabAdvanced), 700) << "bold while latched";
  EXPECT_LT(weight(kLumeraTabQuickSearch), 700);
  // Going back must release the latch on Advanced as well as set the one on QuickSearch.
  click(item(kLumeraTabQuickSearch));
  pump();
  EXPECT_EQ(control_->OwnerDrawRow(kLumeraTabAdvanced)->state, 0u);
  EXPECT_EQ(control_->OwnerDrawRow(kLumeraTabQuickSearch)->state, 1u);
}

TEST_F(TabSwitchTest, TabButtonsAndPaneFollowTheLayout) {
  host_control();
  // Positions 5, 6, 7: left 2, top 2 + 22k, right 82, bottom 23 + 22k.
  const int ids[] = {kLumeraTabQuickSearch, kLumeraTabAdvanced, kLumeraTabRadar};
  // With k = 2 the Radar button spans 46 to 67. The Results button follows in the next step, 2 +
  // 22 * 3 = 68 to 89, but starts at left 1 instead of 2.
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(SameRect(child_rect(control_->m_hWnd, item(ids[k])), RECT{2, 2 + 22 * k, 82, 23 + 22 * k})) << ids[k];
  EXPECT_TRUE(SameRect(child_rect(control_->m_hWnd, item(kLumeraTabResults)), RECT{1, 68, 82, 89}));
  const RECT bigger{0, 0, 500, 120};
  control_->SetObjectRects(&bigger);
  pump();
  RECT client{};
  // The expected pane is worked out from the real client area rather than from the 500 by 120
  // passed in. It starts 5 pixels right of the buttons' edge at 82 and keeps 3 pixels free at the
  // top and right, none at the bottom.
  GetClientRect(control_->m_hWnd, &client);
  EXPECT_TRUE(SameRect(child_rect(control_->m_hWnd, pane_window(kLumeraTabQuickSearch)),
                       RECT{87, client.top + 3, client.right - 3, client.bottom}));
}

// In express mode all four buttons share one column: height 18 plus a gap of 1 gives steps of 19,
// so the tops lie at y, y + 19, y + 38 and y + 57. Results comes before Radar here, while the
// normal layout has it below Radar.
TEST_F(TabSwitchTest, ExpressModeStacksTheButtonsAtTheStandardHeight) {
  state().m_ExpressMode = 1;
  state().m_nStandardControlHeight = 18;
  state().EnableRadar = 0;
  host_control();
  control_->SelectSubtab(kLumeraTabAdvanced);
  const int y = child_rect(control_->m_hWnd, item(kLumeraTabQuickSearch)).top;
  int slot = 0;
  for (int id : {427, 428, 429, 430}) {
    const RECT r = child_rect(control_->m_hWnd, item(id));
    EXPECT_EQ(r.top, y + slot * 19) << id;
    EXPECT_EQ(r.bottom - r.top, 18) << id;
    ++slot;
  }
  // The hidden Radar button was still given its place and size in the loop above; EnableRadar only
  // decides whether it shows.
  EXPECT_FALSE(IsWindowVisible(item(kLumeraTabRadar)));
}

}  // namespace

// The tab and the pane window are separate things: when the window cannot be made, the control
// still changes tab, destroys the old pane and sends the usual commands, then has to live without
// a pane until the next switch.
TEST_F(TabSwitchTest, APaneWindowThatFailsLeavesTheTabWithoutAPane) {
  panes_.no_window = {"results"};
  remake();
  host_control();
  // Fetched while QuickSearch is current, so that its destruction can be checked after the switch.
  const HWND quick = pane_window(kLumeraTabQuickSearch);
  ASSERT_TRUE(IsWindow(quick));
  fake_->clear();
  panes_.log.clear();
  click(item(kLumeraTabResults));
  pump();
  expect_commands({"50", "28", "6(false)"}, "the switch is made though the pane has no window");
  EXPECT_EQ(control_->current_tab(), kLumeraTabResults);
  EXPECT_FALSE(IsWindow(quick));
  EXPECT_EQ(pane_window(kLumeraTabResults), HWND{});
  // Shows that the Results window was asked for and refused, so the null handle above does not
  // merely mean that no one tried.
  EXPECT_NE(std::find(panes_.log.begin(), panes_.log.end(), "results.window refused"), panes_.log.end());
  // Focus without a pane window stays inside the control.
  message(LCTL_FOCUS_FIRST);
  // Either the control itself or one of its children may hold the focus; it must not be lost to
  // another window.
  EXPECT_TRUE(GetFocus() == control_->m_hWnd || IsChild(control_->m_hWnd, GetFocus()));
  // The next switch goes on as usual.
  click(item(kLumeraTabAdvanced));
  pump();
  EXPECT_EQ(control_->current_tab(), kLumeraTabAdvanced);
  EXPECT_TRUE(IsWindow(pane_window(kLumeraTabAdvanced)));
  EXPECT_EQ(state().SelectedSubtab, kLumeraTabAdvanced);
}
