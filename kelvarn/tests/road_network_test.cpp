/*
 * Checks the road network reader CRoadNetwork against networks whose content is known beforehand.
 * A NetworkBuilder is filled by hand or from a generated region, turned into file images, put into
 * MemoryFiles or a folder, and opened through the reader. Answers are then compared with the
 * builder, with a slower scan over all candidates, or with expected error texts. The writer
 * renumbers nodes and links, so WrittenNetwork is needed to get from a builder index to the number
 * the reader uses. A reader keeps cached tiles, a read count, the last error and recorded damage
 * between calls, so each test opens its own and the order of calls within a test matters.
 */
#include <kelvarn/road_network.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>
#include <kelvarn/geometry.h>
#include <netfiles/region.h>
#include <netfiles/synth.h>
#include <plat/testing/environment.h>

#include "net_fixture.h"

namespace kelvarn {
namespace {

using netfiles::NetworkBuilder;
using netfiles::NetworkImage;
using netfiles::WrittenNetwork;
using testing::Deg;
using testing::MemoryFiles;

// A few nodes in two tiles: a two-way named road with a shape, a one-way road, a node without links,
// two nodes at one position, and a link without far node.
struct SmallNetwork {
  NetworkBuilder b;
  // Builder indexes in the order of the AddNode calls, not node numbers in the files. Go through
  // WrittenNetwork::nodeNumber before handing one to the reader: a is index 0 here but becomes
  // node 3.
  uint32_t a, c, d, e, dup1, dup2, lonely;
  SmallNetwork() {
    a = b.AddNode(Deg(8.10, 47.10).x, Deg(8.10, 47.10).y, 11, 0);
    c = b.AddNode(Deg(8.20, 47.10).x, Deg(8.20, 47.10).y, 12, 7);
    d = b.AddNode(Deg(9.05, 47.20).x, Deg(9.05, 47.20).y, 13, 0);  // the next tile east
    e = b.AddNode(Deg(9.10, 47.20).x, Deg(9.10, 47.20).y, 14, 0);
    dup1 = b.AddNode(Deg(8.30, 47.30).x, Deg(8.30, 47.30).y, 15, 0);
    dup2 = b.AddNode(Deg(8.30, 47.30).x, Deg(8.30, 47.30).y, 16, 0);
    lonely = b.AddNode(Deg(8.50, 47.50).x, Deg(8.50, 47.50).y, 17, 0);
    b.AddRoad(a, c, 7600, 0x23, std::string("Main Street"), {Deg(8.15, 47.11)});
    b.AddRoad(c, d, 70000, 0x01, std::string("A1"), {Deg(8.6, 47.15), Deg(9.0, 47.19)});
    b.AddRoad(d, e, 3800, 0x09, std::nullopt, {}, false);
    // Each of the two nodes at one position gets its own road, so mixing them up would show as
    // wrong links even though their coordinates agree.
    b.AddRoad(dup1, a, 25000, 0x23, std::string("Main Street"));
    b.AddRoad(dup2, c, 25000, 0x02, std::string("Second"));
    b.AddLink({e, netfiles::kNone, 500, 0x09, std::string("Spur"), {Deg(9.11, 47.21)}});
  }
};

// Builds the file images and, if w is given, the table from builder indexes to file numbers. A
// failure is reported with EXPECT because gtest's ASSERT macros return without a value and so
// can't be used in a function that returns one; the caller then goes on with whatever the image
// holds.
NetworkImage Image(const NetworkBuilder& b, WrittenNetwork* w = nullptr) {
  NetworkImage image;
  std::string error;
  EXPECT_TRUE(netfiles::BuildImage(b, {}, &image, w, &error)) << error;
  return image;
}

// Walks the builder's nodes and links, translates each index through w, and compares the record
// the reader returns for that number. net must be open on the image that was written together with
// w. A failing ASSERT leaves only this helper, and the calling test continues.
void ExpectSameAsBuilder(CRoadNetwork& net, const NetworkBuilder& b, const WrittenNetwork& w) {
  ASSERT_EQ(net.NodeCount(), b.nodes().size());
  ASSERT_EQ(net.LinkCount(), b.links().size());
  for (uint32_t i = 0; i < b.nodes().size(); ++i) {
    const netfiles::BuildNode& bn = b.nodes()[i];
    uint32_t n = w.nodeNumber[i];
    std::optional<NodeRecord> node = net.GetNode(n);
    ASSERT_TRUE(node) << n;
    EXPECT_EQ(node->x, bn.x);
    EXPECT_EQ(node->y, bn.y);
    EXPECT_EQ(net.GetNodeId(n), bn.id1);
    EXPECT_EQ(net.GetNodeId2(n), bn.id2);
    uint32_t found = kNoNode;
    std::optional<NodeRecord> at = net.FindNodeAt(bn.x == 0 ? geoPoint{0, 0} : geoPoint{bn.x, bn.y}, &found);
    ASSERT_TRUE(at);
    // Nodes at one position are adjacent; the lookup gives the first of them.
    EXPECT_LE(found, n);
    // The number may belong to a twin at the same position, so the found node is judged by its
    // coordinates and not by its number.
    std::optional<NodeRecord> first = net.GetNode(found);
    EXPECT_EQ(first->x, bn.x);
    EXPECT_EQ(first->y, bn.y);
  }
  std::string name;
  // Reused for all links, so a link without a shape must leave it empty: the size check below
  // would otherwise see the points of the link before it.
  std::vector<geoPoint> shape;
  for (uint32_t i = 0; i < b.links().size(); ++i) {
    const netfiles::BuildLink& bl = b.links()[i];
    uint32_t ln = w.linkNumber[i];
    std::optional<LinkRecord> l = net.GetLink(ln);
    ASSERT_TRUE(l) << ln;
    // The builder and the reader mark a missing far node with different constants, so the one is
    // mapped to the other before comparing.
    EXPECT_EQ(l->farNode, bl.to == netfiles::kNone ? kNoNode : w.nodeNumber[bl.to]);
    EXPECT_EQ(l->classByte, bl.classByte);
    // Lengths are kept in tens of metres, rounded, and never as zero: 7600 m gives 760, while 4 m
    // would round to 0 and is expected as 1.
    EXPECT_EQ(l->length, std::max<int64_t>(1, std::llround(bl.metres / 10.0)));
    std::optional<NodeRecord> from = net.GetNode(w.nodeNumber[bl.from]);
    ASSERT_TRUE(from);
    // The links of a node are numbered in one run, so a link's number must lie in the half-open
    // range that starts at its from-node's first link.
    EXPECT_GE(ln, net.FirstLinkOf(*from));
    EXPECT_LT(ln, net.FirstLinkOf(*from) + net.LinkCountOf(*from));
    EXPECT_EQ(net.GetLinkName(from->point(), *l, &name), bl.name.has_value());
    if (bl.name) EXPECT_EQ(name, *bl.name);
    EXPECT_EQ(net.GetLinkShape(from->point(), *l, &shape), !bl.shape.empty());
    ASSERT_EQ(shape.size(), bl.shape.size());
    for (size_t k = 0; k < shape.size(); ++k) EXPECT_TRUE(SamePoint(shape[k], bl.shape[k]));
  }
}

TEST(RoadNetwork, HandMadeRoundTrip) {
  SmallNetwork s;
  WrittenNetwork w;
  // Declared before the reader that is given its address, so that it is destroyed after it.
  MemoryFiles files;
  files.Set(Image(s.b, &w));
  CRoadNetwork net(&files);
  ASSERT_TRUE(net.Open("net", 9)) << net.LastError();
  EXPECT_EQ(net.TileCount(), 2);
  ExpectSameAsBuilder(net, s.b, w);
  // Nodes at one position are adjacent.
  EXPECT_EQ(std::max(w.nodeNumber[s.dup1], w.nodeNumber[s.dup2]) - std::min(w.nodeNumber[s.dup1], w.nodeNumber[s.dup2]), 1u);
  // A node without links.
  std::optional<NodeRecord> lonely = net.GetNode(w.nodeNumber[s.lonely]);
  EXPECT_EQ(net.LinkCountOf(*lonely), 0u);
  EXPECT_FALSE(net.HasRoadLink(lonely));
  EXPECT_TRUE(net.HasRoadLink(net.GetNode(w.nodeNumber[s.a])));
}

TEST(RoadNetwork, SyntheticRegionRoundTripAndRectangles) {
  netfiles::SynthOptions o;
  o.nodes = 10000;
  netfiles::Region region;
  netfiles::Manifest m;
  std::string edits, error;
  netfiles::Datasets d;
  ASSERT_TRUE(netfiles::GenerateRegion(o, &region, &m, &edits, &error)) << error;
  ASSERT_TRUE(netfiles::BuildDatasets(region, &d, &error)) << error;
  MemoryFiles files;
  files.Set(d.image);
  CRoadNetwork net(&files);
  ASSERT_TRUE(net.Open("x", 9)) << net.LastError();
  ASSERT_GT(net.TileCount(), 3);
  ExpectSameAsBuilder(net, d.network, d.written);

  // Rectangles against a brute-force filter, across tile boundaries, bounds included.
  uint64_t s = 12345;
  // A linear congruential generator with a fixed seed, so that a failing rectangle comes up again
  // on the next run. The upper 31 bits of the state are used, as the low bits of such a generator
  // have short periods.
  auto next = [&]() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  };
  // The bounds start inverted, so the first node sets all four of them.
  uint32_t x1 = 0xFFFFFFFFu, y1 = 0xFFFFFFFFu, x2 = 0, y2 = 0;
  for (const auto& n : d.network.nodes()) {
    x1 = std::min(x1, n.x), y1 = std::min(y1, n.y), x2 = std::max(x2, n.x), y2 = std::max(y2, n.y);
  }
  for (int i = 0; i < 60; ++i) {
    uint32_t ax = x1 + next() % (x2 - x1 + 1), bx = x1 + next() % (x2 - x1 + 1);
    uint32_t ay = y1 + next() % (y2 - y1 + 1), by = y1 + next() % (y2 - y1 + 1);
    if (i % 10 == 0) {  // a rectangle whose corner is a node: the bound itself is inside
      const auto& n = d.network.nodes()[next() % d.network.nodes().size()];
      ax = n.x;
      ay = n.y;
    }
    // The two random corners come in any order and are sorted here. A corner taken from a node
    // stays a bound in both x and y whichever way the sort goes, so the node must be found on the
    // edge.
    uint32_t rx1 = std::min(ax, bx), rx2 = std::max(ax, bx), ry1 = std::min(ay, by), ry2 = std::max(ay, by);
    std::vector<RectNode> got;
    net.CollectNodesInRect(rx1, ry1, rx2, ry2, &got);
    std::vector<RectNode> want;
    // Filled by rising node number, which is why only the reader's list is sorted before the two
    // are compared. The order in which the reader delivers the nodes is not checked.
    for (uint32_t n = 0; n < net.NodeCount(); ++n) {
      std::optional<NodeRecord> r = net.GetNode(n);
      if (r->x >= rx1 && r->x <= rx2 && r->y >= ry1 && r->y <= ry2) want.push_back({n, r->x, r->y});
    }
    auto byNumber = [](const RectNode& p, const RectNode& q) { return p.node < q.node; };
    std::sort(got.begin(), got.end(), byNumber);
    EXPECT_EQ(got, want) << i;
  }
}

TEST(RoadNetwork, EdgeCases) {
  SmallNetwork s;
  WrittenNetwork w;
  NetworkImage image = Image(s.b, &w);

  {  // A folder with a trailing separator opens the same files as without it.
    plat::testing::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(netfiles::WriteImage(image, dir.path().string(), &error)) << error;
    for (std::string folder : {dir.path().string(), dir.path().string() + "\\", dir.path().string() + "/"}) {
      CRoadNetwork net;
      ASSERT_TRUE(net.Open(folder, 9)) << folder << ": " << net.LastError();
      // The folder name comes back without the separator, whichever of the three spellings was
      // opened.
      EXPECT_EQ(net.GetFolderName(), dir.path().string());
      EXPECT_EQ(net.NodeCount(), s.b.nodes().size());
    }
  }
  // One content of ConnVer.dat with the outcome of opening it. The strings are built with an
  // explicit length because they contain zero bytes, at which a plain literal would end. The rows
  // also cover fallbacks: a second word of 0x0A still reports 4 link count bits where 0x06 reports
  // 6, and a third word of 0 reports a scale of 10 where 5 reports 5. The last two fields are
  // ignored when ok is false.
  struct Version {
    std::string bytes;
    bool ok;
    uint32_t bits;
    int32_t scale;
  } versions[] = {
      {std::string("\x01\0\0\0", 4), true, 4, 10},
      {std::string("\x02\0\0\0\x0A\0\0\0", 8), true, 4, 10},
      {std::string("\x02\0\0\0\x06\0\0\0", 8), true, 6, 10},
      {std::string("\x03\0\0\0\x04\0\0\0\0\0\0\0", 12), true, 4, 10},
      {std::string("\x03\0\0\0\x04\0\0\0\x05\0\0\0", 12), true, 4, 5},
      {std::string("\x05\0\0\0\x04\0\0\0\x0A\0\0\0\0\0\0\0", 16), false, 0, 0},
  };
  for (const Version& v : versions) {
    MemoryFiles files;
    files.Set(image);
    // Only this file is replaced. The others keep the layout they were built with, so the loop
    // looks at the two settings and reads no records.
    files.files["ConnVer.dat"] = v.bytes;
    CRoadNetwork net(&files);
    EXPECT_EQ(net.Open("n", 9), v.ok) << net.LastError();
    if (v.ok) {
      EXPECT_EQ(net.LinkCountBits(), v.bits);
      EXPECT_EQ(net.LengthScale(), v.scale);
    }
  }

  MemoryFiles files;
  files.Set(image);
  CRoadNetwork net(&files);
  ASSERT_TRUE(net.Open("n", 9));
  // A point outside every tile.
  geoPoint nowhere = Deg(10.5, 47.5);
  EXPECT_FALSE(net.FindNodeAt(nowhere));
  EXPECT_FALSE(net.NearestNodeInTile(nowhere));
  CRoadNetwork::NearestNode nn;
  EXPECT_FALSE(net.SearchNearestNode(nowhere, 1, 0, &nn));
  ASSERT_TRUE(net.SearchNearestNode(nowhere, 2, 0, &nn));  // the first ring holds tile 9
  EXPECT_TRUE(SamePoint(nn.point, Deg(9.10, 47.20)));
  EXPECT_EQ(nn.id1, 14u);
  // A minimum distance above every node's distance.
  EXPECT_FALSE(net.SearchNearestNode(Deg(8.1, 47.1), 3, 100000000u, &nn));
  // The point is node a itself: a distance of 0 passes a minimum of 0, so the minimum is
  // inclusive.
  ASSERT_TRUE(net.SearchNearestNode(Deg(8.1, 47.1), 3, 0, &nn));
  EXPECT_EQ(nn.distance, 0u);
  EXPECT_EQ(nn.id1, 11u);
  EXPECT_FALSE(net.GetNode(0xFFFFFFFFu));
  // Numbers start at 0, so the count is the first number that is out of range.
  EXPECT_FALSE(net.GetLink(net.LinkCount()));

  // A link without far node is measured along its shape (and to its last shape point).
  uint32_t spur = w.linkNumber.back();
  std::optional<LinkRecord> l = net.GetLink(spur);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->farNode, kNoNode);
  std::optional<NodeRecord> e = net.GetNode(w.nodeNumber[s.e]);
  // Lies past the end of the spur, which runs from (9.10, 47.20) to (9.11, 47.21). The nearest
  // spot is therefore the last shape point, and the distance to it is what must come back.
  geoPoint beyond = Deg(9.12, 47.22);
  EXPECT_EQ(net.MeasureLink(beyond, *e, w.nodeNumber[s.e], *l, kNoDistance), PointDistance(beyond, Deg(9.11, 47.21)));
}

