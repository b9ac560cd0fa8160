// Test helper: a Garmin device written from the public Garmin Device Interface document (link
// protocol L001, command protocol A010, product data and protocol capabilities A000 and A001, waypoint
// transfer A100, route transfer A200/A201, track transfer A300/A301; data types D100, D105, D106, D108,
// D109, D201, D202, D210, D300, D301 and D310).
//
// GarminDevice is the device itself, with no transport: bytes the host writes go in, the bytes the device
// sends in answer come out. It acknowledges every packet it receives, sends one packet at a time and
// sends the next only when the host acknowledges the one before. It answers the product request and the
// transfer commands for waypoints (7), routes (4) and tracks (6), and it takes uploads (records, the
// packets, transfer complete), keeping what it received for the test to compare.
//
// GarminEmulator puts a GarminDevice on a pseudo-terminal: its thread blocks on the pty (and on a stop
// pipe) and ends at Finish.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gps::testing {

struct EmulatedPoint {
  std::string name, comment;
  double latitude = 0, longitude = 0;
  bool newTrack = false;  // track points: the first point of a segment
};

// What the device announces in its capabilities.
struct GarminProfile {
  uint16_t product = 300;
  uint16_t waypointType = 108;  // 100, 105, 108 or 109; routes use D201/D100, D202/D106, D202/D108+D210, D202/D109+D210
  bool trackHeader = true;      // A301 with D310 and D301, else A300 with D300
};

// One upload as the device received it.
struct ReceivedTransfer {
  int announced = -1;                 // the count of the records packet
  std::vector<uint8_t> ids;           // the ids of the packets between records and transfer complete
  std::string header;                 // route or track header text
  std::vector<EmulatedPoint> points;  // waypoints, route points or track points, in order
  int links = 0;                      // route links (D210)
  int command = -1;                   // the command of transfer complete
};

class GarminDevice {
 public:
  GarminDevice(GarminProfile profile, std::vector<EmulatedPoint> waypoints, std::string routeName,
               std::vector<EmulatedPoint> route, std::string trackName, std::vector<EmulatedPoint> track);

  // Takes bytes the host wrote; the bytes the device sends in answer.
  std::vector<uint8_t> Receive(const uint8_t* bytes, size_t count);

  const std::vector<uint8_t>& HostPackets() const { return m_hostPackets; }  // every id the host sent
  const std::vector<ReceivedTransfer>& Uploads() const { return m_uploads; }
  // Packets the host never acknowledged (the device went on when the host's next command came).
  const std::vector<uint8_t>& Unacknowledged() const { return m_unacked; }
  // Acknowledgements naming another packet than the one waiting.
  int WrongAcks() const { return m_wrongAcks; }
  // Packets the device sent and the host acknowledged, in order.
  const std::vector<uint8_t>& Delivered() const { return m_delivered; }

 private:
  using Packet = std::pair<uint8_t, std::vector<uint8_t>>;
  void Handle(uint8_t id, const std::vector<uint8_t>& data, std::vector<uint8_t>& out);
  void Send(const Packet& p, std::vector<uint8_t>& out);
  void SendNext(std::vector<uint8_t>& out);
  void Take(uint8_t id, const std::vector<uint8_t>& data);
  std::vector<uint8_t> Wpt(uint16_t type, const EmulatedPoint& p) const;
  uint16_t RouteType() const;

  GarminProfile m_profile;
  std::vector<EmulatedPoint> m_waypoints, m_route, m_track;
  std::string m_routeName, m_trackName;
  std::vector<uint8_t> m_hostPackets, m_unacked, m_delivered;
  std::vector<Packet> m_queue;
  int m_waiting = -1;  // the id sent and not yet acknowledged
  Packet m_last;
  int m_wrongAcks = 0;
  std::vector<ReceivedTransfer> m_uploads;
  bool m_receiving = false;
  std::string m_pending;  // bytes received, not yet a packet
};

class GarminEmulator {
 public:
  GarminEmulator(std::vector<EmulatedPoint> waypoints, std::string routeName, std::vector<EmulatedPoint> route,
                 std::string trackName, std::vector<EmulatedPoint> track);
  ~GarminEmulator();
  // The pty's slave path (empty when no pty could be opened).
  const std::string& Path() const { return m_path; }
  // Stops the device and returns the packet ids the host sent, in order.
  std::vector<uint8_t> Finish();

 private:
  void Run();

  GarminDevice m_device;
  int m_master = -1;
  int m_keep = -1;              // the slave held open, so the pty lives until Finish
  int m_stop[2] = {-1, -1};     // a pipe whose write end stops the thread
  std::string m_path;
  std::thread m_thread;
};

}  // namespace gps::testing
