// The worker thread, the engine clock and the poll of every receiver.
#include <gps/engine/dispatch.h>
#include <gps/engine/manager.h>

#include <plat/sys/clock.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace gps {

namespace {

// One worker per process: the started and stop flags and the thread are process-wide.
std::atomic<bool> g_started{false};
plat::StopFlag g_stop;
std::mutex g_thread_mutex;
std::thread g_thread;

constexpr uint32_t kPollIntervalMs = 20;
constexpr uint32_t kResendAfterMs = 3001;

}  // namespace

bool CGpsManager::WorkerStarted() { return g_started.load(); }

void CGpsManager::StartWorker() {
  std::lock_guard<std::mutex> lock(g_thread_mutex);
  if (g_started.load()) return;
  if (g_thread.joinable()) g_thread.join();  // a worker that ended by itself
  g_stop.reset();
  g_started.store(true);
  g_thread = plat::StartNamedThread("gps-worker", [this] {
    while (!g_stop.raised()) {
      PollDevices();
      plat::WaitFor(kPollIntervalMs, g_stop);
    }
    g_started.store(false);
  });
}

void CGpsManager::StopWorker() {
  std::lock_guard<std::mutex> lock(g_thread_mutex);
  if (!g_thread.joinable()) return;
  g_stop.raise();
  g_thread.join();
  g_started.store(false);
}

void CGpsManager::ClockStamp(CGpsDevice& d) { d.m_nClockStamp = plat::TickNowMs(); }

uint32_t CGpsManager::ClockElapsed(CGpsDevice& d) {
  uint64_t now = plat::TickNowMs();
  uint64_t e = now >= d.m_nClockStamp ? now - d.m_nClockStamp : 0;
  d.m_nClockStamp = now;
  return static_cast<uint32_t>(std::min<uint64_t>(e, UINT32_MAX));
}

namespace {

void AddIdle(CGpsDevice& d, uint32_t ms) {
  uint64_t v = uint64_t{d.m_nIdleTime} + ms;
  d.m_nIdleTime = static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
}

void AdvanceCom(GpsPort& p) { p.address = p.address >= 16 ? 1 : p.address + 1; }

}  // namespace

int CGpsManager::AutoDetectStep(CGpsDevice& d) {
  if (d.m_port.kind != kPortSerial) return kSettingsRefused;
  d.m_nState = 0;
  ClosePort(d.m_port);
  int16_t next;
  uint32_t timeout;
  switch (d.m_nProtocol) {
    case eNAV_NMEA183: next = eNAV_GRMN_BIN; timeout = 6000; break;
    case eNAV_GRMN_BIN: next = eNAV_ZODIAC_BIN; timeout = 10000; break;
    case eNAV_ZODIAC_BIN: next = eNAV_NAVCORE_BIN; timeout = 10000; break;
    case eNAV_NAVCORE_BIN: next = eNAV_TAIP; timeout = 4000; break;
    case eNAV_TAIP: next = eNAV_NPP; timeout = 4000; break;
    case eNAV_NPP: next = eNAV_SIRF_BIN; timeout = 4000; break;
    default: next = eNAV_NMEA183; timeout = 5000; break;
  }
  d.m_nProtocol = next;
  d.m_nDetectTimeOut = timeout;
  SetSerialDefaults(d, next);
  if (next == eNAV_NMEA183) AdvanceCom(d.m_port);
  int rc = OpenPort(d.m_port);
  for (int tries = 0; rc != 0 && tries < 16; ++tries) {
    ClosePort(d.m_port);
    AdvanceCom(d.m_port);
    rc = OpenPort(d.m_port);
  }
  if (rc != 0) {
    ClosePort(d.m_port);
    return rc;
  }
  d.m_nState = 1;
  ResendRequest(d);
  return rc;
}

// One auto-detect step taken by the poll. A port that is not serial is never walked (the step refuses
// it and changes nothing), so the code its failed Start left stays readable.
void CGpsManager::DetectStepInPoll(CGpsDevice& d) {
  if (d.m_port.kind != kPortSerial) return;
  d.m_nLastError = static_cast<int16_t>(AutoDetectStep(d));
}

int CGpsManager::PollDevices() {
  // Receivers are freed only by Stop, which stops the worker first, so the records of the snapshot stay
  // valid for the pass. The snapshot's storage is kept per thread so that a steady pass allocates nothing.
  thread_local std::vector<std::pair<uint32_t, CGpsDevice*>> snapshot;
  snapshot.clear();
  {
    plat::SingleLock lock(&m_lock, true);
    SnapshotDevices(&snapshot);
  }
  int any = 0;
  for (auto& [id, dev] : snapshot) {
    CGpsDevice& d = *dev;
    bool polled;
    {
      plat::SingleLock lock(&m_lock, true);
      AddIdle(d, ClockElapsed(d));
      polled = d.m_nState == 1;
      if (!polled) {
        if (!m_bAutoDetect.load()) continue;
        if (d.m_nIdleTime > d.m_nDetectTimeOut) {
          DetectStepInPoll(d);
          d.m_nIdleTime = 0;
        }
        ServiceTransfer(d);
        continue;
      }
    }
    int r = ReadFrame(d);  // port I/O only, outside the lock
    plat::SingleLock lock(&m_lock, true);
    if (r >= 0) {
      any = 1;
      if (d.m_bDataSeen != 1) {
        d.m_bDataSeen = 1;
        d.m_nFixStatus = eNO_FIX;
        InitProtocol(d);
      }
      d.m_nIdleTime = 0;
      uint16_t len = static_cast<uint16_t>(std::min<int>(std::min<int>(r, kFrameSize), d.m_nAssemblyLength));
      std::memcpy(d.m_abFrame.data(), d.m_abAssembly.data(), len);
      d.m_nFrameLength = len;
      ParseFrame(d);
    } else {
      if (r == kNoData) d.m_nLastError = kNoData;
      if (d.m_bDataSeen) {
        if (d.m_nIdleTime >= kResendAfterMs && d.m_bResendPending == 1) {
          ResendRequest(d);
          d.m_nIdleTime = 0;
        } else if (d.m_nIdleTime > d.m_nNoDataTimeOut) {
          d.m_nFixStatus = eGPSSTATUS_NODEVICE;
          d.m_bDataSeen = 0;
          d.m_nIdleTime = 0;
        }
      } else if (m_bAutoDetect.load() && d.m_nIdleTime > d.m_nDetectTimeOut) {
        DetectStepInPoll(d);
        d.m_nIdleTime = 0;
      }
    }
    ServiceTransfer(d);
  }
  return any;
}

}  // namespace gps
