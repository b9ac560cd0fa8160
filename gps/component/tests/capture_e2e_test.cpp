// End to end on real captures: libgps.so registered into the test's registry by its DllRegisterServer, the
// GPS component made by ProgID and run by the host library on the virtual clock (MaxTrailPoints 3,
// RotateThreshhold 3, rotation on), receiver 1 on a pseudo-terminal that is COM 5, the only number of
// the test's COM map. The capture is fed at the port's byte rate between 100 ms steps of the clock while
// the engine's worker polls and the host's timer ticks. Only the component's interfaces and the host's
// records are used: the fixes the host's position service received follow the reference decoding, the
// trail, the mark, the rotation and the pans are the host map's, a log recorded meanwhile plays back to
// the same positions, and the last fix is the saved start position.
#include "fake_control.h"
#include "nmea_fixture.h"
#include "pty_feed.h"
#include "reference_positions.h"

#include <gps/component/registry_store.h>
#include <gps/component/tracking_geometry.h>
#include <gps/engine/track_log.h>

#include <host/datadrivers/folder_service.h>
#include <host/framework.h>
#include <host/map/map_model.h>

#include <plat/com/classreg.h>
#include <plat/sys/dl.h>
#include <plat/testing/environment.h>
#include <plat/testing/ports.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/virtual_clock.h>
#include <plat/win/responders.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace gps::component::testing {
namespace {

constexpr char kProgId[] = "Quorvel.TB2003.GPS";
constexpr char kKey[] = "Software\\Quorvel\\Components\\Quorvel.TB2003.GPS";
constexpr double kPi = 3.14159265358979323846;

// A fix the host's position service received.
struct Reported {
  uint32_t x = 0, y = 0;
  int status = 0;
  LatLon degrees() const { return {UnpackLatitude(y), UnpackLongitude(x)}; }
};

std::vector<Reported> PositionServiceCalls(const std::vector<host::CallRecord>& record, size_t from = 0) {
  std::vector<Reported> out;
  for (size_t i = from; i < record.size(); ++i) {
    const std::string& call = record[i].call;
    if (call.rfind("gps position(", 0) != 0) continue;
    double x = 0, y = 0, elevation = 0, heading = 0, speed = 0;
    int status = 0;
    if (std::sscanf(call.c_str(), "gps position(%lf, %lf, %lf, %lf, %lf, %d", &x, &y, &elevation, &heading, &speed,
                    &status) == 6)
      out.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y), status});
  }
  return out;
}

std::vector<LatLon> Fixes(const std::vector<Reported>& calls) {
  std::vector<LatLon> out;
  for (const Reported& r : calls)
    if (r.status >= 2) out.push_back(r.degrees());
  return out;
}

struct Row {
  const char* name;
  const char* capture;
  bool text;
  int32_t make;          // started with this make on COM 5; 0: the saved make 2 on COM 1, auto-detected
  bool moving;           // the arrow and the rotation; else the stationary mark
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

struct ClockFirst {
  plat::testing::VirtualClock clock;
};

class CaptureEndToEnd : public ClockFirst, public ::testing::TestWithParam<Row> {
 protected:
  template <typename I>
  plat::ComPtr<I> Face(REFIID iid) {
    plat::ComPtr<I> face;
    EXPECT_EQ(component->QueryInterface(iid, face.put_void()), S_OK);
    return face;
  }
  // One step: the port's bytes, 100 ms of the clock, the host's tick; what the receiver sent is drained.
  void Step(plat::testing::PtyPair& pty, const std::string& bytes) {
    if (!bytes.empty()) ASSERT_TRUE(FeedSettled(pty, bytes));
    clock.advance(100);
    plat::testing::pump();
    pty.drain();
  }
  host::map::Container& Trail() {
    host::map::MapModel& map = host->map();
    return *map.container(map.layers_on_map().front());  // made first, at Connect
  }

