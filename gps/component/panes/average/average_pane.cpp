// The Average pane's window: the log list and its order, Open, the requests to the component, the point
// read-out, the folder watch and the operations of the control.
#include <gps/component/panes/average_pane.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/folder_maker.h>
#include <gps/component/map_object_ref.h>
#include <gps/component/panes/pane_keys.h>

#include <gps/engine/units.h>

#include <plat/com/bstr.h>
#include <plat/text/ansi.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace gps::component {

using namespace average_ids;

namespace {
// Shows the logs of one folder and the point being averaged, and turns the user's clicks and label
// edits into numbered requests that Send hands to the GPS component. ShowPoint, SelectPoints and
// EnableCommand work the other way and change the read-out, the latch and the buttons. The log
// list is rebuilt from folder_ at set-up, after a sort click, for a new folder and when the timer
// finds a change. Its rows hold raw pointers to the objects in items_, so the rows must go before
// the items do. Sort order and label are kept in the ControlState; the label is saved while the
// window is being destroyed.
constexpr int32_t kCommandButtons[] = {kUndo, kRedo, kAverage, kDelete, kClearAll, kLabel, kSave};
constexpr size_t kTipChars = 40;  // the 80-byte tip buffer in wide characters
constexpr LONG kStartPicking = 1;

// Compares byte by byte after folding with ansi_lower, so case alone does not separate two names.
// The bytes go through unsigned char so that values from 0x80 up do not turn negative. When one
// name is the start of the other, the shorter comes first: "log" before "log1".
int CompareNames(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = plat::ansi_lower(static_cast<unsigned char>(a[i]));
    const int y = plat::ansi_lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Joins the two 32-bit halves into one 64-bit number first, because the low halves can only be
// compared when the high halves are equal. The result comes from comparisons, as a 64-bit
// difference would not fit the int returned.
int CompareTimes(const FILETIME& a, const FILETIME& b) {
  const uint64_t x = (static_cast<uint64_t>(a.dwHighDateTime) << 32) | a.dwLowDateTime;
  const uint64_t y = (static_cast<uint64_t>(b.dwHighDateTime) << 32) | b.dwLowDateTime;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Callback for LVM_SORTITEMS. It receives the lParam of two rows, which FillLogList set to
// LogFileItem pointers, and the packed sort word: column in the low 16 bits, direction in the high
// 16. For example 0x00010002 sorts column 2 ascending.
int CompareRows(LPARAM a, LPARAM b, LPARAM sort) {
  const auto* x = reinterpret_cast<const LogFileItem*>(a);
  const auto* y = reinterpret_cast<const LogFileItem*>(b);
  if (!x || !y) return 0;
  const auto word = static_cast<uint32_t>(sort);
  return CompareLogItems(*x, *y, static_cast<int>(word & 0xFFFF), static_cast<int>(word >> 16));
}

// Stops at the first zero or after count units, whichever comes first. Units below 0x100 are kept
// as one byte and the rest become '?', so the result has one byte for each unit read.
std::string NarrowTip(const SHORT* wide, size_t count) {
  std::string text;
  for (size_t i = 0; i < count && wide[i] != 0; ++i) {
    const auto unit = static_cast<uint16_t>(wide[i]);
    text += unit < 0x100 ? static_cast<char>(unit) : '?';
  }
  return text;
}
}  // namespace

// A nonzero toggle means ascending. Descending swaps the operands or negates the result, so equal
// items stay equal in both directions. The folder column (3) falls to the default, which loses
// nothing because every row shows the same folder.
int CompareLogItems(const LogFileItem& a, const LogFileItem& b, int column, int toggle) {
  const bool ascending = toggle != 0;
  switch (column) {
    case 0:
      return ascending ? CompareNames(a.name, b.name) : CompareNames(b.name, a.name);
    case 1:
      return ascending ? CompareTimes(a.last_write, b.last_write) : CompareTimes(b.last_write, a.last_write);
    case 2: {
      // The sizes compared are the rounded KB values shown in the list, so two files that differ
      // only within the same KB count as equal.
      const int order = a.size_kb < b.size_kb ? -1 : a.size_kb > b.size_kb ? 1 : 0;
      return ascending ? order : -order;
    }
    default:
      return 0;
  }
}

CAveragePane::CAveragePane(CGpsControl& owner) : CPaneDialogImpl(&owner), control_(owner) {}

// The window is destroyed here, while the object is still a CAveragePane, so that WM_DESTROY
// reaches this class's handler and its members still exist. The watch is closed again for a pane
// whose window was already gone.
CAveragePane::~CAveragePane() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  watch_.Close();
}

// ---- Requests ----

void CAveragePane::Send(LONG code, LONG* data) {
  // Without a component interface the request is dropped silently. The result of the call is not
  // passed on, so callers cannot tell whether it was carried out.
  if (IQuorvel_GPS_Component2* component = control_.component2()) component->GPS_Component2_Message(code, data);
}

// ---- Focus and look ----

bool CAveragePane::FocusFirst() {
  if (!m_hWnd) return false;
  HWND first = GetFirstTabStop();
  if (!first) return false;
  MoveToTabStop(first);
  return true;
}

bool CAveragePane::FocusLast() { return FocusLastTabStop(*this); }

bool CAveragePane::OnHookMessage(MSG& msg) { return ForwardOwnChildKeys(*this, msg); }

bool CAveragePane::KeepDefaultEditColors(HWND child) { return child && GetDlgCtrlID(child) == kLabel; }

void CAveragePane::GetToolTipText(int32_t id, char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return;
  // Emptied before any check, so every early return leaves a valid empty string. Only Undo and
  // Redo have a tip, and its text comes from the component.
  buffer[0] = '\0';
  IQuorvel_GPS_Component2* component = control_.component2();
  if (!component || (id != kUndo && id != kRedo)) return;
  SHORT wide[kTipChars] = {};
  if (id == kUndo)
    component->GPS_Component2_GetUndoTip(wide, static_cast<LONG>(kTipChars));
  else
    component->GPS_Component2_GetRedoTip(wide, static_cast<LONG>(kTipChars));
  // Forces an end within the array whatever the component wrote, which limits a tip to 39
  // characters. The copy below then cuts it again to capacity - 1 bytes to leave room for the
  // terminator.
  wide[kTipChars - 1] = 0;
  const std::string tip = NarrowTip(wide, kTipChars);
  const size_t n = std::min(tip.size(), capacity - 1);
  std::memcpy(buffer, tip.data(), n);
  buffer[n] = '\0';
}

// Reads bit 0 of the Select button's owner-draw state, the bit that SelectPoints writes. A missing
// row counts as not latched.
bool CAveragePane::latched() {
  const toolkit::PaneOwnerDrawEntry* row = OwnerDrawRow(kSelect);
  return row && (row->state & 1u) != 0;
}

// ---- The list ----

void CAveragePane::FillLogList() {
  if (!m_hWnd) return;
  HWND list = GetDlgItem(m_hWnd, kList);
  // Rows go first because each one's lParam points into items_; clearing items_ before them would
  // leave the list with dangling pointers.
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  items_.clear();
  for (const LogFileInfo& log : ListLogFiles(folder_)) {
    // The size is rounded to whole KB plus one, so an empty file shows 1KB, 1023 bytes also 1KB
    // and 1024 bytes 2KB. The item keeps the full name for opening, while the row text below is
    // cut to 256 bytes.
    auto item = std::make_unique<LogFileItem>(LogFileItem{log.name, log.last_write, (log.size >> 10) + 1});
    std::string name = log.name.substr(0, 256);
    LVITEMA row{};
    row.mask = LVIF_TEXT | LVIF_PARAM;
    row.iItem = 0;
    row.pszText = name.data();
    row.lParam = reinterpret_cast<LPARAM>(item.get());
    const auto index = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)));
    // Skipping here frees the item at the end of this pass, which is fine since no row was made to
    // point to it.
    if (index < 0) continue;
    char size[32];
    std::snprintf(size, sizeof size, "%lluKB", static_cast<unsigned long long>(item->size_kb));
    // The cell text is passed through a non-const char pointer, so the date and folder are copied
    // into local strings that outlive the messages below.
    std::string date = LogDateText(log.last_write);
    std::string folder = folder_;
    const std::pair<int, char*> cells[] = {{1, date.data()}, {2, size}, {3, folder.data()}};
    for (auto [column, text] : cells) {
      LVITEMA cell{};
      cell.iSubItem = column;
      cell.pszText = text;
      SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&cell));
    }
    items_.push_back(std::move(item));
  }
  // Packs direction and column into the word that CompareRows takes apart. Without a state the
  // word is 0, which sorts by name descending.
  const ControlState* state = control_.state();
  const uint32_t column = state ? static_cast<uint32_t>(state->ListSortColumn) & 0xFFFF : 0;
  const uint32_t toggle = state ? static_cast<uint32_t>(state->ListSortToggle) & 0xFFFF : 0;
  SendMessageA(list, LVM_SORTITEMS, static_cast<WPARAM>((toggle << 16) | column), reinterpret_cast<LPARAM>(&CompareRows));
}

