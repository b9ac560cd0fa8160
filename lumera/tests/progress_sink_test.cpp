// The wait-and-cancel of long searches against the host's progress display, on the virtual clock: the
// display shown once the delay has passed, its switches, values and percentage, the user's cancel (the
// test's and an interrupt's), the animation, and the result-limit question asked once per Begin and
// never during a Radar run.
#include "component_fixture.h"
#include "search_fakes.h"

#include <host/progress/progress_display.h>
#include <plat/testing/environment.h>
#include <plat/testing/virtual_clock.h>

#include <csignal>

namespace lumera::testing {
namespace {

using Log = std::vector<std::string>;

class ProgressTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    plat::CreateObject(&display_);
    plat::CreateObject(&host_);
    held_.push_back(display_->GetControllingUnknown());
    held_.push_back(host_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvelFramework_ProgressDisplay, display_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvelFramework_MessageBox, host_->GetControllingUnknown());
    c().Connect(fw());
    s().m_nMaxResultsDisplayed = 4000;
    s().m_bSuppressWarningMessages = 0;
    s().RadarInProgress = 0;
  }
  void TearDown() override {
    c().End();
    c().Disconnect();
    component_->Release();
    component_ = nullptr;
    ComponentTest::TearDown();
    EXPECT_EQ(live_search_objects(), 0);
  }
  LONG Step(LONG found, LONG total, LONG a, LONG b, double fraction) {
    LONG go = 7;
    EXPECT_EQ(c().Progress(found, total, a, b, fraction, &go), S_OK);
    return go;
  }
  host::progress::ProgressDisplay& d() { return *display_; }
  plat::testing::VirtualClock clock_;
  plat::ComObject<host::progress::ProgressDisplay>* display_ = nullptr;
  plat::ComObject<FakeSearchHost>* host_ = nullptr;
};

TEST_F(ProgressTest, TheDisplayAppearsOnceAfterTheDelayWithTheFlaggedValues) {
  c().Begin(500);
  c().SetFlags(1, 1, 0);
  EXPECT_EQ(d().log(), (Log{"13 EnablePercentage(1)", "9 EnableFirstValue(1)", "11 EnableSecondValue(0)"}));
  d().clear_log();
  EXPECT_EQ(Step(1, 10, 3, 4, 0.1), 1);
  EXPECT_TRUE(d().log().empty());  // before the delay
  clock_.advance(499);
  EXPECT_EQ(Step(1, 10, 3, 4, 0.1), 1);
  EXPECT_TRUE(d().log().empty());
  EXPECT_FALSE(d().shown());
  clock_.advance(1);
  EXPECT_EQ(Step(2, 10, 5, 6, 0.126), 1);
  // Shown: the switches, both values reset, the range (no animation file: none set), then the first
  // value and the percentage.
  EXPECT_EQ(d().log(), (Log{"9 EnableFirstValue(1)", "11 EnableSecondValue(0)", "13 EnablePercentage(1)",
                            "12 SetSecondValue(0)", "10 SetFirstValue(0)", "14 SetRange(0,100)", "8 IsCancelled -> 0",
                            "10 SetFirstValue(5)", "16 SetPercentage(13)"}));
  d().clear_log();
  clock_.advance(10000);
  EXPECT_EQ(Step(3, 10, 7, 8, 0.5), 1);
  EXPECT_EQ(d().log(), (Log{"8 IsCancelled -> 0", "10 SetFirstValue(7)", "16 SetPercentage(50)"}));
  EXPECT_EQ(d().times_shown(), 1);
  EXPECT_EQ(d().first_value(), 7);
  EXPECT_EQ(d().second_value(), 0);
  EXPECT_EQ(d().percentage(), 50);
  // The user cancels: nothing more is shown.
  d().cancel();
  d().clear_log();
  EXPECT_EQ(Step(4, 10, 9, 9, 0.6), 0);
  EXPECT_EQ(d().log(), (Log{"8 IsCancelled -> 1"}));
  c().End();
  EXPECT_EQ(d().log().back(), "4 Close");
  EXPECT_FALSE(d().shown());
  EXPECT_FALSE(c().progressState().shown);
  // The next search starts uncancelled and shows the display again.
  c().Begin(0);
  EXPECT_EQ(Step(1, 2, 0, 0, 0.5), 1);
  EXPECT_EQ(d().times_shown(), 2);
}

TEST_F(ProgressTest, TheThreeFlagsChooseWhatIsForwarded) {
  const struct {
    SHORT a, b, c;
    Log forwarded;
  } rows[] = {
      {0, 0, 0, {}},
      {1, 0, 0, {"16 SetPercentage(25)"}},
      {0, 1, 0, {"10 SetFirstValue(11)"}},
      {0, 0, 1, {"12 SetSecondValue(22)"}},
      {1, 1, 1, {"10 SetFirstValue(11)", "12 SetSecondValue(22)", "16 SetPercentage(25)"}},
  };
  for (const auto& r : rows) {
    c().Begin(0);
    c().SetFlags(r.a, r.b, r.c);
    Step(1, 4, 0, 0, 0.0);  // shows the display
    d().clear_log();
    Step(2, 4, 11, 22, 0.249);
    Log expected{"8 IsCancelled -> 0"};
    expected.insert(expected.end(), r.forwarded.begin(), r.forwarded.end());
    EXPECT_EQ(d().log(), expected) << r.a << r.b << r.c;
    EXPECT_EQ(d().percentage_on(), r.a != 0);
    EXPECT_EQ(d().first_on(), r.b != 0);
    EXPECT_EQ(d().second_on(), r.c != 0);
    c().End();
  }
}

