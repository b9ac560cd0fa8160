// The effective region lists: the data set's region codes (pstrCDAdminRegions) and the product's
// (pstrCDAdminRegionsProduct), from the application defaults or the profile file.
#include <lumera/component/lumera_component.h>
#include <lumera/component/settings_values.h>

#include <plat/sys/profile.h>
#include <plat/text/ansi.h>

#include <algorithm>
#include <optional>

namespace lumera {

namespace {

constexpr const char* kProfileSection = "XFindSettings";
// Passed as the default value, so that ProfileText can tell a missing key from one that is present
// but empty.
constexpr const char* kAbsent = "DUMMY_DEFAULT_STRING";
constexpr DWORD kRegionBufferSize = 2056;  // 2,055 characters and the terminator

// Returns nullopt for an empty path or a missing key. A key with an empty value gives an empty
// string, which replaces the default in LoadRegionLists.
std::optional<std::string> ProfileText(const std::string& file, const char* key) {
  if (file.empty()) return std::nullopt;
  std::string buffer(kRegionBufferSize, '\0');
  DWORD n = GetPrivateProfileStringA(kProfileSection, key, kAbsent, buffer.data(), kRegionBufferSize, file.c_str());
  // The returned length leaves out the terminator, so this cuts off the unused zero bytes; the
  // comparison below would fail with them.
  buffer.resize(n);
  if (buffer == kAbsent) return std::nullopt;
  return buffer;
}

// Upper case (CP1252), split at commas, sorted, duplicates and empty entries removed, joined by ",".
CString Normalised(const CString& list) {
  // For example, "us,ca,,US" becomes "US,CA,,US" and ends as "CA,US".
  std::string upper = list.str();
  for (char& c : upper) c = static_cast<char>(plat::ansi_upper(static_cast<unsigned char>(c)));
  std::vector<std::string> parts = SplitText(upper, ',');
  parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
  // std::unique removes only adjacent duplicates, so the sort must come first.
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  std::string joined;
  for (const std::string& p : parts) joined += (joined.empty() ? "" : ",") + p;
  return CString(joined);
}

}  // namespace

// For each list the override wins, then the profile file, then the supplied default. With none of
// them the data set's list is "US".
void CLumeraComponent::LoadRegionLists() {
  ControlState& s = m_state;
  CString regions("US");
  if (s.m_bAdminRegions_Default_Supplied) regions = m_regionsDefault;
  if (s.m_bAdminRegions_Override_Supplied) {
    regions = m_regionsOverride;
  } else if (std::optional<std::string> p = ProfileText(m_profilePath, "RegionList_CCAAA")) {
    regions = CString(*p);
  }
  m_cdRegions = Normalised(regions);

  // The product list starts from the finished data set list, so it is the same unless a setting of
  // its own exists.
  CString product = m_cdRegions;
  if (s.m_bAdminRegionsProduct_Default_Supplied) product = m_regionsProductDefault;
  if (s.m_bAdminRegionsProduct_Override_Supplied) {
    product = m_regionsProductOverride;
  } else if (std::optional<std::string> p = ProfileText(m_profilePath, "RegionListProduct_CCAAA")) {
    product = CString(*p);
  }
  m_cdRegionsProduct = Normalised(product);

  // An empty list does not count as US only. Entries are tested by prefix: "US,USA" gives 1,
  // "CA,US" gives 0.
  bool usOnly = !m_cdRegionsProduct.IsEmpty();
  for (const std::string& entry : SplitText(m_cdRegionsProduct.view(), ','))
    if (entry.rfind("US", 0) != 0) usOnly = false;
  s.m_bUSOnly = usOnly ? 1 : 0;
}

// The lists are reloaded in both cases, before settings are saved or field examples loaded.
void CLumeraComponent::ApplyDataSetChange(bool changed) {
  LoadRegionLists();
  if (changed) {
    SaveSavedSettings(false);
    LoadFieldExamples(true);
  } else if (!m_settingsRootReceived) {
    LoadFieldExamples(false);
  }
}

}  // namespace lumera
