// What it compares: opening a road network through the store (CRoadNetwork) and reading every record
// (every tile's nodes, every link, every link's name and shape, every node's two identifier words)
// against reading the same six files whole with plain sequential reads, the floor any reader pays.
// Each side runs in its own process (so peak RSS is its own), after one untimed warm-up pass (both
// from the page cache); the median of several runs is printed with both RSS figures, and the ratio as
// a ratio line (bench/common/ratio_line.h). The aim is at most 2x the floor.
//
// Data: the 1M-junction synthetic region (the one the routing bench uses; checked with `qvnet check`
// when made) and the Liechtenstein import, made once with the build tree's qvnet into bench-cache/ of
// the build tree and reused by later runs. The import is skipped when the extract is absent.
#include <kelvarn/road_network.h>

#include "../common/ratio_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;

struct Sample {
  double seconds = 0;
  long rssKb = 0;
  uint64_t work = 0;
};

uint64_t ReadStore(const std::string& dir) {
  kelvarn::CRoadNetwork net;
  if (!net.Open(dir, 9)) {
    std::fprintf(stderr, "network_load: %s\n", net.LastError().c_str());
    std::exit(1);
  }
  uint64_t sum = 0;
  std::vector<kelvarn::NodeRecord> nodes;
  std::vector<geoPoint> shape;
  std::string name;
  for (int t = 0; t < net.TileCount(); ++t) {
    if (!net.LoadTileNodes(t, &nodes)) continue;
    uint32_t first = net.Tile(t).firstNode;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const kelvarn::NodeRecord& n = nodes[i];
      sum += n.x;
      for (uint32_t k = 0; k < net.LinkCountOf(n); ++k) {
        std::optional<kelvarn::LinkRecord> l = net.GetLink(net.FirstLinkOf(n) + k);
        if (!l) continue;
        sum += l->length;
        if (net.GetLinkName(n.point(), *l, &name)) sum += name.size();
        if (net.GetLinkShape(n.point(), *l, &shape)) sum += shape.size();
      }
      uint32_t number = first + static_cast<uint32_t>(i);
      sum += net.GetNodeId(number) + net.GetNodeId2(number);
    }
  }
  return sum;
}

uint64_t ReadRaw(const std::string& dir) {
  static std::vector<char> buf(1 << 20);
  uint64_t sum = 0;
  for (const char* name : {"ConnVer.dat", "Nodes.ind", "Nodes.dat", "Edges.dat", "NameShap.dat", "NodeIDs.dat"}) {
    int fd = open((dir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "network_load: cannot open %s/%s\n", dir.c_str(), name);
      std::exit(1);
    }
    ssize_t n;
    while ((n = read(fd, buf.data(), buf.size())) > 0) sum += static_cast<uint64_t>(n) + static_cast<unsigned char>(buf[0]);
    close(fd);
  }
  return sum;
}

int Child(const std::string& side, const std::string& dir) {
  auto run = [&]() { return side == "store" ? ReadStore(dir) : ReadRaw(dir); };
  run();  // warm-up, untimed
  auto t0 = std::chrono::steady_clock::now();
  uint64_t work = run();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%.6f %ld %llu\n", s, ru.ru_maxrss, static_cast<unsigned long long>(work));
  return 0;
}

Sample RunChild(const char* self, const std::string& side, const std::string& dir) {
  std::string cmd = std::string("'") + self + "' --child " + side + " '" + dir + "'";
  FILE* p = popen(cmd.c_str(), "r");
  Sample s;
  unsigned long long work = 0;
  if (p == nullptr || std::fscanf(p, "%lf %ld %llu", &s.seconds, &s.rssKb, &work) != 3) {
    std::fprintf(stderr, "network_load: child %s failed\n", side.c_str());
    std::exit(1);
  }
  pclose(p);
  s.work = work;
  return s;
}

bool Shell(const std::string& cmd) {
  std::printf("network_load: %s\n", cmd.c_str());
  std::fflush(stdout);
  return std::system(cmd.c_str()) == 0;
}

// Makes a dataset once; a folder with a manifest is reused.
bool Ensure(const std::string& dir, const std::string& make, bool check) {
  if (fs::exists(dir + "/manifest.txt")) return true;
  fs::create_directories(fs::path(dir).parent_path());
  if (!Shell(make)) return false;
  if (check && !Shell(std::string("'") + NETLOAD_QVNET + "' check '" + dir + "' | tail -n 1")) return false;
  return true;
}

void Measure(const char* self, const std::string& label, const std::string& dir) {
  std::string conn = dir + "/connectivity";
  std::vector<Sample> store, raw;
  for (int i = 0; i < kRuns; ++i) {
    store.push_back(RunChild(self, "store", conn));
    raw.push_back(RunChild(self, "raw", conn));
  }
  auto median = [](std::vector<Sample> v) {
    std::sort(v.begin(), v.end(), [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
    return v[v.size() / 2];
  };
  Sample s = median(store), r = median(raw);
  uint64_t bytes = 0;
  for (const auto& e : fs::directory_iterator(conn)) bytes += e.file_size();
  std::printf("%-24s %8.1f MB  RSS store %7.1f MB  floor %6.1f MB\n", label.c_str(), bytes / 1e6, s.rssKb / 1024.0,
              r.rssKb / 1024.0);
  bench::PrintRatio({.bench = "network_load", .data = label, .compares = "load through the store / plain read",
                     .ours = bench::Ms(s.seconds * 1e3), .baseline = bench::Ms(r.seconds * 1e3),
                     .ratio = s.seconds / r.seconds, .aim = bench::AtMost(2)});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3]);
  std::string cache = NETLOAD_CACHE;
  std::string qvnet = NETLOAD_QVNET;
  std::string synth = cache + "/synth_1m";
  if (!Ensure(synth, "'" + qvnet + "' synth --nodes 1000000 --seed 1 --out '" + synth + "' >/dev/null", true)) {
    std::fprintf(stderr, "network_load: cannot make %s\n", synth.c_str());
    return 1;
  }
  std::printf("network_load: median of %d runs, each side in its own process after a warm-up pass\n", kRuns);
  Measure(argv[0], "synthetic 1M", synth);
  std::string pbf = NETLOAD_LIECHTENSTEIN;
  std::string li = cache + "/import_liechtenstein";
  if (!fs::exists(pbf)) {
    bench::PrintSkipped("network_load", "Liechtenstein import", "load through the store / plain read",
                        pbf + " absent", bench::AtMost(2));
  } else if (Ensure(li, "'" + qvnet + "' import '" + pbf + "' --out '" + li + "' >/dev/null", true)) {
    Measure(argv[0], "Liechtenstein import", li);
  } else {
    bench::PrintSkipped("network_load", "Liechtenstein import", "load through the store / plain read",
                        "the import could not be made", bench::AtMost(2));
  }
  return 0;
}
