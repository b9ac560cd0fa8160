// The engine's Garmin transfers against the device emulator over an in-memory serial port: downloads and
// uploads of waypoints, routes and tracks, record by record, for the record layouts D100, 67 (D105/D106),
// 111 (D108) and 1000 (D109), with and without track headers.
#include "garmin_emulator.h"

#include <gps/engine/device.h>
#include <gps/engine/garmin.h>
#include <gps/engine/port.h>

#include <plat/sys/serial.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

namespace gps::testing {
namespace {

// A serial backend whose one port is the emulated device: what the engine writes goes to the device at
// once, and the device's answer is what the port's reads return, byte by byte.
class EmulatorSerial final : public plat::SerialBackend {
 public:
  explicit EmulatorSerial(GarminDevice& device) : m_device(device), m_previous(plat::SetSerialBackend(this)) {}
  ~EmulatorSerial() override { plat::SetSerialBackend(m_previous); }

  int Open(uint32_t, const plat::SerialSettings&, std::unique_ptr<plat::SerialPort>* out) override {
    *out = std::make_unique<Port>(*this);
    return 0;
  }

 private:
  struct Port final : plat::SerialPort {
    explicit Port(EmulatorSerial& s) : owner(s) {}
    int ReadByte() override {
      if (owner.m_inbox.empty()) return -1;
      const int b = owner.m_inbox.front();
      owner.m_inbox.pop_front();
      return b;
    }
    int Write(const uint8_t* bytes, uint32_t count) override {
      const std::vector<uint8_t> answer = owner.m_device.Receive(bytes, count);
      owner.m_inbox.insert(owner.m_inbox.end(), answer.begin(), answer.end());
      return 0;
    }
    int Close() override { return 0; }
    EmulatorSerial& owner;
  };

  GarminDevice& m_device;
  plat::SerialBackend* m_previous;
  std::deque<uint8_t> m_inbox;
};

// Transfer kinds as the manager numbers them.
enum Kind { kGetWaypoints = 1, kGetRoute = 2, kPutWaypoints = 3, kPutRoute = 4, kPutTrack = 5, kGetTrack = 6 };

const std::vector<EmulatedPoint> kWaypoints = {{"HOME", "FRONT DOOR", 52.0625, 5.1385},
                                               {"CAMP2", "BY THE LAKE", 45.123456, -122.5},
                                               {"SOUTH", "", -33.8688, 151.2093}};
const std::vector<EmulatedPoint> kTrack = {
    {"", "", 52.0, 5.0, true}, {"", "", 52.001, 5.002}, {"", "", 52.002, 5.004, true}, {"", "", -0.5, -0.25}};

struct Layout {
  uint16_t waypointType;  // what the emulator announces
  int subMake;            // the engine's layout after the capabilities
  bool comments;          // whether the layout carries a comment
};
const Layout kLayouts[] = {{100, 300, true}, {105, kGarminLayoutD105, false}, {108, kGarminLayoutD108, true},
                           {109, kGarminLayoutD109, true}};

// One receiver on COM1 (the emulator) driven pass by pass as the worker drives it: the transfer service,
// then one packet read and handled.
class Transfer {
 public:
  explicit Transfer(GarminDevice& device) : serial(device), d(std::make_unique<CGpsDevice>()) {
    d->m_port.kind = kPortSerial;
    d->m_port.address = 1;
    d->m_port.baud = 9600;
    d->m_port.dataBits = 8;
    d->m_port.parity = 'N';
    d->m_port.stopBits = 1;
    EXPECT_EQ(OpenPort(d->m_port), 0);
    d->m_nProtocol = eNAV_GRMN_BIN;
  }
  ~Transfer() { ClosePort(d->m_port); }

  void Store(const std::vector<EmulatedPoint>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      GpsWaypoint& w = d->m_waypoints[i];
      std::snprintf(w.name, sizeof(w.name), "%s", points[i].name.c_str());
      std::snprintf(w.comment, sizeof(w.comment), "%s", points[i].comment.c_str());
      w.latitude = points[i].latitude;
      w.longitude = points[i].longitude;
    }
    d->SetWaypointCount(static_cast<int32_t>(points.size()));
  }

