// The route form: what qvhost prints is read, the writer's form reads back the same, and bad files are
// refused with their reason.
#include "route_fixture.h"

#include <gps_sample/drive_capture.h>

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace capture_testing;

// Checks the route reader and writer from both sides: the fixture's text is read into a Route, a
// changed Route is written and read back, and damaged texts must be refused. ParseRouteJson works
// on text in memory and takes a name that it puts before its reason, while ReadRouteJson does the
// same job from a path. Most damaged texts are made from kRouteJson by one small change, so the
// fixture's exact spelling, spaces included, is part of what these tests rely on.
TEST(RouteJson, ReadsTheFormQvhostPrints) {
  gps_sample::Route r;
  std::string why;
  ASSERT_TRUE(gps_sample::ParseRouteJson(kRouteJson, "ROUTE.json", &r, &why)) << why;
  ASSERT_EQ(r.steps.size(), 4u);
  EXPECT_EQ(r.steps[0].name, "North Road");
  EXPECT_EQ(r.steps[0].metres, 400.0);
  EXPECT_EQ(r.steps[0].seconds, 40.0);
  EXPECT_EQ(r.steps[0].shape_start, 0);
  EXPECT_EQ(r.steps[0].shape_end, 2);
  // East Road ends at point 4 and this step starts at 5. Such a gap between steps is allowed and
  // must be kept as it is, not closed.
  EXPECT_EQ(r.steps[2].name, "Quick Lane");
  EXPECT_EQ(r.steps[2].shape_start, 5);
  EXPECT_EQ(r.steps[3].shape_end, 6);
  EXPECT_EQ(r.metres, 1083.0);
  EXPECT_EQ(r.seconds, 83.0);
  ASSERT_EQ(r.shape.size(), 7u);
  // Exact equality is meant: the reader has to arrive at the same double as the compiler does for
  // this literal.
  EXPECT_EQ(r.shape[3].lat, 47.0036);
  EXPECT_EQ(r.shape[3].lon, 8.004);
}

TEST(RouteJson, TheWritersFormReadsBackTheSame) {
  gps_sample::Route r = FixtureRoute();
  // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
  // and the c of "cke" is one.
  r.steps[1].name = "Caf\xe9 \"Zur Br\xfc""cke\"\\\t\x01";  // Windows-1252 bytes, quotes, controls
  // 645.25 has an exact binary form, so the equality check below can hold while still showing that
  // fractions of a metre survive.
  r.steps[1].metres = 645.25;
  const std::string text = gps_sample::RouteJson(r);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("\"name\": \"Caf\xe9 \\\"Zur Br\xfc""cke\\\"\\\\\\u0009\\u0001\""), std::string::npos) << text;
  gps_sample::Route back;
  std::string why;
  ASSERT_TRUE(gps_sample::ParseRouteJson(text, "written", &back, &why)) << why;
  // ASSERT, not EXPECT, because the loop indexes back.steps by the size of r.steps.
  ASSERT_EQ(back.steps.size(), r.steps.size());
  for (size_t i = 0; i < r.steps.size(); ++i) {
    EXPECT_EQ(back.steps[i].name, r.steps[i].name);
    EXPECT_EQ(back.steps[i].metres, r.steps[i].metres);
    EXPECT_EQ(back.steps[i].seconds, r.steps[i].seconds);
    EXPECT_EQ(back.steps[i].shape_start, r.steps[i].shape_start);
    EXPECT_EQ(back.steps[i].shape_end, r.steps[i].shape_end);
  }
  ASSERT_EQ(back.shape.size(), r.shape.size());
  for (size_t i = 0; i < r.shape.size(); ++i) {
    // 5e-8 is half a unit of the seventh decimal, which leaves the writer room to round
    // coordinates to seven decimals.
    EXPECT_NEAR(back.shape[i].lat, r.shape[i].lat, 5e-8);
    EXPECT_NEAR(back.shape[i].lon, r.shape[i].lon, 5e-8);
  }
  // Writing the route that was read back must give the same text, so rounding may not drift from
  // one trip to the next.
  EXPECT_EQ(gps_sample::RouteJson(back), text);
}

TEST(RouteJson, RefusesBadFiles) {
  // Each case: the fixture with one text replaced (or a whole text), and a part of the reason.
  const std::string good = kRouteJson;
  // Replaces the first match only, so the search text must be long enough to pick the wanted
  // place: "seconds": 43 hits East Road. Text that is not found fails the test, since the row
  // would otherwise run on the unchanged fixture.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  // Reasons count steps from 1 and shape points from 0: "step 2" is steps[1], East Road, while
  // "shape point 1" is shape[1]. The order row shows that a step's start is compared with the
  // previous step's start, not its end: 1 is refused against East Road's 2, though that step ends
  // at 4.
  const struct {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty", "", "byte 0: expected '{'"},
      {"not an object", "[1, 2]", "byte 0: expected '{'"},
      {"cut short", good.substr(0, good.size() / 2), "byte "},
      {"trailing text", good + "{}", "text after the route's object"},
      {"trailing comma", with("\"point\": [47.0000000, 8.0000000]", "\"point\": [47.0, 8.0,]"), "expected a value"},
      {"failed calculation", "{\"status\": 14, \"message\": \"stop 1 and stop 2 are not connected\"}",
       "not calculated (status 14): stop 1 and stop 2 are not connected"},
      {"no steps member", with("\"steps\": [", "\"stepz\": ["), "\"steps\" is missing"},
      {"no shape member", with("\"shape\": [", "\"shapes\": ["), "\"shape\" is missing"},
      {"no total", with("\"metres\": 1083", "\"metrez\": 1083"), "\"metres\" is missing"},
      {"steps not an array", with("\"steps\": [", "\"steps\": {\"a\": ["), "\"steps\" is not an array"},
      {"no steps", with("\"steps\": [{\"name\": \"North Road\"", "\"steps\": [], \"x\": [{\"name\": \"North Road\""),
       "the route has no step"},
      {"no shape points", with("\"shape\": [[47.0000000, 8.0000000], [47.0018000",
                               "\"shape\": [], \"x\": [[47.0000000, 8.0000000], [47.0018000"),
       "the route has no shape point"},
      {"step without shape_end", with(", \"shape_end\": 4}", "}"), "step 2: \"shape_end\" is missing"},
      {"step without name", with("{\"name\": \"East Road\", ", "{"), "step 2: \"name\" is missing"},
      {"name not a string", with("\"East Road\"", "7"), "step 2: \"name\" is not a string"},
      {"metres as text", with("\"metres\": 645", "\"metres\": \"645\""), "step 2: \"metres\" is not a number"},
      {"negative seconds", with("\"seconds\": 43", "\"seconds\": -43"), "step 2: \"seconds\" is negative"},
      {"index not whole", with("\"shape_end\": 4}", "\"shape_end\": 4.5}"), "step 2: \"shape_end\" is not a whole number"},
      {"index beyond int32", with("\"shape_end\": 4}", "\"shape_end\": 4e12}"), "not a whole number"},
      {"index past the shape", with("\"shape_end\": 4}", "\"shape_end\": 7}"),
       "step 2: shape index 7 lies outside the shape's 7 points"},
      {"negative index", with("\"shape_start\": 2,", "\"shape_start\": -1,"), "shape index -1 lies outside"},
      {"end before start", with("\"shape_start\": 2, \"shape_end\": 4", "\"shape_start\": 4, \"shape_end\": 3"),
       "step 2: shape_end 3 comes before shape_start 4"},
      {"steps out of order", with("\"shape_start\": 5, \"shape_end\": 6", "\"shape_start\": 1, \"shape_end\": 6"),
       "step 3: shape_start 1 comes before the previous step's 2"},
      {"latitude out of range", with("[47.0018000, 8.0000000]", "[97.0018000, 8.0000000]"),
       "shape point 1: [97.0018, 8] lies outside"},
      {"longitude out of range", with("[47.0018000, 8.0000000]", "[47.0018000, 181]"), "shape point 1:"},
      {"point of one number", with("[47.0018000, 8.0000000]", "[47.0018000]"), "shape point 1 is not a [lat, lon] pair"},
      {"point of three numbers", with("[47.0018000, 8.0000000]", "[47.0018000, 8, 0]"),
       "shape point 1 is not a [lat, lon] pair"},
      {"point not an array", with("[47.0018000, 8.0000000]", "47.0018"), "shape point 1 is not a [lat, lon] pair"},
      {"number too large", with("\"metres\": 1083", "\"metres\": 1e999"), "number out of range"},
      {"not JSON number", with("\"metres\": 1083", "\"metres\": 01083"), "expected"},
      {"NaN", with("\"metres\": 1083", "\"metres\": NaN"), "\"metres\" is not a number"},
      {"repeated member", with("\"seconds\": 40,", "\"seconds\": 40, \"seconds\": 4,"), "member \"seconds\" repeated"},
      {"control character in a name", with("North Road", "North\nRoad"), "control character in a string"},
      {"escape above Windows-1252", with("North Road", "North \\u0151 Road"), "above \\u00ff"},
      {"bad escape", with("North Road", "North \\x Road"), "bad escape"},
      {"nested too deep", with("\"class\": 3", "\"class\": " + std::string(40, '[') + std::string(40, ']')),
       "nested deeper than 16"},
      {"unterminated string", "{\"name\": \"abc", "unterminated string"},
  };
  for (const auto& c : cases) {
    gps_sample::Route r;
    // No row's text holds this total, so it shows whether the route was touched. A reader that
    // filled the route before its last check would leave 1083 here in many rows.
    r.metres = -5;
    std::string why;
    EXPECT_FALSE(gps_sample::ParseRouteJson(c.text, "ROUTE.json", &r, &why)) << c.name;
    EXPECT_EQ(why.rfind("ROUTE.json: ", 0), 0u) << c.name << ": " << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    EXPECT_EQ(r.metres, -5) << c.name << ": a refused file leaves the route as it was";
  }
}

