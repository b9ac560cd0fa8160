// The GPS display widgets, each attached to a static of a small test window and read back from the
// display list after a repaint.
#include "fake_component.h"

#include <gps/component/widgets/compass.h>
#include <gps/component/widgets/digit_display.h>
#include <gps/component/widgets/position_readout.h>
#include <gps/component/widgets/satellite_plot.h>
#include <gps/component/widgets/widget_resources.h>

#include <plat/sys/module.h>
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace gps::component;
using namespace gps::component::testing;
using namespace plat::testing;

namespace {

// POINT is a plain Win32 struct without operator==, so EXPECT_EQ cannot compare two of them.
bool SamePoint(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

// Each test gets a visible 400 x 300 popup as parent for its statics. The widgets are attached to
// those statics, and a test reads the display list only after repaint() has let the paint message
// through.
class WidgetTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterWidgetResources();
    dialog_ = CreateWindowExA(0, "#32770", "test", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND{}, HMENU{},
                              HINSTANCE{}, nullptr);
  }
  void TearDown() override {
    plat::win::ResetThreadState();
    WindowTest::TearDown();
  }
  HWND make_static(int x, int y, int w, int h) {
    return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, x, y, w, h, dialog_, HMENU{}, HINSTANCE{}, nullptr);
  }
  // Invalidating only marks the window as dirty; the paint itself happens while the queue is
  // pumped, so draw_ops called before the pump would miss it.
  void repaint(HWND h) {
    InvalidateRect(h, nullptr, FALSE);
    clock_.advance(1);
    pump();
  }
  // GetWindowRect answers in screen coordinates, and the null window passed to MapWindowPoints
  // stands for the screen. The result is in the popup's client coordinates, the same ones
  // make_static takes.
  RECT rect_in_parent(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(HWND{}, dialog_, p, 2);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  }
  HWND dialog_{};
};

// ---- Bitmap-digit display ----

// The pixels of one cell of a strip.
std::vector<COLORREF> CellPixels(const plat::win::BitmapPixels& strip, int cell, int w) {
  // Pixels are gathered row by row from the top, the order in which a blit's recorded pixels are
  // compared with them. Cell 2 of a strip with 13-pixel cells covers columns 26 to 38.
  std::vector<COLORREF> out;
  for (int y = 0; y < strip.height; ++y)
    for (int x = cell * w; x < (cell + 1) * w; ++x) out.push_back(strip.pixels[static_cast<size_t>(y * strip.width + x)]);
  return out;
}

// A strip holds twelve cells of equal width side by side, so the cell width is the strip's width /
// 12: 312 gives 26, 156 gives 13 and 96 gives 8.
TEST_F(WidgetTest, DigitStripsLoadWithTwelveDistinctCells) {
  struct Row {
    uint32_t id;
    int width, height;
  };
  for (const Row& row : {Row{kDigitStripLarge, 312, 30}, Row{kDigitStripSmall, 156, 17}, Row{kDigitStripLog, 96, 13}}) {
    SCOPED_TRACE(row.id);
    DigitDisplay display;
    ASSERT_TRUE(display.SetBitmap(row.id, 3));
    const plat::win::BitmapPixels pixels = bitmap_pixels(display.strip());
    EXPECT_EQ(pixels.width, row.width);
    EXPECT_EQ(pixels.height, row.height);
    EXPECT_EQ(display.cell_width(), row.width / 12);
    EXPECT_EQ(display.cell_height(), row.height);
    // All pairs must differ, since the blit test below tells which cell was painted by its pixels
    // alone; two equal cells would let a wrong digit pass there.
    for (int a = 0; a < 12; ++a)
      for (int b = a + 1; b < 12; ++b)
        EXPECT_NE(CellPixels(pixels, a, display.cell_width()), CellPixels(pixels, b, display.cell_width()))
            << "cells " << a << " and " << b;
  }
}

