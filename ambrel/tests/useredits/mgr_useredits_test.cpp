// The manager's user-edit database on SQLite files made from the template script by sqlite3.
#include <ambrel/qvl_mgr.h>
#include <plat/odbc/connect.h>
#include <plat/odbc/database.h>
#include <plat/testing/environment.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "odbc_helpers.h"
#include "user_edits.h"
#include "working_copy.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error; binary mode keeps the bytes as
// they are.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the sqlite3 program in a process of its own, so it sees only what the manager has
// committed. The path stands in single quotes and the SQL in double quotes: the SQL may contain
// single quotes but no double quotes or dollar signs. Columns come back separated by a bar, and
// each row ends with a newline.
std::string sqlite3_query(const fs::path& file, const std::string& sql) {
  std::string cmd = "sqlite3 '" + file.string() + "' \"" + sql + "\"";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  // A command that cannot be started and a statement that fails both give no output, so an empty
  // answer does not by itself prove an empty table.
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The manager with its user-edit parts reachable.
class Mgr : public CQVLMgr {
 public:
  using CQVLMgr::BuildNeededRecordsets;
  using CQVLMgr::CreateAndUpdateMBRResultsFromSpatialExceptionDatabase;
  using CQVLMgr::CreateResultFromSpatialExceptionDatabase;
  using CQVLMgr::UpdateResultFromSpatialExceptionDatabase;
};

// The low word, 0x5000, is what results carry as their type code; the tests below compare it with
// m_nTypeCode.
constexpr uint32_t kCityFC = 0x08815000u;
// The database stores coordinates as signed numbers with the top bit flipped. y 0x70000000 becomes
// 0xF0000000, which is -268435456, and x 0x80000000 becomes 0; both numbers appear in the expected
// rows.
const geoPoint kHere{0x80000000u, 0x70000000u};

// The arithmetic is unsigned and would wrap for a point closer than r to 0 or to the upper end;
// the points used here lie well inside.
geoRect around(const geoPoint& p, uint32_t r = 0x00100000u) { return geoRect{{p.x - r, p.y - r}, {p.x + r, p.y + r}}; }

class UserEditsMgr : public ::testing::Test {
 protected:
  // Only the template is made here. The working database is just a name until a test opens it, so
  // a test decides for itself whether a file is already there.
  void SetUp() override {
    templ_ = dir_ / "UserEdits.template.db";
    odbc_test::make_sqlite_db(templ_, read_file(AMBREL_USER_EDITS_SQL));
    db_ = dir_ / "UserEdits.db";
  }
  // The 0 before the paths and the 1 after them are values the call accepts; the refusal test
  // shows that 1 and 0 in those places are turned down. The error text is kept in err_ for the
  // messages of the assertions.
  int32_t open(Mgr& m, const fs::path& db) {
    CString err;
    int32_t rc = m.SetExceptionDatabase(0, CString(templ_.c_str()), CString(db.c_str()), 0, 1, err);
    err_ = err.str();
    return rc;
  }
  // The rows are sorted by ID, so two snapshots can be compared as plain strings whatever order
  // the file keeps them in.
  std::string rows(const char* cols = "ID, FC99, Name, Alive, DBGeoLat, DBGeoLon, ChangeBits, MinMag, MaxMag") {
    return sqlite3_query(db_, std::string("SELECT ") + cols + " FROM Points ORDER BY ID");
  }
  // Starts from an empty result array, so whatever comes back was created from the database alone.
  // The pointers are copied out and belong to the caller, who has to release them with free_all.
  std::vector<CQVLResult*> search(Mgr& m, const std::vector<geoRect>& boxes, int16_t mag, std::string* err = nullptr) {
    CQVLResultArray results;
    CQVLGeoRectArray b;
    for (geoRect r : boxes) b.Add(r);
    CQVLGeoPointArray route;
    CQVLTypeFilter all;
    CString e;
    m.CreateAndUpdateMBRResultsFromSpatialExceptionDatabase(results, all, b, route, 0.0, mag, e);
    if (err) *err = e.str();
    std::vector<CQVLResult*> out;
    for (int i = 0; i < results.GetSize(); ++i) out.push_back(results[i]);
    return out;
  }
  // Clearing the vector after the deletes keeps a test that reuses the variable from meeting dead
  // pointers.
  static void free_all(std::vector<CQVLResult*>& v) {
    for (auto* r : v) delete r;
    v.clear();
  }
  plat::testing::ScratchDir dir_;
  fs::path templ_, db_;
  std::string err_;
};

TEST_F(UserEditsMgr, TheTemplateIsCopiedAndAReadOnlyCopyMadeWritable) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1) << err_;
  EXPECT_TRUE(err_.empty());
  EXPECT_TRUE(fs::exists(db_));
  EXPECT_EQ(m.GetMBRrsCount(), 1);
  // The file is closed first, so that the next open goes through the preparation of the working
  // copy again, now with a read-only file.
  m.CloseSpatialExceptionDatabase();
  ::chmod(db_.c_str(), 0444);
  ASSERT_EQ(open(m, db_), 1) << err_;
  struct stat st{};
  ASSERT_EQ(::stat(db_.c_str(), &st), 0);
  // The mode bits are checked and not just the success of the open, because a privileged user
  // could write to the file even if the bits had been left alone.
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  // No temporary file is left beside it.
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_.path())) files += e.is_regular_file() ? 1 : 0;
  // The template and the working copy are the two files.
  EXPECT_EQ(files, 2);
}

