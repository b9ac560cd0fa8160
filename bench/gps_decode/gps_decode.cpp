// Decoding speed of the GPS engine's readers and parsers against gpsd's decoder on the same bytes.
//
// Every NMEA capture of the shared data (comment lines removed, CR LF restored so our reader does not
// time a stream it drops) is looped to about 20 MB and decoded (1) by our reader and parser over an
// in-memory serial port, timed by Google Benchmark, and (2) by `gpsdecode` as a whole process with its
// output sent to /dev/null. Prints, per capture and overall, a ratio line (bench/common/ratio_line.h)
// with the MB/s of each and the ratio ours / gpsdecode; the aim is at least 10x gpsdecode's
// throughput. The binary protocols add their captures to the table below.
#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>

#include <plat/sys/serial.h>

#include <benchmark/benchmark.h>

#include "../common/ratio_line.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Each capture is loaded once into a looped buffer, and a benchmark registered under its name
// decodes that buffer. Decode points the file-wide cursor at the buffer and opens a port, and the
// reader then pulls its bytes through MemoryPort from that cursor. The backend and protocols must
// be registered before the benchmarks run. Timings gather in g_results, from which main afterwards
// times gpsdecode on the same buffers and prints the ratios. The shared cursor allows one decode
// at a time.
struct CaptureRow {
  // Serves as the file stem, the benchmark's name and the key of both result maps, so it must be
  // unique.
  const char* name;
  int16_t protocol;
  // Makes Load turn bare LF into CR LF; a binary capture must leave it false or its bytes would
  // change.
  bool text;
};

const CaptureRow kCaptures[] = {
    {"bu353s4", gps::eNAV_NMEA183, true},      {"garmin15x", gps::eNAV_NMEA183, true},
    {"garmin48", gps::eNAV_NMEA183, true},     {"garmin-geko201", gps::eNAV_NMEA183, true},
    {"magellan315", gps::eNAV_NMEA183, true},  {"mtk-3301", gps::eNAV_NMEA183, true},
    {"nmea-fuzzy-cases", gps::eNAV_NMEA183, true}, {"tn200", gps::eNAV_NMEA183, true},
};

constexpr size_t kTargetBytes = 20u << 20;

// Borrowed from the string given to Decode, which must outlive the decode.
const uint8_t* g_bytes = nullptr;
size_t g_size = 0, g_next = 0;

class MemoryPort final : public plat::SerialPort {
 public:
  // Bytes come back as 0 to 255, so a 0xFF byte reads as 255 and stays distinct from the -1 that
  // marks the end.
  int ReadByte() override { return g_next < g_size ? g_bytes[g_next++] : -1; }
  int Write(const uint8_t*, uint32_t) override { return 0; }
  int Close() override { return 0; }
};

class MemoryBackend final : public plat::SerialBackend {
 public:
  // Opening does not rewind: the position lives in g_next, which Decode resets beforehand.
  int Open(uint32_t, const plat::SerialSettings&, std::unique_ptr<plat::SerialPort>* out) override {
    *out = std::make_unique<MemoryPort>();
    return 0;
  }
};

// The captures' folder: QUORVEL_SHARED_DATA/gps/gpsd when set, else the one beside the source tree.
std::string CapturesDir() {
  const char* env = std::getenv("QUORVEL_SHARED_DATA");
  return env && *env ? std::string(env) + "/gps/gpsd" : std::string(GPS_DECODE_CAPTURES);
}

// Returns an empty string when the file cannot be opened or holds nothing after its comments.
std::string Load(const CaptureRow& c) {
  std::ifstream in(CapturesDir() + "/" + c.name + ".log", std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  const std::string raw = s.str();
  size_t pos = 0;
  // Only the leading run of '#' lines is dropped; a later one stays in the data.
  while (pos < raw.size() && raw[pos] == '#') {
    const size_t nl = raw.find('\n', pos);
    pos = nl == std::string::npos ? raw.size() : nl + 1;
  }
  std::string body;
  for (size_t i = pos; i < raw.size(); ++i) {
    // "a\nb\r\n" becomes "a\r\nb\r\n". The i == pos test keeps raw[i - 1] from reading before the
    // string when the first byte is LF.
    if (c.text && raw[i] == '\n' && (i == pos || raw[i - 1] != '\r')) body.push_back('\r');
    body.push_back(raw[i]);
  }
  // An empty body would never reach the target size, and the loop below would not end.
  if (body.empty()) return {};
  std::string looped;
  // Whole copies are appended, so the result may pass the target by less than one body: 3 MiB
  // gives seven copies, 21 MiB.
  looped.reserve(kTargetBytes + body.size());
  while (looped.size() < kTargetBytes) looped += body;
  return looped;
}

// Frames decoded from the bytes through the protocol's reader and parser.
uint64_t Decode(gps::CGpsDevice* d, int16_t protocol, const std::string& bytes) {
  // Rebuilding the device in its own storage keeps the caller's pointer usable while no reader or
  // parser state carries over between passes.
  d->~CGpsDevice();
  new (d) gps::CGpsDevice();
  d->m_nProtocol = protocol;
  d->m_nMake = 2;
  d->m_port.kind = gps::kPortSerial;
  d->m_port.address = 1;
  g_bytes = reinterpret_cast<const uint8_t*>(bytes.data());
  g_size = bytes.size();
  g_next = 0;
  gps::OpenPort(d->m_port);
  uint64_t frames = 0;
  for (;;) {
    const int r = gps::ReadFrame(*d);
    if (r >= 0) {
      // The reader leaves its frame in the assembly buffer; the frame buffer and its length are
      // filled from it before parsing.
      std::memcpy(d->m_abFrame.data(), d->m_abAssembly.data(), d->m_nAssemblyLength);
      d->m_nFrameLength = d->m_nAssemblyLength;
      gps::ParseFrame(*d);
      ++frames;
    } else if (g_next >= g_size || r == -1) {
      // -1 ends the pass at once; another negative result ends it only when the bytes are used up,
      // so decoding goes on after it.
      break;
    }
  }
  gps::ClosePort(d->m_port);
  return frames;
}

// Gives the faster of two runs in units of 1e6 bytes per second, or 0 when there is no figure.
double GpsdecodeMbPerSecond(const std::string& bytes) {
  char path[] = "/tmp/bench-gps-decode-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  double best = 0;
  if (written) {
    const std::string cmd = std::string("gpsdecode < ") + path + " > /dev/null 2>&1";
    for (int run = 0; run < 2; ++run) {
      const auto t0 = std::chrono::steady_clock::now();
      // A failed run ends the timing but keeps the figure of an earlier good one.
      if (std::system(cmd.c_str()) != 0) break;
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (s > 0) best = std::max(best, bytes.size() / s / 1e6);
    }
  }
  std::remove(path);
  return best;
}

// oursSeconds and oursBytes add up over all iterations, while bytes is the size of one looped
// capture. A peer of 0 means no gpsdecode figure.
struct Result {
  size_t bytes = 0;
  double oursSeconds = 0, oursBytes = 0;
  double peer = 0;
};
std::map<std::string, Result> g_results;
std::map<std::string, std::string> g_loaded;

}  // namespace

