// The link network (neighbours, turns, levels, attachment) and the retrieval that fills it from the
// host's data drivers, on hand-made roads served by the fake road driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <kelvarn/geometry.h>
#include <kelvarn/link_network.h>
#include <kelvarn/route_state.h>
#include <roaddata/fake_road_driver.h>

#include "net_fixture.h"

namespace kelvarn {
namespace {

using testing::Deg;

using testing::kStreet;
using testing::kMotorway;

NetLink MakeLink(geoPoint a, geoPoint b, uint8_t cls = 9, uint8_t dir = kTwoWayDirection, std::string name = "") {
  NetLink l;
  l.a = a;
  l.b = b;
  l.classByte = cls;
  l.direction = dir;
  l.name = std::move(name);
  return l;
}

std::set<std::pair<uint32_t, uint8_t>> Neighbours(CLinkNetwork& net, uint32_t link, uint16_t tag) {
  SearchNode r;
  r.key = link;
  r.tag = tag;
  net.BeginLinks(r, nullptr);
  std::set<std::pair<uint32_t, uint8_t>> out;
  LinkOutput o;
  while (net.NextLink(&o)) out.insert({o.linkIndex, o.entrySide});
  return out;
}

TEST(LinkNetwork, BetterTable) {
  struct Case {
    uint8_t best, link;
    uint32_t d, b;
    bool better;
  } cases[] = {
      {1, 5, 99, 100, true},  {1, 5, 100, 100, false},  // 1/5 against 1/5: plain
      {5, 9, 32, 100, true},  {5, 9, 33, 100, false},   // 1/5 best, class 9: below b / 3 (whole metres)
      {1, 3, 49, 100, true},  {1, 3, 50, 100, false},   // 1/5 best, other: below b/2
      {9, 1, 299, 100, true}, {9, 1, 300, 100, false},  // class 9 best, 1/5: below 3b
      {9, 3, 99, 100, true},  {9, 3, 100, 100, false},  // class 9 best, other: plain
      {3, 5, 150, 100, true}, {3, 5, 200, 100, false},  // other best, 1/5: below 2b
      {3, 2, 99, 100, true},  {3, 2, 100, 100, false},  // other against other: plain
      {5, 3, 60, 100, false}, {5, 3, 40, 100, true},    // the 60/40 examples
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BetterDistance(true, c.best, c.link, c.d, c.b), c.better)
        << int(c.best) << " " << int(c.link) << " " << c.d << " " << c.b;
  }
  EXPECT_FALSE(BetterDistance(false, 3, 5, 150, 100));
}

// A junction J with roads west (0), north (1), south (2), east (3), a raised road (4) and a one-way
// road arriving from the north-east (5).
class Junction : public ::testing::Test {
 protected:
  void SetUp() override {
    net.AddLink(MakeLink(w, j));
    net.AddLink(MakeLink(j, n));
    net.AddLink(MakeLink(j, s));
    net.AddLink(MakeLink(j, e));
    NetLink raised = MakeLink(j, Deg(8.02, 47.02));
    raised.levelA = 1;
    net.AddLink(raised);
    net.AddLink(MakeLink(Deg(8.02, 47.01), j, 9, kOneWayDirection));
    net.SortIndexes();
  }
  geoPoint w = Deg(8.00, 47.00), j = Deg(8.01, 47.00), n = Deg(8.01, 47.01), s = Deg(8.01, 46.99),
           e = Deg(8.02, 47.00);
  RouteStateContainer state;
  CLinkNetwork net{&state};
};

TEST_F(Junction, NeighboursHonourLevelsAndOneWays) {
  using P = std::pair<uint32_t, uint8_t>;
  // Forward from the west road: north, south, east; not the raised road, not against the one-way.
  EXPECT_EQ(Neighbours(net, 0, 1), (std::set<P>{{1, 1}, {2, 1}, {3, 1}}));
  // Backward: the one-way road may be walked back from its B end; nothing is entered against bit 1.
  net.SetSearchDirection(0);
  EXPECT_EQ(Neighbours(net, 0, 1), (std::set<P>{{1, 1}, {2, 1}, {3, 1}, {5, 2}}));
  net.SetSearchDirection(1);
  // Leaving the one-way road at its end B reaches the west road entered at B.
  EXPECT_TRUE(Neighbours(net, 5, 1).count({0, 2}));
  // The raised road's A end meets nothing at level 0.
  EXPECT_TRUE(Neighbours(net, 4, 2).empty());
  EXPECT_TRUE(net.IsRaisedPoint(j));
  EXPECT_FALSE(net.IsRaisedPoint(w));
  // A record of a missing link hands out nothing.
  EXPECT_TRUE(Neighbours(net, 99, 1).empty());
}

TEST_F(Junction, TurnSidesOfTheExitEnd) {
  using P = std::pair<uint32_t, uint8_t>;
  auto only = [&](uint8_t dir) {
    net.MutableLink(0)->direction = dir;
    std::set<P> got = Neighbours(net, 0, 1);
    got.erase({3, 1});  // straight on is always allowed
    return got;
  };
  std::set<P> side1 = only(0x37);  // bits 0-2, 4-5: side 1 when leaving at B
  std::set<P> side2 = only(0x3B);  // bits 0-1, 3-5: side 2
  std::set<P> none = only(0x33);   // no turn when leaving at B
  EXPECT_EQ(side1.size(), 1u);
  EXPECT_EQ(side2.size(), 1u);
  EXPECT_NE(side1, side2);
  EXPECT_TRUE(none.empty());
  // The exit end decides: the same link entered at B leaves at A, whose bits are 4 and 5.
  net.MutableLink(0)->direction = 0x0F;
  EXPECT_TRUE(Neighbours(net, 3, 2).count({0, 2}));  // east road back to the west: straight on
}

TEST_F(Junction, AttachmentAndLengths) {
  Attachment a;
  ASSERT_TRUE(net.AttachPoint(j, &a, 7));
  EXPECT_EQ(a.distance, 0u);
  EXPECT_EQ(a.atVertex, 1u);
  EXPECT_EQ(a.value, 7u);
  // A point beside the west road attaches inside it, at its foot.
  geoPoint beside = Deg(8.005, 47.0005);
  Attachment b;
  ASSERT_TRUE(net.AttachPoint(beside, &b, 0));
  EXPECT_EQ(b.link, 0u);
  EXPECT_EQ(b.atVertex, 0u);
  EXPECT_EQ(b.index, 1u);
  EXPECT_NEAR(double(b.distance), 55.0, 2.0);
  // The stored attachment is returned the second time.
  Attachment again;
  ASSERT_TRUE(net.AttachPoint(beside, &again, 0));
  EXPECT_EQ(net.Attachments().size(), 2u);
  uint32_t toA = 0, toB = 0, whole = net.LinkLength(0);
  ASSERT_TRUE(net.GetAttachmentLength(b, false, false, &toA));
  ASSERT_TRUE(net.GetAttachmentLength(b, false, true, &toB));
  EXPECT_LE(toA + toB, whole + 1);
  EXPECT_GE(toA + toB + 1, whole);
  // Too far from every road.
  state.values().linkDistanceLimit = 10;
  Attachment far;
  EXPECT_FALSE(net.AttachPoint(Deg(8.005, 47.003), &far, 0));
  uint32_t link = 0;
  EXPECT_TRUE(net.FindLinkBetween(e, j, &link));
  EXPECT_EQ(link, 3u);
  EXPECT_FALSE(net.FindLinkBetween(w, e, &link));
  std::string name;
  SearchNode r;
  r.key = 0;
  ASSERT_TRUE(net.GetLinkName(r, nullptr, &name));
  EXPECT_EQ(name, "Local Road");
}

TEST(LinkNetwork, ClassAwareAttachmentPrefersTheTrunkRoad) {
  RouteStateContainer state;
  CLinkNetwork net(&state);
  geoPoint p = Deg(8.0, 47.0);
  // A class-3 road about 100 m north, a class-5 road about 150 m south.
  net.AddLink(MakeLink(Deg(7.99, 47.0009), Deg(8.01, 47.0009), 3));
  net.AddLink(MakeLink(Deg(7.99, 46.99865), Deg(8.01, 46.99865), 5));
  net.SortIndexes();
  Attachment a;
  ASSERT_TRUE(net.AttachPoint(p, &a, 0));
  EXPECT_EQ(a.link, 1u);
  // Without the class rule the nearer road wins.
  std::vector<Attachment> all;
  ASSERT_EQ(net.AttachPointToAll(p, &all, 5), 1u);
  EXPECT_EQ(all[0].link, 0u);
}

// AttachPointToAll(p, 3) against measuring every link in index order, for every point of the table;
// counts the points with tied links and with none.
void ExpectAttachAsMeasuringEveryLink(CLinkNetwork& net, const RouteStateContainer& state,
                                      const std::vector<geoPoint>& table, int* tiesOut, int* noneOut) {
  int ties = 0, none = 0;
  for (size_t t = 0; t < table.size(); ++t) {
    const geoPoint& p = table[t];
    // Every link measured, in index order.
    std::vector<Projection> each;
    uint32_t least = UINT32_MAX;
    for (uint32_t i = 0; i < net.LinkCount(); ++i) {
      Projection ctx;
      ctx.p = p;
      ProjectOntoLink(&ctx, *net.Link(i), i);
      if (ctx.bestLink == kNoLink || (net.Link(i)->direction & 3) == 0) continue;
      least = std::min(least, ctx.bestDistance);
      each.push_back(ctx);
    }
    std::vector<Projection> want;
    if (least <= state.values().linkDistanceLimit) {
      for (const Projection& ctx : each) {
        if (ctx.bestDistance == least && want.size() < 3) want.push_back(ctx);
      }
    }
    std::vector<Attachment> got;
    ASSERT_EQ(net.AttachPointToAll(p, &got, 3), want.size()) << t;
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(got[k].link, want[k].bestLink) << t;
      EXPECT_EQ(got[k].distance, want[k].bestDistance) << t;
      EXPECT_EQ(got[k].index, want[k].index) << t;
      EXPECT_EQ(got[k].atVertex, want[k].atVertex) << t;
      EXPECT_EQ(got[k].projX, want[k].projected.x) << t;
      EXPECT_EQ(got[k].projY, want[k].projected.y) << t;
    }
    ties += want.size() > 1 ? 1 : 0;
    none += want.empty() ? 1 : 0;
  }
  *tiesOut = ties;
  *noneOut = none;
}

