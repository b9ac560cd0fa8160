/*
 * Checks that host road features survive being written to bytes and parsed back, and that damaged
 * bytes are refused with a message naming the damage.
 */
#include <gtest/gtest.h>
#include <netfiles/region.h>

namespace netfiles {
namespace {

TEST(HostRoads, RoundTripAndRefusals) {
  std::vector<HostFeature> f(2);
  // The two features differ in name, flags, level and point count, so a field read from the wrong
  // place shows up.
  f[0] = {0x11070C40, 1, 0, 0, "Elm Street|Route 9", {{10, 20}, {30, 40}, {50, 60}}};
  f[1] = {0x11070410, 2, 1, 0, "", {{1, 2}, {3, 4}}};
  std::string bytes = HostRoadsBytes(f);
  ASSERT_EQ(bytes.substr(0, 4), "QVRD");
  std::vector<HostFeature> back;
  std::string error;
  ASSERT_TRUE(ParseHostRoads(bytes, &back, &error)) << error;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "Elm Street|Route 9");
  EXPECT_EQ(back[0].points.size(), 3u);
  EXPECT_EQ(back[1].level1, 1);
  EXPECT_EQ(back[1].flags, 2);

  // Each case damages the valid bytes in one way, and the message must match, so a refusal for
  // another reason fails the test.
  struct Bad {
    std::string bytes;
    const char* message;
  } bad[] = {
      {bytes.substr(0, 20), "shorter than its 32-byte header"},
      {"XXXX" + bytes.substr(4), "magic"},
      {bytes.substr(0, bytes.size() - 3), "cut short"},
      {bytes + "z", "after the last feature"},
      {bytes.substr(0, 8) + std::string("\xFF\xFF\xFF\x0F", 4) + bytes.substr(12), "beyond the file"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(ParseHostRoads(b.bytes, &back, &error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
  std::string onePoint = bytes;
  // Changing 3 to 1 also leaves unread point data, so the expected message shows that the count is
  // checked before the file's end.
  onePoint[32 + 8 + 18] = 1;  // first feature's point count
  EXPECT_FALSE(ParseHostRoads(onePoint, &back, &error));
  EXPECT_NE(error.find("point count 1"), std::string::npos) << error;
}

}  // namespace
}  // namespace netfiles
