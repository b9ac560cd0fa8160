// The Results pane's own part: the count line, the text of the last search, the no-results text and
// New Search.
#include "result_pane_fixture.h"

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// Works on the pane found under 429, which show_results opens by clicking the item with the same
// number. Tests set the state and the items first, since opening the pane reads them, and use
// refresh or LCTL_REFRESH_PANE for later changes.
class ResultsPaneTest : public ResultPaneTest {
 protected:
  HWND child(int id) { return GetDlgItem(pane_window(429), id); }
  std::string text_of(HWND h) {
    char buffer[512] = {};
    GetWindowTextA(h, buffer, 512);
    return buffer;
  }
  void show_results() {
    // The control is hosted on the first call only, so a loop can call this once per case.
    if (!control_->m_hWnd) host_control();
    click(item(429));
    pump();
  }
  std::pair<std::string, std::string> no_results_text() {
    std::string all, bold;
    // Bold runs are joined without a separator, so the second string equals the expected phrase
    // only if nothing else in the text is bold.
    for (const plat::win::RichRun& run : rich_runs(child(444))) {
      all += run.text;
      if (run.bold) bold += run.text;
    }
    return {all, bold};
  }
};

// Runs all cases on one hosted control. The count is spelled out for 0 and 1 and grouped by
// thousands above that, as in 1,234; with hint 1 the line carries no number even though there are
// 3 items.
TEST_F(ResultsPaneTest, CountLine) {
  struct Case {
    int items;
    int32_t hint;
    const char* line;
  };
  const Case cases[] = {
      {0, 2, "No Advanced results for:"},
      {1, 2, "One Advanced result for:"},
      {1234, 2, "1,234 Advanced results for:"},
      {3, 1, "Advanced results for:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The set owns a reference to each item, so they must be released before the vector is
    // cleared. Clearing also keeps add_items from counting the previous case: 1234 stays 1234 and
    // does not become 1235.
    for (auto* item : set_->items) item->Release();
    set_->items.clear();
    add_items(c.items);
    state().m_CurrentSearchHintAdv = c.hint;
    // SetUp maps fields for hint 2 only, so the case with hint 1 needs its own entry.
    hint_fields_[c.hint] = {0, 1};
    show_results();
    refresh();
    EXPECT_EQ(text_of(child(400)), c.line);
    // Exactly one of the two windows shows: the text 444 for an empty result, the list 403
    // otherwise.
    EXPECT_EQ(IsWindowVisible(child(444)) != 0, c.items == 0);
    EXPECT_EQ(IsWindowVisible(child(403)) != 0, c.items != 0);
  }
}

TEST_F(ResultsPaneTest, LastSearchTextAndTheFillsTab) {
  add_items(2);
  LumeraAdvOption option;
  option.name = "Cities";
  // The blanks and commas around the name must be gone from the displayed text, leaving
  // "Springfield".
  option.inputDisplay = " , Springfield, ";
  state().m_CurrentSearchAdvOption = &option;
  state().m_TabOfLastResults = kLumeraTabAdvanced;
  show_results();
  EXPECT_EQ(text_of(child(402)), "Springfield");
  EXPECT_EQ(state().m_TabOfLastResults, kLumeraTabAdvanced);
  EXPECT_EQ(list_rows(list(429)).size(), 2u);
  // The option is a local of this test, while the control lives until TearDown, so the state must
  // let go of its address first.
  state().m_CurrentSearchAdvOption = nullptr;
}

TEST_F(ResultsPaneTest, NoResultsTexts) {
  // unnamed keeps its default name, which makes the sentence drop its "for" part and leaves
  // nothing in bold.
  LumeraAdvOption parent, option, unnamed;
  parent.name = "Businesses";
  option.name = "Restaurants";
  option.parent = &parent;
  struct Case {
    int32_t tab;
    LumeraAdvOption* option;
    const char* text;
    const char* bold;
  };
  const Case cases[] = {
      {kLumeraTabAdvanced, &option, "\r\rYour Advanced search for Businesses within Restaurants found no results.",
       "Businesses within Restaurants"},
      {kLumeraTabAdvanced, &unnamed, "\r\rYour Advanced search found no results.", ""},
      {kLumeraTabQuickSearch, nullptr, "\r\rYour QuickSearch found no results.", ""},
  };
  show_results();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    state().m_CurrentSearchAdvOption = c.option;
    state().m_TabOfLastResults = c.tab;
    message(LCTL_REFRESH_PANE, I4(0));  // no refill: the tab of the last results stays
    pump();
    const auto [all, bold] = no_results_text();
    EXPECT_EQ(all, c.text);
    EXPECT_EQ(bold, c.bold);
    EXPECT_TRUE(IsWindowVisible(child(444)));
  }
  state().m_CurrentSearchAdvOption = nullptr;
}

