// What it compares: name lookups in a Place index of 1,000,000 names (seeded syllable names with shared
// prefixes and accents) through CQVLPlace::FindPlacename at block sizes 64, 256 and 1,000, against a
// std::vector sorted by the place-record order (std::lower_bound) and SQLite with an index on (name,
// country, state) under a collation that calls the platform's _mbsicoll. 100,000 lookups: 70 % existing
// names with their country and state, 20 % prefixes, 10 % misses; and a paging pattern (a lookup, then
// ten steps forward). Each side runs in a process of its own so that its peak resident memory is its
// own; the median and p95 of each are printed, and the ratios as ratio lines (bench/common/ratio_line.h).
// Targets at the default block size: median lookup at most 2x SQLite's, paging no slower than SQLite,
// memory at most a tenth of the vector's.
//
// LOCBENCH_NAMES overrides the number of names (for a quick run). The Place files and the SQLite
// database are made once into the build tree's bench cache.
#include "fake_locator_host.h"
#include "locator_place.h"

#include "../common/in_child.h"
#include "../common/ratio_line.h"

#include <locfiles/locfiles.h>
#include <plat/text/ansi.h>
#include <plat/text/codepage.h>

#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Own copies of the text, still in code page 1252 bytes, so the queries outlive the records that
// main frees.
struct Query {
  std::string name, state, country;
};

// The fixed seed makes two calls with the same n return equal records, so the vector's child can
// build its own list. Adding or moving one rng() draw changes every later record.
std::vector<QVLPlaceRecord> MakeRecords(uint32_t n) {
  std::mt19937 rng(2026);
  const char* first[] = {"San", "Santa", "Saint", "Sankt", "Port", "Fort", "Lake", "Mount", "New", "North",
                         "South", "East", "West", "Glen", "Oak", "Ash", "Öster", "Élan", "Åre", "Brook"};
  const char* mid[] = {"ber", "ton", "ville", "field", "wood", "burg", "dale", "ford", "mont", "haven",
                       "ley", "stead", "wick", "holm", "bury", "ridge", "view", "port", "land", "by"};
  const char* countries[] = {"US", "CA", "GB", "DE", "FR", "CH", "AU"};
  const char* states[] = {"ME", "OR", "TX", "CA", "NY", "ON", "QC", "ZH", "BE", "NSW", ""};
  std::vector<QVLPlaceRecord> out;
  out.reserve(n);
  for (uint32_t k = 0; k < n; ++k) {
    // An accent becomes one byte here: "Öster" is 6 bytes in UTF-8 and 5 in code page 1252.
    std::string name = plat::utf8_to_cp1252(first[rng() % 20]);
    if (rng() % 3) name += " ";
    name += mid[rng() % 20];
    name += mid[rng() % 20];
    // At most 20 * 2 * (400 + 8,000) = 336,000 different names can come out, so a million records
    // must repeat names and lookups depend on country and state too.
    if (rng() % 4 == 0) name += mid[rng() % 20];
    QVLPlaceRecord r;
    r.m_strName = name.c_str();
    r.m_strCountry = countries[rng() % 7];
    r.m_strState = states[rng() % 11];
    r.m_nID = 200000 + k;
    // Both corners are equal, so each place is a point, with coordinates from 0x60000000 to
    // 0x7FFFFFFF.
    r.m_nLat1 = r.m_nLat2 = 0x60000000u + (rng() % 0x20000000u);
    r.m_nLon1 = r.m_nLon2 = 0x60000000u + (rng() % 0x20000000u);
    out.push_back(r);
  }
  return out;
}

// Needs at least one record, because the draw takes a remainder by the record count.
std::vector<Query> MakeQueries(const std::vector<QVLPlaceRecord>& records, uint32_t n) {
  std::mt19937 rng(7);
  std::vector<Query> out;
  for (uint32_t k = 0; k < n; ++k) {
    const QVLPlaceRecord& r = records[rng() % records.size()];
    // 0 to 6 copies a whole key, 7 and 8 keep the first 3 to 6 bytes of a name, and 9 appends
    // "zq", which no syllable contains, so that name can't exist.
    const uint32_t kind = rng() % 10;
    std::string name(r.m_strName);
    if (kind < 7) out.push_back({name, std::string(r.m_strState), std::string(r.m_strCountry)});
    else if (kind < 9) out.push_back({name.substr(0, 3 + rng() % 4), "", ""});
    else out.push_back({name + "zq", "", ""});
  }
  return out;
}

