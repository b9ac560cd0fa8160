// The framework's database classes over unixODBC (ODBC 3): CDatabase, CRecordset and CDBException.
//
// CDatabase::OpenEx takes a connect string (see <plat/odbc/connect.h> for the translation of Access
// and SQLite strings) and connects without ever showing a dialog. CRecordset reads rows: a derived
// class lists its bound fields and parameters in DoFieldExchange with the RFX_ functions, sets
// m_nFields and m_nParams, and opens the record set forward-only and read-only:
//
//   void POIRows::DoFieldExchange(CFieldExchange* pFX) {
//     pFX->SetFieldType(CFieldExchange::outputColumn);
//     RFX_Long(pFX, "[id]", m_id);
//     RFX_Text(pFX, "[name]", m_name, 255);
//     pFX->SetFieldType(CFieldExchange::param);
//     RFX_Long(pFX, "ID_Param", m_idParam);
//   }
//
// The statement is prepared once per Open; parameters are bound (never pasted into the SQL text);
// Requery executes it again with the current parameter values. Text is Windows-1252 inside (CString)
// and UTF-8 at the driver. Failures throw CDBException by pointer, as every exception of the layer:
//   catch (CException* e) { plat::ExceptionOwner owner(e); ... }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <plat/base/export.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/cobject.h>
#include <plat/mfc/cstring.h>
#include <plat/mfc/exceptions.h>

using RETCODE = int16_t;

// The text of every diagnostic record of the failing ODBC handle, one per line, in Windows-1252.
class PLAT_API CDBException : public CException {
 public:
  CDBException(RETCODE retCode, const char* error, const char* sqlState = "");

  BOOL GetErrorMessage(char* buf, UINT size, UINT* helpContext = nullptr) override;

  RETCODE m_nRetCode;
  CString m_strError;
  CString m_strStateNativeOrigin;  // "State:<SQLSTATE>" of the first record
  CString m_strSqlState;           // the SQLSTATE of the first record ("" when none)
};

// Throws a CDBException with the given text (Windows-1252) and return code.
[[noreturn]] PLAT_API void AfxThrowDBException(RETCODE retCode, const char* error, const char* sqlState = "");

class PLAT_API CDatabase : public CObject {
  DECLARE_DYNAMIC(CDatabase)

 public:
  enum DbOpenOptions : DWORD {
    openExclusive = 0x0001,
    openReadOnly = 0x0002,
    useCursorLib = 0x0004,
    noOdbcDialog = 0x0008,
    forceOdbcDialog = 0x0010,
  };

  CDatabase();
  ~CDatabase() override;
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Connects with the connect string (Windows-1252, "ODBC;" prefix allowed). Returns TRUE, or throws
  // CDBException. A string for a driver that cannot be loaded gives a text naming the Debian package
  // libsqliteodbc and scripts/install-deps. openReadOnly sets the connection's read-only access mode
  // (a driver that ignores it is no error); useCursorLib changes nothing (record sets here are
  // forward-only); no dialog is ever shown. Opening an open database is a programming error.
  virtual BOOL OpenEx(const char* lpszConnectString, DWORD dwOptions = 0);
  // Closes the open record sets' statements and the connection; harmless when not open.
  virtual void Close();
  BOOL IsOpen() const;
  // The connect string handed to the driver (after translation; UTF-8 text for the driver).
  const std::string& GetDriverConnect() const { return m_driverConnect; }

  // ODBC handles (SQLHDBC), for the record sets.
  void* m_hdbc = nullptr;

 private:
  friend class CRecordset;
  void* m_henv = nullptr;
  std::string m_driverConnect;
  std::vector<class CRecordset*> m_recordsets;
};

class CFieldExchange;

class PLAT_API CRecordset : public CObject {
  DECLARE_DYNAMIC(CRecordset)

 public:
  enum OpenType : UINT { dynaset = 0, snapshot = 1, forwardOnly = 2, dynamic = 3 };
  enum OpenOptions : DWORD {
    none = 0x0,
    appendOnly = 0x0008,
    readOnly = 0x0004,
  };
  static constexpr UINT useDefaultType = 0xFFFFFFFFu;  // AFX_DB_USE_DEFAULT_TYPE

