// The short-leg search against an exact shortest path over the same link network: a plain Dijkstra
// over (link, entry side) states with the link network's own neighbour rules, the same link lengths and
// the same snapping and partial lengths at the stops, on hand-made roads and on the 10k synthetic region.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>

#include <kelvarn/geometry.h>
#include <kelvarn/local_search.h>
#include <kelvarn/route_state.h>
#include <netfiles/region.h>
#include <roaddata/fake_road_driver.h>

#include "exact_baseline.h"
#include "net_fixture.h"

namespace kelvarn {
namespace {

using testing::Deg;
using testing::CheckLocalPath;
using testing::ExactLeastMetres;

using testing::kStreet;

roaddata::ServedFeature Street(std::vector<geoPoint> pts, std::string name, bool oneWay = false) {
  return testing::ServedRoad(std::move(pts), std::move(name), kStreet, oneWay);
}

struct Engine {
  explicit Engine(uint8_t mode = 0) {
    state.AddDriver(&driver);
    state.values().limitB2 = 0;
    leg.mode = mode;
  }
  bool Run(geoPoint from, geoPoint to) {
    leg.start = from;
    leg.end = to;
    return search.RunSearch(&leg);
  }
  RouteStateContainer state;
  roaddata::FakeRoadDriver driver;
  CRetrievedNetwork net{&state};
  CNetworkRecordCache store;
  CLocalSearch search{&state, &net, &store};
  SearchLeg leg;
};

// A ladder of two parallel streets joined by rungs; the north street is one-way eastward.
class Ladder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<roaddata::ServedFeature> fs;
    for (int i = 0; i < 5; ++i) {
      fs.push_back(Street({north(i), north(i + 1)}, "North Street", true));
      fs.push_back(Street({south(i), south(i + 1)}, "South Street"));
    }
    for (int i = 0; i <= 5; ++i) fs.push_back(Street({north(i), south(i)}, "Rung"));
    e.driver.Serve(fs);
  }
  static geoPoint north(int i) { return Deg(8.0 + 0.01 * i, 47.01); }
  static geoPoint south(int i) { return Deg(8.0 + 0.01 * i, 47.0); }
  Engine e;
};

TEST_F(Ladder, EqualsTheExactShortestPathBothWays) {
  // Eastward along the north street; westward the one-way forces the south street.
  for (auto [from, to] : {std::pair{north(0), north(5)}, std::pair{north(5), north(0)}, std::pair{south(1), north(4)}}) {
    ASSERT_TRUE(e.Run(from, to)) << e.search.Status();
    uint64_t exact = ExactLeastMetres(e.net, from, to);
    EXPECT_EQ(e.search.GoalCost(), exact);
    EXPECT_EQ(CheckLocalPath(e.net, e.search), exact);
  }
  ASSERT_TRUE(e.Run(north(5), north(0)));
  for (const PathLink& p : e.search.Path()) EXPECT_NE(e.net.Link(p.link)->name, "North Street");
}

TEST_F(Ladder, SameLinkAndMissingRoads) {
  geoPoint a = Deg(8.012, 47.0), b = Deg(8.018, 47.0);
  ASSERT_TRUE(e.Run(a, b));
  EXPECT_TRUE(e.search.SameLink());
  EXPECT_EQ(e.search.GoalCost(), PointDistance(a, b));
  // Against the one-way on one link: round the block.
  ASSERT_TRUE(e.Run(Deg(8.018, 47.01), Deg(8.012, 47.01)));
  EXPECT_FALSE(e.search.SameLink());
  EXPECT_EQ(e.search.GoalCost(), ExactLeastMetres(e.net, Deg(8.018, 47.01), Deg(8.012, 47.01)));
  // A stop far from every road.
  e.state.values().linkDistanceLimit = 3218;
  EXPECT_FALSE(e.Run(Deg(8.2, 47.3), north(2)));
  EXPECT_EQ(e.search.Status(), kStatusNoStartLink);
  EXPECT_FALSE(e.Run(north(2), Deg(7.7, 46.6)));
  EXPECT_EQ(e.search.Status(), kStatusNoTargetLink);
}

