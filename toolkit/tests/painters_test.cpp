// The owner-draw painters and dispatchers, judged on the recorded display lists.
#include "toolkit_window_test.h"

#include <plat/sys/module.h>
#include <plat/win/icon.h>
#include <toolkit/painters.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace plat::testing;
using plat::win::DrawOp;
using namespace toolkit;

namespace {

// Each role has a colour of its own, so the colour recorded with an operation tells which brush or
// text colour the painter picked.
constexpr COLORREF kField = RGB(250, 250, 200), kPanel = RGB(200, 220, 240), kText = RGB(10, 20, 30);
constexpr COLORREF kGrey = RGB(128, 128, 128), kBlack = RGB(0, 0, 0);
constexpr int kBitmapId = 300, kIconId = 110, kPressedIconId = 111;

// Gives the tests an appearance table with known colours, brushes and fonts, and a way to paint
// one control by hand and read back what was drawn. desc_ holds handles that appearance_ also
// holds, and TearDown deletes them, so a descriptor must not paint after it.
class PaintersTest : public toolkit_test::ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    field_brush_ = CreateSolidBrush(kField);
    panel_brush_ = CreateSolidBrush(kPanel);
    // Handles go into the LONG slots as 32-bit numbers. The two fonts differ only in weight, 400
    // and 700, so that normal and bold have separate handles.
    appearance_.values[1] = static_cast<LONG>(CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "A").to_u32());
    appearance_.values[2] = static_cast<LONG>(CreateFontA(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "A").to_u32());
    appearance_.values[3] = static_cast<LONG>(field_brush_.to_u32());
    appearance_.values[4] = static_cast<LONG>(panel_brush_.to_u32());
    appearance_.values[5] = static_cast<LONG>(kField);
    appearance_.values[6] = static_cast<LONG>(kPanel);
    appearance_.values[9] = static_cast<LONG>(kText);
    // The accessors answer from the slots, so this has to follow the assignments above.
    desc_.colours = appearance_.colours();
    desc_.brushes = appearance_.brushes();
    desc_.font = appearance_.font();
    plat::win::RegisterBitmap(plat::this_module(), kBitmapId, 8, 8);
    plat::win::RegisterIcon(plat::this_module(), kIconId, plat::win::IconResource{{plat::win::IconPicture{16, 16, {}, {}}}});
    plat::win::RegisterIcon(plat::this_module(), kPressedIconId,
                            plat::win::IconResource{{plat::win::IconPicture{16, 16, {}, {}}}});
  }
  void TearDown() override {
    DeleteObject(field_brush_);
    DeleteObject(panel_brush_);
    // The fixture keeps no font handles of its own, so they are taken back from the table for
    // deletion.
    DeleteObject(appearance_.font());
    DeleteObject(appearance_.bold_font());
    ToolkitWindowTest::TearDown();
  }
  // A fresh owner-drawn button (client 100 x 24 at 10, 10 of the top window) or static.
  HWND button(const char* text = "Go", DWORD extra_style = 0) {
    // The id is raised before use, so the first control gets 501. Distinct ids matter to the
    // dispatcher tests, whose rows are matched to a control by its id.
    return CreateWindowExA(0, "Button", text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | extra_style, 10, 10, 100, 24,
                           top_, plat::ChildId(static_cast<uint32_t>(++id_)), HINSTANCE{}, nullptr);
  }
  HWND label_static(const char* text) {
    return CreateWindowExA(0, "Static", text, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 10, 40, 100, 24, top_,
                           plat::ChildId(static_cast<uint32_t>(++id_)), HINSTANCE{}, nullptr);
  }
  // Paints `h` once with `paint` on a DRAWITEMSTRUCT of its client rectangle; answers the ops.
  std::vector<DrawOp> paint(HWND h, UINT item_state, const std::function<bool(const DRAWITEMSTRUCT&)>& painter,
                            bool* result = nullptr, UINT type = ODT_BUTTON) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = item_state;
    dis.hwndItem = h;
    dis.hDC = GetDC(h);
    GetClientRect(h, &dis.rcItem);
    // The painter is called directly and not through a draw message, so it sees exactly the item
    // state given here, whatever the control's real state is.
    const bool r = painter(dis);
    ReleaseDC(h, dis.hDC);
    if (result) *result = r;
    return draw_ops(h);
  }
  // The result points into ops, so the vector has to outlive it; it is null when no operation has
  // that name.
  static const DrawOp* first(const std::vector<DrawOp>& ops, const std::string& name) {
    for (const DrawOp& op : ops)
      if (op.op == name) return &op;
    return nullptr;
  }
  // Copies the operations in drawing order, so it can take the temporary that paint() returns.
  static std::vector<DrawOp> only(const std::vector<DrawOp>& ops, const std::string& name) {
    std::vector<DrawOp> out;
    for (const DrawOp& op : ops)
      if (op.op == name) out.push_back(op);
    return out;
  }

  Appearance appearance_;
  OwnerDrawButtonDesc desc_;
  HBRUSH field_brush_{}, panel_brush_{};
  int id_ = 500;
};