  // Starts a transfer as the manager does and runs passes until the engine says it is done.
  bool Run(Kind kind, const char* routeName = "", int routeNumber = 0) {
    const bool download = kind == kGetWaypoints || kind == kGetRoute || kind == kGetTrack;
    d->m_bTransferDone.store(0);
    d->SetWaypointCursor(0);
    d->m_nTransferType = d->m_nTransferOp = d->m_nTransferCommand = kind;
    d->m_nRouteNumber = routeNumber;
    std::memset(d->m_szRouteName, 0, sizeof(d->m_szRouteName));
    std::snprintf(d->m_szRouteName, sizeof(d->m_szRouteName), "%s", routeName);
    if (download) d->SetWaypointCount(0);
    for (int pass = 0; pass < 1000; ++pass) {
      GarminServiceTransfer(*d);
      if (d->m_bTransferDone.load()) return true;
      const int n = GarminReadPacket(*d);
      if (n < 0) continue;
      std::memcpy(d->m_abFrame.data(), d->m_abAssembly.data(), static_cast<size_t>(n));
      d->m_nFrameLength = static_cast<uint16_t>(n);
      d->m_nAssemblyLength = 0;
      GarminParsePacket(*d);
    }
    return false;
  }

  plat::testing::VirtualClock clock;  // the transfer service pauses 100 ms
  EmulatorSerial serial;
  std::unique_ptr<CGpsDevice> d;
};

std::string Trimmed(const char* text, size_t width) {
  std::string s(text, strnlen(text, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void ExpectStored(const CGpsDevice& d, const std::vector<EmulatedPoint>& want, bool comments) {
  ASSERT_EQ(d.m_nWaypointCount, static_cast<int32_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const GpsWaypoint& w = d.m_waypoints[i];
    EXPECT_EQ(Trimmed(w.name, sizeof(w.name)), want[i].name) << i;
    if (comments) EXPECT_EQ(Trimmed(w.comment, sizeof(w.comment)), want[i].comment) << i;
    EXPECT_NEAR(w.latitude, want[i].latitude, 1e-6) << i;
    EXPECT_NEAR(w.longitude, want[i].longitude, 1e-6) << i;
  }
}

void ExpectReceived(const ReceivedTransfer& t, const std::vector<EmulatedPoint>& want, bool names, bool comments) {
  ASSERT_EQ(t.points.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    if (names) EXPECT_EQ(t.points[i].name, want[i].name) << i;
    if (comments) EXPECT_EQ(t.points[i].comment, want[i].comment) << i;
    EXPECT_NEAR(t.points[i].latitude, want[i].latitude, 1e-6) << i;
    EXPECT_NEAR(t.points[i].longitude, want[i].longitude, 1e-6) << i;
  }
}

TEST(GarminEmulatorTransfer, WaypointDownloadAndUpload) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.waypointType);
    GarminDevice device({300, l.waypointType, true}, kWaypoints, "", {}, "", {});
    Transfer t(device);
    ASSERT_TRUE(t.Run(kGetWaypoints));
    EXPECT_EQ(t.d->m_nSubMake, l.subMake);
    ExpectStored(*t.d, kWaypoints, l.comments);
    // Every record the device sent was acknowledged, in order, and nothing was acknowledged wrongly.
    EXPECT_EQ(device.Delivered(), (std::vector<uint8_t>{255, 27, 35, 35, 35, 12}));
    EXPECT_EQ(device.WrongAcks(), 0);
    // The engine does not acknowledge the capabilities: the device goes on at the next command.
    EXPECT_EQ(device.Unacknowledged(), std::vector<uint8_t>{253});
    EXPECT_TRUE(device.Uploads().empty());

    GarminDevice target({300, l.waypointType, true}, {}, "", {}, "", {});
    Transfer up(target);
    up.Store(kWaypoints);
    ASSERT_TRUE(up.Run(kPutWaypoints));
    ASSERT_EQ(target.Uploads().size(), 1u);
    const ReceivedTransfer& got = target.Uploads()[0];
    EXPECT_EQ(got.announced, 3);
    EXPECT_EQ(got.ids, (std::vector<uint8_t>{35, 35, 35}));
    EXPECT_EQ(got.command, 7);
    ExpectReceived(got, kWaypoints, true, l.comments);
    EXPECT_EQ(target.WrongAcks(), 0);
  }
}

TEST(GarminEmulatorTransfer, RouteDownloadAndUpload) {
  const std::vector<EmulatedPoint> route = {kWaypoints[0], kWaypoints[1], kWaypoints[2]};
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.waypointType);
    const bool linked = l.waypointType >= 108;
    GarminDevice device({300, l.waypointType, true}, {}, "TRIP", route, "", {});
    Transfer t(device);
    // Layouts with named routes pick the route by name; D100 by its number.
    ASSERT_TRUE(t.Run(kGetRoute, "TRIP", 1));
    ExpectStored(*t.d, route, l.comments);
    EXPECT_EQ(Trimmed(t.d->m_szRouteName, sizeof(t.d->m_szRouteName)), "TRIP");
    EXPECT_EQ(device.WrongAcks(), 0);

