/*
 * Plays the receiver's end of the Garmin serial link, so that host code can be tested in memory or
 * over a pseudo-terminal. Incoming bytes gather in m_pending until a packet is whole; a good
 * packet is acknowledged and then either stored as part of an upload or answered from m_queue. One
 * queued packet is outstanding at a time: m_last holds it, m_waiting holds its id, and the host's
 * acknowledgement releases the next. GarminEmulator runs a GarminDevice on its own thread, and
 * Finish joins that thread before reading the results.
 */
#include "garmin_emulator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace gps::testing {

namespace {

constexpr uint8_t kDle = 0x10, kEtx = 0x03, kAck = 6, kNak = 21;
constexpr uint8_t kRecords = 27, kComplete = 12, kCommand = 10, kProductRequest = 254;

void Le16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(std::vector<uint8_t>& b, uint32_t v) {
  Le16(b, static_cast<uint16_t>(v));
  Le16(b, static_cast<uint16_t>(v >> 16));
}
void Unknown(std::vector<uint8_t>& b, int count) {  // floats "not valid": 1.0e25
  const float unknown = 1.0e25f;
  uint32_t u;
  std::memcpy(&u, &unknown, 4);
  for (int i = 0; i < count; ++i) Le32(b, u);
}
// Angles travel as signed 32-bit fractions of a half circle, 2^31 being 180 degrees: 45 gives
// 0x20000000 and -90 gives 0xC0000000.
uint32_t Semicircles(double deg) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(deg * 2147483648.0 / 180.0))); }
double Degrees(const std::vector<uint8_t>& d, size_t at) {
  // A packet too short for the field yields NAN instead of a read past its end.
  if (at + 4 > d.size()) return NAN;
  const uint32_t v = d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
  // The signed cast brings back southern and western values: 0xC0000000 is -90 degrees, where the
  // unsigned value would give 270.
  return static_cast<int32_t>(v) * 180.0 / 2147483648.0;
}
void Text(std::vector<uint8_t>& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
// Longer text is cut at the width: for width 6, "HOME" gets two blanks and "LONGNAME" becomes
// "LONGNA".
void Fixed(std::vector<uint8_t>& b, const std::string& s, size_t width) {  // blank-padded character array
  for (size_t i = 0; i < width; ++i) b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : ' ');
}
// A NUL-terminated string at `at` (to the packet's end when it has no NUL); `next` gets the byte after it.
std::string String(const std::vector<uint8_t>& d, size_t at, size_t* next = nullptr) {
  std::string s;
  while (at < d.size() && d[at] != 0) s.push_back(static_cast<char>(d[at++]));
  // Without a NUL this lies one past the packet's end; a further String call from there returns an
  // empty string.
  if (next) *next = at + 1;
  return s;
}
std::string Chars(const std::vector<uint8_t>& d, size_t at, size_t width) {
  std::string s;
  for (size_t i = at; i < at + width && i < d.size(); ++i) s.push_back(static_cast<char>(d[i]));
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  return s;
}
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

GarminDevice::GarminDevice(GarminProfile profile, std::vector<EmulatedPoint> waypoints, std::string routeName,
                           std::vector<EmulatedPoint> route, std::string trackName, std::vector<EmulatedPoint> track)
    : m_profile(profile), m_waypoints(std::move(waypoints)), m_route(std::move(route)), m_track(std::move(track)),
      m_routeName(std::move(routeName)), m_trackName(std::move(trackName)) {}

// Type 105 has a separate route form, 106; the other types serve for waypoints and route points
// alike.
uint16_t GarminDevice::RouteType() const { return m_profile.waypointType == 105 ? 106 : m_profile.waypointType; }

