// The COM ports present: the numbers 1-255 of the COM map whose path is a character device.
#include <plat/sys/serial.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(ComPorts, OnlyCharacterDevicesOfTheMapAreListedInOrder) {
  const std::map<uint32_t, std::string> map = {
      {0, "/dev/null"},             // not a COM number
      {200, "/dev/null"},           // a character device
      {3, "/dev/zero"},
      {5, "/dev/null"},
      {7, "/nonexistent/ttyUSB7"},  // missing
      {9, "/"},                     // a folder
      {11, "/proc/self/exe"},       // a regular file
      {256, "/dev/null"},           // beyond COM255
  };
  plat::set_com_map_override(map);
  EXPECT_EQ(plat::EnumerateComPorts(), (std::vector<uint32_t>{3, 5, 200}));
  plat::set_com_map_override(std::map<uint32_t, std::string>{});
  EXPECT_TRUE(plat::EnumerateComPorts().empty()) << "an empty map lists nothing";
  plat::set_com_map_override(std::nullopt);
}

}  // namespace