void CAveragePane::SortBy(int column) {
  ControlState* state = control_.state();
  if (!state) return;
  // A newly chosen column starts ascending (1); clicking the current column again flips the
  // direction. The toggle must be worked out before ListSortColumn is overwritten, or each click
  // would look like a repeat.
  state->ListSortToggle = column != state->ListSortColumn ? 1 : (state->ListSortToggle ? 0 : 1);
  state->ListSortColumn = column;
  // Rebuilds the list from disk as well as sorting it, so the selection is lost.
  FillLogList();
}

void CAveragePane::OpenSelectedLogs() {
  HWND list = GetDlgItem(m_hWnd, kList);
  // All paths are collected before the first LoadData call, so the walk over the selection is
  // finished before the component does any work.
  std::vector<std::string> paths;
  for (int i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
    LVITEMA row{};
    row.mask = LVIF_PARAM;
    row.iItem = i;
    if (SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&row)) && row.lParam)
      paths.push_back(JoinLogPath(folder_, reinterpret_cast<const LogFileItem*>(row.lParam)->name));
  }
  if (paths.empty()) {
    control_.ShowMessage("Select a file in the list, then press the Open button.", "Quorvel GPS", 0x40, nullptr);
    return;
  }
  if (IQuorvel_GPS_Average* average = control_.average())
    for (const std::string& path : paths) {
      const Bstr name(path.c_str());
      SHORT loaded = 0;
      average->LoadData(name, &loaded);
    }
  // Sent once after the whole batch, not once per file. With nothing selected the method has
  // already returned, so no request goes out.
  Send(13);
}

