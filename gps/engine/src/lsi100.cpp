// LSI100: reader, received messages 899..917, requests, uploads and the make-10 transfer service.
//
// Track downloads keep the last raw point in the working state and store every point converted to
// degrees at once, so a transfer cut off by the time-out leaves degrees in the store. A track upload
// never sends a difference beyond 16 bits: a longer step is cut into points on the straight line
// between the two (the count announced in 788 includes them).
#include <gps/engine/lsi100.h>

#include <gps/engine/device.h>
#include <gps/engine/gps_time.h>
#include <gps/engine/nmea.h>
#include <gps/engine/text.h>

#include <plat/sys/clock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gps {

namespace {

// Speaks the LSI100 framed binary protocol and runs one waypoint, route or track transfer at a
// time through state kept in the device. LsiServiceTransfer takes a pending command, switches
// protocol if needed and sends 782; message 910 brings the receiver's totals, and Handle910 sends
// the first request. Replies then drive the transfer: LsiReadMessage assembles a frame, and
// LsiParseMessage checks its length and calls a handler, which stores data and asks for more or
// ends the transfer. The waypoint cursor and count, list size and route number carry progress
// between messages.
constexpr int kMaxBytesPerRead = 2 * kFrameSize;
constexpr int kStepLimit = 32767;

// The values double as the kind argument of LsiSendRequest, and Handle910 passes an upload
// operation straight through, so the two numberings must stay equal.
enum : int32_t { kDownloadWaypoints = 1, kDownloadRoute = 2, kUploadWaypoints = 3, kUploadRoute = 4, kUploadTrack = 5, kDownloadTrack = 6 };
// As a route number, 99 asks for every route or track; Handle910 moves it to the transfer type and
// then uses the route number as a zero-based index.
enum : int32_t { kAllOfThem = 99, kSingle = -100 };

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t I32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}
// Negates the byte sum, so the covered bytes plus the checksum add up to 0 modulo 256. The header
// 55 81 03 03 02 00 00 sums to 0xDE, which gives 0x22.
uint8_t Checksum(const uint8_t* p, size_t n) {
  uint8_t s = 0;
  for (size_t i = 0; i < n; ++i) s = static_cast<uint8_t>(s + p[i]);
  return static_cast<uint8_t>(-s);
}

void Stamp(CGpsDevice& d) { d.m_tLastTransfer = plat::Time(); }

// Clears the operation as well as the command, so a late reply no longer continues an upload. The
// done flag becomes 1 or -1, and either value lets LsiServiceTransfer restore the previous
// protocol.
void EndTransfer(CGpsDevice& d, bool ok = true) {
  d.m_bTransferDone.store(ok ? 1 : -1);
  d.m_nTransferOp = 0;
  d.m_nTransferCommand = 0;
}

// A frame is an 8-byte header with its own checksum, followed, only if there is data, by the data
// and a second checksum: 2 data bytes make 11 in all. Returns -1 when the frame would not fit the
// request buffer, before anything is recorded or written.
int Send(CGpsDevice& d, uint16_t id, const uint8_t* data, uint16_t n) {
  uint8_t f[kRequestSize];
  const size_t total = 8u + n + (n ? 1u : 0u);
  if (total > sizeof(f)) return -1;
  f[0] = 0x55;
  f[1] = 0x81;
  Put16(f + 2, id);
  Put16(f + 4, n);
  f[6] = 0;
  f[7] = Checksum(f, 7);
  if (n) {
    std::memcpy(f + 8, data, n);
    f[8 + n] = Checksum(data, n);
  }
  d.SetLastRequest(f, static_cast<uint32_t>(total));
  PortWrite(d.m_port, f, static_cast<uint32_t>(total));
  return 0;
}

void Mercator(const GpsWaypoint& w, int32_t* y, int32_t* x) { DegreesToMercator(w.latitude, w.longitude, y, x); }