TEST_F(Ladder, RoadEditsSteerTheSearch) {
  geoPoint west = Deg(8.012, 47.0), east = Deg(8.038, 47.0);
  auto names = [&] {
    std::vector<std::string> out;
    for (const PathLink& p : e.search.Path()) out.push_back(e.net.Link(p.link)->name);
    return out;
  };
  // Whether the path uses South Street between the second and the third rung (link indexes belong to
  // one retrieval: look it up again after each search).
  auto usesPiece = [&] {
    uint32_t link = 0;
    EXPECT_TRUE(e.net.FindLinkBetween(south(2), south(3), &link));
    for (const PathLink& p : e.search.Path())
      if (p.link == link) return true;
    return false;
  };
  auto edit = [&](geoPoint p, geoPoint q, uint32_t flags) {
    RoadEdit r = testing::MakeEdit(p, q, flags);
    ASSERT_TRUE(e.state.edits().AddRoadEdit(&r));
  };
  ASSERT_TRUE(e.Run(west, east));
  for (const std::string& n : names()) EXPECT_EQ(n, "South Street");
  // South Street closed between the second and the third rung: round by the north street.
  edit(south(2), south(3), 0x00);
  ASSERT_TRUE(e.Run(west, east));
  EXPECT_FALSE(usesPiece());
  std::vector<std::string> got = names();
  EXPECT_NE(std::find(got.begin(), got.end(), "North Street"), got.end());
  EXPECT_EQ(e.search.GoalCost(), ExactLeastMetres(e.net, west, east));
  // The same piece made one-way westward by an edit named from its east end: closed eastward only.
  e.state.edits().ClearRoadEdits();
  edit(south(3), south(2), 0x01);
  ASSERT_TRUE(e.Run(west, east));
  EXPECT_FALSE(usesPiece());
  EXPECT_EQ(e.search.GoalCost(), ExactLeastMetres(e.net, west, east));
  ASSERT_TRUE(e.Run(east, west));
  EXPECT_TRUE(usesPiece());
  EXPECT_EQ(e.search.GoalCost(), ExactLeastMetres(e.net, east, west));
}

// A stop S on the one-way carriageway E-J, whose turns at J are limited by a road edit: the right turn
// north onto the spur J-N is allowed, the left turn south onto J-T is not. The only legal way to T goes
// up the spur, round the loop at N and back down the spur, straight on at J. The spur, closed by its
// first (northward) use, must still be entered southward. The other way, T to S, runs by T-F-E.
TEST(LocalSearch, RefusedTurnStillTakenByAnotherArrival) {
  Engine e;
  geoPoint j = Deg(8.0, 47.0), east = Deg(8.01, 47.0), n = Deg(8.0, 47.01), t = Deg(8.0, 46.99);
  geoPoint f = Deg(8.01, 46.99), m1 = Deg(7.995, 47.015), m2 = Deg(8.005, 47.015);
  e.driver.Serve({Street({east, j}, "Carriageway", true), Street({j, n}, "Spur"), Street({j, t}, "South Road"),
                  Street({t, f}, "Back Road"), Street({f, east}, "Back Road"), Street({n, m1}, "Loop"),
                  Street({m1, m2}, "Loop"), Street({m2, n}, "Loop")});
  int in = DirectionOctant(east, j), out = DirectionOctant(j, n);
  uint32_t northSide = (in - out + 8) % 8 < 4 ? 0x04 : 0x08;
  RoadEdit r = testing::MakeEdit(east, j, 0x01 | northSide);
  ASSERT_TRUE(e.state.edits().AddRoadEdit(&r));
  geoPoint s = Deg(8.006, 47.0), target = Deg(8.0, 46.994);
  ASSERT_TRUE(e.Run(s, target)) << e.search.Status();
  std::vector<std::string> names;
  for (const PathLink& p : e.search.Path()) names.push_back(e.net.Link(p.link)->name);
  std::vector<std::string> want = {"Carriageway", "Spur", "Loop", "Loop", "Loop", "Spur", "South Road"};
  EXPECT_EQ(names, want);
  EXPECT_EQ(CheckLocalPath(e.net, e.search), e.search.GoalCost());
  EXPECT_EQ(e.search.GoalCost(), ExactLeastMetres(e.net, s, target));
  ASSERT_TRUE(e.Run(target, s)) << e.search.Status();
  names.clear();
  for (const PathLink& p : e.search.Path()) names.push_back(e.net.Link(p.link)->name);
  want = {"South Road", "Back Road", "Back Road", "Carriageway"};
  EXPECT_EQ(names, want);
}

