// The manager's user-edit database: opening and closing it, the box, ID and update record sets, the
// corrections of results and the one writer, UpdateObject.
#include <ambrel/qvl_mgr.h>
#include <plat/mfc/exceptions.h>
#include <plat/odbc/connect.h>
#include <plat/odbc/database.h>
#include <plat/sys/path.h>
#include <plat/text/codepage.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "mgr_reference.h"
#include "user_edits.h"
#include "working_copy.h"

namespace {

constexpr uint32_t kUserPointFC = 0x08810000u;
constexpr uint32_t kPoleNorthY = 0x53000000u;
constexpr uint32_t kPoleSouthY = 0xAD000000u;
// The placeholder box a new box record set is opened with.
constexpr uint32_t kPlaceholderX = 0x5CEB02B7u;
constexpr uint32_t kPlaceholderY = 0x6A1890A8u;

// A driver that supplies no text leaves the zeroed buffer starting with 0, and the fixed text is
// returned instead, so an error built from this is not left blank.
CString exception_message(CException* e) {
  char buf[2048] = {0};
  e->GetErrorMessage(buf, sizeof buf);
  return CString(buf[0] ? buf : "Unknown database error");
}

bool is_user_point_fc(uint32_t fc) {
  if (fc == kUserPointFC) return true;
  // Besides kUserPointFC itself, only a type at a deeper level passes, and only when QVLGetLevelFC
  // takes it back to kUserPointFC at that level.
  const int32_t level = QVLGetTypecodeLevelFC(kUserPointFC);
  return QVLGetTypecodeLevelFC(fc) > level && QVLGetLevelFC(level, fc) == kUserPointFC;
}

// Whether `to` differs from the location `from` (the longitude is not compared at a pole).
bool moved(const geoPoint& from, const geoPoint& to) {
  // At a pole all longitudes name the same spot, so a point there that differs only in x counts as
  // unmoved.
  return from.y != to.y || (from.x != to.x && from.y != kPoleNorthY && from.y != kPoleSouthY);
}

// Brings the record's type, name and location into r; the change bits found.
uint32_t apply_record(CQVLResult& r, const CUserEdits& rs) {
  // The bits add up over three comparisons: 8 for the type code, 4 for the name, 2 for the
  // location. A record that renames and moves a result gives 4 | 2 = 6; one that matches it gives
  // 0.
  uint32_t bits = 0;
  // The type code is the low half of FC99, so 0x08810012 gives 0x0012; a difference in the high
  // half alone sets no bit.
  const uint16_t typeCode = static_cast<uint16_t>(static_cast<uint32_t>(rs.m_FC99) & 0xFFFFu);
  if (r.m_nTypeCode != typeCode) {
    r.m_nTypeCode = typeCode;
    bits |= 8;
  }
  if (r.m_strName.str() != rs.m_Name.str()) {
    r.m_strName = rs.m_Name;
    bits |= 4;
  }
  QVLPackedPoint c{};
  r.GetCenter(c);
  const geoPoint at = rs.GetLocation();
  if (moved(geoPoint{c.x, c.y}, at)) {
    // Both corners get the same point, so a result that covered an area shrinks to a single
    // location.
    r.m_nLat1 = r.m_nLat2 = at.y;
    r.m_nLon1 = r.m_nLon2 = at.x;
    bits |= 2;
    // These values belong to the old position and would be wrong at the new one. The route data
    // below is reset too, but only where the result held a valid route point.
    r.m_nRouteExtra1 = r.m_nRouteExtra2 = 0;
    r.m_strState.Empty();
    r.m_strCountry.Empty();
    r.m_nFIPS = 0;
    r.m_nZIP = 0;
    if (UserEditsValidPoint(geoPoint{r.m_nRouteX, r.m_nRouteY})) {
      r.m_dRouteDistance = 0.0;
      r.m_nRouteSegment = -1;
      r.m_nRouteX = r.m_nRouteY = 0;
    }
  }
  return bits;
}

// Opens or requeries a record set in the mode its filter was built for.
void run(CUserEdits& rs, UINT openType, DWORD options) {
  if (rs.IsOpen())
    rs.Requery();
  else
    rs.Open(openType, nullptr, options);
}

// Reads to the end, which closes the cursor (the file is then not held by this reader).
void drain(CUserEdits& rs) {
  while (rs.IsOpen() && !rs.IsEOF()) rs.MoveNext();
}

// Whether a new copy of the template is a user-edit database: its table of points reads.
bool is_user_edit_database(const std::string& copy, std::string& why) {
  // Opening the set for ID 0 is enough: the query names the table and its columns, so a missing
  // one throws, while finding no record is no failure. The set is declared after the connection,
  // so it is destroyed first when something throws.
  try {
    CDatabase db;
    db.OpenEx(CQVLMgr::BuildUserEditConnect(CString(plat::utf8_to_cp1252(copy).c_str())),
              CDatabase::openReadOnly | CDatabase::noOdbcDialog);
    CUserEdits rs(&db);
    rs.SetID(0, -1);
    rs.BuildFilter(true);
    rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
    rs.Close();
    db.Close();
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    why = plat::cp1252_to_utf8(exception_message(e).str());
    return false;
  }
  return true;
}

}  // namespace