// Attachment to the nearest links (bounded: links measured nearest bound first) against measuring
// every link: a lattice of streets with shape points, duplicate links (equal distances), closed links,
// and a table of points on vertices, on links, at cell centres (four links at one distance), near and
// beyond the distance limit, and pseudo-random ones.
TEST(LinkNetwork, AttachPointToAllEqualsMeasuringEveryLink) {
  RouteStateContainer state;
  CLinkNetwork net(&state);
  constexpr int kCells = 12;
  constexpr double kStep = 0.003;
  auto at = [](double c, double r) { return Deg(8.3 + kStep * c, 47.3 + kStep * r); };
  uint64_t s = 4242;
  auto next = [&]() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  };
  for (int r = 0; r <= kCells; ++r) {
    for (int c = 0; c < kCells; ++c) {
      NetLink east = MakeLink(at(c, r), at(c + 1, r), 9, (r * kCells + c) % 17 == 0 ? 0 : kTwoWayDirection);
      if (c % 3 == 0) east.shape = {at(c + 0.4, r + 0.1), at(c + 0.7, r - 0.1)};
      net.AddLink(east);
      NetLink north = MakeLink(at(r, c), at(r, c + 1), 5);
      net.AddLink(north);
      if (c % 4 == 1) net.AddLink(north);  // the same road twice
    }
  }
  net.SortIndexes();
  std::vector<geoPoint> table;
  for (int r = 0; r < kCells; ++r) {
    for (int c = 0; c < kCells; ++c) {
      table.push_back(at(c, r));
      table.push_back(at(c + 0.5, r + 0.5));
      table.push_back(at(c + 0.5, r));
      table.push_back(at(c + 0.25, r + 0.5));
    }
  }
  for (double d : {-0.5, -1.0, -3.0, -10.0}) table.push_back(at(d, d));
  for (int k = 0; k < 100; ++k) table.push_back(at(next() % 1400 / 100.0 - 1, next() % 1400 / 100.0 - 1));
  int ties = 0, none = 0;
  ExpectAttachAsMeasuringEveryLink(net, state, table, &ties, &none);
  EXPECT_GT(ties, 50);
  EXPECT_GT(none, 0);
}