int main(int argc, char** argv) {
  static MemoryBackend backend;
  plat::SetSerialBackend(&backend);
  gps::RegisterBuiltinProtocols();
  static gps::CGpsDevice* device = new gps::CGpsDevice();
  for (const auto& c : kCaptures) {
    std::string bytes = Load(c);
    if (bytes.empty()) continue;
    g_loaded[c.name] = std::move(bytes);
    // This only registers the work; the lambda runs later, so it holds its own copy of the row and
    // finds the bytes again by name.
    benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) {
      const std::string& bytes = g_loaded[c.name];
      uint64_t frames = 0;
      const auto t0 = std::chrono::steady_clock::now();
      for (auto _ : state) frames += Decode(device, c.protocol, bytes);
      Result& r = g_results[c.name];
      r.bytes = bytes.size();
      r.oursSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      r.oursBytes += static_cast<double>(bytes.size()) * static_cast<double>(state.iterations());
      state.SetBytesProcessed(static_cast<int64_t>(bytes.size() * state.iterations()));
      // Total over all iterations, not frames per pass.
      state.counters["frames"] = static_cast<double>(frames);
    })->Iterations(3)->Unit(benchmark::kMillisecond);
  }
  const bench::Aim aim = bench::AtLeast(10);
  const char* compares = "throughput ours / gpsdecode";
  // Absent data counts as a skip, so the exit status stays 0.
  if (g_loaded.empty()) {
    std::printf("gps_decode: no captures in %s\n", CapturesDir().c_str());
    bench::PrintSkipped("gps_decode", "NMEA captures", compares, "no captures in " + CapturesDir(), aim);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const bool peer = std::system("command -v gpsdecode > /dev/null 2>&1") == 0;
  if (!peer) std::printf("gpsdecode is not installed (package gpsd-clients): no peer figures\n");
  double oursBytes = 0, oursSeconds = 0, peerBytes = 0, peerSeconds = 0;
  for (auto& [name, r] : g_results) {
    if (peer) r.peer = GpsdecodeMbPerSecond(g_loaded[name]);
    const double ours = r.oursSeconds > 0 ? r.oursBytes / r.oursSeconds / 1e6 : 0;
    const std::string data = "NMEA " + name + " (" + bench::Figure(r.bytes / 1e6) + " MB)";
    if (r.peer > 0)
      bench::PrintRatio({.bench = "gps_decode", .data = data, .compares = compares, .ours = bench::MbPerSecond(ours),
                         .baseline = bench::MbPerSecond(r.peer), .ratio = ours / r.peer, .aim = aim});
    else
      bench::PrintSkipped("gps_decode", data, compares, "no gpsdecode figure", aim);
    oursBytes += r.oursBytes;
    oursSeconds += r.oursSeconds;
    if (r.peer > 0) {
      peerBytes += static_cast<double>(r.bytes);
      // Turns the rate back into time: 21 MB at 42 MB/s adds 0.5 s.
      peerSeconds += r.bytes / 1e6 / r.peer;
    }
  }
  // Total bytes over total time, not a mean of rates: 20 MB at 10 MB/s and 20 MB at 40 MB/s take
  // 2.5 s, giving 16 MB/s rather than 25.
  const double ours = oursSeconds > 0 ? oursBytes / oursSeconds / 1e6 : 0;
  const double theirs = peerSeconds > 0 ? peerBytes / peerSeconds / 1e6 : 0;
  if (theirs > 0)
    bench::PrintRatio({.bench = "gps_decode", .data = "NMEA, all captures", .compares = compares,
                       .ours = bench::MbPerSecond(ours), .baseline = bench::MbPerSecond(theirs),
                       .ratio = ours / theirs, .aim = aim});
  return 0;
}
