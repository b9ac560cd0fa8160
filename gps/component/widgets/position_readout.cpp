/*
 * Shows latitude, longitude and elevation as six stacked bands, with captions in the even rows and
 * values in the odd ones. SetPosition turns numbers into row text, and Paint draws the stored text
 * without formatting again. A change of units, format or datum therefore reaches the values at the
 * next SetPosition, although the window is repainted at once. Painting needs both the value and
 * the caption brush, which the colour setters create.
 */
#include <gps/component/widgets/position_readout.h>

#include <gps/component/geoid_grid.h>

#include <wendle/wendle.h>

#include <cmath>
#include <cstdio>

namespace gps::component {

namespace {
constexpr double kFeetPerMetre = 3.28083989502;

// Text longer than a row is dropped whole, not cut, so a shortened coordinate can't pass for a
// real one. Null gives an empty row.
std::string Fitted(const char* text) {
  const std::string s = text ? text : "";
  return s.size() <= kReadoutRowMax ? s : std::string();
}

HFONT ReadoutFont(LONG weight) {
  return CreateFontA(-11, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 32, "Arial");
}
}  // namespace

// The geoid grid lives inside the stored function, so it lasts as long as the readout does.
CGpsPositionReadout::CGpsPositionReadout()
    : rows_{"Latitude:", "", "Longitude:", "", "Elevation:", ""},
      regular_(ReadoutFont(FW_NORMAL)),
      bold_(ReadoutFont(FW_BOLD)),
      height_([grid = CGeoidGrid{}](double lat, double lon) { return grid.GetHeight(lat, lon); }) {}

CGpsPositionReadout::~CGpsPositionReadout() {
  if (m_hWnd && IsWindow(m_hWnd) && plat::FindObjectEntry(m_hWnd, this)) UnsubclassWindow();
  // The object owns both brushes and both fonts; a brush that was never created is skipped.
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(value_brush_), static_cast<HGDIOBJ>(caption_brush_),
                         static_cast<HGDIOBJ>(regular_), static_cast<HGDIOBJ>(bold_)})
    if (object) DeleteObject(object);
}

bool CGpsPositionReadout::Attach(HWND window) { return window && IsWindow(window) && SubclassWindow(window); }

// The elevation arrives in the display unit but the correction is in metres, so it is converted
// for feet: 100 feet with a correction of 10 metres gives 100 - 32.81, shown as "67.19 feet".
// Other unit codes show the elevation uncorrected and without a unit name. A value that is not
// finite, or too long for the row, gives empty text.
std::string CGpsPositionReadout::ElevationText(double elevation, int32_t units, double correction) {
  double value = elevation;
  const char* unit = "";
  if (units == 0 || units == 2) {
    value = elevation - correction;
    unit = "meters";
  } else if (units == 1 || units == 3) {
    value = elevation - correction * kFeetPerMetre;
    unit = "feet";
  }
  if (!std::isfinite(value)) return {};
  char text[kReadoutRowMax + 1];
  const int n = std::snprintf(text, sizeof text, "%.2f %s", value, unit);
  if (n < 0 || static_cast<size_t>(n) > kReadoutRowMax) return {};
  return text;
}

// An absent elevation leaves its row alone, and the coordinate rows change only if both latitude
// and longitude are given. Elevation without a position is shown with no geoid correction.
void CGpsPositionReadout::SetPosition(std::optional<double> latitude, std::optional<double> longitude,
                                      std::optional<double> elevation) {
  double correction = 0;
  if (latitude && longitude) {
    const double c = height_ ? height_(*latitude, *longitude) : kGeoidNotCovered;
    // Points outside the grid are reported as kGeoidNotCovered; using that as a height would spoil
    // the elevation, so it counts as zero, as does NaN.
    correction = (std::isnan(c) || c <= kGeoidNotCovered) ? 0 : c;
    CString f1, f2, f3, line1, line2;
    // A datum given as text takes precedence over the numeric one.
    const WDLDatum datum = datum_text_.empty() ? WDLDatum(datum_) : WDLDatum(datum_text_.c_str());
    const bool finite = std::isfinite(*latitude) && std::isfinite(*longitude);
    if (finite)
      WDLFormatLatLon_Auto(*latitude, *longitude, f1, f2, 16, second_, 0, format_, datum, FALSE, f3, 0, units_,
                           nullptr, 0);
    // Works on the three fields filled by the call above, so the order matters. Coordinates that
    // are not finite skip both calls and blank the rows.
    if (finite) WDLReFormatLatLonAsDualString(format_, f1, f2, f3, line1, line2);
    rows_[1] = finite ? Fitted(line1) : std::string();
    rows_[3] = finite ? Fitted(line2) : std::string();
  }
  if (elevation) rows_[5] = ElevationText(*elevation, units_, correction);
  Repaint();
}

