// CUniMenu: lazy fonts and their fallbacks, measuring, and the drawn items.
#include "toolkit_window_test.h"

#include <toolkit/uni_menu.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace plat::testing;
using plat::win::DrawOp;
using toolkit::CUniMenu;

namespace {

constexpr COLORREF kMenu = RGB(223, 208, 174), kInverse = RGB(32, 47, 81);

class UniMenuTest : public toolkit_test::ToolkitWindowTest {
 protected:
  void TearDown() override {
    plat::win::FailFontCreationWhen(nullptr);
    ToolkitWindowTest::TearDown();
  }
  // Draws one item of `menu` on a fresh window; answers what was drawn.
  std::vector<DrawOp> draw(CUniMenu& menu, UINT id, const char* text, UINT action, UINT state) {
    HWND h = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 40, top_, plat::ChildId(++id_),
                             HINSTANCE{}, nullptr);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = id;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hDC = GetDC(h);
    dis.rcItem = RECT{0, 0, 120, 20};
    dis.itemData = reinterpret_cast<ULONG_PTR>(text);
    menu.DrawItem(&dis);
    ReleaseDC(h, dis.hDC);
    return draw_ops(h);
  }
  static std::vector<DrawOp> only(const std::vector<DrawOp>& ops, const std::string& name) {
    std::vector<DrawOp> out;
    for (const DrawOp& op : ops)
      if (op.op == name) out.push_back(op);
    return out;
  }
  static size_t fonts() {
    auto counts = live_gdi_objects();
    return counts.count(OBJ_FONT) ? counts.at(OBJ_FONT) : 0;
  }
  int id_ = 100;
};

// A menu shown twice makes its two fonts once; they go with the menu.
TEST_F(UniMenuTest, FontsAreMadeOnceAcrossTwoShows) {
  const size_t before = fonts();
  {
    CUniMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    const char* open = "Open";
    menu.AppendMenu(MF_OWNERDRAW, 1, open);
    ScriptedResponders responders;
    responders.dismiss_menu();
    responders.dismiss_menu();
    menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr);
    TrackPopupMenu(menu.m_hMenu, TPM_RETURNCMD, 0, 0, 0, top_, nullptr);
    EXPECT_EQ(fonts(), before + 2);
    TrackPopupMenu(menu.m_hMenu, TPM_RETURNCMD, 0, 0, 0, top_, nullptr);
    EXPECT_EQ(fonts(), before + 2);
    EXPECT_FALSE(menu_ops(menu.m_hMenu, "DrawText").empty()) << "drawn through the owner's default handling";
    EXPECT_STREQ(menu.GetRuntimeClass()->m_lpszClassName, "CUniMenu");
    EXPECT_EQ(menu.GetRuntimeClass()->m_pBaseClass, nullptr);
  }
  EXPECT_EQ(fonts(), before);
}

// The fallback chain: the normal font without its face; the bold font at 700, else 900 with the face,
// else 900 without; no normal font at all: measured with the DC's font and nothing drawn.
TEST_F(UniMenuTest, FontFallbackChain) {
  struct Case {
    const char* name;
    std::function<bool(const LOGFONTA&)> fails;
    bool normal_made;
    const char* normal_face;
    LONG bold_weight;
    const char* bold_face;
  };
  auto face = [](const LOGFONTA& lf) { return lf.lfFaceName[0] != '\0'; };
  const Case cases[] = {
      {"nothing fails", nullptr, true, "Arial", 700, "Arial"},
      {"normal with face", [&](const LOGFONTA& lf) { return lf.lfWeight == 400 && face(lf); }, true, "", 700, "Arial"},
      {"bold 700", [](const LOGFONTA& lf) { return lf.lfWeight == 700; }, true, "Arial", 900, "Arial"},
      {"bold 700 and 900 with face", [&](const LOGFONTA& lf) { return lf.lfWeight == 700 || (lf.lfWeight == 900 && face(lf)); },
       true, "Arial", 900, ""},
      {"no normal font at all", [](const LOGFONTA& lf) { return lf.lfWeight == 400; }, false, "", 700, "Arial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::win::FailFontCreationWhen(c.fails);
    CUniMenu menu;
    EXPECT_EQ(menu.CreateFonts(), c.normal_made);
    plat::win::FailFontCreationWhen(nullptr);
    EXPECT_EQ(static_cast<bool>(menu.normal_font()), c.normal_made);
    if (c.normal_made) {
      EXPECT_STREQ(menu.normal_logfont().lfFaceName, c.normal_face);
      EXPECT_EQ(menu.normal_logfont().lfHeight, -11);
      EXPECT_EQ(menu.normal_logfont().lfPitchAndFamily, 0x31);
    }
    EXPECT_EQ(menu.bold_logfont().lfWeight, c.bold_weight);
    EXPECT_STREQ(menu.bold_logfont().lfFaceName, c.bold_face);
  }
  // Everything fails: measured in the DC's font (5 pixels a character, 13 high), nothing drawn.
  plat::win::FailFontCreationWhen([](const LOGFONTA&) { return true; });
  CUniMenu menu;
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, 1, 0, 0, reinterpret_cast<ULONG_PTR>("Open")};
  menu.MeasureItem(&mis);
  EXPECT_EQ(mis.itemWidth, 4u * 5 + 15);
  EXPECT_EQ(mis.itemHeight, 13u + 4);
  EXPECT_TRUE(draw(menu, 1, "Open", ODA_DRAWENTIRE, 0).empty());
}

