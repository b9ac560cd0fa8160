/*
 * Paints a compass dial with eight lettered directions and a two-coloured needle over an existing
 * window. Attach subclasses that window, after which WM_PAINT reaches Paint through
 * ProcessWindowMessage. SetHeading stores the angle that the next paint turns into needle corners
 * through NeedleOf. Ticks, letters and needle all get their positions from PolarPoint, where 0
 * degrees points up and angles grow clockwise.
 */
#include <gps/component/widgets/compass.h>

#include <cmath>

namespace gps::component {

namespace {
// Slightly larger than pi/180, which matters because PolarPoint truncates: at 90 degrees and
// radius 100 the sine falls just under 1, giving 99 pixels and not 100. A more exact value would
// move points by a pixel.
constexpr double kDegToRad = 0.017453293005625408;

struct Letter {
  const char* text;
  int angle;
};
// The order is tied to the case numbers in LetterOffset; change both together.
constexpr std::array<Letter, 8> kLetters = {{{"N", 0},
                                             {"NE", 45},
                                             {"E", 90},
                                             {"SE", 135},
                                             {"S", 180},
                                             {"SW", 225},
                                             {"W", 270},
                                             {"NW", 315}}};

// Moves from the point on the rim to the top left corner of the text, so that the label lies
// outside the dial. For w = 6 and h = 10, "N" shifts by (-3, -10), centred above the rim, while
// western labels shift left by multiples of the character width.
POINT LetterOffset(size_t index, int w, int h) {
  switch (index) {
    case 0: return {-(w / 2), -h};
    case 1: return {4, -2 - h / 2};
    case 2: return {3, -(h / 2)};
    case 3: return {0, 0};
    case 4: return {-(w / 2), 2};
    case 5: return {-3 * w, 1};
    case 6: return {-2 * w - 1 - w / 2, -(h / 2)};
    default: return {-4 * w, -2 - h / 2};
  }
}
}  // namespace

// The window may already be gone or no longer carry this object, so both are checked before the
// subclass is removed.
SkyPlotWnd::~SkyPlotWnd() {
  if (m_hWnd && IsWindow(m_hWnd) && plat::FindObjectEntry(m_hWnd, this)) UnsubclassWindow();
}

bool SkyPlotWnd::Attach(HWND window) { return window && IsWindow(window) && SubclassWindow(window); }

void SkyPlotWnd::SetHeading(int32_t degrees, bool redraw) {
  heading_ = degrees;
  if (redraw && m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

// One turn is added or removed at most, which covers the heading plus or minus 180 used by
// NeedleOf for headings from 0 to 360. The cosine is subtracted because y grows downwards on the
// screen.
POINT SkyPlotWnd::PolarPoint(int r, double a, int cx, int cy) {
  if (a > 360) a -= 360;
  if (a < 0) a += 360;
  const double rad = a * kDegToRad;
  return POINT{cx + static_cast<LONG>(std::trunc(std::sin(rad) * r)),
               cy - static_cast<LONG>(std::trunc(std::cos(rad) * r))};
}

// The side points lie 22.5 degrees either side of the tail direction and further out than the
// tail, which gives a notched arrow. In a 90 by 90 client the tip and sides are 30 - 3 = 27 pixels
// from the centre and the tail is 11. The tip and tail scale with the width, the sides with the
// height.
SkyPlotWnd::Needle SkyPlotWnd::NeedleOf(const RECT& c, int32_t heading) {
  const int width = c.right - c.left, height = c.bottom - c.top;
  const int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
  const int rx = static_cast<int>(std::trunc(width / 3.0));
  const int ry = static_cast<int>(std::trunc(height / 3.0));
  const int tip_r = rx - static_cast<int>(std::trunc(rx * 0.1));
  const int side_r = ry - static_cast<int>(std::trunc(ry * 0.1));
  const int tail_r = static_cast<int>(std::trunc((width / 2) * 0.25));
  const double h = heading;
  return Needle{PolarPoint(tail_r, h + 180, cx, cy), PolarPoint(side_r, h + 157.5, cx, cy),
                PolarPoint(tip_r, h, cx, cy), PolarPoint(side_r, h - 157.5, cx, cy)};
}

void SkyPlotWnd::Paint(HDC dc, const RECT& c) {
  const int width = c.right - c.left, height = c.bottom - c.top;
  if (width <= 0 || height <= 0) return;
  const int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
  const int R = static_cast<int>(std::trunc(width / 3.0));

  HBRUSH dial = CreateSolidBrush(dial_);
  HGDIOBJ old_brush = SelectObject(dc, dial);
  Ellipse(dc, cx - R, cy - R, cx + R, cy + R);

  for (int a = 45; a <= 360; a += 45) {
    const POINT outer = PolarPoint(R, a, cx, cy);
    const POINT inner = PolarPoint(R - 8, a, cx, cy);
    MoveToEx(dc, outer.x, outer.y, nullptr);
    LineTo(dc, inner.x, inner.y);
  }

  HFONT font = CreateFontA(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old_font = SelectObject(dc, font);
  const COLORREF old_bk = SetBkColor(dc, label_bk_);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // Leaves out the leading above the letters, so labels are placed by character height, the
  // measure that the negative font height asks for.
  const int h = tm.tmHeight - tm.tmInternalLeading;
  const int w = tm.tmAveCharWidth;
  for (size_t i = 0; i < kLetters.size(); ++i) {
    const POINT p = PolarPoint(R, kLetters[i].angle, cx, cy);
    const POINT off = LetterOffset(i, w, h);
    TextOutA(dc, p.x + off.x, p.y + off.y, kLetters[i].text, static_cast<int>(std::char_traits<char>::length(kLetters[i].text)));
  }
  SetBkColor(dc, old_bk);
  // The font must be out of the device context before it can be deleted.
  SelectObject(dc, old_font);
  DeleteObject(font);

  const Needle n = NeedleOf(c, heading_);
  HBRUSH red = CreateSolidBrush(kNeedleRed);
  SelectObject(dc, red);
  // The two triangles share the edge from tail to tip. At heading 0 the red one is on the right
  // and the blue one on the left.
  const POINT red_points[3] = {n.tail, n.side_plus, n.tip};
  Polygon(dc, red_points, 3);
  HBRUSH blue = CreateSolidBrush(kNeedleBlue);
  SelectObject(dc, blue);
  const POINT blue_points[3] = {n.tip, n.side_minus, n.tail};
  Polygon(dc, blue_points, 3);

  // Takes the blue brush out of the device context, which frees all three brushes for deletion.
  SelectObject(dc, old_brush);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(dial);
}

// BeginPaint and EndPaint run even when no drawing is possible, as they validate the window;
// otherwise WM_PAINT would keep coming.
BOOL SkyPlotWnd::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result, DWORD map_id) {
  if (map_id != 0 || msg != WM_PAINT) return FALSE;
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  if (dc) Paint(dc, client);
  EndPaint(hwnd, &ps);
  result = 0;
  return TRUE;
}

}  // namespace gps::component
