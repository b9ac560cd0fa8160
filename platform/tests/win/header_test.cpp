// The header of a list view: forwarding to the list's parent, column clicks, divider drags and double
// clicks, refusals and a subclass in front of the default procedure.
#include "notify_recorder.h"

#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/testing/win_lists.h>
#include <plat/win/font.h>
#include <plat/win/window.h>

#include <gtest/gtest.h>

using namespace plat::testing;
using lists_test::codes;
using lists_test::Note;
using lists_test::notes;

namespace {

// Drives the header control inside a report-style list and compares the notifications that reach
// the list's parent with the resulting column widths, painting and layout. The fixture builds a
// list with three columns of 100 and one row, then empties the recorder. Tests act on the header
// by simulated mouse input or messages, call pump() after mouse input, and read the outcome from
// codes() and notes(). A test can also set answer() to choose the parent's reply, which is how
// changes are refused.
class HeaderTest : public lists_test::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 10, 400, 200, parent_,
                            plat::ChildId(300), HINSTANCE{}, nullptr);
    header_ = plat::FromParam<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
    // The header gets an id other than the list's 300, so a recorded note shows by its id which of
    // the two sent it.
    SetWindowLongPtrA(header_, GWL_ID, 446);
    const char* names[] = {"Name", "Distance", "Comment"};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNA c{};
      c.mask = LVCF_TEXT | LVCF_WIDTH;
      c.pszText = const_cast<char*>(names[i]);
      c.cx = 100;
      SendMessageA(list_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    // This text is 23 characters long, a length that the auto-size test counts on.
    it.pszText = const_cast<char*>("a rather long name here");
    SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
    // Whatever the set-up caused is dropped, so a test sees only the notes of its own actions.
    notes().clear();
  }
  // The width is asked of the list, not the header, so a drag on the header also has to show up in
  // the list.
  int width(int column) { return static_cast<int>(SendMessageA(list_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0)); }
  HWND list_{}, header_{};
};

// Items are real drawing operations: each box in COLOR_BTNFACE with an edge, its text in the header's
// font and COLOR_BTNTEXT, aligned as its format says, in order from left to right.
TEST_F(HeaderTest, PaintsItemsAsDrawingOperations) {
  HFONT bold = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "x");
  SendMessageA(header_, WM_SETFONT, plat::ToParam(bold), TRUE);
  HDITEMA right{};
  right.mask = HDI_FORMAT;
  right.fmt = HDF_RIGHT;
  SendMessageA(header_, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&right));
  // Painting has to happen now, because the checks below read the operations it records.
  UpdateWindow(header_);
  const auto texts = drawn_texts(header_);
  ASSERT_EQ(texts.size(), 3u);
  const char* names[] = {"Name", "Distance", "Comment"};
  for (size_t k = 0; k < texts.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(texts[k].text, names[k]);
    EXPECT_EQ(texts[k].font.lfWeight, FW_BOLD);
    EXPECT_EQ(texts[k].color, GetSysColor(COLOR_BTNTEXT));
  }
  // Text is inset by 6 from its column's edge: column 0 starts at 0 and gives 6, column 1 ends at
  // 200 and gives 194, column 2 starts at 200 and gives 206.
  EXPECT_EQ(texts[0].rect.left, 6);
  EXPECT_EQ(texts[1].rect.right, 200 - 6) << "right-aligned";
  EXPECT_EQ(texts[2].rect.left, 206);
  EXPECT_EQ(draw_ops(header_, "DrawEdge").size(), 3u);
  EXPECT_EQ(color_at(header_, POINT{150, 5}), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(lists_test::faces(header_, "hd.item").size(), 3u);
  DeleteObject(bold);
}

TEST_F(HeaderTest, ClicksReachTheListsParentThenColumnClick) {
  header_click(list_, 1);
  pump();
  ASSERT_EQ(codes(), (std::vector<UINT>{HDN_ITEMCLICKA, LVN_COLUMNCLICK}));
  // The first note still names the header as sender although the list's parent received it: the
  // list passes it on unchanged, then sends its own column click with the column in the subitem
  // field.
  EXPECT_EQ(notes()[0].from, header_);
  EXPECT_EQ(notes()[0].id, 446u);
  EXPECT_EQ(notes()[0].item, 1);
  EXPECT_EQ(notes()[1].from, list_);
  EXPECT_EQ(notes()[1].id, 300u);
  EXPECT_EQ(notes()[1].sub, 1);
}

TEST_F(HeaderTest, DividerDragSendsTrackingThenTheChangePair) {
  header_drag_divider(list_, 0, 30);
  pump();
  EXPECT_EQ(codes(), (std::vector<UINT>{HDN_BEGINTRACKA, HDN_TRACKA, HDN_TRACKA, HDN_ENDTRACKA, HDN_ITEMCHANGINGA,
                                        HDN_ITEMCHANGEDA}));
  // Dragging by 30 takes the column from 100 to 130. The second track note already carries the new
  // width, and so does the changing note, which comes before the width is applied.
  EXPECT_EQ(notes()[2].width, 130);
  EXPECT_EQ(notes()[4].width, 130);
  EXPECT_EQ(width(0), 130);
  // The list's item bounds follow the header.
  RECT r{LVIR_LABEL, 1, 0, 0};
  // On input the rectangle carries the request: left is the LVIR code and top the subitem index,
  // here 1. The reply overwrites it with the bounds.
  SendMessageA(list_, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 130);
}