// Takes any split of the byte stream: an unfinished packet waits in m_pending for the next call,
// and several whole packets in one call are all answered in the returned bytes.
std::vector<uint8_t> GarminDevice::Receive(const uint8_t* bytes, size_t count) {
  m_pending.append(reinterpret_cast<const char*>(bytes), count);
  std::vector<uint8_t> out;
  for (;;) {
    // A whole packet in the bytes held: DLE, body with doubled DLEs, DLE ETX.
    const size_t start = m_pending.find(static_cast<char>(kDle));
    if (start == std::string::npos) {
      m_pending.clear();
      return out;
    }
    std::vector<uint8_t> body;
    bool whole = false;
    // The scan looks at pairs and stops before the last byte, so a DLE at the very end waits until
    // its partner shows whether it is data or the end mark.
    for (size_t i = start + 1; i + 1 < m_pending.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(m_pending[i]);
      const uint8_t next = static_cast<uint8_t>(m_pending[i + 1]);
      if (b == kDle && next == kDle) {
        body.push_back(kDle);
        ++i;
      } else if (b == kDle && next == kEtx) {
        // Removes the packet together with any stray bytes ahead of its opening DLE.
        m_pending.erase(0, i + 2);
        whole = true;
        break;
      } else {
        body.push_back(b);
      }
    }
    if (!whole) return out;
    uint32_t sum = 0;
    for (uint8_t b : body) sum += b;
    // The body is id, size, data and checksum, adding up to 0 modulo 256. For 06 02 0A 00 EE the
    // size 2 + 3 matches the 5 bytes and the sum is 0x100. A bad packet is refused with a NAK and
    // never reaches Handle.
    if (body.size() < 3 || body[1] + 3u != body.size() || (sum & 0xFF) != 0) {
      if (!body.empty()) Send({kNak, {body[0], 0}}, out);
      continue;
    }
    Handle(body[0], std::vector<uint8_t>(body.begin() + 2, body.end() - 1), out);
  }
}

void GarminDevice::Send(const Packet& p, std::vector<uint8_t>& out) {
  std::vector<uint8_t> body = {p.first, static_cast<uint8_t>(p.second.size())};
  body.insert(body.end(), p.second.begin(), p.second.end());
  uint32_t sum = 0;
  for (uint8_t b : body) sum += b;
  // The checksum is the negated sum of id, size and data, taken before any DLE is doubled.
  body.push_back(static_cast<uint8_t>(-static_cast<int32_t>(sum & 0xFF)));
  out.push_back(kDle);
  for (uint8_t b : body) {
    out.push_back(b);
    // Doubling covers the size and checksum bytes too: a packet with 16 data bytes sends its size
    // as 10 10.
    if (b == kDle) out.push_back(kDle);
  }
  out.push_back(kDle);
  out.push_back(kEtx);
}

// Sends one packet and waits for its acknowledgement; m_waiting is -1 when nothing is outstanding.
void GarminDevice::SendNext(std::vector<uint8_t>& out) {
  if (m_queue.empty()) {
    m_waiting = -1;
    return;
  }
  // The copy outlives the queue entry because a NAK or a wrong acknowledgement sends it again.
  m_last = m_queue.front();
  m_queue.erase(m_queue.begin());
  m_waiting = m_last.first;
  Send(m_last, out);
}

