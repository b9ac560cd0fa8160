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

struct CRecordset::Binding {
  CFieldExchange::Field field;
  bool is_null = false;
  int32_t param_value = 0;  // the value bound for a long parameter, copied before each execute
  int64_t param_indicator = 0;
};

// ---- field exchange ------------------------------------------------------------------------------

void CFieldExchange::add(const char* name, Kind kind, void* value, int32_t max_length) {
  PLAT_ASSERT(m_nFieldType == outputColumn || m_nFieldType == param);
  Field f{name ? name : "", kind, value, max_length};
  (m_nFieldType == param ? params : fields).push_back(std::move(f));
}

void RFX_Long(CFieldExchange* pFX, const char* szName, int32_t& value) {
  pFX->add(szName, CFieldExchange::Kind::int32, &value, 0);
}

void RFX_Double(CFieldExchange* pFX, const char* szName, double& value) {
  // Parameters of this kind come with the record sets that write.
  PLAT_ASSERT(pFX->m_nFieldType == CFieldExchange::outputColumn);
  pFX->add(szName, CFieldExchange::Kind::real, &value, 0);
}

void RFX_Text(CFieldExchange* pFX, const char* szName, CString& value, int nMaxLength, int, short) {
  PLAT_ASSERT(pFX->m_nFieldType == CFieldExchange::outputColumn);
  pFX->add(szName, CFieldExchange::Kind::text, &value, std::max(nMaxLength, 0));
}

namespace plat::odbc {

std::string field_text_from_driver(std::string_view utf8, size_t max_bytes) {
  std::string text = detail::from_driver_text(utf8);
  if (text.size() > max_bytes) text.resize(max_bytes);
  return text;
}

}  // namespace plat::odbc

// ---- CRecordset ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRecordset, CObject)

