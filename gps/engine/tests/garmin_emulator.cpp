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

constexpr uint8_t kDle = 0x10, kEtx = 0x03, kAck = 6;

void Le16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(std::vector<uint8_t>& b, uint32_t v) {
  Le16(b, static_cast<uint16_t>(v));
  Le16(b, static_cast<uint16_t>(v >> 16));
}
uint32_t Semicircles(double deg) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(deg * 2147483648.0 / 180.0))); }
void Text(std::vector<uint8_t>& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

}  // namespace

GarminEmulator::GarminEmulator(std::vector<EmulatedPoint> waypoints, std::string routeName,
                               std::vector<EmulatedPoint> route, std::string trackName, std::vector<EmulatedPoint> track)
    : m_waypoints(std::move(waypoints)), m_route(std::move(route)), m_track(std::move(track)),
      m_routeName(std::move(routeName)), m_trackName(std::move(trackName)) {
  m_master = posix_openpt(O_RDWR | O_NOCTTY);
  if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
  const char* slave = ptsname(m_master);
  if (!slave) return;
  m_path = slave;
  m_keep = open(slave, O_RDWR | O_NOCTTY);
  if (m_keep < 0 || pipe(m_stop) != 0) return;
  termios t{};
  if (tcgetattr(m_keep, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(m_keep, TCSANOW, &t);
  }
  m_thread = std::thread([this] { Run(); });
}

std::vector<uint8_t> GarminEmulator::Finish() {
  if (m_thread.joinable()) {
    const char stop = 1;
    if (write(m_stop[1], &stop, 1) != 1) std::abort();
    m_thread.join();
  }
  return m_hostPackets;
}

GarminEmulator::~GarminEmulator() {
  Finish();
  for (int fd : {m_master, m_keep, m_stop[0], m_stop[1]})
    if (fd >= 0) close(fd);
}

void GarminEmulator::Send(uint8_t id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> body = {id, static_cast<uint8_t>(data.size())};
  body.insert(body.end(), data.begin(), data.end());
  uint32_t sum = 0;
  for (uint8_t b : body) sum += b;
  body.push_back(static_cast<uint8_t>(-static_cast<int32_t>(sum & 0xFF)));
  std::vector<uint8_t> wire = {kDle};
  for (uint8_t b : body) {
    wire.push_back(b);
    if (b == kDle) wire.push_back(kDle);
  }
  wire.push_back(kDle);
  wire.push_back(kEtx);
  size_t done = 0;
  while (done < wire.size()) {
    const ssize_t n = write(m_master, wire.data() + done, wire.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool GarminEmulator::Read(uint8_t* id, std::vector<uint8_t>* data) {
  for (;;) {
    // A whole packet in the bytes held: DLE, body with doubled DLEs, DLE ETX.
    const size_t start = m_pending.find(static_cast<char>(kDle));
    if (start != std::string::npos) {
      std::vector<uint8_t> body;
      for (size_t i = start + 1; i + 1 < m_pending.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(m_pending[i]);
        const uint8_t next = static_cast<uint8_t>(m_pending[i + 1]);
        if (b == kDle && next == kDle) {
          body.push_back(kDle);
          ++i;
        } else if (b == kDle && next == kEtx) {
          m_pending.erase(0, i + 2);
          if (body.size() < 3 || body[1] + 3u != body.size()) break;  // malformed: look for the next
          *id = body[0];
          data->assign(body.begin() + 2, body.end() - 1);
          return true;
        } else {
          body.push_back(b);
        }
      }
    }
    pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return false;
    char buf[512];
    const ssize_t n = read(m_master, buf, sizeof(buf));
    if (n <= 0) return false;
    m_pending.append(buf, static_cast<size_t>(n));
  }
}

std::vector<uint8_t> GarminEmulator::Wpt(const EmulatedPoint& p) const {
  // D108: class, colour, display, attributes, symbol, subclass, position, altitude, depth, distance,
  // state, country code, then ident, comment, facility, city, address, cross road as strings.
  std::vector<uint8_t> b = {0, 0xFF, 0, 0x60};
  Le16(b, 18);
  b.insert(b.end(), 6, 0);
  b.insert(b.end(), 12, 0xFF);
  Le32(b, Semicircles(p.latitude));
  Le32(b, Semicircles(p.longitude));
  for (int i = 0; i < 3; ++i) {
    const float unknown = 1.0e25f;
    uint32_t u;
    std::memcpy(&u, &unknown, 4);
    Le32(b, u);
  }
  b.insert(b.end(), {' ', ' ', ' ', ' '});
  Text(b, p.name);
  Text(b, p.comment);
  for (int i = 0; i < 4; ++i) b.push_back(0);
  return b;
}

void GarminEmulator::Run() {
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> queue;
  uint8_t id;
  std::vector<uint8_t> data;
  while (Read(&id, &data)) {
    m_hostPackets.push_back(id);
    if (id == kAck) {  // the host took the last packet: the next one goes out
      if (!queue.empty()) {
        Send(queue.front().first, queue.front().second);
        queue.erase(queue.begin());
      }
      continue;
    }
    Send(kAck, {id, 0});
    if (id == 254) {  // product request: product data, then the protocol capabilities
      std::vector<uint8_t> product;
      Le16(product, 0x130);
      Le16(product, 300);
      Text(product, "Emulator Software Version 3.00");
      std::vector<uint8_t> caps;
      const std::pair<char, uint16_t> tags[] = {{'P', 0},   {'L', 1},   {'A', 10},  {'A', 100}, {'D', 108}, {'A', 201},
                                                {'D', 202}, {'D', 108}, {'D', 210}, {'A', 301}, {'D', 310}, {'D', 301}};
      for (const auto& [tag, value] : tags) {
        caps.push_back(static_cast<uint8_t>(tag));
        Le16(caps, value);
      }
      Send(255, product);
      queue = {{253, caps}};
    } else if (id == 10 && !data.empty()) {
      std::vector<std::pair<uint8_t, std::vector<uint8_t>>> records;
      if (data[0] == 7) {
        for (const EmulatedPoint& p : m_waypoints) records.push_back({35, Wpt(p)});
      } else if (data[0] == 4) {
        std::vector<uint8_t> header;
        Text(header, m_routeName);
        records.push_back({29, header});
        for (size_t i = 0; i < m_route.size(); ++i) {
          if (i > 0) {
            std::vector<uint8_t> link;
            Le16(link, 3);  // D210: class "direct"
            link.insert(link.end(), 18, 0);
            link.push_back(0);  // ident ""
            records.push_back({98, link});
          }
          records.push_back({30, Wpt(m_route[i])});
        }
      } else if (data[0] == 6) {
        std::vector<uint8_t> header = {1, 0xFF};  // D310: display, colour
        Text(header, m_trackName);
        records.push_back({99, header});
        for (size_t i = 0; i < m_track.size(); ++i) {
          std::vector<uint8_t> point;  // D301: position, time, altitude, depth, new track
          Le32(point, Semicircles(m_track[i].latitude));
          Le32(point, Semicircles(m_track[i].longitude));
          Le32(point, 0xFFFFFFFFu);
          for (int k = 0; k < 2; ++k) {
            const float unknown = 1.0e25f;
            uint32_t u;
            std::memcpy(&u, &unknown, 4);
            Le32(point, u);
          }
          point.push_back(i == 0 ? 1 : 0);
          records.push_back({34, point});
        }
      } else {
        continue;
      }
      std::vector<uint8_t> count;
      Le16(count, static_cast<uint16_t>(records.size()));
      Send(27, count);
      queue = records;
      queue.push_back({12, {data[0], 0}});
    }
  }
}

}  // namespace gps::testing
