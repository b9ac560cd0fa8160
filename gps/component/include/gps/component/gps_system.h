// CGpsSystem: the GPS component's COM object ("Quorvel.TB2003.GPS"). It owns the receiver engine (one
// worker thread from construction to destruction, one receiver with id 1), the track-log recorder and
// player, the RINEX controller, the receiver device list, the user-interface record ControlState, the
// component's settings, the three outgoing event sources and the links to the host.
//
// Every row of the interface map answers from the start; the host-facing and programming-interface
// methods of later work answer E_NOTIMPL through the shared stubs meanwhile. The point layer and the map
// windows call the object back through two plain C++ bases (IGpsPointLayerEvents, IGpsMapWindowCallback).
//
// Threads: everything runs on the host's user-interface thread; the engine's worker never calls in.
// Events are fired synchronously on the calling thread.
#pragma once

#include <gps/component/device_list.h>
#include <gps/component/map_window_sink.h>
#include <gps/component/point_layer.h>

#include <gps/engine/manager.h>
#include <gps/engine/rinex.h>
#include <gps/engine/track_log.h>

#include <toolkit/host_binding.h>
#include <typelibs/gps/gps_component.h>
#include <typelibs/host/framework.h>

#include <plat/base/handles.h>
#include <plat/com/bstr.h>
#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gps::component {

// The receiver the component drives.
inline constexpr uint32_t kGpsId = 1;
inline constexpr UINT kGpsIconId = 224;
inline constexpr LONG kBearingTrue = 10041;
// An empty "DeviceFileName" setting names this file.
inline constexpr char kDefaultDeviceFile[] = "GPSDevices.qgd";

// What the point layer calls on the object (on the user-interface thread).
class IGpsPointLayerEvents {
 public:
  virtual ~IGpsPointLayerEvents() = default;
  virtual void OnPickStarted() {}
  virtual void OnPickEnded() {}
  virtual void OnSelectionChanged() {}
  virtual void OnUndoStateChanged(bool /*flag*/) {}
  virtual void OnRedoStateChanged(bool /*flag*/) {}
};

