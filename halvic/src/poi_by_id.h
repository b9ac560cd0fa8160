// The description record set over table wexgaz: id, ccsub and desc1..descN for one id.
#pragma once

#include <cstdint>

#include <plat/mfc/cstring.h>
#include <plat/odbc/database.h>

namespace halvic {

inline constexpr int32_t kMinDescriptionColumns = 3;
inline constexpr int32_t kMaxDescriptionColumns = 12;

class POIbyID : public CRecordset {
  DECLARE_DYNAMIC(POIbyID)

 public:
  explicit POIbyID(CDatabase* db);

  // How many desc columns are bound and selected (3..12); set before Open, with m_nFields = count + 2.
  void SetColumnCount(int32_t count);
  int32_t ColumnCount() const { return m_nColumns; }
  // "SELECT wexgaz.id, wexgaz.ccsub, wexgaz.desc1, ..., wexgaz.descN FROM wexgaz".
  CString BuildStatement() const;

  int32_t m_id = 0;
  CString m_ccsub;
  CString m_desc[kMaxDescriptionColumns];  // desc1..desc12; those not bound stay empty
  int32_t m_ID_Param = 0;

  CString GetDefaultSQL() override;
  void DoFieldExchange(CFieldExchange* pFX) override;

 private:
  int32_t m_nColumns = kMinDescriptionColumns;
};

}  // namespace halvic
