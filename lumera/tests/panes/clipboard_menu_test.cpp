// The clipboard text of result rows and the context menu of the list.
#include "result_pane_fixture.h"

#include <lumera/panes/result_clipboard.h>
#include <plat/win/clipboard.h>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// Works the result list through simulated clicks and keys, then checks the text on the clipboard,
// the entries a right-click offers and the commands those entries send to the fake component. The
// helpers act on the QuickSearch list that list() returns by default, so host_control() must have
// run before any of them is called.
class ClipboardMenuTest : public ResultPaneTest {
 protected:
  void TearDown() override {
    // The failure switches are set through free functions and would outlast the fixture object, so
    // they are turned off here even if a test stopped early.
    plat::win::FailOpenClipboard(false);
    plat::win::FailGlobalAlloc(false);
    plat::win::ResetClipboard();
    ResultPaneTest::TearDown();
  }
  // A plain click on the first row replaces the old selection, and Ctrl+clicks add the others. An
  // empty list of rows clicks nothing and leaves the selection as it was.
  void select(std::initializer_list<int> rows) {
    bool first = true;
    for (int r : rows) {
      // A second on the test clock separates the clicks, so that two in a row are not taken for a
      // double-click, which would go to the place.
      clock_.advance(1000);
      select_row(list(), r, first ? 0 : kCtrl);
      first = false;
    }
    pump();
  }
  void ctrl_c() {
    focus(list());
    key('C', kCtrl);
    pump();
  }
  // Right-clicks a row and answers the menu with the entry of that text (empty: dismissed); the texts
  // of the entries offered.
  std::vector<std::string> menu(int row, const std::string& choose, ScriptedResponders& responders) {
    std::vector<std::string> offered;
    responders.answer_menu_with([&](const plat::win::MenuShown& shown) {
      plat::win::MenuAnswer answer;
      for (const plat::win::MenuItemShown& item : shown.items) {
        // The caption is read through the item's data pointer, so each entry must carry a
        // NUL-terminated string there. With no match the answer stays at its default and no
        // command is chosen.
        offered.emplace_back(reinterpret_cast<const char*>(item.data));
        if (offered.back() == choose) answer.command = item.id;
      }
      return answer;
    });
    clock_.advance(1000);
    rclick_row(list(), row);
    pump();
    return offered;
  }
};

// Each value gives a line of title, tab, value and CRLF, and a further CRLF separates the rows.
// With the fields {0, 5, 1}, field 5 gives no line, yet "Detail 1" must still be titled F1; a
// title taken by column position would come out wrong.
TEST_F(ClipboardMenuTest, CtrlCCopiesTheSelectedRows) {
  struct Case {
    const char* name;
    std::vector<int32_t> fields;
    const char* second_detail;
    const char* text;
  };
  const Case cases[] = {
      {"two rows", {0, 1}, "Detail 1",
       "F0:\tPlace 0\r\nF1:\tDetail 0\r\n\r\nF0:\tPlace 1\r\nF1:\tDetail 1\r\n"},
      {"an empty value gives no line", {0, 1}, "", "F0:\tPlace 0\r\nF1:\tDetail 0\r\n\r\nF0:\tPlace 1\r\n"},
      {"the title of a column after a skipped field", {0, 5, 1}, "Detail 1",
       "F0:\tPlace 0\r\nF1:\tDetail 0\r\n\r\nF0:\tPlace 1\r\nF1:\tDetail 1\r\n"},
  };
  add_items(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hint_fields_[2] = c.fields;
    set_->items[1]->texts[1] = c.second_detail;
    // Only the first case creates the window, after its fields are set. Later cases rely on
    // refresh() to bring changed fields and texts into the list.
    if (!control_->m_hWnd) host_control();
    refresh();
    select({0, 1});
    ctrl_c();
    EXPECT_EQ(plat::win::ClipboardText(), c.text);
  }
}

