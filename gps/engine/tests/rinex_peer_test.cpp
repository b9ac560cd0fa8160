// RTKLIB as the reader of our RINEX: its single-point solutions from our files against those from the
// reference pair of station 0759 (2005-04-02).
#include "binary_fixture.h"
#include "engine_fixture.h"
#include "isgps_encoder.h"

#include <gps/engine/gps_time.h>
#include <gps/engine/rinex.h>
#include <gps/engine/sirf.h>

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

struct ObsEpoch {
  int week = 0;
  double tow = 0;
  std::vector<std::array<double, 3>> sats;  // prn, C1, L1
};

int64_t Days(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = y / 400, yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// Reads a RINEX 2 observation file with the types L1 C1 L2 P2 (the reference file's).
std::vector<ObsEpoch> ReadObservations(const std::string& path) {
  std::vector<ObsEpoch> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line) && line.find("END OF HEADER") == std::string::npos) {
  }
  auto field = [](const std::string& l, size_t at) {
    if (l.size() <= at) return std::nan("");
    const std::string s = l.substr(at, 14);
    return s.find_first_not_of(' ') == std::string::npos ? std::nan("") : std::strtod(s.c_str(), nullptr);
  };
  while (std::getline(in, line)) {
    if (line.size() < 32) continue;
    const int n = std::atoi(line.substr(29, 3).c_str());
    if (line[28] > '1') {  // an event: n header lines follow
      for (int i = 0; i < n && std::getline(in, line); ++i) {
      }
      continue;
    }
    ObsEpoch e;
    const int y = 2000 + std::atoi(line.substr(1, 2).c_str());
    const int mo = std::atoi(line.substr(4, 2).c_str()), d = std::atoi(line.substr(7, 2).c_str());
    const int h = std::atoi(line.substr(10, 2).c_str()), mi = std::atoi(line.substr(13, 2).c_str());
    const double s = std::strtod(line.substr(15, 11).c_str(), nullptr);
    const int64_t days = Days(y, mo, d) - Days(1980, 1, 6);
    e.week = static_cast<int>(days / 7);
    e.tow = static_cast<double>(days % 7) * 86400 + h * 3600 + mi * 60 + s;
    std::vector<int> prns;
    std::string list = line.substr(32);
    while (static_cast<int>(prns.size()) < n) {
      for (size_t i = 0; i + 3 <= list.size() && static_cast<int>(prns.size()) < n; i += 3)
        prns.push_back(std::atoi(list.substr(i + 1, 2).c_str()));
      if (static_cast<int>(prns.size()) < n && std::getline(in, line)) list = line.substr(32);
    }
    for (int prn : prns) {
      std::getline(in, line);
      e.sats.push_back({static_cast<double>(prn), field(line, 16), field(line, 0)});
    }
    out.push_back(e);
  }
  return out;
}

// Solutions of rnx2rtkp -p 0 -e by (week, time of week).
std::map<std::pair<int, int64_t>, std::array<double, 3>> Solve(const std::string& obs, const std::string& nav,
                                                               const std::string& out) {
  const std::string cmd = "rnx2rtkp -p 0 -e -o '" + out + "' '" + obs + "' '" + nav + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::map<std::pair<int, int64_t>, std::array<double, 3>> sol;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '%') continue;
    std::istringstream f(line);
    int week;
    double tow, x, y, z;
    if (f >> week >> tow >> x >> y >> z) sol[{week, std::llround(tow)}] = {x, y, z};
  }
  return sol;
}

bool HaveRtklib() { return std::system("command -v rnx2rtkp > /dev/null 2>&1") == 0; }

