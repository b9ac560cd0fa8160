// The shaped push button: stored values, the face choice, edge bands by pixels on a rectangle and on an
// L shape, the mouse, colour records and the shape kept across windows.
#include <pellastor/controls/colour_set.h>
#include <pellastor/controls/shaped_button.h>

#include "draw_item.h"
#include "fake_owner.h"

#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>

#include <gtest/gtest.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// The tests paint a small button in a host dialog and read the result from its face bitmaps, the
// recorded drawing calls and the messages the host receives. The button covers (10, 10) to (50,
// 30) in the host, so the mouse point (20, 15) is (10, 5) inside it, and (200, 200) is well
// outside. On the L shape the arms meet at column 20 and row 10.
constexpr int kW = 40, kH = 20;

class ShapedButtonTest : public WindowTest {
 protected:
  // The initial style renders at each paint and has no hot face; these tests keep the faces and track.
  void Make(uint32_t style_add = 0, int32_t edge = 0) {
    // The first argument names the styles to clear and the second those to set. Clearing comes
    // first in effect, so a test that needs a cleared style back must pass it in style_add or set
    // it after Make.
    button.ModifyButtonStyle(SBS_RENDERONPAINT | SBS_NOHOT, style_add);
    // TRUE turns colour records on; without it a WMX_SETCOLORS record is ignored.
    button.SetDrawMode(edge, TRUE);
    ASSERT_TRUE(button.Create("Go To", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_OWNERDRAW, RECT{10, 10, 10 + kW, 10 + kH}, &host, 18017));
    // Painted at once so that the face bitmaps are there when a test reads them.
    Paint();
  }
  void Paint() {
    button.Invalidate(FALSE);
    // UpdateWindow delivers the paint synchronously; pump then handles whatever is still queued.
    button.UpdateWindow();
    pump();
  }
  // An L: the full width on the upper half, the left half below.
  void SetLShape() {
    CRgn a, b, l;
    a.CreateRectRgn(0, 0, kW, kH / 2);
    b.CreateRectRgn(0, 0, kW / 2, kH);
    // CombineRgn needs an existing region as its target, so an empty one is made first.
    l.CreateRectRgn(0, 0, 0, 0);
    l.CombineRgn(&a, &b, RGN_OR);
    button.SetShape(l);
  }
  COLORREF Pixel(CShapedButton::Face face, int x, int y) {
    const auto p = bitmap_pixels(button.FaceBitmap(face));
    // Pixels are stored row by row. The bitmap's own width is used as the stride, so the index
    // stays right for a face that is not kW wide, and at() throws for a point beyond the bitmap.
    return p.pixels.at(static_cast<size_t>(y * p.width + x));
  }
  HostDialog host;
  CShapedButton button;
};

TEST_F(ShapedButtonTest, StoredValuesWithoutAWindow) {
  button.SetButtonText("Show Turns");
  // Without a window the button only stores the values. The second call replaces the size and the
  // third the position, so 7 + 60 gives the right edge 67 and 8 + 30 the bottom 38.
  button.MoveButton(nullptr, 5, 6, 50, 20, 0);
  button.MoveButton(nullptr, 0, 0, 60, 30, SWP_NOMOVE);
  button.MoveButton(nullptr, 7, 8, 0, 0, SWP_NOSIZE);
  RECT r{};
  button.GetButtonRect(&r);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 8);
  EXPECT_EQ(r.right, 67);
  EXPECT_EQ(r.bottom, 38);
  CString text;
  button.GetButtonText(text);
  EXPECT_EQ(std::string(text), "Show Turns");
  button.EnableButton(TRUE);
  // Enabling does not count before there is a window to enable.
  EXPECT_FALSE(button.IsButtonEnabled());
}

TEST_F(ShapedButtonTest, FaceChoice) {
  // The steps below build up the order of precedence: hot gives way to pressed, and pressed to
  // disabled. SBS_CHECK is set so that SetCheck has a check state to work on.
  Make(SBS_CHECK);
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFaceNormal);
  mouse_move(POINT{20, 15});
  pump();
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFaceHot);
  // The mouse is still over the button, so only the style takes the hot face away.
  button.ModifyButtonStyle(0, SBS_NOHOT);
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFaceNormal);
  button.SetCheck(1);
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFacePressed);
  button.SetCheck(0);
  button.SetButtonState(TRUE);
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFacePressed);
  // The pressed state from above is still set, which shows that disabled wins over it.
  button.EnableButton(FALSE);
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFaceDisabled);
}

