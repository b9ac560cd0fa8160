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
// The statement is prepared at Open; parameters are bound (never pasted into the SQL text) and their
// number must equal the statement's "?" markers. Requery executes it again with the current parameter
// values, or prepares it anew when the filter or the parameter list changed. Text is Windows-1252 inside
// (CString) and UTF-8 at the driver. A set that reaches its end closes its cursor (an idle reader holds
// no lock on the file). The fields' columns are bound, so that one SQLFetch fills a row, when the driver
// lets SQLGetData read any column (a text longer than its buffer is read again in full); else each
// field is read with SQLGetData.
//
// Writing: a record set over a plain table (the default SQL names a table), with at least one key field
// (pFX->MarkKey() after its RFX_ call) and opened with a type other than forward-only and without
// readOnly, can update (CanUpdate): AddNew sets every field to its default, Edit keeps the current row;
// Update then inserts the fields set (assigned a value other than the default, or SetFieldDirty) or
// writes the fields changed since Edit, every value bound, in a transaction that must change exactly
// one row (else rollback and CDBException). Such a set still reads forward only. Failures throw CDBException by pointer, as every exception of the layer:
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
  // Closes the open record sets' statements and the connection (an open transaction is rolled back);
  // harmless when not open.
  virtual void Close();
  BOOL IsOpen() const;

  // Transactions: BeginTrans turns autocommit off; CommitTrans and Rollback end the transaction and
  // turn it on again. Record sets' Update joins an open transaction. Failures throw CDBException.
  BOOL CanTransact() const { return IsOpen(); }
  BOOL BeginTrans();
  BOOL CommitTrans();
  BOOL Rollback();
  BOOL InTransaction() const { return m_inTrans ? TRUE : FALSE; }
  // Runs one statement that answers no rows (Windows-1252 text), inside an open transaction when there is
  // one. Failures throw CDBException.
  void ExecuteSQL(const char* lpszSQL);
  // The connect string handed to the driver (after translation; UTF-8 text for the driver).
  const std::string& GetDriverConnect() const { return m_driverConnect; }

  // ODBC handles (SQLHDBC), for the record sets.
  void* m_hdbc = nullptr;

 private:
  friend class CRecordset;
  void end_transaction(bool commit);
  void* m_henv = nullptr;
  bool m_inTrans = false;
  std::string m_driverConnect;
  std::vector<class CRecordset*> m_recordsets;
};

class CFieldExchange;

