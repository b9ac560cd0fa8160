// IQuorvel_GPS_Waypoints: the receiver's waypoint store, and the transfers to and from the receiver on
// a thread of their own while the caller waits in the host's progress window or on the clock.
//
// The waits are the clock's WaitUntil with the object's stop flag (never SleepFor: in virtual time that
// would move the clock past the threads doing the transfer), and none is taken under the engine lock.
#include <gps/component/gps_system.h>

#include <plat/com/bstr.h>
#include <plat/sys/module.h>
#include <plat/sys/thread.h>

#include <cstring>

namespace gps::component {

namespace {

constexpr LONG kProgressWindowId = 100;
constexpr uint32_t kFirstWaitMs = 1000;  // without the progress window
constexpr uint32_t kWaitMs = 200;        // without the progress window, after the first second
constexpr uint32_t kCancelWaitMs = 150;  // after the window closed

uint32_t Id(LONG gpsId) { return static_cast<uint32_t>(gpsId); }

plat::ComPtr<IQuorvelFramework_HostService1> ProgressService(IUnknown* held) {
  plat::ComPtr<IQuorvelFramework_HostService1> window;
  if (held) held->QueryInterface(IID_IQuorvelFramework_HostService1, window.put_void());
  return window;
}

}  // namespace

HRESULT CGpsSystem::SendToDevice(LONG gpsId, LONG type, BSTR name, LONG route, LONG startPt, LONG* retFlag) {
  return Transfer(0, gpsId, type, name, route, startPt, retFlag);
}

HRESULT CGpsSystem::GetFromDevice(LONG gpsId, LONG type, BSTR name, LONG route, LONG startPt, LONG* retFlag) {
  return Transfer(1, gpsId, type, name, route, startPt, retFlag);
}

HRESULT CGpsSystem::Transfer(int32_t direction, LONG gpsId, LONG type, BSTR name, LONG route, LONG startPt,
                             LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  return plat::com_guard([&] {
    std::string text = name ? plat::bstr_to_cp1252(name) : std::string();
    bool idle = false;
    if (!m_transfer.busy.compare_exchange_strong(idle, true)) {
      *retFlag = 0;  // one transfer at a time: the running one keeps its block
      return S_OK;
    }
    m_transfer.gpsId = Id(gpsId);
    m_transfer.direction = direction;
    m_transfer.type = type;
    m_transfer.name = std::move(text);
    m_transfer.route = static_cast<int16_t>(route);
    m_transfer.startPt = static_cast<int16_t>(startPt);
    m_transfer.result.store(0);
    m_transfer.progress.Begin(type);
    // Cleared before the thread starts, so that a thread that starts late is still waited for.
    m_transfer.done.store(0);
    LONG answer = 0;
    try {
      m_transfer.thread = plat::StartNamedThread("gps transfer", [this] { TransferThread(); });
      answer = AwaitTransfer();
    } catch (...) {
      if (m_transfer.thread.joinable()) m_transfer.thread.join();
      m_transfer.done.store(1);
      m_transfer.busy.store(false);
      throw;
    }
    *retFlag = answer;
    m_transfer.busy.store(false);
    return S_OK;
  });
}

void CGpsSystem::TransferThread() {
  if (m_transfer.hook) m_transfer.hook();
  int answer = 0;
  const char* name = m_transfer.name.c_str();
  if (m_transfer.direction == 0) {
    answer = m_manager.SendToDevice(m_transfer.gpsId, m_transfer.type, name, m_transfer.route);
  } else if (m_transfer.direction == 1) {
    answer = m_manager.GetFromDevice(m_transfer.gpsId, m_transfer.type, name, m_transfer.route);
  }
  m_transfer.result.store(answer != 0 ? 1 : 0);
  m_transfer.done.store(1);
}

LONG CGpsSystem::AwaitTransfer() {
  LONG answer = 0;
  bool waited = false;
  if (plat::ComPtr<IQuorvelFramework_HostService1> window = ProgressService(m_hostService1)) {
    LONG closed = 0;
    m_transfer.windowShown.store(true);
    const HRESULT hr = window->RunModal(kProgressWindowId, m_componentCookie, &closed);
    m_transfer.windowShown.store(false);
    if (SUCCEEDED(hr)) {
      waited = true;
      if (closed == 1) {
        answer = 1;
        WaitTransferDone(false, kCancelWaitMs);
      } else {
        // Closed by the user (or ended as failed): ask the receiver to end the transfer until the thread
        // is done; a receiver stopped meanwhile is simply waited for.
        WaitTransferDone(true, kCancelWaitMs);
      }
    }
  }
  if (!waited) {
    plat::WaitFor(kFirstWaitMs, m_transferStop);
    WaitTransferDone(false, kWaitMs);
    answer = m_transfer.result.load();
  }
  m_transfer.thread.join();
  return answer;
}

void CGpsSystem::WaitTransferDone(bool cancel, uint32_t paceMs) {
  while (!m_transfer.done.load()) {
    if (cancel || m_transferStop.raised()) m_manager.CancelTransfer(m_transfer.gpsId);
    plat::WaitFor(paceMs, m_transferStop);
  }
}

HRESULT CGpsSystem::OnProgress(LONG cookie, QvProgressRecord* record) {
  if (!record) return E_POINTER;
  if (cookie != m_componentCookie || !m_transfer.busy.load() || !m_transfer.windowShown.load()) return S_OK;
  return plat::com_guard([&] {
    plat::ComPtr<IQuorvelFramework_HostService1> window = ProgressService(m_hostService1);
    if (!window) return S_OK;
    if (!m_transfer.done.load()) {
      RunTransfer(window.get());
    } else {
      window->End(m_transfer.result.load() ? 1 : 2);
    }
    return S_OK;
  });
}

void CGpsSystem::RunTransfer(IQuorvelFramework_HostService1* window) {
  if (!m_transfer.store) m_transfer.store = std::make_unique<GpsWaypointStore>();
  if (!m_manager.CopyWaypointStore(m_transfer.gpsId, m_transfer.store.get())) return;  // receiver gone
  const int32_t make = m_manager.GetMake(m_transfer.gpsId);
  m_transfer.progress.Update(*m_transfer.store, make, window, plat::this_module());
}

// ---- The waypoint store ----

HRESULT CGpsSystem::GetWaypointCount(LONG gpsId, LONG* count) {
  if (!count) return E_POINTER;
  *count = m_manager.GetWaypointCount(Id(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::AddWaypoint(LONG gpsId, double lat, double lon, BSTR name, BSTR comment, SHORT, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  return plat::com_guard([&] {
    const std::string n = name ? plat::bstr_to_cp1252(name) : std::string();
    const std::string c = comment ? plat::bstr_to_cp1252(comment) : std::string();
    *retFlag = m_manager.AddWaypoint(Id(gpsId), lat, lon, n.c_str(), c.c_str());
    return S_OK;
  });
}

HRESULT CGpsSystem::GetNextWaypoint(LONG gpsId, double* lat, double* lon, double* time, BSTR* name, BSTR* comment,
                                    SHORT* symbol, LONG* retFlag) {
  // The symbol is never written, but a null one is refused like the others.
  if (!lat || !lon || !time || !name || !comment || !symbol || !retFlag) return E_POINTER;
  return plat::com_guard([&] {
    char n[16] = "";
    char c[21] = "";
    *retFlag = m_manager.GetNextWaypoint(Id(gpsId), lat, lon, time, n, c);
    *name = plat::bstr_from_cp1252(n);
    *comment = plat::bstr_from_cp1252(c);
    return S_OK;
  });
}

HRESULT CGpsSystem::ClearWaypoints(LONG gpsId) {
  m_manager.ClearWaypoints(Id(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::RestartWaypoints(LONG gpsId) {
  m_manager.RestartWaypoints(Id(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::IsWaypointSupported(LONG gpsId, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  const int32_t make = Live(gpsId) ? m_manager.GetMake(Id(gpsId)) : m_state.SelectedDevice;
  *retFlag = make == eGARMIN_NMEA_WPT || make == eGARMIN_GARMIN || make == eMAGELLAN_NMEA_WPT || make == eEAGLE ||
                     make == eBRUNTON
                 ? 1
                 : 0;
  return S_OK;
}

HRESULT CGpsSystem::WptDisconnectType(LONG gpsId, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  *retFlag = m_manager.GetMake(Id(gpsId)) == eGARMIN_NMEA_WPT ? 1 : 0;
  return S_OK;
}

}  // namespace gps::component
