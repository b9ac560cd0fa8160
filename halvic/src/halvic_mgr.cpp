/*
 * Opens and closes the two ODBC sources and looks up one point's text by ID. Both setters go
 * through open_source, which leaves either a connection with its record set already queried, or
 * null pointers after a failure. QueryByID then changes the bound parameter and requeries, but
 * only when the ID differs from the last one that succeeded. Work that can throw runs inside
 * guarded, which turns the exception into error text.
 */
#include <halvic/halvic_mgr.h>

#include <algorithm>
#include <new>

#include <plat/mfc/exceptions.h>
#include <plat/odbc/connect.h>
#include <plat/odbc/database.h>

#include "poi_by_id.h"
#include "truck_stop.h"

using halvic::POIbyID;
using halvic::TruckStop;

CRuntimeClass HalvicMgr::classHalvicMgr = {"HalvicMgr", static_cast<int>(sizeof(HalvicMgr)), 0xFFFFu, nullptr,
                                           RUNTIME_CLASS(CObject)};

CRuntimeClass* HalvicMgr::_GetBaseClass() { return RUNTIME_CLASS(CObject); }

CRuntimeClass* HalvicMgr::GetRuntimeClass() const { return &classHalvicMgr; }

namespace {

// The framework's error text buffer: 512 bytes, so at most 511 characters.
constexpr UINT kErrorBufferSize = 512;

// The text of a caught exception, freeing it.
CString message_of(CException* e) {
  // Framework exceptions arrive as pointers the catcher must free; the owner does this on either
  // return, after the text has been copied out.
  plat::ExceptionOwner owner(e);
  char buf[kErrorBufferSize] = {0};
  if (!e->GetErrorMessage(buf, kErrorBufferSize)) return CString("Unknown database error");
  return CString(buf);
}

CString message_of(const std::exception& e) {
  std::string text = e.what();
  if (text.size() >= kErrorBufferSize) text.resize(kErrorBufferSize - 1);
  return CString(text);
}

// Runs f; an exception becomes its text in error. Returns whether f ran to its end.
template <typename F>
bool guarded(CString& error, F&& f) {
  // bad_alloc derives from std::exception, so its handler has to come first. The error argument is
  // written only when something was caught.
  try {
    f();
    return true;
  } catch (CException* e) {
    error = message_of(e);
  } catch (const std::bad_alloc&) {
    error = "Out of memory.";
  } catch (const std::exception& e) {
    error = message_of(e);
  }
  return false;
}

bool has_row(const CRecordset& rs) { return rs.IsOpen() && !rs.IsBOF() && !rs.IsEOF(); }

}  // namespace

HalvicMgr::HalvicMgr() = default;

HalvicMgr::~HalvicMgr() {
  CloseData();
  CloseDataTrucks();
}

void HalvicMgr::SetDescriptionColumnCount(int32_t count) { m_nDescriptionColumns = count; }

void HalvicMgr::GetVersion(int16_t& major, int16_t& minor, int32_t& build) const {
  major = 2;
  minor = 1;
  build = 0;
}

// Ownership stays with the manager: the pointer is dead once CloseData has run.
CRecordset* HalvicMgr::DescriptionRecordset() const { return m_pRecordset; }
CRecordset* HalvicMgr::TruckStopRecordset() const { return m_pRecordsetTrucks; }

void HalvicMgr::CloseData() {
  // Deleting closes; the layer's Close does not throw, but nothing may leave the library.
  CString ignored;
  guarded(ignored, [&] {
    // The record set goes before the connection it was built on. Each member becomes null before
    // its delete, so a second call deletes nothing and open_source sees the source as unset.
    delete std::exchange(m_pRecordset, nullptr);
    delete std::exchange(m_pDatabase, nullptr);
  });
  m_haveQueried = false;
}

void HalvicMgr::CloseDataTrucks() {
  CString ignored;
  guarded(ignored, [&] {
    delete std::exchange(m_pRecordsetTrucks, nullptr);
    delete std::exchange(m_pDatabaseTrucks, nullptr);
  });
  m_haveQueriedTrucks = false;
}

BOOL HalvicMgr::SetDatabase(const CString& a, const CString& b, const CString& c, const CString& password,
                            CString& error) {
  return open_source(false, a, b, c, password, error);
}

BOOL HalvicMgr::SetDatabaseTrucks(const CString& a, const CString& b, const CString& c, const CString& password,
                                  CString& error) {
  return open_source(true, a, b, c, password, error);
}

