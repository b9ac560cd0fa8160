/*
 * Gives a dialog its behaviour as a pane of a composite control, and lets it run without one when
 * the owner is null. The owner supplies cookies and the framework and receives backward tabbing;
 * colours are read from the connected framework and handed to ApplyColours. The colour and hook
 * methods do nothing here, so a derived pane supplies the real work. RunPaneHook carries retrieved
 * messages of the pane's children to OnHookMessage.
 */
#include <toolkit/pane_dialog.h>

#include <toolkit/composite_control.h>

namespace toolkit {

CPaneDialog::CPaneDialog(CCompositeControlBase* owner) : owner_(owner) {}

CPaneDialog::~CPaneDialog() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  ReleaseWindowParts();
}

void CPaneDialog::Connect(IUnknown* framework) {
  framework_.reset();
  framework_ = plat::ComPtr<IUnknown>(framework);
  RefreshAppearance();
}

void CPaneDialog::RefreshAppearance() {
  if (!framework_) return;
  // ApplyColours runs only after a successful read, so a failed one repaints nothing.
  if (!ReadAppearance(framework_.get(), &appearance_)) return;
  ApplyColours();
}

void CPaneDialog::ApplyColours() {}
bool CPaneDialog::OnHookMessage(MSG&) { return false; }
void CPaneDialog::InstallHook() {}
void CPaneDialog::RemoveHook() {}
UINT CPaneDialog::ChildDlgCodeBits() const { return DLGC_WANTARROWS | DLGC_WANTALLKEYS; }
bool CPaneDialog::StaticBrushFollowsColour() const { return true; }

SHORT CPaneDialog::GetWindowCookie() { return owner_ ? owner_->GetWindowCookie() : -1; }
SHORT CPaneDialog::GetComponentCookie() { return owner_ ? owner_->GetComponentCookie() : -1; }
IUnknown* CPaneDialog::GetFramework() { return owner_ ? owner_->GetFramework() : framework_.get(); }

void CPaneDialog::InitChildren() {
  CToolkitDialog::InitChildren();
  ApplyColours();
}

bool CPaneDialog::TabOutBackward() {
  if (!owner_) return CToolkitDialog::TabOutBackward();
  // The key counts as handled even when the owner has no tab stop to offer.
  if (HWND last = owner_->GetLastTabStop()) owner_->MoveToTabStop(last);
  return true;
}

bool CPaneDialog::ForwardKeysAsHookMessages(MSG& msg) {
  UINT forward = 0;
  if (msg.message == WM_KEYDOWN) forward = WMX_HOOK_KEYDOWN;
  if (msg.message == WM_CHAR) forward = WMX_HOOK_CHAR;
  if (!forward || !m_hWnd) return false;
  // The message travels by address, which works because SendMessageA returns only after the
  // handler has finished. A result of 0 means the key was consumed.
  return SendMessageA(m_hWnd, forward, 0, reinterpret_cast<LPARAM>(&msg)) == 0;
}

bool CPaneDialog::ForwardNavigationKeys(MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE && msg.wParam != VK_TAB) return false;
  return HandleChildKeyDown(msg.hwnd, static_cast<UINT>(msg.wParam));
}

BOOL CPaneDialog::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  if (map_id == 0) {
    if (msg == WM_INITDIALOG) {
      // The children must exist in their final state before the hook can deliver messages for
      // them.
      InitChildren();
      InstallHook();
      return FALSE;
    }
    if (msg == WM_DESTROY) RemoveHook();
  }
  return CToolkitDialog::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

LRESULT RunPaneHook(HHOOK hook, CPaneDialog* pane, int code, WPARAM w, LPARAM l) {
  auto* msg = reinterpret_cast<MSG*>(l);
  // A peeked message that stays in the queue is reported again later, so acting only on PM_REMOVE
  // handles it once.
  if (code < 0 || !pane || !pane->m_hWnd || !msg || !msg->hwnd || w != PM_REMOVE) return CallNextHookEx(hook, code, w, l);
  if (!IsChild(pane->m_hWnd, msg->hwnd)) return CallNextHookEx(hook, code, w, l);
  // The pane (and its window) may be gone when this returns: nothing of it is touched afterwards.
  if (pane->OnHookMessage(*msg)) return 0;
  return CallNextHookEx(hook, code, w, l);
}

}  // namespace toolkit
