// Popup menus, message boxes and the save-file dialog. Modal UI never runs a loop here: each asks the
// responder of its kind (plat::win::SetMessageBoxResponder and friends, <plat/win/responders.h>) and
// returns at once.
//
// TrackPopupMenu sends WM_INITMENUPOPUP to the owner, WM_MEASUREITEM for each owner-drawn item (on every
// show), WM_DRAWITEM (ODA_DRAWENTIRE, ODS_DEFAULT for the default item, ODS_GRAYED / ODS_DISABLED by
// flags; item rectangles stacked by the measured sizes) for each, then asks the menu responder. A chosen
// item gets WM_DRAWITEM ODA_SELECT with ODS_SELECTED before the call returns. The DC of an ODT_MENU
// WM_DRAWITEM is the menu's: its GetClipBox answers {0, 0, widest measured item, total height}, the
// menu's laid-out size (owner-drawn full-width items widen themselves to it). With TPM_RETURNCMD it answers
// the command id (0 dismissed) and posts nothing; without it WM_COMMAND is posted to the owner and it
// answers TRUE for a choice. A typed character goes to the owner as WM_MENUCHAR; MAKELRESULT(index,
// MNC_EXECUTE) with an index inside the menu chooses that item, any other answer dismisses. A command
// inside a submenu (MF_POPUP, any depth) can be chosen too: each submenu on its way gets
// WM_INITMENUPOPUP (wParam the submenu, lParam its index) first; a grayed or disabled item, or one
// under a grayed submenu, is never chosen.
#pragma once

#include <plat/win/winuser.h>

inline constexpr UINT MF_STRING = 0, MF_BYCOMMAND = 0, MF_ENABLED = 0, MF_GRAYED = 1, MF_DISABLED = 2,
                      MF_CHECKED = 8, MF_POPUP = 0x10, MF_OWNERDRAW = 0x100, MF_BYPOSITION = 0x400,
                      MF_SEPARATOR = 0x800;
inline constexpr UINT MFS_DEFAULT = 0x1000, MFT_SEPARATOR = 0x800, MFT_OWNERDRAW = 0x100;
inline constexpr UINT MIIM_STATE = 0x1, MIIM_ID = 0x2, MIIM_SUBMENU = 0x4, MIIM_DATA = 0x20, MIIM_TYPE = 0x10,
                      MIIM_STRING = 0x40, MIIM_FTYPE = 0x100;
inline constexpr UINT TPM_LEFTALIGN = 0, TPM_RIGHTBUTTON = 0x2, TPM_BOTTOMALIGN = 0x20, TPM_NONOTIFY = 0x80,
                      TPM_RETURNCMD = 0x100;
inline constexpr UINT MNC_IGNORE = 0, MNC_CLOSE = 1, MNC_EXECUTE = 2, MNC_SELECT = 3;
inline constexpr UINT MF_POPUP_FLAG_CHAR = 0x10;

struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};

PLAT_API HMENU CreatePopupMenu();
PLAT_API HMENU CreateMenu();
PLAT_API BOOL DestroyMenu(HMENU m);
PLAT_API BOOL IsMenu(HMENU m);
// For MF_OWNERDRAW `item` is the item data (pointer-wide), else the text (may be null for separators).
PLAT_API BOOL AppendMenuA(HMENU m, UINT flags, UINT_PTR id, LPCSTR item);
PLAT_API BOOL InsertMenuA(HMENU m, UINT position, UINT flags, UINT_PTR id, LPCSTR item);
PLAT_API BOOL DeleteMenu(HMENU m, UINT position, UINT flags);
PLAT_API BOOL SetMenuDefaultItem(HMENU m, UINT item, UINT by_position);
PLAT_API UINT GetMenuDefaultItem(HMENU m, UINT by_position, UINT flags);
PLAT_API int GetMenuItemCount(HMENU m);
PLAT_API UINT GetMenuItemID(HMENU m, int position);
PLAT_API BOOL GetMenuItemInfoA(HMENU m, UINT item, BOOL by_position, MENUITEMINFOA* info);
PLAT_API int GetMenuStringA(HMENU m, UINT item, LPSTR buf, int size, UINT flags);
PLAT_API BOOL EnableMenuItem(HMENU m, UINT item, UINT flags);  // answers the previous state, -1 when absent
PLAT_API DWORD CheckMenuItem(HMENU m, UINT item, UINT flags);
PLAT_API BOOL TrackPopupMenu(HMENU m, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
// The menu being tracked on this thread (null outside TrackPopupMenu).
namespace plat::win {
PLAT_API HMENU TrackedMenu();
// A handler for a menu's owner-draw messages that DefWindowProcA calls for the tracked menu (the
// MFC-style CMenu object attached to it). Null removes it.
struct MenuDrawHandler {
  virtual void MeasureItem(MEASUREITEMSTRUCT* mis) = 0;
  virtual void DrawItem(DRAWITEMSTRUCT* dis) = 0;
  virtual ~MenuDrawHandler() = default;
};
PLAT_API void SetMenuDrawHandler(HMENU m, MenuDrawHandler* handler);
PLAT_API MenuDrawHandler* GetMenuDrawHandler(HMENU m);
}  // namespace plat::win

// ---- Message boxes ----
inline constexpr UINT MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
                      MB_RETRYCANCEL = 5, MB_ICONSTOP = 0x10, MB_ICONERROR = 0x10, MB_ICONHAND = 0x10,
                      MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
                      MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
                      MB_TYPEMASK = 0xF, MB_DEFMASK = 0xF00;
PLAT_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// ---- Save-file dialog ----
inline constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
                       OFN_ENABLEHOOK = 0x20, OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000,
                       OFN_EXPLORER = 0x80000;
inline constexpr UINT CDN_INITDONE = static_cast<UINT>(-601);
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
struct OFNOTIFYA {
  NMHDR hdr;
  OPENFILENAMEA* lpOFN;
  LPSTR pszFile;
};
// With OFN_ENABLEHOOK the hook runs once before the responder answers: a hidden stand-in dialog window and
// the hook's child dialog in it, the hook getting WM_INITDIALOG (lParam the OPENFILENAMEA*) and then
// WM_NOTIFY CDN_INITDONE; what it does to the stand-in is recorded (SaveDialogShown::stand_in_moves) and
// both windows are destroyed. A chosen path longer than nMaxFile - 1 answers FALSE rather than a cut path.
PLAT_API BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
