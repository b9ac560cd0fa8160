// The basic controls: message -> state tables and the notification order rules.
#include <plat/testing/win.h>
#include <plat/text/ansi.h>
#include <plat/win/dialog.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace plat::testing;

namespace {

// Drives the basic controls with messages and simulated input and checks their state and what they
// tell their parent. Each test gets a fresh dialog window, puts child controls on it and usually
// attaches a MessageSpy that records what the parent receives. Keys, typed text and clicks are
// followed by pump() before the outcome is read. Spies are created or cleared after the setup, so
// that messages from creating, filling or focusing a control do not count. Where the parent has to
// answer a message, a small window object subclasses it and is detached before the test ends.
class ControlsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    parent_ = CreateWindowExA(0, "#32770", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, HWND{}, HMENU{},
                              HINSTANCE{}, nullptr);
  }
  // Controls made with the default position lie on top of each other, so tests that click one of
  // several pass a separate y for each. The id is what the parent sees in WM_COMMAND and what the
  // spy filters by.
  HWND make(const char* cls, DWORD style, int id, const char* text = "", int x = 10, int y = 10, int cx = 100, int cy = 20) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent_,
                           plat::ChildId(static_cast<uint32_t>(id)), HINSTANCE{}, nullptr);
  }
  // Reads at most 255 bytes; longer text is cut off.
  std::string text(HWND h) {
    char buf[256];
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
  HWND parent_{};
};

// ---- Edit ----

