// The component's side of the host's lifecycle: cookie, settings key, Connect, Start, Stop, Disconnect,
// the joining and leaving of other components, and the control provider (GetControlInfo, AttachControl,
// ActivateControl, ControlEvent, focus).
#include <gps/component/gps_system.h>
#include <gps/component/module_strings.h>

#include <plat/sys/module.h>

#include <sarnex/sarnex.h>

namespace gps::component {

namespace {

constexpr char kControlProgId[] = "Quorvel.TB2003.GPS_Control.1";
constexpr LONG kCaptionStringId = 212;
constexpr LONG kTimerMs = 100;

}  // namespace

// Must come before Connect, which passes the cookie to its service lookups and to each sink set it
// advises.
HRESULT CGpsSystem::SetCookie(SHORT cookie) {
  m_componentCookie = cookie;
  return S_OK;
}

// Has to run before Connect for the loaded values to count there: ResolveFolders uses the device
// file name and looks up folder ids under this key.
HRESULT CGpsSystem::SetRegistryKey(BSTR key) {
  return plat::com_guard([&] {
    SetSettingsKey(plat::bstr_to_cp1252(key));
    LoadGpsSettings();
    return S_OK;
  });
}

// The other settings-root slots do nothing.
HRESULT CGpsSystem::SetProfilePaths(BSTR, BSTR, LONG) { return S_OK; }
HRESULT CGpsSystem::SetSettingsPath(BSTR) { return S_OK; }
HRESULT CGpsSystem::Placeholder6(LONG, LONG, LONG) { return S_OK; }

// Binds the object to the host: services, sinks, folders, layers, then window events. Services
// come before ResolveFolders because its fallback for the coordinate tables needs m_folders, which
// the loop below fills. Start does the rest, and Disconnect takes the services, sinks and window
// events down again.
HRESULT CGpsSystem::Connect(IUnknown* framework) {
  return plat::com_guard([&] {
    m_framework = framework;
    // The cast picks one base as the object's identity. ComponentAdded uses the same one, so the
    // host sees the same pointer whichever path advised the sink.
    IUnknown* own = static_cast<IQuorvelFramework_ComponentSink*>(this);
    const struct {
      REFIID iid;
      IUnknown** holder;
    } services[] = {
        {IID_IQuorvelFramework_HostService17, &m_hostService17}, {IID_IQuorvelFramework_HostService16, &m_hostService16},
        {IID_IQuorvelFramework_HostService18, &m_hostService18}, {IID_IQuorvelFramework_MessageBox, &m_messageBox},
        {IID_IQuorvelFramework_Folders, &m_folders},             {IID_IQuorvelFramework_HostService1, &m_hostService1},
        {IID_IQuorvelFramework_HostService7, &m_hostService7},
    };
    for (const auto& s : services) toolkit::FindFrameworkService(s.iid, m_componentCookie, framework, s.holder);
    for (toolkit::CHostSinkSet* set : {&m_settingChangeSinks, &m_optionChangeSinks, &m_mapViewSinks, &m_gpsHostSinks,
                                       &m_commandMenuSinks}) {
      set->AdviseAll(m_componentCookie, own, framework);
    }
    ResolveFolders();
    toolkit::BindGlobalHostServices(framework);
    // The trail layer and the averaging layer (which reports to this object) on the map.
    if (!m_trailLayer.IsAttached()) m_trailLayer.Create();
    // Listening starts before the layer is created, so events raised during creation are not
    // missed. The IsAttached checks keep a second Connect from adding a second layer, and
    // m_pointLayer is set again because ActivateControl clears it.
    m_averagingLayer.SetEvents(static_cast<IGpsPointLayerEvents*>(this));
    if (!m_averagingLayer.IsAttached()) m_averagingLayer.Create();
    m_pointLayer = &m_averagingLayer;
    m_eventSink.Attach(framework, nullptr, static_cast<IGpsMapWindowCallback*>(this));
    return S_OK;
  });
}

HRESULT CGpsSystem::Start() {
  return plat::com_guard([&] {
    // This service belongs to the Start and Stop pair, not to Connect, so Disconnect leaves it out
    // of its release list.
    toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_GpsHostService, m_framework.get(), &m_gpsHostService);
    RegisterCommands();
    if (m_state.AutoStart) {
      LONG started = 0;
      Start(static_cast<LONG>(kGpsId), 1, &started);
      // The receiver's state decides, not the started output. With a valid receiver the pan-map
      // sinks are told that auto-pan is on before the object switches it on for itself.
      if (ReceiverValid()) {
        SetDisplayPosition(kGpsId, 1);
        FireEvent(1);
        AutoPanButtonDown(1);
      }
    }
    // The trail's length and the view it is drawn for.
    m_trailLayer.Ref().SetMaxPoints(m_tracking.maxTrailPoints);
    if (!m_mapObjectView.IsBound()) BindPrimaryView();
    // An id of 0 means no timer, so a repeated Start does not set a second one. Every failure
    // below leaves it at 0, and Disconnect then has nothing to kill.
    if (m_timerId == 0) {
      plat::ComPtr<IUnknown> timerService;
      toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_Timer, m_framework.get(), timerService.put());
      plat::ComPtr<IQuorvelFramework_Timer> timer;
      if (timerService && SUCCEEDED(timerService->QueryInterface(IID_IQuorvelFramework_Timer, timer.put_void()))) {
        SHORT id = 0;
        if (SUCCEEDED(timer->SetTimer(kTimerMs, static_cast<IQuorvelFramework_ComponentSink*>(this), &id))) {
          m_timerId = id;
        }
      }
    }
    return S_OK;
  });
}

