// CUniMenu: an owner-drawn popup menu drawn in its own font and colours.
//
// The caller attaches a popup menu, appends MF_OWNERDRAW items whose item data is a pointer to the item's
// zero-terminated text, and tracks the menu; while it is up the platform's CMenu routes the owner's
// WM_MEASUREITEM / WM_DRAWITEM for it to MeasureItem / DrawItem. Item id 0 is a separator; item id 999 is
// drawn without a selection frame.
//
// The texts are the caller's and must stay in place while the menu is up. A CString holds a std::string,
// so the short texts of a growing CStringArray move: fill the array completely before taking pointers.
// A null item data is an empty text (measured as such, drawn as an empty item).
//
// Fonts are made once, on first use: height -11, the face (default "Arial"), weight 400; without the
// face if that fails. The bold font: weight 700, else 900 with the face, else 900 without. Without a
// normal font items are measured in the DC's font and nothing is drawn. The destructor deletes the fonts
// made and destroys the menu.
#pragma once

#include <plat/mfc/cobject.h>
#include <plat/win/font.h>
#include <plat/win/gdi.h>
#include <plat/win/wrappers.h>

#include <string>

namespace toolkit {

class CUniMenu : public CMenu {
 public:
  static constexpr UINT kSeparatorId = 0;
  static constexpr UINT kUnframedId = 999;

  CUniMenu() = default;
  ~CUniMenu() override;

  // A plain record named "CUniMenu" with no base (the platform CMenu is not a CObject).
  const CRuntimeClass* GetRuntimeClass() const;

  void MeasureItem(MEASUREITEMSTRUCT* mis) override;
  void DrawItem(DRAWITEMSTRUCT* dis) override;
  // Makes the fonts once; answers whether the normal font exists.
  bool CreateFonts();
  void DrawItemContent(DRAWITEMSTRUCT* dis, HDC dc);

  COLORREF text_colour = 0;
  COLORREF menu_colour = RGB(223, 208, 174);
  bool fixed_pitch = true;
  int font_height = 11;
  std::string face = "Arial";
  UINT text_format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;  // 0x8024

  HFONT normal_font() const { return normal_font_; }
  HFONT bold_font() const { return bold_font_; }
  const LOGFONTA& normal_logfont() const { return normal_lf_; }
  const LOGFONTA& bold_logfont() const { return bold_lf_; }

 private:
  HFONT MakeFont(int weight, bool with_face, LOGFONTA* lf) const;
  COLORREF InverseMenuColour() const;

  bool fonts_tried_ = false;
  HFONT normal_font_{};
  HFONT bold_font_{};
  LOGFONTA normal_lf_{};
  LOGFONTA bold_lf_{};
};

}  // namespace toolkit