// ---- The label edit and the point ----

void CAveragePane::SetLabelText(const char* text) {
  if (!m_hWnd) return;
  // Setting the text makes the edit send EN_CHANGE before SetDlgItemTextA returns. The flag keeps
  // the WM_COMMAND handler from reporting the pane's own write as a user edit with request 11.
  own_write_ = true;
  SetDlgItemTextA(m_hWnd, kLabel, text);
  own_write_ = false;
}

void CAveragePane::ShowPoint(const MapPointRecord* point) {
  if (!m_hWnd) return;
  HWND edit = GetDlgItem(m_hWnd, kLabel);
  // No point means an empty, disabled label and a cleared read-out.
  if (!point) {
    EnableWindow(edit, FALSE);
    SetLabelText("");
    readout_.Clear();
    return;
  }
  // Packed coordinates are in steps of 2^-23 degree with an offset of 256, and latitude falls as
  // packedY grows. For example packedX 1073741824 gives 128 - 256 = -128, and packedY 1879048192
  // gives 256 - 224 = 32.
  const double longitude = point->packedX * std::ldexp(1.0, -23) - 256.0;
  const double latitude = 256.0 - point->packedY * std::ldexp(1.0, -23);
  const LONG system = control_.unit_system();
  // The stored elevation is passed unchanged for unit systems 1 and 3, whose read-out row says
  // feet, and is multiplied by kMetresPerFoot for the others.
  const double elevation = system == 1 || system == 3 ? point->elevation : point->elevation * kMetresPerFoot;
  readout_.SetPosition(latitude, longitude, elevation);
  const auto type = static_cast<uint32_t>(point->typeCodeA);
  // Only the two averaged point types have a label that can be edited. For any other type the edit
  // is emptied and disabled, though the position is still shown.
  if (type == kAveragedTypeA || type == kAveragedTypeB) {
    EnableWindow(edit, TRUE);
    SetLabelText(point->label.c_str());
  } else {
    EnableWindow(edit, FALSE);
    SetLabelText("");
  }
}

// ---- Operations of the control ----

