// CSatelliteSkyPlot: the satellites in view as small icons on a sky circle inside a static of the Status
// pane, coloured by how the receiver's channels use them (grey unused; with channels, red, yellow or
// green by the number of status bits 1, 2 and 4 set; without channels, green when the PRN is among the
// 12 entries of the used-in-solution list).
//
// The satellites come from IQuorvel_GPS_Advanced of receiver 1, reached through the source set with
// SetSource (the GPS control); none are drawn while it answers no interface or LastGSVmsg is not 1.
// Loops over satellites and channels run to the smaller of the count answered and 32; a count below 0
// draws none. A satellite with azimuth 0 is skipped.
#pragma once

#include <typelibs/gps/gps_status.h>

#include <plat/win/gdi.h>
#include <plat/win/window.h>

#include <array>
#include <cstdint>

namespace gps::component {

inline constexpr int kMaxPlotCount = 32;
inline constexpr int kUsedInSolutionEntries = 12;
inline constexpr COLORREF kSatGrey = 0x808080, kSatRed = 0x0000FF, kSatYellow = 0x00FFFF, kSatGreen = 0x00FF00;

// What the plot asks for its readers: the receiver's advanced interface, or null.
class GpsAdvancedSource {
 public:
  virtual IQuorvel_GPS_Advanced* AdvancedReader() const = 0;

 protected:
  ~GpsAdvancedSource() = default;
};

class CSatelliteSkyPlot : public plat::Window {
 public:
  static constexpr std::array<POINT, 20> kIcon = {{{0, 0}, {1, 0}, {1, 3}, {3, 3}, {3, 2}, {6, 2}, {6, 3},
                                                   {8, 3}, {8, 0}, {9, 0}, {9, 9}, {8, 9}, {8, 6}, {6, 6},
                                                   {6, 7}, {3, 7}, {3, 6}, {1, 6}, {1, 9}, {0, 9}}};

  CSatelliteSkyPlot();
  ~CSatelliteSkyPlot() override;
  CSatelliteSkyPlot(const CSatelliteSkyPlot&) = delete;
  CSatelliteSkyPlot& operator=(const CSatelliteSkyPlot&) = delete;

  bool Attach(HWND window);
  void SetBackground(COLORREF colour);
  void SetSource(const GpsAdvancedSource* source) { source_ = source; }

  // The plot position of a satellite for a sky circle of radius r around (cx, cy).
  static POINT SkyPoint(int elevation, int azimuth, int cx, int cy, int r);
  // The number of set bits among status bits 1, 2 and 4.
  static int StatusBits(int status);

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

 private:
  void Paint(HDC dc, const RECT& client);
  COLORREF ColourOf(IQuorvel_GPS_Advanced* gps, int prn, int sat_count);

  std::array<POINT, 20> polygon_{};
  COLORREF background_ = 0xFFFFFF;
  HBRUSH background_brush_{};
  HFONT font_{};
  const GpsAdvancedSource* source_ = nullptr;
};

}  // namespace gps::component
