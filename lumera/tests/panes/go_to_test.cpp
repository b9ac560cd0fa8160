// Go To and MapTags of the result list: where the map goes for each kind of result, the go-to tag, the
// magnification clamp, several selected rows and a result index past the set.
#include "result_pane_fixture.h"

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// kP lies inside kR but is not its centre, so a logged move shows which of the two was used. The
// centre is 80000000,70800000; the x edges 7F000000 and 81000000 add up to more than 32 bits hold,
// so a plain 32-bit sum halved would give 0.
constexpr QvMapPoint kP{0x80000000u, 0x70000000u};
constexpr QvMapPoint kQ{0x81000000u, 0x71000000u};
constexpr QvMapRect kR{0x7F000000u, 0x6F000000u, 0x81000000u, 0x72000000u};
constexpr QvMapRect kNone{};

// Double-clicks result rows and compares moves_, the log of map moves, tags and messages, with the
// expected lines. The limits 2 and 20 and the tag type 5 set here reappear in those lines as
// "2-20", "mag 20" and "type 5".
class GoToTest : public ResultPaneTest {
 protected:
  void SetUp() override {
    ResultPaneTest::SetUp();
    state().m_nMinFindMag = 2;
    state().m_nMaxFindMag = 20;
    state().m_nMaptagType = 5;
  }
  void double_click(int row, int tab = kLumeraTabQuickSearch) {
    // Keeps this double-click apart from the clicks of the case before it.
    clock_.advance(1000);
    double_click_row(list(tab), row);
    pump();
  }
};

// A point is gone to and tagged, and an area without a point is only zoomed to, unless its feature
// marks it as a ZIP Code, which adds a forced tag at the centre. A display rectangle whose corners
// coincide counts as a point, here kQ.
TEST_F(GoToTest, WhereTheMapGoesForEachKindOfResult) {
  struct Case {
    const char* name;
    LONG kind;
    bool has_point;
    QvMapRect first, rect, display;
    LONG feature;
    uint32_t point_alg;
    std::vector<std::string> moves;
  };
  const Case cases[] = {
      {"a point", 1, true, kNone, kNone, kNone, 0, 0,
       {"goto 80000000,70000000 mag 20 tag 1040800", "maptag 80000000,70000000 type 5 forced 0 query 0"}},
      {"a single-point area without a point", 1, false, kNone, kNone, {kQ.x, kQ.y, kQ.x, kQ.y}, 0, 0,
       {"goto 81000000,71000000 mag 20 tag 1040800", "maptag 81000000,71000000 type 5 forced 0 query 0"}},
      {"an area with a point", 2, true, kR, kNone, kNone, 0, 0,
       {"mbr 7F000000,6F000000,81000000,72000000 at 80000000,70000000 tag 1040800 2-20 zip ",
        "maptag 80000000,70000000 type 5 forced 0 query 0"}},
      {"a place with an area goes to its point", 1, true, kNone, kR, kNone, 0, 1,
       {"goto 80000000,70000000 mag 7 tag 1040800", "maptag 80000000,70000000 type 5 forced 0 query 0"}},
      {"an area without a point", 2, false, kR, kNone, kNone, 0, 0,
       {"zoom 7F000000,6F000000,81000000,72000000 tag 1040800 2-20"}},
      {"a ZIP Code area is tagged at its centre", 2, false, kNone, kR, kNone, 0x8813061, 0,
       {"zoom 7F000000,6F000000,81000000,72000000 tag 1040800 2-20",
        "maptag 80000000,70800000 type 5 forced 1 query 0"}},
      {"no place at all", 1, false, kNone, kNone, kNone, 0, 0,
       {"message Unable to map the requested data\nbecause of insufficient address information."}},
  };
  add_items(1);
  host_control();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One item is rewritten for all cases without a refresh, so the double-click must read it
    // afresh. Every field a case varies is assigned, or a rectangle from one case would leak into
    // the next.
    TestResultItem* item = set_->items[0];
    item->kind = c.kind;
    item->has_point = c.has_point;
    item->point = c.has_point ? kP : QvMapPoint{};
    item->first_rect = c.first;
    item->rect = c.rect;
    item->display_rect = c.display;
    item->feature = c.feature;
    state().m_PtGoTo_Alg = c.point_alg;
    // Set in each case, but it shows only where m_PtGoTo_Alg is 1: that place goes to
    // magnification 7, the others to 20.
    state().m_PtGoTo_Alg_Mag = 7;
    moves_.clear();
    double_click(0);
    EXPECT_EQ(moves_, c.moves) << Joined(moves_);
  }
}

