/*
 * Paints owner-drawn buttons and labels in several looks, chosen by table rows. A dispatcher finds
 * the row for the control's id, fills the OwnerDrawButtonDesc from the appearance and the row,
 * picks font and image, and calls one painter. The button painters save the DC and then lay down
 * background, frame, edge, content and focus rectangle, each over the one before. The desc belongs
 * to the caller and keeps its icon, image id and size between calls, which lets a repaint reuse
 * the icon. The result is false when no row matches or the painter declines the item.
 */
#include <toolkit/painters.h>

#include <plat/win/icon.h>

#include <algorithm>

namespace toolkit {

namespace {

// Keeps the DC's state for one painting.
class SavedDc {
 public:
  explicit SavedDc(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
  // Runs on early returns too, so painters can select fonts and set colours without putting the
  // old ones back.
  ~SavedDc() { RestoreDC(dc_, level_); }
  // A copy would restore the same saved level twice.
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int level_;
};

RECT Inset(RECT r, int by) {
  // Negative amounts shrink the rectangle: {0, 0, 80, 24} inset by 1 becomes {1, 1, 79, 23}.
  InflateRect(&r, -by, -by);
  return r;
}

void FrameInColour(HDC dc, const RECT& r, COLORREF colour, bool black) {
  if (black) {
    // The stock brush is shared by the system and is not deleted, unlike the solid brush made
    // below for this one frame.
    FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
    return;
  }
  HBRUSH b = CreateSolidBrush(colour);
  FrameRect(dc, &r, b);
  DeleteObject(b);
}

// The frame of a button: around its own client rectangle, or with ODB_HOTFRAME in the parent's DC one
// pixel outside the button's window rectangle.
void DrawButtonFrame(const DRAWITEMSTRUCT& dis, uint32_t flags, COLORREF colour, bool hot) {
  if (!(flags & ODB_HOTFRAME)) {
    FrameInColour(dis.hDC, dis.rcItem, colour, hot);
    return;
  }
  HWND parent = GetParent(dis.hwndItem);
  RECT r{};
  if (!parent || !GetWindowRect(dis.hwndItem, &r)) return;
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  // GetWindowRect answers in screen coordinates, but the parent's DC draws in the parent's client
  // coordinates.
  MapWindowPoints(HWND{}, parent, corners, 2);
  // A button from 10,10 to 90,34 gets the rectangle 9,9 to 91,35. FrameRect draws just inside
  // that, so the line surrounds the button without covering it.
  RECT outside{corners[0].x - 1, corners[0].y - 1, corners[1].x + 1, corners[1].y + 1};
  HDC pdc = GetDC(parent);
  FrameInColour(pdc, outside, colour, hot);
  ReleaseDC(parent, pdc);
}

void DrawEdgeOf(HDC dc, RECT r, bool pressed) { DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT); }

COLORREF TextColour(UINT item_state, COLORREF normal) {
  return (item_state & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : normal;
}

// Word-wrapped text centred both ways: measured first, the block centred in `r`.
void DrawCentredBlock(HDC dc, const char* text, RECT r, UINT align) {
  RECT calc{r.left, r.top, r.right, r.top};
  // DT_CALCRECT draws nothing; it sets the bottom of calc to the height of the wrapped text. It
  // needs the same flags as the real drawing, or the lines would break differently.
  DrawTextA(dc, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | align);
  const int h = calc.bottom - calc.top;
  // With r from 0 to 40 and text 26 high, the block runs from 7 to 33. Text higher than r starts
  // above it, by half the excess.
  const int top = r.top + ((r.bottom - r.top) - h) / 2;
  RECT block{r.left, top, r.right, top + h};
  DrawTextA(dc, text, -1, &block, DT_WORDBREAK | align);
}

// Four 1-pixel columns of 7, 5, 3, 1 pixels (right arrow) or 1, 3, 5, 7 (left arrow), inverted.
void DrawArrows(HDC dc, const RECT& r, uint32_t flags) {
  if (!(flags & (ODB_ARROWRIGHT | ODB_ARROWLEFT))) return;
  // PATINVERT with a white brush flips the pixels underneath, so the arrow shows on light as well
  // as dark backgrounds.
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  const int middle = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    if (flags & ODB_ARROWRIGHT) {
      const int h = 7 - 2 * i;
      // Each column is centred on the middle line: one of 7 pixels starts 3 above it, one of 1
      // pixel starts on it.
      PatBlt(dc, r.right - 10 + i, middle - h / 2, 1, h, PATINVERT);
    }
    if (flags & ODB_ARROWLEFT) {
      const int h = 1 + 2 * i;
      PatBlt(dc, r.left + 5 + i, middle - h / 2, 1, h, PATINVERT);
    }
  }
  SelectObject(dc, old);
}

// Background, frame and edge of the styled, icon and bitmap-text painters. Answers the inset rectangle
// and the background colour.
RECT StyledFrame(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis, bool pressed, COLORREF* bk) {
  HDC dc = dis.hDC;
  // The inset leaves the outermost pixel to the frame drawn further down. With ODB_NOINSET the
  // background covers that pixel first.
  RECT r = (desc.flags & ODB_NOINSET) ? dis.rcItem : Inset(dis.rcItem, 1);
  if (desc.flags & ODB_COLORSWATCH) {
    *bk = desc.swatch;
    SetBkColor(dc, desc.swatch);
    // An empty string with ETO_OPAQUE simply fills r with the background colour, so no brush has
    // to be made.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
  } else {
    // The pressed and the raised look have separate highlight flags; either one picks entry 1 of
    // both brushes and colours.
    const bool hilite = pressed ? (desc.flags & ODB_HILITE_DOWN) : (desc.flags & ODB_HILITE_UP);
    const HBRUSH brush = desc.brushes[hilite ? 1 : 0];
    *bk = desc.colours[hilite ? 1 : 0];
    if (brush) FillRect(dc, &r, brush);
    SetBkColor(dc, *bk);
  }
  // Drawn after the fill so that the background cannot cover it. The test for a null window keeps
  // an item without one from matching a null desc.hot.
  DrawButtonFrame(dis, desc.flags, desc.colours[1], dis.hwndItem && dis.hwndItem == desc.hot);
  DrawEdgeOf(dc, r, pressed);
  return r;
}

void FocusIfAsked(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis, const RECT& r) {
  if ((dis.itemState & ODS_FOCUS) && !(desc.flags & ODB_NOFOCUSRECT)) {
    // Two pixels in from r, clear of the raised or sunken edge.
    RECT f = Inset(r, 2);
    DrawFocusRect(dis.hDC, &f);
  }
}

// A bitmap resource loaded for one painting: plain (disabled look) or with its top-left pixel's colour
// mapped to `background`. Both handles freed when it goes.
class PaintingBitmap {
 public:
  PaintingBitmap(HMODULE module, int32_t id, bool mapped, COLORREF background) {
    // With such an id, or after a failed load, both handles stay null, loaded() is false and Draw
    // does nothing.
    if (id <= 0) return;
    plain_ = LoadBitmapA(module, MAKEINTRESOURCEA(static_cast<uint32_t>(id)));
    if (!plain_) return;
    BITMAP bm{};
    GetObjectA(plain_, sizeof bm, &bm);
    size_ = SIZE{bm.bmWidth, bm.bmHeight};
    if (!mapped) return;
    HDC mem = CreateCompatibleDC(HDC{});
    // If no memory DC can be had, the corner colour equals the background and the mapping changes
    // nothing.
    COLORREF corner = background;
    if (mem) {
      HGDIOBJ old = SelectObject(mem, plain_);
      corner = GetPixel(mem, 0, 0);
      // The bitmap must leave the DC before the DC is deleted, and it can be selected into only
      // one DC at a time.
      SelectObject(mem, old);
      DeleteDC(mem);
    }
    COLORMAP map{corner, background};
    mapped_ = CreateMappedBitmap(module, id, 0, &map, 1);
  }
  ~PaintingBitmap() {
    if (mapped_) DeleteObject(mapped_);
    if (plain_) DeleteObject(plain_);
  }
  // A copy would delete the same two bitmaps a second time.
  PaintingBitmap(const PaintingBitmap&) = delete;
  PaintingBitmap& operator=(const PaintingBitmap&) = delete;

