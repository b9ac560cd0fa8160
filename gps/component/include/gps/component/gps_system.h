// CGpsSystem: the GPS component's COM object ("Quorvel.TB2003.GPS"). It owns the receiver engine (one
// worker thread from construction to destruction, one receiver with id 1), the track-log recorder and
// player, the RINEX controller, the receiver device list, the user-interface record ControlState, the
// component's settings, the three outgoing event sources and the links to the host.
//
// Every row of the interface map answers from the start; the few slots that do nothing answer their
// fixed result (E_NOTIMPL, S_OK) in place. The point layer and the map windows call the object back
// through two plain C++ bases (IGpsPointLayerEvents, IGpsMapWindowCallback).
//
// Threads: everything runs on the host's user-interface thread; the engine's worker never calls in. A
// waypoint transfer runs the manager's blocking call on a transfer thread of its own while the caller
// waits (transfers.cpp).
// Events are fired synchronously on the calling thread.
#pragma once

#include <gps/component/device_list.h>
#include <gps/component/gps_layers.h>
#include <gps/component/tracking_geometry.h>
#include <gps/component/map_view_binding.h>
#include <gps/component/map_window_sink.h>
#include <gps/component/point_layer.h>
#include <gps/component/transfer_progress.h>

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
#include <plat/sys/clock.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace gps::component {