TEST_F(UserEditsMgr, RefusalsByArgumentLeaveErrEmptyOthersNameThePath) {
  Mgr m;
  // Starts with text so that the empty string afterwards shows that the call clears it.
  CString err = "x";
  EXPECT_EQ(m.SetExceptionDatabase(1, CString(templ_.c_str()), CString(db_.c_str()), 0, 1, err), 0);
  EXPECT_TRUE(err.IsEmpty());
  EXPECT_EQ(m.SetExceptionDatabase(0, CString(templ_.c_str()), CString(db_.c_str()), 0, 0, err), 0);
  EXPECT_EQ(m.SetExceptionDatabase(0, CString(templ_.c_str()), CString(""), 0, 1, err), 0);
  EXPECT_TRUE(err.IsEmpty());
  // These refusals come before any file is touched: the valid template has not been copied.
  EXPECT_FALSE(fs::exists(db_));
  struct Case {
    const char* what;
    fs::path templ, db;
    const char* reason;
  } const cases[] = {
      {"template missing", dir_ / "none.db", db_, "missing"},
      {"a path with ;", templ_, dir_ / "a;b.db", "\";\""},
      {"a file without the table", templ_, dir_ / "other.db", "no such table"},
  };
  odbc_test::make_sqlite_db(dir_ / "other.db", "CREATE TABLE x (a INTEGER);");
  // In "a;b.db" the semicolon would end a value in a connect string. This decoy has the name that
  // remains behind it, so a wrongly split path would have a real file to hit.
  odbc_test::make_sqlite_db(dir_ / "b.db", "CREATE TABLE x (a INTEGER);");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m.SetExceptionDatabase(0, CString(c.templ.c_str()), CString(c.db.c_str()), 0, 1, err), 0);
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
    // A file that opens but has no Points table must not stay open after the refusal. It is not
    // overwritten with the template either, since a file with content counts as the user's.
    EXPECT_FALSE(m.IsExceptionDatabaseOpen());
  }
  EXPECT_EQ(sqlite3_query(dir_ / "b.db", "SELECT name FROM sqlite_master"), "x\n");  // not taken for a;b.db
  EXPECT_FALSE(fs::exists(dir_ / "a;b.db"));
}

// A file of zero bytes counts as no working copy at all, so the template takes its place and the
// open succeeds.
TEST_F(UserEditsMgr, AnEmptyWorkingCopyIsReplacedAndOneThatAppearsMeanwhileKept) {
  { std::ofstream touch(db_); }
  Mgr m;
  ASSERT_EQ(open(m, db_), 1) << err_;
  m.CloseSpatialExceptionDatabase();
  fs::remove(db_);
  // Static, so that the lambda below can use it without capturing anything.
  static fs::path other;
  other = dir_ / "appeared.db";
  // The row with ID 42 marks the rival file; the template has no rows, so the final query tells
  // which of the two was kept.
  odbc_test::make_sqlite_db(other, read_file(AMBREL_USER_EDITS_SQL) + "INSERT INTO Points (ID) VALUES (42);");
  // The hook runs after the decision to copy and before the copy is put in place. The rival file
  // appears in just that gap, and placing the copy must not overwrite it.
  ambrel::detail::g_before_working_copy_placed = [](const std::string& to) { fs::copy_file(other, to); };
  EXPECT_EQ(open(m, db_), 1) << err_;
  // The hook is global and would otherwise act in the tests that run after this one.
  ambrel::detail::g_before_working_copy_placed = nullptr;
  EXPECT_EQ(sqlite3_query(db_, "SELECT ID FROM Points"), "42\n");
}

