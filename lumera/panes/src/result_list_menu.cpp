// The result list: the context menu and what it offers besides Go To (speech, the results' information,
// route stops, Select All, the clipboard).
#include <lumera/control/lumera_control.h>
#include <lumera/packed_points.h>
#include <lumera/panes/result_list_pane.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/bstr.h>
#include <plat/win/menu.h>
#include <toolkit/uni_menu.h>
#include <typelibs/host/framework.h>
#include <wendle/wendle.h>

namespace lumera {

namespace {

constexpr UINT kMenuCommandBase = 17270;
// An entry's value is both its offset from kMenuCommandBase and its index in kEntryStrings, so the
// enum and the table must change together. kSpeak (5) has command 17275 and string 206; slot 0 of
// the table belongs to no entry.
enum MenuEntry : int {
  kCopy = 1,
  kGoTo = 2,
  kAddTag = 3,
  kInfo = 4,
  kSpeak = 5,
  kSelectAll = 6,
  kStart = 7,
  kStop = 8,
  kFinish = 9,
};
constexpr uint32_t kEntryStrings[] = {0, 298, 205, 288, 322, 206, 305, 327, 329, 328};

// Empty when the item is null or lacks the interface; the callers below test for that.
plat::ComPtr<IQuorvelFramework_ResultItem> ResultItemOf(IUnknown* item) {
  plat::ComPtr<IQuorvelFramework_ResultItem> result;
  if (item) item->QueryInterface(IID_IQuorvelFramework_ResultItem, result.put_void());
  return result;
}

// An empty string stands for no information as well as for a failed call, and the menu offers
// kInfo on that basis.
std::string InfoText(IUnknown* item) {
  const auto result = ResultItemOf(item);
  BSTR text = nullptr;
  std::string out;
  if (result && SUCCEEDED(result->GetInfoText(&text)) && text) out = plat::bstr_to_cp1252(text);
  SysFreeString(text);
  return out;
}

std::string NameOf(IUnknown* item) {
  const auto result = ResultItemOf(item);
  BSTR text = nullptr;
  std::string out;
  if (result && SUCCEEDED(result->GetText(0, &text)) && text) out = plat::bstr_to_cp1252(text);
  SysFreeString(text);
  return out;
}

bool HasWorldPoint(IUnknown* item) {
  const auto result = ResultItemOf(item);
  QvMapPoint p{};
  return result && SUCCEEDED(result->GetPoint(&p)) && IsPackedPointInWorld(PackedPoint{p.x, p.y});
}

}  // namespace

// Puts a yes/no question to the component and reads the answer from the last argument. A true
// VT_BOOL or a non-zero VT_I4 counts as yes; a variant left empty, as when nothing answers, counts
// as no.
bool ResultListCore::AskComponent(LONG code) {
  if (!control_) return false;
  VARIANT result;
  VariantInit(&result);
  control_->SendComponentMessage(code, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &result);
  const bool yes = (result.vt == VT_BOOL && result.boolVal) || (result.vt == VT_I4 && plat::VariantI4(result) != 0);
  VariantClear(&result);
  return yes;
}

// Works out which entries apply, shows them at the cursor and runs the chosen one. A pending
// deferred update is stopped first, and one is run directly after the menu closes.
void ResultListCore::ShowContextMenu(int row) {
  const HWND pane = PaneWindow();
  ControlState* s = state();
  KillTimer(pane, kDeferredUpdateTimer);
  if (row < 0 || !s || !control_) return;
  // With several rows selected, -1 makes the later calls work on the whole selection instead of
  // the row passed in.
  if (SelectedCount() > 1) row = -1;
  const int rows = RowCount();
  if (rows == 0 || row >= rows) return;

  const int selected = SelectedCount();
  int can_go_to = 0, can_tag = 0;
  // A trial run with go_to and act false fills the two answers. For a single row it also marks
  // that row, which can change the selection, so the counts below are read afresh. Several rows
  // are tried only when AutoMapTagsState is set; otherwise the answers stay 0.
  if (selected == 1 || s->AutoMapTagsState) GoToOrTagSelection(row, false, false, false, &can_go_to, &can_tag);
  if (!Alive()) return;
  std::vector<int> entries{kCopy};
  if (SelectedCount() == 1 && can_go_to) entries.push_back(kGoTo);
  if (s->AutoMapTagsState && can_tag) entries.push_back(kAddTag);
  if (AskComponent(LCMD_CAN_SHOW_INFO)) {
    for (int r : SelectedRows()) {
      if (!InfoText(RowItem(r)).empty()) {
        entries.push_back(kInfo);
        break;
      }
    }
  }
  if (s->m_bSpeak && AskComponent(LCMD_CAN_SPEAK)) entries.push_back(kSpeak);
  if (SelectedCount() < RowCount()) entries.push_back(kSelectAll);
  if (SelectedCount() == 1 && AskComponent(LCMD_CAN_EDIT_ROUTE)) {
    bool located = false;
    for (int r : SelectedRows()) located = located || HasWorldPoint(RowItem(r));
    if (located)
      for (int e : {kStart, kStop, kFinish}) entries.push_back(e);
  }
  if (!Alive()) return;

  // The texts are gathered first: the items point into the finished array.
  std::vector<std::string> texts;
  for (int e : entries) texts.push_back(LumeraControlString(kEntryStrings[e]));
  toolkit::CUniMenu menu;
  const toolkit::Appearance& look = PaneAppearance();
  menu.text_colour = look.colour(9);
  menu.menu_colour = look.colour(7);
  menu.fixed_pitch = false;
  menu.font_height = s->m_nStandardMenuFontSize > 0 ? s->m_nStandardMenuFontSize : 11;
  menu.face = "Arial";
  menu.text_format |= DT_NOPREFIX;
  menu.CreatePopupMenu();
  for (size_t i = 0; i < entries.size(); ++i)
    menu.AppendMenu(MF_OWNERDRAW, kMenuCommandBase + static_cast<UINT>(entries[i]),
                    reinterpret_cast<LPCSTR>(texts[i].c_str()));
  POINT at{};
  GetCursorPos(&at);
  // The owner-drawn items are measured and drawn through current_menu_ while TrackPopupMenu runs.
  // It points to a local, so it must be null again before this method returns.
  current_menu_ = &menu;
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, pane, nullptr));
  current_menu_ = nullptr;
  if (Alive()) {
    // TPM_RETURNCMD makes the call return the command itself: 17272 gives 2, kGoTo. A dismissed
    // menu returns 0, which becomes -17270 and falls to the default.
    switch (static_cast<int>(chosen) - static_cast<int>(kMenuCommandBase)) {
      case kCopy: CopyRows(row); break;
      case kGoTo: GoToOrTagSelection(row, true, true, false, nullptr, nullptr); break;
      case kAddTag: GoToOrTagSelection(row, false, true, false, nullptr, nullptr); break;
      case kInfo: ShowResultInfo(); break;
      case kSpeak: SpeakResults(row); break;
      case kSelectAll: SelectAllRows(); break;
      case kStart:
      case kStop:
      case kFinish: AddResultToRoute(static_cast<int>(chosen - kMenuCommandBase)); break;
      default: break;
    }
  }
  menu.DestroyMenu();
  if (Alive()) OnDeferredUpdate();
}

