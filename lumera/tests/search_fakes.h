// Scripted host search objects for the search runner's tests: the place parser and query executor, the
// place query object, result sets and items, place cursors, the result service, the message box and
// the item list, the routes and the map view. Each call is logged; every object counts itself live.
#pragma once

#include <plat/com/bstr.h>
#include <plat/com/unknown.h>
#include <plat/text/format.h>
#include <typelibs/host/framework.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lumera::testing {

// The counter is a local static of an inline function, so all source files that include this
// header share one int. It starts at 0, and a test that has released everything it was given
// should find it back at the value it started from.
inline int& live_search_objects() {
  static int n = 0;
  return n;
}

// Used as a private base class: building a fake adds one and destroying it takes one away. A
// reference that is never released therefore shows up as a count that stays high.
struct LiveCount {
  LiveCount() { ++live_search_objects(); }
  ~LiveCount() { --live_search_objects(); }
};

// S only reads its argument. The caller still owns the BSTR, which is why the item list's Show
// frees the row text itself after converting it.
inline std::string S(BSTR b) { return plat::bstr_to_cp1252(b); }
inline BSTR B(const std::string& s) { return plat::bstr_from_cp1252(s); }

// The plain data behind one FakeItem. The keys of fields are the field numbers that GetFieldText
// looks up, and type answers both GetResultType and GetTypeCode, so the two cannot be made to
// differ.
struct ItemSpec {
  std::map<int, std::string> fields;
  std::vector<std::string> zips;
  QvMapRect rect{0, 0, 0, 0};
  QvMapPoint point{0x80000000u, 0x80000000u};
  LONG type = 0;
};

class FakeItem : public plat::ComObjectRoot, public IQuorvelFramework_ResultItem, LiveCount {
 public:
  QV_COM_MAP_BEGIN(FakeItem)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultItem, IQuorvelFramework_ResultItem)
  QV_COM_MAP_END()
  HRESULT GetZipCount(LONG* n) override {
    *n = static_cast<LONG>(spec.zips.size());
    return S_OK;
  }
  HRESULT GetZip(LONG i, BSTR* z) override {
    // With two zips, 0 and 1 succeed while -1 and 2 give E_INVALIDARG. On failure the out
    // parameter is left as the caller set it.
    if (i < 0 || static_cast<size_t>(i) >= spec.zips.size()) return E_INVALIDARG;
    *z = B(spec.zips[static_cast<size_t>(i)]);
    return S_OK;
  }
  HRESULT GetRect(QvMapRect* r) override {
    *r = spec.rect;
    return S_OK;
  }
  HRESULT GetPoint(QvMapPoint* p) override {
    *p = spec.point;
    return S_OK;
  }
  HRESULT GetResultType(LONG* t) override {
    *t = spec.type;
    return S_OK;
  }
  HRESULT GetTypeCode(LONG* t) override {
    *t = spec.type;
    return S_OK;
  }
  // Public because Make fills it after creation, and because GetFieldText reads the fields
  // straight from it instead of through the interface.
  ItemSpec spec;
};

