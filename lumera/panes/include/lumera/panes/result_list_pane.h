// The result list the QuickSearch and Results panes share: a report list of the current host result set
// (ControlState::pCurResults) with the columns of the current search hint, the results' icons, sorting
// by a header click, column widths, paging through place names, the selection highlights (a deferred
// update 150 ms after the last selection change) and the list keys of the message hook.
//
// ResultListCore holds the behaviour; it reaches the pane through a few virtuals (the hint, the sort
// field and the rectangle target of this pane, the end of a fill, the pane's own controls).
// CResultListPaneImpl<Pane> puts it between CPaneDialogImpl<Pane> and the pane class and dispatches the
// list's messages to it.
//
// Rows: row i shows result i of the set; its item data (LPARAM) is the result item with one reference,
// taken only for a row that was inserted and released when the list is cleared. Sorting re-orders the
// set, not the list.
//
// Decisions where the behaviour was left open or unsound:
//  - A non-zero hint without a field list in pHintToFieldMap shows every field 0..72 that the component
//    says the hint has, in field order.
//  - The highlights taken into pSelections are the selected rows' own items, so a row left out of a fill
//    does not shift them onto results the user did not select.
//  - parSort is one byte per column; a header click sorts with the column's byte (0 ascending, 1
//    descending) and then turns any non-zero byte into 0 and 0 into 1.
//  - A search, a message box or a relay to the component may pump messages and destroy the pane window:
//    after each such call a handler stops when the window is gone.
#pragma once

#include <lumera/panes/icon_image_list.h>
#include <toolkit/pane_dialog_impl.h>
#include <typelibs/lumera/control_state.h>

#include <plat/win/commctrl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {
class CUniMenu;
}

namespace lumera {

class CLumeraControl;

inline constexpr UINT_PTR kDeferredUpdateTimer = 17200;
inline constexpr UINT kDeferredUpdateMs = 150;

// String ids of the list.
inline constexpr uint32_t kStrListTipPlaces = 275;  // place-name results
inline constexpr uint32_t kStrListTip = 242;
inline constexpr uint32_t kStrTooManyResults = 268;  // shown count, total
inline constexpr uint32_t kStrGoToCaption = 301;
inline constexpr uint32_t kStrAddTagsCaption = 302;
inline constexpr uint32_t kStrGoToTipSeveral = 289;
inline constexpr uint32_t kStrGoToTip = 248;
inline constexpr uint32_t kStrSelTagTipEdit = 246;
inline constexpr uint32_t kStrSelTagTip = 245;
inline constexpr uint32_t kStrClrTagTipSelected = 243;
inline constexpr uint32_t kStrClrTagTip = 244;

// A count "%ld" grouped by thousands ("1,234").
CString GroupedNumber(int32_t n);
// A child's rectangle in its parent's client coordinates.
RECT ChildRectIn(HWND parent, HWND child);

// The pane's control ids and tabs.
struct ResultListIds {
  int32_t list = 0;
  int32_t header = 0;
  int32_t go_to = 0;
  std::array<int32_t, 4> paging{};  // previous page, back one, forward one, next page
  int32_t maptag_tab = 0;           // the tab UpdateMapTagButtons is called with
  int32_t fill_tab = 0;             // m_TabOfLastResults after a fill
};

class ResultListCore {
 public:
  ResultListCore(CLumeraControl* control, const ResultListIds& ids);
  virtual ~ResultListCore();
  ResultListCore(const ResultListCore&) = delete;
  ResultListCore& operator=(const ResultListCore&) = delete;

  // Every row selected, row 0 also focused.
  void SelectAllRows();
  const IconImageList& icons() const { return icons_; }

 protected:
  // ---- What the pane gives ----
  virtual HWND PaneWindow() const = 0;
  // The search hint of the current results (1..26, else 0).
  virtual int32_t CurrentHint() const = 0;
  // The sort field of this pane's results (null without a state).
  virtual int32_t* SortField() const = 0;
  // Where the merged rectangle of a fill goes (null: nowhere).
  virtual LumeraRect* MbrTarget() const = 0;
  // Whether the pane shows results (paging buttons, the re-query after a new page size).
  virtual bool ShowsResults() const = 0;
  // The re-query after a new page size: the tab searched and the tab that refreshes when it answers it.
  virtual int32_t RequeryTab() const = 0;
  virtual int32_t RequeryShownTab() const = 0;
  // Called right after a fill cleared the highlights.
  virtual void OnFillHighlightsCleared() {}
  // The end of a fill (the list shown, the count line, the controls).
  virtual void FinishFill() = 0;
  virtual void UpdateControls() = 0;
  virtual void UpdateGoToButton() = 0;
  virtual void RefreshPane(bool refill) = 0;
  virtual void LayoutPane() = 0;
  // After the page size was read (the QuickSearch pane shows its list or its example text here).
  virtual void ShowListOrText() {}

