// An example of the report's controls together: a colour dialog from a template with a shaped button, a
// bitmap fill button and a route tree, the report list with its header, a colour record sent down, and two
// step rows of the golden route; driven only through the testing helpers, judged on the display lists.
#include <pellastor/controls/auto_nav_list.h>
#include <pellastor/controls/bitmap_fill_button.h>
#include <pellastor/controls/colour_dialog.h>
#include <pellastor/controls/columns.h>
#include <pellastor/controls/route_tree.h>
#include <pellastor/controls/shaped_button.h>
#include <pellastor/report_images.h>
#include <pellastor/report_strings.h>

#include "../report_fixture.h"
#include "fake_owner.h"
#include "fake_view.h"

#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

class ControlsExampleTest : public WindowTest {};

TEST_F(ControlsExampleTest, DialogWithTheReportsControls) {
  RegisterReportStrings();
  RegisterReportImages();
  plat::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 300;
  t.cy = 200;
  t.items = {{"Button", "Go To", 18017, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 5, 5, 40, 14},
             {"Button", "", 18016, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 50, 5, 20, 14},
             {"SysTreeView32", "", 18006, WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS, 0, 5, 25, 80, 60}};
  CDColorDlg dlg(0, nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(t));
  FakeListOwner owner;
  CShapedButton goTo;
  goTo.SetDrawMode(2, TRUE);
  ASSERT_TRUE(goTo.SubclassDlgItem(18017, &dlg));
  CBitmapFillButton fill;
  ASSERT_TRUE(fill.SubclassDlgItem(18016, &dlg));
  fill.SetBitmap(kBitmapGoTo, kBitmapKeyColour);
  CRouteTreeCtrl tree(&owner);
  ASSERT_TRUE(tree.SubclassDlgItem(18006, &dlg));
  CAutoNavListCtrl list(&owner);
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, RECT{150, 40, 440, 240}, &dlg, 18001));
  ASSERT_NE(list.ReportHeader(), nullptr);

  DlgColorSet record;
  record.SetColour(kListBox, 0xE0F0F0);
  record.SetColour(kNormal, 0x30A030);
  record.SetColour(kSelected, 0x3030A0);
  record.SetColour(kText, 0x000080);
  for (CWnd* w : std::initializer_list<CWnd*>{&dlg, &goTo, &fill, &tree, &list})
    EXPECT_EQ(w->SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record)), 1);

  FakeReportView view;
  view.settings.m_itinColumns = {{0, 90}, {2, 70}, {19, 120}};
  CReportColumns columns(&list, view);
  columns.SetupItineraryColumns(true);
  const CRouteLine route = GoldenRoute();
  columns.AddStepRow(&route, 0, 0);
  columns.AddStepRow(&route, 0, 1);
  ASSERT_TRUE(AddIndexed(tree, 1, TVI_ROOT, "Trip"));

  mouse_move(POINT{400, 300});
  pump();
  dlg.UpdateWindow();
  for (CWnd* w : std::initializer_list<CWnd*>{&goTo, &fill, &tree, &list}) w->UpdateWindow();
  pump();

  // The shaped button's face and the fill button's background in the record's colours.
  RECT r{};
  goTo.GetClientRect(&r);
  EXPECT_EQ(color_at(goTo, POINT{r.right / 2, 4}), std::optional<COLORREF>(0x30A030));
  EXPECT_EQ(color_at(fill, POINT{1, 1}), std::optional<COLORREF>(0x3030A0));
  // The list's cells, in the record's text colour.
  std::vector<std::string> texts;
  for (const auto& op : drawn_texts(list)) {
    texts.push_back(op.text);
    if (op.text == "A Street") {
      EXPECT_EQ(op.color, 0x000080u);
    }
  }
  for (const char* expected : {"A Street", "B Road", "1.24 mi", "Turn right (E)", "Continue straight (E)"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  const auto tree_texts = drawn_texts(tree);
  EXPECT_TRUE(std::any_of(tree_texts.begin(), tree_texts.end(), [](const auto& op) { return op.text == "Trip"; }));
}

}  // namespace