class RtklibPeer : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!HaveRtklib()) GTEST_SKIP() << "rnx2rtkp (rtklib) is not installed";
    auto obs = plat::testing::shared_data_dir();
    if (!obs) GTEST_SKIP() << "../shared/data is absent";
    obsPath = (*obs / "rinex/07590920.05o").string();
    navPath = (*obs / "rinex/07590920.05n").string();
    RegisterBuiltinProtocols();
    ASSERT_EQ(manager.CreateDevice(1, "rx", eNAV_SIRF_BIN, kPortNamed), 1);
    reference = Solve(obsPath, navPath, (dir / "reference.pos").string());
    ASSERT_EQ(reference.size(), 115u);
  }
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
  ASSERT_EQ(log.Start(ours, 30, 0, 0, 0), 1);
  for (const ObsEpoch& e : epochs) {
    ASSERT_TRUE(manager.WithDevice(1, [&](CGpsDevice& d) {
      d.m_nFixStatus = 3;
      d.m_dGpsWeek = e.week;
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
  ExpectSameSolutions(Solve(ours, navPath, (dir / "ours.pos").string()), 0.001);
}

TEST_F(RtklibPeer, NavigationWriterThroughSirfNavigationData) {
  NavFile nav;
  ASSERT_TRUE(ReadRinexNav(navPath, &nav));
  std::vector<NavRecord> records = nav.records;
  std::stable_sort(records.begin(), records.end(), [](const NavRecord& a, const NavRecord& b) {
    return a.week * 604800.0 + a.toc < b.week * 604800.0 + b.toc;
  });
  CRinexLogControl log(&manager, 1);
  const std::string ours = (dir / "ours.obs").string();
  ASSERT_EQ(log.Start(ours, 30, 0, 0, 0), 1);
  for (const NavRecord& r : records) {
    const Frame f = EncodeFrame(r, nav.ionoUtc);
    uint32_t prev = 0;
    for (const auto& sub : f) {
      const uint32_t carry = prev;
      const std::vector<uint32_t> words = WithParity(sub, &prev);
      Bytes payload(43, 0);
      payload[0] = 8;
      payload[1] = static_cast<uint8_t>(r.prn - 1);  // each satellite on a channel of its own
      payload[2] = static_cast<uint8_t>(r.prn);
      uint32_t before = carry;
      for (size_t i = 0; i < 10; ++i) {
        const uint32_t w = (before << 30) | words[i];
        before = words[i] & 3u;
        for (int b = 0; b < 4; ++b) payload[3 + 4 * i + static_cast<size_t>(b)] = static_cast<uint8_t>(w >> (24 - 8 * b));
      }
      const Bytes frame = SirfFrame(payload);
      ASSERT_TRUE(manager.WithDevice(1, [&](CGpsDevice& d) {
        d.m_dGpsWeek = 1316;
        std::memcpy(d.m_abFrame.data(), frame.data(), frame.size());
        d.m_nFrameLength = static_cast<uint16_t>(frame.size());
        ASSERT_EQ(ParseFrame(d), 0);
        d.m_nFixStatus = 3;
        d.m_bMeasurementsValid = 1;
      }));
    }
    log.WriteEpoch();
  }
  log.Stop();
  EXPECT_EQ(log.NavigationRecordsWritten(), 162);
  ExpectSameSolutions(Solve(obsPath, log.NavigationName(), (dir / "ours.pos").string()), 0.001);
}


// Big-endian integers of a SiRF payload.
void PutBe(Bytes& b, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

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
  PutBe(mid7, 1, 1316, 2);
  mid7[7] = 8;
  feed(mid7);
  const double station[3] = {-3976219.5082, 3382372.5671, 3652512.9849};
  bool ephemeridesSent = false;
  for (size_t i = 0; i <= epochs.size(); ++i) {
    const bool last = i == epochs.size();
    const ObsEpoch& e = epochs[last ? i - 1 : i];
    const double tow = last ? e.tow + 30 : e.tow;
    Bytes mid2(41, 0);
    mid2[0] = 2;
    for (int a = 0; a < 3; ++a) PutBe(mid2, 1 + 4 * static_cast<size_t>(a), static_cast<uint32_t>(static_cast<int32_t>(std::lround(station[a]))), 4);
    mid2[19] = 0x04;
    PutBe(mid2, 22, 292, 2);
    PutBe(mid2, 24, static_cast<uint32_t>(std::lround(tow * 100)), 4);
    feed(mid2);
    Bytes mid4(8 + 15 * e.sats.size(), 0);
    mid4[0] = 4;
    mid4[7] = static_cast<uint8_t>(e.sats.size());
    for (size_t k = 0; k < e.sats.size(); ++k) mid4[8 + 15 * k] = static_cast<uint8_t>(e.sats[k][0]);
    feed(mid4);
    for (size_t k = 0; k < e.sats.size(); ++k) {
      if (std::isnan(e.sats[k][1])) continue;
      Bytes mid28(56, 0);
      mid28[0] = 28;
      mid28[1] = static_cast<uint8_t>(k);
      mid28[6] = static_cast<uint8_t>(e.sats[k][0]);
      SirfPutReal8(mid28.data() + 7, tow);
      SirfPutReal8(mid28.data() + 15, e.sats[k][1]);
      SirfPutReal8(mid28.data() + 27, std::isnan(e.sats[k][2]) ? 0.0 : e.sats[k][2] * 0.190293672798);
      mid28[37] = last ? 0 : 0x02;
      feed(mid28);
    }
    if (!ephemeridesSent) {
      // One ephemeris a satellite, the nearest to the hour logged, each on a channel of its own.
      std::map<int, NavRecord> nearest;
      for (const NavRecord& r : nav.records) {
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
  EXPECT_GE(log.EpochsWritten(), 115);
  EXPECT_GE(log.NavigationRecordsWritten(), 8);
  const auto sol = Solve(ours, log.NavigationName(), (dir / "sirf.pos").string());
  EXPECT_GE(sol.size(), 100u);
  for (const auto& [key, xyz] : sol) {
    const double d = std::sqrt(std::pow(xyz[0] - station[0], 2) + std::pow(xyz[1] - station[1], 2) + std::pow(xyz[2] - station[2], 2));
    EXPECT_LT(d, 30.0) << key.second;
  }
}

}  // namespace
}  // namespace gps::testing