TEST(LocalSearch, WideningBoxesAndGivingUp) {
  Engine e;
  // Two streets that never meet: the search widens until the margin limit, then status 10.
  e.driver.Serve({Street({Deg(8.0, 47.0), Deg(8.01, 47.0)}, "A"), Street({Deg(8.0, 47.001), Deg(8.01, 47.001)}, "B")});
  geoPoint from = Deg(8.005, 47.0), to = Deg(8.005, 47.001);
  EXPECT_FALSE(e.Run(from, to));
  EXPECT_EQ(e.search.Status(), kStatusSeededNoRoute);
  const auto& boxes = e.search.Boxes();
  ASSERT_GE(boxes.size(), 3u);
  // The margin starts at 76 x D / 3 and grows 1.5-fold; the box grows by the margin of each pass.
  uint32_t d = PointDistance(from, to);
  uint32_t m = 76 * d / 3;
  uint32_t x1 = std::min(from.x, to.x);
  for (const auto& box : boxes) {
    x1 -= m;
    EXPECT_EQ(box[0], x1);
    if (m >= kMaxLocalMargin) break;
    m = (3 * m) >> 1;
  }
  EXPECT_GE(m, kMaxLocalMargin);
}

TEST(LocalSearch, CostModelByHand) {
  Engine e(1);
  NetLink road;
  road.classByte = 9;
  road.name = "Main";
  NetLink other = road;
  other.name = "Side";
  e.state.values().limitB2 = 200;
  e.state.speeds().SetRoadTypeSpeeds(9, 25);
  e.search.BindLeg(&e.leg);
  struct Case {
    uint8_t mode;
    uint32_t len;
    const NetLink* parent;
    uint32_t parentCost;
    uint8_t flags;
    uint32_t cost;
  } cases[] = {
      {0, 1000, nullptr, 0, 63, 1000},
      {1, 1000, nullptr, 0, 63, 4000},           // 100 x 1000 / 25
      {1, 1000, &road, 50, 63, 4000 - 200 + 50},  // same name: credit
      {1, 1000, &other, 50, 63, 4000 + 200 + 50},  // different name
      {2, 1000, nullptr, 0, 63, (4000u << 2) * 2},  // normal preference shift 2, doubled in mode 2
      {2, 1000, &other, 1000, 63 | 0x40, (0 + 200 + 1000) / 2},  // flagged: 0, then halved
      {0, 100, &road, 7, 63, 100 + 7},                 // not above the credit: kept
  };
  for (const Case& c : cases) {
    e.leg.mode = c.mode;
    NetLink l = road;
    l.direction = c.flags;
    EXPECT_EQ(e.search.EdgeCost(l, c.len, c.parent, c.parentCost), c.cost) << int(c.mode) << " " << c.len;
  }
  e.leg.mode = 0;
  EXPECT_EQ(e.search.Estimate(road, 10, 1000), 1010u);
  e.leg.mode = 1;
  e.leg.localWeight = 0.05;
  EXPECT_EQ(e.search.Estimate(road, 10, 1000), 1060u);
  e.leg.mode = 2;
  EXPECT_EQ(e.search.Estimate(road, 10, 1000), 10u + 4000 + 200);
}

