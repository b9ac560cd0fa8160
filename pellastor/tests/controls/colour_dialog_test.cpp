// The colour record and the colour dialog base: applying records, borrowed brushes, the children's
// colours and the tooltip messages.
#include <pellastor/controls/colour_dialog.h>

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/testing/win.h>
#include <plat/win/gdi.h>
#include <plat/win/gdi_table.h>

#include <gtest/gtest.h>

using namespace pellastor;
using namespace plat::testing;

namespace {

// Exercises colour records passed from one DlgColorSet to another, and a dialog that colours its
// children from such a record. The record tests run without a window and look at the slots,
// brushes and set flags directly. The dialog tests build a dialog from small_template, drive it by
// messages as a parent or child would, and read the outcome back through Colours(), the device
// context or the tooltip control.
class ColourDialogTest : public WindowTest {};

// Looks the handle up in the GDI table, so a brush can be tested after its owner has gone without
// drawing with it.
bool alive(HBRUSH b) { return plat::win::FindGdiObject(b) != nullptr; }

// Each case runs twice, with and without borrowing: the colours must come out the same, and only
// the ownership of the brushes may differ.
TEST(DlgColorSetTest, ApplyingRecordsAsATable) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, COLORREF>> given;
    std::vector<std::pair<int, COLORREF>> expected;  // slot and colour, each set
    std::vector<int> unset;
  };
  // Slot 3 spreads to 4, 5 and 6 unless the sender gave those their own colour: with 3 = 0x10 and
  // 5 = 0x50, slots 4 and 6 become 0x10 and 5 stays 0x50. Slot 4 alone spreads nowhere.
  const Case cases[] = {
      {"only slot 3 fills 3-6", {{3, 0x112233}}, {{3, 0x112233}, {4, 0x112233}, {5, 0x112233}, {6, 0x112233}}, {0, 1, 2, 7}},
      {"slot 3 with its own 5", {{3, 0x10}, {5, 0x50}}, {{3, 0x10}, {4, 0x10}, {5, 0x50}, {6, 0x10}}, {0, 7}},
      {"slot 4 alone", {{4, 0x44}}, {{4, 0x44}}, {3, 5, 6}},
      {"text", {{7, 0x77}}, {{7, 0x77}}, {0, 3}},
      {"backgrounds", {{0, 0x01}, {2, 0x02}}, {{0, 0x01}, {2, 0x02}}, {1, 3}},
  };
  for (const Case& c : cases) {
    for (bool borrow : {false, true}) {
      DlgColorSet from, to;
      for (auto [slot, colour] : c.given) from.SetColour(slot, colour);
      to.Apply(from, borrow);
      for (auto [slot, colour] : c.expected) {
        EXPECT_EQ(to.set[slot], 1u) << c.what << " slot " << slot;
        EXPECT_EQ(to.colours[slot], colour) << c.what << " slot " << slot;
      }
      for (int slot : c.unset) EXPECT_EQ(to.set[slot], 0u) << c.what << " slot " << slot;
      for (auto [slot, colour] : c.given) {
        // Slots from kBrushSlots up hold a colour but no brush, so they must not index borrowed or
        // brushes.
        if (slot >= kBrushSlots) continue;
        EXPECT_EQ(to.borrowed[slot], borrow ? 1u : 0u) << c.what;
        // Borrowing shares the sender's handle; otherwise the receiver must have made a brush of
        // its own.
        EXPECT_EQ(to.brushes[slot] == from.brushes[slot], borrow) << c.what;
      }
    }
  }
}

TEST(DlgColorSetTest, BorrowedBrushesOutliveTheBorrowerOwnOnesDoNot) {
  DlgColorSet sender;
  sender.SetColour(kDlgNormal, 0x123456);
  HBRUSH own{};
  {
    // The inner scope ends both receivers while the sender lives on. The handle is copied to `own`
    // so it can still be looked up after its record is destroyed.
    DlgColorSet borrower, owner;
    borrower.Apply(sender, true);
    owner.Apply(sender, false);
    own = owner.brushes[kDlgNormal];
    ASSERT_TRUE(alive(own));
    ASSERT_NE(own, sender.brushes[kDlgNormal]);
  }
  EXPECT_TRUE(alive(sender.brushes[kDlgNormal]));
  EXPECT_FALSE(alive(own));
  // Setting a slot again frees the brush it replaces.
  HBRUSH first = sender.brushes[kDlgNormal];
  sender.SetColour(kDlgNormal, 0x654321);
  EXPECT_FALSE(alive(first));
}