CString CQVLMgr::BuildUserEditConnect(const CString& path) {
  // The path is quoted because a semicolon would otherwise end the DBQ value. EXCLUSIVE=0 lets
  // other connections use the same file at the same time.
  return CString("ODBC;DBQ=") + CString(plat::odbc::quote_connect_value(path.str())) +
         ";Driver={Microsoft Access Driver (*.mdb)};DriverId=25;EXCLUSIVE=0";
}

CUserEdits* CQVLMgr::GetMBRrs(int32_t i) const {
  return i >= 0 && i < GetMBRrsCount() ? m_MBRrs[static_cast<size_t>(i)] : nullptr;
}

int32_t CQVLMgr::SetExceptionDatabase(int32_t a, const CString& templatePath, const CString& path, int32_t,
                                      int32_t enable, CString& err) {
  err.Empty();
  // Returns 0 with err empty when there is nothing to open, and leaves a database that is already
  // open as it is. A failed open also returns 0, but with a text in err.
  if (templatePath.IsEmpty() || path.IsEmpty() || enable == 0 || a != 0) return 0;
  return OpenSpatialExceptionDatabase(templatePath, path, err);
}

int32_t CQVLMgr::OpenSpatialExceptionDatabase(const CString& templatePath, const CString& path, CString& err) {
  err.Empty();
  if (templatePath.IsEmpty() || path.IsEmpty()) return 0;
  // A second open never stacks a connection on the first.
  CloseSpatialExceptionDatabase();
  const plat::MappedPath to = plat::map_path(path.view());
  const plat::MappedPath from = plat::map_path(templatePath.view());
  if (to.path.empty() || to.error != 0) {
    err = CString("The user-edit database ") + path + ": the folder does not exist";
    return 0;
  }
  // A path the driver cannot take is refused before any file is made for it.
  const plat::odbc::ConnectPlan plan = plat::odbc::translate_connect_string(BuildUserEditConnect(path).view());
  if (!plan.error.empty()) {
    err = CString("The user-edit database ") + path + ": " + CString(plat::utf8_to_cp1252(plan.error).c_str());
    return 0;
  }
  std::string why;
  // If the template path could not be mapped, its text is passed on as given. The check
  // is_user_edit_database goes along, so that a copy that does not read as a user-edit database is
  // refused with the reason in why.
  if (!ambrel::detail::ensure_working_copy(from.path.empty() ? templatePath.str() : from.path, to.path, why,
                                          is_user_edit_database)) {
    err = CString(why.c_str());
    return 0;
  }
  struct stat st{};
  if (::stat(to.path.c_str(), &st) != 0) {
    err = CString("Cannot read the status of the user-edit database ") + path;
    return 0;
  }
  // A read-only working copy is made writable.
  if (!(st.st_mode & S_IWUSR) && ::chmod(to.path.c_str(), st.st_mode | S_IWUSR) != 0) {
    err = CString("Cannot make the user-edit database writable: ") + path;
    return 0;
  }
  // Set only after the last check that can return early. The internal open reads the path from
  // here, and a failure there empties it again.
  m_strExceptionDBPath = path;
  return OpenSpatialExceptionDatabaseInternal(err);
}