TEST_F(ShapedButtonTest, EdgeBandsOnARectangleAndOnAnLShape) {
  const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW),
                 li = GetSysColor(COLOR_3DLIGHT), dk = GetSysColor(COLOR_3DDKSHADOW);
  DlgColorSet record;
  record.SetColour(kNormal, 0x102030);
  record.SetColour(kSelected, 0x405060);
  // left0 and right0 are the outermost pixels of the row, left1 and right1 their inner neighbours.
  struct Case {
    int32_t edge;
    uint32_t style;
    CShapedButton::Face face;
    COLORREF left0, left1, right0, right1;
  };
  const COLORREF n = 0x102030, p = 0x405060;
  // With edge 2 both pixels on a side belong to the band; with edge 1 the inner one already shows
  // the fill, n or p. Pressing swaps the light and dark sides. SBS_NOPRESSEDEDGE removes the band
  // from the pressed face only, as the last row shows with the normal face.
  const Case cases[] = {
      {2, 0, CShapedButton::kFaceNormal, li, hi, dk, sh},
      {2, 0, CShapedButton::kFacePressed, sh, dk, hi, li},
      {1, 0, CShapedButton::kFaceNormal, hi, n, dk, n},
      {1, 0, CShapedButton::kFacePressed, dk, p, hi, p},
      {1, SBS_NOPRESSEDEDGE, CShapedButton::kFacePressed, p, p, p, p},
      {2, SBS_NOPRESSEDEDGE, CShapedButton::kFacePressed, p, p, p, p},
      {2, SBS_NOPRESSEDEDGE, CShapedButton::kFaceNormal, li, hi, dk, sh},
  };
  // Sampled across one row: the rectangle's right edge, and on the L the right edge of its lower arm.
  for (bool l_shape : {false, true}) {
    // On the L this is row 15, with the right edge at column 19; on the rectangle it is row 10,
    // with the right edge at column 39.
    const int y = l_shape ? kH - 5 : kH / 2, right = l_shape ? kW / 2 - 1 : kW - 1;
    for (const Case& c : cases) {
      // One button object serves the whole table, so the old window must go before Make can create
      // the next. Shape and style are set while no window exists.
      button.DestroyWindow();
      if (l_shape) SetLShape();
      else button.SetShape(HRGN{});
      // Clears the flag the previous case may have left, then sets it again if this case asks for
      // it.
      button.ModifyButtonStyle(SBS_NOPRESSEDEDGE, c.style);
      Make(0, c.edge);
      button.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record));
      // Make has already painted with the earlier colours, so the faces need another paint after
      // the record arrives.
      Paint();
      SCOPED_TRACE(::testing::Message() << "L " << l_shape << " edge " << c.edge << " face " << c.face << " style " << c.style);
      EXPECT_EQ(Pixel(c.face, 0, y), c.left0);
      EXPECT_EQ(Pixel(c.face, 1, y), c.left1);
      EXPECT_EQ(Pixel(c.face, right, y), c.right0);
      EXPECT_EQ(Pixel(c.face, right - 1, y), c.right1);
      if (l_shape) {
        EXPECT_EQ(Pixel(c.face, right + 1, y), RGB(0, 0, 0));  // outside the shape
      }
    }
  }
}

TEST_F(ShapedButtonTest, EdgeFollowsAnLShape) {
  SetLShape();
  // With a band one pixel wide the dark line must lie exactly on row 9 under the upper arm and on
  // column 19 beside the lower one.
  Make(0, 1);
  const COLORREF dk = GetSysColor(COLOR_3DDKSHADOW);
  // The inner bottom edge of the upper arm, right of the lower arm, is a bottom edge.
  EXPECT_EQ(Pixel(CShapedButton::kFaceNormal, kW - 5, kH / 2 - 1), dk);
  // Outside the shape the face stays black.
  EXPECT_EQ(Pixel(CShapedButton::kFaceNormal, kW - 5, kH - 2), RGB(0, 0, 0));
  // The inner right edge of the lower arm.
  EXPECT_EQ(Pixel(CShapedButton::kFaceNormal, kW / 2 - 1, kH - 5), dk);
}

TEST_F(ShapedButtonTest, ReleaseOutsideTheShapeDoesNotClick) {
  Make(SBS_CHECK);
  MessageSpy spy(host);
  mouse_down(POINT{20, 15});
  mouse_move(POINT{200, 200});
  mouse_up(POINT{200, 200});
  pump();
  EXPECT_TRUE(spy.commands(18017).empty());
  EXPECT_EQ(button.GetCheck(), 0);
  // Moves the test clock past the double-click time, so the next press counts as a fresh single
  // click.
  clock_.advance(1000);
  click(button);
  pump();
  EXPECT_EQ(spy.commands(18017), (std::vector<UINT>{BN_CLICKED}));
  EXPECT_EQ(button.GetCheck(), 1);
}

