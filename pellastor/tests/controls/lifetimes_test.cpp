// Each control's whole life, as the report lives it (created, coloured, painted, used, destroyed), leaves
// no GDI object, icon, image list or window behind. Each life runs twice and the second is counted, so
// what the window layer makes once for the whole process (stock fonts, system brushes, registered
// resources) is not counted against the control.
#include <pellastor/controls/auto_nav_list.h>
#include <pellastor/controls/bitmap_fill_button.h>
#include <pellastor/controls/colour_dialog.h>
#include <pellastor/controls/column_menu.h>
#include <pellastor/controls/list_images.h>
#include <pellastor/controls/route_tree.h>
#include <pellastor/controls/shaped_button.h>
#include <pellastor/controls/tooltip_button.h>
#include <pellastor/report_images.h>
#include <pellastor/report_strings.h>

#include "fake_owner.h"
#include "fake_view.h"

#include <plat/testing/win.h>
#include <plat/win/region.h>

#include <gtest/gtest.h>

#include <functional>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// Counts live GDI objects and windows around a control's whole life to show that nothing stays
// behind. The fixture registers the report's resources and fills one colour record, then each life
// is a function that gets a fresh host dialog, builds its controls as locals, uses them and
// destroys the host before returning. The locals are therefore destroyed after their windows. A
// life must end with the host's window gone, or the check that follows it fails.
class LifetimesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterReportStrings();
    RegisterReportImages();
    // The record is filled once, before the first count, and lives until the test ends, so
    // whatever it holds is in both counts and cancels out.
    record.SetColour(kDlgNormal, 0x101010);
    record.SetColour(kDlgSelected, 0x202020);
    record.SetColour(kListBox, 0x303030);
    record.SetColour(kNormal, 0x404040);
    record.SetColour(kText, 0x505050);
  }
  // Runs the life twice and compares the live counts around the second run.
  // The life gets a host dialog and destroys it at its end, before its controls go (as the report's
  // window goes before its members).
  void ExpectNothingLeft(const char* name, const std::function<void(HostDialog&)>& life) {
    // An ASSERT that fails inside a life only leaves that life; the host's window then still
    // exists and the check below reports it under the control's name. The pump runs once the
    // life's own objects are gone.
    auto once = [&] {
      HostDialog host;
      life(host);
      ASSERT_FALSE(::IsWindow(host.GetSafeHwnd())) << name;
      pump();
    };
    once();
    // Taken after the first run, when its host object has been destroyed too, so the only
    // difference left to find is what the second run adds.
    const auto gdi = live_gdi_objects();
    const auto windows = live_windows();
    once();
    EXPECT_EQ(live_gdi_objects(), gdi) << name;
    EXPECT_EQ(live_windows(), windows) << name;
  }
  WPARAM Record() { return reinterpret_cast<WPARAM>(&record); }
  void Paint(CWnd& w) {
    w.Invalidate();
    w.UpdateWindow();
    pump();
  }
  DlgColorSet record;
};

