// Buttons and statics.
#include "win/internal.h"

using namespace plat::win::detail;

namespace {

// Runs the button and static controls: each procedure makes its window's state record on the first
// message it gets, then reads and changes it through later ones. Mouse and keyboard input goes
// through set_pushed, which keeps the pressed look, and click, which updates the check state
// before telling the parent. Owner-drawn controls send the parent WM_DRAWITEM, while the others
// fill a ControlFace and hand it to paint_face. Focus changes and parent messages can run handlers
// that destroy the window, so several paths look the handle up again before going on.
struct ButtonData : ControlData {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  bool tracking = false;
  HFONT font{};
};

// The type is one number in the low bits, not a set of flags, so compare it with ==.
// BS_AUTORADIOBUTTON (9) contains the bit of BS_DEFPUSHBUTTON (1), and a test with & would confuse
// them.
DWORD type_of(const Wnd& w) { return w.style & BS_TYPEMASK; }

// Asks the parent to draw the button now, outside or inside WM_PAINT. The structure is a local and
// the DC is freed after the send, so the parent may use both only while it handles the message.
void draw_item(HWND h, UINT action) {
  auto w = find(h);
  auto* d = data_of<ButtonData>(h);
  if (!w || !d || !w->parent) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(w->id);
  dis.itemAction = action;
  if (d->pushed) dis.itemState |= ODS_SELECTED;
  if (d->focus) dis.itemState |= ODS_FOCUS;
  if (w->style & WS_DISABLED) dis.itemState |= ODS_DISABLED;
  dis.hwndItem = h;
  dis.hDC = make_dc(h, false, false);
  GetClientRect(h, &dis.rcItem);
  send(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
  free_dc(dis.hDC);
}

// Only the auto types change their own check here; the other types just notify. The state is
// updated before BN_CLICKED so that a handler asking BM_GETCHECK sees the new value.
void click(HWND h) {
  auto w = find(h);
  auto* d = data_of<ButtonData>(h);
  if (!w || !d) return;
  const DWORD type = type_of(*w);
  if (type == BS_AUTOCHECKBOX) {
    d->check = d->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    invalidate(h, true);
  } else if (type == BS_AUTORADIOBUTTON) {
    // Uncheck the other auto radios of the WS_GROUP group.
    if (auto p = find(w->parent)) {
      const auto& ch = p->children;
      size_t idx = 0;
      while (idx < ch.size() && ch[idx] != h) ++idx;
      // Walks back to the button that opens the group. With children A (WS_GROUP), B, C (WS_GROUP)
      // and a click on B, first goes from 1 to 0; the loop below then clears A and stops at C.
      size_t first = idx;
      while (first > 0 && find(ch[first]) && !(find(ch[first])->style & WS_GROUP)) --first;
      for (size_t i = first; i < ch.size(); ++i) {
        auto cw = find(ch[i]);
        if (!cw) continue;
        // The first child normally carries WS_GROUP itself, so only a later one ends the group.
        if (i > first && (cw->style & WS_GROUP)) break;
        // The class is tested before the type because the low style bits mean something else in
        // other classes, and their data is not ButtonData.
        if (ch[i] != h && class_is(ch[i], "Button") && type_of(*cw) == BS_AUTORADIOBUTTON)
          if (auto* od = data_of<ButtonData>(ch[i]); od && od->check) {
            od->check = BST_UNCHECKED;
            invalidate(ch[i], true);
          }
      }
    }
    d->check = BST_CHECKED;
    invalidate(h, true);
  }
  notify_parent_command(h, BN_CLICKED);
}

// Does nothing when the state is unchanged, so the repeated WM_KEYDOWN of a held space bar causes
// no redraw.
void set_pushed(HWND h, bool pushed) {
  auto w = find(h);
  auto* d = data_of<ButtonData>(h);
  if (!w || !d || d->pushed == pushed) return;
  d->pushed = pushed;
  if (type_of(*w) == BS_OWNERDRAW) draw_item(h, ODA_SELECT);
  invalidate(h, false);
}

}  // namespace

namespace plat::win::detail {

LRESULT ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<ButtonData>();
  auto* d = static_cast<ButtonData*>(w->data.get());
  switch (msg) {
    case BM_GETCHECK: return d->check;
    case BM_SETCHECK:
      // Touches this button alone: no BN_CLICKED is sent and other radios of the group keep their
      // check.
      if (d->check != static_cast<UINT>(wp)) {
        d->check = static_cast<UINT>(wp);
        invalidate(h, true);
      }
      return 0;
    case BM_GETSTATE: return d->check | (d->pushed ? BST_PUSHED : 0) | (d->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      set_pushed(h, wp != 0);
      return 0;
    case BM_SETSTYLE:
      // Only the low 16 bits belong to the button class; the upper ones, such as WS_DISABLED and
      // WS_GROUP, must survive the change.
      w->style = (w->style & ~0xFFFFu) | (static_cast<DWORD>(wp) & 0xFFFF);
      if (lp) invalidate(h, true);
      return 0;
    case BM_CLICK:
      if (!(w->style & WS_DISABLED)) click(h);
      return 0;
    case WM_GETDLGCODE: {
      const DWORD t = type_of(*w);
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (t == BS_AUTORADIOBUTTON || t == BS_RADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case WM_SETFONT:
      d->font = plat::FromParam<HFONT>(wp);
      if (lp) invalidate(h, true);
      return 0;
    case WM_GETFONT: return ToParam(d->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (type_of(*w) == BS_GROUPBOX) return 0;
      SetFocus(h);
      // Focus handlers may have destroyed the window, in which case d no longer points to live
      // data.
      if (!find(h)) return 0;
      // With the capture, the button-up arrives here even when the mouse is released outside the
      // button.
      SetCapture(h);
      d->tracking = true;
      set_pushed(h, true);
      return 0;
    case WM_LBUTTONUP: {
      if (!d->tracking) return 0;
      d->tracking = false;
      if (GetCapture() == h) ReleaseCapture();
      set_pushed(h, false);
      RECT rc;
      GetClientRect(h, &rc);
      // Captured coordinates can be negative, so each half is sign-extended: 0xFFFB becomes -5,
      // outside the client area, rather than 65531. A release outside ends the press without a
      // click.
      POINT p{static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp))), static_cast<SHORT>(HIWORD(static_cast<uint64_t>(lp)))};
      if (PtInRect(&rc, p) && find(h)) click(h);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_SPACE) set_pushed(h, true);
      return 0;
    case WM_KEYUP:
      // The click comes on release, and only if the button is still pushed, so a space bar pressed
      // in another control and released here does nothing.
      if (wp == VK_SPACE && d->pushed) {
        set_pushed(h, false);
        click(h);
      }
      return 0;
    case WM_SETFOCUS:
      d->focus = true;
      if (type_of(*w) == BS_OWNERDRAW) draw_item(h, ODA_FOCUS);
      invalidate(h, false);
      return 0;
    case WM_KILLFOCUS:
      d->focus = false;
      if (find(h) && type_of(*w) == BS_OWNERDRAW) draw_item(h, ODA_FOCUS);
      // Losing the focus cancels a mouse press: the later WM_LBUTTONUP finds tracking false and
      // does not click.
      if (d->tracking) {
        d->tracking = false;
        set_pushed(h, false);
      }
      invalidate(h, false);
      return 0;
    case WM_ENABLE:
      invalidate(h, true);
      return 0;
    case WM_PAINT: {
      const DWORD t = type_of(*w);
      if (t == BS_OWNERDRAW) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        draw_item(h, ODA_DRAWENTIRE);
        EndPaint(h, &ps);
        return 0;
      }
      ControlFace face;
      face.class_name = "Button";
      face.text = w->text;
      face.checked = d->check == BST_CHECKED;
      face.pushed = d->pushed;
      face.focus = d->focus;
      face.is_default = t == BS_DEFPUSHBUTTON;
      face.font = d->font;
      const bool push = t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
      paint_face(h, face, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
      return 0;
    }
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

namespace {
struct StaticData : ControlData {
  HFONT font{};
  HGDIOBJ image{};
};
}  // namespace

LRESULT StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<StaticData>();
  auto* d = static_cast<StaticData*>(w->data.get());
  switch (msg) {
    case WM_SETFONT:
      d->font = plat::FromParam<HFONT>(wp);
      return 0;
    case WM_GETFONT: return ToParam(d->font);
    case WM_SETTEXT: {
      // The default procedure runs first, so the repaint asked for below comes after the text
      // change.
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      invalidate(h, true);
      return r;
    }
    case STM_SETIMAGE: {
      // Answers the previous image; the caller keeps ownership of both.
      HGDIOBJ old = d->image;
      d->image = plat::FromParam<HGDIOBJ>(lp);
      invalidate(h, true);
      return ToParam(old);
    }
    case STM_GETIMAGE: return ToParam(d->image);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY) notify_parent_command(h, STN_CLICKED);
      return 0;
    case WM_PAINT: {
      if ((w->style & SS_TYPEMASK) != SS_OWNERDRAW) {
        ControlFace face;
        face.class_name = "Static";
        face.text = w->text;
        face.font = d->font;
        face.image = d->image;
        paint_face(h, face, WM_CTLCOLORSTATIC);
        return 0;
      }
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(w->id);
        dis.itemAction = ODA_DRAWENTIRE;
        if (w->style & WS_DISABLED) dis.itemState |= ODS_DISABLED;
        dis.hwndItem = h;
        // The parent draws on the DC of this paint, so the send has to stay between BeginPaint and
        // EndPaint.
        dis.hDC = ps.hdc;
        GetClientRect(h, &dis.rcItem);
        if (w->parent) send(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
      }
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail
