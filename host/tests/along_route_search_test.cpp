// The executor's along-route searches (hints 14 and 26): "category,distance" along the route the
// component sets on the query, answered by the location library's corridor query over locator files
// that qvloc writes, in route order and within the distance window.
#include <host/search/place_names.h>
#include <host/search/search_services.h>
#include <host/search/type_catalog.h>
#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/testing/environment.h>
#include <plat/text/format.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using host::search::PlaceNameIndex;
using host::search::SearchServices;
using host::search::TypeCatalog;

constexpr uint32_t kTruckStop = 142687274;  // Full-Service Truck Stop
// In hex kTruckStop is 0x08813C2A, so the two codes differ only in their last digit, and a match
// that ignored the low bits would let "Other E" into the results.
constexpr uint32_t kOther = 0x08813C26u;     // another kind of point of interest
constexpr double kKmPerDegree = 111.2;

// The route: 47.15 N from 7.80 E to 7.90 E, then north to 47.20 N.
const double kRoute[][2] = {{47.15, 7.80}, {47.15, 7.90}, {47.20, 7.90}};

struct Poi {
  uint32_t id;
  const char* name;
  uint32_t fc;
  double lat, lon;
};

// A degree of longitude shrinks with the cosine of the latitude. At 47.18 it is about 75.6 km, so
// 0.4 km becomes about 0.0053 degrees.
double LonKm(double km, double lat) { return km / (kKmPerDegree * std::cos(lat * M_PI / 180.0)); }

// Beside the route, in route order: B (0.5 km south), D (1.5 km north), A (0.3 km north) on the first
// leg, C (0.4 km east) on the second; E, of another type, on the route.
const std::vector<Poi>& Pois() {
  // The ids do not follow the route: in route order they run 200002, 200004, 200001, 200003, so
  // results sorted by id would fail the tests.
  static const std::vector<Poi> pois = {
      {200001, "Stop A", kTruckStop, 47.15 + 0.3 / kKmPerDegree, 7.88},
      {200002, "Stop B", kTruckStop, 47.15 - 0.5 / kKmPerDegree, 7.82},
      {200003, "Stop C", kTruckStop, 47.18, 7.90 + LonKm(0.4, 47.18)},
      {200004, "Stop D", kTruckStop, 47.15 + 1.5 / kKmPerDegree, 7.85},
      {200005, "Other E", kOther, 47.15, 7.84},
  };
  return pois;
}

class AlongRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path reference = dir_ / "reference";
    std::filesystem::create_directories(reference);
    // The tables are copied because qvloc writes its output into this folder, and the shared
    // reference folder must stay as it is.
    for (const auto& entry : std::filesystem::directory_iterator(QV_AMBREL_REFERENCE))
      if (entry.path().extension() == ".tab") std::filesystem::copy_file(entry.path(), reference / entry.path().filename());
    std::string tsv = "kind\tid\tname\tcountry\tstate\tfc\tlat\tlon\n";
    tsv += "place\t\tTesthausen\tCH\t\t0x08815010\t47.16\t7.85\n";
    // Seven decimals of a degree are about a centimetre, far finer than the gaps between the
    // distances the tests tell apart.
    for (const Poi& p : Pois())
      tsv += plat::format("point\t%u\t%s\tCH\t\t%u\t%.7f\t%.7f\n", p.id, p.name, p.fc, p.lat, p.lon);
    const std::filesystem::path input = dir_.write_file("pois.tsv", tsv);
    // The shell command wraps each path in single quotes, so blanks are fine but a path must not
    // hold a single quote itself. Everything the tool prints goes to a log that the assertion
    // below shows on failure.
    const std::string run = std::string("'") + QVLOC_PATH + "' build --out '" + reference.string() + "' '" +
                            input.string() + "' > '" + (dir_ / "qvloc.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << plat::testing::ScratchDir::read_file(dir_ / "qvloc.log");
    std::string error;
    ASSERT_TRUE(places_.Open(dir_.path().string(), &error)) << error;
    ASSERT_TRUE(places_.on());
    ASSERT_TRUE(catalog_.Open(dir_.path().string(), &error)) << error;
    ASSERT_EQ(plat::CreateObject(&services_), S_OK);
    // The service gets the addresses of fixture members. TearDown releases it before those members
    // are destroyed.
    services_->SetPlaces(&places_);
    services_->SetCatalog(&catalog_);
  }
  void TearDown() override {
    // A failed assertion in SetUp can leave this null, and TearDown still runs then.
    if (services_) services_->Release();
  }

  struct Answer {
    // Starts as neither S_OK nor E_FAIL, the two results the tests expect, so a search that stops
    // before RunQuery cannot pass.
    HRESULT hr = E_UNEXPECTED;
    BYTE needsRoute = 0;
    // The three lists run in parallel, one entry per result in the order the result set gives
    // them.
    std::vector<uint32_t> ids;
    std::vector<uint32_t> codes;
    std::vector<std::string> names;
  };
  // As the find component runs it: parse, the route set on the query, the executor.
  Answer Search(const std::string& text, LONG hint, double minKm, double maxKm, bool withRoute = true) {
    Answer a;
    IUnknown* query = nullptr;
    // The code starts at -1, so the check for 1 shows that ParseQuery really set it.
    LONG code = -1, region = 0;
    BYTE area = 9;
    BSTR message = nullptr;
    Bstr input(text.c_str());
    // The checks in this function are EXPECT ones because it returns a value, and the ASSERT
    // macros work only in functions that return void.
    EXPECT_EQ(services_->ParseQuery(input, hint, nullptr, nullptr, minKm, maxKm, 0, &query, &code, &area,
                                    &a.needsRoute, &message, &region, 0, 0, 0, 0),
              S_OK);
    SysFreeString(message);
    EXPECT_EQ(code, 1);
    if (!query) return a;
    plat::ComPtr<IQuorvelFramework_PlaceQuery> placeQuery;
    EXPECT_EQ(query->QueryInterface(IID_IQuorvelFramework_PlaceQuery, placeQuery.put_void()), S_OK);
    if (withRoute) {
      std::vector<QvMapPoint> shape;
      for (const auto& p : kRoute) {
        // The table holds latitude first and PackDegrees takes longitude first, hence the swapped
        // indexes.
        const lumera::PackedPoint packed = lumera::PackDegrees({p[1], p[0]});
        shape.push_back({packed.x, packed.y});
      }
      // The id 1 and the three shape points come back in the executor's log line, which the first
      // test compares.
      placeQuery->SetRouteId(1);
      placeQuery->SetRouteShape(static_cast<LONG>(shape.size()), shape.data());
    }
    IUnknown *set = nullptr, *cursor = nullptr;
    LONG exec = -1;
    BSTR matched = nullptr;
    a.hr = services_->RunQuery(query, &set, &cursor, nullptr, nullptr, &exec, &matched);
    SysFreeString(matched);
    if (cursor) cursor->Release();
    // The local placeQuery pointer keeps its own reference until the function returns.
    query->Release();
    // A search that fails ends here with its status and needsRoute filled in and the lists empty.
    if (!set) return a;
    plat::ComPtr<IQuorvelFramework_ResultSet> results;
    EXPECT_EQ(set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void()), S_OK);
    LONG count = 0;
    results->GetCount(&count);
    for (LONG i = 0; i < count; ++i) {
      plat::ComPtr<IUnknown> item;
      EXPECT_EQ(results->GetItem(i, item.put()), S_OK);
      uint32_t id = 0, fc = 0;
      EXPECT_TRUE(host::search::ResultItemRecord(item.get(), &id, &fc));
      a.ids.push_back(id);
      a.codes.push_back(fc);
      BSTR name = nullptr;
      services_->GetFieldText(0, item.get(), &name);
      a.names.push_back(plat::bstr_to_cp1252(name));
      SysFreeString(name);
    }
    set->Release();
    return a;
  }

  plat::testing::ScratchDir dir_;
  PlaceNameIndex places_;
  TypeCatalog catalog_;
  plat::ComObject<SearchServices>* services_ = nullptr;
};

