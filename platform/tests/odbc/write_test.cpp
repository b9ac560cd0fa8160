// The layer's writing record sets and field kinds on SQLite files made by sqlite3; a second view of the
// file is taken through the sqlite3 tool.
#include <plat/odbc/database.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

#include "odbc_helpers.h"

namespace {

namespace fs = std::filesystem;
using odbc_test::make_sqlite_db;
using odbc_test::sqlite_connect;

// The table's defaults 7 and 5 differ from the 31 and -9 that PRows declares, so a test can tell
// which side filled a value. No uniqueness is declared here: make() adds an index for it, which
// the case with two equal IDs leaves out.
constexpr const char* kSchema = R"sql(
CREATE TABLE [P] ([ID] INTEGER NOT NULL, [Name] VARCHAR(255), [Alive] BIT, [Mag] TINYINT DEFAULT 7,
                  [Other] INTEGER DEFAULT 5, [Blob] LONGVARBINARY);
)sql";

// The table P by ID (or every row without a filter): an updatable set when opened as a dynaset.
class PRows : public CRecordset {
 public:
  // Six output columns and one parameter, as DoFieldExchange binds them.
  explicit PRows(CDatabase* db) : CRecordset(db) {
    m_nFields = 6;
    m_nParams = 1;
    m_strFilter = "(ID = ?)";
  }
  CString GetDefaultSQL() override { return CString("[P]"); }
  void DoFieldExchange(CFieldExchange* pFX) override {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[ID]", m_id);
    // Marks [ID], bound just before, as the key. A save finds its row by it, and a set without a
    // key cannot write.
    pFX->MarkKey();
    RFX_Text(pFX, "[Name]", m_name, 255);
    // The last argument is the value the member takes when the column is null: TRUE here, 31 for
    // [Mag].
    RFX_Bool(pFX, "[Alive]", m_alive, TRUE);
    RFX_Byte(pFX, "[Mag]", m_mag, 31);
    RFX_Long(pFX, "[Other]", m_other, -9);
    RFX_LongBinary(pFX, "[Blob]", m_blob);
    pFX->SetFieldType(CFieldExchange::param);
    RFX_Long(pFX, "ParamID", m_param);
  }
  int32_t m_id = 0;
  CString m_name;
  BOOL m_alive = FALSE;
  BYTE m_mag = 0;
  int32_t m_other = 0;
  // Opening the set does not load the content; GetLongBinary does so on request.
  CLongBinary m_blob;
  int32_t m_param = 0;
};

// A set with any number of long parameters: "ID IN (?, ?, ...)".
class ManyParams : public CRecordset {
 public:
  // The number of bound values and the number of markers are separate, so that a test can make
  // them disagree. With n = 4 and markers = 3 the filter is "ID IN (?, ?, ?)" while the values 1
  // to 4 are bound.
  ManyParams(CDatabase* db, int32_t n, int32_t markers) : CRecordset(db), params_(static_cast<size_t>(n)) {
    m_nFields = 1;
    m_nParams = static_cast<UINT>(n);
    m_strFilter = "ID IN (";
    for (int32_t i = 0; i < markers; ++i) m_strFilter += i ? ", ?" : "?";
    m_strFilter += ")";
    for (int32_t i = 0; i < n; ++i) params_[static_cast<size_t>(i)] = i + 1;
  }
  CString GetDefaultSQL() override { return CString("[P]"); }
  void DoFieldExchange(CFieldExchange* pFX) override {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[ID]", m_id);
    pFX->SetFieldType(CFieldExchange::param);
    // Each element is bound by reference. The vector gets its size in the constructor and must not
    // be resized while the set is open.
    for (auto& p : params_) RFX_Long(pFX, "P", p);
  }
  int32_t m_id = 0;
  std::vector<int32_t> params_;
};