// Long east-west links far north bend poleward of their ends; points just beyond the ends' latitudes
// near their middles are attached as measuring every link finds.
TEST(LinkNetwork, AttachPointToAllOnLongLinksFarNorth) {
  RouteStateContainer state;
  state.values().linkDistanceLimit = 100000;
  CLinkNetwork net(&state);
  std::vector<geoPoint> table;
  int k = 0;
  for (double lat : {47.0, 70.0, 84.0}) {
    for (double span : {0.05, 0.5, 2.0}) {
      double lon = 8.0 + 3 * k++;
      net.AddLink(MakeLink(Deg(lon, lat), Deg(lon + span, lat)));
      net.AddLink(MakeLink(Deg(lon, lat + 0.01), Deg(lon + span, lat + 0.01)));
      for (double off : {-0.004, -0.0005, 0.0, 0.0002, 0.001, 0.003, 0.006, 0.0102, 0.012})
        table.push_back(Deg(lon + span / 2, lat + off));
    }
  }
  net.SortIndexes();
  int ties = 0, none = 0;
  ExpectAttachAsMeasuringEveryLink(net, state, table, &ties, &none);
}

// Link lengths and attachment bounds are made once; a link handed out for change is measured again.
TEST(LinkNetwork, LinkLengthMeasuredAgainAfterChange) {
  CLinkNetwork net(nullptr);
  geoPoint a = Deg(8.0, 47.0), m = Deg(8.005, 47.004), b = Deg(8.01, 47.0);
  net.AddLink(MakeLink(a, b));
  net.AddLink(MakeLink(b, m));
  uint32_t straight = PointDistance(a, b);
  EXPECT_EQ(net.LinkLength(0), straight);
  EXPECT_EQ(net.LinkLength(0), straight);
  EXPECT_EQ(net.LinkLength(1), PointDistance(b, m));
  std::vector<Attachment> at;
  EXPECT_EQ(net.AttachPointToAll(m, &at, 5), 1u);  // only link 1 passes through m
  net.MutableLink(0)->shape = {m};
  EXPECT_EQ(net.LinkLength(0), PointDistance(a, m) + PointDistance(m, b));
  EXPECT_EQ(net.AttachPointToAll(m, &at, 5), 2u);
  EXPECT_EQ(net.LinkLength(2), 0u);
  net.Clear();
  net.AddLink(MakeLink(b, a));
  EXPECT_EQ(net.LinkLength(0), PointDistance(b, a));
}

