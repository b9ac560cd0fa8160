/*
 * Opens and closes a database connection, runs SQL on it and brackets transactions, turning each
 * failed Status that goes through check() into a thrown CDBException. OpenEx translates the
 * connect string, tests the SQLite file and connects; only then does it store the handles, and a
 * non-null m_hdbc is what counts as open. BeginTrans must come before CommitTrans or Rollback, and
 * m_inTrans records that autocommit is off in between. Close frees the statements of the record
 * sets in m_recordsets before it drops the connection they depend on.
 */
#include <plat/odbc/database.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <plat/base/assert.h>
#include <plat/odbc/connect.h>
#include <plat/sys/fs_fault.h>

#include "odbc/driver.h"
#include "odbc/text.h"
#include "sys/fs_detail.h"

// ---- CDBException --------------------------------------------------------------------------------

CDBException::CDBException(RETCODE retCode, const char* error, const char* sqlState)
    : m_nRetCode(retCode), m_strError(error), m_strSqlState(sqlState) {
  // SQLSTATE 01000 gives "State:01000"; without a state the combined string stays empty.
  if (!m_strSqlState.IsEmpty()) m_strStateNativeOrigin = CString("State:") + m_strSqlState;
}

BOOL CDBException::GetErrorMessage(char* buf, UINT size, UINT* helpContext) {
  if (helpContext) *helpContext = 0;
  if (buf == nullptr || size == 0) return FALSE;
  // The size was checked above, so size - 1 cannot wrap; a longer text is cut to leave room for
  // the NUL.
  size_t n = std::min<size_t>(static_cast<size_t>(m_strError.GetLength()), size - 1);
  std::memcpy(buf, m_strError.str().data(), n);
  buf[n] = '\0';
  return TRUE;
}

// The allocation runs inside translate_bad_alloc, and the pointer it returns is what gets thrown,
// so handlers catch CDBException*.
void AfxThrowDBException(RETCODE retCode, const char* error, const char* sqlState) {
  throw plat::translate_bad_alloc([&] { return new CDBException(retCode, error, sqlState); });
}

namespace plat::odbc::detail {

// Throws unless the status is good. The driver's own message wins; `what` shows only when there is
// none, as in "SQLPrepare failed (ODBC return code -1)".
void check(const Status& s, const char* what) {
  if (s.ok()) return;
  std::string text = s.message.empty()
                         ? std::string(what) + " failed (ODBC return code " + std::to_string(s.rc) + ")"
                         : from_driver_text(s.message);
  AfxThrowDBException(s.rc, text.c_str(), s.state.c_str());
}

}  // namespace plat::odbc::detail

using plat::odbc::detail::check;

// ---- CDatabase -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDatabase, CObject)

namespace {

// unixODBC reports a driver that is not registered, or whose library is missing, as SQLSTATE 01000
// "[unixODBC][Driver Manager]Can't open lib '...' : file not found".
bool driver_not_loadable(const plat::odbc::detail::Status& s) {
  // The message has to be searched as well, because 01000 is the general warning state and would
  // not identify this failure by itself.
  return s.state == "IM003" || (s.message.find("Can't open lib") != std::string::npos);
}

constexpr int16_t kNoData = 100;  // SQL_NO_DATA

// Begins with a line break because OpenEx appends it to the driver's message.
constexpr const char* kInstallHint =
    "\nThe ODBC driver could not be loaded. The SQLite driver \"SQLite3\" comes with the Debian package "
    "libsqliteodbc: install it with scripts/install-deps.";

}  // namespace

CDatabase::CDatabase() = default;

CDatabase::~CDatabase() {
  // Must run while m_recordsets is still intact, since Close walks it to free the statements.
  Close();
  // Record sets that outlive their database keep no pointer to it.
  for (CRecordset* rs : m_recordsets) rs->m_pDatabase = nullptr;
}

BOOL CDatabase::IsOpen() const { return m_hdbc != nullptr ? TRUE : FALSE; }

namespace {

// Why the SQLite file cannot be opened for reading, as the system says it; empty when it can.
std::string database_file_problem(const std::string& file) {
  // With an error_code, status() reports failure instead of throwing, and a missing file shows up
  // as a status that exists() denies.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(file, ec);
  if (ec == std::errc::permission_denied) return "Database file cannot be reached: " + file + ": permission denied";
  if (!std::filesystem::exists(st)) return "Database file not found: " + file;
  if (std::filesystem::is_directory(st)) return "Database file is a folder: " + file;
  if (!std::filesystem::is_regular_file(st)) return "Database file is not a file: " + file;
  // A non-zero injected error stands in for the result of the real open, which is then skipped.
  int err = plat::fsdetail::injected_errno(plat::FsOp::Open, file);
  if (err == 0) {
    // Opened only to learn whether reading is allowed, and closed at once. O_CLOEXEC keeps the
    // descriptor from passing to a program started by another thread in the meantime.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) err = errno;
    else ::close(fd);
  }
  if (err == 0) return std::string();
  std::string reason = std::strerror(err);
  // The reason follows a colon, so "Permission denied" becomes "permission denied". The cast
  // matters because tolower is undefined for negative char values.
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return "Database file cannot be read: " + file + ": " + reason;
}

}  // namespace

