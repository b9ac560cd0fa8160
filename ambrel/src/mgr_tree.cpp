// Tree queries, the standard filters and the filter operations over the type tree.
#include <ambrel/qvl_mgr.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "mgr_internal.h"

using ambrel::detail::AllKindsScope;

namespace {
// The sort is stable, so types whose names compare equal keep the order they came in; after
// SortFCs that is the order of its sorted codes.
void sort_by_name(CQVLTypeArray& a) {
  std::stable_sort(QVLTypesBegin(a), QVLTypesEnd(a),
                   [](const CQVLType* x, const CQVLType* y) { return QVLTypeNameOrder(x, y) < 0; });
}
}  // namespace

// Decides whether a type takes part in a call limited to kinds. The null test comes first, so
// callers may pass list entries unchecked. With the store's all-kinds switch on, or with four
// nonzero arguments, there is no limit and a type with none of the four kinds set passes too.
bool CQVLMgr::CarriesKinds(const CQVLType* t, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) const {
  if (!t) return false;
  if ((m_pTypeMgr && m_pTypeMgr->m_bAllKinds) || (place && spatial && spatial3D && other)) return true;
  return t->HasAnyKind(place, spatial, spatial3D, other);
}

// ---------------------------------------------------------------------------------------------------
// Tree queries.

void CQVLMgr::DirectChildren(const CQVLType* type, CQVLTypeArray& out, BOOL sort) const {
  // A null type leaves the caller with an empty array, not with old entries. For the same reason
  // out must not be the type's own m_children, which would be emptied before it is copied.
  out.RemoveAll();
  if (!type) return;
  // The links are copied, so a sort by name reorders the caller's array and leaves m_children in
  // link order.
  out.Copy(type->m_children);
  if (sort) sort_by_name(out);
}

// Collects what lies below the type, without the type itself. With children A and B and A1 under
// A, B and A are pushed, A is popped, A1 goes on top of B, and the result is A, A1, B. There is no
// visited set: the walk ends because the links form a tree.
void CQVLMgr::Descendents(const CQVLType* type, CQVLTypeArray& out) const {
  out.RemoveAll();
  if (!type) return;
  // Depth-first pre-order with an explicit stack (children pushed in reverse link order).
  std::vector<const CQVLType*> stack;
  for (int32_t i = type->m_children.GetSize() - 1; i >= 0; --i) stack.push_back(type->m_children[i]);
  while (!stack.empty()) {
    const CQVLType* t = stack.back();
    stack.pop_back();
    out.Add(const_cast<CQVLType*>(t));
    for (int32_t i = t->m_children.GetSize() - 1; i >= 0; --i) stack.push_back(t->m_children[i]);
  }
}

void CQVLMgr::DescendentsLimited(const CQVLType* type, CQVLTypeArray& out, BOOL place, BOOL spatial,
                                 BOOL spatial3D, BOOL other) const {
  // The kinds are tested after the full walk, so a type that carries a wanted kind stays in even
  // when the type between it and the start is dropped.
  Descendents(type, out);
  // This runs backwards because RemoveAt closes the gap: counting up would step over the element
  // that moves into the freed index.
  for (int32_t i = out.GetSize() - 1; i >= 0; --i)
    if (!CarriesKinds(out[i], place, spatial, spatial3D, other)) out.RemoveAt(i);
}

void CQVLMgr::DirectChildrenLimited(const CQVLType* type, CQVLTypeArray& out, BOOL sort, BOOL place, BOOL spatial,
                                    BOOL spatial3D, BOOL other) const {
  // Sorting first is enough, since the removals keep the order of what remains.
  DirectChildren(type, out, sort);
  for (int32_t i = out.GetSize() - 1; i >= 0; --i)
    if (!CarriesKinds(out[i], place, spatial, spatial3D, other)) out.RemoveAt(i);
}