TEST(DlgColorSetTest, DialogDefaultsBorrowStockBrushes) {
  DlgColorSet r;
  r.SetDialogDefaults();
  EXPECT_EQ(r.brushes[kDlgNormal], HBRUSH(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(r.brushes[kDlgSelected], HBRUSH(GetStockObject(GRAY_BRUSH)));
  EXPECT_EQ(r.brushes[kListBox], HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(r.colours[kListBox], GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(r.colours[kText], GetSysColor(COLOR_WINDOWTEXT));
  // The defaults mark just the first three slots as set, although the text colour is filled in
  // too.
  for (int i = 0; i < kColourSlots; ++i) EXPECT_EQ(r.set[i], i < 3 ? 1u : 0u) << i;
  // Stock brushes belong to the system, so every brush slot must be flagged as borrowed or the
  // record would delete them.
  for (int i = 0; i < kBrushSlots; ++i) EXPECT_EQ(r.borrowed[i], 1u) << i;
}

plat::DialogTemplate small_template() {
  plat::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  t.items = {{"Edit", "", 10, WS_CHILD | WS_VISIBLE, 0, 0, 0, 40, 14},
             {"Button", "b", 11, WS_CHILD | WS_VISIBLE, 0, 0, 20, 40, 14}};
  return t;
}

TEST_F(ColourDialogTest, ChildrenColouredByKindAndState) {
  CDColorDlg dlg(0, nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(small_template()));
  DlgColorSet record;
  // Gives each slot a different grey, 0x010101 for slot 0, 0x020202 for slot 1 and so on, so a
  // mix-up of slots shows in the result.
  for (int i = 0; i < kColourSlots; ++i) record.SetColour(i, 0x010101u * static_cast<COLORREF>(i + 1));
  EXPECT_EQ(dlg.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record), 0), 1);
  struct Case {
    UINT msg;
    int32_t state;
    int background;
  };
  // Edit and list boxes take the list box background. Buttons and static texts take the selected
  // one at state 1 exactly; state 7 shows that being non-zero is not enough.
  const Case cases[] = {{WM_CTLCOLOREDIT, 1, kListBox},      {WM_CTLCOLORLISTBOX, 0, kListBox},
                        {WM_CTLCOLORBTN, 1, kDlgSelected},   {WM_CTLCOLORSTATIC, 1, kDlgSelected},
                        {WM_CTLCOLORBTN, 0, kDlgNormal},     {WM_CTLCOLORSTATIC, 7, kDlgNormal}};
  HWND edit = ::GetDlgItem(dlg, 10);
  for (const Case& c : cases) {
    dlg.SetState(c.state);
    HDC dc = GetDC(edit);
    // The reply carries the brush handle, while the text and background colours are set on the
    // device context passed in, which is why both are checked.
    LRESULT brush = dlg.SendMessage(c.msg, static_cast<WPARAM>(dc.to_u32()), static_cast<LPARAM>(edit.to_u32()));
    EXPECT_EQ(static_cast<uint32_t>(brush), dlg.Colours().brushes[c.background].to_u32()) << c.msg;
    EXPECT_EQ(GetTextColor(dc), record.colours[kText]);
    EXPECT_EQ(GetBkColor(dc), record.colours[c.background]);
    ReleaseDC(edit, dc);
  }
  // A dialog's own colour question keeps the dialog's answer.
  HDC dc = GetDC(dlg);
  LRESULT own = dlg.SendMessage(WM_CTLCOLORDLG, static_cast<WPARAM>(dc.to_u32()), static_cast<LPARAM>(dlg.GetSafeHwnd().to_u32()));
  EXPECT_NE(static_cast<uint32_t>(own), dlg.Colours().brushes[kDlgNormal].to_u32());
  ReleaseDC(dlg, dc);
}

// A null record or control pointer must be tolerated and still be answered with 1.
TEST_F(ColourDialogTest, PrivateMessagesAnswerOneAndIgnoreNullPointers) {
  CDColorDlg dlg(0, nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(small_template()));
  EXPECT_EQ(dlg.GetState(), 1);
  EXPECT_EQ(dlg.SendMessage(WMX_SETCOLORS, 0, 0), 1);
  EXPECT_EQ(dlg.SendMessage(WMX_ADDTOOLTIP, 1, 0), 1);
  EXPECT_EQ(dlg.SendMessage(WMX_REMOVETOOLTIP, 0, 0), 1);
  EXPECT_EQ(dlg.SendMessage(WMX_RELAYTOOLTIP, 0, 0), 1);
  // One colour goes to both the normal and the selected dialog slot, with a brush the dialog owns
  // rather than borrows.
  EXPECT_EQ(dlg.SendMessage(WMX_SETDLGCOLOR, 0x0000FF), 1);
  EXPECT_EQ(dlg.Colours().colours[kDlgNormal], 0x0000FFu);
  EXPECT_EQ(dlg.Colours().colours[kDlgSelected], 0x0000FFu);
  EXPECT_EQ(dlg.Colours().borrowed[kDlgNormal], 0u);
  EXPECT_EQ(dlg.SendMessage(WMX_SETTEXTCOLOR, 0x00FF00), 1);
  EXPECT_EQ(dlg.Colours().colours[kText], 0x00FF00u);
  EXPECT_EQ(dlg.Colours().set[kText], 1u);
}

TEST_F(ColourDialogTest, AddingATooltipTwiceReplacesItsText) {
  plat::res::RegisterStrings(plat::this_module(), {{501, "first"}, {502, "second"}});
  CDColorDlg dlg(0, nullptr);
  ASSERT_TRUE(dlg.CreateIndirect(small_template()));
  CWnd* edit = CWnd::FromHandle(::GetDlgItem(dlg, 10));
  // The string id travels in WPARAM and the control's CWnd pointer in LPARAM. The control
  // identifies the tool, so the second add must overwrite the first.
  dlg.SendMessage(WMX_ADDTOOLTIP, 501, reinterpret_cast<LPARAM>(edit));
  dlg.SendMessage(WMX_ADDTOOLTIP, 502, reinterpret_cast<LPARAM>(edit));
  EXPECT_EQ(tooltip_text(dlg.ToolTip(), *edit), std::optional<std::string>("second"));
  dlg.SendMessage(WMX_REMOVETOOLTIP, 0, reinterpret_cast<LPARAM>(edit));
  EXPECT_EQ(tooltip_text(dlg.ToolTip(), *edit), std::nullopt);
}

}  // namespace
