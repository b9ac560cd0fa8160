// The framework-named window classes.
#include <plat/win/wrappers.h>

#include "win/internal.h"

#include <plat/mfc/exceptions.h>
#include <plat/res/resources.h>

#include <map>
#include <memory>
#include <mutex>

using namespace plat::win::detail;

namespace plat {

// Ties window and menu handles to C++ objects and routes messages through those objects. A
// process-wide map under a mutex holds the permanent window objects, while temporary ones live in
// per-thread maps. A message enters at ProcessWindowMessage, which makes sure the map entry
// exists, and goes on to WindowProc and OnWndMsg. There a child's notification is offered to the
// child's own object first, and what is left unhandled falls to the default procedure. The dialog
// and control classes build on this path; menus use a draw handler registered per menu instead.
BOOL ReflectNotification(HWND parent, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
  (void)parent;
  HWND child{};
  switch (msg) {
    case WM_COMMAND:
      if (l) child = FromParam<HWND>(l);
      break;
    case WM_NOTIFY:
      if (l) child = reinterpret_cast<const NMHDR*>(l)->hwndFrom;
      break;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      // For a menu item hwndItem holds a menu handle, so there is no control to reflect to.
      if (dis && dis->CtlType != ODT_MENU) child = dis->hwndItem;
      break;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(l);
      // The structure carries no window handle, so the control is looked up by its id in the
      // parent.
      if (mis && mis->CtlType != ODT_MENU) child = GetDlgItem(parent, static_cast<int>(mis->CtlID));
      break;
    }
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN: case WM_CTLCOLORSTATIC:
      child = FromParam<HWND>(l);
      break;
    default:
      return FALSE;
  }
  if (!child || child == parent || !IsWindow(child)) return FALSE;
  // The flag is shared by nested reflections: it is cleared before the send, read after it, and
  // put back, so a reflection started inside the child's handler cannot change the outer one's
  // answer.
  bool& unhandled = reflection_unhandled();
  const bool outer = unhandled;
  unhandled = false;
  const LRESULT r = SendMessageA(child, OCM_BASE + msg, w, l);
  const bool handled = !unhandled;
  unhandled = outer;
  // The caller's result stays untouched unless the child handled the message.
  if (!handled) return FALSE;
  result = r;
  return TRUE;
}

// Takes the exception's own text first, then the string resource message_id, then a fixed
// sentence, so the box is never blank. Returns the button MessageBoxA reports.
int ReportExceptionError(CException& e, UINT type, UINT message_id, HMODULE module) {
  char buf[1024] = "";
  std::string text;
  if (e.GetErrorMessage(buf, sizeof buf, nullptr) && buf[0]) {
    text = buf;
  } else if (message_id) {
    if (auto s = plat::res::LoadStringSearch(module, message_id)) text = *s;
  }
  if (text.empty()) text = "No error message is available.";
  return ::MessageBoxA(HWND{}, text.c_str(), nullptr, type);
}

}  // namespace plat

// ---- Handle maps ----

struct CWndMaps {
  // Guards only the permanent map; the temporary maps are thread_local and need no lock.
  std::mutex mutex;
  std::map<uint32_t, CWnd*> permanent;
  static CWndMaps& get() {
    // Allocated once and not deleted, so window objects destroyed during static teardown can still
    // reach the map and its mutex.
    static auto* m = new CWndMaps;
    return *m;
  }
  // The map owns these objects: erasing an entry deletes the wrapper, but not its window.
  static std::map<uint32_t, std::unique_ptr<CWnd>>& temporary() {
    thread_local std::map<uint32_t, std::unique_ptr<CWnd>> t;
    return t;
  }
  static std::map<uint32_t, std::unique_ptr<CMenu>>& temporary_menus() {
    thread_local std::map<uint32_t, std::unique_ptr<CMenu>> t;
    return t;
  }
  void add(HWND h, CWnd* w) {
    std::lock_guard<std::mutex> lock(mutex);
    // A later object registered for the same handle replaces the earlier one.
    permanent[h.to_u32()] = w;
  }
  void remove(HWND h, CWnd* w) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = permanent.find(h.to_u32());
    // Erases only the caller's own entry. An object that was replaced, or a temporary one that was
    // never registered, must not remove another object's entry.
    if (it != permanent.end() && it->second == w) permanent.erase(it);
  }
  CWnd* find(HWND h) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = permanent.find(h.to_u32());
    return it == permanent.end() ? nullptr : it->second;
  }
};

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd) CWndMaps::get().remove(m_hWnd, this);
}

// Registers the object for lookup without subclassing, so the window's messages do not start to
// flow through it. Fails if the object already holds a handle.
BOOL CWnd::Attach(HWND h) {
  if (m_hWnd || !IsWindow(h)) return FALSE;
  m_hWnd = h;
  CWndMaps::get().add(h, this);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) CWndMaps::get().remove(h, this);
  m_hWnd = HWND{};
  return h;
}

