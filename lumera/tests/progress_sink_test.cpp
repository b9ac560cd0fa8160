// The wait-and-cancel of long searches on the virtual clock: the host's progress display shown once
// the delay has passed, its values and percentage, the user's cancel, and the result-limit question
// asked once per Begin and never during a Radar run.
#include "component_fixture.h"
#include "search_fakes.h"

#include <plat/testing/virtual_clock.h>

namespace lumera::testing {
namespace {

class FakeProgressDisplay : public plat::ComObjectRoot, public IQuorvelFramework_ProgressDisplay, LiveCount {
 public:
  QV_COM_MAP_BEGIN(FakeProgressDisplay)
  QV_COM_ENTRY(IID_IQuorvelFramework_ProgressDisplay, IQuorvelFramework_ProgressDisplay)
  QV_COM_MAP_END()
  static std::string N(long v) { return std::to_string(v); }
  HRESULT Close() override { return log.push_back("4"), S_OK; }
  HRESULT IsCancelled(SHORT* c) override {
    *c = cancelled;
    return S_OK;
  }
  HRESULT EnableFirstValue(SHORT on) override { return log.push_back("9(" + N(on) + ")"), S_OK; }
  HRESULT SetFirstValue(LONG v) override { return log.push_back("10(" + N(v) + ")"), S_OK; }
  HRESULT EnableSecondValue(SHORT on) override { return log.push_back("11(" + N(on) + ")"), S_OK; }
  HRESULT SetSecondValue(LONG v) override { return log.push_back("12(" + N(v) + ")"), S_OK; }
  HRESULT EnablePercentage(SHORT on) override { return log.push_back("13(" + N(on) + ")"), S_OK; }
  HRESULT SetRange(LONG lo, LONG hi) override { return log.push_back("14(" + N(lo) + "," + N(hi) + ")"), S_OK; }
  HRESULT SetPercentage(LONG p) override { return log.push_back("16(" + N(p) + ")"), S_OK; }
  HRESULT LoadAnimation(BSTR file, SHORT* loaded) override {
    log.push_back("19(" + S(file) + ")");
    *loaded = 1;
    return S_OK;
  }
  HRESULT PlayAnimation() override { return log.push_back("21"), S_OK; }
  std::vector<std::string> log;
  SHORT cancelled = 0;
};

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
  plat::testing::VirtualClock clock_;
  plat::ComObject<FakeProgressDisplay>* display_ = nullptr;
  plat::ComObject<FakeSearchHost>* host_ = nullptr;
};

TEST_F(ProgressTest, TheDisplayAppearsAfterTheDelayWithTheFlaggedValues) {
  c().SetAnimationFolder("anim/");
  c().Begin(500);
  c().SetFlags(1, 1, 0);
  EXPECT_EQ(display_->log, (std::vector<std::string>{"13(1)", "9(1)", "11(0)"}));
  display_->log.clear();
  EXPECT_EQ(Step(1, 10, 3, 4, 0.1), 1);
  EXPECT_TRUE(display_->log.empty());  // before the delay
  clock_.advance(499);
  EXPECT_EQ(Step(1, 10, 3, 4, 0.1), 1);
  EXPECT_TRUE(display_->log.empty());
  clock_.advance(1);
  EXPECT_EQ(Step(2, 10, 5, 6, 0.126), 1);
  // Shown once, without an animation file (none set), then the first value and the percentage.
  EXPECT_EQ(display_->log,
            (std::vector<std::string>{"9(1)", "11(0)", "13(1)", "12(0)", "10(0)", "14(0,100)", "10(5)", "16(13)"}));
  display_->log.clear();
  EXPECT_EQ(Step(3, 10, 7, 8, 0.5), 1);
  EXPECT_EQ(display_->log, (std::vector<std::string>{"10(7)", "16(50)"}));
  // The user cancels.
  display_->cancelled = 1;
  display_->log.clear();
  EXPECT_EQ(Step(4, 10, 9, 9, 0.6), 0);
  EXPECT_TRUE(display_->log.empty());
  c().End();
  EXPECT_EQ(display_->log, (std::vector<std::string>{"4"}));
  EXPECT_FALSE(c().progressState().shown);
}

TEST_F(ProgressTest, AnimationFileByRadarHintOrDefault) {
  c().SetAnimationFolder("anim/");
  const struct {
    int32_t radar;
    const char* expected;
  } rows[] = {{1, "19(anim/radar.avi)"}, {0, "19(anim/default.avi)"}};
  // The names normally come from the application defaults.
  for (const auto& r : rows) {
    s().RadarInProgress = r.radar;
    const_cast<LumeraComponentSettings&>(c().settings()).radarAnimation = "radar.avi";
    const_cast<LumeraComponentSettings&>(c().settings()).defaultAnimationFile = "default.avi";
    display_->log.clear();
    c().Begin(0);
    Step(0, 0, 0, 0, 0);
    EXPECT_NE(std::find(display_->log.begin(), display_->log.end(), r.expected), display_->log.end()) << r.radar;
    EXPECT_NE(std::find(display_->log.begin(), display_->log.end(), "21"), display_->log.end());
    c().End();
  }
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