void ResultListCore::MeasureMenuItem(MEASUREITEMSTRUCT* item) {
  if (current_menu_ && item) current_menu_->MeasureItem(item);
}
void ResultListCore::DrawMenuItem(DRAWITEMSTRUCT* item) {
  if (current_menu_ && item) current_menu_->DrawItem(item);
}

void ResultListCore::SpeakResults(int row) {
  const std::vector<int> rows = row < 0 ? SelectedRows() : std::vector<int>{row};
  for (int r : rows) {
    // The rows were listed before the first command, so each is checked against the present row
    // count.
    if (r >= RowCount()) continue;
    if (IUnknown* item = RowItem(r)) SendItem(LCMD_SPEAK_RESULT, item);
    if (!Alive()) return;
  }
}

void ResultListCore::ShowResultInfo() {
  if (!control_) return;
  CStringArray lines;
  for (int r : SelectedRows()) {
    IUnknown* item = RowItem(r);
    const std::string info = InfoText(item), name = NameOf(item);
    // A result needs both a name and information to be listed; its paragraph reads "name.
    // information".
    if (!info.empty() && !name.empty()) lines.Add(CString((name + ". " + info).c_str()));
  }
  WDLSortAndMakeUniqueStringArray(lines, 0);
  std::string text;
  for (int i = 0; i < lines.GetSize(); ++i) {
    if (i) text += "\r\n\r\n";
    text += static_cast<const char*>(lines[i]);
  }
  if (text.empty()) return;
  VARIANT v;
  VariantInit(&v);
  plat::SetVariantBstr(v, plat::bstr_from_cp1252(text));
  control_->SendComponentMessage(LCMD_SHOW_INFO_TEXT, &v);
  VariantClear(&v);
}

void ResultListCore::AddResultToRoute(int entry) {
  if (!control_) return;
  // The role numbers do not follow the menu's order: start is 1, stop 3 and finish 2. Any other
  // entry gives 0 and nothing is sent.
  const int32_t role = entry == kStart ? 1 : entry == kStop ? 3 : entry == kFinish ? 2 : 0;
  if (role == 0) return;
  for (int r : SelectedRows()) {
    IUnknown* item = RowItem(r);
    if (!HasWorldPoint(item)) continue;
    VARIANT vitem, vrole;
    VariantInit(&vitem);
    VariantInit(&vrole);
    plat::SetVariantPtr(vitem, item);
    plat::SetVariantI4(vrole, role);
    control_->SendComponentMessage(LCMD_ADD_RESULT_TO_ROUTE, &vitem, &vrole);
    // One result is enough: the first selected row with a point in the world is sent, and the rest
    // are left.
    return;
  }
}

}  // namespace lumera
