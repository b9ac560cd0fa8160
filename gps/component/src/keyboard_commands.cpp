// The two keyboard commands: Ctrl+G starts or stops GPS, Ctrl+W switches auto-pan. Registered with the
// host's key-command service when the component starts and again at every Idle unless registered
// already; unregistered by QueryFlag.
#include <gps/component/gps_system.h>
#include <gps/component/module_strings.h>

namespace gps::component {

namespace {

// The character codes of the capitals G and W.
constexpr LONG kKeyG = 0x47;
constexpr LONG kKeyW = 0x57;
constexpr LONG kModifierCtrl = 2;

// Looks the service up afresh for each call. The result is empty when the service is not found or
// lacks the interface, which both callers test for.
plat::ComPtr<IQuorvelFramework_KeyCommandHost> FindKeyCommandHost(IUnknown* framework) {
  plat::ComPtr<IUnknown> found;
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_KeyCommandHost, framework, found.put());
  plat::ComPtr<IQuorvelFramework_KeyCommandHost> host;
  if (found) found->QueryInterface(IID_IQuorvelFramework_KeyCommandHost, host.put_void());
  return host;
}

}  // namespace

// Slot i of m_keyCommandIds belongs to keys[i], so the order of this table ties an id to its key.
// A registration that fails leaves its slot at 0, and the next call tries that key again.
void CGpsSystem::RegisterCommands() {
  plat::ComPtr<IQuorvelFramework_KeyCommandHost> host = FindKeyCommandHost(m_framework.get());
  if (!host) return;
  const struct {
    LONG key;
    UINT text;
  } keys[] = {{kKeyG, kStrKeyStartStop}, {kKeyW, kStrKeyAutoPan}};
  for (int i = 0; i < 2; ++i) {
    if (m_keyCommandIds[i] != 0) continue;  // still registered: one registration per key
    const Bstr text(ModuleString(keys[i].text));
    LONG id = 0;
    // The cast picks the one base interface of this object that the host is given for the key.
    if (SUCCEEDED(host->RegisterKey(keys[i].key, kModifierCtrl, text,
                                    static_cast<IQuorvelFramework_GpsRouteSink*>(this), -1, &id))) {
      m_keyCommandIds[i] = id;
    }
  }
}

void CGpsSystem::UnregisterCommands() {
  plat::ComPtr<IQuorvelFramework_KeyCommandHost> host = FindKeyCommandHost(m_framework.get());
  for (LONG& id : m_keyCommandIds) {
    // The slot is zeroed even when the host service is gone, because RegisterCommands skips a slot
    // that is not 0.
    if (id != 0 && host) host->UnregisterKey(id);
    id = 0;
  }
}

HRESULT CGpsSystem::KeyCommand(LONG command, LONG code, LONG, LONG* handled) {
  // Other codes and commands return success with handled untouched, so the host sees them as not
  // taken.
  if (code != 1 || (command != 1 && command != 2)) return S_OK;
  return plat::com_guard([&] {
    if (handled) *handled = 1;
    if (command == 1) {
      LONG tracking = 0;
      IsTracking(kGpsId, &tracking);
      if (tracking) {
        StopEx(kGpsId);
        SetDisplayPosition(kGpsId, 0);
      } else {
        LONG started = 0;
        Start(kGpsId, 1, &started);
        SetDisplayPosition(kGpsId, 1);
        plat::ComPtr<IQuorvelFramework_WindowManager> windows;
        if (m_framework) m_framework->QueryInterface(IID_IQuorvelFramework_WindowManager, windows.put_void());
        if (windows) windows->BringPageUp(m_windowCookie);
        SendControlI4(10, 1);
      }
    } else if (TrackingActive()) {
      // The flag is the state to switch to: 0 when auto-pan is on, 1 when it is off. Without
      // active tracking the key changes nothing, yet it still counts as handled.
      const SHORT flag = m_autoPanOn ? 0 : 1;
      FireEvent(flag);
      AutoPanButtonDown(flag);
    }
    UpdateCommandStates();
    return S_OK;
  });
}

}  // namespace gps::component