// Ends are looked up by exact position, except at a pole where every x is the same place; many ends
// on one row of equal y do not mix.
TEST(LinkNetwork, LinksBetweenEndsOnOneRowAndAtThePole) {
  CLinkNetwork net(nullptr);
  std::vector<geoPoint> row;
  for (uint32_t k = 0; k < 40; ++k) row.push_back({0x84000000u + k * 0x1000u, 0x68000000u});
  for (uint32_t k = 0; k + 1 < row.size(); ++k) net.AddLink(MakeLink(row[k + 1], row[k]));  // link k: k+1 -> k
  geoPoint pole1{0x80000000u, kNorthPoleY}, pole2{0x90000000u, kNorthPoleY}, below{0x80000000u, kNorthPoleY + 0x10000u};
  uint32_t first = net.AddLink(MakeLink(below, pole2));
  uint32_t second = net.AddLink(MakeLink(pole1, below));
  net.SortIndexes();
  struct Case {
    geoPoint p1, p2;
    bool found;
    uint32_t link;
  } cases[] = {
      {row[0], row[1], true, 0},   {row[1], row[0], true, 0},    {row[20], row[21], true, 20},
      {row[5], row[7], false, 0},  {row[39], row[38], true, 38}, {below, pole1, true, first},
      {pole2, below, true, first}, {{0x12345678u, kNorthPoleY}, below, true, first},
      {below, {0x80000001u, kNorthPoleY + 0x10000u}, false, 0},
  };
  for (const Case& c : cases) {
    uint32_t link = kNoLink;
    EXPECT_EQ(net.FindLinkBetween(c.p1, c.p2, &link), c.found) << c.p1.x;
    if (c.found) {
      EXPECT_EQ(link, c.link) << c.p1.x;
    }
  }
  EXPECT_NE(first, second);
}