// A root type gets an empty result, not the other roots, because siblings are found by a shared
// parent. The FC map is walked instead of the parent's children, so the order is that of the map
// and a caller that needs a fixed order must sort.
void CQVLMgr::SiblingsLimited(const CQVLType* type, CQVLTypeArray& out, BOOL place, BOOL spatial, BOOL spatial3D,
                              BOOL other) const {
  out.RemoveAll();
  if (!type || !type->m_pParent || !m_pTypeMgr) return;
  for (POSITION p = m_pTypeMgr->m_fcMap.GetStartPosition(); p;) {
    DWORD fc = 0;
    CQVLType* t = nullptr;
    m_pTypeMgr->m_fcMap.GetNextAssoc(p, fc, t);
    if (t && t != type && t->m_pParent == type->m_pParent && CarriesKinds(t, place, spatial, spatial3D, other)) out.Add(t);
  }
}

void CQVLMgr::GetAllTypesForLevel(int32_t level, CQVLTypeArray& out) const {
  out.RemoveAll();
  if (!m_pTypeMgr) return;
  // The result keeps the order of m_hier, which is ascending FC once ReconstructTypeLists has run.
  const CQVLTypeArray& hier = m_pTypeMgr->m_hier;
  for (int32_t i = 0; i < hier.GetSize(); ++i)
    if (hier[i] && hier[i]->m_nLevel == level) out.Add(hier[i]);
}

// Duplicates are equal pointers, not equal codes: two objects that share an FC both stay. Nulls
// are dropped and the array comes back in ascending FC order, so the caller's order is lost.
void CQVLMgr::RemoveDuplicates(CQVLTypeArray& types) {
  std::vector<CQVLType*> v;
  for (int32_t i = 0; i < types.GetSize(); ++i)
    if (types[i]) v.push_back(types[i]);
  std::stable_sort(v.begin(), v.end(), [](const CQVLType* a, const CQVLType* b) { return a->GetFC() < b->GetFC(); });
  types.RemoveAll();
  for (CQVLType* t : v) {
    bool seen = false;
    // Since v is sorted by FC, only the tail of the output with the same FC needs a search. For P,
    // Q, P with one FC, the second P is compared with Q and then with P and is dropped; a look at
    // the last element alone would miss it.
    for (int32_t i = types.GetSize() - 1; i >= 0 && !seen && types[i]->GetFC() == t->GetFC(); --i) seen = types[i] == t;
    if (!seen) types.Add(t);
  }
}

// Case-insensitive order with byte order breaking ties, so that exact duplicates become neighbours.
void CQVLMgr::SortAndRemoveStringArrayDuplicates(CStringArray& strings) {
  if (strings.GetSize() < 2) return;
  CString* d = strings.GetData();
  std::sort(d, d + strings.GetSize(), [](const CString& a, const CString& b) {
    int r = plat::collate_no_case(a.view(), b.view());
    if (r != 0) return r < 0;
    return a.str() < b.str();
  });
  // Equality is by bytes, so "Oak" and "oak" both stay. std::unique removes only equal neighbours
  // and leaves unspecified elements behind the new end, which SetSize cuts off.
  int32_t n = static_cast<int32_t>(
      std::unique(d, d + strings.GetSize(), [](const CString& a, const CString& b) { return a.str() == b.str(); }) - d);
  strings.SetSize(n);
}

// Codes further out than the level add nothing: with level 3, a level 2 code is skipped and a
// level 5 code is looked up. Several codes can share ancestors, so SortFCs is used to drop the
// repeats. It writes out at the very end, after fcs has been read.
void CQVLMgr::AddParentTypes(const CDWordArray& fcs, CDWordArray& out, int32_t level) const {
  CDWordArray collected;
  for (int32_t i = 0; i < fcs.GetSize(); ++i)
    if (QVLGetTypecodeLevelFC(fcs[i]) >= level) QVLFindAncestorFCs(fcs[i], collected, TRUE, level);
  SortFCs(QVL_SORT_FC, collected, out);
}

