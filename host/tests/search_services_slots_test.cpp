// The host search services' browsing, matching, re-formatting, result-info, capability and place-at-point
// answers over the search script: pages walked through a place cursor, matches of a text in a set, the
// latitude/longitude texts of a set re-formatted (also gathered in the host's item set), the items and
// points of the result-info queries, and the named place at a point; what the result lists read of the
// items (texts by index, rectangles, feature code, magnification, kind, information text) and the sets'
// stable sort with its blank orders and the field order it leaves.
#include <host/search/item_set.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>

#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/com/classreg.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace host::search {
namespace {

// Checks the services' answers slot by slot against one script, whose records differ on purpose:
// some lack a region, a zip or a rectangle, and two names differ only in case. Run turns a text
// into a query and leaves the result set and place cursor in the fixture; the tests pass these to
// the services and read results back through Fields, Item and FieldOrder. TearDown releases both
// before the services and expects each count to reach 0, so a test must not leave references
// behind. The statement tests use the parser alone.
constexpr char kSlotsScript[] =
    "search Portland\n"
    "execute 4\n"
    "result Portland\n  region ME\n  country US\n  point 43.6591 -70.2568\n  zip 04101\n"
    "result Portland\n  region OR\n  country US\n  point 45.5234 -122.6762\n"
    "result Salem\n  point 44.9 -123.0\n  type 1\n"
    "page\n"
    "result Portland\n  region TX\n  country US\n  point 27.8773 -97.3239\n"
    "page\n"
    "result Portland\n  region AR\n  country US\n  point 33.2379 -91.5107\n"
    "search Dover\nresult Dover\n  point 39.16 -75.52\n"
    "info 7 04101\n"
    "part 4101 04101|Cumberland\n  vertex 43.60 -70.30\n  vertex 43.60 -70.20\n  vertex 43.70 -70.20\n"
    "part 4101 04101|Islands\n  vertex 43.65 -70.15\n"
    "info 10 CasA\npart 2 Part A\n"
    "capability 7\ncapability 9\n"
    "place-at 43.5 -70.4 43.8 -70.1 Portland Maine\n"
    "search Lincoln\n"
    "result Lincoln\n  region NE\n  country US\n  point 40.8136 -96.7026\n  rect 40.70 -96.85 40.92 -96.55\n"
    "  type-code 0x08810101\n  info-text State capital\n  field 33 Lancaster\n"
    "result lincoln\n  region IL\n  country US\n  point 40.1484 -89.3648\n  field 33 Logan\n"
    "result 68508\n  point 40.8147 -96.7107\n  type 3\n  type-code 0x08813061\n"
    "result Lincoln Ave\n  point 42.0 -87.7\n  rect 41.9 -87.8 42.1 -87.6\n  type 2\n"
    "result Abbey\n  point 10 10\n  kind 0\n  field 33 Adams\n";

// Takes over the BSTR and frees it, so a variable passed here must not be read again until a call
// has refilled it.
std::string Text(BSTR b) {
  std::string s = plat::bstr_to_cp1252(b);
  SysFreeString(b);
  return s;
}

class SlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(script_.Parse(kSlotsScript, &error)) << error;
    ASSERT_EQ(plat::CreateObject(&services_), S_OK);
    services_->SetScript(&script_);
  }
  void TearDown() override {
    // Both stay null in a test that never calls Run, such as the one for the result-info queries.
    if (set_) {
      EXPECT_EQ(set_->Release(), 0u);
    }
    if (cursor_) {
      EXPECT_EQ(cursor_->Release(), 0u);
    }
    EXPECT_EQ(services_->Release(), 0u);
  }
  // Runs the script's search for the text: the set and the cursor are kept by the fixture.
  void Run(const char* text) {
    // Overwrites set_ and cursor_ without releasing them. A test that runs a second search has to
    // release both first, as the paging test does.
    IUnknown* query = nullptr;
    LONG code = 0, region = 0, exec = 0;
    BYTE area = 0, route = 0;
    BSTR message = nullptr, matched = nullptr;
    ASSERT_EQ(services_->ParseQuery(Bstr(text), 1, nullptr, nullptr, 0, 0, 0, &query, &code, &area, &route, &message,
                                    &region, 0, 0, 0, 0),
              S_OK);
    SysFreeString(message);
    ASSERT_EQ(services_->RunQuery(query, &set_, &cursor_, nullptr, nullptr, &exec, &matched), S_OK);
    SysFreeString(matched);
    // The test's reference to the query goes here, while the set and cursor stay in use: they must
    // not rely on the caller keeping the query.
    query->Release();
  }
  // Field `field` of every result of a set.
  std::vector<std::string> Fields(IUnknown* set, LONG field) {
    // Collects one text per result in the set's current order, which lets the same helper check
    // pages and sorting. A result without the field gives an empty string, so positions still
    // match the records.
    std::vector<std::string> out;
    plat::ComPtr<IQuorvelFramework_ResultSet> results;
    set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void());
    LONG count = 0;
    results->GetCount(&count);
    for (LONG i = 0; i < count; ++i) {
      plat::ComPtr<IUnknown> item;
      results->GetItem(i, item.put());
      BSTR t = nullptr;
      services_->GetFieldText(field, item.get(), &t);
      out.push_back(Text(t));
    }
    return out;
  }
  // Both start at -1, so a flag that was not written cannot pass for 0 or 1.
  std::pair<SHORT, SHORT> Flags() {
    SHORT forward = -1, backward = -1;
    EXPECT_EQ(services_->GetBrowseFlags(cursor_, &forward, &backward), S_OK);
    return {forward, backward};
  }
  plat::ComPtr<IQuorvelFramework_ResultSet> Results() {
    plat::ComPtr<IQuorvelFramework_ResultSet> results;
    EXPECT_EQ(set_->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void()), S_OK);
    return results;
  }
  // Gives null if the item lacks the interface, so callers assert on it before use. The temporary
  // pointers drop their references on return and only the result's own remains.
  plat::ComPtr<IQuorvelFramework_ResultItem> Item(LONG index) {
    plat::ComPtr<IUnknown> item;
    plat::ComPtr<IQuorvelFramework_ResultItem> result;
    EXPECT_EQ(Results()->GetItem(index, item.put()), S_OK);
    if (item) item->QueryInterface(IID_IQuorvelFramework_ResultItem, result.put_void());
    return result;
  }
  std::string FieldOrder() {
    plat::ComPtr<IQuorvelFramework_ItemSet> items;
    EXPECT_EQ(set_->QueryInterface(IID_IQuorvelFramework_ItemSet, items.put_void()), S_OK);
    BSTR t = nullptr;
    EXPECT_EQ(items->GetFieldOrder(&t), S_OK);
    return Text(t);
  }
  SearchScript script_;
  plat::ComObject<SearchServices>* services_ = nullptr;
  IUnknown* set_ = nullptr;
  IUnknown* cursor_ = nullptr;
};

