// Popup menus, message boxes, the save-file dialog and their responders.
#include "win/gdi/gdi_internal.h"

#include <plat/win/menu.h>
#include <plat/win/responders.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace plat::win::detail;

namespace {

// Keeps menus as lists of items in a process-wide handle table and stands in for the modal parts
// of the UI: popup menus, message boxes and the save dialog. The Win32 menu calls edit the item
// lists; TrackPopupMenu, MessageBoxA and GetSaveFileNameA collect what would be shown and hand it
// to an installed responder, which gives the user's answer. Without a responder a default answer
// is used and printed to stderr, and either way the outcome goes to the UI log. The responders and
// the log share g_resp_mutex, which is released before a responder runs.
struct MenuItem {
  UINT flags = 0;
  // The command of an ordinary item, but the 32-bit value of the submenu's handle when flags has
  // MF_POPUP, so check that flag before reading it as a command.
  UINT_PTR id = 0;
  std::string text;
  // Filled for owner-drawn items: the pointer given as the item text, kept as a number and not
  // read as a string.
  ULONG_PTR data = 0;
  bool is_default = false;
};

struct Menu {
  std::vector<MenuItem> items;
  // A borrowed pointer: the menu does not delete it, so the handler must outlive its use here.
  plat::win::MenuDrawHandler* handler = nullptr;
};

// Allocated once and not freed, so the table is still usable by code that runs during static
// destruction.
HandleTable<Menu>& menus() {
  static auto* t = new HandleTable<Menu>;
  return *t;
}

// The shared pointer keeps the item list alive for the caller even if a message handler destroys
// the menu in the meantime.
std::shared_ptr<Menu> find_menu(HMENU m) { return m ? menus().get(m.to_u32()) : nullptr; }

// Turns a position or a command into an index, with -1 for no match. The search by command stays
// in this one menu, takes the first match and passes over separators, whose id says nothing.
int index_of(const Menu& m, UINT item, bool by_position) {
  if (by_position) return item < m.items.size() ? static_cast<int>(item) : -1;
  for (size_t i = 0; i < m.items.size(); ++i)
    if (m.items[i].id == item && !(m.items[i].flags & MF_SEPARATOR)) return static_cast<int>(i);
  return -1;
}

// The chain of (menu, index) from `m` down to the item with command `id`, searching submenus depth
// first; empty when no enabled item has that command.
bool path_to_command(HMENU m, UINT id, std::vector<std::pair<HMENU, size_t>>& path, int depth = 0) {
  auto mm = find_menu(m);
  // The depth limit ends the search in a menu that contains itself.
  if (!mm || depth > 16) return false;
  for (size_t i = 0; i < mm->items.size(); ++i) {
    const MenuItem& it = mm->items[i];
    // A disabled submenu is skipped with everything below it.
    if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) continue;
    // Pushed before the descent and popped when it finds nothing, so on success the path holds
    // exactly the way down. If item 2 of m opens submenu s and the command is item 1 of s, the
    // path is (m, 2), (s, 1).
    path.emplace_back(m, i);
    if (it.flags & MF_POPUP) {
      if (path_to_command(HMENU::from_u32(static_cast<uint32_t>(it.id)), id, path, depth + 1)) return true;
    } else if (it.id == id) {
      return true;
    }
    path.pop_back();
  }
  return false;
}

// Copies the whole menu tree by value for the responder, so later changes to the menus do not
// reach what it was shown. The depth limit is the same as in path_to_command.
std::vector<plat::win::MenuItemShown> shown_items(HMENU m, int depth = 0) {
  std::vector<plat::win::MenuItemShown> out;
  auto mm = find_menu(m);
  if (!mm || depth > 16) return out;
  for (const auto& it : mm->items) {
    out.push_back({static_cast<UINT>(it.id), it.flags, it.text, it.data, it.is_default, {}});
    if (it.flags & MF_POPUP) out.back().submenu = shown_items(HMENU::from_u32(static_cast<uint32_t>(it.id)), depth + 1);
  }
  return out;
}

std::mutex g_resp_mutex;
plat::win::MessageBoxResponder g_box;
plat::win::MenuResponder g_menu;
plat::win::SaveDialogResponder g_save;
std::vector<plat::win::UiLogEntry> g_log;

// Takes g_resp_mutex itself, so it must not be called with that lock held.
void log(plat::win::UiLogEntry::Kind k, std::string d, int a) {
  std::lock_guard<std::mutex> lock(g_resp_mutex);
  g_log.push_back({k, std::move(d), a});
}

}  // namespace

