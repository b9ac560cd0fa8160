// The host's search services over the build tree's sample data when `qvloc geo` made its places from
// GeoNames (DIR/reference/geo-report.tsv lists every record written): a seeded sample of the US cities
// found by "name, ST" at the written point, "Portland" offering its three states to choose from, and the
// bare names of Swiss cities found with the component's default region list "US"; the US places'
// counties from the folder's postal-code file. Skipped, saying why,
// when the sample data is synthetic.
#include <host/search/place_names.h>
#include <host/search/search_services.h>

#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/text/codepage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace host::search {
namespace {

namespace fs = std::filesystem;

const std::string kData = HOST_SAMPLE_DATA;

struct City {
  std::string name;  // CP1252
  std::string state, country;
  double lat = 0, lon = 0;
};

// The place lines of the report; false when there is none.
bool ReadCities(std::vector<City>& cities) {
  std::ifstream in(kData + "/reference/geo-report.tsv");
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("place\t", 0) != 0) continue;
    std::vector<std::string> f(1);
    for (char c : line) {
      if (c == '\t') f.emplace_back();
      else f.back() += c;
    }
    if (f.size() < 8) continue;
    cities.push_back({plat::utf8_to_cp1252(f[3]), f[4], f[5], std::stod(f[6]), std::stod(f[7])});
  }
  return !cities.empty();
}

#define REQUIRE_CITIES(cities)                                                                          \
  if (!ReadCities(cities))                                                                              \
    GTEST_SKIP() << "no " << kData << "/reference/geo-report.tsv: the sample data is synthetic "          \
                 << "(qvloc geo needs libgeonames0 and gresource; scripts/install-deps installs them)";

struct Hit {
  std::string name, region, country, county;
  double lat = 0, lon = 0;
};

struct Outcome {
  LONG parseCode = 0, executionCode = -1;
  std::vector<Hit> hits;
};

class PlaceSearchData : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(places_.Open(kData, &error)) << error;
    ASSERT_EQ(plat::CreateObject(&services_), S_OK);
    services_->SetPlaces(&places_);
  }
  void TearDown() override {
    if (services_) {
      EXPECT_EQ(services_->Release(), 0u);
    }
  }

  static std::string Field(BSTR text) {
    std::string s = plat::bstr_to_cp1252(text);
    SysFreeString(text);
    return s;
  }

  // One QuickSearch as the component runs it: classify, parse with the region lists, execute.
  Outcome Search(const std::string& text, const char* regions) {
    Outcome out;
    const Bstr input{std::string_view(text)}, regionList(regions ? regions : "");
    LONG hint = 0;
    SHORT reliable = 0;
    EXPECT_EQ(services_->ParseQuickSearch(input, regionList, nullptr, &hint, &reliable, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(hint, kHintPlace) << text;
    IUnknown *query = nullptr, *set = nullptr;
    BSTR message = nullptr;
    LONG region = 0;
    EXPECT_EQ(services_->ParseQuery(input, hint, regionList, nullptr, 0, 0, 0, &query, &out.parseCode, nullptr,
                                    nullptr, &message, &region, 0, 0, 0, 0),
              S_OK);
    SysFreeString(message);
    if (!query) return out;
    if (out.parseCode == 1 &&
        services_->RunQuery(query, &set, nullptr, nullptr, nullptr, &out.executionCode, nullptr) == S_OK && set) {
      plat::ComPtr<IQuorvelFramework_ResultSet> results;
      set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void());
      LONG count = 0;
      results->GetCount(&count);
      for (LONG i = 0; i < count; ++i) {
        IUnknown* item = nullptr;
        if (results->GetItem(i, &item) != S_OK || !item) continue;
        plat::ComPtr<IQuorvelFramework_ResultItem> face;
        item->QueryInterface(IID_IQuorvelFramework_ResultItem, face.put_void());
        QvMapPoint p{};
        face->GetPoint(&p);
        const lumera::DoublePair d = lumera::UnpackDegrees({p.x, p.y});
        Hit h;
        BSTR t = nullptr;
        services_->GetFieldText(0, item, &t);
        h.name = Field(t);
        services_->GetFieldText(4, item, &t);
        h.region = Field(t);
        services_->GetFieldText(5, item, &t);
        h.country = Field(t);
        services_->GetFieldText(32, item, &t);
        h.county = Field(t);
        h.lat = d.lat;
        h.lon = d.lon;
        out.hits.push_back(h);
        item->Release();
      }
    }
    if (set) set->Release();
    query->Release();
    return out;
  }

  static bool At(const Hit& h, const City& c) {
    return std::fabs(h.lat - c.lat) <= 1e-5 && std::fabs(h.lon - c.lon) <= 1e-5;
  }

  PlaceNameIndex places_;
  plat::ComObject<SearchServices>* services_ = nullptr;
};

// A seeded sample of the US cities, each found by "name, ST" among its results at the written point.
TEST_F(PlaceSearchData, UsCitiesFoundByNameAndState) {
  std::vector<City> cities;
  REQUIRE_CITIES(cities);
  ASSERT_TRUE(places_.on()) << kData << "/reference holds a report but no place locator";
  std::vector<City> us;
  for (const City& c : cities)
    if (c.country == "US" && !c.state.empty() && c.name.find(',') == std::string::npos &&
        ClassifyQuickSearch(c.name + ", " + c.state) == kHintPlace)
      us.push_back(c);
  ASSERT_GT(us.size(), 1000u);
  std::mt19937 rng(22);
  std::shuffle(us.begin(), us.end(), rng);
  us.resize(150);
  int32_t missed = 0;
  for (const City& c : us) {
    const std::string text = c.name + ", " + c.state;
    const Outcome o = Search(text, "US");
    const bool found = std::any_of(o.hits.begin(), o.hits.end(), [&](const Hit& h) {
      return At(h, c) && h.region == c.state && h.country == "US";
    });
    if (!found && ++missed <= 5)
      ADD_FAILURE() << plat::cp1252_to_utf8(text) << ": parse code " << o.parseCode << ", " << o.hits.size()
                    << " results, none at " << c.lat << ", " << c.lon;
  }
  EXPECT_EQ(missed, 0);
}

