/*
 * Tests reading through CDatabase and CRecordset against real SQLite files made in scratch
 * folders. Rows binds its members in DoFieldExchange, so a test sets m_idParam, calls Open or
 * Requery, and then finds the current row in the members. Failures arrive as thrown CException
 * pointers, which db_error turns into text for the tests to search. The tests on the fixture share
 * one database opened read-only; the later ones open their own, to check refusals, unreadable
 * files and a driver that cannot be loaded.
 */
#include <plat/odbc/database.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <plat/sys/fs_fault.h>
#include <plat/testing/environment.h>

#include "odbc_helpers.h"

namespace {

namespace fs = std::filesystem;
using odbc_test::make_sqlite_db;
using odbc_test::sqlite_connect;

// The ids select cases. Row 2 has nulls, 5 holds the byte FF, which is never valid UTF-8, and 7
// comes twice so that one filter gives two rows. Rows 6, 8, 9 and 10 test the 255 characters that
// Rows binds: row 10 is 255 characters but 256 bytes of UTF-8, so counting bytes would cut it too
// early.
constexpr const char* kRowsSql = R"sql(
CREATE TABLE t (id INTEGER, name VARCHAR(255), amount REAL);
INSERT INTO t VALUES (1, 'one', 1.5);
INSERT INTO t VALUES (2, NULL, NULL);
INSERT INTO t VALUES (3, 'Müller 45°', 3.25);
INSERT INTO t VALUES (4, 'Ωmega', 0);
INSERT INTO t VALUES (5, CAST(X'41FF42' AS TEXT), 0);
INSERT INTO t VALUES (6, printf('%.300c', 'x'), 0);
INSERT INTO t VALUES (7, 'seven', 7);
INSERT INTO t VALUES (7, 'seven again', 7.5);
INSERT INTO t VALUES (8, printf('%.3000c', 'x'), 0);
INSERT INTO t VALUES (9, replace(printf('%.1500c', 'x'), 'x', 'é'), 0);
INSERT INTO t VALUES (10, printf('%.254c', 'x') || 'é', 0);
)sql";

// Rows of table t by id, as the modules' record sets are written.
class Rows : public CRecordset {
 public:
  // The counts must agree with DoFieldExchange: three output columns, and one parameter for the
  // single "?" in the filter.
  explicit Rows(CDatabase* db) : CRecordset(db) {
    m_nFields = 3;
    m_nParams = 1;
    m_strFilter = "(id = ?)";
  }
  CString GetDefaultSQL() override { return CString("t"); }
  // The order of the output bindings is the order of the columns in the SELECT; the parameter is
  // bound after the switch to param.
  void DoFieldExchange(CFieldExchange* pFX) override {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[id]", m_id);
    RFX_Text(pFX, "[name]", m_name, 255);
    RFX_Double(pFX, "[amount]", m_amount);
    pFX->SetFieldType(CFieldExchange::param);
    RFX_Long(pFX, "ID_Param", m_idParam);
  }
  // No row holds -1 here or in m_amount, so a member that was never filled would show.
  int32_t m_id = -1;
  CString m_name;
  double m_amount = -1;
  int32_t m_idParam = 0;
};

// The text of a CDBException thrown by f, or "(nothing thrown)".
template <typename F>
std::string db_error(F&& f) {
  try {
    f();
  } catch (CException* e) {
    // The message goes into buf and from there into the returned string before owner leaves scope,
    // so the result does not depend on the exception object.
    plat::ExceptionOwner owner(e);
    char buf[2048];
    e->GetErrorMessage(buf, sizeof buf);
    // Another kind of CException still gives its text, but fails the test.
    EXPECT_NE(dynamic_cast<CDBException*>(e), nullptr);
    return buf;
  }
  return "(nothing thrown)";
}

class RecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_file_ = dir_ / "rows.db";
    // The file has to exist before OpenEx, which refuses a missing one.
    make_sqlite_db(db_file_, kRowsSql);
    db_.OpenEx(sqlite_connect(db_file_).c_str(), CDatabase::openReadOnly | CDatabase::noOdbcDialog);
  }
  CString read_name(int32_t id) {
    Rows rs(&db_);
    rs.m_idParam = id;
    rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
    // ASSERT_ macros return without a value, so a function that returns a CString has to use
    // EXPECT_. The id in the output tells which row was missing.
    EXPECT_FALSE(rs.IsEOF()) << id;
    return rs.m_name;
  }
  // Members are destroyed in reverse order, so db_ goes before the folder that holds its file.
  plat::testing::ScratchDir dir_;
  fs::path db_file_;
  CDatabase db_;
};

