// What it compares: our reader and parser against gpsdecode (gpsd-clients) on the same bytes, for the
// Garmin, Zodiac and SiRF captures of ../shared/data/gps/gpsd: each capture (comment lines removed) is
// repeated to about 4 MB, fed to our engine from memory through a serial backend (reader, frame copy,
// parser, as the worker polls) and piped to gpsdecode, whose output is discarded. Printed as ratio
// lines (bench/common/ratio_line.h): MB/s of both and the ratio ours / gpsdecode (above 1: ours is
// faster; the aim is at least 10). gpsdecode's figure includes its process
// start and the pipe, a few milliseconds against seconds of work. Both are wall-clock rates. Skips a row whose capture or
// gpsdecode is missing.
#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>
#include <gps/engine/port.h>

#include <plat/sys/serial.h>

#include <benchmark/benchmark.h>

#include "../common/ratio_line.h"
#include "../common/ratio_reporter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kTargetBytes = 4u << 20;

struct Capture {
  const char* name;
  const char* file;
  int protocol;
};

const Capture kCaptures[] = {
    {"garmin", "garmin18x-bin.log", gps::eNAV_GRMN_BIN},
    {"zodiac", "zodiac.log", gps::eNAV_ZODIAC_BIN},
    {"sirf", "sirfstarv.log", gps::eNAV_SIRF_BIN},
};

// The capture without its "#" lines, repeated to about kTargetBytes; empty when it cannot be read.
const std::string& Looped(const Capture& c) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(c.name);
  if (it != cache.end()) return it->second;
  std::ifstream in(std::string(GPS_DECODE_CAPTURES) + "/" + c.file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] == '#') {
    const size_t nl = bytes.find('\n', pos);
    pos = nl == std::string::npos ? bytes.size() : nl + 1;
  }
  bytes.erase(0, pos);
  std::string looped;
  while (!bytes.empty() && looped.size() < kTargetBytes) looped += bytes;
  return cache[c.name] = looped;
}

const std::string* g_feed = nullptr;
size_t g_next = 0;

class MemoryPort final : public plat::SerialPort {
 public:
  int ReadByte() override { return g_next < g_feed->size() ? static_cast<uint8_t>((*g_feed)[g_next++]) : -1; }
  int Write(const uint8_t*, uint32_t) override { return 0; }
  int Close() override { return 0; }
};

class MemoryBackend final : public plat::SerialBackend {
 public:
  int Open(uint32_t, const plat::SerialSettings&, std::unique_ptr<plat::SerialPort>* out) override {
    *out = std::make_unique<MemoryPort>();
    return 0;
  }
};

void BM_Ours(benchmark::State& state, const Capture* c) {
  const std::string& bytes = Looped(*c);
  if (bytes.empty()) {
    state.SkipWithError("capture missing");
    return;
  }
  static MemoryBackend backend;
  plat::SetSerialBackend(&backend);
  gps::RegisterBuiltinProtocols();
  std::unique_ptr<gps::CGpsDevice> d(new gps::CGpsDevice());
  int64_t frames = 0;
  for (auto _ : state) {
    g_feed = &bytes;
    g_next = 0;
    d->m_nProtocol = static_cast<int16_t>(c->protocol);
    d->m_port.kind = gps::kPortSerial;
    d->m_port.address = 1;
    gps::OpenPort(d->m_port);
    for (;;) {
      const int r = gps::ReadFrame(*d);
      if (r < 0) break;
      std::memcpy(d->m_abFrame.data(), d->m_abAssembly.data(), d->m_nAssemblyLength);
      d->m_nFrameLength = d->m_nAssemblyLength;
      gps::ParseFrame(*d);
      ++frames;
    }
    gps::ClosePort(d->m_port);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_Gpsdecode(benchmark::State& state, const Capture* c) {
  const std::string& bytes = Looped(*c);
  if (bytes.empty() || std::system("command -v gpsdecode > /dev/null 2>&1") != 0) {
    state.SkipWithError("capture or gpsdecode missing");
    return;
  }
  char path[] = "/tmp/bench_gps_decode_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    state.SkipWithError("cannot write the looped capture");
    return;
  }
  close(fd);
  const std::string cmd = std::string("gpsdecode < ") + path + " > /dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(cmd.c_str()));
  std::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}


// The aim for decoding, as for the NMEA captures: at least 10x gpsdecode's throughput.
const bench::Aim kAim = bench::AtLeast(10);
const char* const kCompares = "throughput ours / gpsdecode";

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const Capture& c : kCaptures) {
    benchmark::RegisterBenchmark((std::string("ours/") + c.name).c_str(), BM_Ours, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("gpsdecode/") + c.name).c_str(), BM_Gpsdecode, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Capture& c : kCaptures) {
    const auto ours = reporter.bytes_per_second.find(std::string("ours/") + c.name + "/real_time");
    const auto peer = reporter.bytes_per_second.find(std::string("gpsdecode/") + c.name + "/real_time");
    const std::string data = std::string("binary ") + c.name;
    if (ours == reporter.bytes_per_second.end() || peer == reporter.bytes_per_second.end()) {
      bench::PrintSkipped("gps_decode_binary", data, kCompares, "capture or gpsdecode missing", kAim);
      continue;
    }
    bench::PrintRatio({.bench = "gps_decode_binary", .data = data, .compares = kCompares,
                       .ours = bench::MbPerSecond(ours->second / 1e6),
                       .baseline = bench::MbPerSecond(peer->second / 1e6),
                       .ratio = ours->second / peer->second, .aim = kAim});
  }
  benchmark::Shutdown();
  return 0;
}