// One step from (y, x) toward (ty, tx) that fits 16 bits and stays on the straight line.
void NextStep(int32_t y, int32_t x, int32_t ty, int32_t tx, int32_t* dy, int32_t* dx) {
  const int64_t ey = static_cast<int64_t>(ty) - y, ex = static_cast<int64_t>(tx) - x;
  const int64_t big = std::max(std::llabs(ey), std::llabs(ex));
  if (big <= kStepLimit) {
    *dy = static_cast<int32_t>(ey);
    *dx = static_cast<int32_t>(ex);
    return;
  }
  // Rounds the number of steps up. For a difference of 100000 by 50000, steps is 132766 / 32767 =
  // 4 and this step is 25000 by 12500. Callers repeat from the new position until the remainder
  // fits and is taken exactly.
  const int64_t steps = (big + kStepLimit - 1) / kStepLimit;
  *dy = static_cast<int32_t>(ey / steps);  // truncated: never beyond the limit
  *dx = static_cast<int32_t>(ex / steps);
}

// The points a track upload sends for slots 0..count−1, inserted points included.
int32_t UploadPointCount(const CGpsDevice& d) {
  const int32_t count = std::min(d.m_nWaypointCount, static_cast<int32_t>(kMaxWaypoints));
  if (count <= 0) return 0;
  int32_t y, x, total = 1;
  Mercator(d.m_waypoints[0], &y, &x);
  for (int32_t i = 1; i < count; ++i) {
    int32_t ty, tx;
    Mercator(d.m_waypoints[static_cast<size_t>(i)], &ty, &tx);
    while (y != ty || x != tx) {
      int32_t dy, dx;
      NextStep(y, x, ty, tx, &dy, &dx);
      y += dy;
      x += dx;
      if (total < 0xFFFF) ++total;
    }
  }
  return total;
}

void SendTrackPoints(CGpsDevice& d) {
  LsiState& s = d.m_lsi;
  uint8_t data[3 + 4 * kLsiMaxPointsPerRequest];
  data[0] = static_cast<uint8_t>(d.m_nRouteNumber);
  int n = 0;
  int32_t cur = d.m_nWaypointCursor;
  while (n < kLsiMaxPointsPerRequest && cur < d.m_nWaypointCount && cur < kMaxWaypoints) {
    int32_t ty, tx, dy, dx;
    Mercator(d.m_waypoints[static_cast<size_t>(cur)], &ty, &tx);
    NextStep(s.sentY, s.sentX, ty, tx, &dy, &dx);
    // The position advances by what is sent, and the cursor moves only when the target is reached,
    // so a long leg can be split across two requests.
    s.sentY += dy;
    s.sentX += dx;
    if (s.sentY == ty && s.sentX == tx) ++cur;
    Put16(data + 3 + 4 * n, static_cast<uint16_t>(static_cast<int16_t>(dy)));
    Put16(data + 5 + 4 * n, static_cast<uint16_t>(static_cast<int16_t>(dx)));
    ++n;
  }
  Put16(data + 1, static_cast<uint16_t>(n));
  d.SetWaypointCursor(cur);
  Send(d, 789, data, static_cast<uint16_t>(3 + 4 * n));
}

void UploadNext(CGpsDevice& d) {
  const int32_t op = d.m_nTransferOp;
  if (op != kUploadWaypoints && op != kUploadRoute && op != kUploadTrack) return;
  const int32_t cur = d.m_nWaypointCursor;
  // The cursor passes the end when the last record is sent, so the transfer is declared complete
  // only on the message that follows it.
  if (cur >= d.m_nWaypointCount || cur >= kMaxWaypoints) {
    EndTransfer(d);
    return;
  }
  if (op == kUploadTrack) {
    if (cur == 0) {
      d.SetWaypointCursor(d.m_nWaypointCount);  // nothing sent: past the end
      return;
    }
    SendTrackPoints(d);
    return;
  }
  const GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(cur)];
  uint8_t data[29] = {};
  // Numbers uploads after the receiver's own waypoints, slot 0 taking startNumber. A route upload
  // lists these same numbers in 774, so both must use the same base.
  Put16(data, static_cast<uint32_t>(d.m_lsi.startNumber + cur));
  data[2] = 1;
  data[3] = 0;
  int32_t y, x;
  Mercator(w, &y, &x);
  Put32(data + 4, y);
  Put32(data + 8, x);
  char name[sizeof(w.name) + 1];
  CleanTransferText(w.name, 12, name);
  std::memcpy(data + 12, name, std::strlen(name));
  data[26] = 0xDA;
  data[27] = 0xF1;
  data[28] = 'R';
  Send(d, 772, data, sizeof(data));
  d.SetWaypointCursor(cur + 1);
}