// The animation file is the settings path as the component keeps it (with its backslash) followed by the
// radar's, the current hint's (named in the settings) or the default name; the host's display opens it
// through the platform's path mapping, so the backslash and a name in another case still find the file.
TEST_F(ProgressTest, AnimationFileByRadarHintOrDefaultPlayedWhenItLoads) {
  plat::testing::ScratchDir dir;
  dir.write_file("anim/radar.avi", "RIFF");
  dir.write_file("anim/streets.avi", "RIFF");
  plat::testing::RegistrySandbox reg(std::string("[") + kHive + "\\AppDefaults\\ResultFields]\n" +
                                     "\"Hint05_AnimationFile\"=\"Streets.AVI\"\n");
  settings_root();
  ASSERT_EQ(c().hints()[5].animationFile, "Streets.AVI");
  const std::string folder = (dir.path() / "anim").string();
  Bstr settings(folder.c_str());
  c().SetSettingsPath(settings);
  const_cast<LumeraComponentSettings&>(c().settings()).radarAnimation = "radar.avi";
  const_cast<LumeraComponentSettings&>(c().settings()).defaultAnimationFile = "default.avi";
  const struct {
    int32_t radar;
    int32_t hint;
    const char* file;
    bool played;
  } rows[] = {
      {1, 5, "radar.avi", true},
      {0, 5, "Streets.AVI", true},
      {0, 0, "default.avi", false},  // default.avi is missing
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    s().RadarInProgress = r.radar;
    s().m_TabOfLastResults = kLumeraTabQuickSearch;
    s().m_CurrentSearchHintQS = r.hint;
    d().clear_log();
    c().Begin(0);
    Step(0, 0, 0, 0, 0);
    const std::string path = folder + "\\" + r.file;
    EXPECT_NE(std::find(d().log().begin(), d().log().end(),
                        "19 LoadAnimation(" + path + ") -> " + (r.played ? "1" : "0")),
              d().log().end())
        << ::testing::PrintToString(d().log());
    EXPECT_EQ(std::find(d().log().begin(), d().log().end(), "21 PlayAnimation") != d().log().end(), r.played);
    EXPECT_EQ(d().playing(), r.played);
    c().End();
  }
}

TEST_F(ProgressTest, AnInterruptCancelsOnlyWhileTheDisplayIsShown) {
  host::progress::CancelOnInterrupt();
  c().Begin(0);
  EXPECT_EQ(Step(1, 10, 0, 0, 0.1), 1);
  ASSERT_TRUE(d().shown());  // an interrupt now stops the search instead of the process
  std::raise(SIGINT);
  EXPECT_EQ(Step(2, 10, 0, 0, 0.2), 0);
  c().End();
  // Closed: the interrupt is spent.
  c().Begin(0);
  EXPECT_EQ(Step(1, 10, 0, 0, 0.1), 1);
  c().End();
}

TEST_F(ProgressTest, TheResultLimitIsAskedOncePerBeginAndNotDuringARadarRun) {
  host_->boxAnswers = {2};  // Cancel
  c().Begin(100000);
  EXPECT_EQ(Step(3999, 5000, 0, 0, 0), 1);
  EXPECT_EQ(Step(4000, 12345, 0, 0, 0), 0);
  ASSERT_EQ(host_->log.size(), 1u);
  EXPECT_EQ(host_->log[0],
            "Box(Only 4,000 of your 12,345 results can be listed at one time.\nHowever, the entire results can be "
            "sorted to show a different 4,000 items in the list.\nYou may interrupt at any time without losing the "
            "results already collected.\nContinue collecting more results?|Find|33)");
  EXPECT_EQ(Step(4001, 12345, 0, 0, 0), 1);  // asked once
  EXPECT_EQ(host_->log.size(), 1u);
  EXPECT_EQ(d().times_shown(), 0);  // the delay has not passed
  // A new Begin asks again; OK goes on.
  host_->boxAnswers = {1};
  c().Begin(100000);
  EXPECT_EQ(Step(5000, 12345, 0, 0, 0), 1);
  EXPECT_EQ(host_->log.size(), 2u);
  // During a Radar run nothing is asked.
  s().RadarInProgress = 1;
  c().Begin(100000);
  EXPECT_EQ(Step(5000, 12345, 0, 0, 0), 1);
  EXPECT_EQ(host_->log.size(), 2u);
  LONG* none = nullptr;
  EXPECT_EQ(c().Progress(0, 0, 0, 0, 0, none), E_POINTER);
}

}  // namespace
}  // namespace lumera::testing
