// CToolkitDialog: what the composite-control base and the pane dialog base share: a dialog window with
// the host's appearance values, child-window thunks whose messages arrive in message map 1, tooltips,
// the hot button, the WM_CTLCOLOR* replies, owner-drawn buttons, and the one key routine of the
// subclassed children.
//
// Window life: the object outlives its window. When the window is destroyed its thunks are freed, its
// tooltip window destroyed, the uncoloured-children list emptied and the hot button forgotten, so a
// window made again starts clean; the destructor frees whatever remains.
//
// The hot window: a WM_MOUSEMOVE reaching a subclassed owner-drawn button makes it hot; one reaching the
// window itself, or the hot button's destruction, clears it; the old and the new hot button are
// invalidated.
//
// Colour predicates look at the window named by the WM_CTLCOLOR* message; when that is the edit child
// (id 1001) of a "ComboBox" whose parent is this window, they look at the combo instead (the window
// layer forwards a drop-down combo's WM_CTLCOLOREDIT with its edit child in lParam). In message map 1
// the child is the subclassed window that received the message.
//
// Focus hand-out to the host: forward sends IQuorvelFramework_Focus::MoveFocus(0, 0, component cookie,
// window cookie), backward MoveFocus(-1, 0, ...), Ctrl+Tab (Shift ? -1 : 0, -1, ...).
#pragma once

#include <toolkit/appearance.h>
#include <toolkit/child_thunk.h>
#include <toolkit/painters.h>

#include <plat/win/controls.h>
#include <plat/win/dialog.h>

#include <cstddef>
#include <vector>

namespace toolkit {

// The deliverable's own module handle (this library is linked statically into each deliverable):
// icons, bitmaps, strings and templates are loaded from it.
HMODULE ResourceModule();

// The path by which a class takes its subclassed children's keys: never both.
enum class ChildKeyPath { kChildMessages, kMessageHook };

class CToolkitDialog : public plat::DialogWindow {
 public:
  CToolkitDialog();
  ~CToolkitDialog() override;
  CToolkitDialog(const CToolkitDialog&) = delete;
  CToolkitDialog& operator=(const CToolkitDialog&) = delete;

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  void OnFinalMessage(HWND hwnd) override;

  // ---- Overridable behaviour (base answers in brackets) ----
  virtual bool DrawItem(DRAWITEMSTRUCT* dis);                      // false
  virtual bool KeepDefaultEditColors(HWND child);                  // false
  virtual bool IsSpecialChild(HWND child);                         // false: white edit, black text
  virtual bool UseControlColorForStatic(HWND child);               // false
  virtual bool OnEnter();                                          // true (consumed)
  virtual bool OnEscape();                                         // true
  virtual bool FilterKey(HWND child, UINT vk);                     // false
  virtual bool HandlesTabKey();                                    // true
  virtual bool MayTabOut();                                        // true
  virtual void OnFocusMoved(HWND window);                          // nothing
  virtual void OnFocusLeaving(HWND child, HWND to);                // nothing
  virtual void SetupToolTips();                                    // nothing
  virtual void AddToolTip(int32_t id);                             // nothing
  virtual void RemoveToolTip(int32_t id);                          // nothing
  virtual void OnToolTipNeedText(NMTTDISPINFOA* info);             // nothing
  // Writes at most capacity - 1 bytes and a terminator into `buffer` (capacity is 80 for a tooltip).
  virtual void GetToolTipText(int32_t id, char* buffer, size_t capacity);  // nothing
  virtual HWND GetNextTabStop(HWND window);                        // the dialog's next tab item
  virtual HWND GetPrevTabStop(HWND window);                        // the dialog's previous tab item
  virtual bool IsTabStop(int32_t id);                              // false
  virtual HWND GetFirstTabStop();                                  // first live subclassed child, enabled, visible
  virtual HWND GetLastTabStop();                                   // last one
  virtual bool FocusCurrentPane(bool last);                        // false
  virtual bool TabOutToHost();                                     // forward hand-out; true
  virtual bool TabOutBackward();                                   // backward hand-out; true
  // Subclass every direct child with WS_TABSTOP, then SetupToolTips.
  virtual void InitChildren();
  virtual SHORT GetWindowCookie();                                 // -1
  virtual SHORT GetComponentCookie();                              // -1
  virtual IUnknown* GetFramework();                                // null (not counted)
  virtual ChildKeyPath ChildKeys() const;                          // kChildMessages

  // The key routine of WM_KEYDOWN from a subclassed child (or from the message hook): answers whether
  // the key was consumed.
  bool HandleChildKeyDown(HWND child, UINT vk);
  // Moves the focus to a tab stop: SetFocus, EM_SETSEL(0, -1), OnFocusMoved.
  void MoveToTabStop(HWND window);
  // Sends the host MoveFocus(direction, mode, cookies) through GetFramework; false without the service.
  bool HandFocusToHost(SHORT direction, SHORT mode);

  void SubclassChild(HWND child);
  bool IsUncoloredChild(HWND child) const;
  void AddUncoloredChild(HWND child);

  const Appearance& appearance() const { return appearance_; }
  Appearance& appearance() { return appearance_; }
  HWND tooltip() const { return tooltip_; }
  HWND hot_window() const { return hot_; }
  size_t child_thunk_count() const { return children_.size(); }
  OwnerDrawButtonDesc& owner_draw_desc() { return desc_; }

 protected:
  // The answer of WM_GETDLGCODE added to the child's own.
  virtual UINT ChildDlgCodeBits() const;
  // WM_CTLCOLORSTATIC's brush: value 4 (the control) or, for a control-coloured static, value 3 (panes).
  virtual bool StaticBrushFollowsColour() const;
  // The window the colour predicates are asked about (see above).
  HWND ColourSubject(HWND named) const;
  void SetHot(HWND h);
  // Frees the thunks, the tooltip window, the uncoloured list and the hot button of a window going away.
  void ReleaseWindowParts();
  LRESULT CtlColor(UINT msg, HDC dc, HWND child, BOOL& handled);
  LRESULT ChildMessage(HWND child, UINT msg, WPARAM w, LPARAM l, BOOL& handled);
  // Sets the tooltip window (created by SetupToolTips overrides).
  void set_tooltip(HWND h) { tooltip_ = h; }

  Appearance appearance_;
  OwnerDrawButtonDesc desc_;
  ChildThunkList children_;
  std::vector<HWND> uncoloured_;
  HWND tooltip_{};
  HWND hot_{};
};

}  // namespace toolkit
