// Windows without a display: the Win32 window, message, queue, focus, painting-core and menu entry
// points, their numeric values and structures.
//
// Only the narrow (A) entry points exist; text is Windows-1252 bytes. Window, menu, DC, cursor and hook
// handles are 32-bit table values with a generation count, so a stale handle never reaches a new window.
// Message parameters are pointer-wide; a handle travels in one as its 32-bit value (ToParam / FromParam).
//
// Rules as implemented (each has its test in platform/tests/win):
//  1. Creation: CreateWindowExA sends WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, to a window object
//     attached before the first message when one is given. FALSE from WM_NCCREATE or -1 from WM_CREATE
//     fails the creation: the window gets WM_DESTROY and WM_NCDESTROY and NULL is returned.
//  2. Destruction: the focus first moves to the parent when the window or a descendant has it; then
//     WM_DESTROY while every child still exists, then each child the same way, then WM_NCDESTROY, the
//     procedure chain unwound, timers killed, capture released, and OnFinalMessage of each window object
//     last (once no dispatch to the window is running any more; a control's model is freed then too). A
//     window being destroyed takes no new children or owned windows: CreateWindowExA fails with
//     ERROR_INVALID_WINDOW_HANDLE.
//  3. Focus: SetFocus sends WM_KILLFOCUS (wParam new) to the old window, then WM_SETFOCUS (wParam old) to
//     the new; nothing when unchanged. Disabling the focus window or an ancestor leaves no focus
//     (WM_KILLFOCUS with wParam 0); hiding or destroying it, or an ancestor, gives the focus to the parent
//     of the window hidden or destroyed (none when that parent is the desktop). Keys typed while no
//     window has the focus go to the active top-level window (open point decided so), else are dropped.
//  5. Queue: two queues per thread, posted and input. Retrieval order: posted messages FIFO; WM_QUIT once
//     PostQuitMessage was called and no posted message is left; input FIFO; WM_PAINT for the first
//     invalid visible window in creation order; WM_TIMER for the earliest due timer (window timers and
//     callback timers alike, ties in setting order). WM_PAINT is generated only while a window is
//     invalid; painting (BeginPaint) validates it. A due timer gives one WM_TIMER and is re-armed at
//     now + period; none while the clock stands still.
//  6. WH_GETMESSAGE hooks see every retrieved message, newest hook first, including messages retrieved
//     inside a hook; a hook never stops the dispatch. Hooks added or removed during a call are safe.
//  7. Mouse input goes to the capture window, else to the topmost visible, enabled window under the
//     point; statics (without SS_NOTIFY) and group boxes are transparent. Each event is WM_NCHITTEST,
//     WM_SETCURSOR (the default procedure asks the parent first, then sets the class cursor of the window
//     under the mouse on HTCLIENT), then the mouse message; a second button-down within 500 ms and SM_CXDOUBLECLK pixels
//     gives WM_xBUTTONDBLCLK for CS_DBLCLKS classes.
//
// The queue is a source of due work (<plat/sys/clock.h>, rank 100, before the thread timers): on its
// first use the layer adds it, and plat::DeliverOneDue() (so plat::testing::pump()) then retrieves one
// message at a time by rule 5, runs the hooks, translates and dispatches it as a message loop does,
// never calling IsDialogMessageA and leaving WM_QUIT for the caller's loop. Thread timers (callback
// targets) come out of the queue as WM_TIMER with hwnd null, wParam the id and lParam their callback,
// which DispatchMessageA runs.
//
// Threads: windows belong to the thread that made them. PostMessageA and PostThreadMessageA are safe from
// any thread; SendMessageA from another thread is not supported: it answers 0 with
// ERROR_INVALID_THREAD_ID.
//
// GetMessageA blocks on the real clock until a message or a due timer. Under a test's clock an idle
// GetMessageA is reported to the idle handler (the testing library fails the test) and answers 0.
#pragma once

#include <plat/base/export.h>
#include <plat/base/handles.h>
#include <plat/base/winerror.h>
#include <plat/base/wintypes.h>

#include <cstdint>

using INT_PTR = intptr_t;
using LPCRECT = const RECT*;
using ATOM = WORD;

