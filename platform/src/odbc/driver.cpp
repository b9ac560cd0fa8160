/*
 * Wraps the ODBC C API in small functions that take handles as void* and mostly report through a
 * Status. The usual path is environment, connection, driver_connect, statement, prepare, binding,
 * execute and fetch, with handles freed in the reverse order. Failures pass through status(),
 * which collects the diagnostics from the handle it is given, so the right handle must be named.
 * Binding stores addresses only: the caller's buffers and indicators must stay alive and in place
 * while the statement uses them.
 */
#include "odbc/driver.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace plat::odbc::detail {

// The int64_t indicators of callers are passed to ODBC as SQLLEN*, so a platform where the sizes
// differ must not compile.
static_assert(sizeof(SQLLEN) == sizeof(int64_t));
static_assert(sizeof(SQLINTEGER) == sizeof(int32_t));
// Ties the constants that callers compare indicators with to the values ODBC really writes.
static_assert(kNullData == SQL_NULL_DATA && kNoTotal == SQL_NO_TOTAL);

namespace {

// Must be called right after the ODBC call it reports on, because the next call on the same handle
// discards the diagnostics.
Status status(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) {
  Status s;
  s.rc = static_cast<int16_t>(rc);
  // Success and SQL_NO_DATA return with the code alone. Warnings that come with
  // SQL_SUCCESS_WITH_INFO are therefore not collected.
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA || handle == SQL_NULL_HANDLE) return s;
  // Diagnostic records count from 1. The loop normally ends at the first number without a record;
  // the bound limits it to 99.
  for (SQLSMALLINT rec = 1; rec < 100; ++rec) {
    // A SQLSTATE is five characters, plus the NUL.
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    std::string message(512, '\0');
    SQLRETURN drc = SQLGetDiagRec(type, handle, rec, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                                  static_cast<SQLSMALLINT>(message.size()), &len);
    // A message of 700 bytes does not fit the 512-byte buffer: the first call reports len 700, and
    // the second reads it again with 701 bytes, room for the NUL included.
    if (drc == SQL_SUCCESS_WITH_INFO && len >= static_cast<SQLSMALLINT>(message.size())) {
      message.assign(static_cast<size_t>(len) + 1, '\0');
      drc = SQLGetDiagRec(type, handle, rec, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                          static_cast<SQLSMALLINT>(message.size()), &len);
    }
    if (!SQL_SUCCEEDED(drc)) break;
    message.resize(std::strlen(message.c_str()));
    // The state comes from the first record, while the messages of all records read are joined
    // with line breaks.
    if (s.state.empty()) s.state = reinterpret_cast<const char*>(state);
    if (!s.message.empty()) s.message += "\n";
    s.message += message;
  }
  return s;
}

}  // namespace

Status alloc_env(void** env) {
  SQLHENV h = SQL_NULL_HENV;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h);
  // There is no handle to ask for diagnostics yet, so the message is supplied here.
  if (!SQL_SUCCEEDED(rc)) {
    Status s;
    s.rc = static_cast<int16_t>(rc);
    s.message = "The ODBC driver manager could not allocate an environment";
    return s;
  }
  // ODBC requires the version before any connection is allocated on the environment. The attribute
  // is an integer carried in the pointer argument.
  Status s = status(SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                    SQL_HANDLE_ENV, h);
  // The handle is released here because *env is written only on success, so the caller would have
  // nothing to free.
  if (!s.ok()) {
    SQLFreeHandle(SQL_HANDLE_ENV, h);
    return s;
  }
  *env = h;
  return s;
}

void free_env(void* env) noexcept {
  if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
}

Status alloc_connection(void* env, void** dbc) {
  SQLHDBC h = SQL_NULL_HDBC;
  // A failed allocation yields no connection handle, so its diagnostics are read from the parent,
  // the environment. alloc_statement does the same with its connection.
  Status s = status(SQLAllocHandle(SQL_HANDLE_DBC, env, &h), SQL_HANDLE_ENV, env);
  if (s.ok()) *dbc = h;
  return s;
}

void set_read_only(void* dbc) noexcept {
  SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
}

Status driver_connect(void* dbc, const std::string& connect) {
  // SQLDriverConnect takes a non-const buffer, hence the copy. Its length is a 16-bit signed
  // number, so it is capped at 32767; a plain cast would turn 40000 into -25536.
  // SQL_DRIVER_NOPROMPT keeps the driver from opening a dialog.
  std::string in = connect;
  SQLSMALLINT out_len = 0;
  return status(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                                 static_cast<SQLSMALLINT>(std::min<size_t>(in.size(), 32767)), nullptr, 0, &out_len,
                                 SQL_DRIVER_NOPROMPT),
                SQL_HANDLE_DBC, dbc);
}

