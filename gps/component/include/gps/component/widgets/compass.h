// SkyPlotWnd: the heading compass of the Status pane (the name is the one the pane knows it by; it is not
// the satellite plot). A circular dial with eight ticks and the eight compass-point letters, and a
// red/blue needle pointing at the heading. It subclasses a static (Attach) and paints the whole client.
//
// Letters: h is the bold -10 Arial font's character height without internal leading, w its average
// character width. Every brush, pen and font made for a paint is selected out and deleted; the text
// background colour is restored. A window of zero size paints nothing.
#pragma once

#include <plat/win/gdi.h>
#include <plat/win/window.h>

#include <array>
#include <cstdint>

namespace gps::component {

inline constexpr COLORREF kNeedleRed = 0x000000FF;
inline constexpr COLORREF kNeedleBlue = 0x00FF0000;

class SkyPlotWnd : public plat::Window {
 public:
  SkyPlotWnd() = default;
  ~SkyPlotWnd() override;
  SkyPlotWnd(const SkyPlotWnd&) = delete;
  SkyPlotWnd& operator=(const SkyPlotWnd&) = delete;

  bool Attach(HWND window);
  void SetHeading(int32_t degrees, bool redraw);
  void SetDialColour(COLORREF colour) { dial_ = colour; }
  void SetLabelBackground(COLORREF colour) { label_bk_ = colour; }
  int32_t heading() const { return heading_; }

  // The point at radius r and angle a (degrees, clockwise from up) around (cx, cy); an angle above 360
  // is reduced by 360 once, one below 0 raised by 360 once.
  static POINT PolarPoint(int r, double a, int cx, int cy);
  // The needle of a client rectangle: tail, side at +157.5, tip, side at -157.5.
  struct Needle {
    POINT tail, side_plus, tip, side_minus;
  };
  static Needle NeedleOf(const RECT& client, int32_t heading);

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

 private:
  void Paint(HDC dc, const RECT& client);

  int32_t heading_ = 0;
  COLORREF dial_ = 0xFFFFFF;
  COLORREF label_bk_ = 0;
};

}  // namespace gps::component