namespace plat {
// A handle carried in a message parameter as its 32-bit value.
template <typename H>
constexpr LPARAM ToParam(H h) noexcept {
  return static_cast<LPARAM>(h.to_u32());
}
template <typename H>
constexpr H FromParam(uintptr_t v) noexcept {
  return H::from_u32(static_cast<uint32_t>(v));
}
template <typename H>
constexpr H FromParam(intptr_t v) noexcept {
  return H::from_u32(static_cast<uint32_t>(static_cast<uintptr_t>(v)));
}
// The control id passed as the hMenu argument of CreateWindowExA for a child window.
constexpr HMENU ChildId(uint32_t id) noexcept { return HMENU::from_u32(id); }
}  // namespace plat

inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
inline constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
inline constexpr DWORD ERROR_INVALID_HOOK_FILTER = 1426;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// ---- Messages ----
inline constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                      WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
                      WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
                      WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
                      WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_SETCURSOR = 0x0020,
                      WM_DRAWITEM = 0x002B, WM_MEASUREITEM = 0x002C, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
                      WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047, WM_NOTIFY = 0x004E,
                      WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082, WM_NCHITTEST = 0x0084,
                      WM_GETDLGCODE = 0x0087, WM_KEYFIRST = 0x0100, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
                      WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
                      WM_KEYLAST = 0x0108, WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_TIMER = 0x0113,
                      WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_INITMENUPOPUP = 0x0117,
                      WM_MENUCHAR = 0x0120, WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134,
                      WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSTATIC = 0x0138,
                      WM_MOUSEFIRST = 0x0200, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
                      WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
                      WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
                      WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A,
                      WM_MOUSELAST = 0x020A, WM_USER = 0x0400, WM_APP = 0x8000;

// Reflected messages: OCM_BASE + message, sent back to the child control that notified.
inline constexpr UINT OCM_BASE = 0x2000, OCM_COMMAND = OCM_BASE + WM_COMMAND, OCM_NOTIFY = OCM_BASE + WM_NOTIFY,
                      OCM_DRAWITEM = OCM_BASE + WM_DRAWITEM, OCM_MEASUREITEM = OCM_BASE + WM_MEASUREITEM,
                      OCM_CTLCOLOREDIT = OCM_BASE + WM_CTLCOLOREDIT,
                      OCM_CTLCOLORSTATIC = OCM_BASE + WM_CTLCOLORSTATIC;

inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 0x10;
inline constexpr LRESULT HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTBORDER = 18;
inline constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;
inline constexpr int WH_GETMESSAGE = 3, HC_ACTION = 0;
inline constexpr UINT SB_THUMBPOSITION = 4, SB_ENDSCROLL = 8;
inline constexpr UINT DLGC_WANTARROWS = 1, DLGC_WANTTAB = 2, DLGC_WANTALLKEYS = 4, DLGC_WANTMESSAGE = 4,
                      DLGC_HASSETSEL = 8, DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20,
                      DLGC_RADIOBUTTON = 0x40, DLGC_WANTCHARS = 0x80, DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000;

// ---- Styles ----
inline constexpr DWORD WS_OVERLAPPED = 0, WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                       WS_DISABLED = 0x08000000, WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                       WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_VSCROLL = 0x00200000,
                       WS_HSCROLL = 0x00100000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_EX_TOPMOST = 0x8, WS_EX_CLIENTEDGE = 0x200, WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr UINT CS_DBLCLKS = 0x8;
inline constexpr int GWLP_WNDPROC = -4, GWLP_HINSTANCE = -6, GWL_ID = -12, GWL_STYLE = -16, GWL_EXSTYLE = -20,
                     GWLP_USERDATA = -21, DWLP_MSGRESULT = 0, DWLP_DLGPROC = 8, DWLP_USER = 16;
inline constexpr int GCLP_HBRBACKGROUND = -10, GCLP_HCURSOR = -12;
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4,
                      GW_CHILD = 5;
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_SHOWNA = 8;
inline constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
                      SWP_NOACTIVATE = 0x10, SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;
