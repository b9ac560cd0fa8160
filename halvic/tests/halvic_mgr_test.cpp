// HalvicMgr through libhalvic.so over the fixture database.
#include <halvic/halvic_mgr.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <plat/odbc/database.h>
#include <plat/testing/environment.h>

namespace {

namespace fs = std::filesystem;

// The record sets are protected; their addresses are reached through member pointers, so that no
// object of a derived class is made.
struct Peek : HalvicMgr {
  using HalvicMgr::DescriptionRecordset;
  using HalvicMgr::TruckStopRecordset;
};
// The using-declarations in Peek only widen access: the member pointer still has type
// pointer-to-member of HalvicMgr, so it applies to a plain HalvicMgr. The result is null while
// that source is not open, so tests on a failed open compare it with nullptr before anything
// dereferences it.
CRecordset* description_rs(const HalvicMgr& m) { return (m.*(&Peek::DescriptionRecordset))(); }
CRecordset* truck_rs(const HalvicMgr& m) { return (m.*(&Peek::TruckStopRecordset))(); }

constexpr uint32_t kTruckFC = HalvicMgr::kTruckStopFeatureCode;

struct Answer {
  BOOL result;
  std::string description, part1, part2, error;
};

// The three text outputs start as "old", so an output QueryByID leaves untouched shows up as "old"
// where a test expects "". The error starts empty, so an empty error in the Answer means that
// nothing was reported. The default fc of 0 asks for the description without the truck-stop text.
Answer query(HalvicMgr& m, int32_t id, uint32_t fc = 0) {
  CString d = "old", p1 = "old", p2 = "old", err;
  BOOL r = m.QueryByID(id, fc, d, p1, p2, err);
  return {r, d.str(), p1.str(), p2.str(), err.str()};
}

// Both sources are tried before the results are combined; writing the calls directly in the &&
// would skip the trucks when the first one fails. They share err, so a test that needs the text of
// one call must call it on its own.
BOOL open_both(HalvicMgr& m, const std::string& file, CString& err, const char* password = "") {
  BOOL a = m.SetDatabase("DRIVER={SQLite3};", file.c_str(), "Database=", password, err);
  BOOL b = m.SetDatabaseTrucks("DRIVER={SQLite3};", file.c_str(), "Database=", password, err);
  return a && b;
}

// The build number starts at -1 because 0 is the expected answer, so a call that did not write it
// would be noticed. Schema 0xFFFF with no create function is what MFC's IMPLEMENT_DYNAMIC records:
// the class has run-time type information but cannot be created by name.
TEST(HalvicMgr, VersionAndRuntimeClass) {
  HalvicMgr m;
  int16_t major = 0, minor = 0;
  int32_t build = -1;
  m.GetVersion(major, minor, build);
  EXPECT_EQ(major, 2);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(build, 0);
  CRuntimeClass* rc = m.GetRuntimeClass();
  EXPECT_STREQ(rc->m_lpszClassName, "HalvicMgr");
  EXPECT_EQ(rc->m_wSchema, 0xFFFFu);
  EXPECT_EQ(rc->m_pfnCreateObject, nullptr);
  EXPECT_EQ(rc->m_pBaseClass, RUNTIME_CLASS(CObject));
  EXPECT_EQ(HalvicMgr::_GetBaseClass(), RUNTIME_CLASS(CObject));
  EXPECT_TRUE(m.IsKindOf(RUNTIME_CLASS(CObject)));
}

TEST(HalvicMgr, DescriptionsAndCategoryParts) {
  HalvicMgr m;
  CString err;
  ASSERT_TRUE(open_both(m, HALVIC_FIXTURE_DB, err)) << err.str();
  // The result tells a found row from none, not full from empty text: id 6 has only NULLs and
  // still answers 1, while 999 answers 0 with the same empty strings. In these cases part1 holds
  // at most two characters, and part2 is filled only when part1 has both. The bytes \xFC, \xB0 and
  // \xE9 are single 1252 characters, expected back without conversion to UTF-8.
  struct Case {
    int32_t id;
    BOOL result;
    const char *description, *part1, *part2;
  } cases[] = {
      {1, 1, "Empty category", "", ""},
      {2, 1, "One character", "A", ""},
      {3, 1, "Two characters", "AB", ""},
      {4, 1, "Open late daily", "12", "Diner"},
      {5, 1, "d1 d2 d3", "12", "Museum"},  // three columns by default
      {6, 1, "", "", ""},                  // NULLs
      {7, 1, "M\xFCller's view, 45\xB0 north", "34", "Caf\xE9"},
      {10, 1, "first", "90", "First"},     // the first of two rows
      {999, 0, "", "", ""},
  };
  for (const auto& c : cases) {
    Answer a = query(m, c.id);
    EXPECT_EQ(a.result, c.result) << c.id;
    EXPECT_EQ(a.description, c.description) << c.id;
    EXPECT_EQ(a.part1, c.part1) << c.id;
    EXPECT_EQ(a.part2, c.part2) << c.id;
    EXPECT_EQ(a.error, "") << c.id;
  }
  // A text of the full 255 characters must come back without losing its last one.
  EXPECT_EQ(query(m, 8).description, std::string(255, 'x'));
}

// The bound field count is the clamped column count plus two, for id and ccsub: 5 gives 7, 2 is
// raised to 3 and gives 5, 13 is lowered to 12 and gives 14. Statement and bindings must change
// together, or columns would land in the wrong fields.
TEST(HalvicMgr, ColumnCountGivesTheStatementAndIsClamped) {
  struct Case {
    int32_t count;
    const char* statement;
    UINT fields;
    const char* description;
  } cases[] = {
      {5, "SELECT wexgaz.id, wexgaz.ccsub, wexgaz.desc1, wexgaz.desc2, wexgaz.desc3, wexgaz.desc4, wexgaz.desc5 "
          "FROM wexgaz WHERE (ID = ?)", 7, "d1 d2 d3 d4 d5"},
      {2, "SELECT wexgaz.id, wexgaz.ccsub, wexgaz.desc1, wexgaz.desc2, wexgaz.desc3 FROM wexgaz WHERE (ID = ?)", 5,
       "d1 d2 d3"},
      {13, "SELECT wexgaz.id, wexgaz.ccsub, wexgaz.desc1, wexgaz.desc2, wexgaz.desc3, wexgaz.desc4, wexgaz.desc5, "
           "wexgaz.desc6, wexgaz.desc7, wexgaz.desc8, wexgaz.desc9, wexgaz.desc10, wexgaz.desc11, wexgaz.desc12 "
           "FROM wexgaz WHERE (ID = ?)", 14, "d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12"},
  };
  for (const auto& c : cases) {
    // A new manager is needed for each count, since a source that is already set refuses a second
    // SetDatabase. The count is set before the source is opened so that the record set is built
    // with it.
    HalvicMgr m;
    m.SetDescriptionColumnCount(c.count);
    CString err;
    ASSERT_TRUE(m.SetDatabase("DRIVER={SQLite3};", HALVIC_FIXTURE_DB, "Database=", "", err)) << err.str();
    ASSERT_NE(description_rs(m), nullptr);
    EXPECT_EQ(description_rs(m)->GetSQL().str(), c.statement) << c.count;
    EXPECT_EQ(description_rs(m)->m_nFields, c.fields) << c.count;
    EXPECT_EQ(query(m, 5).description, c.description) << c.count;
  }
}

TEST(HalvicMgr, TheSameIdTwiceRunsOneQuery) {
  HalvicMgr m;
  CString err;
  ASSERT_TRUE(open_both(m, HALVIC_FIXTURE_DB, err));
  // The baseline is read after opening, so that statements run by SetDatabase do not count. Of the
  // two queries for id 4 only the first may add an execution.
  int32_t opened = description_rs(m)->GetExecutionCount();
  EXPECT_EQ(query(m, 4).result, 1);
  EXPECT_EQ(query(m, 4).result, 1);
  EXPECT_EQ(description_rs(m)->GetExecutionCount(), opened + 1);
  query(m, 4001, kTruckFC);
  // This count is taken after the first truck query, so the repeat must leave it exactly equal
  // rather than one higher.
  int32_t trucks = truck_rs(m)->GetExecutionCount();
  query(m, 4001, kTruckFC);
  EXPECT_EQ(truck_rs(m)->GetExecutionCount(), trucks);
}

TEST(HalvicMgr, AFailedRequeryIsNeverAnsweredWithTheOldRow) {
  HalvicMgr m;
  CString err;
  ASSERT_TRUE(open_both(m, HALVIC_FIXTURE_DB, err));
  EXPECT_EQ(query(m, 2).description, "One character");
  // The manager now holds the row of id 2. If the failed requery for id 3 left that row in use,
  // the answer would be "One character" under the wrong id; if it recorded 3 as current, the next
  // call would skip the query and repeat the failure's empty result.
  description_rs(m)->InjectFailureOnce(CRecordset::InjectedFailure::execute);
  Answer failed = query(m, 3);
  EXPECT_EQ(failed.result, 0);
  EXPECT_EQ(failed.description, "");
  EXPECT_NE(failed.error.find("Injected"), std::string::npos);
  Answer again = query(m, 3);  // the same id is queried again
  EXPECT_EQ(again.result, 1);
  EXPECT_EQ(again.description, "Two characters");
  // And after a failure on id 2, asking for 2 again does not take the row the record set last held.
  description_rs(m)->InjectFailureOnce(CRecordset::InjectedFailure::fetch);
  // This failure comes at the fetch, after the statement has run, so the other stage is covered
  // too. The last good row is that of id 3, and the second call for id 2 must run its query again
  // because the injected failure applies only once.
  EXPECT_EQ(query(m, 2).result, 0);
  EXPECT_EQ(query(m, 2).description, "One character");
}

TEST(HalvicMgr, TruckStopTexts) {
  HalvicMgr m;
  CString err;
  ASSERT_TRUE(open_both(m, HALVIC_FIXTURE_DB, err));
  // The GPS lines are expected even when both coordinates are 0, with six decimals and the degree
  // sign as one byte. There is no line break after the last line.
  const std::string alpha =
      "Truck Stop name: Alpha Stop\r\nAddress: 1 Main St, Springfield, IL 62701\r\n"
      "Features:Open 24 Hrs, showers, men's bathroom stalls(4).\r\n"
      "GPS Latitude: 0.000000\xB0\r\nGPS Longitude: 0.000000\xB0";
  // With rows in both tables the description comes first, then "\r\n", then the truck-stop text.
  Answer both = query(m, 4001, kTruckFC);
  EXPECT_EQ(both.result, 1);
  EXPECT_EQ(both.description, "Big lot off the highway.\r\n" + alpha);
  EXPECT_EQ(both.part1, "78");
  // With any feature code but kTruckFC the truck-stop row is left out, even though one exists for
  // this id.
  Answer other_fc = query(m, 4001, 0x08813C2B);
  EXPECT_EQ(other_fc.description, "Big lot off the highway.");
  // One source with text is enough for a result of 1. The category parts come from the description
  // row alone, so here they are empty.
  Answer no_desc_row = query(m, 4002, kTruckFC);
  EXPECT_EQ(no_desc_row.result, 1);
  EXPECT_EQ(no_desc_row.description.rfind("Truck Stop name: Beta Stop\r\n", 0), 0u) << no_desc_row.description;
  EXPECT_EQ(no_desc_row.part1, "");
  Answer no_truck_row = query(m, 5001, kTruckFC);
  EXPECT_EQ(no_truck_row.result, 1);
  EXPECT_EQ(no_truck_row.description, "Listed, no truck-stop row.");
  // The composer gives an empty text for a country other than "US", so with no description row
  // either there is nothing to answer.
  EXPECT_EQ(query(m, 4003, kTruckFC).result, 0);  // not in the US, no description row
}

// Id 4001 has a truck-stop row, yet the answer is 0: the description source has to be open before
// any query is answered. That differs from an open source with no row for the id, where the
// truck-stop text still counts.
TEST(HalvicMgr, TheTruckStopSourceAloneAnswersNothing) {
  HalvicMgr m;
  CString err;
  ASSERT_TRUE(m.SetDatabaseTrucks("DRIVER={SQLite3};", HALVIC_FIXTURE_DB, "Database=", "", err));
  Answer a = query(m, 4001, kTruckFC);
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.description, "");
  EXPECT_EQ(a.part1, "");
  EXPECT_EQ(a.part2, "");
}

