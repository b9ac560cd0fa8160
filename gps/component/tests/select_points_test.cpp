// "Select Points" on the Average tab, with the real GPS object and control run by the host library and
// the host's map recording its layer messages: the click starts the host's pick tool on the averaging
// layer, the host's report of the start latches the button, clicks on the map select the layer's points
// and enable the commands, and a second click of the button ends the selection.
#include "hosted_fixture.h"

#include <gps/component/panes/average_pane.h>
#include <gps/component/registry_store.h>

#include <host/map/map_model.h>

#include <plat/testing/win.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gps::component::testing {
namespace {

using namespace average_ids;
using plat::testing::click;
using plat::testing::pump;

class SelectPoints : public HostedGps {
 protected:
  void SetUp() override {
    HostedGps::SetUp();
    RegWriteDword(kSettingsKey, "AppDefaults", "AveragingSupport", 1);
    StartHost();
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(control->m_hWnd, kTabAverage)));
    click(GetDlgItem(control->m_hWnd, kTabAverage));
    pump();
    ASSERT_NE(pane().m_hWnd, HWND{});
  }
  CAveragePane& pane() { return static_cast<CAveragePane&>(*control->average_pane()); }
  HWND item(int id) { return GetDlgItem(pane().m_hWnd, id); }
  host::map::MapModel& map() { return host->map(); }
  int32_t averaging_layer() {
    const auto* c = map().container_by_word(gps->AveragingLayer().Ref().LayerId());
    return c ? c->number : 0;
  }
  // The host's map calls of the pick tool so far: the layer messages and what the layer heard.
  std::vector<std::string> tool_calls() {
    const std::string layer = "c" + std::to_string(averaging_layer()) + " ";
    std::vector<std::string> out;
    for (const host::map::MapCall& c : map().message_log()) {
      const bool message = c.text == layer + "24 1" || c.text == layer + "24 0";
      const bool heard = c.text == layer + "event 3 -1" || c.text == layer + "event 3 -2";
      if (message || heard) out.push_back(c.text);
    }
    return out;
  }
  // A log point on the averaging layer.
  GpsObjectId add_point(double lat, double lon) {
    const QvPointValue p{static_cast<uint32_t>(std::llround((lon + 256.0) * 8388608.0)),
                         static_cast<uint32_t>(std::llround((256.0 - lat) * 8388608.0)), 100.0};
    return gps->AveragingLayer().Ref().AddPoint(p, nullptr, "t", 0x08820819u, 0x08820812u, false);
  }
};

TEST_F(SelectPoints, TheClickStartsTheHostsPickToolAndTheStartLatchesTheButton) {
  ASSERT_TRUE(gps->AveragingLayer().IsAttached()) << "the tab shown attaches the layer";
  EXPECT_FALSE(pane().latched());
  EXPECT_EQ(map().pick_tool_layer(), 0) << "showing the tab starts no tool";
  const GpsObjectId a = add_point(10, 20), b = add_point(10.5, 20.5);

  click(item(kSelect));
  pump();
  const int32_t layer = averaging_layer();
  EXPECT_EQ(map().pick_tool_layer(), layer);
  const std::string c = "c" + std::to_string(layer) + " ";
  EXPECT_EQ(tool_calls(), (std::vector<std::string>{c + "24 1", c + "event 3 -1"}));
  EXPECT_TRUE(gps->AveragingLayer().PickMode());
  EXPECT_TRUE(pane().latched()) << "the layer's start came back as Control2 code 1";

  // Points clicked on the map with the tool: one selected, then two, which enables Average.
  EXPECT_FALSE(IsWindowEnabled(item(kAverage)));
  ASSERT_TRUE(map().click_layer_object(layer, a.id1, a.id2));
  EXPECT_FALSE(IsWindowEnabled(item(kAverage)));
  ASSERT_TRUE(map().click_layer_object(layer, b.id1, b.id2));
  pump();
  EXPECT_EQ(gps->AveragingLayer().Selection(), (std::vector<GpsObjectId>{a, b}));
  EXPECT_TRUE(IsWindowEnabled(item(kAverage)));
  EXPECT_TRUE(IsWindowEnabled(item(kDelete)));

  // The latched button clicked again: pick mode ends (unlatched) and the layer leaves the map with the
  // host's tool.
  click(item(kSelect));
  pump();
  EXPECT_FALSE(pane().latched());
  EXPECT_FALSE(gps->AveragingLayer().PickMode());
  EXPECT_FALSE(gps->AveragingLayer().IsAttached());
  EXPECT_EQ(map().pick_tool_layer(), 0);

  // Clicked once more: the layer is attached again and the tool starts on it.
  click(item(kSelect));
  pump();
  EXPECT_TRUE(gps->AveragingLayer().IsAttached());
  EXPECT_EQ(map().pick_tool_layer(), averaging_layer());
  EXPECT_TRUE(pane().latched());
}

// The user choosing another of the host's tools ends pick mode: the button unlatches and the layer
// stays on the map.
TEST_F(SelectPoints, TheHostEndingItsToolUnlatchesTheButton) {
  click(item(kSelect));
  pump();
  ASSERT_TRUE(pane().latched());
  map().set_pick_tool(averaging_layer(), false);
  pump();
  EXPECT_FALSE(pane().latched());
  EXPECT_TRUE(gps->AveragingLayer().IsAttached());
  EXPECT_EQ(map().pick_tool_layer(), 0);
}

}  // namespace
}  // namespace gps::component::testing
