// The manager's operations: Start and Stop, commands, readings and the waypoint store.
#include <gps/engine/dispatch.h>

#include <gps/engine/units.h>
#include <gps/engine/manager.h>
#include <gps/engine/text.h>

#include <plat/sys/path.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gps {

namespace {


}  // namespace

// Returns 1 when the port opened or an auto-detect step succeeded, and 0 otherwise, also for an
// unknown id. The state stays 0 until that success, and on failure m_nLastError is there for
// GetLastError. The inner block ends the lock before the worker is started again, and the worker
// is started only if it was running before.
int CGpsManager::Start(uint32_t id, GpsInitRecord init) {
  // The worker reads ports outside the lock: stop it around the close and reopen.
  const bool ran = WorkerStarted();
  if (ran) StopWorker();
  int result = 0;
  {
    plat::SingleLock lock(&m_lock, true);
    CGpsDevice* found = Find(id);
    if (found) {
      CGpsDevice& d = *found;
      d.m_init = init;
      // The work area handed in by the caller is not taken over; the stored record starts with a
      // blank one.
      d.m_init.work = GpsInitWorkArea{};
      d.m_nState = 0;
      // The old port is closed before the new settings are applied and OpenPort runs on the same
      // port object.
      ClosePort(d.m_port);
      d.m_nMake = static_cast<int16_t>(init.make);
      d.m_nDay = init.day;
      d.m_nMonth = init.month;
      d.m_nYear = static_cast<int16_t>(WidenYear(init.year));
      d.m_nHour = init.hour;
      d.m_nMinute = init.minute;
      d.m_nSecond = init.second;
      // Both pairs start at the record's position, so GetLatitude and GetLongitude return it until
      // a newer position is stored.
      d.m_dLatitude = d.m_dReportedLatitude = init.startLatitude;
      d.m_dLongitude = d.m_dReportedLongitude = init.startLongitude;
      d.m_nmea.heard = false;
      d.m_nmea.takePending = false;
      d.m_nmea.fixed = false;
      d.m_nmea.heldStatus = eGPSSTATUS_NODEVICE;
      d.m_nProtocol = static_cast<int16_t>(init.protocol);
      // Time-outs are in milliseconds. These defaults are written at each start, so values set
      // earlier through SetTimeOut or SetUpdateRate do not survive a restart.
      d.m_nNoDataTimeOut = 60000;
      d.m_nUpdateRate = 1;
      d.m_nDetectTimeOut = 10000;
      d.m_nLastError = 0;
      // A new connection: nothing has been seen on it yet.
      d.m_bDataSeen = 0;
      d.m_nFixStatus = eGPSSTATUS_NODEVICE;
      d.m_nIdleTime = 0;
      d.m_nAssemblyLength = 0;
      ApplyInitRecord(d);
      int rc = OpenPort(d.m_port);
      d.m_nLastError = static_cast<int16_t>(rc);
      bool ok = true;
      if (rc == 0) {
        ClockStamp(d);
        InitProtocol(d);
      } else if (!m_bAutoDetect.load()) {
        ok = false;
      } else {
        // A failed step keeps the open code of the port asked for: a kind-2 or HID port that cannot be
        // opened reports −4, not the step's refusal of a non-serial port (−5).
        if (AutoDetectStep(d) != 0) {
          ok = false;
        } else {
          ClockStamp(d);
        }
      }
      if (ok) {
        d.m_nState = 1;
        d.m_nLastError = 0;
        result = 1;
      }
    }
  }
  if (ran) StartWorker();
  return result;
}

// The port is closed while the receiver's record still exists; after Remove the pointer must not
// be used. An unknown id changes nothing, though the worker is still stopped and restarted.
void CGpsManager::Stop(uint32_t id) {
  const bool ran = WorkerStarted();
  if (ran) StopWorker();
  {
    plat::SingleLock lock(&m_lock, true);
    if (CGpsDevice* d = Find(id)) {
      ClosePort(d->m_port);
      Remove(id);
    }
  }
  if (ran) StartWorker();
}

