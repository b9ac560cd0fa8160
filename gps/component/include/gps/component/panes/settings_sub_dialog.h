// The base of the Settings pane's three sub-dialogs (device and port 215, start location 216, date and
// time 217): a modeless child dialog of the pane whose object outlives its window, bound to the GPS
// control for the record and the component's interfaces.
//
// Keys: Enter and Escape are consumed; Tab on the last control hands the focus out of the GPS control;
// Shift+Tab on the first sends WMX_FOCUS_LAST (wParam the sub-dialog's id) to the pane. Done and Cancel
// send WMX_SUBDIALOG_DONE (lParam 1 after an accepted Done, 0 after Cancel): the pane closes the
// sub-dialog during that call, so after it the handlers touch no window of their own.
#pragma once

#include <toolkit/dialog_base.h>
#include <toolkit/tab_order.h>

#include <typelibs/gps/gps_types.h>

#include <cstdint>
#include <span>

namespace gps::component {

class CGpsControl;

inline constexpr UINT WMX_SUBDIALOG_DONE = 1224;
inline constexpr UINT WMX_FOCUS_LAST = 1225;
// The Done and Cancel buttons of every sub-dialog.
inline constexpr int32_t kSubDialogDone = 229, kSubDialogCancel = 230;

class CSettingsSubDialog : public toolkit::CToolkitDialog {
 public:
  // `tab_rows`: the Tab order; `tip_rows`: the tooltips (string resources); both static storage.
  CSettingsSubDialog(CGpsControl& control, int32_t id, std::span<const toolkit::TabStopEntry> tab_rows,
                     std::span<const toolkit::PaneToolTipEntry> tip_rows = {})
      : control_(control), id_(id), tab_rows_(tab_rows), tip_rows_(tip_rows) {}
  int32_t id() const { return id_; }
  bool open() const { return m_hWnd && IsWindow(m_hWnd); }

  // Creates the window as a child of `pane` at `rect` (pixels); false when it could not be made.
  bool Open(HWND pane, const RECT& rect);
  void Close();

  // Load the record's working values into the controls (only with a window).
  virtual void SetState(ControlState& state) = 0;
  // Write what the controls hold into the record's working values (only with a window; a list with
  // nothing selected keeps the field).
  virtual void GetState(ControlState& state) = 0;
  // Done: validate and accept; false (a message shown) when refused. Sends WMX_SUBDIALOG_DONE on success.
  virtual bool Done() = 0;
  // Copies the held fields back into the working ones, then SetState (the device sub-dialog; others
  // have nothing to restore).
  virtual void RestoreHeld() {}
  // Focus the first control; false without a window.
  bool FocusFirst();

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  bool TabOutBackward() override;
  HWND GetFirstTabStop() override { return toolkit::FirstTabStop(m_hWnd, tab_rows_); }
  HWND GetLastTabStop() override { return toolkit::LastTabStop(m_hWnd, tab_rows_); }
  HWND GetNextTabStop(HWND window) override { return toolkit::NextTabStop(m_hWnd, tab_rows_, window); }
  HWND GetPrevTabStop(HWND window) override { return toolkit::PrevTabStop(m_hWnd, tab_rows_, window); }
  bool IsTabStop(int32_t id) override { return toolkit::IsTabStopRow(tab_rows_, id); }
  // Subclasses the Tab-order controls, reads the host's appearance values and makes the tooltips.
  void InitChildren() override;
  void SetupToolTips() override;
  SHORT GetWindowCookie() override;
  SHORT GetComponentCookie() override;
  IUnknown* GetFramework() override;

 protected:
  // The record (null outside SetState..Disconnect).
  ControlState* state() const;
  void NotifyPane(bool accepted);
  // The message box of the control (caption "Quorvel GPS Error").
  void ShowError(const char* text, LONG icon);
  virtual void OnInit() = 0;
  virtual void OnCancel() = 0;
  virtual bool OnCommand(int32_t id, int32_t code);

  CGpsControl& control_;
  const int32_t id_;
  std::span<const toolkit::TabStopEntry> tab_rows_;
  std::span<const toolkit::PaneToolTipEntry> tip_rows_;
  HWND pane_{};
};

}  // namespace gps::component
