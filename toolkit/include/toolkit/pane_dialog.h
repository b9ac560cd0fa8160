// CPaneDialog: the base of every tab pane, a modeless child dialog of its owning control whose object
// outlives its window (the window is made when its tab becomes current and destroyed when another is
// chosen).
//
// Connect(framework) releases the framework held, holds the new one and refreshes the appearance values
// (RefreshAppearance: nothing without a framework, so the values stay as they were). Colours as
// CToolkitDialog; a child in the uncoloured list keeps the system's edit colours. Subclassed children
// answer WM_GETDLGCODE with DLGC_WANTARROWS and DLGC_WANTALLKEYS added. Tab out of the last stop hands the
// focus forward to the host (TabOutToHost); Shift+Tab out of the first gives it to the owning control's
// last tab stop, or without an owner hands it backward to the host (TabOutBackward). With MayTabOut false
// both move cyclically inside the pane.
//
// The message hook: a thread WH_GETMESSAGE hook is installed at WM_INITDIALOG and removed at WM_DESTROY
// (one hooked pane window per pane class and thread: the statics live in CPaneDialogImpl<Pane>). For a
// retrieved (PM_REMOVE) message of a window inside the pane it calls OnHookMessage, the pane class's
// forwarding policy; true returns from the hook without CallNextHookEx. The window layer runs every hook
// itself and a hook never stops the dispatch, so a pane that takes its children's keys through the hook
// answers ChildKeys() kMessageHook and map 1 leaves their WM_KEYDOWN alone (the WM_CHAR of Tab, Enter
// and Escape is swallowed in map 1 on either path). A forwarding handler may pump
// messages (the hook is then re-entered) and may destroy the pane window.
#pragma once

#include <toolkit/dialog_base.h>

#include <plat/com/unknown.h>

namespace toolkit {

// Private messages a find pane's hook sends to its pane: lParam the retrieved MSG; a zero reply means
// handled.
inline constexpr UINT WMX_HOOK_CHAR = 17298;
inline constexpr UINT WMX_HOOK_KEYDOWN = 17299;

class CCompositeControlBase;

class CPaneDialog : public CToolkitDialog {
 public:
  explicit CPaneDialog(CCompositeControlBase* owner = nullptr);
  ~CPaneDialog() override;

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

  // Holds `framework` (counted) in place of the one held, then RefreshAppearance.
  void Connect(IUnknown* framework);
  void RefreshAppearance();
  IUnknown* framework() const { return framework_.get(); }
  CCompositeControlBase* owner() const { return owner_; }
  void set_owner(CCompositeControlBase* owner) { owner_ = owner; }

  // Colours into the pane's list views and rich-edit boxes (nothing here).
  virtual void ApplyColours();
  // The hook's forwarding policy for a message retrieved for a window inside the pane; true: handled,
  // the hook returns without CallNextHookEx. Base: nothing forwarded.
  virtual bool OnHookMessage(MSG& msg);

  // The owner's cookies and framework (-1, -1 and the connected framework without an owner).
  SHORT GetWindowCookie() override;
  SHORT GetComponentCookie() override;
  IUnknown* GetFramework() override;
  void InitChildren() override;
  bool TabOutBackward() override;

  // Forwarding policies for OnHookMessage overrides:
  // the find panes: WM_KEYDOWN as WMX_HOOK_KEYDOWN and WM_CHAR as WMX_HOOK_CHAR (lParam the MSG); a zero
  // reply is handled.
  bool ForwardKeysAsHookMessages(MSG& msg);
  // the GPS panes: WM_KEYDOWN of Enter, Escape and Tab to the key routine.
  bool ForwardNavigationKeys(MSG& msg);

 protected:
  UINT ChildDlgCodeBits() const override;
  bool StaticBrushFollowsColour() const override;
  // The hook of this pane class (CPaneDialogImpl).
  virtual void InstallHook();
  virtual void RemoveHook();

  CCompositeControlBase* owner_;
  plat::ComPtr<IUnknown> framework_;
};

// The body of every pane class's hook procedure: the filter, then pane->OnHookMessage.
LRESULT RunPaneHook(HHOOK hook, CPaneDialog* pane, int code, WPARAM w, LPARAM l);

}  // namespace toolkit
