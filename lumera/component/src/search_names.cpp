// Names the find component shows for codes: region display names, category names and the search words a
// category matched, the display name of a search hint; and the route state of the along-the-way search.
// Every name comes from a host service; a missing service or a failed call gives an empty name.
#include <lumera/component/lumera_component.h>

#include <ambrel/qvl_util.h>
#include <wendle/wendle.h>

#include <set>

namespace lumera {

LumeraStringList CLumeraComponent::RegionDisplayNames(const LumeraStringList& codes, bool* allUS) {
  LumeraStringList names;
  bool us = true;
  LumeraStringList upper;
  for (const CString& code : codes) {
    CString c = code;
    c.MakeUpper();
    if (c.Left(2) != "US") us = false;
    upper.push_back(c);
  }
  auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
  for (const CString& code : upper) {
    const CString country = code.Left(2), region = code.GetLength() > 2 ? code.Mid(2) : CString();
    Bstr countryName, regionName, unused;
    if (results) {
      results->GetCountryName(Bstr(country), countryName.put(), 1);
      results->GetRegionName(Bstr(region), Bstr(country), regionName.put(), unused.put(), 1);
    }
    CString name;
    if (!region.IsEmpty() && us)
      name.Format("%s (%s)", region.str(), regionName.ToString());
    else if (!region.IsEmpty())
      name.Format("%s, %s (%s, %s)", region.str(), country.str(), regionName.ToString(), countryName.ToString());
    else
      name.Format("%s (%s)", country.str(), countryName.ToString());
    names.push_back(name);
  }
  if (allUS) *allUS = us;
  return names;
}

CString CLumeraComponent::CategoryName(int32_t source, int32_t code) {
  Bstr name, unused;
  if (source == 0) {
    auto* catalog = svc<IQuorvelFramework_CategoryCatalog>(kSvcCategoryCatalog);
    if (!catalog || FAILED(catalog->GetName(code, 0, name.put(), unused.put()))) return CString();
  } else if (source == 1) {
    auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
    if (!results || FAILED(results->GetHeadingName(code, name.put()))) return CString();
  } else {
    return CString();
  }
  return name.ToCString();
}

// Both lists are trimmed and sorted by the case-insensitive collation the intersection walks by, so
// that every keyword of the category that is among the words is found, whatever the order typed.
LumeraStringList CLumeraComponent::CategoriesOfCode(int32_t code, const LumeraStringList& words) {
  LumeraStringList matched;
  auto* catalog = svc<IQuorvelFramework_CategoryCatalog>(kSvcCategoryCatalog);
  if (!catalog) return matched;
  LONG unused[6] = {};
  Bstr keywordText;
  if (FAILED(catalog->GetKeywords(code, &unused[0], &unused[1], &unused[2], &unused[3], &unused[4], &unused[5],
                                  keywordText.put())))
    return matched;
  CStringArray keywords, searchWords, result;
  WDLParseCommaSeparatedStrings(keywordText.ToCString(), keywords);
  for (const CString& w : words) {
    CString t = w;
    t.Trim();
    if (!t.IsEmpty()) searchWords.Add(t);
  }
  WDLSortAndMakeUniqueStringArray(keywords, 0);
  WDLSortAndMakeUniqueStringArray(searchWords, 0);
  QVLSortedStringArrayNoCaseIntersection(keywords, searchWords, result);
  for (int32_t i = 0; i < result.GetSize(); ++i) matched.push_back(result[i]);
  return matched;
}

namespace {

// The parent of a hint: the hint of the parent option of the first option carrying it; 0 for none.
int32_t ParentHint(const LumeraAdvOptionTable& options, const std::vector<int32_t>& order, int32_t hint) {
  for (int32_t number : order) {
    if (number < 0 || static_cast<size_t>(number) >= options.size()) continue;
    const LumeraAdvOption* option = options[static_cast<size_t>(number)].get();
    if (!option || option->hint != hint) continue;
    return option->parent ? option->parent->hint : 0;
  }
  return 0;
}

}  // namespace

// A chain of parents stops at a hint already named (a hint that is its own parent, or a longer cycle),
// and after kHintCount + 1 levels.
CString CLumeraComponent::HintDisplayName(int32_t hint, bool shortName, bool withParent) {
  std::set<int32_t> visited;
  CString result;
  int32_t current = hint;
  for (int level = 0; level <= kHintCount; ++level) {
    if (current < 0 || current >= kHintCount || !visited.insert(current).second) break;
    const LumeraHintEntry& entry = m_hints[static_cast<size_t>(current)];
    CString name = entry.name;
    if (shortName && !entry.shortName.IsEmpty()) name = entry.shortName;
    if (result.IsEmpty())
      result = name;
    else if (!name.IsEmpty())
      result = name + " " + result;
    if (!withParent) break;
    const int32_t parent = ParentHint(m_advOptions, m_advOptionOrder, current);
    if (parent == 0 || parent == current) break;
    current = parent;
  }
  return result;
}

void CLumeraComponent::ReadActiveRoute(int32_t routeId) {
  m_state.m_nCurrentAppRouteID = routeId;
  m_activeRouteName.Empty();
  m_state.m_bActiveRtIsCalculated = 0;
  auto* routes = svc<IQuorvelFramework_Routes>(kSvcRoutes);
  if (!routes) return;
  Bstr name;
  if (SUCCEEDED(routes->GetRouteName(routeId, name.put()))) m_activeRouteName = name.ToCString();
  SHORT calculated = 0;
  if (SUCCEEDED(routes->IsCalculated(routeId, &calculated))) m_state.m_bActiveRtIsCalculated = calculated != 0 ? 1 : 0;
}

void CLumeraComponent::ClearAlongTheWayRoute() {
  m_state.m_nATWRouteID = 0;
  m_atwRouteName.Empty();
  if (m_atwRouteShape) m_atwRouteShape->RemoveAll();
}

double CLumeraComponent::HostService14Value() {
  auto* service = svc<IQuorvelFramework_HostService14>(kSvcHostService14);
  double radius = 0.0;
  if (!service || FAILED(service->GetDefaultRadius(&radius))) return 0.0;
  return radius;
}

}  // namespace lumera