TEST_F(Ladder, ModeThreeOverrideInForceDuringTheSearchAndRestoredAfterSuccess) {
  geoPoint a = Deg(8.012, 47.0), b = Deg(8.018, 47.0);
  ASSERT_TRUE(e.Run(a, b));  // mode 0: the cost is the length on the one link
  uint32_t len = e.search.GoalCost();
  e.state.speeds().SetRoadTypePreference(9, 0);
  uint16_t mph = 0;
  ASSERT_TRUE(e.state.speeds().GetRoadTypeSpeeds(9, &mph));
  uint32_t time = 100 * len / mph;
  // Mode 2 weighs by the row's own preference (0) and doubles an unflagged link; mode 3 overrides the
  // preference of row 9 (bit 0x20 clear) with 2 while it runs, and gives the row its own back after.
  e.leg.mode = 2;
  ASSERT_TRUE(e.Run(a, b));
  EXPECT_EQ(e.search.GoalCost(), time * 2);
  e.leg.mode = 3;
  ASSERT_TRUE(e.Run(a, b));
  EXPECT_EQ(e.search.GoalCost(), time << 2);
  uint8_t pref = 9;
  ASSERT_TRUE(e.state.speeds().GetRoadTypePreference(9, &pref));
  EXPECT_EQ(pref, 0);
  e.leg.mode = 2;
  ASSERT_TRUE(e.Run(a, b));
  EXPECT_EQ(e.search.GoalCost(), time * 2);
}

TEST(LocalSearch, ModeThreeOverrideRestoredAfterFailure) {
  Engine e(3);
  e.state.speeds().SetRoadTypePreference(9, 0);
  e.driver.Serve({Street({Deg(8.0, 47.0), Deg(8.01, 47.0)}, "A")});
  EXPECT_FALSE(e.Run(Deg(8.005, 47.0), Deg(9.0, 48.0)));
  uint8_t pref = 9;
  ASSERT_TRUE(e.state.speeds().GetRoadTypePreference(9, &pref));
  EXPECT_EQ(pref, 0);
}