void CAveragePane::SetState(ControlState& state) {
  SelectPoints(false);
  // One byte longer than the field and zero-filled, so a PointLabel that uses its full length
  // without a terminator still ends properly.
  char label[sizeof state.PointLabel + 1] = {};
  std::memcpy(label, state.PointLabel, sizeof state.PointLabel);
  SetLabelText(label);
}

void CAveragePane::GetState(ControlState& state) {
  if (!m_hWnd || !control_.connected()) return;
  // Zero-filled and exactly as long as the field, so the copy also wipes the rest of an older,
  // longer label. GetDlgItemTextA keeps one byte for the terminator and cuts a longer text.
  char label[sizeof state.PointLabel] = "";
  GetDlgItemTextA(m_hWnd, kLabel, label, static_cast<int>(sizeof label));
  std::memcpy(state.PointLabel, label, sizeof label);
}

void CAveragePane::SetLogFolder(std::string path) {
  // An empty path leaves the current folder in place. A path that cannot be created is still kept
  // as folder_.
  if (path.empty()) return;
  folder_ = std::move(path);
  // The GPS Log pane, given the same folder by the same call, reports a failure: one message for one cause.
  if (!MakeFolderPath(folder_.c_str()) && !control_.log_pane())
    control_.ShowMessage(("Can't create " + folder_).c_str(), "Quorvel GPS Error", 0x10, nullptr);
  // Before the window exists only the path is stored; SetUp later opens the watch and fills the
  // list from it.
  if (!m_hWnd) return;
  watch_.Open(folder_);
  FillLogList();
}

void CAveragePane::SelectPoints(bool on) {
  // The state is stored even without a window, so latched() is right at any time. The button is
  // then invalidated because changing the state alone does not redraw it.
  if (toolkit::PaneOwnerDrawEntry* row = OwnerDrawRow(kSelect)) row->state = on ? 1u : 0u;
  if (m_hWnd)
    if (HWND button = GetDlgItem(m_hWnd, kSelect)) InvalidateRect(button, nullptr, FALSE);
}

void CAveragePane::EnableCommand(int32_t button, bool on) {
  if (m_hWnd)
    if (HWND window = GetDlgItem(m_hWnd, button)) EnableWindow(window, on ? TRUE : FALSE);
}

std::string CAveragePane::AverageLabel() {
  if (!m_hWnd) return {};
  char label[256] = "";
  GetDlgItemTextA(m_hWnd, kLabel, label, static_cast<int>(sizeof label));
  return label;
}

// ---- Watch, layout, set-up ----


void CAveragePane::Tick() {
  // Runs on the one-second timer, so a new or deleted log can take about a second to appear.
  if (watch_.Changed()) FillLogList();
}