TEST(RoadNetwork, TileMapEmptiedAtThousandthLoad) {
  NetworkBuilder b;
  for (int i = 0; i < 1001; ++i) {
    // One node in the middle of each one-degree cell, 40 to a row, so that every node gets a tile
    // of its own: i = 39 ends the first row, i = 40 starts the second, and i = 1000 stands alone
    // in the 26th.
    geoPoint p = Deg(-20.5 + i % 40, 30.5 + i / 40);
    b.AddNode(p.x, p.y);
  }
  MemoryFiles files;
  files.Set(Image(b));
  CRoadNetwork net(&files);
  ASSERT_TRUE(net.Open("n", 9));
  ASSERT_EQ(net.TileCount(), 1001);
  std::vector<NodeRecord> nodes;
  // Stops one short of the limit. The map still holds all 999 tiles, which is what the check for
  // an unchanged read count needs.
  for (int t = 0; t < 999; ++t) ASSERT_TRUE(net.LoadTileNodes(t, &nodes));
  EXPECT_EQ(net.TileMapSize(), 999u);
  uint64_t reads = net.ReadCount();
  ASSERT_TRUE(net.LoadTileNodes(0, &nodes));  // cached
  EXPECT_EQ(net.ReadCount(), reads);
  ASSERT_TRUE(net.LoadTileNodes(999, &nodes));  // the 1000th distinct tile
  // The load that brings the count to 1000 still succeeds, but the map is emptied with it, the
  // tile just loaded included.
  EXPECT_EQ(net.TileMapSize(), 0u);
  reads = net.ReadCount();
  ASSERT_TRUE(net.LoadTileNodes(0, &nodes));  // read again
  // Exactly one more read shows that tile 0 was really dropped and that fetching its nodes again
  // takes a single read.
  EXPECT_EQ(net.ReadCount(), reads + 1);
}