// The links at a point, as every lookup answers them: those whose end is there, in index order. Over a
// small grid (most ends shared by several links), after a sort, after more links and a sort again, and
// after the network was cleared and filled anew; points with no link answer none.
TEST(LinkNetwork, LinksEndingAtEqualsAScan) {
  CLinkNetwork net(nullptr);
  uint64_t s = 5;
  auto next = [&]() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  };
  auto grid = [](uint32_t i) { return geoPoint{0x84000000u + (i % 23) * 0x800u, 0x68000000u + (i / 23) * 0x800u}; };
  std::vector<std::pair<geoPoint, geoPoint>> ends;
  auto add = [&](int n) {
    for (int k = 0; k < n; ++k) {
      geoPoint a = grid(next() % 400), b = grid(next() % 400);
      if (SamePoint(a, b)) continue;
      net.AddLink(MakeLink(a, b));
      ends.push_back({a, b});
    }
  };
  auto check = [&](const char* when) {
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < 460; ++i) {  // past the grid's 400 points: none there
      geoPoint p = grid(i);
      for (bool atA : {true, false}) {
        std::vector<uint32_t> want;
        for (uint32_t l = 0; l < ends.size(); ++l) {
          if (SamePoint(atA ? ends[l].first : ends[l].second, p)) want.push_back(l);
        }
        net.LinksEndingAt(p, atA, &got);
        ASSERT_EQ(got, want) << when << " point " << i << (atA ? " A" : " B");
      }
    }
  };
  add(900);
  net.SortIndexes();
  check("sorted");
  add(300);
  net.SortIndexes();
  check("more links");
  net.Clear();
  ends.clear();
  add(50);
  net.SortIndexes();
  check("cleared");
}

// Retrieval through the fake driver.
roaddata::ServedFeature Feature(uint32_t code, std::vector<geoPoint> pts, std::string name = "", bool oneWay = false) {
  return testing::ServedRoad(std::move(pts), std::move(name), code, oneWay);
}

class Retrieval : public ::testing::Test {
 protected:
  void SetUp() override { state.AddDriver(&driver); }
  uint32_t Prepare(uint32_t* status = nullptr) {
    uint32_t st = 0;
    uint32_t n = net.PrepareNetwork(lo, hi, &st);
    if (status != nullptr) *status = st;
    return n;
  }
  geoPoint lo = Deg(7.9, 46.9), hi = Deg(8.1, 47.1);
  RouteStateContainer state;
  roaddata::FakeRoadDriver driver;
  CRetrievedNetwork net{&state};
};

TEST_F(Retrieval, FeaturesBecomeLinks) {
  std::vector<geoPoint> many(8193);
  for (size_t i = 0; i < many.size(); ++i) many[i] = Deg(8.0 + 1e-5 * double(i), 47.05);
  roaddata::ServedFeature raised = Feature(kStreet, {Deg(8.0, 47.02), Deg(8.01, 47.02)}, "Bridge Street");
  raised.hasLevels = true;
  raised.level1 = 1;
  raised.level2 = 2;
  driver.Serve({
      Feature(kStreet, {Deg(8.0, 47.0), Deg(8.005, 47.001), Deg(8.01, 47.0)}, "Main Street|Route 12"),
      Feature(kStreet, {Deg(8.01, 47.0), Deg(8.02, 47.0)}, "One Way", true),
      Feature(0x11070CB0, {Deg(8.02, 47.0), Deg(8.03, 47.01)}),            // unnamed ramp
      Feature(0x11070CA0 + 1, {Deg(8.03, 47.01), Deg(8.04, 47.01)}, "?"),  // no class
      Feature(kStreet, {Deg(8.05, 47.0)}),                                  // one point
      Feature(kStreet, {}),                                                 // none
      Feature(kStreet, {Deg(8.06, 47.0), Deg(8.07, 47.0)}),                 // unnamed street
      raised,
      Feature(kStreet, many, "Long"),
      Feature(kStreet, {Deg(9.5, 47.0), Deg(9.6, 47.0)}, "Outside"),
  });
  driver.ReportFullPointCount(true);
  uint32_t status = 99;
  ASSERT_EQ(Prepare(&status), 6u);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(net.FeaturesRead(), 8u);  // a feature without points meets no rectangle
  const NetLink* l = net.Link(0);
  EXPECT_EQ(l->name, "Main Street|Route 12");
  EXPECT_EQ(l->shape.size(), 1u);
  EXPECT_EQ(l->direction, kTwoWayDirection);
  EXPECT_EQ(l->classByte, 9);
  EXPECT_EQ(net.Link(1)->name, "One Way");
  EXPECT_EQ(net.Link(1)->direction, kOneWayDirection);
  EXPECT_EQ(net.Link(2)->name, "Ramp");
  EXPECT_EQ(net.Link(3)->name, "");
  EXPECT_EQ(net.Link(4)->levelA, 1u);
  EXPECT_EQ(net.Link(4)->levelB, 2u);
  // 8193 points delivered into 8192 places: the count is clamped to the buffer.
  EXPECT_EQ(net.Link(5)->PointCount(), 8192u);
  EXPECT_TRUE(SamePoint(net.Link(5)->b, many[8191]));
  EXPECT_EQ(driver.Requests(), 1u);
}