// The two failures differ in what they leave: a failed open comes before the clipboard is emptied,
// so "old" survives, while a failed allocation comes after it, so the text is gone.
TEST_F(ClipboardMenuTest, NothingCopiedWhenNothingIsSelectedOrTheClipboardFails) {
  add_items(2);
  host_control();
  struct Case {
    const char* name;
    bool select;
    bool fail_open, fail_alloc;
    const char* left;
  };
  const Case cases[] = {
      {"nothing selected", false, false, false, "old"},
      {"the clipboard cannot be opened", true, true, false, "old"},
      {"no memory: the clipboard is left emptied", true, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded while both switches are off, since this copy uses the same clipboard calls that the
    // case is about to make fail.
    ASSERT_TRUE(CopyTextToClipboard(HWND{}, "old"));
    if (c.select) {
      select({0});
    } else {
      // With state zero and only LVIS_SELECTED in the mask, the message clears the selection; the
      // index -1 applies it to every row.
      static LVITEMA none{};
      none.stateMask = LVIS_SELECTED;
      SendMessageA(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    }
    plat::win::FailOpenClipboard(c.fail_open);
    plat::win::FailGlobalAlloc(c.fail_alloc);
    ctrl_c();
    plat::win::FailOpenClipboard(false);
    plat::win::FailGlobalAlloc(false);
    EXPECT_EQ(plat::win::ClipboardText(), c.left);
  }
}

TEST_F(ClipboardMenuTest, EntriesOfferedByTheSelectionAndTheComponent) {
  add_items(3);
  host_control();
  ScriptedResponders responders;
  EXPECT_EQ(menu(0, "", responders),
            (std::vector<std::string>{"Copy to Clipboard", "Go To", "Add MapTag", "Select All"}));
  // From here the component allows info, route editing and speech. Info also needs a text on the
  // result, which only item 1 gets, so row 0 later has no Info entry.
  fake_->answer(LCMD_CAN_SHOW_INFO, [](const RecordedCommand&, VARIANT* r) { plat::SetVariantBool(*r, true); });
  fake_->answer(LCMD_CAN_EDIT_ROUTE, [](const RecordedCommand&, VARIANT* r) { plat::SetVariantBool(*r, true); });
  fake_->answer_i4(LCMD_CAN_SPEAK, 1);
  state().m_bSpeak = 1;
  set_->items[1]->info = "Near the river";
  EXPECT_EQ(menu(1, "", responders),
            (std::vector<std::string>{"Copy to Clipboard", "Go To", "Add MapTag", "Info", "Speak", "Select All",
                                      "Set as Start", "Insert as Stop", "Set as Finish"}));
  // All three rows are selected before the right-click on row 2, which lands inside the selection
  // and so keeps it.
  select({0, 1, 2});
  EXPECT_EQ(menu(2, "", responders), (std::vector<std::string>{"Copy to Clipboard", "Add MapTag", "Info", "Speak"}))
      << "several rows: neither Go To nor the route entries";
  // A result without a place: the message comes before the menu, which has no Go To.
  set_->items[0]->has_point = false;
  select({0});
  // Cleared after the selecting click, so that the first entry logged comes from the right-click
  // itself.
  moves_.clear();
  EXPECT_EQ(menu(0, "", responders), (std::vector<std::string>{"Copy to Clipboard", "Speak", "Select All"}));
  ASSERT_FALSE(moves_.empty());
  EXPECT_EQ(moves_[0].rfind("message Unable to map", 0), 0u);
}

TEST_F(ClipboardMenuTest, EachEntryChosen) {
  add_items(3);
  fake_->answer(LCMD_CAN_SHOW_INFO, [](const RecordedCommand&, VARIANT* r) { plat::SetVariantBool(*r, true); });
  fake_->answer(LCMD_CAN_EDIT_ROUTE, [](const RecordedCommand&, VARIANT* r) { plat::SetVariantBool(*r, true); });
  fake_->answer_i4(LCMD_CAN_SPEAK, 1);
  state().m_bSpeak = 1;
  set_->items[1]->info = "Near the river";
  host_control();
  // Gives the number that the described command shows for a result passed as an object pointer, so
  // the expected strings can be built at run time.
  const auto item_value = [&](int i) {
    return std::to_string(plat::VariantI4([&] {
      VARIANT v;
      VariantInit(&v);
      plat::SetVariantPtr(v, set_->items[static_cast<size_t>(i)]->GetControllingUnknown());
      return v;
    }()));
  };
  struct Case {
    const char* entry;
    std::string sent;  // the command the entry sends
  };
  const Case cases[] = {
      {"Info", "40(\"Place 1. Near the river\")"},
      {"Speak", "36(" + item_value(1) + ")"},
      {"Set as Start", "41(" + item_value(1) + ", 1)"},
      {"Insert as Stop", "41(" + item_value(1) + ", 3)"},
      {"Set as Finish", "41(" + item_value(1) + ", 2)"},
  };
  ScriptedResponders responders;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Drops the commands of the previous case; the answers set above must outlive this, as every
    // later entry depends on them to be offered.
    fake_->clear();
    menu(1, c.entry, responders);
    const auto got = fake_->described();
    // Searched for rather than compared whole, because opening the menu also sends the component
    // its own queries.
    EXPECT_NE(std::find(got.begin(), got.end(), c.sent), got.end()) << Joined(got);
  }
  moves_.clear();
  menu(1, "Go To", responders);
  EXPECT_EQ(std::count_if(moves_.begin(), moves_.end(), [](const std::string& m) { return m.rfind("goto ", 0) == 0; }),
            1);
  menu(1, "Copy to Clipboard", responders);
  EXPECT_EQ(plat::win::ClipboardText(), "F0:\tPlace 1\r\nF1:\tDetail 1\r\n");
  // Comes last because it leaves every row selected, which would change what a further menu offers
  // and copies.
  menu(1, "Select All", responders);
  for (const plat::win::ListRow& row : list_rows(list())) EXPECT_TRUE(row.state & LVIS_SELECTED);
}

}  // namespace