TEST_F(ControlsTest, EditProgrammaticVersusUserNotifications) {
  // The two edits differ in one rule: setting the text from the program notifies the parent for a
  // single-line edit but not for a multi-line one.
  HWND single = make("Edit", 0, 460);
  HWND multi = make("Edit", ES_MULTILINE, 461, "", 10, 40);
  MessageSpy spy(parent_);
  struct Case {
    const char* name;
    std::function<void()> act;
    HWND from;
    std::vector<UINT> expect;
  };
  // The rows build on each other. "12" is set with the caret at the start, "x" goes in before it,
  // and "ab" follows the "x", giving "xab12". The typing row clears the spy after SetFocus so that
  // the focus notification is not counted, and it expects one pair of codes per character.
  const std::vector<Case> cases = {
      {"settext single", [&] { SetWindowTextA(single, "12"); }, single, {EN_UPDATE, EN_CHANGE}},
      {"settext multi", [&] { SetWindowTextA(multi, "12"); }, multi, {}},
      {"replacesel", [&] { SendMessageA(single, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x")); }, single,
       {EN_UPDATE, EN_CHANGE}},
      {"typing", [&] { SetFocus(single); spy.clear(); type_text("ab"); pump(); }, single,
       {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
  };
  for (const auto& c : cases) {
    spy.clear();
    c.act();
    EXPECT_EQ(spy.commands(GetDlgCtrlID(c.from)), c.expect) << c.name;
  }
  // WM_SETTEXT leaves the caret at the start, where the replacement and the typing went.
  EXPECT_EQ(text(single), "xab12");
}

// Follows one edit through selection, replacement, keys and the text limit. Each part starts from
// the text left by the one before, so steps cannot be moved freely.
TEST_F(ControlsTest, EditSelectionReplacementLimitAndNumber) {
  HWND e = make("Edit", 0, 1, "hello");
  struct Sel {
    intptr_t a;
    LPARAM b;
    DWORD s, t;
  };
  // 0,-1 selects everything and an end past the text is cut back, so 4,99 gives 4,5. A start of -1
  // drops the selection and leaves the caret at its end; the 3,3 expected there comes from the row
  // before it, 1,3, so the order of the rows matters.
  for (const Sel& c : {Sel{0, -1, 0, 5}, Sel{1, 3, 1, 3}, Sel{-1, 0, 3, 3}, Sel{4, 99, 4, 5}, Sel{2, 2, 2, 2}}) {
    SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(c.a), c.b);
    DWORD s = 0, t = 0;
    // Both ends come back through the pointers, which avoids the 16-bit halves of the return
    // value.
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
    EXPECT_EQ(s, c.s) << c.a << "," << c.b;
    EXPECT_EQ(t, c.t) << c.a << "," << c.b;
  }
  // Replaces characters 1 to 3, "ell", with "EL".
  SendMessageA(e, EM_SETSEL, 1, 4);
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("EL"));
  EXPECT_EQ(text(e), "hELo");
  // Keys: End, Backspace, Home, Delete.
  SetFocus(e);
  // From "hELo", End and Backspace take the "o", then Home and Delete take the "h".
  key(VK_END);
  key(VK_BACK);
  key(VK_HOME);
  key(VK_DELETE);
  pump();
  EXPECT_EQ(text(e), "EL");
  // The limit refuses a character with EN_MAXTEXT.
  SendMessageA(e, EM_LIMITTEXT, 3, 0);
  // Attached only now, so the earlier edits do not show up in the list checked below.
  MessageSpy spy(parent_);
  key(VK_END);
  // With "EL" in the edit and a limit of 3, "x" still fits and sends the usual pair. "y" is
  // refused and sends EN_MAXTEXT alone.
  type_text("xy");
  pump();
  EXPECT_EQ(text(e), "ELx");
  EXPECT_EQ(spy.commands(1), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
  // Before EM_LIMITTEXT the limit is 32,767 bytes; EM_LIMITTEXT 0 lifts it.
  HWND fresh = make("Edit", 0, 3, "", 10, 70);
  EXPECT_EQ(SendMessageA(fresh, EM_GETLIMITTEXT, 0, 0), 32767);
  SendMessageA(fresh, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageA(fresh, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  // ES_NUMBER refuses what is not a digit.
  HWND n = make("Edit", ES_NUMBER, 2, "", 10, 40);
  SetFocus(n);
  type_text("4a2");
  pump();
  EXPECT_EQ(text(n), "42");
  EXPECT_FALSE(beeps().empty());
}

// ---- Combo box ----

TEST_F(ControlsTest, ComboProgrammaticChangesSendNothing) {
  // Fills, selects, deletes and sets text from the program and expects no notification at all. The
  // spy is created before the first string, so it covers every step.
  HWND combo = make("ComboBox", CBS_DROPDOWN, 435, "", 10, 10, 150, 100);
  MessageSpy spy(parent_);
  for (const char* s : {"Berlin", "amsterdam", "Bern"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Goes in at index 0, so the list is now Zurich, Berlin, amsterdam, Bern and index 1 is Berlin.
  SendMessageA(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("Zurich"));
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(text(combo), "Berlin");
  // Matches the start of an entry and ignores case; -1 begins the search at the top.
  SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("AMS"));
  EXPECT_EQ(text(combo), "amsterdam");
  // Removes Zurich. The searches below count from Berlin = 0, amsterdam = 1, Bern = 2.
  SendMessageA(combo, CB_DELETESTRING, 0, 0);
  SetWindowTextA(combo, "typed");
  EXPECT_TRUE(spy.commands(435).empty());
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ber")), 0);
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>("ber")), 2);  // after the start
  // An exact search still ignores case, but it needs the whole entry: "Ber" finds nothing although
  // two entries begin with it.
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BERN")), 2);
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Ber")), CB_ERR);
  // Empties the edit as well as the list: "typed" is gone afterwards.
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(text(combo), "");
  EXPECT_TRUE(spy.commands(435).empty());
}

// By byte value the entry starting with \xC4 would come last; the collation puts it between "a"
// and "b". "A" stays ahead of "a", the order in which they were added.
TEST_F(ControlsTest, ComboSortedWithThePlatformCollation) {
  HWND combo = make("ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 283, "", 10, 10, 150, 100);
  for (const char* s : {"b", "\xC4pfel", "A", "a", "Zebra"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i) {
    const LRESULT len = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // The length leaves out the terminator. The string's own terminating byte takes the one that
    // the control writes.
    std::string s(static_cast<size_t>(len), '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    order.push_back(s);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"A", "a", "\xC4pfel", "b", "Zebra"}));
  // A null buffer stops the process on a failed check, so this runs in a death test.
  EXPECT_DEATH(SendMessageA(combo, CB_GETLBTEXT, 0, 0), "lp != 0");
}

// Sorted insertions land where a scan from the top puts them: after every entry that collates at or
// before the text, also among collation-equal entries and after an insertion at an index broke the
// order. A model list doing that scan is the judge, over a fixed run of additions, insertions at an
// index, deletions and resets, for a sorted combo box and a sorted list box.
TEST_F(ControlsTest, SortedInsertionsMatchTheScanFromTheTop) {
  // The message numbers for one kind of control, so the same run can drive both the combo box and
  // the list box.
  struct Box {
    HWND h;
    UINT add, insert, remove, reset, count, len, get;
  };
  const Box boxes[] = {
      {make("ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 283, "", 10, 10, 150, 100), CB_ADDSTRING, CB_INSERTSTRING,
       CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT},
      {make("ListBox", LBS_SORT, 271, "", 10, 120, 150, 100), LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING,
       LB_RESETCONTENT, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT},
  };
  const char* const words[] = {"a", "A", "b", "ab", "aB", "\xC4pfel", "apfel", "Zebra", "zebra", "1", "", "a b"};
  for (const Box& box : boxes) {
    std::vector<std::string> model;
    // A fixed seed, so a failing step number can be reproduced.
    uint32_t seed = 12345;
    // A linear congruential generator. It uses the upper 16 bits because the low bits of such a
    // generator repeat after short periods. The multiplication is unsigned, so its overflow is
    // well defined.
    auto next = [&seed](uint32_t bound) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % bound;
    };
    for (int step = 0; step < 3000; ++step) {
      // Of 100 draws about 70 add a string in sorted order, 3 insert at a chosen index, 25 delete
      // and 2 clear the list, so the list tends to grow between resets.
      const uint32_t op = next(100);
      const std::string word = words[next(sizeof words / sizeof words[0])];
      const auto n = static_cast<int>(model.size());
      if (op < 70) {
        // Passes every entry that collates at or before the word, so a new entry lands after its
        // equals. With "a" and "b" in the list, an added "a" goes to index 1.
        int at = 0;
        while (at < n && plat::collate_no_case(model[static_cast<size_t>(at)], word) <= 0) ++at;
        model.insert(model.begin() + at, word);
        // The control answers the index it chose, so a wrong place is caught at the step where it
        // happens.
        ASSERT_EQ(SendMessageA(box.h, box.add, 0, reinterpret_cast<LPARAM>(word.c_str())), at) << step;
      } else if (op < 73) {
        // The bound is n + 1 because an insertion at the end is allowed. The word goes in
        // regardless of order, so later additions may meet an unsorted list. There a binary search
        // could pick a different place from the scan.
        const int at = static_cast<int>(next(static_cast<uint32_t>(n) + 1));
        model.insert(model.begin() + at, word);
        ASSERT_EQ(SendMessageA(box.h, box.insert, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(word.c_str())), at);
      } else if (op < 98) {
        // Nothing to delete, and next(0) would divide by zero.
        if (n == 0) continue;
        const int at = static_cast<int>(next(static_cast<uint32_t>(n)));
        model.erase(model.begin() + at);
        SendMessageA(box.h, box.remove, static_cast<WPARAM>(at), 0);
      } else {
        model.clear();
        SendMessageA(box.h, box.reset, 0, 0);
      }
    }
    ASSERT_EQ(SendMessageA(box.h, box.count, 0, 0), static_cast<LRESULT>(model.size()));
    // The indexes returned along the way cover additions and insertions; comparing all the texts
    // at the end also covers the deletions.
    for (size_t i = 0; i < model.size(); ++i) {
      std::string s(static_cast<size_t>(SendMessageA(box.h, box.len, i, 0)), '\0');
      SendMessageA(box.h, box.get, i, reinterpret_cast<LPARAM>(s.data()));
      EXPECT_EQ(s, model[i]) << i;
    }
  }
}

// Separates the notifications of typing from those of a pick in the list, and checks what the
// combo shows at the moment of each.
TEST_F(ControlsTest, ComboTypingAndUserPickOrder) {
  HWND combo = make("ComboBox", CBS_DROPDOWN, 470, "", 10, 10, 150, 100);
  for (const char* s : {"one", "two"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // A drop-down combo holds a real edit as its child. Focus given to the combo ends up there,
  // while the parent gets notifications under the combo's id.
  HWND edit = GetDlgItem(combo, kComboEditId);
  ASSERT_TRUE(edit);
  MessageSpy spy(parent_);
  focus(combo);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(spy.commands(470), (std::vector<UINT>{CBN_SETFOCUS}));
  spy.clear();
  type_text("t");
  pump();
  EXPECT_EQ(spy.commands(470), (std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
  // A user pick: CBN_SELCHANGE with the edit text not yet updated.
  spy.clear();
  std::string text_at_selchange;
  // Reads the combo's text from inside the parent's handler, since the state during CBN_SELCHANGE
  // cannot be seen once the pick is over.
  struct Watch : plat::Window {
    std::string* out;
    HWND combo;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM, LRESULT&, DWORD) override {
      if (msg == WM_COMMAND && HIWORD(w) == CBN_SELCHANGE) {
        char buf[32];
        GetWindowTextA(combo, buf, sizeof buf);
        *out = buf;
      }
      // Not marked as handled, so the parent goes on processing the message normally.
      return FALSE;
    }
  } watch;
  watch.out = &text_at_selchange;
  watch.combo = combo;
  watch.SubclassWindow(parent_);
  choose_combo_item(combo, 1);
  // The selection change comes before the confirmation and the closing of the list. A handler of
  // CBN_SELCHANGE that needs the new text has to take it from the list by index, because the edit
  // still shows "t".
  EXPECT_EQ(spy.commands(470), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(text_at_selchange, "t");
  EXPECT_EQ(text(combo), "two");
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  // Detached while the window and the string it writes to still exist.
  watch.UnsubclassWindow();
  spy.clear();
  focus(parent_);
  EXPECT_EQ(spy.commands(470), (std::vector<UINT>{CBN_KILLFOCUS}));
}

// An open list closed without a pick: a click on the drop button, Escape, the focus leaving; Enter closes it
// with the selection confirmed.
TEST_F(ControlsTest, ComboListClosedWithAndWithoutAChoice) {
  HWND combo = make("ComboBox", CBS_DROPDOWN, 470, "", 10, 10, 150, 100);
  HWND list_only = make("ComboBox", CBS_DROPDOWNLIST, 237, "", 10, 40, 150, 100);
  HWND other = make("Edit", 0, 460, "", 10, 70);
  for (HWND c : {combo, list_only})
    for (const char* s : {"one", "two"}) SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  MessageSpy spy(parent_);
  struct Case {
    const char* name;
    HWND combo;
    std::function<void()> close;
    std::vector<UINT> expect;
  };
  // The rows name the way of closing. Without Enter the selection ends as cancelled, and if the
  // focus leaves, CBN_KILLFOCUS comes after the list has closed.
  const std::vector<Case> cases = {
      {"click on the button", combo, [&] { click_at(combo_button(combo)); }, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
      {"escape in the edit", combo, [&] { key(VK_ESCAPE); }, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
      {"enter in the edit", combo, [&] { key(VK_RETURN); }, {CBN_SELENDOK, CBN_CLOSEUP}},
      {"focus to another control", combo, [&] { focus(other); }, {CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}},
      {"escape in a drop-down list", list_only, [&] { key(VK_ESCAPE); }, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
      {"focus leaving a drop-down list", list_only, [&] { focus(other); },
       {CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}},
  };
  for (const auto& c : cases) {
    // Every row sets the focus and opens the list again, because the row before has closed it and
    // may have left the focus in the other edit.
    focus(c.combo);
    click_at(combo_button(c.combo));
    pump();
    // Makes sure the list is open; otherwise the closing step would have nothing to close.
    ASSERT_TRUE(SendMessageA(c.combo, CB_GETDROPPEDSTATE, 0, 0)) << c.name;
    spy.clear();
    c.close();
    pump();
    EXPECT_EQ(spy.commands(GetDlgCtrlID(c.combo)), c.expect) << c.name;
    EXPECT_FALSE(SendMessageA(c.combo, CB_GETDROPPEDSTATE, 0, 0)) << c.name;
  }
}

// Up and Down in a drop-down combo's edit move the selection: CBN_SELCHANGE, then the edit shows the
// item, with no CBN_EDITCHANGE (the combo itself changed the text).
TEST_F(ControlsTest, DropDownComboArrowKeysInItsEdit) {
  HWND combo = make("ComboBox", CBS_DROPDOWN, 435, "", 10, 10, 150, 100);
  for (const char* s : {"Bern", "Genf", "Zug"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  focus(combo);
  MessageSpy spy(parent_);
  struct Case {
    int vk;
    const char* text;
    std::vector<UINT> expect;
  };
  // The rows share one combo and go on from each other's selection. Nothing is selected at first,
  // so the first Down picks entry 0 and not entry 1.
  const Case cases[] = {{VK_DOWN, "Bern", {CBN_SELCHANGE}},
                        {VK_DOWN, "Genf", {CBN_SELCHANGE}},
                        {VK_UP, "Bern", {CBN_SELCHANGE}},
                        {VK_UP, "Bern", {}}};  // already the first
  for (const Case& c : cases) {
    spy.clear();
    key(c.vk);
    pump();
    EXPECT_EQ(spy.commands(435), c.expect) << c.text;
    EXPECT_EQ(text(combo), c.text);
  }
}

TEST_F(ControlsTest, DropDownListArrowKeysSendSelChange) {
  HWND combo = make("ComboBox", CBS_DROPDOWNLIST, 237, "", 10, 10, 150, 100);
  for (const char* s : {"km", "mi"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Set from the program before the spy is attached, so that Down has one entry left to move to.
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  focus(combo);
  MessageSpy spy(parent_);
  key(VK_DOWN);
  key(VK_DOWN);  // already at the end: nothing
  pump();
  EXPECT_EQ(spy.commands(237), (std::vector<UINT>{CBN_SELCHANGE}));
  EXPECT_EQ(text(combo), "mi");
}

// ---- Buttons ----

TEST_F(ControlsTest, ButtonClicksChecksAndRadioGroups) {
  HWND check = make("Button", BS_AUTOCHECKBOX, 1, "check");
  HWND r1 = make("Button", BS_AUTORADIOBUTTON | WS_GROUP, 2, "r1", 10, 40);
  HWND r2 = make("Button", BS_AUTORADIOBUTTON, 3, "r2", 10, 70);
  HWND other = make("Button", BS_AUTORADIOBUTTON | WS_GROUP, 4, "other group", 10, 100);
  HWND push = make("Button", BS_PUSHBUTTON, 5, "push", 10, 130);
  MessageSpy spy(parent_);
  // Checking or pressing a button by message tells the parent nothing. The box is checked now, so
  // the user's click below clears it.
  SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(push, BM_SETSTATE, TRUE, 0);
  SendMessageA(push, BM_SETSTATE, FALSE, 0);
  EXPECT_TRUE(spy.commands().empty());
  click(check);
  pump();
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), LRESULT{BST_UNCHECKED});
  EXPECT_EQ(spy.commands(1), (std::vector<UINT>{BN_CLICKED}));
  // Checked in its own group first. Choosing r1 and then r2 must clear r1 and leave this one
  // alone.
  SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(r1, BM_CLICK, 0, 0);
  click(r2);
  pump();
  EXPECT_EQ(SendMessageA(r1, BM_GETCHECK, 0, 0), LRESULT{BST_UNCHECKED});
  EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), LRESULT{BST_CHECKED});
  EXPECT_EQ(SendMessageA(other, BM_GETCHECK, 0, 0), LRESULT{BST_CHECKED});
  spy.clear();
  // A disabled button ignores both BM_CLICK and a mouse click.
  EnableWindow(push, FALSE);
  SendMessageA(push, BM_CLICK, 0, 0);
  click(push);
  pump();
  EXPECT_TRUE(spy.commands(5).empty());
}

// An owner-drawn button leaves its painting to the parent through WM_DRAWITEM. The test records
// each request as an action and a state and checks their order during a click.
TEST_F(ControlsTest, OwnerDrawButtonRoundTrips) {
  HWND b = make("Button", BS_OWNERDRAW, 433, "Go");
  struct Owner : plat::Window {
    std::vector<std::pair<UINT, UINT>> draws;  // action, state
    // Handles only WM_DRAWITEM and answers TRUE for it; everything else goes on to the parent's
    // own procedure.
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM l, LRESULT& r, DWORD) override {
      if (msg != WM_DRAWITEM) return FALSE;
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      EXPECT_EQ(dis->CtlType, ODT_BUTTON);
      EXPECT_EQ(dis->CtlID, 433u);
      draws.push_back({dis->itemAction, dis->itemState});
      r = TRUE;
      return TRUE;
    }
  } owner;
  owner.SubclassWindow(parent_);
  pump();  // the first paint
  ASSERT_FALSE(owner.draws.empty());
  EXPECT_EQ(owner.draws.back(), (std::pair<UINT, UINT>{ODA_DRAWENTIRE, 0}));
  owner.draws.clear();
  MessageSpy spy(parent_);
  // The press and the release are pumped separately, so that the request for the pressed state
  // arrives before the button is let go.
  mouse_down(center_of(b));
  pump();
  mouse_up(center_of(b));
  pump();
  // Focus comes with the press, then selected, released (repaints in between left out).
  std::erase_if(owner.draws, [](const auto& d) { return d.first == ODA_DRAWENTIRE; });
  // The focus arrives before the button is shown as pressed, so the pressed state already carries
  // ODS_FOCUS, and the bit stays after the release.
  ASSERT_EQ(owner.draws.size(), 3u);
  EXPECT_EQ(owner.draws[0], (std::pair<UINT, UINT>{ODA_FOCUS, ODS_FOCUS}));
  EXPECT_EQ(owner.draws[1], (std::pair<UINT, UINT>{ODA_SELECT, ODS_SELECTED | ODS_FOCUS}));
  EXPECT_EQ(owner.draws[2], (std::pair<UINT, UINT>{ODA_SELECT, ODS_FOCUS}));
  EXPECT_EQ(spy.commands(433), (std::vector<UINT>{BN_CLICKED}));
  owner.draws.clear();
  EnableWindow(b, FALSE);
  pump();
  ASSERT_FALSE(owner.draws.empty());
  // The state is compared as a whole: after disabling, neither the focus bit nor the selected bit
  // is left.
  EXPECT_EQ(owner.draws.back(), (std::pair<UINT, UINT>{ODA_DRAWENTIRE, ODS_DISABLED}));
  owner.UnsubclassWindow();
}

// ---- Colour messages ----

TEST_F(ControlsTest, ColourMessageOfEachControl) {
  struct Case {
    const char* cls;
    DWORD style;
    UINT expect;
  };
  // Only a push button asks with the button message. Check boxes, radio buttons and group boxes
  // ask as statics do, and so does a read-only edit, so a parent colouring statics also colours
  // these.
  const Case cases[] = {{"Static", 0, WM_CTLCOLORSTATIC},          {"Button", BS_GROUPBOX, WM_CTLCOLORSTATIC},
                        {"Button", BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC}, {"Button", BS_AUTORADIOBUTTON, WM_CTLCOLORSTATIC},
                        {"Button", BS_PUSHBUTTON, WM_CTLCOLORBTN},     {"Edit", 0, WM_CTLCOLOREDIT},
                        {"Edit", ES_READONLY, WM_CTLCOLORSTATIC},      {"ListBox", 0, WM_CTLCOLORLISTBOX}};
  int id = 100;
  for (const Case& c : cases) {
    HWND h = make(c.cls, c.style, id++);
    pump();
    // face() gives what the control recorded when it last painted, hence the pump() before it.
    EXPECT_EQ(face(h).color_message, c.expect) << c.cls << " " << c.style;
    EXPECT_TRUE(face(h).brush) << c.cls;
  }
  // A combo's edit asks the combo, which forwards unchanged (lParam = the edit) to its parent.
  HWND combo = make("ComboBox", CBS_DROPDOWN, 300, "", 10, 10, 100, 100);
  HWND edit = GetDlgItem(combo, kComboEditId);
  MessageSpy spy(parent_);
  InvalidateRect(edit, nullptr, TRUE);
  pump();
  bool found = false;
  // The lParam has to be the inner edit's handle; the combo's own handle would mean that the combo
  // had replaced it while forwarding.
  for (const auto& e : spy.entries())
    if (e.msg.message == WM_CTLCOLOREDIT) found = plat::FromParam<HWND>(e.msg.lParam) == edit;
  EXPECT_TRUE(found);
  // The answer of the parent is what the face records.
  struct Colours : plat::Window {
    // The answer has two parts: colours and background mode are set on the device context passed
    // in wParam, and the brush is the result.
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM, LRESULT& r, DWORD) override {
      if (msg != WM_CTLCOLORSTATIC) return FALSE;
      SetTextColor(plat::FromParam<HDC>(w), RGB(255, 0, 0));
      SetBkMode(plat::FromParam<HDC>(w), TRANSPARENT);
      r = plat::ToParam(HBRUSH(GetStockObject(NULL_BRUSH)));
      return TRUE;
    }
  } colours;
  colours.SubclassWindow(parent_);
  // Created after the subclassing, so its first paint already asks this handler.
  HWND label = make("Static", 0, 400, "label");
  pump();
  EXPECT_EQ(face(label).text_color, RGB(255, 0, 0));
  EXPECT_EQ(face(label).bk_mode, TRANSPARENT);
  EXPECT_EQ(face(label).brush, HBRUSH(GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(face(label).text, "label");
  colours.UnsubclassWindow();
  // The dialog asks itself WM_CTLCOLORDLG when its background is erased, and records the fill.
  InvalidateRect(parent_, nullptr, TRUE);
  pump();
  // The background is painted before anything else, so it is the first entry of the list.
  const auto list = plat::win::DisplayList(parent_);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front().kind, "background");
  EXPECT_EQ(list.front().face.color_message, WM_CTLCOLORDLG);
  EXPECT_EQ(list.front().face.brush, GetSysColorBrush(COLOR_BTNFACE));
}

// A static's picture: STM_SETIMAGE answers the previous one (the caller keeps both) and the face shows
// the current one.
TEST_F(ControlsTest, StaticPictureSetAndAnswered) {
  // The control holds a picture without owning it, so whoever set it still has to free it.
  HWND pic = make("Static", SS_BITMAP, 500);
  const HGDIOBJ first = GetStockObject(GRAY_BRUSH), second = GetStockObject(BLACK_BRUSH);  // any GDI handles
  // 0 means that there was no picture before.
  EXPECT_EQ(SendMessageA(pic, STM_SETIMAGE, IMAGE_BITMAP, plat::ToParam(first)), 0);
  EXPECT_EQ(SendMessageA(pic, STM_SETIMAGE, IMAGE_BITMAP, plat::ToParam(second)), plat::ToParam(first));
  EXPECT_EQ(SendMessageA(pic, STM_GETIMAGE, IMAGE_BITMAP, 0), plat::ToParam(second));
  pump();
  EXPECT_EQ(face(pic).image, second);
  EXPECT_EQ(GetObjectType(first), OBJ_BRUSH);  // not freed by the control
}

// ---- Up-down ----

TEST_F(ControlsTest, UpDownWithBuddy) {
  // UDS_AUTOBUDDY takes the control just before the up-down in the window order, so the edit has
  // to be created first.
  HWND buddy = make("Edit", ES_NUMBER, 463, "", 10, 10, 60, 20);
  HWND ud = make("msctls_updown32", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 468, "", 70, 10, 16, 20);
  EXPECT_EQ(plat::FromParam<HWND>(SendMessageA(ud, UDM_GETBUDDY, 0, 0)), buddy);
  MessageSpy spy(parent_);
  // The upper limit is in the low word and the lower limit in the high word: the range is 1 to 20.
  SendMessageA(ud, UDM_SETRANGE, 0, MAKELPARAM(20, 1));
  // Setting the position writes the buddy's text, so the edit sends its own two codes, but the
  // up-down does not ask with UDN_DELTAPOS.
  SendMessageA(ud, UDM_SETPOS, 0, 5);
  EXPECT_EQ(text(buddy), "5");
  EXPECT_EQ(spy.commands(463), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
  EXPECT_TRUE(spy.notifies().empty());
  spy.clear();
  RECT r;
  GetWindowRect(ud, &r);
  // Two pixels below the top edge, on the upper arrow, which counts up.
  const POINT up{(r.left + r.right) / 2, r.top + 2};
  mouse_down(up);
  pump();
  EXPECT_EQ(text(buddy), "6");
  std::vector<std::string> order;
  for (const auto& e : spy.entries()) {
    if (e.msg.message == WM_NOTIFY) order.push_back("deltapos");
    if (e.msg.message == WM_COMMAND && HIWORD(e.msg.wParam) == EN_CHANGE) order.push_back("buddy change");
    if (e.msg.message == WM_VSCROLL) order.push_back("vscroll " + std::to_string(LOWORD(e.msg.wParam)) + " " +
                                                     std::to_string(HIWORD(e.msg.wParam)));
  }
  // The parent is asked first, then the buddy's text changes, and WM_VSCROLL comes last with code
  // 4, SB_THUMBPOSITION, and the new position 6. A scroll handler can therefore already read the
  // new text.
  EXPECT_EQ(order, (std::vector<std::string>{"deltapos", "buddy change", "vscroll 4 6"}));
  spy.clear();
  mouse_up(up);
  pump();
  EXPECT_EQ(spy.messages({WM_VSCROLL}), (std::vector<UINT>{WM_VSCROLL}));
  EXPECT_EQ(LOWORD(spy.entries().back().msg.wParam), SB_ENDSCROLL);
  // A non-number in the buddy: the last position with the error word.
  SetWindowTextA(buddy, "abc");
  // "abc" cannot be read, so the low word keeps the last position, 6, and the high word is set to
  // 1. A caller that takes the whole result as the position would be wrong here.
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS, 0, 0), MAKELRESULT(6, 1));
  SetWindowTextA(buddy, "12");
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS, 0, 0), MAKELRESULT(12, 0));
  // A refused step changes nothing.
  struct Refuse : plat::Window {
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM l, LRESULT& r, DWORD) override {
      // A result other than zero for UDN_DELTAPOS refuses the step before the buddy or the
      // position changes.
      if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == UDN_DELTAPOS) {
        r = 1;
        return TRUE;
      }
      return FALSE;
    }
  } refuse;
  refuse.SubclassWindow(parent_);
  click_at(up);
  pump();
  EXPECT_EQ(text(buddy), "12");
  refuse.UnsubclassWindow();
  // A number typed into the buddy is where the next step starts from.
  SetFocus(buddy);
  // Selects the old "12" so that the typed digits replace it.
  SendMessageA(buddy, EM_SETSEL, 0, -1);
  type_text("17");
  click_at(up);
  pump();
  EXPECT_EQ(text(buddy), "18");
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS, 0, 0), MAKELRESULT(18, 0));
}

// UDS_ARROWKEYS: Up and Down in the buddy step the up-down as its arrows do; the key's release ends the
// scroll. Another buddy takes the keys over; a disabled up-down leaves them to the edit.
TEST_F(ControlsTest, UpDownArrowKeysInTheBuddy) {
  HWND buddy = make("Edit", ES_NUMBER, 460, "", 10, 10, 60, 20);
  HWND ud = make("msctls_updown32", UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 472, "", 70, 10, 16, 20);
  // Created after the up-down, so the automatic choice of a buddy does not take this one.
  HWND other = make("Edit", ES_NUMBER, 463, "", 10, 40, 60, 20);
  SendMessageA(ud, UDM_SETRANGE32, 1, 16);
  SendMessageA(ud, UDM_SETPOS, 0, 5);
  MessageSpy spy(parent_);
  SetFocus(buddy);
  // Drops the focus notification caused by SetFocus.
  spy.clear();
  key(VK_UP);
  pump();
  std::vector<std::string> order;
  for (const auto& e : spy.entries()) {
    if (e.msg.message == WM_NOTIFY && e.notify_code == UDN_DELTAPOS) order.push_back("deltapos");
    if (e.msg.message == WM_COMMAND && HIWORD(e.msg.wParam) == EN_CHANGE) order.push_back("buddy change");
    if (e.msg.message == WM_VSCROLL)
      order.push_back("vscroll " + std::to_string(LOWORD(e.msg.wParam)) + " " + std::to_string(HIWORD(e.msg.wParam)));
  }
  // One key stroke gives the same sequence as an arrow click: code 4 with the new position, then
  // code 8, SB_ENDSCROLL, when the key is released.
  EXPECT_EQ(order, (std::vector<std::string>{"deltapos", "buddy change", "vscroll 4 6", "vscroll 8 6"}));
  // Two steps down from 6.
  key(VK_DOWN);
  key(VK_DOWN);
  pump();
  EXPECT_EQ(text(buddy), "4");

  SendMessageA(ud, UDM_SETBUDDY, static_cast<WPARAM>(plat::ToParam(other)), 0);
  key(VK_UP);  // the old buddy: an ordinary edit again
  pump();
  // The new buddy steps from the up-down's position, 4, so a single Up shows 5 there while the old
  // buddy keeps "4".
  SetFocus(other);
  key(VK_UP);
  pump();
  EXPECT_EQ(text(buddy), "4");
  EXPECT_EQ(text(other), "5");
  EnableWindow(ud, FALSE);
  key(VK_UP);
  pump();
  EXPECT_EQ(text(other), "5");
  // The up-down goes first: the buddy's chain no longer holds it.
  EnableWindow(ud, TRUE);
  // Destroyed while the buddy lives on and still has the focus. The next key must reach the plain
  // edit procedure and not one that belongs to the destroyed window.
  DestroyWindow(ud);
  key(VK_UP);
  pump();
  EXPECT_EQ(text(other), "5");
}

// ---- Progress, list box, tooltip ----

TEST_F(ControlsTest, ProgressClampsAndAnswersItsRange) {
  HWND p = make("msctls_progress32", 0, 480);
  SendMessageA(p, PBM_SETRANGE32, 10, 50);
  struct Case {
    int set;
    int expect;
  };
  // Below, inside and above the range 10 to 50; a position outside it moves to the nearer end.
  for (const Case& c : {Case{5, 10}, Case{30, 30}, Case{99, 50}}) {
    SendMessageA(p, PBM_SETPOS, static_cast<WPARAM>(c.set), 0);
    EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), c.expect);
  }
  PBRANGE r{};
  // TRUE answers the lower limit and FALSE the upper one. The structure is filled only when a
  // pointer is passed, and 0 is allowed.
  EXPECT_EQ(SendMessageA(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 10);
  EXPECT_EQ(SendMessageA(p, PBM_GETRANGE, FALSE, 0), 50);
  EXPECT_EQ(r.iHigh, 50);
  // Answers the old range packed into two words. The new upper limit of 20 also pulls the position
  // down from 50.
  EXPECT_EQ(SendMessageA(p, PBM_SETRANGE, 0, MAKELPARAM(0, 20)), MAKELRESULT(10, 50));
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 20);
}

TEST_F(ControlsTest, ListBoxTabStopsAndSelection) {
  HWND lb = make("ListBox", LBS_NOTIFY | LBS_USETABSTOPS, 271, "", 10, 10, 200, 100);
  // Tab stops are given in dialog units, quarters of the average character width. 40 units become
  // 60 pixels here, so that width is 6.
  const int stops[] = {40, 80};
  EXPECT_TRUE(SendMessageA(lb, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
  EXPECT_EQ(plat::win::ListBoxTabStops(lb), (std::vector<int>{60, 120}));
  SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a\t1"));
  SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b\t2"));
  MessageSpy spy(parent_);
  // A selection made by the program does not notify the parent; the click below does.
  SendMessageA(lb, LB_SETCURSEL, 0, 0);
  EXPECT_TRUE(spy.commands(271).empty());
  RECT r;
  GetWindowRect(lb, &r);
  click_at(POINT{r.left + 5, r.top + 20});  // the second row
  pump();
  EXPECT_EQ(spy.commands(271), (std::vector<UINT>{LBN_SELCHANGE}));
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  // The tab counts as one character of the text.
  EXPECT_EQ(SendMessageA(lb, LB_GETTEXTLEN, 1, 0), 3);
}

TEST_F(ControlsTest, TooltipCallbackRoundTripReadsAtMost79Bytes) {
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent_,
                             HMENU{}, HINSTANCE{}, nullptr);
  HWND fixed = make("Button", 0, 1, "fixed");
  HWND cb = make("Button", 0, 2, "callback", 10, 40);
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  // With this flag uId holds the handle of the tool's window instead of a number.
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = parent_;
  ti.uId = fixed.to_u32();
  ti.lpszText = const_cast<char*>("Fixed text");
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  ti.uId = cb.to_u32();
  // No text is stored for this tool; the owner is asked with TTN_NEEDTEXTA when the text is
  // needed.
  ti.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(tooltip_text(tip, fixed), std::optional<std::string>("Fixed text"));
  struct Owner : plat::Window {
    UINT_PTR id_from = 0;
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM l, LRESULT& r, DWORD) override {
      if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(l)->code != TTN_NEEDTEXTA) return FALSE;
      auto* info = reinterpret_cast<NMTTDISPINFOA*>(l);
      id_from = info->hdr.idFrom;
      // Fills the whole buffer on purpose. The reader must not look for a terminator beyond the
      // array, so at most 79 bytes are taken as text.
      std::memset(info->szText, 'x', sizeof info->szText);  // 80 bytes, no terminator
      r = 0;
      return TRUE;
    }
  } owner;
  owner.SubclassWindow(parent_);
  auto t = tooltip_text(tip, cb);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->size(), 79u);
  EXPECT_EQ(owner.id_from, cb.to_u32());
  owner.UnsubclassWindow();
}

// ---- Rich edit ----

TEST_F(ControlsTest, RichEditRunsFromSelectionFormatsAndReplacement) {
  HWND rich = make("RichEdit20A", ES_MULTILINE | ES_READONLY, 434, "", 10, 10, 300, 100);
  // Moves the caret to the end, sets a format on the empty selection, which then applies to what
  // is inserted there, and inserts the text. Formatting after the insertion would miss the text,
  // because nothing is selected. This works although the control is read-only, which stops only
  // the user's typing.
  auto append = [&](const char* s, DWORD effects, COLORREF color) {
    SendMessageA(rich, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    const int end = static_cast<int>(SendMessageA(rich, WM_GETTEXTLENGTH, 0, 0));
    (void)end;
    CHARRANGE all{-1, -1};
    SendMessageA(rich, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_COLOR;
    cf.dwEffects = effects;
    cf.crTextColor = color;
    SendMessageA(rich, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageA(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(s));
  };
  append("Bold ", CFE_BOLD, RGB(0, 0, 255));
  append("plain\r\nnext", 0, RGB(0, 0, 0));
  // A new run begins where the format changes, so two formats give two runs. The line break is a
  // single "\r" inside the control and becomes "\r\n" again in the window text.
  auto runs = rich_runs(rich);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "Bold ");
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].color, RGB(0, 0, 255));
  EXPECT_FALSE(runs[0].auto_color);
  EXPECT_EQ(runs[1].text, "plain\rnext");
  EXPECT_FALSE(runs[1].bold);
  char buf[64];
  GetWindowTextA(rich, buf, sizeof buf);
  EXPECT_STREQ(buf, "Bold plain\r\nnext");
  CHARFORMATA all{};
  // Only what the mask names is changed. Bold and colour are left out, so they still differ and
  // the text remains two runs after the change to all of it.
  all.dwMask = CFM_ITALIC | CFM_SIZE | CFM_FACE;
  all.dwEffects = CFE_ITALIC;
  // Twips are twentieths of a point, so this is 10 points.
  all.yHeight = 200;
  std::strcpy(all.szFaceName, "Tahoma");
  SendMessageA(rich, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&all));
  runs = rich_runs(rich);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].italic && runs[1].italic);
  EXPECT_EQ(runs[1].face, "Tahoma");
  EXPECT_EQ(runs[1].size_twips, 200);
  // Answers the colour before the change: first the system's window colour, then the one set by
  // the call before.
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(rich, EM_SETBKGNDCOLOR, 0, RGB(1, 2, 3))), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(rich, EM_SETBKGNDCOLOR, 0, RGB(4, 5, 6))), RGB(1, 2, 3));
  // EN_CHANGE only with ENM_CHANGE.
  MessageSpy spy(parent_);
  SetWindowTextA(rich, "x");
  EXPECT_TRUE(spy.commands(434).empty());
  SendMessageA(rich, EM_SETEVENTMASK, 0, ENM_CHANGE);
  SetWindowTextA(rich, "y");
  EXPECT_EQ(spy.commands(434), (std::vector<UINT>{EN_CHANGE}));
  // Typing (once writable): characters and Enter go in at the caret, Backspace takes the one before it.
  SendMessageA(rich, EM_SETREADONLY, FALSE, 0);
  SetFocus(rich);
  SendMessageA(rich, EM_SETSEL, static_cast<WPARAM>(-1), -1);
  // Starting from "y": "ab" is added, Enter puts in a line break and the first \b removes it as
  // one character. Then "c" goes in and the second \b takes it out again, leaving "yab".
  type_text("ab\n\bc\b");
  pump();
  GetWindowTextA(rich, buf, sizeof buf);
  EXPECT_STREQ(buf, "yab");
}

}  // namespace

