// The Radar's two host timers and their ticks, and the command-state toggle around a run.
//
// The repeat timer runs between RadarStartTimer and RadarStopTimer; a tick stops it. A tick while the host
// is not in front re-arms it and repeats nothing. A tick that finds a run in progress never waits for it:
// the run lies lower on this thread's stack (the tick came through the pane's pump), so it sets
// TimerInterrupt, marks the repeat pending, re-arms the timer for 1000 ms and returns; the interrupted run
// ends at its next progress step, and the next tick (or the pane's re-arm after the run, which takes
// 1000 ms while the repeat is pending) starts the search again.
//
// The deferred-update timer fires the component's event once, 150 ms after an along-the-way route changed.
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>
#include <plat/win/winuser.h>

namespace lumera {

namespace {

constexpr LONG kDeferredUpdateMs = 150;
constexpr LONG kRepeatRetryMs = 1000;
constexpr LONG kDialogOwnerBefore = 2;  // FileDialog slot 3: the owner asked before a file dialog
constexpr LONG kHostTopWindow = 6;      // HostService19 slot 3: the host's top window
constexpr WPARAM kToggleChar = 115;

}  // namespace

void CLumeraComponent::KillRadarTimer() {
  if (m_radarTimerId == 0) return;
  if (auto* timer = svc<IQuorvelFramework_Timer>(kSvcTimer)) timer->KillTimer(m_radarTimerId);
  m_radarTimerId = 0;
}

void CLumeraComponent::ArmRadarTimer(LONG ms) {
  KillRadarTimer();
  auto* timer = svc<IQuorvelFramework_Timer>(kSvcTimer);
  SHORT id = 0;
  if (timer && SUCCEEDED(timer->SetTimer(ms, OwnUnknown(), &id))) m_radarTimerId = id;
}

void CLumeraComponent::RadarStartTimer() {
  KillRadarTimer();
  if (m_state.RadarTimerEnabled == 0) {
    m_radarRepeatPending = false;
    return;
  }
  if (m_radarRepeatPending)
    ArmRadarTimer(kRepeatRetryMs);
  else if (m_state.RadarTimerMS > 0)
    ArmRadarTimer(m_state.RadarTimerMS);
}

void CLumeraComponent::RadarStopTimer() {
  KillRadarTimer();
  m_radarRepeatPending = false;
}

void CLumeraComponent::RadarStopTimers() {
  RadarStopTimer();
  StopDeferredUpdate();
}

void CLumeraComponent::StartDeferredUpdate() {
  StopDeferredUpdate();
  auto* timer = svc<IQuorvelFramework_Timer>(kSvcTimer);
  SHORT id = 0;
  if (timer && SUCCEEDED(timer->SetTimer(kDeferredUpdateMs, OwnUnknown(), &id))) m_deferredTimerId = id;
}

void CLumeraComponent::StopDeferredUpdate() {
  if (m_deferredTimerId == 0) return;
  if (auto* timer = svc<IQuorvelFramework_Timer>(kSvcTimer)) timer->KillTimer(m_deferredTimerId);
  m_deferredTimerId = 0;
}

HRESULT CLumeraComponent::OnTimer(SHORT id, LONG*, LONG) {
  return plat::com_guard([&]() -> HRESULT {
    // 1.
    if (!GetFocus()) return E_FAIL;
    // 2.
    if (id != 0 && id == m_deferredTimerId) {
      StopDeferredUpdate();
      toolkit::FireComponentEvent3(m_controlSitePoint, m_componentCookie, m_pendingAlongRouteId);
      return S_OK;
    }
    // 3.
    if (id != 0 && id == m_radarTimerId) return RadarTick();
    // 4.
    return S_OK;
  });
}

// The host is in front unless its top window W is known and the file-dialog owner V or the active window
// is another window. Both services are looked up for this tick only.
bool CLumeraComponent::HostInFront() {
  HWND v = nullptr, w = nullptr;
  IQuorvelFramework_FileDialog* dialogs = nullptr;
  toolkit::FindFrameworkService(IID_IQuorvelFramework_FileDialog, m_componentCookie, m_framework, &dialogs);
  if (dialogs && FAILED(dialogs->DialogOwner(kDialogOwnerBefore, &v))) v = nullptr;
  toolkit::ReleaseFrameworkService(&dialogs);
  IQuorvelFramework_HostService19* windows = nullptr;
  toolkit::FindFrameworkService(IID_IQuorvelFramework_HostService19, m_componentCookie, m_framework, &windows);
  if (windows && FAILED(windows->GetHostWindow(&w, kHostTopWindow))) w = nullptr;
  toolkit::ReleaseFrameworkService(&windows);
  if (!w) return true;
  if (v && v != w) return false;
  const HWND active = GetActiveWindow();
  return !(active && active != w);
}

HRESULT CLumeraComponent::RadarTick() {
  // A pending repeat is taken now, as any tick would.
  m_radarRepeatPending = false;
  KillRadarTimer();
  if (!HostInFront()) {
    RadarStartTimer();
    return S_OK;
  }
  if (m_state.RadarInProgress != 0) {
    // Never wait here: the run goes on only once this tick has returned.
    m_state.TimerInterrupt = 1;
    m_radarRepeatPending = true;
    ArmRadarTimer(kRepeatRetryMs);
    return S_OK;
  }
  m_state.TimerInterrupt = 0;
  MessageBeep(0);
  ShowComponentWindow();
  SendControlCode(LCTL_RADAR_RUN);
  return S_OK;
}

void CLumeraComponent::SendControlCode(LONG code) {
  if (!m_control) return;
  plat::ComPtr<IQuorvel_Lumera_Control> c;
  if (FAILED(m_control->QueryInterface(IID_IQuorvel_Lumera_Control, c.put_void())) || !c) return;
  VARIANT a, b, result;
  VariantInit(&a);
  VariantInit(&b);
  VariantInit(&result);
  c->Message(code, a, b, &result);
  VariantClear(&result);
}

// ---- The command-state toggle ----

void CLumeraComponent::ToggleBeforeBegin() {
  const HWND focus = GetFocus();
  auto* menu = svc<IQuorvelFramework_CommandMenu>(kSvcCommandMenu);
  if (!focus || !menu) return;
  Bstr text, text2;
  LONG a = 0, b = 0, c = 0, d = 0, e = 0;
  if (FAILED(menu->GetRadarToggleCommand(text.put(), text2.put(), &a, &b, &c, &d, &e))) return;
  if (a == 0 || b == 0) return;
  SendMessageA(focus, WM_CHAR, kToggleChar, 0);
  m_radarToggleSent = true;
}

void CLumeraComponent::ToggleAfterClear() {
  if (!m_radarToggleSent) return;
  const HWND focus = GetFocus();
  if (!focus) return;
  SendMessageA(focus, WM_CHAR, kToggleChar, 0);
  m_radarToggleSent = false;
}

}  // namespace lumera