// Turns the codes into types and back, so a code that finds no type falls out. With neither the
// name nor the hierarchical method the order of SortUniqueDWords stands. The result is 1 for any
// input, so it tells nothing about dropped codes.
int32_t CQVLMgr::SortFCs(int32_t method, const CDWordArray& in, CDWordArray& out) const {
  CDWordArray codes;
  codes.Copy(in);
  SortUniqueDWords(codes);
  CQVLTypeArray types;
  for (int32_t i = 0; i < codes.GetSize(); ++i)
    if (CQVLType* t = GetTypeForFC(codes[i], FALSE)) types.Add(t);
  if (method == QVL_SORT_NAME) sort_by_name(types);
  if (method == QVL_SORT_HIERARCHICAL)
    std::sort(QVLTypesBegin(types), QVLTypesEnd(types),
              [](const CQVLType* a, const CQVLType* b) { return QVLTypeTreeOrder(a, b) < 0; });
  QVLFillFCArray(types, out);
  return 1;
}

// Level numbers grow with depth, so the outermost level is the smallest: levels 2, 5 and 3 give 2.
// An empty array gives the start value, the subtype level.
int32_t CQVLMgr::FindOutermostLevel(const CDWordArray& fcs) {
  int32_t level = QVL_LEVEL_SUBTYPE;
  for (int32_t i = 0; i < fcs.GetSize(); ++i) level = std::min<int32_t>(level, QVLGetTypecodeLevelFC(fcs[i]));
  return level;
}

// The counterpart takes the largest number: levels 2, 5 and 3 give 5, and an empty array gives the
// scope level.
int32_t CQVLMgr::FindInnermostLevel(const CDWordArray& fcs) {
  int32_t level = QVL_LEVEL_SCOPE;
  for (int32_t i = 0; i < fcs.GetSize(); ++i) level = std::max<int32_t>(level, QVLGetTypecodeLevelFC(fcs[i]));
  return level;
}

void CQVLMgr::GetDescriptionForLevel(int32_t level, CString& out) const {
  out.Empty();
  // The titles are filled by CacheFileTypes from the first line of the types file. Other levels,
  // or no store, leave the text empty.
  if (m_pTypeMgr && level >= 0 && level <= 6) out = m_pTypeMgr->m_levelTitles[level];
}

// ---------------------------------------------------------------------------------------------------
// Standard filters, rebuilt when the store changed since they were built.

void CQVLMgr::RefreshCaches() {
  uint64_t generation = m_pTypeMgr ? m_pTypeMgr->GetGeneration() : 0;
  // The generation moves with the store's Touch, so code that changes types has to call it or the
  // filters below keep their old settings. No store counts as generation 0.
  if (generation == m_nCacheGeneration) return;
  m_nCacheGeneration = generation;
  // Only the marks are reset. Each filter is built again when it is next asked for.
  m_bStdZIPBuilt = m_bStdPhoneBuilt = m_bStdPointBuilt = m_bStdCityBuilt = m_bHideAllBuilt = false;
}

// Hides every type and then makes the one with this ID visible; if the store has no such ID,
// everything stays hidden. The result points to a member of the manager, so the caller must not
// delete it, and a later rebuild changes what it points to.
CQVLTypeFilter* CQVLMgr::GetStdZIPFilter() {
  RefreshCaches();
  if (!m_bStdZIPBuilt) {
    // FilterHideAll assigns a whole filter to m_stdZIP, so the visible setting, the name and the
    // flag have to come after it. Its own RefreshCaches call does nothing here, because the
    // generation was taken over a moment ago.
    FilterHideAll(m_stdZIP, TRUE, TRUE, TRUE, TRUE);
    if (CQVLType* t = GetTypeForStringID("zipsublabel")) m_stdZIP.AddFilter(t->GetFC(), QVL_FILTER_VISIBLE, 1, 1, 1, 1);
    m_stdZIP.m_strName = QVLLoadString(IDS_QVL_STD_ZIP);
    m_stdZIP.m_bTypeCodeOnly = bNewFCSystem() ? 0 : 1;
    m_bStdZIPBuilt = true;
  }
  return &m_stdZIP;
}

