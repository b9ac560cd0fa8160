// The manager's lifecycle: the shared stores, the locators, Clear and Reset, the sources and the
// reference-folder load.
#include <ambrel/qvl_mgr.h>
#include <plat/mfc/exceptions.h>
#include <plat/sys/app_profile.h>
#include <plat/text/format.h>
#include <wendle/wendle.h>

#include <new>

#include "iso_mgr.h"
#include "locator_idname.h"
#include "locator_place.h"
#include "locator_spatial.h"
#include "mgr_internal.h"
#include "mgr_reference.h"

// Creates and tears down a manager and loads its reference data. The type store and the ISO store
// are static and shared by all managers, counted here: the first constructor makes them and the
// last destructor deletes them, while locators, caches and results belong to one manager.
// SetRefDir fills the stores and tables, SetSources then gives the locators their data, Clear
// drops what the manager holds, and Reset is Clear followed by new locators. While m_nRunningOp is
// not 0, Clear and Reset do nothing, and SetSources and SetRefDir refuse with a message.
int32_t CQVLMgr::m_nMgrRefCount = 0;
QVTypeMgr* CQVLMgr::m_pTypeMgr = nullptr;
QVISOMgr* CQVLMgr::m_pISOMgr = nullptr;

namespace {

constexpr const char* kBusy = "A location query is running on this manager.";

// The text of an exception caught at the library's boundary (the exception is freed).
CString exception_text(CException* e, const char* fallback) {
  // The owner frees the exception when the function returns, so the text is copied into a CString
  // before that.
  plat::ExceptionOwner owner(e);
  char text[1024] = {};
  e->GetErrorMessage(text, sizeof text);
  CString out = text;
  if (out.IsEmpty()) out = fallback;
  return out;
}

void join_line(CString& all, const CString& part) {
  if (part.IsEmpty()) return;
  // The line break goes in front, so a joined text can start with one; SetRefDir trims it away.
  all += "\n";
  all += part;
}

}  // namespace

// The first manager creates the shared stores, the last one deletes them.
CQVLMgr::CQVLMgr() : m_ref(std::make_unique<ambrel::detail::MgrReference>(*this)) {
  // The second test makes a new store when the count says one exists but the pointer is null.
  if (m_nMgrRefCount++ == 0 || m_pTypeMgr == nullptr) {
    delete m_pTypeMgr;
    m_pTypeMgr = new QVTypeMgr;
  }
  if (!m_pISOMgr) m_pISOMgr = new QVISOMgr;
  LoadDefaultImages();
  m_iconIndexes.InitHashTable(QVL_TYPE_MAP_BUCKETS);
  m_bitmapIndexes.InitHashTable(QVL_TYPE_MAP_BUCKETS);
  CreateLocators();
  // Comes after CreateLocators because it passes the value on to the locators that exist.
  SetCurUnitSystem(-1);
  FillCollatingSequence();
}

CQVLMgr::~CQVLMgr() {
  // Clear returns at once while an operation counts as running, so without this line the locators
  // and caches would not be released.
  m_nRunningOp = 0;
  Clear();
  FreeDefaultImages();
  // Clear has already run at this point, so the manager's own data goes while the shared stores
  // still exist.
  if (--m_nMgrRefCount <= 0) {
    m_nMgrRefCount = 0;
    delete m_pTypeMgr;
    m_pTypeMgr = nullptr;
    delete m_pISOMgr;
    m_pISOMgr = nullptr;
  }
}

void CQVLMgr::CreateLocators() {
  QVLLocatorHost* host = &m_ref->host;
  // Makes just the locators that are missing, so it can be called again. An exception leaves the
  // pointer null and also ends the attempt for the locators after it.
  try {
    if (!m_pPlace) m_pPlace = new CQVLPlace(host);
    if (!m_pSpatial) m_pSpatial = new CQVLSpatial(host);
    if (!m_pIDName) m_pIDName = new CQVLIDName(host);
  } catch (CException* e) {
    // A locator that cannot be made stays hidden.
    plat::ExceptionOwner owner(e);
  } catch (const std::bad_alloc&) {
  }
}

void CQVLMgr::DeleteLocators() {
  HidePlaces();
  HideSpatial();
  HideIDName();
}

void CQVLMgr::HidePlaces() {
  // The pointer is set to null after the delete because other methods test it to skip a hidden
  // locator, and CreateLocators tests it to make a new one.
  delete m_pPlace;
  m_pPlace = nullptr;
}

void CQVLMgr::HideSpatial() {
  delete m_pSpatial;
  m_pSpatial = nullptr;
}

void CQVLMgr::HideIDName() {
  delete m_pIDName;
  m_pIDName = nullptr;
}

void CQVLMgr::EstablishLocators(int32_t places, int32_t idName, int32_t spatial) {
  // A zero removes a locator, but a nonzero value does not bring back one that was hidden before;
  // Reset does that.
  if (m_bTypesOnly) return;
  if (!places) HidePlaces();
  if (!idName) HideIDName();
  if (!spatial) HideSpatial();
}

void CQVLMgr::Clear() {
  // The running engine walks the locators and results: a callback cannot pull them away.
  if (m_nRunningOp != 0) return;
  CloseSpatialExceptionDatabase();
  // After Clear alone the manager has no locators; Reset creates them again.
  DeleteLocators();
  DeleteObCache();
  ClearNameResults();
  ClearIDResults();
  ClearSpatialResults();
  // The tables are read again by the next SetRefDir.
  for (auto& table : m_ref->phrases) table.Clear();
  m_ref->areaCodes.Clear();
  m_ref->areaCodesLoaded = false;
  m_ref->zipCache.Clear();
  m_ref->placeCache.Clear();
  m_ref->placePlusCache.Clear();
  m_ref->countyCache.Clear();
  DeleteAndClearFilterArray(m_predef[0].filters);
  DeleteAndClearFilterArray(m_predef[1].filters);
  // Also resets the map's loaded flag, without which the next SetRefDir would skip "vpmap.tab".
  ClearPVMap();
  m_stateImages.DeleteImageList();
  m_typeImages.DeleteImageList();
  m_hStateImages = nullptr;
  m_hTypeImages = nullptr;
  m_iconIndexes.RemoveAll();
  m_bitmapIndexes.RemoveAll();
}

