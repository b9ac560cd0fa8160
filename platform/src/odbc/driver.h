// The calls into the ODBC driver manager, behind plain types: the ODBC headers declare Windows-style
// type names of their own (BOOL, DWORD, ULONG as C `long`) that clash with the layer's, so only
// driver.cpp includes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::odbc::detail {

// The outcome of one call: the ODBC return code and, on failure, the handle's diagnostic records
// (SQLSTATE of the first, messages in UTF-8, one per line).
struct Status {
  int16_t rc = 0;
  std::string state;
  std::string message;
  bool ok() const { return rc == 0 || rc == 1; }  // SQL_SUCCESS, SQL_SUCCESS_WITH_INFO
};

inline constexpr int16_t kSqlError = -1;

// Throws CDBException with the status's text (converted to 1252) when the call failed.
void check(const Status& s, const char* what);

Status alloc_env(void** env);  // with ODBC 3 behaviour set
void free_env(void* env) noexcept;
Status alloc_connection(void* env, void** dbc);
void set_read_only(void* dbc) noexcept;
Status driver_connect(void* dbc, const std::string& connect);  // SQL_DRIVER_NOPROMPT
void disconnect_and_free(void* dbc, bool connected) noexcept;

Status alloc_statement(void* dbc, void** stmt);
void free_statement(void* stmt) noexcept;
Status prepare(void* stmt, const std::string& sql_utf8);
Status result_columns(void* stmt, int16_t* count);
// Binds a 32-bit input parameter (SQL_C_SLONG as SQL_INTEGER); both pointers must stay valid.
Status bind_long_parameter(void* stmt, uint16_t index, int32_t* value, int64_t* indicator);
Status execute(void* stmt);
Status close_cursor(void* stmt);
// *no_data is true when there is no further row.
Status fetch(void* stmt, bool* no_data);
Status get_long(void* stmt, uint16_t column, int32_t* value, bool* is_null);
Status get_double(void* stmt, uint16_t column, double* value, bool* is_null);
Status num_params(void* stmt, int16_t* count);
Status row_count(void* stmt, int64_t* count);
Status set_autocommit(void* dbc, bool on);
Status end_transaction(void* dbc, bool commit);
// Binds an input parameter of a write: kind 0 a 32-bit integer (SQL_C_SLONG), 1 a double, 2 UTF-8 text
// (`length` bytes), 3 binary (`length` bytes). The data and indicator must stay valid until executed.
Status bind_input(void* stmt, uint16_t index, int kind, void* data, int64_t length, int64_t* indicator);
// The whole binary value of a column (SQL_C_BINARY, read in chunks).
Status get_binary(void* stmt, uint16_t column, std::vector<uint8_t>* bytes, bool* is_null);
// The whole text of a column (SQL_C_CHAR, read in chunks), UTF-8 as the driver gives it.
Status get_text(void* stmt, uint16_t column, std::string* utf8, bool* is_null);

// Whether the driver lets SQLGetData read any column, in any order, bound ones too (so that bound
// columns can be read again in full and an unbound column may come before a bound one).
bool get_data_any_column(void* dbc);
// Binds a result column for SQLFetch to fill: kind 0 a 32-bit integer (SQL_C_SLONG), 1 a double,
// 2 text (SQL_C_CHAR, `size` bytes with the terminator). The buffer and indicator must stay valid.
Status bind_column(void* stmt, uint16_t column, int kind, void* buffer, int64_t size, int64_t* indicator);
// What an indicator filled by SQLFetch says.
inline constexpr int64_t kNullData = -1;  // SQL_NULL_DATA
inline constexpr int64_t kNoTotal = -4;   // SQL_NO_TOTAL

}  // namespace plat::odbc::detail
