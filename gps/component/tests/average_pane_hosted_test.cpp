// The Average pane on the real GPS object, both made and attached by the host library through the class
// registry on the virtual clock: the tab shown, left and shown again, then Open with a log of the folder
// selected puts one point per record on the averaging layer, which the pane attached again when it was
// shown (leaving the tab detaches it), and Clear All is offered.
#include "hosted_panes_fixture.h"

#include <gps/component/gps_layers.h>
#include <gps/component/panes/average_pane.h>
#include <gps/engine/track_log.h>

#include <host/map/map_model.h>

#include <plat/testing/win.h>
#include <plat/testing/win_lists.h>

#include <cmath>
#include <string>
#include <vector>

namespace gps::component::testing {
namespace {

using namespace average_ids;
using plat::testing::pump;

class AveragePaneHosted : public HostedPanes {
 protected:
  // A track log of `n` records in the log folder, a few metres apart.
  void WriteLog(const std::string& name, int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
      GpsLogRecord r;
      r.status = 3;
      r.latitude = 32.6485 + i * 1e-4;
      r.longitude = -108.3741 - i * 1e-4;
      r.elevation = 5175.2;  // feet
      r.heading = 247.0;
      r.speed = 6.1;
      r.time = 1666092778u + static_cast<uint32_t>(i);
      uint8_t record[kGpsLogRecordSize];
      EncodeLogRecord(r, record);
      bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    scratch.write_file("Docs/GPSLogs/" + name, bytes);
  }
  int row_of(const std::string& name) {
    HWND list = item(kList);
    for (int i = 0, n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i) {
      char text[256] = "";
      LVITEMA it{};
      it.pszText = text;
      it.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
      if (name == text) return i;
    }
    return -1;
  }
  bool attached() { return gps->AveragingLayer().IsAttached(); }
};

// Each step as a user makes it, and what the averaging layer and the pane show after it.
TEST_F(AveragePaneHosted, ShownLeftShownAgainThenOpenLoadsTheAttachedLayer) {
  WriteLog("trip.gpl", 5);
  StartHostWithAveraging();
  ASSERT_TRUE(IsWindowVisible(GetDlgItem(control->m_hWnd, kTabAverage))) << "the Average tab is offered";
  ClickTab(kTabSettings);

  const struct {
    int32_t tab;
    bool attached;
    const char* step;
  } steps[] = {
      {kTabAverage, true, "shown: the pane attaches the layer"},
      {kTabSettings, false, "left: the pane's end detaches it"},
      {kTabAverage, true, "shown again: attached again"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    ClickTab(s.tab);
    EXPECT_EQ(control->selected_tab(), s.tab);
    EXPECT_EQ(attached(), s.attached);
  }
  EXPECT_EQ(gps->AveragingLayer().ObjectCount(), 0);
  EXPECT_FALSE(IsWindowEnabled(item(kClearAll))) << "nothing to clear yet";

  // Open with the log's row selected: its five records are points of the layer, and Clear All is offered.
  const int row = row_of("trip.gpl");
  ASSERT_GE(row, 0);
  plat::testing::select_row(item(kList), row);
  plat::testing::click(item(kOpen));
  pump();
  EXPECT_TRUE(attached());
  EXPECT_EQ(gps->AveragingLayer().ObjectCount(), 5);
  EXPECT_TRUE(IsWindowEnabled(item(kClearAll))) << "code 8 with a non-zero value";
}

// A label typed into the pane's box for the one averaged point selected is that point's label, as typed
// (the control hands it over as 8-bit text).
TEST_F(AveragePaneHosted, ALabelTypedForTheSelectedPointIsItsLabel) {
  StartHostWithAveraging();
  ClickTab(kTabAverage);
  ASSERT_TRUE(attached());
  CGpsMapObjectRef& ref = gps->AveragingLayer().Ref();
  const QvPointValue p{static_cast<uint32_t>(std::llround((-108.3741 + 256.0) * 8388608.0)),
                       static_cast<uint32_t>(std::llround((256.0 - 32.6485) * 8388608.0)), 100.0};
  const GpsObjectId point = ref.AddAveragedPoint(p, kAverageLabel, nullptr);

  plat::testing::click(item(kSelect));
  pump();
  const auto* layer = host->map().container_by_word(ref.LayerId());
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(host->map().click_layer_object(layer->number, point.id1, point.id2));
  pump();
  ASSERT_EQ(gps->AveragingLayer().SelectedCount(), 1);
  ASSERT_TRUE(IsWindowEnabled(item(kLabel))) << "an averaged point's label can be edited";

  plat::testing::focus(item(kLabel));
  SendMessageA(item(kLabel), EM_SETSEL, 0, -1);
  plat::testing::type_text("Corner 7");
  pump();
  const MapPointRecord* saved = gps->AveragingLayer().SelectedPoint(0);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->label, "Corner 7");
}

}  // namespace
}  // namespace gps::component::testing