TEST_F(UserEditsMgr, AFailedCopyLeavesNoFile) {
  std::string err;
  // Two ways to fail: the source does not exist, and the target folder does not exist. The message
  // checked last comes from the second and names the target.
  EXPECT_FALSE(ambrel::detail::ensure_working_copy((dir_ / "none.db").string(), db_.string(), err));
  EXPECT_FALSE(ambrel::detail::ensure_working_copy(templ_.string(), (dir_ / "no" / "x.db").string(), err));
  EXPECT_FALSE(fs::exists(db_));
  EXPECT_NE(err.find("x.db"), std::string::npos) << err;
}

// A template that is not a user-edit database is refused naming it, and nothing is left behind.
TEST_F(UserEditsMgr, ATemplateThatIsNoUserEditDatabaseIsRefused) {
  // The faulty templates are kept in a subfolder because the count of files below looks at the top
  // folder only, where any leftover has to stand out.
  const fs::path bad = dir_ / "bad";
  fs::create_directories(bad);
  struct Case {
    const char* what;
    fs::path templ;
  } const cases[] = {
      {"garbage", bad / "garbage.db"},
      {"empty", bad / "empty.db"},
      {"another table", bad / "other.db"},
  };
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the manager reads it.
  std::ofstream(cases[0].templ, std::ios::binary) << std::string(3000, 'G');
  // SQLite opens an empty file as a database without tables, so opening alone does not expose this
  // case; the content has to be tested.
  std::ofstream(cases[1].templ, std::ios::binary);
  odbc_test::make_sqlite_db(cases[2].templ, "CREATE TABLE x (a INTEGER);");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mgr m;
    CString err;
    EXPECT_EQ(m.SetExceptionDatabase(0, CString(c.templ.c_str()), CString(db_.c_str()), 0, 1, err), 0);
    EXPECT_NE(err.str().find("The user-edit template " + c.templ.string() + " is not a user-edit database"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(m.IsExceptionDatabaseOpen());
    EXPECT_FALSE(fs::exists(db_));
    int files = 0;
    for (auto& e : fs::directory_iterator(dir_.path())) files += e.is_regular_file() ? 1 : 0;
    // A temporary file that the copy step had left beside the database would raise this count.
    EXPECT_EQ(files, 1);  // the good template only
  }
}

// Writers in separate processes, as users run them (one save each, all at once), on one database, in
// rounds; every other round starts without the database, so that the writers also meet making it from
// the template. Every save of every writer is kept.
TEST_F(UserEditsMgr, WritersInSeveralProcessesLoseNoSave) {
  constexpr int kWriters = 4;
  constexpr int kRounds = 10;
  // Counts the saves since the database was last removed: 4 after an even round, 8 after the odd
  // round that follows it.
  int saved = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      fs::remove(db_);
      saved = 0;
    }
    // The pipe is a starting gate. A blocked read returns once all write ends are closed, so a
    // child has to close its inherited one before it waits; the parent then releases the group by
    // closing its own.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(gate[1]);
        char go;
        (void)::read(gate[0], &go, 1);  // all start together when the parent closes its end
        // The manager is made after the fork, so no open SQLite connection is carried from one
        // process into another, which SQLite does not allow.
        Mgr m;
        // The exit code tells the parent what failed: 2 for the open, 1 for the save, 0 for
        // neither.
        int failed = 2;
        if (open(m, db_) == 1) {
          // IDs differ between writers and between rounds: writer 2 in round 3 saves 3003. A lost
          // save therefore lowers the count of distinct IDs and cannot be hidden by another one.
          const uint32_t id = static_cast<uint32_t>(1000 * round + w + 1);
          failed = m.UpdateObject(id, "w", kHere, kCityFC, 0, -1, -1, nullptr) ? 0 : 1;
          if (failed) std::fprintf(stderr, "writer %d: %s\n", w, m.GetLastUserEditError().str().c_str());
        } else {
          std::fprintf(stderr, "writer %d: %s\n", w, err_.c_str());
        }
        // Closed by hand because _exit runs no destructors. _exit is used so that the child
        // neither goes on with the test run nor removes the scratch folder the parent still needs.
        m.CloseSpatialExceptionDatabase();
        std::fflush(stderr);
        ::_exit(failed);
      }
      children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    // All children are collected before the count is taken, so the query cannot run ahead of a
    // save that is still under way.
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": status " << status;
    }
    saved += kWriters;
    EXPECT_EQ(sqlite3_query(db_, "SELECT COUNT(DISTINCT ID) FROM Points"), std::to_string(saved) + "\n")
        << "round " << round;
  }
}