// The styled button over flags, latched state, item state and hot: fill, frame colour, edge, text colour
// and the pressed offset of the text.
TEST_F(PaintersTest, StyledButtonTable) {
  struct Case {
    const char* name;
    uint32_t flags, state;
    UINT item_state;
    bool hot;
    COLORREF fill, frame;
    UINT edge;
    COLORREF text;
    bool moved;
  };
  // With ODB_LATCH, bit 0 of the state decides what is down and ODS_SELECTED is left aside;
  // without it the mouse decides. Down means a sunken edge and text moved by 1. So latch, state 0
  // and ODS_SELECTED give EDGE_RAISED, unmoved, while latch and state 1 with no selection give
  // EDGE_SUNKEN, moved.
  const Case cases[] = {
      {"released", ODB_TEXT, 0, 0, false, kField, kPanel, EDGE_RAISED, kText, false},
      {"pressed by the mouse", ODB_TEXT, 0, ODS_SELECTED, false, kField, kPanel, EDGE_SUNKEN, kText, true},
      {"latched down", ODB_TEXT | ODB_LATCH, 1, 0, false, kField, kPanel, EDGE_SUNKEN, kText, true},
      {"a latch ignores the mouse", ODB_TEXT | ODB_LATCH, 0, ODS_SELECTED, false, kField, kPanel, EDGE_RAISED, kText, false},
      {"highlighted while down", ODB_TEXT | ODB_LATCH | ODB_HILITE_DOWN, 1, 0, false, kPanel, kPanel, EDGE_SUNKEN, kText, true},
      {"not highlighted while up", ODB_TEXT | ODB_HILITE_DOWN, 0, 0, false, kField, kPanel, EDGE_RAISED, kText, false},
      {"highlighted while up", ODB_TEXT | ODB_HILITE_UP, 0, 0, false, kPanel, kPanel, EDGE_RAISED, kText, false},
      {"hot", ODB_TEXT, 0, 0, true, kField, kBlack, EDGE_RAISED, kText, false},
      {"disabled", ODB_TEXT, 0, ODS_DISABLED, false, kField, kPanel, EDGE_RAISED, kGrey, false},
  };
  HWND reference = button();
  desc_.flags = ODB_TEXT;
  const auto base = paint(reference, 0, [&](const DRAWITEMSTRUCT& d) { return PaintStyledButton(desc_, d); });
  // Where centred text starts depends on the font's measures, so a released button serves as the
  // zero point and the table needs only the shift of 0 or 1.
  const RECT released_text = first(base, "DrawText")->rect;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = button();
    desc_.flags = c.flags;
    desc_.state = c.state;
    // Hot is told by window handle, not by a flag: the button counts as hot when desc_.hot is its
    // own handle, and a null handle matches none.
    desc_.hot = c.hot ? h : HWND{};
    bool painted = false;
    const auto ops = paint(h, c.item_state, [&](const DRAWITEMSTRUCT& d) { return PaintStyledButton(desc_, d); }, &painted);
    EXPECT_TRUE(painted);
    ASSERT_TRUE(first(ops, "FillRect"));
    EXPECT_EQ(first(ops, "FillRect")->color, c.fill);
    EXPECT_EQ(first(ops, "FillRect")->rect, (RECT{1, 1, 99, 23})) << "inset by 1";
    ASSERT_TRUE(first(ops, "FrameRect"));
    EXPECT_EQ(first(ops, "FrameRect")->color, c.frame);
    EXPECT_EQ(first(ops, "FrameRect")->rect, (RECT{0, 0, 100, 24})) << "the own client rectangle";
    ASSERT_TRUE(first(ops, "DrawEdge"));
    EXPECT_EQ(first(ops, "DrawEdge")->flags >> 16, c.edge);
    const DrawOp* text = first(ops, "DrawText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Go");
    EXPECT_EQ(text->text_color, c.text);
    EXPECT_EQ(text->rect.left - released_text.left, c.moved ? 1 : 0);
    EXPECT_EQ(text->rect.top - released_text.top, c.moved ? 1 : 0);
  }
  desc_ = OwnerDrawButtonDesc{};
}