TEST_F(RecordsetTest, BuildsTheStatementFromBindingsAndFilter) {
  Rows rs(&db_);
  rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  EXPECT_EQ(rs.GetSQL(), "SELECT [id],[name],[amount] FROM t WHERE (id = ?)");
  EXPECT_TRUE(rs.IsEOF());  // no id 0
  // An empty set is at its beginning and at its end at once.
  EXPECT_TRUE(rs.IsBOF());
}

TEST_F(RecordsetTest, RequeryMoveAndEnd) {
  Rows rs(&db_);
  rs.m_idParam = 1;
  rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  EXPECT_EQ(rs.GetExecutionCount(), 1);
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_FALSE(rs.IsBOF());
  EXPECT_EQ(rs.m_id, 1);
  EXPECT_EQ(rs.m_name, "one");
  EXPECT_DOUBLE_EQ(rs.m_amount, 1.5);
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());

  // The new parameter takes effect only with Requery, which runs the statement again on the open
  // set and counts as a second execution.
  rs.m_idParam = 7;
  rs.Requery();
  EXPECT_EQ(rs.GetExecutionCount(), 2);
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.m_name, "seven");
  rs.MoveNext();
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.m_name, "seven again");
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  // Moving off the last row is allowed and sets IsEOF; one more move from there throws.
  EXPECT_NE(db_error([&] { rs.MoveNext(); }).find("past the end"), std::string::npos);
}

TEST_F(RecordsetTest, NullFieldsReadAsEmptyAndZero) {
  Rows rs(&db_);
  rs.m_idParam = 2;
  rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  ASSERT_FALSE(rs.IsEOF());
  // A field is looked up by the address of its bound member. Only this call tells a null from a
  // real empty text or zero, since the members read as "" and 0.
  EXPECT_TRUE(rs.IsFieldNull(&rs.m_name));
  EXPECT_TRUE(rs.IsFieldNull(&rs.m_amount));
  EXPECT_FALSE(rs.IsFieldNull(&rs.m_id));
  EXPECT_EQ(rs.m_name, "");
  EXPECT_EQ(rs.m_amount, 0.0);
}

TEST_F(RecordsetTest, TextIsConvertedToWindows1252AndCut) {
  // In Windows-1252 ü is the byte FC and ° is B0, one byte for each character.
  EXPECT_EQ(read_name(3).str(), "M\xFCller 45\xB0");
  EXPECT_EQ(read_name(4).str(), "?mega");       // outside 1252
  EXPECT_EQ(read_name(5).str(), "A?B");         // invalid UTF-8
  EXPECT_EQ(read_name(6).str(), std::string(255, 'x'));  // 300 characters
  // Longer than any buffer a driver fills: still converted from the whole value, then cut.
  EXPECT_EQ(read_name(8).str(), std::string(255, 'x'));     // 3000 characters
  EXPECT_EQ(read_name(9).str(), std::string(255, '\xE9'));  // 1500 characters, 3000 bytes
  // 254 characters and é make exactly 255, so nothing is cut.
  EXPECT_EQ(read_name(10).str(), std::string(254, 'x') + "\xE9");
  EXPECT_EQ(read_name(7).str(), "seven");                   // after longer values, nothing left over
}

TEST_F(RecordsetTest, TextParameterAndSqlTextGoOutAsUtf8) {
  Rows rs(&db_);
  // m_idParam stays 0, which no row has, so only the name can match. The filter is in Windows-1252
  // and the file in UTF-8, so it matches only if the statement is converted on its way out.
  rs.m_strFilter = "(id = ? OR name = 'M\xFCller 45\xB0')";
  rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.m_id, 3);
}

TEST_F(RecordsetTest, RefusesAStatementWhoseColumnsDifferFromTheFields) {
  Rows rs(&db_);
  // Three fields are bound but this statement returns two; Open throws and leaves the set closed.
  std::string err = db_error([&] { rs.Open(CRecordset::forwardOnly, "SELECT id, name FROM t", CRecordset::readOnly); });
  EXPECT_NE(err.find("returns 2 columns, 3 fields bound"), std::string::npos) << err;
  EXPECT_FALSE(rs.IsOpen());
}

