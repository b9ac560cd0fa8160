// The ".gpl" track-log recorder and player.
#include <gps/engine/elapsed.h>
#include <gps/engine/track_log.h>

#include <plat/testing/environment.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#ifndef GPS_ENGINE_TEST_DATA
#error GPS_ENGINE_TEST_DATA must name the folder of the test fixtures
#endif

namespace gps {
namespace {

GpsLogRecord Fix(uint32_t time, double lat, double lon = -71.0) {
  GpsLogRecord r;
  r.status = 3;
  r.latitude = lat;
  r.longitude = lon;
  r.elevation = 100.0;
  r.heading = 90.0;
  r.speed = 30.0;
  r.time = time;
  return r;
}

std::string WriteLog(const plat::testing::ScratchDir& dir, const std::string& name, const std::vector<GpsLogRecord>& recs) {
  std::string bytes;
  for (const auto& r : recs) {
    uint8_t b[kGpsLogRecordSize];
    EncodeLogRecord(r, b);
    bytes.append(reinterpret_cast<char*>(b), sizeof(b));
  }
  return dir.write_file(name, bytes).string();
}

// The bytes of a file without its last `cut` bytes.
std::string LogBytesWithoutTail(const std::string& path, size_t cut) {
  std::string bytes = plat::testing::ScratchDir::read_file(path);
  bytes.resize(bytes.size() - cut);
  return bytes;
}

std::string FromHex(const std::string& text) {
  std::string out;
  std::string digits;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(TrackLog, LayoutMatchesAnIndependentFixture) {
  // tools/gps-sample/record_fixture.py: struct.pack('<II5dII', 3, 0, 42.5, -71.25, 1234.5, 270.0, 55.5,
  // 1015218367, 0) and a second record with status 2.
  std::ifstream f(std::string(GPS_ENGINE_TEST_DATA) + "/two_records.hex");
  ASSERT_TRUE(f) << "fixture missing";
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string expected = FromHex(ss.str());
  ASSERT_EQ(expected.size(), 112u);
  plat::testing::ScratchDir dir;
  auto path = (dir / "written.gpl").string();
  CGpsLogFile log;
  ASSERT_EQ(log.Record(path.c_str(), 0), 1);
  GpsLogRecord a{3, 0, 42.5, -71.25, 1234.5, 270.0, 55.5, 1015218367, 0};
  GpsLogRecord b{2, 0, 42.75, -71.5, 1200.0, 180.0, 10.25, 1015218368, 0};
  EXPECT_EQ(log.WriteRecord(a), 1u);
  EXPECT_EQ(log.WriteRecord(b), 2u);
  log.Stop();
  EXPECT_EQ(plat::testing::ScratchDir::read_file(path), expected);

  auto src = dir.write_file("fixture.gpl", expected).string();
  ASSERT_EQ(log.OpenForReading(src.c_str()), 1);
  ASSERT_EQ(log.ReadNextRecord(), 1);
  EXPECT_EQ(log.GetStatus(), 3u);
  EXPECT_EQ(log.GetLatitude(), 42.5);
  EXPECT_EQ(log.GetLongitude(), -71.25);
  EXPECT_EQ(log.GetElevation(1), 1234.5);
  EXPECT_EQ(log.GetHeading(), 270.0);
  EXPECT_EQ(log.GetSpeed(1), 55.5);
  EXPECT_STREQ(log.GetDateText(), "03/04/02");
  EXPECT_STREQ(log.GetTimeText(), "05:06:07");
  ASSERT_EQ(log.ReadNextRecord(), 1);
  EXPECT_EQ(log.GetStatus(), 2u);
  EXPECT_EQ(log.ReadNextRecord(), 0);
  log.Close();
}

TEST(TrackLog, IdenticalFixesWriteOneRecord) {
  plat::testing::ScratchDir dir;
  auto path = (dir / "dup.gpl").string();
  CGpsLogFile log;
  ASSERT_EQ(log.Record(path.c_str(), 0), 1);
  // A first record equal to the cleared buffer is skipped too, and answers 1 (non-zero).
  EXPECT_EQ(log.WriteRecord(GpsLogRecord{}), 1u);
  EXPECT_EQ(log.WriteRecord(Fix(100, 10)), 1u);
  EXPECT_EQ(log.WriteRecord(Fix(101, 10)), 1u);
  EXPECT_EQ(log.WriteRecord(Fix(102, 11)), 2u);
  log.Stop();
  EXPECT_EQ(CountGpsLogRecords(path.c_str()), 2u);
  EXPECT_EQ(log.WriteRecord(Fix(103, 12)), 0u);  // not recording
}

TEST(TrackLog, CountsWholeRecords) {
  plat::testing::ScratchDir dir;
  EXPECT_EQ(CountGpsLogRecords(dir.write_file("a.gpl", std::string(112, 'x')).c_str()), 2u);
  EXPECT_EQ(CountGpsLogRecords(dir.write_file("b.gpl", std::string(111, 'x')).c_str()), 1u);
  EXPECT_EQ(CountGpsLogRecords(dir.write_file("c.gpl", "").c_str()), 0u);
  EXPECT_EQ(CountGpsLogRecords((dir / "missing.gpl").c_str()), 0u);
}

TEST(TrackLog, PlayOnAnEmptyFileStaysIdle) {
  plat::testing::VirtualClock clock;
  plat::testing::ScratchDir dir;
  CGpsLogFile log;
  EXPECT_EQ(log.Play(dir.write_file("empty.gpl", std::string(55, 'x')).c_str(), 1), 0);
  EXPECT_FALSE(log.IsPlaying());
  EXPECT_EQ(log.Play((dir / "missing.gpl").c_str(), 1), 0);
}

// A log cut inside its last record plays and reads its whole records, and says (on the diagnostics
// stream) which file is cut and how many bytes are left over; a whole log says nothing.
TEST(TrackLog, CutLastRecordIsReported) {
  plat::testing::VirtualClock clock;
  plat::testing::ScratchDir dir;
  const std::string whole = WriteLog(dir, "whole.gpl", {Fix(1000, 42.0), Fix(1001, 42.1), Fix(1002, 42.2)});
  const std::string cut = dir.write_file("cut.gpl", LogBytesWithoutTail(whole, 20)).string();
  struct Case {
    std::string path;
    const char* said;
  } cases[] = {{whole, nullptr}, {cut, "36 bytes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (int how = 0; how < 2; ++how) {
      CGpsLogFile log;
      ::testing::internal::CaptureStderr();
      const int opened = how == 0 ? log.Play(c.path.c_str(), 1) : log.OpenForReading(c.path.c_str());
      const std::string said = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(opened, 1);
      EXPECT_EQ(log.GetLatitude(), how == 0 ? 42.0 : 0.0);
      if (c.said) {
        EXPECT_NE(said.find(c.path), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("cut"), std::string::npos) << said;
      } else {
        EXPECT_EQ(said, "");
      }
      log.Stop();
    }
  }
}

// Damaged records: the Part's result stays (a record that cannot be shown is skipped, a record of zeros
// is shown as it stands), and the first damaged record is named once per opening on the diagnostics
// stream with the file, the record (from 1), its offset and why it does not play. Both readers: playback
// (run to its end) and the averaging reader.
TEST(TrackLog, DamagedRecordsAreNamedOncePerOpening) {
  plat::testing::VirtualClock clock;
  plat::testing::ScratchDir dir;
  auto bytes_of = [](const std::vector<GpsLogRecord>& recs) {
    std::string out;
    for (const GpsLogRecord& r : recs) {
      uint8_t b[kGpsLogRecordSize];
      EncodeLogRecord(r, b);
      out.append(reinterpret_cast<const char*>(b), sizeof b);
    }
    return out;
  };
  GpsLogRecord nan_lat = Fix(1001, 0);
  nan_lat.latitude = std::numeric_limits<double>::quiet_NaN();
  GpsLogRecord far_east = Fix(1001, 42.0, 200.5);
  GpsLogRecord inf_speed = Fix(1002, 42.0);
  inf_speed.speed = std::numeric_limits<double>::infinity();
  const struct {
    const char* legend;
    std::string bytes;
    int shown;          // records the averaging reader decodes
    const char* named;  // nullptr: nothing said
  } cases[] = {
      {"whole", bytes_of({Fix(1000, 42.0), Fix(1001, 42.1)}), 2, nullptr},
      {"zeros", std::string(3 * kGpsLogRecordSize, '\0'), 3,
       ": record 1 at offset 0 is all zero bytes (receiver status 0, position 0, 0 at time 0"},
      {"0xFF", std::string(3 * kGpsLogRecordSize, '\xFF'), 0,
       ": record 1 at offset 0 is all 0xFF bytes (its numbers are not numbers): skipped"},
      {"latitude not a number", bytes_of({Fix(1000, 42.0), nan_lat, Fix(1002, 42.2)}), 2,
       ": record 2 at offset 56 has a latitude that is not a finite number: skipped"},
      {"longitude out of range", bytes_of({Fix(1000, 42.0), far_east}), 1,
       ": record 2 at offset 56 has longitude 200.5, outside -180..180: skipped"},
      {"two damaged, the first named", bytes_of({Fix(1000, 42.0), far_east, inf_speed}), 1,
       ": record 2 at offset 56 has longitude 200.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    const std::string path = dir.write_file("damaged.gpl", c.bytes).string();
    for (int how = 0; how < 2; ++how) {
      SCOPED_TRACE(how == 0 ? "playback" : "averaging reader");
      CGpsLogFile log;
      int shown = 0;
      ::testing::internal::CaptureStderr();
      if (how == 0) {
        log.Play(path.c_str(), 1);
        clock.advance(10000);
        log.PlaybackStep();
        EXPECT_FALSE(log.IsPlaying()) << "ran to its end";
      } else {
        ASSERT_EQ(log.OpenForReading(path.c_str()), 1);
        while (log.ReadNextRecord()) ++shown;
        log.Close();
        EXPECT_EQ(shown, c.shown);
      }
      const std::string said = ::testing::internal::GetCapturedStderr();
      log.Stop();
      if (!c.named) {
        EXPECT_EQ(said, "");
        continue;
      }
      EXPECT_NE(said.find("track log " + path + c.named), std::string::npos) << said;
      EXPECT_EQ(said.find("warning: track log"), said.rfind("warning: track log")) << "named once: " << said;
    }
  }
}

class PlaybackTest : public ::testing::Test {
 protected:
  // One record a second, latitude = index.
  std::string Log(int n, uint32_t start = 1000000) {
    std::vector<GpsLogRecord> recs;
    for (int i = 0; i < n; ++i) recs.push_back(Fix(start + static_cast<uint32_t>(i), i));
    return WriteLog(dir, "drive.gpl", recs);
  }
  plat::testing::VirtualClock clock;
  plat::testing::ScratchDir dir;
  CGpsLogFile log;
};

TEST_F(PlaybackTest, ForwardAtRateOneShowsOneRecordASecondAndEnds) {
  auto path = Log(5);
  ASSERT_EQ(log.Play(path.c_str(), 7), 1);
  EXPECT_EQ(log.GetRate(), 1);  // the speed argument does not set the rate
  EXPECT_EQ(log.GetLatitude(), 0.0);
  clock.advance(999);
  EXPECT_EQ(log.PlaybackStep(), 0);
  clock.advance(1);
  EXPECT_EQ(log.PlaybackStep(), 1);
  EXPECT_EQ(log.GetLatitude(), 1.0);
  clock.advance(2000);
  EXPECT_EQ(log.PlaybackStep(), 1);
  EXPECT_EQ(log.GetLatitude(), 3.0);
  EXPECT_FALSE(log.IsAtEnd());
  clock.advance(1000);
  EXPECT_EQ(log.PlaybackStep(), 1);
  EXPECT_EQ(log.GetLatitude(), 4.0);
  EXPECT_TRUE(log.IsAtEnd());
  EXPECT_FALSE(log.IsPlaying());
  log.Stop();
  EXPECT_FALSE(log.IsAtEnd());  // the public Stop clears it
}

TEST_F(PlaybackTest, BackwardAtFiveAndTheRateClamp) {
  auto path = Log(60);
  ASSERT_EQ(log.Play(path.c_str(), 1), 1);
  // A rate change re-bases the target at the record due (here record 1), then moves at the rate.
  EXPECT_EQ(log.SetSpeed(10), 1);
  clock.advance(5000);
  log.PlaybackStep();
  EXPECT_EQ(log.GetLatitude(), 51.0);
  EXPECT_EQ(log.SetSpeed(-5), 10);  // due now: record 52, where the backward walk starts
  clock.advance(1000);
  log.PlaybackStep();
  EXPECT_EQ(log.GetLatitude(), 47.0);
  clock.advance(2000);
  log.PlaybackStep();
  EXPECT_EQ(log.GetLatitude(), 37.0);
  EXPECT_EQ(log.SetSpeed(1000), 5);
  EXPECT_EQ(log.GetRate(), 600);
  EXPECT_EQ(log.SetSpeed(-1), 600);
  clock.advance(40000);
  log.PlaybackStep();
  EXPECT_TRUE(log.IsAtEnd());  // ran off the start
  EXPECT_EQ(log.GetLatitude(), 0.0);
  EXPECT_EQ(log.SetSpeed(3), 1);  // not playing
}

TEST_F(PlaybackTest, ResumeAfterALongPauseDoesNotSkip) {
  auto path = Log(30);
  ASSERT_EQ(log.Play(path.c_str(), 1), 1);
  clock.advance(2000);
  log.PlaybackStep();
  EXPECT_EQ(log.GetLatitude(), 2.0);
  EXPECT_EQ(log.Pause(), 1);
  clock.advance(3'600'000);
  EXPECT_EQ(log.PlaybackStep(), 0);
  EXPECT_EQ(log.Play("", 1), 1);  // re-based at the record due (3)
  clock.advance(1000);
  log.PlaybackStep();
  EXPECT_EQ(log.GetLatitude(), 4.0);  // one record a second on: nothing of the hour is played over
}

TEST_F(PlaybackTest, TimesGoingBackwardsPlayThrough) {
  std::vector<GpsLogRecord> recs = {Fix(5000, 0), Fix(5001, 1), Fix(4000, 2), Fix(4001, 3), Fix(4002, 4)};
  auto path = WriteLog(dir, "back.gpl", recs);
  ASSERT_EQ(log.Play(path.c_str(), 1), 1);
  for (int i = 0; i < 10 && log.IsPlaying(); ++i) {
    clock.advance(1000);
    log.PlaybackStep();
  }
  EXPECT_EQ(log.GetLatitude(), 4.0);
  EXPECT_TRUE(log.IsAtEnd());
}

TEST_F(PlaybackTest, DamagedRecordsAreSkipped) {
  std::vector<GpsLogRecord> recs = {Fix(1, 0), Fix(2, std::numeric_limits<double>::quiet_NaN()), Fix(3, 95.0),
                                    Fix(4, 1, 200.0), Fix(5, 4)};
  auto path = WriteLog(dir, "bad.gpl", recs);
  ASSERT_EQ(log.OpenForReading(path.c_str()), 1);
  ASSERT_EQ(log.ReadNextRecord(), 1);
  EXPECT_EQ(log.GetLatitude(), 0.0);
  ASSERT_EQ(log.ReadNextRecord(), 1);
  EXPECT_EQ(log.GetLatitude(), 4.0);
  EXPECT_EQ(log.GetRecordIndex(), 5);
  log.Close();
  ASSERT_EQ(log.Play(path.c_str(), 1), 1);
  clock.advance(3000);
  EXPECT_EQ(log.PlaybackStep(), 0);  // three damaged records: nothing decoded
  EXPECT_EQ(log.GetLatitude(), 0.0);
  clock.advance(1000);
  EXPECT_EQ(log.PlaybackStep(), 1);
  EXPECT_EQ(log.GetLatitude(), 4.0);
}

TEST_F(PlaybackTest, PlayWhileARecordingIsPausedPlaysTheFile) {
  auto path = Log(5);
  auto rec = (dir / "rec.gpl").string();
  ASSERT_EQ(log.Record(rec.c_str(), 0), 1);
  EXPECT_EQ(log.Record(path.c_str(), 0), 1);  // busy: unchanged
  EXPECT_EQ(log.Pause(), 1);
  EXPECT_EQ(log.Play(path.c_str(), 1), 1);
  EXPECT_FALSE(log.IsRecording());
  EXPECT_TRUE(log.IsPlaying());
  EXPECT_EQ(log.Record(rec.c_str(), 0), 0);  // refused while playing
  log.Stop();
  // Play with an empty name resumes a paused recording.
  ASSERT_EQ(log.Record(rec.c_str(), 1), 1);
  log.Pause();
  EXPECT_EQ(log.Play("", 1), 0);
  EXPECT_TRUE(log.IsRecording());
  EXPECT_FALSE(log.IsPaused());
  log.Stop();
}

// A full device made in the test's own folder (never the machine's: a writer that renamed over it would
// replace it): the write fails, the recording stops, and the reason is kept.
TEST_F(PlaybackTest, RecordingToAFullDeviceFailsAndStops) {
  const auto full = dir / "full.gpl";
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "no device node can be made here";
  ASSERT_EQ(log.Record(full.c_str(), 0), 1);
  EXPECT_EQ(log.WriteError(), 0);
  EXPECT_EQ(log.WriteRecord(Fix(1, 1)), 0u);
  EXPECT_FALSE(log.IsRecording());
  EXPECT_EQ(log.WriteError(), ENOSPC);
}

// A name that leads to no file fails the recording with the reason kept, as a failed open does, so that
// a caller never reports a failure whose reason reads "Success"; the next good name clears it.
TEST_F(PlaybackTest, ANameThatLeadsToNoFileKeepsTheReason) {
  dir.write_file("plain.txt", "x");
  const struct {
    const char* legend;
    std::string name;
    int reason;
  } cases[] = {
      {"a folder on the way missing (Windows form)", dir.path().string() + "\\Missing\\drive.gpl", ENOENT},
      {"a file on the way", (dir / "plain.txt" / "drive.gpl").string(), ENOENT},
      {"an empty name", "", EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(log.Record(c.name.c_str(), 0), 0);
    EXPECT_FALSE(log.IsRecording());
    EXPECT_EQ(log.WriteError(), c.reason);
  }
  ASSERT_EQ(log.Record((dir / "drive.gpl").string().c_str(), 0), 1);
  EXPECT_EQ(log.WriteError(), 0);
  log.Stop();
}

TEST(ElapsedMs, MonotonicAcrossAMonthAndAWallClockStep) {
  SYSTEMTIME st{};
  st.wYear = 2021;
  st.wMonth = 1;
  st.wDay = 31;
  st.wHour = 23;
  st.wMinute = 59;
  st.wSecond = 59;
  st.wMilliseconds = 900;
  plat::testing::VirtualClock clock(st);
  double stamp = 0;
  ElapsedMs(&stamp);
  clock.advance(200);
  EXPECT_EQ(ElapsedMs(&stamp), 200.0);
  clock.set_wall_time(plat::UtcNowMs() - 3'600'000);
  EXPECT_EQ(ElapsedMs(&stamp), 0.0);
  clock.advance(5);
  EXPECT_EQ(ElapsedMs(&stamp), 5.0);
}

}  // namespace
}  // namespace gps
