// The editable list and its cell editor: multi-line cells, the second-click rule, the editor's place,
// style and keys, closing it from the end-of-editing notification, and the report's list.
#include <pellastor/controls/auto_nav_list.h>
#include <pellastor/controls/multi_edit_list.h>

#include "fake_owner.h"

#include <plat/testing/win.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// A dialog that records the editor's end-of-editing records and, when asked, closes the editor while
// handling one (as the report does).
struct EditingHost : HostDialog {
  // Set by the fixture's Make; until then there is no list to close an editor on.
  CMultiEditListCtrl* list = nullptr;
  bool close_on_end = false;
  std::vector<std::optional<std::string>> ended;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == LVN_ENDLABELEDITA) {
      const auto* info = reinterpret_cast<const NMLVDISPINFOA*>(l);
      // A null text means the edit was cancelled and is kept as an empty optional, so it can't be
      // mistaken for an edit that ended with an empty string.
      ended.push_back(info->item.pszText ? std::optional<std::string>(info->item.pszText) : std::nullopt);
      // The editor is still inside the call that sent this notification, so it is destroyed with
      // its own code on the stack.
      if (close_on_end && list) list->CloseEditor();
      // Zero refuses the new text under the Win32 rule for this notification, and the record never
      // reaches the base dialog. The cells therefore keep their old text between edits.
      return 0;
    }
    return HostDialog::WindowProc(msg, w, l);
  }
};

class MultiEditListTest : public WindowTest {
 protected:
  // The columns cover each alignment, and the last is only 4 pixels wide to be too narrow for an
  // editor. Passing 0 leaves out LVS_EDITLABELS, the style that lets cells be edited. Rows 0 to 2
  // have text in columns 0, 1 and 2.
  void Make(DWORD extra_style = LVS_EDITLABELS) {
    host.list = &list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | extra_style, RECT{10, 10, 310, 210}, &host, 18001));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 60);
    list.InsertColumn(1, "Left", LVCFMT_LEFT, 80);
    list.InsertColumn(2, "Right", LVCFMT_RIGHT, 70);
    list.InsertColumn(3, "Centre", LVCFMT_CENTER, 60);
    list.InsertColumn(4, "Narrow", LVCFMT_LEFT, 4);
    for (int i = 0; i < 3; ++i) {
      list.InsertItem(i, ("row " + std::to_string(i)).c_str());
      list.SetItemText(i, 1, "one");
      list.SetItemText(i, 2, "two");
    }
    list.SetEditorControlId(18068);
  }
  // Client point of a cell's middle, as the screen point a user clicks.
  POINT CellPoint(int item, int sub) {
    RECT r{};
    list.GetSubItemRect(item, sub, LVIR_BOUNDS, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // For column 0, LVIR_BOUNDS gives the whole row. With widths of 60, 80, 70, 60 and 4 its
    // middle is at 137, which lies in column 1, so the point is taken 10 pixels from the left
    // instead.
    if (sub == 0) p.x = r.left + 10;
    list.ClientToScreen(&p);
    return p;
  }
  // A single click, apart from the one before (no double click).
  void ClickCell(int item, int sub) {
    // The clock is moved a full second, past the usual double-click time, so two clicks on one
    // cell count as two single clicks.
    clock_.advance(1000);
    click_at(CellPoint(item, sub));
    pump();
  }
  // Declared before the list, so the list object is destroyed first.
  EditingHost host;
  CMultiEditListCtrl list;
};

TEST_F(MultiEditListTest, MultiLineCellShowsFirstLineAndKeepsTheTextAsPassed) {
  Make();
  list.SetItemText(0, 1, "first\nsecond");
  // The call through CListCtrl reads what the control itself shows, the first line with three
  // dots; the list's own GetItemText gives back the whole text.
  EXPECT_EQ(std::string(list.CListCtrl::GetItemText(0, 1)), "first...");
  EXPECT_EQ(std::string(list.GetItemText(0, 1)), "first\nsecond");
  list.SetItemText(1, 2, "a\r\nb\nc");
  // The carriage return is cut along with the line feed, so none is left before the dots.
  EXPECT_EQ(std::string(list.CListCtrl::GetItemText(1, 2)), "a...");
  // One whole text for cell (0, 1) and one for cell (1, 2); cells of one line are not counted.
  EXPECT_EQ(list.FullTextCount(), 2u);
  // A null text is refused and must leave both the cell and its whole text as they were.
  EXPECT_FALSE(list.SetItemText(0, 1, nullptr));
  EXPECT_EQ(std::string(list.GetItemText(0, 1)), "first\nsecond");
  // A one-line rewrite drops the whole text.
  list.SetItemText(0, 1, "plain");
  EXPECT_EQ(std::string(list.GetItemText(0, 1)), "plain");
  EXPECT_EQ(list.FullTextCount(), 1u);
}

