// The search runner: one search request of the user (QuickSearch code 4, Advanced code 5) becomes host
// searches and the current result set of its cache side; the option preview (code 35) finds the first
// match of an Advanced option while the user types.
//
// Every message goes through ShowMessage, every choice through ChooseFromList. The run holds one place
// query object and at most one result set at a time and releases both before it returns. A host without
// the executor's go-ahead (HostService12) fails the execution step: no results, message 256.
#include <lumera/component/lumera_component.h>
#include <lumera/component/search_strings.h>
#include <lumera/component/search_text.h>
#include <lumera/component/value_checks.h>

#include <plat/text/ansi.h>
#include <plat/win/dialog.h>
#include <plat/win/winuser.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <cstring>

namespace lumera {

namespace {

inline constexpr int32_t kStyleQuestion = 0x21;  // MB_OKCANCEL | MB_ICONQUESTION
inline constexpr int32_t kStyleWarning = 0x30;   // MB_ICONWARNING
inline constexpr int32_t kMinPageSize = 15;
inline constexpr uint32_t kOptionAppendMap = 0x1;
inline constexpr uint32_t kOptionAppendMapCity = 0x80;
inline constexpr uint32_t kOptionMapPoint = 0x200;
inline constexpr int32_t kParseFlagIgnoreNonUSAdmins = 0x20000;
// A host that keeps answering "ambiguous region" is asked again at most this often in one run.
inline constexpr int kMaxRegionRestarts = 8;

bool AlongRouteHint(int32_t hint) { return hint == 14 || hint == 26; }
bool RadiusHint(int32_t hint) { return hint == 15 || hint == 25; }

// Returns the number as text, which is why the category messages take it through %s.
CString Grouped(int32_t value) {
  CString out;
  WendleFormatNumber(plat::format("%ld", value).c_str(), out);
  return out;
}

CString StringText(uint32_t id) { return CString(LumeraString(id).c_str()); }

bool EndsWith(const CString& text, const char* tail) {
  const int n = static_cast<int>(std::strlen(tail));
  return text.GetLength() >= n && text.Right(n) == tail;
}

LumeraStringList SplitAtBlanks(const CString& text) {
  LumeraStringList words;
  CString word;
  // The loop runs one step past the end and reads a blank there, which pushes the last word.
  // Repeated blanks add nothing: "ab  cd" gives "ab" and "cd".
  for (int i = 0; i <= text.GetLength(); ++i) {
    const char c = i < text.GetLength() ? text[i] : ' ';
    if (c == ' ' || c == '\t') {
      if (!word.IsEmpty()) words.push_back(word);
      word.Empty();
    } else {
      word += c;
    }
  }
  return words;
}

}  // namespace

// The state that the steps of one run hand to each other. Clearing allowed means the search cannot
// be carried out, clearing proceed means it was stopped at a prompt or by the category limit, and
// clearing found makes the run return false. A non-empty pending text ends the run with a warning;
// interrupted ends it without one.
struct CLumeraComponent::SearchRun {
  bool quickSearch = true;
  int32_t hint = 0;
  double minDistKm = 0.0;
  double maxDistKm = 0.0;
  LumeraAdvOption* option = nullptr;
  CString text;
  int32_t commaCount = 0;
  plat::ComPtr<IQuorvelFramework_PlaceQuery> query;
  LONG parseCode = 0;
  BYTE needsMapArea = 0;
  BYTE needsRoute = 0;
  CString parserMessage;
  LONG regionIndex = -1;
  bool allowed = true;
  bool found = true;
  bool proceed = true;
  bool interrupted = false;
  CString pending;
  bool routePresent = false;
  PackedPointArray routeShape;
  CString routeName;
  int32_t routeId = 0;
};

// Takes the host's own error text if it has one and the general failure text otherwise, so the
// caller gets a message even without the service.
CString CLumeraComponent::ErrorTextOr255() {
  Bstr text;
  if (auto* results = svc<IQuorvelFramework_HostService9>(kSvcHostService9)) results->GetErrorText(text.put());
  return text.empty() ? StringText(kStrSearchFailed) : text.ToCString();
}

// Both directions start at 0, so a missing service switches browsing off in the control state.
void CLumeraComponent::SetBrowseFlags(IUnknown* cursor) {
  SHORT forward = 0, backward = 0;
  if (auto* parser = svc<IQuorvelFramework_HostService11>(kSvcHostService11))
    parser->GetBrowseFlags(cursor, &forward, &backward);
  m_state.m_bCanBrowsePlacenameForward = forward != 0 ? 1 : 0;
  m_state.m_bCanBrowsePlacenameBackward = backward != 0 ? 1 : 0;
}

// Runs the search from text to result set. The outer loop parses the text and is repeated only
// after a region was chosen; the inner loop executes the query, a second time at most, after a
// place was chosen. Returns true only when found is still set and no message is pending, so an
// interrupted search with its partial set can still count as a success.
bool CLumeraComponent::RunPlaceSearch(bool quickSearch) {
  ControlState& s = m_state;
  SearchRun run;
  run.quickSearch = quickSearch;
  // 1.
  UpdateMapTagDisplay();
  HCURSOR savedCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  ClearCurrentResults(false);
  // 2.
  run.hint = quickSearch ? s.m_CurrentSearchHintQS : s.m_CurrentSearchHintAdv;
  // The distances follow this hint, while parsing and the route steps follow run.hint. With
  // neither kind of hint both distances stay 0.
  const int32_t sideHint = GetCurrentHint(true);
  if (AlongRouteHint(sideHint)) {
    run.minDistKm = s.m_fMinATWDistKM;
    run.maxDistKm = s.m_fMaxATWDistKM;
  } else if (RadiusHint(sideHint)) {
    run.minDistKm = s.m_fMinRadiusKM;
    run.maxDistKm = s.m_fMaxRadiusKM;
  }
  run.option = s.m_CurrentSearchAdvOption;
  // 3.
  if (AlongRouteHint(run.hint)) {
    ClearAlongTheWayRoute();
    // A pending text here keeps the loop below from starting, so nothing is parsed and the warning
    // at the end is the only outcome.
    if (s.m_bActiveRtIsCalculated == 0 && s.m_bATWOnlyIfCalculated != 0) run.pending = StringText(kStrNeedCalculatedRoute);
  }
  for (int restarts = 0; run.pending.IsEmpty(); ++restarts) {
    // 4. The search text.
    run.text.Empty();
    // The text is read again on each restart, so a newest entry that was changed in between is
    // used.
    if (quickSearch) {
      if (!m_searchTexts.quickSearch.empty()) run.text = m_searchTexts.quickSearch.back();
    } else if (run.option && !run.option->history.empty()) {
      run.text = run.option->history.back();
    }
    // Counted before the option suffixes are added, so the comma of ",map" is not included.
    // StoreMatchedText uses the count: "Springfield, IL" has 1 comma and passes 2 in US-only mode.
    run.commaCount = static_cast<int32_t>(std::count(run.text.str().begin(), run.text.str().end(), ','));
    // 5. Option adjustments.
    if (s.m_TabOfLastResults == kLumeraTabAdvanced && run.option) {
      if (run.option->hint == 16) run.text = CommaToAmpersand(run.text);
      if (run.option->flags & kOptionAppendMap) {
        // The ending is tested first so that a text already carrying the suffix does not get it
        // twice.
        if (!EndsWith(run.text, ",map")) run.text += ",map";
      } else if (run.option->flags & kOptionAppendMapCity) {
        if (!EndsWith(run.text, ",mapcity")) run.text += ",mapcity";
      }
    }
    // 6.
    const LONG parseFlags = m_settings.ignoreNonUSAdmins != 0 && quickSearch ? kParseFlagIgnoreNonUSAdmins : 0;
    // 7. Parse.
    run.query.reset();
    // Every parser output is reset, because a restart must not see the code, message or region
    // index of the parse before it.
    run.parseCode = 0;
    run.needsMapArea = run.needsRoute = 0;
    run.parserMessage.Empty();
    run.regionIndex = -1;
    run.allowed = true;
    if (auto* parser = svc<IQuorvelFramework_HostService11>(kSvcHostService11)) {
      Bstr text(run.text), regions(m_cdRegions), productRegions(m_cdRegionsProduct), message;
      plat::ComPtr<IUnknown> object;
      const HRESULT hr = parser->ParseQuery(text, run.hint, regions, productRegions, run.minDistKm, run.maxDistKm,
                                            parseFlags, object.put(), &run.parseCode, &run.needsMapArea,
                                            &run.needsRoute, message.put(), &run.regionIndex, 0, 0, 0, 0);
      run.parserMessage = message.ToCString();
      if (SUCCEEDED(hr) && object)
        object->QueryInterface(IID_IQuorvelFramework_PlaceQuery, run.query.put_void());
    }
    // Without a place query object nothing was parsed: the search is not allowed (message 256 follows).
    if (!run.query) run.allowed = false;
    if (run.query) {
      // 8.
      run.allowed = SetUpPlaceQuery(run);
      run.proceed = true;
      // A bare pointer whose reference belongs to this run: step 14 either hands it to the result
      // cache or releases it.
      IUnknown* set = nullptr;
      if (run.allowed) {
        // 9.
        ChooseCategories(run);
        // 10. Along-route confirmation.
        if (AlongRouteHint(run.hint) && run.proceed) {
          ClearAlongTheWayRoute();
          if (run.routePresent) {
            // The route must be in the control's state before execution, since the event of step
            // 13 reports m_nATWRouteID.
            if (m_atwRouteShape) *m_atwRouteShape = run.routeShape;
            m_atwRouteName = run.routeName;
            s.m_nATWRouteID = s.m_nCurrentAppRouteID = run.routeId;
            int32_t answer = IDOK;
            CString question = StringText(kStrAlongRoute);
            if (!run.routeName.IsEmpty()) question.Format(LumeraString(kStrAlongNamedRoute).c_str(), run.routeName.str());
            ShowMessage(question, &answer, kStyleQuestion);
            if (answer != IDOK) run.proceed = run.found = false;
          } else {
            // Without a route and without a parser message, step 15 falls back to the request for
            // more information.
            run.allowed = false;
          }
        }
        // 11. Execution.
        bool firstPass = true;
        // Ends after two passes at the latest: only the first pass may offer a choice of places,
        // and the second accepts what the executor returns.
        while (run.allowed && run.proceed) {
          if (m_settings.ignoreNonUSAdmins != 0 && quickSearch) {
            Bstr country;
            run.query->GetCountry(country.put());
            // Applies to a two-letter country code other than US; an empty or longer country
            // leaves the query as it is. The test is repeated on the second pass.
            if (country.Length() == 2 && country.ToString() != "US") run.query->SetAdminRegion(Bstr(""));
          }
          if (!m_services[kSvcHostService12]) {
            run.found = false;
            run.allowed = false;
            break;
          }
          s.m_bCanBrowsePlacenameForward = s.m_bCanBrowsePlacenameBackward = 0;
          plat::ComPtr<IUnknown> cursor;
          LONG unused = 0, executionCode = 0;
          Bstr matched;
          // Stands for a missing executor, which then takes the same path as any failed call and
          // yields an error text.
          HRESULT hr = E_POINTER;
          if (auto* executor = svc<IQuorvelFramework_HostService13>(kSvcHostService13))
            hr = executor->RunQuery(run.query.get(), &set, cursor.put(),
                                    static_cast<IQuorvelFramework_ProgressSink*>(this), &unused, &executionCode,
                                    matched.put());
          if (quickSearch) s.m_CurrentQSSearchAttempted = 1;
          // E_ABORT is itself a failure code, so it has to be tested before FAILED. It sets no
          // message and leaves found alone, which lets the results collected so far become the
          // current set.
          if (hr == E_ABORT)
            run.interrupted = true;
          else if (FAILED(hr))
            run.pending = ErrorTextOr255();
          if (!matched.empty()) StoreMatchedText(run, matched.ToCString());
          // Text, flags and cursor are stored before the failure test below, so they describe this
          // execution even when it failed or was interrupted.
          SetBrowseFlags(cursor.get());
          SetPlaceCursor(s.m_TabOfLastResults, cursor.get());
          if (FAILED(hr)) break;
          // These four codes lead to a choice among places; code 3 is a region that is too large,
          // and other codes end the loop with the set as it is.
          const bool several = executionCode == 1 || executionCode == 2 || executionCode == 4 || executionCode == 5;
          if (!firstPass || !several) {
            if (executionCode == 3) {
              run.pending = StringText(kStrRegionTooLarge);
              run.found = false;
              run.allowed = false;
            }
            break;
          }
          // 12.
          firstPass = false;
          const PlaceChoice choice = ChooseAmongPlaces(run.query.get(), &set, executionCode);
          if (choice == PlaceChoice::kLeave) break;
          // A cancelled choice clears found but sets no text, so step 14 drops the set and the
          // parse code alone decides whether a message follows.
          if (choice == PlaceChoice::kCancelled) {
            run.found = false;
            break;
          }
        }
        // 13.
        if (AlongRouteHint(run.hint) && run.proceed && run.allowed)
          toolkit::FireComponentEvent3(m_controlSitePoint, m_componentCookie, s.m_nATWRouteID);
      }
      // 14.
      if (run.found)
        SetCurrentResultSet(set);
      else if (set)
        set->Release();
      run.query.reset();
    }
    // 15.
    SetCurrentParseCode(run.parseCode);
    // Messages from query setup, categories or execution win over the parser's message, because
    // the run leaves here before step 15 can replace them.
    if (!run.pending.IsEmpty() || run.interrupted) break;
    CString message = run.parserMessage;
    if (run.parseCode == 4 && !message.IsEmpty() && run.regionIndex >= 0) {
      // 16. Region choice.
      if (restarts >= kMaxRegionRestarts) {
        run.pending = StringText(kStrMoreInformation);
        run.found = false;
        break;
      }
      const RegionChoice choice = ChooseRegion(run.parserMessage, run.regionIndex, run.text, quickSearch);
      // Goes back to step 4 with pending still empty, which parses again and builds a new query
      // object.
      if (choice == RegionChoice::kChosen) continue;
      if (choice == RegionChoice::kNotChosen) run.found = false;
    } else if (run.parseCode == 2) {
      run.pending.Format(LumeraString(kStrProductRegion).c_str(), run.parserMessage.str());
      run.found = false;
    } else {
      // The parser's own text comes first, and the general text fills in only when there is none.
      // A refused prompt clears proceed but not allowed, so after parse code 1 without a parser
      // message the run ends silently.
      if (message.IsEmpty() && (run.parseCode != 1 || !run.allowed)) {
        message = StringText(kStrMoreInformation);
        run.found = false;
      }
      run.pending = message;
    }
    // 17.
    if (!quickSearch && run.option && run.parseCode == 1 && run.pending.IsEmpty()) RememberAdvancedInput(run);
    break;
  }
  // 18.
  bool result = run.found;
  if (!run.pending.IsEmpty()) {
    ShowMessage(run.pending, nullptr, kStyleWarning);
    result = false;
  }
  SetCursor(savedCursor);
  return result;
}

// Fills the parsed query with the limits, map area, route and paging of this run. Returns false
// when a required area or route cannot be supplied; where zooming in would help it also sets
// pending, otherwise the caller picks the message.
bool CLumeraComponent::SetUpPlaceQuery(SearchRun& run) {
  ControlState& s = m_state;
  IQuorvelFramework_PlaceQuery* query = run.query.get();
  bool allowed = true;
  // 8.1
  if (auto* host = svc<IQuorvelFramework_SearchHost>(kSvcSearchHost)) {
    LONG unused = 0, mag = -1;
    // mag starts at -1, so only a value the host reported between 0 and 31 reaches the query;
    // otherwise the query keeps the one it has.
    if (SUCCEEDED(host->GetMagnification(&unused, &mag)) && mag >= 0 && mag <= 31) query->SetMagnification(mag);
  }
  // 8.2
  query->SetLevel(s.m_gcLevelDefault);
  query->SetMinScore(s.m_nMinScoreForGCode);
  query->SetMaxResults(s.m_nMaxPSResults);
  query->SetMaxZipsNotify(s.m_nMaxZIPsNotify);
  // 8.3 Request flags of the hint (the default when the hint names none).
  uint32_t flags = HintRequestFlags(GetCurrentHint(true));
  if (run.option && (run.option->flags & kOptionMapPoint) && m_settings.gazInfoForMouseClick != 0) flags |= 2;
  query->SetRequestFlags(static_cast<LONG>(flags));
  // 8.4 The map area.
  if (run.needsMapArea) {
    // A stored map point replaces the view only for an Advanced option with the map point flag,
    // and only if the point lies in the world.
    const bool mapPoint = !run.quickSearch && run.option && (run.option->flags & kOptionMapPoint) &&
                          IsPackedPointInWorld(m_storedMapPoint);
    double radius = 0.0;
    if (mapPoint) {
      const PackedPoint p = m_storedMapPoint;
      // The point serves one search: it is reset before the radius is known, so it is used up even
      // when the search is then refused.
      m_storedMapPoint = {0, 0};
      query->GetRadius(&radius);
      if (radius > 0.0) {
        // Both corners are the same point, so the rectangle has no area of its own and is used
        // only when the query has a radius above 0.
        query->SetSearchRect(QvMapRect{p.x, p.y, p.x, p.y});
      } else {
        run.pending.Format(LumeraString(kStrZoomIn).c_str(), s.m_nMinFindMagForGCode);
        allowed = false;
      }
    } else {
      int32_t mag = 0, pair[2] = {0, 0};
      LumeraRect view;
      if (!GetMapMagnification(&mag, pair) || !GetMapViewRect(&view)) {
        // No zoom text is set here, because the view itself is unavailable and zooming in would
        // not supply it.
        allowed = false;
      } else if (mag >= s.m_nMinFindMagForGCode) {
        // The view is accepted from the minimum zoom level upward. Below it a radius is required:
        // with a minimum of 10, level 7 passes with a radius of 5 and is refused with 0.
        query->SetSearchRect(QvMapRect{view.x1, view.y1, view.x2, view.y2});
      } else if (SUCCEEDED(query->GetRadius(&radius)) && radius > 0.0) {
        query->SetSearchRect(QvMapRect{view.x1, view.y1, view.x2, view.y2});
      } else {
        run.pending.Format(LumeraString(kStrZoomIn).c_str(), s.m_nMinFindMagForGCode);
        allowed = false;
      }
    }
    std::vector<PackedPoint> ring;
    // A rectangle cannot follow the edges of a rotated view, so the corners are also given as a
    // polygon. The old polygon is cleared first, or the new corners would be added to it.
    if (!IsViewUnrotated() && GetViewCornerRing(&ring)) {
      plat::ComPtr<IQuorvelFramework_PlaceSearch> polygon;
      if (SUCCEEDED(query->QueryInterface(IID_IQuorvelFramework_PlaceSearch, polygon.put_void())) && polygon) {
        polygon->ClearPolygon();
        for (const PackedPoint& p : ring) polygon->AddPolygonPoint(static_cast<LONG>(p.x), static_cast<LONG>(p.y));
      }
    }
  }
  // 8.5 The route.
  if (allowed && run.needsRoute) {
    // The comparison is with S_OK itself, so a success code such as S_FALSE still counts as no
    // route.
    if (GetRouteShape(&run.routeShape, &run.routeName, &run.routeId, s.m_bATWOnlyIfCalculated != 0) == S_OK) {
      query->SetRouteId(run.routeId);
      // Copied into one contiguous array because SetRouteShape takes a count and a pointer; the
      // array lives until the end of this block.
      std::vector<QvMapPoint> shape;
      for (uint32_t i = 0; i < run.routeShape.GetSize(); ++i) shape.push_back({run.routeShape[i].x, run.routeShape[i].y});
      query->SetRouteShape(static_cast<LONG>(shape.size()), shape.data());
      run.routePresent = true;
    }
    allowed = run.routePresent;
  }
  // 8.6 Paging.
  query->SetForwardDepth(m_settings.govForward);
  query->SetBackwardDepth(m_settings.govBackward);
  query->SetFirstIndex(0);
  // A page has at least 15 results: a setting of 10 gives 15, a setting of 40 stays 40.
  query->SetPageSize(std::max(s.NumResultsPerPage, kMinPageSize));
  // 8.7
  ClearCurrentResults(false);
  return allowed;
}

// Lets the user confirm a single matched category or pick from several before execution. It
// reports back through the run: a refusal clears proceed and found, and too many matches clear
// proceed and set a message.
void CLumeraComponent::ChooseCategories(SearchRun& run) {
  IQuorvelFramework_PlaceQuery* query = run.query.get();
  // 1.
  Bstr keywords;
  query->GetKeywords(keywords.put());
  const LumeraStringList words = SplitAtBlanks(keywords.ToCString());
  // 2.
  LONG kind = 0, count = 0;
  query->GetCategoryCount(0, &count);
  // Kind 1 is asked for only when kind 0 has no match. The kind found here goes with every later
  // category call and selects the wording, categories for 0 and headings for 1.
  if (count == 0) {
    kind = 1;
    query->GetCategoryCount(1, &count);
  }
  // With nothing to choose from, proceed stays set and the search runs without a prompt.
  if (count <= 0) return;
  // 3.
  if (count > m_state.m_nMaxTypesChoice) {
    run.pending.Format(LumeraString(kStrTooManyCategories).c_str(), Grouped(count).str(),
                       Grouped(m_state.m_nMaxTypesChoice).str());
    run.proceed = false;
    return;
  }
  // 4. The list, sorted by name.
  struct Entry {
    // Code and name are sorted as a pair, so a row picked in the list still leads to its code.
    LONG code;
    CString name;
  };
  std::vector<Entry> entries;
  for (LONG i = 0; i < count; ++i) {
    LONG code = 0;
    query->GetCategoryCode(kind, i, &code);
    CString name = CategoryName(kind, code);
    // The source words are shown only for several keywords; a single keyword is already named in
    // the prompt.
    if (kind == 0 && words.size() > 1) {
      CString from;
      for (const CString& w : CategoriesOfCode(code, words)) {
        if (!from.IsEmpty()) from += ", ";
        from += w;
      }
      from.MakeUpper();
      if (!from.IsEmpty()) {
        CString tail;
        // A single match goes into the question, with the name in bold and the words on a new
        // line. Several matches become list rows, such as "Bakeries [from: BREAD, CAKE]".
        if (count == 1) {
          tail.Format(LumeraString(kStrFromOne).c_str(), from.str());
          name = "<b>" + name + "</b>" + tail;
        } else {
          tail.Format(LumeraString(kStrFromSeveral).c_str(), from.str());
          name += tail;
        }
      }
    }
    entries.push_back({code, name});
  }
  // Case is ignored, and names that compare equal keep the order in which the query gave them.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return plat::collate_no_case(a.name.view(), b.name.view()) < 0;
  });
  // 5. The prompt.
  const CString countText = Grouped(count);
  CString prompt;
  if (words.size() == 1) {
    const char* word = words[0].str().c_str();
    if (count == 1)
      prompt.Format(LumeraString(kind == 0 ? kStrWordCategory : kStrWordHeading).c_str(), word,
                    entries[0].name.str());
    else
      prompt.Format(LumeraString(kind == 0 ? kStrWordCategories : kStrWordHeadings).c_str(), word, countText.str());
  } else if (words.size() > 1) {
    if (count == 1)
      prompt.Format(LumeraString(kind == 0 ? kStrWordsCategory : kStrWordsHeading).c_str(), entries[0].name.str());
    else
      prompt.Format(LumeraString(kind == 0 ? kStrWordsCategories : kStrWordsHeadings).c_str(), countText.str());
  }
  // 6.
  int32_t answer = IDOK;
  if (count == 1) {
    // For an option with the map point flag the question is skipped, and answer keeps IDOK so the
    // search goes on.
    if (!(run.option && (run.option->flags & kOptionMapPoint))) ShowMessage(prompt, &answer, kStyleQuestion);
  } else {
    LumeraStringList names;
    for (const Entry& e : entries) names.push_back(e.name);
    std::vector<int32_t> selected;
    answer = 1;
    ChooseFromList(prompt, names, -2, &answer, &selected, 3);
    CUIntArray codes;
    for (int32_t row : selected)
      if (row >= 0 && static_cast<size_t>(row) < entries.size())
        codes.Add(static_cast<UINT>(entries[static_cast<size_t>(row)].code));
    // Rows that share a code would otherwise add the same category more than once.
    WDLSortAndMakeUniqueUINTArray(codes);
    // Confirming without a usable row counts as a cancel, so the search does not run with no
    // category chosen.
    if (answer == IDOK && codes.GetSize() == 0) answer = IDCANCEL;
    if (answer == IDOK) {
      // The chosen codes are added between the begin and end calls for the same kind.
      query->BeginCategories(kind);
      for (int32_t i = 0; i < codes.GetSize(); ++i) query->AddCategory(kind, static_cast<LONG>(codes[i]), 0);
      query->EndCategories(kind);
    }
  }
  // 7.
  if (answer != IDOK) run.proceed = run.found = false;
}