// The 10k synthetic region: pseudo-random pairs of road ends a few kilometres apart.
TEST(LocalSearch, SyntheticRegionAgainstExactBaseline) {
  std::filesystem::path dir = std::filesystem::path(QVNET_FIXTURES) / "synth_10k";
  if (!std::filesystem::exists(dir / "roads" / "HostRoads.qrd")) GTEST_SKIP() << "no synth_10k fixture at " << dir;
  Engine e;
  ASSERT_TRUE(e.state.OpenNetwork((dir / "connectivity").string()));
  ASSERT_TRUE(e.state.speeds().LoadSpeedTableFile((dir / "routing" / "Speed.tbl").string()));
  std::string error;
  ASSERT_TRUE(e.driver.Load((dir / "roads" / "HostRoads.qrd").string(), &error)) << error;
  std::vector<geoPoint> ends;
  {
    std::ifstream in(dir / "roads" / "HostRoads.qrd", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<netfiles::HostFeature> fs;
    ASSERT_TRUE(netfiles::ParseHostRoads(bytes, &fs, &error));
    for (const auto& f : fs) {
      if ((BuiltInFeatureClass(f.code) & 0x0F) == 9) ends.push_back(f.points.front());
    }
  }
  ASSERT_GT(ends.size(), 100u);
  uint64_t seed = 12345;
  auto next = [&]() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(seed >> 33);
  };
  CRetrievedNetwork wide(&e.state);
  int pairs = 0, exact = 0, found = 0;
  double worst = 1.0;
  while (pairs < 40) {
    geoPoint a = ends[next() % ends.size()], b = ends[next() % ends.size()];
    uint32_t d = PointDistance(a, b);
    if (d < 500 || d > 6000) continue;
    ++pairs;
    bool ok = e.Run(a, b);
    // The baseline searches a box 20 km around the pair.
    uint32_t pad = 76 * 20000;
    uint32_t st = 0;
    wide.PrepareNetwork(geoPoint{std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad},
                        geoPoint{std::max(a.x, b.x) + pad, std::max(a.y, b.y) + pad}, &st);
    uint64_t best = ExactLeastMetres(wide, a, b);
    if (best == UINT64_MAX) {
      EXPECT_FALSE(ok) << "no route exists, yet the search found one";
      continue;
    }
    ASSERT_TRUE(ok) << "pair " << pairs << ": status " << e.search.Status();
    ++found;
    uint32_t cost = e.search.GoalCost();
    EXPECT_GE(cost, best) << "below the optimum";
    EXPECT_EQ(CheckLocalPath(e.net, e.search), cost) << "route length differs from the search cost";
    if (cost == best) {
      ++exact;
    } else {
      double ratio = double(cost) / double(best);
      worst = std::max(worst, ratio);
      std::printf("pair %d: (%u,%u) -> (%u,%u) cost %u optimum %llu ratio %.4f\n", pairs, a.x, a.y, b.x, b.y, cost,
                  static_cast<unsigned long long>(best), ratio);
    }
  }
  std::printf("short legs: %d of %d routed, %d exact, worst ratio %.4f\n", found, pairs, exact, worst);
  // Bounds set from the first measurement (39 of 40 exact, worst 1.0005), with room: the search is a
  // weighted best-first search over a bounded box, not an exact one.
  EXPECT_GE(exact * 10, found * 9);
  EXPECT_LE(worst, 1.05);
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

// The 10k region opened as the route engine's tests open it.
class SynthRegion : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::path(QVNET_FIXTURES) / "synth_10k";
    if (!std::filesystem::exists(dir / "manifest.txt")) GTEST_SKIP() << "no synth_10k fixture at " << dir;
    ASSERT_TRUE(state.OpenNetwork((dir / "connectivity").string()));
    std::string error;
    ASSERT_TRUE(driver.Load((dir / "roads" / "HostRoads.qrd").string(), &error)) << error;
    state.AddDriver(&driver);
  }
  geoPoint Special(const std::string& key) {
    std::ifstream in(dir / "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
      unsigned x = 0, y = 0;
      if (line.rfind(key + " = ", 0) == 0 && std::sscanf(line.c_str() + key.size() + 3, "%u,%u", &x, &y) == 2) return {x, y};
    }
    ADD_FAILURE() << "no " << key << " in the manifest";
    return {};
  }
  void Retrieve(const geoPoint& p, uint32_t half = 1u << 16) {
    uint32_t st = 0;
    net.PrepareNetwork(geoPoint{p.x - half, p.y - half}, geoPoint{p.x + half, p.y + half}, &st);
    ASSERT_EQ(st, 0u);
  }
  // Whether a link of another class arriving at p may continue onto a class-1/5 link.
  std::pair<int, int> Class15Entries(const geoPoint& p) {
    int arrivals = 0, entries = 0;
    for (uint32_t i = 0; i < net.LinkCount(); ++i) {
      const NetLink& l = *net.Link(i);
      uint8_t c = l.classByte & 0x0F;
      if (c == 1 || c == 5) continue;
      for (uint16_t tag = 1; tag <= 2; ++tag) {
        if (!SamePoint(tag == 1 ? l.b : l.a, p)) continue;
        ++arrivals;
        SearchNode r;
        r.key = i;
        r.tag = tag;
        net.BeginLinks(r, nullptr);
        LinkOutput o;
        while (net.NextLink(&o)) {
          uint8_t k = o.classByte & 0x0F;
          if (k == 1 || k == 5) ++entries;
        }
      }
    }
    return {arrivals, entries};
  }
  std::filesystem::path dir;
  RouteStateContainer state;
  roaddata::FakeRoadDriver driver;
  CRetrievedNetwork net{&state};
};

