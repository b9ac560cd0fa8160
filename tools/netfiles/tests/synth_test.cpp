#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <kelvarn/road_network.h>
#include <plat/testing/environment.h>

#include "helpers.h"

namespace netfiles {
namespace {

namespace fs = std::filesystem;
using testing::Slurp;

TEST(Synth, SameArgumentsGiveIdenticalBytes) {
  plat::testing::ScratchDir a, b;
  std::string error;
  ASSERT_TRUE(testing::MakeSynth((a / "out").string(), 10000, &error, true)) << error;
  ASSERT_TRUE(testing::MakeSynth((b / "out").string(), 10000, &error, true)) << error;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(a / "out")) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), a / "out");
    EXPECT_EQ(Slurp(e.path()), Slurp(b / "out" / rel)) << rel;
    ++files;
  }
  EXPECT_EQ(files, 10);  // six network files, two routing tables, host roads, manifest
  std::string manifest = Slurp(a / "out/manifest.txt");
  EXPECT_EQ(manifest.find(a.path().string()), std::string::npos);  // no absolute path
}

void ExpectClean(const fs::path& dir) {
  CheckReport rep;
  CheckOutput(dir.string(), &rep);
  EXPECT_TRUE(rep.problems.empty()) << testing::Joined(rep.problems);
  // Exactly the manifest's intended exceptions: the interchange with a zero second word and the
  // set-14 trail.
  ASSERT_EQ(rep.intended.size(), 2u) << testing::Joined(rep.intended);
}

TEST(Synth, TenThousandChecksClean) { ExpectClean(testing::Fixture("synth_10k")); }

TEST(Synth, HundredThousandChecksClean) {
#ifdef QVNET_SANITIZED
  GTEST_SKIP() << "the 100k region is checked in the normal build only (too slow under the sanitizers)";
#endif
  ExpectClean(testing::Fixture("synth_100k"));
}

TEST(Synth, SpecialCasesPresent) {
  fs::path dir = testing::Fixture("synth_10k");
  Manifest m;
  std::string error;
  ASSERT_TRUE(ParseManifest(Slurp(dir / "manifest.txt"), &m, &error)) << error;
  kelvarn::CRoadNetwork net;
  ASSERT_TRUE(net.Open((dir / "connectivity").string())) << net.LastError();
  auto nodesAt = [&](const std::string& key) {
    geoPoint p{};
    EXPECT_TRUE(ParsePoint(m.Get(key), &p)) << key;
    std::vector<kelvarn::RectNode> list;
    net.CollectNodesInRect(p.x, p.y, p.x, p.y, &list);
    return list;
  };
  // A node without outgoing links at the end of the one-way dead end.
  auto dead = nodesAt("special.oneway_dead_end");
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(net.LinkCountOf(*net.GetNode(dead[0].node)), 0u);
  // Two connectivity nodes at one position where two selected roads cross on different levels.
  auto crossing = nodesAt("special.grade_separated");
  ASSERT_EQ(crossing.size(), 2u);
  EXPECT_EQ(crossing[1].node, crossing[0].node + 1);
  // The host features there keep the two levels apart.
  std::vector<HostFeature> features;
  ASSERT_TRUE(ParseHostRoads(Slurp(dir / "roads/HostRoads.qrd"), &features, &error)) << error;
  std::set<int> levels;
  geoPoint g{};
  ParsePoint(m.Get("special.grade_separated"), &g);
  for (const HostFeature& f : features) {
    if (f.points.front().x == g.x && f.points.front().y == g.y) levels.insert(f.level1);
    if (f.points.back().x == g.x && f.points.back().y == g.y) levels.insert(f.level2);
  }
  EXPECT_EQ(levels, (std::set<int>{0, 1}));
  // The named interchange with a zero second word, and an ordinary one with a non-zero word.
  auto zero = nodesAt("special.interchange_zero");
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(net.GetNodeId2(zero[0].node), 0u);
  auto ordinary = nodesAt("special.interchange");
  ASSERT_EQ(ordinary.size(), 1u);
  EXPECT_NE(net.GetNodeId2(ordinary[0].node), 0u);
  // Links of kind 2 and 3 (bits 0x20 and 0x40).
  std::set<uint8_t> classBytes;
  for (uint32_t l = 0; l < net.LinkCount(); ++l) classBytes.insert(net.GetLink(l)->classByte);
  EXPECT_TRUE(classBytes.count(0x23) && classBytes.count(0x43) && classBytes.count(0x07) && classBytes.count(0x01));
}