// Times are in microseconds. Measure leaves rssKb at 0.
struct Result {
  double median = 0, p95 = 0, pagingMedian = 0;
  long rssKb = 0;
};

// Sorts the caller's vector in place, which must not be empty. With 100,000 times the median is
// entry 50,000 and p95 entry 95,000, with no averaging of neighbours.
void Stats(std::vector<double>& t, double& median, double& p95) {
  std::sort(t.begin(), t.end());
  median = t[t.size() / 2];
  p95 = t[t.size() * 95 / 100];
}

// Runs all single lookups first and the paging pass after them, so paging meets an index already
// warmed by the same queries. The page callable must do its own lookup as well as the steps.
template <class Lookup, class Page>
Result Measure(const std::vector<Query>& queries, Lookup lookup, Page page) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> times, paging;
  times.reserve(queries.size());
  for (const Query& q : queries) {
    const auto a = Clock::now();
    lookup(q);
    // The clock is read while the argument is built, before push_back runs, so storing the sample
    // isn't timed.
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
  }
  // Every tenth query gives 10,000 paging samples out of 100,000 queries.
  for (size_t k = 0; k < queries.size(); k += 10) {
    const auto a = Clock::now();
    page(queries[k]);
    paging.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
  }
  Result r;
  double p95 = 0;
  Stats(times, r.median, r.p95);
  Stats(paging, r.pagingMedian, p95);
  return r;
}

// SQLite passes lengths and doesn't promise a closing zero, which _mbsicoll needs, hence the
// copies.
int Collate(void*, int na, const void* a, int nb, const void* b) {
  const std::string sa(static_cast<const char*>(a), na), sb(static_cast<const char*>(b), nb);
  return _mbsicoll(sa.c_str(), sb.c_str());
}

// A collation belongs to the connection and isn't stored in the file, so each opening must
// register it before a statement touches the place table. The stored index is sorted by Collate;
// if that changes, the cached database must be deleted.
sqlite3* OpenDb(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_create_collation_v2(db, "QVL", SQLITE_UTF8, nullptr, Collate, nullptr);
  return db;
}

