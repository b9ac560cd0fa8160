// A Radar search from the pane: the radius checks before a run, the progress of a scripted run through
// the control's codes, the interrupt keys and buttons of the pump, input kept from every other window,
// and a quit request during a run.
#include "radar_pane_fixture.h"

#include <plat/win/controls.h>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// A host event delivered from the pane's pump: another tab becomes current, so the pane window goes.
CLumeraControl* g_switching = nullptr;
// A timer without a window calls this function when its message is dispatched, so the tab switch
// happens inside whichever message loop is running at that moment. Killing the timer first makes
// it fire once, and a null g_switching turns a late call into a no-op.
void SwitchTabOnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(HWND{}, id);
  if (g_switching) g_switching->SelectSubtab(kLumeraTabQuickSearch);
}

TEST_F(RadarPaneTest, RadiusChecksBeforeARun) {
  struct Case {
    const char* name;
    const char* radius;
    double max_mi;
    const char* message;  // null: the run starts
  };
  // The backspace is typed over the whole text and so empties the box, which is refused like 0.
  // The twelve digits do not fit in 32 bits and must still count as above the limit, not wrap
  // round to a small radius.
  const Case cases[] = {
      {"zero", "0", 10, "Select a valid search distance."},
      {"emptied", "\b", 10, "Select a valid search distance."},
      {"above the limit", "11", 10, "Distance must be no more than 10 miles."},
      {"twelve digits", "999999999999", 10, "Distance must be no more than 10 miles."},
      {"within", "3", 10, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().MaxDistMI = c.max_mi;
    open_radar();
    type_into(460, c.radius);
    // The recorded radii are dropped for each case, so an empty list below means that this search
    // started no run.
    run_radius_km_.clear();
    fake_->clear();
    click(child(433));
    pump();
    const auto got = fake_->described();
    ASSERT_GE(got.size(), 2u) << Joined(got);
    EXPECT_EQ(got[0], "49") << "the repeat timer is stopped first";
    EXPECT_EQ(got[1], "44");
    if (c.message) {
      // The 48 in this text is the second argument of code 1. It is unrelated to the code 48
      // expected as the last entry.
      const std::string box = std::string("1(\"") + c.message + "\", 48)";
      EXPECT_NE(std::find(got.begin(), got.end(), box), got.end()) << Joined(got);
      EXPECT_TRUE(run_radius_km_.empty());
      EXPECT_EQ(GetFocus(), child(460));
      EXPECT_EQ(got.back(), "48") << "finished: the timer is re-armed";
    } else {
      ASSERT_EQ(run_radius_km_.size(), 1u);
      EXPECT_DOUBLE_EQ(run_radius_km_[0], 3 * 1.609344);
    }
    // The text is saved whether or not the radius is accepted, so 11 is stored although it is
    // refused. The backspace case stores an empty text.
    EXPECT_EQ(std::string(radius_), std::string(c.radius) == "\b" ? "" : c.radius)
        << "the typed radius is saved into the state";
    click(item(kLumeraTabQuickSearch));
    pump();
  }
}

// A refused radius is left selected in its box with the keyboard there, so the next keys typed replace it.
TEST_F(RadarPaneTest, ARefusedRadiusIsRetypedInPlace) {
  // One value from each refusal: 0 is no valid distance and 11 is over the limit of 10.
  for (const char* refused : {"0", "11"}) {
    SCOPED_TRACE(refused);
    state().MaxDistMI = 10;
    open_radar();
    type_into(460, refused);
    click(child(433));
    pump();
    EXPECT_EQ(GetFocus(), child(460));
    // The starting values differ from the expected answer, so a message that is not answered
    // cannot pass for a full selection.
    DWORD from = 99, to = 0;
    SendMessageA(child(460), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, static_cast<DWORD>(GetWindowTextLengthA(child(460))));
    // Typed without setting the focus or selecting first: only the selection left by the refusal
    // makes the 7 replace the old text instead of joining it.
    plat::testing::type_text("7");
    pump();
    EXPECT_EQ(text_of(460), "7");
    click(item(kLumeraTabQuickSearch));
    pump();
  }
}

TEST_F(RadarPaneTest, NothingStartsWhileARunIsInProgress) {
  open_radar();
  // The flag is set by hand with no run behind it. The click must then send nothing, not even the
  // 49 that otherwise comes first.
  state().RadarInProgress = 1;
  fake_->clear();
  click(child(433));
  pump();
  expect_commands({}, "a search in progress is not started again");
}

TEST_F(RadarPaneTest, ProgressOfARunAndItsResults) {
  open_radar();
  struct Seen {
    bool interrupt_visible, text_visible, search_enabled;
    std::string percent, current, line1, hint;
    int bar;
  };
  // One entry is added per candidate, before that candidate is reported, so entry 0 shows the pane
  // just after BEGIN.
  std::vector<Seen> seen;
  script_run(
      4, [&](int) {
        // What the pane showed after the previous candidate.
        seen.push_back({IsWindowVisible(child(434)) != FALSE, IsWindowVisible(child(465)) != FALSE,
                        IsWindowEnabled(child(433)) != FALSE, text_of(477), text_of(461), rich_text(475),
                        text_of(476), static_cast<int>(SendMessageA(child(480), PBM_GETPOS, 0, 0))});
      },
      [&] {
        add_destination("Shell");
        add_destination("Exxon");
      });
  click(child(433));
  // The whole scripted run has taken place by the time this returns, so the entries and the final
  // controls can be checked together afterwards.
  pump();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(seen[0].interrupt_visible);
  EXPECT_FALSE(seen[0].text_visible);
  EXPECT_FALSE(seen[0].search_enabled);
  EXPECT_EQ(seen[0].percent, "") << "emptied at BEGIN";
  // Entry 2 is taken after candidates 0 and 1 of four, so the progress is 2 / 4 = 50 percent and
  // the name shown is Candidate 1.
  EXPECT_EQ(seen[2].percent, "50%");
  EXPECT_EQ(seen[2].bar, 50);
  EXPECT_EQ(seen[2].current, "Candidate 1");
  EXPECT_EQ(seen[2].line1, "Searching...");
  EXPECT_EQ(seen[2].hint, "Click INTERRUPT to list items found so far.");
  // An answer of 1 lets the run go on and 0 stops it, one answer per candidate.
  EXPECT_EQ(answers_, (std::vector<int32_t>{1, 1, 1, 1}));
  // Back to the normal controls with the destinations listed, the first selected.
  EXPECT_FALSE(IsWindowVisible(child(434)));
  EXPECT_TRUE(IsWindowVisible(child(465)));
  EXPECT_EQ(row_names(), (std::vector<std::string>{"Shell", "Exxon"}));
  EXPECT_EQ(list_rows(child(462))[0].state & LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(state().ItinSelectionParam, 0);
  EXPECT_EQ(GetFocus(), child(462));
  const auto got = fake_->described();
  EXPECT_EQ(got.back(), "48") << "the repeat timer re-armed at the end";
}

TEST_F(RadarPaneTest, InterruptKeysAndButton) {
  struct Case {
    const char* name;
    std::function<void()> input;
    bool interrupts;
  };
  // The positions are looked up when the input is sent, in the middle of the run, when Interrupt
  // is laid out and visible.
  auto at_interrupt = [this] { return center_of(child(434)); };
  auto elsewhere = [this] { return center_of(child(462)); };
  const Case cases[] = {
      {"Enter", [] { key(VK_RETURN); }, true},
      {"Escape", [] { key(VK_ESCAPE); }, true},
      {"Space", [] { key(VK_SPACE); }, true},
      {"another key", [] { key('A'); }, false},
      {"a click on Interrupt",
       [=] {
         mouse_down(at_interrupt());
         mouse_up(at_interrupt());
       },
       true},
      {"pressed on Interrupt, released elsewhere",
       [=] {
         // Interrupt acts as a button does: the press and the release must both be on it, so this
         // pair and the reverse one below leave the run going.
         mouse_down(at_interrupt());
         mouse_up(elsewhere());
       },
       false},
      {"pressed elsewhere, released on Interrupt",
       [=] {
         mouse_down(elsewhere());
         mouse_up(at_interrupt());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_radar();
    script_run(5, [&](int i) {
      // Input sent at step 2 is handled before that candidate is answered. The answers are then 1,
      // 1, 0, three in all, against five when the run completes.
      if (i == 2) c.input();
    });
    click(child(433));
    pump();
    EXPECT_EQ(answers_.size(), c.interrupts ? 3u : 5u);
    EXPECT_EQ(answers_.back(), c.interrupts ? 0 : 1);
    EXPECT_FALSE(IsWindowVisible(child(434))) << "the run ended";
  }
}

TEST_F(RadarPaneTest, InputDuringARunReachesOnlyThePane) {
  open_radar();
  // Declared outside the step function so that the spies go on recording until the run is over.
  std::unique_ptr<MessageSpy> host, search, list;
  script_run(3, [&](int i) {
    if (i == 0) {
      // The spies are attached in the first step and not before the run, since the click on Search
      // that starts it would otherwise be recorded as well.
      host = std::make_unique<MessageSpy>(top_);
      search = std::make_unique<MessageSpy>(child(433));
      list = std::make_unique<MessageSpy>(child(462));
      click_at(center_of(top_));
      click(child(433));
      click(item(kLumeraTabQuickSearch));
      key('X');
    }
  });
  click(child(433));
  pump();
  const std::vector<UINT> input{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR};
  EXPECT_TRUE(host->messages(input).empty());
  EXPECT_TRUE(search->messages(input).empty());
  EXPECT_TRUE(list->messages(input).empty());
  EXPECT_EQ(control_->current_tab(), kLumeraTabRadar) << "the tab click did not switch";
  EXPECT_EQ(answers_, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(run_radius_km_.size(), 1u) << "the click on Search started no second run";
}

TEST_F(RadarPaneTest, QuitDuringARunIsPostedAgain) {
  open_radar();
  MSG quit{};
  bool quit_seen = false;
  script_run(4, [&](int i) {
    // The pane's message loop takes this quit out of the queue during step 1. It answers 0 to stop
    // the run and has to post the quit again, or the application's loop would never see it.
    if (i == 1) PostQuitMessage(7);
  });
  // The repeat timer's way in: the control's code 8, with no test pump after it.
  message(LCTL_RADAR_RUN);
  EXPECT_EQ(answers_, (std::vector<int32_t>{1, 0})) << "the run is interrupted";
  // The quit is still in the queue for the application's own loop.
  for (int i = 0; i < 1000 && !quit_seen && PeekMessageA(&quit, HWND{}, 0, 0, PM_REMOVE); ++i) {
    if (quit.message == WM_QUIT) {
      // The exit code has to survive the second posting, not just the quit itself.
      quit_seen = quit.wParam == 7;
      break;
    }
    DispatchMessageA(&quit);
  }
  EXPECT_TRUE(quit_seen);
}

TEST_F(RadarPaneTest, APaneWindowGoneDuringItsPumpInterruptsTheRun) {
  open_radar();
  g_switching = control_;
  script_run(4, [&](int i) {
    if (i == 1) {
      SetTimer(HWND{}, 0, 10, &SwitchTabOnTimer);
      // Advancing the test clock by the full 10 ms makes the timer due at once, so it fires in the
      // message handling that follows this step.
      clock_.advance(10);
    }
  });
  message(LCTL_RADAR_RUN);
  // Cleared so that a timer message arriving later cannot switch the tab under the checks below.
  g_switching = nullptr;
  EXPECT_EQ(answers_, (std::vector<int32_t>{1, 0})) << "the run stops at the candidate whose pump lost the window";
  // CLEAR and FINISHED bring the tab back with the normal controls.
  EXPECT_EQ(control_->current_tab(), kLumeraTabRadar);
  EXPECT_FALSE(IsWindowVisible(child(434)));
  EXPECT_TRUE(IsWindowVisible(child(465)));
}

}  // namespace