class FakeSet : public plat::ComObjectRoot,
                public IQuorvelFramework_ResultSet,
                public IQuorvelFramework_ItemSet,
                LiveCount {
 public:
  QV_COM_MAP_BEGIN(FakeSet)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultSet, IQuorvelFramework_ResultSet)
  QV_COM_ENTRY(IID_IQuorvelFramework_ItemSet, IQuorvelFramework_ItemSet)
  QV_COM_MAP_END()
  ~FakeSet() {
    // Gives back the one reference the set holds on each item. An item fetched through GetItem has
    // its own reference and outlives the set.
    for (IUnknown* i : items) i->Release();
  }
  HRESULT GetCount(LONG* n) override {
    *n = static_cast<LONG>(items.size());
    return S_OK;
  }
  HRESULT GetItem(LONG i, IUnknown** item) override {
    *item = nullptr;
    // An index listed in missing fails although GetCount still counts it. With three items and
    // missing holding 1, the count is 3, items 0 and 2 succeed, and item 1 gives E_INVALIDARG with
    // a null pointer, so a test can script a hole in the results.
    if (i < 0 || static_cast<size_t>(i) >= items.size() || missing.count(i)) return E_INVALIDARG;
    *item = items[static_cast<size_t>(i)];
    (*item)->AddRef();
    return S_OK;
  }
  HRESULT GetFieldOrder(BSTR* order) override {
    // Keeps "no order" apart from "empty order": without hasOrder the call fails and writes
    // nothing, while hasOrder with an empty fieldOrder succeeds with an empty string.
    if (!hasOrder) return E_FAIL;
    *order = B(fieldOrder);
    return S_OK;
  }
  // A new set of these items; one reference.
  static IUnknown* Make(const std::vector<ItemSpec>& specs, std::string order = "", bool hasOrder = false) {
    plat::ComObject<FakeSet>* set = nullptr;
    plat::CreateObject(&set);
    // Items are created in the order of specs, so GetItem(i) answers for specs[i]. An empty list
    // still makes a valid set, with a count of 0.
    for (const ItemSpec& s : specs) {
      plat::ComObject<FakeItem>* item = nullptr;
      plat::CreateObject(&item);
      item->spec = s;
      // No AddRef here: the set takes over the reference the item was created with, and the
      // destructor's Release is its counterpart. Adding one would keep the item alive and the live
      // count high.
      set->items.push_back(item->GetControllingUnknown());
    }
    set->fieldOrder = std::move(order);
    set->hasOrder = hasOrder;
    return set->GetControllingUnknown();
  }
  std::vector<IUnknown*> items;
  // Make leaves this empty and returns a bare IUnknown, so a test that wants failing indexes has
  // to reach the FakeSet itself.
  std::set<LONG> missing;
  std::string fieldOrder;
  bool hasOrder = false;
};

// Has no methods beyond COM identity. The host's code only hands it out from RunQuery and checks
// in GetBrowseFlags whether the pointer is null.
class FakeCursor : public plat::ComObjectRoot, public IQuorvelFramework_PlaceCursor, LiveCount {
 public:
  QV_COM_MAP_BEGIN(FakeCursor)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceCursor, IQuorvelFramework_PlaceCursor)
  QV_COM_MAP_END()
};

// What the parser answers for one text.
struct ParseOutcome {
  // Returned only after the out parameters are filled, so a failing hr can still come with a code,
  // a message and a query object. The defaults describe a successful parse.
  HRESULT hr = S_OK;
  LONG code = 1;
  BYTE needsMapArea = 0;
  BYTE needsRoute = 0;
  std::string message;
  LONG regionIndex = -1;
  // Makes ParseQuery hand out a null query while the code, message and flags are still answered as
  // scripted.
  bool noQuery = false;
  // The query object's own answers.
  std::string region, secondRegion, country, keywords;
  double radius = 0.0;
  // Indexed by kind, 0 or 1. GetCategoryCount and GetCategoryCode read these lists; AddCategory
  // does not add to them.
  std::vector<LONG> categories[2];
};