HMENU CreatePopupMenu() { return HMENU::from_u32(menus().add(std::make_shared<Menu>())); }
HMENU CreateMenu() { return CreatePopupMenu(); }
BOOL DestroyMenu(HMENU m) {
  auto mm = find_menu(m);
  if (!mm) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // A menu takes its submenus down with it. A submenu that was already destroyed just fails its
  // own call, and that result is ignored.
  for (auto& it : mm->items)
    if (it.flags & MF_POPUP) DestroyMenu(HMENU::from_u32(static_cast<uint32_t>(it.id)));
  forget_menu_drawing(m);
  return menus().remove(m.to_u32()) ? TRUE : FALSE;
}
BOOL IsMenu(HMENU m) { return find_menu(m) ? TRUE : FALSE; }

BOOL InsertMenuA(HMENU m, UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
  auto mm = find_menu(m);
  if (!mm) return FALSE;
  MenuItem it;
  // MF_BYPOSITION tells how to read the position argument and is no property of the item, so it is
  // not stored.
  it.flags = flags & ~MF_BYPOSITION;
  it.id = id;
  if (flags & MF_OWNERDRAW)
    it.data = reinterpret_cast<ULONG_PTR>(item);
  else if (item && !(flags & MF_SEPARATOR))
    it.text = item;
  // The end is the fallback place: for 0xFFFFFFFF, for a position past the end (9 in a menu of 3
  // items gives 3) and for a command that is not in the menu.
  size_t at = mm->items.size();
  if (position != 0xFFFFFFFFu) {
    if (flags & MF_BYPOSITION) {
      at = std::min<size_t>(position, mm->items.size());
    } else {
      const int i = index_of(*mm, position, false);
      if (i >= 0) at = static_cast<size_t>(i);
    }
  }
  mm->items.insert(mm->items.begin() + static_cast<std::ptrdiff_t>(at), it);
  return TRUE;
}

BOOL AppendMenuA(HMENU m, UINT flags, UINT_PTR id, LPCSTR item) {
  return InsertMenuA(m, 0xFFFFFFFFu, flags & ~MF_BYPOSITION, id, item);
}

BOOL DeleteMenu(HMENU m, UINT position, UINT flags) {
  auto mm = find_menu(m);
  if (!mm) return FALSE;
  const int i = index_of(*mm, position, (flags & MF_BYPOSITION) != 0);
  if (i < 0) return FALSE;
  // Later items move down by one, so positions a caller remembered past this one are stale.
  mm->items.erase(mm->items.begin() + i);
  return TRUE;
}

BOOL SetMenuDefaultItem(HMENU m, UINT item, UINT by_position) {
  auto mm = find_menu(m);
  if (!mm) return FALSE;
  // Clearing first keeps at most one default item. It also means that a failed lookup below leaves
  // the menu without a default, and that 0xFFFFFFFF simply removes it.
  for (auto& it : mm->items) it.is_default = false;
  if (item == 0xFFFFFFFFu) return TRUE;
  const int i = index_of(*mm, item, by_position != 0);
  if (i < 0) return FALSE;
  mm->items[static_cast<size_t>(i)].is_default = true;
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU m, UINT by_position, UINT) {
  auto mm = find_menu(m);
  if (!mm) return 0xFFFFFFFFu;
  for (size_t i = 0; i < mm->items.size(); ++i)
    if (mm->items[i].is_default) return by_position ? static_cast<UINT>(i) : static_cast<UINT>(mm->items[i].id);
  return 0xFFFFFFFFu;
}

int GetMenuItemCount(HMENU m) {
  auto mm = find_menu(m);
  // -1 tells an unknown menu from an empty one, which gives 0.
  return mm ? static_cast<int>(mm->items.size()) : -1;
}

UINT GetMenuItemID(HMENU m, int position) {
  auto mm = find_menu(m);
  if (!mm || position < 0 || position >= static_cast<int>(mm->items.size())) return 0xFFFFFFFFu;
  const auto& it = mm->items[static_cast<size_t>(position)];
  // The id of a submenu item is a handle, which must not be mistaken for a command.
  if (it.flags & MF_POPUP) return 0xFFFFFFFFu;
  return static_cast<UINT>(it.id);
}