// A long binary field's value: its bytes are read only when asked for (CRecordset::GetLongBinary).
class PLAT_API CLongBinary {
 public:
  std::vector<uint8_t> m_data;
  BOOL m_bFetched = FALSE;  // whether m_data holds the current row's value
};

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

  // Opens the record set. forwardOnly reads; useDefaultType, dynaset and snapshot open a set that can
  // update (see above) and reads forward only; dynamic throws CDBException.
  // lpszSQL: a full statement when it begins with SELECT, else a table (or null for GetDefaultSQL()),
  // from which "SELECT <bound columns> FROM <table>" is built; " WHERE " + m_strFilter is appended when
  // the filter is not empty. The statement's column count must equal the bound field count. Fetches the
  // first row (IsEOF when there is none).
  virtual BOOL Open(UINT nOpenType = useDefaultType, const char* lpszSQL = nullptr, DWORD dwOptions = none);
  virtual void Close();
  // Executes the statement again with the current parameter values (prepared anew when the filter or
  // the parameter list changed) and fetches the first row. Ends add or edit mode.
  virtual BOOL Requery();
  void MoveNext();
  // The sets read forward only: these throw CDBException.
  void MovePrev();
  void MoveFirst();

  BOOL CanUpdate() const;
  BOOL CanAppend() const;
  void AddNew();
  void Edit();
  // Saves the new or edited record (see above). FALSE when nothing was set or changed (no statement
  // runs); TRUE when saved; CDBException on failure (the set then stays in add or edit mode).
  virtual BOOL Update();
  void CancelUpdate();
  // Marks a field (a bound member) as set, so that Update writes it whatever its value.
  void SetFieldDirty(void* pv, BOOL bDirty = TRUE);
  // Reads the current row's bytes of a long binary field into it (in chunks); TRUE when read.
  BOOL GetLongBinary(CLongBinary& value);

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
  // (update: the next Update's statement; commit: the next Update's commit.)
  enum class InjectedFailure { none, execute, fetch, update, commit };
  int32_t GetExecutionCount() const { return m_executions; }
  void InjectFailureOnce(InjectedFailure where) { m_injected = where; }

 private:
  friend class CDatabase;
  struct Binding;
  void collect_bindings();
  void execute_and_fetch_first();
  void fetch();
  void read_row();
  void read_bound_row();
  void bind_columns();
  void check_injected(InjectedFailure where);
  void free_statement() noexcept;
  void build_and_prepare(const char* lpszSQL);
  void set_defaults();
  bool field_changed(size_t i) const;
  void run_write(const std::string& sql, const std::vector<size_t>& columns, bool with_key);

  enum class EditMode { none, adding, editing };

 public:
  struct Saved;  // a field's value at AddNew or Edit (defined with the record set's code)

 private:
  void* m_hstmt = nullptr;
  bool m_updatable = false;
  bool m_append_only = false;
  EditMode m_mode = EditMode::none;
  std::vector<Saved> m_saved;   // the field values at AddNew or Edit
  std::vector<bool> m_dirty;
  CString m_preparedFilter;
  std::string m_tableSQL;     // the table of the last Open ("" for a full statement)
  CString m_openSQL;          // lpszSQL of the last Open
  CString m_strSQL;
  bool m_bof = true;
  bool m_eof = true;
  bool m_columnsBound = false;  // the fields' columns are bound (filled by SQLFetch)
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

  enum class Kind { int32, real, text, boolean, byte, long_binary };
  struct Field {
    std::string name;  // column or parameter name as written
    Kind kind;
    void* value;
    int32_t max_length;  // text: the most bytes kept (Windows-1252)
    int64_t null_default = 0;  // int32, boolean, byte: the value a NULL reads as (and AddNew's value)
    bool key = false;
  };
  UINT m_nFieldType = noFieldType;
  std::vector<Field> fields;
  std::vector<Field> params;

  void add(const char* name, Kind kind, void* value, int32_t max_length, int64_t null_default = 0);
  // Marks the field just named as (part of) the table's key: Edit's UPDATE finds the row by it.
  void MarkKey();
};

// nullDefault: the value a NULL reads as, and the field's value after AddNew.
PLAT_API void RFX_Long(CFieldExchange* pFX, const char* szName, int32_t& value, int32_t nullDefault = 0);
// Read as an integer (any non-zero value is TRUE, so the -1 of a converted Access file too); written 1 or 0.
PLAT_API void RFX_Bool(CFieldExchange* pFX, const char* szName, BOOL& value, BOOL nullDefault = FALSE);
// Read as an integer and clamped into 0-255.
PLAT_API void RFX_Byte(CFieldExchange* pFX, const char* szName, BYTE& value, BYTE nullDefault = 0);
// Listed in the statement (put it last); its bytes are read by GetLongBinary only, written only when set.
PLAT_API void RFX_LongBinary(CFieldExchange* pFX, const char* szName, CLongBinary& value);
PLAT_API void RFX_Double(CFieldExchange* pFX, const char* szName, double& value);
PLAT_API void RFX_Text(CFieldExchange* pFX, const char* szName, CString& value, int nMaxLength = 255,
                       int nColumnType = 12 /* SQL_VARCHAR */, short nScale = 0);

namespace plat::odbc {

// The text a text field holds after reading `utf8` from the driver: converted to Windows-1252 (a
// character outside it, or an invalid sequence, becomes "?") and cut to max_bytes.
PLAT_API std::string field_text_from_driver(std::string_view utf8, size_t max_bytes);

}  // namespace plat::odbc
