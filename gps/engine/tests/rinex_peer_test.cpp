// RTKLIB as the reader of our RINEX: its single-point solutions from our files against those from the
// reference pair of station 0759 (2005-04-02).
#include "binary_fixture.h"
#include "engine_fixture.h"
#include "isgps_encoder.h"

#include <gps/engine/garmin.h>
#include <gps/engine/gps_time.h>
#include <gps/engine/rinex.h>
#include <gps/engine/sirf.h>
#include <gps/engine/zodiac.h>

#include <plat/testing/environment.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace gps::testing {
namespace {

// Holds NaN for a value whose columns are blank in the file, so a user of sats must test for it.
// The third element is in cycles, the second in metres.
struct ObsEpoch {
  int week = 0;
  double tow = 0;
  std::vector<std::array<double, 3>> sats;  // prn, C1, L1
};

// Counts days from 1970-01-01. The year is shifted to begin in March, so a leap day falls at its
// end and needs no case of its own. For 1980-01-06: y becomes 1979, era 4, yoe 379, doy 311, and
// the sum is 3657. The divisions truncate, so years must not be negative.
int64_t Days(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = y / 400, yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// The time of a RINEX 2 epoch line and its n satellites (from continuation lines too).
std::vector<int> EpochLine(std::ifstream& in, std::string line, int n, int* week, double* tow) {
  // The year has two digits and is taken as 20xx, so files from before 2000 cannot be read here.
  const int y = 2000 + std::atoi(line.substr(1, 2).c_str());
  const int mo = std::atoi(line.substr(4, 2).c_str()), d = std::atoi(line.substr(7, 2).c_str());
  const int h = std::atoi(line.substr(10, 2).c_str()), mi = std::atoi(line.substr(13, 2).c_str());
  const double s = std::strtod(line.substr(15, 11).c_str(), nullptr);
  // GPS weeks count from Sunday 1980-01-06. 2005-04-02 is 9218 days later, which gives week 1316
  // and day 6, so midnight is second 518400. No leap seconds are applied, because the epochs are
  // already in GPS time.
  const int64_t days = Days(y, mo, d) - Days(1980, 1, 6);
  *week = static_cast<int>(days / 7);
  *tow = static_cast<double>(days % 7) * 86400 + h * 3600 + mi * 60 + s;
  std::vector<int> prns;
  // Satellites start at column 32, so the caller must have checked that the line is at least that
  // long.
  std::string list = line.substr(32);
  while (static_cast<int>(prns.size()) < n) {
    // Each cell is a system letter and two digits; only the digits are kept. The limit n stops the
    // walk before anything that follows the last satellite on the line.
    for (size_t i = 0; i + 3 <= list.size() && static_cast<int>(prns.size()) < n; i += 3)
      prns.push_back(std::atoi(list.substr(i + 1, 2).c_str()));
    // One line has room for 12 satellites. A continuation line is blank up to column 32, so its
    // cells are cut in the same way.
    if (static_cast<int>(prns.size()) < n && std::getline(in, line)) list = line.substr(32);
  }
  return prns;
}

// Reads a RINEX 2 observation file with the types L1 C1 L2 P2 (the reference file's).
std::vector<ObsEpoch> ReadObservations(const std::string& path) {
  std::vector<ObsEpoch> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line) && line.find("END OF HEADER") == std::string::npos) {
  }
  // A field is 14 characters wide; the two flag characters after it are left out so that strtod
  // cannot run into them. A short line and a blank field both give NaN, which keeps a missing
  // value apart from a real zero.
  auto field = [](const std::string& l, size_t at) {
    if (l.size() <= at) return std::nan("");
    const std::string s = l.substr(at, 14);
    return s.find_first_not_of(' ') == std::string::npos ? std::nan("") : std::strtod(s.c_str(), nullptr);
  };
  while (std::getline(in, line)) {
    // The count, the flag and the start of the satellite list all lie in the first 32 columns, so
    // a shorter line cannot be an epoch.
    if (line.size() < 32) continue;
    const int n = std::atoi(line.substr(29, 3).c_str());
    // Flags 0 and 1 mark epochs with observations. The lines after a higher flag must be consumed
    // here, or they would be taken for epoch lines.
    if (line[28] > '1') {  // an event: n header lines follow
      for (int i = 0; i < n && std::getline(in, line); ++i) {
      }
      continue;
    }
    ObsEpoch e;
    const std::vector<int> prns = EpochLine(in, line, n, &e.week, &e.tow);
    for (int prn : prns) {
      // Four types fit on one line of up to five fields, so each satellite takes exactly one line.
      std::getline(in, line);
      // The file has L1 first and C1 second; they are swapped here to match the order in ObsEpoch.
      e.sats.push_back({static_cast<double>(prn), field(line, 16), field(line, 0)});
    }
    out.push_back(e);
  }
  return out;
}

