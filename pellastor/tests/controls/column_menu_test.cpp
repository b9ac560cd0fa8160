// The column menu: which header clicks open it, its items, the default item, the choice and the look.
#include <pellastor/controls/column_menu.h>
#include <pellastor/report_strings.h>

#include "fake_owner.h"
#include "fake_view.h"

#include <plat/testing/win.h>
#include <toolkit/uni_menu.h>

#include <gtest/gtest.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// Clicks report headers and checks the menu that opens and what a choice does to the columns. A
// click goes to CColumnMenu, which builds its items from the view's settings and gets the menu
// object from the factory passed in. ScriptedResponders answers in place of a user, and the tests
// then check the settings, the header text and the refills recorded by the fake view.
class ColumnMenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterReportStrings();
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 390, 290}, &host, 18001));
    // Column 0 has the icon type 16, column 1 type 0 and column 2 type 2; the clicks below pass
    // these column indexes, not types.
    view.settings.m_itinColumns = {{16, 36}, {0, 80}, {2, 60}};
    view.settings.m_reportOrder = {0, 1, 2, 99, 1};  // 99 has no header text; 1 is listed twice
    view.colours.SetColour(kText, 0x112233);
    view.colours.SetColour(kHot, 0x445566);
    columns.SetupItineraryColumns(true);
  }
  HostDialog host;
  CMultiEditListCtrl list;
  FakeReportView view;
  // Member order matters: `columns` points at `list` and `view`, and `menu` refers to `columns`,
  // `view` and `host`, so each must be built after what it uses and destroyed before it.
  CReportColumns columns{&list, view};
  std::vector<MenuLook> looks;
  // Notes the look asked for, then builds the real menu, so tests can check both.
  CColumnMenu menu{columns, view, &host, [this](const MenuLook& look) {
                     looks.push_back(look);
                     return MakeReportMenu(look);
                   }};
};

TEST_F(ColumnMenuTest, IconColumnAndOutsideOpenNothing) {
  // Indexes 3 and -1 lie just outside the three columns, and 0 is the icon column.
  ScriptedResponders responders;
  EXPECT_FALSE(menu.OnHeaderClick(0));
  EXPECT_FALSE(menu.OnHeaderClick(3));
  EXPECT_FALSE(menu.OnHeaderClick(-1));
  EXPECT_TRUE(responders.menus_shown().empty());
}

TEST_F(ColumnMenuTest, ItemsInMenuOrderWithTheCurrentTypeAsDefault) {
  ScriptedResponders responders;
  std::vector<std::string> texts_seen;
  responders.answer_menu_with([&](const plat::win::MenuShown& shown) {
    // The texts are copied while the menu is up, since the item data are bare pointers that need
    // not outlive the click.
    for (const auto& item : shown.items) texts_seen.push_back(reinterpret_cast<const char*>(item.data));
    return plat::win::MenuAnswer{};
  });
  host.UpdateWindow();
  // Nothing may be waiting to be painted beforehand, or the update check at the end would prove
  // nothing.
  ASSERT_FALSE(GetUpdateRect(host, nullptr, FALSE));
  EXPECT_TRUE(menu.OnHeaderClick(2));
  ASSERT_EQ(responders.menus_shown().size(), 1u);
  const auto& shown = responders.menus_shown()[0];
  EXPECT_EQ(shown.owner, host.GetSafeHwnd());
  EXPECT_EQ(shown.flags, TPM_RETURNCMD | TPM_BOTTOMALIGN);
  std::vector<UINT> ids;
  std::vector<UINT> defaults;
  for (const auto& item : shown.items) {
    ids.push_back(item.id);
    EXPECT_TRUE(item.flags & MF_OWNERDRAW);
    if (item.is_default) defaults.push_back(item.id);
  }
  // Item ids are 18150 plus the type, so the order 0, 1, 2, 99, 1 gives these four: 99 is dropped
  // and the repeated 1 is kept.
  EXPECT_EQ(ids, (std::vector<UINT>{18150, 18151, 18152, 18151}));
  EXPECT_EQ(defaults, (std::vector<UINT>{18152}));
  EXPECT_EQ(texts_seen, (std::vector<std::string>{"From", "To", "Leg Dist", "To"}));
  // A dismissal changes nothing but repaints the report.
  EXPECT_EQ(view.settings.m_itinColumns[2].type, 2);
  EXPECT_TRUE(view.refills.empty());
  EXPECT_TRUE(GetUpdateRect(host, nullptr, FALSE));
}

