// Paging through place-name results: the buttons, the arrow keys through the message hook and the
// re-query after a new page size.
#include "result_pane_fixture.h"

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// The tests set the result type and browse flags in the shared state, act on real windows, and
// then read the commands recorded by fake_. Since input goes through the message queue, pump() has
// to run before anything is checked.
class PagingTest : public ResultPaneTest {
 protected:
  void SetUp() override {
    ResultPaneTest::SetUp();
    // A search run again after a new page size finds its results: the QuickSearch tab stays.
    state().m_CurrentSearchHintQSReliable = 1;
    fake_->answer_i4(LCMD_RUN_QUICKSEARCH, 1);
    fake_->answer_i4(LCMD_TEST_QUICKSEARCH_SUCCESS, 1);
    fake_->answer_i4(LCMD_GET_QUICKSEARCH_VALUE, -1);
  }
  HWND child(int id, int tab = kLumeraTabQuickSearch) { return GetDlgItem(pane_window(tab), id); }
  // Keeps the commands whose description starts with "18(", in the order sent. The first number is
  // the step, negative for backward, and the second is the QuickSearch flag.
  std::vector<std::string> browses() {
    std::vector<std::string> out;
    for (const std::string& d : fake_->described())
      if (d.rfind("18(", 0) == 0) out.push_back(d);
    return out;
  }
  // Counts LCMD_CLEAR_RESULTS as the sign of a search run; each match adds 1 to n.
  size_t searches() {
    size_t n = 0;
    for (const RecordedCommand& c : fake_->commands()) n += c.code == LCMD_CLEAR_RESULTS;
    return n;
  }
  // Also sets the result type to 1, so a test that needs another type must set it after this call.
  void place_names(bool back, bool forward) {
    state().m_CurResultType = 1;
    state().m_bCanBrowsePlacenameBackward = back;
    state().m_bCanBrowsePlacenameForward = forward;
  }
};

TEST_F(PagingTest, ButtonsShownForPlaceNamesAndEnabledByTheBrowseFlags) {
  struct Case {
    int32_t type;
    bool back, forward;
    bool shown;
  };
  // The last case has type 0 with both flags on: the buttons are hidden and yet still enabled, so
  // the two states are checked apart.
  const Case cases[] = {{1, true, false, true}, {1, false, true, true}, {0, true, true, false}};
  add_items(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.back * 2 + c.forward);
    place_names(c.back, c.forward);
    state().m_CurResultType = c.type;
    if (!control_->m_hWnd) host_control();
    refresh();
    for (int id : {447, 448, 449, 450}) {
      EXPECT_EQ(IsWindowVisible(child(id)) != 0, c.shown) << id;
      EXPECT_EQ(IsWindowEnabled(child(id)) != 0, id < 449 ? c.back : c.forward) << id;
    }
  }
}

TEST_F(PagingTest, ButtonsBrowseByOneAndByAPage) {
  add_items(3);
  place_names(true, true);
  host_control();
  // Read after hosting, because laying out the pane sets the page size from the list's height.
  const int page = state().NumResultsPerPage;
  struct Case {
    int id;
    int step;
  };
  for (const Case& c : {Case{447, -page}, Case{448, -1}, Case{449, 1}, Case{450, page}}) {
    fake_->clear();
    clock_.advance(1000);
    click(child(c.id));
    pump();
    EXPECT_EQ(browses(), (std::vector<std::string>{"18(" + std::to_string(c.step) + ", 1)"})) << c.id;
  }
  // The Results pane's fill marks the results as the Advanced tab's: flag 0.
  click(item(kLumeraTabResults));
  pump();
  fake_->clear();
  click(child(408, kLumeraTabResults));
  pump();
  EXPECT_EQ(browses(), (std::vector<std::string>{"18(1, 0)"}));
}

TEST_F(PagingTest, ArrowKeysBrowsePlaceNamesAndFocusTheList) {
  struct Case {
    int32_t type;
    int vk;
    const char* browse;  // null: none
  };
  const Case cases[] = {{1, VK_DOWN, "18(1, 1)"}, {1, VK_UP, "18(-1, 1)"}, {0, VK_DOWN, nullptr}};
  add_items(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    place_names(true, true);
    state().m_CurResultType = c.type;
    if (!control_->m_hWnd) host_control();
    refresh();
    fake_->clear();
    focus(child(435));
    pump();
    key(c.vk);
    // An idle loop's look at the queue before the real retrieval does not act on the key.
    MSG peeked;
    // PM_NOREMOVE leaves the key queued, so the hook meets it twice. Acting on both would give two
    // entries in browses() and fail the comparison below.
    PeekMessageA(&peeked, HWND{}, 0, 0, PM_NOREMOVE);
    pump();
    EXPECT_EQ(browses(), c.browse ? std::vector<std::string>{c.browse} : std::vector<std::string>{});
    // Holds for type 0 as well: the arrow key moves the focus to the list even when nothing is
    // browsed.
    EXPECT_EQ(GetFocus(), list());
  }
}

TEST_F(PagingTest, NewPageSizeRunsTheSearchAgainOnce) {
  add_items(3);
  place_names(true, true);
  host_control();
  fake_->clear();
  SetWindowPos(pane_window(427), HWND{}, 0, 0, 500, 200, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  EXPECT_EQ(searches(), 1u);
  fake_->clear();
  // Only the width changes, 500 to 520. The rows that fit depend on the height, so no new search
  // is due.
  SetWindowPos(pane_window(427), HWND{}, 0, 0, 520, 200, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  EXPECT_EQ(searches(), 0u) << "the page size stayed";
}

}  // namespace
