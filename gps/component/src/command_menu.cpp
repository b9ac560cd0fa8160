// The host's command menu: the component's menu and its eight commands (IQuorvelFramework_CommandMenu),
// what the host runs (IQuorvelFramework_CommandMenuSink) and the commands' enabled states.
#include <gps/component/gps_system.h>
#include <gps/component/module_strings.h>
#include <gps/component/registry_store.h>

namespace gps::component {

namespace {

constexpr int kCommandCount = 8;
// Position 7 is registered before position 6, yet each id is stored under its own position, so the
// rest of the code can go by position alone.
constexpr int kRegistrationOrder[kCommandCount] = {0, 1, 2, 3, 4, 5, 7, 6};
constexpr LONG kEnabled = -1;
constexpr LONG kDisabled = 0;

// The framework's command service, else the first component that answers it.
plat::ComPtr<IQuorvelFramework_CommandMenu> FindCommandMenu(IUnknown* framework) {
  plat::ComPtr<IUnknown> found;
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_CommandMenu, framework, found.put());
  plat::ComPtr<IQuorvelFramework_CommandMenu> menu;
  if (found) found->QueryInterface(IID_IQuorvelFramework_CommandMenu, menu.put_void());
  return menu;
}

}  // namespace

// When no command service is found, this still succeeds and m_commandIds stays as it was. While
// that is null, RunCommand and UpdateCommandStates do nothing.
HRESULT CGpsSystem::AddCommands() {
  return plat::com_guard([&] {
    plat::ComPtr<IQuorvelFramework_CommandMenu> menu = FindCommandMenu(m_framework.get());
    if (!menu) return S_OK;
    // make_unique sets the ids to zero, so a command that was given no id keeps 0, a value
    // RunCommand refuses.
    m_commandIds = std::make_unique<LONG[]>(kCommandCount);
    menu->BeginCommands(m_componentCookie);
    int32_t voiceIndex = 0;
    if (!m_hasSettingsKey || !RegReadDword(Key(), "AppDefaults", "VoiceCommandMenuIndex", &voiceIndex)) voiceIndex = 0;
    const Bstr menuText(ModuleString(kStrMenuText));
    const Bstr menuHelp(ModuleString(kStrMenuHelp));
    LONG menuId = 0;
    menu->AddMenu(m_componentCookie, &menuId, 0, menuText, menuText, menuHelp, m_icon, voiceIndex);
    for (int position : kRegistrationOrder) {
      // The three texts of a command sit at the same offset from three base ids: position 7 uses
      // kStrCommandText + 7, kStrCommandShortcut + 7 and kStrCommandHelp + 7.
      const Bstr text(ModuleString(kStrCommandText + position));
      const Bstr shortcut(ModuleString(kStrCommandShortcut + position));
      const Bstr help(ModuleString(kStrCommandHelp + position));
      menu->AddCommand(m_componentCookie, &m_commandIds[position], 0, text, text, shortcut, menuText, help, position,
                       -1, -1);
    }
    menu->EndCommands(m_componentCookie);
    // The states are sent by id, so this has to follow the loop that fills m_commandIds.
    UpdateCommandStates();
    return S_OK;
  });
}

// The host's id is turned back into a position by searching m_commandIds; an id that is not there
// leaves -1, which matches no case. The result of the guarded block is dropped, so the host gets
// S_OK either way.
HRESULT CGpsSystem::RunCommand(SHORT cookie, LONG id, LONG, LONG) {
  if (cookie != m_componentCookie || !m_commandIds || id == 0) return S_OK;
  plat::com_guard([&] {
    int position = -1;
    for (int i = 0; i < kCommandCount; ++i) {
      if (m_commandIds[i] == id) position = i;
    }
    LONG started = 0;
    SHORT cleared = 0;
    switch (position) {
      case 4:
        FireEvent(1);
        AutoPanButtonDown(1);
        break;
      case 5:
      case 7:
        FireEvent(0);
        AutoPanButtonDown(0);
        break;
      case 0:
        // Start comes first because SetDisplayPosition checks whether the id is valid: without a
        // valid id or a playing log it would turn the auto-pan button off.
        Start(kGpsId, 1, &started);
        SetDisplayPosition(kGpsId, 1);
        break;
      case 1:
        StopEx(kGpsId);
        SetDisplayPosition(kGpsId, 0);
        break;
      case 6:
        Clear(kGpsId, &cleared);
        break;
      default:
        break;
    }
    // Position 0 starts the receiver above and also brings the page up; 2 and 3 do only this part.
    // Position 3 sends the value 2 with code 10, the other two send 1.
    if (position == 0 || position == 2 || position == 3) {
      plat::ComPtr<IQuorvelFramework_WindowManager> windows;
      if (m_framework) m_framework->QueryInterface(IID_IQuorvelFramework_WindowManager, windows.put_void());
      if (windows) windows->BringPageUp(m_windowCookie);
      if (m_control) SendControlI4(10, position == 3 ? 2 : 1);
    }
    return S_OK;
  });
  return S_OK;
}

// Position 0 is enabled exactly when 1, 2 and 3 are not. With a valid receiver and auto-pan on, 1,
// 2, 3, 5 and 7 are enabled and 0 and 4 disabled. Position 6 is not touched here.
void CGpsSystem::UpdateCommandStates() {
  if (!m_commandIds || !m_framework) return;
  plat::ComPtr<IQuorvelFramework_CommandMenu> menu = FindCommandMenu(m_framework.get());
  if (!menu) return;
  auto set = [&](int position, bool enabled) {
    menu->SetCommandState(m_componentCookie, m_commandIds[position], enabled ? kEnabled : kDisabled);
  };
  const bool receiver = ReceiverValid();
  set(0, !receiver);
  for (int position : {1, 2, 3}) set(position, receiver);
  // A playing log supplies positions too, so the auto-pan commands work without a receiver.
  if (receiver || m_logFile.IsPlaying()) {
    set(4, !m_autoPanOn);
    set(5, m_autoPanOn);
    set(7, m_autoPanOn);
  } else {
    for (int position : {4, 5, 7}) set(position, false);
  }
}

}  // namespace gps::component