// The text of the CException that f throws, or "(nothing thrown)". It is copied into the result
// before owner leaves scope.
template <typename F>
std::string write_error(F&& f) {
  try {
    f();
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    char buf[2048];
    e->GetErrorMessage(buf, sizeof buf);
    return buf;
  }
  return "(nothing thrown)";
}

// The output of the sqlite3 tool for one statement on the file (rows "a|b", one per line).
std::string sqlite3_query(const fs::path& file, const std::string& sql) {
  // Each call is a process of its own, so it sees only what is committed and can play the other
  // program that changes the file. The shell reads the SQL between double quotes, so the statement
  // must not contain any.
  std::string cmd = "sqlite3 '" + file.string() + "' \"" + sql + "\"";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class WriteTest : public ::testing::Test {
 protected:
  // The rows go in after the index is made, so duplicate IDs need unique = false. The database is
  // opened without openReadOnly, as the tests write through it.
  void make(const std::string& rows, bool unique = true) {
    file_ = dir_ / "p.db";
    make_sqlite_db(file_, std::string(kSchema) + (unique ? "CREATE UNIQUE INDEX [PID] ON [P] ([ID]);\n" : "") + rows);
    db_.OpenEx(sqlite_connect(file_).c_str(), CDatabase::noOdbcDialog);
  }
  // A null prints as nothing: a row given only an ID of 1 and the name a reads "1|a||7|5|", with 7
  // and 5 from the table's defaults. The blob is shown by its length, and rowid keeps a stable
  // order.
  std::string dump() { return sqlite3_query(file_, "SELECT ID, Name, Alive, Mag, Other, length(Blob) FROM P ORDER BY rowid"); }
  plat::testing::ScratchDir dir_;
  fs::path file_;
  CDatabase db_;
};

TEST_F(WriteTest, BoolAndByteReadThroughTheIntegerWithTheirNullDefaults) {
  make(R"sql(
INSERT INTO P (ID, Alive, Mag) VALUES (1, 0, 0), (2, 1, 31), (3, -1, 255), (4, 7, 300), (5, NULL, -1), (6, 1, NULL);
)sql");
  // Any integer other than zero reads as TRUE, as -1 and 7 show. A byte is held to its range: 300
  // gives 255 and -1 gives 0. Nulls give the declared TRUE and 31, and the null flag alone tells
  // them from stored values.
  struct Case {
    int32_t id;
    BOOL alive;
    bool alive_null;
    BYTE mag;
    bool mag_null;
  } const cases[] = {{1, FALSE, false, 0, false}, {2, TRUE, false, 31, false}, {3, TRUE, false, 255, false},
                     {4, TRUE, false, 255, false}, {5, TRUE, true, 0, false},  {6, TRUE, false, 31, true}};
  PRows rs(&db_);
  // The parameter is still 0 and matches no row; each case then sets its id and runs Requery.
  rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  for (const Case& c : cases) {
    rs.m_param = c.id;
    rs.Requery();
    ASSERT_FALSE(rs.IsEOF()) << c.id;
    EXPECT_EQ(rs.m_alive, c.alive) << c.id;
    EXPECT_EQ(rs.IsFieldNull(&rs.m_alive) != 0, c.alive_null) << c.id;
    EXPECT_EQ(rs.m_mag, c.mag) << c.id;
    EXPECT_EQ(rs.IsFieldNull(&rs.m_mag) != 0, c.mag_null) << c.id;
    EXPECT_EQ(rs.m_other, 5) << c.id;  // the column's own default
  }
}

TEST_F(WriteTest, LongBinaryIsReadOnRequestAndSurvivesAnEditOfAnotherField) {
  make("INSERT INTO P (ID, Name, Blob) VALUES (1, 'a', zeroblob(1048576));");
  PRows rs(&db_);
  rs.m_param = 1;
  rs.Open(CRecordset::dynaset, nullptr, CRecordset::none);
  ASSERT_TRUE(rs.CanUpdate());
  // After Open the field is bound but its content not yet loaded.
  EXPECT_FALSE(rs.m_blob.m_bFetched);
  EXPECT_TRUE(rs.m_blob.m_data.empty());
  ASSERT_TRUE(rs.GetLongBinary(rs.m_blob));
  EXPECT_EQ(rs.m_blob.m_data.size(), 1048576u);
  rs.Requery();
  // Only [Name] is changed after this, so the save leaves the blob out of its statement and the
  // file keeps all 1048576 bytes.
  rs.Edit();
  rs.m_name = "b";
  EXPECT_TRUE(rs.Update());
  EXPECT_EQ(dump(), "1|b||7|5|1048576\n");
}

TEST_F(WriteTest, ParametersOfAnyNumberAndTheMarkerCountChecked) {
  make("INSERT INTO P (ID) VALUES (1), (4), (40), (80), (81);");
  struct Case {
    int32_t params, markers, rows;
  } const cases[] = {{1, 1, 1}, {4, 4, 2}, {40, 40, 3}, {80, 80, 4}, {4, 3, -1}, {2, 3, -1}};
  for (const Case& c : cases) {
    ManyParams rs(&db_, c.params, c.markers);
    if (c.rows < 0) {
      std::string err = write_error([&] { rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly); });
      EXPECT_NE(err.find("statement has " + std::to_string(c.markers) + " parameter markers, " +
                         std::to_string(c.params) + " parameters bound"),
                std::string::npos)
          << err;
      EXPECT_FALSE(rs.IsOpen());
      continue;
    }
    rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
    int32_t n = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) ++n;
    EXPECT_EQ(n, c.rows) << c.params;
  }
}

