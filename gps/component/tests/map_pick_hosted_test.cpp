// A start location picked on the map, with the real GPS object and control run by the host library: the
// host's view change reaches the object as (packed y, packed x), the object hands both on to the control,
// and the open Location sub-dialog of the Settings pane shows latitude and longitude each in its own field.
#include "hosted_fixture.h"

#include <gps/component/panes/settings_pane.h>
#include <gps/component/panes/start_location_dialog.h>

#include <plat/testing/win.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace gps::component::testing {
namespace {

using plat::testing::click;
using plat::testing::pump;

class MapPickHosted : public HostedGps {
 protected:
  void SetUp() override {
    HostedGps::SetUp();
    StartHost();
    click(GetDlgItem(control->m_hWnd, kTabSettings));
    pump();
  }
  CGpsSettingsPane& pane() { return static_cast<CGpsSettingsPane&>(*control->settings_pane()); }
  CStartLocationDialog* location() {
    return static_cast<CStartLocationDialog*>(pane().SubDialog(settings_ids::kLocationButton));
  }
  std::string field_text(int32_t id) {
    char buffer[128] = "";
    GetWindowTextA(GetDlgItem(location()->m_hWnd, id), buffer, sizeof buffer);
    return buffer;
  }
  // The host's packed map units: 2^23 per degree, x from 256 degrees west, y from 256 degrees north.
  static LONG packed_x(double lon) { return static_cast<LONG>(static_cast<uint32_t>(std::llround((lon + 256.0) * 8388608.0))); }
  static LONG packed_y(double lat) { return static_cast<LONG>(static_cast<uint32_t>(std::llround((256.0 - lat) * 8388608.0))); }
};

TEST_F(MapPickHosted, APointPickedOnTheMapFillsLatitudeAndLongitudeInOrder) {
  const struct {
    const char* legend;
    double lat, lon;
    const char* lat_text;
    const char* lon_text;
  } cases[] = {
      {"north and east", 47.18, 7.82, "47.180000", "7.820000"},
      {"north and west", 42.358333, -71.06, "42.358333", "-71.060000"},
      {"south and east", -33.86, 151.21, "-33.860000", "151.210000"},
  };
  click(GetDlgItem(pane().m_hWnd, settings_ids::kLocationButton));
  pump();
  ASSERT_NE(location(), nullptr);
  ASSERT_TRUE(location()->open()) << "the Location button opens the sub-dialog";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    ASSERT_EQ(gps->ViewChanged(-1, packed_y(c.lat), packed_x(c.lon)), S_OK);
    pump();
    EXPECT_EQ(field_text(location_ids::kCoord1), c.lat_text);
    EXPECT_EQ(field_text(location_ids::kCoord2), c.lon_text);
  }
}

}  // namespace
}  // namespace gps::component::testing
