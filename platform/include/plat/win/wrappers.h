// Window classes with the framework's names: CWnd, CDialog, the control wrappers and CMenu.
//
// CWnd is a plat::Window: Create/CreateEx attach the object before WM_NCCREATE, so it sees every creation
// message. Messages go to WindowProc, whose default (OnWndMsg) reflects the notifications of child
// controls (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*) to the child's
// OnChildNotify and otherwise passes the message to the entry below (Default). Handlers are written as
// WindowProc overrides or plat::Window message maps; the framework's handler signatures are not kept.
// The message loop offers each retrieved message to PreTranslateMessage of the window objects from its
// window up through its parents (the first TRUE consumes it); the default answers FALSE: there is no
// dialog navigation in the message loop.
// CDialog::Create (modeless) attaches the object before WM_NCCREATE, as CWnd::Create does, so its handlers
// see the creation messages before any control exists; OnInitDialog runs DoDataExchange, binding control
// members to dialog items (DDX_Control).
// CMenu objects attached to a menu receive MeasureItem / DrawItem while the menu is tracked, through the
// owner's default handling of WM_MEASUREITEM / WM_DRAWITEM.
#pragma once

#include <plat/mfc/cstring.h>
#include <plat/win/controls.h>
#include <plat/win/dialog.h>
#include <plat/win/menu.h>
#include <plat/win/window.h>

namespace plat {
// The reflection mechanism shared by both window styles: sends OCM_BASE + msg to the child control the
// notification came from; answers TRUE (result set) when the child handled it. The default procedure's
// answer to an OCM_ message counts as "not handled".
PLAT_API BOOL ReflectNotification(HWND parent, UINT msg, WPARAM w, LPARAM l, LRESULT& result);
// A dialog from a template with a window object attached before its creation messages (the framework's
// modeless dialog creation); the object also gets WM_SETFONT and WM_INITDIALOG.
PLAT_API HWND CreateDialogWithObject(HINSTANCE inst, const DialogTemplate& tmpl, HWND parent, Window* obj, LPARAM param);
}  // namespace plat

class CException;
namespace plat {
// What CException::ReportError(type, messageId) shows: the exception's GetErrorMessage text, else the
// string messageId (searched in `module`, then the platform's), else "No error message is available.",
// through the message-box responder; answers its button.
PLAT_API int ReportExceptionError(CException& e, UINT type = MB_OK, UINT message_id = 0, HMODULE module = HMODULE{});
}  // namespace plat

// For an ATL-style message map: reflect child notifications before other handlers.
#define PLAT_REFLECT_NOTIFICATIONS()                                                         \
  if (::plat::ReflectNotification(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;

class CDataExchange;

class PLAT_API CWnd : public plat::Window {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  BOOL Attach(HWND h);
  HWND Detach();
  static CWnd* FromHandle(HWND h);
  static CWnd* FromHandlePermanent(HWND h);

  virtual BOOL Create(LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      LPVOID context = nullptr);
  virtual BOOL CreateEx(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, LPVOID param = nullptr);
  BOOL SubclassWindow(HWND h);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  virtual void PreSubclassWindow();
  virtual BOOL PreTranslateMessage(MSG* msg);
  LRESULT Default();
  static const MSG* GetCurrentMessage();
  virtual LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l);
  virtual BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* result);
  virtual BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result);
  virtual void PostNcDestroy();
  virtual BOOL DestroyWindow();

  // The window methods by their framework names.
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
  void GetWindowText(CString& out) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
  void MoveWindow(const RECT& r, BOOL repaint = TRUE) { MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint); }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : HWND{}, x, y, cx, cy, flags);
  }
  void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
  void GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
  void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(RECT* r) const;
  void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(RECT* r) const;
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(const RECT* r = nullptr, HRGN rgn = HRGN{}, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, r, rgn, flags);
  }
  LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, msg, w, l); }
  BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageA(m_hWnd, msg, w, l); }
  UINT_PTR SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, ms, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, static_cast<WPARAM>(font.to_u32()), redraw); }
  HFONT GetFont() const { return HFONT::from_u32(static_cast<uint32_t>(SendMessage(WM_GETFONT))); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swp_flags = 0);
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  HDC GetDC() { return ::GetDC(m_hWnd); }
  int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }
  void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, static_cast<WPARAM>(redraw)); }
  void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
  int GetDlgItemText(int id, CString& out) const;
  int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK) { return ::MessageBoxA(m_hWnd, text, caption, type); }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  void OnFinalMessage(HWND hwnd) override;

 private:
  bool temporary_ = false;
  friend struct CWndMaps;
};