  // ---- The list ----
  ControlState* state() const;
  HWND List() const;
  HWND Header() const;
  bool Alive() const;  // the pane window still exists
  int RowCount() const;
  int SelectedCount() const;
  std::vector<int> SelectedRows() const;
  IUnknown* RowItem(int row) const;  // not counted; null without item data
  static IUnknown* RowItemOf(HWND list, int row);  // RowItem of a list already found
  // The item data of every selected row, in row order (rows without item data left out; not counted).
  std::vector<IUnknown*> SelectedItems() const;
  bool PlaceNameResults() const;

  void InitList();
  void SetupColumns();
  void InsertResultColumn(int32_t field, const char* name, int width);
  void FillResultList();
  void ClearResultList();
  void MarkSortColumn();
  void SortByColumn(int column);
  void OnColumnWidthChanged(int column);
  void OnItemChanged(const NMLISTVIEW& change);
  // What a selection change starts: Go To updated, the deferred update due in 150 ms.
  void OnSelectionChanged();
  void OnDeferredUpdate();
  void RefreshSelectionHilites();
  void RebuildSelections();
  void MarkResult(int row);
  void UpdatePagingButtons();
  void BrowseResults(int32_t step);
  void UpdateListVisibility();
  // Layout of the paging buttons (right-aligned at `right`) and of the list (its right edge `margin`
  // pixels, or the paging buttons' width plus `margin` for place-name results, from the client's right
  // edge), `h` high; then, in express mode, `button` takes the standard height and 431 moves to the top
  // of 436.
  void LayoutListAndPaging(int h, int right, int margin, int32_t button);
  // The list keys of the hook: Ctrl+C and the arrows. Answers 0 when handled, 1 otherwise.
  LRESULT OnListKey(const MSG& msg);
  // Copies the rows to the clipboard (row < 0: the selected rows); false when nothing was copied.
  bool CopyRows(int row);
  std::string BuildClipboardText(int row);
  // The tooltips of 436, 438, the list and Go To; false for another id.
  bool ListToolTipText(int32_t id, char* buffer, size_t capacity);
  // Go To's enabling and caption ("Go To" below two selected rows, else "Add Tags").
  void UpdateGoToState(bool enabled);
  // Go To and MapTags. GoToResultAt: result `index` of the set (refused when not below
  // m_CurResultCount). GoToOrTagSelection: a row (row < 0: every selected row; with several, each is
  // tagged and the map moves for none). GoToOrTagResult: one item; with `act` false it only asks what
  // can be done (the outputs).
  void GoToResultAt(int index, bool go_to, bool act, int* can_go_to, int* can_tag);
  void GoToOrTagSelection(int row, bool go_to, bool act, bool part, int* can_go_to, int* can_tag);
  void GoToOrTagResult(IUnknown* item, int row, bool go_to, bool act, int* can_go_to, int* can_tag);
  // The context menu of a row (more than one selected: of the selection), then the deferred update.
  void ShowContextMenu(int row);
  void SpeakResults(int row);
  void ShowResultInfo();
  // Entry 7, 8 or 9: the first selected result with a point becomes start, stop or finish.
  void AddResultToRoute(int entry);
  // A yes/no question to the component (a VT_BOOL or a non-zero VT_I4 answer).
  bool AskComponent(LONG code);
  virtual const toolkit::Appearance& PaneAppearance() const = 0;
  void MeasureMenuItem(MEASUREITEMSTRUCT* item);
  void DrawMenuItem(DRAWITEMSTRUCT* item);
  // Check 431: AutoMapTagsState from it, LCMD_AUTO_MAPTAGS_CHANGED, UpdateControls.
  void OnMapTagsCheck();
  // SelTag 436: the MapTag edit mode toggled (nothing while the control's MapTag flag is up), then
  // UpdateControls.
  void ToggleMapTagEditMode();

  // ---- Helpers of the relay ----
  void Send(LONG code);
  void SendItem(LONG code, IUnknown* item);
  CString FieldText(int32_t column, IUnknown* item);
  CString FieldName(int32_t field);
  int32_t FieldWidth(int32_t field);
  uint32_t ItemIcon(IUnknown* item);