CQVLTypeFilter* CQVLMgr::GetStdPhoneRegionFilter() {
  RefreshCaches();
  if (!m_bStdPhoneBuilt) {
    FilterHideAll(m_stdPhone, TRUE, TRUE, TRUE, TRUE);
    // Each ID is looked up by itself, so a store that has only some of the three gives a filter
    // that shows just those.
    for (const char* id : {"areacode", "exchange", "cellpager"})
      if (CQVLType* t = GetTypeForStringID(id)) m_stdPhone.AddFilter(t->GetFC(), QVL_FILTER_VISIBLE, 1, 1, 1, 0);
    m_stdPhone.ValidateSettings();
    m_stdPhone.m_strName = QVLLoadString(IDS_QVL_STD_PHONE);
    m_stdPhone.m_bTypeCodeOnly = bNewFCSystem() ? 0 : 1;
    m_bStdPhoneBuilt = true;
  }
  return &m_stdPhone;
}

CQVLTypeFilter* CQVLMgr::GetStdPointFilter() {
  RefreshCaches();
  if (!m_bStdPointBuilt) {
    // This filter starts from visible instead of hidden. Types without the place kind get no
    // setting at all, unless the store's all-kinds switch is on.
    FilterSetAll(m_stdPoint, QVL_FILTER_VISIBLE, 1, 0, 0, 0);
    if (m_pTypeMgr)
      for (int32_t i = 0; i < m_pTypeMgr->m_hier.GetSize(); ++i) {
        CQVLType* t = m_pTypeMgr->m_hier[i];
        // The exceptions are added after the general setting, so that they change it and are not
        // cleared by it.
        if (t && t->m_bFlagA) m_stdPoint.AddFilter(t->GetFC(), QVL_FILTER_HIDDEN, 1, 1, 1, 0);
      }
    m_stdPoint.ValidateSettings();
    m_stdPoint.m_strName = QVLLoadString(IDS_QVL_STD_POINT);
    m_stdPoint.m_bTypeCodeOnly = bNewFCSystem() ? 0 : 1;
    m_bStdPointBuilt = true;
  }
  return &m_stdPoint;
}

CQVLTypeFilter* CQVLMgr::GetStdCityFilter() {
  RefreshCaches();
  if (!m_bStdCityBuilt) {
    constexpr uint32_t kCities = 0x08815000u;
    FilterHideAll(m_stdCity, TRUE, TRUE, TRUE, TRUE);
    // The filter narrows in three steps: all hidden, this branch visible, then the types below it
    // that have m_bFlagA hidden again. The steps must keep this order.
    m_stdCity.AddFilter(kCities, QVL_FILTER_VISIBLE, 1, 1, 1, 0);
    if (m_pTypeMgr)
      for (int32_t i = 0; i < m_pTypeMgr->m_hier.GetSize(); ++i) {
        CQVLType* t = m_pTypeMgr->m_hier[i];
        if (t && t->m_bFlagA && QVLIsParentCode(t->GetFC(), kCities))
          m_stdCity.AddFilter(t->GetFC(), QVL_FILTER_HIDDEN, 1, 1, 1, 0);
      }
    m_stdCity.ValidateSettings();
    m_stdCity.m_strName = QVLLoadString(IDS_QVL_STD_CITY);
    m_stdCity.m_bTypeCodeOnly = bNewFCSystem() ? 0 : 1;
    m_bStdCityBuilt = true;
  }
  return &m_stdCity;
}

BOOL CQVLMgr::IsSomeZIPTypeAvailable() const {
  if (!IsTypeSystemValid()) return FALSE;
  // Finding the ID is not enough here: the type must also have the place flag. The phone check
  // below asks for the ID alone.
  for (const char* id : {"zipsublabel", "ziparea", "zippoint"})
    if (CQVLType* t = GetTypeForStringID(id); t && t->m_bPlace) return TRUE;
  return FALSE;
}