CWnd* CWnd::FromHandlePermanent(HWND h) { return h ? CWndMaps::get().find(h) : nullptr; }

// Prefers the permanent object, else makes or reuses this thread's temporary one. Do not keep a
// temporary pointer: a later call on the same thread deletes it once the window is gone.
CWnd* CWnd::FromHandle(HWND h) {
  if (!h || !IsWindow(h)) return nullptr;
  if (CWnd* p = FromHandlePermanent(h)) return p;
  auto& temp = CWndMaps::temporary();
  // Temporary objects of windows that went are dropped here.
  for (auto it = temp.begin(); it != temp.end();) {
    if (!IsWindow(HWND::from_u32(it->first)))
      it = temp.erase(it);
    else
      ++it;
  }
  auto& slot = temp[h.to_u32()];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = h;
    slot->temporary_ = true;
  }
  return slot.get();
}

BOOL CWnd::Create(LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id, LPVOID) {
  return CreateEx(0, class_name, text, style, rect, parent, id, nullptr);
}

BOOL CWnd::CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                    LPVOID param) {
  if (m_hWnd) return FALSE;
  // The object is attached before WM_NCCREATE; the map entry is made at its first message.
  HWND h = plat::Window::Create(class_name, parent ? parent->m_hWnd : HWND{}, rect, text, style, ex_style, id, param);
  return h ? TRUE : FALSE;
}

BOOL CWnd::SubclassWindow(HWND h) {
  if (m_hWnd || !IsWindow(h)) return FALSE;
  if (!plat::Window::SubclassWindow(h)) return FALSE;
  // Registered before PreSubclassWindow, so an override can already find this object by its
  // handle.
  CWndMaps::get().add(h, this);
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  // A missing control yields a null handle, which SubclassWindow turns down through IsWindow.
  return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
  // The handle is saved first because it is needed for the cleanup and the return value after
  // m_hWnd is cleared.
  HWND h = m_hWnd;
  if (!h) return h;
  CWndMaps::get().remove(h, this);
  if (!plat::Window::UnsubclassWindow()) {
    // Not on top any more: taken out wherever it is.
    plat::RemoveProcEntry(h, plat::FindObjectEntry(h, this));
    m_hWnd = HWND{};
  }
  return h;
}

void CWnd::PreSubclassWindow() {}
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
LRESULT CWnd::Default() { return plat::Window::DefWindowProc(); }
// Points at the innermost message this thread is handling, or is null outside message handling.
// The pointer is good only while that message is being handled.
const MSG* CWnd::GetCurrentMessage() {
  auto ts = this_thread_state();
  return ts->current.empty() ? nullptr : &ts->current.back();
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  LRESULT r = 0;
  if (OnWndMsg(msg, w, l, &r)) return r;
  return plat::Window::DefWindowProc(msg, w, l);
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  // Child notifications go to the child object's OnChildNotify first.
  HWND child{};
  switch (msg) {
    case WM_COMMAND: child = l ? plat::FromParam<HWND>(l) : HWND{}; break;
    case WM_NOTIFY: child = l ? reinterpret_cast<const NMHDR*>(l)->hwndFrom : HWND{}; break;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (dis && dis->CtlType != ODT_MENU) child = dis->hwndItem;
      break;
    }
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN: case WM_CTLCOLORSTATIC:
      child = plat::FromParam<HWND>(l);
      break;
    default: break;
  }
  // Only permanent objects are asked; a child without one, or one that declines, leaves the
  // message to the default procedure.
  if (child && child != m_hWnd)
    if (CWnd* c = FromHandlePermanent(child); c && c->OnChildNotify(msg, w, l, result)) return TRUE;
  return FALSE;
}

// Uses the same save, clear and restore of the shared flag as ReflectNotification, and writes
// result only when the control handled the message.
BOOL CWnd::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  // Reflected to this control as OCM_BASE + message; handled when its procedure handled that.
  bool& unhandled = reflection_unhandled();
  const bool outer = unhandled;
  unhandled = false;
  const LRESULT r = ::SendMessageA(m_hWnd, OCM_BASE + msg, w, l);
  const bool handled = !unhandled;
  unhandled = outer;
  if (handled && result) *result = r;
  return handled ? TRUE : FALSE;
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow() { return ::DestroyWindow(m_hWnd); }

BOOL CWnd::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD) {
  // The first message of a window made by CreateEx registers it here. Temporary objects are kept
  // out, since they must never pass for permanent ones.
  if (m_hWnd == hwnd && !temporary_ && !FromHandlePermanent(hwnd)) CWndMaps::get().add(hwnd, this);
  result = WindowProc(msg, w, l);
  // Always reports the message as handled, because WindowProc has already run the default
  // procedure where it was needed.
  return TRUE;
}

