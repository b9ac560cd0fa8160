// The QuickSearch pane's own part: the input box with its history and example text, the submit, the
// default button and the layout.
#include "result_pane_fixture.h"

#include <plat/win/dialog.h>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// Works on the live controls of pane 427: 435 is the input box, 433 Search, 434 the example text,
// 445 the result list and 452 the Go To button. The search history is read from fake_, which
// stands in for the component that stores it.
class QuickSearchPaneTest : public ResultPaneTest {
 protected:
  HWND input() { return GetDlgItem(pane_window(427), 435); }
  HWND child(int id) { return GetDlgItem(pane_window(427), id); }
  std::string text_of(HWND h) {
    char buffer[512] = {};
    GetWindowTextA(h, buffer, 512);
    return buffer;
  }
  // The newest search comes last, which is the order the submit cases below expect.
  std::vector<std::string> history() {
    std::vector<std::string> out;
    for (const CString& s : fake_->search_texts.quickSearch) out.emplace_back(static_cast<const char*>(s));
    return out;
  }
  // Reads the list of the combo box itself, so a test can compare what the user sees with the
  // stored history. CB_GETLBTEXT takes no buffer size, so entries must fit in 512 bytes.
  std::vector<std::string> dropdown() {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessageA(input(), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[512] = {};
      SendMessageA(input(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      out.emplace_back(buffer);
    }
    return out;
  }
  std::vector<std::string> codes_from(size_t first) {
    std::vector<std::string> out;
    const auto all = fake_->described();
    for (size_t i = first; i < all.size(); ++i) out.push_back(all[i]);
    return out;
  }
};

TEST_F(QuickSearchPaneTest, EmptyHistoryShowsThePlaceholderAndSearchIsDisabled) {
  host_control();
  EXPECT_EQ(text_of(input()), "<Type a Placename or Address>");
  EXPECT_FALSE(IsWindowEnabled(child(433)));
  focus(input());
  // The box already shows the placeholder. Clearing it first makes the typed text the whole
  // content.
  SetWindowTextA(input(), "");
  type_text("<Type a Placename or Address>");
  pump();
  EXPECT_FALSE(IsWindowEnabled(child(433))) << "the placeholder typed is no search";
  // The newline acts as Enter, which must not store the placeholder either.
  type_text("\n");
  pump();
  EXPECT_TRUE(history().empty());
  SetWindowTextA(input(), "");
  type_text("Denver");
  pump();
  EXPECT_TRUE(IsWindowEnabled(child(433)));
}

TEST_F(QuickSearchPaneTest, SubmitStoresTheTextAndRunsTheSearch) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    const char* typed;
    bool click;
    std::vector<std::string> after;
  };
  // A text that differs from a stored one only in case replaces it: Seattle, Denver plus SEATTLE
  // becomes Denver, SEATTLE, not three entries.
  const Case cases[] = {
      {"Enter", {"Denver"}, "Seattle\n", false, {"Denver", "Seattle"}},
      {"a click on Search", {"Denver"}, "Boise", true, {"Denver", "Boise"}},
      {"a case variant moves to the end", {"Seattle", "Denver"}, "SEATTLE\n", false, {"Denver", "SEATTLE"}},
  };
  // The search finds something, so the QuickSearch tab stays.
  state().m_CurrentSearchHintQSReliable = 1;
  fake_->answer_i4(LCMD_RUN_QUICKSEARCH, 1);
  fake_->answer_i4(LCMD_TEST_QUICKSEARCH_SUCCESS, 1);
  fake_->answer_i4(LCMD_GET_QUICKSEARCH_VALUE, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_->search_texts.quickSearch.clear();
    for (const std::string& s : c.before) fake_->search_texts.quickSearch.emplace_back(s.c_str());
    if (!control_->m_hWnd)
      host_control();
    else
      refresh();
    // With a history present the box starts with its newest entry instead of the placeholder.
    EXPECT_EQ(text_of(input()), c.before.back());
    fake_->clear();
    focus(input());
    SetWindowTextA(input(), "");
    type_text(c.typed);
    if (c.click) click(child(433));
    pump();
    EXPECT_EQ(history(), c.after);
    const std::vector<std::string> got = fake_->described();
    auto at = std::find(got.begin(), got.end(), "6(false)");
    ASSERT_NE(at, got.end()) << Joined(got);
    const std::vector<std::string> next(at, std::min(at + 3, got.end()));
    // The three commands must follow each other directly; another one in between fails the case.
    EXPECT_EQ(next, (std::vector<std::string>{"6(false)", "2", "3"})) << Joined(got);
    // Without a window dropdown() would read a count of 0 and look like an empty history, so the
    // test stops here first.
    ASSERT_TRUE(IsWindow(input()));
    EXPECT_EQ(dropdown(), c.after);
  }
}