// Replaces the typed text with the form the executor matched. The newest entry is overwritten
// rather than a new one added, so one search leaves one entry.
void CLumeraComponent::StoreMatchedText(SearchRun& run, const CString& matched) {
  const CString joined = RewriteMatchedText(matched, m_state.m_bUSOnly != 0 ? run.commaCount + 1 : 0);
  if (run.quickSearch) {
    LumeraStringList& texts = m_searchTexts.quickSearch;
    if (texts.empty())
      texts.push_back(joined);
    else
      texts.back() = joined;
  } else if (run.option) {
    // With an empty history only the display form is kept; RememberAdvancedInput can build the
    // entry from it later.
    run.option->inputDisplay = joined;
    if (!run.option->history.empty()) run.option->history.back() = joined;
  }
}

// Moves the matched text to the newest place of the option's history. The caller must have checked
// that run.option is set; an empty display form leaves the history unchanged.
void CLumeraComponent::RememberAdvancedInput(SearchRun& run) {
  LumeraAdvOption* option = run.option;
  if (option->inputDisplay.IsEmpty()) return;
  const CString entry = AdvancedHistoryText(option->inputDisplay, run.hint == 16);
  auto& history = option->history;
  // Step 11.3 has already put the display form of this text in the newest entry: every entry that reads
  // the same once written in the history form goes, so the text is listed once, as the newest.
  std::erase_if(history, [&](const CString& h) {
    return plat::collate_no_case(AdvancedHistoryText(h, run.hint == 16).view(), entry.view()) == 0;
  });
  history.push_back(entry);
}