  bool loaded() const { return static_cast<bool>(plain_); }
  SIZE size() const { return size_; }
  void Draw(HDC dc, int x, int y, bool disabled) const {
    if (!plain_) return;
    // The plain bitmap also serves an enabled button whose mapped copy could not be made.
    if (disabled || !mapped_) {
      DrawStateA(dc, HBRUSH{}, nullptr, static_cast<LPARAM>(plain_.to_u32()), 0, x, y, size_.cx, size_.cy,
                 DST_BITMAP | (disabled ? DSS_DISABLED : DSS_NORMAL));
      return;
    }
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, mapped_);
    BitBlt(dc, x, y, size_.cx, size_.cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }

 private:
  HBITMAP plain_{};
  HBITMAP mapped_{};
  SIZE size_{0, 0};
};

// The image's x and y: x 6 with text, else centred (3 without a size); y centred (3 without a size);
// moved 1,1 when pressed; ODB_ICONOFFSET moves it 5 left and 1 up.
POINT ImagePosition(const RECT& r, int cx, int cy, uint32_t flags, bool pressed) {
  POINT p;
  // A 16 by 16 image in a rectangle from 0,0 to 100,30 without text goes to 42,7. Pressed it goes
  // to 43,8, and with ODB_ICONOFFSET as well to 38,7.
  p.x = r.left + ((flags & ODB_TEXT) ? 6 : (cx > 0 ? ((r.right - r.left) - cx) / 2 : 3));
  p.y = r.top + (cy > 0 ? ((r.bottom - r.top) - cy) / 2 : 3);
  if (pressed) {
    p.x += 1;
    p.y += 1;
  }
  if (flags & ODB_ICONOFFSET) {
    p.x -= 5;
    p.y -= 1;
  }
  return p;
}

void DrawTextRightOf(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis, const RECT& r, int left) {
  char text[kButtonTextBuffer] = {};
  // A longer caption is cut to fit the buffer and still ends with a null character.
  GetWindowTextA(dis.hwndItem, text, sizeof text);
  HDC dc = dis.hDC;
  if (desc.font) SelectObject(dc, desc.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TextColour(dis.itemState, desc.colours[4]));
  RECT t{left, r.top, r.right, r.bottom};
  // Only y moves here, because `left` already contains the pressed shift of the image.
  if (IsPressed(desc.flags, desc.state, dis.itemState)) OffsetRect(&t, 0, 1);
  DrawTextA(dc, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// A label's text (at most 511 characters) and its background: brush 1, colour 1, text colour 4, font.
RECT PrepareLabel(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis, char (&text)[kLabelTextBuffer]) {
  HDC dc = dis.hDC;
  if (dis.hwndItem) GetWindowTextA(dis.hwndItem, text, kLabelTextBuffer);
  RECT r = dis.rcItem;
  if (desc.brushes[1]) FillRect(dc, &r, desc.brushes[1]);
  SetBkColor(dc, desc.colours[1]);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, desc.colours[4]);
  // Font, colours and mode stay set for the caller's text call, so the caller must hold a SavedDc.
  if (desc.font) SelectObject(dc, desc.font);
  return r;
}

}  // namespace

void OwnerDrawButtonDesc::LoadIcon(HMODULE module, int32_t id) {
  // Both ids mean "no image": the icon is dropped, so the icon painter draws none.
  if (id == -1 || id == 0) {
    icon = HICON{};
    image_id = id;
    return;
  }
  // The same id with an icon in hand needs no loading. FillCommon sets image_id to 0 when the size
  // changes, which defeats this test; a null icon is tried again at the next painting.
  if (id == image_id && icon) return;
  icon = plat::win::LoadResourceIcon(module, static_cast<UINT>(id), cx, cy, true);
  image_id = id;
}

bool IsPressed(uint32_t flags, uint32_t state, UINT item_state) {
  // A latching button follows bit 0 of its stored state and ignores the mouse: state 3 is pressed,
  // state 2 is not. Other buttons follow the item's selected state.
  return (flags & ODB_LATCH) ? (state & 1) != 0 : (item_state & ODS_SELECTED) != 0;
}

HFONT PickItemFont(uint32_t flags, uint32_t state, UINT item_state, bool window_enabled, HFONT normal, HFONT bold) {
  if (!(flags & ODB_TEXT)) return normal;
  HFONT font = normal;
  const bool pressed = IsPressed(flags, state, item_state);
  // The two tests add up: either can choose bold and neither goes back to normal. With
  // ODB_BOLD_DOWN and ODB_BOLD_DISABLED, a raised button in a disabled window is bold through the
  // second test.
  if ((pressed && (flags & ODB_BOLD_DOWN)) || (!pressed && (flags & ODB_BOLD_UP))) font = bold;
  if ((!window_enabled && (flags & ODB_BOLD_DISABLED)) || (window_enabled && (flags & ODB_BOLD_ENABLED))) font = bold;
  return font;
}

bool PaintFlatButton(const DRAWITEMSTRUCT& dis, std::span<const COLORREF, 6> colours,
                     std::span<const HBRUSH, 2> brushes, HWND hot, HFONT font) {
  HDC dc = dis.hDC;
  if (!dc) return false;
  SavedDc saved(dc);
  char text[kButtonTextBuffer] = {};
  if (dis.hwndItem) GetWindowTextA(dis.hwndItem, text, sizeof text);
  RECT inner = Inset(dis.rcItem, 1);
  if (brushes[0]) FillRect(dc, &inner, brushes[0]);
  // An item of another type gets the background only, and the answer is false.
  if (dis.CtlType != ODT_BUTTON) return false;
  const bool pressed = (dis.itemState & ODS_SELECTED) != 0;
  FrameInColour(dc, dis.rcItem, colours[1], dis.hwndItem && dis.hwndItem == hot);
  DrawEdgeOf(dc, inner, pressed);
  RECT t = Inset(inner, 2);
  if (pressed) OffsetRect(&t, 1, 1);
  if (font) SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TextColour(dis.itemState, colours[4]));
  DrawTextA(dc, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (dis.itemState & ODS_FOCUS) {
    // Taken from inner again rather than from t, so the focus rectangle stays put while the
    // pressed text moves.
    RECT f = Inset(inner, 2);
    DrawFocusRect(dc, &f);
  }
  return true;
}

bool PaintBitmapButton(HMODULE module, int32_t bitmap_id, const DRAWITEMSTRUCT& dis,
                       std::span<const COLORREF, 6> colours, std::span<const HBRUSH, 2> brushes, HWND hot) {
  HDC dc = dis.hDC;
  if (!dc || dis.CtlType != ODT_BUTTON) return false;
  SavedDc saved(dc);
  RECT inner = Inset(dis.rcItem, 1);
  if (brushes[0]) FillRect(dc, &inner, brushes[0]);
  const bool pressed = (dis.itemState & ODS_SELECTED) != 0;
  const bool disabled = (dis.itemState & ODS_DISABLED) != 0;
  FrameInColour(dc, dis.rcItem, colours[1], dis.hwndItem && dis.hwndItem == hot);
  DrawEdgeOf(dc, inner, pressed);
  // The mapped copy is made only for the enabled look, since the disabled look is drawn from the
  // plain bitmap. Mapping the corner colour to colours[0] lets the bitmap's background pass into
  // the button face.
  PaintingBitmap bitmap(module, bitmap_id, !disabled, colours[0]);
  if (bitmap.loaded()) {
    // With inner from 1 to 79 and a bitmap 20 wide, x is 1 + (78 - 20) / 2 = 30.
    int x = inner.left + ((inner.right - inner.left) - bitmap.size().cx) / 2;
    int y = inner.top + ((inner.bottom - inner.top) - bitmap.size().cy) / 2;
    if (pressed) {
      ++x;
      ++y;
    }
    bitmap.Draw(dc, x, y, disabled);
  }
  if (dis.itemState & ODS_FOCUS) {
    RECT f = Inset(inner, 2);
    DrawFocusRect(dc, &f);
  }
  return true;
}

bool PaintStyledButton(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  if (!dc) return false;
  SavedDc saved(dc);
  char text[kButtonTextBuffer] = {};
  if ((desc.flags & ODB_TEXT) && dis.hwndItem) GetWindowTextA(dis.hwndItem, text, sizeof text);
  const bool pressed = IsPressed(desc.flags, desc.state, dis.itemState);
  // StyledFrame writes this on every path; the value itself is not needed in this painter.
  COLORREF bk = 0;
  const RECT r = StyledFrame(desc, dis, pressed, &bk);
  if (desc.flags & ODB_TEXT) {
    if (desc.font) SelectObject(dc, desc.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TextColour(dis.itemState, desc.colours[4]));
    RECT t = Inset(r, 2);
    if (pressed) OffsetRect(&t, 1, 1);
    // ODB_ALTTEXT allows the caption to wrap over several lines; otherwise it is kept on one.
    if (desc.flags & ODB_ALTTEXT)
      DrawCentredBlock(dc, text, t, DT_CENTER);
    else
      DrawTextA(dc, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // Placed from the full item rectangle, so ODB_NOINSET does not move the arrows. Coming after the
  // text, they invert any of it they overlap.
  DrawArrows(dc, dis.rcItem, desc.flags);
  FocusIfAsked(desc, dis, r);
  return true;
}

bool PaintIconTextButton(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  if (!dc) return false;
  SavedDc saved(dc);
  const bool pressed = IsPressed(desc.flags, desc.state, dis.itemState);
  COLORREF bk = 0;
  const RECT r = StyledFrame(desc, dis, pressed, &bk);
  const POINT at = ImagePosition(dis.rcItem, desc.cx, desc.cy, desc.flags, pressed);
  if (desc.icon)
    DrawStateA(dc, HBRUSH{}, nullptr, static_cast<LPARAM>(desc.icon.to_u32()), 0, at.x, at.y, desc.cx, desc.cy,
               DST_ICON | ((dis.itemState & ODS_DISABLED) ? DSS_DISABLED : DSS_NORMAL));
  // With the item's left at 0, an icon 16 wide and no ODB_ICONOFFSET, the icon is at 6 and the
  // text area starts at 6 + 16 + 3 = 25, or at 26 when pressed.
  if (desc.flags & ODB_TEXT) DrawTextRightOf(desc, dis, r, at.x + desc.cx + 3);
  DrawArrows(dc, dis.rcItem, desc.flags);
  FocusIfAsked(desc, dis, r);
  return true;
}

bool PaintBitmapTextButton(const OwnerDrawButtonDesc& desc, HMODULE module, int32_t bitmap_id,
                           const DRAWITEMSTRUCT& dis, int32_t /*extra*/) {
  HDC dc = dis.hDC;
  if (!dc) return false;
  SavedDc saved(dc);
  const bool pressed = IsPressed(desc.flags, desc.state, dis.itemState);
  const bool disabled = (dis.itemState & ODS_DISABLED) != 0;
  COLORREF bk = 0;
  const RECT r = StyledFrame(desc, dis, pressed, &bk);
  // Has to follow StyledFrame, which sets bk to the colour that goes with this state, be it
  // swatch, highlight or normal.
  PaintingBitmap bitmap(module, bitmap_id, !disabled, bk);
  // A size in the desc only affects the placing of image and text; the bitmap is drawn in its own
  // size, without stretching.
  const int cx = desc.cx > 0 ? desc.cx : bitmap.size().cx;
  const int cy = desc.cy > 0 ? desc.cy : bitmap.size().cy;
  const POINT at = ImagePosition(dis.rcItem, cx, cy, desc.flags, pressed);
  bitmap.Draw(dc, at.x, at.y, disabled);
  if (desc.flags & ODB_TEXT) DrawTextRightOf(desc, dis, r, at.x + cx + 3);
  DrawArrows(dc, dis.rcItem, desc.flags);
  FocusIfAsked(desc, dis, r);
  return true;
}

bool PaintLabelButton(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  if (!dc || dis.CtlType != ODT_BUTTON) return false;
  SavedDc saved(dc);
  char text[kLabelTextBuffer] = {};
  RECT r = PrepareLabel(desc, dis, text);
  // The lines are left-aligned while the block as a whole is centred vertically.
  DrawCentredBlock(dc, text, r, DT_LEFT);
  return true;
}

bool PaintEllipsisLabel(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  // Unlike PaintLabelButton, this one accepts static controls only, and only while they are
  // visible.
  if (!dc || dis.CtlType != ODT_STATIC || !IsWindowVisible(dis.hwndItem)) return false;
  SavedDc saved(dc);
  char text[kLabelTextBuffer] = {};
  RECT r = PrepareLabel(desc, dis, text);
  DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
  return true;
}

bool PaintColorButton(const OwnerDrawButtonDesc& desc, const PaneOwnerDrawEntry& row, const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  if (!dc) return false;
  SavedDc saved(dc);
  RECT inner = Inset(dis.rcItem, 1);
  if (desc.brushes[0]) FillRect(dc, &inner, desc.brushes[0]);
  const bool pressed = IsPressed(row.flags, row.state, dis.itemState);
  FrameInColour(dc, dis.rcItem, desc.colours[1], dis.hwndItem && dis.hwndItem == desc.hot);
  DrawEdgeOf(dc, inner, pressed);
  RECT swatch = Inset(inner, 2);
  // A row size gives a centred swatch: an area from 3,3 to 39,19 with a size of 16 by 10 gives
  // 13,6 to 29,16. Without a size the swatch fills the area.
  if (row.cx > 0 && row.cy > 0) {
    const int x = swatch.left + ((swatch.right - swatch.left) - row.cx) / 2;
    const int y = swatch.top + ((swatch.bottom - swatch.top) - row.cy) / 2;
    swatch = RECT{x, y, x + row.cx, y + row.cy};
  }
  if (pressed) OffsetRect(&swatch, 1, 1);
  SetBkColor(dc, static_cast<COLORREF>(row.extra));
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &swatch, "", 0, nullptr);
  if (dis.itemState & ODS_FOCUS) {
    RECT f = Inset(inner, 2);
    DrawFocusRect(dc, &f);
  }
  return true;
}

namespace {

// The dispatchers skip rows of other kinds and search on, so a later row with the same id can
// still match.
bool IsDrawnKind(int32_t kind) { return kind >= 1 && kind <= 10; }

void FillCommon(OwnerDrawButtonDesc& desc, const Appearance& appearance, HWND hot, int cx, int cy, uint32_t flags,
                uint32_t state) {
  desc.colours = appearance.colours();
  desc.brushes = appearance.brushes();
  desc.hot = hot;
  desc.font = appearance.font();
  // Must come before cx and cy are overwritten. LoadIcon never loads id 0, so a real id cannot
  // match it.
  if (desc.cx != cx || desc.cy != cy) desc.image_id = 0;  // another size loads again
  desc.cx = cx;
  desc.cy = cy;
  desc.flags = flags;
  desc.state = state;
}

HFONT ItemFont(const OwnerDrawButtonDesc& desc, const DRAWITEMSTRUCT& dis, const Appearance& appearance) {
  // Reads flags and state from the desc, so FillCommon must have run. The enabled state comes from
  // the window, not from the item's draw state.
  return PickItemFont(desc.flags, desc.state, dis.itemState, IsWindowEnabled(dis.hwndItem) != FALSE,
                      appearance.font(), appearance.bold_font());
}

// Kinds 1 to 6, the same in both dispatchers. `pressed_image` is the pane row's pressed id (kind 6).
bool PaintSharedKind(int32_t kind, int32_t image, int32_t pressed_image, int32_t extra, const DRAWITEMSTRUCT& dis,
                     OwnerDrawButtonDesc& desc, const Appearance& appearance, HMODULE module) {
  switch (kind) {
    case ODK_FLATBUTTON:
      // Takes the normal font directly, so the bold flags have no effect on this kind.
      return PaintFlatButton(dis, desc.colours, desc.brushes, desc.hot, appearance.font());
    case ODK_BITMAPBUTTON:
      return PaintBitmapButton(module, image, dis, desc.colours, desc.brushes, desc.hot);
    case ODK_STYLEDBUTTON:
      desc.font = ItemFont(desc, dis, appearance);
      return PaintStyledButton(desc, dis);
    case ODK_BITMAPTEXTBUTTON:
      desc.font = ItemFont(desc, dis, appearance);
      return PaintBitmapTextButton(desc, module, image, dis, extra);
    case ODK_ICONTEXTBUTTON:
    case ODK_ICONTEXTBUTTON2: {
      const bool pressed = IsPressed(desc.flags, desc.state, dis.itemState);
      // Only ODK_ICONTEXTBUTTON2 swaps images. Each change between the two ids makes LoadIcon load
      // again, since the desc holds a single icon.
      desc.LoadIcon(module, kind == ODK_ICONTEXTBUTTON2 && pressed ? pressed_image : image);
      desc.font = ItemFont(desc, dis, appearance);
      return PaintIconTextButton(desc, dis);
    }
    default:
      return false;
  }
}

}  // namespace

bool DispatchPaneOwnerDraw(std::span<const PaneOwnerDrawEntry> rows, const DRAWITEMSTRUCT& dis,
                           OwnerDrawButtonDesc& desc, const Appearance& appearance, HWND hot, HMODULE module) {
  for (const PaneOwnerDrawEntry& row : rows) {
    // The end row stops the search even if the span goes on behind it.
    if (row.kind == ODK_END) return false;
    if (row.id != static_cast<int32_t>(dis.CtlID) || !IsDrawnKind(row.kind)) continue;
    FillCommon(desc, appearance, hot, row.cx, row.cy, row.flags, row.state);
    // Set for each matching row, but StyledFrame reads it only under ODB_COLORSWATCH.
    desc.swatch = static_cast<COLORREF>(row.extra);
    switch (row.kind) {
      case 7: {
        const bool pressed = IsPressed(desc.flags, desc.state, dis.itemState);
        // A disabled window outranks the pressed state, so a latched button that is disabled shows
        // its disabled image.
        const int32_t image = !IsWindowEnabled(dis.hwndItem) ? row.image_disabled
                              : pressed                      ? row.image_pressed
                                                             : row.image_normal;
        desc.font = ItemFont(desc, dis, appearance);
        return PaintBitmapTextButton(desc, module, image, dis, row.extra);
      }
      case 8:
        desc.font = appearance.font();
        return PaintLabelButton(desc, dis);
      case 9:
        desc.font = (row.flags & ODB_BOLD) ? appearance.bold_font() : appearance.font();
        return PaintEllipsisLabel(desc, dis);
      case 10:
        return PaintColorButton(desc, row, dis);
      default:
        return PaintSharedKind(row.kind, row.image_normal, row.image_pressed, row.extra, dis, desc, appearance, module);
    }
  }
  return false;
}

bool DispatchControlOwnerDraw(std::span<const ControlOwnerDrawEntry> rows, const DRAWITEMSTRUCT& dis,
                              OwnerDrawButtonDesc& desc, const Appearance& appearance, HWND hot, HMODULE module,
                              COLORREF control_bk) {
  for (const ControlOwnerDrawEntry& row : rows) {
    if (row.kind == ODK_END) return false;
    if (row.id != static_cast<int32_t>(dis.CtlID) || !IsDrawnKind(row.kind)) continue;
    FillCommon(desc, appearance, hot, row.cx, row.cy, row.flags, row.state);
    // Kinds 7 to 9 choose other painters here than in DispatchPaneOwnerDraw: 7 is a label here but
    // a bitmap with text there. Rows cannot move between the tables unchanged.
    switch (row.kind) {
      case 7:
        desc.font = appearance.font();
        return PaintLabelButton(desc, dis);
      case 8:
        desc.font = (row.flags & ODB_BOLD) ? appearance.bold_font() : appearance.font();
        return PaintEllipsisLabel(desc, dis);
      case 9: {
        // The enabled state picks the icon, and a change of state loads the other one.
        desc.LoadIcon(module, IsWindowEnabled(dis.hwndItem) ? row.image_enabled : row.image_disabled);
        desc.font = ItemFont(desc, dis, appearance);
        DRAWITEMSTRUCT enabled_look = dis;
        // The row has its own image for the disabled state, so the system's disabled effect must
        // not be applied on top. The caption keeps its normal colour for the same reason.
        enabled_look.itemState &= ~ODS_DISABLED;
        return PaintIconTextButton(desc, enabled_look);
      }
      case ODK_TABBUTTON:
        // The swatch is the caller's control background rather than a value from the row, so such
        // a button takes on the colour of its surroundings.
        if (row.flags & ODB_COLORSWATCH) desc.swatch = control_bk;
        desc.font = ItemFont(desc, dis, appearance);
        return PaintStyledButton(desc, dis);
      default:
        // Kinds 1 to 6 read the same fields in both tables: kind 6's pressed image is the row's second one.
        return PaintSharedKind(row.kind, row.image_enabled, row.image_disabled, 0, dis, desc, appearance, module);
    }
  }
  return false;
}

}  // namespace toolkit