int32_t CQVLMgr::OpenSpatialExceptionDatabaseInternal(CString& err) {
  const CString path = m_strExceptionDBPath;
  try {
    // The connection and the record sets are stored in their members before they are opened. When
    // an open throws, the catch block can therefore free the partly built state through
    // CloseSpatialExceptionDatabase.
    m_pExceptionDB = new CDatabase;
    m_pExceptionDB->OpenEx(BuildUserEditConnect(path), CDatabase::useCursorLib | CDatabase::noOdbcDialog);
    m_pIDrs = new CUserEdits(m_pExceptionDB);
    m_pIDrs->m_strPath = path;
    // All record sets share this one set of IDs, so a damaged record met by several of them is
    // reported once for as long as the database stays open.
    m_pIDrs->m_pNamedRows = &m_ref->unplaceableEdits;
    // ID 0 is only a first parameter to open the set with; later calls put in the ID they want and
    // requery.
    m_pIDrs->SetID(0, -1);
    m_pIDrs->BuildFilter(true);
    m_pIDrs->Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
    // A count of 0 still builds one box set (0 / kBoxesPerSet + 1 = 1), so a box query that the
    // driver refuses fails here and not in the first search.
    if (BuildNeededRecordsets(0, err) < 0 || !err.IsEmpty()) {
      err = CString("The user-edit database ") + path + ": " + err;
      CloseSpatialExceptionDatabase();
      return 0;
    }
    m_pUpdateRs = new CUserEdits(m_pExceptionDB);
    m_pUpdateRs->m_strPath = path;
    m_pUpdateRs->m_pNamedRows = &m_ref->unplaceableEdits;
    m_pUpdateRs->SetID(0, -1);
    m_pUpdateRs->BuildFilter(true);
    // The one set opened for writing, since UpdateObject needs AddNew and Edit; the ID and box
    // sets are forward-only and read-only.
    m_pUpdateRs->Open(CRecordset::useDefaultType, nullptr, CRecordset::none);
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    err = CString("The user-edit database ") + path + ": " + exception_message(e);
    CloseSpatialExceptionDatabase();
    return 0;
  }
  return 1;
}

void CQVLMgr::CloseDeleteRecordset(CUserEdits*& rs) {
  if (!rs) return;
  // A failing Close is swallowed because the object has to be deleted and the caller's pointer
  // cleared in either case.
  try {
    rs->Close();
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
  }
  delete rs;
  rs = nullptr;
}

void CQVLMgr::CloseSpatialExceptionDatabase() {
  m_strExceptionDBPath.Empty();
  // Forgetting the reported IDs lets the next database report its own damaged records, even under
  // the same IDs.
  if (m_ref) m_ref->unplaceableEdits.clear();
  // The record sets go before the connection, because each of them was built on m_pExceptionDB and
  // would otherwise close through a deleted object. Null members are skipped, so a half-opened
  // state can be closed and a second call does no harm.
  CloseDeleteRecordset(m_pIDrs);
  for (CUserEdits*& rs : m_MBRrs) CloseDeleteRecordset(rs);
  m_MBRrs.clear();
  CloseDeleteRecordset(m_pUpdateRs);
  if (m_pExceptionDB) {
    m_pExceptionDB->Close();
    delete m_pExceptionDB;
    m_pExceptionDB = nullptr;
  }
}

CUserEdits* CQVLMgr::BuildMBR_recordset(CString& err) {
  if (!m_pExceptionDB || !m_pExceptionDB->IsOpen()) {
    err = "The user-edit database is not open";
    return nullptr;
  }
  auto rs = std::make_unique<CUserEdits>(m_pExceptionDB);
  rs->m_strPath = m_strExceptionDBPath;
  rs->m_pNamedRows = &m_ref->unplaceableEdits;
  // Both corners are the same point, which makes a box without extent. One box has to be kept
  // here, or the filter would be empty and the open would select the whole table.
  const geoRect placeholder{{kPlaceholderX, kPlaceholderY}, {kPlaceholderX, kPlaceholderY}};
  rs->SetBoxes(&placeholder, 1, -1);
  rs->BuildFilter(false);
  try {
    rs->Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    err = exception_message(e);
    return nullptr;
  }
  // Ownership passes to the caller; until here the unique_ptr frees the set if the open fails.
  return rs.release();
}

