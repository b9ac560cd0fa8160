// Test helper: a Garmin device on a pseudo-terminal, written from the public Garmin Device Interface
// Specification (link protocol L001, command protocol A010, product data and protocol capabilities A000
// and A001, waypoint transfer A100, route transfer A201, track transfer A301; data types D108, D202,
// D210, D310 and D301). It acknowledges every packet it receives, sends one packet at a time and waits for
// the host's acknowledgement before the next, and answers the product request and the transfer commands
// for waypoints (7), routes (4) and tracks (6). Its thread blocks on the pty (and on a stop pipe) and
// ends at Finish.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace gps::testing {

struct EmulatedPoint {
  std::string name, comment;
  double latitude = 0, longitude = 0;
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
  void Send(uint8_t id, const std::vector<uint8_t>& data);
  bool Read(uint8_t* id, std::vector<uint8_t>* data);
  std::vector<uint8_t> Wpt(const EmulatedPoint& p) const;

  std::vector<EmulatedPoint> m_waypoints, m_route, m_track;
  std::string m_routeName, m_trackName;
  int m_master = -1;
  int m_keep = -1;              // the slave held open, so the pty lives until Finish
  int m_stop[2] = {-1, -1};     // a pipe whose write end stops the thread
  std::string m_path;
  std::vector<uint8_t> m_hostPackets;
  std::string m_pending;  // bytes read, not yet a packet
  std::thread m_thread;
};

}  // namespace gps::testing