TEST(RoadNetwork, NearestLinkTiesAndFarEnd) {
  // Two one-way links on one parallel, the point midway between them: the west link's foot falls on
  // its far end, the east link's on its from-node, both at the same distance. The first link in node
  // order wins; measuring to the segment's first point (instead of the end the foot falls on) would
  // have put the west link twice as far.
  NetworkBuilder b;
  uint32_t w1 = b.AddNode(Deg(8.40, 47.5).x, Deg(8.40, 47.5).y);
  uint32_t w2 = b.AddNode(Deg(8.45, 47.5).x, Deg(8.45, 47.5).y);
  uint32_t e1 = b.AddNode(Deg(8.55, 47.5).x, Deg(8.55, 47.5).y);
  uint32_t e2 = b.AddNode(Deg(8.60, 47.5).x, Deg(8.60, 47.5).y);
  // The last argument makes the road one-way, so each call adds one link. Link index 0 is then the
  // west road and index 1 the east road.
  b.AddRoad(w1, w2, 3800, 3, std::nullopt, {}, false);
  b.AddRoad(e1, e2, 3800, 3, std::nullopt, {}, false);
  WrittenNetwork w;
  MemoryFiles files;
  files.Set(Image(b, &w));
  CRoadNetwork net(&files);
  ASSERT_TRUE(net.Open("n", 9));
  geoPoint mid = Deg(8.50, 47.5);
  uint32_t link = kNoLink, dist = 0, from = kNoNode;
  std::optional<NodeRecord> r = net.FindNearestLink(mid, 10000, 1, true, &link, &dist, &from);
  ASSERT_TRUE(r);
  EXPECT_EQ(link, w.linkNumber[0]);
  EXPECT_EQ(from, w.nodeNumber[w1]);
  // The foot is on w2, 0.05 degrees away, or roughly 3.8 km at this latitude and within the 10000
  // m allowed. Measured to w1 it would be 0.10 degrees.
  EXPECT_EQ(dist, PointDistance(mid, Deg(8.45, 47.5)));
  // Beyond the far end of the west link only.
  r = net.FindNearestLink(Deg(8.46, 47.5), 10000, 1, false, &link, &dist);
  EXPECT_EQ(link, w.linkNumber[0]);
  EXPECT_EQ(dist, PointDistance(Deg(8.46, 47.5), Deg(8.45, 47.5)));
  // Farther than the maximum distance: nothing.
  EXPECT_FALSE(net.FindNearestLink(Deg(8.5, 47.7), 3218, 1, true, &link, &dist));
  EXPECT_EQ(link, kNoLink);
  EXPECT_EQ(dist, kNoDistance);
}