    GarminDevice target({300, l.waypointType, true}, {}, "", {}, "", {});
    Transfer up(target);
    up.Store(route);
    ASSERT_TRUE(up.Run(kPutRoute, "trip", 1));
    ASSERT_EQ(target.Uploads().size(), 1u);
    const ReceivedTransfer& got = target.Uploads()[0];
    EXPECT_EQ(got.header, "TRIP");
    EXPECT_EQ(got.command, 4);
    ExpectReceived(got, route, true, l.comments && l.waypointType != 100);
    // The records packet counts the route points only, and a linked layout sends a link after every
    // point, the last included: header, then point and link three times.
    EXPECT_EQ(got.announced, 3);
    EXPECT_EQ(got.links, linked ? 3 : 0);
    EXPECT_EQ(got.ids.size(), linked ? 7u : 4u);
    EXPECT_EQ(target.WrongAcks(), 0);
  }
}

TEST(GarminEmulatorTransfer, TrackDownloadAndUploadWithAndWithoutHeader) {
  for (const Layout& l : kLayouts) {
    for (bool header : {true, false}) {
      SCOPED_TRACE(std::to_string(l.waypointType) + (header ? " with header" : " without header"));
      GarminDevice device({300, l.waypointType, header}, {}, "", {}, "ACTIVE LOG", kTrack);
      Transfer t(device);
      ASSERT_TRUE(t.Run(kGetTrack));
      EXPECT_EQ(t.d->m_garmin.trackWithHeader, header ? 1 : 0);
      ASSERT_EQ(t.d->m_nWaypointCount, static_cast<int32_t>(kTrack.size()));
      for (size_t i = 0; i < kTrack.size(); ++i) {
        const GpsWaypoint& w = t.d->m_waypoints[i];
        EXPECT_NEAR(w.latitude, kTrack[i].latitude, 1e-6) << i;
        EXPECT_NEAR(w.longitude, kTrack[i].longitude, 1e-6) << i;
        EXPECT_EQ(w.time, kTrack[i].newTrack ? 1.0 : 0.0) << i;  // the new-track byte
      }
      EXPECT_EQ(device.WrongAcks(), 0);

      GarminDevice target({300, l.waypointType, header}, {}, "", {}, "", {});
      Transfer up(target);
      up.Store(kTrack);
      ASSERT_TRUE(up.Run(kPutTrack, "my track"));
      ASSERT_EQ(target.Uploads().size(), 1u);
      const ReceivedTransfer& got = target.Uploads()[0];
      EXPECT_EQ(got.command, 6);
      EXPECT_EQ(got.announced, static_cast<int>(kTrack.size()));
      // Records, the header once (only to a device that takes headers), the points, transfer complete.
      std::vector<uint8_t> ids(kTrack.size(), 34);
      if (header) ids.insert(ids.begin(), 99);
      EXPECT_EQ(got.ids, ids);
      if (header) EXPECT_EQ(got.header, "MY TRACK");
      ExpectReceived(got, kTrack, false, false);
      for (size_t i = 0; i < got.points.size(); ++i) EXPECT_EQ(got.points[i].newTrack, i == 0) << i;
      EXPECT_EQ(target.WrongAcks(), 0);
    }
  }
}

}  // namespace
}  // namespace gps::testing