// Builds the layouts that Take reads back, so a change in field sizes here must be matched by the
// offsets there.
std::vector<uint8_t> GarminDevice::Wpt(uint16_t type, const EmulatedPoint& p) const {
  std::vector<uint8_t> b;
  switch (type) {
    case 100:  // ident[6], position, unused, comment[40]
      Fixed(b, p.name, 6);
      Le32(b, Semicircles(p.latitude));
      Le32(b, Semicircles(p.longitude));
      Le32(b, 0);
      Fixed(b, p.comment, 40);
      return b;
    case 105:  // position, symbol, ident
      Le32(b, Semicircles(p.latitude));
      Le32(b, Semicircles(p.longitude));
      Le16(b, 18);
      Text(b, p.name);
      return b;
    case 106:  // class, subclass[13], position, symbol, ident, link ident
      b.push_back(0);
      b.insert(b.end(), 13, 0);
      Le32(b, Semicircles(p.latitude));
      Le32(b, Semicircles(p.longitude));
      Le16(b, 18);
      Text(b, p.name);
      Text(b, "");
      return b;
    default: break;
  }
  // D108 and D109: class, colour, display, attributes, symbol, subclass, position, altitude, depth,
  // distance, state, country code, (D109: ete), then ident, comment, facility, city, address, cross road.
  if (type == 109)
    b = {1, 0, 0x1F, 0x70};
  else
    b = {0, 0xFF, 0, 0x60};
  Le16(b, 18);
  // The fixed part is 4 + 2 + 6 + 12 = 24 bytes up to the position, then 8 for the position, 12
  // for three floats and 4 blanks. The ident thus starts at 48, or at 52 with the extra 4 bytes of
  // type 109.
  b.insert(b.end(), 6, 0);
  b.insert(b.end(), 12, 0xFF);
  Le32(b, Semicircles(p.latitude));
  Le32(b, Semicircles(p.longitude));
  Unknown(b, 3);
  b.insert(b.end(), {' ', ' ', ' ', ' '});
  if (type == 109) Le32(b, 0xFFFFFFFFu);
  Text(b, p.name);
  Text(b, p.comment);
  for (int i = 0; i < 4; ++i) b.push_back(0);
  return b;
}

// Decodes one uploaded packet into the transfer being received.
void GarminDevice::Take(uint8_t id, const std::vector<uint8_t>& d) {
  // Needs an open transfer: Handle calls this only after a records packet has added one.
  ReceivedTransfer& t = m_uploads.back();
  t.ids.push_back(id);
  if (id == 29) {
    // The fixed-width form has a number byte before its 20 characters; the other form is just a
    // NUL-terminated name.
    t.header = RouteType() == 100 ? Chars(d, 1, 20) : Trim(String(d, 0));
    return;
  }
  if (id == 99) {
    t.header = Trim(String(d, 2));
    return;
  }
  if (id == 98) {
    ++t.links;
    return;
  }
  EmulatedPoint p;
  if (id == 34) {
    p.latitude = Degrees(d, 0);
    p.longitude = Degrees(d, 4);
    // The flag follows position and time, 4 + 4 + 4 = 12 bytes, or 20 when altitude and depth add
    // 8. A packet without that byte counts as no new track.
    const size_t flag = m_profile.trackHeader ? 20 : 12;
    p.newTrack = flag < d.size() && d[flag] != 0;
    t.points.push_back(p);
    return;
  }
  // Other ids stay listed in t.ids but add no point.
  if (id != 30 && id != 35) return;
  const uint16_t type = id == 30 ? RouteType() : m_profile.waypointType;
  size_t next = 0;
  switch (type) {
    case 100:
      p.name = Chars(d, 0, 6);
      p.latitude = Degrees(d, 6);
      p.longitude = Degrees(d, 10);
      p.comment = Chars(d, 18, 40);
      break;
    case 105:
      p.latitude = Degrees(d, 0);
      p.longitude = Degrees(d, 4);
      p.name = Trim(String(d, 10));
      break;
    case 106:
      p.latitude = Degrees(d, 14);
      p.longitude = Degrees(d, 18);
      p.name = Trim(String(d, 24));
      break;
    default: {
      const size_t at = type == 109 ? 52 : 48;
      p.latitude = Degrees(d, 24);
      p.longitude = Degrees(d, 28);
      p.name = Trim(String(d, at, &next));
      p.comment = Trim(String(d, next));
      break;
    }
  }
  t.points.push_back(p);
}

