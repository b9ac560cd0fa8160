// RINEX 2 texts, file naming and the logging controller.
#include "binary_fixture.h"
#include "engine_fixture.h"
#include "isgps_encoder.h"

#include <gps/engine/gps_time.h>
#include <gps/engine/rinex.h>
#include <gps/engine/sirf.h>

#include <plat/testing/environment.h>

#include <cmath>
#include <sstream>

namespace gps::testing {
namespace {

// A final newline adds no empty line, so back() is the last line of text and size() counts real
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// RINEX 2 readers find header items by column: 60 characters of content, then a label of 20. Every
// line is therefore checked for its full width, trailing blanks included.
TEST(RinexText, ObservationHeaderColumns) {
  const RinexTime first{2005, 4, 2, 0, 0, 0.0};
  // The header is built without and with a first epoch, because the log may have to write one
  // before it has any observation.
  for (const RinexTime* f : {static_cast<const RinexTime*>(nullptr), &first}) {
    const std::string h = RinexObservationHeader(-3976219.5082, 3382372.5671, 3652512.9849, 30, "2-Apr-05 10:04:32", f);
    const auto lines = Lines(h);
    for (const std::string& l : lines) EXPECT_EQ(l.size(), 80u) << l;
    EXPECT_EQ(lines.front(), "     2              OBSERVATION DATA    G (GPS)             RINEX VERSION / TYPE");
    EXPECT_EQ(lines[1], "Quorvel GPS V3.1    Quorvel             2-Apr-05 10:04:32   PGM / RUN BY / DATE ");
    EXPECT_NE(h.find(" -3976219.5082  3382372.5671  3652512.9849                  APPROX POSITION XYZ \n"), std::string::npos);
    EXPECT_NE(h.find("     3    C1    L1    D1                                    # / TYPES OF OBSERV \n"), std::string::npos);
    EXPECT_NE(h.find("    30                                                      INTERVAL            \n"), std::string::npos);
    EXPECT_EQ(h.find("TIME OF FIRST OBS") != std::string::npos, f != nullptr);
    if (f) EXPECT_NE(h.find("  2005     4     2     0     0    0.000000                  TIME OF FIRST OBS   \n"), std::string::npos);
    EXPECT_EQ(lines.back(), std::string(60, ' ') + "END OF HEADER       ");
  }
  const auto nav = Lines(RinexNavigationHeader("12-Dec-26 09:05:01"));
  ASSERT_EQ(nav.size(), 3u);
  EXPECT_EQ(nav[0], "     2              N: GPS NAV DATA                         RINEX VERSION / TYPE");
  for (const std::string& l : nav) EXPECT_EQ(l.size(), 80u);
  // The run date for days 1-9 and 10-31.
  EXPECT_EQ(RinexRunDate(1112400272000), "2-Apr-05 00:04:32");
  // The argument is in milliseconds since 1970. A day below 10 takes one character, with neither
  // zero nor blank before it, as the line above shows.
  EXPECT_EQ(RinexRunDate(1765530000000), "12-Dec-25 09:00:00");
}

TEST(RinexText, EpochLinesAndObservations) {
  RinexEpoch e;
  e.time = RinexTime{2005, 4, 2, 0, 0, 30.0};
  for (int prn : {3, 7, 8, 11, 19, 20, 24, 28}) e.satellites.push_back({prn, 2.0e7 + prn, -1.5e6, 123.25});
  auto lines = Lines(RinexEpochText(e));
  // One epoch line and one line for each of the eight satellites.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], " 05  4  2  0  0 30.0000000     8G 3G 7G 8G11G19G20G24G28");
  // Each value takes 14 columns and two blanks for the flags, so three of them make 48 characters.
  EXPECT_EQ(lines[1], "  20000003.000    -1500000.000         123.250  ");
  // 14 GPS satellites (and two that are not GPS): a continuation line.
  e.satellites.clear();
  for (int prn = 1; prn <= 14; ++prn) e.satellites.push_back({prn, 1.0, 2.0, 3.0});
  // Numbers 120 and 0 are neither listed nor counted: the epoch line still says 14, and the text
  // has two epoch lines and 14 observation lines.
  e.satellites.push_back({120, 1, 1, 1});
  e.satellites.push_back({0, 1, 1, 1});
  lines = Lines(RinexEpochText(e));
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], " 05  4  2  0  0 30.0000000    14G 1G 2G 3G 4G 5G 6G 7G 8G 9G10G11G12");
  EXPECT_EQ(lines[1], std::string(32, ' ') + "G13G14");
  // Missing and unfit values.
  e.satellites = {{5, std::nan(""), 1e10, -9999999999.999}};
  lines = Lines(RinexEpochText(e));
  ASSERT_EQ(lines.size(), 2u);
  // NaN and 1e10 each leave 16 blanks, so the value after them keeps its column. A reader would
  // otherwise take the Doppler for a pseudorange.
  EXPECT_EQ(lines[1], std::string(32, ' ') + "-9999999999.999  ");
  // A time a hair below the next minute is that minute.
  const RinexTime t = RinexTimeOf(1316, 6 * 86400.0 + 59.99999996);
  // With seven decimals 59.99999996 would print as 60.0000000, which is not a valid second. The
  // carry has to happen in the time itself so that the minute goes up too.
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.seconds, 0.0);
  e.time = t;
  EXPECT_EQ(Lines(RinexEpochText(e))[0].substr(0, 26), " 05  4  2  0  1  0.0000000");
}