// Solutions of rnx2rtkp -p 0 -e by (week, time of week).
std::map<std::pair<int, int64_t>, std::array<double, 3>> Solve(const std::string& obs, const std::string& nav,
                                                               const std::string& out) {
  // Mode 0 is single-point positioning and -e asks for ECEF coordinates, which is why three metre
  // values follow the time on each solution line.
  const std::string cmd = "rnx2rtkp -p 0 -e -o '" + out + "' '" + obs + "' '" + nav + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::map<std::pair<int, int64_t>, std::array<double, 3>> sol;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    // Lines beginning with a percent sign are the solution file's header.
    if (line.empty() || line[0] == '%') continue;
    std::istringstream f(line);
    int week;
    double tow, x, y, z;
    // The seconds are rounded so that two files can be matched by an integer key instead of by
    // comparing doubles. Columns after z are ignored.
    if (f >> week >> tow >> x >> y >> z) sol[{week, std::llround(tow)}] = {x, y, z};
  }
  return sol;
}

bool HaveRtklib() { return std::system("command -v rnx2rtkp > /dev/null 2>&1") == 0; }

// Each test replaces one or both files of the station's pair with files from our writers, solves
// them with rnx2rtkp and compares positions. Agreement therefore covers the whole way from device
// state to text that another program can read.
class RtklibPeer : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // GTEST_SKIP returns from SetUp at once and the test body does not run, so nothing below may
    // be needed for teardown.
    if (!HaveRtklib()) GTEST_SKIP() << "rnx2rtkp (rtklib) is not installed";
    auto obs = plat::testing::shared_data_dir();
    if (!obs) GTEST_SKIP() << "../shared/data is absent";
    obsPath = (*obs / "rinex/07590920.05o").string();
    navPath = (*obs / "rinex/07590920.05n").string();
    RegisterBuiltinProtocols();
    ASSERT_EQ(manager.CreateDevice(1, "rx", eNAV_SIRF_BIN, kPortNamed), 1);
    reference = Solve(obsPath, navPath, (dir / "reference.pos").string());
    // A fixed count guards the baseline itself: if RTKLIB solved fewer epochs, a comparison with
    // our files would prove less. The observation file has 120 epochs, so five of them give no
    // position.
    ASSERT_EQ(reference.size(), 115u);
  }
  // Equal sizes together with every reference key being found mean that both maps cover exactly
  // the same epochs. The tolerance is in metres and applies to each coordinate separately.
  void ExpectSameSolutions(const std::map<std::pair<int, int64_t>, std::array<double, 3>>& ours, double tolerance) {
    EXPECT_EQ(ours.size(), reference.size());
    for (const auto& [key, xyz] : reference) {
      auto it = ours.find(key);
      ASSERT_NE(it, ours.end()) << key.second;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(it->second[static_cast<size_t>(i)], xyz[static_cast<size_t>(i)], tolerance) << key.second;
    }
  }

  std::string obsPath, navPath;
  CGpsManager manager;
  plat::testing::ScratchDir dir;
  std::map<std::pair<int, int64_t>, std::array<double, 3>> reference;
};