  plat::testing::RegistrySandbox reg;
  plat::testing::ScratchDir scratch;
  std::unique_ptr<host::Host> host;
  plat::ComPtr<IUnknown> component;
};

TEST_P(CaptureEndToEnd, TheComponentTracksTheCapture) {
  const Row& row = GetParam();
  QUORVEL_REQUIRE_SHARED_DATA(log, std::string("gps/gpsd/") + row.capture);
  const std::vector<LatLon> reference = ReferencePositions(log.string() + ".chk");
  ASSERT_FALSE(reference.empty());

  // The library registers itself into this test's registry; the settings the run starts from.
  HMODULE lib = LoadLibraryA(GPS_LIBRARY_PATH);
  ASSERT_TRUE(lib) << plat::last_dl_error();
  auto registerServer = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(lib, "DllRegisterServer")));
  ASSERT_TRUE(registerServer);
  ASSERT_EQ(registerServer(), S_OK);
  ASSERT_EQ(RegWriteDword(kKey, "AppDefaults", "MaxTrailPoints", 3), 0);
  ASSERT_EQ(RegWriteDword(kKey, "Prefs", "RotateThreshhold", 3), 0);
  ASSERT_EQ(RegWriteDword(kKey, "SavedSettings", "AutoStart", 0), 0);
  ASSERT_EQ(RegWriteDword(kKey, "SavedSettings", "AutoLogging", 0), 0);
  if (row.make == 0) {
    ASSERT_EQ(RegWriteDword(kKey, "DeviceSettings", "Make", 2), 0);
    ASSERT_EQ(RegWriteDword(kKey, "DeviceSettings", "Port", 1), 0);
    ASSERT_EQ(RegWriteString(kKey, "DeviceSettings", "Settings", "4800,8,N,1"), 0);
  }

  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap comMap({{5, pty.slave_path()}});
  RealSerialPorts ports;

  plat::ComObject<RecordingControl>* control = NewRecordingControl();
  host::HostConfig config;
  config.events_component = true;
  host = std::make_unique<host::Host>(config);
  const std::string app = scratch.make_dir("app").string();
  std::filesystem::copy_file(GPS_DEVICES_FILE, app + "/GPSDevices.qgd");
  host::FolderService* folders = host::ProvideDataFolders(host->framework(), scratch.path().string());
  ASSERT_NE(folders, nullptr);
  folders->SetToken("?Docs.GPSLogs", scratch.make_dir("logs").string());
  folders->SetAppFolder(app);
  host->use_control(kProgId, static_cast<IQuorvel_GPS_Control*>(control));
  control->Release();  // the host holds it
  ASSERT_TRUE(host->start({kProgId})) << (host->errors().empty() ? "" : host->errors()[0]);
  SHORT cookie = 0;
  for (host::ComponentEntry& e : host->framework().entries())
    if (e.prog_id == kProgId) component = e.component, cookie = e.cookie;
  ASSERT_TRUE(component);
  auto system = Face<IQuorvel_GPS_System>(IID_IQuorvel_GPS_System);
  auto display = Face<IQuorvel_GPS_Display>(IID_IQuorvel_GPS_Display);
  auto display2 = Face<IQuorvel_GPS_Display2>(IID_IQuorvel_GPS_Display2);
  auto logging = Face<IQuorvel_GPS_Logging>(IID_IQuorvel_GPS_Logging);
  auto settings = Face<IQuorvel_GPS_Settings>(IID_IQuorvel_GPS_Settings);
  ASSERT_TRUE(system && display && display2 && logging && settings);
  ASSERT_EQ(display2->SetRotate(1, 1), S_OK);

  INT type = -1, port = -1;
  if (row.make != 0) {
    // As the Settings pane starts GPS.
    LONG ok = 0;
    Bstr name("GPS 1");
    ASSERT_EQ(system->Initialize(1, name, -1, -1, &ok), S_OK);
    ASSERT_EQ(system->SetAutoDetect(0), S_OK);
    Bstr portSettings(row.text ? "4800,8,N,1" : "9600,8,N,1");
    LONG started = 0;
    ASSERT_EQ(system->StartEx(1, 1, 0, row.make, 5, portSettings, 0.0, 0.0, 0.0, &started), S_OK);
    ASSERT_EQ(started, 1);
    ASSERT_EQ(display->SetDisplayPosition(1, 1), S_OK);
    clock.wait_for_waiting(1);
  } else {
    // As the host's "Start GPS." command after auto-detection was switched on: detection opens COM 5 with
    // the Garmin protocol first and comes back to it with NMEA after one cycle.
    ASSERT_EQ(system->SetAutoDetect(1), S_OK);
    LONG start = 0;
    // The command as the host's command menu recorded it: "command(cookie, Start GPS., ...) id N".
    const std::string head = "command(" + std::to_string(cookie) + ", Start GPS., ";
    for (const host::CallRecord& r : host->record())
      if (r.call.rfind(head, 0) == 0 && r.call.find(") id ") != std::string::npos)
        start = std::atol(r.call.c_str() + r.call.rfind(") id ") + 5);
    ASSERT_NE(start, 0);
    host->run_command(cookie, start);
    plat::testing::pump();
    for (int i = 0; i < 1000 && !(type == 0 && port == 5); ++i) {
      Step(pty, {});
      if (HasFatalFailure()) return;
      settings->GetType(1, &type);
      settings->GetComPort(1, &port);
    }
    ASSERT_EQ(type, 0);
    ASSERT_EQ(port, 5);
  }
  control->Clear();

  // A log recorded meanwhile.
  const std::string gpl = (scratch.path() / "run.gpl").string();
  LONG recording = 0;
  ASSERT_EQ(logging->RecordLog(1, Bstr(gpl), 0, &recording), S_OK);
  ASSERT_EQ(recording, 1);

  // The capture at the port's byte rate (ten bits a byte), a step of 100 ms after each slice; then two
  // seconds more for the last fix.
  const std::string bytes = gps::testing::LoadCapture(log.string(), row.text);
  const size_t perStep = row.text ? 48 : 96;
  host::map::MapModel& map = host->map();
  const size_t recordStart = host->record().size();
  const int32_t margin = 80;  // AutoPanTolerance 10 % of the larger side, 800 pixels
  int panned = 0;
  size_t reportedBefore = 0;
  auto checkTick = [&](size_t messagesBefore) {
    EXPECT_LE(std::count_if(Trail().objects.begin(), Trail().objects.end(), [](const host::map::MapObject& o) { return o.object_class == 16; }), 3);
    const host::map::MapObject* mark = nullptr;
    for (const auto& o : Trail().objects)
      if ((o.object_class == 15 && o.mark5) || (o.object_class == 1 && o.mark3)) mark = &o;
    const uint32_t x = !mark ? 0 : mark->mark5 ? (*mark->mark5)[0] : (*mark->mark3)[0];
    const uint32_t y = !mark ? 0 : mark->mark5 ? (*mark->mark5)[1] : (*mark->mark3)[1];
    // A fix drawn in this tick went to the host's position service too.
    const auto reported = PositionServiceCalls(host->record(), recordStart);
    if (reported.size() > reportedBefore) {
      ASSERT_NE(mark, nullptr);
      EXPECT_EQ(reported.back().x, x);
      EXPECT_EQ(reported.back().y, y);
    }
    reportedBefore = reported.size();
    bool pan = false;
    for (size_t i = messagesBefore; i < map.message_log().size(); ++i) pan |= map.message_log()[i].text.rfind("list 18 ", 0) == 0;
    if (!pan) return;
    // The position drawn (the mark's) is clear of the margin after the pan.
    ASSERT_NE(mark, nullptr) << "a pan follows a drawn fix";
    ++panned;
    double px = 0, py = 0;
    host::map::PackedToPixel(map.primary(), x, y, &px, &py);
    EXPECT_TRUE(px >= margin && px <= map.primary().width - margin && py >= margin && py <= map.primary().height - margin)
        << "pixel " << px << ", " << py;
  };
  for (size_t at = 0; at < bytes.size(); at += perStep) {
    const size_t messages = map.message_log().size();
    Step(pty, bytes.substr(at, perStep));
    if (HasFatalFailure()) return;
    checkTick(messages);
  }
  for (int i = 0; i < 20; ++i) {
    const size_t messages = map.message_log().size();
    Step(pty, {});
    if (HasFatalFailure()) return;
    checkTick(messages);
  }

  // The fixes the host's position service received: the capture's, in order.
  const std::vector<Reported> calls = PositionServiceCalls(host->record(), recordStart);
  const std::vector<LatLon> fixes = Fixes(calls);
  ASSERT_FALSE(fixes.empty()) << "fixes were drawn";
  EXPECT_TRUE(InReferenceOrder(fixes, reference));
  EXPECT_GE(panned, 1) << "the map followed";
  // The trail: the three fixes before the last one drawn.
  ASSERT_GE(calls.size(), 4u);
  std::vector<std::pair<uint32_t, uint32_t>> trail, expected;
  for (const auto& o : Trail().objects)
    if (o.object_class == 16 && o.point) trail.emplace_back(o.point->x, o.point->y);
  for (size_t i = calls.size() - 4; i < calls.size() - 1; ++i) expected.emplace_back(calls[i].x, calls[i].y);
  EXPECT_EQ(trail, expected);
  // The mark at the last fix with the symbol of its status.
  const Reported& last = calls.back();
  const int status = last.status;
  const uint32_t level = status == 3 || status == 5 ? 2 : status == 2 || status == 4 ? 1 : 0;
  const host::map::MapObject* arrow = nullptr;
  const host::map::MapObject* stationary = nullptr;
  for (const auto& o : Trail().objects) {
    if (o.object_class == 15) arrow = &o;
    if (o.object_class == 1) stationary = &o;
  }
  if (row.moving) {
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(stationary, nullptr);
    ASSERT_TRUE(arrow->mark5);
    EXPECT_EQ((*arrow->mark5)[0], last.x);
    EXPECT_EQ((*arrow->mark5)[1], last.y);
    EXPECT_EQ((*arrow->mark5)[4], 0x08820841u + level);
    // Headings of 243 to 247.1 degrees snap to 247.5: the map turned to 360 - 247.5.
    EXPECT_NEAR(map.primary().rotation, (360.0 - 247.5) * kPi / 180.0, 1e-9);
  } else {
    ASSERT_NE(stationary, nullptr);
    EXPECT_EQ(arrow, nullptr);
    ASSERT_TRUE(stationary->mark3);
    EXPECT_EQ((*stationary->mark3)[0], last.x);
    EXPECT_EQ((*stationary->mark3)[1], last.y);
    EXPECT_EQ((*stationary->mark3)[2], 0x08820844u + level);
  }
  if (row.make == 0) {
    // The settle: port 5 and make 2's device-list settings saved, code 12 sent.
    const auto codes = control->Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 12), 1);
  }

  // The stop ends the recording; the log holds fixes of the capture in order, no record repeating the one
  // before.
  ASSERT_EQ(system->StopEx(1), S_OK);
  plat::testing::pump();
  const std::string logged = plat::testing::ScratchDir::read_file(gpl);
  ASSERT_EQ(logged.size() % gps::kGpsLogRecordSize, 0u);
  std::vector<LatLon> loggedFixes;
  // Every record's position and status, as playback draws them.
  std::vector<Reported> loggedRecords;
  for (size_t at = 0; at < logged.size(); at += gps::kGpsLogRecordSize) {
    const auto* p = reinterpret_cast<const uint8_t*>(logged.data() + at);
    if (at > 0) EXPECT_NE(std::memcmp(p, p - gps::kGpsLogRecordSize, 48), 0) << "record " << at / gps::kGpsLogRecordSize;
    const gps::GpsLogRecord r = gps::DecodeLogRecord(p);
    const auto packed = PackFix(r.latitude, r.longitude);
    ASSERT_TRUE(packed);
    loggedRecords.push_back({packed->x, packed->y, static_cast<int>(r.status)});
    if (r.status >= 2) loggedFixes.emplace_back(r.latitude, r.longitude);
  }
  ASSERT_FALSE(loggedFixes.empty());
  EXPECT_TRUE(InReferenceOrder(loggedFixes, reference));

  // Played back: the same positions drawn, then the end: code 14 once and the display position off.
  control->Clear();
  const size_t playStart = host->record().size();
  LONG playing = 0;
  ASSERT_EQ(logging->PlayLog(1, Bstr(gpl), 1, &playing), S_OK);
  ASSERT_EQ(playing, 1);
  ASSERT_EQ(display->SetDisplayPosition(1, 1), S_OK);
  for (int i = 0; i < 3000 && playing; ++i) {
    Step(pty, {});
    if (HasFatalFailure()) return;
    logging->IsPlaying(1, &playing);
  }
  EXPECT_EQ(playing, 0);
  // Every logged record is drawn, in order, from the first to the last; the position service hears each
  // fix drawn after the first (the first of a playback has no fix before it).
  auto distinctFixes = [](const std::vector<Reported>& records) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const Reported& r : records)
      if (r.status >= 2 && (out.empty() || out.back() != std::make_pair(r.x, r.y))) out.emplace_back(r.x, r.y);
    return out;
  };
  ASSERT_GE(loggedRecords.size(), 2u);
  const auto played = distinctFixes(PositionServiceCalls(host->record(), playStart));
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played, distinctFixes(std::vector<Reported>(loggedRecords.begin() + 1, loggedRecords.end())));
  const auto codes = control->Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 14), 1);
  SHORT shown = -1;
  display->GetDisplayPosition(1, &shown);
  EXPECT_EQ(shown, 0);

  // After Disconnect: the last fix is the start position, and no thread waits on the clock any more.
  system.reset();
  display.reset();
  display2.reset();
  logging.reset();
  settings.reset();
  component.reset();
  host->shutdown();
  char text[64] = "";
  ASSERT_TRUE(RegReadString(kKey, "DeviceSettings", "Latitude", text, sizeof text));
  const double savedLat = std::atof(text);
  ASSERT_TRUE(RegReadString(kKey, "DeviceSettings", "Longitude", text, sizeof text));
  const double savedLon = std::atof(text);
  EXPECT_NEAR(savedLat, loggedFixes.back().first, 1e-6);
  EXPECT_NEAR(savedLon, loggedFixes.back().second, 1e-6);
  if (row.make == 0) {
    int32_t make = -1, savedPort = -1;
    ASSERT_TRUE(RegReadDword(kKey, "DeviceSettings", "Make", &make));
    ASSERT_TRUE(RegReadDword(kKey, "DeviceSettings", "Port", &savedPort));
    EXPECT_EQ(make, 2);
    EXPECT_EQ(savedPort, 5);
    char saved[64] = "";
    ASSERT_TRUE(RegReadString(kKey, "DeviceSettings", "Settings", saved, sizeof saved));
    EXPECT_STREQ(saved, "4800,8,N,1");
  }
  host.reset();
  EXPECT_EQ(clock.waiting_threads(), 0u) << "no thread left running";
}

INSTANTIATE_TEST_SUITE_P(
    Captures, CaptureEndToEnd,
    ::testing::Values(Row{"NmeaFromTheSettingsPane", "garmin15x.log", true, 4, true},
                      Row{"NmeaAutoDetectedFromTheSavedMake", "garmin15x.log", true, 0, true},
                      Row{"GarminBinary", "garmin18x-bin.log", false, 5, false}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gps::component::testing