// The receiver the component drives.
inline constexpr uint32_t kGpsId = 1;
inline constexpr UINT kGpsIconId = 224;
inline constexpr LONG kBearingTrue = 10041;
// An empty "DeviceFileName" setting names this file.
inline constexpr char kDefaultDeviceFile[] = "GPSDevices.qgd";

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
                   public IQuorvel_GPS_Component,
                   public IQuorvel_GPS_Component2,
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
  QV_COM_ENTRY(IID_IQuorvel_GPS_Component, IQuorvel_GPS_Component)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Component2, IQuorvel_GPS_Component2)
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
  // Setting 10030 unit system, 10040 bearing, 10050 datum, 10060 lat/lon format; option 10070 a text
  // (value: a BSTR or 0). Each change the component keeps goes on to the control.
  HRESULT OnSettingChanged(LONG scope, LONG id, LONG reserved, LONG value) override;
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Method3() override { return E_NOTIMPL; }
  HRESULT OnOptionChanged(LONG scope, LONG code, BSTR text) override;
  // ---- IQuorvelFramework_MapViewSink: the manual map move ----
  HRESULT ViewChanged(SHORT source, LONG y, LONG x) override;
  // ---- IQuorvelFramework_ContextMenuSink ----
  HRESULT AddItems(LONG kind, IUnknown* context, LONG reserved, LONG count = 0,
                   IUnknown* const* objects = nullptr) override;
  HRESULT RunItem(LONG kind, IUnknown* object, SHORT cookie, LONG item, LONG x = 0, LONG y = 0) override;
  HRESULT MenuClosed() override { return S_OK; }
  // ---- IQuorvelFramework_SuspendSink ----
  HRESULT Suspend() override;
  HRESULT Resume() override;
  // ---- IQuorvelFramework_GpsRouteSink: the keyboard commands ----
  HRESULT KeyCommand(LONG command, LONG code, LONG reserved, LONG* handled) override;
  // ---- IQuorvelFramework_CommandMenuSink ----
  HRESULT AddCommands() override;
  HRESULT RunCommand(SHORT cookie, LONG id, LONG a, LONG b) override;

  // ---- IQuorvel_GPS_Component ----
  HRESULT GPS_Component_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) override;

  // ---- Map tracking on the host tick (map_tracking.cpp) ----
  // A fix handed from the tick to the drawing: speed and elevation in the manager's current units.
  struct GpsFixRecord {
    uint32_t x = 0;
    uint32_t y = 0;
    double elevation = 0.0;
    double heading = 0.0;
    double speed = 0.0;
    int16_t speedUnits = 0;  // 0 km/h, 1 mph, 2 knots
    int16_t status = 0;
    double time = 0.0;  // DATE
  };
  void DrawFix(const GpsFixRecord& fix, bool skip);
  void DrawPositionMark(const GpsFixRecord& fix);
  // The look-ahead pan and the route-aware pan: 1 when the map was panned.
  int AutoPan(uint32_t x, uint32_t y, double heading, double speed, int mode);
  int TrackRoutePan(uint32_t x, uint32_t y, double heading, double speed, int mode);
  // The view the position is kept in: the Primary view unless the split's Secondary shows more.
  CGpsMapView* ChooseTrackingView();
  int PanToKeepRouteInView(PackedXY position, PackedXY routePoint);
  bool HasPreviousFix() const { return m_track.hasPrevious; }
  const GpsFixRecord& PreviousFix() const { return m_track.previous; }
  double SmoothedHeading() const { return m_track.smoothedHeading; }
  int32_t RotateCounter() const { return m_rotateCounter; }
  int32_t LogIntervalMs() const { return m_track.logIntervalMs; }
  CGpsMapView& SecondaryView() { return m_secondaryView; }

  // ---- IQuorvel_GPS_Component2: the averaging commands ----
  // Code 1 attaches the averaging layer when it is detached. With a non-null Data (the Average pane's
  // "Select Points") it also starts the host's pick tool on the layer (MAPOBJ_PICK_TOOL); the layer hears
  // the start from the host, and OnPickStarted latches the button through Control2 code 1. With a null
  // Data (the tab shown) it only attaches. Code 2 ends pick mode and detaches the layer.
  HRESULT GPS_Component2_Message(LONG message, LONG* data) override;
  HRESULT GPS_Component2_GetUndoTip(SHORT* buffer, LONG bufferSize) override;
  HRESULT GPS_Component2_GetRedoTip(SHORT* buffer, LONG bufferSize) override;
  // Codes 8 and 9 by the layer's counts, and 5 and 6 from the host while the layer is detached.
  void RefreshAverageButtons();
  CGpsLayer& TrailLayer() { return m_trailLayer; }
  CGpsAveragingLayer& AveragingLayer() { return m_averagingLayer; }

  // ---- IQuorvel_GPS_System, IQuorvel_GPS_System2 ----
  HRESULT RunGPSThread() override;
  HRESULT EndGPSThread() override;
  HRESULT SetAutoDetect(SHORT flag) override;
  HRESULT GetAutoDetect(LONG* retFlag) override;
  HRESULT IsValidId(LONG gpsId, LONG* retFlag) override;
  HRESULT Initialize(LONG gpsId, BSTR name, SHORT gpsType, SHORT portType, LONG* retFlag) override;
  HRESULT Start(LONG gpsId, LONG evtime, LONG* retFlag) override;
  HRESULT StartEx(LONG gpsId, LONG evtime, INT type, INT make, INT port, BSTR settings, double lat, double lon,
                  DATE date, LONG* retFlag) override;
  HRESULT Stop(LONG gpsId) override;
  HRESULT StopEx(LONG gpsId) override;
  HRESULT Pause(LONG gpsId) override;
  HRESULT Resume(LONG gpsId) override;
  HRESULT Reset(LONG gpsId) override;
  HRESULT GetLastError(LONG gpsId, INT* error) override;
  HRESULT ChkConnection(LONG gpsId, LONG* retFlag) override;
  HRESULT SetTimeOut(LONG gpsId, SHORT timeout) override;
  HRESULT SetUpdateRate(LONG gpsId, SHORT rate, SHORT type) override;
  HRESULT SetPosSmoothing(LONG gpsId, LONG track, LONG pinning, LONG alt) override;
  HRESULT SetInitStruct(LONG gpsId, INT type, INT make, INT port, BSTR settings, double lat, double lon) override;
  HRESULT Start2(LONG gpsId, LONG evtime, LONG initFlags, LONG* retFlag) override;
  HRESULT StartEx2(LONG gpsId, LONG evtime, INT type, INT make, INT port, BSTR settings, double lat, double lon,
                   DATE date, LONG initFlags, LONG* retFlag) override;
  // ---- IQuorvel_GPS_Display, IQuorvel_GPS_Display2, IQuorvel_GPS_PanMap, IQuorvel_GPS_AutoPan ----
  HRESULT SetDisplayPosition(LONG gpsId, SHORT flag) override;
  HRESULT GetDisplayPosition(LONG gpsId, SHORT* flag) override;
  HRESULT Clear(LONG gpsId, SHORT* retFlag) override;
  HRESULT SetRotate(LONG gpsId, SHORT flag) override;
  HRESULT GetRotate(LONG gpsId, SHORT* flag) override;
  HRESULT SetAutoPanDisable(LONG gpsId, SHORT flag) override;
  HRESULT GetAutoPanDisable(LONG gpsId, SHORT* flag) override;
  HRESULT AutoPanButtonDown(SHORT flag) override;
  HRESULT IsAutoPanOn(VARIANT_BOOL* on) override;
  HRESULT AutoPanTolerance(SHORT* tolerance) override;
  // ---- IQuorvel_GPS_Status, IQuorvel_GPS_Advanced ----
  HRESULT IsTracking(LONG gpsId, LONG* retFlag) override;
  HRESULT GetUnits(SHORT* units) override;
  HRESULT SetUnits(SHORT units) override;
  HRESULT GetBearing(SHORT* bearing) override;
  HRESULT SetBearing(SHORT bearing) override;
  HRESULT Status(LONG gpsId, SHORT* status) override;
  HRESULT Latitude(LONG gpsId, double* value) override;
  HRESULT Longitude(LONG gpsId, double* value) override;
  HRESULT Elevation(LONG gpsId, double* value) override;
  HRESULT Speed(LONG gpsId, double* value) override;
  HRESULT Heading(LONG gpsId, double* value) override;
  HRESULT HeadingEx(LONG gpsId, BSTR type, double* value) override;
  HRESULT MagVar(LONG gpsId, double* value) override;
  HRESULT GPSDate(LONG gpsId, BSTR* date) override;
  HRESULT GPSTime(LONG gpsId, BSTR* time) override;
  HRESULT Hdop(LONG gpsId, double* value) override;
  HRESULT Vdop(LONG gpsId, double* value) override;
  HRESULT Pdop(LONG gpsId, double* value) override;
  HRESULT Ehpe(LONG gpsId, double* value) override;
  HRESULT Evpe(LONG gpsId, double* value) override;
  HRESULT LastGSVmsg(LONG gpsId, LONG* value) override;
  HRESULT SatCount(LONG gpsId, INT* count) override;
  HRESULT ChanCount(LONG gpsId, INT* count) override;
  HRESULT UsedInSol(LONG gpsId, INT sat, INT* prn) override;
  HRESULT SatView(LONG gpsId, INT sat, INT* satNum, INT* elev, INT* azim, INT* snr) override;
  HRESULT Channel(LONG gpsId, INT chan, INT* prn, INT* stat) override;
  // ---- IQuorvel_GPS_Logging ----
  HRESULT RecordLog(LONG logId, BSTR name, LONG append, LONG* retFlag) override;
  HRESULT PlayLog(LONG logId, BSTR name, LONG evtime, LONG* retFlag) override;
  HRESULT StopLog(LONG logId) override;
  HRESULT PauseLog(LONG logId) override;
  HRESULT SetLogSpeed(LONG logId, LONG speed, LONG* oldSpeed) override;
  HRESULT IsPlaying(LONG logId, LONG* retFlag) override;
  HRESULT IsRecording(LONG logId, LONG* retFlag) override;
  HRESULT IsPaused(LONG logId, LONG* retFlag) override;
  HRESULT NumLogReadings(LONG logId, BSTR name, LONG* readings) override;
  HRESULT GetLogFileIndex(LONG logId, LONG* index) override;
  HRESULT SetLogFileIndex(LONG logId, LONG index) override;
  HRESULT CopyFileToLogDir(BSTR fileName, LONG* retFlag) override;
  // ---- IQuorvel_GPS_Average (the averaging commands are IQuorvel_GPS_Component2's) ----
  // A path whose lower-cased text holds ".gpl": its records as points of the averaging layer (*result
  // -1 when the file was read, else 0). The file is opened by the path as given.
  HRESULT LoadData(BSTR path, SHORT* result) override;
  // The records of a ".gpl" file, read with a reader of its own (a playback or recording of the track
  // log goes on untouched), as points of the averaging layer; false when the file does not open.
  bool LoadLogPoints(const std::string& path);
  // These answer without writing anything.
  HRESULT AverageSelectedData(double*, double*, double*, VARIANT_BOOL*) override { return S_OK; }
  HRESULT GetAveragedPointCount(SHORT* count) override { return count ? S_OK : E_POINTER; }
  HRESULT IsAveragedPoint(double, double, SHORT* result) override { return result ? S_OK : E_POINTER; }
  HRESULT UndoData() override { return S_OK; }
  // ---- IQuorvel_GPS_Waypoints (transfers.cpp) ----
  // A transfer runs on a thread of its own while the caller waits: in the host's progress window
  // (modal, each pass updating it through OnProgress) or, without one, for at least a second and then
  // until the thread ends. The thread is always joined before the call returns; one transfer at a time.
  HRESULT SendToDevice(LONG gpsId, LONG type, BSTR name, LONG route, LONG startPt, LONG* retFlag) override;
  HRESULT GetFromDevice(LONG gpsId, LONG type, BSTR name, LONG route, LONG startPt, LONG* retFlag) override;
  HRESULT GetWaypointCount(LONG gpsId, LONG* count) override;
  HRESULT AddWaypoint(LONG gpsId, double lat, double lon, BSTR name, BSTR comment, SHORT symbol,
                      LONG* retFlag) override;
  HRESULT GetNextWaypoint(LONG gpsId, double* lat, double* lon, double* time, BSTR* name, BSTR* comment,
                          SHORT* symbol, LONG* retFlag) override;
  HRESULT ClearWaypoints(LONG gpsId) override;
  HRESULT RestartWaypoints(LONG gpsId) override;
  HRESULT IsWaypointSupported(LONG gpsId, LONG* retFlag) override;
  HRESULT WptDisconnectType(LONG gpsId, LONG* retFlag) override;
  // ---- IQuorvelFramework_GpsHostSink: a pass of the host's progress window ----
  HRESULT OnProgress(LONG cookie, QvProgressRecord* record) override;
  // One update of the progress window from a copy of the receiver's store.
  void RunTransfer(IQuorvelFramework_HostService1* window);
  // The transfer block as the tests see it: a call in progress, and the thread's done and result.
  bool TransferBusy() const { return m_transfer.busy.load(); }
  int32_t TransferDone() const { return m_transfer.done.load(); }
  // Runs on the transfer thread before the manager is called; set before the transfer starts.
  void SetTransferHookForTest(std::function<void()> hook) { m_transfer.hook = std::move(hook); }
  // ---- IQuorvel_GPS_Device ----
  HRESULT GetDeviceList(SAFEARRAY** devices) override;
  HRESULT SaveDevice(GPS_Device device) override;
  HRESULT GetDevice(LONG make, GPS_Device* device) override;
  HRESULT GetSelectedDevice(GPS_Device* device) override;
  HRESULT GetSelectedDeviceMake(LONG* make) override;
  // ---- IQuorvel_GPS_Settings ----
  HRESULT GetType(LONG gpsId, INT* type) override;
  HRESULT GetMake(LONG gpsId, INT* make) override;
  HRESULT GetSubMake(LONG gpsId, INT* subMake) override;
  HRESULT GetComPort(LONG gpsId, INT* port) override;
  HRESULT GetInitString(LONG gpsId, BSTR* text) override;
  HRESULT GetPacket(LONG gpsId, BSTR* text) override;
  HRESULT GetRawPacket(LONG gpsId, BSTR* text) override;

  // Split map and the map-view bindings.
  HRESULT ToggleSplitMap();
  HRESULT StartSplitMap();
  HRESULT StopSplitMap();
  bool OpenSplitMap(double fraction, int32_t viewKind);
  bool CloseSplitMap();
  void OnSecondaryViewChanged(IUnknown* window);
  void BindPrimaryView();
  // The exchange wizard.
  void LaunchTavellex();

  // ---- Commands and host state ----
  // The enabled states of the eight menu commands (nothing before AddCommands or without a framework).
  void UpdateCommandStates();
  void RegisterCommands();
  void UnregisterCommands();
  // The automatic log: folder, a free name, recording.
  void StartAutoLogging();
  static bool EnsureFolder(const std::string& path, IUnknown* messageBox);
  // "NewLogFile<n>.gpl" for the first n in 1..1000 whose file does not exist in the log folder; empty
  // when all exist.
  std::string NewLogFileName() const;
  // The "Save GPS Log File As" dialog for the automatic log; the log is never lost.
  void SaveLogAs();
  // The command ids the host gave (0 before AddCommands).
  LONG CommandId(int position) const { return m_commandIds ? m_commandIds[position] : 0; }
  LONG KeyCommandId(int index) const { return m_keyCommandIds[index]; }
  bool AutoPanOn() const { return m_autoPanOn; }
  bool AutoPanSuspended() const { return m_autoPanSuspended; }
  bool DisplayPosition() const { return m_displayPosition; }
  bool AutoLogStarted() const { return m_autoLogStarted; }
  const std::string& CurrentLogName() const { return m_currentLogName; }
  SHORT ComponentCookie() const { return m_componentCookie; }
  SHORT WindowCookie() const { return m_windowCookie; }
  SHORT TimerId() const { return m_timerId; }
  int32_t StepIntervalMs() const { return m_stepIntervalMs; }
  IUnknown* Framework() const { return m_framework.get(); }
  const CGpsMapView& MapObjectView() const { return m_mapObjectView; }
  size_t SinkSetSize(int which) const;
  // The receiver's start record as the last start built it.
  const GpsInitRecord& LastInitRecord() const { return m_lastInit; }
  // Replaces the UTC clock of Start2's start record (null: plat::Time); tests.
  using TimeSource = int64_t (*)();
  static void SetTimeSourceForTest(TimeSource source);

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

  // ---- State read by the component's other sources and the tests ----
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
  void SendControlMessage(LONG code, const VARIANT& param1, const VARIANT& param2);
  void SendControlI4(LONG code, LONG value);
  plat::ComPtr<IQuorvel_GPS_Control> ControlInterface() const;
  // Part of Start2/StartEx2 after the record is built.
  HRESULT StartReceiver(LONG gpsId, LONG evtime, LONG initFlags, GpsInitRecord& record, LONG* retFlag);
  HRESULT StopReceiver(LONG gpsId, bool keepWorker);
  bool ReceiverValid() { return m_manager.IsValidId(kGpsId) != 0; }
  bool Live(LONG gpsId) { return m_manager.IsValidId(static_cast<uint32_t>(gpsId)) != 0; }
  void LoadCoordSystem(const std::string& folder);
  bool TrackingActive() { return ReceiverValid() || m_logFile.IsPlaying(); }
  void ResumeSuspendedAutoPan();
  void ResolveFolders();
  void ShowStatusText(const char* text);
  // The length readers in the host's units: feet while the host's system is 3.
  double HostLength(double engineValue);
  bool HostFeet() const { return m_unitSystem == 3; }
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

  // Services found at Connect (one reference each, null when not found).
  IUnknown* m_hostService17 = nullptr;
  IUnknown* m_hostService16 = nullptr;
  IUnknown* m_hostService18 = nullptr;
  IUnknown* m_messageBox = nullptr;
  IUnknown* m_folders = nullptr;
  IUnknown* m_hostService1 = nullptr;
  IUnknown* m_hostService7 = nullptr;
  IUnknown* m_gpsHostService = nullptr;  // Start .. Stop
  std::unique_ptr<LONG[]> m_commandIds;  // eight, from AddCommands
  LONG m_keyCommandIds[2] = {0, 0};

  // Tracking state.
  bool m_autoPanOn = false;
  bool m_autoPanSuspended = false;
  uint64_t m_suspendStartMs = 0;
  bool m_displayPosition = false;
  bool m_mapMovedOnce = false;
  bool m_receiverStarted = false;
  bool m_deviceSettled = false;
  bool m_clearTrailOn3D = false;
  bool m_firstPoint = true;
  int32_t m_rotateCounter = 0;
  int32_t m_stepIntervalMs = 0;
  int32_t m_savedAutoPan = 0;
  bool m_contextTrackingMark = false;
  int32_t m_autoDetectChoice = 0;
  // A failed start's code per receiver id, answered by GetLastError while the receiver is absent.
  std::map<LONG, int> m_failedStart;
  GpsInitRecord m_lastInit{};
  bool m_autoLogStarted = false;
  bool m_autoLogEverStarted = false;
  std::string m_currentLogName;
  bool m_coordSystemOpen = false;
  // The map-object references: "Primary", or "Secondary" of a split.
  CGpsMapView m_mapObjectView;
  // The two host layers: the trail with the marks, and the averaging points (created at Connect).
  CGpsLayer m_trailLayer;
  CGpsAveragingLayer m_averagingLayer;
  // The split map's second view as tracking sees it (bound only while the split is open).
  CGpsMapView m_secondaryView;
  struct TrackState {
    double stepAccumMs = 0.0;
    double logAccumMs = 0.0;
    int32_t logIntervalMs = 0;  // 1,000 while recording, 0 while playing
    bool wasRecording = false;
    bool wasPlaying = false;
    bool hasPrevious = false;
    GpsFixRecord previous;
    double smoothedHeading = 0.0;
    bool headingSmoothed = false;  // the look-ahead's mean starts from the first heading it takes
    bool firstRecordPending = false;  // the record a new playback showed, drawn by the next log step
  };
  TrackState m_track;
  // The transfer block (one transfer at a time). done and result are shared with the transfer thread;
  // the other fields are written before the thread starts.
  struct TransferBlock {
    std::atomic<bool> busy{false};      // a SendToDevice/GetFromDevice call is in progress
    std::atomic<int32_t> done{1};       // 0 from just before the thread starts until it ends
    std::atomic<int32_t> result{0};     // 1 when the manager reported success
    std::atomic<bool> windowShown{false};  // the progress service's flag: its modal run is ours
    uint32_t gpsId = 0;
    int32_t direction = 0;  // 0 send, 1 get; another value ends the thread at once
    int32_t type = 0;
    std::string name;
    int16_t route = 0;
    int16_t startPt = 0;  // kept, not passed: the engine's transfer takes no first waypoint
    std::thread thread;
    std::unique_ptr<GpsWaypointStore> store;  // RunTransfer's copy (over 500 KB), allocated once
    CTransferProgress progress;
    std::function<void()> hook;
  };
  TransferBlock m_transfer;
  // Raised when the object goes: the transfer waits end their pacing and cancel the transfer.
  plat::StopFlag m_transferStop;
  HRESULT Transfer(int32_t direction, LONG gpsId, LONG type, BSTR name, LONG route, LONG startPt, LONG* retFlag);
  void TransferThread();
  // The caller's wait; answers retFlag.
  LONG AwaitTransfer();
  // Until the thread ends, every paceMs (cancelling the receiver's transfer on each pass when asked).
  void WaitTransferDone(bool cancel, uint32_t paceMs);
  void PanMapTo(uint32_t x, uint32_t y);
  void LogStep(double elapsed, bool skip);
  void DrawPlayedRecord(bool skip);
  // The map rotation when tracking started (receiver start, playback start), put back when it ends and
  // when auto-rotation is switched off meanwhile.
  double m_savedRotation = 0.0;
  bool m_hasSavedRotation = false;
  void SettleDevice(int16_t status);
  void RememberMapRotation();
  void RestoreMapRotation();
  // The end of tracking on the map: both marks removed, the saved rotation back.
  void EndTrackingMarks();
};

}  // namespace gps::component