TEST(Synth, OutputFolderRules) {
  plat::testing::ScratchDir s;
  std::string error;
  // A non-empty folder that is not an output: refused and left untouched.
  s.write_file("mine/notes.txt", "keep me");
  EXPECT_FALSE(testing::MakeSynth((s / "mine").string(), 500, &error));
  EXPECT_NE(error.find("not an earlier qvnet output"), std::string::npos) << error;
  EXPECT_EQ(Slurp(s / "mine/notes.txt"), "keep me");
  EXPECT_EQ(std::distance(fs::directory_iterator(s.path()), fs::directory_iterator()), 1);
  // An earlier output is replaced whole.
  ASSERT_TRUE(testing::MakeSynth((s / "out").string(), 500, &error)) << error;
  s.write_file("out/stale.txt", "old");
  ASSERT_TRUE(testing::MakeSynth((s / "out").string(), 600, &error)) << error;
  EXPECT_FALSE(fs::exists(s / "out/stale.txt"));
  EXPECT_NE(Slurp(s / "out/manifest.txt").find("--nodes 600"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(s.path()), fs::directory_iterator()), 2);  // mine, out
}

// A run interrupted while it writes removes its hidden folder and leaves the earlier output as it was;
// hidden folders of runs that are gone (killed outright) are swept by the next run into that folder, an
// earlier output a killed run had moved aside goes back into place, and a live run's folder is kept.
TEST(Synth, InterruptedAndStaleWritesLeaveNothing) {
  plat::testing::ScratchDir s;
  SynthOptions o;
  o.nodes = 500;
  Region region;
  Manifest m;
  std::string edits, error;
  Datasets d;
  ASSERT_TRUE(GenerateRegion(o, &region, &m, &edits, &error) && BuildDatasets(region, &d, &error)) << error;
  ASSERT_TRUE(WriteOutputFolder((s / "out").string(), d, m, edits, &error)) << error;
  const std::string manifest = Slurp(s / "out/manifest.txt");
  std::atomic<bool> interrupted{true};
  Manifest other = m;
  other.Add("note", "second run");
  EXPECT_FALSE(WriteOutputFolder((s / "out").string(), d, other, edits, &error, &interrupted));
  EXPECT_EQ(error, "interrupted");
  EXPECT_EQ(Slurp(s / "out/manifest.txt"), manifest);
  EXPECT_EQ(std::distance(fs::directory_iterator(s.path()), fs::directory_iterator()), 1);  // out alone

  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  s.write_file(".out.qvnet-" + dead + ".new/connectivity/Nodes.dat", "cut");
  s.write_file(".out.qvnet-1.new/manifest.txt", "a live run's");  // process 1 is always running
  s.write_file(".other.qvnet-" + dead + ".new/manifest.txt", "another output's");
  s.write_file(".lost.qvnet-" + dead + ".old/manifest.txt", "the earlier output");
  ASSERT_TRUE(WriteOutputFolder((s / "out").string(), d, m, edits, &error)) << error;
  EXPECT_FALSE(fs::exists(s / (".out.qvnet-" + dead + ".new")));
  EXPECT_TRUE(fs::exists(s / ".out.qvnet-1.new/manifest.txt"));
  EXPECT_TRUE(fs::exists(s / (".other.qvnet-" + dead + ".new")));  // not beside this output
  ASSERT_TRUE(WriteOutputFolder((s / "lost").string(), d, m, edits, &error)) << error;
  EXPECT_FALSE(fs::exists(s / (".lost.qvnet-" + dead + ".old")));
  EXPECT_EQ(Slurp(s / "lost/manifest.txt"), manifest);  // put back, then replaced by this run's output
}

