// The "Categories" step of qvhost demo on a small reference folder, and its failure text.
#include "../qvhost/categories.h"

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

#include <sstream>
#include <string>

namespace {

// One version-11 row of "LocatorCodes.tab": name, group, type, form, format, class; 'Place' set.
std::string row(const std::string& name, int group, int type, int form, int format, int cls, const char* id) {
  // Cells not filled below stay empty but are still written, so the later columns keep their
  // places.
  std::string cells[26];
  cells[0] = "T";
  cells[1] = name;
  cells[2] = std::to_string(group);
  cells[3] = std::to_string(type);
  cells[4] = "0";
  cells[5] = "-1";
  cells[7] = "1";
  cells[12] = id;
  cells[14] = "0";
  cells[15] = "0";
  cells[16] = std::to_string(form);
  cells[17] = std::to_string(format);
  cells[18] = std::to_string(cls);
  std::string line;
  // Tabs go between cells only: 26 cells give 25 tabs, and an empty last cell leaves the line
  // ending in a tab.
  for (int i = 0; i < 26; ++i) line += (i ? "\t" : "") + cells[i];
  return line + "\r\n";
}

TEST(DemoCategories, PrintsTheTypeCountAndTheCoffeeTypesInUtf8) {
  plat::testing::ScratchDir dir;
  // The table holds the accented letter as the single byte E9, and the output must hold it as the
  // UTF-8 pair C3 A9. The word after the semicolon finds the type by keyword but is not printed as
  // part of its name. All six rows count towards the total, while only the last matches "coffee".
  dir.write_file("reference/LocatorCodes.tab",
                 "KEY\tVERSION 11.0\r\n" + row("All", 0, 0, 0, 0, 0, "ALL") + row("Places", 0, 0, 1, 0, 0, "PL") +
                     row("Points", 0, 0, 1, 1, 0, "PT") + row("Legacy", 0, 0, 1, 1, 1, "LG") +
                     row("Food", 1, 0, 1, 1, 1, "FOOD") + row("Caf\xE9;coffee", 1, 2, 1, 1, 1, "CAFE"));
  std::ostringstream out;
  EXPECT_TRUE(host::demo_categories(dir.path().string(), out));
  EXPECT_EQ(out.str(),
            "types: 6 (LocatorCodes.tab version 11)\n"
            "keyword \"coffee\": 1 type(s)\n"
            "  Caf\xC3\xA9 (0x08810420): All > Places > Points > Legacy > Food > Caf\xC3\xA9\n");
}

TEST(DemoCategories, AMissingTypeTableFailsWithTheLoadText) {
  // The folder is left empty, so loading the table has to fail. The message goes to the same
  // stream as normal output, and only the file name in it is checked.
  plat::testing::ScratchDir dir;
  std::ostringstream out;
  EXPECT_FALSE(host::demo_categories(dir.path().string(), out));
  EXPECT_NE(out.str().find("LocatorCodes.tab"), std::string::npos) << out.str();
}

}  // namespace
