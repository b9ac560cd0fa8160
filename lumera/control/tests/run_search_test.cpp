// RunSearch as tables of scripted component answers, the MapTag helpers, the helpers the panes call and
// re-entry from inside the component's and the panes' calls.
#include <find_control_fixture.h>

#include <plat/com/bstr.h>

#include <cstring>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// Held in the form in which the command log prints a message, quotes included, so that the
// scenario rows can join it into "1(" + text + ", 48)". The newline and the bold marks are
// compared as well.
const std::string kNotUnderstood =
    "\"QuickSearch cannot understand your search.  Try again following\none of the examples shown, or use "
    "<b>Advanced</b> to try a more specific search.\"";

// Scripts the component's answer to the parse command and reads the pane log back. The tests rely
// on two records: the commands the fake component received and the calls the fake panes received,
// both in the order they arrived.
class RunSearchTest : public FindControlTest {
 protected:
  // Code 3 sets the hint and its reliable flag and answers the parse text.
  void parse_answer(int32_t hint, int32_t reliable, std::string text) {
    // The answer runs later, inside RunSearch, when parse_answer has long returned; hint, flag and
    // text are therefore captured by value. The hint and its flag travel through the shared state
    // record, and only the text travels in the result.
    fake_->answer(LCMD_PARSE_QUICKSEARCH, [this, hint, reliable, text](const RecordedCommand&, VARIANT* result) {
      state().m_CurrentSearchHintQS = hint;
      state().m_CurrentSearchHintQSReliable = reliable;
      // The result pointer may be null, and an empty text leaves the result as it was. Clearing
      // first frees what the VARIANT holds, which would leak if a new string were written over it.
      if (result && !text.empty()) {
        VariantClear(result);
        plat::SetVariantBstr(*result, plat::bstr_from_cp1252(text));
      }
    });
  }
  // Queries for the input box are left out, so a scenario does not depend on how often the control
  // asks for it. The other calls keep their order.
  std::vector<std::string> pane_calls() {
    std::vector<std::string> out;
    for (const std::string& e : panes_.log)
      if (e.find("GetInputBox") == std::string::npos) out.push_back(e);
    return out;
  }
};

