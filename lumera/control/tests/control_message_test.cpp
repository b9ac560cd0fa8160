// The control interface as the component drives it: the Message table, the search text, the hand-over
// and the focus rules.
#include <find_control_fixture.h>

#include <plat/com/bstr.h>

#include <cstdlib>
#include <memory>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// Drives the control through its Message entry and checks what comes out: the result variant, the
// current tab, the pane calls in panes_.log, the commands recorded by fake_, reference counts and
// the focus. host_control() gives a connected control, while host_control(false) leaves the
// hand-over to the test. The logs keep growing, so tests clear them just before the step they
// judge, or look only at the last entry. Pane script settings are made before the control is
// hosted.
class ControlMessageTest : public FindControlTest {};

// Every code with its pvResult outcome: cleared, untouched, or the code's answer.
TEST_F(ControlMessageTest, MessageTable) {
  struct Case {
    LONG code;
    HRESULT hr;
    bool cleared;
    int tab_after;  // 0: unchanged
    std::vector<std::string> pane_calls;
  };
  // The rows with E_INVALIDARG also expect a cleared result, no tab switch and no pane call, so a
  // refused code must have no side effect.
  const Case cases[] = {
      {1, S_OK, true, 0, {"quick.GetInputBox"}},
      {2, S_OK, true, 0, {}},
      {3, S_OK, true, 0, {"quick.Refresh(1)"}},
      {5, S_OK, false, 0, {}},
      {6, E_INVALIDARG, true, 0, {}},
      {7, S_OK, false, 0, {}},
      {8, S_OK, false, 430, {"radar.RunSearch"}},
      {9, S_OK, false, 430, {"radar.BeginSearch(1)"}},
      {10, S_OK, false, 430, {"radar.ClearSearch"}},
      {12, S_OK, false, 0, {"radar.FinishSearch"}},
      {0, E_INVALIDARG, true, 0, {}},
      {13, E_INVALIDARG, true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Each row gets a new control, because the tab and the first-message flag left by one row
    // would change the outcome of the next.
    remake();
    host_control();
    panes_.log.clear();
    // Going in as VT_I4 lets the type alone tell the two outcomes apart: VT_EMPTY means cleared,
    // VT_I4 means left alone.
    VARIANT result = I4(77);
    EXPECT_EQ(message(c.code, I4(1), I4(0), &result), c.hr);
    EXPECT_EQ(result.vt, c.cleared ? VT_EMPTY : VT_I4);
    // A tab_after of 0 stands for the quick tab, where a newly hosted control starts.
    EXPECT_EQ(control_->current_tab(), c.tab_after ? c.tab_after : kLumeraTabQuickSearch);
    std::vector<std::string> calls;
    for (const std::string& e : panes_.log)
      if (e.find("MapTag") == std::string::npos) calls.push_back(e);
    EXPECT_EQ(calls, c.pane_calls);
    EXPECT_FALSE(control_->first_message()) << "cleared at the end of every call";
  }
}

TEST_F(ControlMessageTest, SelectAllGoesToTheCurrentResultList) {
  host_control();
  message(LCTL_SELECT_ALL, I4(0));
  message(LCTL_SELECT_ALL, I4(1));
  control_->SelectSubtab(kLumeraTabResults);
  panes_.log.clear();
  message(LCTL_SELECT_ALL, I4(1));
  message(LCTL_SELECT_ALL, I4(0));
  // Two messages, with 1 and with 0, must leave exactly one entry: only one of the two values
  // makes the pane select.
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"results.SelectAllResults"}));
}

TEST_F(ControlMessageTest, RouteChangedOnlyOnRadar) {
  host_control();
  message(LCTL_ROUTE_CHANGED);
  control_->SelectSubtab(kLumeraTabRadar);
  // Cleared after the switch, since selecting a tab may log pane calls of its own.
  panes_.log.clear();
  message(LCTL_ROUTE_CHANGED);
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"radar.UpdateControls"}));
}