// Takes the component's commands away; Start and Idle register them.
HRESULT CGpsSystem::QueryFlag(SHORT*) {
  UnregisterCommands();
  return S_OK;
}

// Releases only what Start looked up. The timer and the receiver go on until Disconnect.
HRESULT CGpsSystem::Stop() {
  toolkit::ReleaseFrameworkService(&m_gpsHostService);
  return S_OK;
}

HRESULT CGpsSystem::Disconnect() {
  return plat::com_guard([&] {
    SaveGpsSettings();
    // Reads the manager's current fix, so it runs before StopEx ends the receiver.
    SavePosition();
    StopEx(kGpsId);
    if (m_timerId != 0) {
      plat::ComPtr<IUnknown> timerService;
      // The timer service is not held between calls but looked up again through the framework,
      // which is why m_framework is released only after this block.
      toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_Timer, m_framework.get(), timerService.put());
      plat::ComPtr<IQuorvelFramework_Timer> timer;
      if (timerService && SUCCEEDED(timerService->QueryInterface(IID_IQuorvelFramework_Timer, timer.put_void()))) {
        timer->KillTimer(m_timerId);
      }
      // Cleared even if the service was not found, so that a later Start can set a new timer.
      m_timerId = 0;
    }
    m_framework.reset();
    if (plat::ComPtr<IQuorvel_GPS_Control> control = ControlInterface()) control->GPS_Control_Disconnect();
    m_control.reset();
    for (IUnknown** held : {&m_hostService17, &m_hostService16, &m_hostService18, &m_messageBox, &m_folders,
                            &m_hostService1, &m_hostService7}) {
      toolkit::ReleaseFrameworkService(held);
    }
    for (toolkit::CHostSinkSet* set : {&m_settingChangeSinks, &m_optionChangeSinks, &m_mapViewSinks, &m_gpsHostSinks,
                                       &m_commandMenuSinks}) {
      set->UnadviseAll();
    }
    // The flag pairs each successful InitCoordSystem with one close; clearing it keeps a second
    // Disconnect from closing again.
    if (m_coordSystemOpen) {
      GeoCoord::CloseCoordSystem();
      m_coordSystemOpen = false;
    }
    m_eventSink.Detach();
    // The host's view goes with the framework: no reference to it outlives the connection.
    m_mapObjectView.Unbind();
    m_secondaryView.Unbind();
    toolkit::ReleaseGlobalHostServices();
    return S_OK;
  });
}

// Connect's AdviseAll deals with the components present at that time; this offers the same five
// sink sets to one that joins later, and ComponentRemoved withdraws them for one that leaves.
HRESULT CGpsSystem::ComponentAdded(SHORT cookie) {
  IUnknown* own = static_cast<IQuorvelFramework_ComponentSink*>(this);
  for (toolkit::CHostSinkSet* set : {&m_settingChangeSinks, &m_optionChangeSinks, &m_mapViewSinks, &m_gpsHostSinks,
                                     &m_commandMenuSinks}) {
    set->AdviseOne(cookie, own, m_framework.get());
  }
  return S_OK;
}

HRESULT CGpsSystem::ComponentRemoved(SHORT cookie) {
  for (toolkit::CHostSinkSet* set : {&m_settingChangeSinks, &m_optionChangeSinks, &m_mapViewSinks, &m_gpsHostSinks,
                                     &m_commandMenuSinks}) {
    set->UnadviseOne(cookie, m_framework.get());
  }
  return S_OK;
}

// RegisterCommands runs on each idle call as well as from Start, so it has to tolerate being
// repeated.
HRESULT CGpsSystem::Idle() {
  RegisterCommands();
  return S_OK;
}

size_t CGpsSystem::SinkSetSize(int which) const {
  // The array order gives which its meaning, from 0 for setting changes to 4 for the command menu;
  // any other index gives 0.
  const toolkit::CHostSinkSet* sets[] = {&m_settingChangeSinks, &m_optionChangeSinks, &m_mapViewSinks,
                                         &m_gpsHostSinks, &m_commandMenuSinks};
  return which >= 0 && which < 5 ? sets[which]->size() : 0;
}

