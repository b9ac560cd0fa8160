// The ISO country and subdivision store.
#include "iso_mgr.h"

#include "damage_note.h"
#include "mgr_internal.h"
#include "tab_read.h"

#include <ambrel/qvl_util.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>

#include <algorithm>

namespace {

// Reads a tab-separated region file into maps held by one store and answers lookups on countries
// and their subdivisions from them. LoadISOFile decides whether a read is needed, clears the
// store, lets ReadFile fill it line by line, and clears it again on failure, so lookups don't see
// half a file. Codes are upper-cased on the way in and again in the queries, which is why plain
// map lookups ignore ASCII case. The restriction list acts only while a file is read, so it has to
// be set before the load.
constexpr int32_t kFieldBuffer = 128;
constexpr const char* kParentMark = "!*!";

// Changes ASCII letters only and ignores the locale; bytes above 127, such as accented Latin-1
// letters, stay as they are and so must match exactly in name searches.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool no_case_equal(std::string_view a, std::string_view b) {
  // The size test must come first: std::equal with three iterators reads as many characters from b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upper(std::string(1, x)) == upper(std::string(1, y));
         });
}

// An empty pattern matches any text in both modes, so FindCountries with an empty pattern lists
// the whole store.
bool no_case_contains(const std::string& text, const std::string& pattern, bool prefix) {
  const std::string t = upper(text), p = upper(pattern);
  return prefix ? t.compare(0, p.size(), p) == 0 : t.find(p) != std::string::npos;
}