// Pass connected as true only after driver_connect succeeded; a connected handle must be
// disconnected before it can be freed.
void disconnect_and_free(void* dbc, bool connected) noexcept {
  if (!dbc) return;
  if (connected) SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

Status alloc_statement(void* dbc, void** stmt) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  Status s = status(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h), SQL_HANDLE_DBC, dbc);
  if (s.ok()) *stmt = h;
  return s;
}

void free_statement(void* stmt) noexcept {
  if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

Status prepare(void* stmt, const std::string& sql_utf8) {
  std::string text = sql_utf8;
  return status(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())),
                SQL_HANDLE_STMT, stmt);
}

Status result_columns(void* stmt, int16_t* count) {
  SQLSMALLINT n = 0;
  Status s = status(SQLNumResultCols(stmt, &n), SQL_HANDLE_STMT, stmt);
  *count = n;
  return s;
}

// The value is read when the statement executes, not here, so the caller can change *value and
// execute again without binding anew.
Status bind_long_parameter(void* stmt, uint16_t index, int32_t* value, int64_t* indicator) {
  *indicator = 0;
  return status(SQLBindParameter(stmt, index, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, value, 0,
                                 reinterpret_cast<SQLLEN*>(indicator)),
                SQL_HANDLE_STMT, stmt);
}

// An update or delete that meets no row can return SQL_NO_DATA. That code is kept in rc without a
// message, and CDatabase::ExecuteSQL accepts it.
Status execute(void* stmt) { return status(SQLExecute(stmt), SQL_HANDLE_STMT, stmt); }

// Drops the pending rows but keeps the statement prepared and its bindings, so it can be executed
// again. Without an open cursor it does nothing.
Status close_cursor(void* stmt) { return status(SQLFreeStmt(stmt, SQL_CLOSE), SQL_HANDLE_STMT, stmt); }

Status fetch(void* stmt, bool* no_data) {
  SQLRETURN rc = SQLFetch(stmt);
  *no_data = rc == SQL_NO_DATA;
  // The end of the rows is told through *no_data alone; the Status returned with it is a default
  // one.
  if (*no_data) return Status{};
  return status(rc, SQL_HANDLE_STMT, stmt);
}

