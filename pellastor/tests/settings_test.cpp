/*
 * Checks how the report's settings are read from the registry, bounded and written back, with each
 * registry test working on a sandbox filled from registry text. A load takes a value from the
 * report's own key first and then from the AppDefaults key below it; a value found in neither
 * leaves what the object holds. SetRegPath both sets the path and loads, so header texts, a hook
 * or a starting share must be in place before it is called. Save writes to the own key and leaves
 * the defaults alone. The percent and display order helpers are also called directly.
 */
#include <pellastor/report_settings.h>

#include <plat/base/winerror.h>
#include <plat/testing/registry_sandbox.h>
#include <toolkit/registry_key.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using pellastor::CReportSettings;
using pellastor::ReportColumn;
using plat::testing::RegistrySandbox;

// The parent key: the settings add "\Pellastor" to it for the own key and "\AppDefaults" below
// that for the defaults.
constexpr const char* kRoot = "Software\\Quorvel\\Report";

// The defaults an installer writes, and one value the user changed in the report's own key.
constexpr const char* kInstalled = R"([HKEY_LOCAL_MACHINE\Software\Quorvel\Report\Pellastor]
"ListPercent"=dword:00000021
[HKEY_LOCAL_MACHINE\Software\Quorvel\Report\Pellastor\AppDefaults]
"GPSListScrollDelay"=dword:00000014
"DisplayRoadTypeIcons"=dword:00000001
"FullListOnRouteEntry"=dword:00000001
"EnableTurnsDialog"=dword:00000001
"ListPercent"=dword:00000019
"ListColCount"=dword:00000002
"COL0Type"=dword:00000010
"COL0Width"=dword:00000024
"COL1Type"=dword:00000013
"COL1Width"=dword:000000dc
"COL1Text"="Where"
"WyptListColCount"=dword:00000001
"WyptCOL0Type"=dword:0000000c
"WyptCOL0Width"=dword:000000a0
"ReportHeaderDisplayOrder"="2,x,0"
"WyptHeaderDisplayOrder"="12, 9 ,10"
)";

// The built-in header texts are set before the path, because the load replaces just those the
// registry has. Resetting them afterwards would wipe out the loaded ones. The sandbox must exist
// before this is called.
CReportSettings Loaded(const char* path = kRoot) {
  CReportSettings s;
  s.ResetHeaderTexts(0);
  s.SetRegPath(path);
  return s;
}

TEST(ReportSettings, ReadsTheOwnKeyThenTheDefaults) {
  RegistrySandbox reg(kInstalled);
  int hooks = 0;
  CReportSettings s;
  s.ResetHeaderTexts(0);
  // The hook runs inside SetRegPath and looks at the half-loaded object through the reference. The
  // column checks fix its place in the load, and the counter shows that it runs once.
  s.apply_bearing_type = [&] {
    ++hooks;
    EXPECT_EQ(s.m_itinColumns.size(), 2u);  // between the itinerary and the waypoint columns
    EXPECT_TRUE(s.m_wyptColumns.empty());
  };
  s.SetRegPath(kRoot);
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(s.ReportKey(), CString("Software\\Quorvel\\Report\\Pellastor"));
  EXPECT_EQ(s.DefaultsKey(), CString("Software\\Quorvel\\Report\\Pellastor\\AppDefaults"));
  EXPECT_EQ(s.m_nGPSListScrollDelay, 20u);
  EXPECT_TRUE(s.m_bFullListOnRouteEntry);
  EXPECT_TRUE(s.m_bEnableTurnsDialog);
  EXPECT_DOUBLE_EQ(s.m_fTreeShare, 0.33);  // the own key's 33 before the defaults' 25
  // The fixture's numbers are hexadecimal: type 0x10 and width 0x24 are 16 and 36, type 0x13 and
  // width 0xdc are 19 and 220.
  EXPECT_EQ(s.m_itinColumns, (std::vector<ReportColumn>{{16, 36}, {19, 220}}));
  EXPECT_EQ(s.m_wyptColumns, (std::vector<ReportColumn>{{12, 160}}));
  EXPECT_EQ(s.m_itinHeaderText[19], CString("Where"));
  EXPECT_EQ(s.m_itinHeaderText[16], CString(" "));        // missing text: the built-in one stays
  EXPECT_EQ(s.m_itinHeaderText[9], CString("Latitude"));  // lat/lon field names
  // The piece "x" is no number and is dropped, and the pieces around it keep their order.
  EXPECT_EQ(s.m_reportOrder, (std::vector<LONG>{2, 0}));
  EXPECT_EQ(s.m_wyptOrder, (std::vector<LONG>{12, 9, 10}));
}