// Setters write a log entry and change nothing else, while getters answer from the scripted
// outcome and log nothing. After SetRadius(5), GetRadius still gives o.radius. What the runner
// sent is therefore checked through the log, not by reading the query back.
class FakeQuery : public plat::ComObjectRoot,
                  public IQuorvelFramework_PlaceQuery,
                  public IQuorvelFramework_PlaceSearch,
                  LiveCount {
 public:
  QV_COM_MAP_BEGIN(FakeQuery)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceQuery, IQuorvelFramework_PlaceQuery)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceSearch, IQuorvelFramework_PlaceSearch)
  QV_COM_MAP_END()
  void L(const std::string& s) { log->push_back(s); }
  // Takes a long, so where long has 32 bits a map coordinate of 0x80000000 is logged as
  // -2147483648.
  static std::string N(long v) { return std::to_string(v); }
  // The comma operator logs first and then yields S_OK as the return value. The other one-line
  // methods use the same form.
  HRESULT AddZip(BSTR z) override { return L("Q4(" + S(z) + ")"), S_OK; }
  HRESULT ClearArea() override { return L("Q7"), S_OK; }
  HRESULT GetCountry(BSTR* c) override { return *c = B(o.country), S_OK; }
  HRESULT GetSecondRegion(BSTR* r) override { return *r = B(o.secondRegion), S_OK; }
  HRESULT SetAdminRegion(BSTR r) override { return L("Q11(" + S(r) + ")"), S_OK; }
  HRESULT GetRegion(BSTR* r) override { return *r = B(o.region), S_OK; }
  HRESULT SetSecondRegion(BSTR r) override { return L("Q15(" + S(r) + ")"), S_OK; }
  HRESULT SetFirstIndex(LONG v) override { return L("Q17(" + N(v) + ")"), S_OK; }
  HRESULT SetPageSize(LONG v) override { return L("Q19(" + N(v) + ")"), S_OK; }
  HRESULT SetForwardDepth(LONG v) override { return L("Q23(" + N(v) + ")"), S_OK; }
  HRESULT SetBackwardDepth(LONG v) override { return L("Q25(" + N(v) + ")"), S_OK; }
  HRESULT SetSearchRect(QvMapRect r) override {
    return L("Q29(" + N(r.x1) + "," + N(r.y1) + "," + N(r.x2) + "," + N(r.y2) + ")"), S_OK;
  }
  HRESULT GetRadius(double* r) override { return *r = o.radius, S_OK; }
  // std::to_string prints a double with six decimals, so a radius of 2 is logged as Q31(2.000000).
  HRESULT SetRadius(double r) override { return L("Q31(" + std::to_string(r) + ")"), S_OK; }
  HRESULT SetMagnification(LONG v) override { return L("Q33(" + N(v) + ")"), S_OK; }
  HRESULT SetMinScore(LONG v) override { return L("Q35(" + N(v) + ")"), S_OK; }
  HRESULT SetMaxZipsNotify(LONG v) override { return L("Q43(" + N(v) + ")"), S_OK; }
  HRESULT SetLevel(LONG v) override { return L("Q45(" + N(v) + ")"), S_OK; }
  HRESULT SetMaxResults(LONG v) override { return L("Q50(" + N(v) + ")"), S_OK; }
  // Logs only the number of points, as Q58(3) for three; the coordinates themselves are not
  // recorded.
  HRESULT SetRouteShape(LONG n, const QvMapPoint*) override { return L("Q58(" + N(n) + ")"), S_OK; }
  HRESULT SetRequestFlags(LONG v) override { return L("Q62(" + N(v) + ")"), S_OK; }
  HRESULT GetKeywords(BSTR* k) override { return *k = B(o.keywords), S_OK; }
  HRESULT SetRouteId(LONG v) override { return L("Q74(" + N(v) + ")"), S_OK; }
  // A kind other than 0 or 1 has a count of 0, which also keeps the array index within its two
  // lists.
  HRESULT GetCategoryCount(LONG kind, LONG* n) override {
    *n = kind == 0 || kind == 1 ? static_cast<LONG>(o.categories[kind].size()) : 0;
    return S_OK;
  }
  // The caller must pass kind 0 or 1 and an index below the count that GetCategoryCount gave for
  // that kind.
  HRESULT GetCategoryCode(LONG kind, LONG i, LONG* code) override {
    *code = o.categories[kind][static_cast<size_t>(i)];
    return S_OK;
  }
  HRESULT BeginCategories(LONG kind) override { return L("Q77(" + N(kind) + ")"), S_OK; }
  // The third argument is not logged. Adding code 5 of kind 0 between begin and end reads Q77(0),
  // Q78(0,5), Q79(0), so the log shows whether the calls were bracketed properly.
  HRESULT AddCategory(LONG kind, LONG code, LONG) override { return L("Q78(" + N(kind) + "," + N(code) + ")"), S_OK; }
  HRESULT EndCategories(LONG kind) override { return L("Q79(" + N(kind) + ")"), S_OK; }
  HRESULT AddPolygonPoint(LONG x, LONG y) override { return L("P84(" + N(x) + "," + N(y) + ")"), S_OK; }
  HRESULT ClearPolygon() override { return L("P87"), S_OK; }
  ParseOutcome o;
  // Points at the host's own log, so query calls and host calls form one sequence whose order can
  // be checked. It must be set before a logging method runs, and the host must outlive the use of
  // the query.
  std::vector<std::string>* log = nullptr;
};