TEST(HalvicMgr, WithoutASourceTheOutputsAreEmpty) {
  HalvicMgr m;
  Answer a = query(m, 1);
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.description, "");
  EXPECT_EQ(a.part1, "");
  EXPECT_EQ(a.part2, "");
}

TEST(HalvicMgr, ASecondSetDatabaseAnswersZeroAndLeavesErrorAlone) {
  HalvicMgr m;
  // The text must survive the successful opens as well as the refused ones, so a caller cannot
  // take an unchanged error for a sign of either.
  CString err = "kept";
  ASSERT_TRUE(open_both(m, HALVIC_FIXTURE_DB, err));
  EXPECT_FALSE(m.SetDatabase("DRIVER={SQLite3};", "/nonexistent.db", "Database=", "", err));
  EXPECT_FALSE(m.SetDatabaseTrucks("DRIVER={SQLite3};", "/nonexistent.db", "Database=", "", err));
  EXPECT_EQ(err, "kept");
  EXPECT_EQ(query(m, 1).result, 1);  // the first source stays
}

// The two files fail at different stages: one does not exist, the other is a valid database
// without the tables, so it opens and fails at the statement. Both must leave the record set null,
// or the retry on the same manager would be refused as a second source.
TEST(HalvicMgr, BadSourcesFailCloseAndCanBeRetried) {
  plat::testing::ScratchDir dir;
  fs::path missing = dir / "missing.db";
  fs::path no_tables = dir / "empty.db";
  ASSERT_EQ(std::system(("sqlite3 '" + no_tables.string() + "' 'CREATE TABLE other (x INTEGER);'").c_str()), 0);
  struct Case {
    std::string file;
    const char* error_part;
  } cases[] = {
      {missing.string(), "Database file not found: "},
      {no_tables.string(), "no such table"},
  };
  for (const auto& c : cases) {
    HalvicMgr m;
    CString err;
    EXPECT_FALSE(m.SetDatabase("DRIVER={SQLite3};", c.file.c_str(), "Database=", "", err)) << c.file;
    EXPECT_NE(err.str().find(c.error_part), std::string::npos) << err.str();
    EXPECT_EQ(description_rs(m), nullptr);
    // Emptied so that the next check sees the text of SetDatabaseTrucks and not what SetDatabase
    // left behind.
    err.Empty();
    EXPECT_FALSE(m.SetDatabaseTrucks("DRIVER={SQLite3};", c.file.c_str(), "Database=", "", err));
    EXPECT_NE(err.str().find(c.error_part), std::string::npos) << err.str();
    EXPECT_EQ(truck_rs(m), nullptr);
    // A retry on a good source works.
    EXPECT_TRUE(open_both(m, HALVIC_FIXTURE_DB, err)) << err.str();
    EXPECT_EQ(query(m, 2).result, 1);
  }
  // SQLite by default creates a file that it is asked to open, so a failed attempt must not leave
  // one.
  EXPECT_FALSE(fs::exists(missing));
}