BOOL CDatabase::OpenEx(const char* lpszConnectString, DWORD dwOptions) {
  namespace d = plat::odbc::detail;
  // An open database must be closed first: the assignments at the end overwrite m_henv and m_hdbc
  // without freeing them.
  PLAT_ASSERT(!IsOpen());
  plat::odbc::ConnectPlan plan = plat::odbc::translate_connect_string(lpszConnectString ? lpszConnectString : "");
  if (!plan.error.empty()) AfxThrowDBException(d::kSqlError, d::from_driver_text(plan.error).c_str());
  if (!plan.sqlite_file.empty()) {
    // The driver would create a missing file and says only "connect failed" of one it cannot read.
    const std::string why = database_file_problem(plan.sqlite_file);
    if (!why.empty()) AfxThrowDBException(d::kSqlError, d::from_driver_text(why).c_str());
  }
  void* env = nullptr;
  void* dbc = nullptr;
  try {
    check(d::alloc_env(&env), "SQLAllocHandle");
    check(d::alloc_connection(env, &dbc), "SQLAllocHandle");
    // A driver that refuses the access mode is not an error: a write through it then fails on its own.
    if (dwOptions & openReadOnly) d::set_read_only(dbc);
    d::Status s = d::driver_connect(dbc, plan.connect);
    // The hint has to be added before check(), which builds the exception text from s.message.
    if (!s.ok() && driver_not_loadable(s)) s.message += kInstallHint;
    check(s, "SQLDriverConnect");
  } catch (...) {
    // Reached only when no connection was made, hence false: there is nothing to disconnect.
    // Either handle may still be null, which both functions accept. ODBC wants the connection
    // freed before its environment.
    d::disconnect_and_free(dbc, false);
    d::free_env(env);
    throw;
  }
  m_henv = env;
  m_hdbc = dbc;
  m_driverConnect = plan.connect;
  return TRUE;
}

BOOL CDatabase::BeginTrans() {
  namespace d = plat::odbc::detail;
  if (!IsOpen()) AfxThrowDBException(d::kSqlError, "BeginTrans on a database that is not open");
  if (m_inTrans) AfxThrowDBException(d::kSqlError, "BeginTrans inside an open transaction");
  // ODBC has no call to begin a transaction; with autocommit off, the next statement starts one.
  // The flag is set only once this has worked.
  check(d::set_autocommit(m_hdbc, false), "SQLSetConnectAttr");
  m_inTrans = true;
  return TRUE;
}

void CDatabase::ExecuteSQL(const char* lpszSQL) {
  namespace d = plat::odbc::detail;
  if (!IsOpen()) AfxThrowDBException(d::kSqlError, "ExecuteSQL on a database that is not open");
  void* stmt = nullptr;
  check(d::alloc_statement(m_hdbc, &stmt), "SQLAllocHandle");
  // Frees the statement on every way out, including the early return and the exceptions thrown by
  // check().
  struct Free {
    void* h;
    ~Free() { d::free_statement(h); }
  } free_on_exit{stmt};
  check(d::prepare(stmt, d::to_driver_text(lpszSQL ? lpszSQL : "")), "SQLPrepare");
  d::Status s = d::execute(stmt);
  if (s.rc == kNoData) return;  // a write that met no row
  check(s, "SQLExecute");
}

void CDatabase::end_transaction(bool commit) {
  namespace d = plat::odbc::detail;
  if (!IsOpen() || !m_inTrans) AfxThrowDBException(d::kSqlError, "No open transaction to end");
  d::Status s = d::end_transaction(m_hdbc, commit);
  if (!s.ok() && commit) {
    // A failed commit leaves nothing half done: the transaction is rolled back.
    (void)d::end_transaction(m_hdbc, false);
  }
  // The flag and autocommit are restored before either status is checked, because check() throws.
  // A failed commit therefore still leaves the object out of the transaction. If both calls fail,
  // the commit or rollback error is the one reported.
  m_inTrans = false;
  d::Status a = d::set_autocommit(m_hdbc, true);
  check(s, commit ? "SQLEndTran (commit)" : "SQLEndTran (rollback)");
  check(a, "SQLSetConnectAttr");
}

BOOL CDatabase::CommitTrans() {
  end_transaction(true);
  return TRUE;
}

BOOL CDatabase::Rollback() {
  end_transaction(false);
  return TRUE;
}

void CDatabase::Close() {
  for (CRecordset* rs : m_recordsets) rs->free_statement();
  // Uncommitted work is discarded here. SQLDisconnect refuses to run while a transaction is open,
  // so this must come first.
  if (m_inTrans && m_hdbc) {
    (void)plat::odbc::detail::end_transaction(m_hdbc, false);
    m_inTrans = false;
  }
  // A second Close, such as the destructor's after an explicit one, passes null handles, which
  // these helpers ignore.
  plat::odbc::detail::disconnect_and_free(m_hdbc, true);
  m_hdbc = nullptr;
  plat::odbc::detail::free_env(m_henv);
  m_henv = nullptr;
  m_driverConnect.clear();
}