// A waypoint record (899, 26 data bytes at least) into the slot at the cursor.
void StoreWaypoint(CGpsDevice& d, const uint8_t* data) {
  const int32_t at = d.m_nWaypointCursor;
  if (at >= kMaxWaypoints) return;
  GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(at)];
  // Clearing the slot would lose the number that Handle901 put there, so it is saved and put back.
  const uint32_t number = w.recordNumber;  // a route download keeps the receiver's number
  w = GpsWaypoint{};
  w.recordNumber = number;
  MercatorToDegrees(I32(data + 5), I32(data + 9), &w.latitude, &w.longitude);
  std::memcpy(w.name, data + 13, 12);
  std::memcpy(w.comment, data + 13, 13);
  d.SetWaypointCursor(at + 1);
}

void Handle910(CGpsDevice& d, const uint8_t* data) {
  LsiState& s = d.m_lsi;
  s.receiverWaypoints = U16(data + 11) - 1;
  s.receiverRoutes = U16(data + 15);
  s.receiverTracks = data[19];
  s.startNumber = s.receiverWaypoints + 1;
  const int32_t op = d.m_nTransferOp;
  // Downloads start from an empty store; uploads skip this because the slots and their count are
  // the data to send.
  if (op != kUploadWaypoints && op != kUploadRoute && op != kUploadTrack) {
    d.m_nExpectedRecords = 0;
    d.SetWaypointCount(0);
    d.SetWaypointCursor(0);
    s.listSize = 0;
    s.havePoint = 0;
  }
  // Starts a route or track download. Number 99 walks through them from index 0; another number is
  // one-based, so 3 requests index 2, and one above the limit sends no request.
  auto single = [&](int32_t limit, int kind) {
    if (d.m_nRouteNumber == kAllOfThem) {
      d.m_nTransferType = kAllOfThem;
      d.m_nRouteNumber = 0;
      LsiSendRequest(d, kind, 0, nullptr, 0);
    } else if (d.m_nRouteNumber <= limit) {
      d.m_nTransferType = kSingle;
      d.m_nRouteNumber = std::max(d.m_nRouteNumber - 1, 0);
      LsiSendRequest(d, kind, d.m_nRouteNumber, nullptr, 0);
    }
  };
  switch (op) {
    case kDownloadWaypoints:
      s.listSize = std::max(s.receiverWaypoints, 0);
      LsiSendRequest(d, 1, 0, nullptr, 0);
      break;
    case kDownloadRoute:
      // Keeps route indexes at 97 or below, clear of 99, which LsiSendRequest would turn into 0.
      s.receiverRoutes = std::min(s.receiverRoutes, 98);
      single(s.receiverRoutes, 2);
      break;
    case kDownloadTrack: single(s.receiverTracks, 6); break;
    case kUploadWaypoints:
      d.SetWaypointCursor(0);
      UploadNext(d);
      break;
    case kUploadRoute:
    case kUploadTrack: {
      const int32_t limit = op == kUploadRoute ? s.receiverRoutes : s.receiverTracks;
      if (d.m_nRouteNumber > limit) break;
      d.m_nRouteNumber = std::max(d.m_nRouteNumber - 1, 0);
      d.SetWaypointCursor(0);
      // A refused request, such as a track upload with no waypoints, brings no reply to continue
      // on, so the transfer ends as failed here.
      if (LsiSendRequest(d, op, d.m_nRouteNumber, d.m_szRouteName, 0) != 0) EndTransfer(d, false);
      break;
    }
    default: break;
  }
}

void Handle899(CGpsDevice& d, const uint8_t* data) {
  LsiState& s = d.m_lsi;
  const int32_t number = U16(data + 1);
  d.SetWaypointCount(number);
  if (data[3] != 0) StoreWaypoint(d, data);
  const int32_t op = d.m_nTransferOp;
  const int32_t limit = std::min(s.listSize, static_cast<int32_t>(kMaxWaypoints));
  // Waypoint downloads go by the record number just received, route downloads by the number that
  // Handle901 stored in the next slot. With a limit of 3, record 1 leads to a request for 2, and
  // record 3 ends a waypoint download.
  if (op == kDownloadWaypoints && number < limit) {
    LsiSendRequest(d, 1, 0, nullptr, number + 1);
  } else if (op == kDownloadRoute && d.m_nWaypointCursor < limit) {
    LsiSendRequest(d, 1, 0, nullptr,
                   static_cast<int>(d.m_waypoints[static_cast<size_t>(d.m_nWaypointCursor)].recordNumber));
  } else {
    // Until now the count held the last record number; the cursor is the number of slots filled,
    // which is lower if some records were not stored.
    d.SetWaypointCount(d.m_nWaypointCursor);
    EndTransfer(d);
  }
}