void GarminDevice::Handle(uint8_t id, const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
  // Records the host's acknowledgements as well as its data and commands, in order of arrival.
  m_hostPackets.push_back(id);
  if (id == kAck || id == kNak) {
    if (m_waiting < 0) return;
    // An acknowledgement naming another packet does not release the queue; it is counted and the
    // waiting packet is repeated.
    if (data.empty() || data[0] != m_waiting) {
      ++m_wrongAcks;
      Send(m_last, out);  // the packet waiting goes again
      return;
    }
    if (id == kNak) {
      Send(m_last, out);
      return;
    }
    m_delivered.push_back(static_cast<uint8_t>(m_waiting));
    SendNext(out);
    return;
  }
  // Goes out through Send directly, not the queue, so the host need not acknowledge it and
  // m_waiting is untouched.
  Send({kAck, {id, 0}}, out);
  // The host went on without acknowledging what the device sent last: the device goes on too.
  if (m_waiting >= 0 && !m_receiving) {
    m_unacked.push_back(static_cast<uint8_t>(m_waiting));
    m_waiting = -1;
  }
  // Opens a new transfer, with the announced count in little-endian order; from here on packets go
  // to Take until the completing one.
  if (id == kRecords && data.size() >= 2) {
    m_uploads.push_back({});
    m_uploads.back().announced = data[0] | (data[1] << 8);
    m_receiving = true;
    return;
  }
  if (m_receiving) {
    if (id == kComplete) {
      // The completing packet names the command it belongs to; -1 marks one that came without
      // data.
      m_uploads.back().command = data.empty() ? -1 : data[0];
      m_receiving = false;
    } else {
      Take(id, data);
    }
    return;
  }
  if (id == kProductRequest) {  // product data, then the protocol capabilities
    std::vector<uint8_t> product;
    Le16(product, m_profile.product);
    Le16(product, 300);
    Text(product, "Emulator Software Version 3.00");
    const uint16_t wpt = m_profile.waypointType, rte = RouteType();
    const bool linked = wpt == 108 || wpt == 109;
    // Each entry is a letter and a 16-bit number, 3 bytes, and the D entries follow the A entry
    // they belong to. Waypoint type 108 with track headers gives P0 L1 A10 A100 D108 A201 D202
    // D108 D210 A301 D310 D301, 36 bytes.
    std::vector<std::pair<char, uint16_t>> tags = {{'P', 0}, {'L', 1}, {'A', 10}, {'A', 100}, {'D', wpt}};
    tags.push_back({'A', static_cast<uint16_t>(linked ? 201 : 200)});
    tags.push_back({'D', static_cast<uint16_t>(rte == 100 ? 201 : 202)});
    tags.push_back({'D', rte});
    if (linked) tags.push_back({'D', 210});
    if (m_profile.trackHeader)
      tags.insert(tags.end(), {{'A', 301}, {'D', 310}, {'D', 301}});
    else
      tags.insert(tags.end(), {{'A', 300}, {'D', 300}});
    std::vector<uint8_t> caps;
    for (const auto& [tag, value] : tags) {
      caps.push_back(static_cast<uint8_t>(tag));
      Le16(caps, value);
    }
    m_queue = {{255, product}, {253, caps}};
    SendNext(out);
    return;
  }
  if (id != kCommand || data.empty()) return;
  std::vector<Packet> records;
  // Command 7 asks for waypoints, 4 for the route and 6 for the track; other numbers are
  // acknowledged and get no records.
  if (data[0] == 7) {
    for (const EmulatedPoint& p : m_waypoints) records.push_back({35, Wpt(m_profile.waypointType, p)});
  } else if (data[0] == 4) {
    std::vector<uint8_t> header;
    if (RouteType() == 100) {  // D201: number, comment[20]
      header.push_back(1);
      Fixed(header, m_routeName, 20);
    } else {  // D202: name
      Text(header, m_routeName);
    }
    records.push_back({29, header});
    const bool linked = RouteType() == 108 || RouteType() == 109;
    for (size_t i = 0; i < m_route.size(); ++i) {
      // Links stand between points, never before the first: three linked points give a header,
      // three points and two links, 6 records.
      if (i > 0 && linked) {
        std::vector<uint8_t> link;
        Le16(link, 3);  // D210: class "direct"
        link.insert(link.end(), 18, 0);
        link.push_back(0);  // ident ""
        records.push_back({98, link});
      }
      records.push_back({30, Wpt(RouteType(), m_route[i])});
    }
  } else if (data[0] == 6) {
    if (m_profile.trackHeader) {
      std::vector<uint8_t> header = {1, 0xFF};  // D310: display, colour
      Text(header, m_trackName);
      records.push_back({99, header});
    }
    for (size_t i = 0; i < m_track.size(); ++i) {
      std::vector<uint8_t> point;  // D300/D301: position, time, (altitude, depth), new track
      Le32(point, Semicircles(m_track[i].latitude));
      Le32(point, Semicircles(m_track[i].longitude));
      Le32(point, 0xFFFFFFFFu);
      if (m_profile.trackHeader) Unknown(point, 2);
      // The first point is always marked as the start of a track, whatever its own flag says.
      point.push_back(m_track[i].newTrack || i == 0 ? 1 : 0);
      records.push_back({34, point});
    }
  } else {
    return;
  }
  std::vector<uint8_t> count;
  // The count leaves out the announcing and completing packets: three waypoints announce 3 while
  // the queue holds 5. Assigning the queue below also drops anything left of an abandoned
  // transfer.
  Le16(count, static_cast<uint16_t>(records.size()));
  m_queue = {{kRecords, count}};
  m_queue.insert(m_queue.end(), records.begin(), records.end());
  m_queue.push_back({kComplete, {data[0], 0}});
  SendNext(out);
}