TEST_F(LifetimesTest, EachControlLeavesNothingBehind) {
  ExpectNothingLeft("colour dialog", [&](HostDialog& host) {
    plat::DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.items = {{"Button", "Go To", 18017, WS_CHILD | WS_VISIBLE, 0, 5, 5, 40, 14}};
    CDColorDlg dlg(0, nullptr);
    ASSERT_TRUE(dlg.CreateIndirect(t));
    dlg.SendMessage(WMX_SETCOLORS, Record(), 0);
    // The record is sent a second time, with another lParam, so that anything made for the first
    // one has to be replaced or reused without adding to the counts.
    dlg.SendMessage(WMX_SETCOLORS, Record(), 1);
    dlg.SendMessage(WMX_ADDTOOLTIP, 18100, reinterpret_cast<LPARAM>(dlg.GetDlgItem(18017)));
    // The same button is registered twice on purpose: a repeat that left an extra tooltip window
    // would show in the window count.
    dlg.SendMessage(WMX_ADDTOOLTIP, 18100, reinterpret_cast<LPARAM>(dlg.GetDlgItem(18017)));
    Paint(dlg);
    dlg.DestroyWindow();
    // The colour dialog was not created as a child of the host, so it is destroyed by its own call
    // above; the host still has to go to meet the rule of every life.
    host.DestroyWindow();
  });
  ExpectNothingLeft("shaped button", [&](HostDialog& host) {
    CShapedButton button;
    CRgn shape;
    // The region object is declared after the button, so it is destroyed first when the life ends.
    shape.CreateRectRgn(0, 0, 20, 10);
    button.SetShape(shape);
    button.ModifyButtonStyle(SBS_RENDERONPAINT | SBS_NOHOT, SBS_BOLDPRESSED | SBS_ARROW | SBS_FOCUSRECT);
    button.SetDrawMode(2, TRUE);
    ASSERT_TRUE(button.Create("Go To", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 50, 30}, &host, 18017));
    button.SendMessage(WMX_SETCOLORS, Record());
    focus(button);
    mouse_move(POINT{15, 15});
    Paint(button);
    click(button);
    Paint(button);
    // The button grows from 40 x 20 to 60 x 30 after it was painted, so drawing kept for the old
    // size would have to be released or remade.
    button.MoveWindow(10, 10, 60, 30);
    Paint(button);
    host.DestroyWindow();
  });
  ExpectNothingLeft("bitmap fill button", [&](HostDialog& host) {
    CBitmapFillButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 40, 30}, &host, 18016));
    button.SetBitmap(kBitmapGoTo, kBitmapKeyColour);
    button.SendMessage(WMX_SETCOLORS, Record());
    Paint(button);
    // Replaces a bitmap that has already been painted, so what belonged to the first one must be
    // gone by the end.
    button.SetBitmap(kBitmapTurns, kBitmapKeyColour);
    Paint(button);
    host.DestroyWindow();
  });
  ExpectNothingLeft("report list with an open editor", [&](HostDialog& host) {
    FakeListOwner owner;
    CAutoNavListCtrl list(&owner);
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 200}, &host, 18001));
    list.SetReadOnlyEditor(true);
    list.InsertColumn(0, "", LVCFMT_LEFT, 36);
    list.InsertColumn(1, "Comments", LVCFMT_LEFT, 120);
    list.InsertItem(0, "row");
    // A cell of two lines makes the list keep the whole text beside the one it shows, and opens
    // the editor on it.
    list.SetItemText(0, 1, "first\nsecond");
    list.SendMessage(WMX_SETCOLORS, Record());
    ASSERT_NE(list.OpenEditor(0, 1), nullptr);
    Paint(list);
    host.DestroyWindow();  // with the editor still open
  });
  ExpectNothingLeft("route tree", [&](HostDialog& host) {
    FakeListOwner owner;
    CRouteTreeCtrl tree(&owner);
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, RECT{0, 0, 200, 200}, &host, 18006));
    // Declared after the tree, so the image lists are destroyed before the tree object; by then
    // the host has taken the tree's window with it, and no window uses them.
    CReportImageLists lists;
    lists.Build();
    tree.SetImageList(&lists.TreeState(), TVSIL_STATE);
    // The inner call runs first and its handle becomes the parent, which makes Leg a child of
    // Trip.
    AddIndexed(tree, 2, AddIndexed(tree, 1, TVI_ROOT, "Trip"), "Leg");
    tree.SendMessage(WMX_SETCOLORS, Record());
    Paint(tree);
    tree.DeleteAllItemsIndexed();
    host.DestroyWindow();
  });
  ExpectNothingLeft("tooltip button", [&](HostDialog& host) {
    CToolTipButton button;
    ASSERT_TRUE(button.Create("GPS Track", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{10, 10, 90, 30}, &host, 18010));
    button.SetToolTipText("Follow the GPS position");
    button.SetToolTipText("Stop following");
    mouse_move(center_of(button));
    pump();
    host.DestroyWindow();
  });
  ExpectNothingLeft("column menu", [&](HostDialog& host) {
    CMultiEditListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 200}, &host, 18001));
    FakeReportView view;
    view.settings.m_itinColumns = {{0, 80}, {2, 60}};
    view.settings.m_reportOrder = {0, 1, 2};
    CReportColumns columns(&list, view);
    columns.SetupItineraryColumns(true);
    CColumnMenu menu(columns, view, &host, MakeReportMenu);
    ScriptedResponders responders;
    // The answer has to be scripted before the click, because the menu is shown and answered
    // inside OnHeaderClick. The click counts as handled both when a command is chosen and when the
    // menu is dismissed.
    responders.choose_menu_command(kColumnMenuBase + 1);
    EXPECT_TRUE(menu.OnHeaderClick(0));
    responders.dismiss_menu();
    EXPECT_TRUE(menu.OnHeaderClick(1));
    host.DestroyWindow();
  });
}

}  // namespace
