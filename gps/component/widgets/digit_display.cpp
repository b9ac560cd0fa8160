/*
 * Shows an integer as a row of digit images cut from one bitmap strip, in a subclassed window.
 * SetBitmap loads the strip and derives the cell size, on which both Resize and Paint depend.
 * Setters store their value and, if asked, invalidate or resize the window. When painting,
 * DigitText lays the number out to a fixed number of characters and CellOf picks the image for
 * each.
 */
#include <gps/component/widgets/digit_display.h>

#include <gps/component/widgets/widget_resources.h>

#include <plat/sys/module.h>

#include <cstdio>

namespace gps::component {

DigitDisplay::~DigitDisplay() {
  if (m_hWnd && IsWindow(m_hWnd) && plat::FindObjectEntry(m_hWnd, this)) UnsubclassWindow();
  DeleteStrip();
}

bool DigitDisplay::Attach(HWND window) { return window && IsWindow(window) && SubclassWindow(window); }

// Zeroing the cell size along with the handle keeps Paint from copying with measurements of a
// deleted bitmap.
void DigitDisplay::DeleteStrip() {
  if (strip_) DeleteObject(strip_);
  strip_ = HBITMAP{};
  cell_w_ = 0;
  cell_h_ = 0;
}

// The old strip goes first, so a failed load leaves the display without images. The cells lie side
// by side at equal width, hence the division by kDigitCells.
bool DigitDisplay::SetBitmap(uint32_t bitmap_id, int32_t count) {
  DeleteStrip();
  RegisterWidgetResources();
  strip_ = LoadBitmapA(plat::this_module(), MAKEINTRESOURCEA(bitmap_id));
  if (!strip_) return false;
  BITMAP info{};
  if (GetObjectA(strip_, sizeof(info), &info) == 0) {
    DeleteStrip();
    return false;
  }
  cell_w_ = info.bmWidth / kDigitCells;
  cell_h_ = info.bmHeight;
  // Resizing is held back here because the next call does it once, with the new cell size and
  // count.
  SetDigitCount(count, false);
  Resize();
  return true;
}

// A count outside 1 to 10 is ignored and the earlier one stays.
void DigitDisplay::SetDigitCount(int32_t count, bool resize) {
  if (count >= 1 && count < 11) count_ = count;
  if (resize && m_hWnd) Resize();
}

void DigitDisplay::SetAnchor(uint32_t flags, bool resize) {
  anchor_ = flags;
  if (resize && m_hWnd) Resize();
}

void DigitDisplay::SetValue(int32_t value, bool redraw) {
  value_ = value;
  if (redraw && m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void DigitDisplay::SetLeadingZeroMode(int32_t mode, bool redraw) {
  leading_zero_ = mode;
  if (redraw && m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Right-aligns the number and keeps its last characters when it is too long: with three places, 7
// becomes two spaces and "7", and 1234 becomes "234". The buffer of 12 just holds "-2147483648"
// and its terminator.
std::string DigitDisplay::DigitText(int32_t value, int32_t count) {
  if (count < 1) return {};
  char text[12];
  const int n = std::snprintf(text, sizeof text, "%d", value);
  const std::string digits(text, n > 0 ? static_cast<size_t>(n) : 0);
  const size_t want = static_cast<size_t>(count);
  if (digits.size() >= want) return digits.substr(digits.size() - want);
  return std::string(want - digits.size(), ' ') + digits;
}

// Padding turns into zeros only for values that are not negative; otherwise zeros would stand in
// front of the minus sign.
int DigitDisplay::CellOf(char ch, bool leading_zero, int32_t value) {
  if (ch == '-') return kDigitMinusCell;
  if (ch >= '0' && ch <= '9') return ch - '0';
  return leading_zero && value >= 0 ? 0 : kDigitBlankCell;
}

void DigitDisplay::Paint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (dc && strip_ && cell_w_ > 0) {
    if (HDC memory = CreateCompatibleDC(dc)) {
      HGDIOBJ old = SelectObject(memory, strip_);
      const std::string text = DigitText(value_, count_);
      for (size_t i = 0; i < text.size(); ++i) {
        const int cell = CellOf(text[i], leading_zero_ == 1, value_);
        BitBlt(dc, static_cast<int>(i) * cell_w_, 0, cell_w_, cell_h_, memory, cell * cell_w_, 0, SRCCOPY);
      }
      // The strip has to leave the memory context before that is deleted, so it can be selected
      // again at the next paint.
      SelectObject(memory, old);
      DeleteDC(memory);
    }
  }
  EndPaint(m_hWnd, &ps);
}

// Keeps the anchored edges in place while the size changes. Without the left flag, a right edge at
// 200 with four cells of 10 pixels gives a width of 46 and x = 154.
void DigitDisplay::Resize() {
  if (!m_hWnd || !IsWindow(m_hWnd)) return;
  InvalidateRect(m_hWnd, nullptr, FALSE);
  RECT r{};
  GetWindowRect(m_hWnd, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  // SetWindowPos places a child relative to its parent's client area, while GetWindowRect returns
  // screen coordinates.
  MapWindowPoints(HWND{}, GetParent(m_hWnd), corners, 2);
  const int width = count_ * cell_w_ + 6;
  const int height = cell_h_ + 6;
  const int x = (anchor_ & kDigitAnchorLeft) ? corners[0].x : corners[1].x - width;
  const int y = (anchor_ & kDigitAnchorTop) ? corners[0].y : corners[1].y - height;
  SetWindowPos(m_hWnd, HWND{}, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

BOOL DigitDisplay::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result, DWORD map_id) {
  if (map_id != 0 || msg != WM_PAINT) return FALSE;
  Paint();
  result = 0;
  return TRUE;
}

}  // namespace gps::component