// Only a port of the named kind takes a path; other kinds, an unknown id or a null path give 0. A
// path longer than the buffer is cut. The port is not reopened here.
int CGpsManager::NamePort(uint32_t id, const char* path, bool source) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d || d->m_port.kind != kPortNamed || !path) return 0;
  std::snprintf(d->m_port.name, sizeof(d->m_port.name), "%s", path);
  d->m_port.source = source;
  return 1;
}

int CGpsManager::SetPortName(uint32_t id, const char* path) { return NamePort(id, path, false); }

int CGpsManager::SetPortSource(uint32_t id, const char* path) { return NamePort(id, path, true); }

// ---- Commands ----

int CGpsManager::SetUpdateRate(uint32_t id, int32_t rate, int16_t type) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return -1;
  // Type 1 keeps the rate before sending it, because Resume sends the kept value again. Type 2
  // clears the acknowledgement mark first, so a mark seen later belongs to this request. Another
  // type gives -1, the same as an unknown id.
  if (type == 1) {
    d->m_nUpdateRate = rate;
    return SendUpdateRate(*d, rate);
  }
  if (type == 2) {
    d->m_nSecondRate = static_cast<int16_t>(rate);
    d->m_nSecondRateAck = 0;
    int rc = SendSecondRate(*d, rate);
    return rc;
  }
  return -1;
}

void CGpsManager::SetTimeOut(uint32_t id, int16_t seconds) {
  plat::SingleLock lock(&m_lock, true);
  // A negative value counts as 0, and 30 seconds are stored as 30000. The largest int16_t value
  // times 1000 still fits in 32 bits.
  if (CGpsDevice* d = Find(id)) d->m_nNoDataTimeOut = static_cast<uint32_t>(seconds < 0 ? 0 : seconds) * 1000u;
}

// Sends rate 0 but leaves m_nUpdateRate alone, which is what lets Resume restore the earlier rate.
int CGpsManager::Pause(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  return d ? SendUpdateRate(*d, 0) : -1;
}

int CGpsManager::Resume(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  return d ? SendUpdateRate(*d, static_cast<int16_t>(d->m_nUpdateRate & 0xFFFF)) : -1;
}

int CGpsManager::SetPosSmoothing(uint32_t id, int track, int pinning, int altitude) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  return d ? SendSmoothing(*d, track, pinning, altitude) : -1;
}

// Clears motion, elevation, date, time and status. The position, the DOP values and the waypoint
// store stay as they are, and GetDateText then gives "00/00/00".
void CGpsManager::ResetFix(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return;
  d->m_dElevation = d->m_dHeading = d->m_dMagVar = d->m_dSpeed = 0.0;
  d->m_cHeadingType = 'T';
  d->m_nDay = d->m_nMonth = d->m_nYear = 0;
  d->m_nHour = d->m_nMinute = d->m_nSecond = 0;
  d->m_nFixStatus = 0;
  d->m_bLastGsv = 0;
  d->m_nLastError = 0;
}

int CGpsManager::GetLastError(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  return d ? d->m_nLastError : -1;
}

// ---- Readings ----

#define GPS_READ(expr, absent)                 \
  plat::SingleLock lock(&m_lock, true);        \
  CGpsDevice* d = Find(id);                    \
  if (!d) return absent;                       \
  return expr