// Fields not set here are zero from the initialisation, so a value that lands in a wrong column
// shows against the zeros around it.
TEST(RinexText, NavigationRecord) {
  GpsEphemeris e{};
  e.prn = 1;
  e.week = 1316;
  // Day 6 of week 1316 plus two hours is 2005-04-02 02:00, the date and time expected at the start
  // of the record.
  e.toc = 6 * 86400.0 + 7200;
  e.af0 = 3.96659597754e-04;
  e.af1 = 1.70530256582e-12;
  e.iode = 140;
  e.crs = -52.1875;
  e.m0 = 2.87153499034;
  e.sqrtA = 5153.63647842;
  e.toe = e.toc;
  e.accuracy = 2.4;
  e.iodc = 396;
  e.tgd = -3.25962901115e-09;
  e.transmitTime = 519576;
  e.codesOnL2 = 1;
  e.omega = std::nan("");
  const std::string text = RinexNavigationRecord(e);
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], " 1 05  4  2  2  0  0.0  3.96659597754E-04  1.70530256582E-12  0.00000000000E+00");
  EXPECT_EQ(lines[1], "     1.40000000000E+02 -5.21875000000E+01  0.00000000000E+00  2.87153499034E+00");
  EXPECT_EQ(lines[4], "     0.00000000000E+00  0.00000000000E+00  0.00000000000E+00  0.00000000000E+00");  // ω not finite: 0
  EXPECT_EQ(lines[5], "     0.00000000000E+00  1.00000000000E+00  1.31600000000E+03  0.00000000000E+00");
  EXPECT_EQ(lines[6], "     2.40000000000E+00  0.00000000000E+00 -3.25962901115E-09  3.96000000000E+02");
  // The second value is the fit interval in hours; it is 4 here, where no fit flag has been set.
  EXPECT_EQ(lines[7], "     5.19576000000E+05  4.00000000000E+00");
  EXPECT_EQ(text.find("0x"), std::string::npos);
  // With the flag set the hours depend on the IODC: 240 gives 8 and 100 gives 6.
  EXPECT_EQ(RinexFitHours(1, 240), 8);
  EXPECT_EQ(RinexFitHours(1, 100), 6);
}

TEST(RinexText, NavigationFileName) {
  // The last dot counts as the start of an extension only if it follows the last separator, slash
  // or backslash. In logs.v2/trip the dot belongs to the directory, so .sat is appended and the
  // directory name stays whole.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"a.obs", "a.sat"},
               {"noext", "noext.sat"},
               {"logs.v2/trip", "logs.v2/trip.sat"},
               {"C:\\logs.v2\\trip", "C:\\logs.v2\\trip.sat"},
               {"dir/trip.05o", "dir/trip.sat"}};
  for (const Case& c : cases) EXPECT_EQ(RinexNavigationName(c.in), c.out) << c.in;
}