// The map entry and handle are cleared before PostNcDestroy, and nothing touches the object after
// it, so an override may delete the object there.
void CWnd::OnFinalMessage(HWND hwnd) {
  CWndMaps::get().remove(hwnd, this);
  m_hWnd = HWND{};
  PostNcDestroy();
}

void CWnd::GetWindowText(CString& out) const {
  // The length leaves out the terminator while the copy call counts it: for "abc" n is 3 and the
  // call gets 4.
  const int n = ::GetWindowTextLengthA(m_hWnd);
  char* buf = out.GetBufferSetLength(n);
  ::GetWindowTextA(m_hWnd, buf, n + 1);
  out.ReleaseBuffer(n);
}

// A missing control gives an empty string and 0, the same answer as an empty control.
int CWnd::GetDlgItemText(int id, CString& out) const {
  HWND c = ::GetDlgItem(m_hWnd, id);
  const int n = c ? ::GetWindowTextLengthA(c) : 0;
  char* buf = out.GetBufferSetLength(n);
  if (c) ::GetWindowTextA(c, buf, n + 1);
  out.ReleaseBuffer(n);
  return n;
}

void CWnd::ScreenToClient(RECT* r) const {
  // The corners are converted as two points. With the client area at screen (100, 50), the
  // rectangle 110,60,210,90 becomes 10,10,110,40.
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(RECT* r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ::ClientToScreen(m_hWnd, &a);
  ::ClientToScreen(m_hWnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swp_flags) {
  const DWORD old = GetStyle();
  // Removal comes first, so a bit named in both arguments ends up set. Old 6, remove 2, add 1
  // gives 5.
  const DWORD now = (old & ~remove) | add;
  if (now == old) return FALSE;
  ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
  // Position, size, order and activation are masked out, so the call applies only the caller's
  // flags, such as SWP_FRAMECHANGED to redraw the frame.
  if (swp_flags) ::SetWindowPos(m_hWnd, HWND{}, 0, 0, 0, 0, swp_flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// ---- Dialog data exchange ----

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // The exchange runs again on each UpdateData; a control that already has its handle is skipped,
  // so it is subclassed once.
  if (!dx || !dx->m_pDlgWnd || control.m_hWnd) return;
  control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  if (!dx || !dx->m_pDlgWnd) return;
  // Saving copies from the dialog to the variable; otherwise the variable fills the control.
  if (dx->m_bSaveAndValidate)
    dx->m_pDlgWnd->GetDlgItemText(id, value);
  else
    dx->m_pDlgWnd->SetDlgItemText(id, value);
}

// ---- CDialog ----

BOOL CDialog::Create(UINT template_id, CWnd* parent, HINSTANCE inst) {
  template_id_ = template_id;
  parent_ = parent;
  auto t = plat::res::FindDialog(inst, template_id);
  // The platform's own module is the fallback when the given module lacks the template.
  if (!t) t = plat::res::FindDialog(plat::res::PlatformModule(), template_id);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
  }
  return CreateIndirect(*t, parent);
}

BOOL CDialog::CreateIndirect(const plat::DialogTemplate& tmpl, CWnd* parent) {
  if (m_hWnd) return FALSE;
  parent_ = parent;
  HWND h = plat::CreateDialogWithObject(HINSTANCE{}, tmpl, parent ? parent->m_hWnd : HWND{}, this, 0);
  return h ? TRUE : FALSE;
}

// Loads the controls from the variables. An override that skips this base call leaves its
// DDX_Control members unattached until the next UpdateData.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

// DoDataExchange runs in both directions; the flag in dx tells the DDX_ functions which one. The
// exchange object lives only for this call.
BOOL CDialog::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  DoDataExchange(&dx);
  return TRUE;
}

// Copies the controls into the variables, then hides the window without destroying it, so the
// object keeps its handle and can be shown again.
void CDialog::OnOK() {
  UpdateData(TRUE);
  ::ShowWindow(m_hWnd, SW_HIDE);
}
void CDialog::OnCancel() { ::ShowWindow(m_hWnd, SW_HIDE); }

LRESULT CDialog::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) return OnInitDialog();
  // IDOK and IDCANCEL, from a menu or accelerator (no control) or clicked on a button, run OnOK and
  // OnCancel; a button object that handles its own reflected click keeps it.
  if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    LRESULT r = 0;
    CWnd* child = l ? FromHandlePermanent(plat::FromParam<HWND>(l)) : nullptr;
    if (child && child != this && child->OnChildNotify(msg, w, l, &r)) return r;
    if (LOWORD(w) == IDOK)
      OnOK();
    else
      OnCancel();
    return 0;
  }
  return CWnd::WindowProc(msg, w, l);
}