TEST_F(PaintersTest, PickItemFontTruthTable) {
  const HFONT n = appearance_.font(), b = appearance_.bold_font();
  struct Case {
    uint32_t flags, state;
    UINT item_state;
    bool enabled;
    HFONT expected;
  };
  // Down follows the latch rule of the styled button: with ODB_LATCH the state bit, without it
  // ODS_SELECTED. The enabled and disabled flags look at the enabled argument instead, so
  // ODB_BOLD_DISABLED with enabled false gives b and with true gives n.
  const Case cases[] = {
      {ODB_BOLD_DOWN, 1, ODS_SELECTED, true, n},  // without ODB_TEXT: always normal
      {ODB_TEXT, 0, 0, true, n},
      {ODB_TEXT | ODB_BOLD_DOWN, 0, ODS_SELECTED, true, b},
      {ODB_TEXT | ODB_BOLD_DOWN, 0, 0, true, n},
      {ODB_TEXT | ODB_BOLD_DOWN | ODB_LATCH, 1, 0, true, b},
      {ODB_TEXT | ODB_BOLD_DOWN | ODB_LATCH, 0, ODS_SELECTED, true, n},
      {ODB_TEXT | ODB_BOLD_UP, 0, 0, true, b},
      {ODB_TEXT | ODB_BOLD_UP, 0, ODS_SELECTED, true, n},
      {ODB_TEXT | ODB_BOLD_ENABLED, 0, 0, true, b},
      {ODB_TEXT | ODB_BOLD_ENABLED, 0, 0, false, n},
      {ODB_TEXT | ODB_BOLD_DISABLED, 0, 0, false, b},
      {ODB_TEXT | ODB_BOLD_DISABLED, 0, 0, true, n},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(PickItemFont(c.flags, c.state, c.item_state, c.enabled, n, b), c.expected) << "case " << i;
  }
}

// Four 1-pixel inverted columns: 7, 5, 3, 1 high from 10 pixels left of the right edge, or 1, 3, 5, 7 from
// 5 pixels right of the left edge, centred on the middle line (12).
TEST_F(PaintersTest, ArrowsAreFourInvertedColumns) {
  desc_.flags = ODB_ARROWRIGHT;
  auto cols = only(paint(button(), 0, [&](const DRAWITEMSTRUCT& d) { return PaintStyledButton(desc_, d); }), "PatBlt");
  ASSERT_EQ(cols.size(), 4u);
  const int right_heights[] = {7, 5, 3, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cols[static_cast<size_t>(i)].rop, PATINVERT);
    // The client is 100 wide, so 10 from the right edge is 90, and the columns sit at 90 to 93.
    EXPECT_EQ(cols[static_cast<size_t>(i)].rect.left, 90 + i);
    EXPECT_EQ(cols[static_cast<size_t>(i)].rect.right - cols[static_cast<size_t>(i)].rect.left, 1);
    EXPECT_EQ(cols[static_cast<size_t>(i)].rect.bottom - cols[static_cast<size_t>(i)].rect.top, right_heights[i]);
    // Whole-number halving keeps the middle row at 12: height 7 starts at 12 - 3 = 9 and ends
    // before 16, height 1 starts at 12.
    EXPECT_EQ(cols[static_cast<size_t>(i)].rect.top, 12 - right_heights[i] / 2);
  }
  desc_.flags = ODB_ARROWLEFT;
  cols = only(paint(button(), 0, [&](const DRAWITEMSTRUCT& d) { return PaintStyledButton(desc_, d); }), "PatBlt");
  ASSERT_EQ(cols.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cols[static_cast<size_t>(i)].rect.left, 5 + i);
    EXPECT_EQ(cols[static_cast<size_t>(i)].rect.bottom - cols[static_cast<size_t>(i)].rect.top, 1 + 2 * i);
  }
}

