/*
 * Reads the rows of an ODBC query into member variables and writes changed values back.
 * DoFieldExchange reports the members' addresses, column names and kinds; collect_bindings keeps
 * that list, build_and_prepare turns it into a SELECT, and execute_and_fetch_first runs it and
 * loads the first row. MoveNext then goes forward through fetch and read_row. A write starts with
 * AddNew or Edit, which save the members' values, and ends with Update, which sends the
 * differences on a separate statement. The driver holds pointers into the binding lists, so these
 * must stay put while their statement is in use.
 */
#include <plat/odbc/database.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <plat/base/assert.h>

#include "odbc/driver.h"
#include "odbc/text.h"

namespace d = plat::odbc::detail;
using d::check;
using d::kSqlError;

// One bound column or parameter together with the storage the driver reads or fills. Its address
// is given to SQLBindCol or SQLBindParameter, so it must not move between the binding and the last
// use of the statement.
struct CRecordset::Binding {
  CFieldExchange::Field field{};
  bool is_null = false;
  int32_t param_value = 0;  // the value bound for a long parameter, copied before each execute
  int64_t param_indicator = 0;
  // Where SQLFetch puts the column's value when the columns are bound (see bind_columns).
  int32_t column_int = 0;
  double column_real = 0.0;
  std::vector<char> column_text;
  // After a fetch this holds the value's length in bytes, or kNullData, or kNoTotal when the
  // driver cannot tell the length.
  int64_t column_indicator = 0;
};

// A field's value in a form that can be compared: i for integers, booleans and bytes, r for
// doubles, s for text and binary. The parts a kind does not use stay zero or empty, so comparing
// all three is correct for each kind.
struct CRecordset::Saved {
  int64_t i = 0;
  double r = 0.0;
  std::string s;
};

// ---- field exchange ------------------------------------------------------------------------------

void CFieldExchange::add(const char* name, Kind kind, void* value, int32_t max_length, int64_t null_default) {
  // The exchange mode set by the DoFieldExchange in progress decides which list receives the
  // entry.
  PLAT_ASSERT(m_nFieldType == outputColumn || m_nFieldType == param);
  Field f{name ? name : "", kind, value, max_length, null_default, false};
  (m_nFieldType == param ? params : fields).push_back(std::move(f));
}

// Marks the field added last, so it has to follow directly after that field's RFX call.
void CFieldExchange::MarkKey() {
  PLAT_ASSERT(m_nFieldType == outputColumn && !fields.empty());
  if (!fields.empty()) fields.back().key = true;
}

void RFX_Long(CFieldExchange* pFX, const char* szName, int32_t& value, int32_t nullDefault) {
  pFX->add(szName, CFieldExchange::Kind::int32, &value, 0, nullDefault);
}

// The default is stored as 1 or 0 because a null column copies it into the member as it stands.
void RFX_Bool(CFieldExchange* pFX, const char* szName, BOOL& value, BOOL nullDefault) {
  PLAT_ASSERT(pFX->m_nFieldType == CFieldExchange::outputColumn);
  pFX->add(szName, CFieldExchange::Kind::boolean, &value, 0, nullDefault ? 1 : 0);
}

void RFX_Byte(CFieldExchange* pFX, const char* szName, BYTE& value, BYTE nullDefault) {
  PLAT_ASSERT(pFX->m_nFieldType == CFieldExchange::outputColumn);
  pFX->add(szName, CFieldExchange::Kind::byte, &value, 0, nullDefault);
}

void RFX_LongBinary(CFieldExchange* pFX, const char* szName, CLongBinary& value) {
  PLAT_ASSERT(pFX->m_nFieldType == CFieldExchange::outputColumn);
  pFX->add(szName, CFieldExchange::Kind::long_binary, &value, 0, 0);
}

void RFX_Double(CFieldExchange* pFX, const char* szName, double& value) {
  // Parameters of this kind come with the record sets that write.
  PLAT_ASSERT(pFX->m_nFieldType == CFieldExchange::outputColumn);
  pFX->add(szName, CFieldExchange::Kind::real, &value, 0);
}

// A negative maximum counts as 0, and a maximum of 0 cuts every value to empty text. The last two
// arguments are ignored.
void RFX_Text(CFieldExchange* pFX, const char* szName, CString& value, int nMaxLength, int, short) {
  PLAT_ASSERT(pFX->m_nFieldType == CFieldExchange::outputColumn);
  pFX->add(szName, CFieldExchange::Kind::text, &value, std::max(nMaxLength, 0));
}

namespace plat::odbc {

// Cuts after the conversion, because max_bytes counts converted bytes. With a limit of 3, "ééé" is
// kept whole: six bytes in UTF-8, three in 1252.
std::string field_text_from_driver(std::string_view utf8, size_t max_bytes) {
  std::string text = detail::from_driver_text(utf8);
  if (text.size() > max_bytes) text.resize(max_bytes);
  return text;
}

}  // namespace plat::odbc