// Measuring: the text in the bold font + 15 wide, + 4 high; an empty text and a null item data are 15 wide.
TEST_F(UniMenuTest, MeasureItem) {
  CUniMenu menu;
  struct Case {
    const char* text;
    UINT width;
  };
  const Case cases[] = {{"Open", 4 * 6 + 15}, {"", 15}, {nullptr, 15}};
  for (const Case& c : cases) {
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, 1, 0, 0, reinterpret_cast<ULONG_PTR>(c.text)};
    menu.MeasureItem(&mis);
    EXPECT_EQ(mis.itemWidth, c.width) << (c.text ? c.text : "null");
    EXPECT_EQ(mis.itemHeight, 13u + 4);
  }
}

// The drawn items: background, text (embossed when grayed), the selection frame in the inverse colour,
// a deselection erasing it, id 999 never framed, an empty text drawing only its background.
TEST_F(UniMenuTest, DrawnItemsTable) {
  struct Case {
    const char* name;
    UINT id;
    const char* text;
    UINT action, state;
    size_t fills;
    std::vector<COLORREF> text_colours;
    std::vector<COLORREF> frames;
  };
  const COLORREF white = RGB(255, 255, 255), grey = RGB(128, 128, 128);
  const Case cases[] = {
      {"plain", 1, "Open", ODA_DRAWENTIRE, 0, 1, {0}, {}},
      {"selected", 1, "Open", ODA_DRAWENTIRE, ODS_SELECTED, 1, {0}, {kInverse}},
      {"grayed", 1, "Open", ODA_DRAWENTIRE, ODS_GRAYED, 1, {white, grey}, {}},
      {"grayed and selected", 1, "Open", ODA_DRAWENTIRE, ODS_GRAYED | ODS_SELECTED, 1, {white, grey}, {kInverse}},
      {"deselected", 1, "Open", ODA_SELECT, 0, 0, {0}, {kMenu}},
      {"id 999 selected", 999, "Detail", ODA_DRAWENTIRE | ODA_SELECT, ODS_SELECTED, 1, {0}, {}},
      {"empty text", 2, "", ODA_DRAWENTIRE, 0, 1, {}, {}},
      {"null item data", 2, nullptr, ODA_DRAWENTIRE, ODS_SELECTED, 1, {}, {kInverse}},
  };
  CUniMenu menu;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ops = draw(menu, c.id, c.text, c.action, c.state);
    const auto fills = only(ops, "FillRect");
    ASSERT_EQ(fills.size(), c.fills);
    if (!fills.empty()) EXPECT_EQ(fills[0].color, kMenu);
    std::vector<COLORREF> colours, frames;
    for (const DrawOp& t : only(ops, "DrawText")) colours.push_back(t.text_color);
    for (const DrawOp& f : only(ops, "FrameRect")) frames.push_back(f.color);
    EXPECT_EQ(colours, c.text_colours);
    EXPECT_EQ(frames, c.frames);
    const auto texts = only(ops, "DrawText");
    if (texts.size() == 2) {
      EXPECT_EQ(texts[0].rect.left - texts[1].rect.left, 1) << "highlight at (2, 2), shadow at (1, 1)";
    } else if (texts.size() == 1) {
      EXPECT_EQ(texts[0].rect.left, 8 + 1) << "8 in, moved by (1, 1)";
    }
  }
}

// The separator: the menu colour and two lines at the middle, light above dark.
TEST_F(UniMenuTest, SeparatorIsTwoLines) {
  CUniMenu menu;
  const auto ops = draw(menu, CUniMenu::kSeparatorId, nullptr, ODA_DRAWENTIRE, 0);
  const auto lines = only(ops, "LineTo");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pen_color, RGB(255, 255, 255));
  EXPECT_EQ(lines[0].points[0].y, 10);
  EXPECT_EQ(lines[0].points[0].x, 8);
  EXPECT_EQ(lines[1].pen_color, RGB(128, 128, 128));
  EXPECT_EQ(lines[1].points[0].y, 11);
  EXPECT_EQ(lines[1].points[0].x, 9);
  EXPECT_TRUE(only(ops, "FrameRect").empty()) << "never framed";
  EXPECT_TRUE(only(ops, "DrawText").empty());
}

}  // namespace
