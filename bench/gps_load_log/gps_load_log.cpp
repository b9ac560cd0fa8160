// Loading a ".gpl" track log onto the host map for averaging (IQuorvel_GPS_Average::LoadData into the
// host's object store) against the floor of reading the same file with the engine's reader alone.
//
// A synthetic log of 100,000 records is made by the engine's recorder. Prints both times (the reader's
// best of five, one load) and their ratio as a ratio line (bench/common/ratio_line.h; the aim is at
// most 10x the reader), and the host store's bytes per point. Most of the load's time is
// the host stand-in's, which logs every message as text.
#include <gps/component/gps_system.h>
#include <gps/engine/track_log.h>

#include <host/framework.h>
#include <host/map/map_model.h>
#include <plat/com/bstr.h>

#include <benchmark/benchmark.h>

#include "../common/best_time.h"
#include "../common/ratio_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRecords = 100000;

std::string MakeLog() {
  const char* dir = std::getenv("TMPDIR");
  const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/bench_gps_load_log." + std::to_string(getpid()) + ".gpl";
  gps::CGpsLogFile log;
  if (!log.Record(path.c_str(), 0)) return {};
  for (int i = 0; i < kRecords; ++i) {
    gps::GpsLogRecord r;
    r.status = 3;
    r.latitude = 47.0 + (i % 1000) * 1e-5;
    r.longitude = -122.0 + (i / 1000) * 1e-5;
    r.elevation = 100.0 + i % 7;
    r.time = 1000000000u + static_cast<uint32_t>(i);
    log.WriteRecord(r);
  }
  log.Stop();
  return path;
}

}  // namespace

int main() {
  const std::string path = MakeLog();
  if (path.empty()) return 1;
  const double floor = BestMs([&] {
    gps::CGpsLogFile reader;
    reader.OpenForReading(path.c_str());
    int n = 0;
    while (reader.ReadNextRecord()) ++n;
    reader.Close();
    benchmark::DoNotOptimize(n);
  });
  double load = 0.0;
  size_t bytes = 0;
  {
    host::Host host;
    plat::ComObject<gps::component::CGpsSystem>* gps = nullptr;
    if (FAILED(plat::CreateObject(&gps))) return 1;
    gps->Connect(host.framework_unknown());
    host::map::MapModel& map = host.map();
    load = BestMs([&] {
      gps->GPS_Component2_Message(9, nullptr);  // Clear All between runs
      SHORT result = 0;
      gps->LoadData(Bstr(path), &result);
    }, 1);
    const auto* layer = map.container_by_word(gps->AveragingLayer().Ref().LayerId());
    const size_t points = layer ? layer->objects.size() : 0;
    for (const auto& o : layer ? layer->objects : std::vector<host::map::MapObject>{})
      bytes += sizeof o + (o.labels[0] ? o.labels[0]->capacity() : 0) + (o.labels[1] ? o.labels[1]->capacity() : 0);
    std::printf("points on the layer: %zu\n", points);
    if (points) bytes /= points;
    gps->Disconnect();
    gps->FinalRelease();
    gps->Release();
  }
  std::remove(path.c_str());
  std::printf("records: %d\nhost store bytes per point: %zu\n", kRecords, bytes);
  bench::PrintRatio({.bench = "gps_load_log", .data = "100,000-record .gpl log",
                     .compares = "LoadData into the host store / engine reader alone", .ours = bench::Ms(load),
                     .baseline = bench::Ms(floor), .ratio = load / floor, .aim = bench::AtMost(10)});
  return 0;
}