TEST(ReportSettings, KeyPathsAndTheTrailingBackslash) {
  RegistrySandbox reg;
  EXPECT_EQ(Loaded("Software\\Quorvel\\Report\\").ReportKey(), CString("Software\\Quorvel\\Report\\Pellastor"));
}

TEST(ReportSettings, SaveWritesOnlyTheUsersValuesIntoTheOwnKey) {
  RegistrySandbox reg(kInstalled);
  CReportSettings s = Loaded();
  s.m_fTreeShare = 0.337;
  s.m_itinColumns = {{3, 50}};
  s.Save();
  toolkit::CRegistryKey own;
  ASSERT_TRUE(own.Open(HKEY_LOCAL_MACHINE, "Software\\Quorvel\\Report\\Pellastor"));
  DWORD v = 0;
  ASSERT_TRUE(own.GetDWORD("ListPercent", v));
  EXPECT_EQ(v, 33u);
  ASSERT_TRUE(own.GetDWORD("ListColCount", v));
  EXPECT_EQ(v, 1u);
  // The waypoint width came from the defaults, and saving copies it into the own key.
  ASSERT_TRUE(own.GetDWORD("WyptCOL0Width", v));
  EXPECT_EQ(v, 160u);
  EXPECT_FALSE(own.GetDWORD("WyptListColCount", v));  // never written
  EXPECT_FALSE(own.GetDWORD("GPSListScrollDelay", v));
  const std::string dump = reg.dump();
  // Equal first and last positions mean that the new type isn't in the dump twice, as it would be
  // if the defaults had been written too.
  EXPECT_EQ(dump.find("\"COL0Type\"=dword:00000003"), dump.rfind("\"COL0Type\"=dword:00000003"));
  // The defaults are as the installer wrote them.
  toolkit::CRegistryKey defaults;
  ASSERT_TRUE(defaults.Open(HKEY_LOCAL_MACHINE, "Software\\Quorvel\\Report\\Pellastor\\AppDefaults"));
  ASSERT_TRUE(defaults.GetDWORD("COL0Type", v));
  EXPECT_EQ(v, 16u);
}

// A share loaded from a whole percent is saved as that percent: 29 × 0.01 × 100 is 28.999… in floating
// point, which plain truncation would write back as 28 at every close. A dragged share still truncates.
TEST(ReportSettings, ListPercentSurvivesALoadAndSave) {
  // The range leaves out 0 and 100, which a load doesn't take as they are: 0 gives a quarter, and
  // 100 leaves the held share.
  for (uint32_t percent = 1; percent <= 99; ++percent) {
    SCOPED_TRACE(percent);
    char fixture[160];
    // The registry text takes the number as eight hexadecimal digits, so 29 is written as
    // 0000001d.
    std::snprintf(fixture, sizeof fixture, "[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Report\\Pellastor]\n"
                  "\"ListPercent\"=dword:%08x\n", percent);
    RegistrySandbox reg(fixture);
    Loaded().Save();
    toolkit::CRegistryKey own;
    ASSERT_TRUE(own.Open(HKEY_LOCAL_MACHINE, "Software\\Quorvel\\Report\\Pellastor"));
    DWORD v = 0;
    ASSERT_TRUE(own.GetDWORD("ListPercent", v));
    EXPECT_EQ(v, percent);
  }
  // The allowance for rounding must stay tiny: 0.3399999 is 33.99999 percent and still gives 33,
  // not 34.
  const struct {
    double share;
    int32_t percent;
  } dragged[] = {{0.337, 33}, {0.3399999, 33}, {0.25, 25}, {0.0, 0}, {0.99, 99}};
  for (const auto& d : dragged) EXPECT_EQ(pellastor::ListPercentOfShare(d.share), d.percent) << d.share;
}