TEST(RoadNetwork, NearestLinkEqualsBruteForce) {
  netfiles::SynthOptions o;
  o.nodes = 2000;
  netfiles::Region region;
  netfiles::Manifest m;
  std::string edits, error;
  netfiles::Datasets d;
  ASSERT_TRUE(netfiles::GenerateRegion(o, &region, &m, &edits, &error)) << error;
  ASSERT_TRUE(netfiles::BuildDatasets(region, &d, &error)) << error;
  MemoryFiles files;
  files.Set(d.image);
  CRoadNetwork net(&files);
  ASSERT_TRUE(net.Open("x", 9));
  // Every link with its from-node and polyline.
  struct L {
    uint32_t number;
    uint32_t tileKey;
    uint8_t cls;
    std::vector<geoPoint> line;
  };
  std::vector<L> all;
  for (uint32_t n = 0; n < net.NodeCount(); ++n) {
    NodeRecord node = *net.GetNode(n);
    for (uint32_t i = 0; i < net.LinkCountOf(node); ++i) {
      LinkRecord l = *net.GetLink(net.FirstLinkOf(node) + i);
      L x{net.FirstLinkOf(node) + i, net.TileKeyOf(node.point()), l.roadClass(), {node.point()}};
      std::vector<geoPoint> shape;
      net.GetLinkShape(node.point(), l, &shape);
      x.line.insert(x.line.end(), shape.begin(), shape.end());
      // Needs every link of the region to have a far node, since the looked-up node is used
      // without a check.
      x.line.push_back(net.GetNode(l.farNode)->point());
      all.push_back(std::move(x));
    }
  }
  uint32_t x1 = 0xFFFFFFFFu, y1 = 0xFFFFFFFFu, x2 = 0, y2 = 0;
  for (const auto& n : d.network.nodes()) {
    x1 = std::min(x1, n.x), y1 = std::min(y1, n.y), x2 = std::max(x2, n.x), y2 = std::max(y2, n.y);
  }
  uint64_t s = 99;
  auto next = [&]() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  };
  for (int i = 0; i < 40; ++i) {
    geoPoint p{x1 + next() % (x2 - x1 + 1), y1 + next() % (y2 - y1 + 1)};
    uint32_t best = kNoDistance;
    std::vector<uint32_t> bestLinks;
    for (const L& l : all) {
      // The tile key holds x in its low and y in its high 16 bits, and a tile is 2^23 units wide.
      // The differences are signed so that a tile to the west gives -1 and not a huge number. A
      // link counts by the tile of its from-node, so one that passes close by but starts two tiles
      // away is left out, as in a search over one ring.
      int64_t dtx = static_cast<int64_t>(l.tileKey & 0xFFFF) - (p.x >> 23);
      int64_t dty = static_cast<int64_t>(l.tileKey >> 16) - (p.y >> 23);
      if (dtx < -1 || dtx > 1 || dty < -1 || dty > 1) continue;
      // Kilometres to metres, cut to a whole number. The cast must match the reader's, or ties and
      // the limits below would fall differently.
      uint32_t d0 = static_cast<uint32_t>(geoDistanceToLine(p, l.line.data(), static_cast<int32_t>(l.line.size()), nullptr, nullptr) * 1000.0);
      bool major = l.cls == 1 || l.cls == 5;
      // Classes 1 and 5 beyond 300 m, and class 7 at any distance, count by the distance to their
      // from-node instead of to their line. A class 1 link whose line is 400 m away but whose
      // from-node is 2000 m away enters with 2000; at exactly 300 m it would keep 300.
      if ((major && d0 > 300) || l.cls == 7) d0 = PointDistance(p, l.line.front());
      if (d0 > 3218) continue;
      if (d0 < best) {
        best = d0;
        bestLinks = {l.number};
      } else if (d0 == best) {
        bestLinks.push_back(l.number);
      }
    }
    uint32_t link = kNoLink, dist = 0;
    std::optional<NodeRecord> r = net.FindNearestLink(p, 3218, 1, true, &link, &dist);
    EXPECT_EQ(dist, best) << i;
    if (best != kNoDistance) {
      // Several links can be equally far, for instance the two directions of one road, so any of
      // the tied links is accepted.
      EXPECT_NE(std::find(bestLinks.begin(), bestLinks.end(), link), bestLinks.end()) << i;
    } else {
      EXPECT_FALSE(r);
    }
  }
}

