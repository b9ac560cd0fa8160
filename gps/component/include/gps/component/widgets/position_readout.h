// CGpsPositionReadout: the last position painted into a static of a pane as three caption rows and three
// value rows (two coordinates and the elevation), in the host's coordinate format and unit system.
//
// Each value of SetPosition is present or absent: an absent coordinate pair leaves both coordinate rows
// as they are, an absent elevation its row, and a call with all three absent only repaints. The height
// correction (metres, from the correction grid; -9999 or below, or NaN, counts as 0) is read for a given
// coordinate pair and is 0 when no pair is given. The elevation row names its unit: "meters" for unit
// systems 0 and 2, "feet" for 1 and 3 (only the correction is converted), nothing for any other.
//
// Rows are at most 19 bytes. A value that is not finite, or whose text does not fit, leaves its row
// empty. The datum used is the datum text when it is not empty, else the GEO_DATUM number kept from the
// host. Nothing is painted while either row brush is missing; the widget's brushes and fonts are its own.
#pragma once

#include <plat/win/gdi.h>
#include <plat/win/window.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace gps::component {

inline constexpr size_t kReadoutRowMax = 19;  // bytes of text in a row

class CGpsPositionReadout : public plat::Window {
 public:
  // The correction in metres for (latitude, longitude).
  using HeightSource = std::function<double(double, double)>;

  CGpsPositionReadout();
  ~CGpsPositionReadout() override;
  CGpsPositionReadout(const CGpsPositionReadout&) = delete;
  CGpsPositionReadout& operator=(const CGpsPositionReadout&) = delete;

  bool Attach(HWND window);
  void SetPosition(std::optional<double> latitude, std::optional<double> longitude, std::optional<double> elevation);
  void SetUnitSystem(int16_t units);
  void SetSecondFormat(int16_t value);
  void SetCoordinateFormat(int32_t format);
  void SetDatum(int32_t datum) { datum_ = datum; }
  // 8-bit text, null counts as empty.
  void SetDatumText(const char* text);
  void Clear();
  void SetValueColour(COLORREF colour);
  void SetCaptionColour(COLORREF colour);
  void SetHeightSource(HeightSource source) { height_ = std::move(source); }

  // Rows 0..5: caption, value, caption, value, caption, value.
  const std::string& row(size_t i) const { return rows_[i]; }
  int32_t unit_system() const { return units_; }
  int32_t coordinate_format() const { return format_; }
  int32_t second_format() const { return second_; }
  int32_t datum() const { return datum_; }
  const std::string& datum_text() const { return datum_text_; }

  // The elevation row's text for a value, unit system and correction; empty when not finite or too long.
  static std::string ElevationText(double elevation, int32_t units, double correction);

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

 private:
  void Repaint();
  void Paint(HDC dc, const RECT& client);

  std::array<std::string, 6> rows_;
  COLORREF value_colour_ = 0xFFFFFF;
  COLORREF caption_colour_ = 0;
  HBRUSH value_brush_{};
  HBRUSH caption_brush_{};
  HFONT regular_{};
  HFONT bold_{};
  HeightSource height_;
  int32_t units_ = 1;
  int32_t second_ = 0;
  int32_t format_ = 1;
  int32_t datum_ = 0;
  std::string datum_text_;
};

}  // namespace gps::component
