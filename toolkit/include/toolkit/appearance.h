// The host's ten appearance values, as a control or pane keeps them.
//
// 1 normal font, 2 bold font, 3 field brush, 4 panel brush (32-bit handle values that belong to the host:
// nothing here deletes them), 5 field background, 6 panel background, 7 list background, 9 text colour
// (COLORREFs); 8 and 10 are stored and not used. A value of 0 is passed on as it is: no WM_SETFONT for
// font 0, and a brush reply of 0 means the default colours to the window layer.
#pragma once

#include <plat/com/unknown.h>
#include <plat/win/winuser.h>

#include <array>

namespace toolkit {

struct Appearance {
  // Index 1 to 10 (0 unused). Colours 5 and 6 start white.
  std::array<LONG, 11> values{0, 0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0};

  HFONT font() const { return HFONT::from_u32(static_cast<uint32_t>(values[1])); }
  HFONT bold_font() const { return HFONT::from_u32(static_cast<uint32_t>(values[2])); }
  HBRUSH brush(int id) const { return HBRUSH::from_u32(static_cast<uint32_t>(values[id])); }
  COLORREF colour(int id) const { return static_cast<COLORREF>(values[id]); }
  // The painters' arrays: colours 5..10 (index 0 field background, 1 panel background, 4 text colour)
  // and brushes 3, 4 (index 0 field brush, 1 panel brush).
  std::array<COLORREF, 6> colours() const;
  std::array<HBRUSH, 2> brushes() const;
};

// Reads values 1 to 10, in this order, from IQuorvelFramework_Appearance found on the framework, else
// through the host's component list. Answers false (values untouched) without a framework or service.
bool ReadAppearance(IUnknown* framework, Appearance* out);

// Sends WM_SETFONT (redraw TRUE) with `font` to every window whose parent is `parent`; nothing for font 0.
void SetFontOfDirectChildren(HWND parent, HFONT font);

}  // namespace toolkit
