// Garmin waypoint, route and track record layouts (D100-D109, D200-D202, D210, D300, D301), the upload
// sequence driven by acknowledgements, and the transfer service for makes 3 and 5.
#include <gps/engine/device.h>
#include <gps/engine/garmin.h>
#include <gps/engine/gps_time.h>

#include <plat/sys/clock.h>

#include <cmath>
#include <cstring>
#include <ctime>

namespace gps {

namespace {

// 180 / 2^31, the size of one semicircle unit in degrees.
constexpr double kSemicircleDegrees = 8.381903171539307e-8;
// The inverse, 2^31 / 180: 45 degrees becomes 536870912, or 2^29.
constexpr double kDegreesSemicircle = 11930464.711111112;

int32_t ToSemicircles(double degrees) {
  int32_t v = 0;
  // A value that cannot be converted is sent as 0.
  return ToInt32(degrees * kDegreesSemicircle, &v) ? v : 0;
}

double FromSemicircles(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)) * kSemicircleDegrees; }

bool IsNamedLayout(int layout) {
  return layout == kGarminLayoutD105 || layout == kGarminLayoutD108 || layout == kGarminLayoutD109;
}

// Copies up to `limit` bytes of text from data[from..size) stopping at a NUL; the count copied.
size_t CopyText(char* out, size_t limit, const uint8_t* data, int from, int size) {
  // No NUL is written, so callers zero the destination first.
  size_t n = 0;
  while (from + static_cast<int>(n) < size && n < limit && data[from + n] != 0) {
    out[n] = static_cast<char>(data[from + n]);
    ++n;
  }
  return n;
}

// "%-W.Ws" into a fixed field: the text cut or padded with blanks.
void PutPadded(uint8_t* out, const char* text, size_t textMax, size_t width) {
  size_t i = 0;
  // Stops at textMax as well as at the NUL. "HOME" in a field of 6 becomes "HOME" and two blanks.
  for (; i < width && i < textMax && text[i]; ++i) out[i] = static_cast<uint8_t>(text[i]);
  for (; i < width; ++i) out[i] = ' ';
}

void PutPosition(uint8_t* out, const GpsWaypoint& w) {
  PutU32(out, static_cast<uint32_t>(ToSemicircles(w.latitude)));
  PutU32(out + 4, static_cast<uint32_t>(ToSemicircles(w.longitude)));
}

// 18 bytes, enough to fill the gap between offset 6 and the position at 24 in D108 and D109.
void PutSubclass(uint8_t* out) {
  std::memset(out, 0, 6);
  std::memset(out + 6, 0xFF, 12);
}

// Name and comment as an upload sends them: upper case, anything other than NUL, "-", digits and
// letters turned into "-" (blanks kept in the comment).
void Sanitise(const GpsWaypoint& in, char name[16], char comment[21]) {
  auto fix = [](char c, bool keepBlank) -> char {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c == 0 || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c;
    if (keepBlank && c == ' ') return c;
    return '-';
  };
  // Zeroing first keeps both texts terminated at full length. A name "Camp 1" becomes "CAMP-1",
  // while as a comment it becomes "CAMP 1".
  std::memset(name, 0, 16);
  std::memset(comment, 0, 21);
  for (int i = 0; i < 15 && in.name[i]; ++i) name[i] = fix(in.name[i], false);
  for (int i = 0; i < 20 && in.comment[i]; ++i) comment[i] = fix(in.comment[i], true);
}

void Stamp(CGpsDevice& d) { d.m_tLastTransfer = static_cast<int64_t>(std::time(nullptr)); }

// Leaves the same idle state as a received packet 12. The done flag goes up last and lets
// GarminServiceTransfer restore the earlier protocol.
void EndTransfer(CGpsDevice& d) {
  d.m_nRouteStep = 0;
  d.m_nTransferOp = 0;
  d.m_nTransferCommand = 0;
  d.m_bTransferDone.store(1);
}

// Keeps the frame for resending; the pending flag falls when the receiver answers with packet 6 or
// 9.
int SendData(CGpsDevice& d, uint8_t id, const uint8_t* data, uint8_t size) {
  auto f = GarminFrame(id, data, size);
  d.SetLastRequest(f.data(), static_cast<uint32_t>(f.size()));
  d.m_bResendPending = 1;
  return PortWrite(d.m_port, f.data(), static_cast<uint32_t>(f.size())) == 0 ? 0 : kWriteFailed;
}

}  // namespace

