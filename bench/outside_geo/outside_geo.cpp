// What it compares: Sarnex's geoDistance (packed points in, kilometres out) against a direct
// GeographicLib::Geodesic::WGS84().Inverse on the same degrees, on 1,000,000 seeded packed pairs (legs
// of up to about 50 km, as route calculation measures them). The wrapper should cost nothing
// noticeable: the ratio is expected at most 1.2. Printed beside it for the routing work to judge: a
// spherical haversine on the same pairs, and geoDistanceToLine per segment against geoDistance.
// Memory: the pairs (16 MB) and their degrees (32 MB). Needs nothing outside the build.
#include <sarnex/sarnex.h>

#include <GeographicLib/Geodesic.hpp>
#include <benchmark/benchmark.h>

#include "../common/ratio_line.h"
#include "../common/ratio_reporter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kPairs = 1000000;

struct Data {
  std::vector<geoPoint> a, b;
  std::vector<double> lat1, lon1, lat2, lon2;
  Data() {
    std::mt19937_64 rng(20240601);
    std::uniform_real_distribution<double> lat(-60, 60), lon(-179, 179), step(-0.25, 0.25);
    for (size_t i = 0; i < kPairs; ++i) {
      geoPoint p{}, q{};
      const double la = lat(rng), lo = lon(rng);
      geoPointFromDegrees(la, lo, &p);
      geoPointFromDegrees(la + step(rng), lo + step(rng), &q);
      a.push_back(p);
      b.push_back(q);
      lat1.push_back(geoPointLatitude(p));
      lon1.push_back(geoPointLongitude(p));
      lat2.push_back(geoPointLatitude(q));
      lon2.push_back(geoPointLongitude(q));
    }
  }
};

const Data& Pairs() {
  static const Data data;
  return data;
}

void BM_geoDistance(benchmark::State& state) {
  const Data& d = Pairs();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kPairs; ++i) sum += geoDistance(d.a[i], d.b[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPairs));
}

void BM_GeographicLibInverse(benchmark::State& state) {
  const Data& d = Pairs();
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kPairs; ++i) {
      double s12 = 0;
      g.Inverse(d.lat1[i], d.lon1[i], d.lat2[i], d.lon2[i], s12);
      sum += s12 / 1000.0;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPairs));
}

void BM_Haversine(benchmark::State& state) {
  const Data& d = Pairs();
  constexpr double kRad = M_PI / 180.0, kR = 6371.0088;
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kPairs; ++i) {
      const double dlat = (d.lat2[i] - d.lat1[i]) * kRad, dlon = (d.lon2[i] - d.lon1[i]) * kRad;
      const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                       std::cos(d.lat1[i] * kRad) * std::cos(d.lat2[i] * kRad) * std::sin(dlon / 2) * std::sin(dlon / 2);
      sum += 2 * kR * std::asin(std::sqrt(h));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPairs));
}

// One segment per pair, the third point beside it (its foot usually inside the segment).
void BM_geoDistanceToLineSegment(benchmark::State& state) {
  const Data& d = Pairs();
  constexpr size_t kSegments = 100000;
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kSegments; ++i) {
      const geoPoint seg[2] = {d.a[i], d.b[i]};
      const geoPoint p = d.a[(i + 1) % kPairs];
      const geoPoint beside{(seg[0].x + seg[1].x) / 2 + (p.x & 0xFFFF), (seg[0].y + seg[1].y) / 2 + (p.y & 0xFFFF)};
      sum += geoDistanceToLine(beside, seg, 2, nullptr, nullptr);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSegments));
}

BENCHMARK(BM_geoDistance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeographicLibInverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Haversine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_geoDistanceToLineSegment)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Pairs();  // built before any timing
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.per_item_ns;
  auto get = [&t](const char* name) {
    const auto it = t.find(name);
    return it == t.end() ? 0.0 : it->second;
  };
  const double ours = get("BM_geoDistance"), direct = get("BM_GeographicLibInverse");
  const double haversine = get("BM_Haversine"), segment = get("BM_geoDistanceToLineSegment");
  const std::string data = "1,000,000 packed pairs";
  auto print = [&data](const char* compares, double a, double b, bench::Aim aim) {
    if (a > 0 && b > 0)
      bench::PrintRatio({.bench = "outside_geo", .data = data, .compares = compares, .ours = bench::Ns(a),
                         .baseline = bench::Ns(b), .ratio = a / b, .aim = aim});
    else
      bench::PrintSkipped("outside_geo", data, compares, "a side was not measured", aim);
  };
  print("geoDistance / GeographicLib Inverse", ours, direct, bench::AtMost(1.2));
  print("geoDistance / haversine", ours, haversine, bench::NoAim());
  print("geoDistanceToLine per segment / geoDistance", segment, ours, bench::NoAim());
  benchmark::Shutdown();
  return 0;
}