inline constexpr HWND HWND_TOP = HWND::from_u32(0), HWND_BOTTOM = HWND::from_u32(1),
                      HWND_TOPMOST = HWND::from_u32(0xFFFFFFFFu), HWND_NOTOPMOST = HWND::from_u32(0xFFFFFFFEu);
inline constexpr UINT RDW_INVALIDATE = 0x1, RDW_ERASE = 0x4, RDW_VALIDATE = 0x8, RDW_ALLCHILDREN = 0x80,
                      RDW_UPDATENOW = 0x100;

// ---- Structures ----
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

inline constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
inline constexpr UINT ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8, ODS_FOCUS = 0x10,
                      ODS_DEFAULT = 0x20;

using ULONG_PTR = uintptr_t;

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;  // for ODT_MENU the menu handle's value (plat::FromParam<HMENU>(hwndItem.to_u32()))
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};

struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};

// ---- Window classes ----
PLAT_API ATOM RegisterClassExA(const WNDCLASSEXA* wc);
PLAT_API BOOL UnregisterClassA(LPCSTR name, HINSTANCE inst);
PLAT_API BOOL GetClassInfoExA(HINSTANCE inst, LPCSTR name, WNDCLASSEXA* out);
PLAT_API int GetClassNameA(HWND h, LPSTR buf, int size);
PLAT_API ULONG_PTR GetClassLongPtrA(HWND h, int index);
PLAT_API ULONG_PTR SetClassLongPtrA(HWND h, int index, LONG_PTR value);

// ---- Creation, destruction, tree ----
PLAT_API HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int cx,
                              int cy, HWND parent, HMENU menu_or_id, HINSTANCE inst, LPVOID param);
inline HWND CreateWindowA(LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int cx, int cy, HWND parent,
                          HMENU menu_or_id, HINSTANCE inst, LPVOID param) {
  return CreateWindowExA(0, class_name, text, style, x, y, cx, cy, parent, menu_or_id, inst, param);
}
PLAT_API BOOL DestroyWindow(HWND h);
PLAT_API BOOL IsWindow(HWND h);
PLAT_API HWND GetParent(HWND h);
PLAT_API HWND SetParent(HWND h, HWND parent);
PLAT_API HWND GetWindow(HWND h, UINT cmd);
PLAT_API HWND GetTopWindow(HWND h);
PLAT_API HWND GetAncestor(HWND h, UINT flags);  // GA_PARENT 1, GA_ROOT 2
inline constexpr UINT GA_PARENT = 1, GA_ROOT = 2;
PLAT_API BOOL IsChild(HWND parent, HWND h);
PLAT_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
PLAT_API HWND GetDesktopWindow();
PLAT_API int GetDlgCtrlID(HWND h);
PLAT_API HWND GetDlgItem(HWND dlg, int id);
PLAT_API BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text);
PLAT_API UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buf, int size);
PLAT_API BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
PLAT_API UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed);
PLAT_API LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM w, LPARAM l);
PLAT_API BOOL CheckDlgButton(HWND dlg, int id, UINT check);
PLAT_API UINT IsDlgButtonChecked(HWND dlg, int id);
PLAT_API BOOL CheckRadioButton(HWND dlg, int first, int last, int check);
PLAT_API LONG_PTR GetWindowLongPtrA(HWND h, int index);
PLAT_API LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR value);
inline LONG GetWindowLongA(HWND h, int index) { return static_cast<LONG>(GetWindowLongPtrA(h, index)); }
inline LONG SetWindowLongA(HWND h, int index, LONG value) { return static_cast<LONG>(SetWindowLongPtrA(h, index, value)); }
PLAT_API LRESULT CallWindowProcA(WNDPROC entry, HWND h, UINT msg, WPARAM w, LPARAM l);
PLAT_API LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM w, LPARAM l);

// ---- Text ----
PLAT_API BOOL SetWindowTextA(HWND h, LPCSTR text);
// Copies at most size - 1 bytes and always terminates (size > 0); answers the bytes copied.
PLAT_API int GetWindowTextA(HWND h, LPSTR buf, int size);
PLAT_API int GetWindowTextLengthA(HWND h);