// A sqlite3 shell that holds an exclusive lock on a database until it is told to quit.
class LockHolder {
 public:
  explicit LockHolder(const std::string& db) {
    int to_child[2], from_child[2];
    // On this early return in_ stays null and locked_ false, so the destructor has nothing to
    // release and the test stops at its check of locked().
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      // The child closes the parent's ends; holding the write end of its own input would keep it
      // from ever seeing end of file there.
      close(to_child[1]);
      close(from_child[0]);
      execlp("sqlite3", "sqlite3", "-batch", db.c_str(), static_cast<char*>(nullptr));
      // Reached only if execlp fails. _exit skips the exit handlers and stdio buffers copied from
      // the test process, which would otherwise run or be written twice.
      _exit(127);
    }
    // With its copy of the child's write end closed, the parent's fgets gets end of file if the
    // child dies, instead of waiting forever.
    close(to_child[0]);
    close(from_child[1]);
    in_ = fdopen(to_child[1], "w");
    out_ = fdopen(from_child[0], "r");
    // The shell's own output is buffered on a pipe; the echo of a child process is not, so the line
    // arrives as soon as the lock is taken.
    std::fputs("BEGIN EXCLUSIVE;\n.shell echo locked\n", in_);
    // A stream on a pipe is fully buffered, so without this flush the shell would get no commands
    // and fgets would block.
    std::fflush(in_);
    char line[64] = {0};
    locked_ = std::fgets(line, sizeof line, out_) != nullptr && std::string(line) == "locked\n";
  }
  ~LockHolder() { release(); }
  bool locked() const { return locked_; }
  // May be called more than once: in_ is set to null on the first call. Waiting for the child
  // comes last, after its input is closed, so the process has ended and its file lock is gone when
  // this returns.
  void release() {
    if (in_ == nullptr) return;
    std::fputs("ROLLBACK;\n.quit\n", in_);
    std::fclose(std::exchange(in_, nullptr));
    std::fclose(std::exchange(out_, nullptr));
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  bool locked_ = false;
};

