// ZIP, place and county names through the ID-name locator, with their caches, and the box of a US ZIP
// code.
#include <ambrel/qvl_mgr.h>
#include <plat/mfc/exceptions.h>
#include <plat/text/format.h>

#include <new>

#include "locator_idname.h"
#include "mgr_reference.h"

namespace {

constexpr uint32_t kPlaceIDOffset = 200000u;
constexpr uint32_t kCountyIDBase = 100000u;
constexpr uint32_t kMaxZIP = 99999u;
// Separator marking a place-plus cache value: name, then the state code.
constexpr char kPlusSeparator = '\x01';

CString caught_text(CException* e) {
  plat::ExceptionOwner owner(e);
  char text[1024] = {};
  e->GetErrorMessage(text, sizeof text);
  return CString(text);
}

}  // namespace

namespace {

// "Town, ST": the text after the last "," (or, without one, the last blank), trimmed, is the state when it
// is a valid US state code; the town is cut before it.
void split_town_and_state(const CQVLMgr& mgr, const CString& full, CString& town, CString& state) {
  town = full;
  state.Empty();
  int cut = full.ReverseFind(',');
  if (cut < 0) cut = full.ReverseFind(' ');
  if (cut < 0) return;
  CString candidate = full.Mid(cut + 1);
  candidate.Trim();
  if (candidate.IsEmpty() || candidate.GetLength() != 2) return;
  CString code = candidate;
  mgr.ValidateOrClearStateCode(code, "US");
  if (code.IsEmpty()) return;
  state = code;
  town = full.Left(cut);
  town.Trim();
}

}  // namespace

void CQVLMgr::FormatZIPTownAndState(uint32_t zip, CString& town, CString& state, CString& err) {
  town.Empty();
  state.Empty();
  err.Empty();
  if (zip == 0) return;
  std::string cached;
  if (m_ref->zipCache.Find(zip, cached)) {
    if (cached.size() >= 3) {
      state = cached.substr(0, 2).c_str();
      state.Trim();
      town = cached.substr(2).c_str();
    }
    return;
  }
  if (!m_pIDName || zip > kMaxZIP) return;
  try {
    CString full;
    m_pIDName->LookupName(zip, full, err);
    split_town_and_state(*this, full, town, state);
  } catch (CException* e) {
    err = caught_text(e);
    return;
  } catch (const std::bad_alloc&) {
    err = "Out of memory while naming a ZIP code.";
    return;
  }
  // What was answered is what a later look-up answers: a town without a valid state is kept with a blank
  // state; empty only when no name was found.
  if (town.IsEmpty())
    m_ref->zipCache.Store(zip, "");
  else
    m_ref->zipCache.Store(zip, (state.GetLength() == 2 ? state.str() : std::string("  ")) + town.str());
}

void CQVLMgr::FormatZIPTown(CString& town, uint32_t zip, CString& err) {
  CString state;
  FormatZIPTownAndState(zip, town, state, err);
}

void CQVLMgr::FormatPlacename(CString& name, uint32_t placeID, CString& err) {
  name.Empty();
  err.Empty();
  std::string cached;
  if (m_ref->placeCache.Find(placeID, cached)) {
    name = cached.c_str();
    return;
  }
  // IDs whose look-up number would pass 32 bits name nothing.
  if (!m_pIDName || placeID > UINT32_MAX - kPlaceIDOffset) return;
  try {
    m_pIDName->LookupName(placeID + kPlaceIDOffset, name, err);
  } catch (CException* e) {
    err = caught_text(e);
    return;
  } catch (const std::bad_alloc&) {
    err = "Out of memory while naming a place.";
    return;
  }
  m_ref->placeCache.Store(placeID, name.str());
}

void CQVLMgr::FormatPlacenameAndMaybeStateAbbrev(uint32_t placeID, CString& name, CString& state, CString& err) {
  name.Empty();
  state.Empty();
  err.Empty();
  std::string cached;
  if (m_ref->placePlusCache.Find(placeID, cached)) {
    const size_t mark = cached.find(kPlusSeparator);
    name = cached.substr(0, mark).c_str();
    if (mark != std::string::npos) state = cached.substr(mark + 1).c_str();
    return;
  }
  if (!m_pIDName || placeID > UINT32_MAX - kPlaceIDOffset) return;
  try {
    CString full;
    m_pIDName->LookupName(placeID + kPlaceIDOffset, full, err);
    split_town_and_state(*this, full, name, state);
  } catch (CException* e) {
    err = caught_text(e);
    return;
  } catch (const std::bad_alloc&) {
    err = "Out of memory while naming a place.";
    return;
  }
  m_ref->placePlusCache.Store(placeID, name.str() + kPlusSeparator + state.str());
}

int32_t CQVLMgr::FormatCountyFIPS(CString& name, const CString& country, const CString& state, int16_t countyFIPS,
                                  CString& err) {
  name.Empty();
  err.Empty();
  if (country != "US") return 0;
  // A county code outside 0-999 would land in another state's range.
  if (countyFIPS < 0 || countyFIPS > 999) return 0;
  CString key = plat::format("%s%s%d", country.str().c_str(), state.str().c_str(), int32_t{countyFIPS}).c_str();
  key.MakeUpper();
  std::string cached;
  if (m_ref->countyCache.Find(key.str(), cached)) {
    name = cached.c_str();
    return 1;
  }
  const uint32_t stateFIPS = GetStateFIPS(country, state);
  if (!m_pIDName || stateFIPS == 0) return 0;
  int32_t found = 0;
  try {
    found = m_pIDName->LookupName(kCountyIDBase + 1000u * stateFIPS + static_cast<uint32_t>(countyFIPS), name, err);
  } catch (CException* e) {
    err = caught_text(e);
    return -1;
  } catch (const std::bad_alloc&) {
    err = "Out of memory while naming a county.";
    return -1;
  }
  m_ref->countyCache.Store(key.str(), name.str());
  return found;
}

int32_t CQVLMgr::FindUSZIPCodeMBR(int32_t zip, geoRect& box, CString& err) {
  err.Empty();
  box = geoRect{};
  if (zip < 0 || zip > static_cast<int32_t>(kMaxZIP)) return FALSE;
  try {
    CQVLQueryPlace& q = m_queryPlaceB;
    q.Clear();
    q.m_nResultType = 3;
    q.m_filter.CopyFromFilter(*GetStdZIPFilter());
    q.m_strName = plat::format("%05d", zip).c_str();
    if (!DoQuery(4, err)) return FALSE;
  } catch (CException* e) {
    err = caught_text(e);
    return FALSE;
  } catch (const std::bad_alloc&) {
    err = "Out of memory while finding a ZIP code.";
    return FALSE;
  }
  const CQVLResult& r = m_unambiguous;
  if (r.m_strName.IsEmpty()) return FALSE;
  QVLRect rect{};
  r.GetGeoRect(rect);
  if (!QVLIsValidRect(rect, nullptr, nullptr)) return FALSE;
  box = geoRect{{rect.left, rect.top}, {rect.right, rect.bottom}};
  return TRUE;
}