namespace {

bool begins_with_select(const char* sql) {
  if (sql == nullptr) return false;
  while (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n') ++sql;
  static constexpr char kSelect[] = "select";
  for (size_t i = 0; i < 6; ++i)
    if (std::tolower(static_cast<unsigned char>(sql[i])) != kSelect[i]) return false;
  return sql[6] == '\0' || !(std::isalnum(static_cast<unsigned char>(sql[6])) || sql[6] == '_');
}

}  // namespace

CRecordset::CRecordset(CDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CRecordset::~CRecordset() { Close(); }

CString CRecordset::GetDefaultSQL() { return CString(); }

CString CRecordset::GetDefaultConnect() { return CString(); }

void CRecordset::DoFieldExchange(CFieldExchange*) {}

BOOL CRecordset::IsOpen() const { return m_hstmt != nullptr ? TRUE : FALSE; }
BOOL CRecordset::IsBOF() const { return m_bof ? TRUE : FALSE; }
BOOL CRecordset::IsEOF() const { return m_eof ? TRUE : FALSE; }

BOOL CRecordset::IsFieldNull(const void* pv) const {
  for (const auto& b : m_fields)
    if (b.field.value == pv) return b.is_null ? TRUE : FALSE;
  PLAT_ASSERT(!"IsFieldNull: not a bound field of this record set");
  return FALSE;
}

void CRecordset::collect_bindings() {
  CFieldExchange fx;
  DoFieldExchange(&fx);
  if (fx.fields.size() != m_nFields || fx.params.size() != m_nParams) {
    std::string text = "The record set binds " + std::to_string(fx.fields.size()) + " fields and " +
                       std::to_string(fx.params.size()) + " parameters, but declares m_nFields " +
                       std::to_string(m_nFields) + " and m_nParams " + std::to_string(m_nParams);
    AfxThrowDBException(kSqlError, text.c_str());
  }
  for (const auto& p : fx.params)
    if (p.kind != CFieldExchange::Kind::int32)
      AfxThrowDBException(kSqlError, "Only long parameters are supported");
  m_fields.clear();
  m_params.clear();
  for (auto& f : fx.fields) m_fields.push_back(Binding{std::move(f)});
  for (auto& p : fx.params) m_params.push_back(Binding{std::move(p)});
}

BOOL CRecordset::Open(UINT nOpenType, const char* lpszSQL, DWORD dwOptions) {
  PLAT_ASSERT(!IsOpen());
  if (nOpenType != forwardOnly || !(dwOptions & readOnly))
    AfxThrowDBException(kSqlError,
                        "Only forward-only, read-only record sets are supported (open type 2, option readOnly)");
  if (m_pDatabase == nullptr || !m_pDatabase->IsOpen())
    AfxThrowDBException(kSqlError, "The record set's database is not open");
  collect_bindings();

  CString sql;
  if (begins_with_select(lpszSQL)) {
    sql = lpszSQL;
  } else {
    CString table = (lpszSQL != nullptr && *lpszSQL) ? CString(lpszSQL) : GetDefaultSQL();
    sql = "SELECT ";
    for (size_t i = 0; i < m_fields.size(); ++i) {
      if (i) sql += ",";
      sql += m_fields[i].field.name.c_str();
    }
    sql += " FROM ";
    sql += table;
  }
  if (!m_strFilter.IsEmpty()) sql += CString(" WHERE ") + m_strFilter;
  m_strSQL = sql;

  void* stmt = nullptr;
  check(d::alloc_statement(m_pDatabase->m_hdbc, &stmt), "SQLAllocHandle");
  m_hstmt = stmt;
  m_pDatabase->m_recordsets.push_back(this);
  try {
    std::string text = d::to_driver_text(m_strSQL.view());
    check(d::prepare(stmt, text), "SQLPrepare");
    int16_t columns = 0;
    check(d::result_columns(stmt, &columns), "SQLNumResultCols");
    if (columns < 0 || static_cast<size_t>(columns) != m_fields.size()) {
      std::string msg = "The statement returns " + std::to_string(columns) + " columns, " +
                        std::to_string(m_fields.size()) + " fields bound: " + m_strSQL.str();
      AfxThrowDBException(kSqlError, msg.c_str(), "07009");
    }
    for (size_t i = 0; i < m_params.size(); ++i) {
      Binding& p = m_params[i];
      check(d::bind_long_parameter(stmt, static_cast<uint16_t>(i + 1), &p.param_value, &p.param_indicator),
            "SQLBindParameter");
    }
    execute_and_fetch_first();
  } catch (...) {
    Close();
    throw;
  }
  return TRUE;
}

void CRecordset::check_injected(InjectedFailure where) {
  if (m_injected != where) return;
  m_injected = InjectedFailure::none;
  AfxThrowDBException(kSqlError, where == InjectedFailure::execute ? "Injected failure of the statement's execution"
                                                                   : "Injected failure of the fetch",
                      "HY000");
}

void CRecordset::execute_and_fetch_first() {
  // Until a row is read there is no current row, so a failure below leaves none.
  m_bof = m_eof = true;
  for (Binding& p : m_params) p.param_value = *static_cast<int32_t*>(p.field.value);
  ++m_executions;
  check_injected(InjectedFailure::execute);
  check(d::execute(m_hstmt), "SQLExecute");
  fetch();
  m_bof = m_eof;
}

void CRecordset::fetch() {
  m_eof = true;
  check_injected(InjectedFailure::fetch);
  bool no_data = false;
  check(d::fetch(m_hstmt, &no_data), "SQLFetch");
  if (no_data) {
    for (Binding& b : m_fields) b.is_null = true;
    return;
  }
  read_row();
  m_eof = false;
}

void CRecordset::read_row() {
  for (size_t i = 0; i < m_fields.size(); ++i) {
    Binding& b = m_fields[i];
    uint16_t col = static_cast<uint16_t>(i + 1);
    switch (b.field.kind) {
      case CFieldExchange::Kind::int32:
        check(d::get_long(m_hstmt, col, static_cast<int32_t*>(b.field.value), &b.is_null), "SQLGetData");
        break;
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
    }
  }
}

BOOL CRecordset::Requery() {
  if (!IsOpen()) AfxThrowDBException(kSqlError, "Requery on a record set that is not open");
  m_bof = m_eof = true;
  check(d::close_cursor(m_hstmt), "SQLFreeStmt");
  execute_and_fetch_first();
  return TRUE;
}

void CRecordset::MoveNext() {
  if (!IsOpen()) AfxThrowDBException(kSqlError, "MoveNext on a record set that is not open");
  if (m_eof) AfxThrowDBException(kSqlError, "MoveNext past the end of the record set");
  m_bof = false;
  fetch();
}

void CRecordset::free_statement() noexcept {
  d::free_statement(m_hstmt);
  m_hstmt = nullptr;
  m_bof = m_eof = true;
}

void CRecordset::Close() {
  free_statement();
  if (m_pDatabase != nullptr) {
    auto& list = m_pDatabase->m_recordsets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}