class CGpsSystem : public plat::ComObjectRoot,
                   public plat::ConnectionPointContainerImpl,
                   public IQuorvelFramework_ComponentSink,
                   public IQuorvelFramework_ControlProviderSink,
                   public IQuorvelFramework_SettingsRootSink,
                   public IQuorvelFramework_FocusSink,
                   public IQuorvelFramework_TimerSink,
                   public IQuorvelFramework_SettingChangeSink,
                   public IQuorvelFramework_OptionChangeSink,
                   public IQuorvel_GPS_System,
                   public IQuorvel_GPS_System2,
                   public IQuorvel_GPS_Display,
                   public IQuorvel_GPS_Display2,
                   public IQuorvel_GPS_PanMap,
                   public IQuorvel_GPS_Status,
                   public IQuorvel_GPS_RinexLog,
                   public IQuorvel_GPS_Advanced,
                   public IQuorvel_GPS_Logging,
                   public IQuorvel_GPS_Average,
                   public IQuorvel_GPS_Waypoints,
                   public IQuorvel_GPS_AutoPan,
                   public IQuorvel_GPS_Device,
                   public IQuorvel_GPS_Settings,
                   public IQuorvelFramework_MapViewSink,
                   public IQuorvelFramework_GpsHostSink,
                   public IQuorvelFramework_CommandMenuSink,
                   public IQuorvelFramework_GpsRouteSink,
                   public IQuorvelFramework_ContextMenuSink,
                   public IQuorvelFramework_SuspendSink,
                   public IQuorvelFramework_StubSinkA,
                   public IQuorvelFramework_StubSinkB,
                   public IQuorvelFramework_StubSinkC,
                   public IGpsMapWindowCallback,
                   public IGpsPointLayerEvents {
 public:
  QV_COM_MAP_BEGIN(CGpsSystem)
  QV_COM_ENTRY(IID_IConnectionPointContainer, IConnectionPointContainer)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink2, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink3, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ControlProviderSink, IQuorvelFramework_ControlProviderSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingsRootSink, IQuorvelFramework_SettingsRootSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingsRootSink2, IQuorvelFramework_SettingsRootSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_FocusSink, IQuorvelFramework_FocusSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_TimerSink, IQuorvelFramework_TimerSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingChangeSink, IQuorvelFramework_SettingChangeSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_OptionChangeSink, IQuorvelFramework_OptionChangeSink)
  QV_COM_ENTRY(IID_IQuorvel_GPS_System, IQuorvel_GPS_System)
  QV_COM_ENTRY(IID_IQuorvel_GPS_System2, IQuorvel_GPS_System2)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Display, IQuorvel_GPS_Display)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Display2, IQuorvel_GPS_Display2)
  QV_COM_ENTRY(IID_IQuorvel_GPS_PanMap, IQuorvel_GPS_PanMap)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Status, IQuorvel_GPS_Status)
  QV_COM_ENTRY(IID_IQuorvel_GPS_RinexLog, IQuorvel_GPS_RinexLog)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Advanced, IQuorvel_GPS_Advanced)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Logging, IQuorvel_GPS_Logging)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Average, IQuorvel_GPS_Average)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Waypoints, IQuorvel_GPS_Waypoints)
  QV_COM_ENTRY(IID_IQuorvel_GPS_AutoPan, IQuorvel_GPS_AutoPan)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Device, IQuorvel_GPS_Device)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Settings, IQuorvel_GPS_Settings)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSink, IQuorvelFramework_MapViewSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_GpsHostSink, IQuorvelFramework_GpsHostSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_CommandMenuSink, IQuorvelFramework_CommandMenuSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_GpsRouteSink, IQuorvelFramework_GpsRouteSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ContextMenuSink, IQuorvelFramework_ContextMenuSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SuspendSink, IQuorvelFramework_SuspendSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_StubSinkA, IQuorvelFramework_StubSinkA)
  QV_COM_ENTRY(IID_IQuorvelFramework_StubSinkB, IQuorvelFramework_StubSinkB)
  QV_COM_ENTRY(IID_IQuorvelFramework_StubSinkC, IQuorvelFramework_StubSinkC)
  QV_COM_MAP_END()
  static constexpr bool kAggregatable = true;

  CGpsSystem();
  ~CGpsSystem();
  // ReleaseHostLinks: unadvises the five sink sets and releases the host services.
  void FinalRelease();

  // ---- IQuorvelFramework_ComponentSink (host binding, built with the host-binding work) ----
  HRESULT SetCookie(SHORT cookie) override;
  HRESULT Connect(IUnknown* framework) override;
  HRESULT Start() override;
  HRESULT QueryFlag(SHORT* result) override;
  HRESULT Disconnect() override;
  HRESULT Stop() override;
  HRESULT ComponentAdded(SHORT cookie) override;
  HRESULT ComponentRemoved(SHORT cookie) override;
  HRESULT Idle() override;
  HRESULT Notify(LONG id, void* data) override;
  // ---- IQuorvelFramework_ControlProviderSink ----
  HRESULT GetControlCount(SHORT* count) override;
  HRESULT GetControlInfo(SHORT index, HINSTANCE* module, LONG* captionStringId, LONG* arg4, LONG* arg5,
                         LONG* value4, LONG* arg7, BSTR* controlProgId, LONG* value6) override;
  HRESULT GetDefaultControl(SHORT* result) override;
  HRESULT AttachControl(SHORT index, SHORT windowCookie, IUnknown* control) override;
  HRESULT ActivateControl(SHORT windowCookie, SHORT flag) override;
  HRESULT ControlEvent(LONG arg, LONG event) override;
  // ---- IQuorvelFramework_SettingsRootSink (and 2): SetRegistryKey, then three that do nothing ----
  HRESULT SetRegistryKey(BSTR key) override;
  HRESULT SetProfilePaths(BSTR profile, BSTR second, LONG arg) override;
  HRESULT SetSettingsPath(BSTR path) override;
  HRESULT Placeholder6(LONG a, LONG b, LONG c) override;
  // ---- IQuorvelFramework_FocusSink ----
  HRESULT FocusFirst(SHORT windowCookie) override;
  HRESULT FocusLast(SHORT windowCookie) override;
  // ---- IQuorvelFramework_TimerSink ----
  HRESULT OnTimer(SHORT id, LONG* codes, LONG count) override;
  // ---- IQuorvelFramework_SettingChangeSink, IQuorvelFramework_OptionChangeSink ----
  // Advised with the other sinks; what the component does on a change comes with its programming
  // interface.
  HRESULT OnSettingChanged(LONG, LONG, LONG, LONG) override { return S_OK; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Method3() override { return E_NOTIMPL; }
  HRESULT OnOptionChanged(LONG, LONG, LONG) override { return S_OK; }
  // ---- IQuorvelFramework_MapViewSink ----
  // A map move (source −1: the user). Nothing follows from it until the manual map move is built.
  HRESULT ViewChanged(SHORT, LONG, LONG) override { return S_OK; }

  // ---- IQuorvel_GPS_RinexLog ----
  HRESULT StartRinexLog(BSTR fileName, LONG interval, LONG* result) override;
  HRESULT StartRinexLogBase(BSTR fileName, LONG interval, double baseLatitude, double baseLongitude,
                            double baseAltitude, LONG* result) override;
  HRESULT StopRinexLog() override;
  HRESULT PauseRinexLog(SHORT flag) override;
  HRESULT IsRinexLogging(LONG unused, LONG* result) override;
  HRESULT IsRinexPaused(LONG unused, LONG* result) override;

  // ---- Events (fired synchronously to every advised sink; a failing sink does not stop the others) ----
  // The pan-map point's AutoPanButtonDown.
  void FireEvent(SHORT flag);
  void FireAutoPanButtonOn(SHORT flag);
  void FireGpsUpdate(LONG gpsId);
  void FireGpsStart(LONG gpsId, LONG flag);
  void FireLogUpdate(LONG logId);
  void FireLogStart(LONG logId, LONG flag);

  // ---- Map-window events ----
  void OnMapWindowEvent(IUnknown* source, LONG code, BYTE* flags) override;
  // Re-applies the split-map zoom with the split-map relative magnification (built with the split map).
  void SetSplitMapZoom(int32_t relativeMag);
  CGpsEventSink& EventSink() { return m_eventSink; }

  // ---- Point-layer relays ----
  void OnPickStarted() override;
  void OnPickEnded() override;
  void OnSelectionChanged() override;
  void OnUndoStateChanged(bool flag) override;
  void OnRedoStateChanged(bool flag) override;
  bool InSelectionRelay() const { return m_selectionRelay; }

  // ---- Settings ----
  void SetGpsDefaults();
  void LoadGpsSettings();
  void SaveGpsSettings();
  void SavePosition();
  void SelectMake(int32_t make);
  // The saved settings, port and waypoint capacity applied to the device-list entry of SelectedDevice;
  // run by LoadGpsSettings and again right after the device list is loaded.
  void ApplySavedDeviceSettings();
  // The settings key path below HKEY_LOCAL_MACHINE (SetRegistryKey hands it over).
  void SetSettingsKey(const std::string& key);
  bool HasSettingsKey() const { return m_hasSettingsKey; }

  // ---- State read by the later parts and the tests ----
  ControlState& State() { return m_state; }
  CGpsManager& Manager() { return m_manager; }
  CGpsLogFile& LogFile() { return m_logFile; }
  CGpsDeviceList& DeviceList() { return m_deviceList; }
  CRinexLogControl* Rinex() { return m_rinex.get(); }
  const std::string& DeviceFileName() const { return m_deviceFileName; }
  const std::string& LogsFolder() const { return m_logsFolder; }
  HICON Icon() const { return m_icon; }

  struct Tracking {
    int16_t rotateThreshold[2] = {5, 5};
    int16_t autoPanDelayTime = 5;
    int16_t autoPanTolerance = 10;
    double rotateSpeedMin = 1.0;
    double splitMapPercentSize = 0.5;
    int32_t splitMapRelativeMag = 3;
    bool trackRouteFeature = false;
    double offRouteTolerance = 1.0;
    double routeGutterFraction = 0.0;
    int32_t panMenuOrder = 999;
    int32_t maxTrailPoints = 0;  // 0: the trail store's own
  };
  const Tracking& TrackingSettings() const { return m_tracking; }

  // ---- Test seams until the host binding and the averaging layer land ----
  // The attached control (AttachControl's effect): held; null detaches.
  void SetControlForTest(IUnknown* control);
  void SetPointLayerForTest(IGpsPointLayer* layer) { m_pointLayer = layer; }
  int32_t SplitMapZoomCount() const { return m_splitMapZoomCount; }
  // Replaces how the RINEX controller is made (null answer: no controller); set before construction,
  // reset with an empty function.
  using RinexFactory = std::function<std::unique_ptr<CRinexLogControl>(CGpsManager*, uint32_t)>;
  static void SetRinexFactoryForTest(RinexFactory factory);

 private:
  void SendControlMessage(LONG code);
  void SendControl2(LONG code, LONG* data);
  const char* Key() const { return m_settingsKey.c_str(); }

  // Host links.
  plat::ComPtr<IUnknown> m_framework;
  plat::ComPtr<IUnknown> m_control;
  SHORT m_componentCookie = -1;
  SHORT m_windowCookie = -1;
  std::string m_settingsKey;
  bool m_hasSettingsKey = false;
  SHORT m_timerId = 0;
  toolkit::CHostSinkSet m_settingChangeSinks{IID_IQuorvelFramework_SettingChangeSink};
  toolkit::CHostSinkSet m_optionChangeSinks{IID_IQuorvelFramework_OptionChangeSink};
  toolkit::CHostSinkSet m_mapViewSinks{IID_IQuorvelFramework_MapViewSink};
  toolkit::CHostSinkSet m_gpsHostSinks{IID_IQuorvelFramework_GpsHostSink};
  toolkit::CHostSinkSet m_commandMenuSinks{IID_IQuorvelFramework_CommandMenuSink};

  // Outgoing events.
  plat::ConnectionPoint m_panMapEvents{this, IID_IQuorvel_GPS_PanMapEvent};
  plat::ConnectionPoint m_loggingEvents{this, IID_IQuorvel_GPS_LoggingEvent};
  plat::ConnectionPoint m_statusEvents{this, IID_IQuorvel_GPS_StatusEvent};

  ControlState m_state{};

  // Engine, track log, RINEX, receiver list.
  CGpsManager m_manager;
  CGpsLogFile m_logFile;
  std::unique_ptr<CRinexLogControl> m_rinex;
  CGpsDeviceList m_deviceList;
  std::string m_deviceFileName;

  CGpsEventSink m_eventSink;
  IGpsPointLayer* m_pointLayer = nullptr;  // not owned
  bool m_selectionRelay = false;

  // Host display settings relayed to the control.
  int32_t m_unitSystem = 0;
  int32_t m_datum = 0;
  int32_t m_latLonFormat = 0;
  int32_t m_bearingReference = kBearingTrue;
  Bstr m_optionText;

  Tracking m_tracking;
  std::string m_logsFolder;
  HICON m_icon = nullptr;
  double m_elapsedStamp = 0.0;
  int32_t m_splitMapZoomCount = 0;
};

}  // namespace gps::component
