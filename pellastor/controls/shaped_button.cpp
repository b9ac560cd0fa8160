// The shaped push button: faces, edges, painting inside the shape, the mouse and the colour record.
#include <pellastor/controls/shaped_button.h>

#include <pellastor/controls/colour_set.h>

#include <plat/win/font.h>
#include <plat/win/gdi.h>

namespace pellastor {

namespace {

// Draws a push button of any region shape from four bitmaps rendered in advance, one per face.
// Changes to size, text or colours set m_bRenderFaces; the next DrawItem renders all faces again,
// then copies the one that ChooseFace picks, clipped to the shape. WindowProc keeps the hot, down
// and capture flags and, for the check style, m_nCheck. Before the window exists, position, text
// and the disabled state are kept in members.
constexpr int kHilight = COLOR_BTNHIGHLIGHT;

// The colour is a system colour index, not an RGB value; it is turned into a brush while drawing.
struct Band {
  int dx, dy, colour;
};
// Edge bands by edge mode and face, in drawing order: each is the shape minus the shape moved by (dx, dy).
constexpr Band kDoubleRaised[] = {{2, 2, kHilight}, {-2, -2, COLOR_BTNSHADOW}, {1, 1, COLOR_3DLIGHT}, {-1, -1, COLOR_3DDKSHADOW}};
// Same offsets as the raised edge with light and dark exchanged, which makes the button look
// sunken.
constexpr Band kDoublePressed[] = {{2, 2, COLOR_3DDKSHADOW}, {-2, -2, COLOR_3DLIGHT}, {1, 1, COLOR_BTNSHADOW}, {-1, -1, kHilight}};
constexpr Band kSingleRaised[] = {{1, 1, kHilight}, {-1, -1, COLOR_3DDKSHADOW}};
constexpr Band kSinglePressed[] = {{1, 1, COLOR_3DDKSHADOW}, {-1, -1, kHilight}};

}  // namespace

CShapedButton::CShapedButton() : m_textColour(GetSysColor(COLOR_BTNTEXT)) { m_faceColours.fill(GetSysColor(COLOR_BTNFACE)); }

CShapedButton::~CShapedButton() { FreeFaces(); }

void CShapedButton::FreeFaces() {
  for (CBitmap& b : m_faces) b.DeleteObject();
}

// Copies the region, so the caller keeps its own. A null region removes the shape and the window
// is a full rectangle again.
void CShapedButton::SetShape(HRGN region) {
  m_region.DeleteObject();
  if (region) {
    // CombineRgn needs an existing destination region, hence the empty rectangle first.
    m_region.CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(m_region, region, HRGN{}, RGN_COPY);
  }
  if (GetSafeHwnd()) {
    HRGN copy{};
    if (m_region.GetSafeHandle()) {
      copy = CreateRectRgn(0, 0, 0, 0);
      ::CombineRgn(copy, m_region, HRGN{}, RGN_COPY);
    }
    SetWindowRgn(m_hWnd, copy, TRUE);  // the window owns the copy
    RedrawFaces();
  }
}

// Tries the window's own region, then the stored one, then the client rectangle. The out region
// must not hold a handle yet, because one is created in it here.
void CShapedButton::ShapeOf(CRgn& out) const {
  out.CreateRectRgn(0, 0, 0, 0);
  if (GetSafeHwnd() && GetWindowRgn(m_hWnd, out) != RGN_ERROR) return;
  if (m_region.GetSafeHandle()) {
    out.CopyRgn(&m_region);
    return;
  }
  RECT r{};
  if (GetSafeHwnd()) GetClientRect(&r);
  out.SetRectRgn(r.left, r.top, r.right, r.bottom);
}

bool CShapedButton::Inside(POINT p) const {
  CRgn shape;
  ShapeOf(shape);
  RECT box{};
  shape.GetRgnBox(&box);
  return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom && shape.PtInRegion(p);
}

BOOL CShapedButton::SetFlatColors(BOOL flat) {
  const BOOL old = (m_nStyle & SBS_FLATCOLORS) ? TRUE : FALSE;
  ModifyButtonStyle(SBS_FLATCOLORS, flat ? SBS_FLATCOLORS : 0);
  return old;
}

void CShapedButton::ModifyButtonStyle(uint32_t remove, uint32_t add) {
  const uint32_t old = m_nStyle;
  // Bits are removed before others are added, so a bit named in both ends up set.
  m_nStyle = (m_nStyle & ~remove) | add;
  if (m_nStyle & SBS_FLATCOLORS) {
    // Flat colours overwrite the other faces with the normal colour. Clearing the style later does
    // not bring them back; that takes a new colour record.
    m_faceColours[kFacePressed] = m_faceColours[kFaceHot] = m_faceColours[kFaceDisabled] = m_faceColours[kFaceNormal];
    RedrawFaces();
  }
  if (m_nStyle & SBS_DROPDISABLED) m_faces[kFaceDisabled].DeleteObject();
  if ((old & SBS_RENDERONPAINT) && !(m_nStyle & SBS_RENDERONPAINT)) RedrawFaces();
}

void CShapedButton::SetDrawMode(int32_t edgeMode, BOOL acceptColourRecords) {
  m_nEdgeMode = edgeMode;
  m_nStyle = acceptColourRecords ? (m_nStyle | SBS_COLORRECORD) : (m_nStyle & ~SBS_COLORRECORD);
  // Only marks the faces; the new edges appear with the next paint.
  m_bRenderFaces = true;
}

void CShapedButton::SetToolTip(int32_t stringId) {
  m_nToolTipId = stringId;
  if (GetSafeHwnd())
    if (HWND parent = ::GetParent(m_hWnd))
      ::SendMessageA(parent, WMX_ADDTOOLTIP, static_cast<WPARAM>(stringId), reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
}

void CShapedButton::SetCheck(int check) {
  // An owner-drawn button has no check state of its own, so for this style it is kept in m_nCheck.
  if (m_nStyle & SBS_CHECK) {
    m_nCheck = check;
    if (GetSafeHwnd()) Invalidate(FALSE);
  } else if (GetSafeHwnd()) {
    CButton::SetCheck(check);
  }
}

int CShapedButton::GetCheck() const {
  if (m_nStyle & SBS_CHECK) return m_nCheck;
  return GetSafeHwnd() ? CButton::GetCheck() : 0;
}

void CShapedButton::EnableButton(BOOL enable) {
  if (GetSafeHwnd()) EnableWindow(enable);
  else m_bDisabled = !enable;
}

BOOL CShapedButton::IsButtonEnabled() const { return GetSafeHwnd() ? IsWindowEnabled() : FALSE; }

void CShapedButton::MoveButton(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  if (GetSafeHwnd()) {
    SetWindowPos(after, x, y, cx, cy, flags);
    return;
  }
  if (!(flags & SWP_NOMOVE)) {
    const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    // Moving keeps the stored size: 10,10-60,30 moved to 100,5 becomes 100,5-150,25. The size is
    // applied afterwards, from the new corner.
    m_rect = RECT{x, y, x + w, y + h};
  }
  if (!(flags & SWP_NOSIZE)) {
    m_rect.right = m_rect.left + cx;
    m_rect.bottom = m_rect.top + cy;
  }
}

void CShapedButton::GetButtonRect(RECT* r) const {
  if (!r) return;
  // With a window the rectangle is in screen coordinates.
  if (GetSafeHwnd()) GetWindowRect(r);
  else *r = m_rect;
}

void CShapedButton::GetButtonText(CString& text) const {
  if (GetSafeHwnd()) GetWindowText(text);
  else text = m_strText;
}

void CShapedButton::SetButtonText(LPCSTR text) {
  if (GetSafeHwnd()) {
    SetWindowText(text);
    RedrawFaces();
  } else {
    m_strText = text ? text : "";
  }
}

void CShapedButton::RedrawFaces() {
  m_bRenderFaces = true;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// The order sets the priority: disabled beats pressed, and pressed beats hot. A checked button
// shows the pressed face without being held down.
CShapedButton::Face CShapedButton::ChooseFace() const {
  if (GetSafeHwnd() && !IsWindowEnabled()) return kFaceDisabled;
  const bool pushed = GetSafeHwnd() && (CButton::GetState() & BST_PUSHED);
  if (pushed || ((m_nStyle & SBS_CHECK) && m_nCheck)) return kFacePressed;
  if (m_bHot && !(m_nStyle & SBS_NOHOT)) return kFaceHot;
  return kFaceNormal;
}

void CShapedButton::RenderFace(Face face, CDC* target) {
  RECT client{};
  GetClientRect(&client);
  CDC dc;
  if (!dc.CreateCompatibleDC(target)) return;
  m_faces[face].DeleteObject();
  // Made compatible with the target and not with the new memory DC, whose initial bitmap is
  // monochrome.
  m_faces[face].CreateCompatibleBitmap(target, client.right, client.bottom);
  CBitmap* oldBitmap = dc.SelectObject(&m_faces[face]);
  CRgn shape;
  ShapeOf(shape);
  // The corners outside the shape stay black; DrawItem's clipping keeps them off the screen.
  dc.FillSolidRect(&client, RGB(0, 0, 0));
  CBrush fill(m_faceColours[face]);
  FillRgn(dc.GetSafeHdc(), shape, fill);

  // Text.
  const bool pressed = face == kFacePressed;
  HFONT font = GetFont();
  CFont bold;
  if (pressed && (m_nStyle & SBS_BOLDPRESSED)) {
    LOGFONTA lf{};
    if (font) GetObjectA(font, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&lf);
    font = HFONT(bold.GetSafeHandle());
  }
  HGDIOBJ oldFont = font ? dc.SelectObject(font) : HGDIOBJ{};
  dc.SetBkMode(TRANSPARENT);
  CString text;
  GetWindowText(text);
  RECT r = client;
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (GetStyle() & BS_MULTILINE) {
    // DT_VCENTER works only for single lines, so wrapped text is measured and centred by hand. In
    // a client height of 40, text 26 high runs from 7 to 33.
    RECT calc{client.left + 2, 0, client.right - 2, 0};
    DrawTextA(dc.GetSafeHdc(), text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    const int h = calc.bottom - calc.top;
    r = RECT{client.left + 2, (client.bottom - h) / 2, client.right - 2, (client.bottom - h) / 2 + h};
    format = DT_CENTER | DT_WORDBREAK;
  }
  auto write = [&](COLORREF colour, int dx, int dy) {
    RECT at{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    dc.SetTextColor(colour);
    DrawTextA(dc.GetSafeHdc(), text, -1, &at, format);
  };
  if (face == kFaceDisabled) {
    // A light copy one pixel down and right, with the shadow colour over it, gives the engraved
    // look of disabled text.
    write(GetSysColor(kHilight), 1, 1);
    write(GetSysColor(COLOR_BTNSHADOW), 0, 0);
  } else {
    write(m_textColour, pressed ? 1 : 0, pressed ? 1 : 0);
  }
  // The old font goes back before the local bold font is destroyed, as a selected font cannot be
  // deleted.
  if (oldFont) dc.SelectObject(oldFont);

  // Edge bands.
  if (!(pressed && (m_nStyle & SBS_NOPRESSEDEDGE))) {
    const Band* bands;
    size_t count;
    if (m_nEdgeMode == 2) {
      bands = pressed ? kDoublePressed : kDoubleRaised;
      count = 4;
    } else {
      bands = pressed ? kSinglePressed : kSingleRaised;
      count = 2;
    }
    for (size_t i = 0; i < count; ++i) {
      CRgn moved, band;
      moved.CreateRectRgn(0, 0, 0, 0);
      moved.CopyRgn(&shape);
      moved.OffsetRgn(bands[i].dx, bands[i].dy);
      band.CreateRectRgn(0, 0, 0, 0);
      // Subtracting the shape moved by (2, 2) leaves a strip two pixels wide along the left and
      // top; (-2, -2) leaves the right and bottom. The one-pixel bands that follow cover the outer
      // half of those strips, so the array order matters.
      band.CombineRgn(&shape, &moved, RGN_DIFF);
      FillRgn(dc.GetSafeHdc(), band, GetSysColorBrush(bands[i].colour));
    }
  }
  dc.SelectObject(oldBitmap);
}

void CShapedButton::RenderFaces() {
  CClientDC screen(this);
  for (int f = 0; f < 4; ++f) RenderFace(static_cast<Face>(f), &screen);
  m_bRenderFaces = false;
}

void CShapedButton::DrawItem(const DRAWITEMSTRUCT& dis) {
  if (m_bRenderFaces || (m_nStyle & SBS_RENDERONPAINT)) RenderFaces();
  CDC* target = CDC::FromHandle(dis.hDC);
  RECT client{};
  GetClientRect(&client);
  CDC memory;
  if (!memory.CreateCompatibleDC(target)) return;
  // The face is chosen at paint time, so a change of state needs only a repaint and no rendering.
  CBitmap* old = memory.SelectObject(&m_faces[ChooseFace()]);
  CRgn shape;
  ShapeOf(shape);
  SelectClipRgn(dis.hDC, shape);
  target->BitBlt(0, 0, client.right, client.bottom, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  if ((m_nStyle & SBS_FOCUSRECT) && ::GetFocus() == m_hWnd) {
    RECT focus{client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
    target->DrawFocusRect(&focus);
  }
  if (m_nStyle & SBS_ARROW) {
    // Four one-pixel columns form a triangle pointing right. In a 100 by 20 client area they stand
    // at x 90 to 93, the first from y 7 to 14. Inverting keeps the arrow visible on any face
    // colour.
    const int heights[] = {7, 5, 3, 1};
    for (int i = 0; i < 4; ++i) {
      const int x = client.right - 10 + i;
      const int top = (client.top + client.bottom) / 2 - heights[i] / 2;
      RECT column{x, top, x + 1, top + heights[i]};
      target->InvertRect(&column);
    }
  }
  SelectClipRgn(dis.hDC, HRGN{});
  if (m_nStyle & SBS_RENDERONPAINT) {
    // In this style the bitmaps exist only during a paint, so the next one has to render them
    // again.
    FreeFaces();
    m_bRenderFaces = true;
  }
}

void CShapedButton::SetHot(bool hot) {
  // Mouse moves call this repeatedly; without the test each of them would cause a repaint.
  if (m_bHot == hot) return;
  m_bHot = hot;
  Invalidate(FALSE);
}

void CShapedButton::RelayToolTip() {
  MSG m = *GetCurrentMessage();
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageA(parent, WMX_RELAYTOOLTIP, 0, reinterpret_cast<LPARAM>(&m));
}

void CShapedButton::PreSubclassWindow() {
  // Owner drawing must be on for the button to receive the WM_DRAWITEM that OnChildNotify turns
  // into DrawItem.
  ModifyStyle(0, BS_OWNERDRAW);
  CButton::PreSubclassWindow();
}

BOOL CShapedButton::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  if (msg == WM_DRAWITEM && l) {
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CButton::OnChildNotify(msg, w, l, result);
}

LRESULT CShapedButton::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE: {
      const LRESULT r = CButton::WindowProc(msg, w, l);
      m_bRenderFaces = true;
      // A shape set before the window existed is applied now, as a copy that the window takes
      // over.
      if (m_region.GetSafeHandle()) {
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(copy, m_region, HRGN{}, RGN_COPY);
        SetWindowRgn(m_hWnd, copy, FALSE);
      }
      return r;
    }
    // The bitmaps have the size of the client area, so a new size makes them stale.
    case WM_SIZE: m_bRenderFaces = true; break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (IsWindowEnabled()) {
        m_bDown = true;
        ::SetCapture(m_hWnd);
      }
      // The second press of a double click is passed on as an ordinary press, so fast clicking
      // loses no clicks.
      if (msg == WM_LBUTTONDBLCLK) return CButton::WindowProc(WM_LBUTTONDOWN, w, l);
      break;
    case WM_MOUSEMOVE: {
      // While the mouse is captured, coordinates can be negative. The 16-bit signed cast turns
      // 0xFFFF into -1 and not 65535.
      const bool inside = Inside(POINT{static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF)});
      if (m_bDown && (w & MK_LBUTTON)) {
        if (!inside) {
          SetHot(false);
          // Dragged off the shape, the button falls back to its resting state. The base class is
          // not called, since it would judge by the rectangle and not by the shape.
          if (!(m_nStyle & SBS_NOSTATEONLEAVE)) SetButtonState((m_nStyle & SBS_CHECK) ? m_nCheck : 0);
          return 0;
        }
        // Back inside with the button still down: pushed again, as a standard button shows it.
        if (!(CButton::GetState() & BST_PUSHED)) SetButtonState(TRUE);
      } else if (!(m_nStyle & SBS_FLATCOLORS)) {
        // The capture is taken on hover so that moves outside the button still arrive and can end
        // the hot state.
        if (inside && !m_bHot) {
          ::SetCapture(m_hWnd);
          m_bCaptured = true;
          SetHot(true);
        } else if (!inside && m_bHot) {
          if (m_bCaptured) ReleaseCapture();
          m_bCaptured = false;
          SetHot(false);
        }
      }
      RelayToolTip();
      break;
    }
    case WM_LBUTTONUP: {
      if (!IsWindowEnabled()) break;
      const bool inside = Inside(POINT{static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF)});
      const bool wasDown = m_bDown;
      m_bDown = false;
      if (!inside) {
        // Released outside the shape: no click.
        SetButtonState(FALSE);
        // The base class never sees this button-up, so the capture it would have released is
        // released here.
        ReleaseCapture();
        m_bCaptured = false;
        SetHot(false);
        return 0;
      }
      // Toggled before the base class sends the click, so a handler that reads GetCheck sees the
      // new state. A button-up without a press on this button toggles nothing.
      if ((m_nStyle & SBS_CHECK) && wasDown) m_nCheck = !m_nCheck;
      const LRESULT r = CButton::WindowProc(msg, w, l);
      m_bCaptured = false;
      // The hot state lasts past the click only if the button still holds the capture.
      SetHot(::GetCapture() == m_hWnd);
      return r;
    }
    case WM_KEYUP:
      // The space bar clicks on release, so the check is toggled here first, as with the mouse.
      // The pushed test ignores a release whose press went elsewhere.
      if (w == VK_SPACE && (m_nStyle & SBS_CHECK) && (CButton::GetState() & BST_PUSHED)) m_nCheck = !m_nCheck;
      break;
    case WMX_SETCOLORS:
      if (const auto* record = reinterpret_cast<const DlgColorSet*>(w); record && (m_nStyle & SBS_COLORRECORD)) {
        const COLORREF normal = record->colours[kNormal];
        m_faceColours[kFaceNormal] = normal;
        const bool flat = m_nStyle & SBS_FLATCOLORS;
        // A face colour missing from the record, or any face in the flat style, falls back to the
        // normal colour.
        m_faceColours[kFacePressed] = record->set[kSelected] && !flat ? record->colours[kSelected] : normal;
        m_faceColours[kFaceHot] = record->set[kHot] && !flat ? record->colours[kHot] : normal;
        m_faceColours[kFaceDisabled] = record->set[kDisabled] && !flat ? record->colours[kDisabled] : normal;
        if (record->set[kText]) m_textColour = record->colours[kText];
        RedrawFaces();
      }
      return 1;
    default: break;
  }
  return CButton::WindowProc(msg, w, l);
}

}  // namespace pellastor