// ---- Controls ----

void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0, e = 0;
  // The positions come back through the pointers because the message's return value packs them
  // into 16 bits each, too few for long texts.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

void CComboBox::GetLBText(int i, CString& out) const {
  const int n = GetLBTextLen(i);
  // CB_ERR is negative: a bad index gives an empty string instead of a negative buffer length.
  if (n < 0) {
    out.Empty();
    return;
  }
  char* buf = out.GetBufferSetLength(n);
  SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  out.ReleaseBuffer(n);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CWnd::CreateEx(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | style, RECT{0, 0, 0, 0}, parent, 0);
}

// With id 0 the whole tool window is the tool: its parent is the owner and its handle the id, and
// TTF_SUBCLASS lets the tooltip watch the mouse itself. With another id the tool is an area of the
// window, and mouse messages have to be relayed to the tooltip.
void CToolTipCtrl::fill(TOOLINFOA& ti, CWnd* tool, UINT_PTR id, const RECT* rect) const {
  ti = TOOLINFOA{};
  ti.cbSize = sizeof ti;
  if (id == 0 && tool) {
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = ::GetParent(tool->m_hWnd);
    ti.uId = tool->m_hWnd.to_u32();
  } else {
    ti.hwnd = tool ? tool->m_hWnd : HWND{};
    ti.uId = id;
  }
  if (rect) ti.rect = *rect;
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, LPCSTR text, const RECT* rect, UINT_PTR id) {
  TOOLINFOA ti;
  fill(ti, tool, id, rect);
  ti.lpszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, UINT string_id, const RECT* rect, UINT_PTR id) {
  TOOLINFOA ti;
  fill(ti, tool, id, rect);
  // The string id is looked up in the module that owns the tooltip window.
  ti.hinst = HINSTANCE::from_u32(static_cast<uint32_t>(::GetWindowLongPtrA(m_hWnd, GWLP_HINSTANCE)));
  ti.lpszText = const_cast<LPSTR>(MAKEINTRESOURCEA(string_id));
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* tool, UINT_PTR id) {
  TOOLINFOA ti;
  // The tooltip finds a tool by hwnd and uId, so tool and id must match those given to AddTool;
  // the rectangle plays no part.
  fill(ti, tool, id, nullptr);
  SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* tool, UINT_PTR id) {
  TOOLINFOA ti;
  fill(ti, tool, id, nullptr);
  ti.lpszText = const_cast<LPSTR>(text);
  SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- CMenu ----

CMenu::~CMenu() {
  // Clears the handler only if it is still this object, so no dangling pointer stays behind and
  // another object's handler survives. The menu itself is not destroyed.
  if (m_hMenu && plat::win::GetMenuDrawHandler(m_hMenu) == this) plat::win::SetMenuDrawHandler(m_hMenu, nullptr);
}

BOOL CMenu::Attach(HMENU m) {
  if (m_hMenu || !::IsMenu(m)) return FALSE;
  m_hMenu = m;
  // Makes this object the receiver of the menu's owner-draw calls, in place of any earlier
  // handler.
  plat::win::SetMenuDrawHandler(m, this);
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU m = m_hMenu;
  if (m && plat::win::GetMenuDrawHandler(m) == this) plat::win::SetMenuDrawHandler(m, nullptr);
  m_hMenu = HMENU{};
  return m;
}

CMenu* CMenu::FromHandle(HMENU m) {
  if (!::IsMenu(m)) return nullptr;
  // The registered handler doubles as the permanent map for menus; the cast skips handlers that
  // are not CMenu objects.
  if (auto* h = dynamic_cast<CMenu*>(plat::win::GetMenuDrawHandler(m))) return h;
  auto& temp = CWndMaps::temporary_menus();
  for (auto it = temp.begin(); it != temp.end();) {
    if (!::IsMenu(HMENU::from_u32(it->first)))
      it = temp.erase(it);
    else
      ++it;
  }
  auto& slot = temp[m.to_u32()];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = m;  // a temporary object does not take the menu's owner-draw messages
    slot->temporary_ = true;
  }
  return slot.get();
}

BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu) return FALSE;
  // If creation fails, the null handle is rejected by Attach and the result is FALSE.
  return Attach(::CreatePopupMenu());
}

BOOL CMenu::DestroyMenu() {
  // Detached first, so the handler is unregistered while the menu handle is still valid.
  HMENU m = Detach();
  return m ? ::DestroyMenu(m) : FALSE;
}

void CMenu::MeasureItem(MEASUREITEMSTRUCT*) {}
void CMenu::DrawItem(DRAWITEMSTRUCT*) {}