TEST_F(SynthRegion, MotorwayEnteredOnlyWhereTheSecondWordAllows) {
  Retrieve(Special("special.interchange"));
  auto [arrivals, entries] = Class15Entries(Special("special.interchange"));
  EXPECT_GT(arrivals, 0);
  EXPECT_GT(entries, 0);
  Retrieve(Special("special.interchange_zero"));
  std::tie(arrivals, entries) = Class15Entries(Special("special.interchange_zero"));
  EXPECT_GT(arrivals, 0);
  EXPECT_EQ(entries, 0) << "the interchange whose second word is 0 lets a road enter the motorway";
}

TEST_F(SynthRegion, TrailOnlyAfterItsClassSetAndFerryAlways) {
  geoPoint trail = Special("special.trail");
  auto count = [&](uint8_t cls) {
    int n = 0;
    for (uint32_t i = 0; i < net.LinkCount(); ++i) n += (net.Link(i)->classByte & 0x0F) == cls;
    return n;
  };
  Retrieve(trail);
  EXPECT_EQ(count(14), 0);
  ASSERT_TRUE(state.features().ApplyRoadClassSet(14));
  Retrieve(trail);
  EXPECT_GT(count(14), 0);
  Retrieve(Special("special.ferry"));
  EXPECT_GT(count(7), 0);
}

TEST_F(SynthRegion, LegAcrossATileBoundary) {
  // Two road ends 300 m to 3 km apart on either side of a tile boundary in x.
  std::ifstream in(dir / "roads" / "HostRoads.qrd", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {}), error;
  std::vector<netfiles::HostFeature> fs;
  ASSERT_TRUE(netfiles::ParseHostRoads(bytes, &fs, &error));
  std::vector<geoPoint> west, east;
  for (const auto& f : fs) {
    geoPoint p = f.points.front();
    uint32_t off = p.x & ((1u << 23) - 1);
    if (off > (1u << 23) - (1u << 18)) west.push_back(p);
    if (off < (1u << 18)) east.push_back(p);
  }
  geoPoint a{}, b{};
  bool found = false;
  for (size_t i = 0; i < west.size() && !found; ++i) {
    for (size_t j = 0; j < east.size() && !found; ++j) {
      uint32_t d = PointDistance(west[i], east[j]);
      if (d >= 300 && d <= 3000 && (east[j].x >> 23) == (west[i].x >> 23) + 1) a = west[i], b = east[j], found = true;
    }
  }
  ASSERT_TRUE(found) << "no roads on both sides of a tile boundary";
  geoPoint corner{a.x / 2 + b.x / 2, a.y / 2 + b.y / 2};
  ASSERT_NE(a.x >> 23, b.x >> 23);
  CNetworkRecordCache store;
  CLocalSearch search(&state, &net, &store);
  SearchLeg leg;
  leg.start = a;
  leg.end = b;
  state.values().limitB2 = 0;
  ASSERT_TRUE(search.RunSearch(&leg)) << search.Status();
  CRetrievedNetwork wide(&state);
  uint32_t st = 0;
  wide.PrepareNetwork(geoPoint{corner.x - (1u << 19), corner.y - (1u << 19)},
                      geoPoint{corner.x + (1u << 19), corner.y + (1u << 19)}, &st);
  EXPECT_EQ(search.GoalCost(), ExactLeastMetres(wide, a, b));
}

