// qvloc osm's counts per tag (fixtures osm_pois_<extract>) against osmium-tool's tags-filter on the same
// extract: the named nodes carrying each tag, mapped or not, and the named nodes carrying any tag of the
// table, which are the points written plus those left out for their name (one point a node).
#include "osm_points.h"

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::string Shell(const std::string& cmd, int* rc) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) {
    *rc = -1;
    return out;
  }
  char buf[256];
  while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
  *rc = pclose(p);
  return out;
}

// Nodes of a file that match one tags-filter expression list.
int32_t OsmiumNodes(const std::string& pbf, const std::string& expressions) {
  int rc = 0;
  const std::string out = Shell("osmium tags-filter -R -f opl -o - '" + pbf + "' " + expressions + " 2>/dev/null", &rc);
  EXPECT_EQ(rc, 0) << expressions;
  int32_t nodes = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) nodes += !line.empty() && line[0] == 'n';
  return nodes;
}

class OsmiumTags : public testing::TestWithParam<const char*> {};

TEST_P(OsmiumTags, CountsPerTagAgree) {
  QUORVEL_REQUIRE_SHARED_DATA(pbf, std::string("osm/") + GetParam() + ".osm.pbf");
  int rc = 0;
  Shell("osmium --version", &rc);
  if (rc != 0) GTEST_SKIP() << "osmium-tool is not installed";
  std::ifstream report(std::string(QVLOC_OSM_DIR) + "/" + GetParam() + "/osm-report.tsv");
  ASSERT_TRUE(report) << "fixture osm_pois_" << GetParam() << " wrote no report";
  std::map<std::string, std::map<std::string, int32_t>> counts;  // kind -> tag -> count
  int32_t points = 0, nonLatin1 = -1;
  for (std::string line; std::getline(report, line);) {
    if (line.rfind("# ", 0) != 0) {
      points += !line.empty();
      continue;
    }
    std::istringstream in(line.substr(2));
    std::string kind, tag;
    int32_t n = 0;
    std::getline(in, kind, '\t');
    if (kind == "non-latin-1") {
      in >> nonLatin1;
      continue;
    }
    std::getline(in, tag, '\t');
    in >> n;
    counts[kind][tag] = n;
  }
  ASSERT_GE(nonLatin1, 0);
  int32_t kept = 0;
  for (const auto& [tag, n] : counts["kept"]) {
    kept += n;
    EXPECT_LE(n, counts["tagged"][tag]) << tag;
  }
  EXPECT_EQ(kept, points);

  // Named nodes only, once; then one filter per tag on that small file.
  plat::testing::ScratchDir scratch;
  const std::string named = (scratch / "named.osm.pbf").string();
  Shell("osmium tags-filter -R -O '" + pbf.string() + "' n/name -o '" + named + "' 2>&1", &rc);
  ASSERT_EQ(rc, 0);
  std::map<std::string, std::string> values;  // key -> "v1,v2,..." of the table
  for (const auto& [key, value] : qvloc::OsmTagTable()) {
    const std::string tag = key + "=" + value;
    EXPECT_EQ(counts["tagged"][tag], OsmiumNodes(named, "n/" + tag)) << GetParam() << " " << tag;
    values[key] += (values[key].empty() ? "" : ",") + value;
  }
  for (const auto& [tag, n] : counts["unmapped"]) {
    if (tag.find_first_of("'\\,") != std::string::npos) continue;  // not expressible as one filter word
    EXPECT_EQ(n, OsmiumNodes(named, "'n/" + tag + "'")) << GetParam() << " " << tag;
  }
  std::string all;
  for (const auto& [key, list] : values) all += " n/" + key + "=" + list;
  EXPECT_EQ(points + nonLatin1, OsmiumNodes(named, all)) << GetParam();
  std::printf("%s: %d points, %zu mapped and %zu unmapped tags agree with osmium\n", GetParam(), points,
              counts["tagged"].size(), counts["unmapped"].size());
}

INSTANTIATE_TEST_SUITE_P(Extracts, OsmiumTags, testing::Values("monaco", "liechtenstein", "baltimore"));

}  // namespace
