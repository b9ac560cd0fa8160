// The Radar pane's test fixture: the find control with its real panes, hosted as the host hosts it; the
// scripted component stand-in holding the Radar's settings and destination list; a counted point
// collection registered in process as the host's class; and a scripted Radar run that drives the pane
// back through the control's codes (BEGIN, ADD_ITEM per candidate, CLEAR, FINISHED).
#pragma once

#include <find_control_fixture.h>

#include <lumera/panes/radar_pane.h>
#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/testing/win_lists.h>
#include <plat/win/icon.h>
#include <qvfc/qvfc.h>
#include <sarnex/sarnex.h>
#include <typelibs/host/framework.h>
#include <typelibs/lumera/radar_destination.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumera::testing {

// The host's point collection as the tests see it: its points and feature code; counts the live ones.
class TestPointCollection : public plat::ComObjectRoot, public IQuorvelFramework_PointCollection {
 public:
  QV_COM_MAP_BEGIN(TestPointCollection)
  QV_COM_ENTRY(IID_IQuorvelFramework_PointCollection, IQuorvelFramework_PointCollection)
  QV_COM_MAP_END()
  TestPointCollection() { ++s_live; }
  ~TestPointCollection() { --s_live; }
  HRESULT AddPoint(LONG x, LONG y) override {
    points.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    return S_OK;
  }
  HRESULT SetFeatureCode(LONG c) override {
    code = static_cast<uint32_t>(c);
    return S_OK;
  }
  static int live() { return s_live; }
  static TestPointCollection* Of(IUnknown* held) {
    return static_cast<TestPointCollection*>(reinterpret_cast<IQuorvelFramework_PointCollection*>(held));
  }

  std::vector<PackedPoint> points;
  uint32_t code = 0;

 private:
  static inline int s_live = 0;
};

class RadarPaneTest : public FindControlTest {
 protected:
  void SetUp() override {
    FindControlTest::SetUp();
    drop_objects();
    plat::CreateObject(&fake_);
    plat::CreateObject(&control_);  // the real panes
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    plat::CreateObject(&factory);
    factory->set_creator(&plat::CreateInstance<TestPointCollection>);
    EXPECT_EQ(plat::register_inproc_class(CLSID_QuorvelFrameworkPointCollection, "", "", factory, &points_cookie_),
              S_OK);
    factory->Release();
    ControlState& s = state();
    s.EnableRadar = 1;
    s.RadarOptions = -1;
    s.RadarSingleOption = 1;
    s.SelectedFilterBits = 0;
    s.pRadarHFILTER = &filter_;
    s.pstrRadarRadiusDistance = &radius_;
    s.pRadarRadiusDistanceUnit = &unit_;
    s.MaxDistMI = 10;
    s.MaxDistKM = 16;
    s.MaxDistNM = 8;
    s.m_current_system = 1;
    s.pItins = &itins_;
    s.ItinSelectionParam = -1;
    s.RadarTimerMS = 5 * 60000;
    s.m_nMaxSelHilites = 100;
    s.pstrActiveRouteName = &route_name_;
    // Icons by feature code; 0 for a code without one.
    fake_->answer(LCMD_GET_ITEM_ICON, [this](const RecordedCommand& c, VARIANT* r) {
      auto* points = TestPointCollection::Of(reinterpret_cast<IUnknown*>(plat::VariantPtr(c.params[0])));
      const auto it = points ? icons_.find(points->code) : icons_.end();
      if (r) plat::SetVariantI4(*r, it == icons_.end() ? 0 : static_cast<int32_t>(it->second.to_u32()));
    });
    fake_->answer(LCMD_ZOOM_TO_MBR, [this](const RecordedCommand& c, VARIANT*) {
      const auto* p = reinterpret_cast<const uint32_t*>(plat::VariantPtr(c.params[0]));
      char text[128];
      snprintf(text, sizeof text, "zoom %X,%X,%X,%X %d,%d,%d", p ? p[0] : 0, p ? p[1] : 0, p ? p[2] : 0,
               p ? p[3] : 0, plat::VariantI4(c.params[1]), plat::VariantI4(c.params[2]),
               plat::VariantI4(c.params[3]));
      zooms_.push_back(text);
    });
    fake_->answer(LCMD_RADAR_RUN, [this](const RecordedCommand& c, VARIANT*) {
      run_radius_km_.push_back(plat::VariantR8(c.params[0]));
      if (run_) run_();
    });
  }
  void TearDown() override {
    if (control_) fake_->detach();
    if (control_) {
      control_->DestroyControlWindow();
      control_->Release();
      control_ = nullptr;
    }
    for (IUnknown* held : fake_->selections) held->Release();
    fake_->selections.clear();
    plat::revoke_inproc_class(points_cookie_);
    EXPECT_EQ(TestPointCollection::live(), 0) << "every point collection is released";
    if (filter_) FilterDestroy(filter_);
    for (auto& [code, icon] : icons_) DestroyIcon(icon);
    FindControlTest::TearDown();
  }

