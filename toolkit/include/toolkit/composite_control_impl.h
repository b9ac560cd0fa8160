// CCompositeControlImpl<Control>: the table-driven overrides of the composite-control base. The control
// class supplies three static tables and nothing else for these behaviours:
//
//   static constexpr std::array<toolkit::ControlOwnerDrawEntry, N> kOwnerDrawRows;  // kind 0 ends it
//   static constexpr std::array<toolkit::ControlTabStopEntry, M> kTabStopRows;
//   static constexpr std::array<toolkit::ControlToolTipEntry, K> kToolTipRows;
//
// Owner-drawn buttons through the control dispatcher (painters.h), the Tab order from the table
// (tab_order.h), one tooltip per row (tooltip_table.h), and InitChildren subclassing the window of every
// Tab-order row. Each control object keeps its own copy of the owner-draw rows, whose state words it may
// change (latched tab buttons). Layout and the tab buttons' placement stay with each control.
#pragma once

#include <toolkit/composite_control.h>
#include <toolkit/tab_order.h>
#include <toolkit/tooltip_table.h>

#include <span>
#include <vector>

namespace toolkit {

template <typename Control>
class CCompositeControlImpl : public CCompositeControlBase {
 public:
  explicit CCompositeControlImpl(UINT dialog_id)
      : CCompositeControlBase(dialog_id),
        owner_draw_(Control::kOwnerDrawRows.begin(), Control::kOwnerDrawRows.end()) {}

  bool DrawItem(DRAWITEMSTRUCT* dis) override {
    return dis && DispatchControlOwnerDraw(owner_draw_, *dis, desc_, appearance_, hot_, ResourceModule(),
                                           GetControlBkColor());
  }
  HWND GetFirstTabStop() override { return FirstTabStop(m_hWnd, Control::kTabStopRows); }
  HWND GetLastTabStop() override { return LastTabStop(m_hWnd, Control::kTabStopRows); }
  HWND GetNextTabStop(HWND window) override { return NextTabStop(m_hWnd, Control::kTabStopRows, window); }
  HWND GetPrevTabStop(HWND window) override { return PrevTabStop(m_hWnd, Control::kTabStopRows, window); }
  bool IsTabStop(int32_t id) override { return IsTabStopRow(Control::kTabStopRows, id); }

  void InitChildren() override {
    for (const ControlTabStopEntry& row : Control::kTabStopRows) SubclassChild(WindowOfRow(m_hWnd, row.id, row.part));
    SetupToolTips();
  }

  void SetupToolTips() override {
    if (tooltip_ && IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
    tooltip_ = CreateToolTipWindow(m_hWnd);
    for (const ControlToolTipEntry& row : Control::kToolTipRows) AddRow(row);
  }
  void AddToolTip(int32_t id) override {
    for (const ControlToolTipEntry& row : Control::kToolTipRows)
      if (row.id == id) return AddRow(row);
  }
  void RemoveToolTip(int32_t id) override {
    for (const ControlToolTipEntry& row : Control::kToolTipRows)
      if (row.id == id) return DeleteTableTool(tooltip_, m_hWnd, GetDlgItem(m_hWnd, id));
  }
  void OnToolTipNeedText(NMTTDISPINFOA* info) override {
    AnswerToolTipNeedText(Control::kToolTipRows, m_hWnd, info,
                          [this](int32_t id, char* buffer, size_t capacity) { GetToolTipText(id, buffer, capacity); });
  }

  // The control's own owner-draw rows (state words may change); null for an id without a row.
  ControlOwnerDrawEntry* OwnerDrawRow(int32_t id) { return FindOwnerDrawRow(std::span(owner_draw_), id); }

  std::span<ControlOwnerDrawEntry> owner_draw_rows() { return owner_draw_; }

 private:
  void AddRow(const ControlToolTipEntry& row) {
    AddTableTool(tooltip_, m_hWnd, GetDlgItem(m_hWnd, row.id), row.kind, row.text_id, row.text, ResourceModule());
  }

  std::vector<ControlOwnerDrawEntry> owner_draw_;
};

}  // namespace toolkit
