// The window dump, through the window layer's ordinary messages.
#include <host/ui_dump.h>

#include <plat/sys/clock.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/treeview.h>

#include <algorithm>

#include <strings.h>

namespace host {

namespace {

// The buffer starts out empty and holds 63 characters and the terminator; a longer class name is
// cut and then matches no known class.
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

// Expects the style already masked with BS_TYPEMASK, since the button type is a number in the low
// bits and any other style bit would defeat the comparisons.
bool is_check_style(DWORD type) {
  // Check boxes (2, 3), three-state boxes (5, 6) and radio buttons (4, 9).
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == 5 || type == 6 || type == BS_RADIOBUTTON ||
         type == BS_AUTORADIOBUTTON;
}

// Each mark ends with a space so the text can follow directly; when the text is empty, dump strips
// that space again. A state other than checked or indeterminate counts as unchecked.
const char* check_mark(LRESULT state) {
  if (state == BST_CHECKED) return "[x] ";
  if (state == BST_INDETERMINATE) return "[-] ";
  return "[ ] ";
}

std::string combo_text(HWND combo) {
  const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // A negative index means no item is selected, and the combo box's own window text is shown
  // instead.
  if (sel < 0) return text_of(combo);
  const LRESULT len = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
  // CB_GETLBTEXT takes no buffer size, so the length must be checked before the copy: 255
  // characters and the terminator just fill the buffer. A longer item yields an empty text, not a
  // cut one.
  if (len < 0 || len > 255) return "";
  char text[256] = "";
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  return text;
}

void list_box_rows(HWND list, const std::string& indent, std::string& out) {
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  // An error result from LB_GETCOUNT is negative, so the loop then does not run.
  for (LRESULT i = 0; i < count && i < kMaxDumpRows; ++i) {
    const LRESULT len = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    char text[256] = "";
    // The same length check as in combo_text. A row that fails it still gets a line, with an empty
    // text, so the rows after it keep their places.
    if (len >= 0 && len <= 255) SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out += indent + text + "\n";
  }
}

// A list view's rows, one line each: every cell in column order (each column's sub-item; one cell
// without columns), separated by tabs, after the line of column titles when the list shows its header.
void list_view_rows(HWND list, const std::string& indent, std::string& out) {
  // The titles line does not count towards kMaxDumpRows, which limits the rows alone.
  const std::string titles = ListColumnTitles(list);
  if (!titles.empty()) out += indent + titles + "\n";
  const auto header = plat::FromParam<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  const LRESULT columns = header ? SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) : 0;
  const bool checks = (SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES) != 0;
  const LRESULT count = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count && i < kMaxDumpRows; ++i) {
    std::string line = indent;
    if (checks) {
      const UINT state = static_cast<UINT>(
          SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), static_cast<LPARAM>(LVIS_STATEIMAGEMASK)));
      // State image 2 is the checked box, 1 the empty one.
      line += ((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? "[x] " : "[ ] ";
    }
    // Without columns the loop still runs once, so a small icon list shows its label.
    for (LRESULT c = 0; c < std::max<LRESULT>(columns, 1); ++c) {
      // The column's own sub-item (a column inserted with another one shows that one's texts).
      LVCOLUMNA column{};
      column.mask = LVCF_SUBITEM;
      // This value stands when there are no columns to ask; c is then 0, the item's own label.
      column.iSubItem = static_cast<int>(c);
      if (columns > 0) SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
      char text[256] = "";
      LVITEMA item{};
      item.iSubItem = column.iSubItem;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      // The tab goes before every cell but the first, so an empty cell still leaves its mark:
      // "Bangor", "" and "US" become "Bangor", two tabs, "US".
      line += (c ? "\t" : "") + std::string(text);
    }
    out += line + "\n";
  }
}

// A tree view's items, one line each, depth first in child order, indented two spaces a level.
void tree_items(HWND tree, HTREEITEM first, const std::string& indent, int& lines, std::string& out) {
  // The line count is passed by reference through the recursion, so kMaxDumpRows limits the whole
  // tree and not each level. Once it is reached, the loops at every level end.
  for (HTREEITEM item = first; item && lines < kMaxDumpRows;
       item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    char text[256] = "";
    TVITEMA read{};
    read.mask = TVIF_TEXT | TVIF_HANDLE;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    out += indent + text + "\n";
    ++lines;
    const auto child =
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    // A null child makes the nested loop end at once, so leaves need no test of their own.
    tree_items(tree, child, indent + "  ", lines, out);
  }
}

// Writes one line for each visible child of parent and then goes into that child. Root's children
// have depth 0 and so no indent.
void dump(HWND parent, int depth, std::string& out) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowVisible(h)) continue;
    const std::string cls = class_of(h);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    std::string line = indent + "[" + std::to_string(GetDlgCtrlID(h)) + "]";
    bool rows = false;
    // The type bits are masked out first because a push button or group box is a Button too and
    // must fall through to the plain text branch.
    if (strcasecmp(cls.c_str(), "Button") == 0 && is_check_style(style & BS_TYPEMASK)) {
      line += std::string(" ") + check_mark(SendMessageA(h, BM_GETCHECK, 0, 0)) + text_of(h);
    } else if (strcasecmp(cls.c_str(), "ComboBox") == 0) {
      line += " " + combo_text(h);
    } else if (strcasecmp(cls.c_str(), "ListBox") == 0 || cls == WC_LISTVIEWA || cls == WC_TREEVIEWA) {
      rows = true;
    } else {
      line += " " + text_of(h);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // This comes after the trailing spaces are stripped, so a window without text reads "[6]
    // (disabled)" with a single space.
    if (!IsWindowEnabled(h)) line += " (disabled)";
    out += line + "\n";
    if (rows) {
      const std::string deeper = indent + "  ";
      if (cls == WC_LISTVIEWA) {
        list_view_rows(h, deeper, out);
      } else if (cls == WC_TREEVIEWA) {
        // The count starts anew for each tree view, so one long tree does not shorten the next.
        int lines = 0;
        tree_items(h, reinterpret_cast<HTREEITEM>(SendMessageA(h, TVM_GETNEXTITEM, TVGN_ROOT, 0)), deeper, lines, out);
      } else {
        list_box_rows(h, deeper, out);
      }
      // Controls with rows are not descended into; otherwise a list view's header, itself a child
      // window, would get a line of its own.
      continue;
    }
    dump(h, depth + 1, out);
  }
}

}  // namespace

std::string ListColumnTitles(HWND list) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(list, GWL_STYLE));
  // The view type is a number within LVS_TYPEMASK, so it is compared as a whole and not tested as
  // a bit.
  if ((style & LVS_TYPEMASK) != LVS_REPORT || (style & LVS_NOCOLUMNHEADER)) return std::string();
  const auto header = plat::FromParam<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  std::string line;
  const LRESULT columns = header ? SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) : 0;
  for (LRESULT c = 0; c < columns; ++c) {
    char title[256] = "";
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    line += (c ? "\t" : "") + std::string(title);
  }
  return line;
}

std::string DumpWindowTree(HWND root) {
  std::string out;
  // A null or destroyed root gives an empty string.
  if (IsWindow(root)) dump(root, 0, out);
  return out;
}

// Each child is tested before its own descendants, and parent itself is not tested. An empty id
// list matches the first child.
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
  // The bound ends the loop even when each delivery makes another one due.
  for (int n = 0; n < 100000 && plat::DeliverOneDue(); ++n) {
  }
}

}  // namespace host
