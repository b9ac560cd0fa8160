/*
 * Selects one wexgaz row by ID: BuildStatement lists the columns, DoFieldExchange binds them in
 * the same order, and the filter's placeholder takes m_ID_Param.
 */
#include "poi_by_id.h"

#include <algorithm>
#include <string>

#include <plat/base/assert.h>

namespace halvic {

IMPLEMENT_DYNAMIC(POIbyID, CRecordset)

POIbyID::POIbyID(CDatabase* db) : CRecordset(db) {
  m_nFields = static_cast<UINT>(kMinDescriptionColumns + 2);
  m_nParams = 1;
  m_strFilter = "(ID = ?)";
}

void POIbyID::SetColumnCount(int32_t count) {
  // The count indexes m_desc and kDesc, which both have 12 entries.
  PLAT_ASSERT(count >= kMinDescriptionColumns && count <= kMaxDescriptionColumns);
  m_nColumns = count;
}

CString POIbyID::BuildStatement() const {
  // No WHERE clause here: the base class adds it from m_strFilter.
  std::string sql = "SELECT wexgaz.id, wexgaz.ccsub";
  for (int32_t k = 1; k <= m_nColumns; ++k) sql += ", wexgaz.desc" + std::to_string(k);
  sql += " FROM wexgaz";
  return CString(sql);
}

CString POIbyID::GetDefaultSQL() { return CString("wexgaz"); }

void POIbyID::DoFieldExchange(CFieldExchange* pFX) {
  static const char* const kDesc[kMaxDescriptionColumns] = {"[desc1]", "[desc2]", "[desc3]",  "[desc4]",
                                                           "[desc5]", "[desc6]", "[desc7]",  "[desc8]",
                                                           "[desc9]", "[desc10]", "[desc11]", "[desc12]"};
  // Fields bind by position, so this order must follow BuildStatement, with m_nFields counting
  // each output call.
  pFX->SetFieldType(CFieldExchange::outputColumn);
  RFX_Long(pFX, "[id]", m_id);
  RFX_Text(pFX, "[ccsub]", m_ccsub, 255);
  for (int32_t k = 0; k < m_nColumns; ++k) RFX_Text(pFX, kDesc[k], m_desc[k], 255);
  pFX->SetFieldType(CFieldExchange::param);
  RFX_Long(pFX, "ID_Param", m_ID_Param);
}

}  // namespace halvic