// What the executor answers for one run.
struct RunOutcome {
  HRESULT hr = S_OK;
  LONG executionCode = 0;
  std::string matched;
  std::vector<ItemSpec> items;
  // Gives a null set, whatever items holds. Leaving it false with no items gives a real set that
  // counts 0, which is a different case for the runner.
  bool noSet = false;
  std::string fieldOrder;
  bool hasFieldOrder = false;
};

// By default the list is answered with 1 and no selected rows.
struct ListAnswer {
  LONG answer = 1;
  std::vector<LONG> rows;
};

// The host's search services in one object (the map view is FakeMapView).
class FakeSearchHost : public plat::ComObjectRoot,
                       public IQuorvelFramework_HostService11,
                       public IQuorvelFramework_HostService12,
                       public IQuorvelFramework_HostService13,
                       public IQuorvelFramework_HostService9,
                       public IQuorvelFramework_HostService14,
                       public IQuorvelFramework_SearchHost,
                       public IQuorvelFramework_CategoryCatalog,
                       public IQuorvelFramework_MessageBox,
                       public IQuorvelFramework_ItemList,
                       public IQuorvelFramework_Routes,
                       LiveCount {
 public:
  QV_COM_MAP_BEGIN(FakeSearchHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService11, IQuorvelFramework_HostService11)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService12, IQuorvelFramework_HostService12)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService13, IQuorvelFramework_HostService13)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService9, IQuorvelFramework_HostService9)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService14, IQuorvelFramework_HostService14)
  QV_COM_ENTRY(IID_IQuorvelFramework_SearchHost, IQuorvelFramework_SearchHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_CategoryCatalog, IQuorvelFramework_CategoryCatalog)
  QV_COM_ENTRY(IID_IQuorvelFramework_MessageBox, IQuorvelFramework_MessageBox)
  QV_COM_ENTRY(IID_IQuorvelFramework_ItemList, IQuorvelFramework_ItemList)
  QV_COM_ENTRY(IID_IQuorvelFramework_Routes, IQuorvelFramework_Routes)
  QV_COM_MAP_END()

  template <typename T>
  static T Next(std::deque<T>& queue) {
    // The last answer stays in the queue and repeats: with A and B queued, the calls get A, B, B,
    // B. An emptied queue gives a default-constructed value, which is 0 for a LONG.
    if (queue.empty()) return T{};
    T v = queue.front();
    if (queue.size() > 1) queue.pop_front();
    return v;
  }

  // A distance as whole kilometres; "max" for one no int holds (the unlimited along-the-way distance).
  static std::string WholeKm(double km) {
    // Converting a double that does not fit into an int is undefined behaviour, so the range is
    // tested first. 3.9 becomes "3", 2147483647.0 and above become "max", and so does a value too
    // far below zero.
    return km < 2147483647.0 && km > -2147483648.0 ? std::to_string(static_cast<int>(km)) : "max";
  }

  // HostService11
  HRESULT ParseQuery(BSTR text, LONG hint, BSTR regions, BSTR, double minD, double maxD, LONG flags, IUnknown** query,
                     LONG* code, BYTE* area, BYTE* route, BSTR* message, LONG* regionIndex, LONG, LONG, LONG,
                     LONG) override {
    // The order is text, hint, regions, smallest and largest distance, flags. The unnamed
    // arguments, the fourth string and the last four numbers, are left out, so tests cannot see
    // them in the log.
    log.push_back("Parse(" + S(text) + "|" + std::to_string(hint) + "|" + S(regions) + "|" +
                  WholeKm(minD) + "|" + WholeKm(maxD) + "|" +
                  std::to_string(flags) + ")");
    ParseOutcome o = Next(parses);
    *code = o.code;
    *area = o.needsMapArea;
    *route = o.needsRoute;
    *message = B(o.message);
    *regionIndex = o.regionIndex;
    *query = nullptr;
    if (!o.noQuery) {
      plat::ComObject<FakeQuery>* q = nullptr;
      plat::CreateObject(&q);
      // The query gets its own copy of the outcome, so it keeps giving the same answers after a
      // later parse has moved the queue on.
      q->o = o;
      q->log = &log;
      *query = q->GetControllingUnknown();
    }
    return o.hr;
  }
  HRESULT MatchKeywords(BSTR words, BSTR* codes, BSTR* keys) override {
    // The codes and keys are handed out even when matchResult is a failure, since it is only
    // returned at the end.
    log.push_back("Match(" + S(words) + ")");
    *codes = B(matchCodes);
    *keys = B(matchKeys);
    return matchResult;
  }
  // The first flag is -1, COM's true value, for a non-null cursor and 0 for a null one. The second
  // is 0 in both cases.
  HRESULT GetBrowseFlags(IUnknown* cursor, SHORT* f, SHORT* b) override {
    *f = cursor ? -1 : 0;
    *b = 0;
    return S_OK;
  }
  // HostService13
  HRESULT ParseQuickSearch(BSTR, BSTR, BSTR, LONG*, SHORT*, BSTR*, BSTR*, BSTR*) override { return E_NOTIMPL; }
  // The outcome comes only from the runs queue; the query passed in is neither read nor logged.
  // The unnamed LONG pointer is not written, so callers must not rely on it.
  HRESULT RunQuery(IUnknown* query, IUnknown** set, IUnknown** cursor, IUnknown* progress, LONG*, LONG* code,
                   BSTR* matched) override {
    // The entry is "Run+sink" when a progress object was passed and "Run" otherwise. The settings
    // of the query show in its own Q entries before this one.
    log.push_back(std::string("Run") + (progress ? "+sink" : ""));
    RunOutcome o = Next(runs);
    *set = o.noSet ? nullptr : FakeSet::Make(o.items, o.fieldOrder, o.hasFieldOrder);
    // Each run hands out a new cursor, even when its set is null or its hr is a failure, so the
    // caller has a reference to release in those cases too.
    plat::ComObject<FakeCursor>* c = nullptr;
    plat::CreateObject(&c);
    *cursor = c->GetControllingUnknown();
    *code = o.executionCode;
    *matched = B(o.matched);
    (void)query;
    return o.hr;
  }
  // HostService9
  HRESULT ClearHighlights(SHORT) override { return S_OK; }
  HRESULT AddHighlight(SHORT, LONG) override { return S_OK; }
  HRESULT GetErrorText(BSTR* t) override { return *t = B(errorText), S_OK; }
  HRESULT GetHeadingName(LONG code, BSTR* n) override { return *n = B("Heading " + std::to_string(code)), S_OK; }
  // A field the item does not have gives an empty text with S_OK, not an error. Only a null item
  // or one without the result item interface fails.
  HRESULT GetFieldText(LONG field, IUnknown* item, BSTR* text) override {
    plat::ComPtr<IQuorvelFramework_ResultItem> ri;
    if (!item || FAILED(item->QueryInterface(IID_IQuorvelFramework_ResultItem, ri.put_void()))) return E_INVALIDARG;
    // The downcast is valid only because FakeItem is the class behind the interface here. Another
    // implementation of IQuorvelFramework_ResultItem must not be passed in.
    auto* fake = static_cast<FakeItem*>(ri.get());
    auto it = fake->spec.fields.find(field);
    *text = B(it == fake->spec.fields.end() ? "" : it->second);
    return S_OK;
  }
  // Builds the name from its arguments, so region WA in country US gives "Region WA/US" and a test
  // can see which codes were passed. The second out string is not written.
  HRESULT GetRegionName(BSTR region, BSTR country, BSTR* name, BSTR*, LONG) override {
    *name = B("Region " + S(region) + "/" + S(country));
    return S_OK;
  }
  HRESULT GetCountryName(BSTR country, BSTR* name, LONG flag) override {
    // Country names are logged, unlike region and heading names. Codes other than CA and US
    // succeed with an empty name.
    log.push_back("Country(" + S(country) + "," + std::to_string(flag) + ")");
    *name = B(S(country) == "CA" ? "Canada" : S(country) == "US" ? "United States" : "");
    return S_OK;
  }
  // HostService14
  HRESULT GetDefaultRadius(double* r) override { return *r = defaultRadius, S_OK; }
  // The places near a point: nearItems, the call logged.
  HRESULT GetObjectsNear(QvMapPoint p, double radius, IUnknown** set) override {
    // The point is written as eight hex digits and the radius with one decimal, for example
    // Near(80000000,80000000,2.0).
    log.push_back(plat::format("Near(%08x,%08x,%.1f)", p.x, p.y, radius));
    *set = FakeSet::Make(nearItems);
    return S_OK;
  }
  std::vector<ItemSpec> nearItems;
  // SearchHost
  HRESULT GetMagnification(LONG*, LONG* mag) override { return *mag = hostMagnification, S_OK; }
  // CategoryCatalog
  HRESULT GetKeywords(LONG code, LONG*, LONG*, LONG*, LONG*, LONG*, LONG*, BSTR* k) override {
    // An unknown code succeeds with an empty string, and the six LONG out parameters are not
    // written.
    auto it = keywords.find(code);
    *k = B(it == keywords.end() ? "" : it->second);
    return S_OK;
  }
  HRESULT GetName(LONG code, LONG, BSTR* name, BSTR*) override {
    auto it = categoryNames.find(code);
    *name = B(it == categoryNames.end() ? "" : it->second);
    return S_OK;
  }
  HRESULT GetIconFile(LONG code, BSTR* file) override {
    auto it = iconFiles.find(code);
    // Unlike the name and keyword lookups, an unknown code is a failure here and the out string
    // stays untouched.
    if (it == iconFiles.end()) return E_FAIL;
    *file = B(it->second);
    return S_OK;
  }
  // MessageBox
  HRESULT Show(BSTR text, BSTR title, LONG style, LONG* answer) override {
    log.push_back("Box(" + S(text) + "|" + S(title) + "|" + std::to_string(style) + ")");
    *answer = Next(boxAnswers);
    // An emptied answer queue yields 0, which becomes 1, so the caller gets a non-zero button
    // without any scripting.
    if (*answer == 0) *answer = 1;
    return S_OK;
  }
  HRESULT ShowWithCheck(BSTR text, BSTR, BSTR check, LONG, VARIANT_BOOL checked, LONG* answer, SHORT* state) override {
    // The answer is fixed at 1 and does not use up a boxAnswers entry. The returned state is the
    // opposite of the initial one, 0 if the box was checked and -1 if not, as though the user had
    // toggled it.
    log.push_back("Check(" + S(text) + "|" + S(check) + ")");
    *answer = 1;
    *state = checked ? 0 : -1;
    return S_OK;
  }
  // ItemList
  HRESULT Show(BSTR title, BSTR prompt, LONG style, IQuorvelFramework_ItemListSink* sink, LONG* answer) override {
    // The prompt is logged before the title, the reverse of the parameter order.
    log.push_back("List(" + S(prompt) + "|" + S(title) + "|" + std::to_string(style) + ")");
    // Cleared on each call, so both lists describe only the list shown last.
    shownRows.clear();
    shownSelected.clear();
    LONG n = 0;
    sink->GetCount(&n);
    // Pulls every row through the sink, so the runner's callback code is exercised. The text and
    // flag are reset for each row so that nothing carries over from the previous one.
    for (LONG i = 0; i < n; ++i) {
      BSTR t = nullptr;
      SHORT sel = 0;
      sink->GetItem(i, &t, &sel);
      shownRows.push_back(S(t));
      shownSelected.push_back(sel);
      // The sink hands over ownership of each string, so it is freed here once it has been copied.
      SysFreeString(t);
    }
    // Kept as a member because the selected rows are asked for in later calls. They answer for
    // this list until the next Show replaces it.
    current = Next(listAnswers);
    *answer = current.answer;
    return S_OK;
  }
  HRESULT GetSelectedCount(LONG* n) override { return *n = static_cast<LONG>(current.rows.size()), S_OK; }
  // The index must be below the count from GetSelectedCount. The rows come as scripted and are not
  // checked against the number of rows shown.
  HRESULT GetSelectedRow(LONG i, LONG* row) override { return *row = current.rows[static_cast<size_t>(i)], S_OK; }
  HRESULT Close() override { return S_OK; }
  // Routes
  HRESULT GetActiveRouteId(LONG* id) override { return *id = routeId, S_OK; }
  // The route methods ignore the route number they are given, so one scripted shape, name and
  // state answers for any id.
  HRESULT GetShapeCount(LONG, LONG* n) override { return *n = static_cast<LONG>(routeShape.size()), S_OK; }
  HRESULT GetShapePoint(LONG, LONG i, QvMapPoint* p) override { return *p = routeShape[static_cast<size_t>(i)], S_OK; }
  HRESULT GetRouteName(LONG, BSTR* n) override { return *n = B(routeName), S_OK; }
  HRESULT IsCalculated(LONG, SHORT* c) override { return *c = routeCalculated, S_OK; }

  std::vector<std::string> log;
  // Starts with one default outcome. Next takes from the front, so a test should assign the whole
  // queue; an outcome merely appended would be used only from the second parse on. The other
  // answer queues start the same way.
  std::deque<ParseOutcome> parses{ParseOutcome{}};
  std::deque<RunOutcome> runs{RunOutcome{}};
  std::deque<LONG> boxAnswers{1};
  std::deque<ListAnswer> listAnswers{ListAnswer{}};
  ListAnswer current;
  std::vector<std::string> shownRows;
  // Parallel to shownRows: the entry at an index is the preselection flag the sink gave for that
  // row.
  std::vector<SHORT> shownSelected;
  std::string errorText;
  double defaultRadius = 2.0;
  LONG hostMagnification = 12;
  std::map<LONG, std::string> keywords, categoryNames, iconFiles;
  std::string matchCodes, matchKeys;
  HRESULT matchResult = S_OK;
  LONG routeId = 0;
  std::vector<QvMapPoint> routeShape;
  std::string routeName;
  SHORT routeCalculated = 0;
};