TEST_F(SynthRegion, CancelFromTheProgressCallbackRestoresPreferences) {
  struct Calls {
    int n = 0;
  } calls;
  state.SetProgressCallback(
      [](void* ctx, int32_t, bool* stop) {
        ++static_cast<Calls*>(ctx)->n;
        *stop = true;
        return 0;
      },
      &calls);
  state.speeds().SetRoadTypePreference(9, 0);
  CNetworkRecordCache store;
  CLocalSearch search(&state, &net, &store);
  SearchLeg leg;
  leg.start = Special("point.town.0");
  leg.end = Special("point.town.6");
  leg.mode = 3;
  EXPECT_FALSE(search.RunSearch(&leg));
  EXPECT_EQ(search.Status(), kStatusCancelled);
  EXPECT_GT(calls.n, 0);
  uint8_t pref = 9;
  ASSERT_TRUE(state.speeds().GetRoadTypePreference(9, &pref));
  EXPECT_EQ(pref, 0);
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

// A two-way trunk road M (P1 to P2) between a west street and an east street, and a loop road from the
// east end back round to the west end. A via stop V lies on M; the next stop B lies on the west street,
// behind V for a leg that arrived eastward.
class ViaOnTrunkRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    e.driver.Serve({
        testing::ServedRoad({w, p1}, "West Street"),
        testing::ServedRoad({p1, p2}, "M", 0x11070410),  // class 1
        testing::ServedRoad({p2, east}, "East Street"),
        testing::ServedRoad({east, Deg(8.04, 47.004), Deg(8.00, 47.004), w}, "Loop Road"),
    });
  }
  bool UsesLoop() const {
    for (const PathLink& p : e.search.Path())
      if (e.net.Link(p.link)->name == "Loop Road") return true;
    return false;
  }
  geoPoint w = Deg(8.00, 47.0), p1 = Deg(8.01, 47.0), p2 = Deg(8.03, 47.0), east = Deg(8.04, 47.0);
  geoPoint v = Deg(8.02, 47.0), b = Deg(8.002, 47.0);
  Engine e;
};

TEST_F(ViaOnTrunkRoad, NoSeedTurnsBackAlongTheArrivalLink) {
  struct Case {
    const char* what;
    LegArrival previous;
    bool loop;       // the leg goes on and round the loop instead of turning back
    uint8_t side;    // the side of M the path starts with
  } cases[] = {
      {"first leg", {}, false, 2},
      {"arrived eastward", {true, true, true, p1, p2}, true, 1},
      {"arrived westward", {true, true, false, p1, p2}, false, 2},
      {"arrived on a street", {true, false, true, p1, p2}, false, 2},
      {"another link", {true, true, true, w, p1}, false, 2},
      // The same arrival named by a link stored the other way round: still no turning back.
      {"arrived eastward, reversed ends", {true, true, false, p2, p1}, true, 1},
  };
  for (const Case& c : cases) {
    e.leg.previous = c.previous;
    ASSERT_TRUE(e.Run(v, b)) << c.what << " " << e.search.Status();
    EXPECT_EQ(UsesLoop(), c.loop) << c.what;
    ASSERT_FALSE(e.search.Path().empty());
    EXPECT_EQ(e.net.Link(e.search.Path().front().link)->name, "M") << c.what;
    EXPECT_EQ(e.search.Path().front().side, c.side) << c.what;
  }
}

TEST_F(ViaOnTrunkRoad, ArrivalRecordedForTheNextLeg) {
  // Eastward from the west street onto M: the goal link is M, left at its B end.
  ASSERT_TRUE(e.Run(Deg(8.005, 47.0), v));
  EXPECT_TRUE(e.leg.arrival.valid);
  EXPECT_TRUE(e.leg.arrival.onClass15);
  EXPECT_TRUE(e.leg.arrival.atSecondNode);
  EXPECT_TRUE(SamePoint(e.leg.arrival.linkA, p1));
  EXPECT_TRUE(SamePoint(e.leg.arrival.linkB, p2));
  // Westward on the same link (one-link path): arrival at its A end.
  ASSERT_TRUE(e.Run(Deg(8.025, 47.0), v));
  EXPECT_TRUE(e.search.SameLink());
  EXPECT_TRUE(e.leg.arrival.onClass15);
  EXPECT_FALSE(e.leg.arrival.atSecondNode);
  // A street arrival is not a trunk-road arrival.
  ASSERT_TRUE(e.Run(Deg(8.035, 47.0), Deg(8.038, 47.0)));
  EXPECT_FALSE(e.leg.arrival.onClass15);
}

}  // namespace
}  // namespace kelvarn