// GPS_READ expands to several statements with its own lock and return, so it must be the whole
// body of a getter. The value is read before the lock is released.
int CGpsManager::GetType(uint32_t id) { GPS_READ(d->m_nProtocol, -1); }
int CGpsManager::GetMake(uint32_t id) { GPS_READ(d->m_nMake, -1); }
int CGpsManager::GetSubMake(uint32_t id) { GPS_READ(d->m_nSubMake, -1); }
int CGpsManager::GetComPort(uint32_t id) {
  // Only the low byte of the address is the port number; a port that is not serial gives -1, like
  // an unknown id.
  GPS_READ(d->m_port.kind == kPortSerial ? static_cast<int>(d->m_port.address & 0xFF) : -1, -1);
}
double CGpsManager::GetLatitude(uint32_t id) { GPS_READ(d->m_dLatitude, -1.0); }
double CGpsManager::GetLongitude(uint32_t id) { GPS_READ(d->m_dLongitude, -1.0); }
double CGpsManager::GetMagVar(uint32_t id) { GPS_READ(d->m_dMagVar, -1.0); }
int CGpsManager::GetFixStatus(uint32_t id) { GPS_READ(d->m_nFixStatus, -1); }
double CGpsManager::GetPdop(uint32_t id) { GPS_READ(d->m_dPdop, -1.0); }
double CGpsManager::GetHdop(uint32_t id) { GPS_READ(d->m_dHdop, -1.0); }
double CGpsManager::GetVdop(uint32_t id) { GPS_READ(d->m_dVdop, -1.0); }
int CGpsManager::GetLastGsv(uint32_t id) { GPS_READ(d->m_bLastGsv, -1); }
int CGpsManager::GetSatCount(uint32_t id) { GPS_READ(d->m_nSatCount, -1); }
int CGpsManager::GetChanCount(uint32_t id) { GPS_READ(d->m_nChanCount, -1); }
// Tells whether data has been seen, not whether the port is open: right after a successful Start
// the flag is still 0.
int CGpsManager::IsConnected(uint32_t id) { GPS_READ(d->m_bDataSeen, 0); }
int CGpsManager::GetWaypointCount(uint32_t id) { GPS_READ(d->m_nWaypointCount, 0); }
// The conversion applies to the reading only; the -1.0 for an unknown id comes back unscaled in
// any unit.
double CGpsManager::GetElevation(uint32_t id) { GPS_READ(ToUnitsLength(d->m_dElevation), -1.0); }
double CGpsManager::GetEhpe(uint32_t id) { GPS_READ(ToUnitsLength(d->m_dEhpe), -1.0); }
double CGpsManager::GetEvpe(uint32_t id) { GPS_READ(ToUnitsLength(d->m_dEvpe), -1.0); }

// Takes no lock of its own and relies on the caller holding it. Only unit 1 gives feet; unit 2
// changes speeds to knots but leaves lengths in metres.
double CGpsManager::ToUnitsLength(double metres) { return m_nUnits == 1 ? metres * kFeetPerMetre : metres; }

double CGpsManager::GetSpeed(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return -1.0;
  // The stored speed is in km/h and is converted only on the way out, so changing the units never
  // touches the record. 100 km/h reads as about 62 in unit 1 and about 54 in unit 2.
  if (m_nUnits == 1) return d->m_dSpeed * kMphPerKmh;
  if (m_nUnits == 2) return d->m_dSpeed * kKnotsPerKmh;
  return d->m_dSpeed;
}

double CGpsManager::GetHeading(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return -1.0;
  if (m_nBearing == 0) {
    d->m_cHeadingType = 'T';
    return d->m_dHeading;
  }
  // The variation is subtracted and the result brought back into one turn: heading 5 with
  // variation 12 gives -7, then 353; heading 350 with variation -15 gives 365, then 5. A single
  // correction is enough while both inputs stay within one turn.
  double h = d->m_dHeading - d->m_dMagVar;
  if (h < 0) h += 360.0;
  if (h >= 360.0) h -= 360.0;
  // This getter also writes: the letter records which kind of heading was handed out last.
  d->m_cHeadingType = 'M';
  return h;
}

double CGpsManager::GetHeadingEx(uint32_t id, char type) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return -1.0;
  // Only the true heading is served, whatever SetBearing chose. Another type gives 0.0 and leaves
  // the heading letter alone.
  if (type != 'T') return 0.0;
  d->m_cHeadingType = 'T';
  return d->m_dHeading;
}