TEST_F(RecordsetTest, RefusesDynamicAndWritableForwardOnlySets) {
  Rows dyn(&db_);
  EXPECT_NE(db_error([&] { dyn.Open(CRecordset::dynamic, nullptr, CRecordset::readOnly); }).find("Dynamic"),
            std::string::npos);
  Rows rs(&db_);
  EXPECT_NE(db_error([&] { rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::none); }).find("read-only"),
            std::string::npos);
  // The other types open; without a key field such a set cannot write.
  for (UINT type : std::initializer_list<UINT>{CRecordset::dynaset, CRecordset::snapshot, CRecordset::useDefaultType}) {
    Rows other(&db_);
    other.m_idParam = 1;
    other.Open(type, nullptr, CRecordset::none);
    EXPECT_FALSE(other.IsEOF());
    EXPECT_FALSE(other.CanUpdate());
    // Whatever type was asked for, the set moves forward only.
    EXPECT_NE(db_error([&] { other.MovePrev(); }).find("forward only"), std::string::npos);
  }
}

TEST_F(RecordsetTest, AMissingTableGivesTheDriversText) {
  Rows rs(&db_);
  // A bare name takes the place of GetDefaultSQL as the table to select from.
  std::string err = db_error([&] { rs.Open(CRecordset::forwardOnly, "nosuch", CRecordset::readOnly); });
  EXPECT_NE(err.find("no such table"), std::string::npos) << err;
  EXPECT_FALSE(rs.IsOpen());
}

TEST_F(RecordsetTest, InjectedFailuresLeaveNoCurrentRow) {
  Rows rs(&db_);
  rs.m_idParam = 1;
  rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  ASSERT_FALSE(rs.IsEOF());
  for (auto where : {CRecordset::InjectedFailure::execute, CRecordset::InjectedFailure::fetch}) {
    rs.InjectFailureOnce(where);
    rs.m_idParam = 3;
    EXPECT_NE(db_error([&] { rs.Requery(); }).find("Injected"), std::string::npos);
    EXPECT_TRUE(rs.IsEOF());
    // A failed Requery loses the row but not the set, so it can be run again without a new Open.
    EXPECT_TRUE(rs.IsOpen());
    rs.Requery();  // one shot: the next one works
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.m_id, 3);
  }
  // Failed runs count too: one for Open and two for each of the two rounds, 1 + 2 * 2 = 5.
  EXPECT_EQ(rs.GetExecutionCount(), 5);
}

TEST_F(RecordsetTest, ClosingTheDatabaseFirstFreesTheStatement) {
  Rows rs(&db_);
  rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  // Closing the database closes the set that is still in scope; its destructor then runs on a
  // closed set.
  db_.Close();
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_FALSE(db_.IsOpen());
}