  // A destination of the list (owned by the fixture, as the component's list owns its records).
  RadarDestination& add_destination(const std::string& name, uint32_t code = 0x8813C26) {
    owned_.push_back(std::make_unique<RadarDestination>());
    RadarDestination& d = *owned_.back();
    d.candidate.name = name.c_str();
    d.candidate.featureCode = code;
    d.distance = 1609.344;
    d.time = 300;
    d.routed = true;
    d.shape.Add({0x80000000u, 0x70000000u});
    d.shape.Add({0x80100000u, 0x70100000u});
    d.directions = {CString("Depart"), CString("Arrive")};
    itins_.push_back(&d);
    return d;
  }

  // Hosts the control and shows the Radar tab.
  void open_radar() {
    if (!control_->m_hWnd) host_control();
    plat::testing::click(item(kLumeraTabRadar));
    plat::testing::pump();
  }
  // The component's side of a run: BEGIN with `total`, ADD_ITEM for each candidate (`before` runs first,
  // to queue input or check the pane; it stops when the control answers 0), CLEAR, then the list and
  // FINISHED. RadarInProgress is set meanwhile.
  void script_run(int total, std::function<void(int)> before = {}, std::function<void()> fill = {}) {
    run_ = [this, total, before, fill] {
      IQuorvel_Lumera_Control* control = fake_->control();
      state().RadarInProgress = 1;
      control->Message(LCTL_RADAR_BEGIN, I4(total), Empty(), nullptr);
      answers_.clear();
      for (int i = 0; i < total; ++i) {
        if (before) before(i);
        VARIANT text, result;
        VariantInit(&text);
        VariantInit(&result);
        plat::SetVariantBstr(text, plat::bstr_from_cp1252("Candidate " + std::to_string(i)));
        control->Message(LCTL_RADAR_ADD_ITEM, text, I4(i + 1), &result);
        VariantClear(&text);
        answers_.push_back(plat::VariantI4(result));
        if (plat::VariantI4(result) == 0) break;
      }
      control->Message(LCTL_RADAR_CLEAR, Empty(), Empty(), nullptr);
      if (fill) fill();
      state().RadarInProgress = 0;
      control->Message(LCTL_RADAR_FINISHED, Empty(), Empty(), nullptr);
    };
  }

  HWND pane() { return pane_window(kLumeraTabRadar); }
  HWND child(int id) { return GetDlgItem(pane(), id); }
  std::string text_of(int id) {
    char buffer[1024] = {};
    GetWindowTextA(child(id), buffer, sizeof buffer);
    return buffer;
  }
  std::string rich_text(int id) {
    std::string out;
    for (const plat::win::RichRun& run : plat::testing::rich_runs(child(id))) out += run.text;
    return out;
  }
  // The rich text with its bold runs in <b></b>.
  std::string rich_markup(int id) {
    std::string out;
    for (const plat::win::RichRun& run : plat::testing::rich_runs(child(id)))
      out += run.bold ? "<b>" + run.text + "</b>" : run.text;
    return out;
  }
  std::vector<std::string> row_names() {
    std::vector<std::string> out;
    for (const plat::win::ListRow& row : plat::testing::list_rows(child(462))) out.push_back(row.texts.at(0));
    return out;
  }
  std::vector<uint32_t> filter_codes() {
    uint32_t codes[64] = {};
    const int n = FilterFillCodeArray(filter_, codes, 64);
    return std::vector<uint32_t>(codes, codes + std::max(n, 0));
  }
  std::vector<std::string> codes_from(size_t first) {
    std::vector<std::string> out;
    const auto all = fake_->described();
    for (size_t i = first; i < all.size(); ++i) out.push_back(all[i]);
    return out;
  }
  void type_into(int id, const std::string& text) {
    plat::testing::focus(child(id));
    SendMessageA(child(id), EM_SETSEL, 0, -1);
    plat::testing::type_text(text);
    plat::testing::pump();
  }

  HFILTER filter_ = 0;
  CString radius_{"3"};
  int32_t unit_ = GEO_MILES;
  CString route_name_;
  LumeraItineraryList itins_;
  std::vector<std::unique_ptr<RadarDestination>> owned_;
  std::map<uint32_t, HICON> icons_;
  std::vector<std::string> zooms_;
  std::vector<double> run_radius_km_;
  std::vector<int32_t> answers_;
  std::function<void()> run_;
  DWORD points_cookie_ = 0;
};

}  // namespace lumera::testing