GarminEmulator::GarminEmulator(std::vector<EmulatedPoint> waypoints, std::string routeName,
                               std::vector<EmulatedPoint> route, std::string trackName, std::vector<EmulatedPoint> track)
    : m_device(GarminProfile{}, std::move(waypoints), std::move(routeName), std::move(route), std::move(trackName),
               std::move(track)) {
  m_master = posix_openpt(O_RDWR | O_NOCTTY);
  // Any failure on the way returns early with no thread started, and Finish then skips the join.
  if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
  const char* slave = ptsname(m_master);
  if (!slave) return;
  m_path = slave;
  // Holding the slave side open keeps the terminal alive between host sessions; on Linux a read on
  // the master fails once the last slave descriptor is closed, which would end Run.
  m_keep = open(slave, O_RDWR | O_NOCTTY);
  if (m_keep < 0 || pipe(m_stop) != 0) return;
  termios t{};
  if (tcgetattr(m_keep, &t) == 0) {
    // Raw mode turns off echo, line buffering and character translation, which would send answers
    // back to the emulator or alter binary bytes.
    cfmakeraw(&t);
    tcsetattr(m_keep, TCSANOW, &t);
  }
  m_thread = std::thread([this] { Run(); });
}

std::vector<uint8_t> GarminEmulator::Finish() {
  if (m_thread.joinable()) {
    const char stop = 1;
    // Without the stop byte Run could sleep in poll forever and the join below would hang, so a
    // failed write aborts.
    if (write(m_stop[1], &stop, 1) != 1) std::abort();
    m_thread.join();
  }
  return m_device.HostPackets();
}

GarminEmulator::~GarminEmulator() {
  // The thread must have ended before the descriptors it polls are closed.
  Finish();
  for (int fd : {m_master, m_keep, m_stop[0], m_stop[1]})
    if (fd >= 0) close(fd);
}

void GarminEmulator::Run() {
  for (;;) {
    pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    // A stop request wins over host bytes that arrive in the same wake-up; those are left unread.
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
    uint8_t buf[512];
    const ssize_t n = read(m_master, buf, sizeof(buf));
    if (n <= 0) return;
    const std::vector<uint8_t> answer = m_device.Receive(buf, static_cast<size_t>(n));
    size_t done = 0;
    while (done < answer.size()) {
      // The terminal may accept part of the answer, so the rest is offered again from where it
      // stopped.
      const ssize_t w = write(m_master, answer.data() + done, answer.size() - done);
      if (w <= 0) return;
      done += static_cast<size_t>(w);
    }
  }
}

}  // namespace gps::testing
