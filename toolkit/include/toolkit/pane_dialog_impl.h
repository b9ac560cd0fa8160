// CPaneDialogImpl<Pane>: the pane class's tooltip, Tab-order and owner-draw tables turned into tooltips,
// a cyclic Tab order, child subclassing and owner-draw dispatch, and the pane class's message hook. The
// pane class supplies:
//
//   static constexpr std::array<toolkit::PaneToolTipEntry, N> kToolTipRows;
//   static constexpr std::array<toolkit::PaneTabStopEntry, M> kTabStopRows;
//   static constexpr std::array<toolkit::PaneOwnerDrawEntry, K> kOwnerDrawRows;  // kind 0 ends it
//
// and may override any virtual of CPaneDialog (colour rules, GetToolTipText, OnHookMessage, ...).
//
// Tooltips: kind 0 the row's plain text and kind 1 a callback, both on the control itself; kind 2 the
// row's string resource on the window of the row's part. AddToolTip(id) puts a kind-2 tool on the control
// itself. InitChildren subclasses the window of every Tab-order row (flag 0 rows too), then
// SetupToolTips, then ApplyColours.
//
// The hook statics (hook handle and hooked pane) are one per pane class and thread, and one per
// deliverable (hidden visibility): a second window of the class replaces the first as the hooked one.
#pragma once

#include <toolkit/pane_dialog.h>
#include <toolkit/tab_order.h>
#include <toolkit/tooltip_table.h>

#include <span>
#include <vector>

namespace toolkit {

template <typename Pane>
class CPaneDialogImpl : public CPaneDialog {
 public:
  explicit CPaneDialogImpl(CCompositeControlBase* owner = nullptr)
      : CPaneDialog(owner), owner_draw_(Pane::kOwnerDrawRows.begin(), Pane::kOwnerDrawRows.end()) {}
  ~CPaneDialogImpl() override { RemoveHook(); }

  bool DrawItem(DRAWITEMSTRUCT* dis) override {
    return dis && DispatchPaneOwnerDraw(owner_draw_, *dis, desc_, appearance_, hot_, ResourceModule());
  }
  HWND GetFirstTabStop() override { return FirstTabStop(m_hWnd, Pane::kTabStopRows); }
  HWND GetLastTabStop() override { return LastTabStop(m_hWnd, Pane::kTabStopRows); }
  HWND GetNextTabStop(HWND window) override { return NextTabStop(m_hWnd, Pane::kTabStopRows, window); }
  HWND GetPrevTabStop(HWND window) override { return PrevTabStop(m_hWnd, Pane::kTabStopRows, window); }
  bool IsTabStop(int32_t id) override { return IsTabStopRow(Pane::kTabStopRows, id); }

  void InitChildren() override {
    for (const PaneTabStopEntry& row : Pane::kTabStopRows) SubclassChild(WindowOfRow(m_hWnd, row.id, row.part));
    SetupToolTips();
    ApplyColours();
  }

  void SetupToolTips() override {
    if (tooltip_ && IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
    tooltip_ = CreateToolTipWindow(m_hWnd);
    for (const PaneToolTipEntry& row : Pane::kToolTipRows) {
      const HWND window = row.kind == kToolTipStringResource ? WindowOfRow(m_hWnd, row.id, row.part)
                                                             : GetDlgItem(m_hWnd, row.id);
      AddTableTool(tooltip_, m_hWnd, window, row.kind, row.text_id, row.text, ResourceModule());
    }
  }
  void AddToolTip(int32_t id) override {
    for (const PaneToolTipEntry& row : Pane::kToolTipRows)
      if (row.id == id)
        return AddTableTool(tooltip_, m_hWnd, GetDlgItem(m_hWnd, id), row.kind, row.text_id, row.text,
                            ResourceModule());
  }
  void RemoveToolTip(int32_t id) override {
    for (const PaneToolTipEntry& row : Pane::kToolTipRows)
      if (row.id == id) return DeleteTableTool(tooltip_, m_hWnd, GetDlgItem(m_hWnd, id));
  }
  void OnToolTipNeedText(NMTTDISPINFOA* info) override {
    AnswerToolTipNeedText(Pane::kToolTipRows, m_hWnd, info,
                          [this](int32_t id, char* buffer, size_t capacity) { GetToolTipText(id, buffer, capacity); });
  }

  // The pane's own owner-draw rows (state words may change); null for an id without a row.
  PaneOwnerDrawEntry* OwnerDrawRow(int32_t id) { return FindOwnerDrawRow(std::span(owner_draw_), id); }

  static HHOOK hook_handle() { return s_hook; }
  static CPaneDialog* hooked_pane() { return s_pane; }

 protected:
  void InstallHook() override {
    if (s_hook) UnhookWindowsHookEx(s_hook);
    s_pane = this;
    s_hook = SetWindowsHookExA(WH_GETMESSAGE, &HookProc, HINSTANCE{}, GetCurrentThreadId());
  }
  void RemoveHook() override {
    if (s_pane != this) return;
    if (s_hook) UnhookWindowsHookEx(s_hook);
    s_hook = HHOOK{};
    s_pane = nullptr;
  }

 private:
  static LRESULT HookProc(int code, WPARAM w, LPARAM l) { return RunPaneHook(s_hook, s_pane, code, w, l); }

  // The hook and its pane: panes live on the one UI thread. Plain statics, not thread_local: a
  // deliverable holding panes is unloaded at run time, and its thread-local block would outlive it in
  // the threads that touched it.
  static inline HHOOK s_hook{};
  static inline CPaneDialog* s_pane = nullptr;
  std::vector<PaneOwnerDrawEntry> owner_draw_;
};

}  // namespace toolkit