TEST(Qvnet, ExitCodesAndHelp) {
  plat::testing::ScratchDir s;
  auto run = [&](const std::string& args) {
    int rc = std::system((std::string(QVNET_PATH) + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  EXPECT_EQ(run("--help"), 0);
  for (const char* cmd : {"synth", "import", "check", "info"}) EXPECT_EQ(run(std::string(cmd) + " --help"), 0) << cmd;
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("frobnicate"), 2);
  EXPECT_EQ(run("synth --nodes 100 --seed 1 --bogus --out x"), 2);
  EXPECT_EQ(run("synth --nodes 100"), 2);
  // Every bad option value is a usage error, out of range or not a number alike; nothing is written.
  for (const char* bad : {"--nodes 0", "--nodes 99", "--nodes -5", "--nodes 100 --origin 91,0", "--nodes 100 --origin 0,180",
                          "--nodes 100 --seed -1", "--nodes 100 --seed 18446744073709551616", "--nodes 100 --seed ''"})
    EXPECT_EQ(run(std::string("synth ") + bad + " --seed 1 --out " + (s / "bad").string()), 2) << bad;
  EXPECT_FALSE(fs::exists(s / "bad"));
  EXPECT_EQ(run("check"), 2);
  EXPECT_EQ(run("check " + (s / "missing").string()), 1);
  EXPECT_EQ(run("info " + (s / "missing").string()), 1);
  // A file where the folder belongs is refused as one.
  std::ofstream(s / "file.txt") << "x";
  EXPECT_EQ(run("info " + (s / "file.txt").string()), 1);
  EXPECT_EQ(run("check " + (s / "file.txt").string()), 1);
  EXPECT_EQ(run("import " + (s / "missing.osm.pbf").string() + " --out " + (s / "o").string()), 1);
  EXPECT_FALSE(fs::exists(s / "o"));
  EXPECT_EQ(run("synth --nodes 1000 --seed 3 --out " + (s / "r").string()), 0);
  EXPECT_EQ(run("check " + (s / "r").string()), 0);
  EXPECT_EQ(run("info " + (s / "r").string()), 0);
}

// What qvnet prints with these arguments, standard output and error together, and its exit status.
std::string QvnetSays(const std::string& args, int* status = nullptr) {
  std::string text;
  int rc = -1;
  if (FILE* p = popen((std::string(QVNET_PATH) + " " + args + " 2>&1").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    rc = pclose(p);
  }
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return text;
}

// The network layer joins paths with "\\"; qvnet prints them as they are typed here.
TEST(Qvnet, LinesNameFilesWithSlashes) {
  plat::testing::ScratchDir s;
  auto output = [&](const std::string& args) { return QvnetSays(args); };
  ASSERT_EQ(std::system((std::string(QVNET_PATH) + " synth --nodes 1000 --seed 3 --out " + (s / "r").string() +
                         " >/dev/null 2>&1").c_str()),
            0);
  fs::remove(s / "r/connectivity/ConnVer.dat");
  for (const char* command : {"info ", "check "}) {
    const std::string text = output(command + (s / "r").string());
    SCOPED_TRACE(text);
    EXPECT_NE(text.find("connectivity/ConnVer.dat"), std::string::npos);
    EXPECT_EQ(text.find('\\'), std::string::npos);
  }
}

// A usage error names the option and what it takes, an option given twice included; a folder that is
// not there is said to be missing. Nothing is written.
TEST(Qvnet, BadCommandLinesSayWhy) {
  plat::testing::ScratchDir s;
  const std::string out = " --out " + (s / "o").string();
  const struct {
    std::string args;
    int status;
    std::string first;  // the first line printed
  } cases[] = {
      {"synth --nodes 100 --seed 1 --seed 2" + out, 2, "qvnet: --seed is given twice"},
      {"synth --nodes 100 --nodes 200 --seed 1" + out, 2, "qvnet: --nodes is given twice"},
      {"synth --nodes 100 --seed 1" + out + out, 2, "qvnet: --out is given twice"},
      {"synth --edits --edits --nodes 100 --seed 1" + out, 2, "qvnet: --edits is given twice"},
      {"synth --nodes 99999999999 --seed 1" + out, 2,
       "qvnet: --nodes takes a whole number from 100 to 5000000, not \"99999999999\""},
      {"synth --nodes -5 --seed 1" + out, 2, "qvnet: --nodes takes a whole number from 100 to 5000000, not \"-5\""},
      {"import x.osm" + out + out, 2, "qvnet: --out is given twice"},
      {"import x.osm --out ''", 2, "qvnet: --out takes a folder, not an empty value"},
      {"info " + (s / "missing").string(), 1, "qvnet: " + (s / "missing").string() + " does not exist"},
      {"check " + (s / "missing").string(), 1, "qvnet: " + (s / "missing").string() + " does not exist"},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string text = QvnetSays(c.args, &status);
    EXPECT_EQ(status, c.status) << c.args << "\n" << text;
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first) << c.args;
  }
  EXPECT_FALSE(fs::exists(s / "o"));
}

}  // namespace
}  // namespace netfiles