int32_t CQVLMgr::BuildNeededRecordsets(int32_t boxCount, CString& err) {
  if (boxCount < 0) return 0;
  // Rounds down and adds one: kBoxesPerSet - 1 boxes need 1 set, while exactly kBoxesPerSet boxes
  // give 2, one of them spare. Sets are only added here and stay for later searches until the
  // database is closed.
  const int32_t needed = boxCount / CUserEdits::kBoxesPerSet + 1;
  while (GetMBRrsCount() < needed) {
    CUserEdits* rs = BuildMBR_recordset(err);
    if (!rs) return -1;
    m_MBRrs.push_back(rs);
  }
  return needed;
}

void CQVLMgr::CreateAndUpdateMBRResultsFromSpatialExceptionDatabase(CQVLResultArray& results,
                                                                    const CQVLTypeFilter& filter,
                                                                    const CQVLGeoRectArray& boxes,
                                                                    const CQVLGeoPointArray& route, double width,
                                                                    int16_t mag, CString& err) {
  if (!m_pExceptionDB) return;
  const int32_t count = boxes.GetSize();
  if (BuildNeededRecordsets(count, err) < 0) {
    if (err.IsEmpty()) err = "A user-edit record set could not be made";
    return;
  }
  // The first result of each ID, found without a scan per record.
  std::unordered_map<uint32_t, int32_t> first;
  // emplace keeps an ID that is already there, so the lowest index wins when an ID occurs twice.
  // Empty slots are skipped.
  for (int32_t k = 0; k < results.GetSize(); ++k)
    if (results[k]) first.emplace(results[k]->m_nID, k);
  for (size_t i = 0; i < m_MBRrs.size(); ++i) {
    const int32_t from = static_cast<int32_t>(i) * CUserEdits::kBoxesPerSet;
    // Only the sets given boxes in this search are read.
    if (from >= count) break;
    const int32_t last = std::min(from + CUserEdits::kBoxesPerSet - 1, count - 1);
    CUserEdits& rs = *m_MBRrs[i];
    rs.SetBoxes(&boxes.GetData()[from], last - from + 1, mag);
    rs.BuildFilter(false);
    // Without a valid box the filter would be empty and select every record.
    if (rs.GetBoxCount() == 0) continue;
    // The record set keeps a bare pointer to the caller's filter, so the context has to be cleared
    // on each way out of this pass, the return in the catch block included.
    struct ContextScope {
      CUserEdits& rs;
      ~ContextScope() { rs.ClearSearchContext(); }
    } scope{rs};
    rs.SetSearchContext(&filter, route.GetData(), route.GetSize(), width);
    try {
      run(rs, CRecordset::forwardOnly, CRecordset::readOnly);
      for (; !rs.IsEOF(); rs.MoveNext()) {
        // A refused record changes nothing: a result with the same ID stays as the search found
        // it.
        if (!rs.IsRecordAccepted()) continue;
        // Stays null for a record that is not alive, and that null is what removes the result
        // further down.
        std::unique_ptr<CQVLResult> made;
        if (rs.m_Alive) {
          made = std::make_unique<CQVLResult>();
          made->m_nID = static_cast<uint32_t>(rs.m_ID);
          made->m_nEditChanges = static_cast<uint32_t>(rs.m_ChangeBits);
          made->m_nTypeCode = static_cast<uint16_t>(static_cast<uint32_t>(rs.m_FC99) & 0xFFFFu);
          made->m_strName = rs.m_Name;
          made->m_nMinMag = rs.m_MinMag;
          made->m_nMaxMag = rs.m_MaxMag;
          const geoPoint at = rs.GetLocation();
          made->m_nLat1 = made->m_nLat2 = at.y;
          made->m_nLon1 = made->m_nLon2 = at.x;
          // The segment is 0 or more only if IsRecordAccepted measured this record against the
          // route.
          if (rs.m_nRouteSegment >= 0) {
            made->m_dRouteDistance = rs.m_dRouteDistance;
            made->m_nRouteSegment = rs.m_nRouteSegment;
            made->m_nRouteX = rs.m_routePoint.x;
            made->m_nRouteY = rs.m_routePoint.y;
          }
        }
        const uint32_t id = static_cast<uint32_t>(rs.m_ID);
        const auto found = first.find(id);
        if (found != first.end()) {
          const int32_t at = found->second;
          DeleteCachedResult(id);
          delete results[at];
          // The slot is replaced or set to null but not taken out of the array, because the
          // indexes held in the map would shift. A live record that lies in the boxes of two sets
          // is read twice, and the second reading lands here instead of adding a duplicate.
          results[at] = made.release();
          if (!results[at]) {
            // The next result of the ID, if any, is the first one now.
            first.erase(found);
            for (int32_t k = at + 1; k < results.GetSize(); ++k)
              if (results[k] && results[k]->m_nID == id) {
                first.emplace(id, k);
                break;
              }
          }
        } else if (made) {
          // The pointer is released only after Add has returned, so the result is still freed if
          // Add throws.
          first.emplace(id, static_cast<int32_t>(results.Add(made.get())));
          made.release();
        }
      }
    } catch (CException* e) {
      plat::ExceptionOwner owner(e);
      // Corrections made before the failure remain in results, so a caller that finds err set
      // holds a partly corrected list.
      err = CString("The user-edit database ") + m_strExceptionDBPath + ": " + exception_message(e);
      return;
    }
  }
}