// The string form of the preview: any nonzero value asks for region and country, the error message
// is dropped, and null is returned when no name was found.
BSTR CLumeraComponent::RunOptionSearch(BSTR text, int32_t value, int32_t hint) {
  CString name, message;
  RunOptionSearch(CString(plat::bstr_to_cp1252(text).c_str()), value != 0, hint, &name, &message);
  return name.IsEmpty() ? nullptr : plat::bstr_from_cp1252(name.view());
}

// Finds the first match for the text without asking the user anything. Both output pointers must
// be valid; they are emptied first, so an early return or an interrupted search leaves both empty.
void CLumeraComponent::RunOptionSearch(const CString& text, bool withRegion, int32_t hint, CString* name,
                                       CString* message) {
  name->Empty();
  message->Empty();
  // 1.
  if (m_settings.namePreview == 0 || m_state.m_TabOfLastResults != kLumeraTabAdvanced || !IsSpecialHint(hint)) return;
  // 2.
  HCURSOR savedCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  auto* parser = svc<IQuorvelFramework_HostService11>(kSvcHostService11);
  plat::ComPtr<IQuorvelFramework_PlaceQuery> query;
  if (parser) {
    Bstr input(text), regions(m_cdRegions), productRegions(m_cdRegionsProduct), parserMessage;
    plat::ComPtr<IUnknown> object;
    LONG parseCode = 0, regionIndex = -1;
    BYTE needsArea = 0, needsRoute = 0;
    const HRESULT hr = parser->ParseQuery(input, hint, regions, productRegions, 0.0, 0.0, 0, object.put(), &parseCode,
                                          &needsArea, &needsRoute, parserMessage.put(), &regionIndex, 0, 0, 0, 0);
    // Only parse code 1 goes on. Ambiguous or incomplete input ends quietly, where RunPlaceSearch
    // would show a choice or a message.
    if (SUCCEEDED(hr) && object && parseCode == 1)
      object->QueryInterface(IID_IQuorvelFramework_PlaceQuery, query.put_void());
  }
  if (query) {
    // 3.
    query->SetForwardDepth(1);
    query->SetBackwardDepth(1);
    query->SetFirstIndex(0);
    query->SetPageSize(1);
    // 4.
    m_state.m_bCanBrowsePlacenameForward = m_state.m_bCanBrowsePlacenameBackward = 0;
    IUnknown* set = nullptr;
    plat::ComPtr<IUnknown> cursor;
    LONG unused = 0, executionCode = 0;
    Bstr matched;
    HRESULT hr = E_POINTER;
    if (auto* executor = svc<IQuorvelFramework_HostService13>(kSvcHostService13))
      hr = executor->RunQuery(query.get(), &set, cursor.put(), nullptr, &unused, &executionCode, matched.put());
    SetPlaceCursor(kLumeraTabAdvanced, cursor.get());
    SetBrowseFlags(cursor.get());
    // 5.
    if (hr == E_ABORT) {
    } else if (FAILED(hr)) {
      *message = ErrorTextOr255();
    } else if (set) {
      plat::ComPtr<IQuorvelFramework_ResultSet> results;
      LONG count = 0;
      plat::ComPtr<IUnknown> item;
      auto* fields = svc<IQuorvelFramework_HostService9>(kSvcHostService9);
      // Each test relies on the one before it, and the chain stops at the first failure. The item
      // is fetched only when the count is at least 1.
      if (SUCCEEDED(set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void())) && results &&
          SUCCEEDED(results->GetCount(&count)) && count >= 1 && SUCCEEDED(results->GetItem(0, item.put())) && item &&
          fields) {
        auto field = [&](int32_t number) {
          Bstr t;
          fields->GetFieldText(number, item.get(), t.put());
          return t.ToCString();
        };
        *name = field(0);
        // Region and country only extend a name that was found. Empty parts are left out with
        // their comma: an empty region gives "Name, Country", and in US-only mode the country is
        // not read.
        if (!name->IsEmpty() && withRegion) {
          const CString region = field(4);
          if (!region.IsEmpty()) *name += ", " + region;
          if (m_state.m_bUSOnly == 0) {
            const CString country = field(5);
            if (!country.IsEmpty()) *name += ", " + country;
          }
        }
      }
    }
    // 6. The set becomes the Advanced side's current set (the cache takes the reference).
    if (set) SetCurrentResultSet(set);
  }
  // There is no return after the wait cursor was set, so every path that changed it comes through
  // here.
  SetCursor(savedCursor);
}

}  // namespace lumera