TEST_F(RtklibPeer, ObservationWriter) {
  const std::vector<ObsEpoch> epochs = ReadObservations(obsPath);
  ASSERT_EQ(epochs.size(), 120u);
  // The receiver has its fix when logging starts, so the request for raw data goes out at the start.
  ASSERT_TRUE(manager.WithDevice(1, [](CGpsDevice& d) { d.m_nFixStatus = 3; }));
  CRinexLogControl log(&manager, 1);
  const std::string ours = (dir / "ours.obs").string();
  // The 30 s interval equals the spacing of the station's epochs, so one tick of 30000 ms for each
  // epoch lets every one of them be written.
  ASSERT_EQ(log.Start(ours, 30, 0, 0, 0), 1);
  for (const ObsEpoch& e : epochs) {
    ASSERT_TRUE(manager.WithDevice(1, [&](CGpsDevice& d) {
      d.m_nFixStatus = 3;
      d.m_dGpsWeek = e.week;
      // The channel count changes with the epoch, so channels left from a larger previous set fall
      // outside it.
      d.SetChanCount(static_cast<int32_t>(e.sats.size()));
      for (size_t k = 0; k < e.sats.size(); ++k)
        d.m_channels[k] = GpsChannel{static_cast<int32_t>(e.sats[k][0]), 0, 0, e.sats[k][1], e.sats[k][2], 0};
      d.m_rawEpoch.Publish(e.week, e.tow);
      d.m_bMeasurementsValid = 1;
    }));
    log.Tick(30000);
  }
  log.Stop();
  EXPECT_EQ(log.EpochsWritten(), 120);
  // Only the observations are ours here; the navigation file is the station's own. A difference
  // above a millimetre thus points to the observation writer.
  ExpectSameSolutions(Solve(ours, navPath, (dir / "ours.pos").string()), 0.001);
}

// Turns each station ephemeris back into broadcast subframes, wraps them in SiRF message 8, lets
// the parser decode them and has the log write them again. The solutions then use the station's
// observations with our navigation file, so a loss anywhere on that way shows as a shifted
// position.
TEST_F(RtklibPeer, NavigationWriterThroughSirfNavigationData) {
  NavFile nav;
  ASSERT_TRUE(ReadRinexNav(navPath, &nav));
  std::vector<NavRecord> records = nav.records;
  // Seconds of week repeat, so the week is multiplied in to sort across a week boundary. The
  // stable sort keeps the file's order among satellites with the same clock time.
  std::stable_sort(records.begin(), records.end(), [](const NavRecord& a, const NavRecord& b) {
    return a.week * 604800.0 + a.toc < b.week * 604800.0 + b.toc;
  });
  CRinexLogControl log(&manager, 1);
  const std::string ours = (dir / "ours.obs").string();
  ASSERT_EQ(log.Start(ours, 30, 0, 0, 0), 1);
  for (const NavRecord& r : records) {
    const Frame f = EncodeFrame(r, nav.ionoUtc);
    // GPS parity of a word depends on the last two bits of the word before it. prev carries them
    // from one subframe to the next and starts at zero for each record.
    uint32_t prev = 0;
    for (const auto& sub : f) {
      // WithParity is given prev to update, so the bits that precede this subframe are copied
      // first; the packing below needs the old value.
      const uint32_t carry = prev;
      const std::vector<uint32_t> words = WithParity(sub, &prev);
      // 43 bytes are the message id, the channel and the satellite, followed by ten words of four
      // bytes.
      Bytes payload(43, 0);
      payload[0] = 8;
      payload[1] = static_cast<uint8_t>(r.prn - 1);  // each satellite on a channel of its own
      payload[2] = static_cast<uint8_t>(r.prn);
      uint32_t before = carry;
      for (size_t i = 0; i < 10; ++i) {
        // The 30 bits of a word sit below the last two bits of its predecessor. If that one ended
        // in binary 10, before is 2 and the top of this word becomes 0x80000000.
        const uint32_t w = (before << 30) | words[i];
        before = words[i] & 3u;
        for (int b = 0; b < 4; ++b) payload[3 + 4 * i + static_cast<size_t>(b)] = static_cast<uint8_t>(w >> (24 - 8 * b));
      }
      const Bytes frame = SirfFrame(payload);
      ASSERT_TRUE(manager.WithDevice(1, [&](CGpsDevice& d) {
        // Subframe 1 carries the week modulo 1024, which is 292 for week 1316, so the device is
        // given the full number directly.
        d.m_dGpsWeek = 1316;
        std::memcpy(d.m_abFrame.data(), frame.data(), frame.size());
        d.m_nFrameLength = static_cast<uint16_t>(frame.size());
        ASSERT_EQ(ParseFrame(d), 0);
        d.m_nFixStatus = 3;
        d.m_bMeasurementsValid = 1;
      }));
    }
    // Written after each record's subframes and without Tick, so the interval plays no part in
    // this test.
    log.WriteEpoch();
  }
  log.Stop();
  EXPECT_EQ(log.NavigationRecordsWritten(), 162);
  ExpectSameSolutions(Solve(obsPath, log.NavigationName(), (dir / "ours.pos").string()), 0.001);
}