// Returns the change bits; 0 means no record, a refused or dead one, or one that matches the
// result. Nothing is caught here, so a database exception from the query reaches the caller.
uint32_t CQVLMgr::UpdateResultFromSpatialExceptionDatabase(CQVLResult* r, int16_t mag) {
  if (!r || !m_pIDrs) return 0;
  CUserEdits& rs = *m_pIDrs;
  rs.SetID(r->m_nID, mag);
  rs.BuildFilter(true);
  run(rs, CRecordset::forwardOnly, CRecordset::readOnly);
  uint32_t bits = 0;
  if (!rs.IsEOF() && rs.IsRecordAccepted() && rs.m_Alive) {
    // The magnification range is taken over without a change bit, so it can change although 0 is
    // returned.
    r->m_nMinMag = rs.m_MinMag;
    r->m_nMaxMag = rs.m_MaxMag;
    bits = apply_record(*r, rs);
    r->m_nEditChanges |= bits;
  }
  drain(rs);
  return bits;
}

CQVLResult* CQVLMgr::CreateResultFromSpatialExceptionDatabase(uint32_t id, int16_t mag) {
  if (!m_pIDrs || id == 0) return nullptr;
  auto r = std::make_unique<CQVLResult>();
  r->m_nID = id;
  // The fresh result is compared with the record like any other, so a record that is missing,
  // refused or dead yields no bits and no result.
  if (UpdateResultFromSpatialExceptionDatabase(r.get(), mag) == 0) return nullptr;
  return r.release();
}