// Collects a route's waypoint numbers into successive slots as placeholders. When all routes are
// wanted, their lists are gathered first, a waypoint used twice taking two slots; only then are
// the waypoints requested, and 899 fills the slots from the front.
void Handle901(CGpsDevice& d, const uint8_t* data, uint16_t n) {
  LsiState& s = d.m_lsi;
  const int k = data[3];  // the parse checked that n holds them
  (void)n;
  std::memset(d.m_szRouteName, 0, sizeof(d.m_szRouteName));
  if (d.m_nTransferType == kAllOfThem) std::memcpy(d.m_szRouteName, "All Routes", 10);
  else std::memcpy(d.m_szRouteName, data + 4, 13);
  for (int i = 0; i < k && s.listSize < kMaxWaypoints; ++i) {
    GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(s.listSize++)];
    w = GpsWaypoint{};
    w.recordNumber = U16(data + 17 + 2 * i);
  }
  d.SetWaypointCursor(0);
  if (d.m_nTransferType == kAllOfThem && d.m_nRouteNumber + 1 < s.receiverRoutes) {
    ++d.m_nRouteNumber;
    LsiSendRequest(d, 2, d.m_nRouteNumber, nullptr, 0);
  } else if (s.listSize > 0) {
    LsiSendRequest(d, 1, 0, nullptr, static_cast<int>(d.m_waypoints[0].recordNumber));
  } else {
    EndTransfer(d);
  }
}

void AskForPoints(CGpsDevice& d) {
  const int32_t left = d.m_lsi.listSize - d.m_nWaypointCount;
  uint8_t data[3] = {static_cast<uint8_t>(d.m_nRouteNumber)};
  Put16(data + 1, static_cast<uint32_t>(std::clamp(left, 0, static_cast<int32_t>(kLsiMaxPointsPerRequest))));
  Send(d, 787, data, sizeof(data));
}

void StorePoint(CGpsDevice& d, int32_t y, int32_t x, double time) {
  const int32_t at = d.m_nWaypointCount;
  if (at >= kMaxWaypoints) return;
  GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(at)];
  w = GpsWaypoint{};
  MercatorToDegrees(y, x, &w.latitude, &w.longitude);
  w.time = time;
  d.m_lsi.lastY = y;
  d.m_lsi.lastX = x;
  d.m_lsi.havePoint = 1;
  d.SetWaypointCount(at + 1);
}

void Handle914(CGpsDevice& d, const uint8_t* data) {
  if (data[1] != static_cast<uint8_t>(d.m_nRouteNumber) || d.m_nWaypointCount >= kMaxWaypoints) return;
  StorePoint(d, I32(data + 2), I32(data + 6), 1.0);  // a segment start
  // The size covers everything held so far, including the start point just stored: 50 differences
  // after the first start give 51. The cursor then serves as a countdown, not as a position.
  const int32_t size = std::min<int32_t>(U16(data + 10) + d.m_nWaypointCount, kMaxWaypoints);
  d.m_lsi.listSize = size;
  d.SetWaypointCursor(size);
  d.m_nExpectedRecords = size;
  AskForPoints(d);
}

void Handle915(CGpsDevice& d, const uint8_t* data, uint16_t n) {
  LsiState& s = d.m_lsi;
  if (data[1] != static_cast<uint8_t>(d.m_nRouteNumber) || !s.havePoint) return;  // no previous point
  int32_t k = U16(data + 2);  // the parse checked that n holds them
  k = std::min<int32_t>(k, (n - 4) / 4);
  k = std::min<int32_t>(k, kMaxWaypoints - d.m_nWaypointCount);
  for (int32_t i = 0; i < k; ++i) {
    // Differences are signed 16-bit values, so 0xFFFF is a step of -1.
    const auto dy = static_cast<int16_t>(U16(data + 4 + 4 * i));
    const auto dx = static_cast<int16_t>(U16(data + 6 + 4 * i));
    StorePoint(d, s.lastY + dy, s.lastX + dx, 0.0);
  }
  d.SetWaypointCursor(d.m_nWaypointCursor - k);
  const int32_t limit = std::min(s.listSize, static_cast<int32_t>(kMaxWaypoints));
  if (d.m_nWaypointCount < limit) {
    AskForPoints(d);
  } else if (d.m_nTransferType == kAllOfThem && d.m_nRouteNumber + 1 < s.receiverTracks) {
    ++d.m_nRouteNumber;
    // Until the next 914 brings a start point there is no base for differences, so Handle915
    // ignores what arrives before it.
    s.havePoint = 0;
    LsiSendRequest(d, 6, d.m_nRouteNumber, nullptr, 0);
  } else {
    d.SetWaypointCount(limit);
    EndTransfer(d);
  }
}