TEST_F(MultiEditListTest, FullTextsFollowTheirRows) {
  Make();
  list.SetItemText(1, 1, "one\ntwo");
  list.SetItemText(2, 1, "three\nfour");
  list.DeleteItem(1);  // row 2 becomes row 1
  EXPECT_EQ(std::string(list.GetItemText(1, 1)), "three\nfour");
  // The deleted row's own text went with it, and only that of the former row 2 remains.
  EXPECT_EQ(list.FullTextCount(), 1u);
  list.InsertItem(0, "new");  // and moves down again
  EXPECT_EQ(std::string(list.GetItemText(2, 1)), "three\nfour");
  // The old row 0 is now row 1 and shows its plain text, so the whole text did not stay behind at
  // the index it had before the insertion.
  EXPECT_EQ(std::string(list.GetItemText(1, 1)), "one");
  ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);  // whoever sends it
  EXPECT_EQ(list.FullTextCount(), 0u);
}

TEST_F(MultiEditListTest, SecondClickOnAFocusedRowsSubItemOpensNeverColumnZero) {
  Make();
  ClickCell(1, 1);
  EXPECT_EQ(list.ActiveEditor(), nullptr);  // the first click selects
  EXPECT_TRUE(list.GetItemState(1, LVIS_FOCUSED) & LVIS_FOCUSED);
  // Row 1 already has the focus here, so these two clicks would open an editor if column 0
  // followed the same rule as the others.
  ClickCell(1, 0);
  ClickCell(1, 0);
  EXPECT_EQ(list.ActiveEditor(), nullptr);
  ClickCell(1, 2);
  ClickCell(1, 2);
  ASSERT_NE(list.ActiveEditor(), nullptr);
  EXPECT_EQ(list.ActiveEditor()->Item(), 1);
  EXPECT_EQ(list.ActiveEditor()->SubItem(), 2);
  EXPECT_EQ(::GetDlgCtrlID(*list.ActiveEditor()), 18068);
}

TEST_F(MultiEditListTest, EditingDisabledOrNoEditLabelsOpensNothingByClick) {
  Make(0);
  ClickCell(0, 1);
  ClickCell(0, 1);
  EXPECT_EQ(list.ActiveEditor(), nullptr);
  EXPECT_EQ(list.OpenEditor(0, 1), nullptr);  // neither edit labels nor read-only
  // Read-only mode is enough for OpenEditor even without LVS_EDITLABELS, since nothing can be
  // changed in such an editor.
  list.SetReadOnlyEditor(true);
  EXPECT_NE(list.OpenEditor(0, 1), nullptr);
}

TEST_F(MultiEditListTest, EditorPlaceStyleAndAlignmentByColumn) {
  Make();
  struct Case {
    int col;
    bool read_only;
    DWORD expected;
  };
  const DWORD base = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  // Column 0 gets a one-line editor, the others a multi-line one that scrolls vertically, each
  // aligned as its column. ES_READONLY appears only in the case that turns read-only mode on.
  const Case cases[] = {
      {0, false, base | ES_LEFT},
      {1, false, base | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL},
      {2, false, base | ES_RIGHT | ES_MULTILINE | ES_AUTOVSCROLL},
      {3, true, base | ES_CENTER | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY},
  };
  for (const Case& c : cases) {
    // The mode is set before the editor is opened, because the style is checked on the newly
    // created window. The previous case's editor is closed and its messages pumped first.
    list.SetReadOnlyEditor(c.read_only);
    list.CloseEditor();
    pump();
    CInPlaceEdit* e = list.OpenCellEditor(1, c.col);
    ASSERT_NE(e, nullptr) << c.col;
    const DWORD style = e->GetStyle();
    // ES_LEFT is zero and can't be tested as a bit; left alignment shows as the absence of
    // ES_CENTER and ES_RIGHT, which is why both are in the mask.
    EXPECT_EQ(style & (base | ES_CENTER | ES_RIGHT | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY), c.expected) << c.col;
    RECT bounds{}, r{};
    list.GetItemRect(1, &bounds, LVIR_BOUNDS);
    e->GetWindowRect(&r);
    list.ScreenToClient(&r);
    int left = 0;
    // The column's left edge is the sum of the widths before it. For column 2 that is 60 + 80 =
    // 140, so the editor must start 144 pixels from the row's left edge, 4 of them being the
    // margin.
    for (int i = 0; i < c.col; ++i) left += list.GetColumnWidth(i);
    EXPECT_EQ(r.left, bounds.left + left + 4) << c.col;
    EXPECT_GE(r.right, bounds.left + left + list.GetColumnWidth(c.col) - 3) << c.col;  // may have grown
    EXPECT_EQ(r.top, bounds.top) << c.col;
  }
  list.CloseEditor();
  EXPECT_EQ(list.OpenCellEditor(1, 4), nullptr);  // narrower than 5 pixels
  EXPECT_EQ(list.OpenCellEditor(1, 5), nullptr);  // no such column
  EXPECT_EQ(list.OpenCellEditor(7, 1), nullptr);  // no such row
}