// Writes the record in the receiver's layout and returns its size, or 0 for a slot out of range.
// `out` must hold 93 bytes, the longest layout. Offsets here mirror those in GarminStoreRecord, so
// change them together.
int GarminBuildWaypoint(const CGpsDevice& d, int slot, bool routePoint, uint8_t* out) {
  if (slot < 0 || slot >= kMaxWaypoints) return 0;
  const GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(slot)];
  char name[16], comment[21];
  Sanitise(w, name, comment);
  const int layout = d.m_nSubMake;
  const uint16_t symbol = routePoint ? 170 : 178;
  if (layout == kGarminLayoutD105) {
    // Position 8, symbol 2, name 15 and a zero byte left by the memset: 26.
    if (!routePoint) {  // D105
      std::memset(out, 0, 26);
      PutPosition(out, w);
      PutU16(out + 8, 170);
      PutPadded(out + 10, name, 15, 15);
      return 26;
    }
    std::memset(out, 0, 41);  // D106
    PutPosition(out + 14, w);
    PutU16(out + 22, 170);
    PutPadded(out + 24, name, 15, 15);
    return 41;
  }
  if (layout == kGarminLayoutD108 || layout == kGarminLayoutD109) {
    const bool d109 = layout == kGarminLayoutD109;
    const int size = d109 ? 93 : 89;
    std::memset(out, 0, static_cast<size_t>(size));
    if (d109) {
      out[0] = 1;
      out[3] = 0x70;
    } else {
      out[3] = 0x60;
    }
    PutU16(out + 4, symbol);
    PutSubclass(out + 6);
    PutPosition(out + 24, w);
    // The name starts at 48, or at 52 in D109 with its four extra bytes.
    int at = 24 + 8 + 12 + 4;
    if (d109) {
      std::memset(out + at, 0xFF, 4);
      at += 4;
    }
    PutPadded(out + at, name, 15, 15);
    out[at + 15] = 0;
    // Behind the comment five zero bytes remain from the memset: 48 + 16 + 20 + 5 = 89, or 93 for
    // D109. The first of them ends the comment.
    PutPadded(out + at + 16, comment, 20, 20);
    return size;
  }
  // D100
  std::memset(out, 0, 58);
  PutPadded(out, name, 15, 6);
  PutPosition(out + 6, w);
  // The time goes through the coordinate scaling, just as GarminStoreRecord reads it back; the two
  // must stay a pair.
  PutU32(out + 14, static_cast<uint32_t>(ToSemicircles(w.time)));
  PutPadded(out + 18, comment, 20, 40);
  return 58;
}

// Covers the fixed fields and at least the first byte of the name: it starts at 10 in D105, 24 in
// D106, 48 in D108 and 52 in D109. D100 needs its whole 18 + 16 bytes.
int GarminRecordMinSize(const CGpsDevice& d, uint8_t id) {
  if (id == 34) return d.m_garmin.trackWithHeader ? 21 : 13;
  switch (d.m_nSubMake) {
    case kGarminLayoutD105: return (d.m_nRouteStep & 2) ? 11 : 25;  // D105, or D106 in a route
    case kGarminLayoutD108: return 49;
    case kGarminLayoutD109: return 53;
    default: return 34;
  }
}