void ResetReader(CGpsDevice& d) {
  d.m_lsi.state = 0;
  d.m_lsi.count = 0;
}

}  // namespace

// Assembles one frame a byte at a time, looking for 0x55, then 0x81, then the rest of the header,
// then the data. State and count live in the device, so a frame cut short by an empty port resumes
// on the next call. Returns the frame length, kNoData when none is complete, or -1 when the port
// reports another negative value.
int LsiReadMessage(CGpsDevice& d) {
  LsiState& s = d.m_lsi;
  uint8_t* buf = d.m_abAssembly.data();
  for (int i = 0; i < kMaxBytesPerRead; ++i) {
    const int b = PortReadByte(d.m_port);
    if (b == -1) return kNoData;
    if (b < 0) return -1;
    const auto byte = static_cast<uint8_t>(b);
    if (s.state == 0 || s.count == 0 || s.count >= kFrameSize) {
      s.state = byte == 0x55 ? 1 : 0;
      buf[0] = byte;
      s.count = 1;
      continue;
    }
    if (s.state == 1) {
      if (byte != 0x81) {
        // A second 0x55 may be the real start, so 55 55 81 is still recognised; buf[0] already
        // holds that value.
        s.state = byte == 0x55 ? 1 : 0;
        continue;
      }
      buf[1] = byte;
      s.count = 2;
      s.state = 2;
      continue;
    }
    buf[s.count++] = byte;
    if (s.state == 2) {
      if (s.count < 8) continue;
      s.state = 0;
      if (Checksum(buf, 7) != buf[7]) continue;  // header checksum failed: dropped
      const uint16_t n = U16(buf + 4);
      if (n == 0) {
        d.m_nAssemblyLength = 8;
        return 8;
      }
      if (8 + n + 1 > kFrameSize) continue;  // longer than any frame: dropped
      s.state = 3;
      continue;
    }
    const uint16_t n = U16(buf + 4);
    const uint16_t total = static_cast<uint16_t>(8 + n + 1);
    if (s.count < total) continue;
    s.state = 0;
    if (Checksum(buf + 8, n) != buf[total - 1]) continue;  // data checksum failed: dropped
    d.m_nAssemblyLength = total;
    return total;
  }
  return kNoData;
}

int LsiParseMessage(CGpsDevice& d) {
  const size_t len = d.m_nFrameLength < kFrameSize ? d.m_nFrameLength : kFrameSize;
  const uint8_t* f = d.m_abFrame.data();
  if (len < 8 || f[0] != 0x55 || f[1] != 0x81) return -1;
  const uint16_t id = U16(f + 2);
  const uint16_t n = U16(f + 4);
  if (8u + n + (n ? 1u : 0u) > len) return -1;
  const uint8_t* data = f + 8;
  d.m_nMessageId = static_cast<int16_t>(id);
  // The data each id reads; shorter messages are dropped.
  int need = 0;
  switch (id) {
    case 910: need = 20; break;
    case 899: need = 26; break;
    // The embedded count is read only when its bytes are present; otherwise the fixed part alone
    // is enough to reject the message. A 901 naming 5 waypoints needs 17 + 10 = 27 bytes.
    case 901: need = n >= 4 ? 17 + 2 * data[3] : 17; break;
    case 914: need = 12; break;
    case 915: need = n >= 4 ? 4 + 4 * U16(data + 2) : 4; break;
    default: break;
  }
  if (n < need) return -1;
  if (id >= 899 && id <= 917) Stamp(d);
  switch (id) {
    case 910: Handle910(d, data); break;
    case 899: Handle899(d, data); break;
    case 901: Handle901(d, data, n); break;
    case 914: Handle914(d, data); break;
    case 915: Handle915(d, data, n); break;
    // These continue an upload from the cursor, while 902 starts the records from slot 0.
    case 900:
    case 916:
    case 917: UploadNext(d); break;
    case 902:
      d.SetWaypointCursor(0);
      UploadNext(d);
      break;
    default: break;
  }
  return 0;
}

