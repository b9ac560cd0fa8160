// Garmin packet handling: position, status, date, satellites, raw measurements, almanac, capabilities,
// product data, route headers and the waypoint/route/track records of a download.
#include <gps/engine/binary_common.h>
#include <gps/engine/device.h>
#include <gps/engine/garmin.h>
#include <gps/engine/gps_time.h>

#include <cmath>
#include <cstring>

namespace gps {

// Defined with the record layouts; called here when packet 6 acknowledges something, which is what
// moves an upload on.
void GarminUploadNext(CGpsDevice& d, uint8_t acked);

namespace {

constexpr double kDegPerRad = 57.29577951308232;
// Turns radians into semicircles, the angle unit of the packed almanac.
constexpr double kInvPi = 0.3183098861837907;

bool IsNamedLayout(int layout) {
  return layout == kGarminLayoutD105 || layout == kGarminLayoutD108 || layout == kGarminLayoutD109;
}

// The least data size each id reads; −1 for ids whose bound depends on the layout.
int MinSize(const CGpsDevice& d, uint8_t id) {
  // Each bound is the end of the last field the handler reads without a check: packet 51 reads
  // four bytes at 60, hence 64, and packet 31 four at 38, hence 42. A handler that reads further
  // needs its bound raised here. Packets 26 and 253 pass with 0 because their loops are bounded by
  // the size itself.
  switch (id) {
    case 6: return 1;
    case 12: return 2;
    case 13: return 3;
    case 14: return 8;
    case 27: return 2;
    case 29: return 1;
    case 31: return 42;
    case 51: return 64;
    case 56: return 37;
    case 255: return 2;
    case 30: case 34: case 35: return GarminRecordMinSize(d, id);
    default: return 0;
  }
}

void HandlePosition(CGpsDevice& d, const uint8_t* p) {
  // The height above the ellipsoid plus the ellipsoid's height above sea level gives the height
  // above sea level.
  d.m_dElevation = static_cast<double>(GetF32(p)) + static_cast<double>(GetF32(p + 54));
  d.m_dEhpe = GetF32(p + 8);
  d.m_dEvpe = GetF32(p + 12);
  const uint16_t raw = GetU16(p + 16);
  // 0 and 1 both become 1, 2 to 5 are kept, and a larger value falls back to 1.
  const int fix = raw <= 1 ? 1 : (raw <= 5 ? raw : 1);
  d.m_nFixStatus = fix;
  const double tow = GetF64(p + 18);
  const int64_t days = static_cast<int32_t>(GetU32(p + 60));
  // The day count starts at 31 December 1989, 3647 days or exactly 521 weeks after the GPS epoch:
  // day 6 is still week 521 and day 7 is week 522. The 64-bit sum cannot overflow.
  const double week = static_cast<double>((days + 3647) / 7);
  if (std::isfinite(tow)) {
    d.m_dGpsWeek = week;
    d.m_dGpsTimeOfWeek = tow;
    SetGpsDateTime(d, week, tow);
  }
  const double lat = GetF64(p + 26) * kDegPerRad;
  const double lon = GetF64(p + 34) * kDegPerRad;
  if (std::isfinite(lat) && std::isfinite(lon)) {
    d.m_dReportedLatitude = lat;
    d.m_dReportedLongitude = lon;
    // The reported position follows each finite fix; the main position moves only on status 3.
    if (fix == 3) {
      d.m_dLatitude = lat;
      d.m_dLongitude = lon;
    }
  }
  const double east = GetF32(p + 42);
  const double north = GetF32(p + 46);
  if (!std::isfinite(east) || !std::isfinite(north)) return;
  SetVelocity(d, east, north, false);
}

// Gathers one satellite per packet into the channel with the same index as its satellite view, so
// packet 26 must have listed the satellite first; one not in view is not stored. The two layouts
// hold the same fields at different offsets, and only the satellite byte at 36 is common.
void HandleRaw(CGpsDevice& d, const uint8_t* p) {
  const int sat = p[36] + 1;
  const bool wide = d.m_nSubMake == kGarminLayoutD108 || d.m_nSubMake == kGarminLayoutD109;
  const double t = GetF64(p + (wide ? 8 : 28));
  const uint32_t cycles = GetU32(p + (wide ? 16 : 0));
  const uint32_t whole = GetU32(p + (wide ? 24 : 10));
  const uint16_t doppler = GetU16(p + (wide ? 32 : 8));
  const double range = GetF64(p + (wide ? 0 : 14));
  if (!std::isfinite(t)) return;  // a time that cannot be compared: the packet is ignored
  for (int k = 0; k < kMaxUsedInSolution; ++k) {
    if (d.m_satView[static_cast<size_t>(k)].prn != sat) continue;
    // A change of whole second starts a new epoch. The channels are cleared before this satellite
    // is stored, so measurements of two seconds never mix.
    if (std::trunc(t) != std::trunc(d.m_dMeasurementTime)) {
      for (auto& c : d.m_channels) c = GpsChannel{};
    }
    d.m_dMeasurementTime = t;
    d.m_dGpsTimeOfWeek = t;
    d.m_rawEpoch.Publish(d.m_dGpsWeek, t);
    GpsChannel& c = d.m_channels[static_cast<size_t>(k)];
    c.prn = sat;
    c.pseudorange = range;
    // The low 11 bits are a fraction in 1/2048 cycle: 1024 with 100 whole cycles gives 100.5.
    c.carrierPhase = (cycles & 0x7FF) * 0.00048828125 + whole;
    // The count is offset by 32768, so a raw 32768 means zero.
    c.doppler = static_cast<double>(doppler) - 32768.0;
  }
  d.SetChanCount(12);
  // The epoch is complete once each viewed satellite numbered 1 to 32 has its own channel filled.
  bool complete = true;
  for (int k = 0; k < kMaxUsedInSolution; ++k) {
    const int prn = d.m_satView[static_cast<size_t>(k)].prn;
    if (prn >= 1 && prn <= 32 && d.m_channels[static_cast<size_t>(k)].prn != prn) complete = false;
  }
  if (complete) d.m_bMeasurementsValid = 1;
}

void HandleAlmanac(CGpsDevice& d, const uint8_t* p) {
  GpsAlmanacStore& a = d.m_almanac;
  if (a.complete) return;
  int index = -1;
  for (int i = 0; i < kAlmanacEntries; ++i) {
    const auto& e = a.entries[static_cast<size_t>(i)];
    // Two zero bytes mark a free entry. A packed one starts with the week plus 1023, which is not
    // zero even for week 0.
    if (e[0] == 0 && e[1] == 0) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    a.complete = 1;
    return;
  }
  uint8_t entry[kAlmanacEntrySize];
  // A refused record leaves the entry free for the next one.
  if (!GarminPackAlmanac(p, index, entry)) return;
  std::memcpy(a.entries[static_cast<size_t>(index)].data(), entry, kAlmanacEntrySize);
  if (index == kAlmanacEntries - 1) a.complete = 1;
}

// Text of a route header at `from`, at most `limit` characters and never past the packet.
void HeaderText(const uint8_t* p, int size, int from, int limit, char* out) {
  int n = 0;
  while (from + n < size && n < limit && p[from + n] != 0) {
    out[n] = static_cast<char>(p[from + n]);
    ++n;
  }
  // The NUL comes on top of the limit, so `out` needs limit + 1 bytes.
  out[n] = 0;
}

// Uploaded names are padded with blanks and upper-cased, so both sides of a comparison go through
// this first.
void TrimAndUpper(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
  for (size_t i = 0; i < n; ++i)
    if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
}

void HandleRouteHeader(CGpsDevice& d, const uint8_t* p, int size) {
  // Bit 1 of the step is set only while a route is being downloaded. Otherwise the header is
  // simply taken over as the current number and name.
  if (!(d.m_nRouteStep & 1)) {
    d.m_nRouteNumber = p[0];
    std::memset(d.m_szRouteName, 0, sizeof(d.m_szRouteName));
    HeaderText(p, size, 1, 50, d.m_szRouteName);
    return;
  }
  char header[64] = {};
  bool match = false;
  const int product = d.m_nSubMake;
  const bool byName = IsNamedLayout(product);
  // m_nSubMake holds the product number from packet 255 until packet 253 replaces it with a
  // layout, so both kinds of value are tested here.
  const bool byComment = product == 72 || product == 119 || product == 129;
  if (byName || byComment) {
    HeaderText(p, size, byName ? 0 : 1, 50, header);
    char wanted[64] = {};
    std::memcpy(wanted, d.m_szRouteName, strnlen(d.m_szRouteName, 50));
    char got[64] = {};
    std::memcpy(got, header, sizeof(got));
    const size_t wl = std::strlen(wanted);
    // With a wanted name of 20 characters or more, a longer received one is compared over the
    // wanted length only.
    if (wl >= 20 && std::strlen(got) > wl) got[wl] = 0;
    TrimAndUpper(wanted);
    TrimAndUpper(got);
    match = std::strcmp(wanted, got) == 0;
  } else {
    HeaderText(p, size, 1, 50, header);
    match = d.m_nRouteNumber == p[0];
  }
  // Bit 16 lets GarminStoreRecord keep the route points that follow; clearing the high bits makes
  // it skip them until a header matches. Number 99 accepts each header.
  if (match || d.m_nRouteNumber == 99) {
    d.m_nRouteStep |= 16;
    std::memset(d.m_szRouteName, 0, sizeof(d.m_szRouteName));
    std::memcpy(d.m_szRouteName, header, strnlen(header, 50));
  } else {
    d.m_nRouteStep &= ~0xF0u;
  }
}

// The product packet starts a pending transfer. GarminServiceTransfer zeroes the step and asks for
// this packet; a step other than 0 means the transfer already runs, and then only the product
// number is taken.
void HandleProduct(CGpsDevice& d, const uint8_t* p) {
  d.m_nSubMake = static_cast<int16_t>(GetU16(p));
  if (d.m_nRouteStep != 0) return;
  const int op = d.m_nTransferOp;
  if (op < 1 || op > 6) return;
  // Operations 3 to 5 are uploads: the stored waypoints are the data to send and must survive.
  if (op != 3 && op != 4 && op != 5) {
    d.m_nExpectedRecords = 0;
    d.SetWaypointCount(0);
  }
  d.SetWaypointCursor(0);
  switch (op) {
    case 1: d.m_nRouteStep = 2; GarminSendTransfer(d, 1, 0, nullptr, 0); break;
    case 2: d.m_nRouteStep = 1; GarminSendTransfer(d, 2, 0, nullptr, 0); break;
    // A track upload opens with the records packet as the other uploads do; its header (with the
    // track-with-header capability only) goes once, on the records packet's acknowledgement.
    case 3:
    case 4:
    case 5: d.m_nRouteStep = 8; GarminSendTransfer(d, 3, 0, nullptr, d.m_nWaypointCount); break;
    case 6: d.m_nRouteStep = 4; GarminSendTransfer(d, 6, 0, nullptr, 0); break;
    default: break;
  }
}

}  // namespace

// Scales each field by a power of two and stores it most significant byte first. An eccentricity
// of 0.01 at scale −21 gives 20971.52, cut to 20971, or bytes 51 EB. The entry is written only
// when all fields fit, so a failure leaves it untouched.
bool GarminPackAlmanac(const uint8_t* p, int index, uint8_t* entry) {
  struct Field {
    double value;
    int at, bits, scale;
  };
  const double ecc = GetF32(p + 14), toa = GetF32(p + 2), incl = GetF32(p + 38), rate = GetF32(p + 34);
  const double sqrtA = GetF32(p + 18), raan = GetF32(p + 30), perigee = GetF32(p + 26), m0 = GetF32(p + 22);
  // Columns are value, byte offset, width in bits and exponent. The inclination is stored relative
  // to 0.3 semicircles, the subtracted 0.942 radians. Week 65535 gives 66558, too large for 16
  // bits, so that record is refused.
  const Field fields[] = {
      {static_cast<double>(GetU16(p)) + 1023.0, 0, 16, 0},
      {ecc, 3, 16, -21},
      {toa, 5, 8, 12},
      {(incl - 0.9424777960769379) * kInvPi, 6, 16, -19},
      {rate * kInvPi, 8, 16, -38},
      {sqrtA, 11, 24, -11},
      {raan * kInvPi, 14, 24, -23},
      {perigee * kInvPi, 17, 24, -23},
      {m0 * kInvPi, 20, 24, -23},
  };
  uint8_t out[kAlmanacEntrySize] = {};
  for (const Field& f : fields) {
    if (!std::isfinite(f.value)) return false;
    const double v = std::trunc(std::ldexp(f.value, -f.scale));
    // Fits the field read as signed or unsigned.
    if (v < -std::ldexp(1.0, f.bits - 1) || v > std::ldexp(1.0, f.bits) - 1) return false;
    // Going through int64_t keeps a negative value's two's complement bits.
    const uint32_t bits = static_cast<uint32_t>(static_cast<int64_t>(v));
    for (int i = 0; i < f.bits / 8; ++i) out[f.at + i] = static_cast<uint8_t>(bits >> (f.bits - 8 * (i + 1)));
  }
  // The letter comes from the slot, so arrival order decides it.
  out[2] = static_cast<uint8_t>('A' + index);
  std::memcpy(entry, out, kAlmanacEntrySize);
  return true;
}

// Works on the unstuffed frame of id, size, data and checksum, and checks it again in full before
// a handler reads it. The handlers index the data without checks of their own, relying on MinSize.
int GarminParsePacket(CGpsDevice& d) {
  const int len = d.m_nFrameLength;
  const uint8_t* f = d.m_abFrame.data();
  if (len < 3 || len > kFrameSize || f[1] + 3 != len || GarminChecksum(f, static_cast<uint32_t>(len - 1)) != f[len - 1])
    return kNotHandled;
  const uint8_t id = f[0];
  const int n = f[1];
  const uint8_t* p = f + 2;
  d.m_nMessageId = id;
  if (id < 6) return kNotHandled;
  if (n < MinSize(d, id)) return kNotHandled;
  switch (id) {
    case 6:
      d.m_bResendPending = 0;
      // Acknowledgements of 254 and 28 answer plain requests and must not send the next upload
      // item.
      if (p[0] != 254 && p[0] != 28) GarminUploadNext(d, p[0]);
      return 0;
    case 9: d.m_bResendPending = 0; return 0;
    case 10:
    case 17: return 0;
    case 12:
      d.SetWaypointCursor(d.m_nWaypointCount);
      // A failed acknowledgement returns before the transfer state is touched, so the transfer
      // stays open.
      if (GarminAck(d, 12) != 0) return kNotHandled;
      d.m_nRouteStep = 0;
      d.m_nTransferOp = 0;
      d.m_nTransferCommand = 0;
      // Raised last, when the rest of the transfer state is already settled.
      d.m_bTransferDone.store(1);
      return 0;
    case 13:
      if (p[0] == 7) {
        const int fix = p[2] == 2 ? 2 : (p[2] == 3 ? 3 : 1);
        d.m_nFixStatus = fix;
        if (fix >= 2) d.m_bNewFix = 1;
      }
      return GarminAck(d, id);
    case 14:
      d.m_nMonth = p[0];
      d.m_nDay = p[1];
      d.m_nYear = static_cast<int16_t>(GetU16(p + 2));
      d.m_nHour = static_cast<int16_t>(GetU16(p + 4));
      d.m_nMinute = p[6];
      d.m_nSecond = p[7];
      return 0;
    case 26: {  // whole entries; bytes after the last are ignored
      // At most 12 entries are taken; 20 bytes give 2.
      const int count = n / 8 > 12 ? 12 : n / 8;
      const bool wide = d.m_nSubMake == kGarminLayoutD108 || d.m_nSubMake == kGarminLayoutD109;
      for (int k = 0; k < count; ++k) {
        const uint8_t* e = p + 8 * k;
        GpsSatView& s = d.m_satView[static_cast<size_t>(k)];
        s.prn = (wide ? e[5] : e[0]) + 1;
        s.elevation = wide ? e[4] : e[1];
        s.snr = static_cast<int16_t>(GetU16(e + (wide ? 2 : 4)));
      }
      d.SetSatCount(count);
      d.m_bLastGsv = 1;
      return GarminAck(d, id);
    }
    case 27:
      // One more than announced, so the last expected record still gets an ordinary
      // acknowledgement: with 10 announced the limit is 11, and the tenth record is answered with
      // its own id. Only an eleventh stored record would be answered with 12.
      d.m_nExpectedRecords = GetU16(p) + 1;
      return GarminAck(d, id);
    case 29:
      HandleRouteHeader(d, p, n);
      return GarminAck(d, id);
    case 30:
    case 34:
    case 35:
    case 98:
    case 99:
      if (id == 30 || id == 34 || id == 35) GarminStoreRecord(d, id, p, n);
      return GarminAck(d, d.m_nWaypointCount < d.m_nExpectedRecords ? id : 12);
    case 31:
      HandleAlmanac(d, p);
      return GarminAck(d, id);
    case 51: HandlePosition(d, p); return 0;
    case 56: HandleRaw(d, p); return 0;
    case 253:  // whole entries; bytes after the last are ignored
      for (int i = 0; i + 3 <= n; i += 3) {
        const uint16_t v = GetU16(p + i + 1);
        if (p[i] == 'D') {
          // The last matching entry decides the layout. Without one, m_nSubMake keeps the product
          // number and records are handled as D100.
          if (v == 105 || v == 106) d.m_nSubMake = kGarminLayoutD105;
          else if (v == 108) d.m_nSubMake = kGarminLayoutD108;
          else if (v == 109) d.m_nSubMake = kGarminLayoutD109;
        } else if (p[i] == 'A' && v == 301) {
          // Switches track points from 13 to 21 bytes, for storing as well as sending.
          d.m_garmin.trackWithHeader = 1;
        }
      }
      return 0;
    case 255: {
      // The acknowledgement goes first: HandleProduct may send a transfer request, which must end
      // up as the one kept for resending.
      int rc = GarminAck(d, id);
      HandleProduct(d, p);
      return rc;
    }
    default: return kNotHandled;
  }
}

}  // namespace gps