// Both a NULL and a failed read store 0 in *value. *is_null marks the first, and only the returned
// Status reveals the second.
Status get_long(void* stmt, uint16_t column, int32_t* value, bool* is_null) {
  SQLINTEGER v = 0;
  SQLLEN ind = 0;
  Status s = status(SQLGetData(stmt, column, SQL_C_SLONG, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt);
  *is_null = s.ok() && ind == SQL_NULL_DATA;
  *value = (s.ok() && !*is_null) ? v : 0;
  return s;
}

Status get_double(void* stmt, uint16_t column, double* value, bool* is_null) {
  double v = 0;
  SQLLEN ind = 0;
  Status s = status(SQLGetData(stmt, column, SQL_C_DOUBLE, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt);
  *is_null = s.ok() && ind == SQL_NULL_DATA;
  *value = (s.ok() && !*is_null) ? v : 0.0;
  return s;
}

Status num_params(void* stmt, int16_t* count) {
  SQLSMALLINT n = 0;
  Status s = status(SQLNumParams(stmt, &n), SQL_HANDLE_STMT, stmt);
  *count = n;
  return s;
}

// The count may be -1 when the driver does not know it.
Status row_count(void* stmt, int64_t* count) {
  SQLLEN n = 0;
  Status s = status(SQLRowCount(stmt, &n), SQL_HANDLE_STMT, stmt);
  *count = n;
  return s;
}

// Switching autocommit on inside an open transaction commits it, so end the transaction first, as
// CDatabase::end_transaction does.
Status set_autocommit(void* dbc, bool on) {
  return status(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
                SQL_HANDLE_DBC, dbc);
}

Status end_transaction(void* dbc, bool commit) {
  return status(SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, dbc);
}

// Kind 1 binds a double, 2 text and 3 binary data; any other kind binds a 32-bit integer. The
// length counts only for kinds 2 and 3, where the indicator carries it to the driver.
Status bind_input(void* stmt, uint16_t index, int kind, void* data, int64_t length, int64_t* indicator) {
  SQLSMALLINT c_type = SQL_C_SLONG, sql_type = SQL_INTEGER;
  SQLULEN size = 0;
  SQLLEN buffer = 0;
  *indicator = 0;
  switch (kind) {
    case 1:
      c_type = SQL_C_DOUBLE;
      sql_type = SQL_DOUBLE;
      break;
    case 2:
      c_type = SQL_C_CHAR;
      sql_type = SQL_VARCHAR;
      // A column size of 0 can be rejected, so an empty text is declared with size 1, while its
      // indicator of 0 still makes the value empty.
      size = static_cast<SQLULEN>(std::max<int64_t>(length, 1));
      buffer = static_cast<SQLLEN>(length);
      *indicator = length;
      break;
    case 3:
      c_type = SQL_C_BINARY;
      sql_type = SQL_LONGVARBINARY;
      size = static_cast<SQLULEN>(std::max<int64_t>(length, 1));
      buffer = static_cast<SQLLEN>(length);
      *indicator = length;
      break;
    default:
      break;
  }
  return status(SQLBindParameter(stmt, index, SQL_PARAM_INPUT, c_type, sql_type, size, 0, data, buffer,
                                 reinterpret_cast<SQLLEN*>(indicator)),
                SQL_HANDLE_STMT, stmt);
}

// Reads the value in pieces by repeating SQLGetData on one column: 40000 bytes arrive as 16384,
// 16384 and 7232.
Status get_binary(void* stmt, uint16_t column, std::vector<uint8_t>* bytes, bool* is_null) {
  bytes->clear();
  *is_null = false;
  unsigned char chunk[16384];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(stmt, column, SQL_C_BINARY, chunk, sizeof chunk, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return status(rc, SQL_HANDLE_STMT, stmt);
    if (ind == SQL_NULL_DATA) {
      *is_null = true;
      break;
    }
    // ind tells how much was left before this call, not how much was delivered: 40000, 23616, then
    // 7232 in the example. A count above the buffer size, or an unknown total, means the chunk is
    // full.
    size_t got = (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(sizeof chunk)) ? sizeof chunk
                                                                                  : static_cast<size_t>(ind);
    bytes->insert(bytes->end(), chunk, chunk + got);
    // SQL_SUCCESS marks the last piece; a truncated piece comes with SQL_SUCCESS_WITH_INFO and the
    // loop goes on.
    if (rc == SQL_SUCCESS) break;
  }
  return Status{};
}

// Same loop as get_binary, except that each piece ends in a NUL, so a full chunk yields 1023
// bytes: a text of 2500 bytes arrives as 1023, 1023 and 454. That is also why ind equal to the
// buffer size already counts as truncated here.
Status get_text(void* stmt, uint16_t column, std::string* utf8, bool* is_null) {
  utf8->clear();
  *is_null = false;
  char chunk[1024];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, chunk, sizeof chunk, &ind);
    if (rc == SQL_NO_DATA) break;  // the whole value has been read
    if (!SQL_SUCCEEDED(rc)) return status(rc, SQL_HANDLE_STMT, stmt);
    if (ind == SQL_NULL_DATA) {
      *is_null = true;
      break;
    }
    // The part in the buffer: all of it but the terminator when truncated, else the rest of the value.
    size_t got = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof chunk)) ? sizeof chunk - 1
                                                                                   : static_cast<size_t>(ind);
    utf8->append(chunk, std::min(got, sizeof chunk - 1));
    if (rc == SQL_SUCCESS) break;
  }
  return Status{};
}

// Without these extensions a driver may limit SQLGetData to unbound columns after the last bound
// one, read in ascending order. All three bits are required together, and a failed query counts as
// no.
bool get_data_any_column(void* dbc) {
  SQLUINTEGER ext = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &ext, sizeof ext, nullptr))) return false;
  constexpr SQLUINTEGER kNeeded = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
  return (ext & kNeeded) == kNeeded;
}

// Kinds 1 and 2 mean the same as in bind_input, but 3 falls through to a 32-bit integer here, so
// binary columns have to be read with get_binary. Each later fetch writes into the bound buffer
// and indicator.
Status bind_column(void* stmt, uint16_t column, int kind, void* buffer, int64_t size, int64_t* indicator) {
  const SQLSMALLINT c_type = kind == 1 ? SQL_C_DOUBLE : kind == 2 ? SQL_C_CHAR : SQL_C_SLONG;
  return status(SQLBindCol(stmt, column, c_type, buffer, static_cast<SQLLEN>(size), reinterpret_cast<SQLLEN*>(indicator)),
                SQL_HANDLE_STMT, stmt);
}

}  // namespace plat::odbc::detail