int LsiSendRequest(CGpsDevice& d, int kind, int number, const char* name, int value) {
  // Sized for a route, the longest request: 16 fixed bytes plus 2 for each waypoint, which is
  // (count + 8) * 2.
  uint8_t data[(kLsiMaxRouteWaypoints + 8) * 2] = {};
  switch (kind) {
    case 1:
      Put16(data, static_cast<uint32_t>(value));
      return Send(d, 771, data, 2);
    case 2:
      Put16(data, static_cast<uint32_t>(number == kAllOfThem ? 0 : number));
      return Send(d, 773, data, 2);
    case 3: return 0;
    case 4: {
      const int32_t count = d.m_nWaypointCount;
      if (count < 0 || count > kLsiMaxRouteWaypoints) return -1;  // the count travels in 8 bits
      Put16(data, static_cast<uint32_t>(number));
      data[2] = static_cast<uint8_t>(count);
      if (name) std::memcpy(data + 3, name, strnlen(name, 13));
      for (int32_t i = 0; i < count; ++i) Put16(data + 16 + 2 * i, static_cast<uint32_t>(d.m_lsi.startNumber + i));
      return Send(d, 774, data, static_cast<uint16_t>((count + 8) * 2));
    }
    case 5: {
      const int32_t cur = d.m_nWaypointCursor;
      if (cur >= d.m_nWaypointCount || cur >= kMaxWaypoints) return -1;
      data[0] = static_cast<uint8_t>(number);
      int32_t y, x;
      Mercator(d.m_waypoints[static_cast<size_t>(cur)], &y, &x);
      Put32(data + 1, y);
      Put32(data + 5, x);
      // The first point travels as absolute coordinates and the later ones as differences in 789,
      // so the count leaves it out; sentY and sentX become the base for those differences.
      Put16(data + 9, static_cast<uint32_t>(UploadPointCount(d) - 1));
      d.m_lsi.sentY = y;
      d.m_lsi.sentX = x;
      d.SetWaypointCursor(cur + 1);
      return Send(d, 788, data, 11);
    }
    case 6:
      data[0] = static_cast<uint8_t>(number);
      return Send(d, 786, data, 1);
    default: return -1;
  }
}

int LsiServiceTransfer(CGpsDevice& d) {
  LsiState& s = d.m_lsi;
  // Restoring comes before a new command is taken up, so that savedProtocol below does not record
  // LSI100 itself as the protocol to return to. A failed transfer restores it as well.
  if (d.m_bTransferDone.load() && s.switched) {
    d.m_nProtocol = s.savedProtocol;
    s.switched = 0;
    ResetReader(d);
  }
  const int32_t command = d.m_nTransferCommand;
  if (command == 0) return 0;
  if (command == kUploadRoute && d.m_nWaypointCount > kLsiMaxRouteWaypoints) {
    EndTransfer(d, false);  // 774 carries the count in 8 bits: nothing is sent
    return 0;
  }
  s.savedProtocol = d.m_nProtocol;
  if (d.m_nProtocol != eNAV_LSI100) {
    plat::SleepFor(200);
    d.m_nProtocol = eNAV_LSI100;
    s.switched = 1;
    // Bytes half-assembled under the other protocol must not be taken as the start of an LSI100
    // frame.
    ResetReader(d);
    Send(d, 13, nullptr, 0);
    plat::SleepFor(200);
  }
  Send(d, 782, nullptr, 0);
  if (command != kUploadWaypoints && command != kUploadRoute && command != kUploadTrack) {
    d.m_nExpectedRecords = 0;
    d.SetWaypointCount(0);
    d.SetWaypointCursor(0);
    s.listSize = 0;
  }
  // Clearing the command stops the next call from starting again, while the operation stays set
  // because the handlers choose their next step by it.
  d.m_nTransferCommand = 0;
  Stamp(d);
  return 0;
}

GpsProtocolHandlers LsiHandlers() {
  GpsProtocolHandlers h;
  h.ReadFrame = LsiReadMessage;
  h.ParseFrame = LsiParseMessage;
  return h;
}

}  // namespace gps