BOOL HalvicMgr::open_source(bool trucks, const CString& a, const CString& b, const CString& c,
                            const CString& password, CString& error) {
  // The database pointer alone marks a source as set; there is no switching to another source
  // while it is non-null.
  if ((trucks ? m_pDatabaseTrucks : m_pDatabase) != nullptr) return FALSE;
  trucks ? CloseDataTrucks() : CloseData();

  BOOL result = FALSE;
  bool ran = guarded(error, [&] {
    CString connect = a + c + b;
    if (!password.IsEmpty()) {
      // Braced when it holds ";" or braces, so that a password cannot add or override attributes.
      connect += ";UID=admin;PWD=";
      connect += CString(plat::odbc::quote_connect_value(password.view()));
    }
    // A reference to the member, not a local: if OpenEx or a later step throws, the member already
    // owns the object and the close call below deletes it.
    CDatabase*& db = trucks ? m_pDatabaseTrucks : m_pDatabase;
    db = new CDatabase;
    // With noOdbcDialog an incomplete connect string fails instead of prompting the user.
    db->OpenEx(connect, CDatabase::openReadOnly | CDatabase::useCursorLib | CDatabase::noOdbcDialog);
    if (trucks) {
      m_pRecordsetTrucks = new TruckStop(db);
      result = m_pRecordsetTrucks->Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
      // Open ran the query with the parameter's initial value.
      m_haveQueriedTrucks = result != FALSE;
      m_lastQueriedTrucks = m_pRecordsetTrucks->m_ID_Param;
    } else {
      // Outside 3..12 the statement and the bound fields would disagree.
      int32_t count = std::clamp(m_nDescriptionColumns, halvic::kMinDescriptionColumns, halvic::kMaxDescriptionColumns);
      m_pRecordset = new POIbyID(db);
      // Column count, m_nFields and statement must agree before Open. With count 5, m_nFields is
      // 7: id, ccsub and desc1 to desc5.
      m_pRecordset->SetColumnCount(count);
      m_pRecordset->m_nFields = static_cast<UINT>(count + 2);
      CString sql = m_pRecordset->BuildStatement();
      result = m_pRecordset->Open(CRecordset::forwardOnly, sql, CRecordset::readOnly);
      m_haveQueried = result != FALSE;
      // The parameter starts at 0, so a first QueryByID for ID 0 uses the rows Open fetched.
      m_lastQueried = m_pRecordset->m_ID_Param;
    }
  });
  // Closing resets the pointers to null, so the caller can try again with other strings.
  if (!ran || !result) {
    trucks ? CloseDataTrucks() : CloseData();
    return FALSE;
  }
  return TRUE;
}

BOOL HalvicMgr::QueryByID(int32_t id, uint32_t featureCode, CString& description, CString& part1, CString& part2,
                          CString& error) {
  description.Empty();
  part1.Empty();
  part2.Empty();
  if (m_pRecordset == nullptr) return FALSE;

  BOOL result = FALSE;
  bool ran = guarded(error, [&] {
    POIbyID& rs = *m_pRecordset;
    // Repeating an ID reuses the fetched row, so a change made in the database meanwhile is not
    // seen.
    if (!m_haveQueried || id != m_lastQueried) {
      // Forget the last id first: if the requery fails, the next call with this id queries again.
      m_haveQueried = false;
      rs.m_ID_Param = id;
      rs.Requery();
      m_haveQueried = true;
      m_lastQueried = id;
    }
    if (has_row(rs)) {
      CString text;
      // Columns are joined without a separator and trimmed only afterwards: "Open " and "daily "
      // give "Open daily".
      for (const CString& d : rs.m_desc) text += d;
      description = text.Trim();
      part1 = rs.m_ccsub.Left(2);
      part2 = rs.m_ccsub.Mid(2);
      result = TRUE;
    }
  });
  if (!ran) {
    // A failed query answers no row.
    description.Empty();
    part1.Empty();
    part2.Empty();
    result = FALSE;
  }

  // This runs even when the description query failed, so TRUE can come back together with an error
  // text. A failure here leaves the result of the first query standing.
  if (featureCode == kTruckStopFeatureCode && m_pRecordsetTrucks != nullptr) {
    guarded(error, [&] {
      TruckStop& ts = *m_pRecordsetTrucks;
      if (!m_haveQueriedTrucks || id != m_lastQueriedTrucks) {
        m_haveQueriedTrucks = false;
        ts.m_ID_Param = id;
        ts.Requery();
        m_haveQueriedTrucks = true;
        m_lastQueriedTrucks = id;
      }
      CString text = halvic::compose_truck_stop_text(ts);
      if (!text.IsEmpty()) {
        if (!description.IsEmpty()) description += "\r\n";
        description += text;
        result = TRUE;
      }
    });
  }
  return result;
}
