// What it compares, for user-edit databases of 10,000 and 100,000 generated edits inside the sample
// region (around 47 N 9 E):
//   - box searches of three sizes through the manager's box search (ODBC layer, SQLite driver) against
//     the same SELECT prepared, bound and stepped with libsqlite3 directly (aim: at most 2x);
//   - UpdateObject saves per second against the same read-and-update transaction in libsqlite3 with
//     synchronous FULL (aim: at most 1.5x);
//   - the manager's spatial query over the sample locators with the use-user-edits flag set against
//     clear (reported; needs build/sample-data).
// Every ratio is printed as a ratio line (bench/common/ratio_line.h); each side runs alternately a few
// rounds and its best is compared. BENCH_EDITS
// overrides the sizes (one number) for a quick run. For profiling, the layer side alone, BENCH_REPEATS
// times: BENCH_ONLY=box (the largest box, or BENCH_HALF degrees each side of its centre) or
// BENCH_ONLY=saves.
#include <ambrel/qvl_mgr.h>
#include <sqlite3.h>

#include "../common/ratio_line.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The using-declaration makes the manager's box search callable from outside the class, so
// layer_search can time it directly without going through DoQuery.
class Mgr : public CQVLMgr {
 public:
  using CQVLMgr::CreateAndUpdateMBRResultsFromSpatialExceptionDatabase;
};

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

geoPoint at(double lat, double lon) {
  geoPoint p{};
  geoPointFromDegrees(lat, lon, &p);
  return p;
}

// Flipping the top bit maps unsigned order onto signed order: 0 becomes -2147483648, 0x80000000
// becomes 0 and 0xFFFFFFFF becomes 2147483647. The coordinate columns hold these signed values, so
// SQL's >= and <= order them as the packed coordinates are ordered.
int32_t flip(uint32_t v) { return static_cast<int32_t>(v ^ 0x80000000u); }

