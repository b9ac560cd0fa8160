// Re-entry into a Radar run through the pane's message pump: a Disconnect, a release of the component and
// codes 44 and 45 arriving from inside the run. The run keeps its own references, restores the router
// through them and walks lists nobody else frees meanwhile.
#include "radar_engine_fixture.h"

namespace lumera::testing {
namespace {


class RadarReentryTest : public RadarEngineTest {
 protected:
  void ThreeCandidates() {
    for (int i = 0; i < 3; ++i) {
      const PackedPoint p = NorthOfOrigin(1.0 + i);
      source_.Add(static_cast<uint32_t>(i + 1), kGas, "Fuel", p);
      router_->ScriptRoute(p.x, p.y, TwoStepRoute(p));
    }
  }
  // Code 44, then code 45 with the radius.
  void ResetThenRun(double radiusKm) {
    VARIANT out = send(LCMD_RADAR_RESET);
    VariantClear(&out);
    Run(radiusKm);
  }
  size_t MessagesAfterDisconnect() const {
    auto it = std::find(control_->calls.begin(), control_->calls.end(), std::string("Disconnect"));
    EXPECT_NE(it, control_->calls.end());
    return static_cast<size_t>(
        std::count_if(it, control_->calls.end(), [](const std::string& c) { return c.rfind("Message(", 0) == 0; }));
  }
};

TEST_F(RadarReentryTest, DisconnectFromInsideARunRestoresTheRouter) {
  for (VARIANT_BOOL before : {VARIANT_TRUE, VARIANT_FALSE}) {
    router_->connectivity = before;
    ThreeCandidates();
    bool done = false;
    router_->hook = [&](const std::string& call) {
      if (call == "CalculateRoute(2)" && !done) {
        done = true;
        c().Disconnect();
      }
    };
    Run();
    router_->hook = nullptr;
    EXPECT_FALSE(router_->overlay);
    EXPECT_EQ(router_->connectivity, before);
    EXPECT_EQ(router_->log.back(), "ClearOverlayPath()");
    EXPECT_EQ(MessagesAfterDisconnect(), 0u);  // no CLEAR, no FINISHED to a control that is gone
    EXPECT_EQ(Destinations().size(), 1u);      // the interrupt Disconnect sets ends the loop
    EXPECT_EQ(s().RadarInProgress, 0);
    EXPECT_EQ(s().TimerInterrupt, 0);
    // Connected again for the second round.
    c().Connect(fw());
    c().DataDriverAdded(1, static_cast<IQuorvelFramework_DataDriver*>(driver_));
    c().AttachControl(0, 1, control_->GetControllingUnknown());
    control_->calls.clear();
    router_->log.clear();
    source_.records.clear();
  }
}

TEST_F(RadarReentryTest, ReleasedFromInsideARunLivesUntilTheRunEnds) {
  ThreeCandidates();
  router_->hook = [&](const std::string& call) {
    if (call == "CalculateRoute(2)" && component_) {
      c().Disconnect();
      component_->Release();
      component_ = nullptr;
    }
  };
  CLumeraComponent* component = component_;
  VARIANT r, out;
  VariantInit(&r);
  VariantInit(&out);
  plat::SetVariantR8(r, 10.0);
  VARIANT none;
  VariantInit(&none);
  component->Message(LCMD_RADAR_RUN, r, none, none, none, none, none, &out);
  router_->hook = nullptr;
  EXPECT_EQ(component_, nullptr);
  EXPECT_FALSE(router_->overlay);
  EXPECT_EQ(router_->connectivity, VARIANT_FALSE);
  EXPECT_EQ(MessagesAfterDisconnect(), 0u);
}

TEST_F(RadarReentryTest, CodesFortyFourAndFortyFiveDoNothingDuringARun) {
  ThreeCandidates();
  control_->scripts[LCTL_RADAR_ADD_ITEM] = [&] {
    if (control_->calls.back().find("Found 2 of 3") == std::string::npos) return;
    ResetThenRun(5.0);
    EXPECT_EQ(Destinations().size(), 1u);
    EXPECT_EQ(c().radarCandidates().GetSize(), 3);
  };
  Run();
  EXPECT_EQ(Destinations().size(), 3u);
  EXPECT_EQ(std::count(Messages().begin(), Messages().end(), std::string("Message(9, I4:0, EMPTY)")), 1);
  EXPECT_EQ(s().LastRadarSearchRadius, 10.0);
  EXPECT_EQ(router_->Calls("SetOverlayPath").size(), 1u);
  // Once the run is over, both work again.
  control_->scripts.clear();
  VARIANT out = send(LCMD_RADAR_RESET);
  VariantClear(&out);
  EXPECT_TRUE(Destinations().empty());
}

TEST_F(RadarReentryTest, ResetAndRunDuringTheWarningDoNothing) {
  source_.Add(1, kGas, "Fuel", NorthOfOrigin(1));
  // The message box is modal: a reset or a second run from its loop finds the run under way.
  int boxes = 0;
  host_->onBox = [&] {
    ++boxes;
    ResetThenRun(5.0);
  };
  Run();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(s().LastRadarSearchType, 3);
  EXPECT_EQ(static_cast<uint32_t>(s().LastRadarSearchStartGeolat), Centre().y);
  EXPECT_EQ(s().LastRadarSearchRadius, 10.0);
  EXPECT_EQ(Destinations().size(), 1u);
}

// The point-of-interest driver goes while the warning is up: the query asks the drivers there are then.
TEST_F(RadarReentryTest, ADriverRemovedDuringTheWarningIsNotQueried) {
  source_.Add(1, kGas, "Fuel", NorthOfOrigin(1));
  host_->onBox = [&] { c().DataDriverRemoved(1, static_cast<IQuorvelFramework_DataDriver*>(driver_)); };
  Run();
  EXPECT_EQ(source_.queries, 0);
  EXPECT_TRUE(Destinations().empty());
  EXPECT_EQ(Messages().back(), "Message(12, EMPTY, EMPTY)");
  EXPECT_EQ(Messages()[Messages().size() - 2], "Message(10, EMPTY, EMPTY)");
  EXPECT_EQ(host_->boxes.size(), 1u);  // the warning; no error for the missing connection
}

}  // namespace
}  // namespace lumera::testing
