/*
 * Finds tab stops in a dialog from a table of rows and moves between them in table order, wrapping
 * at the ends. A row counts as a stop when its flag is set and its window exists, is visible and
 * is enabled. Rows are resolved to windows at each call, so disabling or hiding a control takes
 * effect at once. Separate helpers set the focus and click the next item of a button group.
 */
#include <toolkit/tab_order.h>

#include <plat/win/controls.h>
#include <plat/win/dialog.h>

#include <cstring>
#include <strings.h>

namespace toolkit {

namespace {

bool IsComboBoxEx(HWND h) {
  char name[32] = {};
  GetClassNameA(h, name, sizeof name);
  return strcasecmp(name, "ComboBoxEx32") == 0;
}

bool IsComboBox(HWND h) {
  char name[32] = {};
  GetClassNameA(h, name, sizeof name);
  return strcasecmp(name, "ComboBox") == 0;
}

// The index of the row of a window's id, -1 when none.
int RowOf(HWND dialog, std::span<const TabStopEntry> rows, HWND h) {
  if (!h) return -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (WindowOfRow(dialog, rows[i].id, rows[i].part) == h) return static_cast<int>(i);
  // Handles were compared first because several rows may share one id and differ in part; the id
  // is the looser second match.
  const int id = GetDlgCtrlID(h);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return static_cast<int>(i);
  // The edit child of a drop-down combo stands for its combo.
  HWND parent = GetParent(h);
  // The recursion looks up the combo in place of its edit, so focus inside the edit still has a
  // position in the table.
  if (id == kComboEditId && parent && parent != dialog && IsComboBox(parent)) return RowOf(dialog, rows, parent);
  return -1;
}

HWND Qualifying(HWND dialog, const TabStopEntry& row) {
  if (!row.flag) return HWND{};
  HWND h = WindowOfRow(dialog, row.id, row.part);
  return QualifiesAsTabStop(h) ? h : HWND{};
}

HWND Step(HWND dialog, std::span<const TabStopEntry> rows, HWND from, int direction) {
  const int at = RowOf(dialog, rows, from);
  // A window that has no row gives no starting point, so the focus stays where it is.
  if (at < 0) return from;
  const int n = static_cast<int>(rows.size());
  for (int k = 1; k < n; ++k) {
    // Adding n before the second remainder keeps the index positive. With n = 5, at = 0 and
    // direction -1, the first step gives -1, then 4, the last row.
    const int i = ((at + direction * k) % n + n) % n;
    if (HWND h = Qualifying(dialog, rows[static_cast<size_t>(i)])) return h;
  }
  return from;
}

}  // namespace

HWND WindowOfRow(HWND dialog, int32_t id, int32_t part) {
  HWND item = GetDlgItem(dialog, id);
  if (!item || part == kPartControl) return item;
  // The messages below mean something only to a ComboBoxEx, so a part asked of another class
  // yields null.
  if (!IsComboBoxEx(item)) return HWND{};
  const UINT msg = part == kPartComboExEdit ? CBEM_GETEDITCONTROL : CBEM_GETCOMBOCONTROL;
  return plat::FromParam<HWND>(SendMessageA(item, msg, 0, 0));
}

bool QualifiesAsTabStop(HWND h) { return h && IsWindow(h) && IsWindowVisible(h) && IsWindowEnabled(h); }

HWND FirstTabStop(HWND dialog, std::span<const TabStopEntry> rows) {
  for (const TabStopEntry& row : rows)
    if (HWND h = Qualifying(dialog, row)) return h;
  return HWND{};
}

HWND LastTabStop(HWND dialog, std::span<const TabStopEntry> rows) {
  // The index is unsigned, so it is tested before it is decremented; an empty table ends the loop
  // at once.
  for (size_t i = rows.size(); i-- > 0;)
    if (HWND h = Qualifying(dialog, rows[i])) return h;
  return HWND{};
}

HWND NextTabStop(HWND dialog, std::span<const TabStopEntry> rows, HWND from) { return Step(dialog, rows, from, 1); }
HWND PrevTabStop(HWND dialog, std::span<const TabStopEntry> rows, HWND from) { return Step(dialog, rows, from, -1); }

bool IsTabStopRow(std::span<const TabStopEntry> rows, int32_t id) {
  for (const TabStopEntry& row : rows)
    if (row.id == id && row.flag) return true;
  return false;
}

void FocusAndSelectAll(HWND h) {
  if (!h) return;
  SetFocus(h);
  SendMessageA(h, EM_SETSEL, 0, -1);
}

HWND ClickNextGroupItem(HWND dialog, HWND child, HWND active) {
  // Only the control that opens a group qualifies; for others the null result tells the caller
  // that nothing was clicked.
  if (!(GetWindowLongA(child, GWL_STYLE) & WS_GROUP)) return HWND{};
  HWND item = GetNextDlgGroupItem(dialog, child, FALSE);
  if (!item || item == child) return HWND{};
  // A button in an inactive dialog may ignore BM_CLICK, so the activation has to come first.
  if (active) SetActiveWindow(active);
  SendMessageA(item, BM_CLICK, 0, 0);
  return item;
}

}  // namespace toolkit
