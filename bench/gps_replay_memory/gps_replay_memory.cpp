// What it compares: the peak resident memory of `qvhost gps replay FILE --protocol nmea` (the engine
// path) on a capture of 300 MB against the same on one of 3 MB. A replay streams its capture through the
// engine, so memory stays bounded by a block whatever the capture's size: the aim is a ratio of 1 (at
// most 1.1, for the allocator's noise). Each replay runs in a process of its own so that its peak is its
// own; its time is printed beside it.
//
// The captures are zeros, as a user's `dd if=/dev/zero` file is: nothing in them decodes, so the run
// measures the feed, not the decoder's output. They are made sparse into the build tree's bench cache
// (no disk blocks). REPLAYBENCH_MB overrides the large capture's size (for a quick run).
#include "../common/in_child.h"
#include "../common/ratio_line.h"

#include <host/cli.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

struct Result {
  long rssKb = 0;
  double seconds = 0;
  int rc = -1;
};

// A sparse file of `bytes` zeros; false when it cannot be made.
bool MakeZeros(const std::string& path, uint64_t bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  return ::close(fd) == 0 && ok;
}

// The replay of `path` in a child process: its exit status, peak RSS and time.
Result ReplayInChild(const std::string& path) {
  return bench::InChild<Result>([&] {
    Result r;
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    r.rc = host::run_qvhost({"gps", "replay", path, "--protocol", "nmea"}, out, err);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
  });
}

}  // namespace

int main() {
  const std::string cache = REPLAYBENCH_CACHE;
  std::error_code ec;
  std::filesystem::create_directories(cache, ec);
  uint64_t largeMb = 300;
  if (const char* mb = std::getenv("REPLAYBENCH_MB")) largeMb = std::strtoull(mb, nullptr, 10);
  const std::string small = cache + "/zeros-3mb.log", large = cache + "/zeros-large.log";
  const std::string data = "zeros, " + std::to_string(largeMb) + " MB / 3 MB, nmea";
  if (!MakeZeros(small, 3ull << 20) || !MakeZeros(large, largeMb << 20)) {
    bench::PrintSkipped("gps_replay_memory", data, "peak RSS replay large / small",
                        "the captures cannot be made in " + cache, bench::AtMost(1.1));
    return 0;
  }
  const Result s = ReplayInChild(small);
  const Result l = ReplayInChild(large);
  std::printf("gps_replay_memory: qvhost gps replay --protocol nmea, peak RSS KiB, seconds, exit status\n");
  std::printf("  %-8s %9ld %8.2f %3d\n", "3 MB", s.rssKb, s.seconds, s.rc);
  std::printf("  %-8s %9ld %8.2f %3d\n", (std::to_string(largeMb) + " MB").c_str(), l.rssKb, l.seconds, l.rc);
  if (s.rc != 0 || l.rc != 0) {
    std::fprintf(stderr, "a replay failed (exit %d, %d)\n", s.rc, l.rc);
    return 1;
  }
  bench::PrintRatio({.bench = "gps_replay_memory", .data = data, .compares = "peak RSS replay large / small",
                     .ours = bench::WithUnit(l.rssKb / 1024.0, "MB"), .baseline = bench::WithUnit(s.rssKb / 1024.0, "MB"),
                     .ratio = static_cast<double>(l.rssKb) / static_cast<double>(s.rssKb), .aim = bench::AtMost(1.1)});
  std::filesystem::remove(large, ec);
  return 0;
}