// ODB_HOTFRAME: the frame goes into the parent's DC one pixel outside the button's window rectangle
// (10, 10, 110, 34), black for the hot button and in colour 1 for the others; nothing on the button.
TEST_F(PaintersTest, HotFrameIsDrawnInTheParentOutsideTheButton) {
  for (bool hot : {true, false}) {
    SCOPED_TRACE(hot ? "hot" : "not hot");
    HWND h = button();
    desc_.flags = ODB_HOTFRAME;
    desc_.hot = hot ? h : HWND{};
    // top_ serves both rounds and keeps its earlier operations, so the new frame is found by
    // counting from here.
    const size_t before = draw_ops(top_, "FrameRect").size();
    const auto ops = paint(h, 0, [&](const DRAWITEMSTRUCT& d) { return PaintStyledButton(desc_, d); });
    EXPECT_FALSE(first(ops, "FrameRect"));
    const auto frames = draw_ops(top_, "FrameRect");
    ASSERT_EQ(frames.size(), before + 1);
    EXPECT_EQ(frames.back().rect, (RECT{9, 9, 111, 35}));
    EXPECT_EQ(frames.back().color, hot ? kBlack : kPanel);
  }
}

// ODB_ALTTEXT and labels measure the word-wrapped block and centre it; one centred line otherwise.
TEST_F(PaintersTest, AltTextIsAMeasuredWordWrappedBlock) {
  desc_.flags = ODB_TEXT | ODB_ALTTEXT;
  // A width of 60 pixels is too narrow for the four words, which forces the wrapping, and the
  // height of 60 puts the middle at 30.
  HWND h = CreateWindowExA(0, "Button", "one two three four", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 60, top_,
                           plat::ChildId(900), HINSTANCE{}, nullptr);
  const auto texts = only(paint(h, 0, [&](const DRAWITEMSTRUCT& d) { return PaintStyledButton(desc_, d); }), "DrawText");
  ASSERT_GE(texts.size(), 2u) << "wrapped on several lines";
  // Each drawn line is an operation of its own, so the block runs from the top of the first to the
  // bottom of the last. The tolerance of 1 takes up the rounding when the free height is odd.
  const int top = texts.front().rect.top, bottom = texts.back().rect.bottom;
  EXPECT_NEAR((top + bottom) / 2.0, 30.0, 1.0) << "the block is centred vertically";
}