// The bounded nearest-node walk against measuring every node of the tile, on a table of points: the
// nodes themselves and points a unit off them, midpoints of nodes (equal distances), the borders and
// corners of every tile, and pseudo-random points. A hand-made tile adds a lattice whose cell centres
// lie at equal distance from four nodes and two nodes at one position (the first in block order wins).
TEST(RoadNetwork, NearestNodeInTileEqualsScan) {
  uint64_t s = 777;
  auto next = [&]() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  };
  // Compares the two searches point by point and adds to ties the number of points where the
  // nearest distance is shared. Outside every tile both must return nothing, and such a point
  // isn't counted.
  auto compare = [](CRoadNetwork& net, const std::vector<geoPoint>& points, int* ties) {
    for (size_t i = 0; i < points.size(); ++i) {
      const geoPoint& p = points[i];
      std::optional<NodeRecord> want = net.NearestNodeInTileByScan(p);
      EXPECT_EQ(net.NearestNodeInTile(p), want) << i << " (" << p.x << ", " << p.y << ")";
      if (!want) continue;
      // Count the points where another node of the tile is exactly as far as the answer.
      std::vector<NodeRecord> nodes;
      ASSERT_TRUE(net.LoadTileNodes(net.FindTileOfPoint(p), &nodes));
      uint32_t best = PointDistance(p, want->point());
      int equal = 0;
      // The answer itself is among the nodes of the tile and counts as one, so only a total above
      // 1 is a tie.
      for (const NodeRecord& n : nodes) equal += PointDistance(p, n.point()) == best ? 1 : 0;
      *ties += equal > 1 ? 1 : 0;
    }
  };

  std::filesystem::path dir = std::filesystem::path(QVNET_FIXTURES) / "synth_10k" / "connectivity";
  // The skip returns from the whole test, so without the fixture the lattice part further down
  // doesn't run either.
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no synth_10k fixture at " << dir;
  CRoadNetwork net;
  ASSERT_TRUE(net.Open(dir.string(), 9)) << net.LastError();
  std::vector<geoPoint> points;
  for (uint32_t i = 0; i + 1 < net.NodeCount(); i += 9) {
    NodeRecord a = *net.GetNode(i), b = *net.GetNode(next() % net.NodeCount());
    points.push_back(a.point());
    points.push_back({a.x + 1, a.y - 1});
    // The sums are taken in 64 bits, as two coordinates of 3,000,000,000 add up to more than 32
    // bits hold. The midpoint may fall into a tile of neither node, or into none at all.
    points.push_back({static_cast<uint32_t>((uint64_t{a.x} + b.x) / 2), static_cast<uint32_t>((uint64_t{a.y} + b.y) / 2)});
  }
  uint32_t size = net.TileSize();
  for (int t = 0; t < net.TileCount(); ++t) {
    uint32_t key = net.Tile(t).key;
    // The lowest coordinates that belong to the tile. The highest are x0 + size - 1 and y0 + size
    // - 1; one unit more is already the neighbour.
    uint32_t x0 = (key & 0xFFFF) * size, y0 = (key >> 16) * size;
    for (uint32_t f : {0u, 1u, size / 3, size / 2, size - 1}) {
      points.push_back({x0 + f, y0});
      points.push_back({x0 + f, y0 + size - 1});
      points.push_back({x0, y0 + f});
      points.push_back({x0 + size - 1, y0 + f});
    }
    for (int k = 0; k < 40; ++k) points.push_back({x0 + next() % size, y0 + next() % size});
  }
  int ties = 0;
  compare(net, points, &ties);
  // Guards the test itself: without a single tie, the rule for choosing among equally near nodes
  // would not have been tried.
  EXPECT_GT(ties, 0);

  // A lattice of 20 x 20 nodes 0.002 degrees apart, two nodes at one spot with different links.
  NetworkBuilder b;
  std::vector<uint32_t> lattice;
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 20; ++c) {
      geoPoint q = Deg(8.40 + 0.002 * c, 47.40 + 0.002 * r);
      lattice.push_back(b.AddNode(q.x, q.y, static_cast<uint32_t>(r * 20 + c + 1), 0));
    }
  }
  geoPoint twin = Deg(8.4101, 47.4101);
  uint32_t t1 = b.AddNode(twin.x, twin.y, 901, 0), t2 = b.AddNode(twin.x, twin.y, 902, 0);
  // The twins have equal coordinates, so their links must tell the records apart: t1 gets one road
  // and t2 two. If the search picked the wrong twin, the comparison of the records would fail.
  b.AddRoad(t1, lattice[0], 1500, 0x09, std::nullopt);
  b.AddRoad(t2, lattice[1], 1500, 0x09, std::nullopt);
  b.AddRoad(t2, lattice[2], 1500, 0x09, std::nullopt);
  MemoryFiles latticeFiles;
  latticeFiles.Set(Image(b));
  CRoadNetwork small(&latticeFiles);
  ASSERT_TRUE(small.Open("n", 9)) << small.LastError();
  std::vector<geoPoint> table = {twin, {twin.x + 3, twin.y}, Deg(8.4102, 47.4102), Deg(8.0, 47.0), Deg(8.999, 47.999)};
  // 19 x 19 cells lie between 20 x 20 nodes. Each gives its centre, with four nodes around it, and
  // the middle of one edge, with a node at either end, so 722 points in all.
  for (int r = 0; r < 19; ++r) {
    for (int c = 0; c < 19; ++c) {
      geoPoint lo = Deg(8.40 + 0.002 * c, 47.40 + 0.002 * r), hi = Deg(8.402 + 0.002 * c, 47.402 + 0.002 * r);
      table.push_back({static_cast<uint32_t>((uint64_t{lo.x} + hi.x) / 2), static_cast<uint32_t>((uint64_t{lo.y} + hi.y) / 2)});
      table.push_back({static_cast<uint32_t>((uint64_t{lo.x} + hi.x) / 2), lo.y});
    }
  }
  int latticeTies = 0;
  compare(small, table, &latticeTies);
  EXPECT_GT(latticeTies, 100);
}

