// Window objects: C++ classes that receive a window's messages.
//
// plat::Window is attached to a window as one entry of its procedure chain. ProcessWindowMessage answers
// TRUE when it handled the message (the result in `result`); otherwise the message goes to the entry
// below it (a previous subclass, then the class procedure). OnFinalMessage is called once the layer will
// never touch the object again for that window (after WM_NCDESTROY and after every dispatch to the window
// has returned), so the object may delete itself there.
//
// Procedure chain: each window keeps a chain of entries, each a plain WNDPROC or a (window object, map id)
// pair. SetWindowLongPtrA(GWLP_WNDPROC) and Subclass() answer the entry handle of the previous top
// entry; CallWindowProcA(entry, ...) calls that entry (an object entry that does not handle a message
// passes it on down). "Is my procedure still installed" is a comparison with GetWindowLongPtrA(
// GWLP_WNDPROC). SetWindowLongPtrA(GWLP_WNDPROC) with an entry already in the chain (a subclass putting
// back the procedure it replaced) makes that entry the top again and drops the entries above it; an
// object entry no longer in the chain is refused. At WM_NCDESTROY every entry above the class procedure
// is removed.
#pragma once

#include <plat/win/winuser.h>

#include <functional>

namespace plat {

class PLAT_API Window {
 public:
  virtual BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) = 0;
  virtual void OnFinalMessage(HWND hwnd);
  virtual ~Window();

  HWND m_hWnd{};

  // Creates a window of a class with this object attached before the first message (WM_NCCREATE).
  HWND Create(LPCSTR class_name, HWND parent, const RECT& rect, LPCSTR text, DWORD style, DWORD ex_style = 0,
              uint32_t id = 0, LPVOID param = nullptr);
  BOOL DestroyWindow();
  // The message being handled (the MSG sent or dispatched to the window).
  const MSG* GetCurrentMessage() const;
  // Passes the current message to the entry below this object (the previous subclass or class
  // procedure); for handlers that add to the default behaviour.
  LRESULT DefWindowProc();
  LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l);
  // Attaches this object on top of an existing window's chain (m_hWnd set); FALSE when already attached.
  BOOL SubclassWindow(HWND h);
  // Removes this object's entry (only while it is on top); answers the window.
  HWND UnsubclassWindow();

 private:
  WNDPROC entry_{};
};

// Attaches an object entry on top of h's chain; `final_message` FALSE: the object gets no
// OnFinalMessage for h (a parent object that watches a child). Answers the previous top entry.
PLAT_API WNDPROC SubclassWithObject(HWND h, Window* obj, DWORD map_id, bool final_message);
// Removes the entry `entry` from h's chain wherever it is; FALSE when it is not in the chain.
PLAT_API BOOL RemoveProcEntry(HWND h, WNDPROC entry);
// The entry handle of the topmost entry holding obj; null when none.
PLAT_API WNDPROC FindObjectEntry(HWND h, const Window* obj);

// A child-window thunk: the child's messages go to owner->ProcessWindowMessage(child, ..., map_id);
// unhandled ones to the child's previous entry.
struct PLAT_API ChildSubclass {
  HWND child{};
  WNDPROC previous{};
  Window* owner = nullptr;
  DWORD map_id = 0;
  BOOL Subclass(HWND child_window, Window* owner_object, DWORD map);
  // Removes the entry when it is still installed; answers whether it was.
  BOOL Unsubclass();
  BOOL Installed() const;
  LRESULT CallPrevious(UINT msg, WPARAM w, LPARAM l) const;
};

}  // namespace plat

// Message map helpers for ProcessWindowMessage bodies:
//   PLAT_BEGIN_MSG_MAP(Class)
//     PLAT_MESSAGE_HANDLER(WM_SIZE, OnSize)          // LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled)
//     PLAT_COMMAND_HANDLER(433, BN_CLICKED, OnGo)     // LRESULT OnGo(WORD code, WORD id, HWND, BOOL& handled)
//     PLAT_NOTIFY_HANDLER(17, UDN_DELTAPOS, OnDelta)  // LRESULT OnDelta(int id, NMHDR*, BOOL& handled)
//     PLAT_ALT_MSG_MAP(1)
//   PLAT_END_MSG_MAP()
#define PLAT_BEGIN_MSG_MAP(theClass)                                                                   \
 public:                                                                                              \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,    \
                            DWORD dwMsgMapID) override {                                             \
    BOOL bHandled = TRUE;                                                                             \
    (void)hWnd;                                                                                       \
    (void)bHandled;                                                                                   \
    switch (dwMsgMapID) {                                                                             \
      case 0:
#define PLAT_MESSAGE_HANDLER(msg, func)                   \
  if (uMsg == (msg)) {                                    \
    bHandled = TRUE;                                      \
    lResult = func(uMsg, wParam, lParam, bHandled);       \
    if (bHandled) return TRUE;                            \
  }
#define PLAT_MESSAGE_RANGE_HANDLER(first, last, func)      \
  if (uMsg >= (first) && uMsg <= (last)) {                \
    bHandled = TRUE;                                      \
    lResult = func(uMsg, wParam, lParam, bHandled);       \
    if (bHandled) return TRUE;                            \
  }
#define PLAT_COMMAND_HANDLER(id, code, func)                                                         \
  if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {                    \
    bHandled = TRUE;                                                                                 \
    lResult = func(HIWORD(wParam), LOWORD(wParam), ::plat::FromParam<HWND>(lParam), bHandled);       \
    if (bHandled) return TRUE;                                                                       \
  }
#define PLAT_COMMAND_ID_HANDLER(id, func)                                                            \
  if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                                \
    bHandled = TRUE;                                                                                 \
    lResult = func(HIWORD(wParam), LOWORD(wParam), ::plat::FromParam<HWND>(lParam), bHandled);       \
    if (bHandled) return TRUE;                                                                       \
  }
#define PLAT_NOTIFY_HANDLER(id, cd, func)                                                            \
  if (uMsg == WM_NOTIFY && (id) == reinterpret_cast<NMHDR*>(lParam)->idFrom &&                       \
      static_cast<UINT>(cd) == reinterpret_cast<NMHDR*>(lParam)->code) {                             \
    bHandled = TRUE;                                                                                 \
    lResult = func(static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam), bHandled);            \
    if (bHandled) return TRUE;                                                                       \
  }
#define PLAT_CHAIN_MSG_MAP(theBase)                                                         \
  if (theBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID)) return TRUE;
#define PLAT_ALT_MSG_MAP(n) \
  break;                    \
  case (n):
#define PLAT_END_MSG_MAP() \
  break;                   \
  default:                 \
    break;                 \
    }                      \
    return FALSE;          \
    }