TEST_F(SlotsTest, PagesThroughThePlaceCursor) {
  Run("Portland");
  EXPECT_EQ(Fields(set_, 4), (std::vector<std::string>{"ME", "OR", ""}));
  EXPECT_EQ(Flags(), (std::pair<SHORT, SHORT>{1, 0}));
  // The steps share one cursor, so their order matters. With pages numbered from 0, they go 0 to 1
  // (TX), to 2 (AR), stay at 2 when a step leads past the end, go back by 2 to 0, stay there for
  // -1 and 0, then jump by 2 to AR. A refused step must leave the position and both flags
  // unchanged.
  const struct {
    LONG step;
    HRESULT hr;
    std::vector<std::string> regions;  // of the new set
    std::pair<SHORT, SHORT> flags;     // after the step
  } steps[] = {
      {1, S_OK, {"TX"}, {1, 1}},   {1, S_OK, {"AR"}, {0, 1}},  {1, S_FALSE, {}, {0, 1}},
      {-2, S_OK, {"ME", "OR", ""}, {1, 0}}, {-1, S_FALSE, {}, {1, 0}}, {0, S_FALSE, {}, {1, 0}},
      {2, S_OK, {"AR"}, {0, 1}},
  };
  for (const auto& s : steps) {
    // A pointer that is not null, so the null check after S_FALSE proves that BrowsePlaces cleared
    // the output. It is never dereferenced.
    IUnknown* page = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(services_->BrowsePlaces(cursor_, s.step, &page, 0x20, nullptr, 1), s.hr) << s.step;
    if (s.hr == S_OK) {
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(Fields(page, 4), s.regions) << s.step;
      EXPECT_EQ(page->Release(), 0u);
    } else {
      EXPECT_EQ(page, nullptr);
    }
    EXPECT_EQ(Flags(), s.flags) << s.step;
  }
  // A cursor of a search without pages, and objects that are no cursor.
  set_->Release();
  cursor_->Release();
  // Run is about to overwrite both pointers, and TearDown would release stale ones if Run failed
  // before filling them.
  set_ = cursor_ = nullptr;
  Run("Dover");
  EXPECT_EQ(Flags(), (std::pair<SHORT, SHORT>{0, 0}));
  IUnknown* page = nullptr;
  EXPECT_EQ(services_->BrowsePlaces(cursor_, 1, &page, 0, nullptr, 1), S_FALSE);
  // A result set is a valid object but no cursor, and has to be refused rather than treated as a
  // search without pages.
  EXPECT_EQ(services_->BrowsePlaces(set_, 1, &page, 0, nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(services_->BrowsePlaces(cursor_, 1, nullptr, 0, nullptr, 1), E_POINTER);
}

TEST_F(SlotsTest, MatchesOfATextInASet) {
  Run("Portland");
  // The value is the index of the first match, or -1 with a count of 0. "portland, OR" counts both
  // Portlands, so the region after the comma does not narrow the match. "04101-1234" finds the
  // record with zip 04101, so the part after the hyphen is not required to match.
  const struct {
    const char* text;
    LONG count, value;
  } cases[] = {{"portland, OR", 2, 0}, {"Salem", 1, 2}, {"Eugene", 0, -1}, {"04101-1234", 1, 0}, {"", 0, -1}};
  for (const auto& c : cases) {
    LONG value = -1, count = 0;
    EXPECT_EQ(services_->MatchText(Bstr(c.text), set_, 1, -1, &value, &count), S_OK) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  LONG value = -1, count = 0;
  // The cursor comes from the same search but is not a set, so the call fails instead of reporting
  // no match.
  EXPECT_EQ(services_->MatchText(Bstr("x"), cursor_, 1, 0, &value, &count), E_INVALIDARG);
}

TEST_F(SlotsTest, VolumesDetailTextsAndTheLatLonFormat) {
  // An empty list limits nothing: volumes 0 and 7 both concern the services. A negative volume
  // does not, even then. With {2, 3} only the listed ones do, so 3 gives 1 and 1 gives 0.
  const struct {
    std::vector<SHORT> volumes;
    SHORT volume, concerns;
  } volumes[] = {{{}, 0, 1}, {{}, 7, 1}, {{}, -1, 0}, {{2, 3}, 3, 1}, {{2, 3}, 1, 0}};
  for (const auto& v : volumes) {
    services_->SetDataVolumes(v.volumes);
    SHORT concerns = -1;
    EXPECT_EQ(services_->ConcernsVolume(v.volume, &concerns), S_OK);
    EXPECT_EQ(concerns, v.concerns) << v.volume;
  }
  Run("Portland");
  plat::ComPtr<IQuorvelFramework_ResultSet> results;
  set_->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void());
  // Text 0 is the name and text 1 the detail: region and country, or the coordinates for Salem,
  // which has neither. Text 2 does not exist, and the output then reads as an empty string.
  const struct {
    LONG index, which;
    HRESULT hr;
    const char* text;
  } texts[] = {{0, 0, S_OK, "Portland"}, {0, 1, S_OK, "ME, US"}, {2, 1, S_OK, "44.900000, -123.000000"}, {0, 2, E_INVALIDARG, ""}};
  for (const auto& t : texts) {
    plat::ComPtr<IUnknown> item;
    results->GetItem(t.index, item.put());
    BSTR text = nullptr;
    EXPECT_EQ(services_->GetItemText(item.get(), t.which, &text), t.hr);
    EXPECT_EQ(Text(text), t.text) << t.index << " " << t.which;
  }
  // The format changes; the texts follow only once the set is re-formatted.
  EXPECT_EQ(Fields(set_, 2)[0], "43.659100");
  // Units 1 and format 3. The field texts were made earlier and are stored, which is why the next
  // check still reads the old one.
  services_->SetFormats(1, 3);
  EXPECT_EQ(Fields(set_, 2)[0], "43.659100");
  EXPECT_EQ(services_->ReformatResults(set_), S_OK);
  EXPECT_EQ(Fields(set_, 2)[0], "43.659100\xB0 N");
  // The stored longitude is -70.2568; in this format the sign becomes the letter W and the number
  // is positive.
  EXPECT_EQ(Fields(set_, 3)[0], "70.256800\xB0 W");
  EXPECT_EQ(services_->ReformatResults(cursor_), E_INVALIDARG);
  // The host's item set carries chosen results to the same service.
  RegisterItemSetClass();
  plat::ComPtr<IQuorvelFramework_ItemSet> chosen;
  ASSERT_EQ(CoCreateInstance(CLSID_QuorvelFrameworkItemSet, nullptr, CLSCTX_INPROC_SERVER, IID_IQuorvelFramework_ItemSet,
                             chosen.put_void()),
            S_OK);
  plat::ComPtr<IUnknown> second;
  results->GetItem(1, second.put());
  EXPECT_EQ(chosen->AddItem(second.get()), S_OK);
  EXPECT_EQ(chosen->AddItem(nullptr), E_POINTER);
  // Format 1 writes degrees and minutes: 45.5234 is 45 degrees and 0.5234 * 60 = 31.404 minutes.
  services_->SetFormats(0, 1);
  EXPECT_EQ(services_->ReformatResults(chosen.get()), S_OK);
  // Read through the original set, although the chosen set was re-formatted: both hold the same
  // item objects. The two items that were not chosen keep the earlier format.
  EXPECT_EQ(Fields(set_, 2), (std::vector<std::string>{"43.659100\xB0 N", "45\xB0 31.404' N", "44.900000\xB0 N"}));
  EXPECT_EQ(services_->log().back(), "results 18 ReformatResults(1 results) -> units 0, format 1");
}

TEST_F(SlotsTest, ResultInfoQueries) {
  // Keys are trimmed and compared without case, so "casa" finds CasA. A known kind without such an
  // entry, as with kind 1, gives S_FALSE; kind 2 is refused with E_INVALIDARG. In each row a query
  // object comes back exactly when the count is above 0.
  const struct {
    LONG kind;
    const char* key;
    HRESULT hr;
    LONG count;
  } queries[] = {{7, " 04101 ", S_OK, 2}, {10, "casa", S_OK, 1}, {7, "04102", S_FALSE, 0}, {1, "04101", S_FALSE, 0},
                 {2, "04101", E_INVALIDARG, 0}};
  for (const auto& q : queries) {
    IUnknown* query = reinterpret_cast<IUnknown*>(1);
    LONG count = -1;
    EXPECT_EQ(services_->OpenInfoQuery(q.kind, Bstr(q.key), &query, &count), q.hr) << q.kind << q.key;
    EXPECT_EQ(count, q.count);
    EXPECT_EQ(query != nullptr, q.count > 0);
    if (query) {
      EXPECT_EQ(query->Release(), 0u);
    }
  }
  IUnknown* query = nullptr;
  LONG count = 0;
  ASSERT_EQ(services_->OpenInfoQuery(7, Bstr("04101"), &query, &count), S_OK);
  LONG points = 0, value = 0;
  BSTR name = nullptr;
  ASSERT_EQ(services_->GetInfoItem(query, 0, &points, &value, &name), S_OK);
  // The first part has three vertex statements, and its value 4101 is kept apart from the name,
  // which retains the leading zero.
  EXPECT_EQ(points, 3);
  EXPECT_EQ(value, 4101);
  EXPECT_EQ(Text(name), "04101|Cumberland");
  QvMapPoint p{0, 0};
  // Index 2 is the third vertex, latitude 43.70 and longitude -70.20. PackDegrees takes the
  // longitude first, the reverse of the script's order.
  ASSERT_EQ(services_->GetInfoPoint(query, 0, 2, &p), S_OK);
  const lumera::PackedPoint expected = lumera::PackDegrees({-70.20, 43.70});
  EXPECT_EQ(p.x, expected.x);
  EXPECT_EQ(p.y, expected.y);
  EXPECT_EQ(services_->GetInfoItem(query, 2, &points, &value, &name), E_INVALIDARG);
  // Item 1 exists but has a single vertex, so point 1 is already out of range: the bound is that
  // item's own, not the first item's three.
  EXPECT_EQ(services_->GetInfoPoint(query, 1, 1, &p), E_INVALIDARG);
  EXPECT_EQ(services_->GetInfoPoint(query, -1, 0, &p), E_INVALIDARG);
  // The services' own object is no info query and has to be refused.
  EXPECT_EQ(services_->GetInfoItem(services_->GetControllingUnknown(), 0, &points, &value, &name), E_INVALIDARG);
  EXPECT_EQ(query->Release(), 0u);
}

TEST_F(SlotsTest, CapabilitiesAndThePlaceAtAPoint) {
  // Only 7 and 9 are named in the script. The others answer 0 with S_OK: a missing capability is
  // not an error.
  const struct {
    LONG capability;
    SHORT on;
  } caps[] = {{1, 0}, {4, 0}, {5, 0}, {7, 1}, {8, 0}, {9, 1}};
  for (const auto& c : caps) {
    SHORT flag = -1;
    EXPECT_EQ(services_->QueryCapability(c.capability, &flag), S_OK);
    EXPECT_EQ(flag, c.on) << c.capability;
  }
  // The place covers longitudes -70.4 to -70.1. The first point lies inside at -70.25; the second
  // has the same latitude but lies west of it at -71.0.
  const lumera::PackedPoint in = lumera::PackDegrees({-70.25, 43.66}), out = lumera::PackDegrees({-71.0, 43.66});
  IUnknown* place = nullptr;
  ASSERT_EQ(services_->GetPlaceAt(static_cast<LONG>(in.x), static_cast<LONG>(in.y), &place), S_OK);
  plat::ComPtr<IQuorvelFramework_PlaceObject> object;
  ASSERT_EQ(place->QueryInterface(IID_IQuorvelFramework_PlaceObject, object.put_void()), S_OK);
  LONG kind = 0;
  EXPECT_EQ(object->GetKind(&kind), S_OK);
  EXPECT_EQ(kind, 1);
  BSTR name = nullptr;
  EXPECT_EQ(object->GetName(0, &name), S_OK);
  EXPECT_EQ(Text(name), "Portland Maine");
  EXPECT_EQ(object->GetName(1, &name), E_INVALIDARG);
  object.reset();
  EXPECT_EQ(place->Release(), 0u);
  // Starts out not null, so the check below shows that a miss clears the output.
  place = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(services_->GetPlaceAt(static_cast<LONG>(out.x), static_cast<LONG>(out.y), &place), S_FALSE);
  EXPECT_EQ(place, nullptr);
}

TEST(SearchScriptStatements, InfoPagesCapabilitiesAndPlacesRefusedWithTheLine) {
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"info 0 x\n", "line 1: info takes a kind 1 to 99 and a key"},
      {"info 7\n", "line 1: info takes a kind 1 to 99 and a key"},
      {"info 7 x\nvertex 1 1\n", "line 2: vertex before part"},
      {"info 7 x\npart 1 a\nvertex 91 1\n", "line 3: vertex takes a latitude and a longitude"},
      {"info 7 x\npart y a\n", "line 2: part takes a value and a name"},
      {"info 7 x\nresult a\n", "line 2: unknown statement result in an info block"},
      {"capability 100\n", "line 1: capability takes 1 to 99"},
      {"place-at 1 2 3 4\n", "line 1: place-at takes two latitude and longitude pairs and a name"},
      {"search a\nafter-choice\npage\n", "line 3: page after after-choice"},
  };
  for (const auto& b : bad) {
    SearchScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(b.text, &error)) << b.text;
    EXPECT_EQ(error, b.error) << b.text;
  }
  // An info block ends at the next search entry.
  SearchScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("info 1 k\npart 1 a\nsearch x\nresult y\n", &error)) << error;
  ASSERT_NE(script.FindInfo(1, "K"), nullptr);
  EXPECT_EQ(script.FindInfo(1, "K")->size(), 1u);
  // The result went to the search entry. Inside an info block the same statement would have been
  // refused as unknown.
  EXPECT_EQ(script.Find("x")->first.records.size(), 1u);
}