  explicit CRecordset(CDatabase* pDatabase = nullptr);
  ~CRecordset() override;
  CRecordset(const CRecordset&) = delete;
  CRecordset& operator=(const CRecordset&) = delete;

  // Opens the record set: forward-only and read-only only (other types or options throw CDBException).
  // lpszSQL: a full statement when it begins with SELECT, else a table (or null for GetDefaultSQL()),
  // from which "SELECT <bound columns> FROM <table>" is built; " WHERE " + m_strFilter is appended when
  // the filter is not empty. The statement's column count must equal the bound field count. Fetches the
  // first row (IsEOF when there is none).
  virtual BOOL Open(UINT nOpenType = useDefaultType, const char* lpszSQL = nullptr, DWORD dwOptions = none);
  virtual void Close();
  // Executes the prepared statement again with the current parameter values and fetches the first row.
  virtual BOOL Requery();
  void MoveNext();

  BOOL IsOpen() const;
  BOOL IsBOF() const;
  BOOL IsEOF() const;
  // Whether the field at this address (a bound member) read NULL in the current row.
  BOOL IsFieldNull(const void* pv) const;

  virtual CString GetDefaultSQL();
  virtual CString GetDefaultConnect();
  virtual void DoFieldExchange(CFieldExchange* pFX);

  // The statement of the last Open, in Windows-1252 (for messages and tests).
  const CString& GetSQL() const { return m_strSQL; }

  CString m_strFilter;
  UINT m_nFields = 0;
  UINT m_nParams = 0;
  CDatabase* m_pDatabase;

  // For tests: how many times the statement was executed since construction, and a one-shot failure
  // of the next execute or fetch (it throws CDBException with SQLSTATE "HY000" as a driver would).
  enum class InjectedFailure { none, execute, fetch };
  int32_t GetExecutionCount() const { return m_executions; }
  void InjectFailureOnce(InjectedFailure where) { m_injected = where; }

 private:
  friend class CDatabase;
  struct Binding;
  void collect_bindings();
  void execute_and_fetch_first();
  void fetch();
  void read_row();
  void check_injected(InjectedFailure where);
  void free_statement() noexcept;

  void* m_hstmt = nullptr;
  CString m_strSQL;
  bool m_bof = true;
  bool m_eof = true;
  int32_t m_executions = 0;
  InjectedFailure m_injected = InjectedFailure::none;
  std::vector<Binding> m_fields;
  std::vector<Binding> m_params;
};

// Collects the bindings a record set names in DoFieldExchange.
class PLAT_API CFieldExchange {
 public:
  enum FieldType : UINT { noFieldType = 0, outputColumn = 1, param = 2 };
  void SetFieldType(UINT nFieldType) { m_nFieldType = nFieldType; }

  enum class Kind { int32, real, text };
  struct Field {
    std::string name;  // column or parameter name as written
    Kind kind;
    void* value;
    int32_t max_length;  // text: the most bytes kept (Windows-1252)
  };
  UINT m_nFieldType = noFieldType;
  std::vector<Field> fields;
  std::vector<Field> params;

  void add(const char* name, Kind kind, void* value, int32_t max_length);
};

PLAT_API void RFX_Long(CFieldExchange* pFX, const char* szName, int32_t& value);
PLAT_API void RFX_Double(CFieldExchange* pFX, const char* szName, double& value);
PLAT_API void RFX_Text(CFieldExchange* pFX, const char* szName, CString& value, int nMaxLength = 255,
                       int nColumnType = 12 /* SQL_VARCHAR */, short nScale = 0);

namespace plat::odbc {

// The text a text field holds after reading `utf8` from the driver: converted to Windows-1252 (a
// character outside it, or an invalid sequence, becomes "?") and cut to max_bytes.
PLAT_API std::string field_text_from_driver(std::string_view utf8, size_t max_bytes);

}  // namespace plat::odbc
