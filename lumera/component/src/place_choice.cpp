// The two choices of a search: among several places of one name (the query is then narrowed to the
// chosen one and run again), and among the regions an ambiguous region part may mean (the search text
// is then rewritten with the chosen region).
//
// A place listed through its county or district (field 32) outside the US carries the suffix
// kNonUSDistrictSuffix, so that such a row reads apart from a US county of the same name.
#include <lumera/component/lumera_component.h>
#include <lumera/component/search_strings.h>
#include <lumera/component/search_text.h>

#include <plat/win/dialog.h>
#include <sarnex/sarnex.h>

namespace lumera {

namespace {

// Both choices show a list and accept only IDOK with exactly one row inside the list.
// ChooseAmongPlaces builds its rows from the result set, then replaces the query's restrictions
// with those of the chosen place and gives up the old set, so that the caller can run the query
// again. ChooseRegion changes no query: it writes the rebuilt text back into the stored search
// texts, either for the quick search or for the current Advanced option.
inline constexpr const char* kNonUSDistrictSuffix = " **";

// Corners that coincide, as in {0, 0, 0, 0}, mark no area, so such a rectangle is refused even if
// it is valid otherwise.
bool ProperRect(const QvMapRect& r) {
  const PackedRect rect{r.x1, r.y1, r.x2, r.y2};
  return IsValidRect(rect) && !(r.x1 == r.x2 && r.y1 == r.y2);
}

// Empty parts leave no stray separator: "", "A", "B" with ", " gives "A, B".
CString JoinNonEmpty(std::initializer_list<CString> parts, const char* separator) {
  CString joined;
  for (const CString& p : parts) {
    if (p.IsEmpty()) continue;
    if (!joined.IsEmpty()) joined += separator;
    joined += p;
  }
  return joined;
}

// Gives a null pointer both when the host has no item at the index and when the item lacks the
// interface; callers must test it.
plat::ComPtr<IQuorvelFramework_ResultItem> ItemAt(IQuorvelFramework_ResultSet* results, LONG index) {
  plat::ComPtr<IUnknown> item;
  plat::ComPtr<IQuorvelFramework_ResultItem> resultItem;
  if (SUCCEEDED(results->GetItem(index, item.put())) && item)
    item->QueryInterface(IID_IQuorvelFramework_ResultItem, resultItem.put_void());
  return resultItem;
}

}  // namespace

// The result tells the caller who holds the set. With kLeave, *set is untouched and still the
// caller's; with kCancelled and kNarrowed it has been released and set to null.
CLumeraComponent::PlaceChoice CLumeraComponent::ChooseAmongPlaces(IQuorvelFramework_PlaceQuery* query,
                                                                  IUnknown** set, int32_t executionCode) {
  auto cancel = [&] {
    if (*set) (*set)->Release();
    *set = nullptr;
    return PlaceChoice::kCancelled;
  };
  // 1. The title.
  Bstr regionText, secondText, countryCode;
  query->GetRegion(regionText.put());
  query->GetSecondRegion(secondText.put());
  query->GetCountry(countryCode.put());
  const CString region = regionText.ToCString(), second = secondText.ToCString(), country = countryCode.ToCString();
  if (region.IsEmpty()) return PlaceChoice::kLeave;
  CString title = region;
  if (!second.IsEmpty()) title += ", " + second;
  // The US is left out as the plain case: "Springfield", "Ontario" and "CA" give "Springfield,
  // Ontario, CA", while a US place ends after the second region.
  if (!country.IsEmpty() && country != "US") title += ", " + country;
  // 2.
  plat::ComPtr<IQuorvelFramework_ResultSet> results;
  LONG count = 0;
  if (!*set || FAILED((*set)->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void())) || !results ||
      FAILED(results->GetCount(&count)) || count < 2)
    return PlaceChoice::kLeave;
  // 3. One row per place that can be shown and chosen.
  auto* fields = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
  auto field = [&](int32_t number, IQuorvelFramework_ResultItem* item) {
    Bstr text;
    if (fields) fields->GetFieldText(number, item, text.put());
    return text.ToCString();
  };
  // Codes 1 and 2 require a place to have a proper rectangle; the other codes require a point in
  // the world.
  const bool areas = executionCode == 1 || executionCode == 2;
  LumeraStringList rows;
  std::vector<LONG> rowItems;
  for (LONG i = 0; i < count; ++i) {
    plat::ComPtr<IQuorvelFramework_ResultItem> item = ItemAt(results.get(), i);
    if (!item) continue;
    LONG zips = 0;
    if (FAILED(item->GetZipCount(&zips))) zips = 0;
    // A place with ZIP codes needs no geometry, because step 5 then narrows the query by its ZIP
    // codes.
    if (zips <= 0) {
      if (areas) {
        QvMapRect r{};
        if (FAILED(item->GetRect(&r)) || !ProperRect(r)) continue;
      } else {
        QvMapPoint p{};
        if (FAILED(item->GetPoint(&p)) || !IsPackedPointInWorld({p.x, p.y})) continue;
      }
    }
    CString label;
    if (zips == 1)
      label = field(6, item.get());
    else if (zips > 1)
      label.Format("[%d ZIP Codes]", static_cast<int>(zips));
    const CString f0 = field(0, item.get());
    // The name is shown only where it differs from the searched region, which the prompt already
    // states.
    if (f0.CompareNoCase(region) != 0 && !f0.IsEmpty()) {
      if (!label.IsEmpty()) label += " ";
      label += f0;
    }
    const CString f22 = field(22, item.get());
    if (!f22.IsEmpty()) {
      if (!label.IsEmpty()) label += " -- ";
      label += f22;
    }
    const CString f4 = field(4, item.get()), f5 = field(5, item.get()), f25 = field(25, item.get()),
                  f26 = field(26, item.get()), f32 = field(32, item.get()), f33 = field(33, item.get());
    const bool us = f5 == "US";
    // Field 33 leads when it differs from the name. With f33 "Leeds", f32 "Yorkshire", f4 empty
    // and f26 "GB", the label gains " in Leeds (Yorkshire, GB)". For a US row with f4 and f32 both
    // empty the brackets are dropped, even if f26 has text.
    if (!f33.IsEmpty() && f33.CompareNoCase(f0) != 0) {
      label += " in " + f33;
      const CString more = JoinNonEmpty({f32, f4, f26}, ", ");
      if (!(f4.IsEmpty() && us && f32.IsEmpty()) && !more.IsEmpty()) label += " (" + more + ")";
    } else if (!f32.IsEmpty()) {
      label += " in " + f32;
      if (!f4.IsEmpty()) label += ", " + f4;
      // With f32 "Kent", f4 "England" and a country other than US, the label gains " in Kent,
      // England **".
      if (!us) label += kNonUSDistrictSuffix;
    } else if (!us && (!f4.IsEmpty() || !f26.IsEmpty())) {
      // Field 25 takes the place of field 4 when it has text.
      label += " (" + JoinNonEmpty({f25.IsEmpty() ? f4 : f25, f26}, ", ") + ")";
    }
    rows.push_back(label);
    // Skipped items make row numbers differ from item indexes, so the index is kept beside the
    // row. If item 1 is skipped, row 1 stands for item 2. Both lists must grow together.
    rowItems.push_back(i);
  }
  // 4. The choice.
  CString prompt;
  prompt.Format(LumeraString(executionCode == 2 || executionCode == 5 ? kStrPlacesAtLeast : kStrPlaces).c_str(),
                static_cast<int32_t>(rows.size()), title.str());
  // The start value is not IDOK, so a dialog that writes no answer counts as no choice.
  int32_t answer = 2;
  std::vector<int32_t> selected;
  ChooseFromList(prompt, rows, -1, &answer, &selected, 0x11);
  // A row the host answers outside the list counts as no choice.
  if (answer != IDOK || selected.size() != 1 || selected[0] < 0 || static_cast<size_t>(selected[0]) >= rows.size())
    return cancel();
  // 5. The chosen place narrows the query.
  query->SetSecondRegion(Bstr(""));
  query->SetAdminRegion(Bstr(""));
  query->ClearArea();
  query->SetSearchRect(QvMapRect{0, 0, 0, 0});
  plat::ComPtr<IQuorvelFramework_ResultItem> chosen = ItemAt(results.get(), rowItems[static_cast<size_t>(selected[0])]);
  if (!chosen) return PlaceChoice::kLeave;
  LONG zips = 0;
  if (FAILED(chosen->GetZipCount(&zips))) zips = 0;
  QvMapRect rect{};
  // ZIP codes come first, then the place's rectangle, and last a rectangle around its point. An
  // unreadable or empty ZIP code is skipped.
  if (zips > 0) {
    for (LONG i = 0; i < zips; ++i) {
      Bstr zip;
      if (SUCCEEDED(chosen->GetZip(i, zip.put())) && !zip.empty()) query->AddZip(zip);
    }
  } else if (SUCCEEDED(chosen->GetRect(&rect)) && ProperRect(rect)) {
    query->SetSearchRect(rect);
  } else {
    const double radius = HostService14Value();
    QvMapPoint point{};
    geoRect around{};
    // The negated comparison also refuses a radius that is not a number. No usable radius, point
    // or surrounding rectangle means there is nothing to narrow to, so the search is cancelled.
    if (!(radius > 0.0) || FAILED(chosen->GetPoint(&point)) ||
        geoPointMBR(geoPoint{point.x, point.y}, radius, &around, 1) != 0 ||
        !IsValidRect({around.p1.x, around.p1.y, around.p2.x, around.p2.y}))
      return cancel();
    query->SetSearchRect(QvMapRect{around.p1.x, around.p1.y, around.p2.x, around.p2.y});
    query->SetRadius(radius);
  }
  // 6.
  (*set)->Release();
  *set = nullptr;
  return PlaceChoice::kNarrowed;
}

