// Arbitrary bytes as a ".gpl" track log: the record count, playback forward and backward at rates the
// input chooses, and the averaging reader. Input layout: byte 0 = number of steps (mod 64), then one
// byte per step (a rate from −128 to 127 and, in its low bits, the clock advance), then the file.
#include <gps/engine/track_log.h>

#include <plat/sys/clock.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A clock moved only by the input, so a run is reproducible.
class ManualClock final : public plat::ClockSource {
 public:
  int64_t utc_ms() override { return 1'000'000'000'000 + static_cast<int64_t>(tick_); }
  uint64_t tick_ms() override { return tick_; }
  void sleep_for(uint32_t ms) override { tick_ += ms; }
  plat::WaitResult wait_until(uint64_t deadline, const plat::StopFlag&) override {
    if (deadline > tick_) tick_ = deadline;
    return plat::WaitResult::Deadline;
  }
  void interrupt() override {}
  uint64_t tick_ = 1000;
};

const std::string& ScratchPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_gps_track_log." + std::to_string(getpid()) + ".gpl";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static ManualClock clock;
  static bool installed = (plat::SetClockSource(&clock), true);
  (void)installed;
  size_t steps = data[0] % 64;
  size_t pos = 1;
  size_t control_end = std::min(size, pos + steps);
  const std::string& path = ScratchPath();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size > control_end) std::fwrite(data + control_end, 1, size - control_end, f);
    std::fclose(f);
  }
  const uint32_t count = gps::CountGpsLogRecords(path.c_str());
  if (count != (size - control_end) / gps::kGpsLogRecordSize) __builtin_trap();

  gps::CGpsLogFile log;
  if (log.Play(path.c_str(), 1)) {
    for (size_t i = pos; i < control_end && log.IsPlaying(); ++i) {
      int8_t rate = static_cast<int8_t>(data[i]);
      if (data[i] & 0x80) log.SetSpeed(rate * 5);
      clock.tick_ += (data[i] & 0x0F) * 997u;
      log.PlaybackStep();
      if (log.GetRate() < 0 || log.GetRate() > 600) __builtin_trap();
      if (log.GetRecordIndex() < 0 || static_cast<uint32_t>(log.GetRecordIndex()) > count) __builtin_trap();
      if (!std::isfinite(log.GetLatitude()) || std::fabs(log.GetLatitude()) > 90.0) __builtin_trap();
    }
    log.Stop();
  }
  if (log.OpenForReading(path.c_str())) {
    uint32_t n = 0;
    while (log.ReadNextRecord()) {
      if (++n > count) __builtin_trap();
      if (!std::isfinite(log.GetLongitude()) || std::fabs(log.GetLongitude()) > 180.0) __builtin_trap();
    }
    log.Close();
  }
  std::remove(path.c_str());
  return 0;
}
