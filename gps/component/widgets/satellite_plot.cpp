/*
 * Draws a round sky map with a coloured icon and number for each usable satellite, in a subclassed
 * window. Each WM_PAINT asks the source for its reader and queries the satellites afresh, so no
 * satellite data is kept between paints. SkyPoint turns elevation and azimuth into a pixel, and
 * ColourOf chooses the icon colour from the channel status or, if no channels are reported, from
 * the used-in-solution list.
 */
#include <gps/component/widgets/satellite_plot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gps::component {

namespace {
constexpr double kDegToRad = 0.017453292519943295;

// Counts come from the receiver, so they are limited before they drive a loop; a negative count
// becomes zero.
int Bounded(int count) { return std::clamp(count, 0, kMaxPlotCount); }
}  // namespace

CSatelliteSkyPlot::CSatelliteSkyPlot()
    : background_brush_(CreateSolidBrush(0xFFFFFF)),
      font_(CreateFontA(-9, 0, 0, 0, 0, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial")) {}

CSatelliteSkyPlot::~CSatelliteSkyPlot() {
  if (m_hWnd && IsWindow(m_hWnd) && plat::FindObjectEntry(m_hWnd, this)) UnsubclassWindow();
  if (background_brush_) DeleteObject(background_brush_);
  if (font_) DeleteObject(font_);
}

bool CSatelliteSkyPlot::Attach(HWND window) { return window && IsWindow(window) && SubclassWindow(window); }

// Leaves the window as it is; the new colour appears when it is next painted.
void CSatelliteSkyPlot::SetBackground(COLORREF colour) {
  background_ = colour;
  if (background_brush_) DeleteObject(background_brush_);
  background_brush_ = CreateSolidBrush(colour);
}

// The centre is straight overhead and the rim is the horizon. Azimuth runs clockwise from the top,
// so it is subtracted from 90 to get the usual mathematical angle. Elevation 45 and azimuth 90
// with radius 100 land 50 pixels right of the centre.
POINT CSatelliteSkyPlot::SkyPoint(int elevation, int azimuth, int cx, int cy, int r) {
  const double f = (90.0 - elevation) / 90.0;
  const double angle = (90.0 - azimuth) * kDegToRad;
  return POINT{cx + static_cast<LONG>(std::trunc(std::cos(angle) * r * f)),
               cy - static_cast<LONG>(std::trunc(std::sin(angle) * r * f))};
}

// Counts how many of the lowest three bits are set, whichever they are: status 5 gives 2. Higher
// bits are ignored.
int CSatelliteSkyPlot::StatusBits(int status) {
  return ((status & 1) ? 1 : 0) + ((status & 2) ? 1 : 0) + ((status & 4) ? 1 : 0);
}

// A satellite without a matching channel stays grey, as does one whose channels have none of the
// three bits set. If several channels track it, the last with a bit set decides the colour.
COLORREF CSatelliteSkyPlot::ColourOf(IQuorvel_GPS_Advanced* gps, int prn, int sat_count) {
  (void)sat_count;
  COLORREF colour = kSatGrey;
  INT channels = 0;
  gps->ChanCount(1, &channels);
  // The solution list is consulted only when the channel count is zero, not when the satellite is
  // missing from the channels.
  if (channels != 0) {
    const int n = Bounded(channels);
    for (int j = 0; j < n; ++j) {
      INT chan_prn = 0, status = 0;
      if (FAILED(gps->Channel(1, j, &chan_prn, &status)) || chan_prn != prn) continue;
      switch (StatusBits(status)) {
        case 1: colour = kSatRed; break;
        case 2: colour = kSatYellow; break;
        case 3: colour = kSatGreen; break;
        default: break;
      }
    }
    return colour;
  }
  // The used-in-solution list has its own 12 entries, whatever the number of satellites in view.
  for (int k = 0; k < kUsedInSolutionEntries; ++k) {
    INT used = 0;
    // Zero entries are passed over, so they can't match a satellite numbered 0.
    if (SUCCEEDED(gps->UsedInSol(1, k, &used)) && used != 0 && used == prn) return kSatGreen;
  }
  return colour;
}

void CSatelliteSkyPlot::Paint(HDC dc, const RECT& c) {
  // The centre comes from the size alone, which suits a client rectangle, whose left and top are
  // zero. The smaller half keeps the circle inside the window.
  const int cx = (c.right - c.left) / 2, cy = (c.bottom - c.top) / 2;
  const int R = std::min(cx - c.left, cy - c.top);
  if (R <= 0 || !background_brush_) return;
  HGDIOBJ old_brush = SelectObject(dc, background_brush_);
  Ellipse(dc, cx - R + 1, cy - R + 1, cx + R - 1, cy + R - 1);
  Ellipse(dc, cx - 1, cy - 1, cx + 2, cy + 2);

  IQuorvel_GPS_Advanced* gps = source_ ? source_->AdvancedReader() : nullptr;
  LONG gsv = 0;
  // Unless the reader reports 1 here, just the empty sky with its centre dot is drawn.
  if (gps && SUCCEEDED(gps->LastGSVmsg(1, &gsv)) && gsv == 1) {
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ old_font = SelectObject(dc, font_);
    const COLORREF old_text = SetTextColor(dc, 0);
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    INT count = 0;
    gps->SatCount(1, &count);
    const int n = Bounded(count);
    for (int i = 0; i < n; ++i) {
      INT prn = 0, elevation = 0, azimuth = 0, snr = 0;
      // An entry that can't be read, or has azimuth 0, is left out.
      if (FAILED(gps->SatView(1, i, &prn, &elevation, &azimuth, &snr)) || azimuth == 0) continue;
      HBRUSH brush = CreateSolidBrush(ColourOf(gps, prn, n));
      SelectObject(dc, brush);
      const POINT p = SkyPoint(elevation, azimuth, cx, cy, R);
      // The icon's points are shifted back by 6 pixels in both directions to place it around the
      // satellite's position.
      for (size_t k = 0; k < kIcon.size(); ++k) polygon_[k] = POINT{p.x + kIcon[k].x - 6, p.y + kIcon[k].y - 6};
      Polygon(dc, polygon_.data(), static_cast<int>(polygon_.size()));
      char text[12];
      const int len = std::snprintf(text, sizeof text, "%d", prn);
      TextOutA(dc, p.x, p.y, text, len);
      // Selecting the background brush again releases the satellite's own brush, which is then
      // deleted before the next is made; otherwise handles would pile up with each paint.
      SelectObject(dc, background_brush_);
      DeleteObject(brush);
    }
    SetBkMode(dc, old_mode);
    SetTextColor(dc, old_text);
    SelectObject(dc, old_font);
    SelectObject(dc, old_pen);
  }
  // The background brush must leave the context too, since SetBackground and the destructor delete
  // it.
  SelectObject(dc, old_brush);
}

BOOL CSatelliteSkyPlot::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result, DWORD map_id) {
  if (map_id != 0 || msg != WM_PAINT) return FALSE;
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  if (dc) {
    // Clipped to the client rectangle.
    Paint(dc, client);
  }
  EndPaint(hwnd, &ps);
  result = 0;
  return TRUE;
}

}  // namespace gps::component