TEST_F(ShapedButtonTest, HotOnEnteringCaptureReleasedOnLeaving) {
  Make();
  mouse_move(POINT{20, 15});
  pump();
  // Capture is how the button learns that the mouse has left: a move at (200, 200) would otherwise
  // go to another window and the hot face would stay.
  EXPECT_EQ(GetCapture(), button.GetSafeHwnd());
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFaceHot);
  mouse_move(POINT{200, 200});
  pump();
  EXPECT_NE(GetCapture(), button.GetSafeHwnd());
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFaceNormal);
  // Flat colours track nothing.
  button.SetFlatColors(TRUE);
  mouse_move(POINT{20, 15});
  pump();
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFaceNormal);
}

TEST_F(ShapedButtonTest, LeavingWithTheButtonDownPopsUnlessNoStateOnLeave) {
  // The first round pops the button when the mouse leaves; the second keeps it pressed until the
  // release. The release is outside in both, and both end on the normal face.
  for (uint32_t style : {0u, SBS_NOSTATEONLEAVE}) {
    button.DestroyWindow();
    // Clears the style before setting this round's value, since the button object is shared by
    // both rounds.
    button.ModifyButtonStyle(SBS_NOSTATEONLEAVE, style);
    Make();
    mouse_move(POINT{20, 15});
    mouse_down(POINT{20, 15});
    pump();
    EXPECT_EQ(button.ChooseFace(), CShapedButton::kFacePressed) << style;
    mouse_move(POINT{200, 200});
    pump();
    EXPECT_EQ(button.ChooseFace(), style ? CShapedButton::kFacePressed : CShapedButton::kFaceNormal) << style;
    mouse_up(POINT{200, 200});
    pump();
    EXPECT_EQ(button.ChooseFace(), CShapedButton::kFaceNormal) << style;
  }
}

TEST_F(ShapedButtonTest, FacesRenderedAgainAfterASizeChange) {
  Make();
  EXPECT_EQ(bitmap_pixels(button.FaceBitmap(CShapedButton::kFaceNormal)).width, kW);
  button.MoveWindow(10, 10, kW + 20, kH);
  // The bitmap is read only after a paint, which gives the button its chance to render at the new
  // width of 60.
  Paint();
  EXPECT_EQ(bitmap_pixels(button.FaceBitmap(CShapedButton::kFaceNormal)).width, kW + 20);
}

TEST_F(ShapedButtonTest, FlatColoursIgnoreDistinctRecordColours) {
  Make(SBS_FLATCOLORS);
  DlgColorSet record;
  record.SetColour(kNormal, 0x111111);
  record.SetColour(kSelected, 0x222222);
  record.SetColour(kHot, 0x333333);
  button.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record));
  // The loop covers the four faces; with flat colours they share the kNormal colour, and the
  // entries for selected and hot are passed over.
  for (int f = 0; f < 4; ++f) EXPECT_EQ(button.FaceColour(static_cast<CShapedButton::Face>(f)), 0x111111u) << f;
  // Without SBS_COLORRECORD the record is ignored.
  button.SetDrawMode(0, FALSE);
  record.SetColour(kNormal, 0x444444);
  button.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record));
  EXPECT_EQ(button.FaceColour(CShapedButton::kFaceNormal), 0x111111u);
}

TEST_F(ShapedButtonTest, ShapeKeptForASecondWindowAndNothingLeftAfter) {
  // Counted before the inner block, whose end destroys the button and its regions, so a handle
  // still alive afterwards shows up as a difference.
  const auto before = live_gdi_objects();
  {
    CShapedButton shaped;
    CRgn small;
    small.CreateRectRgn(0, 0, 10, 10);
    shaped.SetShape(small);
    // SetShape is called once, but the window is created twice: the second round shows that the
    // shape outlives the first window.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(shaped.Create("x", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 30, 30}, &host, 18018));
      CRgn now;
      now.CreateRectRgn(0, 0, 0, 0);
      // GetWindowRgn copies into a region that must already exist, and returns RGN_ERROR for a
      // window without one. The window is 30 wide, so a right edge of 10 can only come from the
      // shape.
      ASSERT_NE(GetWindowRgn(shaped, now), RGN_ERROR) << round;
      RECT box{};
      now.GetRgnBox(&box);
      EXPECT_EQ(box.right, 10) << round;
      // Paints before the window goes, so that objects made for drawing are part of the final
      // count as well.
      shaped.UpdateWindow();
      pump();
      shaped.DestroyWindow();
    }
  }
  EXPECT_EQ(live_gdi_objects(), before);
}