std::string read_text(const char* path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Builds the database afresh from the schema script, then fills Points with ids 12000000 to
// 12000000 + edits - 1. Both save functions address rows by that same numbering.
void make_db(const std::string& file, int32_t edits) {
  fs::remove(file);
  sqlite3* h = nullptr;
  sqlite3_open(file.c_str(), &h);
  sqlite3_exec(h, read_text(USER_EDITS_SQL).c_str(), nullptr, nullptr, nullptr);
  // One transaction holds all the inserts; without it each row would be a commit of its own, with
  // its own wait for the disk.
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(h, "INSERT INTO Points (ID, FC99, Name, Alive, DBGeoLat, DBGeoLon, ChangeBits) VALUES (?,?,?,1,?,?,2)",
                     -1, &ins, nullptr);
  // The fixed seed repeats the same points from run to run. They spread evenly over 0.5 by 1.0
  // degrees, so 10,000 edits give about 20,000 per square degree, and a box of 0.16 degrees a side
  // holds about 512.
  std::mt19937 rng(28);
  std::uniform_real_distribution<double> lat(46.9, 47.4), lon(8.9, 9.9);
  for (int32_t i = 0; i < edits; ++i) {
    const geoPoint p = at(lat(rng), lon(rng));
    const std::string name = "Edit " + std::to_string(i);
    sqlite3_bind_int(ins, 1, 12000000 + i);
    sqlite3_bind_int(ins, 2, static_cast<int32_t>(0x08815000u));
    // SQLITE_TRANSIENT makes SQLite take its own copy, since name is destroyed at the end of each
    // pass while the binding outlives it.
    sqlite3_bind_text(ins, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 4, flip(p.y));
    sqlite3_bind_int(ins, 5, flip(p.x));
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  // The statement must be finalized before the close, because sqlite3_close refuses to close a
  // connection that still has statements.
  sqlite3_finalize(ins);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

// The first corner is the north-west one and the second the south-east one, so each side is twice
// halfDegrees. direct_search takes p1 as the lower bound on both axes, which relies on packed y
// growing southwards.
geoRect box_of(double halfDegrees) {
  const geoPoint a = at(47.15 + halfDegrees, 9.4 - halfDegrees), b = at(47.15 - halfDegrees, 9.4 + halfDegrees);
  return geoRect{{a.x, a.y}, {b.x, b.y}};
}

// Box searches through the manager: seconds per search, records found.
double layer_search(Mgr& m, const geoRect& box, int32_t repeats, int32_t* found) {
  CQVLGeoRectArray boxes;
  geoRect b = box;
  boxes.Add(b);
  // The route stays empty, so the box is the only place given to the search.
  CQVLGeoPointArray route;
  CQVLTypeFilter all;
  const auto t = Clock::now();
  for (int32_t i = 0; i < repeats; ++i) {
    CQVLResultArray results;
    CString err;
    m.CreateAndUpdateMBRResultsFromSpatialExceptionDatabase(results, all, boxes, route, 0.0, -1, err);
    *found = results.GetSize();
    // The array holds plain pointers that the caller must free. The deletes fall inside the timed
    // span, so a search's cost includes releasing its results.
    for (int k = 0; k < results.GetSize(); ++k) delete results[k];
  }
  // An average per search, so repeats must be at least 1.
  return seconds_since(t) / repeats;
}

// The floor for layer_search: the statement is prepared before the clock starts, and each pass
// only binds, steps and resets it.
double direct_search(sqlite3* h, const geoRect& box, int32_t repeats, int32_t* found) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h,
                     "SELECT ID, FC99, Name, Alive, DBGeoLat, DBGeoLon, ChangeBits, MinMag, MaxMag, Gaz FROM Points "
                     "WHERE (DBGeoLat >= ? AND DBGeoLon >= ? AND DBGeoLat <= ? AND DBGeoLon <= ?)",
                     -1, &s, nullptr);
  const auto t = Clock::now();
  for (int32_t i = 0; i < repeats; ++i) {
    // The bounds need the same flip as the stored values, or the comparisons would mix two
    // orderings. Latitude is y and longitude is x, in the order of the WHERE clause.
    sqlite3_bind_int(s, 1, flip(box.p1.y));
    sqlite3_bind_int(s, 2, flip(box.p1.x));
    sqlite3_bind_int(s, 3, flip(box.p2.y));
    sqlite3_bind_int(s, 4, flip(box.p2.x));
    int32_t n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      // Writing to a volatile makes the column values count as used. Columns are numbered from 0
      // here, while the bound parameters above are numbered from 1.
      volatile int64_t sink = sqlite3_column_int(s, 0) + sqlite3_column_int(s, 1) + sqlite3_column_int(s, 4) +
                              sqlite3_column_int(s, 5) + sqlite3_column_bytes(s, 2);
      (void)sink;
      ++n;
    }
    *found = n;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  return seconds_since(t) / repeats;
}

// Renames and moves the first count edits, one UpdateObject call each, and returns saves per
// second. The names and longitudes differ from those of direct_saves, so when the two alternate
// each overwrites the other's values with new ones.
double layer_saves(Mgr& m, int32_t count) {
  const auto t = Clock::now();
  for (int32_t i = 0; i < count; ++i)
    if (!m.UpdateObject(12000000 + i, ("Moved " + std::to_string(i)).c_str(), at(47.1, 9.3 + i * 1e-4), 0x08815000u, 2,
                        -1, -1, nullptr))
      std::fprintf(stderr, "save failed: %s\n", m.GetLastUserEditError().str().c_str());
  return count / seconds_since(t);
}

double direct_saves(const std::string& file, int32_t count) {
  sqlite3* h = nullptr;
  sqlite3_open(file.c_str(), &h);
  // The setting belongs to this connection, so it is made after opening and before the first
  // transaction.
  sqlite3_exec(h, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_stmt *read = nullptr, *write = nullptr;
  sqlite3_prepare_v2(h, "SELECT ID, FC99, Name, Alive, DBGeoLat, DBGeoLon, ChangeBits, MinMag, MaxMag FROM Points WHERE ID = ?",
                     -1, &read, nullptr);
  sqlite3_prepare_v2(h, "UPDATE Points SET Name = ?, DBGeoLon = ? WHERE ID = ?", -1, &write, nullptr);
  const auto t = Clock::now();
  for (int32_t i = 0; i < count; ++i) {
    // Each save is its own transaction, unlike the bulk insert in make_db, so every one pays for a
    // full commit.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_bind_int(read, 1, 12000000 + i);
    // The row's values are not used; the step stands for the read half of a save. The reset ends
    // the read before the update and commit follow.
    sqlite3_step(read);
    sqlite3_reset(read);
    const std::string name = "Again " + std::to_string(i);
    sqlite3_bind_text(write, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(write, 2, flip(at(47.1, 9.31 + i * 1e-4).x));
    sqlite3_bind_int(write, 3, 12000000 + i);
    sqlite3_step(write);
    sqlite3_reset(write);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  }
  // The rate is taken before the statements and connection are torn down, so that work is not
  // counted.
  const double rate = count / seconds_since(t);
  sqlite3_finalize(read);
  sqlite3_finalize(write);
  sqlite3_close(h);
  return rate;
}

const char* const kSpatialCompares = "spatial query 0.1 deg box with edits / without";

void spatial_query_with_and_without(const std::string& db, const std::string& data) {
  const std::string ref = std::string(BENCH_SAMPLE_DATA) + "/reference";
  if (!fs::exists(ref + "/SpLoc.idx") && !fs::exists(ref + "/Place.idx")) {
    bench::PrintSkipped("user_edits", data, kSpatialCompares, "no sample locators in " + ref);
    return;
  }
  // A separate manager keeps the sample locators away from the one main uses for the box searches
  // and saves.
  Mgr m;
  CString errors, err;
  m.SetRefDir(ref.c_str(), errors);
  m.AddSource(ref.c_str(), err);
  m.SetExceptionDatabase(0, db.c_str(), db.c_str(), 0, 1, err);
  double secs[2] = {0, 0};
  int32_t counts[2] = {0, 0};
  // The index is also the flag's value: slot 0 holds the query without edits and slot 1 the query
  // with them.
  for (int edits = 0; edits < 2; ++edits) {
    const auto t = Clock::now();
    for (int i = 0; i < 20; ++i) {
      CQVLQuerySpatial& q = m.m_querySpatial;
      // The query object belongs to the manager and is reused, so each pass clears it first and
      // then sets the flag and box again.
      q.Clear();
      q.m_nResultType = 2;
      q.m_nMag = 10;
      q.m_bUseUserEdits = edits;
      const geoRect b = box_of(0.05);
      q.AddMBR(b.p1.x, b.p1.y, b.p2.x, b.p2.y);
      m.DoQuery(5, err);
      counts[edits] = m.GetSpatialResultCount();
    }
    secs[edits] = seconds_since(t) / 20;
  }
  std::printf("  spatial query 0.1 deg box: %d results without edits, %d with\n", counts[0], counts[1]);
  bench::PrintRatio({.bench = "user_edits", .data = data, .compares = kSpatialCompares,
                     .ours = bench::Ms(secs[1] * 1e3),
                     .baseline = bench::Ms(secs[0] * 1e3), .ratio = secs[1] / secs[0],
                     .aim = bench::NoAim()});
}

}  // namespace

int main() {
  std::vector<int32_t> sizes = {10000, 100000};
  // One number replaces both sizes. The save rounds address the first 100 ids, so a smaller number
  // leaves some of them without a row.
  if (const char* s = std::getenv("BENCH_EDITS")) sizes = {std::atoi(s)};
  // A writable array is needed because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/bench-user-edits-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  for (int32_t n : sizes) {
    const std::string file = std::string(dir) + "/UserEdits.db";
    make_db(file, n);
    std::printf("user edits: %d edits\n", n);
    const std::string data = std::to_string(n) + " edits";
    Mgr m;
    CString err;
    if (m.SetExceptionDatabase(0, file.c_str(), file.c_str(), 0, 1, err) != 1) {
      std::printf("  cannot open: %s\n", err.str().c_str());
      return 1;
    }
    const char* only = std::getenv("BENCH_ONLY");
    if (only && std::string(only) == "box") {
      int32_t a = 0;
      const char* r = std::getenv("BENCH_REPEATS");
      const char* half = std::getenv("BENCH_HALF");  // half the box's side in degrees
      const double hd = half ? std::atof(half) : 0.08;
      // atoi gives 0 for text that is not a number; the lower limit of 1 keeps layer_search from
      // dividing by zero.
      const double tl = layer_search(m, box_of(hd), r ? std::max(1, std::atoi(r)) : 100, &a);
      std::printf("  box %.3f deg: layer %.3f ms (%d records)\n", 2 * hd, tl * 1e3, a);
      continue;
    }
    if (only && std::string(only) == "saves") {
      const char* r = std::getenv("BENCH_REPEATS");
      std::printf("  saves: UpdateObject %.0f/s\n", layer_saves(m, r ? std::max(1, std::atoi(r)) : 1000));
      continue;
    }
    // Each side runs alternately a few rounds and keeps its best: the machine may be busy.
    constexpr int kRounds = 5;
    sqlite3* h = nullptr;
    sqlite3_open(file.c_str(), &h);
    for (double half : {0.01, 0.03, 0.08}) {
      const geoRect b = box_of(half);
      int32_t a = 0, d = 0;
      // Larger boxes return more records per search, so they get fewer repeats: with 10,000 edits
      // the three boxes hold about 8, 72 and 512 records.
      const int32_t repeats = half < 0.02 ? 200 : half < 0.05 ? 50 : 10;
      layer_search(m, b, 2, &a);  // warm
      double tl = 1e9, td = 1e9;
      for (int round = 0; round < kRounds; ++round) {
        tl = std::min(tl, layer_search(m, b, repeats, &a));
        td = std::min(td, direct_search(h, b, repeats, &d));
      }
      std::printf("  box %.3f deg: %d/%d records\n", 2 * half, a, d);
      bench::PrintRatio({.bench = "user_edits", .data = data + ", box " + bench::Figure(2 * half) + " deg",
                         .compares = "box search manager / libsqlite3", .ours = bench::Ms(tl * 1e3),
                         .baseline = bench::Ms(td * 1e3), .ratio = tl / td, .aim = bench::AtMost(2)});
    }
    sqlite3_close(h);
    // The layer's connection is closed while libsqlite3 writes, and opened again for its next round.
    const int32_t saves = 100;
    // These are rates, so the best round is the largest, where the box searches above keep the
    // smallest time.
    double rl = 0.0, rd = 0.0;
    for (int round = 0; round < 3; ++round) {
      // The first round uses the connection opened above; later ones must reopen it, since each
      // round closes it before direct_saves writes.
      if (round > 0 && m.SetExceptionDatabase(0, file.c_str(), file.c_str(), 0, 1, err) != 1) {
        std::printf("  cannot open again: %s\n", err.str().c_str());
        return 1;
      }
      rl = std::max(rl, layer_saves(m, saves));
      m.CloseSpatialExceptionDatabase();
      rd = std::max(rd, direct_saves(file, saves));
    }
    // The ratio compares times, so the rates are inverted: 400 saves/s against 500 saves/s is 2.5
    // ms against 2 ms, and 500 / 400 gives 1.25.
    bench::PrintRatio({.bench = "user_edits", .data = data, .compares = "time per save UpdateObject / libsqlite3",
                       .ours = bench::Ms(1e3 / rl), .baseline = bench::Ms(1e3 / rd), .ratio = rd / rl,
                       .aim = bench::AtMost(1.5)});
    spatial_query_with_and_without(file, data);
  }
  fs::remove_all(dir);
  return 0;
}