TEST_F(ResultsPaneTest, EnterWithNothingSelectedDoesNothing) {
  add_items(3);
  show_results();
  // Index -1 applies the change to every row. The mask names both bits and the state is zero, so
  // selection and focus are cleared. The item is static because its address is used after the
  // lambda returns.
  SendMessageA(list(429), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), [] {
    static LVITEMA none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    return reinterpret_cast<LPARAM>(&none);
  }());
  pump();
  EXPECT_FALSE(IsWindowEnabled(child(405)));
  // Drops the commands recorded while the pane was filled, so anything left at the end was caused
  // by Enter.
  fake_->clear();
  focus(list(429));
  key(VK_RETURN);
  pump();
  EXPECT_TRUE(fake_->described().empty()) << Joined(fake_->described());
}

TEST_F(ResultsPaneTest, NewSearchSwitchesToAdvancedAndKeepsTheResults) {
  add_items(2);
  show_results();
  click(child(453));
  pump();
  EXPECT_EQ(control_->current_tab(), kLumeraTabAdvanced);
  EXPECT_EQ(state().pCurResults, set_->GetControllingUnknown());
  EXPECT_EQ(state().m_CurResultCount, 2);
  // One reference is the set's own; a higher count would mean the pane kept its rows after the
  // switch.
  for (auto* item : set_->items) EXPECT_EQ(item->refs(), 1u) << "the rows' references went with the pane";
}

}  // namespace

namespace {

// After an Advanced search that found nothing (the fill marks the results as the Advanced tab's), the
// no-results text names the option, "parent within option" in bold when the option's parent has a name,
// and covers the list.
TEST_F(ResultsPaneTest, NoResultsAfterAnAdvancedSearchNamesParentWithinOption) {
  LumeraAdvOption parent, unnamedParent, option, orphan;
  parent.name = "Businesses";
  option.name = "Restaurants";
  option.parent = &parent;
  orphan.name = "Restaurants";
  orphan.parent = &unnamedParent;
  struct Case {
    LumeraAdvOption* option;
    const char* bold;
  };
  // orphan has a parent, but one without a name, so the text uses "Restaurants" alone, without
  // "within".
  const Case cases[] = {{&option, "Businesses within Restaurants"}, {&orphan, "Restaurants"}};
  show_results();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bold);
    state().m_CurrentSearchAdvOption = c.option;
    // Starting from the other tab's value in each case makes the check after refresh prove that
    // the fill changed it.
    state().m_TabOfLastResults = kLumeraTabQuickSearch;  // the fill makes it the Advanced tab's
    refresh();
    EXPECT_EQ(state().m_TabOfLastResults, kLumeraTabAdvanced);
    const auto [all, bold] = no_results_text();
    EXPECT_EQ(all, std::string("\r\rYour Advanced search for ") + c.bold + " found no results.");
    EXPECT_EQ(bold, c.bold);
    EXPECT_TRUE(IsWindowVisible(child(444)));
    EXPECT_FALSE(IsWindowVisible(child(403))) << "the text covers the list";
    EXPECT_EQ(text_of(child(400)), "No Advanced results for:");
    EXPECT_TRUE(list_rows(list(kLumeraTabResults)).empty());
  }
  state().m_CurrentSearchAdvOption = nullptr;
}

}  // namespace