// Big-endian integers of a SiRF payload.
void PutBe(Bytes& b, size_t at, uint64_t v, int bytes) {
  // The most significant byte comes first: 1316 is 0x0524, so with two bytes at offset 1, b[1]
  // becomes 0x05 and b[2] becomes 0x24.
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// Nothing but SiRF messages drives the device here: 7 for the week, 2 for position and time, 4 for
// the satellites, 28 for measurements and 8 for navigation data. Both files handed to RTKLIB are
// ours, so the result is checked against the station's coordinates and not against the reference
// solutions.
TEST_F(RtklibPeer, WholeSirfPipeline) {
  const std::vector<ObsEpoch> epochs = ReadObservations(obsPath);
  NavFile nav;
  ASSERT_TRUE(ReadRinexNav(navPath, &nav));
  CRinexLogControl log(&manager, 1);
  const std::string ours = (dir / "sirf.obs").string();
  ASSERT_EQ(log.Start(ours, 30, 0, 0, 0), 1);
  auto feed = [&](const Bytes& payload) {
    const Bytes frame = SirfFrame(payload);
    ASSERT_TRUE(manager.WithDevice(1, [&](CGpsDevice& d) {
      std::memcpy(d.m_abFrame.data(), frame.data(), frame.size());
      d.m_nFrameLength = static_cast<uint16_t>(frame.size());
      ASSERT_EQ(ParseFrame(d), 0);
    }));
  };
  Bytes mid7(20, 0);
  mid7[0] = 7;
  // Message 7 carries the full week 1316, while message 2 below has only 292, its value modulo
  // 1024. It is sent before the first epoch for that reason.
  PutBe(mid7, 1, 1316, 2);
  mid7[7] = 8;
  feed(mid7);
  const double station[3] = {-3976219.5082, 3382372.5671, 3652512.9849};
  bool ephemeridesSent = false;
  // One pass more than there are epochs: it repeats the last satellites 30 s later, so a position
  // message also follows the last real measurement set.
  for (size_t i = 0; i <= epochs.size(); ++i) {
    const bool last = i == epochs.size();
    const ObsEpoch& e = epochs[last ? i - 1 : i];
    const double tow = last ? e.tow + 30 : e.tow;
    Bytes mid2(41, 0);
    mid2[0] = 2;
    // Coordinates are rounded to whole metres. The step through int32_t keeps the sign in two's
    // complement: -3976219.5082 becomes -3976220 and goes out as 0xFFC353E4.
    for (int a = 0; a < 3; ++a) PutBe(mid2, 1 + 4 * static_cast<size_t>(a), static_cast<uint32_t>(static_cast<int32_t>(std::lround(station[a]))), 4);
    mid2[19] = 0x04;
    PutBe(mid2, 22, 292, 2);
    // Time goes out in hundredths of a second, so 518430 s is sent as 51843000.
    PutBe(mid2, 24, static_cast<uint32_t>(std::lround(tow * 100)), 4);
    feed(mid2);
    // Eight bytes come before the channels and each channel takes 15, so the satellite of channel
    // 2 is at byte 38.
    Bytes mid4(8 + 15 * e.sats.size(), 0);
    mid4[0] = 4;
    mid4[7] = static_cast<uint8_t>(e.sats.size());
    for (size_t k = 0; k < e.sats.size(); ++k) mid4[8 + 15 * k] = static_cast<uint8_t>(e.sats[k][0]);
    feed(mid4);
    for (size_t k = 0; k < e.sats.size(); ++k) {
      // Without a pseudorange there is no message 28, although message 4 above still lists the
      // satellite.
      if (std::isnan(e.sats[k][1])) continue;
      Bytes mid28(56, 0);
      mid28[0] = 28;
      // The channel number must match the satellite's place in message 4.
      mid28[1] = static_cast<uint8_t>(k);
      mid28[6] = static_cast<uint8_t>(e.sats[k][0]);
      SirfPutReal8(mid28.data() + 7, tow);
      SirfPutReal8(mid28.data() + 15, e.sats[k][1]);
      // The message has the carrier phase in metres, while RINEX has it in cycles; the factor is
      // the L1 wavelength, c / 1575.42 MHz. A missing phase is sent as zero because NaN must not
      // go on the wire.
      SirfPutReal8(mid28.data() + 27, std::isnan(e.sats[k][2]) ? 0.0 : e.sats[k][2] * 0.190293672798);
      mid28[37] = last ? 0 : 0x02;
      feed(mid28);
    }
    if (!ephemeridesSent) {
      // One ephemeris a satellite, the nearest to the hour logged, each on a channel of its own.
      std::map<int, NavRecord> nearest;
      for (const NavRecord& r : nav.records) {
        // The 120 epochs at 30 s cover an hour, so its middle is 1800 s after the first epoch. A
        // record at the start has a gap of 1800 and one two hours later a gap of 5400, so the
        // first is kept. On a tie the earlier entry stays.
        const double gap = std::fabs((r.week - e.week) * 604800.0 + r.toc - e.tow - 1800);
        auto it = nearest.find(r.prn);
        if (it == nearest.end() ||
            gap < std::fabs((it->second.week - e.week) * 604800.0 + it->second.toc - e.tow - 1800))
          nearest[r.prn] = r;
      }
      for (const auto& [prn, r] : nearest) {
        uint32_t prev = 0;
        for (const auto& sub : EncodeFrame(r, nav.ionoUtc)) {
          const uint32_t carry = prev;
          const std::vector<uint32_t> words = WithParity(sub, &prev);
          Bytes mid8(43, 0);
          mid8[0] = 8;
          mid8[1] = static_cast<uint8_t>(prn - 1);
          mid8[2] = static_cast<uint8_t>(prn);
          uint32_t before = carry;
          for (size_t w = 0; w < 10; ++w) {
            PutBe(mid8, 3 + 4 * w, (before << 30) | words[w], 4);
            before = words[w] & 3u;
          }
          feed(mid8);
        }
      }
      ephemeridesSent = true;
    }
    log.Tick(30000);
  }
  log.Stop();
  // Lower bounds, because this way depends on how the messages combine into epochs and not on sets
  // handed over ready-made.
  EXPECT_GE(log.EpochsWritten(), 115);
  EXPECT_GE(log.NavigationRecordsWritten(), 8);
  const auto sol = Solve(ours, log.NavigationName(), (dir / "sirf.pos").string());
  EXPECT_GE(sol.size(), 100u);
  for (const auto& [key, xyz] : sol) {
    // The straight-line distance to the station in metres, which includes the error of
    // single-point positioning itself; hence 30 m and not a millimetre.
    const double d = std::sqrt(std::pow(xyz[0] - station[0], 2) + std::pow(xyz[1] - station[1], 2) + std::pow(xyz[2] - station[2], 2));
    EXPECT_LT(d, 30.0) << key.second;
  }
}

// An epoch as RTKLIB wrote it back: time and, by satellite, the values by observation type.
struct ReadBackEpoch {
  int week = 0;
  double tow = 0;
  // A blank field leaves no entry, so count() can tell a missing value from zero.
  std::map<int, std::map<std::string, double>> sats;
};

// Reads a RINEX 2 observation file of GPS satellites as convbin writes it (its own types, in its order).
std::vector<ReadBackEpoch> ReadBack(const std::string& path) {
  std::vector<ReadBackEpoch> out;
  std::vector<std::string> types;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line) && line.find("END OF HEADER") == std::string::npos) {
    // Types may run over several header lines, and each adds to the list. The label stands at
    // column 60, so the nine cells before it are within the line.
    if (line.find("# / TYPES OF OBSERV") == std::string::npos) continue;
    for (size_t i = 0; i < 9; ++i) {
      const std::string t = line.substr(10 + 6 * i, 2);
      if (t != "  ") types.push_back(t);
    }
  }
  while (std::getline(in, line)) {
    if (line.size() < 32) continue;
    const int n = std::atoi(line.substr(29, 3).c_str());
    ReadBackEpoch e;
    const std::vector<int> prns = EpochLine(in, line, n, &e.week, &e.tow);
    for (int prn : prns) {
      auto& values = e.sats[prn];
      for (size_t t = 0; t < types.size(); ++t) {
        // A line holds five fields of 16 columns. Type 5 therefore starts a new line at column 0,
        // and with five types or fewer each satellite has one line.
        if (t % 5 == 0) std::getline(in, line);
        const size_t at = 16 * (t % 5);
        const std::string f = line.size() > at ? line.substr(at, 14) : std::string();
        if (f.find_first_not_of(' ') != std::string::npos) values[types[t]] = std::strtod(f.c_str(), nullptr);
      }
    }
    out.push_back(e);
  }
  return out;
}

