// The tooltips of the list, Go To and the MapTag buttons, and Tab out of the QuickSearch input box.
#include "result_pane_fixture.h"

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

class TooltipsKeysTest : public ResultPaneTest {
 protected:
  HWND child(int id) { return GetDlgItem(pane_window(427), id); }
  std::string tip(int id) {
    auto* pane = static_cast<CQuickSearchPane*>(control_->quick_pane());
    return tooltip_text(pane->tooltip(), child(id)).value_or("<none>");
  }
};

TEST_F(TooltipsKeysTest, TextsFollowTheState) {
  struct Case {
    const char* name;
    int32_t result_type, edit_mode, tags_selected;
    bool two_rows;
    int id;
    const char* text;
  };
  const Case cases[] = {
      {"list", 0, 0, 0, false, 445, "Select to highlight. Double-click to center. Click header to sort."},
      {"list of place names", 1, 0, 0, false, 445, "Select to highlight. Double-click to center."},
      {"Go To", 0, 0, 0, false, 452, "Centers the map on the selected item."},
      {"Add Tags", 0, 0, 0, true, 452, "Places MapTags on the map for the selected items."},
      {"SelTag", 0, 0, 0, false, 436, "Click to select and move MapTags on the map."},
      {"SelTag in edit mode", 0, 1, 0, false, 436, "Click to finish your MapTag changes."},
      {"ClrTag", 0, 1, 0, false, 438, "Deletes all MapTags."},
      {"ClrTag with tags selected", 0, 1, 2, false, 438, "Deletes selected MapTag(s)."},
      {"Search", 0, 0, 0, false, 433, "Performs the search."},
  };
  add_items(3);
  host_control();
  // All cases share one hosted pane and set every state field they depend on, so no case inherits
  // a value from the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().m_CurResultType = c.result_type;
    state().MapTagEditMode = c.edit_mode;
    state().MapTagSelectedCount = c.tags_selected;
    clock_.advance(1000);
    // A plain selection replaces the two rows left by the "Add Tags" case. Ctrl then adds row 1 to
    // row 0, and that second row is what changes the text of button 452.
    select_row(list(), 0);
    if (c.two_rows) select_row(list(), 1, kCtrl);
    pump();
    EXPECT_EQ(tip(c.id), c.text);
  }
}

TEST_F(TooltipsKeysTest, TabFromTheInputBox) {
  add_items(1);
  state().MapTagCount = 1;
  host_control();
  focus(child(435));
  pump();
  key(VK_TAB);
  pump();
  const HWND first = GetFocus();
  // Any of three controls may come next, but it must be enabled; Tab may not land on a disabled
  // one.
  EXPECT_TRUE(first == child(436) || first == child(438) || first == child(431));
  EXPECT_TRUE(IsWindowEnabled(first));
  focus(child(435));
  pump();
  key(VK_TAB, kShift);
  pump();
  EXPECT_FALSE(IsChild(pane_window(427), GetFocus())) << "Shift+Tab leaves the pane for the control";
}

}  // namespace
