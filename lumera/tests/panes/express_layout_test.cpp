// The layout of the QuickSearch and Results panes in the control's express mode: the search or Go To
// button takes the standard control height in place, the MapTags check moves up to the SelTag button's
// top edge, and the list, the rich edit and the paging buttons keep the arithmetic of the normal layout.
#include "result_pane_fixture.h"

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

constexpr int kWidth = 500, kHeight = 120;

struct Case {
  const char* name;
  int tab;
  int button;        // Search 433 or Go To 405
  int list, rich;    // the list and the rich edit laid over it
  int h;             // the height the Parts give the list: client height less 3, or all of it
  int list_right;    // the list's right edge: margin 4 or 2
  int paging_right;  // the paging buttons' right edge: a 2-pixel gap or none
  int first_paging;
  int32_t express, standard;
  bool moves;  // the express layout applies
};

const Case kCases[] = {
    {"QuickSearchExpress", kLumeraTabQuickSearch, 433, 445, 434, kHeight - 3, kWidth - 4, kWidth - 2, 447, 1, 23, true},
    {"ResultsExpress", kLumeraTabResults, 405, 403, 444, kHeight, kWidth - 2, kWidth, 406, 1, 23, true},
    {"QuickSearchExpressWithoutStandardHeight", kLumeraTabQuickSearch, 433, 445, 434, kHeight - 3, kWidth - 4,
     kWidth - 2, 447, 1, 0, false},
    {"ResultsStandardHeightOutsideExpressMode", kLumeraTabResults, 405, 403, 444, kHeight, kWidth - 2, kWidth, 406, 0,
     23, false},
};

class ExpressLayoutTest : public ResultPaneTest, public ::testing::WithParamInterface<Case> {
 protected:
  HWND show(int tab) {
    add_items(2);
    host_control();
    if (tab == kLumeraTabResults) {
      click(item(kLumeraTabResults));
      pump();
    }
    return pane_window(tab);
  }
  void resize(HWND pane, int width, int height) {
    SetWindowPos(pane, HWND{}, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    pump();
  }
  static int height(const RECT& r) { return r.bottom - r.top; }
  static int width(const RECT& r) { return r.right - r.left; }
};

TEST_P(ExpressLayoutTest, ButtonTakesTheStandardHeightAndTheCheckMovesUp) {
  const Case& c = GetParam();
  const HWND pane = show(c.tab);
  ASSERT_TRUE(IsWindow(pane));
  const HWND button = GetDlgItem(pane, c.button), check = GetDlgItem(pane, 431), sel = GetDlgItem(pane, 436);
  // The normal layout first, then the mode switched and the pane laid out again by a resize.
  resize(pane, kWidth, kHeight);
  const RECT button0 = child_rect(pane, button), check0 = child_rect(pane, check), sel0 = child_rect(pane, sel);
  ASSERT_NE(sel0.top, check0.top) << "the template puts the check below SelTag";
  ASSERT_NE(height(button0), c.standard) << "the standard height differs from the template's";
  state().m_ExpressMode = c.express;
  state().m_nStandardControlHeight = c.standard;
  resize(pane, kWidth + 1, kHeight);
  resize(pane, kWidth, kHeight);

  const RECT b = child_rect(pane, button), k = child_rect(pane, check);
  EXPECT_EQ(b.left, button0.left);
  EXPECT_EQ(b.top, button0.top);
  EXPECT_EQ(width(b), width(button0));
  EXPECT_EQ(height(b), c.moves ? c.standard : height(button0));
  EXPECT_EQ(k.left, check0.left);
  EXPECT_EQ(width(k), width(check0));
  EXPECT_EQ(height(k), height(check0));
  EXPECT_EQ(k.top, c.moves ? sel0.top : check0.top);
  EXPECT_EQ(child_rect(pane, sel).top, sel0.top) << "SelTag stays";
  // The rest of the layout is that of the normal mode.
  const RECT l = child_rect(pane, GetDlgItem(pane, c.list));
  EXPECT_EQ(height(l), c.h);
  EXPECT_EQ(l.right, c.list_right);
  EXPECT_EQ(height(child_rect(pane, GetDlgItem(pane, c.rich))), c.h);
  const int step = static_cast<int>(c.h * 0.25 + 0.5);
  const RECT up2 = child_rect(pane, GetDlgItem(pane, c.first_paging));
  EXPECT_EQ(height(up2), step);
  EXPECT_EQ(up2.right, c.paging_right);
  EXPECT_EQ(child_rect(pane, GetDlgItem(pane, c.first_paging + 3)).top, up2.top + 3 * step);
}

INSTANTIATE_TEST_SUITE_P(Panes, ExpressLayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
