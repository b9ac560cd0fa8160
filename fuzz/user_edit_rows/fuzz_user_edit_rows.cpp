// Rows of any content (any integers, NULLs, names of any bytes, blobs up to 64 KB), written with
// libsqlite3 into a new user-edit database made from the template script, then read by the manager:
// the box search, the result update and UpdateObject. No crash, hang or undefined behaviour, and only
// records with valid coordinates become results.
#include <ambrel/qvl_mgr.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Fills a SQLite file with up to 11 rows, closes it, then has a manager search it, refresh each
// result and edit its row. Mgr makes two inherited methods callable from the entry point. The
// table script and the scratch folder are worked out once per process, while the database in that
// folder is rebuilt for each input. The Reader that fed the rows then supplies the byte that sets
// up the search.
class Mgr : public CQVLMgr {
 public:
  using CQVLMgr::CreateAndUpdateMBRResultsFromSpatialExceptionDatabase;
  using CQVLMgr::UpdateResultFromSpatialExceptionDatabase;
};

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return v;
  }
  std::string bytes(size_t count) {
    std::string s;
    while (count-- > 0 && n > 0) s.push_back(static_cast<char>(byte()));
    return s;
  }
};

// A script that cannot be opened yields empty text, which sqlite3_exec accepts; the run then
// aborts at preparing the INSERT, for want of the table.
const std::string& schema() {
  static const std::string text = [] {
    std::ifstream in(USER_EDITS_SQL);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return text;
}

const std::string& folder() {
  static const std::string dir = [] {
    char t[] = "/tmp/fuzz-user-edit-rows-XXXXXX";
    if (!mkdtemp(t)) std::abort();
    return std::string(t);
  }();
  return dir;
}

bool valid(uint32_t x, uint32_t y) { return QVLIsValidLatitude(y) && QVLIsValidLongitude(x); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string db = folder() + "/UserEdits.db";
  ::unlink(db.c_str());
  sqlite3* h = nullptr;
  if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) std::abort();
  if (sqlite3_exec(h, schema().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_stmt* ins = nullptr;
  // No unique index is assumed of a file: the first row of an ID may be followed by more.
  sqlite3_exec(h, "DROP INDEX PointsID", nullptr, nullptr, nullptr);
  if (sqlite3_prepare_v2(h, "INSERT INTO Points VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr) != SQLITE_OK)
    std::abort();
  Reader r{data, size};
  const int rows = r.byte() % 12;
  for (int i = 0; i < rows; ++i) {
    for (int c = 1; c <= 10; ++c) {
      const uint8_t tag = r.byte();
      // The null test comes first and applies to columns 3 and 10 too. Past the input's end tag is
      // 0, so the remaining columns are NULL. In the other columns tag 6 gives a 64-bit integer (6
      // % 5 is 1) and tag 7 a 32-bit one.
      if (tag % 5 == 0) {
        sqlite3_bind_null(ins, c);
      } else if (c == 3) {
        const std::string s = r.bytes(r.byte() + (tag & 0x80 ? 200u : 0u));
        sqlite3_bind_text(ins, c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      } else if (c == 10) {
        const size_t len = (static_cast<size_t>(r.byte()) << 8 | r.byte()) % 65537;
        std::string b = r.bytes(len);
        // Keeps the stated length when the input runs short: 3 bytes left and a len of 1000 give
        // 997 trailing zeros.
        b.resize(len, '\0');
        sqlite3_bind_blob(ins, c, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      } else if (tag % 5 == 1) {
        sqlite3_bind_int64(ins, c, static_cast<int64_t>(static_cast<uint64_t>(r.u32()) << 32 | r.u32()));
      } else {
        sqlite3_bind_int(ins, c, static_cast<int32_t>(r.u32()));
      }
    }
    // A row the table refuses is just left out, so the result is not tested. The reset must
    // precede the next binds, which SQLite rejects on a statement still in a step.
    sqlite3_step(ins);
    sqlite3_reset(ins);
    sqlite3_clear_bindings(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_close(h);

  Mgr m;
  CString err;
  if (m.SetExceptionDatabase(0, CString(db.c_str()), CString(db.c_str()), 0, 1, err) != 1) std::abort();
  CQVLResultArray results;
  CQVLGeoRectArray boxes;
  geoRect world{{QVL_MIN_X, 0x53000000u}, {QVL_MAX_RECT_X, 0xAD000000u}};
  boxes.Add(world);
  CQVLGeoPointArray route;
  const uint8_t mag = r.byte();
  if (mag & 1) {
    geoPoint a{0x80000000u, 0x70000000u}, b{0x81000000u, 0x71000000u};
    route.Add(a);
    route.Add(b);
  }
  CQVLTypeFilter all;
  // For mag 45, which is odd, the route and the width 500.0 apply and the magnification is 45 % 40
  // - 2 = 3; its range is -2 to 37.
  m.CreateAndUpdateMBRResultsFromSpatialExceptionDatabase(results, all, boxes, route, (mag & 1) ? 500.0 : 0.0,
                                                          static_cast<int16_t>(mag % 40) - 2, err);
  for (int i = 0; i < results.GetSize(); ++i) {
    CQVLResult* res = results[i];
    if (res && !valid(res->m_nLon1, res->m_nLat1)) std::abort();
  }
  for (int i = 0; i < results.GetSize(); ++i) {
    if (!results[i]) continue;
    try {
      m.UpdateResultFromSpatialExceptionDatabase(results[i], -1);
    } catch (CException* e) {
      e->Delete();
    }
    // Stands outside the try, so the coordinates must be valid even after an update that threw.
    if (!valid(results[i]->m_nLon1, results[i]->m_nLat1)) std::abort();
    m.UpdateObject(results[i]->m_nID, "edit", geoPoint{0x80000000u, 0x70000000u}, 0x08815000u, 2, 3, 40, nullptr);
  }
  for (int i = 0; i < results.GetSize(); ++i) delete results[i];
  return 0;
}