TEST_F(ShapedButtonTest, FaceTextsPressedMovedAndBoldDisabledInTwoColours) {
  Make(SBS_BOLDPRESSED);
  auto texts = [&](CShapedButton::Face f) {
    std::vector<plat::win::DrawOp> out;
    // Reads the drawing calls recorded for the face bitmap and keeps those that draw the caption,
    // in drawing order.
    for (const auto& op : plat::win::BitmapDrawOps(button.FaceBitmap(f)))
      if (op.op == "DrawText" && op.text == "Go To") out.push_back(op);
    return out;
  };
  const auto normal = texts(CShapedButton::kFaceNormal);
  const auto pressed = texts(CShapedButton::kFacePressed);
  const auto disabled = texts(CShapedButton::kFaceDisabled);
  ASSERT_EQ(normal.size(), 1u);
  ASSERT_EQ(pressed.size(), 1u);
  // Disabled text is drawn twice: first in the highlight colour one pixel to the right, then in
  // the shadow colour over it, which looks engraved.
  ASSERT_EQ(disabled.size(), 2u);
  // Only the top is compared here; the left edge follows below, once both texts have the same
  // weight.
  EXPECT_EQ(pressed[0].rect.top - normal[0].rect.top, 1);
  EXPECT_EQ(pressed[0].font.lfWeight, FW_BOLD);
  EXPECT_NE(normal[0].font.lfWeight, FW_BOLD);
  EXPECT_EQ(normal[0].color, GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(disabled[0].color, GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(disabled[1].color, GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(disabled[0].rect.left - disabled[1].rect.left, 1);
  // Without bold the pressed text is the normal one moved by (1, 1).
  button.ModifyButtonStyle(SBS_BOLDPRESSED, 0);
  // The faces are kept between paints, so after a style change they are asked for again before the
  // pressed text is read.
  button.RedrawFaces();
  Paint();
  const auto plain = texts(CShapedButton::kFacePressed);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].rect.left - normal[0].rect.left, 1);
  EXPECT_EQ(plain[0].rect.top - normal[0].rect.top, 1);
}

TEST_F(ShapedButtonTest, ArrowColumnsInvertedAtTheRightEnd) {
  Make(SBS_ARROW);
  std::vector<RECT> columns;
  for (const auto& op : draw_ops(button, "InvertRect")) columns.push_back(op.rect);
  ASSERT_EQ(columns.size(), 4u);
  // The arrow is four columns one pixel wide, at x = 30 to 33. Each is two pixels shorter than the
  // one before, so together they form a triangle pointing right.
  const int heights[] = {7, 5, 3, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(columns[static_cast<size_t>(i)].left, kW - 10 + i);
    EXPECT_EQ(columns[static_cast<size_t>(i)].right - columns[static_cast<size_t>(i)].left, 1);
    EXPECT_EQ(columns[static_cast<size_t>(i)].bottom - columns[static_cast<size_t>(i)].top, heights[i]);
  }
}

}  // namespace

namespace {

TEST_F(ShapedButtonTest, SpaceReleaseSetsTheCheckAndClicks) {
  Make(SBS_CHECK);
  MessageSpy spy(host);
  // Key input goes to the focused window, so the button needs the focus first.
  focus(button);
  key(VK_SPACE);
  pump();
  EXPECT_EQ(button.GetCheck(), 1);
  EXPECT_EQ(spy.commands(18017), (std::vector<UINT>{BN_CLICKED}));
  key(VK_SPACE);
  pump();
  EXPECT_EQ(button.GetCheck(), 0);
  // The spy is not cleared in between, so the list holds the clicks of both key strokes.
  EXPECT_EQ(spy.commands(18017), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
}

TEST_F(ShapedButtonTest, DoubleClickCountsAsASecondPress) {
  Make(SBS_CHECK);
  MessageSpy spy(host);
  // Windows sends the second press of a double click as WM_LBUTTONDBLCLK instead of
  // WM_LBUTTONDOWN. A button that did not treat it as a press would give one click and stay
  // checked.
  double_click(button);
  pump();
  // Two presses, two releases inside: two clicks and the check back where it started.
  EXPECT_EQ(spy.commands(18017), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
  EXPECT_EQ(button.GetCheck(), 0);
}

TEST_F(ShapedButtonTest, ToolTipRegisteredWithTheParentOnceTheWindowExists) {
  MessageSpy spy(host);
  button.SetToolTip(18100);  // no window yet: only stored
  Make();
  auto added = [&] {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const auto& e : spy.entries())
      if (e.msg.message == WMX_ADDTOOLTIP) out.emplace_back(e.msg.wParam, e.msg.lParam);
    return out;
  };
  // Creating the window does not announce the stored 18100; a SetToolTip call made while the
  // window exists does.
  EXPECT_TRUE(added().empty());
  button.SetToolTip(18101);
  const auto after = added();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].first, WPARAM{18101});
  // The cast to CWnd* comes before the pointer becomes a number, because the address of a base can
  // differ from that of the whole object.
  EXPECT_EQ(after[0].second, reinterpret_cast<LPARAM>(static_cast<CWnd*>(&button)));
  // Mouse moves over the button reach the parent's tooltip.
  spy.clear();
  mouse_move(POINT{20, 15});
  pump();
  EXPECT_FALSE(spy.messages({WMX_RELAYTOOLTIP}).empty());
}

