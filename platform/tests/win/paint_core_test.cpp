// The painting core: device-context handles and their state, the GDI handle table, invalidation and the
// paint cycle.
#include <plat/testing/win.h>
#include <plat/win/gdi_table.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using plat::testing::MessageSpy;
using plat::testing::pump;

namespace {

class PaintCoreTest : public plat::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "PaintCorePlain";
    RegisterClassExA(&wc);  // a second registration fails harmlessly
    top_ = CreateWindowExA(0, "PaintCorePlain", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, HWND{}, HMENU{},
                           HINSTANCE{}, nullptr);
    pump();  // the first paint
  }
  HWND top_{};
};

TEST_F(PaintCoreTest, DcStateSaveRestoreAndSelectedObjects) {
  HDC dc = GetDC(top_);
  ASSERT_TRUE(dc);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkColor(dc, RGB(4, 5, 6)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetROP2(dc, 7), R2_COPYPEN);
  const int level = SaveDC(dc);
  EXPECT_EQ(level, 1);
  SetTextColor(dc, RGB(9, 9, 9));
  SetBkMode(dc, OPAQUE);
  const HGDIOBJ gray = GetStockObject(GRAY_BRUSH);
  const HGDIOBJ white = SelectObject(dc, gray);
  EXPECT_EQ(white, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), gray);
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(GetROP2(dc), 7);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), white);
  EXPECT_FALSE(RestoreDC(dc, -1));  // nothing saved any more
  // A DC is never mistaken for a GDI object, nor a GDI object for a DC.
  EXPECT_EQ(GetObjectType(HGDIOBJ::from_u32(dc.to_u32())), OBJ_DC);
  EXPECT_EQ(GetObjectType(gray), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), OBJ_FONT);
  EXPECT_FALSE(SelectObject(dc, HGDIOBJ::from_u32(dc.to_u32())));
  EXPECT_EQ(GetTextColor(HDC::from_u32(gray.to_u32())), 0xFFFFFFFFu);
  EXPECT_EQ(ReleaseDC(top_, dc), 1);
  EXPECT_EQ(ReleaseDC(top_, dc), 0);  // a released DC is gone
  EXPECT_EQ(GetObjectType(HGDIOBJ::from_u32(dc.to_u32())), 0u);
  EXPECT_TRUE(GetDC(HWND{}));  // the screen
}

TEST_F(PaintCoreTest, StockObjectsStayAndOthersAreDeletedOnce) {
  const HGDIOBJ stock = GetStockObject(WHITE_BRUSH);
  EXPECT_TRUE(DeleteObject(stock));
  EXPECT_EQ(GetObjectType(stock), OBJ_BRUSH);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
  auto obj = std::make_shared<plat::win::GdiObject>();
  obj->type = OBJ_PEN;
  const HGDIOBJ pen = plat::win::AddGdiObject(obj);
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(pen));
  // The slot's next object never answers to the deleted handle.
  const HGDIOBJ next = plat::win::AddGdiObject(std::make_shared<plat::win::GdiObject>(*obj));
  EXPECT_NE(next, pen);
  EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST_F(PaintCoreTest, InvalidationUpdateRectAndThePaintCycle) {
  RECT r;
  EXPECT_FALSE(GetUpdateRect(top_, &r, FALSE));
  MessageSpy spy(top_);
  const RECT a{10, 10, 20, 20}, b{50, 5, 60, 30};
  InvalidateRect(top_, &a, FALSE);
  InvalidateRect(top_, &b, FALSE);
  EXPECT_TRUE(GetUpdateRect(top_, &r, FALSE));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 30);
  // Validating a part inside the update rectangle leaves it invalid; the whole validates.
  ValidateRect(top_, &a);
  EXPECT_TRUE(GetUpdateRect(top_, nullptr, FALSE));
  ValidateRect(top_, nullptr);
  EXPECT_FALSE(GetUpdateRect(top_, nullptr, FALSE));
  pump();
  EXPECT_TRUE(spy.messages({WM_PAINT, WM_ERASEBKGND}).empty());

  // Without erase: WM_PAINT alone; with erase: WM_ERASEBKGND inside the paint. Painting validates.
  struct Case {
    const char* name;
    BOOL erase;
    std::vector<UINT> expect;
  };
  for (const Case& c : {Case{"no erase", FALSE, {WM_PAINT}}, Case{"erase", TRUE, {WM_PAINT, WM_ERASEBKGND}}}) {
    spy.clear();
    InvalidateRect(top_, nullptr, c.erase);
    pump();
    EXPECT_EQ(spy.messages({WM_PAINT, WM_ERASEBKGND}), c.expect) << c.name;
    EXPECT_FALSE(GetUpdateRect(top_, nullptr, FALSE)) << c.name;
  }

  // UpdateWindow sends WM_PAINT at once only while invalid.
  spy.clear();
  UpdateWindow(top_);
  EXPECT_TRUE(spy.messages({WM_PAINT}).empty());
  InvalidateRect(top_, nullptr, FALSE);
  UpdateWindow(top_);
  EXPECT_EQ(spy.messages({WM_PAINT}), (std::vector<UINT>{WM_PAINT}));
  EXPECT_FALSE(spy.entries().back().posted);
}

TEST_F(PaintCoreTest, RedrawWindowFlags) {
  HWND child = CreateWindowExA(0, "PaintCorePlain", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, top_, plat::ChildId(1),
                               HINSTANCE{}, nullptr);
  pump();
  MessageSpy top_spy(top_);
  MessageSpy child_spy(child);
  struct Case {
    const char* name;
    UINT flags;
    std::vector<UINT> top, child;
  };
  const std::vector<Case> cases = {
      {"invalidate, painted by the pump", RDW_INVALIDATE, {WM_PAINT}, {}},
      {"erase", RDW_INVALIDATE | RDW_ERASE, {WM_PAINT, WM_ERASEBKGND}, {}},
      {"all children", RDW_INVALIDATE | RDW_ALLCHILDREN, {WM_PAINT}, {WM_PAINT}},
      {"update now", RDW_INVALIDATE | RDW_UPDATENOW, {WM_PAINT}, {}},
  };
  for (const auto& c : cases) {
    top_spy.clear();
    child_spy.clear();
    RedrawWindow(top_, nullptr, HRGN{}, c.flags);
    if (c.flags & RDW_UPDATENOW) {
      // Painted before the call returned: the pump finds nothing more.
      EXPECT_EQ(top_spy.messages({WM_PAINT, WM_ERASEBKGND}), c.top) << c.name;
      EXPECT_FALSE(GetUpdateRect(top_, nullptr, FALSE)) << c.name;
    }
    pump();
    EXPECT_EQ(top_spy.messages({WM_PAINT, WM_ERASEBKGND}), c.top) << c.name;
    EXPECT_EQ(child_spy.messages({WM_PAINT, WM_ERASEBKGND}), c.child) << c.name;
  }
  // A window hidden, or with redrawing off, is not painted.
  top_spy.clear();
  SendMessageA(top_, WM_SETREDRAW, FALSE, 0);
  RedrawWindow(top_, nullptr, HRGN{}, RDW_INVALIDATE);
  pump();
  EXPECT_TRUE(top_spy.messages({WM_PAINT}).empty());
  SendMessageA(top_, WM_SETREDRAW, TRUE, 0);
  ShowWindow(top_, SW_HIDE);
  RedrawWindow(top_, nullptr, HRGN{}, RDW_INVALIDATE);
  pump();
  EXPECT_TRUE(top_spy.messages({WM_PAINT}).empty());
}

}  // namespace