// Writes just the fields whose bits are set in fMask; the others keep the caller's values.
BOOL GetMenuItemInfoA(HMENU m, UINT item, BOOL by_position, MENUITEMINFOA* info) {
  auto mm = find_menu(m);
  if (!mm || !info) return FALSE;
  const int i = index_of(*mm, item, by_position != 0);
  if (i < 0) return FALSE;
  const auto& it = mm->items[static_cast<size_t>(i)];
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = it.flags & (MF_SEPARATOR | MF_OWNERDRAW);
  if (info->fMask & MIIM_STATE) info->fState = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (it.is_default ? MFS_DEFAULT : 0);
  if (info->fMask & MIIM_ID) info->wID = static_cast<UINT>(it.id);
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = (it.flags & MF_POPUP) ? HMENU::from_u32(static_cast<uint32_t>(it.id)) : HMENU{};
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // cch is the size of the caller's buffer: at most cch - 1 bytes and the terminator go in.
    if (info->dwTypeData && info->cch > 0) copy_out(it.text, info->dwTypeData, static_cast<int>(info->cch));
    // Reports the full length and not the number of bytes copied, so a caller can ask with a null
    // buffer first and then allocate cch + 1. For "Open" with cch 3, at most 2 characters are
    // copied and cch becomes 4.
    info->cch = static_cast<UINT>(it.text.size());
  }
  return TRUE;
}

int GetMenuStringA(HMENU m, UINT item, LPSTR buf, int size, UINT flags) {
  auto mm = find_menu(m);
  if (!mm) return 0;
  const int i = index_of(*mm, item, (flags & MF_BYPOSITION) != 0);
  if (i < 0) return 0;
  const auto& t = mm->items[static_cast<size_t>(i)].text;
  // Without a buffer the answer is the length, not counting the terminator. A result of 0 can mean
  // an empty text as well as no such item.
  if (!buf) return static_cast<int>(t.size());
  return copy_out(t, buf, size);
}

