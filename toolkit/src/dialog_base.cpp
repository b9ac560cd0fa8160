/*
 * Gives dialog windows their shared behaviour: Tab movement, Enter and Escape, tooltips, control
 * colours and flat buttons. InitChildren subclasses the tab-stop children, whose messages arrive
 * in ProcessWindowMessage under kChildMessageMap and go to ChildMessage, while the dialog's own
 * come under map 0. The short virtual methods near the top are defaults for a derived class to
 * replace. hot_, tooltip_, children_ and uncoloured_ belong to the current window and are emptied
 * together on WM_DESTROY.
 */
#include <toolkit/dialog_base.h>

#include <toolkit/tab_order.h>
#include <toolkit/tooltip_table.h>

#include <plat/sys/module.h>
#include <typelibs/host/framework.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace toolkit {

namespace {

bool IsOwnerDrawnButton(HWND h) {
  char name[16] = {};
  GetClassNameA(h, name, sizeof name);
  // The low four style bits hold the button type as a number, so they are compared whole;
  // BS_OWNERDRAW is 0xB and shares bits with other types, so a flag test would match those too.
  return strcasecmp(name, "Button") == 0 && (GetWindowLongA(h, GWL_STYLE) & 0xF) == BS_OWNERDRAW;
}

bool IsComboBox(HWND h) {
  char name[16] = {};
  GetClassNameA(h, name, sizeof name);
  return strcasecmp(name, "ComboBox") == 0;
}

bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

LRESULT BrushReply(HBRUSH b) { return static_cast<LRESULT>(b.to_u32()); }

}  // namespace

HMODULE ResourceModule() { return plat::this_module(); }

CToolkitDialog::CToolkitDialog() = default;

CToolkitDialog::~CToolkitDialog() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  ReleaseWindowParts();
}

void CToolkitDialog::OnFinalMessage(HWND) { m_hWnd = HWND{}; }

bool CToolkitDialog::DrawItem(DRAWITEMSTRUCT*) { return false; }
bool CToolkitDialog::KeepDefaultEditColors(HWND) { return false; }
bool CToolkitDialog::IsSpecialChild(HWND) { return false; }
bool CToolkitDialog::UseControlColorForStatic(HWND) { return false; }
bool CToolkitDialog::OnEnter() { return true; }
bool CToolkitDialog::OnEscape() { return true; }
bool CToolkitDialog::FilterKey(HWND, UINT) { return false; }
bool CToolkitDialog::HandlesTabKey() { return true; }
bool CToolkitDialog::MayTabOut() { return true; }
void CToolkitDialog::OnFocusMoved(HWND) {}
void CToolkitDialog::OnFocusLeaving(HWND, HWND) {}
void CToolkitDialog::SetupToolTips() {}
void CToolkitDialog::AddToolTip(int32_t) {}
void CToolkitDialog::RemoveToolTip(int32_t) {}
void CToolkitDialog::OnToolTipNeedText(NMTTDISPINFOA*) {}
void CToolkitDialog::GetToolTipText(int32_t, char*, size_t) {}
HWND CToolkitDialog::GetNextTabStop(HWND window) { return GetNextDlgTabItem(m_hWnd, window, FALSE); }
HWND CToolkitDialog::GetPrevTabStop(HWND window) { return GetNextDlgTabItem(m_hWnd, window, TRUE); }
bool CToolkitDialog::IsTabStop(int32_t) { return false; }
HWND CToolkitDialog::GetFirstTabStop() { return children_.FirstEnabledVisible(); }
HWND CToolkitDialog::GetLastTabStop() { return children_.LastEnabledVisible(); }
bool CToolkitDialog::FocusCurrentPane(bool) { return false; }
SHORT CToolkitDialog::GetWindowCookie() { return -1; }
SHORT CToolkitDialog::GetComponentCookie() { return -1; }
IUnknown* CToolkitDialog::GetFramework() { return nullptr; }
ChildKeyPath CToolkitDialog::ChildKeys() const { return ChildKeyPath::kChildMessages; }
UINT CToolkitDialog::ChildDlgCodeBits() const { return DLGC_WANTARROWS | DLGC_WANTTAB; }
bool CToolkitDialog::StaticBrushFollowsColour() const { return false; }

// Direction 0 goes forward and -1 backward. True means only that the host offers the focus
// service; the result of MoveFocus is not looked at.
bool CToolkitDialog::HandFocusToHost(SHORT direction, SHORT mode) {
  IUnknown* framework = GetFramework();
  if (!framework) return false;
  IQuorvelFramework_Focus* focus = nullptr;
  if (FAILED(framework->QueryInterface(IID_IQuorvelFramework_Focus, reinterpret_cast<void**>(&focus))) || !focus)
    return false;
  focus->MoveFocus(direction, mode, GetComponentCookie(), GetWindowCookie());
  focus->Release();
  return true;
}

bool CToolkitDialog::TabOutToHost() {
  HandFocusToHost(0, 0);
  return true;
}

bool CToolkitDialog::TabOutBackward() {
  HandFocusToHost(-1, 0);
  return true;
}