TEST_F(Retrieval, DriversInListOrderAndRefusalsSkipped) {
  roaddata::FakeRoadDriver second, refusing;
  second.Serve({Feature(kStreet, {Deg(8.0, 47.05), Deg(8.01, 47.05)}, "Second")});
  refusing.Serve({Feature(kStreet, {Deg(8.0, 47.06), Deg(8.01, 47.06)}, "Refused")});
  refusing.RefuseRequests(true);
  driver.Serve({Feature(kStreet, {Deg(8.0, 47.04), Deg(8.01, 47.04)}, "First")});
  state.AddDriver(&refusing);
  state.AddDriver(&second);
  ASSERT_EQ(Prepare(), 2u);
  EXPECT_EQ(net.Link(0)->name, "First");
  EXPECT_EQ(net.Link(1)->name, "Second");
  // Every driver's request was ended: a second retrieval works the same.
  ASSERT_EQ(Prepare(), 2u);
}

TEST_F(Retrieval, TooManyRoads) {
  std::vector<roaddata::ServedFeature> fs;
  for (int i = 0; i < 30001; ++i) fs.push_back(Feature(kStreet, {Deg(8.0, 47.0 + 1e-6 * i), Deg(8.001, 47.0 + 1e-6 * i)}));
  driver.Serve(fs);
  uint32_t status = 0;
  EXPECT_EQ(Prepare(&status), 0u);
  EXPECT_EQ(status, kStatusTooManyRoads);
  EXPECT_EQ(net.GetStatus(), kStatusTooManyRoads);
  EXPECT_EQ(net.LinkCount(), 0u);
  fs.pop_back();
  driver.Serve(fs);
  EXPECT_EQ(Prepare(&status), 30000u);
  EXPECT_EQ(status, 0u);
}

TEST_F(Retrieval, RoadEditsByEndsAndOrientation) {
  geoPoint a = Deg(8.0, 47.0), b = Deg(8.01, 47.0), c = Deg(8.02, 47.0), d = Deg(7.85, 47.03), e = Deg(8.15, 47.03);
  driver.Serve({Feature(kStreet, {a, b}, "Forward"), Feature(kStreet, {c, b}, "Stored backward"),
                Feature(kStreet, {d, e}, "Across")});
  auto edit = [&](geoPoint p, geoPoint q, uint32_t flags) {
    RoadEdit r = testing::MakeEdit(p, q, flags);
    ASSERT_TRUE(state.edits().AddRoadEdit(&r));
  };
  edit(a, b, 0x0D);  // A->B only, turns when leaving at B
  edit(b, c, 0x1E);  // B->C closed, C->B allowed with turn side 1; the link is stored C to B
  edit(d, e, 0x00);  // both ends outside the area: not applied
  ASSERT_EQ(Prepare(), 3u);
  EXPECT_EQ(net.Link(0)->direction, 0x0D);
  // Bits 0<->1 and the turn pairs swap for the link stored the other way round.
  EXPECT_EQ(net.Link(1)->direction, 0x35);
  EXPECT_EQ(net.Link(2)->direction, kTwoWayDirection);
}