CLumeraComponent::RegionChoice CLumeraComponent::ChooseRegion(const CString& codesText, int32_t regionIndex,
                                                              const CString& searchText, bool quickSearch) {
  const LumeraStringList codes = SplitAtCommas(codesText, true);
  bool allUS = true;
  LumeraStringList names = RegionDisplayNames(codes, &allUS);
  // The chosen row is used as an index into the codes, so the names must match them one to one;
  // otherwise no list is shown.
  if (names.size() != codes.size() || codes.empty()) return RegionChoice::kNoList;
  int32_t answer = 2;
  std::vector<int32_t> selected;
  ChooseFromList(CString(LumeraString(kStrRegionAmbiguous).c_str()), names, -1, &answer, &selected, 0x11);
  if (answer != IDOK || selected.size() != 1 || selected[0] < 0 || static_cast<size_t>(selected[0]) >= codes.size())
    return RegionChoice::kNotChosen;
  const CString& code = codes[static_cast<size_t>(selected[0])];
  // The first two characters of the code serve as the country name unless the host supplies a
  // better one, which is asked for only when the list is not all US.
  CString countryName = code.Left(2);
  if (!allUS) {
    Bstr name;
    auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
    if (results && SUCCEEDED(results->GetCountryName(Bstr(code.Left(2)), name.put(), 0)) && !name.empty())
      countryName = name.ToCString();
  }
  CString display, history;
  RebuildRegionText(searchText, regionIndex, code, allUS, countryName, &display, &history);
  // The last quick search text is replaced, or the first one added. For an Advanced option the
  // last history entry is overwritten and not extended, so the ambiguous text does not remain
  // there as an entry of its own.
  if (quickSearch) {
    LumeraStringList& texts = m_searchTexts.quickSearch;
    if (texts.empty())
      texts.push_back(display);
    else
      texts.back() = display;
  } else if (LumeraAdvOption* option = GetCurrentAdvOption()) {
    option->inputDisplay = display;
    if (!option->history.empty()) option->history.back() = history;
  }
  return RegionChoice::kChosen;
}

}  // namespace lumera