// The device is filled directly or through parsed frames, a log is run on it, and the tests then
// read log.obs back as text. A test has to use that file name for Obs and EpochLines to find its
// output.
class RinexLog : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterBuiltinProtocols();
    ASSERT_EQ(manager.CreateDevice(1, "rx", eNAV_SIRF_BIN, kPortNamed), 1);
  }
  // Runs the function on device 1 through the manager, the same device that the log watches, and
  // fails the test if it does not exist.
  void Receiver(const std::function<void(CGpsDevice&)>& fn) { ASSERT_TRUE(manager.WithDevice(1, fn)); }
  // A published set of `count` satellites at a time of week.
  void Publish(double tow, int count = 3, int status = 3) {
    // Fix status, week, channels and epoch time are set in one call, so the log cannot see half of
    // a set. The status is a parameter so that a test can offer good measurements with an unfit
    // fix.
    Receiver([&](CGpsDevice& d) {
      d.m_nFixStatus = status;
      d.m_dGpsWeek = 1316;
      d.SetChanCount(count);
      for (int k = 0; k < count; ++k) d.m_channels[static_cast<size_t>(k)] = GpsChannel{k + 1, 0, 0, 2.0e7 + k, 1.0e6, 0};
      d.m_rawEpoch.Publish(1316, tow);
      d.m_bMeasurementsValid = 1;
    });
  }
  std::string Obs() const { return plat::testing::ScratchDir::read_file(dir / "log.obs"); }
  int EpochLines() const {
    int n = 0;
    for (const std::string& l : Lines(Obs()))
      if (l.size() > 28 && l[0] == ' ' && l.substr(1, 2) == "05") ++n;
    return n;
  }

  CGpsManager manager;
  plat::testing::ScratchDir dir;
};

TEST_F(RinexLog, IntervalPauseAndStatus) {
  CRinexLogControl log(&manager, 1);
  ASSERT_EQ(log.Start((dir / "log.obs").string(), 5, 0, 0, 0), 1);
  EXPECT_TRUE(plat::testing::ScratchDir::read_file(dir / "log.sat").find("END OF HEADER") != std::string::npos);
  // Time passes only through Tick, so 20 seconds of logging need no waiting and give the same
  // result on every run.
  for (int s = 0; s < 20; ++s) {
    Publish(100.0 + s);
    log.Tick(1000);
  }
  EXPECT_EQ(log.EpochsWritten(), 3);  // 105, 110, 115 (the first 5 s were still accumulating at 100)
  EXPECT_NE(Obs().find("TIME OF FIRST OBS"), std::string::npos);
  // TogglePause returns the new state: true when paused, false when running again.
  EXPECT_TRUE(log.TogglePause());
  for (int s = 20; s < 30; ++s) {
    Publish(100.0 + s);
    log.Tick(1000);
  }
  // Ten seconds of fresh sets during the pause add nothing, although the interval is five.
  EXPECT_EQ(log.EpochsWritten(), 3);
  EXPECT_FALSE(log.TogglePause());
  Publish(130, 3, 5);  // differential 3-D fix logs too
  // This is the fifth running tick after the epoch at 115, just as 110 came five ticks after 105,
  // so a single one is enough here.
  log.Tick(1000);
  EXPECT_EQ(log.EpochsWritten(), 4);
  Publish(135, 3, 2);  // 2-D: nothing
  // A whole interval passes in one step, so only the fix status can be what holds the epoch back.
  log.Tick(5000);
  EXPECT_EQ(log.EpochsWritten(), 4);
  log.SetInterval(0);  // at least one second
  Publish(136);
  // One second is enough after SetInterval(0), which shows that the former five seconds no longer
  // apply.
  log.Tick(1000);
  EXPECT_EQ(log.EpochsWritten(), 5);
  log.Stop();
  // Counts the epochs in the finished file as a check on the log's own counter.
  EXPECT_EQ(EpochLines(), 5);
  for (const std::string& l : Lines(Obs())) EXPECT_LE(l.size(), 80u);
}

TEST_F(RinexLog, RequestsRawDataWhenTheFixComes) {
  CRinexLogControl log(&manager, 1);
  ASSERT_EQ(log.Start((dir / "log.obs").string(), 1, 0, 0, 0), 1);
  // Without a fix, Start must leave the receiver's rate alone; the request waits for a tick that
  // finds a fix.
  Receiver([](CGpsDevice& d) { EXPECT_EQ(d.m_nSecondRate, 0); });
  log.Tick(1000);
  Receiver([](CGpsDevice& d) { d.m_nFixStatus = 3; });
  log.Tick(1000);
  Receiver([](CGpsDevice& d) {
    EXPECT_EQ(d.m_nSecondRate, 1);
    // The interval given to Start reaches the device together with the request.
    EXPECT_EQ(d.m_rawEpoch.rinexIntervalSeconds, 1);
  });
  log.Stop();
  // Stopped before any epoch: the header without TIME OF FIRST OBS.
  EXPECT_NE(Obs().find("END OF HEADER"), std::string::npos);
  EXPECT_EQ(Obs().find("TIME OF FIRST OBS"), std::string::npos);
}