BOOL CQVLMgr::IsSomePhoneTypeAvailable() const {
  if (!IsTypeSystemValid()) return FALSE;
  for (const char* id : {"areacode", "exchange", "cellpager"})
    if (GetTypeForStringID(id)) return TRUE;
  return FALSE;
}

// ---------------------------------------------------------------------------------------------------
// Filter operations.

void CQVLMgr::FilterSetAll(CQVLTypeFilter& filter, QVLTypeFilterValue value, BOOL place, BOOL spatial,
                           BOOL spatial3D, BOOL other) {
  // A named object, so it lives until the method returns and not just for this statement.
  AllKindsScope kinds(m_pTypeMgr, place, spatial, spatial3D, other);
  // The clearing comes before the store test, so without a store the caller gets a cleared filter.
  filter.Clear(FALSE);
  if (!m_pTypeMgr) return;
  // Ascending FC order, so that each setting is appended at the tail.
  const CQVLTypeArray& hier = m_pTypeMgr->m_hier;
  // CarriesKinds refuses null entries, so GetFC is not reached for them. The settings go straight
  // onto the list, which relies on the filter having just been cleared and on the list being
  // sorted by FC.
  for (int32_t i = 0; i < hier.GetSize(); ++i)
    if (CarriesKinds(hier[i], place, spatial, spatial3D, other))
      filter.m_settings.AddTail(new CQVLTypeSetting(hier[i]->GetFC(), value));
  filter.ValidateSettings();
}

void CQVLMgr::FilterHideAll(CQVLTypeFilter& filter, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) {
  // The standard filters ask for this combination, so it is built once per generation and then
  // copied. Other combinations are built anew on each call.
  if (place && spatial && spatial3D && other) {
    RefreshCaches();
    if (!m_bHideAllBuilt) {
      FilterSetAll(m_hideAll, QVL_FILTER_HIDDEN, 1, 1, 1, 1);
      m_bHideAllBuilt = true;
    }
    // The caller gets a copy, so the settings it adds afterwards do not end up in m_hideAll.
    filter = m_hideAll;
    return;
  }
  FilterSetAll(filter, QVL_FILTER_HIDDEN, place, spatial, spatial3D, other);
}

// Gives an own setting to each type whose code, cut at the level, equals fc cut at that level. So
// fc may lie deeper than the level: a subtype code with the group level selects its whole group,
// including the group type itself.
void CQVLMgr::SetExplicitMembers(CQVLTypeFilter& filter, int32_t level, uint32_t fc, QVLTypeFilterValue value) {
  if (m_pTypeMgr) {
    const uint32_t cut = QVLGetLevelFC(level, fc);
    const CQVLTypeArray& hier = m_pTypeMgr->m_hier;
    for (int32_t i = 0; i < hier.GetSize(); ++i)
      if (hier[i] && QVLGetLevelFC(level, hier[i]->GetFC()) == cut)
        filter.AddFilter(hier[i]->GetFC(), value, 1, 0, 1, 0);
  }
  filter.ValidateSettings();
}

void CQVLMgr::ExtractChildFilter(const CQVLTypeFilter& filter, const CQVLType* type, CQVLTypeFilter& out) const {
  // out is cleared before filter is read, so the two must be different objects.
  out.Clear(TRUE);
  if (!type || filter.GetSettingCount() == 0) return;
  std::vector<CQVLTypeSetting> picked;
  // Only settings that name a direct child are taken. The type's own setting and those of deeper
  // types stay behind, and a child without a setting gets none in out.
  filter.ForEachSetting([&](const CQVLTypeSetting& s) {
    for (int32_t i = 0; i < type->m_children.GetSize(); ++i)
      if (type->m_children[i]->GetFC() == s.m_nFC) {
        picked.push_back(s);
        break;
      }
  });
  for (const CQVLTypeSetting& s : picked) out.AddFilter(s.m_nFC, s.m_nValue, 0, 0, 1, 0);
  out.ValidateSettings();
}