TEST_F(ControlMessageTest, RadarAddItemAnswersWhetherNotInterrupted) {
  for (int interrupted : {0, 1}) {
    remake();
    // Set between remake() and host_control(), so the new control works with this value from the
    // start.
    panes_.interrupted = interrupted;
    host_control();
    plat::Variant text("Shell");
    VARIANT result = Empty();
    EXPECT_EQ(message(LCTL_RADAR_ADD_ITEM, *text.get(), I4(3), &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    // The answer is the reverse of the script: interrupted 0 gives 1, interrupted 1 gives 0.
    EXPECT_EQ(plat::VariantI4(result), interrupted ? 0 : 1);
    EXPECT_EQ(control_->current_tab(), kLumeraTabRadar);
    // Only the last entry is compared, because the switch to the radar tab may have logged calls
    // before it.
    EXPECT_EQ(panes_.log.back(), "radar.AddFoundItem(Shell, 3)");
  }
  // Not a BSTR: the empty text; no result pointer: nothing written.
  panes_.log.clear();
  // Runs on the control left by the last pass of the loop, which is already on the radar tab.
  EXPECT_EQ(message(LCTL_RADAR_ADD_ITEM, I4(12345), I4(4), nullptr), S_OK);
  EXPECT_EQ(panes_.log.back(), "radar.AddFoundItem(, 4)");
}

TEST_F(ControlMessageTest, PaneLeftOutStillSwitches) {
  // Must be set before remake(), so that the new control is made without a radar pane. The command
  // must still succeed and change the tab.
  panes_.left_out = {"radar"};
  remake();
  host_control();
  VARIANT result = Empty();
  EXPECT_EQ(message(LCTL_RADAR_RUN, Empty(), Empty(), &result), S_OK);
  EXPECT_EQ(control_->current_tab(), kLumeraTabRadar);
}

// ---- LCTL_SEARCH_TEXT ----

TEST_F(ControlMessageTest, SearchTextRefusals) {
  host_control();
  plat::Variant text("Main St");
  plat::Variant empty_text("");
  struct Case {
    const char* name;
    // A shallow copy: the strings belong to text and empty_text, which have to outlive the table.
    VARIANT p1;
    int32_t index;
  };
  // The case names give the shape of the option list: four entries, the one at 2 null. So 4 is the
  // first index past the end, and 2 passes the range test but finds no option.
  const Case cases[] = {
      {"empty text", *empty_text.get(), 0},
      {"not a BSTR", I4(5), 0},
      {"index -1", *text.get(), -1},
      {"index = count", *text.get(), 4},
      {"a null option", *text.get(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a VT_I4 value so that VT_EMPTY afterwards proves the refusal cleared it.
    VARIANT result = I4(9);
    EXPECT_EQ(message(LCTL_SEARCH_TEXT, c.p1, I4(c.index), &result), E_FAIL);
    EXPECT_EQ(result.vt, VT_EMPTY);
  }
}

TEST_F(ControlMessageTest, SearchTextIntoQuickSearchAnswersTheResultRectangle) {
  host_control();
  fake_->quick_mbr = {0x30000000, 0x60000000, 0x31000000, 0x61000000};
  // A real heap pointer, placed above 4 GiB where the heap allows it.
  auto out = std::make_unique<uint32_t[]>(4);
  // Filled with ones so that a slot the control did not write cannot pass for a zero or for a
  // coordinate.
  std::fill(out.get(), out.get() + 4, 0xFFFFFFFFu);
  VARIANT result = Empty();
  // The variant carries the address in and the control writes through it. It is not cleared on
  // success, so the same variant serves again for the advanced search below.
  plat::SetVariantPtr(result, out.get());
  plat::Variant text("Main St");
  fake_->clear();
  EXPECT_EQ(message(LCTL_SEARCH_TEXT, *text.get(), I4(0), &result), S_OK);
  EXPECT_EQ(panes_.log.back(), "quick.SetSearchText(Main St)");
  EXPECT_EQ(out[0], 0x30000000u);
  EXPECT_EQ(out[3], 0x61000000u);
  // Another result type: S_OK, nothing written.
  VARIANT other = Empty();
  plat::SetVariantBool(other, true);
  EXPECT_EQ(message(LCTL_SEARCH_TEXT, *text.get(), I4(0), &other), S_OK);
  // An Advanced option: the Advanced pane and the results rectangle.
  fake_->results_mbr = {1, 2, 3, 4};
  EXPECT_EQ(message(LCTL_SEARCH_TEXT, *text.get(), I4(3), &result), S_OK);
  EXPECT_EQ(control_->current_tab(), kLumeraTabAdvanced);
  EXPECT_EQ(panes_.log.back(), "advanced.SearchWithOption(3, Main St)");
  EXPECT_EQ(out[0], 1u);
  EXPECT_EQ(out[3], 4u);
}

// ---- Hand-over ----

TEST_F(ControlMessageTest, ConnectReadsTheAppearanceAndConnectsEachPane) {
  // Hosted without the hand-over, so the appearance values are in place before attach makes the
  // control read them.
  host_control(false);
  // Each id gets its own value, 0x020200 for 2 up to 0x0A0A00 for 10, so a mixed-up index would
  // show.
  for (LONG id = 2; id <= 10; ++id) framework_->set_appearance(id, 0x010100 * id);
  LONG font = 0;
  framework_->GetValue(1, &font);
  ASSERT_EQ(fake_->attach(control_, framework()), S_OK);
  for (size_t id = 2; id <= 10; ++id) EXPECT_EQ(control_->appearance().values[id], static_cast<LONG>(0x010100 * id)) << id;
  EXPECT_EQ(control_->appearance().values[1], font);
  // The framework may have no font value, and then there is nothing to compare. The handles are
  // compared as 32 bits because the value travels in a LONG.
  if (font != 0) {
    EXPECT_EQ(static_cast<uint32_t>(SendMessageA(item(kLumeraTabAdvanced), WM_GETFONT, 0, 0)), static_cast<uint32_t>(font));
  }
  for (FindPane* pane : {control_->PaneOfTab(427), control_->PaneOfTab(428), control_->PaneOfTab(429),
                         control_->PaneOfTab(430)})
    EXPECT_EQ(pane->Dialog().framework(), framework());
  EXPECT_EQ(control_->GetComponentCookie(), 2);
  EXPECT_EQ(control_->GetWindowCookie(), 1);
}

TEST_F(ControlMessageTest, NoFontValueSendsNoFont) {
  host_control(false);
  // With the font value at 0 the button must keep the font it had before the hand-over.
  framework_->set_appearance(1, 0);
  const LRESULT before = SendMessageA(item(kLumeraTabAdvanced), WM_GETFONT, 0, 0);
  ASSERT_EQ(fake_->attach(control_, framework()), S_OK);
  EXPECT_EQ(SendMessageA(item(kLumeraTabAdvanced), WM_GETFONT, 0, 0), before);
}

TEST_F(ControlMessageTest, GetStateSavesEachPaneInOrder) {
  host_control();
  control_->SelectSubtab(kLumeraTabResults);
  // Spoiled on purpose: the tab must be written back from the control when the state is asked for.
  state().SelectedSubtab = 0;
  panes_.log.clear();
  fake_->control_event_4();
  EXPECT_EQ(state().SelectedSubtab, kLumeraTabResults);
  EXPECT_EQ(panes_.log, (std::vector<std::string>{"quick.SaveState(0)", "advanced.SaveState", "results.SaveState(0)",
                                                  "radar.SaveState"}));
  panes_.log.clear();
  fake_->detach();
  // Detaching saves once more, now with 1 where the event above passed 0.
  EXPECT_EQ(panes_.log.front(), "quick.SaveState(1)");
  EXPECT_EQ(control_->component(), nullptr);
  EXPECT_EQ(control_->GetFramework(), nullptr);
  fake_->clear();
  // A switch normally sends commands; with the component gone, SendComponentMessage must drop them
  // while the switch itself still runs.
  control_->SelectSubtab(kLumeraTabQuickSearch);
  expect_commands({}, "nothing is sent without a component");
}

// A run of commands under a hold shares one reference to the component; a component disconnected during
// the run gets nothing more and stays alive until the hold ends; another one connected during it is held
// per command.
TEST_F(ControlMessageTest, ComponentHoldSharesOneReferenceForARunOfCommands) {
  host_control();
  // Release returns the count that is left, so this pair reads the number of references without
  // changing it.
  auto refs = [&] {
    fake_->AddRef();
    return fake_->Release();
  };
  const ULONG base = refs();
  ULONG during_call = 0;
  // The count is taken inside the handler, the only moment at which a reference held just for the
  // call can be seen.
  fake_->answer(LCMD_CLEAR_HIGHLIGHTS, [&](const RecordedCommand&, VARIANT*) { during_call = refs(); });
  fake_->clear();
  control_->SendComponentMessage(LCMD_CLEAR_HIGHLIGHTS);
  EXPECT_EQ(during_call, base + 1) << "held for the call";
  {
    const CLumeraControl::ComponentHold hold(control_);
    EXPECT_EQ(refs(), base + 1);
    control_->SendComponentMessage(LCMD_CLEAR_HIGHLIGHTS);
    EXPECT_EQ(during_call, base + 1) << "the hold's reference only";
    {
      const CLumeraControl::ComponentHold inner(control_);
      control_->SendComponentMessage(LCMD_CLEAR_HIGHLIGHTS);
      // One reference from each hold and none for the call, because the inner hold keeps the same
      // component that is being called.
      EXPECT_EQ(during_call, base + 2) << "the two holds' references only";
    }
    EXPECT_EQ(refs(), base + 1) << "the inner hold gave the outer one back";
    fake_->detach();
    // From base, the control's two references are gone and the hold's one is added: base - 2 + 1.
    EXPECT_EQ(refs(), base - 1) << "the control's own references went (2); the hold's stays";
    control_->SendComponentMessage(LCMD_CLEAR_HIGHLIGHTS);
    // Three commands were sent before the detach, one outside the holds, one under the first and
    // one under both. The fourth must not appear.
    expect_commands({"28", "28", "28"}, "nothing reaches a disconnected component");
    // Another component connected during the hold: not the held one.
    plat::ComObject<FakeLumeraComponent>* other = nullptr;
    plat::CreateObject(&other);
    EXPECT_EQ(other->attach(control_, framework()), S_OK);
    auto other_refs = [&] {
      other->AddRef();
      return other->Release();
    };
    other->clear();
    const ULONG connected = other_refs();
    ULONG other_during_call = 0;
    other->answer(LCMD_CLEAR_HIGHLIGHTS, [&](const RecordedCommand&, VARIANT*) { other_during_call = other_refs(); });
    control_->SendComponentMessage(LCMD_CLEAR_HIGHLIGHTS);
    // held_face_ still names the first component, so the relay takes a reference of its own for
    // this one.
    EXPECT_EQ(other_during_call, connected + 1) << "held for the call";
    EXPECT_EQ(other->described(), (std::vector<std::string>{"28"}));
    other->detach();
    // Gives back the test's own reference, after detach has broken the connection to the control.
    other->Release();
  }
  // With the hold ended only the control's two references are missing from base.
  EXPECT_EQ(refs(), base - 2) << "the hold's reference given back";
}

TEST_F(ControlMessageTest, FinalReleaseDestroysThePanesAndClearsHighlights) {
  host_control(false);
  // Connected by direct calls instead of through fake_->attach, because the Release below has to
  // be the last one.
  control_->Connect(fake_->GetControllingUnknown(), framework(), 2, 1);
  control_->SetState(&state());
  const HWND pane = pane_window(kLumeraTabQuickSearch);
  EXPECT_TRUE(IsWindow(pane));
  // The control's window goes first; the pane window is checked once the control itself has been
  // released.
  control_->DestroyControlWindow();
  fake_->clear();
  control_->Release();
  // The object is gone after the final release, so the pointer must not be used again.
  control_ = nullptr;
  expect_commands({"28"}, "the final release clears the highlights");
  EXPECT_FALSE(IsWindow(pane));
}

// ---- Focus ----

TEST_F(ControlMessageTest, OnlyTheFirstFocusFirstReachesThePanesField) {
  host_control();
  // The focus starts outside the control, so finding it in the input box proves that the message
  // moved it.
  focus(top_);
  message(LCTL_FOCUS_FIRST);
  const HWND input = GetDlgItem(pane_window(kLumeraTabQuickSearch), 435);
  // The input box may hand the focus to a child of its own, which is accepted too.
  EXPECT_TRUE(GetFocus() == input || IsChild(input, GetFocus()));
  message(LCTL_FOCUS_FIRST);
  EXPECT_EQ(GetFocus(), item(kLumeraTabQuickSearch)) << "later ones go to the control's first tab stop";
  message(LCTL_FOCUS_LAST);
  const HWND last = GetDlgItem(pane_window(kLumeraTabQuickSearch), 450);
  // The pane is reached here although the first message is long past: FocusLast does not depend on
  // it.
  EXPECT_EQ(GetFocus(), last);
}

TEST_F(ControlMessageTest, FocusFirstWithoutAnInputBoxGoesToTheTabButtons) {
  // The pane then has no input box to offer, so even the first message falls back to the control's
  // first tab stop.
  panes_.no_input_box = true;
  remake();
  host_control();
  message(LCTL_FOCUS_FIRST);
  EXPECT_EQ(GetFocus(), item(kLumeraTabQuickSearch));
}

TEST_F(ControlMessageTest, TabKeysAmongTheButtonsAndOutToTheHost) {
  host_control();
  focus(item(kLumeraTabAdvanced));
  key(VK_TAB);
  pump();
  EXPECT_EQ(GetFocus(), item(kLumeraTabResults));
  key(VK_TAB, kShift);
  pump();
  EXPECT_EQ(GetFocus(), item(kLumeraTabAdvanced));
  focus(item(kLumeraTabQuickSearch));
  framework_->record().clear();
  key(VK_TAB, kShift);
  pump();
  // Shift+Tab on the first button has nowhere to go inside the control, so the framework is asked
  // to move the focus. The last two numbers equal the component and window cookies checked above.
  EXPECT_EQ(focus_calls(), (std::vector<std::string>{"MoveFocus(-1, 0, 2, 1)"}));
  framework_->record().clear();
  focus(item(kLumeraTabAdvanced));
  key(VK_TAB, kCtrl);
  pump();
  // Ctrl+Tab leaves the control straight from a middle button, with the step in the second
  // argument instead of the first.
  EXPECT_EQ(focus_calls(), (std::vector<std::string>{"MoveFocus(0, -1, 2, 1)"}));
  // Tab from the last button goes into the pane.
  focus(item(kLumeraTabRadar));
  key(VK_TAB);
  pump();
  // Any window inside the pane will do, direct child or deeper, as the exact first field is not
  // the point here.
  EXPECT_EQ(GetParent(GetFocus()) == pane_window(kLumeraTabQuickSearch) ||
                IsChild(pane_window(kLumeraTabQuickSearch), GetFocus()),
            true);
}

}  // namespace
