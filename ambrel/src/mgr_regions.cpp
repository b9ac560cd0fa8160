// The manager's countries and regions (through the shared ISO store) and its collating sequence.
#include <ambrel/qvl_mgr.h>
#include <plat/text/ansi.h>
#include <plat/win/wrappers.h>
#include <wendle/wendle.h>

#include "iso_mgr.h"
#include "locator_place.h"

namespace {

// The store answers only when it holds countries; otherwise every code counts as valid.
const QVISOMgr* loaded_store() {
  const QVISOMgr* iso = CQVLMgr::m_pISOMgr;
  return iso && iso->GetCountryCount() > 0 ? iso : nullptr;
}

// "a, b,c" -> upper-cased parts, sorted and unique.
void restriction_list(const CString& list, CStringArray& out) {
  WDLParseCommaSeparatedStrings(list, out);
  // Runs from the end because RemoveAt shifts the later entries down; going forward, the entry
  // after a removed one would be skipped.
  for (int i = out.GetSize(); i-- > 0;) {
    if (out[i].IsEmpty())
      out.RemoveAt(i);
    else
      out[i].MakeUpper();
  }
  // Must follow the upper-casing, so that "us" and "US" count as one entry: "us,,US,ca" ends as
  // CA, US.
  WDLSortAndMakeUniqueStringArray(out, 0);
}

}  // namespace

// The code is looked up as given, without changing its case; ValidateOrClearCountryCode
// upper-cases before it asks.
int32_t CQVLMgr::bValidCountryCode(const CString& code) const {
  const QVISOMgr* iso = loaded_store();
  if (!iso) return 1;
  CString name;
  return iso->GetCountryName(code, name) ? 1 : 0;
}

// An empty state passes before the country is looked at, even with an unknown country. Otherwise
// the country must be known, and the region is looked up under both codes joined: "US" and "CA"
// give "USCA".
int32_t CQVLMgr::bValidStateCode(const CString& state, const CString& country) const {
  if (state.IsEmpty()) return 1;
  const QVISOMgr* iso = loaded_store();
  if (!iso) return 1;
  CString name;
  if (!iso->GetCountryName(country, name)) return 0;
  return iso->bValidStateCode(country + state) ? 1 : 0;
}

// While the store holds no countries every code passes, so the only effect then is the
// upper-casing.
void CQVLMgr::ValidateOrClearCountryCode(CString& code) const {
  code.MakeUpper();
  if (!bValidCountryCode(code)) code.Empty();
}

// Only the state is changed. The country is used as it stands, so it should have been through
// ValidateOrClearCountryCode first; with a country the store does not know, a non-empty state is
// cleared.
void CQVLMgr::ValidateOrClearStateCode(CString& state, const CString& country) const {
  state.MakeUpper();
  if (!bValidStateCode(state, country)) state.Empty();
}

void CQVLMgr::FormatCountry(CString& out, const CString& code, int32_t nonAlpha) const {
  out.Empty();
  if (code.IsEmpty() || !m_pISOMgr) return;
  m_pISOMgr->GetCountryName(code, out);
  if (nonAlpha) WendleMakeNonAlphaOrderCountryName(out);
}

// Both outputs are emptied first, so a missing code or store leaves no old text in them. nonAlpha
// rewrites the name alone, never the parent. The locators' host passes 0 and so gets the name as
// the store gives it.
void CQVLMgr::FormatRegion(CString& name, CString& parent, const CString& country, const CString& state,
                           int32_t nonAlpha) const {
  name.Empty();
  parent.Empty();
  if (country.IsEmpty() || state.IsEmpty() || !m_pISOMgr) return;
  m_pISOMgr->GetAdmName(country, state, name, parent);
  if (nonAlpha) WendleMakeNonAlphaOrderCountryName(name);
}

BOOL CQVLMgr::bAdmHasChild(const CString& country, const CString& region) const {
  return m_pISOMgr && !country.IsEmpty() && !region.IsEmpty() ? m_pISOMgr->bAdmHasChild(country, region) : FALSE;
}

