// NPP: reader, message decoding, the start-up sentence, requests and the make-11 transfer service.
//
// Transfers (the receiver's record addresses are only partly known, so the steps below are this
// engine's reading of them):
// - waypoint download (1): the list request; 93 gives the expected count, each transfer-data message (61)
//   is one waypoint record stored at the cursor, and a list end (43 with "~") ends the transfer;
// - track download (6): the track request; each 94 is a point, the list end ends the transfer;
// - route download (2): the route's record (by address route × 4 + 10032, or for route 99 the 0x4C
//   form) arrives as 61 and lists the 16-bit record numbers of its waypoints; they go into the slots'
//   record numbers and each waypoint is then requested by its number (0x3C), stored by the next 61 and
//   acknowledged by 91, which asks for the next one until the expected count is reached;
// - waypoint upload (3): each 61 sends the next record (0x3E); after the last one the transfer ends;
// - route upload (4): the waypoints go first as in (3), then the route request (kind 4), and each 77
//   sends the record address of the next route waypoint (0x3C) until all are sent.
#include <gps/engine/npp.h>

#include <gps/engine/device.h>
#include <gps/engine/nmea.h>
#include <gps/engine/text.h>

#include <plat/sys/clock.h>

#include <cmath>
#include <cstring>

namespace gps {

namespace {

constexpr int kMaxBytesPerRead = 2 * kFrameSize;
constexpr double kKnotsToKmh = 1.852;
constexpr double kHeadingUnit = 360.0 / 65536.0;  // a field of 16384 is 90 degrees

enum : uint8_t {
  kIdElevation = 22,
  kIdPosition = 32,
  kIdSpeed = 33,
  kIdTime = 36,
  kIdListEnd = 43,
  kIdTransferData = 61,
  kIdDop = 65,
  kIdRouteUpload = 77,
  kIdRecordAck = 91,
  kIdExpected = 93,
  kIdTrackPoint = 94,
  kIdHalfElevation = 96,
};

enum : int32_t { kDownloadWaypoints = 1, kDownloadRoute = 2, kUploadWaypoints = 3, kUploadRoute = 4, kDownloadTrack = 6 };

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Stamp(CGpsDevice& d) { d.m_tLastTransfer = plat::Time(); }

void EndTransfer(CGpsDevice& d) {
  d.m_bTransferDone.store(1);
  d.m_nTransferOp = 0;
  d.m_nTransferCommand = 0;
  d.m_bResendPending = 0;
}

// An angle: whole degrees (255: no value) and thousandths of minutes.
bool Angle(const uint8_t* p, double* out) {
  if (p[0] == 255) return false;
  *out = p[0] + U16(p + 1) * 0.001 / 60.0;
  return true;
}

// A latitude and longitude pair with its flag byte; false when either angle has no value.
bool Pair(const uint8_t* lat, const uint8_t* lon, uint8_t flags, double* la, double* lo) {
  if (!Angle(lat, la) || !Angle(lon, lo)) return false;
  if (!(flags & 0x20)) *la = -*la;
  if (!(flags & 0x40)) *lo = -*lo;
  return true;
}

void PutAngle(double v, uint8_t* out) {
  double a = std::fabs(v);
  if (!std::isfinite(a) || a > 180.0) a = 0.0;
  const int deg = static_cast<int>(a);
  double thousandths = (a - deg) * 60000.0 + 0.5;
  if (thousandths > 65535.0) thousandths = 65535.0;
  const auto t = static_cast<uint16_t>(thousandths);
  out[0] = static_cast<uint8_t>(deg);
  out[1] = static_cast<uint8_t>(t & 0xFF);
  out[2] = static_cast<uint8_t>(t >> 8);
}

int Send(CGpsDevice& d, uint8_t id, const uint8_t* data, uint8_t n, bool resend) {
  uint8_t f[4 + 255 + 1];
  f[0] = 0x81;
  f[1] = id;
  f[2] = n;
  f[3] = static_cast<uint8_t>(id ^ n);
  uint8_t x = 0;
  for (uint8_t i = 0; i < n; ++i) x ^= f[4 + i] = data[i];
  f[4 + n] = x;
  const auto count = static_cast<uint32_t>(4 + n + 1);
  d.SetLastRequest(f, count);
  if (resend) {
    d.m_bResendPending = 1;
    d.m_npp.silence = 0;
  }
  return PortWrite(d.m_port, f, count) == 0 ? 0 : -3;
}

// 0x4C: {12, code, value, zeros} (14 data bytes).
int SendCommand(CGpsDevice& d, uint8_t code, uint16_t value) {
  uint8_t data[14] = {12, code, static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  return Send(d, 0x4C, data, sizeof(data), true);
}

// 0x3C: one record by its address.
int RequestRecord(CGpsDevice& d, uint32_t address) {
  const uint8_t data[2] = {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>((address >> 8) & 0xFF)};
  return Send(d, 0x3C, data, sizeof(data), true);
}

uint32_t RecordAddress(const GpsWaypoint& w, int32_t index) {
  if (std::strncmp(w.comment, "#$#", 3) == 0) {
    const uint32_t n = ParseUnsignedN(w.comment + 3, sizeof(w.comment) - 4);
    if (n != 0) return n;
  }
  return static_cast<uint32_t>(index + 28);
}

// A waypoint record (15 data bytes at least) into the slot at the cursor.
void StoreWaypointRecord(CGpsDevice& d, const uint8_t* data) {
  const int32_t at = d.m_nWaypointCursor;
  if (at >= kMaxWaypoints) {  // the store is full: nothing is written
    EndTransfer(d);
    return;
  }
  GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(at)];
  w = GpsWaypoint{};
  w.recordNumber = U16(data);
  if (!Pair(data + 2, data + 5, data[8], &w.latitude, &w.longitude)) w.latitude = w.longitude = 0;
  for (int i = 0; i < 6; ++i) w.name[i] = static_cast<char>(data[9 + i]);
  FormatText(w.comment, sizeof(w.comment), "#$#%u", static_cast<unsigned>(w.recordNumber));
  d.SetWaypointCursor(at + 1);
  if (d.m_nWaypointCount < d.m_nWaypointCursor) d.SetWaypointCount(d.m_nWaypointCursor);
  Stamp(d);
}

void UploadNext(CGpsDevice& d) {
  const int32_t cur = d.m_nWaypointCursor;
  if (d.m_nTransferType == kUploadWaypoints) {
    if (cur < d.m_nWaypointCount && cur < kMaxWaypoints) {
      uint8_t rec[18];
      NppUploadRecord(d, cur, rec);
      Send(d, 0x3E, rec, sizeof(rec), true);
      d.SetWaypointCursor(cur + 1);
      Stamp(d);
    } else if (d.m_nTransferOp == kUploadRoute) {
      // The route's waypoints are on the receiver: now the route itself.
      d.m_nTransferType = kUploadRoute;
      d.SetWaypointCursor(0);
      NppSendRequest(d, kUploadRoute, 0);
      Stamp(d);
    } else {
      EndTransfer(d);
    }
  }
}

void RouteUploadNext(CGpsDevice& d) {
  if (d.m_nTransferOp != kUploadRoute || d.m_nTransferType != kUploadRoute) return;
  const int32_t cur = d.m_nWaypointCursor;
  if (cur >= d.m_nWaypointCount || cur >= kMaxWaypoints) {
    EndTransfer(d);
    return;
  }
  RequestRecord(d, RecordAddress(d.m_waypoints[static_cast<size_t>(cur)], cur));
  d.SetWaypointCursor(cur + 1);
  Stamp(d);
}

void RouteDownloadStep(CGpsDevice& d, const uint8_t* data, uint8_t n) {
  if (d.m_npp.routeStep == 0) {
    // The route record: the 16-bit record numbers of its waypoints, ending at a 0.
    int32_t count = 0;
    for (uint8_t i = 0; i + 1 < n && count < kMaxWaypoints; i += 2) {
      const uint16_t number = U16(data + i);
      if (number == 0) break;
      GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(count++)];
      w = GpsWaypoint{};
      w.recordNumber = number;
    }
    d.m_nExpectedRecords = count;
    d.SetWaypointCursor(0);
    d.SetWaypointCount(0);
    d.m_npp.routeStep = 1;
    Stamp(d);
    if (count == 0) EndTransfer(d);
    else RequestRecord(d, d.m_waypoints[0].recordNumber);
  } else if (n >= 15) {
    StoreWaypointRecord(d, data);  // the waypoint asked for, with its own record number
  }
}

int InitDevice(CGpsDevice& d) { return NppInit(d.m_port); }

int Resend(CGpsDevice& d) {
  if (d.m_nRequestLength > 0 && d.m_nRequestLength <= kRequestSize)
    PortWrite(d.m_port, d.m_abLastRequest.data(), d.m_nRequestLength);
  d.m_npp.silence = 0;
  Stamp(d);
  return 0;
}

// The minimum data length each id reads; 0 for ids read without data.
int MinimumLength(const CGpsDevice& d, uint8_t id) {
  switch (id) {
    case kIdElevation:
    case kIdHalfElevation:
    case kIdListEnd: return 2;
    case kIdPosition: return 7;
    case kIdSpeed: return 4;
    case kIdTime:
    case kIdDop: return 6;
    case kIdExpected: return d.m_nTransferOp == kDownloadTrack ? 6 : 2;
    case kIdTrackPoint: return 11;
    case kIdTransferData: return d.m_nTransferOp == kDownloadWaypoints ? 15 : 0;
    default: return 0;
  }
}

}  // namespace

