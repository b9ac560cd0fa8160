// The order of the Radar's destinations: the key's ties, the cycle the pairwise comparison of times and
// distances would make, unusable distances last, and the strict weak ordering over random record sets.
#include <lumera/component/radar_engine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace lumera {
namespace {

struct Rec {
  bool routed;
  int32_t time;
  double distance;
  uint32_t code;
  const char* name;
};

std::unique_ptr<RadarDestination> Make(const Rec& r) {
  auto d = std::make_unique<RadarDestination>();
  d->routed = r.routed;
  d->time = r.time;
  d->distance = r.distance;
  d->candidate.featureCode = r.code;
  d->candidate.name = r.name;
  return d;
}

std::vector<std::string> SortedNames(const std::vector<Rec>& recs) {
  std::vector<std::unique_ptr<RadarDestination>> owned;
  std::vector<RadarDestination*> list;
  for (const Rec& r : recs) {
    owned.push_back(Make(r));
    list.push_back(owned.back().get());
  }
  SortRadarDestinations(list);
  std::vector<std::string> names;
  for (RadarDestination* d : list) names.push_back(static_cast<const char*>(d->candidate.name));
  return names;
}

using Names = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(RadarOrder, TiesAreBrokenByDistanceCodeAndName) {
  const struct {
    std::vector<Rec> in;
    Names out;
  } cases[] = {
      // Routed first, whatever the time or distance.
      {{{false, 0, 1.0, 1, "direct"}, {true, 900, 9000.0, 1, "routed"}}, {"routed", "direct"}},
      // Equal times: by distance, then code, then name without case.
      {{{true, 60, 2000.0, 1, "b"}, {true, 60, 1000.0, 1, "a"}}, {"a", "b"}},
      {{{true, 60, 1000.0, 9, "x"}, {true, 60, 1000.0, 2, "y"}}, {"y", "x"}},
      {{{true, 60, 1000.0, 2, "Zulu"}, {true, 60, 1000.0, 2, "alpha"}}, {"alpha", "Zulu"}},
      // Same thousandth: equal, kept in list order; the next thousandth differs.
      {{{true, 60, 1000.0004, 2, "n"}, {true, 60, 1000.0001, 2, "n2"}}, {"n", "n2"}},
      {{{true, 60, 1000.0019, 2, "later"}, {true, 60, 1000.0009, 2, "earlier"}}, {"earlier", "later"}},
      // A routed record of 0 s comes before the timed ones.
      {{{true, 30, 10.0, 1, "timed"}, {true, 0, 50.0, 1, "zero"}}, {"zero", "timed"}},
      // Unrouted records by distance only (their time is not looked at).
      {{{false, 99, 3.0, 1, "far"}, {false, 5, 1.0, 1, "near"}}, {"near", "far"}},
      // Distances that are not finite, or negative, sort last among equal times.
      {{{false, 0, kNaN, 1, "nan"}, {false, 0, -1.0, 1, "neg"}, {false, 0, kInf, 1, "inf"}, {false, 0, 5.0, 1, "ok"},
        {false, 0, 1e300, 1, "huge"}},
       {"ok", "huge", "inf", "nan", "neg"}},  // the unusable ones equal: by name
  };
  for (const auto& k : cases) EXPECT_EQ(SortedNames(k.in), k.out);
}

// a (0 s, 2 m), b (5 s, 3 m), c (10 s, 1 m): pairwise "time when both are non-zero, else distance" gives
// a < b, b < c and c < a. The key orders them a, b, c from any start.
TEST(RadarOrder, TheCycleOfThePairwiseRuleIsAnOrder) {
  const Rec a{true, 0, 2.0, 1, "a"}, b{true, 5, 3.0, 1, "b"}, c{true, 10, 1.0, 1, "c"};
  const std::vector<std::vector<Rec>> starts{{a, b, c}, {c, b, a}, {b, c, a}, {c, a, b}};
  for (const auto& s : starts) EXPECT_EQ(SortedNames(s), (Names{"a", "b", "c"}));
}

TEST(RadarOrder, KeyIsAStrictWeakOrderingOverRandomRecords) {
  std::mt19937 rng(1234);
  const double distances[] = {0.0, 0.0004, 0.0009, 0.001, 1.0, 1.0005, 2.5, -1.0, kNaN, kInf, -kInf, 1e300, 1e19};
  const char* names[] = {"", "a", "A", "b", "\xe9t\xe9", "\xc9T\xc9", "zz"};
  for (int round = 0; round < 20; ++round) {
    std::vector<std::unique_ptr<RadarDestination>> recs;
    for (int i = 0; i < 24; ++i) {
      Rec r{rng() % 2 == 0, static_cast<int32_t>(rng() % 3) * 30, distances[rng() % std::size(distances)],
            static_cast<uint32_t>(rng() % 3), names[rng() % std::size(names)]};
      if (rng() % 5 == 0) r.time = -static_cast<int32_t>(rng() % 3);
      recs.push_back(Make(r));
    }
    const auto lt = [](const RadarDestination& x, const RadarDestination& y) { return RadarDestinationBefore(x, y); };
    for (auto& x : recs) {
      ASSERT_FALSE(lt(*x, *x));
      for (auto& y : recs) {
        if (lt(*x, *y)) ASSERT_FALSE(lt(*y, *x));
        for (auto& z : recs) {
          if (lt(*x, *y) && lt(*y, *z)) ASSERT_TRUE(lt(*x, *z));
          // Incomparability is transitive too.
          const bool xy = !lt(*x, *y) && !lt(*y, *x), yz = !lt(*y, *z) && !lt(*z, *y);
          if (xy && yz) ASSERT_TRUE(!lt(*x, *z) && !lt(*z, *x));
        }
      }
    }
    std::vector<RadarDestination*> list;
    for (auto& r : recs) list.push_back(r.get());
    SortRadarDestinations(list);
    for (size_t i = 1; i < list.size(); ++i) ASSERT_FALSE(lt(*list[i], *list[i - 1]));
  }
}

}  // namespace
}  // namespace lumera