// A test feeds hand-built binary messages to a parser, keeps what the device then holds, and logs
// it. convbin rewrites the log, and the result is compared with the kept values, so parser and
// writer errors show up in separate steps.
class RtklibReadBack : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (std::system("command -v convbin > /dev/null 2>&1") != 0) GTEST_SKIP() << "convbin (rtklib) is not installed";
    RegisterBuiltinProtocols();
  }
  // What the receiver held when its epoch was written: time and C1, L1, D1 by satellite.
  struct Written {
    int week;
    double tow;
    std::map<int, std::array<double, 3>> sats;
  };
  static Written Held(const CGpsDevice& d) {
    Written w{static_cast<int>(d.m_rawEpoch.week), d.m_rawEpoch.timeOfWeek, {}};
    for (int k = 0; k < d.m_nChanCount; ++k) {
      const GpsChannel& c = d.m_channels[static_cast<size_t>(k)];
      // Leaves out satellites outside 1 to 32 and any channel with one of the bits in 0xE5 set.
      // The choice has to agree with what the log writes, or the satellite counts in
      // ExpectReadBack differ.
      if (c.prn >= 1 && c.prn <= 32 && (c.measurementFlags & 0xE5) == 0) w.sats[c.prn] = {c.pseudorange, c.carrierPhase, c.doppler};
    }
    return w;
  }
  // The handler's values are the hand-built ones (to the wire's resolution).
  static void ExpectHeld(const Written& w, const std::map<int, std::array<double, 3>>& built, double tolerance) {
    ASSERT_EQ(w.sats.size(), built.size());
    for (const auto& [prn, v] : built)
      for (size_t t = 0; t < 3; ++t) EXPECT_NEAR(w.sats.at(prn)[t], v[t], tolerance) << "G" << prn << " " << t;
  }
  // convbin reads our file and writes it again; every epoch, satellite and value must come back.
  void ExpectReadBack(const std::string& ours, const std::vector<Written>& written) {
    // -od is needed because Doppler is compared below. -os adds signal strength, so the file has
    // more types than ours and values are looked up by name.
    const std::string back = (dir / "back.obs").string();
    const std::string cmd = "convbin -r rinex -v 2.11 -od -os -o '" + back + "' '" + ours + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::vector<ReadBackEpoch> got = ReadBack(back);
    ASSERT_EQ(got.size(), written.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].week, written[i].week) << i;
      EXPECT_NEAR(got[i].tow, written[i].tow, 1e-7) << i;
      ASSERT_EQ(got[i].sats.size(), written[i].sats.size()) << i;
      for (const auto& [prn, v] : written[i].sats) {
        auto it = got[i].sats.find(prn);
        ASSERT_NE(it, got[i].sats.end()) << i << " G" << prn;
        const char* types[3] = {"C1", "L1", "D1"};
        for (size_t t = 0; t < 3; ++t) {
          ASSERT_EQ(it->second.count(types[t]), 1u) << i << " G" << prn << " " << types[t];
          // Half of the third decimal covers rounding in the text, and the relative part grows
          // with the value: for a range of 20,000,000 m the limit is 0.0205 m.
          EXPECT_NEAR(it->second.at(types[t]), v[t], 0.0005 + 1e-9 * std::fabs(v[t])) << i << " G" << prn << " " << types[t];
        }
      }
    }
  }

  CGpsManager manager;
  plat::testing::ScratchDir dir;
};