void CQVLMgr::ScanForPotentialCountriesFromAdm(const CString& name, int32_t exact, CStringArray& out) const {
  out.RemoveAll();
  if (m_pISOMgr && !name.IsEmpty()) m_pISOMgr->FindAdmKeys(name, exact, out);
}

void CQVLMgr::ScanForPotentialCountriesFromCountryPattern(const CString& pattern, int32_t exact, int32_t prefix,
                                                          CStringArray& codes, CStringArray& names) const {
  codes.RemoveAll();
  names.RemoveAll();
  if (m_pISOMgr && !pattern.IsEmpty()) m_pISOMgr->FindCountries(pattern, exact, prefix, codes, names);
}

// Collects the regions of one country whose name, or a single word of it, matches the pattern. The
// three output arrays run in parallel: the same index is the same region in each.
void CQVLMgr::FindAdmNamePattern(const CString& country, const CString& patternIn, int32_t wholeWord,
                                 CStringArray& codes, CStringArray& names, CStringArray& parents) const {
  codes.RemoveAll();
  names.RemoveAll();
  parents.RemoveAll();
  CString pattern = patternIn;
  pattern.Trim();
  CString countryName;
  if (!m_pISOMgr || country.IsEmpty() || pattern.IsEmpty() || !m_pISOMgr->GetCountryName(country, countryName))
    return;
  CStringArray admCodes, admNames, admParents;
  m_pISOMgr->EnumerateAdmForCountryCode(country, admCodes, admNames, admParents);
  const int32_t length = pattern.GetLength();
  for (int i = 0; i < admCodes.GetSize(); ++i) {
    CStringArray candidates;
    QVL_ParseSeparatedStrings(admNames[i], candidates, " ", FALSE);
    // The full name joins its own words as a candidate so that patterns with a space can match:
    // "new y" fits neither "New" nor "York", but it does fit the start of "New York".
    candidates.Add(admNames[i]);
    bool match = false;
    for (int k = 0; k < candidates.GetSize() && !match; ++k) {
      const CString& c = candidates[k];
      // Whole-word mode compares complete strings. Otherwise the pattern need only begin the
      // candidate, so "yor" finds "New York" through its second word; the length test rules out
      // candidates shorter than the pattern.
      if (wholeWord)
        match = WDLCompareNoCaseNoDiacriticals(m_collOrders, c, pattern, -1) == 0;
      else
        match = c.GetLength() >= length && WDLCompareNoCaseNoDiacriticals(m_collOrders, c, pattern, length) == 0;
    }
    if (!match) continue;
    codes.Add(admCodes[i]);
    names.Add(admNames[i]);
    parents.Add(admParents[i]);
  }
}

void CQVLMgr::SetISOCountryRestrictions(const CString& list) {
  if (!m_pISOMgr) return;
  CStringArray countries;
  restriction_list(list, countries);
  // The loaded state and the path are both taken before the store is changed, since Clear comes
  // before the reload that needs them. A store that held no countries is not read here; it only
  // receives the list.
  const bool wasLoaded = m_pISOMgr->IsLoaded() && m_pISOMgr->GetCountryCount() > 0;
  const CString path = m_pISOMgr->GetPath();
  if (!m_pISOMgr->SetCountryRestrictions(countries) || !wasLoaded) return;
  // The list acts while loading: a loaded store is read again from its file.
  m_pISOMgr->Clear();
  CString error;
  m_pISOMgr->LoadISOFile(path, error);
}

// The list goes straight into the place locator's own array, so the locator must exist before this
// is called.
void CQVLMgr::SetPlacenameRegionRestrictions(const CString& list) {
  if (!m_pPlace) return;
  restriction_list(list, m_pPlace->RegionList());
}