int NppReadMessage(CGpsDevice& d) {
  NppState& s = d.m_npp;
  uint8_t* buf = d.m_abAssembly.data();
  for (int i = 0; i < kMaxBytesPerRead; ++i) {
    const int b = PortReadByte(d.m_port);
    if (b == -1) return kNoData;
    if (b < 0) return -1;
    const auto byte = static_cast<uint8_t>(b);
    if (s.state == 0 || s.count == 0 || s.count >= kFrameSize) {
      s.state = 0;
      if (byte == 0x81) {
        buf[0] = byte;
        s.count = 1;
        s.state = 1;
      }
      continue;
    }
    buf[s.count++] = byte;
    if (s.state == 1) {
      if (s.count < 4) continue;
      if (buf[3] != (buf[1] ^ buf[2])) {
        s.state = 0;  // header check failed: dropped
        continue;
      }
      s.state = 2;
      continue;
    }
    const uint16_t total = static_cast<uint16_t>(4 + buf[2] + 1);
    if (s.count < total) continue;
    s.state = 0;
    uint8_t x = 0;
    for (uint16_t k = 4; k + 1 < total; ++k) x ^= buf[k];
    if (x != buf[total - 1]) continue;  // data check failed: dropped
    d.m_nAssemblyLength = total;
    return total;
  }
  return kNoData;
}