bool CQVLMgr::UpdateObject(uint32_t id, const char* name, const geoPoint& pt, uint32_t fc, uint32_t changeBits,
                           int16_t minMag, int16_t maxMag, const char*) {
  m_strLastSaveError.Empty();
  m_bLastEditDeleted = false;
  // Refused arguments return false with m_strLastSaveError empty, whereas a failed save fills it.
  if (id == 0 || name == nullptr || !UserEditsValidPoint(pt) || fc == 0 || !is_user_point_fc(fc) || !m_pUpdateRs)
    return false;
  CUserEdits& rs = *m_pUpdateRs;
  CDatabase& db = *m_pExceptionDB;
  // A magnification outside 0 to 31, such as -1, means that the stored or default value is left
  // alone.
  auto inRange = [](int16_t m) { return m >= 0 && m <= 31; };
  try {
    // The read and the save are one transaction: no other write comes in between. It takes the write lock
    // first (a write that changes nothing): a transaction that read first cannot turn its read lock into
    // the write lock while another saver waits for the readers to leave, and both would wait out the busy
    // time and fail.
    db.BeginTrans();
    db.ExecuteSQL("UPDATE [Points] SET [ID] = [ID] WHERE 0 = 1");
    rs.SetID(id, -1);
    rs.BuildFilter(true);
    run(rs, CRecordset::useDefaultType, CRecordset::none);
    if (!rs.CanUpdate()) AfxThrowDBException(-1, "The user-edit table cannot be updated");
    CString cut(name);
    // 255 is also the length that DoFieldExchange gives for the Name column.
    if (cut.GetLength() > 255) cut = cut.Left(255);
    if (rs.IsEOF()) {
      rs.AddNew();
      rs.m_ID = static_cast<int32_t>(id);
      rs.m_Alive = TRUE;
      rs.SetLocation(pt);
      rs.m_Name = cut;
      rs.m_FC99 = static_cast<int32_t>(fc);
      rs.m_ChangeBits = static_cast<int32_t>(changeBits);
      if (inRange(minMag)) rs.m_MinMag = static_cast<BYTE>(minMag);
      if (inRange(maxMag)) rs.m_MaxMag = static_cast<BYTE>(maxMag);
      // Written whatever their values, so that the record holds what was asked.
      for (void* f : {static_cast<void*>(&rs.m_ID), static_cast<void*>(&rs.m_Alive), static_cast<void*>(&rs.m_Name),
                      static_cast<void*>(&rs.m_FC99), static_cast<void*>(&rs.m_DBGeoLat),
                      static_cast<void*>(&rs.m_DBGeoLon), static_cast<void*>(&rs.m_ChangeBits)})
        rs.SetFieldDirty(f);
      rs.Update();
    } else {
      rs.Edit();
      // An edit can only widen the range: a stored 5-10 saved with 3-8 becomes 3-10.
      if (inRange(minMag)) rs.m_MinMag = std::min<BYTE>(rs.m_MinMag, static_cast<BYTE>(minMag));
      if (inRange(maxMag)) rs.m_MaxMag = std::max<BYTE>(rs.m_MaxMag, static_cast<BYTE>(maxMag));
      // The stored coordinates are left untouched when the point has not moved, so a different
      // longitude at a pole does not count as a change.
      if (moved(rs.GetLocation(), pt)) rs.SetLocation(pt);
      rs.m_Name = cut;
      rs.m_FC99 = static_cast<int32_t>(fc);
      rs.m_ChangeBits = static_cast<int32_t>(changeBits);
      // The edit does not bring a dead record back; the flag tells the caller that the save went
      // to a deleted one.
      m_bLastEditDeleted = !rs.m_Alive;
      rs.Update();  // FALSE when nothing changed: no statement, a success
    }
    drain(rs);
    db.CommitTrans();
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    m_strLastSaveError = m_strExceptionDBPath + ": " + exception_message(e);
    // The pending AddNew or Edit is dropped before the rollback. Closing the set afterwards makes
    // the next save open it afresh, since run only requeries an open set.
    rs.CancelUpdate();
    if (db.IsOpen() && db.InTransaction()) {
      try {
        db.Rollback();
      } catch (CException* e2) {
        plat::ExceptionOwner owner2(e2);
      }
    }
    // The cursor is not left holding the file.
    try {
      if (rs.IsOpen()) rs.Close();
    } catch (CException* e3) {
      plat::ExceptionOwner owner3(e3);
    }
    // The flag may have been set before the failure, and an edit that was rolled back must not
    // report it.
    m_bLastEditDeleted = false;
    return false;
  }
  // Only a committed edit touches the cache.
  if (CQVLResult* cached = FindCachedIDResult(id)) {
    // A cached result with a valid route point is dropped instead of corrected, as its route
    // distance would not be measured again here.
    if (!UserEditsValidPoint(geoPoint{cached->m_nRouteX, cached->m_nRouteY}))
      cached->m_nEditChanges |= apply_record(*cached, rs);
    else
      DeleteCachedResult(id);
  }
  return true;
}