TEST_F(UserEditsMgr, OpeningTwiceClosesTheFirstConnection) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  // The second open comes without a close in between, so the manager itself has to let go of the
  // first connection.
  ASSERT_EQ(open(m, db_), 1);
  // A lock the first connection still held would make this save wait and fail.
  EXPECT_TRUE(m.UpdateObject(5, "x", kHere, kCityFC, 0, -1, -1, nullptr)) << m.GetLastUserEditError().str();
}

TEST_F(UserEditsMgr, UpdateObjectAsATable) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  // The cases build on one another in a single database. ID 1 starts with the range 3-20, keeps it
  // when 5-10 is given and grows to 1-25. Values outside 0-31 are ignored, so -1 and 32 leave a
  // new record at 0-31. The name byte E9 is stored as the UTF-8 letter é.
  struct Case {
    const char* what;
    uint32_t id;
    const char* name;
    geoPoint pt;
    uint32_t fc;
    uint32_t bits;
    int16_t minMag, maxMag;
    bool ok;
    const char* row;  // the row of the ID afterwards ("" none)
  } const cases[] = {
      {"id 0", 0, "a", kHere, kCityFC, 0, -1, -1, false, ""},
      {"invalid point", 1, "a", geoPoint{1, 1}, kCityFC, 0, -1, -1, false, ""},
      {"fc 0", 1, "a", kHere, 0, 0, -1, -1, false, ""},
      {"fc outside", 1, "a", kHere, 0x08820000u, 0, -1, -1, false, ""},
      {"null name", 1, nullptr, kHere, kCityFC, 0, -1, -1, false, ""},
      {"new record", 1, "Caf\xE9", kHere, 0x08810000u, 6, 3, 20, true, "1|142671872|Café|1|-268435456|0|6|3|20\n"},
      {"narrower range keeps the wider", 1, "Caf\xE9", kHere, 0x08810000u, 6, 5, 10, true,
       "1|142671872|Café|1|-268435456|0|6|3|20\n"},
      {"wider range, new fc and name", 1, "B", kHere, kCityFC, 6, 1, 25, true, "1|142692352|B|1|-268435456|0|6|1|25\n"},
      {"magnifications outside ignored", 2, "C", kHere, kCityFC, 0, -1, 32, true, "2|142692352|C|1|-268435456|0|0|0|31\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m.UpdateObject(c.id, c.name, c.pt, c.fc, c.bits, c.minMag, c.maxMag, nullptr), c.ok)
        << m.GetLastUserEditError().str();
    std::string sql = "SELECT ID, FC99, Name, Alive, DBGeoLat, DBGeoLon, ChangeBits, MinMag, MaxMag FROM Points WHERE ID = " +
                      std::to_string(c.id == 0 ? 1 : c.id);
    // Only accepted calls have a row to compare; for the refused ones the count after the loop
    // shows that they added nothing.
    if (c.ok) EXPECT_EQ(sqlite3_query(db_, sql), c.row);
  }
  EXPECT_EQ(sqlite3_query(db_, "SELECT count(*) FROM Points"), "2\n");
  // A name of 300 characters is cut to 255.
  ASSERT_TRUE(m.UpdateObject(3, std::string(300, 'n').c_str(), kHere, kCityFC, 4, -1, -1, nullptr));
  EXPECT_EQ(sqlite3_query(db_, "SELECT length(Name) FROM Points WHERE ID = 3"), "255\n");
}