// The icon's place: x 6 with text, centred without (3 when cx is 0), y centred (3 when cy is 0), +1,+1
// pressed, ODB_ICONOFFSET 5 left and 1 up; the disabled look through DrawState.
TEST_F(PaintersTest, IconPlacementTable) {
  struct Case {
    const char* name;
    uint32_t flags;
    int cx, cy;
    UINT item_state;
    int x, y;
    UINT look;
  };
  // In the 100 x 24 client a 16 x 16 icon is centred at (100 - 16) / 2 = 42 and (24 - 16) / 2 = 4.
  // Pressed turns 6, 4 into 7, 5, and the offset turns it into 1, 3.
  const Case cases[] = {
      {"with text", ODB_TEXT, 16, 16, 0, 6, 4, DSS_NORMAL},
      {"centred", 0, 16, 16, 0, 42, 4, DSS_NORMAL},
      {"no size", 0, 0, 0, 0, 3, 3, DSS_NORMAL},
      {"pressed", ODB_TEXT, 16, 16, ODS_SELECTED, 7, 5, DSS_NORMAL},
      {"offset", ODB_TEXT | ODB_ICONOFFSET, 16, 16, 0, 1, 3, DSS_NORMAL},
      {"disabled", ODB_TEXT, 16, 16, ODS_DISABLED, 6, 4, DSS_DISABLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnerDrawButtonDesc d = desc_;
    d.flags = c.flags;
    d.cx = c.cx;
    d.cy = c.cy;
    d.LoadIcon(plat::this_module(), kIconId);
    ASSERT_TRUE(d.icon);
    const auto ops = paint(button(), c.item_state, [&](const DRAWITEMSTRUCT& dis) { return PaintIconTextButton(d, dis); });
    const DrawOp* icon = first(ops, "DrawState");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->rect.left, c.x);
    EXPECT_EQ(icon->rect.top, c.y);
    EXPECT_EQ(icon->flags, DST_ICON | c.look);
    EXPECT_EQ(icon->source, d.icon.to_u32());
    if (c.flags & ODB_TEXT) {
      ASSERT_TRUE(first(ops, "DrawText"));
      // With the icon at 6 and 16 wide, the text may start at 25 at the earliest; it is a lower
      // bound because the text can begin further right in the space that is left.
      EXPECT_GE(first(ops, "DrawText")->rect.left, c.x + c.cx + 3) << "the text starts 3 right of the icon";
    }
  }
}

// The focus rectangle with ODS_FOCUS, never with ODB_NOFOCUSRECT.
TEST_F(PaintersTest, FocusRectangle) {
  desc_.flags = 0;
  EXPECT_EQ(only(paint(button(), ODS_FOCUS, [&](const DRAWITEMSTRUCT& d) { return PaintStyledButton(desc_, d); }), "DrawFocusRect").size(), 1u);
  desc_.flags = ODB_NOFOCUSRECT;
  EXPECT_TRUE(only(paint(button(), ODS_FOCUS, [&](const DRAWITEMSTRUCT& d) { return PaintStyledButton(desc_, d); }), "DrawFocusRect").empty());
  // The flat painter gets no descriptor, so ODB_NOFOCUSRECT, still set in desc_.flags here, has no
  // effect on it.
  EXPECT_EQ(only(paint(button(), ODS_FOCUS, [&](const DRAWITEMSTRUCT& d) {
                   return PaintFlatButton(d, desc_.colours, desc_.brushes, HWND{});
                 }), "DrawFocusRect").size(), 1u);
}

// The flat painter fills the background of any control, then answers false for a non-button.
TEST_F(PaintersTest, FlatPainterOnAStaticFillsAndAnswersFalse) {
  // Starts as true so that the false must come from the painter.
  bool painted = true;
  const auto ops = paint(label_static("x"), 0, [&](const DRAWITEMSTRUCT& d) {
    return PaintFlatButton(d, desc_.colours, desc_.brushes, HWND{});
  }, &painted, ODT_STATIC);
  EXPECT_FALSE(painted);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].op, "FillRect");
  EXPECT_EQ(ops[0].color, kField);
}

