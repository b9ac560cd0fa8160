// The window dump, through the window layer's ordinary messages.
#include <host/ui_dump.h>

#include <plat/sys/clock.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>

#include <strings.h>

namespace host {

namespace {

std::string class_of(HWND h) {
  char name[64] = "";
  GetClassNameA(h, name, sizeof name);
  return name;
}

std::string text_of(HWND h) {
  char text[256] = "";
  GetWindowTextA(h, text, sizeof text);
  return text;
}

bool is_check_style(DWORD type) {
  // Check boxes (2, 3), three-state boxes (5, 6) and radio buttons (4, 9).
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == 5 || type == 6 || type == BS_RADIOBUTTON ||
         type == BS_AUTORADIOBUTTON;
}

const char* check_mark(LRESULT state) {
  if (state == BST_CHECKED) return "[x] ";
  if (state == BST_INDETERMINATE) return "[-] ";
  return "[ ] ";
}

std::string combo_text(HWND combo) {
  const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (sel < 0) return text_of(combo);
  const LRESULT len = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
  if (len < 0 || len > 255) return "";
  char text[256] = "";
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  return text;
}

void list_box_rows(HWND list, const std::string& indent, std::string& out) {
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count && i < kMaxDumpRows; ++i) {
    const LRESULT len = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    char text[256] = "";
    if (len >= 0 && len <= 255) SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out += indent + text + "\n";
  }
}

void list_view_rows(HWND list, const std::string& indent, std::string& out) {
  const bool checks = (SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES) != 0;
  const LRESULT count = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count && i < kMaxDumpRows; ++i) {
    char text[256] = "";
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    std::string line = indent;
    if (checks) {
      const UINT state = static_cast<UINT>(
          SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), static_cast<LPARAM>(LVIS_STATEIMAGEMASK)));
      // State image 2 is the checked box, 1 the empty one.
      line += ((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? "[x] " : "[ ] ";
    }
    out += line + text + "\n";
  }
}

void dump(HWND parent, int depth, std::string& out) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowVisible(h)) continue;
    const std::string cls = class_of(h);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    std::string line = indent + "[" + std::to_string(GetDlgCtrlID(h)) + "]";
    bool rows = false;
    if (strcasecmp(cls.c_str(), "Button") == 0 && is_check_style(style & BS_TYPEMASK)) {
      line += std::string(" ") + check_mark(SendMessageA(h, BM_GETCHECK, 0, 0)) + text_of(h);
    } else if (strcasecmp(cls.c_str(), "ComboBox") == 0) {
      line += " " + combo_text(h);
    } else if (strcasecmp(cls.c_str(), "ListBox") == 0 || cls == WC_LISTVIEWA) {
      rows = true;
    } else {
      line += " " + text_of(h);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!IsWindowEnabled(h)) line += " (disabled)";
    out += line + "\n";
    if (rows) {
      const std::string deeper = indent + "  ";
      if (cls == WC_LISTVIEWA)
        list_view_rows(h, deeper, out);
      else
        list_box_rows(h, deeper, out);
      continue;
    }
    dump(h, depth + 1, out);
  }
}

}  // namespace

std::string DumpWindowTree(HWND root) {
  std::string out;
  if (IsWindow(root)) dump(root, 0, out);
  return out;
}

HWND FindHolder(HWND parent, std::initializer_list<int> ids) {
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    bool all = true;
    for (int id : ids) all = all && GetDlgItem(h, id);
    if (all) return h;
    if (HWND deeper = FindHolder(h, ids)) return deeper;
  }
  return HWND{};
}

void PumpDue() {
  for (int n = 0; n < 100000 && plat::DeliverOneDue(); ++n) {
  }
}

}  // namespace host