TEST_F(ColumnMenuTest, ChoiceSetsTheTypeRebuildsAndRefills) {
  ScriptedResponders responders;
  // Type 1 is listed twice: the second listing (the last item) chooses it as well.
  responders.answer_menu_with([](const plat::win::MenuShown& shown) { return plat::win::MenuAnswer{shown.items.back().id, std::nullopt}; });
  // Column 1 starts as type 0; the answer 18151 turns it into type 1, headed "To".
  EXPECT_TRUE(menu.OnHeaderClick(1));
  EXPECT_EQ(view.settings.m_itinColumns[1].type, 1);
  LVCOLUMNA c{};
  char buf[64] = {};
  c.mask = LVCF_TEXT;
  c.pszText = buf;
  c.cchTextMax = sizeof buf;
  list.GetColumn(1, &c);
  EXPECT_EQ(std::string(buf), "To");
  EXPECT_EQ(view.refills, (std::vector<bool>{false}));
}

TEST_F(ColumnMenuTest, TwentyTextsStayInPlaceAndTheLookFollowsTheReport) {
  view.settings.m_reportOrder.clear();
  for (LONG t = 0; t < 20; ++t) view.settings.m_reportOrder.push_back(t);
  view.menu_font_size = 14;
  // The items point into these texts, so the vector must outlive the menu. Twenty entries would
  // show up a build whose earlier pointers go stale as the vector grows.
  std::vector<CString> texts;
  std::unique_ptr<CMenu> built = menu.BuildColumnMenu(texts);
  ASSERT_TRUE(built);
  ASSERT_EQ(built->GetMenuItemCount(), 20);
  for (int i = 0; i < 20; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    // Looked up by position; the order lists types 0 to 19, so position and type are the same
    // number.
    ASSERT_TRUE(GetMenuItemInfoA(*built, static_cast<UINT>(i), TRUE, &info));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.dwItemData)), std::string(columns.GetColumnHeaderText(i))) << i;
  }
  // Destroyed while `texts` still exists, because the items point into it.
  built->DestroyMenu();
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].text_color, 0x112233u);
  EXPECT_EQ(looks[0].menu_color, 0x445566u);
  // The height comes from the view's menu font size; without one the look falls back to 11, as the
  // next test shows.
  EXPECT_EQ(looks[0].font_height, 14);
  EXPECT_EQ(looks[0].fixed_pitch, 0);
  EXPECT_EQ(std::string(looks[0].face), "Arial");
}

TEST_F(ColumnMenuTest, ReportMenuIsTheToolkitsMenuInTheLook) {
  const MenuLook look = ReportMenuLook(0x010203, 0x040506, std::nullopt);
  std::unique_ptr<CMenu> made = MakeReportMenu(look);
  // The factory returns a plain CMenu, so the cast both proves the type and gives access to the
  // look's fields.
  auto* uni = dynamic_cast<toolkit::CUniMenu*>(made.get());
  ASSERT_NE(uni, nullptr);
  EXPECT_EQ(uni->text_colour, 0x010203u);
  EXPECT_EQ(uni->menu_colour, 0x040506u);
  EXPECT_FALSE(uni->fixed_pitch);
  EXPECT_EQ(uni->font_height, 11);
  EXPECT_EQ(uni->face, "Arial");
}

}  // namespace
