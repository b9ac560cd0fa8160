// The report's installation defaults (host/report/report-defaults.txt), imported into a registry sandbox
// and read by the report's settings under the host's report key path.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <pellastor/report_settings.h>
#include <plat/sys/registry.h>
#include <plat/testing/registry_sandbox.h>

namespace {

using pellastor::ReportColumn;

// The order matters: the sandbox exists before the import, and the import runs before SetRegPath.
// The values are checked right after SetRegPath, with no separate load call.
TEST(ReportDefaults, TheReportReadsTheInstalledDefaults) {
  std::ifstream in(QV_REPORT_DEFAULTS);
  ASSERT_TRUE(in) << QV_REPORT_DEFAULTS;
  std::stringstream text;
  text << in.rdbuf();
  plat::testing::RegistrySandbox reg;
  std::string error;
  ASSERT_EQ(plat::import_registry_text(text.str(), &error), 0) << error;
  pellastor::CReportSettings s;
  // The built-in texts are copied out before SetRegPath, because the same settings object is
  // compared later. Copied afterwards, the map would be compared with itself and the check would
  // pass whatever was installed.
  s.ResetHeaderTexts(0);
  const std::map<int32_t, CString> builtIn = s.m_itinHeaderText;
  s.SetRegPath("Software\\Quorvel\\Report");
  EXPECT_STREQ(s.DefaultsKey(), "Software\\Quorvel\\Report\\Pellastor\\AppDefaults");
  EXPECT_EQ(s.m_nGPSListScrollDelay, 20u);
  EXPECT_TRUE(s.m_bDisplayRoadTypeIcons);
  EXPECT_TRUE(s.m_bFullListOnRouteEntry);
  EXPECT_TRUE(s.m_bEnableTurnsDialog);
  EXPECT_DOUBLE_EQ(s.m_fTreeShare, 0.25);
  // Vector equality checks the order of the columns as well as their values.
  EXPECT_EQ(s.m_itinColumns, (std::vector<ReportColumn>{{16, 36}, {19, 220}, {2, 80}, {4, 80}, {21, 100}, {20, 90}}));
  EXPECT_EQ(s.m_wyptColumns, (std::vector<ReportColumn>{{16, 36}, {12, 160}, {14, 220}, {13, 200}}));
  EXPECT_EQ(s.m_reportOrder, (std::vector<LONG>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 17, 18, 19, 20, 21}));
  EXPECT_EQ(s.m_wyptOrder, (std::vector<LONG>{12, 9, 10, 15, 14, 13}));
  // With equal sizes, walking the built-in keys below also rules out an extra installed key.
  ASSERT_EQ(s.m_itinHeaderText.size(), builtIn.size());
  for (const auto& [type, text] : builtIn) EXPECT_STREQ(s.m_itinHeaderText.at(type), text) << type;
}

}  // namespace