// No preference (-1) gives the maximum, 20. Otherwise the preferred value is held within the
// limits: 1 is raised to 2, and 9 becomes 12 under a region minimum of 12 or 6 under a region
// maximum of 6.
TEST_F(GoToTest, MagnificationClampWithRegionOverrides) {
  struct Case {
    LONG preferred;
    int32_t region_min, region_max;  // -1: no override
    const char* move;
  };
  const Case cases[] = {
      {-1, -1, -1, "goto 80000000,70000000 mag 20 tag 1040800"},
      {9, -1, -1, "goto 80000000,70000000 mag 9 tag 1040800"},
      {1, -1, -1, "goto 80000000,70000000 mag 2 tag 1040800"},
      {9, 12, -1, "goto 80000000,70000000 mag 12 tag 1040800"},
      {9, -1, 6, "goto 80000000,70000000 mag 6 tag 1040800"},
  };
  add_items(1);
  host_control();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    set_->items[0]->magnification = c.preferred;
    // Without clearing, the minimum of 12 would still stand beside the maximum of 6 in the last
    // case.
    fake_->min_mags.clear();
    fake_->max_mags.clear();
    // The test item answers no region codes: the region key is empty.
    if (c.region_min >= 0) fake_->min_mags[""] = c.region_min;
    if (c.region_max >= 0) fake_->max_mags[""] = c.region_max;
    moves_.clear();
    double_click(0);
    ASSERT_FALSE(moves_.empty());
    EXPECT_EQ(moves_[0], c.move);
  }
}

// The tag is a base for the tab plus the row: 1040800 + 3FF gives 1040BFF for row 1023. From row
// 1024 on the range is used up and both tabs share 104FFFF.
TEST_F(GoToTest, GoToTagOfRowAndTab) {
  struct Case {
    int tab;
    int row;
    const char* tag;
  };
  const Case cases[] = {
      {kLumeraTabQuickSearch, 0, "1040800"}, {kLumeraTabQuickSearch, 1023, "1040BFF"},
      {kLumeraTabQuickSearch, 1024, "104FFFF"}, {kLumeraTabResults, 0, "1048800"},
      {kLumeraTabResults, 1023, "1048BFF"},     {kLumeraTabResults, 1024, "104FFFF"},
  };
  // One more than 1024, so that row 1024, the first past the range, exists.
  add_items(1025);
  host_control();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tab) + " row " + std::to_string(c.row));
    if (control_->current_tab() != c.tab) {
      click(item(c.tab));
      pump();
    }
    moves_.clear();
    double_click(c.row, c.tab);
    ASSERT_FALSE(moves_.empty());
    EXPECT_EQ(moves_[0], std::string("goto 80000000,70000000 mag 20 tag ") + c.tag);
  }
}

// Row 2 is skipped to make the selection non-contiguous. The items share one point, so the log
// proves three tags and no goto, but not which rows they came from.
TEST_F(GoToTest, SeveralSelectedRowsAreTaggedAndTheMapStays) {
  add_items(4);
  host_control();
  select_row(list(), 0);
  select_row(list(), 1, kCtrl);
  select_row(list(), 3, kCtrl);
  pump();
  const HWND go_to = GetDlgItem(pane_window(427), 452);
  char caption[32] = {};
  GetWindowTextA(go_to, caption, 32);
  EXPECT_STREQ(caption, "Add Tags");
  // Discards whatever the selecting clicks logged, leaving just the button's work.
  moves_.clear();
  click(go_to);
  pump();
  EXPECT_EQ(moves_, (std::vector<std::string>(3, "maptag 80000000,70000000 type 5 forced 0 query 0")));
}

TEST_F(GoToTest, ResultIndexFromTheSearchMustLieInTheSet) {
  // The search answers success and the index of the result to go to.
  state().m_CurrentSearchHintQSReliable = 1;
  fake_->answer_i4(LCMD_RUN_QUICKSEARCH, 1);
  fake_->answer_i4(LCMD_TEST_QUICKSEARCH_SUCCESS, 1);
  add_items(3);
  host_control();
  struct Case {
    int32_t index;
    size_t moves;
  };
  // With three results, index 2 is the last valid one and gives two moves; index 3 equals the size
  // of the set and must give none.
  for (const Case& c : {Case{2, 2}, Case{3, 0}}) {
    SCOPED_TRACE(c.index);
    fake_->answer_i4(LCMD_GET_QUICKSEARCH_VALUE, c.index);
    moves_.clear();
    focus(GetDlgItem(pane_window(427), 435));
    // The box is emptied so the second search does not append to the first; the newline typed
    // after the text starts the search.
    SetWindowTextA(GetDlgItem(pane_window(427), 435), "");
    type_text("Boise\n");
    pump();
    EXPECT_EQ(moves_.size(), c.moves) << Joined(moves_);
  }
}

}  // namespace