// ---- Geometry ----
PLAT_API BOOL GetWindowRect(HWND h, RECT* r);
PLAT_API BOOL GetClientRect(HWND h, RECT* r);
PLAT_API BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint);
PLAT_API BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags);
PLAT_API BOOL ScreenToClient(HWND h, POINT* p);
PLAT_API BOOL ClientToScreen(HWND h, POINT* p);
PLAT_API int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
PLAT_API BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp);
PLAT_API BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* wp);
PLAT_API HWND WindowFromPoint(POINT screen_pt);
PLAT_API HWND ChildWindowFromPoint(HWND parent, POINT client_pt);
PLAT_API BOOL PtInRect(const RECT* r, POINT p);
PLAT_API BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
PLAT_API BOOL SetRectEmpty(RECT* r);
PLAT_API BOOL IsRectEmpty(const RECT* r);
PLAT_API BOOL OffsetRect(RECT* r, int dx, int dy);
PLAT_API BOOL InflateRect(RECT* r, int dx, int dy);
PLAT_API BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
PLAT_API BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
PLAT_API BOOL EqualRect(const RECT* a, const RECT* b);
PLAT_API BOOL CopyRect(RECT* out, const RECT* in);

// ---- Show, enable, redraw ----
PLAT_API BOOL ShowWindow(HWND h, int cmd);
PLAT_API BOOL IsWindowVisible(HWND h);
PLAT_API BOOL EnableWindow(HWND h, BOOL enable);
PLAT_API BOOL IsWindowEnabled(HWND h);

// ---- Messages and the queue ----
PLAT_API LRESULT SendMessageA(HWND h, UINT msg, WPARAM w, LPARAM l);
PLAT_API BOOL PostMessageA(HWND h, UINT msg, WPARAM w, LPARAM l);
PLAT_API BOOL PostThreadMessageA(DWORD thread_id, UINT msg, WPARAM w, LPARAM l);
PLAT_API void PostQuitMessage(int code);
PLAT_API BOOL GetMessageA(MSG* msg, HWND h, UINT min, UINT max);
PLAT_API BOOL PeekMessageA(MSG* msg, HWND h, UINT min, UINT max, UINT remove);
PLAT_API BOOL TranslateMessage(const MSG* msg);
PLAT_API LRESULT DispatchMessageA(const MSG* msg);
PLAT_API DWORD GetMessagePos();
PLAT_API LONG GetMessageTime();
PLAT_API DWORD GetCurrentThreadId();
PLAT_API DWORD GetWindowThreadProcessId(HWND h, DWORD* process_id);
PLAT_API HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE inst, DWORD thread_id);
PLAT_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM w, LPARAM l);
PLAT_API BOOL UnhookWindowsHookEx(HHOOK hook);
PLAT_API UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc);
PLAT_API BOOL KillTimer(HWND h, UINT_PTR id);

// ---- Keyboard, focus, capture, cursor, activation ----
inline constexpr int VK_LBUTTON = 1, VK_RBUTTON = 2, VK_BACK = 8, VK_TAB = 9, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
                     VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
                     VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                     VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F4 = 0x73;
PLAT_API SHORT GetKeyState(int vk);
PLAT_API SHORT GetAsyncKeyState(int vk);
PLAT_API HWND SetFocus(HWND h);
PLAT_API HWND GetFocus();
PLAT_API HWND SetActiveWindow(HWND h);
PLAT_API HWND GetActiveWindow();
PLAT_API HWND SetCapture(HWND h);
PLAT_API BOOL ReleaseCapture();
PLAT_API HWND GetCapture();
inline constexpr uint32_t kIdcArrow = 32512, kIdcIbeam = 32513, kIdcWait = 32514, kIdcHand = 32649,
                          kIdcSizeWE = 32644, kIdcSizeNS = 32645;