TEST_F(WriteTest, RequeryTakesAChangedFilter) {
  make("INSERT INTO P (ID) VALUES (1), (2), (3);");
  PRows rs(&db_);
  rs.m_param = 1;
  rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  ASSERT_FALSE(rs.IsEOF());
  rs.m_strFilter = "(ID > ?)";
  // The statement is built again from the new filter, while the parameter is still 1, so rows 2
  // and 3 come back.
  rs.Requery();
  std::vector<int32_t> ids;
  for (; !rs.IsEOF(); rs.MoveNext()) ids.push_back(rs.m_id);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 3}));
}

TEST_F(WriteTest, AddNewInsertsOnlyTheSetFields) {
  make("");
  PRows rs(&db_);
  rs.m_param = 9;
  rs.Open(CRecordset::useDefaultType, nullptr, CRecordset::none);
  ASSERT_TRUE(rs.IsEOF());
  rs.AddNew();
  // This 31 stays in the member. A field that is not assigned after AddNew is left out of the
  // INSERT, which is why the file below shows the table's 7.
  EXPECT_EQ(rs.m_mag, 31);  // the declared default
  rs.m_id = 9;
  rs.m_name = "\xC4 ' ; --";  // Windows-1252 inside
  EXPECT_TRUE(rs.Update());
  // [Alive] and [Mag] were not set: the table's own defaults fill them.
  EXPECT_EQ(dump(), "9|Ä ' ; --||7|5|\n");
  // The parameter has been 9 since before Open, so the same set now finds the row it added.
  rs.Requery();
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.m_name, CString("\xC4 ' ; --"));
  // C384 is Ä in UTF-8, and 27 and 3B are the quote and the semicolon, stored as plain text.
  EXPECT_EQ(sqlite3_query(file_, "SELECT hex(Name) FROM P"), "C3842027203B202D2D\n");  // UTF-8 in the file
}