TEST_F(RinexLog, BasePositionAndOpenFailure) {
  Receiver([](CGpsDevice& d) {
    d.m_dLatitude = 35.0;
    d.m_dLongitude = 139.0;
    d.m_dElevation = 10.0;
  });
  CRinexLogControl log(&manager, 1);
  // With longitude 0 the whole base position is dropped, the latitude and height with it, and the
  // header takes the receiver's own position instead.
  ASSERT_EQ(log.Start((dir / "log.obs").string(), 1, 35.5, 0.0, 50.0), 1);  // a zero coordinate: ignored
  log.Stop();
  double x, y, z;
  GeodeticToEcef(35.0, 139.0, 10.0, &x, &y, &z);
  char expect[64];
  // Three fields of 14 columns with four decimals, the layout of the header's position line.
  std::snprintf(expect, sizeof(expect), "%14.4f%14.4f%14.4f", x, y, z);
  EXPECT_NE(Obs().find(expect), std::string::npos);
  CRinexLogControl bad(&manager, 1);
  // The directory does not exist, so the file cannot be created. Start reports this with 0 and a
  // message, and the log stays stopped.
  EXPECT_EQ(bad.Start((dir / "missing" / "log.obs").string(), 1, 0, 0, 0), 0);
  EXPECT_EQ(bad.Error(), "Could Not get file: " + (dir / "missing" / "log.obs").string());
  EXPECT_FALSE(bad.IsLogging());
  CRinexLogControl none(&manager, 99);
  // No device 99 was created, so Start fails although the path could be opened.
  EXPECT_EQ(none.Start((dir / "x.obs").string(), 1, 0, 0, 0), 0);
}

TEST_F(RinexLog, SirfSetKeepsItsOwnTime) {
  CRinexLogControl log(&manager, 1);
  ASSERT_EQ(log.Start((dir / "log.obs").string(), 1, 0, 0, 0), 1);
  Publish(30.0);
  Receiver([](CGpsDevice& d) { d.m_dGpsTimeOfWeek = 31.0; });  // a position message of the next second
  log.WriteEpoch();
  log.Stop();
  // The epoch must have the time of the measurements, 30 s, and not the 31 s of the later message.
  // Week 1316 starts on Sunday 2005-03-27, hence the date.
  EXPECT_NE(Obs().find(" 05  3 27  0  0 30.0000000     3G 1G 2G 3"), std::string::npos) << Obs();
}

TEST_F(RinexLog, GarminEpochsCarryTheirWeekAndTwelveChannels) {
  CRinexLogControl log(&manager, 1);
  ASSERT_EQ(log.Start((dir / "log.obs").string(), 1, 0, 0, 0), 1);
  Receiver([](CGpsDevice& d) {
    // The device was made for SiRF; changing its protocol here makes ParseFrame read the packets
    // below as Garmin's.
    d.m_nProtocol = eNAV_GRMN_BIN;
    d.m_nFixStatus = 3;
    d.m_dGpsWeek = 1825;
    for (int k = 0; k < 12; ++k) d.m_satView[static_cast<size_t>(k)].prn = k + 1;
  });
  for (int k = 0; k < 12; ++k) {
    Bytes raw(37, 0);
    PutF64(raw, 14, 2.0e7 + k);
    PutF64(raw, 28, 302401.0);
    // Satellites are sent counted from zero, so k = 0 is the one written as 1G.
    raw[36] = static_cast<uint8_t>(k);
    Bytes packet{56, 37};
    packet.insert(packet.end(), raw.begin(), raw.end());
    uint32_t sum = 0;
    for (uint8_t b : packet) sum += b;
    // The checksum is the negated sum, so all bytes together give 0 modulo 256: a sum ending in
    // 0x5D needs 0xA3.
    packet.push_back(static_cast<uint8_t>(-static_cast<int32_t>(sum & 0xFF)));
    Receiver([&](CGpsDevice& d) {
      std::memcpy(d.m_abFrame.data(), packet.data(), packet.size());
      d.m_nFrameLength = static_cast<uint16_t>(packet.size());
      ASSERT_EQ(ParseFrame(d), 0);
    });
  }
  // Called once after all twelve packets, so the satellites must have been gathered into one epoch
  // with a full line of 12.
  log.WriteEpoch();
  log.Stop();
  // Week 1825 + 302,401 s: Wednesday 2014-12-31 12:00:01.
  EXPECT_NE(Obs().find(" 14 12 31 12  0  1.0000000    12G 1G 2G 3G 4G 5G 6G 7G 8G 9G10G11G12"), std::string::npos) << Obs();
}

}  // namespace
}  // namespace gps::testing