void CQVLMgr::AddCountryCodes(CComboBox* combo, int32_t codeFirst) const {
  if (!combo || !m_pISOMgr) return;
  CStringArray codes, names;
  CString fixed;
  GetFixedCountry(fixed);
  // A place locator fixed to one country reduces the choice to that single entry; otherwise every
  // country of the store is offered.
  if (!fixed.IsEmpty()) {
    CString name;
    m_pISOMgr->GetCountryName(fixed, name);
    codes.Add(fixed);
    names.Add(name);
  } else {
    m_pISOMgr->EnumerateCountryCodes(codes, names);
  }
  for (int i = 0; i < codes.GetSize(); ++i) {
    if (names[i].IsEmpty()) continue;
    // Gives "US (United States)" with codeFirst set and "United States (US)" without it. Entries
    // are added to whatever the combo box already holds.
    const CString entry = codeFirst ? codes[i] + " (" + names[i] + ")" : names[i] + " (" + codes[i] + ")";
    combo->AddString(entry);
  }
}

void CQVLMgr::GetFixedCountry(CString& code) const {
  code.Empty();
  if (m_pPlace) m_pPlace->GetFixedCountryCode(code);
}

// Also FALSE without a place locator, since GetFixedCountry then leaves the code empty.
BOOL CQVLMgr::bPlaceIsFixedCountry() const {
  CString code;
  GetFixedCountry(code);
  return code.IsEmpty() ? FALSE : TRUE;
}

void CQVLMgr::EnumerateCountryCodes(CStringArray& codes, CStringArray& names) const {
  codes.RemoveAll();
  names.RemoveAll();
  if (m_pISOMgr) m_pISOMgr->EnumerateCountryCodes(codes, names);
}

void CQVLMgr::EnumerateAdmForCountryCode(const CString& country, CStringArray& codes, CStringArray& names,
                                         CStringArray& parents) const {
  codes.RemoveAll();
  names.RemoveAll();
  parents.RemoveAll();
  if (m_pISOMgr) m_pISOMgr->EnumerateAdmForCountryCode(country, codes, names, parents);
}

// While this is FALSE, bValidCountryCode and bValidStateCode accept every code, so a positive
// answer from them proves something only when this is TRUE.
BOOL CQVLMgr::IsISOCodeSystemValid() const { return loaded_store() ? TRUE : FALSE; }

// The store is a static member shared by all managers, so clearing it here empties it for each of
// them.
void CQVLMgr::ClearISOCodeSystem() {
  if (m_pISOMgr) m_pISOMgr->Clear();
}

// ---- Collation ----------------------------------------------------------------------------------------------

void CQVLMgr::FillCollatingSequence() { WDLFillCollatingSequence(m_collOrders, m_collChars); }

// Skips entry 0 and takes the next 255 characters. The explicit length means that the copy does
// not depend on a terminator.
CString CQVLMgr::GetCollSequence() const { return CString(m_collChars + 1, 255); }

// This and the two neighbour lookups below read the arrays that FillCollatingSequence writes, so
// that has to run first.
uint8_t CQVLMgr::GetCharOrder(char c) const { return WDLGetCharOrder(m_collOrders, c); }

char CQVLMgr::NextASCIICharAfterNoCase(char c) const {
  return WDLNextASCIICharAfterNoCase(m_collOrders, m_collChars, c);
}

char CQVLMgr::NextASCIICharBeforeNoCase(char c) const {
  return WDLNextASCIICharBeforeNoCase(m_collOrders, m_collChars, c);
}

// Returns the byte offset of the first match, or -1. For "paulo" in "Sao Paulo" the lengths are 5
// and 9, so offsets 0 to 4 are tried and 4 is returned.
int32_t CQVLMgr::FindSubstringNoCaseNoDiacriticals(const CString& text, const CString& part) const {
  const int32_t n = text.GetLength(), m = part.GetLength();
  if (m > n) return -1;
  for (int32_t i = 0; i + m <= n; ++i)
    if (WDLCompareNoCaseNoDiacriticals(m_collOrders, text.str().c_str() + i, part, m) == 0) return i;
  return -1;
}