void CQVLMgr::Reset() {
  // Tested here as well, since the return inside Clear would not stop the code below from
  // replacing the locators and the ISO store.
  if (m_nRunningOp != 0) return;
  Clear();
  CreateLocators();
  // Other live managers keep reading the shared store.
  if (m_nMgrRefCount <= 1) {
    delete m_pISOMgr;
    // The new store is empty until SetRefDir reads "ISOsub.tab" into it. The type store is left as
    // it is.
    m_pISOMgr = new QVISOMgr;
  }
  // The new locators do not know the unit system chosen earlier, so the remembered value is handed
  // to them again.
  SetCurUnitSystem(m_nUnitSystem);
}

void CQVLMgr::SetCurUnitSystem(int32_t units) {
  m_nUnitSystem = units;
  if (m_pPlace) m_pPlace->SetUnitSystem(units);
  if (m_pSpatial) m_pSpatial->SetUnitSystem(units);
  if (m_pIDName) m_pIDName->SetUnitSystem(units);
}

int32_t CQVLMgr::SetSources(const CString& placeSrc, const CString& idNameSrc, const CString& spatialSrc,
                            CString& err) {
  err.Empty();
  // The one case that returns 0 with an empty err; the other failures carry a text.
  if (m_bTypesOnly) return 0;
  if (m_nRunningOp != 0) {
    err = kBusy;
    return 0;
  }
  try {
    const std::pair<CQVLBase*, const CString*> order[] = {
        {m_pIDName, &idNameSrc}, {m_pPlace, &placeSrc}, {m_pSpatial, &spatialSrc}};
    for (const auto& [locator, path] : order) {
      // An empty path is no source for that locator.
      if (!locator || path->IsEmpty()) continue;
      locator->AddSource(*path, err);
      // Stops at the first locator that reports an error. Sources added before it in this order
      // stay added.
      if (!err.IsEmpty()) return 0;
    }
  } catch (CException* e) {
    err = exception_text(e, "The locator sources could not be added.");
    return 0;
  } catch (const std::bad_alloc&) {
    err = "Out of memory while adding the locator sources.";
    return 0;
  }
  return 1;
}

// Offers the same path to all three locators, with the checks and the early stop of SetSources.
int32_t CQVLMgr::AddSource(const CString& src, CString& err) { return SetSources(src, src, src, err); }

int32_t CQVLMgr::GetWarning(QVLWarningType type, CString& text) const {
  text.Empty();
  if (type != 0 || !m_pPlace) return 0;
  return m_pPlace->GetWarning(text);
}

CQVLMgr::RefDirError CQVLMgr::SetRefDir(const CString& dirIn, CString& errors, int32_t typeOption,
                                        int32_t typesOnly) {
  errors.Empty();
  if (m_nRunningOp != 0) {
    errors = kBusy;
    return kRefDirErrors;
  }
  try {
    CString dir = dirIn;
    ambrel::detail::append_separator(dir);
    // Both settings are touched only by a sole manager, so that a second one does not change them
    // for those already at work.
    if (m_nMgrRefCount == 1) {
      m_nTypeLinkFlags = typeOption;
      if (m_pTypeMgr) m_pTypeMgr->m_bAllKinds = 0;
    }
    m_bTypesOnly = typesOnly ? TRUE : FALSE;
    if (plat::has_application()) {
      CString version;
      QVLGetVersionString(version);
      plat::write_profile_string("Versions", "Ambrel", version.str());
    }
    m_strRefDir = dir;
    CString areaError, spatialError, placeError;
    if (!m_bTypesOnly) {
      StoreStateFIPS();
      CacheFileAreaCodes(areaError);
      if (m_pSpatial) CreatePhraseTable(0, spatialError);
      if (m_pPlace) CreatePhraseTable(1, placeError);
    }
    CString loadError, linkErrors, linkWarnings;
    // Has to come before the point-to-vector map, whose lines name types by string ID and are
    // skipped when the type is not known yet.
    InitializeTypeSystemIfNecessary(dir, loadError, linkErrors, linkWarnings);
    CString vpMessage;
    LoadVectorFCToPointFCMapping(dir, vpMessage);
    CString isoError;
    if (m_pISOMgr) m_pISOMgr->LoadISOFile(dir + "ISOsub.tab", isoError);

    for (const CString* part : {&areaError, &spatialError, &placeError, &loadError, &linkErrors, &isoError})
      join_line(errors, *part);
    errors.Trim();
    // Decided while the text holds errors alone. If only the vpmap message exists, the text is
    // empty here, the result starts as kRefDirOk and becomes kRefDirWarnings below; once there is
    // an error, warnings add text but leave the result.
    RefDirError result = errors.IsEmpty() ? kRefDirOk : kRefDirErrors;
    for (const CString* part : {&linkWarnings, &vpMessage}) join_line(errors, *part);
    errors.Trim();
    if (result != kRefDirErrors && (!linkWarnings.IsEmpty() || !vpMessage.IsEmpty())) result = kRefDirWarnings;
    return result;
  } catch (CException* e) {
    errors = exception_text(e, "The reference folder could not be loaded.");
  } catch (const std::bad_alloc&) {
    errors = "Out of memory while loading the reference folder.";
  }
  return kRefDirErrors;
}