// Cells 0 to 9 are the digits, 10 is the blank and 11 the minus sign. Too long a number keeps its
// lowest digits, so 1234 in three places shows 234. The sign needs a free place: -5 in three
// places is blank, minus, 5, but -12 in two places is just 12. Leading zeros fill only
// non-negative values: 7 becomes 007, while -7 keeps its blank and minus.
TEST_F(WidgetTest, DigitCellsBlitted) {
  struct Row {
    int32_t value, count, leading_zero;
    std::vector<int> cells;
  };
  const Row rows[] = {
      {-5, 3, 0, {10, 11, 5}},  {1234, 3, 0, {2, 3, 4}},  {7, 3, 1, {0, 0, 7}},
      {-7, 3, 1, {10, 11, 7}},  {7, 3, 0, {10, 10, 7}},   {INT_MIN, 10, 0, {2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
      {0, 1, 0, {0}},           {-12, 2, 0, {1, 2}},
  };
  HWND window = make_static(10, 10, 100, 40);
  DigitDisplay display;
  ASSERT_TRUE(display.Attach(window));
  ASSERT_TRUE(display.SetBitmap(kDigitStripSmall, 2));
  const plat::win::BitmapPixels strip = bitmap_pixels(display.strip());
  const int w = display.cell_width();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    display.SetDigitCount(row.count, true);
    display.SetLeadingZeroMode(row.leading_zero, false);
    display.SetValue(row.value, true);
    repaint(window);
    const auto ops = draw_ops(window, "BitBlt");
    // This must stop the test on a mismatch, because the loop indexes row.cells by the number of
    // blits.
    ASSERT_EQ(ops.size(), row.cells.size());
    // Places run from left to right without gaps, so place i starts at i * w; with 13-pixel cells
    // the third digit starts at 26.
    for (size_t i = 0; i < ops.size(); ++i) {
      EXPECT_EQ(ops[i].rect.left, static_cast<LONG>(i) * w);
      EXPECT_EQ(ops[i].rect.top, 0);
      EXPECT_EQ(ops[i].rect.right - ops[i].rect.left, w);
      EXPECT_EQ(ops[i].pixels, CellPixels(strip, row.cells[i], w)) << "position " << i;
    }
  }
}

// A count outside the range is dropped, not clamped: after 4, both 0 and 11 leave 4 in place. Ten
// places are enough for the digits of any 32-bit value.
TEST_F(WidgetTest, DigitCountOutsideOneToTenIsIgnored) {
  DigitDisplay display;
  display.SetDigitCount(4, false);
  display.SetDigitCount(0, false);
  EXPECT_EQ(display.digit_count(), 4);
  display.SetDigitCount(11, false);
  EXPECT_EQ(display.digit_count(), 4);
  display.SetDigitCount(10, false);
  EXPECT_EQ(display.digit_count(), 10);
  // The magnitude of INT_MIN is one more than INT_MAX, so negating it as a 32-bit int would
  // overflow. Its ten digits leave no place for the sign.
  EXPECT_EQ(DigitDisplay::DigitText(INT_MIN, 10), "2147483648");
}

// Three states leave nothing to blit: no strip yet, a load that failed, and a strip whose cells
// have no width. The window is attached and has a value throughout, so only the strip can be the
// reason.
TEST_F(WidgetTest, NoStripPaintsNothing) {
  HWND window = make_static(10, 10, 100, 40);
  DigitDisplay display;
  ASSERT_TRUE(display.Attach(window));
  display.SetValue(42, true);
  repaint(window);
  EXPECT_TRUE(draw_ops(window, "BitBlt").empty());
  EXPECT_FALSE(display.SetBitmap(4711, 3)) << "an unknown bitmap";
  // A failed load leaves the handle null, so painting can tell that there is no strip.
  EXPECT_EQ(display.strip(), HBITMAP{});
  repaint(window);
  EXPECT_TRUE(draw_ops(window, "BitBlt").empty());
  // A strip narrower than 12 pixels has cells of width 0.
  plat::win::RegisterBitmap(plat::this_module(), 4712, 11, 5);
  // The load itself succeeds here; 11 / 12 is 0 in integer division, and the paint must cope with
  // that width.
  ASSERT_TRUE(display.SetBitmap(4712, 3));
  EXPECT_EQ(display.cell_width(), 0);
  repaint(window);
  EXPECT_TRUE(draw_ops(window, "BitBlt").empty());
}

// Bit 4 of the anchor keeps the left edge and bit 8 the top edge; without a bit the opposite edge
// stays. The window shrinks to 32 x 23, so anchor 4 keeps left 20 and bottom 80, which puts the
// top at 80 - 23 = 57. Anchor 0 keeps right 120 and bottom 80, which puts the left at 120 - 32 =
// 88.
TEST_F(WidgetTest, DigitResizeKeepsTheAnchoredEdges) {
  struct Row {
    uint32_t anchor;
    RECT expected;
  };
  // A 100 x 50 static at (20, 30); strip 219 with 2 digits: 2 x 13 + 6 wide, 17 + 6 high.
  const Row rows[] = {{12, {20, 30, 52, 53}}, {4, {20, 57, 52, 80}}, {8, {88, 30, 120, 53}}, {0, {88, 57, 120, 80}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.anchor);
    // Each row needs a fresh static, as the resize has changed the previous one.
    HWND window = make_static(20, 30, 100, 50);
    DigitDisplay display;
    ASSERT_TRUE(display.Attach(window));
    // The anchor comes before the strip because loading the strip is what resizes the window.
    display.SetAnchor(row.anchor, false);
    ASSERT_TRUE(display.SetBitmap(kDigitStripSmall, 2));
    const RECT r = rect_in_parent(window);
    EXPECT_EQ(r.left, row.expected.left);
    EXPECT_EQ(r.top, row.expected.top);
    EXPECT_EQ(r.right, row.expected.right);
    EXPECT_EQ(r.bottom, row.expected.bottom);
    // The display is detached while its window still exists, so that destroying the window no
    // longer involves the display.
    display.UnsubclassWindow();
    DestroyWindow(window);
  }
}

// ---- Heading compass ----

TEST_F(WidgetTest, CompassPolarPoints) {
  // Angle 0 points up and angles grow clockwise, with y growing downwards. Angles beyond one turn
  // and negative ones are accepted: 800 lands where 80 does, at (98, -17), and -400 where -40
  // does. Truncation is towards zero, so 98.48 becomes 98 and -76.6 becomes -76.
  struct Row {
    double angle;
    POINT expected;
  };
  // The conversion factor is a little above pi / 180 and the results are truncated, so a quarter turn
  // reaches 99 of 100.
  const Row rows[] = {{0, {0, -100}},  {90, {99, 0}},   {720, {0, -99}},
                      {800, {98, -17}}, {-90, {-99, 0}}, {-400, {-64, -76}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    const POINT p = SkyPlotWnd::PolarPoint(100, row.angle, 0, 0);
    EXPECT_EQ(p.x, row.expected.x);
    EXPECT_EQ(p.y, row.expected.y);
  }
}

// The tip lies 0.3 of the window's width from the centre: 27 for width 90, so y is 30 - 27 = 3,
// and 18 for width 60, so y is 45 - 18 = 27. The side points follow the height instead, 16 below
// the centre for height 60 and 24 for height 90.
TEST_F(WidgetTest, CompassNeedleFollowsTheWindowShape) {
  const SkyPlotWnd::Needle wide = SkyPlotWnd::NeedleOf(RECT{0, 0, 90, 60}, 0);
  EXPECT_TRUE(SamePoint(wide.tip, {45, 3}));
  EXPECT_TRUE(SamePoint(wide.side_plus, {51, 46}));
  EXPECT_TRUE(SamePoint(wide.side_minus, {39, 46}));
  EXPECT_TRUE(SamePoint(wide.tail, {45, 40}));
  const SkyPlotWnd::Needle tall = SkyPlotWnd::NeedleOf(RECT{0, 0, 60, 90}, 0);
  EXPECT_TRUE(SamePoint(tall.tip, {30, 27}));
  EXPECT_TRUE(SamePoint(tall.side_plus, {40, 69}));
  EXPECT_TRUE(SamePoint(tall.side_minus, {20, 69}));
  EXPECT_TRUE(SamePoint(tall.tail, {30, 51}));
  const SkyPlotWnd::Needle east = SkyPlotWnd::NeedleOf(RECT{0, 0, 90, 60}, 90);
  // A tip of 27 to the east would reach x = 72; the truncated quarter turn makes it 71.
  EXPECT_TRUE(SamePoint(east.tip, {71, 30}));
}

TEST_F(WidgetTest, CompassDisplayList) {
  HWND window = make_static(10, 10, 90, 60);
  SkyPlotWnd compass;
  ASSERT_TRUE(compass.Attach(window));
  compass.SetDialColour(0x00C0FFEE);
  compass.SetLabelBackground(0x00112233);
  // Counted after the setup and just before the paint, so only objects the repaint leaves behind
  // can change the number.
  const auto gdi = live_gdi_objects();
  compass.SetHeading(0, true);
  repaint(window);
  EXPECT_EQ(live_gdi_objects(), gdi) << "every brush and font deleted";

  const auto ellipses = draw_ops(window, "Ellipse");
  ASSERT_EQ(ellipses.size(), 1u);
  // The radius is half the shorter side, 60 / 2, and the dial is centred in the 90 x 60 window.
  const int R = 30, cx = 45, cy = 30;
  EXPECT_EQ(ellipses[0].brush_color, 0x00C0FFEEu);
  EXPECT_EQ(ellipses[0].rect.left, cx - R);
  EXPECT_EQ(ellipses[0].rect.bottom, cy + R);

  const auto lines = draw_ops(window, "LineTo");
  ASSERT_EQ(lines.size(), 8u);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The ticks start at north-east and go clockwise, so north comes last, as 360 and not as 0.
    // Each runs from the rim 8 pixels inwards.
    const int a = 45 * static_cast<int>(i + 1);
    EXPECT_TRUE(SamePoint(lines[i].points[0], SkyPlotWnd::PolarPoint(R, a, cx, cy)));
    EXPECT_TRUE(SamePoint(lines[i].points[1], SkyPlotWnd::PolarPoint(R - 8, a, cx, cy)));
  }

  // The letters: h and w from the window layer's metric rule for Arial -10 bold.
  HDC dc = CreateCompatibleDC(HDC{});
  HFONT font = CreateFontA(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // The old font goes back first, because a font still selected into a device context must not be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  // A negative font height asks for the character height without internal leading, which is why
  // the difference comes out as 10.
  const int h = tm.tmHeight - tm.tmInternalLeading, w = tm.tmAveCharWidth;
  EXPECT_EQ(h, 10);
  // Each label's top left corner is its rim point plus an offset that moves it clear of the dial:
  // N goes up by its full height, S goes 2 down, and the western labels go left by several
  // character widths. The halves are integer divisions, so their grouping matters.
  const struct {
    const char* text;
    int angle;
    POINT offset;
  } letters[] = {{"N", 0, {-(w / 2), -h}},          {"NE", 45, {4, -2 - h / 2}},
                 {"E", 90, {3, -(h / 2)}},           {"SE", 135, {0, 0}},
                 {"S", 180, {-(w / 2), 2}},          {"SW", 225, {-3 * w, 1}},
                 {"W", 270, {-2 * w - 1 - w / 2, -(h / 2)}}, {"NW", 315, {-4 * w, -2 - h / 2}}};
  const auto texts = draw_ops(window, "TextOut");
  ASSERT_EQ(texts.size(), 8u);
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(letters[i].text);
    const POINT p = SkyPlotWnd::PolarPoint(R, letters[i].angle, cx, cy);
    EXPECT_EQ(texts[i].text, letters[i].text);
    EXPECT_EQ(texts[i].rect.left, p.x + letters[i].offset.x);
    EXPECT_EQ(texts[i].rect.top, p.y + letters[i].offset.y);
    EXPECT_EQ(texts[i].bk_color, 0x00112233u);
    EXPECT_EQ(texts[i].font.lfWeight, FW_BOLD);
  }

  // The needle is two triangles that share the line from tail to tip. At heading 0 the red one,
  // painted first, is the right half and the blue one the left half.
  const auto polygons = draw_ops(window, "Polygon");
  ASSERT_EQ(polygons.size(), 2u);
  const SkyPlotWnd::Needle n = SkyPlotWnd::NeedleOf(RECT{0, 0, 90, 60}, 0);
  EXPECT_EQ(polygons[0].brush_color, kNeedleRed);
  EXPECT_EQ(polygons[1].brush_color, kNeedleBlue);
  ASSERT_EQ(polygons[0].points.size(), 3u);
  ASSERT_EQ(polygons[1].points.size(), 3u);
  EXPECT_TRUE(SamePoint(polygons[0].points[0], n.tail));
  EXPECT_TRUE(SamePoint(polygons[0].points[1], n.side_plus));
  EXPECT_TRUE(SamePoint(polygons[0].points[2], n.tip));
  EXPECT_TRUE(SamePoint(polygons[1].points[0], n.tip));
  EXPECT_TRUE(SamePoint(polygons[1].points[1], n.side_minus));
  EXPECT_TRUE(SamePoint(polygons[1].points[2], n.tail));
}

TEST_F(WidgetTest, CompassOfZeroSizeDrawsNothing) {
  HWND window = make_static(10, 10, 0, 0);
  SkyPlotWnd compass;
  ASSERT_TRUE(compass.Attach(window));
  repaint(window);
  // Without a name draw_ops returns operations of every kind, so not even an empty ellipse may be
  // recorded.
  EXPECT_TRUE(draw_ops(window).empty());
}

// ---- Position read-out ----

TEST_F(WidgetTest, ReadoutElevationText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double value;
    int32_t units;
    const char* expected;
  };
  // The units choose only the word after the number: 1 and 3 give feet, 0 and 2 meters, and
  // another value leaves just the trailing space. The elevation itself is not converted. Values
  // that are not finite or are too large, such as 3e11, give an empty text.
  const Row rows[] = {{100, 1, "100.00 feet"},   {100, 3, "100.00 feet"}, {100, 0, "100.00 meters"},
                      {100, 2, "100.00 meters"}, {100, 7, "100.00 "},     {-1, 0, "-1.00 meters"},
                      {1e300, 0, ""},            {3e11, 0, ""},           {nan, 0, ""},
                      {-inf, 1, ""},             {999999.99, 0, "999999.99 meters"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(CGpsPositionReadout::ElevationText(row.value, row.units, 0), row.expected);
  }
  // Only the correction is converted: 10 m are 32.81 feet, and 100 - 32.81 = 67.19.
  EXPECT_EQ(CGpsPositionReadout::ElevationText(100, 1, 10), "67.19 feet") << "the correction in metres converted";
}

// Rows 1 and 3 hold the coordinates and row 5 the elevation. An absent value leaves its row as it
// was, while a value that is present but cannot be shown empties it. The steps share one read-out
// and build on each other, so their order matters.
TEST_F(WidgetTest, ReadoutRowsAndCorrection) {
  CGpsPositionReadout readout;
  readout.SetUnitSystem(0);
  readout.SetCoordinateFormat(0);
  readout.SetPosition(42.5, -71.25, -1.0);
  EXPECT_EQ(readout.row(5), "-1.00 meters") << "-1 is an ordinary elevation";
  const std::string lat = readout.row(1), lon = readout.row(3);
  EXPECT_FALSE(lat.empty());
  EXPECT_FALSE(lon.empty());
  EXPECT_LE(lat.size(), kReadoutRowMax);
  // The coordinates count only as a pair, yet the elevation in the same call is still taken.
  readout.SetPosition(std::nullopt, -10.0, 100.0);
  EXPECT_EQ(readout.row(1), lat) << "an absent latitude leaves both coordinate rows";
  EXPECT_EQ(readout.row(3), lon);
  EXPECT_EQ(readout.row(5), "100.00 meters");
  readout.SetPosition(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(readout.row(5), "100.00 meters") << "all absent only repaints";
  readout.SetPosition(std::nullopt, std::nullopt, 1e300);
  EXPECT_EQ(readout.row(5), "");

  // The correction grid: -9999 counts as 0; a correction is used only with a coordinate pair.
  readout.SetHeightSource([](double, double) { return -9999.0; });
  readout.SetPosition(1.0, 2.0, 100.0);
  EXPECT_EQ(readout.row(5), "100.00 meters");
  // The correction is subtracted from the elevation: 100 - 10 = 90.
  readout.SetHeightSource([](double, double) { return 10.0; });
  readout.SetPosition(1.0, 2.0, 100.0);
  EXPECT_EQ(readout.row(5), "90.00 meters");
  // The source still answers 10 here, but without a pair there is no place to ask it about, so the
  // elevation stays uncorrected.
  readout.SetPosition(std::nullopt, std::nullopt, 100.0);
  EXPECT_EQ(readout.row(5), "100.00 meters");
  // A NaN correction counts as 0 too; passed on, it would empty the elevation row.
  readout.SetHeightSource([](double, double) { return std::numeric_limits<double>::quiet_NaN(); });
  readout.SetPosition(1.0, 2.0, 100.0);
  EXPECT_EQ(readout.row(5), "100.00 meters");
  // Unlike an absent latitude, a NaN is taken as a value and empties the row.
  readout.SetPosition(std::numeric_limits<double>::quiet_NaN(), 2.0, std::nullopt);
  EXPECT_EQ(readout.row(1), "");
  readout.Clear();
  EXPECT_EQ(readout.row(5), "");
}

// The captions in rows 0 and 2 depend on the format, and row 4 is fixed. They are set without a
// window, so row() does not rely on a paint.
TEST_F(WidgetTest, ReadoutCaptionsFollowTheFormat) {
  struct Row {
    int32_t format;
    const char* first;
    const char* second;
  };
  const Row rows[] = {{0, "Latitude:", "Longitude:"}, {1, "Latitude:", "Longitude:"}, {5, "Zone/Easting:", "Northing:"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    CGpsPositionReadout readout;
    readout.SetCoordinateFormat(row.format);
    EXPECT_EQ(readout.row(0), row.first);
    EXPECT_EQ(readout.row(2), row.second);
    EXPECT_EQ(readout.row(4), "Elevation:");
  }
}

TEST_F(WidgetTest, ReadoutPaintsSixBands) {
  HWND window = make_static(10, 10, 150, 60);
  CGpsPositionReadout readout;
  ASSERT_TRUE(readout.Attach(window));
  repaint(window);
  // Neither colour has been set yet, and the text is held back along with the fills.
  EXPECT_TRUE(draw_ops(window).empty()) << "nothing without brushes";
  readout.SetValueColour(0x00FFFFFF);
  readout.SetCaptionColour(0x00400000);
  readout.SetUnitSystem(0);
  readout.SetCoordinateFormat(0);
  readout.SetPosition(42.5, -71.25, 12.5);
  const auto gdi = live_gdi_objects();
  repaint(window);
  EXPECT_EQ(live_gdi_objects(), gdi);
  const auto fills = draw_ops(window, "FillRect");
  const auto texts = draw_ops(window, "TextOut");
  ASSERT_EQ(fills.size(), 6u);
  ASSERT_EQ(texts.size(), 6u);
  // The 60-pixel height is split into six bands of 10. Even bands are captions, bold on the
  // caption colour; odd ones are values in normal weight on the value colour.
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const bool caption = i % 2 == 0;
    EXPECT_EQ(fills[i].rect.top, static_cast<LONG>(i) * 10);
    EXPECT_EQ(fills[i].rect.bottom, static_cast<LONG>(i + 1) * 10);
    EXPECT_EQ(fills[i].color, caption ? 0x00400000u : 0x00FFFFFFu);
    // TA_BASELINE has more than one bit and shares one with TA_BOTTOM, so the masked value is
    // compared with the whole constant; a test for non-zero would accept both.
    EXPECT_EQ(texts[i].align & TA_BASELINE, TA_BASELINE);
    EXPECT_EQ(texts[i].font.lfWeight, caption ? FW_BOLD : FW_NORMAL);
    EXPECT_EQ(texts[i].text, readout.row(i));
  }
  EXPECT_EQ(texts[5].text, "12.50 meters");
}

// ---- Satellite constellation ----

struct FakeSource : GpsAdvancedSource {
  IQuorvel_GPS_Advanced* reader = nullptr;
  IQuorvel_GPS_Advanced* AdvancedReader() const override { return reader; }
};

// The plot reads satellites from a fake component through the source, in a 100 x 100 window whose
// sky circle has centre (50, 50) and radius 50. Tests change the fake's data and call icons() to
// see the result.
class SkyPlotTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fake_ = NewFakeGpsComponent();
    source_.reader = static_cast<IQuorvel_GPS_Advanced*>(fake_);
    window_ = make_static(10, 10, 100, 100);
    ASSERT_TRUE(plot_.Attach(window_));
    plot_.SetSource(&source_);
    // With 0 here no satellite is drawn, so the tests start from 1.
    fake_->last_gsv = 1;
  }
  void TearDown() override {
    // The plot is detached before the fake is released, so no later paint can read through a dead
    // pointer.
    plot_.UnsubclassWindow();
    fake_->Release();
    WidgetTest::TearDown();
  }
  // A satellite is drawn as one polygon, so the number of polygons is the number of satellites
  // shown. The texts and ellipses of the same paint can be read afterwards without another
  // repaint.
  std::vector<plat::win::DrawOp> icons() {
    repaint(window_);
    return draw_ops(window_, "Polygon");
  }
  plat::ComObject<FakeGpsComponent>* fake_ = nullptr;
  FakeSource source_;
  CSatelliteSkyPlot plot_;
  HWND window_{};
};