// ---- CRecordset ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRecordset, CObject)

namespace {

// Tells a complete statement from a table name, ignoring case and leading blanks.
// build_and_prepare chooses between its two ways of making the SQL by this.
bool begins_with_select(const char* sql) {
  if (sql == nullptr) return false;
  while (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n') ++sql;
  static constexpr char kSelect[] = "select";
  // A shorter string ends the loop at its terminator, which matches no letter, so nothing beyond
  // it is read: "sel" fails at index 3.
  for (size_t i = 0; i < 6; ++i)
    if (std::tolower(static_cast<unsigned char>(sql[i])) != kSelect[i]) return false;
  // The word must end here: "SELECT*" and "select" pass, while "selections" and "select_log" count
  // as table names.
  return sql[6] == '\0' || !(std::isalnum(static_cast<unsigned char>(sql[6])) || sql[6] == '_');
}

}  // namespace

CRecordset::CRecordset(CDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CRecordset::~CRecordset() { Close(); }

// Supplies the table name when Open gets null or empty SQL; this default names none.
CString CRecordset::GetDefaultSQL() { return CString(); }

CString CRecordset::GetDefaultConnect() { return CString(); }

void CRecordset::DoFieldExchange(CFieldExchange*) {}

BOOL CRecordset::IsOpen() const { return m_hstmt != nullptr ? TRUE : FALSE; }
BOOL CRecordset::IsBOF() const { return m_bof ? TRUE : FALSE; }
BOOL CRecordset::IsEOF() const { return m_eof ? TRUE : FALSE; }

// Looks the field up by the member's address and answers for the last fetch. Once the end is
// reached, each field reports null.
BOOL CRecordset::IsFieldNull(const void* pv) const {
  for (const auto& b : m_fields)
    if (b.field.value == pv) return b.is_null ? TRUE : FALSE;
  PLAT_ASSERT(!"IsFieldNull: not a bound field of this record set");
  return FALSE;
}

// Runs DoFieldExchange and replaces both binding lists with its result. The checks come first, so
// a failure leaves the old lists untouched.
void CRecordset::collect_bindings() {
  CFieldExchange fx;
  DoFieldExchange(&fx);
  if (fx.fields.size() != m_nFields || fx.params.size() != m_nParams) {
    std::string text = "The record set binds " + std::to_string(fx.fields.size()) + " fields and " +
                       std::to_string(fx.params.size()) + " parameters, but declares m_nFields " +
                       std::to_string(m_nFields) + " and m_nParams " + std::to_string(m_nParams);
    AfxThrowDBException(kSqlError, text.c_str());
  }
  // execute_and_fetch_first reads each parameter through an int32_t pointer, so any other kind has
  // to be stopped here.
  for (const auto& p : fx.params)
    if (p.kind != CFieldExchange::Kind::int32)
      AfxThrowDBException(kSqlError, "Only long parameters are supported");
  // Writing the bound as i + 1 < size keeps an empty list from wrapping round. With fields long,
  // binary, text, index 1 passes the bound and throws.
  for (size_t i = 0; i + 1 < fx.fields.size(); ++i)
    if (fx.fields[i].kind == CFieldExchange::Kind::long_binary)
      AfxThrowDBException(kSqlError, "A long binary field must be the last field of the record set");
  m_fields.clear();
  m_params.clear();
  for (auto& f : fx.fields) m_fields.emplace_back().field = std::move(f);
  for (auto& p : fx.params) m_params.emplace_back().field = std::move(p);
}

// Needs the lists from collect_bindings. Fields ID and Name, table Items and filter "ID = ?" give
// "SELECT ID,Name FROM Items WHERE ID = ?".
void CRecordset::build_and_prepare(const char* lpszSQL) {
  CString sql;
  // Stays empty when the caller passes a whole SELECT. Open then makes the set read-only, since a
  // write needs a table name.
  m_tableSQL.clear();
  if (begins_with_select(lpszSQL)) {
    sql = lpszSQL;
  } else {
    CString table = (lpszSQL != nullptr && *lpszSQL) ? CString(lpszSQL) : GetDefaultSQL();
    m_tableSQL = table.str();
    sql = "SELECT ";
    // Columns are listed in binding order, so m_fields[i] is column i + 1 wherever values are
    // bound or read.
    for (size_t i = 0; i < m_fields.size(); ++i) {
      if (i) sql += ",";
      sql += m_fields[i].field.name.c_str();
    }
    sql += " FROM ";
    sql += table;
  }
  // The filter is appended to a caller's own SELECT too, so with a filter set that text must end
  // where a WHERE clause can follow.
  if (!m_strFilter.IsEmpty()) sql += CString(" WHERE ") + m_strFilter;
  m_strSQL = sql;
  // Kept so that Requery can tell whether the prepared text still matches the filter.
  m_preparedFilter = m_strFilter;

  free_statement();
  void* stmt = nullptr;
  check(d::alloc_statement(m_pDatabase->m_hdbc, &stmt), "SQLAllocHandle");
  // Stored before anything further can throw, so that Close frees the handle if a later step
  // fails.
  m_hstmt = stmt;
  std::string text = d::to_driver_text(m_strSQL.view());
  check(d::prepare(stmt, text), "SQLPrepare");
  int16_t columns = 0;
  check(d::result_columns(stmt, &columns), "SQLNumResultCols");
  // The sign is tested first, because a negative count would turn into a huge size_t.
  if (columns < 0 || static_cast<size_t>(columns) != m_fields.size()) {
    std::string msg = "The statement returns " + std::to_string(columns) + " columns, " +
                      std::to_string(m_fields.size()) + " fields bound: " + m_strSQL.str();
    AfxThrowDBException(kSqlError, msg.c_str(), "07009");
  }
  int16_t markers = 0;
  check(d::num_params(stmt, &markers), "SQLNumParams");
  // Each marker needs exactly one bound value; a mismatch is reported here with both counts and
  // the SQL rather than later by the driver.
  if (markers < 0 || static_cast<size_t>(markers) != m_params.size()) {
    std::string msg = "The statement has " + std::to_string(markers) + " parameter markers, " +
                      std::to_string(m_params.size()) + " parameters bound: " + m_strSQL.str();
    AfxThrowDBException(kSqlError, msg.c_str(), "07002");
  }
  // The driver gets addresses, not values. A new execute therefore picks up whatever param_value
  // holds then, without binding again.
  for (size_t i = 0; i < m_params.size(); ++i) {
    Binding& p = m_params[i];
    check(d::bind_long_parameter(stmt, static_cast<uint16_t>(i + 1), &p.param_value, &p.param_indicator),
          "SQLBindParameter");
  }
  bind_columns();
}

// Sets m_columnsBound, by which read_row later chooses its path. Column buffers are attached here
// once per prepared statement, after m_fields has its final size.
void CRecordset::bind_columns() {
  // Bound columns are filled by SQLFetch in one call per row, instead of one SQLGetData per column.
  // Only with a driver that lets SQLGetData read a bound column again (a text longer than its buffer)
  // and an unbound column anywhere (the long binary field, read on request).
  m_columnsBound = d::get_data_any_column(m_pDatabase->m_hdbc);
  if (!m_columnsBound) return;
  for (size_t i = 0; i < m_fields.size(); ++i) {
    Binding& b = m_fields[i];
    const uint16_t col = static_cast<uint16_t>(i + 1);
    switch (b.field.kind) {
      // These three kinds arrive as a 32-bit integer, and read_bound_row narrows them to the
      // member's type.
      case CFieldExchange::Kind::int32:
      case CFieldExchange::Kind::boolean:
      case CFieldExchange::Kind::byte:
        check(d::bind_column(m_hstmt, col, 0, &b.column_int, sizeof b.column_int, &b.column_indicator), "SQLBindCol");
        break;
      case CFieldExchange::Kind::real:
        check(d::bind_column(m_hstmt, col, 1, &b.column_real, sizeof b.column_real, &b.column_indicator),
              "SQLBindCol");
        break;
      case CFieldExchange::Kind::text: {
        // Room for the kept characters at four UTF-8 bytes each; a longer value is read again in full.
        const size_t room = std::clamp<size_t>(4 * static_cast<size_t>(b.field.max_length) + 8, 64, 16384);
        // A maximum of 50 gives 208 bytes; 5 gives 28, raised to 64; 10000 gives 40008, lowered to
        // 16384. The buffer must not be resized after this, since the driver keeps its address.
        b.column_text.assign(room, '\0');
        check(d::bind_column(m_hstmt, col, 2, b.column_text.data(), static_cast<int64_t>(room), &b.column_indicator),
              "SQLBindCol");
        break;
      }
      case CFieldExchange::Kind::long_binary:
        break;
    }
  }
}

// Checks the arguments, collects the bindings, then prepares, runs and loads the first row. An
// empty result is no error: it returns TRUE with both IsBOF and IsEOF true.
BOOL CRecordset::Open(UINT nOpenType, const char* lpszSQL, DWORD dwOptions) {
  PLAT_ASSERT(!IsOpen());
  if (nOpenType == dynamic) AfxThrowDBException(kSqlError, "Dynamic record sets are not supported");
  if (nOpenType != forwardOnly && nOpenType != dynaset && nOpenType != snapshot && nOpenType != useDefaultType)
    AfxThrowDBException(kSqlError, "Unknown record set open type");
  if (nOpenType == forwardOnly && !(dwOptions & readOnly))
    AfxThrowDBException(kSqlError,
                        "A forward-only record set opens read-only (option readOnly); open a dynaset to update");
  if (m_pDatabase == nullptr || !m_pDatabase->IsOpen())
    AfxThrowDBException(kSqlError, "The record set's database is not open");
  collect_bindings();
  m_mode = EditMode::none;
  // Kept for Requery, which may have to build the statement again. Null and empty text become the
  // same here, and both lead to GetDefaultSQL.
  m_openSQL = lpszSQL != nullptr ? CString(lpszSQL) : CString();
  // Entered before the statement exists; Close takes the set out again, also when a step below
  // fails.
  m_pDatabase->m_recordsets.push_back(this);
  try {
    build_and_prepare(lpszSQL);
    // An UPDATE finds its row by the key fields, so a set without one stays read-only.
    bool has_key = std::any_of(m_fields.begin(), m_fields.end(), [](const Binding& b) { return b.field.key; });
    m_updatable = nOpenType != forwardOnly && !(dwOptions & readOnly) && !m_tableSQL.empty() && has_key;
    m_append_only = (dwOptions & appendOnly) != 0;
    execute_and_fetch_first();
  } catch (...) {
    Close();
    throw;
  }
  return TRUE;
}

// Throws once for the armed point. The mark is cleared before the throw, so a repeated call goes
// through.
void CRecordset::check_injected(InjectedFailure where) {
  if (m_injected != where) return;
  m_injected = InjectedFailure::none;
  const char* text = "Injected failure of the fetch";
  if (where == InjectedFailure::execute) text = "Injected failure of the statement's execution";
  if (where == InjectedFailure::update) text = "Injected failure of the update statement";
  if (where == InjectedFailure::commit) text = "Injected failure of the commit";
  AfxThrowDBException(kSqlError, text, "HY000");
}

void CRecordset::execute_and_fetch_first() {
  // Until a row is read there is no current row, so a failure below leaves none.
  m_bof = m_eof = true;
  // The members' current values are copied into the bound storage just before the execute, so a
  // caller changes a parameter by assigning the member and calling Requery.
  for (Binding& p : m_params) p.param_value = *static_cast<int32_t*>(p.field.value);
  ++m_executions;
  check_injected(InjectedFailure::execute);
  check(d::execute(m_hstmt), "SQLExecute");
  fetch();
  // With no rows both flags end up true; with a first row both are false.
  m_bof = m_eof;
}

// Moves to the next row. m_eof is set first and cleared last, so a failure in between leaves no
// current row.
void CRecordset::fetch() {
  m_eof = true;
  check_injected(InjectedFailure::fetch);
  bool no_data = false;
  check(d::fetch(m_hstmt, &no_data), "SQLFetch");
  if (no_data) {
    // The members keep the last row's values at the end; just the null flags change.
    for (Binding& b : m_fields) b.is_null = true;
    // At the end the cursor is closed, so that an idle set holds no lock on the file.
    (void)d::close_cursor(m_hstmt);
    return;
  }
  read_row();
  m_eof = false;
}

// Moves the values SQLFetch left in the bindings into the caller's members, putting the declared
// default in place of null.
void CRecordset::read_bound_row() {
  for (size_t i = 0; i < m_fields.size(); ++i) {
    Binding& b = m_fields[i];
    b.is_null = b.column_indicator == d::kNullData;
    switch (b.field.kind) {
      case CFieldExchange::Kind::int32:
        *static_cast<int32_t*>(b.field.value) = b.is_null ? static_cast<int32_t>(b.field.null_default) : b.column_int;
        break;
      case CFieldExchange::Kind::boolean:
        *static_cast<BOOL*>(b.field.value) = b.is_null ? static_cast<BOOL>(b.field.null_default) : (b.column_int != 0);
        break;
      // Values outside a byte are clamped: 300 becomes 255 and -1 becomes 0.
      case CFieldExchange::Kind::byte:
        *static_cast<BYTE*>(b.field.value) = b.is_null ? static_cast<BYTE>(b.field.null_default)
                                                       : static_cast<BYTE>(std::clamp(b.column_int, 0, 255));
        break;
      case CFieldExchange::Kind::real:
        *static_cast<double*>(b.field.value) = b.is_null ? 0.0 : b.column_real;
        break;
      case CFieldExchange::Kind::text: {
        auto& value = *static_cast<CString*>(b.field.value);
        const size_t max = static_cast<size_t>(b.field.max_length);
        if (b.is_null) {
          value.Empty();
          break;
        }
        const int64_t ind = b.column_indicator;
        // The buffer also holds the terminator. In a 64-byte buffer a 63-byte text fits, while an
        // indicator of 64 means it was cut.
        if (ind == d::kNoTotal || ind < 0 || ind >= static_cast<int64_t>(b.column_text.size())) {
          // Longer than the buffer: the whole value, as the unbound path reads it.
          std::string utf8;
          check(d::get_text(m_hstmt, static_cast<uint16_t>(i + 1), &utf8, &b.is_null), "SQLGetData");
          value = CString(plat::odbc::field_text_from_driver(utf8, max));
          break;
        }
        const std::string_view utf8(b.column_text.data(), static_cast<size_t>(ind));
        // Plain ASCII that fits reads as it stands (the common case, without a conversion's copies).
        const bool plain = utf8.size() <= max && std::all_of(utf8.begin(), utf8.end(), [](char c) {
                             return c != '\0' && static_cast<unsigned char>(c) < 0x80;
                           });
        // Assigning from a pointer stops at the first zero byte, so text containing one takes the
        // converting path.
        if (plain)
          value = b.column_text.data();  // terminated by the driver after `ind` bytes
        else
          value = CString(plat::odbc::field_text_from_driver(utf8, max));
        break;
      }
      // The data stays with the driver until GetLongBinary asks for it. Whether it is null is not
      // known before then, so the flag reads false.
      case CFieldExchange::Kind::long_binary: {
        auto* lb = static_cast<CLongBinary*>(b.field.value);
        lb->m_data.clear();
        lb->m_bFetched = FALSE;
        b.is_null = false;
        break;
      }
    }
  }
}

void CRecordset::read_row() {
  if (m_columnsBound) {
    read_bound_row();
    return;
  }
  // Without bound columns each value needs its own SQLGetData, and the driver has not promised any
  // order but the ascending one.
  for (size_t i = 0; i < m_fields.size(); ++i) {
    Binding& b = m_fields[i];
    uint16_t col = static_cast<uint16_t>(i + 1);
    switch (b.field.kind) {
      case CFieldExchange::Kind::int32: {
        int32_t v = 0;
        check(d::get_long(m_hstmt, col, &v, &b.is_null), "SQLGetData");
        *static_cast<int32_t*>(b.field.value) = b.is_null ? static_cast<int32_t>(b.field.null_default) : v;
        break;
      }
      case CFieldExchange::Kind::boolean: {
        // Through the integer, not the bit type: the driver reads -1 (an Access file's TRUE) as 0.
        int32_t v = 0;
        check(d::get_long(m_hstmt, col, &v, &b.is_null), "SQLGetData");
        *static_cast<BOOL*>(b.field.value) = b.is_null ? static_cast<BOOL>(b.field.null_default) : (v != 0);
        break;
      }
      case CFieldExchange::Kind::byte: {
        // Through the integer and clamped: the driver's byte type wraps 300 round to 44.
        int32_t v = 0;
        check(d::get_long(m_hstmt, col, &v, &b.is_null), "SQLGetData");
        *static_cast<BYTE*>(b.field.value) =
            b.is_null ? static_cast<BYTE>(b.field.null_default) : static_cast<BYTE>(std::clamp(v, 0, 255));
        break;
      }
      case CFieldExchange::Kind::real:
        check(d::get_double(m_hstmt, col, static_cast<double*>(b.field.value), &b.is_null), "SQLGetData");
        break;
      case CFieldExchange::Kind::text: {
        // The whole value is read, then converted and cut: the limit is on the 1252 bytes.
        std::string utf8;
        check(d::get_text(m_hstmt, col, &utf8, &b.is_null), "SQLGetData");
        *static_cast<CString*>(b.field.value) =
            CString(plat::odbc::field_text_from_driver(utf8, static_cast<size_t>(b.field.max_length)));
        break;
      }
      case CFieldExchange::Kind::long_binary: {
        // Read on request only (GetLongBinary): it is the last column, so SQLGetData's order holds.
        auto* lb = static_cast<CLongBinary*>(b.field.value);
        lb->m_data.clear();
        lb->m_bFetched = FALSE;
        b.is_null = false;
        break;
      }
    }
  }
}

// Loads the binary field of the current row on first request and keeps it until the next row is
// read. TRUE is also the answer for a null column; IsFieldNull tells the two apart afterwards.
BOOL CRecordset::GetLongBinary(CLongBinary& value) {
  for (Binding& b : m_fields) {
    if (b.field.value != &value) continue;
    // Tested before the open check, so data already fetched is still answered after Close.
    if (value.m_bFetched) return TRUE;
    if (!IsOpen() || m_eof) return FALSE;
    bool is_null = false;
    // The distance from the start of m_fields gives the column number: the third binding is at
    // distance 2, hence column 3.
    check(d::get_binary(m_hstmt, static_cast<uint16_t>(&b - m_fields.data() + 1), &value.m_data, &is_null),
          "SQLGetData");
    b.is_null = is_null;
    value.m_bFetched = TRUE;
    return TRUE;
  }
  PLAT_ASSERT(!"GetLongBinary: not a bound field of this record set");
  return FALSE;
}

// Runs the query again from the first row. The prepared statement is reused if filter, counts and
// parameter addresses are unchanged; otherwise it is built anew.
BOOL CRecordset::Requery() {
  if (!IsOpen()) AfxThrowDBException(kSqlError, "Requery on a record set that is not open");
  // Set before anything can fail, so that a failed Requery leaves no current row.
  m_bof = m_eof = true;
  m_mode = EditMode::none;
  // The parameter list or the filter may have changed since the statement was prepared.
  CFieldExchange fx;
  DoFieldExchange(&fx);
  // Parameters are compared by address, not value, because execute_and_fetch_first copies the
  // values in each time.
  bool same = m_strFilter == m_preparedFilter && fx.params.size() == m_params.size() &&
              fx.fields.size() == m_fields.size();
  for (size_t i = 0; same && i < m_params.size(); ++i) same = fx.params[i].value == m_params[i].field.value;
  if (same) {
    // ODBC refuses to execute a statement whose cursor is still open. Closing it again after the
    // end was reached does no harm.
    check(d::close_cursor(m_hstmt), "SQLFreeStmt");
  } else {
    try {
      collect_bindings();
      build_and_prepare(m_openSQL.IsEmpty() ? nullptr : static_cast<const char*>(m_openSQL));
    } catch (...) {
      // The set keeps no half-prepared statement; it is open no longer.
      Close();
      throw;
    }
  }
  // A failure here leaves the set open without a current row, unlike in Open, so Requery can be
  // tried again.
  execute_and_fetch_first();
  return TRUE;
}

// Leaves the current row; an AddNew or Edit without its Update is dropped silently. On an empty
// set it throws, since m_eof is already true.
void CRecordset::MoveNext() {
  if (!IsOpen()) AfxThrowDBException(kSqlError, "MoveNext on a record set that is not open");
  if (m_eof) AfxThrowDBException(kSqlError, "MoveNext past the end of the record set");
  m_bof = false;
  m_mode = EditMode::none;
  fetch();
}

void CRecordset::MovePrev() { AfxThrowDBException(kSqlError, "The record set reads forward only: no MovePrev"); }

void CRecordset::MoveFirst() {
  AfxThrowDBException(kSqlError, "The record set reads forward only: no MoveFirst (Requery starts again)");
}

// ---- writing -------------------------------------------------------------------------------------

BOOL CRecordset::CanUpdate() const { return IsOpen() && m_updatable && !m_append_only ? TRUE : FALSE; }
// The appendOnly option bars Edit but not AddNew, so m_append_only plays no part here.
BOOL CRecordset::CanAppend() const { return IsOpen() && m_updatable ? TRUE : FALSE; }

// Gives the members their starting values for a new record. The null flags are not touched.
void CRecordset::set_defaults() {
  for (Binding& b : m_fields) {
    switch (b.field.kind) {
      case CFieldExchange::Kind::int32:
        *static_cast<int32_t*>(b.field.value) = static_cast<int32_t>(b.field.null_default);
        break;
      case CFieldExchange::Kind::boolean:
        *static_cast<BOOL*>(b.field.value) = static_cast<BOOL>(b.field.null_default);
        break;
      case CFieldExchange::Kind::byte:
        *static_cast<BYTE*>(b.field.value) = static_cast<BYTE>(b.field.null_default);
        break;
      case CFieldExchange::Kind::real:
        *static_cast<double*>(b.field.value) = 0.0;
        break;
      case CFieldExchange::Kind::text:
        static_cast<CString*>(b.field.value)->Empty();
        break;
      case CFieldExchange::Kind::long_binary: {
        auto* lb = static_cast<CLongBinary*>(b.field.value);
        lb->m_data.clear();
        lb->m_bFetched = FALSE;
        break;
      }
    }
  }
}

namespace {

// The value of a bound field, as compared by Update and written by it.
void save_value(const CFieldExchange::Field& f, int64_t& i, double& r, std::string& s) {
  // All three outputs are reset first, so the parts this kind does not use compare equal.
  i = 0;
  r = 0.0;
  s.clear();
  switch (f.kind) {
    case CFieldExchange::Kind::int32: i = *static_cast<const int32_t*>(f.value); break;
    // Reduced to 1 or 0, so changing a member from 1 to 5 is no change.
    case CFieldExchange::Kind::boolean: i = *static_cast<const BOOL*>(f.value) != 0 ? 1 : 0; break;
    case CFieldExchange::Kind::byte: i = *static_cast<const BYTE*>(f.value); break;
    case CFieldExchange::Kind::real: r = *static_cast<const double*>(f.value); break;
    // The text is cut to the length that reading keeps. With a maximum of 3, "abcd" and "abcx"
    // both give "abc", so that difference is neither noticed nor written.
    case CFieldExchange::Kind::text: {
      const CString& text = *static_cast<const CString*>(f.value);
      s = text.str();
      if (f.max_length >= 0 && s.size() > static_cast<size_t>(f.max_length)) s.resize(static_cast<size_t>(f.max_length));
      break;
    }
    // Binary data that has not been fetched compares as empty.
    case CFieldExchange::Kind::long_binary: {
      const auto& data = static_cast<const CLongBinary*>(f.value)->m_data;
      s.assign(data.begin(), data.end());
      break;
    }
  }
}

}  // namespace

// Compares a member with its value at AddNew or Edit, so m_saved must have been filled by one of
// them. A dirty mark forces TRUE, but clearing the mark does not hide a real difference.
bool CRecordset::field_changed(size_t i) const {
  if (i < m_dirty.size() && m_dirty[i]) return true;
  Saved now;
  save_value(m_fields[i].field, now.i, now.r, now.s);
  const Saved& before = m_saved[i];
  return now.i != before.i || now.r != before.r || now.s != before.s;
}

// Needs no current row, so it works on an empty set too. It overwrites the members with their
// defaults.
void CRecordset::AddNew() {
  if (!CanAppend()) AfxThrowDBException(kSqlError, "AddNew: the record set cannot add records");
  set_defaults();
  // The defaults are the baseline: a field left alone, or assigned its default again, is left out
  // of the INSERT. SetFieldDirty forces such a field in.
  m_saved.assign(m_fields.size(), Saved{});
  for (size_t i = 0; i < m_fields.size(); ++i) save_value(m_fields[i].field, m_saved[i].i, m_saved[i].r, m_saved[i].s);
  m_dirty.assign(m_fields.size(), false);
  m_mode = EditMode::adding;
}

// Takes the members' present values as the baseline, so it must be called before they are changed.
// The saved key values later locate the row.
void CRecordset::Edit() {
  if (!CanUpdate()) AfxThrowDBException(kSqlError, "Edit: the record set cannot update records");
  if (m_eof) AfxThrowDBException(kSqlError, "Edit: there is no current record");
  m_saved.assign(m_fields.size(), Saved{});
  for (size_t i = 0; i < m_fields.size(); ++i) save_value(m_fields[i].field, m_saved[i].i, m_saved[i].r, m_saved[i].s);
  m_dirty.assign(m_fields.size(), false);
  m_mode = EditMode::editing;
}

// Ends the edit but does not put the row's values back into the members.
void CRecordset::CancelUpdate() {
  m_mode = EditMode::none;
  m_dirty.clear();
}

// Has no effect outside AddNew or Edit, when m_dirty may be empty.
void CRecordset::SetFieldDirty(void* pv, BOOL bDirty) {
  if (m_mode == EditMode::none) return;
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (m_fields[i].field.value == pv) m_dirty[i] = bDirty != 0;
}

// Runs one INSERT or UPDATE and requires that it changes exactly one row. The values must be
// gathered in the order of the markers Update wrote.
void CRecordset::run_write(const std::string& sql, const std::vector<size_t>& columns, bool with_key) {
  // Values bound: the written fields, then (for an UPDATE) the key fields as read.
  struct Value {
    int32_t i = 0;
    double r = 0.0;
    std::string bytes;
    int kind = 0;
    int64_t indicator = 0;
  };
  std::vector<Value> values;
  auto add_value = [&](const CFieldExchange::Field& f, int64_t i, double r, const std::string& s) {
    Value v;
    switch (f.kind) {
      case CFieldExchange::Kind::real: v.kind = 1; v.r = r; break;
      case CFieldExchange::Kind::text: v.kind = 2; v.bytes = d::to_driver_text(s); break;
      case CFieldExchange::Kind::long_binary: v.kind = 3; v.bytes = s; break;
      default: v.kind = 0; v.i = static_cast<int32_t>(i); break;
    }
    values.push_back(std::move(v));
  };
  for (size_t c : columns) {
    Saved now;
    save_value(m_fields[c].field, now.i, now.r, now.s);
    add_value(m_fields[c].field, now.i, now.r, now.s);
  }
  // Keys are taken from m_saved, so a key itself can be edited. Changing ID from 5 to 7 binds 7 in
  // the SET part and 5 in the WHERE part.
  if (with_key)
    for (size_t k = 0; k < m_fields.size(); ++k)
      if (m_fields[k].field.key) add_value(m_fields[k].field, m_saved[k].i, m_saved[k].r, m_saved[k].s);

  // A statement of its own, so the SELECT in m_hstmt stays prepared and bound.
  void* stmt = nullptr;
  check(d::alloc_statement(m_pDatabase->m_hdbc, &stmt), "SQLAllocHandle");
  // Frees the handle on every way out, exceptions included. Being declared after the values, it
  // goes first, while the buffers bound to it still exist.
  struct Free {
    void* h;
    ~Free() { d::free_statement(h); }
  } free_on_exit{stmt};
  check(d::prepare(stmt, d::to_driver_text(sql)), "SQLPrepare");
  // Addresses are taken only now that the vector is complete; another push_back could move the
  // elements and leave the driver with dead pointers.
  for (size_t i = 0; i < values.size(); ++i) {
    Value& v = values[i];
    void* data = v.kind == 0 ? static_cast<void*>(&v.i) : v.kind == 1 ? static_cast<void*>(&v.r) : v.bytes.data();
    check(d::bind_input(stmt, static_cast<uint16_t>(i + 1), v.kind, data, static_cast<int64_t>(v.bytes.size()),
                        &v.indicator),
          "SQLBindParameter");
  }
  ++m_executions;
  check_injected(InjectedFailure::update);
  int64_t rows = 0;
  // Kept out of check at first, because Status::ok counts 100 as a failure.
  const d::Status executed = d::execute(stmt);
  // An UPDATE that meets no row answers SQL_NO_DATA (100).
  if (executed.rc != 100) {
    check(executed, "SQLExecute");
    check(d::row_count(stmt, &rows), "SQLRowCount");
  }
  // No row means that the saved key matches nothing, and 2 or more that it is not unique. The
  // throw makes Update roll back a transaction it began itself.
  if (rows != 1) {
    std::string msg = "The save changed " + std::to_string(rows) + " rows instead of one: " + sql;
    AfxThrowDBException(kSqlError, msg.c_str(), "HY000");
  }
}

// Sends the changed fields as one INSERT or UPDATE. Edit mode and dirty marks are cleared after
// success, not on the failure path.
BOOL CRecordset::Update() {
  if (!IsOpen() || m_mode == EditMode::none)
    AfxThrowDBException(kSqlError, "Update without AddNew or Edit");
  std::vector<size_t> columns;
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (field_changed(i)) columns.push_back(i);
  // With nothing changed no statement is sent and FALSE is returned; after AddNew this means that
  // no record is added.
  if (columns.empty()) {
    m_mode = EditMode::none;
    return FALSE;
  }
  std::string sql;
  const bool adding = m_mode == EditMode::adding;
  if (adding) {
    // Columns and markers come from the same list, as in "INSERT INTO Items (ID, Name) VALUES (?,
    // ?)".
    sql = "INSERT INTO " + m_tableSQL + " (";
    for (size_t n = 0; n < columns.size(); ++n) sql += (n ? ", " : "") + m_fields[columns[n]].field.name;
    sql += ") VALUES (";
    for (size_t n = 0; n < columns.size(); ++n) sql += n ? ", ?" : "?";
    sql += ")";
  } else {
    sql = "UPDATE " + m_tableSQL + " SET ";
    for (size_t n = 0; n < columns.size(); ++n) sql += (n ? ", " : "") + m_fields[columns[n]].field.name + " = ?";
    sql += " WHERE ";
    bool first = true;
    // Key conditions follow the order of m_fields, as run_write binds them: "UPDATE Items SET Name
    // = ? WHERE ID = ?".
    for (const Binding& b : m_fields) {
      if (!b.field.key) continue;
      sql += (first ? "" : " AND ") + b.field.name + " = ?";
      first = false;
    }
  }
  CDatabase* db = m_pDatabase;
  // A transaction the caller has already begun is used as it is; committing it or rolling it back
  // remains the caller's task.
  const bool own = !db->m_inTrans;
  if (own) db->BeginTrans();
  try {
    run_write(sql, columns, !adding);
    if (own) {
      check_injected(InjectedFailure::commit);
      db->CommitTrans();
    }
  } catch (...) {
    // Rolls back just what was begun here, and only if the transaction is still open after the
    // failure.
    if (own && db->IsOpen() && db->m_inTrans) {
      try {
        db->Rollback();
      } catch (CException* e) {
        plat::ExceptionOwner owner(e);  // the first failure is the one reported
      }
    }
    throw;
  }
  m_mode = EditMode::none;
  m_dirty.clear();
  return TRUE;
}

// Clearing the handle is what makes IsOpen answer FALSE; the position and any pending edit go with
// the statement.
void CRecordset::free_statement() noexcept {
  d::free_statement(m_hstmt);
  m_hstmt = nullptr;
  m_bof = m_eof = true;
  m_mode = EditMode::none;
}

// May be called repeatedly, as after a failed Open followed by the destructor. A non-null
// m_pDatabase must still point to a live database. The bindings and the members' values stay as
// they are.
void CRecordset::Close() {
  free_statement();
  if (m_pDatabase != nullptr) {
    auto& list = m_pDatabase->m_recordsets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}