// "Portland" with the US region list: several places to choose from (execution code 4), Portland, ME,
// Portland, OR and Portland, TX among them.
TEST_F(PlaceSearchData, PortlandOffersItsStates) {
  std::vector<City> cities;
  REQUIRE_CITIES(cities);
  const Outcome o = Search("Portland", "US");
  EXPECT_EQ(o.parseCode, 1);
  EXPECT_EQ(o.executionCode, 4);
  std::set<std::string> states;
  for (const Hit& h : o.hits)
    if (h.name == "Portland" && h.country == "US") states.insert(h.region);
  for (const char* st : {"ME", "OR", "TX"}) EXPECT_TRUE(states.count(st)) << "no Portland, " << st;
  // Their counties (field 32, what the choice rows show) from the postal-code file.
  if (!fs::exists(kData + "/zips/US.txt")) GTEST_SKIP() << "no " << kData << "/zips/US.txt: no counties";
  std::map<std::string, std::string> counties;
  for (const Hit& h : o.hits)
    if (h.name == "Portland" && h.country == "US") counties[h.region] = h.county;
  EXPECT_EQ(counties["ME"], "Cumberland");
  EXPECT_EQ(counties["OR"], "Multnomah");
  EXPECT_EQ(counties["TX"], "San Patricio");
}

// The bare names of Swiss cities that name no other place of the set, found with the region list "US":
// the list limits only a typed region part.
TEST_F(PlaceSearchData, SwissCitiesFoundByBareNameWithUsRegionList) {
  std::vector<City> cities;
  REQUIRE_CITIES(cities);
  std::map<std::string, int32_t> uses;
  for (const City& c : cities) ++uses[plat::cp1252_to_utf8(c.name)];
  std::vector<City> swiss;
  for (const City& c : cities)
    if (c.country == "CH" && uses[plat::cp1252_to_utf8(c.name)] == 1 && ClassifyQuickSearch(c.name) == kHintPlace)
      swiss.push_back(c);
  ASSERT_GE(swiss.size(), 10u);
  std::mt19937 rng(22);
  std::shuffle(swiss.begin(), swiss.end(), rng);
  swiss.resize(10);
  for (const City& c : swiss) {
    const Outcome o = Search(c.name, "US");
    ASSERT_EQ(o.hits.size(), 1u) << plat::cp1252_to_utf8(c.name);
    EXPECT_EQ(o.hits[0].country, "CH") << plat::cp1252_to_utf8(c.name);
    EXPECT_TRUE(At(o.hits[0], c)) << plat::cp1252_to_utf8(c.name) << " at " << o.hits[0].lat << ", "
                                  << o.hits[0].lon;
  }
}

// The capabilities and the ZIP Code areas of the result-info service on the folder's location library
// (both sample sets hold ZIP Code 04101): the place capabilities on, counties with the postal-code
// file, each ZIP Code label with an area one closed frame keyed by its number.
TEST(PlaceSearchDataServices, CapabilitiesAndZipCodeAreas) {
  PlaceNameIndex places;
  std::string error;
  ASSERT_TRUE(places.Open(kData, &error)) << error;
  ASSERT_TRUE(places.on());
  plat::ComObject<SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  services->SetPlaces(&places);
  for (const auto& [capability, on] : std::vector<std::pair<LONG, bool>>{
           {1, true}, {4, true}, {8, true}, {5, places.HasCounties()}, {7, false}, {9, false}}) {
    SHORT flag = -1;
    EXPECT_EQ(services->QueryCapability(capability, &flag), S_OK);
    EXPECT_EQ(flag != 0, on) << capability;
  }
  const std::vector<Place> labels = places.FindZip("04101");
  ASSERT_FALSE(labels.empty());
  size_t withArea = 0;
  for (const Place& p : labels) withArea += p.rect.p1.x != p.rect.p2.x && p.rect.p1.y != p.rect.p2.y ? 1 : 0;
  IUnknown* query = nullptr;
  LONG count = -1;
  EXPECT_EQ(services->OpenInfoQuery(7, Bstr("04101"), &query, &count), withArea ? S_OK : S_FALSE);
  EXPECT_EQ(static_cast<size_t>(count), withArea);
  for (LONG i = 0; i < count; ++i) {
    LONG points = 0, value = 0;
    BSTR name = nullptr;
    ASSERT_EQ(services->GetInfoItem(query, i, &points, &value, &name), S_OK);
    EXPECT_EQ(points, 5);
    EXPECT_EQ(value, 4101);
    EXPECT_EQ(plat::bstr_to_cp1252(name).rfind("04101|", 0), 0u);
    SysFreeString(name);
    QvMapPoint first{0, 0}, last{1, 1};
    services->GetInfoPoint(query, i, 0, &first);
    services->GetInfoPoint(query, i, 4, &last);
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
  }
  if (query) EXPECT_EQ(query->Release(), 0u);
  EXPECT_EQ(services->OpenInfoQuery(7, Bstr("0410"), &query, &count), S_FALSE);
  EXPECT_EQ(services->Release(), 0u);
}

}  // namespace
}  // namespace host::search