int NppParseMessage(CGpsDevice& d) {
  const size_t len = d.m_nFrameLength < kFrameSize ? d.m_nFrameLength : kFrameSize;
  const uint8_t* f = d.m_abFrame.data();
  if (len < 5 || f[0] != 0x81 || len < static_cast<size_t>(4 + f[2] + 1)) return -1;
  const uint8_t id = f[1];
  const uint8_t n = f[2];
  const uint8_t* data = f + 4;
  d.m_nMessageId = id;
  if (n < MinimumLength(d, id)) return -1;
  const int32_t op = d.m_nTransferOp;
  switch (id) {
    case kIdElevation: d.m_dElevation = static_cast<int16_t>(U16(data)); break;
    case kIdHalfElevation: d.m_dElevation = static_cast<int16_t>(U16(data)) * 0.5; break;
    case kIdPosition: {
      double lat, lon;
      if (!Pair(data, data + 3, data[6], &lat, &lon)) break;  // no value: position and status kept
      d.m_dReportedLatitude = d.m_dLatitude = lat;
      d.m_dReportedLongitude = d.m_dLongitude = lon;
      const uint8_t flags = data[6];
      d.m_nFixStatus = (flags & 0x09) == 0 ? ((flags & 0x04) ? eFIX_2D : eFIX_3D) : eNO_FIX;
      d.m_bNewFix = 1;
      break;
    }
    case kIdSpeed:
      d.m_dSpeed = U16(data) * 0.01 * kKnotsToKmh;
      d.m_dHeading = U16(data + 2) * kHeadingUnit;
      break;
    case kIdTime:
      d.m_nHour = data[0];
      d.m_nMinute = data[1];
      d.m_nSecond = data[2];
      d.m_nDay = data[3];
      d.m_nMonth = data[4];
      d.m_nYear = static_cast<int16_t>(data[5] + 1992);
      break;
    case kIdDop:
      d.m_dHdop = U16(data) * 0.01;
      d.m_dVdop = U16(data + 2) * 0.01;
      d.m_dPdop = U16(data + 4) * 0.01;
      break;
    case kIdExpected: {
      int32_t expected = -1;
      if (op == kDownloadWaypoints) expected = U16(data);
      else if (op == kDownloadTrack) expected = U16(data + 4);
      if (expected >= 0) d.m_nExpectedRecords = expected < kMaxWaypoints ? expected : kMaxWaypoints;
      break;
    }
    case kIdListEnd:
      if ((op == kDownloadWaypoints || op == kDownloadTrack) && data[1] == '~') {
        d.SetWaypointCount(d.m_nWaypointCursor);
        EndTransfer(d);
      }
      break;
    case kIdTransferData:
      d.m_bResendPending = 0;
      d.m_npp.silence = 0;
      if (op == kDownloadWaypoints) StoreWaypointRecord(d, data);
      else if (op == kDownloadRoute) RouteDownloadStep(d, data, n);
      else if (op == kUploadWaypoints || op == kUploadRoute) UploadNext(d);
      break;
    case kIdRouteUpload:
      d.m_bResendPending = 0;
      d.m_npp.silence = 0;
      RouteUploadNext(d);
      break;
    case kIdRecordAck:
      if (op == kDownloadRoute && d.m_npp.routeStep == 1) {
        if (d.m_nWaypointCursor < d.m_nExpectedRecords && d.m_nWaypointCursor < kMaxWaypoints)
          RequestRecord(d, d.m_waypoints[static_cast<size_t>(d.m_nWaypointCursor)].recordNumber);
        else
          EndTransfer(d);
      } else if (op == kDownloadWaypoints || op == kDownloadTrack) {
        d.SetWaypointCount(d.m_nWaypointCount + 1);
      }
      break;
    case kIdTrackPoint: {
      if (op != kDownloadTrack) break;
      const int32_t at = d.m_nWaypointCursor;
      if (at >= kMaxWaypoints) {
        EndTransfer(d);
        break;
      }
      GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(at)];
      w = GpsWaypoint{};
      if (!Pair(data + 5, data + 8, data[4], &w.latitude, &w.longitude)) w.latitude = w.longitude = 0;
      d.SetWaypointCursor(at + 1);
      d.SetWaypointCount(d.m_nWaypointCursor);
      Stamp(d);
      break;
    }
    default:
      break;  // ids outside the table are ignored
  }
  // Resend: a request unanswered for 21 handled messages goes out again.
  if (d.m_bResendPending) {
    if (++d.m_npp.silence >= kNppSilenceLimit) Resend(d);
  } else {
    d.m_npp.silence = 0;
  }
  return 0;
}