BOOL EnableMenuItem(HMENU m, UINT item, UINT flags) {
  auto mm = find_menu(m);
  // Failure is -1 because 0 is a valid answer: the item was enabled.
  if (!mm) return -1;
  const int i = index_of(*mm, item, (flags & MF_BYPOSITION) != 0);
  if (i < 0) return -1;
  auto& it = mm->items[static_cast<size_t>(i)];
  const UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together. MF_ENABLED is 0, so passing it clears them.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

// Returns the earlier check mark, MF_CHECKED or 0, and 0xFFFFFFFF when there is no such menu or
// item. Flags without MF_CHECKED remove the mark.
DWORD CheckMenuItem(HMENU m, UINT item, UINT flags) {
  auto mm = find_menu(m);
  if (!mm) return 0xFFFFFFFFu;
  const int i = index_of(*mm, item, (flags & MF_BYPOSITION) != 0);
  if (i < 0) return 0xFFFFFFFFu;
  auto& it = mm->items[static_cast<size_t>(i)];
  const DWORD old = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

namespace plat::win {

// The innermost menu being tracked on this thread, since TrackPopupMenu saves and restores the
// value around its run.
HMENU TrackedMenu() { return this_thread_state()->tracked_menu; }
void SetMenuDrawHandler(HMENU m, MenuDrawHandler* handler) {
  if (auto mm = find_menu(m)) mm->handler = handler;
}
MenuDrawHandler* GetMenuDrawHandler(HMENU m) {
  auto mm = find_menu(m);
  return mm ? mm->handler : nullptr;
}

void SetMessageBoxResponder(MessageBoxResponder r) {
  std::lock_guard<std::mutex> lock(g_resp_mutex);
  g_box = std::move(r);
}
void SetMenuResponder(MenuResponder r) {
  std::lock_guard<std::mutex> lock(g_resp_mutex);
  g_menu = std::move(r);
}
void SetSaveDialogResponder(SaveDialogResponder r) {
  std::lock_guard<std::mutex> lock(g_resp_mutex);
  g_save = std::move(r);
}
std::vector<UiLogEntry> UiLog() {
  std::lock_guard<std::mutex> lock(g_resp_mutex);
  return g_log;
}
void ClearUiLog() {
  std::lock_guard<std::mutex> lock(g_resp_mutex);
  g_log.clear();
}

int DefaultMessageBoxAnswer(UINT style) {
  // One row for each button set in the order of the MB_ type values, one column for each default
  // button. Sets with fewer than three buttons repeat their last one.
  static const int buttons[][3] = {{IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},
                                   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                   {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
  const UINT type = style & MB_TYPEMASK;
  // MB_DEFBUTTON2 is 0x100, which gives column 1. MB_YESNO with MB_DEFBUTTON2 is row 4, column 1:
  // IDNO. A fourth default button falls back to column 0.
  const UINT def = (style & MB_DEFMASK) >> 8;
  if (type > 5) return IDOK;
  return buttons[type][def > 2 ? 0 : def];
}

}  // namespace plat::win

// Runs a showing from start to end: the owner prepares the menu, measures and draws its items, the
// responder answers, and the answer becomes a command. The owner's handlers run at many points and
// may change the menu or destroy the owner, hence the repeated find(owner) and bounds checks.
BOOL TrackPopupMenu(HMENU m, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  auto mm = find_menu(m);
  if (!mm || !find(owner)) {
    SetLastError(mm ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  auto ts = this_thread_state();
  // Saved so that a menu tracked from inside a handler of another one gives the outer one back at
  // the end.
  const HMENU outer = ts->tracked_menu;
  ts->tracked_menu = m;
  // Sent before the items are read, because the owner may fill or update the menu in this message.
  send(owner, WM_INITMENUPOPUP, ToParam(m), 0);
  // Measure and draw the owner-drawn items, stacked by their measured heights.
  std::vector<RECT> rects;
  LONG top = 0;
  for (size_t i = 0; i < mm->items.size() && find(owner); ++i) {
    // A copy, since the handler of WM_MEASUREITEM may change the item list and leave a reference
    // dangling.
    const MenuItem it = mm->items[i];
    RECT r{0, top, 0, top};
    if (it.flags & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT mis{ODT_MENU, 0, static_cast<UINT>(it.id), 0, 0, it.data};
      send(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      r.right = static_cast<LONG>(mis.itemWidth);
      r.bottom = top + static_cast<LONG>(mis.itemHeight);
    } else {
      r.right = 100;
      // Rows are stacked by running height: a text item, a separator and an owner-drawn item 20
      // high start at 0, 18 and 26, and the total is 46.
      r.bottom = top + ((it.flags & MF_SEPARATOR) ? 8 : 18);
    }
    top = r.bottom;
    rects.push_back(r);
  }
  // The owner draws into the menu's own display list, which keeps only this showing.
  forget_menu_drawing(m);
  RECT area{0, 0, 0, top};
  for (const RECT& r : rects) area.right = std::max(area.right, r.right);
  // Needs i to be within both the items and rects. The item gets a device context of its own,
  // freed once the owner has handled the message.
  auto draw = [&](size_t i, UINT action, UINT extra) {
    const MenuItem& it = mm->items[i];
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = static_cast<UINT>(it.id);
    dis.itemAction = action;
    dis.itemState = extra | (it.is_default ? ODS_DEFAULT : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                    ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0);
    // For a menu this field carries the menu's handle in the shape of a window handle.
    dis.hwndItem = HWND::from_u32(m.to_u32());
    dis.hDC = make_menu_dc(m, area);
    dis.rcItem = rects[i];
    dis.itemData = it.data;
    send(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    free_dc(dis.hDC);
  };
  for (size_t i = 0; i < mm->items.size() && i < rects.size() && find(owner); ++i)
    if (mm->items[i].flags & MF_OWNERDRAW) draw(i, ODA_DRAWENTIRE, 0);
  // Taken after the owner's handlers ran, so the responder sees the texts and states they left.
  plat::win::MenuShown shown{m, owner, POINT{x, y}, flags, shown_items(m)};
  std::string description;
  for (const auto& it : mm->items) {
    if (!description.empty()) description += "|";
    description += (it.flags & MF_SEPARATOR) ? "-" : it.text;
  }
  plat::win::MenuResponder responder;
  {
    // Copied under the lock and called outside it, so a responder may read the UI log or install
    // another responder without a deadlock.
    std::lock_guard<std::mutex> lock(g_resp_mutex);
    responder = g_menu;
  }
  plat::win::MenuAnswer answer;
  if (responder) {
    answer = responder(shown);
  } else {
    std::fprintf(stderr, "popup menu [%s]: dismissed (no responder)\n", description.c_str());
  }
  int chosen = -1;
  UINT sub_command = 0;  // a command chosen inside a submenu
  if (answer.typed && find(owner)) {
    const LRESULT r = send(owner, WM_MENUCHAR, MAKEWPARAM(static_cast<unsigned char>(*answer.typed), MF_POPUP),
                           ToParam(m));
    const int index = LOWORD(static_cast<uint64_t>(r));
    // The owner answers with the index in the low word and the action in the high word: 0x00020003
    // is MNC_EXECUTE for item 3. Other actions choose nothing.
    if (HIWORD(static_cast<uint64_t>(r)) == MNC_EXECUTE && index < static_cast<int>(mm->items.size())) chosen = index;
  } else if (answer.command) {
    chosen = index_of(*mm, answer.command, false);
    // A submenu item matches here when its handle value equals the command; that is no choice, so
    // the search goes on below.
    if (chosen < 0 || (mm->items[static_cast<size_t>(chosen)].flags & MF_POPUP)) {
      // A command inside a submenu: each submenu on the way opens (WM_INITMENUPOPUP with its index)
      // before the item is chosen.
      chosen = -1;
      std::vector<std::pair<HMENU, size_t>> path;
      if (path_to_command(m, answer.command, path) && path.size() > 1) {
        // Sends one message per submenu, with the index of the item that opens it in its parent.
        // The path (m, 2), (s, 1) gives a single message for s with index 2.
        for (size_t k = 0; k + 1 < path.size() && find(owner); ++k)
          send(owner, WM_INITMENUPOPUP, ToParam(path[k + 1].first), static_cast<LPARAM>(path[k].second));
        // Searched again because those handlers may have disabled or removed the command; it
        // counts only if it can still be reached.
        std::vector<std::pair<HMENU, size_t>> again;
        if (find(owner) && path_to_command(m, answer.command, again)) sub_command = answer.command;
      }
    }
  }
  if (chosen >= 0) {
    const MenuItem& it = mm->items[static_cast<size_t>(chosen)];
    // Applies to typed and direct choices alike: an item that cannot be chosen turns the answer
    // into a dismissal.
    if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP)) chosen = -1;
  }
  UINT command = sub_command;
  if (chosen >= 0) {
    command = static_cast<UINT>(mm->items[static_cast<size_t>(chosen)].id);
    // (A handler may have added items while the menu was measured: those were never drawn.)
    if ((mm->items[static_cast<size_t>(chosen)].flags & MF_OWNERDRAW) && static_cast<size_t>(chosen) < rects.size() &&
        find(owner))
      draw(static_cast<size_t>(chosen), ODA_SELECT, ODS_SELECTED);
  }
  // Restored after the last drawing message, so the owner's handlers see this menu as the tracked
  // one throughout.
  ts->tracked_menu = outer;
  log(plat::win::UiLogEntry::Menu, description, static_cast<int>(command));
  // With TPM_RETURNCMD the caller gets the command itself and no WM_COMMAND is posted. Otherwise
  // the command is queued, and 0 stands for a dismissal in both cases.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command && find(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return command ? TRUE : FALSE;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  // A null text becomes empty and a null caption becomes "Error", so the responder gets proper
  // strings.
  plat::win::MessageBoxShown shown{owner, text ? text : "", caption ? caption : "Error", style};
  plat::win::MessageBoxResponder responder;
  {
    std::lock_guard<std::mutex> lock(g_resp_mutex);
    responder = g_box;
  }
  int answer;
  if (responder) {
    answer = responder(shown);
  } else {
    answer = plat::win::DefaultMessageBoxAnswer(style);
    std::fprintf(stderr, "message box \"%s\": %s -> %d (default button)\n", shown.caption.c_str(), shown.text.c_str(),
                 answer);
  }
  log(plat::win::UiLogEntry::MessageBox, shown.caption + ": " + shown.text, answer);
  return answer;
}

namespace {
// Points into the SaveDialogShown of the running GetSaveFileNameA call, and is null outside the
// time its hook dialog is up.
std::vector<WINDOWPOS>* g_stand_in_moves = nullptr;
HWND g_stand_in{};
LRESULT StandInProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The structure belongs to the sender of the message, so it is copied. It is recorded as the
  // hook asked for it, before the default procedure sees it.
  if (msg == WM_WINDOWPOSCHANGING && g_stand_in_moves && h == g_stand_in)
    g_stand_in_moves->push_back(*reinterpret_cast<WINDOWPOS*>(lp));
  return DefDlgProcA(h, msg, wp, lp);
}
INT_PTR HookDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The user slot holds the caller's structure; until it is set, messages are left to the dialog's
  // default handling.
  auto* ofn = reinterpret_cast<OPENFILENAMEA*>(GetWindowLongPtrA(h, DWLP_USER));
  if (!ofn || !ofn->lpfnHook) return FALSE;
  return static_cast<INT_PTR>(ofn->lpfnHook(h, msg, wp, lp));
}
}  // namespace

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) {
  PLAT_ASSERT(ofn != nullptr);
  plat::win::SaveDialogShown shown;
  shown.owner = ofn->hwndOwner;
  shown.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
  if (const char* f = ofn->lpstrFilter) {
    // Pairs separated by zero bytes, ended by two.
    const char* p = f;
    while (*p) p += std::strlen(p) + 1;
    // Keeps the zero after each string but not the extra one at the end: "Text", "*.txt" gives 5 +
    // 6 = 11 bytes.
    shown.filter.assign(f, static_cast<size_t>(p - f));
  }
  shown.initial_dir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  // strnlen stays within nMaxFile even if the buffer has no terminator.
  shown.initial_name = (ofn->lpstrFile && ofn->nMaxFile) ? std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)) : "";
  shown.flags = ofn->Flags;
  if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook) {
    // The stand-in dialog (hidden) and the hook's child dialog in it, as an Explorer-style dialog runs it.
    plat::DialogTemplate outer;
    outer.style = WS_POPUP;
    outer.cx = 280;
    outer.cy = 180;
    outer.caption = shown.title;
    HWND stand_in = CreateDialogIndirectParamA(HINSTANCE{}, &outer, ofn->hwndOwner, nullptr, 0);
    if (stand_in) {
      SetWindowLongPtrA(stand_in, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StandInProc));
      // Set before the hook's dialog exists, so that moves made during its first messages are
      // recorded.
      g_stand_in_moves = &shown.stand_in_moves;
      g_stand_in = stand_in;
      plat::DialogTemplate inner;
      inner.style = WS_CHILD;
      inner.font_face.clear();
      HWND child = CreateDialogIndirectParamA(HINSTANCE{}, &inner, stand_in, nullptr, 0);
      if (child) {
        // The user slot comes before the dialog procedure, which reads it to find the hook.
        SetWindowLongPtrA(child, DWLP_USER, reinterpret_cast<LONG_PTR>(ofn));
        SetWindowLongPtrA(child, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&HookDlgProc));
        // Sent by hand because the child was created without a dialog procedure, so the hook has
        // not had this message yet.
        SendMessageA(child, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn));
        OFNOTIFYA nm{};
        nm.hdr.hwndFrom = stand_in;
        nm.hdr.code = CDN_INITDONE;
        nm.lpOFN = ofn;
        // The hook may have destroyed its dialog while handling WM_INITDIALOG.
        if (IsWindow(child)) SendMessageA(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
      }
      // Cleared before the window goes, so its destruction adds no moves and no pointer to the
      // local structure is left behind.
      g_stand_in_moves = nullptr;
      g_stand_in = HWND{};
      if (IsWindow(stand_in)) DestroyWindow(stand_in);
    }
  }
  plat::win::SaveDialogResponder responder;
  {
    std::lock_guard<std::mutex> lock(g_resp_mutex);
    responder = g_save;
  }
  std::optional<std::string> path;
  if (responder) {
    path = responder(shown);
  } else if (!shown.initial_name.empty()) {
    path = shown.initial_dir.empty() ? shown.initial_name : shown.initial_dir + "\\" + shown.initial_name;
    std::fprintf(stderr, "save dialog \"%s\": confirmed %s (default: the proposed name)\n", shown.title.c_str(), path->c_str());
  } else {
    std::fprintf(stderr, "save dialog \"%s\": cancelled (default: no name was proposed)\n", shown.title.c_str());
  }
  // The terminator needs room too: with nMaxFile 10 a path of 9 characters fits and one of 10 is
  // treated as a cancel.
  if (path && (!ofn->lpstrFile || path->size() + 1 > ofn->nMaxFile)) path.reset();  // never a cut path
  log(plat::win::UiLogEntry::SaveDialog, shown.title, path ? 1 : 0);
  if (!path) return FALSE;
  std::memcpy(ofn->lpstrFile, path->c_str(), path->size() + 1);
  const size_t slash = path->find_last_of("\\/");
  // Both offsets count from the start of the path: C:\a\b.txt gives 5 for the name and 7 for the
  // extension.
  ofn->nFileOffset = static_cast<WORD>(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = path->find_last_of('.');
  // A dot before the last slash belongs to a directory: C:\a.b\c has no extension and gives 0.
  ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos || (slash != std::string::npos && dot < slash) ? 0 : dot + 1);
  return TRUE;
}