void CGpsManager::SetUnits(int16_t units) {
  plat::SingleLock lock(&m_lock, true);
  // A value outside 0 to 2 is ignored and the old unit stays. The unit belongs to the manager, so
  // it applies to the readings of all its receivers.
  if (units >= 0 && units <= 2) m_nUnits = units;
}

int16_t CGpsManager::GetUnits() {
  plat::SingleLock lock(&m_lock, true);
  return m_nUnits;
}

void CGpsManager::SetBearing(int16_t bearing) {
  plat::SingleLock lock(&m_lock, true);
  // Any value is kept; GetHeading takes 0 as true and everything else as magnetic.
  m_nBearing = bearing;
}

int16_t CGpsManager::GetBearing() {
  plat::SingleLock lock(&m_lock, true);
  return m_nBearing;
}

int CGpsManager::GetInitRecord(uint32_t id, GpsInitRecord* out) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d || !out) return 0;
  *out = d->m_init;
  return 1;
}

// Copies the whole fixed-size buffer and does not report how many of its bytes belong to the last
// frame.
bool CGpsManager::GetPacket(uint32_t id, std::array<uint8_t, kFrameSize>* out) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d || !out) return false;
  *out = d->m_abFrame;
  return true;
}

int CGpsManager::GetRawPacket(uint32_t id, char* out, int size) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d || !out || size <= 0) return 0;  // an absent receiver writes nothing
  out[0] = '\0';
  if (size < 2) return 0;
  if (d->m_nProtocol >= 1 && d->m_nProtocol <= 3) {
    // Two characters are allowed for each byte and two are held back: a size of 100 gives 49
    // bytes, and a size of 2 or 3 gives none.
    size_t n = std::min<size_t>(static_cast<size_t>(size / 2 - 1), kFrameSize);
    return FormatHexText(d->m_abFrame.data(), n, out, static_cast<size_t>(size));
  }
  // The smallest of frame length, room and buffer wins: a frame of 80 bytes with a size of 64
  // copies 63, which leaves out[63] for the terminator.
  size_t n = std::min<size_t>({d->m_nFrameLength, static_cast<size_t>(size - 1), size_t{kFrameSize}});
  std::memcpy(out, d->m_abFrame.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

std::string CGpsManager::GetDateText(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return std::string();
  char buf[32];
  // Month comes first, then day. The double remainder keeps the year in 0 to 99 even for a
  // negative value: 2007 gives 07, and -1 gives 99.
  std::snprintf(buf, sizeof(buf), "%02d/%02d/%02d", d->m_nMonth, d->m_nDay, ((d->m_nYear % 100) + 100) % 100);
  return buf;
}

std::string CGpsManager::GetTimeText(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return std::string();
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%02d:%02d:%02d", d->m_nHour, d->m_nMinute, d->m_nSecond);
  return buf;
}

int CGpsManager::GetUsedInSolution(uint32_t id, int index) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d || index < 0 || index >= kMaxUsedInSolution) return -1;
  return d->m_anUsedInSolution[static_cast<size_t>(index)];
}

int CGpsManager::GetSatView(uint32_t id, int index, GpsSatView* out) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  // The index is checked against the size of the array, not against the satellite count, so
  // entries past that count can be read too.
  if (!d || !out || index < 0 || index >= kMaxSats) return -1;
  *out = d->m_satView[static_cast<size_t>(index)];
  return 1;
}

int CGpsManager::GetChannel(uint32_t id, int index, GpsChannelPair* out) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d || !out || index < 0 || index >= kMaxChannels) return -1;
  out->prn = d->m_channels[static_cast<size_t>(index)].prn;
  out->status = d->m_channels[static_cast<size_t>(index)].status;
  return 1;
}

// ---- Waypoint store ----

void CGpsManager::ClearWaypoints(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  // Only the count is set here; AddWaypoint resets each slot when it is used again.
  if (CGpsDevice* d = Find(id)) d->SetWaypointCount(0);
}