// Each row scripts the component's answers and expects the tab RunSearch returns, the exact
// command list and the last pane calls. In the first row the value 2 answered to
// LCMD_GET_QUICKSEARCH_VALUE comes back as the first argument of GoToResult(2, 1, 1); in the
// second the failed search ends on tab 428 instead of 427.
TEST_F(RunSearchTest, QuickSearchScenarios) {
  struct Case {
    const char* name;
    int32_t hint, reliable;
    std::string parse_text;
    // The answers to the run, success and value commands, in that order. They are scripted for
    // every row, though a row with an invalid hint sends no run command: its list goes from 3 to
    // 23.
    int32_t run_answer, success, value;
    int32_t per_page;
    int expected_tab;
    std::vector<std::string> commands;
    // Compared with the end of the pane log only, so a row names the calls that finish the search
    // and not those made on the way.
    std::vector<std::string> last_pane_calls;
  };
  const Case cases[] = {
      {"a reliable valid hint whose search succeeds", 3, 1, "", 1, 1, 2, 10, 427,
       {"2", "3", "4", "23", "50", "24", "50"}, {"quick.Refresh(1)", "quick.GoToResult(2, 1, 1)"}},
      {"a valid but unreliable hint shows the parse text, then Advanced takes over", 3, 0, "Did you mean?", 0, 0, -1,
       10, 428, {"2", "3", "1(\"Did you mean?\", 48)", "23", "50", "28", "6(false)"},
       {"advanced.TakeOverQuickSearch(0)"}},
      {"an invalid hint with an empty parse text shows string 311", 0, 0, "", 0, 0, -1, 10, 427,
       {"2", "3", "23", "1(" + kNotUnderstood + ", 48)"}, {"quick.Refresh(0)"}},
      {"no page size: the Results pane is made and destroyed first", 0, 0, "", 0, 0, -1, 0, 427,
       {"50", "28", "6(false)", "50", "28", "6(false)", "2", "3", "23", "1(" + kNotUnderstood + ", 48)"},
       {"quick.Refresh(0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new control for each row, because a search leaves its mark: the second row, for one, ends
    // on the Advanced tab, where the next could not start.
    remake();
    host_control();
    state().NumResultsPerPage = c.per_page;
    // Two entries, of which the last is the current one: further down, "12 Main St" and not "old"
    // must be the text kept for the last results.
    fake_->search_texts.quickSearch = {"old", "12 Main St"};
    parse_answer(c.hint, c.reliable, c.parse_text);
    fake_->answer_i4(LCMD_RUN_QUICKSEARCH, c.run_answer);
    fake_->answer_i4(LCMD_TEST_QUICKSEARCH_SUCCESS, c.success);
    fake_->answer_i4(LCMD_GET_QUICKSEARCH_VALUE, c.value);
    // Hosting the control already sends commands and calls panes. Both logs are emptied here,
    // after the setup, so that only RunSearch is measured.
    fake_->clear();
    panes_.log.clear();
    // The cursor history goes on from row to row, so its length before the search marks where this
    // search's entries begin.
    const auto cursors_before = cursor_history().size();
    EXPECT_EQ(control_->RunSearch(kLumeraTabQuickSearch), c.expected_tab);
    expect_commands(c.commands, c.name);
    const std::vector<std::string> calls = pane_calls();
    // Stops the test when too few calls were made; the subtraction from end() below would
    // otherwise step in front of the vector's first element.
    ASSERT_GE(calls.size(), c.last_pane_calls.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<long>(c.last_pane_calls.size()), calls.end()),
              c.last_pane_calls);
    EXPECT_STREQ(state().m_strInputDisplayForLastResults, "12 Main St");
    EXPECT_EQ(state().m_TabOfLastResults, kLumeraTabQuickSearch);
    for (uint8_t flag : fake_->sort_flags) EXPECT_EQ(flag, 0);
    const auto cursors = cursor_history();
    // The wait cursor and the restored one make at least two new entries. The check also guards
    // the index used in the next line.
    ASSERT_GE(cursors.size(), cursors_before + 2);
    EXPECT_EQ(cursors[cursors_before], LoadCursorA(HINSTANCE{}, IDC_WAIT));
    EXPECT_NE(cursors.back(), LoadCursorA(HINSTANCE{}, IDC_WAIT)) << "the cursor before comes back";
  }
}

// A successful Advanced search moves on to the Results tab, while a successful QuickSearch stays
// on its own. The switch shows in the middle of the list as 50, 28, 6(false), after the search
// command 5, and GoToResult then goes to the new Results pane with the answered value 0.
TEST_F(RunSearchTest, AdvancedSearchGoesToResults) {
  host_control();
  control_->SelectSubtab(kLumeraTabAdvanced);
  state().m_CurrentSearchHintAdv = 5;
  fake_->answer_i4(LCMD_RUN_ADVANCED_SEARCH, 1);
  fake_->answer_i4(LCMD_GET_QUICKSEARCH_VALUE, 0);
  fake_->clear();
  panes_.log.clear();
  EXPECT_EQ(control_->RunSearch(kLumeraTabAdvanced, true), kLumeraTabResults);
  expect_commands({"2", "5", "50", "28", "6(false)", "24", "50"}, "an Advanced search that finds");
  EXPECT_EQ(pane_calls(), (std::vector<std::string>{"advanced.Refresh", "advanced.Refresh", "results.GoToResult(0, 1, 1)"}));
  EXPECT_EQ(state().m_bSuppressNamePreview, 0);
  EXPECT_EQ(state().m_TabOfLastResults, kLumeraTabAdvanced);
}

TEST_F(RunSearchTest, LongInputIsCutToTheBuffer) {
  host_control();
  // 3000 characters are more than the buffer takes. The stored text must end one short of the
  // buffer size, which leaves room for the terminating zero.
  fake_->search_texts.quickSearch = {CString(std::string(3000, 'x').c_str())};
  control_->RunSearch(kLumeraTabQuickSearch);
  EXPECT_EQ(std::strlen(state().m_strInputDisplayForLastResults), kInputDisplayBufferSize - 1);
}

// ---- MapTags ----

TEST_F(RunSearchTest, UpdateMapTagButtonsEnablingTable) {
  // Select is enabled when there are MapTags, box 431 is checked and m_bDisableAll is 0. Delete
  // needs the same, and in edit mode with m_DelTagInEditModeOnlyIfSelected set it needs a selected
  // tag too: {2, 0, 1, 1, ...} disables Delete, and one selected tag or a zero flag enables it
  // again. Express mode hides both buttons but leaves their enabling alone.
  struct Case {
    int32_t count, selected, edit, only_if_selected, checked, disable_all, express;
    bool select_enabled, delete_enabled, hidden;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 1, 0, 0, false, false, false}, {2, 0, 0, 1, 1, 0, 0, true, true, false},
      {2, 0, 1, 1, 1, 0, 0, true, false, false},  {2, 1, 1, 1, 1, 0, 0, true, true, false},
      {2, 0, 1, 0, 1, 0, 0, true, true, false},   {2, 1, 0, 1, 0, 0, 0, false, false, false},
      {2, 1, 0, 1, 1, 1, 0, false, false, false}, {2, 1, 0, 1, 1, 0, 1, true, true, true},
  };
  host_control();
  const HWND pane = pane_window(kLumeraTabQuickSearch);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << c.selected << c.edit << c.only_if_selected << c.checked
                                    << c.disable_all << c.express);
    state().MapTagCount = c.count;
    state().MapTagSelectedCount = c.selected;
    state().MapTagEditMode = c.edit;
    state().m_DelTagInEditModeOnlyIfSelected = c.only_if_selected;
    state().m_bDisableAll = c.disable_all;
    state().m_ExpressMode = c.express;
    // Both buttons are shown again before each row, so that the hidden column tells what this call
    // did and not what an earlier row left.
    ShowWindow(GetDlgItem(pane, 436), SW_SHOW);
    ShowWindow(GetDlgItem(pane, 438), SW_SHOW);
    // BM_SETCHECK sets the mark without a BN_CLICKED notification, so no click handler of the pane
    // runs before the logs are cleared.
    SendMessageA(GetDlgItem(pane, 431), BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    fake_->clear();
    panes_.log.clear();
    control_->UpdateMapTagButtons(pane, kLumeraTabQuickSearch);
    expect_commands({"21"}, "the counts are asked for first");
    EXPECT_EQ(panes_.log, (std::vector<std::string>{std::string("quick.SetMapTagEditButton(") + (c.edit ? "1" : "0") + ")"}));
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(pane, 436)) != FALSE, c.select_enabled);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(pane, 438)) != FALSE, c.delete_enabled);
    EXPECT_EQ(IsWindowVisible(GetDlgItem(pane, 436)) == FALSE, c.hidden);
    EXPECT_EQ(control_->maptag_busy(), 0) << "the busy flag is restored";
  }
}