// Answers from its public fields and logs nothing. The centre, view and corners are independent,
// so a test that moves the map must change each one the runner reads.
class FakeMapView : public plat::ComObjectRoot,
                    public IQuorvelFramework_MapViewSource2,
                    public IQuorvelFramework_HostService15,
                    LiveCount {
 public:
  QV_COM_MAP_BEGIN(FakeMapView)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSource2, IQuorvelFramework_MapViewSource2)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService15, IQuorvelFramework_HostService15)
  QV_COM_MAP_END()
  HRESULT GetCentre(LONG* y, LONG* x) override {
    *y = static_cast<LONG>(centre.y);
    *x = static_cast<LONG>(centre.x);
    return S_OK;
  }
  HRESULT GetMagnification(LONG* m, LONG pair[2]) override {
    *m = magnification;
    // The caller must supply room for two values; both are set to 0.
    pair[0] = pair[1] = 0;
    return S_OK;
  }
  HRESULT GetViewValue(double* v) override {
    // A scripted failure returns before the write, so the caller's value is left as it was.
    if (FAILED(valueResult)) return valueResult;
    return *v = rotation, S_OK;
  }
  HRESULT GetViewValueKind(LONG* k) override { return *k = 17, S_OK; }
  // Passes y before x, while GetViewCorners passes x before y. The unsigned fields go out as
  // signed values with the same bits: 0x80100000 arrives as -2146435072 in a 32-bit LONG.
  HRESULT GetViewRect(LONG* y1, LONG* x1, LONG* y2, LONG* x2) override {
    *y1 = static_cast<LONG>(view.y1);
    *x1 = static_cast<LONG>(view.x1);
    *y2 = static_cast<LONG>(view.y2);
    *x2 = static_cast<LONG>(view.x2);
    return S_OK;
  }
  HRESULT GetViewCorners(LONG* x0, LONG* y0, LONG* x1, LONG* y1, LONG* x2, LONG* y2, LONG* x3, LONG* y3) override {
    // Follows the parameter order, so corners holds x and y in turn: elements 0 and 1 are the
    // first corner, 6 and 7 the last.
    LONG* out[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    for (int i = 0; i < 8; ++i) *out[i] = static_cast<LONG>(corners[i]);
    return S_OK;
  }
  QvMapPoint centre{0x80000000u, 0x80000000u};
  LONG magnification = 14;
  double rotation = 0.0;
  HRESULT valueResult = S_OK;
  QvMapRect view{0x80000000u, 0x80000000u, 0x80100000u, 0x80100000u};
  // The defaults walk round the default view rectangle: (x1,y1), (x2,y1), (x2,y2), (x1,y2). A
  // rotated map is scripted by setting other points here.
  uint32_t corners[8] = {0x80000000u, 0x80000000u, 0x80100000u, 0x80000000u,
                         0x80100000u, 0x80100000u, 0x80000000u, 0x80100000u};
};

