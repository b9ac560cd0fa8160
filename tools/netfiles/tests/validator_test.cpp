/*
 * Damages freshly generated outputs one way at a time and checks that the checker, or the info
 * text, reports that damage. Each table entry pairs a mutation with a piece of the message it must
 * cause. A mutation either patches bytes at fixed record offsets, edits the speed table as text,
 * or decodes the host roads, changes one feature and encodes them again. Where a suitable node or
 * link is needed, the network is opened first to find it and the file is rewritten afterwards.
 */
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <kelvarn/geometry.h>
#include <kelvarn/road_network.h>
#include <plat/testing/environment.h>

#include "helpers.h"

namespace netfiles {
namespace {

namespace fs = std::filesystem;
using testing::Slurp;
using testing::Spit;

// Stores v little-endian over four existing bytes. The string is never grown, so at + 4 must not
// exceed its size.
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Finds a node by a predicate over (node number, record, second word).
uint32_t FindNode(const fs::path& dir, const std::function<bool(kelvarn::CRoadNetwork&, uint32_t)>& pred) {
  // Scans upwards and returns the lowest matching node number, or kNone when nothing matches;
  // callers that use the number as a file offset must check for kNone first.
  kelvarn::CRoadNetwork net;
  EXPECT_TRUE(net.Open((dir / "connectivity").string()));
  for (uint32_t n = 0; n < net.NodeCount(); ++n)
    if (pred(net, n)) return n;
  return kNone;
}

// A node's links are numbered consecutively from FirstLinkOf, so this walks one run of them. A
// node with fewer than two outgoing links does not qualify, whatever their class.
bool AllLinksClass(kelvarn::CRoadNetwork& net, uint32_t n, std::initializer_list<uint8_t> classes) {
  kelvarn::NodeRecord r = *net.GetNode(n);
  if (net.LinkCountOf(r) < 2) return false;
  for (uint32_t i = 0; i < net.LinkCountOf(r); ++i) {
    uint8_t c = net.GetLink(net.FirstLinkOf(r) + i)->roadClass();
    if (std::find(classes.begin(), classes.end(), c) == classes.end()) return false;
  }
  return true;
}

TEST(Validator, OneMutationPerRuleIsFlagged) {
  struct Case {
    const char* rule;
    std::function<void(const fs::path&)> mutate;
    const char* expect;
    const char* absent = nullptr;  // a problem that must not be listed (null: none)
  };
  // The offsets used below follow the record sizes: 12 bytes a node in Nodes.dat, 11 a link in
  // Edges.dat, 8 a node in NodeIDs.dat.
  std::vector<Case> cases = {
      {"a moved node",
       [](const fs::path& d) {
         std::string b = Slurp(d / "connectivity/Nodes.dat");
         uint32_t x = 0;
         // Offset 12 is the first word of node 1. It is assembled from its highest byte down, the
         // reverse of how Put32 lays it out, and put back 3 units larger.
         for (int i = 3; i >= 0; --i) x = x << 8 | static_cast<uint8_t>(b[12 + static_cast<size_t>(i)]);
         Put32(b, 12, x + 3);
         Spit(d / "connectivity/Nodes.dat", b);
       },
       "not on a host feature end"},
      {"a missing reverse link",
       [](const fs::path& d) {
         // Re-class one link of a two-way street pair: its partner loses its reverse link.
         kelvarn::CRoadNetwork net;
         ASSERT_TRUE(net.Open((d / "connectivity").string()));
         uint32_t target = kNone;
         // The loop condition stops the scan at the first link whose class byte is 0x02.
         for (uint32_t l = 0; l < net.LinkCount() && target == kNone; ++l)
           if (net.GetLink(l)->classByte == 0x02) target = l;
         ASSERT_NE(target, kNone);
         net.Close();
         std::string b = Slurp(d / "connectivity/Edges.dat");
         // The class byte is the last of a link's 11 bytes: for link 7 it is byte 7 * 11 + 10 =
         // 87.
         b[target * 11 + 10] = 0x03;
         Spit(d / "connectivity/Edges.dat", b);
       },
       "without its reverse link"},
      {"a non-zero second word where rule 3 says 0",
       [](const fs::path& d) {
         // A node whose links are all of class 2 or 3 gives no way onto a class 1 or 5 road, so
         // its second word has to be 0 and 77 breaks the rule.
         uint32_t n = FindNode(d, [](kelvarn::CRoadNetwork& net, uint32_t k) { return AllLinksClass(net, k, {2, 3}); });
         ASSERT_NE(n, kNone);
         std::string b = Slurp(d / "connectivity/NodeIDs.dat");
         // The second word lies 4 bytes into the node's 8: for node 5 that is offset 44.
         Put32(b, n * 8 + 4, 77);
         Spit(d / "connectivity/NodeIDs.dat", b);
       },
       "second word 77 where no class-1/5 road may be entered"},
      {"a zero second word at a node the manifest does not list",
       [](const fs::path& d) {
         // The interchange the manifest excuses already has a zero second word, so this search
         // cannot pick it.
         uint32_t n = FindNode(d, [](kelvarn::CRoadNetwork& net, uint32_t k) { return net.GetNodeId2(k) != 0; });
         ASSERT_NE(n, kNone);
         std::string b = Slurp(d / "connectivity/NodeIDs.dat");
         Put32(b, n * 8 + 4, 0);
         Spit(d / "connectivity/NodeIDs.dat", b);
       },
       "second word 0 where class 1/5 may be entered"},
      {"an unknown feature code",
       [](const fs::path& d) {
         std::string b = Slurp(d / "roads/HostRoads.qrd");
         Put32(b, 32, 0x12345678);
         Spit(d / "roads/HostRoads.qrd", b);
       },
       "unknown feature code (0x12345678)"},
      {"a feature whose two ends coincide",
       [](const fs::path& d) {
         std::vector<HostFeature> f;
         std::string error;
         ASSERT_TRUE(ParseHostRoads(Slurp(d / "roads/HostRoads.qrd"), &f, &error));
         // Changing the decoded feature and encoding the list again keeps the file readable, so
         // the complaint is about the feature and not about the file's layout.
         f[5].points.back() = f[5].points.front();
         Spit(d / "roads/HostRoads.qrd", HostRoadsBytes(f));
       },
       "its two ends coincide"},
      {"a 255-byte name",
       [](const fs::path& d) {
         std::vector<HostFeature> f;
         std::string error;
         ASSERT_TRUE(ParseHostRoads(Slurp(d / "roads/HostRoads.qrd"), &f, &error));
         f[3].name.assign(255, 'n');
         Spit(d / "roads/HostRoads.qrd", HostRoadsBytes(f));
       },
       "name of 255 bytes"},
      {"a missing speed row",
       [](const fs::path& d) {
         std::string t = Slurp(d / "routing/Speed.tbl");
         // The leading newline ties the 9 to the start of a row, so a row for type 19 or a 9 in a
         // later column does not match.
         size_t at = t.find("\n9 ");
         ASSERT_NE(at, std::string::npos);
         // Removes the row with its own newline and keeps the one before it: with at = 40 and the
         // next newline at 55, the 15 bytes from 41 to 55 go.
         t.erase(at + 1, t.find('\n', at + 1) - at);
         Spit(d / "routing/Speed.tbl", t);
       },
       "no row for road type 9"},
      // The speed table read as the routing engine reads it: each line read otherwise than written.
      {"a speed row of 0",
       [](const fs::path& d) { Spit(d / "routing/Speed.tbl", Slurp(d / "routing/Speed.tbl") + "\n9 0 30 normal\n"); },
       "road type 9 has a speed of 0: the row is ignored"},
      {"a second row for a road type",
       [](const fs::path& d) { Spit(d / "routing/Speed.tbl", Slurp(d / "routing/Speed.tbl") + "\n9 20 20 normal\n"); },
       "a second row for road type 9 (the first on line"},
      {"a preference word that means nothing",
       [](const fs::path& d) { Spit(d / "routing/Speed.tbl", Slurp(d / "routing/Speed.tbl") + "\n9 20 20 fastest\n"); },
       "the preference \"fastest\" means nothing: road type 9 takes normal"},
      {"the speed table cut in half",
       [](const fs::path& d) {
         std::string t = Slurp(d / "routing/Speed.tbl");
         // Cuts just after the last newline in the first half, so the rows that remain are whole
         // and the problem is the missing ones.
         t.resize(t.rfind('\n', t.size() / 2) + 1);
         Spit(d / "routing/Speed.tbl", t);
       },
       "routing/Speed.tbl: no row for road type"},
      // The network's own structure, as the store checks it at first use.
      {"a link pointed at the farthest node",
       [](const fs::path& d) {
         kelvarn::CRoadNetwork net;
         ASSERT_TRUE(net.Open((d / "connectivity").string()));
         const uint32_t from = FindNode(d, [](kelvarn::CRoadNetwork& n, uint32_t k) {
           return n.LinkCountOf(*n.GetNode(k)) > 0;
         });
         const kelvarn::NodeRecord a = *net.GetNode(from);
         // Picks the node farthest from the link's start. The link keeps its stored length when
         // its far node is swapped, so the greatest distance gives the clearest mismatch.
         uint32_t far = 0, most = 0;
         for (uint32_t k = 0; k < net.NodeCount(); ++k) {
           const uint32_t m = kelvarn::PointDistance(a.point(), net.GetNode(k)->point());
           if (m > most) most = m, far = k;
         }
         const uint32_t link = net.FirstLinkOf(a);
         net.Close();
         std::string b = Slurp(d / "connectivity/Edges.dat");
         Put32(b, link * 11, far);
         Spit(d / "connectivity/Edges.dat", b);
       },
       "m long where its two nodes lie"},
      {"a far node outside Nodes.dat",
       [](const fs::path& d) {
         std::string b = Slurp(d / "connectivity/Edges.dat");
         // File size over 12 is the node count, one past the last valid number: 18000 bytes hold
         // nodes 0 to 1499, and link 0 is pointed at 1500.
         Put32(b, 0, static_cast<uint32_t>(Slurp(d / "connectivity/Nodes.dat").size() / 12));
         Spit(d / "connectivity/Edges.dat", b);
       },
       "connectivity/Edges.dat: link 0: far node"},
      {"Edges.dat emptied", [](const fs::path& d) { Spit(d / "connectivity/Edges.dat", ""); },
       "run past Edges.dat (0 links: Edges.dat is empty)"},
      // The last tile's block does not load: the links from other tiles into it are not blamed for it.
      {"a node block that does not load",
       [](const fs::path& d) {
         std::string b = Slurp(d / "connectivity/Nodes.dat");
         // This is the top byte of the last node's first word; flipping 0x40 there changes the
         // word by 2^30, which throws the node out of its tile.
         b[b.size() - 12 + 3] = static_cast<char>(b[b.size() - 12 + 3] ^ 0x40);
         Spit(d / "connectivity/Nodes.dat", b);
       },
       "lies outside its tile", "m long where its two nodes lie"},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder and a new region, so no damage carries over to the next.
    plat::testing::ScratchDir s;
    fs::path dir = s / "out";
    std::string error;
    ASSERT_TRUE(testing::MakeSynth(dir.string(), 1500, &error)) << error;
    c.mutate(dir);
    CheckReport rep;
    CheckOutput(dir.string(), &rep);
    std::string all = testing::Joined(rep.problems);
    // Looks for a piece of the joined list, because one mutation may cause further problems beside
    // the expected one.
    EXPECT_NE(all.find(c.expect), std::string::npos) << c.rule << ":\n" << all;
    if (c.absent != nullptr) EXPECT_EQ(all.find(c.absent), std::string::npos) << c.rule << ":\n" << all;
    // The manifest's exceptions stay intended, never problems.
    EXPECT_EQ(all.find("intended"), std::string::npos) << c.rule;
  }
}

// qvnet info names a roads file it cannot read instead of leaving its line out.
TEST(Validator, InfoNamesTheRoadsFileItCannotRead) {
  struct Case {
    const char* damage;
    std::function<void(const fs::path&)> mutate;
    const char* line;
  } cases[] = {
      {"none", [](const fs::path&) {}, "host features: "},
      {"HostRoads.qrd cut in half",
       [](const fs::path& d) {
         std::string b = Slurp(d / "roads/HostRoads.qrd");
         Spit(d / "roads/HostRoads.qrd", b.substr(0, b.size() / 2));
       },
       "host features: none read: roads/HostRoads.qrd: offset "},
      {"HostRoads.qrd missing", [](const fs::path& d) { fs::remove(d / "roads/HostRoads.qrd"); },
       "HostRoads.qrd: cannot open"},
  };
  plat::testing::ScratchDir s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    // The damage text doubles as the folder name, so it must differ between cases that share this
    // scratch folder.
    fs::path dir = s / c.damage;
    std::string error, text;
    ASSERT_TRUE(testing::MakeSynth(dir.string(), 1500, &error)) << error;
    c.mutate(dir);
    // An unreadable roads file must not make InfoText fail; the reason goes into the text instead.
    ASSERT_TRUE(InfoText(dir.string(), &text, &error)) << error;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    // Compares two truths, so it works both ways: "none read" must be absent for the control and
    // present for each damaged file.
    EXPECT_EQ(text.find("none read") == std::string::npos, std::string(c.damage) == "none") << text;
  }
}

}  // namespace
}  // namespace netfiles