// Elevation 90 is the centre, whatever the azimuth, and elevation 0 is the rim. Azimuth runs
// clockwise from the top, so 90 lies right at (100, 50) and 180 at the bottom (50, 100).
TEST_F(SkyPlotTest, PositionsOnTheSkyCircle) {
  EXPECT_TRUE(SamePoint(CSatelliteSkyPlot::SkyPoint(90, 123, 50, 50, 50), {50, 50}));
  EXPECT_TRUE(SamePoint(CSatelliteSkyPlot::SkyPoint(0, 90, 50, 50, 50), {100, 50}));
  EXPECT_TRUE(SamePoint(CSatelliteSkyPlot::SkyPoint(0, 180, 50, 50, 50), {50, 100}));

  fake_->satellites = {{5, 90, 45, 40}, {12, 0, 0, 30}, {17, 0, 90, 35}};
  const auto ops = icons();
  ASSERT_EQ(ops.size(), 2u) << "azimuth 0 is skipped";
  // The icon's own point (6, 6) falls on the satellite's position, hence the shift by -6. The
  // number's top left corner sits on the position itself, unshifted.
  for (size_t k = 0; k < 20; ++k) {
    EXPECT_TRUE(SamePoint(ops[0].points[k], {50 + CSatelliteSkyPlot::kIcon[k].x - 6, 50 + CSatelliteSkyPlot::kIcon[k].y - 6}));
    EXPECT_TRUE(SamePoint(ops[1].points[k], {100 + CSatelliteSkyPlot::kIcon[k].x - 6, 50 + CSatelliteSkyPlot::kIcon[k].y - 6}));
  }
  const auto texts = draw_ops(window_, "TextOut");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "5");
  EXPECT_EQ(texts[0].rect.left, 50);
  EXPECT_EQ(texts[0].rect.top, 50);
  EXPECT_EQ(texts[1].text, "17");
  EXPECT_EQ(texts[1].font.lfHeight, -9);
  EXPECT_STREQ(texts[1].font.lfFaceName, "Arial");
  EXPECT_EQ(draw_ops(window_, "Ellipse").size(), 2u);
}