// The route editor's slots that no test double answers: E_NOTIMPL. Doubles derive from it and add the
// slots they record.
struct UnusedRouteEditorSlots : IQuorvelFramework_RouteEditor {
  // Returning a failure code makes an unexpected call visible to the caller instead of letting it
  // pass as a success.
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT Placeholder7() override { return E_NOTIMPL; }
  HRESULT Placeholder8() override { return E_NOTIMPL; }
  HRESULT Placeholder9() override { return E_NOTIMPL; }
  HRESULT Placeholder10() override { return E_NOTIMPL; }
  HRESULT Placeholder11() override { return E_NOTIMPL; }
  HRESULT Placeholder12() override { return E_NOTIMPL; }
  HRESULT Placeholder13() override { return E_NOTIMPL; }
  HRESULT Placeholder14() override { return E_NOTIMPL; }
  HRESULT Placeholder15() override { return E_NOTIMPL; }
  HRESULT Placeholder16() override { return E_NOTIMPL; }
  // The numbering skips 17, 29, 30, 33, 34 and 39. Those slots get no default here, so a double
  // has to supply the ones the interface declares, along with the IUnknown methods.
  HRESULT Placeholder18() override { return E_NOTIMPL; }
  HRESULT Placeholder19() override { return E_NOTIMPL; }
  HRESULT Placeholder20() override { return E_NOTIMPL; }
  HRESULT Placeholder21() override { return E_NOTIMPL; }
  HRESULT Placeholder22() override { return E_NOTIMPL; }
  HRESULT Placeholder23() override { return E_NOTIMPL; }
  HRESULT Placeholder24() override { return E_NOTIMPL; }
  HRESULT Placeholder25() override { return E_NOTIMPL; }
  HRESULT Placeholder26() override { return E_NOTIMPL; }
  HRESULT Placeholder27() override { return E_NOTIMPL; }
  HRESULT Placeholder28() override { return E_NOTIMPL; }
  HRESULT Placeholder31() override { return E_NOTIMPL; }
  HRESULT Placeholder32() override { return E_NOTIMPL; }
  HRESULT Placeholder35() override { return E_NOTIMPL; }
  HRESULT Placeholder36() override { return E_NOTIMPL; }
  HRESULT Placeholder37() override { return E_NOTIMPL; }
  HRESULT Placeholder38() override { return E_NOTIMPL; }
  HRESULT Placeholder40() override { return E_NOTIMPL; }
  HRESULT Placeholder41() override { return E_NOTIMPL; }
  HRESULT Placeholder42() override { return E_NOTIMPL; }
  HRESULT Placeholder43() override { return E_NOTIMPL; }
  HRESULT Placeholder44() override { return E_NOTIMPL; }
  HRESULT Placeholder45() override { return E_NOTIMPL; }
  HRESULT Placeholder46() override { return E_NOTIMPL; }
  HRESULT Placeholder47() override { return E_NOTIMPL; }
  HRESULT Placeholder48() override { return E_NOTIMPL; }
  HRESULT Placeholder49() override { return E_NOTIMPL; }
  HRESULT Placeholder50() override { return E_NOTIMPL; }
  HRESULT Placeholder51() override { return E_NOTIMPL; }
};

}  // namespace lumera::testing