TEST_F(RunSearchTest, MapTagBusyWhileThePaneSetsItsButton) {
  host_control();
  // The value -1 is neither busy nor idle, so the test also fails when the hook never runs. The
  // flag must be 1 during the pane's call and, as the table test checks, 0 after it.
  int seen = -1;
  panes_.during["quick.SetMapTagEditButton"] = [&] { seen = control_->maptag_busy(); };
  control_->UpdateMapTagButtons(pane_window(kLumeraTabQuickSearch), kLumeraTabQuickSearch);
  EXPECT_EQ(seen, 1);
}

// In edit mode with tags selected, command 20 goes out without a question. Otherwise the user is
// asked about all tags: answer 1 sends 19, answer 2 sends nothing more. Edit mode with nothing
// selected takes the asking path too, as the last row shows.
TEST_F(RunSearchTest, DeleteMapTags) {
  host_control();
  const std::string ask = "1(\"Delete all MapTags?\", 33)";
  struct Case {
    int32_t edit, selected, answer;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {1, 2, 0, {"20"}},
      {0, 2, 1, {ask, "19"}},
      {0, 2, 2, {ask}},
      {1, 0, 1, {ask, "19"}},
  };
  for (const Case& c : cases) {
    state().MapTagEditMode = c.edit;
    state().MapTagSelectedCount = c.selected;
    fake_->answer_i4(LCMD_MESSAGE_BOX, c.answer);
    fake_->clear();
    panes_.log.clear();
    control_->DeleteMapTags();
    expect_commands(c.commands, "delete MapTags");
    // The question is the last command exactly when the user declined, and only then may the pane
    // log stay empty.
    EXPECT_EQ(panes_.log.empty(), c.commands.back() == ask) << "a refresh after a send";
  }
  fake_->detach();
  // The record is handed over again after the detach, so that the missing component is what stops
  // the deletion and not a missing record.
  control_->SetState(&state());
  fake_->clear();
  control_->DeleteMapTags();
  expect_commands({}, "without a component nothing is sent");
}

