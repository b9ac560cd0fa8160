// What it compares: spatial queries through the location manager (CQVLMgr::DoQuery(5), result type 5,
// the standard point filter) over 1,000,000 seeded points in SpLoc files, against SQLite's rtree_i32 over
// the same points (coordinates XOR 0x80000000, so that the packed values keep their order as signed
// integers), the type filter as a join on the allowed type codes and a corridor as its geoLineMBR boxes
// plus the exact distance test. The points cluster around 2,000 seeded towns of both hemispheres and are
// split into three sources by magnification range (coarse 0-9 at tile level 9, middle 10-17 at level 12,
// fine 18-31 at level 14), one per layer each; the SQLite side has one R*Tree per range.
//
// Queries: 1,000 boxes each of about 1 km (fine), 10 km (middle) and 100 km (coarse) around random
// points, each at the magnification whose source covers it, and 100 corridors (a 50-point route, 0.5 km
// wide, fine). Both sides must return the same IDs (a digest per query kind); per kind the median and p95
// time of each, the ratio (as a ratio line, bench/common/ratio_line.h) and each side's peak resident
// memory are printed, and the 10 km boxes again
// with result type 2 (names read) beside them. Target: at most 2x the R*Tree's time for the 1 km and
// 10 km boxes. Each side runs in a child process of its own.
//
// LOCBENCH_POINTS overrides the number of points (for a quick run). The SpLoc files and the SQLite
// database are made once into the build tree's bench cache.
#include <ambrel/qvl_mgr.h>
#include <locfiles/locfiles.h>
#include <sarnex/sarnex.h>

#include "../common/in_child.h"
#include "../common/ratio_line.h"

#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kUnitsPerDegree = 8388608.0;
uint32_t PackX(double lon) { return static_cast<uint32_t>((lon + 256.0) * kUnitsPerDegree); }
uint32_t PackY(double lat) { return static_cast<uint32_t>((256.0 - lat) * kUnitsPerDegree); }
double Lat(uint32_t y) { return 256.0 - y / kUnitsPerDegree; }

// The three magnification ranges: the source's range, its tile level, and the magnification asked.
struct Range {
  uint8_t minMag, maxMag;
  int32_t level;
  int16_t mag;
};
constexpr Range kRanges[3] = {{0, 9, 9, 5}, {10, 17, 12, 14}, {18, 31, 14, 20}};

struct Point {
  uint32_t id, x, y;
  uint16_t code;
};

// Points clustered around seeded towns of both hemispheres (none on the equator); point k belongs to
// range k % 3. Type codes are drawn from `codes`.
std::vector<Point> MakePoints(uint32_t n, const std::vector<uint16_t>& codes) {
  std::mt19937 rng(2026);
  std::uniform_real_distribution<double> lat(-55.0, 65.0), lon(-179.0, 179.0);
  std::normal_distribution<double> spread(0.0, 0.05);
  std::vector<std::pair<double, double>> towns;
  while (towns.size() < 2000) {
    const double la = lat(rng);
    if (std::abs(la) > 0.5) towns.emplace_back(la, lon(rng));
  }
  std::vector<Point> out;
  out.reserve(n);
  for (uint32_t k = 0; out.size() < n; ++k) {
    const auto& t = towns[rng() % towns.size()];
    const double la = t.first + spread(rng), lo = std::clamp(t.second + spread(rng), -179.99, 179.99);
    if ((la < 0) != (t.first < 0) || std::abs(la) < 0.01) continue;
    out.push_back({1000000u + static_cast<uint32_t>(out.size()), PackX(lo), PackY(la),
                   codes[rng() % codes.size()]});
  }
  return out;
}

struct Box {
  uint32_t x1, y1, x2, y2;
};
struct Corridor {
  std::vector<geoPoint> route;
};
struct Queries {
  std::vector<Box> boxes[3];  // 100 km coarse, 10 km middle, 1 km fine
  std::vector<Corridor> corridors;
};