TEST_F(Retrieval, RoadEditsFollowTheEditListAtEachRetrieval) {
  // Two roads with the same ends (both take a matching edit), a one-way road reaching out of the area,
  // and a road whose ends no edit names.
  geoPoint a = Deg(8.0, 47.0), b = Deg(8.01, 47.0), out = Deg(8.3, 47.0), c = Deg(8.02, 47.01);
  driver.Serve({Feature(kStreet, {a, b}, "Old Road"), Feature(kStreet, {a, Deg(8.005, 47.002), b}, "New Road"),
                Feature(kStreet, {b, out}, "Out", true), Feature(kStreet, {b, c}, "Other")});
  state.edits().ClearRoadEdits();
  ASSERT_EQ(Prepare(), 4u);
  EXPECT_EQ(net.Link(2)->direction, kOneWayDirection);
  auto edit = [&](geoPoint p, geoPoint q, uint32_t flags) {
    RoadEdit r = testing::MakeEdit(p, q, flags);
    EXPECT_TRUE(state.edits().AddRoadEdit(&r));
    return r.id;
  };
  // Edits added after a retrieval apply from the next one on.
  edit(a, b, 0x00);       // closed
  uint32_t opened = edit(b, out, 0x3F);  // the one-way opened both ways; only its first end is inside
  EXPECT_EQ(net.Link(0)->direction, kTwoWayDirection);
  ASSERT_EQ(Prepare(), 4u);
  EXPECT_EQ(net.Link(0)->direction, 0x00);
  EXPECT_EQ(net.Link(1)->direction, 0x00);
  EXPECT_EQ(net.Link(2)->direction, 0x3F);
  EXPECT_EQ(net.Link(3)->direction, kTwoWayDirection);
  // A link whose only open bit is closed by an edit is closed for travel both ways.
  Attachment at;
  ASSERT_TRUE(net.AttachPoint(Deg(8.005, 47.0), &at, 0));
  EXPECT_EQ(at.link, 0u);
  EXPECT_FALSE(net.IsLinkUsable(at));
  EXPECT_FALSE(net.IsReverseUsable(at));
  // A removed edit no longer applies: the next retrieval has the delivered direction again.
  state.edits().RemoveRoadEdit(opened);
  ASSERT_EQ(Prepare(), 4u);
  EXPECT_EQ(net.Link(2)->direction, kOneWayDirection);
  EXPECT_EQ(net.Link(0)->direction, 0x00);
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

TEST(RetrievalCallback, RoadsHandedToTheCallbackWithTheirSpeed) {
  RouteStateContainer state;
  roaddata::FakeRoadDriver driver;
  driver.Serve({testing::ServedRoad({Deg(8.0, 47.0), Deg(8.01, 47.0)}, "Main Street", 0x11070C40, true),
                testing::ServedRoad({Deg(8.0, 47.01), Deg(8.01, 47.01)}, "Unknown", 0x22000000)});
  state.AddDriver(&driver);
  state.speeds().SetRoadTypeSpeeds(9, 27);
  struct Collect : RoadCallback {
    std::vector<RetrievedRoad> roads;
    std::vector<double> speeds;
    void Road(const RetrievedRoad& road, double speed) override {
      roads.push_back(road);
      speeds.push_back(speed);
    }
  } collect;
  CRetrievedNetwork net(&state);
  EXPECT_FALSE(net.RetrieveArea(Deg(7.9, 46.9), Deg(8.1, 47.1), nullptr));
  ASSERT_TRUE(net.RetrieveArea(Deg(7.9, 46.9), Deg(8.1, 47.1), &collect));
  ASSERT_EQ(collect.roads.size(), 1u);
  EXPECT_EQ(collect.roads[0].name, "Main Street");
  EXPECT_EQ(collect.roads[0].direction, kOneWayDirection);
  EXPECT_EQ(collect.speeds[0], 27.0);
  EXPECT_EQ(net.LinkCount(), 0u);  // the callback's retrieval fills no link store
}

}  // namespace
}  // namespace kelvarn