// Zodiac 1102 words: a word index of the message (the header's five words and its checksum first).
struct ZodiacWords {
  // Holds words 6 to 252, so word 6 is element 0. at() throws for a word outside that range.
  std::vector<uint16_t> data = std::vector<uint16_t>(247, 0);
  void Put(int word, uint16_t v) { data.at(static_cast<size_t>(word - 6)) = v; }
  // The low half goes into the first word: 0x00012345 at word 9 puts 0x2345 there and 0x0001 in
  // word 10.
  void Put32(int word, uint32_t v) {
    Put(word, static_cast<uint16_t>(v));
    Put(word + 1, static_cast<uint16_t>(v >> 16));
  }
  void Put48(int word, uint64_t v) {
    Put32(word, static_cast<uint32_t>(v));
    Put(word + 2, static_cast<uint16_t>(v >> 32));
  }
};

TEST_F(RtklibReadBack, ZodiacMeasurementSets) {
  ASSERT_EQ(manager.CreateDevice(2, "zodiac", eNAV_ZODIAC_BIN, kPortNamed), 1);
  CRinexLogControl log(&manager, 2);
  const std::string ours = (dir / "zodiac.obs").string();
  ASSERT_EQ(log.Start(ours, 1, 0, 0, 0), 1);
  std::vector<Written> written;
  const uint32_t seconds[3] = {172800, 172801, 172859};
  for (int e = 0; e < 3; ++e) {
    ZodiacWords w;
    std::map<int, std::array<double, 3>> built;
    w.Put32(9, seconds[e] * 50);  // 20 ms ticks, on the whole second
    for (int k = 0; k < 12; ++k) {
      const int base = 26 + 19 * k;
      // Channels beyond the tracked ones stay all zero in the message, and the parser must not
      // report them as satellites.
      if (k >= 5 + e) continue;  // 5, 6 and 7 satellites tracked
      w.Put(base, 0);
      w.Put(base + 2, static_cast<uint16_t>(2 + 3 * k));
      const double range = 20123456.789 + 987654.321 * k + 811.5 * e;  // m
      // The range is sent as travel time in units of 20 ms, scaled by 2^45. 20123456.789 m is
      // about 3.356 units, and 48 bits leave room for just under 8.
      w.Put48(base + 4, static_cast<uint64_t>(std::llround(std::ldexp(range / (0.02 * 299792458.0), 45))));
      const double phase = 105744321.25 + 5190123.5 * k + 4321.75 * e;  // cycles
      // The same scale for cycles: 20 ms of L1 are 31,508,400 cycles, so this phase is also about
      // 3.356 units.
      w.Put48(base + 7, static_cast<uint64_t>(std::llround(std::ldexp(phase / (0.02 * 1.57542e9), 45))));
      const double doppler = -3456.5 + 987.25 * k;  // Hz
      // The wire has the opposite sign and a fraction of the L1 frequency scaled by 2^45. A signed
      // 32-bit value then reaches about 96 kHz, far more than is used here.
      w.Put32(base + 10, static_cast<uint32_t>(static_cast<int32_t>(std::llround(std::ldexp(-doppler / 1.57542e9, 45)))));
      built[2 + 3 * k] = {range, phase, doppler};
    }
    const Bytes frame = ZodiacMessage(1102, 0, w.data);
    ASSERT_TRUE(manager.WithDevice(2, [&](CGpsDevice& d) {
      d.m_nFixStatus = 3;
      d.m_dGpsWeek = 1316;
      d.m_dFixTime = seconds[e];
      d.m_dClockBias = 0;
      d.m_dClockDrift = 0;
      std::memcpy(d.m_abFrame.data(), frame.data(), frame.size());
      d.m_nFrameLength = static_cast<uint16_t>(frame.size());
      ASSERT_EQ(ZodiacParseMessage(d), 0);
      ASSERT_EQ(d.m_bMeasurementsValid, 1);
      // Taken while the device is still held and before the log writes, so it is the very set the
      // epoch is made from.
      written.push_back(Held(d));
    }));
    ExpectHeld(written.back(), built, 3e-5);  // the Doppler's step is 2^-45 x L1 = 4.5e-5 Hz
    log.WriteEpoch();
  }
  log.Stop();
  ASSERT_EQ(log.EpochsWritten(), 3);
  ExpectReadBack(ours, written);
}