TEST_F(MultiEditListTest, EditorScrolledIntoViewWhenItsColumnIsOutside) {
  Make();
  // Two columns of 400 pixels put column 2 at 800, far outside a list 300 pixels wide, so the
  // editor can only be visible if the list scrolled sideways first.
  list.SetColumnWidth(0, 400);
  list.SetColumnWidth(1, 400);
  CInPlaceEdit* e = list.OpenCellEditor(0, 2);
  ASSERT_NE(e, nullptr);
  RECT r{}, client{};
  e->GetWindowRect(&r);
  list.ScreenToClient(&r);
  list.GetClientRect(&client);
  EXPECT_GE(r.left, 0);
  EXPECT_LT(r.left, client.right);
}

TEST_F(MultiEditListTest, EditorKeysThroughTheMessageLoop) {
  Make();
  list.SetItemText(1, 1, "keep");
  struct Case {
    int col;
    int vk;
    std::optional<std::string> sent;
  };
  // Both keys are tried on the one-line editor of column 0 and the multi-line one of column 1,
  // where Enter must end the edit and not add a line. Escape sends a null text although an x was
  // typed.
  const Case cases[] = {{1, VK_ESCAPE, std::nullopt}, {0, VK_ESCAPE, std::nullopt}, {0, VK_RETURN, "row 1x"}, {1, VK_RETURN, "keepx"}};
  for (const Case& c : cases) {
    host.ended.clear();
    ASSERT_NE(list.OpenCellEditor(1, c.col), nullptr);
    pump();
    ::SendMessageA(*list.ActiveEditor(), EM_SETSEL, static_cast<WPARAM>(-1), -1);
    // With the selection removed, the x is added to the text and does not replace it: "row 1"
    // becomes "row 1x".
    type_text("x");
    key('C', kCtrl);  // not typed
    key(c.vk);
    pump();
    // Ending by key also moves the focus to the list, so the editor loses it as well; that must
    // not send a second notification.
    ASSERT_EQ(host.ended.size(), 1u) << c.col << " " << c.vk;
    EXPECT_EQ(host.ended[0], c.sent) << c.col << " " << c.vk;
    EXPECT_EQ(::GetFocus(), list.GetSafeHwnd());
    list.CloseEditor();
    pump();
  }
}

TEST_F(MultiEditListTest, OwnerClosingTheEditorInsideTheNotificationIsSafe) {
  Make();
  host.close_on_end = true;
  ASSERT_NE(list.OpenCellEditor(0, 1), nullptr);
  pump();
  // The window handle is copied because the editor object may not be used once it is closed;
  // IsWindow can still be asked about the handle.
  HWND editor = *list.ActiveEditor();
  key(VK_ESCAPE);  // closed from inside the editor's own key handling
  pump();
  EXPECT_FALSE(IsWindow(editor));
  EXPECT_EQ(list.ActiveEditor(), nullptr);
  ASSERT_NE(list.OpenCellEditor(0, 2), nullptr);
  pump();
  editor = *list.ActiveEditor();
  list.SetFocus();  // closed from inside the editor's WM_KILLFOCUS
  pump();
  EXPECT_FALSE(IsWindow(editor));
  // One record for each editor, though both were closed while their notification was being
  // handled.
  EXPECT_EQ(host.ended.size(), 2u);
}