// Follows a path through both steps, first into the Access form of the connect string and then
// into the SQLite form the driver gets. Braces are put around a path with a semicolon, a brace or
// a leading blank, and a closing brace inside is doubled: /x/{a}.db becomes {/x/{a}}.db}.
TEST(UserEditsConnect, TheAccessStringQuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* path;
    const char* dbq;
    const char* sqlite;  // the translated string's database part, or null when refused
  } const cases[] = {
      {"/x/UserEdits.db", "DBQ=/x/UserEdits.db;", "Database=/x/UserEdits.db;NoCreat=1;Timeout=2000;SyncPragma=FULL"},
      {"/x/a;b.db", "DBQ={/x/a;b.db};", nullptr},
      {"/x/{a}.db", "DBQ={/x/{a}}.db};", "Database=/x/{a}.db;"},
      {" /x/a.db", "DBQ={ /x/a.db};", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CString s = CQVLMgr::BuildUserEditConnect(CString(c.path));
    EXPECT_EQ(s.str(), std::string("ODBC;") + c.dbq + "Driver={Microsoft Access Driver (*.mdb)};DriverId=25;EXCLUSIVE=0");
    const plat::odbc::ConnectPlan plan =
        plat::odbc::translate_connect_string(s.view(), [](std::string_view p) { return plat::MappedPath{std::string(p), 0}; });
    if (c.sqlite) {
      EXPECT_TRUE(plan.error.empty()) << plan.error;
      // Only a part of the string is looked for, so the driver name and further options may change
      // without touching this table.
      EXPECT_NE(plan.connect.find(c.sqlite), std::string::npos) << plan.connect;
    } else if (plan.error.empty()) {
      // A blank-led path is taken whole; never another file.
      EXPECT_EQ(plan.sqlite_file, std::string(c.path));
    }
  }
}

TEST_F(UserEditsMgr, AnEditLeavesTheGazetteerDataAsItWas) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  ASSERT_TRUE(m.UpdateObject(6, "a", kHere, kCityFC, 0, -1, -1, nullptr));
  // Written from outside while the manager has the database open, which works because it holds no
  // lock between calls. 70000 bytes are more than a 16-bit length can express.
  sqlite3_query(db_, "UPDATE Points SET Gaz = randomblob(70000) WHERE ID = 6");
  // The length and the first 16 bytes stand for the whole value; comparing them before and after
  // the edit shows a value that was cut, emptied or rewritten.
  const std::string gaz = sqlite3_query(db_, "SELECT hex(md5) FROM (SELECT length(Gaz) || hex(substr(Gaz, 1, 16)) AS md5 FROM Points)");
  // Changes name, place, change bits and range at once, so the Gaz column is tested against a save
  // that touches many others.
  ASSERT_TRUE(m.UpdateObject(6, "b", geoPoint{kHere.x + 5, kHere.y}, kCityFC, 6, 2, 9, nullptr));
  EXPECT_EQ(sqlite3_query(db_, "SELECT hex(md5) FROM (SELECT length(Gaz) || hex(substr(Gaz, 1, 16)) AS md5 FROM Points)"), gaz);
  EXPECT_EQ(sqlite3_query(db_, "SELECT Name, ChangeBits FROM Points"), "b|6\n");
}

TEST_F(UserEditsMgr, AnEditOfADeletedRecordKeepsItDeleted) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  ASSERT_TRUE(m.UpdateObject(4, "a", kHere, kCityFC, 0, -1, -1, nullptr));
  EXPECT_FALSE(m.LastUserEditIsDeleted());
  sqlite3_query(db_, "UPDATE Points SET Alive = 0 WHERE ID = 4");
  // The save succeeds and stores the new name, but Alive stays 0: an edit does not bring a deleted
  // record back. The caller learns of this only through LastUserEditIsDeleted.
  ASSERT_TRUE(m.UpdateObject(4, "b", kHere, kCityFC, 4, -1, -1, nullptr));
  EXPECT_TRUE(m.LastUserEditIsDeleted());
  EXPECT_EQ(sqlite3_query(db_, "SELECT Name, Alive FROM Points WHERE ID = 4"), "b|0\n");
}