TEST(Database, MissingFileIsRefusedAndNotCreated) {
  plat::testing::ScratchDir dir;
  fs::path missing = dir / "none.db";
  CDatabase db;
  std::string err = db_error([&] { db.OpenEx(sqlite_connect(missing).c_str(), 14); });
  EXPECT_EQ(err, "Database file not found: " + missing.string());
  EXPECT_FALSE(db.IsOpen());
  // SQLite by default creates a missing database file when it opens one; the empty folder shows
  // that none was made.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // The Access form of the same string.
  err = db_error([&] {
    db.OpenEx(("ODBC;DBQ=" + missing.string() + ";Driver={Microsoft Access Driver (*.mdb)};DriverId=25").c_str(), 14);
  });
  EXPECT_EQ(err, "Database file not found: " + missing.string());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A database file that is there but cannot be read says why, as the system does.
TEST(Database, AFileThatCannotBeReadSaysWhy) {
  plat::testing::ScratchDir dir;
  const fs::path file = dir / "p.db";
  make_sqlite_db(file, "CREATE TABLE t (id INTEGER);");
  fs::create_directories(dir / "folder.db");
  struct Case {
    fs::path path;
    int injected;  // errno the file layer's open answers; 0: none
    std::string said;
  } cases[] = {
      {dir / "folder.db", 0, "Database file is a folder: " + (dir / "folder.db").string()},
      {file, EACCES, "Database file cannot be read: " + file.string() + ": permission denied"},
      {file, EIO, "Database file cannot be read: " + file.string() + ": input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    // Only the open of this case's path fails, and 0 lets every other operation through. The
    // folder case injects nothing, so its text comes from the real state of the disk. An injected
    // errno also works for root, whom file permissions would not stop.
    plat::ScopedFsFault fault([&](plat::FsOp op, const std::string& path) {
      return op == plat::FsOp::Open && path == c.path.string() ? c.injected : 0;
    });
    CDatabase db;
    EXPECT_EQ(db_error([&] { db.OpenEx(sqlite_connect(c.path).c_str(), 14); }), c.said);
    EXPECT_FALSE(db.IsOpen());
  }
}

TEST(Database, APasswordCannotAddDriverAttributes) {
  plat::testing::ScratchDir dir;
  fs::path file = dir / "p.db";
  make_sqlite_db(file, "CREATE TABLE t (id INTEGER);");
  fs::path trace = dir / "trace";
  CDatabase db;
  // The braces make everything up to the closing one the password's value. Were it passed on
  // without them, TraceFile would become an attribute of its own and the driver would be told to
  // write that file.
  db.OpenEx((sqlite_connect(file) + ";UID=admin;PWD={x;TraceFile=" + trace.string() + "}").c_str(), 14);
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(db.GetDriverConnect().find("TraceFile"), std::string::npos);
  db.Close();
  EXPECT_FALSE(fs::exists(trace));
}

TEST(Database, RefusedStringsNeverReachTheDriver) {
  CDatabase db;
  EXPECT_NE(db_error([&] { db.OpenEx("DRIVER={SQLite};Database=/tmp/x.db", 14); }).find("SQLite3"), std::string::npos);
  // The semicolon is legal inside the braces, but a SQLite path that holds one is refused.
  EXPECT_NE(db_error([&] { db.OpenEx("DRIVER={SQLite3};Database={/tmp/a;b.db}", 14); }).find(";"), std::string::npos);
  EXPECT_FALSE(db.IsOpen());
}

TEST(Database, OpenAndCloseInALoop) {
  plat::testing::ScratchDir dir;
  fs::path file = dir / "loop.db";
  make_sqlite_db(file, kRowsSql);
  // The ids run through 1 to 7. Odd rounds close the set by hand; even rounds leave it to the
  // destructor, which runs before that of db because rs is declared later.
  for (int i = 0; i < 50; ++i) {
    CDatabase db;
    db.OpenEx(sqlite_connect(file).c_str(), 14);
    Rows rs(&db);
    rs.m_idParam = 1 + i % 7;
    rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
    if (i % 2) rs.Close();
  }
}

TEST(Database, ADriverThatCannotBeLoadedNamesThePackage) {
  // A driver manager whose odbcinst.ini lists no driver, in a child process so that no other test sees
  // the setting. The child is a fresh run of this program ("threadsafe" style), because the driver
  // manager keeps what it read of its ini files for the life of the process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the "threadsafe" style the child runs this test again from its start up to EXPECT_EXIT, so
  // it makes its own folder and files.
  plat::testing::ScratchDir dir;
  dir.write_file("odbcinst.ini", "");
  dir.write_file("odbc.ini", "");
  fs::path file = dir / "d.db";
  make_sqlite_db(file, "CREATE TABLE t (id INTEGER);");
  std::string conn = sqlite_connect(file);
  std::string sysini = dir.path().string();
  // The child exits with 0 only if the message names the package, the install script and the
  // driver manager's own complaint. It also prints the message to stderr, where the last argument
  // is looked for.
  EXPECT_EXIT(
      {
        setenv("ODBCSYSINI", sysini.c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        setenv("HOME", sysini.c_str(), 1);
        CDatabase db;
        std::string err = db_error([&] { db.OpenEx(conn.c_str(), 14); });
        bool ok = err.find("libsqliteodbc") != std::string::npos &&
                  err.find("scripts/install-deps") != std::string::npos &&
                  err.find("Can't open lib") != std::string::npos;
        std::fprintf(stderr, "%s\n", err.c_str());
        std::fflush(stderr);
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "libsqliteodbc");
}

TEST(DBException, GetErrorMessageKeepsToTheBuffer) {
  CDBException e(-1, "0123456789", "42000");
  char buf[6] = "zzzzz";
  // With a size of 0 there is no room even for the terminator, so nothing is written and the
  // answer is FALSE.
  EXPECT_FALSE(e.GetErrorMessage(buf, 0));
  EXPECT_EQ(buf[0], 'z');
  EXPECT_TRUE(e.GetErrorMessage(buf, sizeof buf));
  // Six bytes hold five characters and the terminator.
  EXPECT_STREQ(buf, "01234");
  EXPECT_EQ(e.m_strSqlState, "42000");
  EXPECT_EQ(e.m_strStateNativeOrigin, "State:42000");
}

}  // namespace