namespace {

// A control destroyed by a handler while its own procedure still runs (a click moves the focus, and the
// handler of the edit's EN_KILLFOCUS destroys the list being clicked): the procedure finishes on a model
// that is freed only after the dispatch returns.
TEST_F(ControlsTest, ControlDestroyedByAHandlerWhileItsProcedureRuns) {
  HWND edit = make("Edit", 0, 1);
  HWND list = make("ListBox", LBS_NOTIFY, 2, "", 10, 40, 100, 60);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
  struct Killer : plat::Window {
    HWND victim{};
    BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM, LRESULT&, DWORD) override {
      // The leading :: picks the global function even if the window class has a member of the same
      // name. The list is destroyed here while its handling of the click is still under way.
      if (msg == WM_COMMAND && HIWORD(w) == EN_KILLFOCUS) ::DestroyWindow(victim);
      return FALSE;
    }
  } killer;
  killer.victim = list;
  killer.SubclassWindow(parent_);
  // The edit must have the focus first, or the click would not trigger the EN_KILLFOCUS that sets
  // everything off.
  SetFocus(edit);
  RECT r;
  GetWindowRect(list, &r);
  click_at(POINT{r.left + 5, r.top + 5});
  pump();
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(GetFocus(), parent_);  // the destroyed window's parent
  killer.UnsubclassWindow();
}

}  // namespace