// Works out a parent's value from its children: hidden if they are all hidden, visible if they are
// all visible, otherwise maybe. Hidden and hidden give hidden; hidden and visible give maybe at
// the second child. A child without a setting makes the result maybe, and an array without types
// gives visible.
QVLTypeFilterValue CQVLMgr::DeriveParent(const CQVLTypeArray& types, const CQVLTypeFilter& filter) {
  bool hidden = false, visible = false;
  for (int32_t i = 0; i < types.GetSize(); ++i) {
    const CQVLType* t = types[i];
    if (!t) continue;
    int32_t found = 0;
    QVLTypeFilterValue v = filter.GetSetting(t->GetFC(), FALSE, 0, found);
    if (!found || v == QVL_FILTER_MAYBE) return QVL_FILTER_MAYBE;
    (v == QVL_FILTER_HIDDEN ? hidden : visible) = true;
    if (hidden && visible) return QVL_FILTER_MAYBE;
  }
  return hidden && !visible ? QVL_FILTER_HIDDEN : QVL_FILTER_VISIBLE;
}

void CQVLMgr::CanonicalizeFilter(CQVLTypeFilter& filter, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) {
  // The work has two passes. Hidden and visible settings are first spread down to the descendants,
  // then types still missing or on maybe get a value from their children.
  AllKindsScope kinds(m_pTypeMgr, place, spatial, spatial3D, other);
  filter.ValidateSettings();
  // The loop below removes and adds settings, so it runs over a copy and not over the list it
  // changes.
  std::vector<CQVLTypeSetting> copy;
  filter.ForEachSetting([&](const CQVLTypeSetting& s) { copy.push_back(s); });
  // No settings at all is taken to mean that everything shows, and this is written out as a
  // visible setting per type.
  if (copy.empty()) {
    FilterSetAll(filter, QVL_FILTER_VISIBLE, place, spatial, spatial3D, other);
    filter.ValidateSettings();
    return;
  }
  for (const CQVLTypeSetting& s : copy) {
    CQVLType* t = GetTypeForFC(s.m_nFC, FALSE);
    // A setting whose code finds no type is left in the filter as it is.
    if (!t) continue;
    if (!CarriesKinds(t, place, spatial, spatial3D, other)) {
      filter.RemoveSetting(s.m_nFC);
      continue;
    }
    // A maybe decides nothing for the types below, so there is nothing to spread. The second pass
    // may replace it.
    if (s.m_nValue == QVL_FILTER_MAYBE) continue;
    CQVLTypeArray descendants;
    DescendentsLimited(t, descendants, place, spatial, spatial3D, other);
    for (int32_t i = 0; i < descendants.GetSize(); ++i)
      filter.AddFilter(descendants[i]->GetFC(), s.m_nValue, 0, 0, 1, 0);
    filter.ValidateSettings();
  }
  // The deepest level goes first because DeriveParent reads the children's settings: a level 5
  // type can be decided only when its level 6 children have theirs. In this order a value rises
  // from subtype to scope in one sweep.
  for (int32_t level = 6; level >= 0; --level) {
    CQVLTypeArray ofLevel;
    GetAllTypesForLevel(level, ofLevel);
    for (int32_t i = 0; i < ofLevel.GetSize(); ++i) {
      CQVLType* t = ofLevel[i];
      if (!CarriesKinds(t, place, spatial, spatial3D, other)) continue;
      int32_t found = 0;
      QVLTypeFilterValue v = filter.GetSetting(t->GetFC(), FALSE, 0, found);
      if (found && v != QVL_FILTER_MAYBE) continue;
      CQVLTypeArray children;
      DirectChildrenLimited(t, children, FALSE, place, spatial, spatial3D, other);
      // A type without children of the wanted kinds becomes visible here, as DeriveParent answers
      // that for an empty array.
      filter.AddFilter(t->GetFC(), DeriveParent(children, filter), 0, 0, 1, 0);
    }
  }
  filter.ValidateSettings();
}