TEST_F(UserEditsMgr, FailingSavesAnswerFalseWithFileAndCacheUnchanged) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  ASSERT_TRUE(m.UpdateObject(7, "old", kHere, kCityFC, 0, -1, -1, nullptr));
  // The cached copy agrees with the saved record in name, type and place, so any later difference
  // comes from the calls under test.
  CQVLResult cached;
  cached.m_nID = 7;
  cached.m_strName = "old";
  cached.m_nTypeCode = 0x5000;
  cached.m_nLat1 = cached.m_nLat2 = kHere.y;
  cached.m_nLon1 = cached.m_nLon2 = kHere.x;
  m.CacheResult(cached);
  const std::string before = rows();
  // A lock held by another program (waits out the driver's busy timeout).
  {
    // Timeout=0 makes this second connection give up at once if it meets a lock, so a fault in the
    // setup shows immediately and not after a wait.
    CDatabase other;
    other.OpenEx(("DRIVER={SQLite3};Database=" + db_.string() + ";Timeout=0").c_str(), CDatabase::noOdbcDialog);
    other.BeginTrans();
    CUserEdits w(&other);
    w.SetID(7, -1);
    w.BuildFilter(true);
    w.Open(CRecordset::dynaset, nullptr, CRecordset::none);
    w.Edit();
    w.m_ChangeBits = 99;
    // This update takes the write lock, and the open transaction holds it until the rollback. If
    // it failed there would be no lock, and the test below would prove nothing.
    ASSERT_TRUE(w.Update());
    EXPECT_FALSE(m.UpdateObject(7, "new", kHere, kCityFC, 4, -1, -1, nullptr));
    EXPECT_NE(m.GetLastUserEditError().str().find(db_.string()), std::string::npos);
    EXPECT_NE(m.GetLastUserEditError().str().find("locked"), std::string::npos) << m.GetLastUserEditError().str();
    // Undoes the 99 and frees the lock, so the comparison that follows has to find the old row in
    // full.
    other.Rollback();
  }
  EXPECT_EQ(rows(), before);
  // The cache is changed only after the database has taken the save; a failed one leaves the old
  // name in place.
  ASSERT_NE(m.FindCachedIDResult(7), nullptr);
  EXPECT_EQ(m.FindCachedIDResult(7)->m_strName, CString("old"));
  // The next save works again.
  EXPECT_TRUE(m.UpdateObject(7, "new", kHere, kCityFC, 4, -1, -1, nullptr)) << m.GetLastUserEditError().str();
  EXPECT_EQ(m.FindCachedIDResult(7)->m_strName, CString("new"));
  // The change bits given to the successful save are copied into the cached result along with the
  // name.
  EXPECT_EQ(m.FindCachedIDResult(7)->m_nEditChanges, 4u);
}

// A record that cannot be a place is left out of ID and box answers alike (a NULL latitude would read as
// 0 and put it on the equator) and named once, with the database file and its ID.
TEST_F(UserEditsMgr, RecordsThatCannotBeAPlaceAreSkippedAndNamedOnce) {
  struct Case {
    const char* damage;
    const char* sql;
    std::string said;  // after "ambrel: <db>: the record of ID 1 in [Points] "; empty: nothing
  } const cases[] = {
      {"intact", "", ""},
      {"NULL latitude", "UPDATE Points SET DBGeoLat = NULL", "has no latitude (NULL or no number)"},
      {"NULL longitude", "UPDATE Points SET DBGeoLon = NULL", "has no longitude (NULL or no number)"},
      // packed y 0x10000000 (beyond the pole), stored XOR 0x80000000
      {"latitude out of range", "UPDATE Points SET DBGeoLat = -1879048192",
       "has a latitude out of range (DBGeoLat -1879048192)"},
      {"magnification range upside down", "UPDATE Points SET MinMag = 20, MaxMag = 5",
       "has the magnification range 20-5 (0-31, the smaller first)"},
      {"magnification above 31", "UPDATE Points SET MaxMag = 40",
       "has the magnification range 0-40 (0-31, the smaller first)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    // Starting without a file gives each kind of damage a fresh record, untouched by the one
    // before.
    std::filesystem::remove(db_);
    Mgr m;
    ASSERT_EQ(open(m, db_), 1);
    // Magnifications of -1 leave the stored range at 0-31, which is why raising MaxMag alone is
    // later reported as 0-40.
    ASSERT_TRUE(m.UpdateObject(1, "n", kHere, kCityFC, 0, -1, -1, nullptr));
    if (*c.sql) sqlite3_query(db_, c.sql);
    const bool intact = c.said.empty();
    ::testing::internal::CaptureStderr();
    // Magnification 10 lies inside the default range, so an intact record is found both ways and a
    // missing answer can only come from the damage.
    std::unique_ptr<CQVLResult> byID(m.CreateResultFromSpatialExceptionDatabase(1, 10));
    auto inBox = search(m, {around(kHere)}, 10);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(byID != nullptr, intact);
    EXPECT_EQ(inBox.size(), intact ? 1u : 0u);
    free_all(inBox);
    // The whole captured text is compared, and the capture covers the ID lookup and the box search
    // together, so a second report of the same record would fail the test.
    EXPECT_EQ(said, intact ? std::string() : "ambrel: " + db_.string() + ": the record of ID 1 in [Points] " + c.said +
                                                 ": it is skipped\n");
  }
}

TEST_F(UserEditsMgr, ACachedResultWithRouteDataIsDropped) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  CQVLResult cached;
  cached.m_nID = 8;
  // Route data is the one thing that sets this cached result apart from the one in the
  // failing-save test. There a save updates the cached copy; here the copy is removed, so the next
  // request cannot get an outdated route.
  cached.m_nRouteX = kHere.x;
  cached.m_nRouteY = kHere.y;
  m.CacheResult(cached);
  ASSERT_TRUE(m.UpdateObject(8, "n", kHere, kCityFC, 0, -1, -1, nullptr));
  EXPECT_EQ(m.FindCachedIDResult(8), nullptr);
}