void CGpsManager::RestartWaypoints(uint32_t id) {
  plat::SingleLock lock(&m_lock, true);
  // Needed before reading a finished download: the transfer code leaves the cursor at the count,
  // and GetNextWaypoint would take that as the end and empty the store.
  if (CGpsDevice* d = Find(id)) d->SetWaypointCursor(0);
}

// Appends at the count and returns 0 when the receiver is unknown or the store is full. The cursor
// is not moved, so adding does not disturb a reading in progress.
int CGpsManager::AddWaypoint(uint32_t id, double lat, double lon, const char* name, const char* comment) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return 0;
  int32_t index = d->m_nWaypointCount;
  if (index < 0 || index >= kMaxWaypoints) return 0;
  GpsWaypoint& w = d->m_waypoints[static_cast<size_t>(index)];
  w = GpsWaypoint{};
  w.latitude = lat;
  w.longitude = lon;
  w.time = 0.0;
  const char* n = name ? name : "";
  const char* c = comment ? comment : "";
  if (*n) {
    // A name that fills the field is stored without a terminator, which is why GetNextWaypoint
    // measures it with strnlen.
    std::memcpy(w.name, n, strnlen(n, sizeof(w.name)));
  } else {
    char def[16];
    // An empty or null name gets one made from the slot index, for example "QV007 " for slot 7.
    int len = std::snprintf(def, sizeof(def), "QV%03d ", index);
    std::memcpy(w.name, def, std::min<size_t>(static_cast<size_t>(len), sizeof(w.name)));
  }
  // The fallback is the argument, not the generated name: with both texts empty the comment stays
  // empty.
  const char* csrc = *c ? c : n;  // an empty comment takes the name argument
  std::memcpy(w.comment, csrc, strnlen(csrc, 20));
  d->SetWaypointCount(index + 1);
  return 1;
}

// Walks the store one waypoint per call, and null outputs are skipped. The name buffer needs 16
// bytes and the comment buffer 21.
int CGpsManager::GetNextWaypoint(uint32_t id, double* lat, double* lon, double* time, char* name16,
                                 char* comment21) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d) return 0;
  int32_t cur = d->m_nWaypointCursor;
  if (cur < 0 || cur >= d->m_nWaypointCount || cur >= kMaxWaypoints) {
    // Reaching the end empties the store: with three waypoints the fourth call returns 0 and
    // clears the count, so RestartWaypoints cannot bring them back.
    d->SetWaypointCount(0);
    return 0;
  }
  const GpsWaypoint& w = d->m_waypoints[static_cast<size_t>(cur)];
  if (lat) *lat = w.latitude;
  if (lon) *lon = w.longitude;
  if (time) *time = w.time;
  if (name16) CopyBounded(name16, w.name, strnlen(w.name, sizeof(w.name)));
  if (comment21) CopyBounded(comment21, w.comment, strnlen(w.comment, 20));
  d->SetWaypointCursor(cur + 1);
  return 1;
}

// Takes the whole store under one lock, so count, cursor and waypoints fit together. Unlike
// GetNextWaypoint it leaves the store unchanged.
int CGpsManager::CopyWaypointStore(uint32_t id, GpsWaypointStore* out) {
  plat::SingleLock lock(&m_lock, true);
  CGpsDevice* d = Find(id);
  if (!d || !out) return 0;
  out->count = d->m_nWaypointCount;
  out->cursor = d->m_nWaypointCursor;
  out->transferProgress = d->m_nTransferProgress;
  out->transferType = d->m_nTransferType;
  out->routeNumber = d->m_nRouteNumber;
  // The length comes from the destination, so the receiver's route name array must be at least as
  // long.
  std::memcpy(out->routeName, d->m_szRouteName, sizeof(out->routeName));
  out->waypoints = d->m_waypoints;
  out->transferCommand = d->m_nTransferCommand;
  out->transferOp = d->m_nTransferOp;
  out->transferDone = d->m_bTransferDone.load();
  return 1;
}

}  // namespace gps