// The driver waits for the lock (its busy time-out), then the statement fails: the source is not
// set, the error names the lock, and once the lock is gone a retry works. The wait is not asserted.
TEST(HalvicMgr, ALockedFileGivesAnErrorAndCanBeRetried) {
  plat::testing::ScratchDir dir;
  const fs::path db = dir / "locked.db";
  // A copy is locked, so that the exclusive lock cannot disturb other users of the shared fixture.
  fs::copy_file(HALVIC_FIXTURE_DB, db);
  HalvicMgr m;
  CString err;
  {
    LockHolder lock(db.string());
    ASSERT_TRUE(lock.locked());
    EXPECT_FALSE(m.SetDatabase("DRIVER={SQLite3};", db.string().c_str(), "Database=", "", err));
    EXPECT_NE(err.str().find("locked"), std::string::npos) << err.str();
    EXPECT_EQ(description_rs(m), nullptr);
  }
  err.Empty();
  EXPECT_TRUE(m.SetDatabase("DRIVER={SQLite3};", db.string().c_str(), "Database=", "", err)) << err.str();
  EXPECT_EQ(query(m, 2).result, 1);
}

// The prefix has 25 characters and the path 704, so the message would need at least 729. It is cut
// at the end, keeping the prefix and the start of the path.
TEST(HalvicMgr, ErrorTextIsAtMost511Characters) {
  HalvicMgr m;
  CString err;
  std::string long_path = "/" + std::string(700, 'p') + ".db";
  EXPECT_FALSE(m.SetDatabase("DRIVER={SQLite3};", long_path.c_str(), "Database=", "", err));
  EXPECT_EQ(err.GetLength(), 511);
  EXPECT_EQ(err.str().rfind("Database file not found: /ppp", 0), 0u);
}

TEST(HalvicMgr, PasswordsAreQuotedAndNeverReachTheSqliteDriver) {
  plat::testing::ScratchDir dir;
  fs::path trace = dir / "t";
  struct Case {
    const char* password;
  } cases[] = {{""}, {"secret"}, {"x;TraceFile="}};
  for (const auto& c : cases) {
    HalvicMgr m;
    CString err;
    std::string password = c.password;
    // Unquoted, the semicolon would end the password and turn the rest into a TraceFile setting of
    // its own. The path is known only at run time, so it is appended here; the file must not exist
    // afterwards, and the source must still open.
    if (password == "x;TraceFile=") password += trace.string();
    EXPECT_TRUE(m.SetDatabase("DRIVER={SQLite3};", HALVIC_FIXTURE_DB, "Database=", password.c_str(), err))
        << err.str();
    EXPECT_EQ(query(m, 2).result, 1);
  }
  EXPECT_FALSE(fs::exists(trace));
}

}  // namespace
