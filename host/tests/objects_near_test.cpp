// The search services' objects near a point (HostService14 slot 4): the streets of the road names with a
// point within the distance, as a result set whose texts the result service answers.
#include <host/search/road_names.h>
#include <host/search/search_services.h>
#include <lumera/packed_points.h>
#include <netfiles/region.h>
#include <plat/com/bstr.h>
#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <fstream>

namespace host::search {
namespace {

std::vector<std::string> NamesNear(SearchServices& services, const lumera::PackedPoint& p, double km) {
  IUnknown* set = nullptr;
  EXPECT_EQ(services.GetObjectsNear(QvMapPoint{p.x, p.y}, km, &set), S_OK);
  std::vector<std::string> names;
  plat::ComPtr<IQuorvelFramework_ResultSet> results;
  if (!set || FAILED(set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void()))) return names;
  set->Release();
  LONG n = 0;
  results->GetCount(&n);
  for (LONG i = 0; i < n; ++i) {
    plat::ComPtr<IUnknown> item;
    results->GetItem(i, item.put());
    BSTR name = nullptr;
    services.GetFieldText(0, item.get(), &name);
    names.push_back(plat::bstr_to_cp1252(name));
    SysFreeString(name);
  }
  return names;
}

TEST(ObjectsNear, TheStreetsWithinTheDistance) {
  // Around 47.1 N, 9.5 E: a point 0.001 degree (about 111 m) north is ~0.11 km away.
  const lumera::PackedPoint centre = lumera::PackDegrees({9.5, 47.1});
  auto at = [&](double dLon, double dLat) {
    const lumera::PackedPoint p = lumera::PackDegrees({9.5 + dLon, 47.1 + dLat});
    return geoPoint{p.x, p.y};
  };
  plat::testing::ScratchDir dir;
  const std::string path = (dir / "HostRoads.qrd").string();
  std::ofstream(path, std::ios::binary) << netfiles::HostRoadsBytes(
      {{.code = 1, .name = "Main Street", .points = {at(-0.01, 0), at(0.01, 0)}},  // its points 0.76 km west and east
       {.code = 1, .name = "Oak Lane", .points = {at(0, 0.001), at(0, 0.01)}},     // starts 0.11 km north
       {.code = 1, .name = "Far Road", .points = {at(0.1, 0.1), at(0.2, 0.2)}}});  // 13 km away
  RoadNameIndex roads;
  std::string error;
  ASSERT_TRUE(roads.Load(path, &error)) << error;
  plat::ComObject<SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  plat::ComPtr<IUnknown> held;
  held.Attach(services->GetControllingUnknown());
  EXPECT_TRUE(NamesNear(*services, centre, 0.1).empty()) << "no street without roads";
  services->SetRoads(&roads);
  const struct {
    double km;
    std::vector<std::string> names;
  } rows[] = {{0.1, {}}, {0.2, {"Oak Lane"}}, {1.0, {"Main Street", "Oak Lane"}}, {20, {"Far Road", "Main Street", "Oak Lane"}},
              {-1, {}}};
  for (const auto& r : rows) EXPECT_EQ(NamesNear(*services, centre, r.km), r.names) << r.km;
  EXPECT_EQ(services->GetObjectsNear(QvMapPoint{centre.x, centre.y}, 1.0, nullptr), E_POINTER);
}

}  // namespace
}  // namespace host::search
