// Responders: what answers modal UI without a person. One process-wide responder per kind; a host or a
// test installs its own (nullptr puts back the default). Every box, menu and dialog shown is logged.
//
// Defaults (each writes one line to stderr):
//  - message box: the style's default button (MB_DEFBUTTON2/3 of the style's buttons, else the first);
//  - popup menu: 0 (dismissed);
//  - save dialog: the initial folder joined with the initial file name when the caller gave a non-empty
//    initial name (confirmed as if typed), otherwise cancel. (Cancelling a save that the caller proposes
//    by name would lose the caller's data in a run without a person.)
#pragma once

#include <plat/win/menu.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat::win {

struct MessageBoxShown {
  HWND owner;
  std::string text;
  std::string caption;
  UINT style;
};
using MessageBoxResponder = std::function<int(const MessageBoxShown&)>;
PLAT_API void SetMessageBoxResponder(MessageBoxResponder r);
PLAT_API int DefaultMessageBoxAnswer(UINT style);

struct MenuItemShown {
  UINT id;  // MF_POPUP: the submenu's handle value
  UINT flags;
  std::string text;
  ULONG_PTR data;
  bool is_default;
  std::vector<MenuItemShown> submenu;  // MF_POPUP: its items
};
struct MenuShown {
  HMENU menu;
  HWND owner;
  POINT at;
  UINT flags;
  std::vector<MenuItemShown> items;
};
// The answer to a popup menu: a command id (0 dismissed) or a typed character.
struct MenuAnswer {
  UINT command = 0;
  std::optional<char> typed;
};
using MenuResponder = std::function<MenuAnswer(const MenuShown&)>;
PLAT_API void SetMenuResponder(MenuResponder r);

struct SaveDialogShown {
  HWND owner;
  std::string title;
  std::string filter;  // the zero-separated pairs, zeros kept
  std::string initial_dir;
  std::string initial_name;
  DWORD flags;
  std::vector<WINDOWPOS> stand_in_moves;  // what the hook did to the stand-in dialog (SetWindowPos)
};
// Answers the chosen path, or empty to cancel.
using SaveDialogResponder = std::function<std::optional<std::string>(const SaveDialogShown&)>;
PLAT_API void SetSaveDialogResponder(SaveDialogResponder r);

// The log of everything shown, in order.
struct UiLogEntry {
  enum Kind { MessageBox, Menu, SaveDialog } kind;
  std::string description;  // caption: text / menu item texts / dialog title
  int answer;               // button, command, or 1 saved / 0 cancelled
};
PLAT_API std::vector<UiLogEntry> UiLog();
PLAT_API void ClearUiLog();

}  // namespace plat::win
