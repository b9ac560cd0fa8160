// The manager's phrase tables, area-code table, phone IDs and state FIPS codes, and the host object of
// its locators.
#include "mgr_reference.h"

#include "mgr_internal.h"

#include <ambrel/qvl_exception.h>
#include <plat/mfc/exceptions.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ambrel::detail {

// Turns a run of code bytes into text through the same expand_name that CQVLMgr::ExpandName uses.
// A null or empty source returns FALSE and leaves out as it was. Past that check out is
// overwritten in every case, and FALSE then means that expand_name returned 0.
BOOL ManagerLocatorHost::ExpandName(const char* codes, int32_t count, QVLPhraseKind kind, CString& out) const {
  if (!codes || count <= 0) return FALSE;
  // Every code byte may become a phrase: the buffer is sized by the longest phrase, not by the caller.
  const PhraseTable& table = m_phrases[kind == QVL_PHRASES_PLACES ? 1 : 0];
  // Starting at 1 keeps a byte per code even when the table has no phrases. With 5 codes and a
  // longest phrase of 12 characters the buffer takes 5 * 12 + 1 = 61 bytes, the last one for the
  // terminator.
  size_t longest = 1;
  for (int i = 0; i < table.phrases.GetSize(); ++i)
    longest = std::max(longest, static_cast<size_t>(table.phrases[i].GetLength()));
  std::vector<char> buffer(static_cast<size_t>(count) * longest + 1);
  QVLExpandNameParam p;
  p.m_pszSource = codes;
  p.m_nSourceLength = count;
  p.m_pszTarget = buffer.data();
  // The parameter block holds a 32-bit size, so a larger buffer is announced as INT32_MAX rather
  // than wrapping to a negative number.
  p.m_nTargetSize = static_cast<int32_t>(std::min<size_t>(buffer.size(), INT32_MAX));
  p.m_nFlag = kind == QVL_PHRASES_PLACES ? 1 : 0;
  const int32_t used = expand_name(table, p);
  out = buffer.data();
  return used ? TRUE : FALSE;
}

// The file name picks the table, compared without case. A name that is neither phrase file gives
// FALSE, the same answer as a phrase file whose table is not marked empty.
BOOL ManagerLocatorHost::IsPhraseFileEmpty(const CString& fileName) const {
  for (QVLPhraseKind kind : {QVL_PHRASES_SPATIAL, QVL_PHRASES_PLACES})
    if (fileName.CompareNoCase(phrase_file_name(kind)) == 0) return m_phrases[kind == QVL_PHRASES_PLACES ? 1 : 0].empty;
  return FALSE;
}

BOOL ManagerLocatorHost::bInterruptProgressPlaceOrID(int32_t fresh) {
  return m_mgr.bInterruptProgressPlaceOrID(fresh) ? TRUE : FALSE;
}

BOOL ManagerLocatorHost::bInterruptProgressSpatial() { return m_mgr.bInterruptProgressSpatial() ? TRUE : FALSE; }

}  // namespace ambrel::detail

namespace {

// The states and DC in FIPS order.
const std::pair<const char*, uint32_t> kStateFIPS[] = {
    {"AL", 1},  {"AK", 2},  {"AZ", 4},  {"AR", 5},  {"CA", 6},  {"CO", 8},  {"CT", 9},  {"DE", 10}, {"DC", 11},
    {"FL", 12}, {"GA", 13}, {"HI", 15}, {"ID", 16}, {"IL", 17}, {"IN", 18}, {"IA", 19}, {"KS", 20}, {"KY", 21},
    {"LA", 22}, {"ME", 23}, {"MD", 24}, {"MA", 25}, {"MI", 26}, {"MN", 27}, {"MS", 28}, {"MO", 29}, {"MT", 30},
    {"NE", 31}, {"NV", 32}, {"NH", 33}, {"NJ", 34}, {"NM", 35}, {"NY", 36}, {"NC", 37}, {"ND", 38}, {"OH", 39},
    {"OK", 40}, {"OR", 41}, {"PA", 42}, {"RI", 44}, {"SC", 45}, {"SD", 46}, {"TN", 47}, {"TX", 48}, {"UT", 49},
    {"VT", 50}, {"VA", 51}, {"WA", 53}, {"WV", 54}, {"WI", 55}, {"WY", 56},
};

}  // namespace

// Works on the caller's block in place. Only flag 1 selects the places table; any other value
// falls back to the spatial one.
int32_t CQVLMgr::ExpandName(QVLExpandNameParam* p) const {
  if (!p) return 0;
  return ambrel::detail::expand_name(m_ref->phrases[p->m_nFlag == 1 ? 1 : 0], *p);
}

int32_t CQVLMgr::GetSpatialTimestamp() const { return m_ref->phrases[0].timestamp; }
int32_t CQVLMgr::GetPlacesTimestamp() const { return m_ref->phrases[1].timestamp; }

// An empty err does not prove that a table was read: it is also what comes back when no reference
// directory is set or the table is already loaded.
void CQVLMgr::CreatePhraseTable(QVLPhraseType type, CString& err) {
  err.Empty();
  const QVLPhraseKind kind = type == 1 ? QVL_PHRASES_PLACES : QVL_PHRASES_SPATIAL;
  ambrel::detail::PhraseTable& table = m_ref->phrases[type == 1 ? 1 : 0];
  if (m_strRefDir.IsEmpty() || table.loaded) return;
  CString path = m_strRefDir;
  ambrel::detail::append_separator(path);
  path += ambrel::detail::phrase_file_name(kind);
  ambrel::detail::read_phrase_table(path, kind, table, err);
}

void CQVLMgr::CacheFileAreaCodes(CString& err) {
  err.Empty();
  if (m_strRefDir.IsEmpty() || m_ref->areaCodesLoaded) return;
  CString path = m_strRefDir;
  ambrel::detail::append_separator(path);
  path += "area_code.tab";
  // The flag takes the result of the load, so a failed read is tried again on the next call while
  // a successful one is never repeated.
  m_ref->areaCodesLoaded = m_ref->areaCodes.Load(path, err);
}

int16_t CQVLMgr::LookupAreaCode(uint32_t index) const { return m_ref->areaCodes.LookupAreaCode(index); }
uint32_t CQVLMgr::IndexForAreaCode(int16_t code) const { return m_ref->areaCodes.IndexForAreaCode(code); }
int32_t CQVLMgr::PhoneNumberFromID(uint32_t id, CString& out) const {
  return m_ref->areaCodes.PhoneNumberFromID(id, out);
}
int32_t CQVLMgr::IDFromPhoneNumber(const CString& text, uint32_t& id) const {
  return m_ref->areaCodes.IDFromPhoneNumber(text, id);
}

// Fills the map that GetStateFIPS searches, so it has to run before the first lookup. Clearing
// first makes a repeated call harmless.
void CQVLMgr::StoreStateFIPS() {
  m_ref->stateFIPS.clear();
  for (const auto& [code, fips] : kStateFIPS) m_ref->stateFIPS[code] = fips;
}

// The country must be exactly "US", but the state may come in either case: "ca" becomes "CA" and
// gives 6. No entry in the table has the value 0, so 0 always means not found.
uint32_t CQVLMgr::GetStateFIPS(const CString& country, const CString& state) const {
  if (country != "US") return 0;
  CString key = state;
  key.MakeUpper();
  auto it = m_ref->stateFIPS.find(key.str().c_str());
  return it == m_ref->stateFIPS.end() ? 0u : it->second;
}