TEST_F(UserEditsMgr, BoxSearchUsesOnlyThisSearchsBoxes) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  std::vector<geoRect> boxes;
  for (uint32_t i = 0; i < 25; ++i) {
    // The centres are 0x01000000 apart and the boxes only 0x00200000 wide, so no box touches its
    // neighbour and a point belongs to exactly one.
    geoPoint p{0x70000000u + i * 0x01000000u, 0x70000000u};
    ASSERT_TRUE(m.UpdateObject(100 + i, "p", p, kCityFC, 0, -1, -1, nullptr));
    boxes.push_back(around(p));
  }
  auto found = search(m, boxes, 10);
  // The record sets grow with the number of boxes: one is there after the open, and 25 boxes need
  // three. They stay for later searches.
  EXPECT_EQ(m.GetMBRrsCount(), 3);
  EXPECT_EQ(found.size(), 25u);
  free_all(found);
  // The extra sets still exist and have served twenty more boxes. Finding five records shows that
  // none of the earlier boxes is searched again.
  found = search(m, std::vector<geoRect>(boxes.begin(), boxes.begin() + 5), 10);
  EXPECT_EQ(found.size(), 5u);
  free_all(found);
  // Boxes all invalid: no record.
  found = search(m, {geoRect{{1, 1}, {2, 2}}}, 10);
  EXPECT_TRUE(found.empty());
  free_all(found);
}

TEST_F(UserEditsMgr, DeletedRecordsEmptyTheirSlotAndEditsReplaceResults) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  ASSERT_TRUE(m.UpdateObject(1, "live", kHere, kCityFC, 4, -1, -1, nullptr));
  ASSERT_TRUE(m.UpdateObject(2, "gone", kHere, kCityFC, 0, -1, -1, nullptr));
  sqlite3_query(db_, "UPDATE Points SET Alive = 0 WHERE ID = 2");
  CQVLResultArray results;
  // The three results meet three situations: ID 1 has a live record, ID 2 a deleted one, ID 3
  // none.
  for (uint32_t id : {1u, 2u, 3u}) {
    auto* r = new CQVLResult;
    r->m_nID = id;
    r->m_strName = "locator";
    results.Add(r);
  }
  CQVLGeoRectArray b;
  geoRect box = around(kHere);
  b.Add(box);
  CQVLGeoPointArray route;
  CQVLTypeFilter all;
  CString err;
  m.CreateAndUpdateMBRResultsFromSpatialExceptionDatabase(results, all, b, route, 0.0, -1, err);
  EXPECT_TRUE(err.IsEmpty());
  ASSERT_EQ(results.GetSize(), 3);
  EXPECT_EQ(results[0]->m_strName, CString("live"));
  EXPECT_EQ(results[0]->m_nEditChanges, 4u);
  // The slot of a deleted record becomes null and is not removed, so the indices of the other
  // results stay valid. Callers have to expect null entries.
  EXPECT_EQ(results[1], nullptr);
  EXPECT_EQ(results[2]->m_strName, CString("locator"));
  // Deleting the null entry is harmless, so the loop needs no test for it.
  for (int i = 0; i < results.GetSize(); ++i) delete results[i];
}