void CQVLMgr::FilterOR(CQVLTypeFilter& out, const CQVLTypeFilterArray& filters, BOOL place, BOOL spatial,
                       BOOL spatial3D, BOOL other) {
  AllKindsScope kinds(m_pTypeMgr, place, spatial, spatial3D, other);
  // Each input is OR-ed in its canonical form: a filter of hidden settings alone (a predefined filter)
  // shows every other type without naming it, and only named visible or maybe settings are OR-ed.
  std::vector<std::unique_ptr<CQVLTypeFilter>> inputs;
  for (int32_t i = 0; i < filters.GetSize(); ++i) {
    if (!filters[i]) continue;
    // The inputs are copied, so canonicalizing does not alter the callers' filters. It also lets
    // out be one of the inputs, because it is overwritten only after the copies exist.
    inputs.push_back(std::make_unique<CQVLTypeFilter>(*filters[i]));
    CanonicalizeFilter(*inputs.back(), place, spatial, spatial3D, other);
  }
  // Hidden is the neutral start for an OR: without inputs all types stay hidden, and one input
  // that shows a type is enough to show it.
  FilterSetAll(out, QVL_FILTER_HIDDEN, place, spatial, spatial3D, other);
  for (const auto& input : inputs) out.OrMaybesOrVisiblesWithFilter(*input, FALSE);
  // Maybes left by the OR are now derived again from the combined values of the children.
  CanonicalizeFilter(out, place, spatial, spatial3D, other);
}

void CQVLMgr::ExclusionStringsFromFilter(const CQVLTypeFilter& filter, CStringArray& out) const {
  out.RemoveAll();
  CDWordArray hidden;
  // The exclusions leave as string IDs, not as codes. A hidden code without a type has no ID to
  // give and is dropped.
  filter.CreateExclusionArray(hidden);
  for (int32_t i = 0; i < hidden.GetSize(); ++i)
    if (CQVLType* t = GetTypeForFC(hidden[i], FALSE)) out.Add(t->m_strID);
}

void CQVLMgr::DefineFilterFromExclusionStrings(const CStringArray& ids, CQVLTypeFilter& out) const {
  CDWordArray codes;
  // IDs that this store does not know are skipped without notice, so a list made from another
  // store can come back shorter.
  for (int32_t i = 0; i < ids.GetSize(); ++i)
    if (CQVLType* t = GetTypeForStringID(ids[i])) codes.Add(t->GetFC());
  out.CreateFromExclusionArray(codes);
}

void CQVLMgr::StringDescribeFilter(const CQVLTypeFilter& filter, CString& text, BOOL all) const {
  text.Empty();
  filter.ForEachSetting([&](const CQVLTypeSetting& s) {
    CQVLType* t = GetTypeForFC(s.m_nFC, FALSE);
    // Settings without a type give no line, so there can be fewer lines than settings.
    if (!t) return;
    CString line;
    s.StringDescribe(all, FALSE, line);
    text += line;
    text += "\t";
    text += t->m_strName;
    text += "\n";
  });
}

BOOL CQVLMgr::AssertAllExplicitSettings(const CQVLTypeFilter& filter, BOOL place, BOOL spatial, BOOL spatial3D,
                                        BOOL other) {
  // Checks that each type of the wanted kinds has a setting of its own. A maybe counts, because
  // only found is read. The loop goes on after a gap so that the trace names each one, and without
  // a store the answer is TRUE.
  AllKindsScope kinds(m_pTypeMgr, place, spatial, spatial3D, other);
  if (!m_pTypeMgr) return TRUE;
  BOOL ok = TRUE;
  const CQVLTypeArray& hier = m_pTypeMgr->m_hier;
  for (int32_t i = 0; i < hier.GetSize(); ++i) {
    if (!CarriesKinds(hier[i], place, spatial, spatial3D, other)) continue;
    int32_t found = 0;
    filter.GetSetting(hier[i]->GetFC(), FALSE, 0, found);
    if (!found) {
      ok = FALSE;
      if (QVLTraceEnabled()) QVLTrace(plat::format("filter has no setting for type 0x%08X", hier[i]->GetFC()));
    }
  }
  return ok;
}