// Every cut of the fixture is refused with a reason; every byte of it replaced by a few others gives a
// route that passes the checks or a reason, never a crash.
TEST(RouteJson, CutsAndChangedBytes) {
  const std::string good = kRouteJson;
  // The longest cut has size - 2 characters and so loses the closing brace. One character more
  // would drop only the final newline and leave a complete object.
  for (size_t n = 0; n + 1 < good.size(); ++n) {
    gps_sample::Route r;
    std::string why;
    EXPECT_FALSE(gps_sample::ParseRouteJson(good.substr(0, n), "cut", &r, &why)) << n;
    // The prefix "cut: " is 5 characters long, so there must be some reason after it.
    EXPECT_GT(why.size(), 5u) << n;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    // The set mixes JSON's own marks with a digit, a minus sign, a zero byte and a byte above
    // ASCII. The zero byte stays inside the std::string and does not shorten it.
    for (char c : {'"', '[', '}', ',', '9', '-', '\\', '\0', '\xff'}) {
      std::string t = good;
      t[i] = c;
      gps_sample::Route r;
      std::string why;
      // Some changes still leave a good route, for example 400 metres turned into 900. CheckRoute
      // is then called separately, so the reader may not accept what the check refuses.
      if (gps_sample::ParseRouteJson(t, "changed", &r, &why)) {
        EXPECT_TRUE(gps_sample::CheckRoute(r, &why)) << why;
      } else {
        // "changed: " takes 9 characters, so a longer text means a reason was given.
        EXPECT_GT(why.size(), 9u) << i << " " << c;
      }
    }
  }
}

TEST(RouteJson, ReadsAFileAndRefusesOneTooLargeOrMissing) {
  plat::testing::ScratchDir dir;
  gps_sample::Route r;
  std::string why;
  ASSERT_TRUE(gps_sample::ReadRouteJson(dir.write_file("route.json", kRouteJson).string(), &r, &why)) << why;
  EXPECT_EQ(r.steps.size(), 4u);
  const std::string missing = (dir / "none.json").string();
  EXPECT_FALSE(gps_sample::ReadRouteJson(missing, &r, &why));
  EXPECT_EQ(why, missing + ": cannot be read");
  // One byte above the limit. Blanks alone are no route either, so the reason is checked below to
  // show that the size was what refused the file.
  const std::string big = dir.write_file("big.json", std::string(gps_sample::kMaxRouteFileBytes + 1, ' ')).string();
  EXPECT_FALSE(gps_sample::ReadRouteJson(big, &r, &why));
  EXPECT_NE(why.find("larger than"), std::string::npos) << why;
}

}  // namespace