TEST_F(QuickSearchPaneTest, ExampleTextWhileThereAreNoResults) {
  struct Case {
    int32_t us_only;
    int32_t llf;
    const char* starts;
    const char* sample;
  };
  // The US-only flag changes the opening words and m_current_llf the coordinate sample. Format 7
  // is the grid form of the point shown for format 5: easting 550200 shortens to 50200 and
  // northing 5272700 to 72700, behind the square letters ET.
  const Case cases[] = {
      {0, 0, "Type a name (", "47.6062, -122.3321"},
      {1, 0, "Type a place name (", "47.6062, -122.3321"},
      {0, 5, "Type a name (", "10T 550200 5272700"},
      {0, 7, "Type a name (", "10TET5020072700"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.llf);
    state().m_bUSOnly = c.us_only;
    state().m_current_llf = c.llf;
    if (!control_->m_hWnd) host_control();
    refresh();
    std::string all;
    bool bold_search = false;
    // The text is split into runs by formatting, so the runs are joined before searching, while
    // the bold check needs a run that is exactly "Search".
    for (const plat::win::RichRun& run : rich_runs(child(434))) {
      all += run.text;
      if (run.text == "Search" && run.bold) bold_search = true;
    }
    EXPECT_EQ(all.rfind(c.starts, 0), 0u) << all;
    EXPECT_NE(all.find(c.sample), std::string::npos) << all;
    EXPECT_TRUE(bold_search);
    EXPECT_TRUE(IsWindowVisible(child(434)));
    EXPECT_FALSE(IsWindowVisible(child(445)));
  }
}

TEST_F(QuickSearchPaneTest, GoToIsTheDefaultButtonForOneSelectedRowOutsideTheInputBox) {
  add_items(3);
  host_control();
  focus(list());
  select_row(list(), 1);
  pump();
  // DM_GETDEFID returns the button's id in the low word and a flag in the high word, hence LOWORD.
  EXPECT_EQ(LOWORD(SendMessageA(pane_window(427), DM_GETDEFID, 0, 0)), 452);
  EXPECT_EQ(text_of(child(452)), "Go To");
  // Ctrl adds row 2 to row 1. With two rows selected, button 452 changes its label and Search
  // becomes the default again.
  select_row(list(), 2, kCtrl);
  pump();
  EXPECT_EQ(LOWORD(SendMessageA(pane_window(427), DM_GETDEFID, 0, 0)), 433);
  EXPECT_EQ(text_of(child(452)), "Add Tags");
  EXPECT_TRUE(IsWindowEnabled(child(452))) << "MapTags on: several rows can be tagged";
  // Back to a single row, so that the focus in the input box is the only reason left for Search to
  // be the default.
  select_row(list(), 0);
  pump();
  focus(input());
  pump();
  EXPECT_EQ(LOWORD(SendMessageA(pane_window(427), DM_GETDEFID, 0, 0)), 433);
}

TEST_F(QuickSearchPaneTest, LayoutFollowsThePaneSize) {
  add_items(2);
  host_control();
  const HWND pane = pane_window(427);
  for (int height : {80, 120}) {
    SetWindowPos(pane, HWND{}, 0, 0, 500, height, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    const int h = height - 3;
    const RECT rich = child_rect(pane, child(434));
    EXPECT_EQ(rich.bottom - rich.top, h);
    EXPECT_EQ(rich.right, 500 - 2);
    const RECT l = child_rect(pane, child(445));
    EXPECT_EQ(l.bottom - l.top, h);
    EXPECT_EQ(l.right, 500 - 4);
    // A quarter of the height, rounded to the nearest pixel: height 80 gives h 77 and step 19,
    // height 120 gives h 117 and step 29. The four buttons are stacked at this step, so the last
    // one starts three steps below the first.
    const int step = static_cast<int>(h * 0.25 + 0.5);
    const RECT up2 = child_rect(pane, child(447));
    EXPECT_EQ(up2.bottom - up2.top, step);
    EXPECT_EQ(up2.right, 500 - 2);
    EXPECT_EQ(child_rect(pane, child(450)).top, up2.top + 3 * step);
    // The page size is the number of rows that fit completely in the list, so it has to be updated
    // with each new height.
    EXPECT_EQ(state().NumResultsPerPage, static_cast<int32_t>(SendMessageA(child(445), LVM_GETCOUNTPERPAGE, 0, 0)));
  }
}

TEST_F(QuickSearchPaneTest, SearchTextFromTheComponentIsSubmitted) {
  host_control();
  fake_->clear();
  VARIANT text;
  VariantInit(&text);
  plat::SetVariantBstr(text, plat::bstr_from_cp1252("Boise"));
  message(LCTL_SEARCH_TEXT, text, I4(0));
  // Frees the string before the queue is pumped, so work done from the queue cannot rely on the
  // caller's text.
  VariantClear(&text);
  pump();
  EXPECT_EQ(history(), (std::vector<std::string>{"Boise"}));
  const std::vector<std::string> got = fake_->described();
  EXPECT_NE(std::find(got.begin(), got.end(), "6(false)"), got.end()) << Joined(got);
}

}  // namespace