// Asks the reverse question: whether each setting names a type that the store has.
BOOL CQVLMgr::VerifyFilterContents(const CQVLTypeFilter& filter) const {
  BOOL ok = TRUE;
  filter.ForEachSetting([&](const CQVLTypeSetting& s) {
    if (!GetTypeForFC(s.m_nFC, FALSE)) {
      ok = FALSE;
      if (QVLTraceEnabled()) QVLTrace(plat::format("filter setting 0x%08X names no type", s.m_nFC));
    }
  });
  return ok;
}

void CQVLMgr::SimplifyFilter(CQVLTypeFilter& filter, BOOL place, BOOL spatial, BOOL spatial3D, BOOL other) {
  AllKindsScope kinds(m_pTypeMgr, place, spatial, spatial3D, other);
  filter.Simplify();
  if (filter.GetSettingCount() == 0) return;
  CQVLTypeFilter result;
  result.m_strName = filter.m_strName;
  result.m_strDescription = filter.m_strDescription;
  // Level 6 is left out because the loop works on types with children. Childless types reach the
  // result through their parent, when its children disagree and their settings are copied.
  for (int32_t level = 5; level >= 0; --level) {
    std::vector<CQVLTypeSetting> settings;
    filter.ForEachSetting([&](const CQVLTypeSetting& s) {
      if (QVLGetTypecodeLevelFC(s.m_nFC) == level) settings.push_back(s);
    });
    // A hidden or visible parent stands for its children by itself. A maybe parent with two hidden
    // children becomes one hidden setting; with one hidden and one visible child it stays
    // undecided, so the children's own settings are merged into the result instead.
    for (const CQVLTypeSetting& s : settings) {
      CQVLType* t = GetTypeForFC(s.m_nFC, FALSE);
      if (!t) continue;
      CQVLTypeArray children;
      DirectChildrenLimited(t, children, FALSE, place, spatial, spatial3D, other);
      if (children.GetSize() == 0) continue;
      if (s.m_nValue != QVL_FILTER_MAYBE) {
        result.AddFilter(s.m_nFC, s.m_nValue, 1, 0, 1, 0);
        continue;
      }
      QVLTypeFilterValue derived = DeriveParent(children, filter);
      if (derived != QVL_FILTER_MAYBE) {
        result.AddFilter(s.m_nFC, derived, 1, 0, 1, 0);
        continue;
      }
      CDWordArray fcs;
      QVLFillFCArray(children, fcs);
      CQVLTypeFilter scratch;
      filter.ExtractSettings(fcs, scratch);
      result.MergeFromFilter(scratch, 1, 0);
    }
    result.ValidateSettings();
  }
  // A hidden code that no level above carried (a type without children and without a parent type, such
  // as a childless root) would otherwise be lost and its type shown: it is kept as it is.
  filter.ForEachSetting([&](const CQVLTypeSetting& s) {
    if (s.m_nValue == QVL_FILTER_HIDDEN && result.bPass(s.m_nFC)) result.AddFilter(s.m_nFC, QVL_FILTER_HIDDEN, 1, 0, 1, 0);
  });
  result.ValidateSettings();
  filter.Clear(FALSE);
  // The settings are copied one by one, because result is a local object and ends with this
  // method.
  result.ForEachSetting([&](const CQVLTypeSetting& s) { filter.m_settings.AddTail(new CQVLTypeSetting(s)); });
}