TEST_F(HeaderTest, RefusalsKeepTheWidth) {
  struct Case {
    const char* name;
    UINT refuse;
    std::function<void()> act;
    std::vector<UINT> expect;
  };
  // The expected codes show where each refusal takes effect. A refused change still comes after
  // the whole tracking sequence, while a refused begin stops the drag before any track note.
  const std::vector<Case> cases = {
      {"changing refused (set width)", HDN_ITEMCHANGINGA,
       [&] { SendMessageA(list_, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(50, 0)); }, {HDN_ITEMCHANGINGA}},
      {"changing refused (drag)", HDN_ITEMCHANGINGA, [&] { header_drag_divider(list_, 0, 40); },
       {HDN_BEGINTRACKA, HDN_TRACKA, HDN_TRACKA, HDN_ENDTRACKA, HDN_ITEMCHANGINGA}},
      {"begin track refused", HDN_BEGINTRACKA, [&] { header_drag_divider(list_, 0, 40); }, {HDN_BEGINTRACKA}},
  };
  for (const Case& c : cases) {
    clock_.advance(1000);
    notes().clear();
    // Answering 1 refuses the one code under test and 0 lets the others through. As each case must
    // leave the width at 100, the next one starts from the same state.
    lists_test::answer() = [&](const NMHDR* h) -> LRESULT { return h->code == c.refuse ? 1 : 0; };
    c.act();
    pump();
    EXPECT_EQ(codes(), c.expect) << c.name;
    EXPECT_EQ(width(0), 100) << c.name;
  }
}

TEST_F(HeaderTest, DividerDoubleClickAutoSizesTheColumn) {
  header_divider_double_click(list_, 0);
  pump();
  // The filter leaves out other notes the mouse input may cause, so only the order of these three
  // counts.
  EXPECT_EQ(codes({HDN_DIVIDERDBLCLICKA, HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA}),
            (std::vector<UINT>{HDN_DIVIDERDBLCLICKA, HDN_ITEMCHANGINGA, HDN_ITEMCHANGEDA}));
  // A null font handle stands for the default font here; the 23 is the length of the row's text
  // from SetUp.
  const int char_w = plat::win::MetricsOf(plat::win::LogFontOf(HFONT{})).tmAveCharWidth;
  EXPECT_EQ(width(0), 23 * char_w + kAutoSizeMargin);
}

// A subclass of the header that handles the double click itself (and never calls the default).
class SwallowDoubleClick : public plat::Window {
 public:
  int seen = 0;
  BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result, DWORD) override {
    // FALSE passes a message on to the header's own procedure; TRUE ends its handling with the
    // given result.
    if (msg != WM_LBUTTONDBLCLK) return FALSE;
    ++seen;
    result = 0;
    return TRUE;
  }
};

TEST_F(HeaderTest, SubclassSeesTheDoubleClickFirst) {
  SwallowDoubleClick sub;
  ASSERT_TRUE(sub.SubclassWindow(header_));
  header_divider_double_click(list_, 1);
  pump();
  EXPECT_EQ(sub.seen, 1);
  // The default procedure sends the divider note and starts the auto-size, so swallowing the
  // message must suppress both and leave the width at 100.
  EXPECT_TRUE(codes({HDN_DIVIDERDBLCLICKA}).empty());
  EXPECT_EQ(width(1), 100);
  // The cursor over a divider comes from the header's default procedure.
  RECT r{};
  SendMessageA(header_, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  POINT p{r.right, 5};
  // Item 1 ends at x = 200 in client coordinates, whereas the simulated mouse takes screen
  // coordinates.
  ClientToScreen(header_, &p);
  mouse_move(p);
  pump();
  EXPECT_EQ(current_cursor(), LoadCursorA(HINSTANCE{}, IDC_SIZEWE));
  // The header lives longer than this local object, so the subclass must come off first.
  sub.UnsubclassWindow();
}

TEST_F(HeaderTest, HitTestsAndLayout) {
  struct Case {
    int x;
    UINT flags;
    int item;
  };
  // Dividers lie at 100, 200 and 300. The zone reaches to both sides with its end points included,
  // and a hit on either side belongs to the column on the left: just past 100 is still item 0.
  // Beyond the last column there is no item, hence -1.
  const std::vector<Case> cases = {{50, HHT_ONHEADER, 0},          {100 - kHeaderDividerZone, HHT_ONDIVIDER, 0},
                                   {100 + kHeaderDividerZone, HHT_ONDIVIDER, 0}, {150, HHT_ONHEADER, 1},
                                   {299, HHT_ONDIVIDER, 2},        {350, HHT_NOWHERE, -1}};
  for (const Case& c : cases) {
    HDHITTESTINFO info{};
    info.pt = POINT{c.x, 5};
    EXPECT_EQ(SendMessageA(header_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item) << c.x;
    EXPECT_EQ(info.flags, c.flags) << c.x;
  }
  RECT area{0, 0, 400, 200};
  WINDOWPOS pos{};
  HDLAYOUT layout{&area, &pos};
  ASSERT_TRUE(SendMessageA(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
  // The layout reply fills in the header's height, 19, and moves the top of the area down by the
  // same 19, leaving the rest for the rows.
  EXPECT_EQ(pos.cy, 13 + 6);
  EXPECT_EQ(area.top, 13 + 6);
  // A bold font of another size changes the header and the rows.
  HFONT bold = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Any");
  SendMessageA(list_, WM_SETFONT, plat::ToParam(bold), TRUE);
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  // With the larger font the first term grows from 13 to 18 while the added 6 stays, so row 0
  // starts at 24 and is 21 high.
  EXPECT_EQ(row.top, 18 + 6);
  EXPECT_EQ(row.bottom - row.top, 18 + 3);
  // WM_SETFONT does not hand over ownership, so the list goes first and the font it uses after it.
  DestroyWindow(list_);
  DeleteObject(bold);
}

}  // namespace