TEST_F(SkyPlotTest, ColoursByChannelStatus) {
  struct Row {
    int status;
    COLORREF colour;
  };
  const Row rows[] = {{0, kSatGrey}, {1, kSatRed}, {2, kSatRed}, {3, kSatYellow}, {5, kSatYellow}, {7, kSatGreen}, {8, kSatGrey}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    fake_->satellites = {{9, 45, 100, 40}};
    // Satellite 3 comes first with the green status, so a lookup by place instead of by satellite
    // number would give the wrong colour for 9.
    fake_->channels = {{3, 7}, {9, row.status}};
    const auto ops = icons();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].brush_color, row.colour);
  }
}

TEST_F(SkyPlotTest, WithoutChannelsTheWholeUsedListCounts) {
  fake_->satellites = {{3, 45, 100, 40}, {4, 45, 200, 40}, {21, 45, 300, 40}, {8, 45, 10, 40}};
  // The used list has its own length and is not tied to the number of satellites: a search that
  // stopped after four entries would miss entry 10 and leave 21 grey.
  fake_->used[10] = 21;
  const auto ops = icons();
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].brush_color, kSatGrey);
  EXPECT_EQ(ops[2].brush_color, kSatGreen) << "used entry 10 with four satellites in view";
  // The fake logs each call as text; the prefix "UsedInSol(" is 10 characters long, so the index
  // starts at position 10. The list has twelve entries, so 11 is the highest index allowed.
  for (const std::string& call : fake_->calls)
    if (call.rfind("UsedInSol(", 0) == 0) EXPECT_LT(std::stoi(call.substr(10)), 12) << call;
}