// Sorted by the collation without case, repeated neighbours (byte for byte) removed.
void sort_unique(std::vector<std::string>& v) {
  // std::unique removes only adjacent duplicates, so the sort has to come first. The codes passed
  // in are already upper case, and a subdivision given on two lines is listed once.
  std::stable_sort(v.begin(), v.end(),
                   [](const std::string& a, const std::string& b) { return plat::collate_no_case(a, b) < 0; });
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

// Leaves m_restrictions and m_strPath alone: the restrictions must survive for the next ReadFile
// to apply them.
void QVISOMgr::Clear() {
  m_countryNames.clear();
  m_admEntries.clear();
  m_validKeys.clear();
  m_withChildren.clear();
  m_admLists.clear();
  m_countryList.RemoveAll();
  m_bLoaded = FALSE;
  m_fVersion = 0.0f;
}

float QVISOMgr::GetFileVersion(const char* path) {
  CStdioFile file;
  if (!path || !*path || !ambrel::detail::open_text_file(path, file)) return 0.0f;
  CString line;
  CStringArray f;
  while (file.ReadString(line)) {
    // A version line needs three fields: KEY, VERSION and the number. A number that does not parse
    // does not end the search; a later version line can still supply it.
    if (QVLSplitLine(f, line, '\t', 0, TRUE, FALSE, TRUE) < 3) continue;
    if (upper(f[0].str().c_str()) != "KEY" || upper(f[1].str().c_str()) != "VERSION") continue;
    if (auto v = ambrel::detail::parse_f(f[2].view())) return static_cast<float>(*v);
  }
  return 0.0f;
}

// An empty list restricts nothing; otherwise a country is left out unless the list names it.
bool QVISOMgr::IsRestrictedOut(const CString& country) const {
  if (m_restrictions.IsEmpty()) return false;
  for (int i = 0; i < m_restrictions.GetSize(); ++i)
    if (no_case_equal(m_restrictions[i].view(), country.view())) return false;
  return true;
}

// Once countries are loaded, another call returns TRUE without reading, even for a different path,
// unless that file has a higher version. Changed restrictions therefore take effect only after
// Clear and a new load.
BOOL QVISOMgr::LoadISOFile(const char* path, CString& error) {
  error.Empty();
  if (!path || !*path) return FALSE;
  const float fileVersion = GetFileVersion(path);
  // Zero means no known version on either side, so a missing or unversioned file does not displace
  // a loaded store. With 1.2 held, a file of 1.3 clears it and is read; a file of 1.1 is not.
  if (m_fVersion != 0.0f && fileVersion != 0.0f && m_fVersion < fileVersion) Clear();
  if (m_bLoaded && !m_countryNames.empty()) return TRUE;
  // ReadFile appends to the country and subdivision lists, so it must start from an empty store.
  Clear();
  m_bLoaded = TRUE;
  if (!ReadFile(path, error)) {
    // The file is named unless the message names it already.
    if (!error.IsEmpty() && error.Find(path) < 0) error = CString(path) + ": " + error;
    // Drops whatever was stored before the faulty line and resets the loaded flag, so the next
    // call tries again.
    Clear();
    return FALSE;
  }
  // A file without a country line (emptied, or cut before its first) loads nothing: no region has a name
  // and no country code is checked. That is said (under a restriction list, an empty store is no damage).
  if (m_countryNames.empty() && m_restrictions.IsEmpty())
    ambrel::detail::note_damage(path, "no country line: no country or region name is loaded, and no country "
                                      "code can be checked");
  m_strPath = path;
  return TRUE;
}

// Fills the store in one pass and stops at the first fault, leaving partial data for LoadISOFile
// to clear.
BOOL QVISOMgr::ReadFile(const char* path, CString& error) {
  CStdioFile file;
  if (!ambrel::detail::open_text_file(path, file)) {
    error = plat::format("The ISO code file %s could not be opened.", path).c_str();
    return FALSE;
  }
  CString line;
  CStringArray f;
  bool versionSeen = false;
  int32_t lineNumber = 0;
  while (file.ReadString(line)) {
    ++lineNumber;
    // Empty and comment lines give no fields.
    const int32_t count = QVLSplitLine(f, line, '\t', 0, TRUE, FALSE, TRUE);
    if (count == 0) continue;
    // A damaged line is quoted escaped and cut: its bytes may be anything.
    const std::string shown = ambrel::detail::quoted_line(line.view());
    for (int32_t i = 0; i < count; ++i) {
      // The longest accepted field is 127 bytes. The test covers each field of the line, including
      // those on KEY lines and any past the fifth.
      if (f[i].GetLength() >= kFieldBuffer) {
        error = plat::format("ISO 3166 field %d too long (%d bytes), line %d line=%s", i + 1, f[i].GetLength(),
                             lineNumber, shown.c_str())
                    .c_str();
        return FALSE;
      }
    }
    // Short lines get empty fields up to the fifth, so the references below are valid; they are
    // taken after the resize because it may move the elements.
    f.SetSize(std::max<int>(f.GetSize(), 5));
    // The name, the fifth field, keeps its case for display.
    for (int i = 0; i < 4; ++i) f[i].MakeUpper();
    const std::string type = f[0].str().c_str();
    const CString& country = f[1];
    const CString& adm = f[2];
    const CString& parent = f[3];
    const CString& name = f[4];
    if (type == "KEY") {
      // The flag is set only once a number parses, so the first readable version counts and later
      // ones are ignored.
      if (country == "VERSION" && !versionSeen) {
        if (auto v = ambrel::detail::parse_f(adm.view())) {
          versionSeen = true;
          m_fVersion = static_cast<float>(*v);
          if (ambrel::detail::version_major(m_fVersion) != 1) {
            error = plat::format("Expected ISO file major version %d, but found version %f (%s)", 1,
                                 static_cast<double>(m_fVersion), path)
                        .c_str();
            return FALSE;
          }
        }
      }
      // Other KEY lines are skipped before the type and name checks, which they would fail.
      continue;
    }
    if (type != "COUNTRY" && type != "ADM1" && type != "STATE") {
      error = plat::format("Unexpected ISO 3166 type '%s' line %d, line=%s", ambrel::detail::quoted_line(type),
                           lineNumber, shown.c_str())
                  .c_str();
      return FALSE;
    }
    if (name.IsEmpty()) {
      error = plat::format("Name field required, line %d line=%s", lineNumber, shown.c_str()).c_str();
      return FALSE;
    }
    for (int32_t i = 0; i < name.GetLength(); ++i) {
      // Without the unsigned cast, bytes from 128 up would be negative where char is signed, and
      // the range test would miss them.
      const auto ch = static_cast<unsigned char>(name[i]);
      if (ch >= 127 && ch <= 159) {
        error = plat::format("Unhandled character (Latin-1 char %d) in name, line %d line=%s", ch, lineNumber,
                             shown.c_str())
                    .c_str();
        return FALSE;
      }
    }
    if (country.GetLength() != 2) {
      error = plat::format("Unexpected ISO 3166 country code (%s) length (%d), line %d line=%s",
                           ambrel::detail::quoted_line(country.view()), country.GetLength(), lineNumber,
                           shown.c_str())
                  .c_str();
      return FALSE;
    }
    // Comes before the unknown-country test below: an excluded country is not stored, so its
    // subdivision lines would otherwise fail the load.
    if (IsRestrictedOut(country)) continue;
    const std::string cc = country.str().c_str();
    if (type == "COUNTRY") {
      m_countryNames[cc] = name.str().c_str();
      m_countryList.Add(country);
      continue;
    }
    if (adm.GetLength() < 1 || adm.GetLength() > 3) {
      error = plat::format("Unexpected ISO 3166 admin code (%s) length (%d), line %d line=%s",
                           ambrel::detail::quoted_line(adm.view()), adm.GetLength(), lineNumber, shown.c_str())
                  .c_str();
      return FALSE;
    }
    if (parent.GetLength() > 3) {
      error = plat::format("Unexpected ISO 3166 parent admin code (%s) length (%d), line %d line=%s",
                           ambrel::detail::quoted_line(parent.view()), parent.GetLength(), lineNumber, shown.c_str())
                  .c_str();
      return FALSE;
    }
    // A country's own line must precede its subdivisions in the file.
    if (m_countryNames.find(cc) == m_countryNames.end()) {
      error = plat::format("ISO 3166 country code (%s) unknown for adm (%s), line %d line=%s",
                           ambrel::detail::quoted_line(country.view()), ambrel::detail::quoted_line(adm.view()),
                           lineNumber, shown.c_str())
                  .c_str();
      return FALSE;
    }
    // Country codes are exactly two characters here, so the joined key is unambiguous: "US" and
    // "CA" give "USCA", and FindAdmKeys gets "CA" back by cutting two characters.
    const std::string key = cc + adm.str().c_str();
    std::string entry = name.str().c_str();
    if (!parent.IsEmpty()) {
      entry += kParentMark;
      entry += parent.str().c_str();
      // The parent is recorded without being looked up, so a child's line may come before its
      // parent's.
      m_withChildren.insert(cc + parent.str().c_str());
    }
    // A repeated subdivision replaces the earlier name and parent.
    m_admEntries[key] = entry;
    m_validKeys.insert(key);
    m_admLists[cc].push_back(adm.str().c_str());
  }
  for (auto& [cc, list] : m_admLists) sort_unique(list);
  BOOL changed = FALSE;
  SortUniqueStringsChecked(m_countryList, &changed);
  return TRUE;
}

void QVISOMgr::SplitEntry(const std::string& entry, CString& name, CString& parent) {
  const size_t mark = entry.find(kParentMark);
  name = entry.substr(0, mark).c_str();
  // The 3 is the length of kParentMark and must change with it. "Kent!*!ENG" has the mark at 4, so
  // the name is "Kent" and the parent starts at 7: "ENG".
  parent = mark == std::string::npos ? "" : entry.substr(mark + 3).c_str();
}

BOOL QVISOMgr::GetCountryName(const CString& code, CString& name) const {
  // The output is emptied before the code is read, so the two must not be the same object;
  // GetAdmName has the same rule.
  name.Empty();
  if (code.GetLength() != 2) return FALSE;
  auto it = m_countryNames.find(upper(code.str().c_str()));
  if (it == m_countryNames.end()) return FALSE;
  name = it->second.c_str();
  return TRUE;
}

BOOL QVISOMgr::GetAdmName(const CString& country, const CString& adm, CString& name, CString& parent) const {
  name.Empty();
  parent.Empty();
  const std::string cc = upper(country.str().c_str());
  if (m_countryNames.find(cc) == m_countryNames.end()) return FALSE;
  auto it = m_admEntries.find(cc + upper(adm.str().c_str()));
  if (it == m_admEntries.end()) return FALSE;
  SplitEntry(it->second, name, parent);
  return TRUE;
}

void QVISOMgr::FindCountries(const CString& pattern, BOOL exact, BOOL prefix, CStringArray& codes,
                             CStringArray& names) const {
  codes.RemoveAll();
  names.RemoveAll();
  const std::string p = pattern.str().c_str();
  // A known two-letter code wins over both flags, even if the same letters also occur in country
  // names.
  if (auto it = m_countryNames.find(upper(p)); p.size() == 2 && it != m_countryNames.end()) {
    codes.Add(it->first.c_str());
    names.Add(it->second.c_str());
    return;
  }
  for (const auto& [code, name] : m_countryNames) {
    if (exact) {
      if (no_case_equal(name, p)) {
        // Drops partial matches gathered earlier in the scan. With AS "American Samoa" and WS
        // "Samoa" stored, an exact search for "samoa" first collects AS, then returns WS alone. If
        // no name is equal, the partial matches remain as the answer.
        codes.RemoveAll();
        names.RemoveAll();
        codes.Add(code.c_str());
        names.Add(name.c_str());
        return;
      }
    }
    if (no_case_contains(name, p, prefix != FALSE)) {
      codes.Add(code.c_str());
      names.Add(name.c_str());
    }
  }
}

void QVISOMgr::FindAdmKeys(const CString& code, BOOL exact, CStringArray& keys) const {
  keys.RemoveAll();
  const std::string c = upper(code.str().c_str());
  for (const std::string& key : m_validKeys) {
    const std::string adm = key.substr(2);
    // An empty code matches all keys as a prefix but none when exact, since stored subdivisions
    // have at least one character.
    if (exact ? adm == c : adm.compare(0, c.size(), c) == 0) keys.Add(key.c_str());
  }
}

BOOL QVISOMgr::bValidStateCode(const CString& key) const {
  return m_validKeys.count(upper(key.str().c_str())) ? TRUE : FALSE;
}

BOOL QVISOMgr::bAdmHasChild(const CString& country, const CString& adm) const {
  return m_withChildren.count(upper(country.str().c_str()) + upper(adm.str().c_str())) ? TRUE : FALSE;
}

// The three arrays run in parallel, one index per subdivision, with an empty parent where there is
// none. An unknown country leaves them empty.
void QVISOMgr::EnumerateAdmForCountryCode(const CString& country, CStringArray& codes, CStringArray& names,
                                          CStringArray& parents) const {
  codes.RemoveAll();
  names.RemoveAll();
  parents.RemoveAll();
  const std::string cc = upper(country.str().c_str());
  auto it = m_admLists.find(cc);
  if (it == m_admLists.end()) return;
  for (const std::string& adm : it->second) {
    CString name, parent;
    auto e = m_admEntries.find(cc + adm);
    if (e != m_admEntries.end()) SplitEntry(e->second, name, parent);
    codes.Add(adm.c_str());
    names.Add(name);
    parents.Add(parent);
  }
}

void QVISOMgr::EnumerateCountryCodes(CStringArray& codes, CStringArray& names) const {
  codes.RemoveAll();
  names.RemoveAll();
  for (int i = 0; i < m_countryList.GetSize(); ++i) {
    codes.Add(m_countryList[i]);
    auto it = m_countryNames.find(m_countryList[i].str().c_str());
    names.Add(it == m_countryNames.end() ? "" : it->second.c_str());
  }
}

// Only stores the list; regions already loaded stay as they are. Blank entries are dropped, so a
// list of blanks alone means no restriction.
BOOL QVISOMgr::SetCountryRestrictions(const CStringArray& countries) {
  std::vector<std::string> v;
  for (int i = 0; i < countries.GetSize(); ++i)
    if (!countries[i].IsEmpty()) v.push_back(upper(countries[i].str().c_str()));
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  // Both lists are sorted and unique, so comparing by position is enough: "us, de" after "DE, US"
  // counts as unchanged.
  bool same = static_cast<int>(v.size()) == m_restrictions.GetSize();
  for (size_t i = 0; same && i < v.size(); ++i) same = v[i] == m_restrictions[static_cast<int>(i)].str().c_str();
  if (same) return FALSE;
  m_restrictions.RemoveAll();
  for (const std::string& s : v) m_restrictions.Add(s.c_str());
  return TRUE;
}
