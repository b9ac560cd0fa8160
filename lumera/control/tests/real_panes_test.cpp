// The control with its real pane classes: every pane dialog is made from its template, with its
// tooltips and colour rules, and the tab buttons carry their tooltips.
#include <find_control_fixture.h>

#include <plat/win/commctrl.h>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

class RealPanesTest : public FindControlTest {
 protected:
  void SetUp() override {
    FindControlTest::SetUp();
    // The same control, made with the default pane factory.
    drop_objects();
    plat::CreateObject(&fake_);
    plat::CreateObject(&control_);
  }
};

TEST_F(RealPanesTest, EveryTabMakesItsPaneFromItsTemplate) {
  framework_->set_appearance(7, 0x00ABCDEF);
  framework_->set_appearance(9, 0x00123456);
  host_control();
  struct Case {
    int tab;
    int child;       // a control of the template
    int list;        // a list that takes the list colours (0: none)
  };
  const Case cases[] = {{427, 435, 445}, {428, 415, 0}, {429, 403, 403}, {430, 470, 462}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    click(item(c.tab));
    pump();
    const HWND pane = pane_window(c.tab);
    ASSERT_TRUE(IsWindow(pane));
    EXPECT_TRUE(IsWindow(GetDlgItem(pane, c.child)));
    if (c.list != 0) {
      EXPECT_EQ(static_cast<COLORREF>(SendMessageA(GetDlgItem(pane, c.list), LVM_GETBKCOLOR, 0, 0)), 0x00ABCDEFu);
      EXPECT_EQ(static_cast<COLORREF>(SendMessageA(GetDlgItem(pane, c.list), LVM_GETTEXTCOLOR, 0, 0)), 0x00123456u);
    }
    for (int other : {427, 428, 429, 430}) {
      if (other != c.tab) {
        EXPECT_FALSE(IsWindow(pane_window(other)));
      }
    }
  }
}

TEST_F(RealPanesTest, TabButtonTooltips) {
  host_control();
  const std::pair<int, const char*> rows[] = {{427, "Performs simple searches."},
                                              {428, "Provides advanced search options."},
                                              {429, "Displays most recent search results."},
                                              {430, "Searches for points of interest while tracking with a GPS device."}};
  for (const auto& [id, text] : rows) EXPECT_EQ(tooltip_text(control_->tooltip(), item(id)), std::string(text)) << id;
}

TEST_F(RealPanesTest, MapTagEditButtonLatchesTheRow) {
  host_control();
  auto* quick = static_cast<CQuickSearchPane*>(control_->quick_pane());
  quick->SetMapTagEditButton(true);
  EXPECT_EQ(quick->OwnerDrawRow(436)->state, 1u);
  quick->SetMapTagEditButton(false);
  EXPECT_EQ(quick->OwnerDrawRow(436)->state, 0u);
  EXPECT_EQ(quick->GetInputBox(), GetDlgItem(pane_window(427), 435));
}

}  // namespace
