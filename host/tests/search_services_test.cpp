// The host's search services: the QuickSearch classifier's forms, the street-name index over host road
// data (pieces of one name merged, every part of "A|B" found, no case), and the parser, executor and
// field texts handing out objects that are all released again.
#include <host/search/place_names.h>
#include <host/search/road_names.h>
#include <host/search/search_services.h>

#include <netfiles/region.h>
#include <plat/com/bstr.h>
#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace host::search {
namespace {

// Exercises the search services from the classifier up to field texts. The RoadsTest fixture
// writes a small road file before each of its cases, and a case must load it into its own index,
// because the fixture holds only the path. The index cases check lookups, crossings and load
// errors, and the last case chains parsing, running and reading on the same data. Reference counts
// are checked there at the end, so each extra interface pointer has to be released before the
// final counts are compared.
TEST(QuickSearchClassifier, Forms) {
  // The rows sit close to the borders between forms. "0410" has four digits, one short of a zip,
  // and falls back to a place; "1e5 2" must not pass as two coordinates. "\xC9vian" starts with a
  // byte above 0x7F, which has to count as a letter.
  struct Case {
    const char* text;
    LONG hint;
  } cases[] = {
      {"04101", kHintZip},          {"04101-1234", kHintZip},       {"0410", kHintPlace},
      {"47.19, 7.80", kHintLatLon}, {"-47.1 -7.8", kHintLatLon},    {"Main Street & Oak Lane", kHintIntersection},
      {"A and B, Vaduz", kHintIntersection}, {"12 Main Street", kHintStreetAddress}, {"Main Street", kHintPlace},
      {"Portland, ME", kHintPlace}, {"?!", kHintNone},              {"", kHintNone},
      {"  ", kHintNone},            {"\xC9vian", kHintPlace},       {"1e5 2", kHintPlace},
  };
  // EXPECT lets the loop go on after a failed row, and the streamed text tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(ClassifyQuickSearch(c.text), c.hint) << c.text;
}

class RoadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto feature = [](const char* name, std::vector<geoPoint> points) {
      netfiles::HostFeature f;
      f.code = 1;
      f.name = name;
      f.points = std::move(points);
      return f;
    };
    // The coordinates carry the cases: both Main Street pieces contain (120, 200), the first Oak
    // Lane shares the vertex (110, 200) with the first piece, and the remaining streets touch
    // nothing.
    const std::vector<netfiles::HostFeature> features = {
        feature("Main Street|Route 12", {{100, 200}, {110, 200}, {120, 200}}),
        feature("Main Street", {{120, 200}, {150, 190}}),  // a second piece of the same street
        feature("", {{1, 1}, {2, 2}}),                     // no name: not indexed
        feature("Oak Lane", {{110, 150}, {110, 200}}),  // ends on Main Street
        feature("Oak Lane", {{900, 900}, {901, 901}}),  // the same name elsewhere: another street
        feature("Route 12", {{500, 500}, {510, 510}}),  // another street whose name is the first's second
    };
    path_ = (dir_ / "HostRoads.qrd").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a test loads it.
    std::ofstream(path_, std::ios::binary) << netfiles::HostRoadsBytes(features);
  }
  plat::testing::ScratchDir dir_;
  std::string path_;
};

