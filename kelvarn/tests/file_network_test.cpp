#include <kelvarn/network_access.h>

#include <set>

#include <gtest/gtest.h>
#include <kelvarn/geometry.h>
#include <kelvarn/route_state.h>
#include <netfiles/builder.h>

#include "net_fixture.h"

namespace kelvarn {
namespace {

using netfiles::NetworkBuilder;
using testing::Deg;

// A crossing J with two-way arms to N, E, S and W (class 3, named), a one-way spur from E to a dead end
// D (class 3), a lonely one-link node L -> J (class 14, unnamed), and two nodes at one position.
struct Cross {
  NetworkBuilder b;
  netfiles::WrittenNetwork w;
  testing::MemoryFiles files;
  RouteStateContainer state{&files};
  CFileNetwork net{&state};
  uint32_t J, N, E, S, W, D, L, P1, P2;
  geoPoint pJ = Deg(8.50, 47.50), pN = Deg(8.50, 47.51), pE = Deg(8.51, 47.50), pS = Deg(8.50, 47.49),
           pW = Deg(8.49, 47.50), pD = Deg(8.52, 47.50), pL = Deg(8.48, 47.52), pP = Deg(8.40, 47.40);
  Cross() {
    auto add = [&](geoPoint p) { return b.AddNode(p.x, p.y, 0, 0); };
    J = add(pJ), N = add(pN), E = add(pE), S = add(pS), W = add(pW), D = add(pD), L = add(pL);
    P1 = add(pP), P2 = add(pP);
    b.AddRoad(J, N, 1112, 3, std::string("North Street"));
    b.AddRoad(J, E, 752, 3, std::string("East Street"));
    b.AddRoad(J, S, 1112, 3, std::string("South Street"));
    b.AddRoad(W, J, 752, 3, std::string("West Street"));
    b.AddRoad(E, D, 120, 3, std::nullopt, {}, false);
    b.AddRoad(L, J, 2000, 14, std::nullopt, {}, false);
    b.AddRoad(P1, J, 12000, 2, std::string("Far Road"));
    netfiles::NetworkImage image;
    std::string error;
    EXPECT_TRUE(netfiles::BuildImage(b, {}, &image, &w, &error)) << error;
    files.Set(image);
    EXPECT_TRUE(state.OpenNetwork("x"));
  }
  uint32_t Num(uint32_t builderNode) const { return w.nodeNumber[builderNode]; }
  // The record of node `to` reached from node `from`.
  std::pair<SearchNode, SearchNode> Reached(uint32_t from, uint32_t to) {
    SearchNode parent{Num(from), 0, 0, 0, kNoRecord};
    std::optional<NodeRecord> f = state.network().GetNode(Num(from));
    SearchNode rec{Num(to), 0, 0, 0, 0};
    for (uint32_t i = 0; i < state.network().LinkCountOf(*f); ++i) {
      std::optional<LinkRecord> l = state.network().GetLink(state.network().FirstLinkOf(*f) + i);
      if (l->farNode == Num(to)) rec.tag = static_cast<uint16_t>(i);
    }
    return {rec, parent};
  }
  std::set<uint32_t> HandOut(const SearchNode& rec, const SearchNode* parent) {
    std::set<uint32_t> out;
    net.BeginLinks(rec, parent);
    LinkOutput o;
    while (net.NextLink(&o)) out.insert(o.farNode);
    return out;
  }
  void AddEdit(geoPoint a, geoPoint b, uint32_t flags, uint32_t code = 0x11070840) {
    RoadEdit e = testing::MakeEdit(a, b, flags, code);
    state.edits().AddRoadEdit(&e);
  }
};

TEST(FileNetwork, LinkHandOut) {
  Cross c;
  c.net.PrepareNetwork(nullptr);
  SearchNode seed{c.Num(c.J), 1, 0, 0, kNoRecord};
  EXPECT_EQ(c.HandOut(seed, nullptr), (std::set<uint32_t>{c.Num(c.N), c.Num(c.E), c.Num(c.S), c.Num(c.W), c.Num(c.P1)}));
  auto [fromW, w] = c.Reached(c.W, c.J);
  EXPECT_EQ(c.HandOut(fromW, &w), (std::set<uint32_t>{c.Num(c.N), c.Num(c.E), c.Num(c.S), c.Num(c.P1)}));  // no U-turn

  // Closure of J -> N (A = J, B = N, A->B closed), and a turn restriction on W -> J allowing side 1
  // (left when heading east: north) and straight on only.
  c.AddEdit(c.pJ, c.pN, 0x3E);
  c.AddEdit(c.pW, c.pJ, 0x01 | 0x04 | 0x02 | 0x30);
  EXPECT_EQ(c.net.PrepareNetwork(nullptr), c.state.network().NodeCount());
  EXPECT_FALSE(c.state.editsChanged()[0]);
  EXPECT_EQ(c.HandOut(seed, nullptr), (std::set<uint32_t>{c.Num(c.E), c.Num(c.S), c.Num(c.W), c.Num(c.P1)}));
  auto [fromW2, w2] = c.Reached(c.W, c.J);
  EXPECT_EQ(c.HandOut(fromW2, &w2), (std::set<uint32_t>{c.Num(c.E)}));  // N closed, S and P1 on side 2
  auto [fromN, n] = c.Reached(c.N, c.J);
  EXPECT_EQ(c.HandOut(fromN, &n), (std::set<uint32_t>{c.Num(c.E), c.Num(c.S), c.Num(c.W), c.Num(c.P1)}));

  // The dead end hands out nothing; a node with one link: BeginLinks false, NextLink still hands it out.
  SearchNode dead{c.Num(c.D), 0, 0, 0, kNoRecord};
  EXPECT_FALSE(c.net.BeginLinks(dead, nullptr));
  EXPECT_TRUE(c.HandOut(dead, nullptr).empty());
  SearchNode lonely{c.Num(c.L), 0, 0, 0, kNoRecord};
  EXPECT_FALSE(c.net.BeginLinks(lonely, nullptr));
  LinkOutput o;
  EXPECT_TRUE(c.net.NextLink(&o));
  EXPECT_EQ(o.farNode, c.Num(c.J));
  EXPECT_EQ(o.classByte, 14);
  EXPECT_EQ(o.editFlags, kNoEditEntry);
  EXPECT_FALSE(c.net.NextLink(&o));
}

TEST(FileNetwork, NamesLengthsAndPositions) {
  Cross c;
  std::string text;
  auto [fromL, l] = c.Reached(c.L, c.J);
  ASSERT_TRUE(c.net.GetLinkName(fromL, &l, &text));
  EXPECT_EQ(text, "Trail");
  auto [toD, e] = c.Reached(c.E, c.D);
  ASSERT_TRUE(c.net.GetLinkName(toD, &e, &text));
  EXPECT_EQ(text, "Local Road");
  auto [toN, j] = c.Reached(c.J, c.N);
  ASSERT_TRUE(c.net.GetLinkName(toN, &j, &text));
  EXPECT_EQ(text, "North Street");
  // Stored 12 units (120 m at scale 10).
  EXPECT_EQ(c.net.GetLinkLength(toD, &e), 12u);
  c.net.SetMetres(true);
  EXPECT_EQ(c.net.GetLinkLength(toD, &e), 120u);
  c.net.SetMetres(false);
  EXPECT_EQ(c.net.GetDistanceToPoint(SearchNode{c.Num(c.J)}, c.pE), PointDistance(c.pJ, c.pE) / 10);
  uint32_t dupLow = std::min(c.Num(c.P1), c.Num(c.P2));
  EXPECT_TRUE(c.net.IsDuplicatePosition(dupLow));
  EXPECT_TRUE(c.net.IsDuplicatePosition(dupLow + 1));
  EXPECT_FALSE(c.net.IsDuplicatePosition(c.Num(c.J)));
  c.net.SetValueA(5);
  EXPECT_EQ(c.net.ValueA(), 5u);
}

TEST(FileNetwork, AttachPoint) {
  Cross c;
  geoPoint p = Deg(8.5002, 47.505);  // beside North Street
  Attachment a;
  ASSERT_TRUE(c.net.AttachPoint(p, &a, 42));
  EXPECT_EQ(a.value, 42u);
  EXPECT_EQ(a.hasReverse, 1u);
  std::string name;
  c.net.GetAttachmentName(a, &name);
  EXPECT_EQ(name, "North Street");
  std::optional<LinkRecord> rev = c.state.network().GetLink(a.reverseLink);
  EXPECT_EQ(rev->farNode, a.fromNode);
  EXPECT_EQ(c.net.GetUsableFlags(a), 3);
  // Attaching the same point again gives the stored attachment without a new search.
  c.state.network().SetSkipClass15(false);
  Attachment again;
  ASSERT_TRUE(c.net.AttachPoint(p, &again, 7));
  EXPECT_EQ(again.value, 42u);
  EXPECT_EQ(c.net.AttachmentCount(), 1u);
  // The one-way spur has no reverse link.
  Attachment spur;
  ASSERT_TRUE(c.net.AttachPoint(Deg(8.515, 47.5001), &spur, 0));
  EXPECT_EQ(spur.hasReverse, 0u);
  EXPECT_EQ(c.net.GetUsableFlags(spur), 1);
  // Lengths from the attachment toward the ends add up to the link.
  uint32_t toStart = 0, toEnd = 0;
  c.net.SetMetres(true);
  ASSERT_TRUE(c.net.GetAttachmentLength(a, false, false, &toStart));
  ASSERT_TRUE(c.net.GetAttachmentLength(a, false, true, &toEnd));
  EXPECT_NEAR(static_cast<double>(toStart + toEnd), PointDistance(c.pJ, c.pN), 2.0);
  // Far from every road: no attachment.
  EXPECT_FALSE(c.net.AttachPoint(Deg(9.5, 46.5), &a, 0));
}

TEST(FileNetwork, ReverseLinkNeedsEqualClassAndName) {
  NetworkBuilder b;
  geoPoint pa = Deg(8.5, 47.5), pb = Deg(8.51, 47.5);
  uint32_t A = b.AddNode(pa.x, pa.y), B = b.AddNode(pb.x, pb.y);
  b.AddRoad(A, B, 750, 3, std::string("Road"), {}, false);
  b.AddRoad(B, A, 750, 2, std::string("Road"), {}, false);      // other class
  b.AddRoad(B, A, 750, 3, std::string("Other"), {}, false);     // other name
  b.AddRoad(B, A, 750, 3, std::string("Road"), {}, false);      // the reverse link
  netfiles::NetworkImage image;
  netfiles::WrittenNetwork w;
  std::string error;
  ASSERT_TRUE(netfiles::BuildImage(b, {}, &image, &w, &error));
  testing::MemoryFiles files;
  files.Set(image);
  RouteStateContainer state(&files);
  ASSERT_TRUE(state.OpenNetwork("x"));
  CFileNetwork net(&state);
  Attachment a;
  ASSERT_TRUE(net.AttachPoint(Deg(8.503, 47.5001), &a, 0));
  // The nearest link may be any of the four (all on one line); the first found is A -> B.
  ASSERT_EQ(a.link, w.linkNumber[0]);
  EXPECT_EQ(a.reverseLink, w.linkNumber[3]);
}

// The shape between two stops of one link, in the direction of travel, through the network access
// interface; a one-way road gives none against its direction.
TEST(FileNetwork, ShapeBetweenTwoStopsOfOneLink) {
  NetworkBuilder b;
  geoPoint pa = Deg(8.60, 47.5), pb = Deg(8.64, 47.5), pc = Deg(8.60, 47.6), pd = Deg(8.62, 47.6);
  uint32_t A = b.AddNode(pa.x, pa.y), B = b.AddNode(pb.x, pb.y), C = b.AddNode(pc.x, pc.y), D = b.AddNode(pd.x, pd.y);
  std::vector<geoPoint> shape = {Deg(8.61, 47.5), Deg(8.62, 47.5), Deg(8.63, 47.5)};
  b.AddRoad(A, B, 3000, 3, std::string("Long Road"), shape);
  b.AddRoad(C, D, 1500, 3, std::string("One Way"), {Deg(8.61, 47.6)}, false);
  netfiles::NetworkImage image;
  netfiles::WrittenNetwork w;
  std::string error;
  ASSERT_TRUE(netfiles::BuildImage(b, {}, &image, &w, &error)) << error;
  testing::MemoryFiles files;
  files.Set(image);
  RouteStateContainer state(&files);
  ASSERT_TRUE(state.OpenNetwork("x"));
  CFileNetwork file(&state);
  CNetworkAccess& net = file;
  auto xs = [](const std::vector<geoPoint>& pts) {
    std::vector<uint32_t> out;
    for (const geoPoint& p : pts) out.push_back(p.x);
    return out;
  };
  Attachment west, east, same;
  ASSERT_TRUE(net.AttachPoint(Deg(8.605, 47.5001), &west, 0));
  ASSERT_TRUE(net.AttachPoint(Deg(8.625, 47.5001), &east, 0));
  ASSERT_TRUE(net.AttachPoint(Deg(8.6075, 47.5001), &same, 0));
  struct Case {
    const Attachment *from, *to;
    std::vector<uint32_t> want;
  } cases[] = {
      {&west, &east, {west.projX, Deg(8.61, 47.5).x, Deg(8.62, 47.5).x, east.projX}},
      {&east, &west, {east.projX, Deg(8.62, 47.5).x, Deg(8.61, 47.5).x, west.projX}},
      {&west, &same, {west.projX, same.projX}},  // one segment: straight from one to the other
      {&same, &west, {same.projX, west.projX}},
  };
  for (const Case& k : cases) {
    std::vector<geoPoint> pts;
    EXPECT_TRUE(net.AddAttachmentShape(*k.from, *k.to, &pts));
    EXPECT_EQ(xs(pts), k.want);
  }
  // From a vertex back to a point on the first segment, positions given directly.
  std::vector<geoPoint> pts;
  LinkPosition v3{3, true, {}}, s1{1, false, {west.projX, west.projY}};
  ASSERT_TRUE(net.AddPartialShape(west, v3, s1, &pts));
  geoPoint v3Point{};
  ASSERT_TRUE(net.GetLinkPoint(west, 3, &v3Point));
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(pts.front().x, v3Point.x);
  EXPECT_EQ(pts.back().x, west.projX);
  // The one-way road: with its direction only.
  Attachment first, second;
  ASSERT_TRUE(net.AttachPoint(Deg(8.605, 47.6001), &first, 0));
  ASSERT_TRUE(net.AttachPoint(Deg(8.615, 47.6001), &second, 0));
  pts.clear();
  EXPECT_TRUE(net.AddAttachmentShape(first, second, &pts));
  EXPECT_EQ(xs(pts), (std::vector<uint32_t>{first.projX, Deg(8.61, 47.6).x, second.projX}));
  pts.clear();
  EXPECT_FALSE(net.AddAttachmentShape(second, first, &pts));
  EXPECT_TRUE(pts.empty());
  // Stops of two different roads.
  EXPECT_FALSE(net.AddAttachmentShape(west, first, &pts));
  // A point on a segment 0, which no road has (a damaged attachment from a caller).
  Attachment noSegment = first;
  noSegment.atVertex = 0;
  noSegment.index = 0;
  EXPECT_FALSE(net.AddAttachmentShape(noSegment, second, &pts));
  EXPECT_FALSE(net.AddAttachmentShape(first, noSegment, &pts));
  EXPECT_TRUE(pts.empty());
}

TEST(FileNetwork, ApplyRoadEditsDirectionsAndSkips) {
  Cross c;
  // A -> B closed on East Street given from E to J: the link J -> E (from-node nearer B) takes the
  // B -> A bits, E -> J the A -> B bits.
  c.AddEdit(c.pE, c.pJ, 0x3E);
  // Class mismatch (a class-2 code on a class-3 road) and an edit 300 m off the network: passed over.
  c.AddEdit(c.pJ, c.pS, 0x00, 0x11070810);
  c.AddEdit(Deg(8.485, 47.497), Deg(8.485, 47.4935), 0x00);
  c.net.PrepareNetwork(nullptr);
  auto linkBetween = [&](uint32_t from, uint32_t to) {
    std::optional<NodeRecord> f = c.state.network().GetNode(c.Num(from));
    for (uint32_t i = 0; i < c.state.network().LinkCountOf(*f); ++i) {
      uint32_t ln = c.state.network().FirstLinkOf(*f) + i;
      if (c.state.network().GetLink(ln)->farNode == c.Num(to)) return ln;
    }
    return kNoLink;
  };
  bool entry = false;
  EXPECT_EQ(c.net.EditFlags(linkBetween(c.E, c.J), &entry), 0x0C);  // A -> B: bit 0 clear, turns kept
  EXPECT_TRUE(entry);
  EXPECT_EQ(c.net.EditFlags(linkBetween(c.J, c.E)), 0x0D);
  EXPECT_EQ(c.net.EditFlags(linkBetween(c.J, c.S), &entry), kNoEditEntry);
  EXPECT_FALSE(entry);
  EXPECT_EQ(c.net.AttachmentCount(), 0u);  // edits are not route stops
}

TEST(FileNetwork, EditAtJunctionLandsOnItsOwnRoad) {
  // A is the crossing J, where West Street (the same class) also ends: attaching A would pick a link of
  // whichever road comes first; attaching M picks East Street.
  Cross c;
  c.AddEdit(c.pJ, c.pE, 0x3E);
  c.net.PrepareNetwork(nullptr);
  std::optional<NodeRecord> j = c.state.network().GetNode(c.Num(c.J));
  for (uint32_t i = 0; i < c.state.network().LinkCountOf(*j); ++i) {
    uint32_t ln = c.state.network().FirstLinkOf(*j) + i;
    uint32_t far = c.state.network().GetLink(ln)->farNode;
    bool entry = false;
    c.net.EditFlags(ln, &entry);
    EXPECT_EQ(entry, far == c.Num(c.E)) << far;
  }
}

}  // namespace
}  // namespace kelvarn