// Orders the packed corners by minimum and maximum, since a larger latitude need not have the
// larger packed y. Either pair of opposite corners gives the same rectangle.
QvMapRect Rect(double lat1, double lon1, double lat2, double lon2) {
  const lumera::PackedPoint a = lumera::PackDegrees({lon1, lat1}), b = lumera::PackDegrees({lon2, lat2});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A rectangle without extent, both corners on the point: what an item shown as a point reports.
QvMapRect At(double lat, double lon) {
  const lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
  return {p.x, p.y, p.x, p.y};
}

bool operator==(const QvMapRect& a, const QvMapRect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

TEST_F(SlotsTest, ItemsDescribeThemselvesForTheResultLists) {
  Run("Lincoln");
  // An empty detail stands for coordinates, as the record has no region or country. Lincoln has a
  // rectangle but is displayed at its point, and offers the rectangle as first choice. Lincoln
  // Ave, with type 2, is displayed by its rectangle and has no first choice. Script types and
  // reported kinds differ: type 3 gives kind 2, and type 2 gives kind 3.
  const struct {
    LONG index;
    const char* name;
    const char* detail;
    LONG kind;
    QvMapRect display;
    HRESULT firstHr;
    QvMapRect first;
    LONG feature;
    const char* info;
  } cases[] = {
      {0, "Lincoln", "NE, US", 1, At(40.8136, -96.7026), S_OK, Rect(40.70, -96.85, 40.92, -96.55), 0x08810101,
       "State capital"},
      {1, "lincoln", "IL, US", 1, At(40.1484, -89.3648), S_FALSE, {0, 0, 0, 0}, 0, ""},
      {2, "68508", "", 2, At(40.8147, -96.7107), S_FALSE, {0, 0, 0, 0}, 0x08813061, ""},
      {3, "Lincoln Ave", "", 3, Rect(41.9, -87.8, 42.1, -87.6), S_FALSE, {0, 0, 0, 0}, 0, ""},
      {4, "Abbey", "", 0, At(10, 10), S_FALSE, {0, 0, 0, 0}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    auto item = Item(c.index);
    ASSERT_TRUE(item);
    BSTR text = nullptr;
    ASSERT_EQ(item->GetText(0, &text), S_OK);
    EXPECT_EQ(Text(text), c.name);
    ASSERT_EQ(item->GetText(1, &text), S_OK);
    const std::string detail = Text(text);
    if (*c.detail) {
      EXPECT_EQ(detail, c.detail);
    } else {
      EXPECT_NE(detail.find(", "), std::string::npos) << detail;  // latitude, longitude
    }
    EXPECT_EQ(item->GetText(2, &text), E_INVALIDARG);
    // The variable still held a freed string, so null shows that the failing call cleared it.
    EXPECT_EQ(text, nullptr);
    LONG kind = -1;
    ASSERT_EQ(item->GetKind(&kind), S_OK);
    EXPECT_EQ(kind, c.kind);
    QvMapRect r{};
    ASSERT_EQ(item->GetDisplayRect(&r), S_OK);
    EXPECT_TRUE(r == c.display) << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
    EXPECT_EQ(item->GetFirstChoiceRect(&r), c.firstHr);
    EXPECT_TRUE(r == c.first);
    if (c.firstHr == S_FALSE) {
      // With S_FALSE the rectangle is all zeros, which must not pass as valid, so a caller that
      // tests only the rectangle also sees that there is none.
      EXPECT_FALSE(lumera::IsValidRect(lumera::PackedRect{r.x1, r.y1, r.x2, r.y2}));
    }
    LONG feature = -1;
    ASSERT_EQ(item->GetFeatureCode(&feature), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(feature), static_cast<uint32_t>(c.feature));
    LONG mag = 0;
    ASSERT_EQ(item->GetPreferredMagnification(&mag), S_OK);
    EXPECT_EQ(mag, -1);  // no catalog
    ASSERT_EQ(item->GetInfoText(&text), S_OK);
    EXPECT_EQ(Text(text), c.info);
    EXPECT_EQ(item->GetKind(nullptr), E_POINTER);
    EXPECT_EQ(item->GetDisplayRect(nullptr), E_POINTER);
  }
}

TEST_F(SlotsTest, SortIsStableWithBlankOrdersAndLeadsTheFieldOrder) {
  Run("Lincoln");
  EXPECT_EQ(FieldOrder(), "");
  // Each step sorts what the previous one left, so the rows cannot be reordered. After the
  // descending name sort, Lincoln Ave stands before 68508, and the city sort keeps these two
  // blanks in that order. The field sorted last moves to the front of the field order without
  // being listed twice: sorting by 0 turns "2,33,0" into "0,2,33".
  const struct {
    LONG field;
    BYTE direction;
    LONG blanks;
    std::vector<std::string> names;
    const char* order;
  } steps[] = {
      // Name without case: "Lincoln" and "lincoln" keep their order, in either direction.
      {0, 0, 0, {"68508", "Abbey", "Lincoln", "lincoln", "Lincoln Ave"}, "0"},
      {0, 1, 0, {"Lincoln Ave", "Lincoln", "lincoln", "Abbey", "68508"}, "0"},
      // City: two blanks last (0, and 2-5 as 0) or first (1), in the order they stood.
      {33, 0, 0, {"Abbey", "Lincoln", "lincoln", "Lincoln Ave", "68508"}, "33,0"},
      {33, 1, 1, {"Lincoln Ave", "68508", "lincoln", "Lincoln", "Abbey"}, "33,0"},
      {33, 0, 5, {"Abbey", "Lincoln", "lincoln", "Lincoln Ave", "68508"}, "33,0"},
      // Latitude by value, not by its text: 10 before 40.1 before 40.8 before 42.
      {2, 0, 0, {"Abbey", "lincoln", "Lincoln", "68508", "Lincoln Ave"}, "2,33,0"},
      {0, 0, 1, {"68508", "Abbey", "lincoln", "Lincoln", "Lincoln Ave"}, "0,2,33"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.order);
    ASSERT_EQ(Results()->Sort(s.field, s.direction, s.blanks), S_OK);
    EXPECT_EQ(Fields(set_, 0), s.names);
    EXPECT_EQ(FieldOrder(), s.order);
  }
  // Fields run from 0 to 99. A refused sort must not enter the field order, which the last check
  // confirms.
  EXPECT_EQ(Results()->Sort(-1, 0, 0), E_INVALIDARG);
  EXPECT_EQ(Results()->Sort(100, 0, 0), E_INVALIDARG);
  EXPECT_EQ(FieldOrder(), "0,2,33");
}

}  // namespace
}  // namespace host::search
