// QVISOMgr: the ISO 3166 country codes and their first-level subdivisions with names and parents, read
// from "ISOsub.tab". One instance serves every location manager.
//
// "ISOsub.tab": tab-separated lines "type, country, subdivision, parent, name"; type "country", "adm1",
// "state" or "key" ("key VERSION 1.x" gives the file version; its whole part must be 1). Empty lines and
// ";" comment lines are skipped but counted in the line numbers. A field of 128 bytes or more, or any other
// fault, ends the load with a message naming the line, and the store is left empty.
#pragma once

#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class QVISOMgr {
 public:
  QVISOMgr() = default;
  ~QVISOMgr() = default;
  QVISOMgr(const QVISOMgr&) = delete;
  QVISOMgr& operator=(const QVISOMgr&) = delete;

  // True when no error text results. An empty path fails without a text.
  BOOL LoadISOFile(const char* path, CString& error);
  // The first version line's value; 0 when the file is missing or has none.
  static float GetFileVersion(const char* path);
  void Clear();

  BOOL GetCountryName(const CString& code, CString& name) const;
  BOOL GetAdmName(const CString& country, const CString& adm, CString& name, CString& parent) const;
  // A known code alone; otherwise the countries whose names equal (exact; the first ends the scan), begin
  // with (prefix) or contain the pattern, without case; in ascending code order.
  void FindCountries(const CString& pattern, BOOL exact, BOOL prefix, CStringArray& codes,
                     CStringArray& names) const;
  // The country + subdivision keys whose subdivision equals (exact) or begins with the code, upper case;
  // in ascending key order.
  void FindAdmKeys(const CString& code, BOOL exact, CStringArray& keys) const;
  BOOL bValidStateCode(const CString& key) const;
  BOOL bAdmHasChild(const CString& country, const CString& adm) const;
  void EnumerateAdmForCountryCode(const CString& country, CStringArray& codes, CStringArray& names,
                                  CStringArray& parents) const;
  void EnumerateCountryCodes(CStringArray& codes, CStringArray& names) const;

  // Empty = every country. The list is kept upper-cased, sorted and unique; answers whether it changed.
  BOOL SetCountryRestrictions(const CStringArray& countries);
  const CStringArray& GetCountryRestrictions() const { return m_restrictions; }

  BOOL IsLoaded() const { return m_bLoaded; }
  int32_t GetCountryCount() const { return static_cast<int32_t>(m_countryNames.size()); }
  float GetVersion() const { return m_fVersion; }
  const CString& GetPath() const { return m_strPath; }

 private:
  // The entry for country + subdivision: name, or name "!*!" parent.
  static void SplitEntry(const std::string& entry, CString& name, CString& parent);
  BOOL ReadFile(const char* path, CString& error);
  bool IsRestrictedOut(const CString& country) const;

  std::map<std::string, std::string> m_countryNames;
  std::map<std::string, std::string> m_admEntries;
  std::set<std::string> m_validKeys;
  std::set<std::string> m_withChildren;
  std::map<std::string, std::vector<std::string>> m_admLists;
  CStringArray m_countryList;
  BOOL m_bLoaded = FALSE;
  float m_fVersion = 0.0f;
  CString m_strPath;
  CStringArray m_restrictions;
};