TEST_F(RoadsTest, NamesPartsAndPieces) {
  RoadNameIndex roads;
  std::string error;
  ASSERT_TRUE(roads.Load(path_, &error)) << error;
  // Six features give four streets: the nameless one is dropped and the two Main Street pieces
  // count as one.
  EXPECT_EQ(roads.size(), 4u);
  std::vector<Street> main = roads.Find("  main STREET ");
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].name, "Main Street");
  EXPECT_EQ(main[0].point.x, 110u);  // the middle point of the first piece
  // The rectangle covers both pieces: x runs from 100 in the first to 150 in the second, and the
  // lowest y, 190, comes from the second.
  EXPECT_EQ(main[0].rect.p1.x, 100u);
  EXPECT_EQ(main[0].rect.p2.x, 150u);
  EXPECT_EQ(main[0].rect.p1.y, 190u);
  // The name matches the second part of "Main Street|Route 12" as well as the street named only
  // "Route 12". A hit through a later part is still reported under the first part, hence "Main
  // Street".
  std::vector<Street> route = roads.Find("route 12");
  ASSERT_EQ(route.size(), 2u);
  EXPECT_EQ(route[0].name, "Main Street");
  EXPECT_EQ(route[1].name, "Route 12");
  EXPECT_EQ(roads.Find("oak lane").size(), 2u);
  // A part has to match as a whole; the beginning of a name finds nothing.
  EXPECT_TRUE(roads.Find("Oak").empty());
  EXPECT_TRUE(roads.Find("").empty());
  // Only the Oak Lane ending at (110, 200) meets Main Street, so its namesake at (900, 900) adds
  // no second crossing.
  std::vector<Street> crossing = roads.FindCrossings(" main street", "Oak Lane ");
  ASSERT_EQ(crossing.size(), 1u);
  EXPECT_EQ(crossing[0].name, "Main Street & Oak Lane");
  EXPECT_EQ(crossing[0].point.x, 110u);
  EXPECT_EQ(crossing[0].point.y, 200u);
  EXPECT_TRUE(roads.FindCrossings("Main Street", "Route 12").empty());  // one street: no crossing
  EXPECT_TRUE(roads.FindCrossings("Main Street", "Nowhere").empty());
}

TEST(SearchFieldTable, NamesAndWidths) {
  plat::ComObject<SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  struct Case {
    LONG field;
    const char* name;
    bool shown;
  } cases[] = {{0, "Name", true},     {4, "Region", true},       {5, "Country", true}, {22, "Type", true},
               {33, "City", true},    {7, "", false},            {-1, "", false},      {99, "", false}};
  for (const Case& c : cases) {
    BSTR name = nullptr;
    LONG width = -1;
    // Unknown fields such as -1 and 99 are no error: the call succeeds with an empty name and no
    // positive width.
    EXPECT_EQ(services->GetFieldName(c.field, &name), S_OK);
    EXPECT_EQ(plat::bstr_to_cp1252(name), c.name) << c.field;
    SysFreeString(name);
    EXPECT_EQ(services->GetFieldWidth(c.field, &width), S_OK);
    EXPECT_EQ(width > 0, c.shown) << c.field;
  }
  EXPECT_EQ(services->GetFieldWidth(0, nullptr), E_POINTER);
  services->Release();
}

TEST(PlaceNames, OffWithoutAPlaceLocatorAndRefusedLocatorsNamed) {
  plat::testing::ScratchDir dir;
  PlaceNameIndex places;
  std::string error;
  // A missing locator is a normal state: Open succeeds, the index stays off and lookups come back
  // empty. Only a locator that is present but unreadable makes Open fail.
  EXPECT_TRUE(places.Open(dir.path().string(), &error)) << error;
  EXPECT_FALSE(places.on());
  EXPECT_TRUE(places.Find("Portland", "", "").empty());
  std::filesystem::create_directories(dir / "reference");
  std::ofstream((dir / "reference" / "Place.dat").string(), std::ios::binary) << "not a locator";
  EXPECT_FALSE(places.Open(dir.path().string(), &error));
  EXPECT_NE(error.find("reference"), std::string::npos) << error;
  EXPECT_FALSE(places.on());
}

TEST_F(RoadsTest, UnreadableFilesAreNamed) {
  RoadNameIndex roads;
  std::string error;
  EXPECT_FALSE(roads.Load((dir_ / "absent.qrd").string(), &error));
  EXPECT_NE(error.find("absent.qrd: cannot be opened"), std::string::npos) << error;
  const std::string bad = (dir_ / "bad.qrd").string();
  std::ofstream(bad, std::ios::binary) << "not host roads";
  EXPECT_FALSE(roads.Load(bad, &error));
  // rfind with start position 0 can match only at the beginning, so this requires the message to
  // start with the full path.
  EXPECT_EQ(error.rfind(bad + ": ", 0), 0u) << error;
  EXPECT_EQ(roads.size(), 0u);
}