int NppInit(GpsPort& port) {
  char text[32] = "$PSILNPP,4800*CS\r\n";
  NmeaFillChecksum(text);
  return PortWrite(port, reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text))) == 0
             ? 0
             : -3;
}

int NppSendRequest(CGpsDevice& d, int kind, int number) {
  switch (kind) {
    case kDownloadWaypoints: {
      const uint8_t data[2] = {12, 34};
      return Send(d, 0x2B, data, 2, false);
    }
    case kDownloadRoute:
      if (number == 99) return SendCommand(d, 50, 1);
      return RequestRecord(d, static_cast<uint32_t>(number * 4 + 10032) & 0xFFFF);
    case kUploadWaypoints: return SendCommand(d, 17, 29);
    case kUploadRoute: return SendCommand(d, 49, 29);
    case kDownloadTrack: {
      const uint8_t data[2] = {12, 43};
      return Send(d, 0x2B, data, 2, false);
    }
    default: return -1;
  }
}

void NppUploadRecord(const CGpsDevice& d, int32_t index, uint8_t out[18]) {
  std::memset(out, 0, 18);
  if (index < 0 || index >= kMaxWaypoints) return;
  const GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(index)];
  const uint32_t address = RecordAddress(w, index);
  out[0] = static_cast<uint8_t>(address & 0xFF);
  out[1] = static_cast<uint8_t>((address >> 8) & 0xFF);
  PutAngle(w.latitude, out + 2);
  PutAngle(w.longitude, out + 5);
  out[8] = static_cast<uint8_t>(0x80 | (w.latitude >= 0 ? 0x20 : 0) | (w.longitude >= 0 ? 0x40 : 0));
  for (int i = 0; i < 6; ++i) out[9 + i] = static_cast<uint8_t>(w.name[i]);
}

int NppServiceTransfer(CGpsDevice& d) {
  const int32_t command = d.m_nTransferCommand;
  if (command == 0) return 0;
  d.m_npp.routeStep = 0;
  switch (command) {
    case kDownloadWaypoints: NppSendRequest(d, kDownloadWaypoints, 0); break;
    case kDownloadRoute: NppSendRequest(d, kDownloadRoute, d.m_nRouteNumber); break;
    case kUploadWaypoints:
      d.SetWaypointCursor(0);
      NppSendRequest(d, kUploadWaypoints, 0);
      break;
    case kUploadRoute:
      d.SetWaypointCursor(0);
      d.m_nTransferType = kUploadWaypoints;  // the route's waypoints go first
      NppSendRequest(d, kUploadWaypoints, 0);
      break;
    case kDownloadTrack: NppSendRequest(d, kDownloadTrack, 0); break;
    default: break;
  }
  if (command != kUploadWaypoints && command != kUploadRoute) {
    d.m_nExpectedRecords = 0;
    d.SetWaypointCount(0);
    d.SetWaypointCursor(0);
  }
  d.m_nTransferCommand = 0;
  Stamp(d);
  return 0;
}

GpsProtocolHandlers NppHandlers() {
  GpsProtocolHandlers h;
  h.ReadFrame = NppReadMessage;
  h.ParseFrame = NppParseMessage;
  h.InitProtocol = InitDevice;
  h.ResendRequest = Resend;
  return h;
}

}  // namespace gps