TEST_F(RunSearchTest, AddMapTagAtTheWorldRangeEdges) {
  host_control();
  struct Case {
    uint32_t x, y;
    bool sent;
  };
  // Both axes centre on 0x80000000. On x the range runs from 0x26000000 up to but not including
  // 0xDA000000, which is 0x5A000000 to either side; on y it runs from 0x53000000 to 0xAD000000
  // with the upper edge included, which is 0x2D000000 to either side.
  const Case cases[] = {
      {0xD9FFFFFF, 0x80000000, true}, {0xDA000000, 0x80000000, false}, {0x26000000, 0x53000000, true},
      {0x25FFFFFF, 0x80000000, false}, {0x80000000, 0xAD000000, true}, {0x80000000, 0xAD000001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The component returns the new tag through a pointer passed in the sixth parameter, so the
    // fake writes 7 there and leaves the result alone.
    fake_->answer(LCMD_ADD_MAPTAG, [](const RecordedCommand& cmd, VARIANT*) {
      *reinterpret_cast<int32_t*>(plat::VariantPtr(cmd.params[5])) = 7;
    });
    fake_->clear();
    const PackedPoint point{c.x, c.y};
    // Starts at 99 so that the 0 expected for a refused point must have been written by AddMapTag
    // itself.
    int32_t out = 99;
    control_->AddMapTag(1, &point, 2, 3, 4, &out);
    EXPECT_EQ(fake_->commands().size(), c.sent ? 1u : 0u);
    EXPECT_EQ(out, c.sent ? 7 : 0);
    if (c.sent) {
      const RecordedCommand& cmd = fake_->commands()[0];
      EXPECT_EQ(cmd.code, LCMD_ADD_MAPTAG);
      // The component gets the address of the caller's point, not a copy, so the point must stay
      // alive for the whole call.
      EXPECT_EQ(plat::VariantPtr(cmd.params[1]), reinterpret_cast<intptr_t>(&point));
      EXPECT_EQ(plat::VariantI4(cmd.params[4]), 4);
    }
  }
  int32_t out = 5;
  // This point lies well inside the range, so only the zero first argument can be the reason for
  // refusing it.
  const PackedPoint point{0x80000000, 0x80000000};
  control_->AddMapTag(0, &point, 0, 0, 0, &out);
  EXPECT_EQ(out, 0) << "a zero first argument adds nothing";
}

// ---- Helpers ----

TEST_F(RunSearchTest, LastSearchTextTrimming) {
  host_control();
  LumeraAdvOption option;
  // The record points at a local object here. The pointer is taken back at the end of the test,
  // because the record outlives the option.
  state().m_CurrentSearchAdvOption = &option;
  // At the end every comma and space goes; at the front only the first run does: ",, ,Main St ,"
  // loses two commas and a space but keeps the third comma. Commas inside the text stay.
  const std::pair<const char*, const char*> advanced[] = {
      {" ,x, ,", "x"}, {",, ,Main St ,", ",Main St"}, {"  a, b  ", "a, b"}, {", ,", ""}, {"", ""}};
  state().m_TabOfLastResults = kLumeraTabAdvanced;
  for (const auto& [in, want] : advanced) {
    option.inputDisplay = in;
    EXPECT_STREQ(static_cast<const char*>(control_->GetLastSearchText()), want) << in;
  }
  // The QuickSearch text comes from the record's buffer and is trimmed at its end only, so the
  // leading space survives.
  state().m_TabOfLastResults = kLumeraTabQuickSearch;
  std::strcpy(state().m_strInputDisplayForLastResults, " Main St, ,");
  EXPECT_STREQ(static_cast<const char*>(control_->GetLastSearchText()), " Main St");
  // Any other tab gives an empty text, although the QuickSearch text is still in the buffer.
  state().m_TabOfLastResults = kLumeraTabResults;
  EXPECT_STREQ(static_cast<const char*>(control_->GetLastSearchText()), "");
  state().m_CurrentSearchAdvOption = nullptr;
}

TEST_F(RunSearchTest, LastResultsTabTextAndSortFlags) {
  host_control();
  state().m_TabOfLastResults = kLumeraTabQuickSearch;
  EXPECT_STREQ(static_cast<const char*>(control_->GetLastResultsTabText()), "QuickSearch");
  state().m_TabOfLastResults = kLumeraTabResults;
  EXPECT_STREQ(static_cast<const char*>(control_->GetLastResultsTabText()), "Results");
  // Zero is no tab id, and the answer is an empty text rather than a failure.
  state().m_TabOfLastResults = 0;
  EXPECT_STREQ(static_cast<const char*>(control_->GetLastResultsTabText()), "");
  control_->ClearSortFlags();
  for (uint8_t flag : fake_->sort_flags) EXPECT_EQ(flag, 0);
}

// The minimum raises and the maximum lowers: for US001 a 10 becomes 12 or 8, while 14 passes the
// minimum unchanged. The entry 40 of US002 is not applied although 10 lies below it, and neither
// -1 nor a region without an entry changes the value.
TEST_F(RunSearchTest, RegionMagnifications) {
  host_control();
  fake_->min_mags = {{"US001", 12}, {"US002", 40}, {"US003", -1}};
  fake_->max_mags = {{"US001", 8}, {"US002", 32}};
  struct Case {
    const char* region;
    int32_t mag, min_after, max_after;
  };
  const Case cases[] = {
      {"US001", 10, 12, 8}, {"US001", 14, 14, 8}, {"US002", 10, 10, 10}, {"US003", 10, 10, 10}, {"XX", 10, 10, 10},
  };
  for (const Case& c : cases) {
    // Both helpers change the value in place, so each one starts from the row's own magnification.
    int32_t m = c.mag;
    control_->ApplyRegionMinMag(&m, c.region);
    EXPECT_EQ(m, c.min_after) << c.region << " " << c.mag;
    m = c.mag;
    control_->ApplyRegionMaxMag(&m, c.region);
    EXPECT_EQ(m, c.max_after) << c.region << " " << c.mag;
  }
}

TEST_F(RunSearchTest, ObjectTextsAreTheResultItemsRegionKey) {
  host_control();
  const struct {
    const char* country;
    const char* region;
    bool failing;
    const char* text;
  } cases[] = {
      {"US", "ME", false, "USME"},   // the key of the region magnification maps
      {"FR", "", false, "FR"},       // a whole country
      {"", "ME", false, ""},         // no country: nothing
      {"US", "ME", true, ""},        // failed calls: nothing, and what they wrote is freed
  };
  for (const auto& c : cases) {
    // Make hands over a reference that the test releases at the end of the row; GetObjectTexts
    // must leave the count balanced for the failing row too.
    IUnknown* item = CountedItem::Make(c.country, c.region, c.failing);
    EXPECT_STREQ(static_cast<const char*>(control_->GetObjectTexts(item)), c.text) << c.country << c.region;
    item->Release();
  }
  // An object that is no result item, and none.
  EXPECT_STREQ(static_cast<const char*>(control_->GetObjectTexts(fake_->GetControllingUnknown())), "");
  EXPECT_STREQ(static_cast<const char*>(control_->GetObjectTexts(nullptr)), "");
  // The key finds the region's magnifications.
  fake_->max_mags = {{"US001", 9}};
  int32_t mag = 14;
  // Country and region are joined without a separator, so "US" and "001" give the map key "US001",
  // and its maximum 9 lowers the 14.
  IUnknown* item = CountedItem::Make("US", "001");
  control_->ApplyRegionMaxMag(&mag, static_cast<const char*>(control_->GetObjectTexts(item)));
  EXPECT_EQ(mag, 9);
  item->Release();
}

// ---- Re-entry ----

TEST_F(RunSearchTest, TabClickWhileTheQuickSearchRuns) {
  host_control();
  parse_answer(3, 1, "");
  // The click is made and pumped while RunSearch waits for the run command's answer. Whatever the
  // click does, the search must finish on QuickSearch with that pane alive and no Results pane
  // left.
  fake_->answer(LCMD_RUN_QUICKSEARCH, [this](const RecordedCommand&, VARIANT* result) {
    click(item(kLumeraTabResults));
    pump();
    VariantClear(result);
    plat::SetVariantI4(*result, 1);
  });
  fake_->answer_i4(LCMD_TEST_QUICKSEARCH_SUCCESS, 1);
  fake_->answer_i4(LCMD_GET_QUICKSEARCH_VALUE, 0);
  EXPECT_EQ(control_->RunSearch(kLumeraTabQuickSearch), kLumeraTabQuickSearch);
  EXPECT_EQ(control_->current_tab(), kLumeraTabQuickSearch);
  EXPECT_TRUE(IsWindow(pane_window(kLumeraTabQuickSearch)));
  EXPECT_FALSE(IsWindow(pane_window(kLumeraTabResults)));
}

TEST_F(RunSearchTest, DisconnectWhileParsingStopsTheSearch) {
  host_control();
  // The component disappears inside its own answer. RunSearch must notice this on return, send
  // nothing further, still answer its tab and put the former cursor back.
  fake_->answer(LCMD_PARSE_QUICKSEARCH, [this](const RecordedCommand&, VARIANT*) { fake_->detach(); });
  fake_->clear();
  EXPECT_EQ(control_->RunSearch(kLumeraTabQuickSearch), kLumeraTabQuickSearch);
  expect_commands({"2", "3"}, "nothing after the component went away");
  EXPECT_NE(cursor_history().back(), LoadCursorA(HINSTANCE{}, IDC_WAIT));
}

TEST_F(RunSearchTest, SearchTextWhoseSearchClicksResults) {
  host_control();
  // The hook leaves the QuickSearch pane from inside that pane's own call, so the control must not
  // count on the pane still being there when the call returns.
  panes_.during["quick.SetSearchText"] = [this] {
    click(item(kLumeraTabResults));
    pump();
  };
  // Filled with ones, so that the expected zero in the first element must come from the message.
  uint32_t out[4] = {1, 1, 1, 1};
  VARIANT result = Empty();
  plat::SetVariantPtr(result, out);
  plat::Variant text("x");
  EXPECT_EQ(message(LCTL_SEARCH_TEXT, *text.get(), I4(0), &result), S_OK);
  EXPECT_EQ(control_->current_tab(), kLumeraTabResults);
  EXPECT_EQ(out[0], 0u);
}

TEST_F(RunSearchTest, TabClickInsideAddFoundItem) {
  host_control();
  // The Radar pane is left while it is adding the item. The message must still answer S_OK with 1,
  // and the user's choice of Advanced must stand.
  panes_.during["radar.AddFoundItem"] = [this] {
    click(item(kLumeraTabAdvanced));
    pump();
  };
  VARIANT result = Empty();
  plat::Variant text("Gas");
  EXPECT_EQ(message(LCTL_RADAR_ADD_ITEM, *text.get(), I4(1), &result), S_OK);
  EXPECT_EQ(control_->current_tab(), kLumeraTabAdvanced);
  EXPECT_TRUE(IsWindow(pane_window(kLumeraTabAdvanced)));
  EXPECT_FALSE(IsWindow(pane_window(kLumeraTabRadar)));
  EXPECT_EQ(plat::VariantI4(result), 1);
}

TEST_F(RunSearchTest, ReleasedInsideARelayKeepsTheControlAliveToTheEnd) {
  host_control();
  fake_->answer(LCMD_SUBTAB_CHANGED, [this](const RecordedCommand&, VARIANT*) {
    // A second arrival of the command finds control_ already null and does nothing; without this
    // check the reference would be released twice.
    if (!control_) return;
    fake_->detach();
    control_->DestroyControlWindow();
    control_->Release();
    control_ = nullptr;
  });
  // Taken before the call because control_ is null afterwards. The test gives up its own reference
  // during the message, so the pointer must not be used once Message has returned.
  IQuorvel_Lumera_Control* control = fake_->control();
  control->Message(LCTL_RADAR_RUN, Empty(), Empty(), nullptr);
  EXPECT_EQ(control_, nullptr);
}

}  // namespace