TEST_F(RtklibReadBack, GarminMeasurementSets) {
  ASSERT_EQ(manager.CreateDevice(3, "garmin", eNAV_GRMN_BIN, kPortNamed), 1);
  CRinexLogControl log(&manager, 3);
  const std::string ours = (dir / "garmin.obs").string();
  ASSERT_EQ(log.Start(ours, 1, 0, 0, 0), 1);
  std::vector<Written> written;
  // Quarters and halves of a second are exact in binary and in seven decimals, so time adds no
  // rounding of its own.
  const double times[3] = {345600.25, 345601.5, 345659.75};
  const int prns[8] = {3, 7, 11, 14, 19, 22, 28, 31};
  for (int e = 0; e < 3; ++e) {
    const int count = 8 - e;
    std::map<int, std::array<double, 3>> built;
    ASSERT_TRUE(manager.WithDevice(3, [&](CGpsDevice& d) {
      d.m_nFixStatus = 5;
      d.m_dGpsWeek = 1316;
      // The view lists just the satellites sent below; the remaining slots are cleared, since the
      // number falls from 8 to 6 over the three epochs.
      for (int k = 0; k < 12; ++k) d.m_satView[static_cast<size_t>(k)].prn = k < count ? prns[k] : 0;
      for (int k = 0; k < count; ++k) {
        Bytes p(37, 0);
        Put32(p, 0, static_cast<uint32_t>(256 * k + 7 * e));           // 1/2048 cycles
        // The offset makes the Doppler unsigned: -3000 Hz is sent as 29768.
        Put16(p, 8, static_cast<uint16_t>(32768 - 3000 + 777 * k));     // Hz + 32768
        Put32(p, 10, static_cast<uint32_t>(110000000 + 4567891 * k + 1234 * e));  // whole cycles
        PutF64(p, 14, 21000123.456 + 765432.109 * k + 237.5 * e);         // m
        PutF64(p, 28, times[e]);
        // The wire counts satellites from zero, so PRN 3 is sent as 2.
        p[36] = static_cast<uint8_t>(prns[k] - 1);
        // Whole cycles plus a multiple of 1/2048 are exact in a double, which is why ExpectHeld
        // can ask for a tolerance of 0.
        built[prns[k]] = {21000123.456 + 765432.109 * k + 237.5 * e, 110000000 + 4567891 * k + 1234 * e + (256 * k + 7 * e) / 2048.0,
                          -3000.0 + 777 * k};
        Bytes packet{56, 37};
        packet.insert(packet.end(), p.begin(), p.end());
        // The checksum is taken over id, length and payload, so it has to be appended last.
        packet.push_back(GarminChecksum(packet.data(), static_cast<uint32_t>(packet.size())));
        std::memcpy(d.m_abFrame.data(), packet.data(), packet.size());
        d.m_nFrameLength = static_cast<uint16_t>(packet.size());
        ASSERT_EQ(GarminParsePacket(d), 0);
      }
      ASSERT_EQ(d.m_bMeasurementsValid, 1);
      written.push_back(Held(d));
    }));
    ExpectHeld(written.back(), built, 0);
    log.WriteEpoch();
  }
  log.Stop();
  ASSERT_EQ(log.EpochsWritten(), 3);
  ExpectReadBack(ours, written);
}

}  // namespace
}  // namespace gps::testing
