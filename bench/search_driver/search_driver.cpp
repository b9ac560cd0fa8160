// What it compares: redrawing map views from the find component's data driver through the host's
// protocol (BeginRequest, FetchNext until nothing is left, EndRequest) against a plain loop over the
// same stored records with the same region test, filter test and copy into the output record (the
// floor). 4,000 stored records of 200 points each: a fifth closed rings, a fifth long lines, the rest
// short lines, spread over the world; eight views, one of them crossing the +-180 degree line. The
// protocol's state and slot dispatch should stay small beside the copying: the ratio (printed as a ratio
// line, bench/common/ratio_line.h) is expected at most 1.5. Needs nothing outside the build.
#include <lumera/component/region_test.h>
#include <lumera/component/search_data_driver.h>

#include <lumera/packed_points.h>
#include <qvfc/qvfc.h>

#include <benchmark/benchmark.h>

#include "../common/ratio_line.h"
#include "../common/ratio_reporter.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using lumera::PackedPoint;
using lumera::PackedRect;

constexpr int kRecords = 4000;
constexpr int kPoints = 200;

struct Output {
  std::vector<QuorvelTextSlot> slots;
  std::vector<std::vector<char>> buffers;
  std::vector<PackedPoint> points;
  lumera::PackedPointAdapter adapter{0, nullptr};
  QuorvelMapRecord record;
  Output() {
    for (int i = 0; i < 10; ++i) buffers.emplace_back(256, '\0');
    for (int i = 0; i < 10; ++i) slots.push_back({0, 256, buffers[static_cast<size_t>(i)].data()});
    record.texts = slots.data();
    record.textSlots = 10;
    points.resize(8192);
    adapter = lumera::PackedPointAdapter(8192, points.data());
    record.points = &adapter;
    record.pointPlaces = 8192;
  }
};

struct Fixture {
  lumera::CSearchDataDriver driver;
  std::vector<PackedRect> views;
  HFILTER filter = 0;
  Fixture() {
    std::mt19937_64 rng(20261213);
    std::uniform_real_distribution<double> lon(-179.5, 179.5), lat(-70, 70), step(-0.01, 0.01);
    std::string name(40, 'n');
    for (int r = 0; r < kRecords; ++r) {
      std::vector<PackedPoint> pts;
      double x = lon(rng), y = lat(rng);
      double spread = r % 5 == 1 ? 0.05 : 0.002;
      for (int i = 0; i < kPoints; ++i) {
        pts.push_back(lumera::PackDegrees({x, y}));
        x += spread * (step(rng) > 0 ? 1 : -1) * 0.5 + step(rng) * 0.1;
        y += step(rng) * 0.1;
        if (x >= 179.99) x = 179.99;
        if (x <= -179.99) x = -179.99;
      }
      if (r % 5 == 0) pts.back() = pts.front();  // a closed ring
      lumera::PackedPointAdapter adapter(kPoints, pts.data());
      QuorvelTextSlot slot{1, static_cast<int32_t>(name.size() + 1), name.data()};
      QuorvelMapRecord rec;
      rec.key = static_cast<uint32_t>(r);
      rec.featureCode = 0x11070010u;
      rec.texts = &slot;
      rec.textCount = rec.textSlots = 1;
      rec.points = &adapter;
      rec.pointCount = rec.pointPlaces = kPoints;
      driver.AddRecord(rec, r % 5 == 0 ? 1 : 0);
    }
    for (int v = 0; v < 7; ++v) {
      double x = -170 + v * 50, y = -40 + v * 10;
      PackedPoint a = lumera::PackDegrees({x, y + 20}), b = lumera::PackDegrees({x + 40, y});
      views.push_back({a.x, a.y, b.x, b.y});
    }
    PackedPoint a = lumera::PackDegrees({160, 40}), b = lumera::PackDegrees({-160, -40});
    views.push_back({a.x, a.y, b.x, b.y});  // across the +-180 degree line
    filter = FilterCreate(QVFC_KIND_INCLUDE);
    FilterAdd(filter, 0);
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

void BM_Protocol(benchmark::State& state) {
  Fixture& f = Data();
  Output out;
  QuorvelDataDriverProtocol& protocol = f.driver;
  int64_t delivered = 0;
  for (auto _ : state) {
    for (const PackedRect& v : f.views) {
      QuorvelRequest request;
      request.output = &out.record;
      request.x1 = v.x1;
      request.y1 = v.y1;
      request.x2 = v.x2;
      request.y2 = v.y2;
      if (protocol.BeginRequest(&request, f.filter, nullptr) == 0)
        while (protocol.FetchNext(0) == 0) ++delivered;
      protocol.EndRequest(0);
    }
  }
  benchmark::DoNotOptimize(delivered);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.views.size()));
}

void BM_PlainLoop(benchmark::State& state) {
  Fixture& f = Data();
  Output out;
  const lumera::SearchRecordStore& store = f.driver.records();
  int64_t delivered = 0;
  for (auto _ : state) {
    for (const PackedRect& v : f.views) {
      PackedRect parts[2] = {v, v};
      int n = 1;
      if (v.x1 > v.x2) {
        parts[0] = {v.x1, v.y1, lumera::kWorldMaxX, v.y2};
        parts[1] = {lumera::kWorldMinX, v.y1, v.x2, v.y2};
        n = 2;
      }
      for (uint32_t i = 0; i < store.size(); ++i) {
        const lumera::StoredMapRecord* r = store.at(i);
        bool inside = false;
        for (int k = 0; k < n && !inside; ++k) inside = lumera::RegionTest(r->points.GetData(), r->points.GetSize(), parts[k]);
        if (!inside || FilterCompare(f.filter, r->featureCode) == 0) continue;
        lumera::CopyStoredRecord(*r, &out.record);
        ++delivered;
      }
    }
  }
  benchmark::DoNotOptimize(delivered);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.views.size()));
}

BENCHMARK(BM_Protocol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Data();  // built before any timing
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.per_item_ns;
  const auto protocol = t.find("BM_Protocol"), floor = t.find("BM_PlainLoop");
  const char* data = "4,000 stored records, 8 views";
  const char* compares = "redraw through the protocol / plain loop, per view";
  if (protocol != t.end() && floor != t.end() && floor->second > 0)
    bench::PrintRatio({.bench = "search_driver", .data = data, .compares = compares,
                       .ours = bench::Us(protocol->second / 1e3), .baseline = bench::Us(floor->second / 1e3),
                       .ratio = protocol->second / floor->second, .aim = bench::AtMost(1.5)});
  else
    bench::PrintSkipped("search_driver", data, compares, "a side was not measured", bench::AtMost(1.5));
  benchmark::Shutdown();
  return 0;
}