TEST_F(ShapedButtonTest, FaceCopiedOnlyInsideTheShape) {
  SetLShape();
  Make(0, 1);
  const auto blits = draw_ops(button, "BitBlt");
  ASSERT_EQ(blits.size(), 1u);
  const auto& copy = blits[0];
  auto reached = [&](int x, int y) {
    // The recorded pixels start at the corner of the copied rectangle, so the point is shifted by
    // that corner before the row-by-row index is formed. CLR_INVALID marks a pixel the copy did
    // not reach.
    return copy.pixels.at(static_cast<size_t>((y - copy.rect.top) * (copy.rect.right - copy.rect.left) + x - copy.rect.left));
  };
  // Inside both arms the face arrives; the corner outside the L (black in the face) does not.
  EXPECT_EQ(reached(5, 5), button.FaceColour(CShapedButton::kFaceNormal));
  EXPECT_EQ(reached(5, kH - 5), button.FaceColour(CShapedButton::kFaceNormal));
  EXPECT_EQ(reached(kW - 5, kH - 5), CLR_INVALID);
  // The black outside the shape belongs to the face bitmap and must not show up on the screen.
  EXPECT_NE(color_at(button, POINT{kW - 5, kH - 5}), std::optional<COLORREF>(RGB(0, 0, 0)));

  // Drawn into a DC without a window region of its own, the button still keeps to its shape.
  const auto drawn = DrawItemInto(button, ODT_BUTTON, kW, kH, RGB(255, 255, 255));
  ASSERT_EQ(drawn.size(), static_cast<size_t>(kW * kH));
  auto at = [&](int x, int y) { return drawn.at(static_cast<size_t>(y * kW + x)); };
  EXPECT_EQ(at(5, 5), button.FaceColour(CShapedButton::kFaceNormal));
  EXPECT_EQ(at(kW - 5, kH - 5), RGB(255, 255, 255));
  EXPECT_EQ(at(kW - 1, kH - 1), RGB(255, 255, 255));
}

}  // namespace

namespace {

TEST_F(ShapedButtonTest, FocusRectangleFourPixelsInsideOnlyWhenFocused) {
  Make(SBS_FOCUSRECT);
  // The style alone draws nothing; the rectangle also needs the focus.
  EXPECT_TRUE(draw_ops(button, "DrawFocusRect").empty());
  focus(button);
  Paint();
  const auto focusRects = draw_ops(button, "DrawFocusRect");
  ASSERT_EQ(focusRects.size(), 1u);
  EXPECT_EQ(focusRects[0].rect.left, 4);
  EXPECT_EQ(focusRects[0].rect.top, 4);
  // On the 40 by 20 button the rectangle runs from (4, 4) to (36, 16).
  EXPECT_EQ(focusRects[0].rect.right, kW - 4);
  EXPECT_EQ(focusRects[0].rect.bottom, kH - 4);
}

}  // namespace

namespace {

// Coming back into the shape with the button still down pushes the button again, as a standard button
// does, and a release there clicks.
TEST_F(ShapedButtonTest, ComingBackWithTheButtonDownPushesAgainAndClicks) {
  Make();
  MessageSpy spy(host);
  mouse_move(POINT{20, 15});
  mouse_down(POINT{20, 15});
  mouse_move(POINT{200, 200});
  pump();
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFaceNormal);
  mouse_move(POINT{21, 15});
  pump();
  EXPECT_EQ(button.ChooseFace(), CShapedButton::kFacePressed);
  mouse_up(POINT{21, 15});
  pump();
  // Going out and back adds no click of its own: one release inside gives one notification.
  EXPECT_EQ(spy.commands(18017), (std::vector<UINT>{BN_CLICKED}));
}

}  // namespace
