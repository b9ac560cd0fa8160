// The QuickSearch pane with the real find component and the host's search services (the search script
// as their backend): a street typed and searched lists its result with the hint's columns, and Select
// All with Ctrl+C copies it.
#include "real_component_fixture.h"

#include <plat/testing/win_lists.h>
#include <plat/win/clipboard.h>
#include <wendle/wendle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lumera {
namespace {

using namespace plat::testing;

constexpr char kRealScript[] =
    "search 100 Main Street\n"
    "result 100 Main Street\n region WA\n country US\n point 47.6062 -122.3321\n field 1 Seattle\n";

class RealComponentTest : public lumera::testing::RealComponentFixture {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(ConnectComponent(kRealScript));
    (*component_->state().pHintToFieldMap)[2] = {0, 1};
    ASSERT_NO_FATAL_FAILURE(AttachControl());
  }
  void TearDown() override {
    plat::win::ResetClipboard();
    RealComponentFixture::TearDown();
  }
};

TEST_F(RealComponentTest, AStreetSearchedIsListedWithTheHintsColumnsAndCopies) {
  ASSERT_TRUE(IsWindow(pane()));
  focus(GetDlgItem(pane(), 435));
  SetWindowTextA(GetDlgItem(pane(), 435), "");
  type_text("100 Main Street\n");
  pump();
  ASSERT_EQ(component_->state().m_CurResultCount, 1);
  // Back on the QuickSearch tab (the search may have handed over to Advanced), the pane lists the
  // QuickSearch results with the hint's columns.
  click(GetDlgItem(control_->m_hWnd, kLumeraTabQuickSearch));
  pump();
  const HWND list = GetDlgItem(pane(), 445);
  const std::vector<plat::win::ListRow> rows = list_rows(list);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"100 Main Street", "Seattle"}));
  // Ctrl+C anywhere in the pane copies the selected rows.
  focus(GetDlgItem(pane(), 435));
  key('C', kCtrl);
  pump();
  EXPECT_EQ(plat::win::ClipboardText(), "Name:\t100 Main Street\r\nStreet Address:\tSeattle\r\n");
}

// The quoted samples of an example text, in order.
std::vector<std::string> Quoted(const std::string& text) {
  std::vector<std::string> out;
  for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    out.push_back(text.substr(open + 1, close - open - 1));
    open = close;
  }
  return out;
}

// Each place name, street address, ZIP Code and degree pair the example text shows, typed into the
// input box and searched, is understood by the host's classifier as the kind of search it shows.
TEST_F(RealComponentTest, EveryExampleOfTheExampleTextIsUnderstood) {
  const std::vector<std::string> examples = Quoted(LumeraControlString(237));
  const std::vector<std::string> degrees = Quoted(LumeraControlString(323));
  ASSERT_EQ(degrees.size(), 1u);
  struct Case {
    std::string text;
    LONG hint;
  };
  const std::vector<Case> cases = {{"Seattle, WA", host::search::kHintPlace},
                                   {"Denver", host::search::kHintPlace},
                                   {"1600 Main Street", host::search::kHintStreetAddress},
                                   {"98101", host::search::kHintZip},
                                   {degrees[0], host::search::kHintLatLon}};
  std::vector<std::string> shown = examples;
  shown.push_back(degrees[0]);
  std::vector<std::string> tested;
  for (const Case& c : cases) tested.push_back(c.text);
  ASSERT_EQ(shown, tested) << "every sample of strings 237 and 323 is typed below";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    click(GetDlgItem(control_->m_hWnd, kLumeraTabQuickSearch));
    pump();
    const HWND input = GetDlgItem(pane(), 435);
    ASSERT_TRUE(input);
    focus(input);
    SetWindowTextA(input, "");
    type_text(c.text + "\n");
    pump();
    const std::string line = "classifier 3 ParseQuickSearch(" + c.text + ") -> " + std::to_string(c.hint);
    const std::vector<std::string>& log = services_->log();
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    EXPECT_EQ(component_->state().m_CurrentSearchHintQS, c.hint);
    EXPECT_EQ(component_->state().m_CurrentSearchHintQSReliable, 1);
  }
}

// The UTM and MGRS samples (strings 324 and 326) are forms the coordinate reader reads back, at the
// place of the degree sample; the state-plane sample (325) is shown only.
TEST(ExampleCoordinates, UtmAndMgrsSamplesReadBackAtTheDegreeSample) {
  RegisterFindControlResources();
  const std::vector<std::string> degrees = Quoted(LumeraControlString(323));
  const std::vector<std::string> utm = Quoted(LumeraControlString(324));
  const std::vector<std::string> mgrs = Quoted(LumeraControlString(326));
  ASSERT_EQ(degrees.size(), 1u);
  ASSERT_EQ(utm.size(), 1u);
  ASSERT_EQ(mgrs.size(), 1u);
  double lat = 0, lon = 0;
  const size_t comma = degrees[0].find(',');
  ASSERT_TRUE(WDLCoordParse2(degrees[0].substr(0, comma).c_str(), degrees[0].substr(comma + 1).c_str(), 0, 0,
                             WDLDatum(0), &lat, &lon));
  // UTM: "zone+band easting northing", the northing the second field.
  const size_t last = utm[0].rfind(' ');
  double utmLat = 0, utmLon = 0, mgrsLat = 0, mgrsLon = 0;
  ASSERT_TRUE(WDLCoordParse2(utm[0].substr(0, last).c_str(), utm[0].substr(last + 1).c_str(), 5, 0, WDLDatum(0),
                             &utmLat, &utmLon));
  ASSERT_TRUE(WDLCoordParse2(mgrs[0].c_str(), "", 7, 0, WDLDatum(0), &mgrsLat, &mgrsLon));
  // Within about 100 m of the degree sample.
  EXPECT_NEAR(utmLat, lat, 1e-3);
  EXPECT_NEAR(utmLon, lon, 1e-3);
  EXPECT_NEAR(mgrsLat, lat, 1e-3);
  EXPECT_NEAR(mgrsLon, lon, 1e-3);
}

}  // namespace
}  // namespace lumera