void CAveragePane::Layout(int height) {
  HWND open = GetDlgItem(m_hWnd, kOpen);
  HWND list = GetDlgItem(m_hWnd, kList);
  if (!open || !list) return;
  RECT button{}, rows{};
  GetWindowRect(open, &button);
  GetWindowRect(list, &rows);
  POINT corner{button.left, button.top};
  ScreenToClient(m_hWnd, &corner);
  const int h = button.bottom - button.top;
  // Puts the Open button one pixel above the bottom edge. With height 200 and a button 20 high,
  // top is 179 and the button ends at 199.
  const int top = height - 1 - h;
  SetWindowPos(open, HWND{}, corner.x, top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  POINT list_corner{rows.left, rows.top};
  ScreenToClient(m_hWnd, &list_corner);
  // The list keeps its top and stretches to two pixels above the button: with top 179 and the list
  // starting at 40, its height is 137. A pane too short for that gives 0 instead of a negative
  // height.
  const int list_height = std::max(0, top - 2 - list_corner.y);
  SetWindowPos(list, HWND{}, 0, 0, rows.right - rows.left, list_height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CAveragePane::SetUp() {
  // The read-out takes over an existing control of the dialog, so WM_DESTROY has to release it
  // again.
  readout_.Attach(GetDlgItem(m_hWnd, kReadout));
  readout_.SetCaptionColour(appearance().colour(6));
  readout_.SetValueColour(appearance().colour(5));
  readout_.SetUnitSystem(static_cast<int16_t>(control_.unit_system()));
  HWND list = GetDlgItem(m_hWnd, kList);
  RECT r{};
  GetWindowRect(list, &r);
  // Column widths are based on half the list's width. A list 200 wide gives 100, 120, 50 and 150,
  // together more than the list, so it scrolls sideways.
  const int w = (r.right - r.left) / 2;
  const struct {
    const char* title;
    int fmt, width;
  } columns[] = {{"Name", LVCFMT_LEFT, w},
                 {"Date", LVCFMT_LEFT, static_cast<int>(w * 1.2)},
                 {"Size", LVCFMT_RIGHT, w / 2},
                 {"Folder", LVCFMT_LEFT, static_cast<int>(w * 1.5)}};
  // The index is also the column number that SortBy stores, CompareLogItems switches on and
  // FillLogList uses for its cells, so the order of the table must match all three.
  for (int i = 0; i < 4; ++i) {
    std::string title = columns[i].title;
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = columns[i].fmt;
    column.cx = columns[i].width;
    column.pszText = title.data();
    column.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  // These controls start disabled. EnableCommand turns them on one by one, and ShowPoint handles
  // the label edit; Open and Select are not in the table and stay usable.
  for (int32_t id : kCommandButtons) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
  SetLabelText("");
  readout_.Clear();
  FillLogList();
  // Must follow the SetLabelText("") above, which would otherwise wipe the label restored from the
  // state.
  if (ControlState* state = control_.state()) SetState(*state);
  MoveToTabStop(list);
  watch_.Open(folder_);
  if (!timer_) timer_ = SetTimer(m_hWnd, kAverageTimer, 1000, nullptr);
  Send(1);
  Send(15);
}

// ---- Messages ----

BOOL CAveragePane::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  // Messages for any map other than 0 go straight to the base class; the handling below is for the
  // pane's own messages.
  if (map_id != 0) return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
  const auto set_up = [this] { SetUp(); };
  const auto tick = [this] { Tick(); };
  if (HandleSetUpAndTimer(*this, hwnd, msg, w, l, result, kAverageTimer, timer_ != 0, set_up, tick)) return TRUE;
  switch (msg) {
    case WM_SIZE:
      Layout(HIWORD(static_cast<uint32_t>(l)));
      break;
    case WM_DESTROY:
      if (timer_) KillTimer(m_hWnd, timer_);
      timer_ = 0;
      // Released only when the window's object entry still names this read-out, so a subclass that
      // is already gone is not removed twice.
      if (readout_.m_hWnd && plat::FindObjectEntry(readout_.m_hWnd, &readout_)) readout_.UnsubclassWindow();
      Send(2);
      // WM_DESTROY reaches a parent before its children are destroyed, so the label edit can still
      // be read here.
      if (ControlState* state = control_.state()) GetState(*state);
      watch_.Close();
      // The same order as in FillLogList: rows first, then the items they point to.
      SendDlgItemMessageA(m_hWnd, kList, LVM_DELETEALLITEMS, 0, 0);
      items_.clear();
      break;
    case WM_COMMAND: {
      const int32_t id = LOWORD(w);
      const UINT code = HIWORD(w);
      if (id == kLabel) {
        if (code == EN_CHANGE && !own_write_) Send(11);
        break;
      }
      if (code != BN_CLICKED) break;
      switch (id) {
        case kOpen:
          OpenSelectedLogs();
          return TRUE;
        case kSelect: {
          // The click only sends a request: 2 when latched, otherwise 1 with a pointer to a start
          // value. The latch itself changes through SelectPoints.
          if (latched()) {
            Send(2);
          } else {
            LONG start = kStartPicking;
            Send(1, &start);
          }
          return TRUE;
        }
        case kAverage: Send(7); return TRUE;
        case kDelete: Send(8); return TRUE;
        case kClearAll: Send(9); return TRUE;
        case kUndo: Send(10); return TRUE;
        case kRedo: Send(12); return TRUE;
        case kSave: Send(14); return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(l);
      if (!header || header->idFrom != static_cast<UINT_PTR>(kList)) break;
      if (header->code == LVN_COLUMNCLICK) {
        // For a column click, iSubItem holds the number of the column clicked.
        SortBy(reinterpret_cast<const NMLISTVIEW*>(l)->iSubItem);
        result = 0;
        return TRUE;
      }
      if (header->code == NM_DBLCLK) {
        OpenSelectedLogs();
        result = 0;
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace gps::component