  CLumeraControl* control_;
  ResultListIds ids_;
  IconImageList icons_;
  bool requerying_ = false;
  bool laying_out_ = false;
  // While SelectAllRows changes every row at once: the rows' changes are answered once, after the last.
  bool selecting_all_ = false;
  bool selection_changed_ = false;
  // The item data the fill gave each row of the list `row_items_list_`, in row order. Trusted only while
  // that list still has exactly these rows' count (else each row is asked); emptied with the list.
  HWND row_items_list_{};
  std::vector<IUnknown*> row_items_;
  bool RowItemsKnown(HWND list, int rows) const {
    return list && list == row_items_list_ && rows >= 0 && row_items_.size() == static_cast<size_t>(rows);
  }
  // Go To's two captions (the string table does not change while the process runs).
  std::string go_to_caption_, add_tags_caption_;
  toolkit::CUniMenu* current_menu_ = nullptr;  // while the context menu is open
};

// The per-class layer: CPaneDialogImpl<Pane> with the result list's messages.
template <typename Pane>
class CResultListPaneImpl : public toolkit::CPaneDialogImpl<Pane>, public ResultListCore {
  using Base = toolkit::CPaneDialogImpl<Pane>;

 public:
  CResultListPaneImpl(toolkit::CCompositeControlBase* owner, CLumeraControl* control, const ResultListIds& ids)
      : Base(owner), ResultListCore(control, ids) {}

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override {
    if (map_id == 0 && HandleListMessage(msg, w, l, result)) return TRUE;
    return Base::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
  }

  // The find panes' hook policy: WM_KEYDOWN and WM_CHAR as WMX_HOOK_KEYDOWN / WMX_HOOK_CHAR.
  bool OnHookMessage(MSG& msg) override { return this->ForwardKeysAsHookMessages(msg); }

 protected:
  HWND PaneWindow() const override { return this->m_hWnd; }
  const toolkit::Appearance& PaneAppearance() const override { return this->appearance(); }

  bool HandleListMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
    switch (msg) {
      case WM_TIMER:
        if (w != kDeferredUpdateTimer) return false;
        OnDeferredUpdate();
        result = 0;
        return true;
      case WM_SIZE:
        LayoutPane();
        result = 0;
        return true;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(l);
        if (!header) return false;
        const auto from = static_cast<int32_t>(header->idFrom);
        if (from == ids_.header && header->code == HDN_ITEMCLICKA) {
          SortByColumn(reinterpret_cast<const NMHEADERA*>(l)->iItem);
        } else if (from == ids_.header && header->code == HDN_ITEMCHANGEDA) {
          // A change of the width only (the "*" mark of a sort changes the texts).
          const auto* change = reinterpret_cast<const NMHEADERA*>(l);
          if (!change->pitem || (change->pitem->mask & HDI_WIDTH)) OnColumnWidthChanged(change->iItem);
        } else if (from == ids_.list && header->code == LVN_ITEMCHANGED) {
          OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(l));
        } else if (from == ids_.list && header->code == NM_RCLICK) {
          ShowContextMenu(reinterpret_cast<const NMITEMACTIVATE*>(l)->iItem);
        } else if (from == ids_.list && header->code == NM_DBLCLK) {
          const int row = reinterpret_cast<const NMITEMACTIVATE*>(l)->iItem;
          if (row >= 0) GoToOrTagSelection(row, true, true, false, nullptr, nullptr);
        } else {
          return false;
        }
        result = 0;
        return true;
      }
      case WM_COMMAND: {
        const auto id = static_cast<int32_t>(LOWORD(w));
        if (HIWORD(w) != BN_CLICKED) return false;
        if (id == ids_.go_to) {
          GoToOrTagSelection(-1, true, true, false, nullptr, nullptr);
          result = 0;
          return true;
        }
        if (id == ids_.paging[0] || id == ids_.paging[1] || id == ids_.paging[2] || id == ids_.paging[3]) {
          const ControlState* s = state();
          const int32_t page = s ? s->NumResultsPerPage : 0;
          const int32_t steps[4] = {-page, -1, 1, page};
          for (int i = 0; i < 4; ++i)
            if (id == ids_.paging[static_cast<size_t>(i)]) BrowseResults(steps[i]);
          result = 0;
          return true;
        }
        return false;
      }
      case WM_MEASUREITEM:
      case WM_DRAWITEM:
        if (w != 0 || !current_menu_) return false;
        if (msg == WM_MEASUREITEM)
          MeasureMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(l));
        else
          DrawMenuItem(reinterpret_cast<DRAWITEMSTRUCT*>(l));
        result = TRUE;
        return true;
      case toolkit::WMX_HOOK_KEYDOWN:
        result = l ? OnListKey(*reinterpret_cast<const MSG*>(l)) : 1;
        return true;
      default:
        return false;
    }
  }
};

}  // namespace lumera