TEST_F(WriteTest, EditWritesOnlyChangedFieldsAndNothingChangedRunsNoStatement) {
  make("INSERT INTO P (ID, Name, Other) VALUES (1, 'a', 1);");
  PRows rs(&db_);
  rs.m_param = 1;
  rs.Open(CRecordset::dynaset, nullptr, CRecordset::none);
  ASSERT_FALSE(rs.IsEOF());
  const int32_t before = rs.GetExecutionCount();
  rs.Edit();
  // With no field changed Update answers FALSE, which is not an error, and the execution count
  // stays the same.
  EXPECT_FALSE(rs.Update());
  EXPECT_EQ(rs.GetExecutionCount(), before);
  // Another program changes [Other] in between; the edit of [Name] leaves it.
  sqlite3_query(file_, "UPDATE P SET Other = 77");
  rs.Edit();
  rs.m_name = "b";
  EXPECT_TRUE(rs.Update());
  EXPECT_EQ(rs.GetExecutionCount(), before + 1);
  EXPECT_EQ(dump(), "1|b||7|77|\n");
}

TEST_F(WriteTest, FailedSavesRollBackAndLeaveTheFileUnchanged) {
  // Each row names a way for Update to fail and a part of the text it must throw. A save has to
  // change exactly one row: none and two are both errors.
  struct Case {
    const char* what;
    bool unique;
    const char* rows;
    int op;  // 0 edit (row removed by another program), 1 edit of two rows, 2 add a duplicate,
             // 3 injected statement failure, 4 injected commit failure
    const char* error;
  } const cases[] = {
      {"vanished row", true, "INSERT INTO P (ID, Name) VALUES (1, 'a'), (2, 'z');", 0, "changed 0 rows"},
      {"two rows", false, "INSERT INTO P (ID, Name) VALUES (1, 'a'), (1, 'b');", 1, "changed 2 rows"},
      {"duplicate", true, "INSERT INTO P (ID, Name) VALUES (1, 'a');", 2, "UNIQUE"},
      {"injected update", true, "INSERT INTO P (ID, Name) VALUES (1, 'a');", 3, "Injected"},
      {"injected commit", true, "INSERT INTO P (ID, Name) VALUES (1, 'a');", 4, "Injected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a new file. The connection is closed before the file is removed, and
    // make() then builds the table again and reopens db_.
    db_.Close();
    fs::remove(dir_ / "p.db");
    make(c.rows, c.unique);
    PRows rs(&db_);
    rs.m_param = 1;
    rs.Open(CRecordset::dynaset, nullptr, CRecordset::none);
    ASSERT_FALSE(rs.IsEOF());
    // In case 0 the tool deletes row 1 after the set has read it, so the state to keep is what the
    // deletion leaves, row 2. The other cases must keep the file as it is now.
    const std::string before = c.op == 0 ? "2|z||7|5|\n" : dump();
    if (c.op == 0) sqlite3_query(file_, "DELETE FROM P WHERE ID = 1");
    if (c.op == 2) {
      rs.AddNew();
      rs.m_id = 1;
    } else {
      rs.Edit();
    }
    rs.m_name = "new";
    // Set after Open and Edit, directly before the save, so that the one-shot failure meets the
    // Update under test.
    if (c.op == 3) rs.InjectFailureOnce(CRecordset::InjectedFailure::update);
    if (c.op == 4) rs.InjectFailureOnce(CRecordset::InjectedFailure::commit);
    std::string err = write_error([&] { rs.Update(); });
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(dump(), before);
    // Update works in a transaction of its own here and must have ended it on failure, or the next
    // statements would run inside it.
    EXPECT_FALSE(db_.InTransaction());
    rs.CancelUpdate();
  }
}

TEST_F(WriteTest, ALockHeldByAnotherConnectionFailsTheSaveCleanly) {
  make("INSERT INTO P (ID, Name) VALUES (1, 'a');");
  CDatabase other;
  // Timeout=0 makes this connection give up at once on a lock. db_ keeps the default of 2000
  // milliseconds, so its save below waits about that long before it fails.
  other.OpenEx((sqlite_connect(file_) + ";Timeout=0").c_str(), CDatabase::noOdbcDialog);
  other.BeginTrans();
  {
    PRows w(&other);
    w.m_param = 1;
    w.Open(CRecordset::dynaset, nullptr, CRecordset::none);
    w.Edit();
    w.m_other = 1;
    ASSERT_TRUE(w.Update());  // joins the open transaction: the write lock stays held
  }
  PRows rs(&db_);
  rs.m_param = 1;
  rs.Open(CRecordset::dynaset, nullptr, CRecordset::none);
  rs.Edit();
  rs.m_name = "b";
  std::string err = write_error([&] { rs.Update(); });
  EXPECT_NE(err.find("locked"), std::string::npos) << err;
  // Gives up the write lock and undoes the change of [Other], so the dump shows 5 again and the
  // name that was never saved.
  other.Rollback();
  EXPECT_EQ(dump(), "1|a||7|5|\n");
}

TEST_F(WriteTest, AReaderAtItsEndHoldsNoLockAndSyncIsFull) {
  make("INSERT INTO P (ID) VALUES (1), (2);");
  ManyParams all(&db_, 1, 1);
  // Replaces the filter built by the constructor; with the value 0 it selects every row.
  all.m_strFilter = "ID > ?";
  all.params_[0] = 0;
  all.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  while (!all.IsEOF()) all.MoveNext();
  CDatabase other;
  // The finished reader stays open on db_. If it still held its read lock, the save below would
  // fail at once, as Timeout=0 allows no waiting.
  other.OpenEx((sqlite_connect(file_) + ";Timeout=0").c_str(), CDatabase::noOdbcDialog);
  PRows w(&other);
  w.m_param = 2;
  w.Open(CRecordset::dynaset, nullptr, CRecordset::none);
  w.Edit();
  w.m_other = 3;
  EXPECT_EQ(write_error([&] { w.Update(); }), "(nothing thrown)");

  // Has no GetDefaultSQL of its own because Open is given the whole statement.
  class Sync : public CRecordset {
   public:
    explicit Sync(CDatabase* db) : CRecordset(db) { m_nFields = 1; }
    void DoFieldExchange(CFieldExchange* pFX) override {
      pFX->SetFieldType(CFieldExchange::outputColumn);
      RFX_Long(pFX, "synchronous", m_value);
    }
    int32_t m_value = -1;
  } sync(&db_);
  sync.Open(CRecordset::forwardOnly, "SELECT synchronous FROM pragma_synchronous", CRecordset::readOnly);
  ASSERT_FALSE(sync.IsEOF());
  // SQLite reports the FULL setting as 2; the connect string carries SyncPragma=FULL when the
  // caller names no other.
  EXPECT_EQ(sync.m_value, 2);
}

}  // namespace

namespace {

// A statement run directly: a write inside a transaction that a rollback undoes, a write that meets no
// row (no error), and a bad statement thrown with the driver's text.
TEST_F(WriteTest, ExecuteSQLRunsAStatementInTheOpenTransaction) {
  make("INSERT INTO P (ID, Name) VALUES (1, 'a');");
  db_.BeginTrans();
  db_.ExecuteSQL("UPDATE [P] SET [Name] = 'b' WHERE [ID] = 1");
  // Matches no row and still passes, unlike a record set's Update, which throws when it changes 0
  // rows.
  db_.ExecuteSQL("UPDATE [P] SET [ID] = [ID] WHERE 0 = 1");
  db_.Rollback();
  EXPECT_EQ(dump(), "1|a||7|5|\n");
  // With no transaction open the change is committed at once, so the separate sqlite3 process sees
  // it.
  db_.ExecuteSQL("UPDATE [P] SET [Name] = 'c' WHERE [ID] = 1");
  EXPECT_EQ(dump(), "1|c||7|5|\n");
  std::string err = write_error([&] { db_.ExecuteSQL("UPDATE [NoSuchTable] SET [X] = 1"); });
  EXPECT_NE(err.find("NoSuchTable"), std::string::npos) << err;
}

}  // namespace