// ---- IQuorvelFramework_ControlProviderSink ----

HRESULT CGpsSystem::GetControlCount(SHORT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT CGpsSystem::GetControlInfo(SHORT index, HINSTANCE* module, LONG* captionStringId, LONG* arg4, LONG* arg5,
                                   LONG* value4, LONG* arg7, BSTR* controlProgId, LONG* value6) {
  if (!module || !captionStringId || !arg4 || !arg5 || !value4 || !arg7 || !controlProgId || !value6) {
    return E_POINTER;
  }
  // GetControlCount reports one control, so only index 0 is described; another index succeeds with
  // the outputs untouched.
  if (index != 0) return S_OK;
  return plat::com_guard([&] {
    // The caption is returned as a string id, so the module's strings must be registered before
    // the host looks it up. The program id is a new BSTR that passes to the caller.
    RegisterModuleStrings();
    *module = plat::this_module();
    *captionStringId = kCaptionStringId;
    *value4 = 4;
    *controlProgId = plat::bstr_from_cp1252(kControlProgId);
    *value6 = 6;
    return S_OK;
  });
}

HRESULT CGpsSystem::GetDefaultControl(SHORT* result) {
  if (!result) return E_POINTER;
  *result = -1;
  return S_OK;
}

// Hands a newly created control everything it needs: the display options first, then the
// connection to this object, then the state record and the logs path. A control without the
// expected interface is refused.
HRESULT CGpsSystem::AttachControl(SHORT index, SHORT windowCookie, IUnknown* control) {
  if (index != 0) return E_FAIL;
  return plat::com_guard([&] {
    m_windowCookie = windowCookie;
    m_control = control;
    plat::ComPtr<IQuorvel_GPS_Control> c = ControlInterface();
    if (!c) return E_FAIL;
    SendControlI4(3, m_unitSystem);
    SendControlI4(4, m_datum);
    SendControlI4(5, m_latLonFormat);
    SendControlI4(7, m_bearingReference);
    VARIANT text{};
    VARIANT empty{};
    text.vt = VT_BSTR;
    // A null BSTR stands for the empty string by COM convention. VariantClear frees the text, so
    // it comes after the message has been delivered.
    text.bstrVal = m_optionText.empty() ? nullptr : plat::bstr_from_cp1252(m_optionText.ToString());
    SendControlMessage(6, text, empty);
    VariantClear(&text);
    c->GPS_Control_Connect(static_cast<IQuorvelFramework_ComponentSink*>(this), m_framework.get(), m_componentCookie,
                           m_windowCookie);
    c->GPS_Control_SetState(&m_state);
    Bstr logs(m_logsFolder);
    c->GPS_Control_SetLogsPath(logs);
    return S_OK;
  });
}

// For this component's window and any flag but -1, ends picking and takes the averaging layer off
// the map. m_pointLayer is then null, so repeated calls do nothing until Connect sets it again.
HRESULT CGpsSystem::ActivateControl(SHORT windowCookie, SHORT flag) {
  if (windowCookie == m_windowCookie && flag != -1 && m_pointLayer) {
    // Pick mode ends before the layer is removed, because the message that stops the host's tool
    // goes through that layer.
    m_pointLayer->PickModeOff();
    if (m_pointLayer == &m_averagingLayer) m_averagingLayer.Remove();
    m_pointLayer = nullptr;
  }
  return S_OK;
}

HRESULT CGpsSystem::ControlEvent(LONG, LONG event) {
  // Copies the control's state into m_state, the record that SaveGpsSettings writes on Disconnect.
  if (event == kControlEventSaveState) {
    if (plat::ComPtr<IQuorvel_GPS_Control> c = ControlInterface()) c->GPS_Control_GetState(&m_state);
  } else if (event == kControlEventClose) {
    if (plat::ComPtr<IQuorvel_GPS_Control> c = ControlInterface()) c->GPS_Control_Disconnect();
    // With the reference gone, FocusFirst and FocusLast ignore later calls.
    m_control.reset();
  }
  return S_OK;
}

HRESULT CGpsSystem::FocusFirst(SHORT windowCookie) {
  // Calls meant for another window, or arriving with no control attached, still succeed but send
  // nothing.
  if (windowCookie == m_windowCookie && m_control) SendControlMessage(1);
  return S_OK;
}

HRESULT CGpsSystem::FocusLast(SHORT windowCookie) {
  if (windowCookie == m_windowCookie && m_control) SendControlMessage(2);
  return S_OK;
}

// The per-tick work (auto-pan, rotation, marks, the played log) is map tracking's (map_tracking.cpp).

}  // namespace gps::component