TEST_F(MultiEditListTest, AutoSizeGrowsWithLinesAndStopsAtTheListsBottom) {
  Make();
  // Twelve rows in all, so that row 9 lies low in the list and an editor of several lines does not
  // fit below its top.
  for (int i = 3; i < 12; ++i) list.InsertItem(i, "more");
  RECT client{};
  list.GetClientRect(&client);
  // An editor may reach down to 2 pixels above the client bottom, and the cap is three quarters of
  // the client height. With a client bottom of 200 the limit is 198 and the cap 150.
  const int limit = client.bottom - 2;
  const int cap = static_cast<int>(0.75 * client.bottom);
  auto editor_rect = [&](int item, const std::string& text) {
    // The old editor is closed before the text changes, so each measurement comes from an editor
    // opened on the new text. If none opens, the rectangle stays all zero and the checks fail.
    list.CloseEditor();
    list.SetItemText(item, 1, text.c_str());
    CInPlaceEdit* e = list.OpenCellEditor(item, 1);
    RECT r{};
    if (e) {
      e->GetWindowRect(&r);
      list.ScreenToClient(&r);
    }
    return r;
  };
  RECT row{};
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  const RECT one = editor_rect(0, "short");
  EXPECT_EQ(one.top, row.top);
  const RECT three = editor_rect(0, "a\nb\nc");
  EXPECT_EQ(three.top, row.top);
  EXPECT_GT(three.bottom, one.bottom);  // grew downwards
  EXPECT_FALSE(list.ActiveEditor()->GetStyle() & WS_VSCROLL);

  // Near the bottom, a text below the cap moves up to end at the limit.
  list.GetItemRect(9, &row, LVIR_BOUNDS);
  const RECT low = editor_rect(9, "a\nb\nc\nd");
  // The height is kept and the whole editor slides up, so its top ends above the row it belongs
  // to.
  EXPECT_EQ(low.bottom, limit);
  EXPECT_LT(low.top, row.top);
  EXPECT_LT(low.bottom - low.top, cap);

  // A text taller than the cap: three quarters of the list, with a scroll bar.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "line\n";
  const RECT tall = editor_rect(9, many);
  EXPECT_EQ(tall.bottom, limit);
  // With a client bottom of 200 this is 198 - 150 = 48, so the editor covers 48 to 198 and the
  // rest of the 40 lines is reached by the scroll bar.
  EXPECT_EQ(tall.top, limit - cap);
  EXPECT_TRUE(list.ActiveEditor()->GetStyle() & WS_VSCROLL);
  // At the top row the cap never moves the top down.
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  const RECT top = editor_rect(0, many);
  // Placing the cap above the limit would start the editor below row 0's top. It keeps the row's
  // top and still ends at the limit, so here it is taller than the cap.
  EXPECT_EQ(top.top, row.top);
  EXPECT_EQ(top.bottom, limit);
}

TEST_F(MultiEditListTest, BlockLabelEditAnswersTheListsOwnLabelEditing) {
  Make();
  // By default the list's own label editing of column 0 goes ahead.
  const HWND editing = HWND::from_u32(static_cast<uint32_t>(list.SendMessage(LVM_EDITLABELA, 0)));
  ASSERT_TRUE(::IsWindow(editing));
  EXPECT_EQ(::GetParent(editing), list.GetSafeHwnd());
  // Taking the focus back ends the label edit started above, so the blocked attempt below starts
  // with no edit control open.
  list.SetFocus();
  pump();
  list.SetBlockLabelEdit(true);
  // A blocked edit answers zero, the value that stands for no edit window, and the list must not
  // have created one either.
  EXPECT_EQ(list.SendMessage(LVM_EDITLABELA, 1), 0);
  EXPECT_EQ(list.SendMessage(LVM_GETEDITCONTROL), 0);
  list.SetBlockLabelEdit(false);
  EXPECT_NE(list.SendMessage(LVM_EDITLABELA, 1), 0);
}

class AutoNavListTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{20, 30, 320, 230}, &host, 18001));
    list.InsertColumn(0, "", LVCFMT_LEFT, 36);
    list.InsertColumn(1, "Name", LVCFMT_LEFT, 100);
    // Fifty rows are more than the list can show, which gives the scrolling tests room to move.
    for (int i = 0; i < 50; ++i) list.InsertItem(i, "row");
  }
  HostDialog host;
  // The list gets a pointer to this owner, so the owner is declared first and destroyed last.
  FakeListOwner owner;
  CAutoNavListCtrl list{&owner};
};

TEST_F(AutoNavListTest, HeaderSubclassedAndInputPassedToTheOwner) {
  ASSERT_NE(list.ReportHeader(), nullptr);
  EXPECT_EQ(list.ReportHeader()->GetSafeHwnd(), ::GetDlgItem(list, 18007)) << "the header has its id";
  EXPECT_EQ(list.ReportHeader()->GetSafeHwnd(), list.GetHeaderCtrl()->GetSafeHwnd());
  EXPECT_EQ(::GetDlgItem(list, 0), HWND{}) << "no child of the list is left with id 0";
  // The list starts at (20, 30), so this point is (80, 120) in its client area. The owner's log
  // shows (100, 150), so the list converts the position before passing it on.
  mouse_move(POINT{100, 150});
  mouse_down(POINT{100, 150});
  mouse_up(POINT{101, 150});
  pump();
  list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
  // The wheel distance is a signed value in the high word; -120 is one notch towards the user.
  list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)));
  EXPECT_EQ(owner.log, (std::vector<std::string>{"move 100,150", "down 100,150", "up 101,150", "scrolled", "wheeled"}));
}