void CGpsPositionReadout::SetUnitSystem(int16_t units) {
  units_ = units;
  Repaint();
}

void CGpsPositionReadout::SetSecondFormat(int16_t value) {
  second_ = value;
  Repaint();
}

// Captions follow the field names of the format. With names "A", "B" and "C" the first caption is
// "C/A:" and the second "B:"; without a third name the first is just "A:". If the first name is
// empty, the old captions stay.
void CGpsPositionReadout::SetCoordinateFormat(int32_t format) {
  format_ = format;
  const CString name1 = WDLLatLonFieldName(format, 1);
  const CString name2 = WDLLatLonFieldName(format, 2);
  const CString name3 = WDLLatLonFieldName(format, 3);
  if (!name1.IsEmpty()) {
    std::string first = name3.IsEmpty() ? std::string(name1) : std::string(name3) + "/" + std::string(name1);
    rows_[0] = Fitted((first + ":").c_str());
    rows_[2] = Fitted((std::string(name2) + ":").c_str());
  }
  Repaint();
}

// Null or empty text brings the numeric datum back into use.
void CGpsPositionReadout::SetDatumText(const char* text) {
  datum_text_ = text ? text : "";
  Repaint();
}

void CGpsPositionReadout::Clear() {
  rows_[1].clear();
  rows_[3].clear();
  rows_[5].clear();
  if (m_hWnd) Repaint();
}

// Replaces the brush without repainting, so the colour shows at the next paint.
void CGpsPositionReadout::SetValueColour(COLORREF colour) {
  value_colour_ = colour;
  if (value_brush_) DeleteObject(value_brush_);
  value_brush_ = CreateSolidBrush(colour);
}

void CGpsPositionReadout::SetCaptionColour(COLORREF colour) {
  caption_colour_ = colour;
  if (caption_brush_) DeleteObject(caption_brush_);
  caption_brush_ = CreateSolidBrush(colour);
}

void CGpsPositionReadout::Repaint() {
  if (m_hWnd && IsWindow(m_hWnd)) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CGpsPositionReadout::Paint(HDC dc, const RECT& client) {
  if (!value_brush_ || !caption_brush_) return;
  const int band = (client.bottom - client.top) / 6;
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const UINT old_align = SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  HGDIOBJ old_font = SelectObject(dc, bold_);
  for (size_t i = 0; i < rows_.size(); ++i) {
    // The last band runs to the bottom edge and takes up the remainder of the division: a height
    // of 100 gives bands of 16, and the sixth covers 80 to 100.
    RECT r{client.left, client.top + static_cast<LONG>(i) * band, client.right,
           i + 1 == rows_.size() ? client.bottom : client.top + static_cast<LONG>(i + 1) * band};
    const bool caption = i % 2 == 0;
    FillRect(dc, &r, caption ? caption_brush_ : value_brush_);
    SelectObject(dc, caption ? bold_ : regular_);
    // Because of the baseline alignment, the vertical position is where the letters stand, 3
    // pixels above the band's lower edge.
    TextOutA(dc, r.left + 5, r.bottom - 3, rows_[i].c_str(), static_cast<int>(rows_[i].size()));
  }
  // The fonts belong to this object, so they must not stay selected when the context is handed
  // back.
  SelectObject(dc, old_font);
  SetTextAlign(dc, old_align);
  SetBkMode(dc, old_mode);
}

BOOL CGpsPositionReadout::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result, DWORD map_id) {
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