TEST_F(AlongRoute, ResultsInRouteOrderWithinTheDistance) {
  const std::vector<uint32_t> near = {200002, 200001, 200003};         // B, A, C
  const std::vector<uint32_t> wide = {200002, 200004, 200001, 200003};  // B, D, A, C
  // The distance in the text is held between minKm and maxKm to give km: 2 km with a maximum of 1
  // searches 1 km, and 0.2 km with a minimum of 1 is raised to 1 km. Half a mile is 0.804672 km,
  // which reaches B at 0.5 km but not D at 1.5 km. At 0.35 km only A, 0.3 km away, is left, since
  // C lies at 0.4 km.
  const struct {
    const char* text;
    LONG hint;
    double minKm, maxKm;  // the distance window the component passes
    double km;            // the corridor the executor searched
    std::vector<uint32_t> ids;
  } cases[] = {
      {"Full-Service Truck Stop,1 km", 26, 0.0, DBL_MAX, 1.0, near},
      {"Full-Service Truck Stop,2 km", 26, 0.0, DBL_MAX, 2.0, wide},
      {"full-service truck stop, 0.5 mi", 26, 0.0, DBL_MAX, 0.804672, near},
      {"Full-Service Truck Stop,2 km", 26, 0.0, 1.0, 1.0, near},   // kept within the window
      {"Full-Service Truck Stop,0.2 km", 26, 1.0, 5.0, 1.0, near},
      {"Full-Service Truck Stop", 14, 0.0, 2.0, 2.0, wide},       // no distance: the window's largest
      {"Full-Service Truck Stop,0.35 km", 14, 0.0, DBL_MAX, 0.35, {200001}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Several cases log the very same line, such as the two that search 2 km and find four stops.
    // Looking only at lines added after this point keeps an earlier case from answering for a
    // later one.
    const size_t logged = services_->log().size();
    const Answer a = Search(c.text, c.hint, c.minKm, c.maxKm);
    EXPECT_EQ(a.needsRoute, 1);
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.ids, c.ids);
    for (uint32_t fc : a.codes) EXPECT_EQ(fc, kTruckStop);
    // The loop below indexes names by the expected ids, so a difference in length has to stop the
    // test first.
    ASSERT_EQ(a.names.size(), c.ids.size());
    for (size_t i = 0; i < c.ids.size(); ++i)
      for (const Poi& p : Pois()) {
        if (p.id == c.ids[i]) {
          EXPECT_EQ(a.names[i], p.name);
        }
      }
    // The executor's log names the route, its shape count and the distance.
    const std::string corridor = plat::format("executor 9 corridor(route 1, 3 shape points, %.3f km, types %u) -> %d",
                                              c.km, kTruckStop, static_cast<int>(c.ids.size()));
    // The whole line must match, with the distance rounded to three decimals: the half mile shows
    // as 0.805 km.
    bool found = false;
    for (size_t i = logged; i < services_->log().size(); ++i) found = found || services_->log()[i] == corridor;
    EXPECT_TRUE(found) << corridor;
  }
}

TEST_F(AlongRoute, WhatTheSearchCannotDoIsSaid) {
  // The first row has no distance in its text, and a maximum of DBL_MAX supplies none either; the
  // same text with a maximum of 2 km does search in the test above.
  const struct {
    const char* text;
    double maxKm;
    bool withRoute;
    const char* error;
  } cases[] = {
      {"Full-Service Truck Stop", DBL_MAX, true, "The search along the route needs a distance."},
      {"Full-Service Truck Stop,1 km", DBL_MAX, false, "There is no route to search along."},
      {"Xyzzy Plugh,1 km", DBL_MAX, true, "No category is named \"Xyzzy Plugh\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Answer a = Search(c.text, 26, 0.0, c.maxKm, c.withRoute);
    // Parsing still succeeds in these cases, as Search checks, so the refusal comes from RunQuery
    // and its reason is fetched afterwards with GetErrorText.
    EXPECT_EQ(a.hr, E_FAIL);
    EXPECT_TRUE(a.ids.empty());
    BSTR text = nullptr;
    ASSERT_EQ(services_->GetErrorText(&text), S_OK);
    EXPECT_EQ(plat::bstr_to_cp1252(text), c.error);
    SysFreeString(text);
  }
}

}  // namespace