Queries MakeQueries(const std::vector<Point>& points) {
  std::mt19937 rng(7);
  Queries q;
  const double km[3] = {100.0, 10.0, 1.0};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 1000; ++k) {
      const Point& p = points[rng() % points.size()];
      const double la = Lat(p.y);
      const double dy = km[r] / 2 / 111.2, dx = dy / std::max(0.05, std::cos(la * M_PI / 180.0));
      const uint32_t hx = static_cast<uint32_t>(dx * kUnitsPerDegree), hy = static_cast<uint32_t>(dy * kUnitsPerDegree);
      q.boxes[r].push_back({p.x - hx, p.y - hy, p.x + hx, p.y + hy});
    }
  std::normal_distribution<double> step(0.0, 0.004);  // about 0.5 km a step
  for (int k = 0; k < 100; ++k) {
    const Point& p = points[rng() % points.size()];
    Corridor c;
    double x = p.x, y = p.y;
    for (int i = 0; i < 50; ++i) {
      c.route.push_back(geoPoint{static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
      x += step(rng) * kUnitsPerDegree;
      y += step(rng) * kUnitsPerDegree;
    }
    q.corridors.push_back(std::move(c));
  }
  return q;
}

// Per query kind: times in microseconds and a digest of the sorted IDs of every answer.
struct Kind {
  double median = 0, p95 = 0;
  uint64_t digest = 0, found = 0;
};
struct Result {
  Kind kinds[5];  // 100 km, 10 km, 1 km, corridors, 10 km with names
  long rssKb = 0;
};

void Finish(Kind& k, std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  k.median = times[times.size() / 2];
  k.p95 = times[times.size() * 95 / 100];
}

void Digest(Kind& k, std::vector<uint32_t>& ids) {
  std::sort(ids.begin(), ids.end());
  for (uint32_t id : ids) k.digest = (k.digest ^ id) * 1099511628211ull;
  k.digest = (k.digest ^ 0xFFFFFFFFull) * 1099511628211ull;  // answers stay apart
  k.found += ids.size();
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point a) { return std::chrono::duration<double, std::micro>(Clock::now() - a).count(); }

// The manager over the reference folder; the filter of the queries is its standard point filter.
bool LoadManager(CQVLMgr& mgr, const std::string& ref) {
  CString errors;
  if (mgr.SetRefDir(ref.c_str(), errors) == CQVLMgr::kRefDirErrors && !mgr.GetTypeForCode(0)) {
    std::fprintf(stderr, "locator_spatial: %s\n", errors.str().c_str());
  }
  return mgr.GetStdPointFilter() != nullptr;
}

uint32_t FCOf(uint16_t code) {
  return QVLMakeFC(0, 1, 1, 1, QVLExtractGroup(code), QVLExtractType(code), QVLExtractSubtype(code));
}

void MakeDb(const std::string& path, const std::vector<Point>& points, const std::vector<uint16_t>& allowed) {
  fs::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open((path + ".tmp").c_str(), &db);
  sqlite3_exec(db,
               "CREATE VIRTUAL TABLE pts0 USING rtree_i32(id, x0, x1, y0, y1);"
               "CREATE VIRTUAL TABLE pts1 USING rtree_i32(id, x0, x1, y0, y1);"
               "CREATE VIRTUAL TABLE pts2 USING rtree_i32(id, x0, x1, y0, y1);"
               "CREATE TABLE attr(id INTEGER PRIMARY KEY, code INTEGER);"
               "CREATE TABLE allowed(code INTEGER PRIMARY KEY); BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins[3] = {};
  for (int r = 0; r < 3; ++r)
    sqlite3_prepare_v2(db, ("INSERT INTO pts" + std::to_string(r) + " VALUES(?,?,?,?,?)").c_str(), -1, &ins[r], nullptr);
  sqlite3_stmt* attr = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO attr VALUES(?,?)", -1, &attr, nullptr);
  for (size_t k = 0; k < points.size(); ++k) {
    const Point& p = points[k];
    sqlite3_stmt* st = ins[k % 3];
    const int32_t x = static_cast<int32_t>(p.x ^ 0x80000000u), y = static_cast<int32_t>(p.y ^ 0x80000000u);
    sqlite3_bind_int64(st, 1, p.id);
    sqlite3_bind_int(st, 2, x);
    sqlite3_bind_int(st, 3, x);
    sqlite3_bind_int(st, 4, y);
    sqlite3_bind_int(st, 5, y);
    sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_bind_int64(attr, 1, p.id);
    sqlite3_bind_int(attr, 2, p.code);
    sqlite3_step(attr);
    sqlite3_reset(attr);
  }
  for (sqlite3_stmt* st : ins) sqlite3_finalize(st);
  sqlite3_finalize(attr);
  for (uint16_t code : allowed)
    sqlite3_exec(db, ("INSERT INTO allowed VALUES(" + std::to_string(code) + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  fs::rename(path + ".tmp", path);
}

}  // namespace

int main() {
  const uint32_t n = std::getenv("LOCBENCH_POINTS") ? static_cast<uint32_t>(std::atol(std::getenv("LOCBENCH_POINTS")))
                                                    : 1000000u;
  const std::string cache = std::string(LOCBENCH_CACHE) + "/" + std::to_string(n);
  const std::string ref = cache + "/reference", data = cache + "/spatial", dbPath = cache + "/points.db";
  fs::create_directories(ref);
  fs::create_directories(data);
  fs::copy_file(LOCBENCH_TYPES, ref + "/LocatorCodes.tab", fs::copy_options::overwrite_existing);
  std::ofstream(ref + "/SpWords.tab") << ";VERSION\t2.0\n;TIMESTAMP\t1\n";

  // The type codes of the points: twelve codes of the table, and those the standard point filter passes.
  std::vector<uint16_t> codes, allowed;
  {
    CQVLMgr mgr;
    if (!LoadManager(mgr, ref)) return 1;
    std::vector<uint16_t> all;
    for (uint32_t c = 1; c <= 0xFFFF; ++c)
      if (mgr.GetTypeForCode(static_cast<uint16_t>(c))) all.push_back(static_cast<uint16_t>(c));
    for (size_t k = 0; k < 12 && !all.empty(); ++k) codes.push_back(all[k * all.size() / 12]);
    for (uint16_t c : codes)
      if (mgr.GetStdPointFilter()->bPass(FCOf(c))) allowed.push_back(c);
  }
  if (codes.empty() || allowed.empty()) {
    std::fprintf(stderr, "locator_spatial: the type table gives no point types\n");
    return 1;
  }
  std::vector<Point> points = MakePoints(n, codes);
  if (!fs::exists(data + "/SpLoc6.idx")) {
    for (int r = 0; r < 3; ++r)
      for (int layer = 0; layer < 2; ++layer) {
        std::vector<locfiles::SpatialPoint> part;
        for (size_t k = static_cast<size_t>(r); k < points.size(); k += 3) {
          const Point& p = points[k];
          if ((p.y >= 0x80000000u) != (layer == 1)) continue;
          part.push_back({p.x, p.y, p.code, p.id, "Point " + std::to_string(p.id % 977)});
        }
        locfiles::SpatialOptions o;
        o.number = r * 2 + layer + 1;
        o.layer = static_cast<uint8_t>(layer);
        o.level = kRanges[r].level;
        o.minMag = kRanges[r].minMag;
        o.maxMag = kRanges[r].maxMag;
        o.phrases.timestamp = 1;
        std::string error;
        if (!locfiles::WriteSpatial(data, part, o, error)) {
          std::fprintf(stderr, "locator_spatial: %s\n", error.c_str());
          return 1;
        }
      }
  }
  if (!fs::exists(dbPath)) MakeDb(dbPath, points, allowed);
  const Queries queries = MakeQueries(points);
  // The sides run in children of this process: its points go first, so that no child counts them.
  points.clear();
  points.shrink_to_fit();
  malloc_trim(0);

  const Result mine = bench::InChild<Result>([&] {
    Result r;
    CQVLMgr mgr;
    CString err;
    if (!LoadManager(mgr, ref) || !mgr.SetSources("", "", data.c_str(), err)) {
      std::fprintf(stderr, "locator_spatial: %s\n", err.str().c_str());
      return r;
    }
    mgr.SetNameCacheParameters(0, 0);  // every query reads its records
    CQVLQuerySpatial& q = mgr.m_querySpatial;
    auto run = [&](Kind& kind, int16_t mag, int32_t type, const std::vector<Box>* boxes, const Corridor* corridor,
                   std::vector<double>& times) {
      q.Clear();
      q.m_nResultType = type;
      q.m_nMag = mag;
      q.m_filter = *mgr.GetStdPointFilter();
      if (boxes) {
        const Box& b = (*boxes)[times.size()];
        q.AddMBR(b.x1, b.y1, b.x2, b.y2);
      }
      if (corridor) {
        for (geoPoint p : corridor->route) q.m_route.Add(p);
        q.m_dCorridorKm = 0.5;
      }
      const auto a = Clock::now();
      mgr.DoQuery(5, err);
      times.push_back(Since(a));
      std::vector<uint32_t> ids;
      for (int i = 0; i < mgr.GetSpatialResultCount(); ++i) ids.push_back(mgr.GetSpatialResults()[i]->m_nID);
      Digest(kind, ids);
    };
    for (int k = 0; k < 3; ++k) {
      std::vector<double> times;
      for (size_t i = 0; i < queries.boxes[k].size(); ++i) run(r.kinds[k], kRanges[k].mag, 5, &queries.boxes[k], nullptr, times);
      Finish(r.kinds[k], times);
    }
    std::vector<double> times;
    for (const Corridor& c : queries.corridors) run(r.kinds[3], kRanges[2].mag, 5, nullptr, &c, times);
    Finish(r.kinds[3], times);
    times.clear();
    for (size_t i = 0; i < queries.boxes[1].size(); ++i) run(r.kinds[4], kRanges[1].mag, 2, &queries.boxes[1], nullptr, times);
    Finish(r.kinds[4], times);
    return r;
  });

  const Result sql = bench::InChild<Result>([&] {
    Result r;
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* box[3] = {};
    for (int k = 0; k < 3; ++k)
      sqlite3_prepare_v2(db,
                         ("SELECT p.id FROM pts" + std::to_string(k) +
                          " p JOIN attr a ON a.id = p.id JOIN allowed w ON w.code = a.code"
                          " WHERE p.x1 >= ?1 AND p.x0 <= ?2 AND p.y1 >= ?3 AND p.y0 <= ?4")
                             .c_str(),
                         -1, &box[k], nullptr);
    auto query = [&](sqlite3_stmt* st, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, std::vector<uint32_t>& ids) {
      sqlite3_bind_int(st, 1, static_cast<int32_t>(x1 ^ 0x80000000u));
      sqlite3_bind_int(st, 2, static_cast<int32_t>(x2 ^ 0x80000000u));
      sqlite3_bind_int(st, 3, static_cast<int32_t>(y1 ^ 0x80000000u));
      sqlite3_bind_int(st, 4, static_cast<int32_t>(y2 ^ 0x80000000u));
      while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(static_cast<uint32_t>(sqlite3_column_int64(st, 0)));
      sqlite3_reset(st);
    };
    sqlite3_stmt* where = nullptr;
    sqlite3_prepare_v2(db, "SELECT x0, y0 FROM pts2 WHERE id = ?1", -1, &where, nullptr);
    for (int k = 0; k < 3; ++k) {
      std::vector<double> times;
      for (const Box& b : queries.boxes[k]) {
        std::vector<uint32_t> ids;
        const auto a = Clock::now();
        query(box[k], b.x1, b.y1, b.x2, b.y2, ids);
        times.push_back(Since(a));
        Digest(r.kinds[k], ids);
      }
      Finish(r.kinds[k], times);
    }
    std::vector<double> times;
    for (const Corridor& c : queries.corridors) {
      std::vector<uint32_t> ids;
      const auto a = Clock::now();
      const int32_t count = static_cast<int32_t>(c.route.size());
      const int32_t n = geoLineMBR(c.route.data(), count, 0.5, nullptr, 0);
      std::vector<geoRect> boxes(static_cast<size_t>(std::max(n, 0)));
      if (n > 0) geoLineMBR(c.route.data(), count, 0.5, boxes.data(), n);
      std::vector<uint32_t> candidates;
      for (const geoRect& b : boxes) query(box[2], b.p1.x, b.p1.y, b.p2.x, b.p2.y, candidates);
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      for (uint32_t id : candidates) {
        sqlite3_bind_int64(where, 1, id);
        if (sqlite3_step(where) == SQLITE_ROW) {
          const geoPoint p{static_cast<uint32_t>(sqlite3_column_int(where, 0)) ^ 0x80000000u,
                           static_cast<uint32_t>(sqlite3_column_int(where, 1)) ^ 0x80000000u};
          if (geoDistanceToLine(p, c.route.data(), count, nullptr, nullptr) <= 0.5) ids.push_back(id);
        }
        sqlite3_reset(where);
      }
      times.push_back(Since(a));
      Digest(r.kinds[3], ids);
    }
    Finish(r.kinds[3], times);
    for (sqlite3_stmt* st : box) sqlite3_finalize(st);
    sqlite3_finalize(where);
    sqlite3_close(db);
    return r;
  });

  std::printf("locator_spatial: %u points, median / p95 us per query, peak RSS KiB (manager %ld, R*Tree %ld)\n", n,
              mine.rssKb, sql.rssKb);
  const char* labels[4] = {"100 km boxes", "10 km boxes", "1 km boxes", "corridors"};
  bool same = true;
  for (int k = 0; k < 4; ++k) {
    const Kind &a = mine.kinds[k], &b = sql.kinds[k];
    const bool match = a.digest == b.digest && a.found == b.found;
    same = same && match;
    std::printf("  %-13s manager %8.1f %8.1f   R*Tree %8.1f %8.1f   %8llu ids %s\n", labels[k], a.median, a.p95,
                b.median, b.p95, static_cast<unsigned long long>(a.found), match ? "same" : "DIFFERENT");
  }
  for (int k = 0; k < 4; ++k) {
    const Kind &a = mine.kinds[k], &b = sql.kinds[k];
    // The target covers the 1 km and 10 km boxes.
    bench::PrintRatio({.bench = "locator_spatial", .data = std::to_string(n) + " points, " + labels[k],
                       .compares = "median query manager / SQLite R*Tree", .ours = bench::Us(a.median),
                       .baseline = bench::Us(b.median), .ratio = a.median / b.median,
                       .aim = k == 1 || k == 2 ? bench::AtMost(2) : bench::NoAim()});
  }
  std::printf("  %-13s manager %8.1f %8.1f   (result type 2, names read)\n", "10 km names", mine.kinds[4].median,
              mine.kinds[4].p95);
  if (!same) {
    std::fprintf(stderr, "locator_spatial: the two sides found different IDs\n");
    return 1;
  }
  return 0;
}
