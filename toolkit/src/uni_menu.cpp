/*
 * Measures and paints the items of an owner-drawn menu whose item data is a pointer to the text.
 * Both paths create the fonts on first use. Painting fills the background, draws the text or
 * separator, and then frames the selected item. The frame is removed by drawing it again in the
 * menu colour, so a selection change needs no new background.
 */
#include <toolkit/uni_menu.h>

#include <cstring>

namespace toolkit {

namespace {

CRuntimeClass g_uni_menu_class{"CUniMenu", static_cast<int>(sizeof(CUniMenu)), 0xFFFF, nullptr, nullptr};

const char* TextOf(ULONG_PTR data) {
  const char* text = reinterpret_cast<const char*>(data);
  return text ? text : "";
}

void FrameIn(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FrameRect(dc, &r, b);
  DeleteObject(b);
}

void LineIn(HDC dc, COLORREF colour, int x1, int y, int x2) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y, nullptr);
  LineTo(dc, x2, y);
  // A pen cannot be deleted while it is selected in a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

CUniMenu::~CUniMenu() {
  if (normal_font_) DeleteObject(normal_font_);
  if (bold_font_) DeleteObject(bold_font_);
  DestroyMenu();
}

const CRuntimeClass* CUniMenu::GetRuntimeClass() const { return &g_uni_menu_class; }

HFONT CUniMenu::MakeFont(int weight, bool with_face, LOGFONTA* lf) const {
  // The negative height asks for a character height rather than a cell height.
  HFONT f = CreateFontA(-font_height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, fixed_pitch ? 0x31 : 0,
                        with_face ? face.c_str() : nullptr);
  if (f) GetObjectA(f, sizeof *lf, lf);
  return f;
}

bool CUniMenu::CreateFonts() {
  // Creation is attempted once, whatever the outcome. The face, height and pitch must therefore be
  // set before the first measure or draw; later changes have no effect on these fonts.
  if (normal_font_ || fonts_tried_) return static_cast<bool>(normal_font_);
  fonts_tried_ = true;
  normal_font_ = MakeFont(FW_NORMAL, true, &normal_lf_);
  if (!normal_font_) normal_font_ = MakeFont(FW_NORMAL, false, &normal_lf_);
  bold_font_ = MakeFont(FW_BOLD, true, &bold_lf_);
  // Bold falls back step by step: the face at normal bold weight, the face at 900, then 900
  // without a face. A missing bold font does not fail the call, since drawing can use the normal
  // one.
  if (!bold_font_) bold_font_ = MakeFont(900, true, &bold_lf_);
  if (!bold_font_) bold_font_ = MakeFont(900, false, &bold_lf_);
  return static_cast<bool>(normal_font_);
}

COLORREF CUniMenu::InverseMenuColour() const {
  // A menu colour of (192, 192, 192) gives a frame of (63, 63, 63).
  return RGB(255 - GetRValue(menu_colour), 255 - GetGValue(menu_colour), 255 - GetBValue(menu_colour));
}

void CUniMenu::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (!mis) return;
  CreateFonts();
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  HGDIOBJ old{};
  // The bold font is preferred for measuring whatever the item, so an item leaves room for its
  // text if it becomes the default.
  if (bold_font_)
    old = SelectObject(dc, bold_font_);
  else if (normal_font_)
    old = SelectObject(dc, normal_font_);
  const char* text = TextOf(mis->itemData);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  // A text extent of 40 by 13 gives an item of 55 by 17; part of the extra width is the 8-pixel
  // left margin used when drawing.
  mis->itemWidth = static_cast<UINT>(size.cx + 15);
  mis->itemHeight = static_cast<UINT>(size.cy + 4);
  if (old) SelectObject(dc, old);
  ReleaseDC(desktop, dc);
}

void CUniMenu::DrawItem(DRAWITEMSTRUCT* dis) {
  if (!dis || !dis->hDC) return;
  if (!CreateFonts()) return;
  HDC dc = dis->hDC;
  if (dis->itemAction & ODA_DRAWENTIRE) {
    HBRUSH b = CreateSolidBrush(menu_colour);
    FillRect(dc, &dis->rcItem, b);
    DeleteObject(b);
  }
  DrawItemContent(dis, dc);
  // These two ids get their content but no selection frame.
  if (dis->itemID == kSeparatorId || dis->itemID == kUnframedId) return;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  if (selected && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
    FrameIn(dc, dis->rcItem, InverseMenuColour());
  else if (!selected && (dis->itemAction & ODA_SELECT))
    FrameIn(dc, dis->rcItem, menu_colour);
}

void CUniMenu::DrawItemContent(DRAWITEMSTRUCT* dis, HDC dc) {
  if (!dis || !dc) return;
  RECT work = dis->rcItem;
  work.left += 8;
  // Text drawn transparently keeps the background, which the two overlapping passes for greyed
  // text depend on.
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  if (dis->itemID != kSeparatorId) {
    HFONT font = (bold_font_ && (dis->itemState & ODS_DEFAULT)) ? bold_font_ : normal_font_;
    HGDIOBJ old_font = font ? SelectObject(dc, font) : HGDIOBJ{};
    const char* text = TextOf(dis->itemData);
    const bool greyed = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    if (*text) {
      // An action that reports only a focus change redraws nothing for an enabled item.
      if (!greyed && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        SetTextColor(dc, text_colour);
        RECT r = work;
        OffsetRect(&r, 1, 1);
        DrawTextA(dc, text, -1, &r, text_format);
      } else if (greyed) {
        // The light copy at offset 2 goes first and the shadow copy at offset 1 covers it, which
        // gives the engraved look; the reverse order would hide the shadow.
        RECT r = work;
        OffsetRect(&r, 2, 2);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, text, -1, &r, text_format);
        r = work;
        OffsetRect(&r, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
        DrawTextA(dc, text, -1, &r, text_format);
      }
    }
    if (old_font) SelectObject(dc, old_font);
  } else {
    const int mode = SetBkMode(dc, OPAQUE);
    HBRUSH b = CreateSolidBrush(menu_colour);
    FillRect(dc, &work, b);
    DeleteObject(b);
    // For an item from 10 to 20 the light line lies at 15 and the dark one at 16, starting one
    // pixel further right, so the pair looks grooved.
    const int middle = (work.top + work.bottom) / 2;
    LineIn(dc, GetSysColor(COLOR_BTNHIGHLIGHT), work.left, middle, work.right);
    LineIn(dc, GetSysColor(COLOR_BTNSHADOW), work.left + 1, middle + 1, work.right);
    SetBkMode(dc, mode);
  }
  SetBkMode(dc, old_mode);
}

}  // namespace toolkit