TEST_F(UserEditsMgr, ResultUpdateBitsAndThePoleRule) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  // At this y all longitudes mean the same place, so the case with x 0x30000000 against the stored
  // 0x90000000 must report no change of location.
  const geoPoint pole{0x90000000u, 0x53000000u};
  ASSERT_TRUE(m.UpdateObject(1, "A", kHere, kCityFC, 0, -1, -1, nullptr));
  ASSERT_TRUE(m.UpdateObject(2, "P", pole, kCityFC, 0, -1, -1, nullptr));
  // The answer is a sum of 2 for the location, 4 for the name and 8 for the type, so 14 means that
  // all three differ. It is worked out from the differences, since the records themselves were
  // saved with change bits 0. Names are compared with case: "a" against "A" counts.
  struct Case {
    const char* what;
    uint32_t id;
    const char* name;
    uint16_t type;
    geoPoint at;
    uint32_t bits;
  } const cases[] = {
      {"nothing differs", 1, "A", 0x5000, kHere, 0},
      {"type", 1, "A", 0x5001, kHere, 8},
      {"name", 1, "a", 0x5000, kHere, 4},
      {"location", 1, "A", 0x5000, geoPoint{kHere.x + 1, kHere.y}, 2},
      {"all", 1, "b", 1, geoPoint{kHere.x, kHere.y + 1}, 14},
      {"longitude at a pole not compared", 2, "P", 0x5000, geoPoint{0x30000000u, 0x53000000u}, 0},
      {"no record", 3, "X", 0x5000, kHere, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQVLResult r;
    r.m_nID = c.id;
    r.m_strName = c.name;
    r.m_nTypeCode = c.type;
    r.m_nLat1 = r.m_nLat2 = c.at.y;
    r.m_nLon1 = r.m_nLon2 = c.at.x;
    // Country and route are filled in beforehand so that it can be seen whether they are cleared.
    r.m_strCountry = "DE";
    r.m_nRouteX = kHere.x;
    r.m_nRouteY = kHere.y;
    r.m_nRouteSegment = 3;
    EXPECT_EQ(m.UpdateResultFromSpatialExceptionDatabase(&r, -1), c.bits);
    EXPECT_EQ(r.m_nEditChanges, c.bits);
    // Country and route belong to the old place, so a change of location has to reset them; the
    // segment goes back to -1 and not to 0.
    if (c.bits & 2) {
      EXPECT_TRUE(r.m_strCountry.IsEmpty());
      EXPECT_EQ(r.m_nRouteSegment, -1);
      EXPECT_EQ(r.m_nRouteX, 0u);
    }
  }
  EXPECT_EQ(m.CreateResultFromSpatialExceptionDatabase(3, -1), nullptr);
  // The created result belongs to the caller, hence the owning pointer.
  std::unique_ptr<CQVLResult> made(m.CreateResultFromSpatialExceptionDatabase(1, -1));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_strName, CString("A"));
}

TEST_F(UserEditsMgr, AccessStyleRowsReadCorrectly) {
  // A file converted from the Access format: TRUE stored as -1, magnifications NULL.
  odbc_test::make_sqlite_db(db_, read_file(AMBREL_USER_EDITS_SQL) +
                                     "INSERT INTO Points VALUES (9, 142692352, 'Acc', -1, -268435456, 0, 2, NULL, NULL, NULL);");
  Mgr m;
  // The database exists before the open, so it is used as it is and the template is not copied
  // over it.
  ASSERT_EQ(open(m, db_), 1) << err_;
  auto found = search(m, {around(kHere)}, 10);
  // Alive is -1 here. A test for exactly 1 would take this record for a deleted one, so any
  // nonzero value has to count as true.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->m_strName, CString("Acc"));
  // Missing magnifications do not hide the record: NULL reads as the full range, 0 for the smaller
  // and 31 for the larger.
  EXPECT_EQ(found[0]->m_nMinMag, 0);
  EXPECT_EQ(found[0]->m_nMaxMag, 31);
  free_all(found);
}

TEST_F(UserEditsMgr, ReadFailuresReachErr) {
  Mgr m;
  ASSERT_EQ(open(m, db_), 1);
  ASSERT_TRUE(m.UpdateObject(1, "A", kHere, kCityFC, 0, -1, -1, nullptr));
  // The first record set exists since the open. The failure is used up by one execute, so it hits
  // the search that follows and nothing later.
  m.GetMBRrs(0)->InjectFailureOnce(CRecordset::InjectedFailure::execute);
  std::string err;
  auto found = search(m, {around(kHere)}, 10, &err);
  EXPECT_NE(err.find("Injected"), std::string::npos) << err;
  free_all(found);
  // A record set that cannot be built: the table is gone.
  sqlite3_query(db_, "DROP TABLE Points");
  // Fifteen boxes are more than the one existing record set can take, so another has to be built,
  // and building it is what meets the missing table.
  std::vector<geoRect> many(15, around(kHere));
  found = search(m, many, 10, &err);
  EXPECT_NE(err.find("no such table"), std::string::npos) << err;
  free_all(found);
}

}  // namespace