void CToolkitDialog::InitChildren() {
  // Walks direct children only, in z-order, which therefore decides the default first and last tab
  // stops. A child without WS_TABSTOP is not subclassed here, so its keys do not reach
  // HandleChildKeyDown.
  for (HWND c = GetWindow(m_hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) SubclassChild(c);
  SetupToolTips();
}

void CToolkitDialog::SubclassChild(HWND child) { children_.Add(child, this, kChildMessageMap); }

bool CToolkitDialog::IsUncoloredChild(HWND child) const {
  return child && std::find(uncoloured_.begin(), uncoloured_.end(), child) != uncoloured_.end();
}

void CToolkitDialog::AddUncoloredChild(HWND child) {
  if (child && !IsUncoloredChild(child)) uncoloured_.push_back(child);
}

void CToolkitDialog::MoveToTabStop(HWND window) {
  if (!window) return;
  FocusAndSelectAll(window);
  // SetFocus may already have called OnFocusMoved through the child's WM_SETFOCUS, so an override
  // must bear two calls for one move.
  OnFocusMoved(window);
}

// True means the key is used up. OnEnter and OnEscape come before FilterKey, which sees those two
// keys only when they answer false; with the defaults it never does.
bool CToolkitDialog::HandleChildKeyDown(HWND child, UINT vk) {
  if (vk == VK_RETURN && OnEnter()) return true;
  if (vk == VK_ESCAPE && OnEscape()) return true;
  if (FilterKey(child, vk)) return true;
  if (vk == VK_TAB && HandlesTabKey()) {
    const bool shift = ShiftHeld();
    // Ctrl+Tab leaves from any child, not just the first or last. Without a framework, or when
    // leaving is not allowed, it falls through and acts as plain Tab.
    if (CtrlHeld() && MayTabOut() && GetFramework()) {
      HandFocusToHost(shift ? -1 : 0, -1);
      return true;
    }
    HWND focus = GetFocus();
    HWND first = GetFirstTabStop();
    HWND last = GetLastTabStop();
    const bool out = MayTabOut();
    if (focus == first && focus == last) {
      // One stop: out of the control at once (or cyclically nowhere).
      if (out && !FocusCurrentPane(shift)) shift ? TabOutBackward() : TabOutToHost();
      return true;
    }
    // Shift+Tab on the first stop leaves the control or, when that is not allowed, wraps round.
    // With stops A, B and C, Shift+Tab on A goes to the host or to C.
    if (focus == first && shift) {
      if (out)
        TabOutBackward();
      else
        MoveToTabStop(GetPrevTabStop(focus));
      return true;
    }
    if (focus == last && !shift) {
      if (out) {
        // The current pane gets the first chance to take the focus; the host is asked only when it
        // declines.
        if (!FocusCurrentPane(false)) TabOutToHost();
      } else {
        MoveToTabStop(GetNextTabStop(focus));
      }
      return true;
    }
    MoveToTabStop(shift ? GetPrevTabStop(focus) : GetNextTabStop(focus));
    return true;
  }
  if (vk == VK_DOWN) {
    // Null means the child starts no group or has no other item; Down then stays unhandled and
    // reaches the child.
    if (HWND item = ClickNextGroupItem(m_hWnd, child, GetAncestor(m_hWnd, GA_ROOT))) {
      OnFocusMoved(item);
      return true;
    }
  }
  return false;
}

HWND CToolkitDialog::ColourSubject(HWND named) const {
  // When the named window is the edit inside a combo box, the combo is answered instead, so the
  // colour overrides deal with the dialog's own child. The combo must be a direct child of this
  // dialog.
  if (GetDlgCtrlID(named) == kComboEditId) {
    HWND combo = GetParent(named);
    if (combo && GetParent(combo) == m_hWnd && IsComboBox(combo)) return combo;
  }
  return named;
}

void CToolkitDialog::SetHot(HWND h) {
  if (h == hot_) return;
  HWND old = hot_;
  // Stored before the repaints are requested, so that the buttons are drawn against the new hot
  // window. The old window may be gone by now, hence the IsWindow test.
  hot_ = h;
  if (old && IsWindow(old)) InvalidateRect(old, nullptr, FALSE);
  if (h) InvalidateRect(h, nullptr, FALSE);
}

void CToolkitDialog::ReleaseWindowParts() {
  children_.ReleaseAll();
  if (tooltip_ && IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
  tooltip_ = HWND{};
  uncoloured_.clear();
  hot_ = HWND{};
}

LRESULT CToolkitDialog::CtlColor(UINT msg, HDC dc, HWND named, BOOL& handled) {
  const HWND child = ColourSubject(named);
  switch (msg) {
    case WM_CTLCOLORDLG:
      SetBkColor(dc, appearance_.colour(6));
      return BrushReply(appearance_.brush(4));
    case WM_CTLCOLORSTATIC: {
      const bool control = UseControlColorForStatic(child);
      SetTextColor(dc, appearance_.colour(9));
      SetBkColor(dc, appearance_.colour(control ? 5 : 6));
      // Brush 3 needs both answers to be true. With UseControlColorForStatic true and
      // StaticBrushFollowsColour at its default false, the text gets colour 5 behind it while the
      // rest is filled with brush 4.
      return BrushReply(appearance_.brush(control && StaticBrushFollowsColour() ? 3 : 4));
    }
    case WM_CTLCOLOREDIT:
      // Both windows are tested because either the combo or its inner edit may be on the
      // uncoloured list.
      if (KeepDefaultEditColors(child) || IsUncoloredChild(child) || IsUncoloredChild(named)) {
        handled = FALSE;
        return 0;
      }
      if (IsSpecialChild(child)) {
        SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(dc, RGB(0, 0, 0));
        return BrushReply(HBRUSH(GetStockObject(WHITE_BRUSH)));
      }
      SetBkColor(dc, appearance_.colour(5));
      SetTextColor(dc, appearance_.colour(9));
      return BrushReply(appearance_.brush(3));
    case WM_CTLCOLORBTN:
      SetBkColor(dc, appearance_.colour(5));
      return BrushReply(appearance_.brush(3));
    default:
      handled = FALSE;
      return 0;
  }
}

LRESULT CToolkitDialog::ChildMessage(HWND child, UINT msg, WPARAM w, LPARAM l, BOOL& handled) {
  // Starts as unhandled, so a message that is only watched here still goes on to the child.
  handled = FALSE;
  if (IsMouseMessage(msg)) {
    RelayToToolTip(tooltip_, child, msg, w, l);
    if (msg == WM_MOUSEMOVE && IsOwnerDrawnButton(child)) SetHot(child);
    return 0;
  }
  switch (msg) {
    case WM_GETDLGCODE:
      handled = TRUE;
      // The child's own wishes are kept and the extra bits added; without DLGC_WANTTAB the dialog
      // manager would take Tab before the child got its WM_KEYDOWN.
      return children_.CallPrevious(child, msg, w, l) | static_cast<LRESULT>(ChildDlgCodeBits());
    case WM_CHAR:
      // Swallowed on both key paths: a hook cannot stop the dispatch of the translated character.
      if (w == VK_TAB || w == VK_RETURN || w == VK_ESCAPE) {
        handled = TRUE;
        return 0;
      }
      return 0;
    case WM_KEYDOWN:
      if (ChildKeys() == ChildKeyPath::kChildMessages && HandleChildKeyDown(child, static_cast<UINT>(w))) {
        handled = TRUE;
        return 0;
      }
      return 0;
    case WM_SETFOCUS:
      OnFocusMoved(child);
      return 0;
    case WM_KILLFOCUS: {
      HWND to = plat::FromParam<HWND>(w);
      // Only focus that leaves the dialog is reported: a move to the dialog itself or to a
      // descendant is not, while a null receiver counts as leaving.
      if (!to || (to != m_hWnd && !IsChild(m_hWnd, to))) OnFocusLeaving(child, to);
      return 0;
    }
    case WM_DESTROY:
      if (child == hot_) hot_ = HWND{};
      return 0;
    case WM_CTLCOLOREDIT: {
      // The child's own edit (a drop-down combo's): the child is the subclassed window.
      HDC dc = plat::FromParam<HDC>(w);
      handled = TRUE;
      if (IsSpecialChild(child)) {
        SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(dc, RGB(0, 0, 0));
        return BrushReply(HBRUSH(GetStockObject(WHITE_BRUSH)));
      }
      if (KeepDefaultEditColors(child) || IsUncoloredChild(child)) {
        handled = FALSE;
        return 0;
      }
      SetBkColor(dc, appearance_.colour(5));
      SetTextColor(dc, appearance_.colour(9));
      return BrushReply(appearance_.brush(3));
    }
    default:
      return 0;
  }
}

BOOL CToolkitDialog::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  BOOL handled = TRUE;
  if (map_id == kChildMessageMap) {
    result = ChildMessage(hwnd, msg, w, l, handled);
    return handled;
  }
  if (map_id != 0) return FALSE;
  if (IsMouseMessage(msg)) {
    RelayToToolTip(tooltip_, hwnd, msg, w, l);
    // The pointer is over the dialog's own surface, so no button is hot any more.
    if (msg == WM_MOUSEMOVE) SetHot(HWND{});
    return FALSE;
  }
  switch (msg) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      result = CtlColor(msg, plat::FromParam<HDC>(w), plat::FromParam<HWND>(l), handled);
      return handled;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (!hdr || hdr->code != TTN_NEEDTEXTA) return FALSE;
      OnToolTipNeedText(reinterpret_cast<NMTTDISPINFOA*>(l));
      result = 0;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      if (!dis || dis->CtlType == ODT_MENU) return FALSE;
      // An override that drew the item answers true. Otherwise a button gets the flat look, and
      // other kinds are still reported as handled.
      if (!DrawItem(dis) && dis->CtlType == ODT_BUTTON)
        PaintFlatButton(*dis, appearance_.colours(), appearance_.brushes(), hot_);
      result = TRUE;
      return TRUE;
    }
    case WM_DESTROY:
      ReleaseWindowParts();
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace toolkit
