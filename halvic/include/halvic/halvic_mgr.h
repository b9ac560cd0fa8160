// The point-of-interest description library's one exported class.
//
// A caller hands HalvicMgr two ODBC sources, one of general descriptions (table wexgaz) and one of
// truck stops (table truckstop), then asks for the description text of a point by its ID. The manager
// owns both connections and one forward-only, read-only record set on each; it never writes. Text is
// Windows-1252 (CString). Nothing thrown inside leaves the library: database errors come back as
// texts in the `error` arguments.
//
//   HalvicMgr mgr;
//   CString err, text, part1, part2;
//   mgr.SetDatabase("DRIVER={SQLite3};", path, "Database=", "", err);   // joined as a + c + b
//   if (mgr.QueryByID(1001, 0, text, part1, part2, err)) ...
//
// One caller thread; the object is not shared between threads.
#pragma once

#include <cstdint>

#include <plat/mfc/cobject.h>
#include <plat/mfc/cstring.h>

#define HALVIC_API __attribute__((visibility("default")))

class CDatabase;
class CRecordset;

namespace halvic {
class POIbyID;
class TruckStop;
}  // namespace halvic

class HALVIC_API HalvicMgr : public CObject {
 public:
  static CRuntimeClass classHalvicMgr;
  static CRuntimeClass* _GetBaseClass();
  CRuntimeClass* GetRuntimeClass() const override;

  // The feature code of the truck-stop category (type code 0x3C2A): its points also get the text of
  // their truck-stop row.
  static constexpr uint32_t kTruckStopFeatureCode = 142687274u;  // 0x08813C2A

  HalvicMgr();
  ~HalvicMgr() override;

  // The number of desc columns (desc1..descN) the description query reads; it takes effect at the next
  // SetDatabase, which clamps it into 3..12.
  void SetDescriptionColumnCount(int32_t count);
  void GetVersion(int16_t& major, int16_t& minor, int32_t& build) const;

  // Open the description (truck-stop) source with the connect string a + c + b, plus ";UID=admin;PWD="
  // and the password (braced when it holds ";", "{", "}" or blanks at its ends) when the password is not
  // empty. 0 at once when the source is already set (error untouched); on a failure the error text
  // (at most 511 characters), the source closed, and 0.
  BOOL SetDatabase(const CString& a, const CString& b, const CString& c, const CString& password, CString& error);
  BOOL SetDatabaseTrucks(const CString& a, const CString& b, const CString& c, const CString& password,
                         CString& error);

  // The description of one point: desc1..descN joined and trimmed; part1 the first two bytes of
  // ccsub, part2 the rest. Under the truck-stop feature code the truck-stop text is appended (after
  // "\r\n" when there is a description). 1 when something was found; 0 otherwise, with the error text
  // of a failed query in error (kept as it was when there was no failure).
  BOOL QueryByID(int32_t id, uint32_t featureCode, CString& description, CString& part1, CString& part2,
                 CString& error);

 protected:
  void CloseData();
  void CloseDataTrucks();
  // The record sets (null when the source is not set), for classes that look at the queries.
  CRecordset* DescriptionRecordset() const;
  CRecordset* TruckStopRecordset() const;

 private:
  BOOL open_source(bool trucks, const CString& a, const CString& b, const CString& c, const CString& password,
                   CString& error);

  CDatabase* m_pDatabase = nullptr;
  halvic::POIbyID* m_pRecordset = nullptr;
  CDatabase* m_pDatabaseTrucks = nullptr;
  halvic::TruckStop* m_pRecordsetTrucks = nullptr;
  int32_t m_nDescriptionColumns = 3;
  // The ids whose rows the record sets hold, kept apart from the parameters so that a failed query is
  // never mistaken for a done one.
  bool m_haveQueried = false;
  int32_t m_lastQueried = 0;
  bool m_haveQueriedTrucks = false;
  int32_t m_lastQueriedTrucks = 0;
};