inline LPCSTR MAKEINTRESOURCEA(uint32_t id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }
#define IDC_ARROW MAKEINTRESOURCEA(kIdcArrow)
#define IDC_IBEAM MAKEINTRESOURCEA(kIdcIbeam)
#define IDC_WAIT MAKEINTRESOURCEA(kIdcWait)
#define IDC_HAND MAKEINTRESOURCEA(kIdcHand)
#define IDC_SIZEWE MAKEINTRESOURCEA(kIdcSizeWE)
#define IDC_SIZENS MAKEINTRESOURCEA(kIdcSizeNS)
PLAT_API HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name);
PLAT_API HCURSOR SetCursor(HCURSOR c);
PLAT_API HCURSOR GetCursor();
PLAT_API BOOL GetCursorPos(POINT* p);
PLAT_API BOOL SetCursorPos(int x, int y);
PLAT_API BOOL MessageBeep(UINT type);

// ---- System values ----
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CXBORDER = 5,
                     SM_CYBORDER = 6, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
                     SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXSMICON = 49, SM_CYSMICON = 50;
PLAT_API int GetSystemMetrics(int index);
inline constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8,
                     COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_3DFACE = 15,
                     COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_BTNHIGHLIGHT = 20,
                     COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24;
// The classic colour scheme, fixed:
//   WINDOW ffffff, WINDOWTEXT 000000, HIGHLIGHT 000080, HIGHLIGHTTEXT ffffff, BTNFACE c0c0c0,
//   BTNSHADOW 808080, GRAYTEXT 808080, BTNTEXT 000000, BTNHIGHLIGHT ffffff, 3DDKSHADOW 000000,
//   3DLIGHT dfdfdf, INFOTEXT 000000, INFOBK ffffe1 (as r g b); other indexes answer 0.
PLAT_API COLORREF GetSysColor(int index);
// The stock brush of a system colour (a GDI handle that is never freed).
PLAT_API HBRUSH GetSysColorBrush(int index);

// ---- Painting core ----
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
inline constexpr int R2_COPYPEN = 13;
PLAT_API HDC BeginPaint(HWND h, PAINTSTRUCT* ps);
PLAT_API BOOL EndPaint(HWND h, const PAINTSTRUCT* ps);
PLAT_API HDC GetDC(HWND h);
PLAT_API HDC GetWindowDC(HWND h);
PLAT_API int ReleaseDC(HWND h, HDC dc);
// SaveDC keeps the colours, modes, selected objects, clip region, pen position and stretch mode;
// RestoreDC(level) brings a saved level back (negative: relative to the newest) and drops those above.
PLAT_API int SaveDC(HDC dc);
PLAT_API BOOL RestoreDC(HDC dc, int saved);
PLAT_API COLORREF SetTextColor(HDC dc, COLORREF c);
PLAT_API COLORREF GetTextColor(HDC dc);
PLAT_API COLORREF SetBkColor(HDC dc, COLORREF c);
PLAT_API COLORREF GetBkColor(HDC dc);
PLAT_API int SetBkMode(HDC dc, int mode);
PLAT_API int GetBkMode(HDC dc);
PLAT_API UINT SetTextAlign(HDC dc, UINT align);
PLAT_API UINT GetTextAlign(HDC dc);
PLAT_API int SetROP2(HDC dc, int rop);
PLAT_API int GetROP2(HDC dc);
PLAT_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
PLAT_API HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
PLAT_API BOOL DeleteObject(HGDIOBJ obj);
PLAT_API DWORD GetObjectType(HGDIOBJ obj);
inline constexpr DWORD OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7,
                       OBJ_REGION = 8;
PLAT_API HGDIOBJ GetStockObject(int which);
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, BLACK_BRUSH = 4, NULL_BRUSH = 5,
                     HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, ANSI_VAR_FONT = 12,
                     DEFAULT_GUI_FONT = 17;
PLAT_API BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase);
PLAT_API BOOL ValidateRect(HWND h, const RECT* r);
PLAT_API BOOL GetUpdateRect(HWND h, RECT* r, BOOL erase);
PLAT_API BOOL UpdateWindow(HWND h);
PLAT_API BOOL RedrawWindow(HWND h, const RECT* r, HRGN rgn, UINT flags);

// ---- Dialog units ----
PLAT_API LONG GetDialogBaseUnits();
PLAT_API BOOL MapDialogRect(HWND dlg, RECT* r);
