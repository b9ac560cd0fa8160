// Dialogs from templates written in code (modeless only: no DialogBox, DoModal or EndDialog loop).
//
// Creation order (CreateDialogParamA, CreateDialogIndirectParamA, plat::DialogWindow::Create): the dialog
// window ("#32770") is created with its creation messages going to the default dialog procedure alone;
// then the dialog procedure or window object is attached and first receives WM_SETFONT (the template
// font); then each template item is created in order and sent WM_SETFONT right after its creation; then
// the procedure gets WM_INITDIALOG (wParam = the first WS_TABSTOP control): non-zero moves the focus to
// that control, zero leaves it to the handler. Then the dialog is shown when WS_VISIBLE. An item whose
// class is neither a window class nor answered by a registered item creator fails, and so does the dialog.
//
// Dialog units: fixed base units of 6 x 13 pixels for every template font (4 horizontal units = 6 px,
// 8 vertical units = 13 px): x px = x * 6 / 4, y px = y * 13 / 8. List-box tab stops use the same.
// Default dialog procedure: DM_GETDEFID answers MAKELRESULT(id, DC_HASDEFID); DM_SETDEFID moves the
// BS_DEFPUSHBUTTON style between push buttons (owner-drawn buttons keep BS_OWNERDRAW and are repainted);
// WM_ERASEBKGND asks the dialog itself WM_CTLCOLORDLG; a DLGPROC's FALSE passes the message on.
#pragma once

#include <plat/win/window.h>

#include <string>
#include <vector>

namespace plat {

struct DialogItemTemplate {
  std::string class_name;  // a window class, or a string a registered item creator answers ("{CLSID}")
  std::string text;
  int id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  DWORD style = WS_CHILD;
  DWORD ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string font_face = "Arial";    // empty: no font (no WM_SETFONT; WM_INITDIALOG comes first)
  int font_size = 8;
  std::string caption;
  std::vector<DialogItemTemplate> items;
};

// A creator for template items named by a class string that is not a window class. It creates the item
// as a child of `dialog` (a window, with the item's id) and answers it; NULL fails the dialog.
using DialogItemCreator = std::function<HWND(HWND dialog, const DialogItemTemplate& item, const RECT& pixels)>;
PLAT_API void RegisterDialogItemCreator(const std::string& class_string, DialogItemCreator creator);
PLAT_API void UnregisterDialogItemCreator(const std::string& class_string);

// A window object created from a template.
class PLAT_API DialogWindow : public Window {
 public:
  HWND Create(HWND parent, const DialogTemplate& tmpl, LPARAM init_param = 0);
  HWND Create(HWND parent, HINSTANCE inst, UINT template_id, LPARAM init_param = 0);
};

}  // namespace plat

using LPCDLGTEMPLATEA = const plat::DialogTemplate*;
inline constexpr UINT DM_GETDEFID = 0x0400, DM_SETDEFID = 0x0401;
inline constexpr WORD DC_HASDEFID = 0x534B;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
inline constexpr UINT WC_DIALOG_ATOM = 32770;

PLAT_API HWND CreateDialogParamA(HINSTANCE inst, LPCSTR template_name, HWND parent, DLGPROC proc, LPARAM param);
inline HWND CreateDialogParamA(HINSTANCE inst, UINT template_id, HWND parent, DLGPROC proc, LPARAM param) {
  return CreateDialogParamA(inst, MAKEINTRESOURCEA(template_id), parent, proc, param);
}
PLAT_API HWND CreateDialogIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc,
                                         LPARAM param);
PLAT_API LRESULT DefDlgProcA(HWND h, UINT msg, WPARAM w, LPARAM l);
PLAT_API HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
PLAT_API HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
// Minimal: Tab by WM_GETDLGCODE, Enter to the default button, Escape to IDCANCEL. Test pumps never call it.
PLAT_API BOOL IsDialogMessageA(HWND dlg, MSG* msg);
PLAT_API BOOL EndDialog(HWND dlg, INT_PTR result);