TEST_F(RoadsTest, ParseRunAndFieldTexts) {
  RoadNameIndex roads;
  std::string error;
  ASSERT_TRUE(roads.Load(path_, &error)) << error;
  plat::ComObject<SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  services->SetRoads(&roads);

  // The outputs start at values the calls are not expected to return, so one left unwritten shows
  // up in the checks.
  LONG hint = -1;
  SHORT reliable = -1;
  BSTR disc = nullptr, display = nullptr, normalised = nullptr;
  Bstr input("  Route 12 ");
  ASSERT_EQ(services->ParseQuickSearch(input, nullptr, nullptr, &hint, &reliable, &disc, &display, &normalised), S_OK);
  EXPECT_EQ(hint, kHintPlace);
  EXPECT_EQ(reliable, 1);
  EXPECT_EQ(plat::bstr_to_cp1252(normalised), "Route 12");
  SysFreeString(display);
  SysFreeString(normalised);

  IUnknown* query = nullptr;
  LONG code = -1, region = 0;
  BYTE area = 9, route = 9;
  BSTR message = nullptr;
  ASSERT_EQ(services->ParseQuery(input, hint, nullptr, nullptr, 0, 0, 0, &query, &code, &area, &route, &message,
                                 &region, 0, 0, 0, 0),
            S_OK);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(region, -1);
  IUnknown *set = nullptr, *cursor = nullptr;
  LONG exec = -1;
  BSTR matched = nullptr;
  ASSERT_EQ(services->RunQuery(query, &set, &cursor, nullptr, nullptr, &exec, &matched), S_OK);
  EXPECT_EQ(exec, 0);
  ASSERT_NE(set, nullptr);
  ASSERT_NE(cursor, nullptr);
  IQuorvelFramework_ResultSet* results = nullptr;
  // QueryInterface adds a reference to the set, which results->Release() gives back below.
  ASSERT_EQ(set->QueryInterface(IID_IQuorvelFramework_ResultSet, reinterpret_cast<void**>(&results)), S_OK);
  LONG count = 0;
  results->GetCount(&count);
  EXPECT_EQ(count, 2);
  IUnknown* item = nullptr;
  // Items count from 0, so with two results index 2 is the first one out of range.
  EXPECT_EQ(results->GetItem(2, &item), E_INVALIDARG);
  ASSERT_EQ(results->GetItem(1, &item), S_OK);
  BSTR name = nullptr;
  EXPECT_EQ(services->GetFieldText(0, item, &name), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(name), "Route 12");
  SysFreeString(name);
  EXPECT_EQ(services->GetFieldText(5, item, &name), S_OK);  // the roads carry no country
  EXPECT_EQ(plat::bstr_to_cp1252(name), "");
  SysFreeString(name);
  EXPECT_EQ(services->GetFieldText(22, item, &name), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(name), "Street");
  SysFreeString(name);
  EXPECT_EQ(services->GetFieldText(2, item, &name), S_OK);
  const std::string lat = plat::bstr_to_cp1252(name);
  // Without this stop a missing point could go unnoticed: subtracting npos wraps to size + 1, so
  // any six-character text would also give 7.
  ASSERT_NE(lat.find('.'), std::string::npos) << lat;
  EXPECT_EQ(lat.size() - lat.find('.'), 7u) << lat;  // 6 decimals
  SysFreeString(name);
  // The name variable still holds the freed string's address here, so the null check proves that
  // the failing call clears its output.
  EXPECT_EQ(services->GetFieldText(0, query, &name), E_INVALIDARG);  // not a result item
  EXPECT_EQ(name, nullptr);
  item->Release();
  results->Release();
  // Every object handed out goes with its last reference.
  EXPECT_EQ(set->Release(), 0u);
  EXPECT_EQ(cursor->Release(), 0u);
  EXPECT_EQ(query->Release(), 0u);
  // An object that is no place query is refused with a text, and nothing is handed out.
  EXPECT_EQ(services->RunQuery(services->GetControllingUnknown(), &set, &cursor, nullptr, nullptr, &exec, &matched),
            E_INVALIDARG);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(cursor, nullptr);
  BSTR why = nullptr;
  services->GetErrorText(&why);
  EXPECT_FALSE(plat::bstr_to_cp1252(why).empty());
  SysFreeString(why);
  services->Release();
}

}  // namespace
}  // namespace host::search