TEST(RoadNetwork, CorruptFilesGiveClearErrors) {
  SmallNetwork s;
  WrittenNetwork w;
  const NetworkImage good = Image(s.b, &w);
  // A node record takes 12 bytes. The count, 7 here, is also the first far node number that is out
  // of range, and one case below writes just that.
  uint32_t nodes = static_cast<uint32_t>(good.nodesDat.size() / 12);
  struct Case {
    const char* what;
    std::function<void(MemoryFiles&)> mutate;
    // Does the lookup that should meet the damage and returns true if it failed as expected.
    std::function<bool(CRoadNetwork&)> lookupFails;  // null: the open must fail
    const char* message;
    bool damage = true;  // a failed lookup is kept as the network's damage (else only the name or shape is lost)
  };
  // The cases write at fixed offsets. An 18-byte entry of Nodes.ind has its key at 0, its first
  // node at 4, its node count at 8 and its NameShap.dat offset at 10; an 11-byte link has its far
  // node at 0, its name at 6 and its shape at 8. The first tile holds nodes 0 to 4 and the second
  // starts at 5, so a start of 0 overlaps, and a count of 500 runs past the 7 nodes.
  std::vector<Case> cases = {
      {"ConnVer shorter than its version", [](MemoryFiles& f) { f.files["ConnVer.dat"].resize(8); }, nullptr, "needs 16 bytes"},
      {"version 5", [](MemoryFiles& f) { testing::Put32(f.files["ConnVer.dat"], 0, 5); }, nullptr, "version 5"},
      {"empty Nodes.ind", [](MemoryFiles& f) { f.files["Nodes.ind"].clear(); }, nullptr, "empty tile directory"},
      {"directory out of order",
       [](MemoryFiles& f) {
         std::string& d = f.files["Nodes.ind"];
         // Swaps the two entries, so that the keys fall instead of rise.
         d = d.substr(18, 18) + d.substr(0, 18);
       },
       nullptr, "not above"},
      {"duplicate key", [](MemoryFiles& f) { f.files["Nodes.ind"].replace(18, 4, f.files["Nodes.ind"].substr(0, 4)); }, nullptr, "not above"},
      {"tile range past Nodes.dat", [](MemoryFiles& f) { testing::Put16(f.files["Nodes.ind"], 18 + 8, 500); }, nullptr, "run past Nodes.dat"},
      {"overlapping ranges", [](MemoryFiles& f) { testing::Put32(f.files["Nodes.ind"], 18 + 4, 0); }, nullptr, "overlaps"},
      {"block past NameShap.dat", [](MemoryFiles& f) { testing::Put32(f.files["Nodes.ind"], 10, 100000); }, nullptr, "runs past NameShap.dat"},
      // Cut or emptied files: what the lengths and the directory fix is checked at the open.
      {"Nodes.dat cut inside a record", [](MemoryFiles& f) { f.files["Nodes.dat"].resize(f.files["Nodes.dat"].size() - 5); },
       nullptr, "Nodes.dat: "},
      {"Nodes.dat without its last node", [](MemoryFiles& f) { f.files["Nodes.dat"].resize(f.files["Nodes.dat"].size() - 12); },
       nullptr, "one of the two is cut"},
      {"Edges.dat cut inside a record", [](MemoryFiles& f) { f.files["Edges.dat"].resize(f.files["Edges.dat"].size() - 3); },
       nullptr, "not a whole number of 11-byte link records"},
      {"NodeIDs.dat emptied", [](MemoryFiles& f) { f.files["NodeIDs.dat"].clear(); }, nullptr, "NodeIDs.dat: 0 bytes"},
      {"Nodes.ind cut inside an entry", [](MemoryFiles& f) { f.files["Nodes.ind"].resize(f.files["Nodes.ind"].size() - 1); },
       nullptr, "not a whole number of 18-byte tile entries"},
      {"Nodes.ind without its last entry", [](MemoryFiles& f) { f.files["Nodes.ind"].resize(f.files["Nodes.ind"].size() - 18); },
       nullptr, "the tiles hold"},
      {"link word past Edges.dat", [](MemoryFiles& f) { testing::Put32(f.files["Nodes.dat"], 8, 0xF0000000u); },
       [](CRoadNetwork& n) { return !n.GetNode(0); }, "run past Edges.dat"},
      {"far node at the node count", [&](MemoryFiles& f) { testing::Put32(f.files["Edges.dat"], 0, nodes); },
       [](CRoadNetwork& n) { return !n.GetLink(0); }, "link 0: far node 7 outside Nodes.dat (7 nodes)"},
      {"Edges.dat emptied while Nodes.dat refers to its links", [](MemoryFiles& f) { f.files["Edges.dat"].clear(); },
       [](CRoadNetwork& n) { return !n.GetNode(0); }, "links 0+1 run past Edges.dat (0 links: Edges.dat is empty)"},
      // Main Street's link from a (node 3), pointed at the lonely node (node 0) 54 km away: 7600 m cannot
      // reach it.
      {"link shorter than the straight line to its far node",
       [&](MemoryFiles& f) { testing::Put32(f.files["Edges.dat"], 11 * w.linkNumber[0], w.nodeNumber[s.lonely]); },
       [&](CRoadNetwork& n) {
         const uint32_t link = w.linkNumber[0], from = w.nodeNumber[s.a];
         std::optional<LinkRecord> l = n.GetLink(link);
         // far is read through the altered record and is a valid node, so GetLink raises no
         // objection. Only comparing the length with the distance between the nodes shows the
         // damage.
         std::optional<NodeRecord> a = n.GetNode(from), far = n.GetNode(l->farNode);
         return !n.LinkLengthPlausible(link, *l, from, *a, *far);
       },
       "(node 3 -> 0): 7600 m long where its two nodes lie 5"},
      {"name past its part", [](MemoryFiles& f) { testing::Put16(f.files["Edges.dat"], 6, 20); },
       [](CRoadNetwork& n) {
         std::string name;
         // Node 0 is the lonely node and doesn't own link 0. Its point serves here because it lies
         // in the same tile as the link's from-node.
         return !n.GetLinkName(n.GetNode(0)->point(), *n.GetLink(0), &name);
       },
       "runs past the names part", false},
      {"shape past its part", [](MemoryFiles& f) { testing::Put16(f.files["Edges.dat"], 8, 40); },
       [](CRoadNetwork& n) {
         std::vector<geoPoint> shape;
         return !n.GetLinkShape(n.GetNode(0)->point(), *n.GetLink(0), &shape);
       },
       "runs past the shapes part", false},
      {"node block out of order",
       [](MemoryFiles& f) {
         std::string& d = f.files["Nodes.dat"];
         // Swaps the first two records of the block and keeps the rest, so each record is valid by
         // itself and only the order is wrong.
         d = d.substr(12, 12) + d.substr(0, 12) + d.substr(24);
       },
       [](CRoadNetwork& n) { return !n.GetNode(0); }, "out of (y, x) order"},
      {"node outside its tile", [&](MemoryFiles& f) { testing::Put32(f.files["Nodes.dat"], 0, Deg(10.5, 47.1).x); },
       [](CRoadNetwork& n) { return !n.GetNode(1); }, "outside its tile"},
  };
  // The sound network: every link reaches its far node.
  {
    MemoryFiles files;
    files.Set(good);
    CRoadNetwork net(&files);
    ASSERT_TRUE(net.Open("n", 9));
    for (uint32_t from = 0; from < net.NodeCount(); ++from) {
      std::optional<NodeRecord> node = net.GetNode(from);
      ASSERT_TRUE(node);
      for (uint32_t k = 0; k < net.LinkCountOf(*node); ++k) {
        const uint32_t link = net.FirstLinkOf(*node) + k;
        std::optional<LinkRecord> l = net.GetLink(link);
        ASSERT_TRUE(l);
        // The spur ends at no node, so there is no straight line to hold its length against.
        if (l->farNode == kNoNode) continue;
        EXPECT_TRUE(net.LinkLengthPlausible(link, *l, from, *node, *net.GetNode(l->farNode))) << net.LastError();
      }
    }
    // Reading every node and link of an intact network must leave no damage recorded, or the
    // damage checks below would prove nothing.
    EXPECT_EQ(net.Damage(), "");
  }
  for (const Case& c : cases) {
    MemoryFiles files;
    files.Set(good);
    // Each case starts from a fresh copy of the good image and is altered before the open, so no
    // case sees the change of another.
    c.mutate(files);
    CRoadNetwork net(&files);
    bool opened = net.Open("n", 9);
    if (!c.lookupFails) {
      EXPECT_FALSE(opened) << c.what;
      EXPECT_FALSE(net.IsOpen()) << c.what;
      // A failed open must leave the reader closed and empty, not half filled.
      EXPECT_EQ(net.NodeCount(), 0u) << c.what;
    } else {
      ASSERT_TRUE(opened) << c.what << ": " << net.LastError();
      EXPECT_TRUE(net.Damage().empty()) << c.what << ": the open reads no record";
      // Has to run before Damage is checked, because this lookup is what comes upon the damage.
      EXPECT_TRUE(c.lookupFails(net)) << c.what;
      // Met at first use: kept as the network's damage, naming the file.
      EXPECT_EQ(net.Damage(), c.damage ? net.LastError() : std::string()) << c.what;
      if (c.damage) EXPECT_NE(net.Damage().find(".dat: "), std::string::npos) << c.what << ": " << net.Damage();
    }
    // Checked last for both kinds of case: LastError then holds the message of the failed open or
    // of the failed lookup.
    EXPECT_NE(net.LastError().find(c.message), std::string::npos) << c.what << ": " << net.LastError();
  }
}

}  // namespace
}  // namespace kelvarn
