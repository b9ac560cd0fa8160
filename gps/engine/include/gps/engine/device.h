// CGpsDevice: one receiver, one fixed-size record with every store inline, owned by the manager.
//
// Created zero-filled by CGpsManager::CreateDevice and freed by Stop; nothing in it is allocated while
// polling. Fields that an operation reads are written only under the engine lock. The frame reader's
// own state (its assembly buffer m_abAssembly, its state bytes, the raw ring) is touched only by the
// thread that polls: a reader assembles a frame in m_abAssembly / m_nAssemblyLength and returns its
// length; the poll copies it into m_abFrame / m_nFrameLength under the lock just before ParseFrame.
//
// Counts that index the stores are written through the setters, which keep them in range.
#pragma once

#include <gps/engine/lsi100.h>
#include <gps/engine/nmea.h>
#include <gps/engine/npp.h>
#include <gps/engine/taip.h>
#include <gps/engine/binary_state.h>
#include <gps/engine/port.h>
#include <gps/engine/types.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gps {

// The last 1,300 bytes the NMEA reader took from the port.
struct GpsRawRing {
  std::array<uint8_t, kRawRingSize> bytes;
  uint16_t write;
  uint16_t start;
  void Append(uint8_t b) {
    if (write >= kRawRingSize || start >= kRawRingSize) write = start = 0;
    bytes[write] = b;
    if (++write == kRawRingSize) write = 0;
    if (write == start && ++start == kRawRingSize) start = 0;
  }
  // As Append of each byte in turn: the bytes copied in at most two pieces, and the start moved on by
  // as many bytes as the ring (which holds at most kRawRingSize − 1) overflows.
  void Append(const uint8_t* p, size_t n) {
    constexpr size_t kSize = kRawRingSize;
    if (n == 0) return;
    if (write >= kSize || start >= kSize) write = start = 0;
    const size_t held = std::min((write + kSize - start) % kSize + n, kSize - 1);
    const size_t end = (write + n) % kSize;
    if (n > kSize) {  // only the last kSize bytes stay
      p += n - kSize;
      n = kSize;
    }
    const size_t at = (end + kSize - n) % kSize;
    const size_t first = std::min(n, kSize - at);
    std::memcpy(bytes.data() + at, p, first);
    std::memcpy(bytes.data(), p + first, n - first);
    write = static_cast<uint16_t>(end);
    start = static_cast<uint16_t>((end + kSize - held) % kSize);
  }
};

struct GpsAlmanacStore {
  uint32_t complete;
  std::array<std::array<uint8_t, kAlmanacEntrySize>, kAlmanacEntries> entries;  // empty: week bytes 0
};

struct CGpsDevice {
  CGpsDevice() = default;
  CGpsDevice(const CGpsDevice&) = delete;
  CGpsDevice& operator=(const CGpsDevice&) = delete;

  uint32_t m_nId;
  char m_szName[28];
  uint32_t m_nNoDataTimeOut;  // ms; 60,000 after Start
  uint32_t m_nIdleTime;       // ms since the last frame, detect step or resend
  uint64_t m_nClockStamp;     // the engine clock's last reading (monotonic ms)
  int32_t m_nUpdateRate;
  uint32_t m_nDetectTimeOut;  // ms
  int16_t m_nProtocol;
  int16_t m_nMake;
  int16_t m_nSubMake;
  int32_t m_bDataSeen;
  int32_t m_nState;  // 1: port open and polled
  int16_t m_nLastError;
  GpsPort m_port;
  int16_t m_nMessageId;
  uint16_t m_nFrameLength;
  std::array<uint8_t, kFrameSize> m_abFrame;
  uint16_t m_bResendPending;
  uint16_t m_nRequestLength;
  std::array<uint8_t, kRequestSize> m_abLastRequest;

  // ---- Reader state shared by the protocols (touched only by the polling thread) ----
  uint16_t m_nAssemblyLength;
  std::array<uint8_t, kFrameSize> m_abAssembly;
  GpsRawRing m_rawRing;

  // ---- Fields the protocol handlers share ----
  double m_dGpsWeek;
  double m_dGpsTimeOfWeek;
  double m_dFixTime;
  double m_dClockBias;
  double m_dClockDrift;
  double m_dMeasurementTime;
  double m_dPrevClockBias;
  double m_dPrevClockDrift;
  int32_t m_bNewFix;
  int64_t m_tLastTransfer;
  uint32_t m_nRouteStep;
  int32_t m_nExpectedRecords;
  int32_t m_bMeasurementsValid;
  GpsAlmanacStore m_almanac;
  // Each protocol adds its own working state below as one named member struct.
  GarminState m_garmin;
  ZodiacState m_zodiac;
  GpsNavStore m_nav;  // navigation collectors and ephemerides by channel
  SirfState m_sirf;
  GpsRawEpoch m_rawEpoch;
  NmeaState m_nmea;
  TaipState m_taip;
  NppState m_npp;
  LsiState m_lsi;

  // ---- Position, time and quality ----
  double m_dLatitude, m_dLongitude;
  double m_dReportedLatitude, m_dReportedLongitude;
  double m_dElevation;
  double m_dHeading;
  double m_dMagVar;
  char m_cHeadingType;
  double m_dSpeed;  // km/h
  int16_t m_nDay, m_nMonth, m_nYear;
  int16_t m_nHour, m_nMinute, m_nSecond;

  // ---- Waypoint store and transfers ----
  int32_t m_nWaypointCount;   // 0..8050 (SetWaypointCount)
  int32_t m_nWaypointCursor;  // 0..8050 (SetWaypointCursor)
  int32_t m_nTransferProgress;
  int32_t m_nTransferType;
  int32_t m_nRouteNumber;
  char m_szRouteName[51];
  std::array<GpsWaypoint, kMaxWaypoints> m_waypoints;
  int32_t m_nTransferCommand;
  int32_t m_nTransferOp;
  std::atomic<int32_t> m_bTransferDone;

  int32_t m_nFixStatus;
  double m_dPdop, m_dHdop, m_dVdop;
  double m_dEhpe, m_dEvpe;
  int32_t m_nSatCount;  // 0..32 (SetSatCount)
  std::array<GpsSatView, kMaxSats> m_satView;
  int32_t m_nChanCount;  // 0..32 (SetChanCount)
  int32_t m_bLastGsv;
  std::array<GpsChannel, kMaxChannels> m_channels;
  std::array<int32_t, kMaxUsedInSolution> m_anUsedInSolution;
  int16_t m_nSecondRateAck;
  int16_t m_nSecondRate;
  GpsInitRecord m_init;

  static int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }
  void SetWaypointCount(int32_t n) { m_nWaypointCount = Clamp(n, kMaxWaypoints); }
  void SetWaypointCursor(int32_t n) { m_nWaypointCursor = Clamp(n, kMaxWaypoints); }
  void SetSatCount(int32_t n) { m_nSatCount = Clamp(n, kMaxSats); }
  void SetChanCount(int32_t n) { m_nChanCount = Clamp(n, kMaxChannels); }
  // Keeps a copy of a request for ResendRequest (cut to the buffer).
  void SetLastRequest(const uint8_t* bytes, uint32_t count);
};

}  // namespace gps
