// DigitDisplay: a signed value shown as a row of cells cut from a 12-cell bitmap strip (digits 0-9, a
// blank cell 10, a minus cell 11), like a seven-segment read-out. It subclasses an existing static of a
// pane (Attach) and paints the whole client area itself.
//
// The value's text is written with snprintf into a 12-byte buffer (INT_MIN takes 11 characters), then
// its last `count` characters are taken; a value wider than the field loses its leading characters.
// A strip narrower than 12 pixels has cells of width 0 and paints nothing. An unknown bitmap id answers
// false and leaves no strip.
#pragma once

#include <plat/win/gdi.h>
#include <plat/win/window.h>

#include <cstdint>
#include <string>

namespace gps::component {

inline constexpr uint32_t kDigitAnchorLeft = 4;  // keep the left edge (else the right edge)
inline constexpr uint32_t kDigitAnchorTop = 8;   // keep the top edge (else the bottom edge)
inline constexpr int kDigitCells = 12;
inline constexpr int kDigitBlankCell = 10;
inline constexpr int kDigitMinusCell = 11;

class DigitDisplay : public plat::Window {
 public:
  DigitDisplay() = default;
  ~DigitDisplay() override;
  DigitDisplay(const DigitDisplay&) = delete;
  DigitDisplay& operator=(const DigitDisplay&) = delete;

  // Subclasses `window` (a static); false for a null window or when already attached.
  bool Attach(HWND window);
  // Loads strip `bitmap_id` from this library's module in place of the old one; false (no strip) when
  // the module has no such bitmap. Then the digit count (kept when outside 1..10) and a resize.
  bool SetBitmap(uint32_t bitmap_id, int32_t count);
  void SetDigitCount(int32_t count, bool resize);
  void SetAnchor(uint32_t flags, bool resize);
  void SetValue(int32_t value, bool redraw);
  void SetLeadingZeroMode(int32_t mode, bool redraw);

  // The last `count` characters of the value's decimal text, right-aligned in `count` places.
  static std::string DigitText(int32_t value, int32_t count);
  // The strip cell of one character of that text.
  static int CellOf(char ch, bool leading_zero, int32_t value);

  HBITMAP strip() const { return strip_; }
  int32_t cell_width() const { return cell_w_; }
  int32_t cell_height() const { return cell_h_; }
  int32_t digit_count() const { return count_; }
  int32_t value() const { return value_; }
  uint32_t anchor() const { return anchor_; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

 private:
  void Paint();
  void Resize();
  void DeleteStrip();

  HBITMAP strip_{};
  int32_t cell_w_ = 0;
  int32_t cell_h_ = 0;
  int32_t count_ = 2;
  int32_t value_ = 0;
  int32_t leading_zero_ = 0;
  uint32_t anchor_ = kDigitAnchorLeft | kDigitAnchorTop;
};

}  // namespace gps::component