class PLAT_API CDataExchange {
 public:
  CDataExchange(CWnd* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
};
PLAT_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
PLAT_API void DDX_Text(CDataExchange* dx, int id, CString& value);

class PLAT_API CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT template_id, CWnd* parent = nullptr) : template_id_(template_id), parent_(parent) {}
  // Modeless creation from the template registered under the instance (the platform module's search:
  // the instance given, then the platform's), or from a template object.
  virtual BOOL Create(UINT template_id, CWnd* parent = nullptr, HINSTANCE inst = HINSTANCE{});
  BOOL CreateIndirect(const plat::DialogTemplate& tmpl, CWnd* parent = nullptr);
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL save = TRUE);
  virtual void OnOK();
  virtual void OnCancel();
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 protected:
  UINT template_id_ = 0;
  CWnd* parent_ = nullptr;
};

class PLAT_API CButton : public CWnd {
 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", text, style, rect, parent, id);
  }
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(pushed)); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
};

class PLAT_API CStatic : public CWnd {
 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::Create("Static", text, style, rect, parent, id);
  }
  HBITMAP SetBitmap(HBITMAP bmp) {
    return HBITMAP::from_u32(static_cast<uint32_t>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(bmp.to_u32()))));
  }
  HBITMAP GetBitmap() const { return HBITMAP::from_u32(static_cast<uint32_t>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP))); }
  HICON SetIcon(HICON icon) {
    return HICON::from_u32(static_cast<uint32_t>(SendMessage(STM_SETIMAGE, IMAGE_ICON, static_cast<LPARAM>(icon.to_u32()))));
  }
};

class PLAT_API CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("Edit", "", style, rect, parent, id); }
  void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
  void GetSel(int& start, int& end) const;
  void ReplaceSel(LPCSTR text, BOOL undo = FALSE) { SendMessage(EM_REPLACESEL, static_cast<WPARAM>(undo), reinterpret_cast<LPARAM>(text)); }
  void LimitText(int n = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(n)); }
  BOOL SetReadOnly(BOOL ro = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(ro))); }
};

class PLAT_API CComboBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("ComboBox", "", style, rect, parent, id); }
  int AddString(LPCSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  int InsertString(int i, LPCSTR s) { return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s))); }
  int DeleteString(UINT i) { return static_cast<int>(SendMessage(CB_DELETESTRING, i)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
  // Sized from CB_GETLBTEXTLEN, so the text always fits.
  void GetLBText(int i, CString& out) const;
  int GetLBTextLen(int i) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i))); }
  int FindString(int start, LPCSTR s) const { return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s))); }
  int FindStringExact(int start, LPCSTR s) const { return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s))); }
  int SelectString(int start, LPCSTR s) { return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s))); }
  int SetItemData(int i, DWORD_PTR data) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(data))); }
  DWORD_PTR GetItemData(int i) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))); }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
  BOOL LimitText(int n) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(n))); }
};

class PLAT_API CToolTipCtrl : public CWnd {
 public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  BOOL AddTool(CWnd* tool, LPCSTR text = LPSTR_TEXTCALLBACKA, const RECT* rect = nullptr, UINT_PTR id = 0);
  BOOL AddTool(CWnd* tool, UINT string_id, const RECT* rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* tool, UINT_PTR id = 0);
  void UpdateTipText(LPCSTR text, CWnd* tool, UINT_PTR id = 0);
  void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(active)); }
  void SetDelayTime(UINT which, int ms) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(static_cast<uint32_t>(ms), 0)); }
  void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
  int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
  void Pop() { SendMessage(TTM_POP); }

 private:
  void fill(TOOLINFOA& ti, CWnd* tool, UINT_PTR id, const RECT* rect) const;
};

class PLAT_API CMenu : public plat::win::MenuDrawHandler {
 public:
  CMenu() = default;
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  HMENU m_hMenu{};
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }
  BOOL Attach(HMENU m);
  HMENU Detach();
  static CMenu* FromHandle(HMENU m);
  BOOL CreatePopupMenu();
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr) { return ::AppendMenuA(m_hMenu, flags, id, item); }
  BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr) { return ::InsertMenuA(m_hMenu, pos, flags, id, item); }
  BOOL SetDefaultItem(UINT item, BOOL by_position = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, by_position); }
  UINT GetDefaultItem(UINT flags, BOOL by_position = FALSE) { return ::GetMenuDefaultItem(m_hMenu, by_position, flags); }
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
  UINT EnableMenuItem(UINT item, UINT flags) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags)); }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : HWND{}, rect);
  }
  BOOL DestroyMenu();
  void MeasureItem(MEASUREITEMSTRUCT* mis) override;
  void DrawItem(DRAWITEMSTRUCT* dis) override;

 private:
  bool temporary_ = false;
};

// The wait cursor for the object's lifetime; the cursor before it comes back on every way out.
class CWaitCursor {
 public:
  CWaitCursor() : m_old(SetCursor(LoadCursorA(HINSTANCE{}, IDC_WAIT))) {}
  ~CWaitCursor() { SetCursor(m_old); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  HCURSOR m_old;
};
