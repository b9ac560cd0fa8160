/*
 * Checks the parser of a trip's "key = value" text and the reader that takes it from a file. One
 * complete sample text serves as the good input, and the refusal cases are built by adding to it,
 * cutting it short or replacing it with a single bad line. Refusals are compared by their whole
 * message, so a change of wording in the parser must be made here too.
 */
#include <host/scenario/trip_facts.h>

#include <gtest/gtest.h>

namespace {

using host::scenario::ParseTripFacts;
using host::scenario::TripFacts;

const char kGood[] =
    "# the trip\n"
    "start_name = Arlenbach\n"
    "start_lat = 47.15\n"
    "start_lon = 7.85\n"
    "\n"
    "destination_text = Vorderwil\n"
    "destination_lat = 47.5\n"
    "destination_lon = 8.25\n"
    "stop_id = 200001\n"
    "stop_lat = 47.3\n"
    "stop_lon = 8.01\n";

TEST(TripFacts, ReadsEveryKey) {
  TripFacts f;
  std::string why;
  ASSERT_TRUE(ParseTripFacts(kGood, "trip.txt", &f, &why)) << why;
  EXPECT_EQ(f.start_name, "Arlenbach");
  EXPECT_EQ(f.destination_text, "Vorderwil");
  EXPECT_DOUBLE_EQ(f.start_lat, 47.15);
  EXPECT_DOUBLE_EQ(f.destination_lon, 8.25);
  EXPECT_EQ(f.stop_id, 200001);
  EXPECT_DOUBLE_EQ(f.stop_lon, 8.01);
}

TEST(TripFacts, RefusesBadLinesNamingThem) {
  struct Case {
    std::string text;
    std::string why;
  };
  const std::string good = kGood;
  // The single-line cases lack the other keys as well, yet expect the line's own error: a bad line
  // is reported before missing keys. The last case cuts the text before "stop_lon", and its
  // message has no line number because no line is at fault.
  const Case cases[] = {
      {good + "colour = red\n", "trip.txt line 12: unknown key \"colour\""},
      {good + "stop_id = 7\n", "trip.txt line 12: \"stop_id\" given twice"},
      {"start_name Arlenbach\n", "trip.txt line 1: no \"key = value\""},
      {"start_lat = 91\n", "trip.txt line 1: \"start_lat\" takes degrees from -90 to 90"},
      {"start_lon = 8e\n", "trip.txt line 1: \"start_lon\" takes degrees from -180 to 180"},
      {"stop_id = -3\n", "trip.txt line 1: \"stop_id\" takes a record ID from 1 to 4294967295"},
      {"start_name =\n", "trip.txt line 1: \"start_name\" is empty"},
      {good.substr(0, good.find("stop_lon")), "trip.txt: no \"stop_lon\""},
  };
  for (const Case& c : cases) {
    TripFacts f;
    std::string why;
    EXPECT_FALSE(ParseTripFacts(c.text, "trip.txt", &f, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

TEST(TripFacts, AMissingFileIsNamed) {
  TripFacts f;
  std::string why;
  EXPECT_FALSE(host::scenario::ReadTripFacts("/nonexistent/trip.txt", &f, &why));
  EXPECT_EQ(why, "/nonexistent/trip.txt: cannot be read");
}

}  // namespace