// Button texts are cut at 127 characters, label texts at 511.
TEST_F(PaintersTest, LongTextsAreCut) {
  // A length of 600 is above both limits, so the recorded lengths show the cut and not the text's
  // own end.
  const std::string long_text(600, 'x');
  desc_.flags = ODB_TEXT;
  auto texts = only(paint(button(long_text.c_str()), 0, [&](const DRAWITEMSTRUCT& d) { return PaintStyledButton(desc_, d); }), "DrawText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text.size(), 127u);
  texts = only(paint(button(long_text.c_str()), 0, [&](const DRAWITEMSTRUCT& d) { return PaintLabelButton(desc_, d); }), "DrawText");
  size_t drawn = 0;
  // A label may be drawn as several wrapped lines, so their lengths are added up. The text has no
  // spaces, so no character can get lost at a line break.
  for (const DrawOp& t : texts) drawn += t.text.size();
  EXPECT_EQ(drawn, 511u);
  bool painted = false;
  texts = only(paint(label_static(long_text.c_str()), 0, [&](const DRAWITEMSTRUCT& d) { return PaintEllipsisLabel(desc_, d); },
                     &painted, ODT_STATIC), "DrawText");
  EXPECT_TRUE(painted);
  ASSERT_EQ(texts.size(), 1u);
  // Only an upper bound, since DT_WORD_ELLIPSIS lets the text be shortened further to fit the
  // width.
  EXPECT_LE(texts[0].text.size(), 511u);
  EXPECT_EQ(texts[0].flags & DT_WORD_ELLIPSIS, DT_WORD_ELLIPSIS);
}

// A latched row looks pressed while the mouse is up; clearing bit 0 redraws it raised.
TEST_F(PaintersTest, LatchedRowRedrawnRaisedAfterItsBitIsCleared) {
  // The id is filled in once the button exists. The empty last row has id 0, which no button here
  // has.
  std::vector<ControlOwnerDrawEntry> rows = {{ODK_TABBUTTON, 0, 0, 0, 0, 0, 0, ODB_TEXT | ODB_LATCH, 1, 5}, {}};
  HWND h = button("Tab");
  rows[0].id = GetDlgCtrlID(h);
  OwnerDrawButtonDesc desc;
  auto edge = [&] {
    const auto ops = paint(h, 0, [&](const DRAWITEMSTRUCT& d) {
      return DispatchControlOwnerDraw(rows, d, desc, appearance_, HWND{}, plat::this_module(), kField);
    });
    // The same window is painted twice, so the last recorded edge is the one of the newest
    // painting.
    return only(ops, "DrawEdge").back().flags >> 16;
  };
  EXPECT_EQ(edge(), EDGE_SUNKEN);
  // The lambda holds rows by reference, so the next dispatch sees the cleared bit.
  rows[0].state = 0;
  EXPECT_EQ(edge(), EDGE_RAISED);
}

// Kinds 7 to 10 differ between the pane and the control dispatcher; an id without a row draws nothing.
TEST_F(PaintersTest, DispatcherKindsSevenToTenPaneAgainstControl) {
  // The answer alone does not tell which painter ran: kind 7 is painted by both dispatchers, but
  // only the pane's draws an edge. Hence a separate edge column for each.
  struct Case {
    int32_t kind;
    UINT type;
    bool pane_painted, control_painted;
    bool pane_edge, control_edge;
  };
  const Case cases[] = {
      {7, ODT_BUTTON, true, true, true, false},    // bitmap-and-text button / label
      {8, ODT_STATIC, false, true, false, false},  // label (buttons only) / ellipsis label
      {9, ODT_STATIC, true, true, false, true},    // ellipsis label / icon button
      {10, ODT_BUTTON, true, true, true, true},    // colour swatch button / tab button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    for (bool pane : {true, false}) {
      HWND h = c.type == ODT_BUTTON ? button() : label_static("label");
      const int32_t id = GetDlgCtrlID(h);
      std::vector<PaneOwnerDrawEntry> pane_rows = {{c.kind, id, kBitmapId, kBitmapId, kBitmapId, RGB(1, 2, 3), 16, 16, ODB_TEXT, 0}, {}};
      std::vector<ControlOwnerDrawEntry> control_rows = {{c.kind, id, kIconId, kIconId, 0, 16, 16, ODB_TEXT, 0, 5}, {}};
      // Made anew for each painting, so no image or flag of an earlier kind can show up in it.
      OwnerDrawButtonDesc desc;
      bool painted = false;
      const auto ops = paint(h, 0, [&](const DRAWITEMSTRUCT& d) {
        return pane ? DispatchPaneOwnerDraw(pane_rows, d, desc, appearance_, HWND{}, plat::this_module())
                    : DispatchControlOwnerDraw(control_rows, d, desc, appearance_, HWND{}, plat::this_module(), kField);
      }, &painted, c.type);
      EXPECT_EQ(painted, pane ? c.pane_painted : c.control_painted) << (pane ? "pane" : "control");
      EXPECT_EQ(first(ops, "DrawEdge") != nullptr, pane ? c.pane_edge : c.control_edge) << (pane ? "pane" : "control");
      if (pane && c.kind == 10) {
        // The row's RGB(1, 2, 3) is used nowhere else in the fixture, so finding it proves that
        // the swatch took its colour from the row.
        const DrawOp* swatch = first(ops, "ExtTextOutOpaque");
        ASSERT_TRUE(swatch);
        EXPECT_EQ(swatch->color, RGB(1, 2, 3));
      }
    }
  }
  HWND h = button();
  // The control ids start at 501, so a row with id 1 cannot match.
  std::vector<PaneOwnerDrawEntry> rows = {{ODK_STYLEDBUTTON, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {}};
  OwnerDrawButtonDesc desc;
  bool painted = true;
  EXPECT_TRUE(paint(h, 0, [&](const DRAWITEMSTRUCT& d) {
                return DispatchPaneOwnerDraw(rows, d, desc, appearance_, HWND{}, plat::this_module());
              }, &painted).empty());
  EXPECT_FALSE(painted) << "no row for the id";
}

// A resource id of -1 clears the descriptor's image: nothing of the previous button's icon is drawn.
TEST_F(PaintersTest, ImageIdMinusOneDrawsNoImage) {
  // One descriptor serves both buttons on purpose: painting a leaves its icon there, which b would
  // draw if -1 did not clear it. For the same reason a has to be painted first.
  OwnerDrawButtonDesc desc;
  std::vector<PaneOwnerDrawEntry> rows = {{ODK_ICONTEXTBUTTON, 0, kIconId, 0, 0, 0, 16, 16, 0, 0},
                                          {ODK_ICONTEXTBUTTON, 0, -1, 0, 0, 0, 16, 16, 0, 0}, {}};
  HWND a = button(), b = button();
  rows[0].id = GetDlgCtrlID(a);
  rows[1].id = GetDlgCtrlID(b);
  auto draw = [&](HWND h) {
    return paint(h, 0, [&](const DRAWITEMSTRUCT& d) {
      return DispatchPaneOwnerDraw(rows, d, desc, appearance_, HWND{}, plat::this_module());
    });
  };
  EXPECT_TRUE(first(draw(a), "DrawState"));
  EXPECT_FALSE(first(draw(b), "DrawState"));
}

// Repainting bitmap and icon buttons a hundred times leaves the live GDI objects as they were: the
// bitmaps of one painting are freed after it and shared icons are loaded once.
TEST_F(PaintersTest, HundredRepaintsLeakNoGdiObjects) {
  HWND bitmap_button = button(), icon_button = button(), bitmap_text = button();
  std::vector<PaneOwnerDrawEntry> rows = {
      {ODK_BITMAPBUTTON, GetDlgCtrlID(bitmap_button), kBitmapId, 0, 0, 0, 0, 0, 0, 0},
      {ODK_ICONTEXTBUTTON2, GetDlgCtrlID(icon_button), kIconId, kPressedIconId, 0, 0, 16, 16, ODB_TEXT, 0},
      {7, GetDlgCtrlID(bitmap_text), kBitmapId, kBitmapId, kBitmapId, 0, 8, 8, ODB_TEXT, 0}, {}};
  OwnerDrawButtonDesc desc;
  auto repaint = [&](HWND h, UINT state) {
    paint(h, state, [&](const DRAWITEMSTRUCT& d) {
      return DispatchPaneOwnerDraw(rows, d, desc, appearance_, HWND{}, plat::this_module());
    });
  };
  // A first painting in the three item states loads the shared icons before the count is taken;
  // otherwise their one-time loading would look like a leak.
  for (HWND h : {bitmap_button, icon_button, bitmap_text}) {
    repaint(h, 0);
    repaint(h, ODS_SELECTED);
    repaint(h, ODS_DISABLED);
  }
  const auto gdi = live_gdi_objects();
  // The states take turns by i % 3, and 100 rounds over three buttons make 300 paintings, so a
  // single object left behind per painting would raise the count by 300.
  for (int i = 0; i < 100; ++i)
    for (HWND h : {bitmap_button, icon_button, bitmap_text}) repaint(h, i % 3 == 0 ? ODS_SELECTED : i % 3 == 1 ? ODS_DISABLED : 0);
  EXPECT_EQ(live_gdi_objects(), gdi);
}

}  // namespace