bool GarminStoreRecord(CGpsDevice& d, uint8_t id, const uint8_t* data, int size) {
  // A full store ends the transfer instead of overwriting; the record is dropped.
  if (d.m_nWaypointCount >= kMaxWaypoints) {
    EndTransfer(d);
    return false;
  }
  const uint32_t bits = d.m_nRouteStep;
  if (id == 30 || id == 35) {
    // Bit 2 is a waypoint download, which keeps each record. Bit 1 is a route download, which
    // needs bit 16 from a matching route header as well.
    const bool wanted = (bits & 2) || ((bits & 1) && (bits & 16));
    if (!wanted) return false;
  } else if (id != 34) {
    return false;
  }
  // The count is the next free slot and is raised only after the slot has been filled.
  GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(d.m_nWaypointCount)];
  const int layout = d.m_nSubMake;
  if (id == 34) {
    std::memset(w.name, 0, sizeof(w.name));
    std::memset(w.comment, 0, sizeof(w.comment));
    w.latitude = FromSemicircles(data);
    w.longitude = FromSemicircles(data + 4);
    // The new-track byte: the segment flag of the point.
    w.time = data[d.m_garmin.trackWithHeader ? 20 : 12];
    if (layout != kGarminLayoutD108) Stamp(d);
    d.SetWaypointCount(d.m_nWaypointCount + 1);
    return true;
  }
  std::memset(w.name, 0, sizeof(w.name));
  std::memset(w.comment, 0, sizeof(w.comment));
  if (layout == kGarminLayoutD105) {
    const bool d106 = !(bits & 2);
    const int pos = d106 ? 14 : 0;
    const int nameAt = d106 ? 24 : 10;
    w.latitude = FromSemicircles(data + pos);
    w.longitude = FromSemicircles(data + pos + 4);
    size_t n = CopyText(w.name, 15, data, nameAt, size);
    // This layout has no comment field, so the name serves as both.
    std::memcpy(w.comment, w.name, n);
  } else if (layout == kGarminLayoutD108 || layout == kGarminLayoutD109) {
    const int nameAt = layout == kGarminLayoutD109 ? 52 : 48;
    w.latitude = FromSemicircles(data + 24);
    w.longitude = FromSemicircles(data + 28);
    CopyText(w.name, 15, data, nameAt, size);
    // The comment follows the name's NUL, searched for within the packet only.
    int nul = nameAt;
    while (nul < size && data[nul] != 0) ++nul;
    if (nul < size) CopyText(w.comment, 20, data, nul + 1, size);
    w.time = 0;
  } else {
    // The D100 name has six places and no terminator, so the limit alone ends it.
    CopyText(w.name, 6, data, 0, size);
    w.latitude = FromSemicircles(data + 6);
    w.longitude = FromSemicircles(data + 10);
    w.time = FromSemicircles(data + 14);
    CopyText(w.comment, 16, data, 18, size);
  }
  Stamp(d);
  d.SetWaypointCount(d.m_nWaypointCount + 1);
  return true;
}

// The next upload item after an acknowledgement of `acked`.
void GarminUploadNext(CGpsDevice& d, uint8_t acked) {
  // The operation says whether an upload runs at all; m_nTransferType is the state that picks the
  // next packet. A two-point route in a linked layout goes: header on the acknowledgement of 27,
  // then point, link, point, link, and the end packet, one for each acknowledgement. EndTransfer
  // zeroes the operation, so the acknowledgement of the end packet stops here.
  const int op = d.m_nTransferOp;
  if (op != 3 && op != 4 && op != 5) return;
  if (acked == 10 || acked == 12) return;
  const int layout = d.m_nSubMake;
  const bool named = IsNamedLayout(layout);
  const bool linked = layout == kGarminLayoutD108 || layout == kGarminLayoutD109;
  int type = d.m_nTransferType;
  // After the last route point of a linked layout its link still goes out before the end.
  if (d.m_nWaypointCursor >= d.m_nWaypointCount && type != 9) {
    // The end packet names the command it closes: 7 for waypoints, 6 for tracks and 4 for routes,
    // the same numbers GarminSendTransfer uses to request them.
    uint8_t c = (type == 3) ? 7 : (type == 5 || type == 10) ? 6 : 4;
    const uint8_t data[2] = {c, 0};
    SendData(d, 12, data, 2);
    EndTransfer(d);
    return;
  }
  uint8_t buf[128];
  switch (type) {
    case 3: {
      int n = GarminBuildWaypoint(d, d.m_nWaypointCursor, false, buf);
      SendData(d, 35, buf, static_cast<uint8_t>(n));
      d.SetWaypointCursor(d.m_nWaypointCursor + 1);
      Stamp(d);
      break;
    }
    case 4:
      // The route header may go out only once the record count has been acknowledged.
      if (acked != 27) return;
      if (named)
        GarminSendTransfer(d, 7, d.m_nRouteNumber, d.m_szRouteName, 0);
      else
        GarminSendTransfer(d, 4, d.m_nRouteNumber, d.m_szRouteName, 0);
      d.m_nTransferType = 8;
      break;
    case 8: {
      int n = GarminBuildWaypoint(d, d.m_nWaypointCursor, true, buf);
      SendData(d, 30, buf, static_cast<uint8_t>(n));
      d.SetWaypointCursor(d.m_nWaypointCursor + 1);
      Stamp(d);
      // In a linked layout the link record has to come between two points, so the state alternates
      // between 8 and 9.
      d.m_nTransferType = linked ? 9 : 8;
      break;
    }
    case 9:
      // 2 bytes of class, 18 of subclass and a final zero, the empty name: 21.
      std::memset(buf, 0, 21);
      PutU16(buf, 0x00FF);
      PutSubclass(buf + 2);
      SendData(d, 98, buf, 21);
      Stamp(d);
      d.m_nTransferType = 8;
      break;
    case 5:
    case 10: {
      // The header goes out once; state 10 then sends the points in the longer form. Without the
      // capability the state stays 5 and the points are 13 bytes.
      if (type == 5 && d.m_garmin.trackWithHeader) {
        GarminSendTransfer(d, 5, d.m_nRouteNumber, d.m_szRouteName, 0);
        d.m_nTransferType = 10;
        break;
      }
      const GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(d.m_nWaypointCursor)];
      const bool d301 = type == 10;
      const uint8_t size = d301 ? 21 : 13;
      std::memset(buf, 0, size);
      PutPosition(buf, w);
      // The last byte marks the start of a track and is set on the first point only.
      // GarminStoreRecord reads it at the same place, 12 or 20.
      buf[size - 1] = d.m_nWaypointCursor == 0 ? 1 : 0;
      SendData(d, 34, buf, size);
      d.SetWaypointCursor(d.m_nWaypointCursor + 1);
      Stamp(d);
      break;
    }
    default: break;
  }
}