TEST(ReportSettings, MissingValuesKeepWhatTheReportHolds) {
  RegistrySandbox reg(R"([HKEY_LOCAL_MACHINE\Software\Quorvel\Report\Pellastor\AppDefaults]
"EnableTurnsDialog"=dword:00000001
"ListColCount"=dword:00000003
"COL0Type"=dword:00000002
"COL0Width"=dword:00000050
"COL1Width"=dword:00000050
"COL2Type"=dword:00000004
"COL2Width"=dword:00000064
)");
  // The settings object is new, so what is checked for a missing value is what the object was
  // built with.
  CReportSettings s = Loaded();
  EXPECT_EQ(s.m_nGPSListScrollDelay, 20u);  // missing: the initial value, not the previous read
  EXPECT_TRUE(s.m_bDisplayRoadTypeIcons);
  EXPECT_FALSE(s.m_bFullListOnRouteEntry);
  EXPECT_TRUE(s.m_bEnableTurnsDialog);
  EXPECT_DOUBLE_EQ(s.m_fTreeShare, 0.25);
  // The gap doesn't end the reading: column 2 is still taken and moves up to second place.
  EXPECT_EQ(s.m_itinColumns, (std::vector<ReportColumn>{{2, 80}, {4, 100}}));  // column 1 has no type
  EXPECT_TRUE(s.m_wyptColumns.empty());
  EXPECT_TRUE(s.m_reportOrder.empty());
}

TEST(ReportSettings, CorruptValuesAreBounded) {
  // The percents are hexadecimal. 0x21 and 0x63 are 33 and 99 and are taken; 0 gives a quarter;
  // 0x64 is 100 and 0x96 is 150, and these, like ffffffff, are out of range and leave the held
  // share.
  struct Case {
    const char* percent;
    double share;
  } cases[] = {{"00000000", 0.25}, {"00000021", 0.33}, {"00000063", 0.99},
               {"00000096", 0.4},  {"ffffffff", 0.4},  {"00000064", 0.4}};
  for (const Case& c : cases) {
    RegistrySandbox reg(std::string(R"([HKEY_LOCAL_MACHINE\Software\Quorvel\Report\Pellastor]
"ListPercent"=dword:)") + c.percent + R"(
"ListColCount"=dword:ffffffff
"COL0Type"=dword:00000001
"COL0Width"=dword:00000001
"COL1Text"=""
"COL1Type"=dword:00000002
"COL1Width"=dword:00000002
)");
    CReportSettings s;
    s.ResetHeaderTexts(0);
    // 0.4 differs from the quarter that a zero gives, so a share that was kept can be told from
    // one that was reset.
    s.m_fTreeShare = 0.4;
    s.SetRegPath(kRoot);
    EXPECT_DOUBLE_EQ(s.m_fTreeShare, c.share) << c.percent;
    EXPECT_EQ(s.m_itinColumns.size(), 2u);  // 64 columns looked at, two there
    EXPECT_EQ(s.m_itinHeaderText[2], CString(""));  // present and empty: replaces
  }
}

TEST(ReportSettings, WithoutARegistryPathNothingIsTouched) {
  RegistrySandbox reg(kInstalled);
  const std::string before = reg.dump();
  CReportSettings s;
  s.SetRegPath("");
  s.Load();
  // The column differs from the installed ones, so a save that reached the registry would show in
  // the dump.
  s.m_itinColumns = {{1, 1}};
  s.Save();
  EXPECT_EQ(reg.dump(), before);
  EXPECT_TRUE(s.m_itinColumns.size() == 1 && s.m_nGPSListScrollDelay == 20u);
}

TEST(ReportSettings, WriteFaultsAreIgnored) {
  RegistrySandbox reg(kInstalled);
  CReportSettings s = Loaded();
  // The fault is set after the load, so it meets the save alone, and it covers the own key.
  reg.fail(RegistrySandbox::Fault::write, "HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Report\\Pellastor",
           ERROR_ACCESS_DENIED);
  const std::string before = reg.dump();
  s.m_fTreeShare = 0.5;
  s.Save();
  EXPECT_EQ(reg.dump(), before);
  // The failed save doesn't undo the value in memory.
  EXPECT_DOUBLE_EQ(s.m_fTreeShare, 0.5);
}

TEST(ReportSettings, DisplayOrderPieces) {
  EXPECT_EQ(pellastor::ParseDisplayOrder("2,x,0"), (std::vector<LONG>{2, 0}));
  // A piece is read as far as its number goes, so " 3x" gives 3. Blanks and a sign are accepted,
  // and an empty piece adds nothing.
  EXPECT_EQ(pellastor::ParseDisplayOrder(" 3x, -4 ,,+5"), (std::vector<LONG>{3, -4, 5}));
  EXPECT_EQ(pellastor::ParseDisplayOrder(""), (std::vector<LONG>{}));
  // The first number doesn't fit a 32-bit LONG. It is dropped, not cut to the largest value, and
  // the pieces after it still count.
  EXPECT_EQ(pellastor::ParseDisplayOrder("99999999999,1"), (std::vector<LONG>{1}));
}

}  // namespace