TEST_F(SkyPlotTest, CountsAreBounded) {
  // Forty copies of the same satellite also show that repeated numbers are drawn again, up to the
  // limit of 32.
  fake_->satellites.assign(40, FakeGpsComponent::Satellite{1, 30, 60, 20});
  EXPECT_EQ(icons().size(), 32u);
  // While sat_count is set, the fake reports it instead of the length of its list; a negative
  // count must draw nothing.
  fake_->sat_count = -1;
  EXPECT_TRUE(icons().empty());
  fake_->sat_count.reset();
  fake_->satellites = {{1, 30, 60, 20}};
  fake_->chan_count = 1000;
  // The log is emptied so that only the channel reads of the next paint are counted: 32, although
  // the fake claims 1000 channels.
  fake_->calls.clear();
  EXPECT_EQ(icons().size(), 1u);
  size_t channel_calls = 0;
  for (const std::string& call : fake_->calls) channel_calls += call.rfind("Channel(", 0) == 0;
  EXPECT_EQ(channel_calls, 32u);
}

TEST_F(SkyPlotTest, NoGsvShowsOnlyTheCircleAndTheDot) {
  fake_->satellites = {{5, 45, 45, 40}};
  fake_->last_gsv = 0;
  // The count spans a paint without satellites and one with a satellite, so brushes left by either
  // would show.
  const auto gdi = live_gdi_objects();
  EXPECT_TRUE(icons().empty());
  EXPECT_EQ(draw_ops(window_, "Ellipse").size(), 2u);
  fake_->last_gsv = 1;
  EXPECT_EQ(icons().size(), 1u);
  EXPECT_EQ(live_gdi_objects(), gdi) << "the temporary brushes are deleted";
  // The plot asks its source for the reader again when it paints, so the change works without
  // another SetSource.
  source_.reader = nullptr;
  EXPECT_TRUE(icons().empty());
}

}  // namespace