// Called repeatedly: a pending command moves the port to the Garmin protocol and begins the
// exchange, and a later call after completion moves it back. The packets between are handled by
// GarminParsePacket.
int GarminServiceTransfer(CGpsDevice& d) {
  GarminState& g = d.m_garmin;
  const int cmd = d.m_nTransferCommand;
  if (cmd != 0) {
    // Stored plus one so that 0 can mean nothing saved. A second command before the return keeps
    // the first saved protocol.
    if (g.switchedFrom == 0) g.switchedFrom = d.m_nProtocol + 1;
    if (d.m_nProtocol != eNAV_GRMN_BIN) {
      ClosePort(d.m_port);
      // The protocol changes while the port is closed, so it reopens with the matching serial
      // settings.
      d.m_nProtocol = eNAV_GRMN_BIN;
      SetSerialDefaults(d, eNAV_GRMN_BIN);
      if (OpenPort(d.m_port) != 0) return 0;
    }
    plat::SleepFor(100);
    // Drops a half-read packet, since bytes from before the switch would spoil the next one.
    g.readerState = 0;
    d.m_nAssemblyLength = 0;
    d.m_bDataSeen = 1;
    // Must be 0 before the product packet arrives, or HandleProduct would take the transfer for
    // one already running.
    d.m_nRouteStep = 0;
    GarminSendRequest(d, 3);
    d.m_nTransferCommand = 0;
    // Uploads keep the stored waypoints, which are what they send; downloads start from an empty
    // list.
    if (cmd != 3 && cmd != 4 && cmd != 5) {
      d.m_nExpectedRecords = 0;
      d.SetWaypointCount(0);
    }
    d.SetWaypointCursor(0);
  }
  if (d.m_bTransferDone.load() && g.switchedFrom != 0) {
    const int saved = g.switchedFrom - 1;
    // Cleared before the port is touched, so the return happens once per transfer.
    g.switchedFrom = 0;
    if (saved != d.m_nProtocol) {
      ClosePort(d.m_port);
      d.m_nProtocol = static_cast<int16_t>(saved);
      SetSerialDefaults(d, saved);
      g.readerState = 0;
      d.m_nAssemblyLength = 0;
      return OpenPort(d.m_port);
    }
  }
  return 1;
}

}  // namespace gps