TEST_F(AutoNavListTest, ColoursFromTheRecordAndTheEditorColoured) {
  DlgColorSet record;
  record.SetColour(kText, 0x0000FF);
  record.SetColour(kDlgSelected, 0x00FF00);
  EXPECT_EQ(list.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record)), 1);
  EXPECT_EQ(static_cast<COLORREF>(list.SendMessage(LVM_GETTEXTCOLOR)), 0x0000FFu);
  const COLORREF bk = static_cast<COLORREF>(list.SendMessage(LVM_GETBKCOLOR));
  EXPECT_NE(bk, 0x00FF00u);  // the list-box slot was not set
  HDC dc = GetDC(list);
  // The list is asked as an edit control's parent would be: it sets the colours on the device
  // context and answers with the background brush.
  LRESULT brush = list.SendMessage(WM_CTLCOLOREDIT, static_cast<WPARAM>(dc.to_u32()), 0);
  // The brush is the record's own, not a copy, so the record has to live as long as the list may
  // answer with it.
  EXPECT_EQ(static_cast<uint32_t>(brush), record.brushes[kDlgSelected].to_u32());
  EXPECT_EQ(GetTextColor(dc), 0x0000FFu);
  EXPECT_EQ(GetBkColor(dc), 0x00FF00u);
  ReleaseDC(list, dc);
}

// The list keeps a pointer to the record its sender owns; once the list's window is gone with its
// sender, a new window for the same list object answers as a list that never got a record.
TEST_F(AutoNavListTest, NoRecordReadAfterItsSenderIsGone) {
  // Declared outside the block, so the list object outlives the dialog and record of its first
  // window.
  CAutoNavListCtrl kept(&owner);
  {
    HostDialog sender;
    auto record = std::make_unique<DlgColorSet>();
    record->SetColour(kText, 0x0000FF);
    record->SetColour(kDlgSelected, 0x00FF00);
    ASSERT_TRUE(kept.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 100, 100}, &sender, 18003));
    kept.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(record.get()));
    HDC dc = GetDC(kept);
    EXPECT_EQ(static_cast<uint32_t>(kept.SendMessage(WM_CTLCOLOREDIT, static_cast<WPARAM>(dc.to_u32()), 0)),
              record->brushes[kDlgSelected].to_u32());
    ReleaseDC(kept, dc);
    // The order matters: the list's window goes with its parent while the record still exists, and
    // only then is the record freed.
    sender.DestroyWindow();
    record.reset();  // the sender's record goes with it
  }
  ASSERT_TRUE(kept.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 240, 100, 290}, &host, 18003));
  auto answer = [](CWnd& w) {
    HDC dc = GetDC(w);
    const auto brush = static_cast<uint32_t>(w.SendMessage(WM_CTLCOLOREDIT, static_cast<WPARAM>(dc.to_u32()), 0));
    const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    ReleaseDC(w, dc);
    return std::tuple{brush, text, back};
  };
  // The fixture's list never got a record, so its brush and two colours are the defaults that the
  // recreated list must fall back to.
  EXPECT_EQ(answer(kept), answer(list));
  kept.DestroyWindow();
}

TEST_F(AutoNavListTest, EnsureRowAtTopWithinTheRowsOnly) {
  list.EnsureRowAtTop(20);
  // With 50 rows the valid indexes are 0 to 49, so the calls with 50 and -1 below must leave row
  // 20 at the top.
  EXPECT_EQ(list.GetTopIndex(), 20);
  list.EnsureRowAtTop(50);
  list.EnsureRowAtTop(-1);
  EXPECT_EQ(list.GetTopIndex(), 20);
  list.EnsureRowAtTop(0);
  EXPECT_EQ(list.GetTopIndex(), 0);
}

TEST_F(AutoNavListTest, WithoutAnOwnerNoHeaderAndMouseIgnored) {
  CAutoNavListCtrl lone(nullptr);
  ASSERT_TRUE(lone.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 240, 100, 290}, &host, 18002));
  EXPECT_EQ(lone.ReportHeader(), nullptr);
  // With no owner to pass the click to, the message must still be answered, with zero.
  EXPECT_EQ(lone.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)), 0);
}

}  // namespace