// main tests only whether path exists, so the final name appears after the index is built and the
// connection closed.
void MakeDb(const std::string& path, const std::vector<QVLPlaceRecord>& records) {
  fs::remove(path);
  sqlite3* db = OpenDb(path + ".tmp");
  // One transaction spans all inserts; otherwise each row would be committed by itself.
  sqlite3_exec(db,
               "CREATE TABLE place(name TEXT COLLATE QVL, country TEXT COLLATE QVL, state TEXT COLLATE QVL, id "
               "INTEGER, y INTEGER, x INTEGER); BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO place VALUES(?,?,?,?,?,?)", -1, &st, nullptr);
  for (const QVLPlaceRecord& r : records) {
    sqlite3_bind_text(st, 1, r.m_strName, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, r.m_strCountry, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, r.m_strState, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 4, r.m_nID);
    sqlite3_bind_int64(st, 5, r.m_nLat1);
    sqlite3_bind_int64(st, 6, r.m_nLon1);
    sqlite3_step(st);
    // A stepped statement refuses new bindings until it is reset.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Building the index after the rows sorts them once instead of updating the tree at each insert.
  sqlite3_exec(db, "COMMIT; CREATE INDEX place_key ON place(name, country, state);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  fs::rename(path + ".tmp", path);
}

}  // namespace

int main() {
  // The override must parse to 1 or more, since MakeQueries draws from the records.
  const uint32_t n = std::getenv("LOCBENCH_NAMES") ? static_cast<uint32_t>(std::atol(std::getenv("LOCBENCH_NAMES")))
                                                   : 1000000u;
  // The folder depends on n alone. After a change to MakeRecords or to the options below, delete
  // the cache, or the old files are measured.
  const std::string cache = std::string(LOCBENCH_CACHE) + "/" + std::to_string(n);
  fs::create_directories(cache);
  std::vector<QVLPlaceRecord> records = MakeRecords(n);
  const std::vector<Query> queries = MakeQueries(records, 100000);
  // The loop that measures the Place index opens these same folders, so both lists of sizes must
  // agree.
  for (uint32_t blockSize : {64u, 256u, 1000u}) {
    const std::string dir = cache + "/bs" + std::to_string(blockSize);
    if (!fs::exists(dir + "/PlaceID.idx")) {
      fs::create_directories(dir);
      locfiles::PlaceOptions o;
      o.blockSize = blockSize;
      // The longest state in MakeRecords is "NSW", three characters.
      o.stateWidth = 3;
      std::string error;
      if (!locfiles::WritePlace(dir, records, o, error)) {
        std::fprintf(stderr, "locator_place: %s\n", error.c_str());
        return 1;
      }
    }
  }
  const std::string dbPath = cache + "/places.db";
  if (!fs::exists(dbPath)) MakeDb(dbPath, records);
  // The sides run in children of this process: its records go first, so that no child counts them.
  records.clear();
  records.shrink_to_fit();
  // Freed blocks may stay with the allocator; this hands unused heap pages back to the system
  // before the children start.
  malloc_trim(0);

  const Result vec = bench::InChild<Result>([&] {
    std::vector<QVLPlaceRecord> sorted = MakeRecords(n);
    std::sort(sorted.begin(), sorted.end(),
              [](const QVLPlaceRecord& a, const QVLPlaceRecord& b) { return QVLPlaceRecordOrder(a, b) < 0; });
    // Finds the first record not below the key, so a prefix lands on the first name at or after
    // it, and a key beyond the last gives end(). Sort and search must use the same order.
    auto find = [&](const Query& q) {
      QVLPlaceRecord key;
      key.m_strName = q.name.c_str();
      key.m_strCountry = q.country.c_str();
      key.m_strState = q.state.c_str();
      return std::lower_bound(sorted.begin(), sorted.end(), key, [](const QVLPlaceRecord& a, const QVLPlaceRecord& b) {
        return QVLPlaceRecordOrder(a, b) < 0;
      });
    };
    // Writes to a volatile can't be dropped, so the compiler has to keep the lookups.
    volatile uint32_t sink = 0;
    return Measure(
        queries, [&](const Query& q) { auto it = find(q); sink = it == sorted.end() ? 0 : it->m_nID; },
        [&](const Query& q) {
          auto it = find(q);
          // Eleven records are the one found plus ten steps, matching LIMIT 11 and the ten
          // ShiftCurrent calls.
          for (int k = 0; k < 11 && it != sorted.end(); ++k, ++it) sink = it->m_nID;
        });
  });
  const Result sql = bench::InChild<Result>([&] {
    sqlite3* db = OpenDb(dbPath);
    sqlite3_stmt* one = nullptr;
    sqlite3_stmt* page = nullptr;
    // The row comparison goes by name, then country, then state, the column order of place_key, so
    // the index can serve both the range and the ORDER BY.
    const char* where =
        "SELECT id FROM place WHERE (name, country, state) >= (?1, ?2, ?3) ORDER BY name, country, state LIMIT ";
    // Prepared once, outside the timed calls, so parsing and planning aren't counted.
    sqlite3_prepare_v2(db, (std::string(where) + "1").c_str(), -1, &one, nullptr);
    sqlite3_prepare_v2(db, (std::string(where) + "11").c_str(), -1, &page, nullptr);
    volatile int64_t sink = 0;
    auto run = [&](sqlite3_stmt* st, const Query& q) {
      sqlite3_bind_text(st, 1, q.name.c_str(), -1, SQLITE_STATIC);
      // Country comes before state here, the reverse of Query's fields and of FindPlacename's
      // arguments.
      sqlite3_bind_text(st, 2, q.country.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 3, q.state.c_str(), -1, SQLITE_STATIC);
      while (sqlite3_step(st) == SQLITE_ROW) sink = sqlite3_column_int64(st, 0);
      sqlite3_reset(st);
    };
    Result r = Measure(queries, [&](const Query& q) { run(one, q); }, [&](const Query& q) { run(page, q); });
    // sqlite3_close refuses to close while statements are still open.
    sqlite3_finalize(one);
    sqlite3_finalize(page);
    sqlite3_close(db);
    return r;
  });
  std::printf("locator_place: %u names, 100000 lookups (median / p95 us), paging median us, peak RSS KiB\n", n);
  std::printf("  %-14s %8.2f %8.2f %8.2f %9ld\n", "vector", vec.median, vec.p95, vec.pagingMedian, vec.rssKb);
  std::printf("  %-14s %8.2f %8.2f %8.2f %9ld\n", "sqlite", sql.median, sql.p95, sql.pagingMedian, sql.rssKb);
  for (uint32_t blockSize : {64u, 256u, 1000u}) {
    const std::string dir = cache + "/bs" + std::to_string(blockSize);
    // The host is declared before the place that points to it, so it is destroyed after it. Adding
    // the source happens before Measure and isn't timed.
    const Result loc = bench::InChild<Result>([&] {
      ambrel_testing::FakeLocatorHost host;
      CQVLPlace place(&host);
      CString error;
      place.AddSource(dir.c_str(), error);
      CQVLResult result;
      BOOL unambiguous = FALSE;
      return Measure(
          queries,
          [&](const Query& q) {
            place.FindPlacename(q.name.c_str(), q.state.c_str(), q.country.c_str(), "", nullptr, result, unambiguous,
                                error);
          },
          [&](const Query& q) {
            place.FindPlacename(q.name.c_str(), q.state.c_str(), q.country.c_str(), "", nullptr, result, unambiguous,
                                error);
            // ShiftCurrent takes no key and relies on the position held in place, so the lookup
            // must come first.
            for (int k = 0; k < 10; ++k) place.ShiftCurrent(+1, error);
          });
    });
    const std::string label = "place bs " + std::to_string(blockSize);
    std::printf("  %-14s %8.2f %8.2f %8.2f %9ld\n", label.c_str(), loc.median, loc.p95, loc.pagingMedian, loc.rssKb);
    // The targets hold at the default block size; the other sizes are shown beside it.
    const bool targeted = blockSize == locfiles::PlaceOptions{}.blockSize;
    const std::string data = std::to_string(n) + " names, block size " + std::to_string(blockSize);
    bench::PrintRatio({.bench = "locator_place", .data = data, .compares = "median lookup place / SQLite",
                       .ours = bench::Us(loc.median), .baseline = bench::Us(sql.median),
                       .ratio = loc.median / sql.median, .aim = targeted ? bench::AtMost(2) : bench::NoAim()});
    bench::PrintRatio({.bench = "locator_place", .data = data, .compares = "median paging place / SQLite",
                       .ours = bench::Us(loc.pagingMedian), .baseline = bench::Us(sql.pagingMedian),
                       .ratio = loc.pagingMedian / sql.pagingMedian,
                       .aim = targeted ? bench::AtMost(1) : bench::NoAim()});
    // The cast matters: 9,000 KiB over 100,000 KiB is 0.09, within the aim, but whole-number
    // division would give 0.
    bench::PrintRatio({.bench = "locator_place", .data = data, .compares = "peak RSS place / sorted vector",
                       .ours = bench::WithUnit(loc.rssKb / 1024.0, "MB"),
                       .baseline = bench::WithUnit(vec.rssKb / 1024.0, "MB"),
                       .ratio = static_cast<double>(loc.rssKb) / vec.rssKb,
                       .aim = targeted ? bench::AtMost(0.1) : bench::NoAim()});
  }
  return 0;
}
