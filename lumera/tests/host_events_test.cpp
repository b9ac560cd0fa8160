// The host's events: setting and option changes gathered into update batches, refreshes, the value
// choice, map moves, data-volume changes (with the saved history and every cached set dropped) and the
// host's find requests through the control.
#include "component_fixture.h"
#include "search_fakes.h"

#include <plat/testing/registry_sandbox.h>
#include <plat/text/format.h>
#include <sarnex/sarnex.h>

#include <algorithm>

namespace lumera::testing {
namespace {

// The result service's re-format and volume answers, logged beside the control's calls.
class EventHost : public plat::ComObjectRoot,
                  public IQuorvelFramework_HostService9,
                  public IQuorvelFramework_MapViewSource,
                  public IQuorvelFramework_ResultHost,
                  LiveCount {
 public:
  QV_COM_MAP_BEGIN(EventHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService9, IQuorvelFramework_HostService9)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSource, IQuorvelFramework_MapViewSource)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultHost, IQuorvelFramework_ResultHost)
  QV_COM_MAP_END()
  HRESULT ClearHighlights(SHORT) override { return S_OK; }
  HRESULT AddHighlight(SHORT, LONG) override { return S_OK; }
  HRESULT ReformatResults(IUnknown* set) override {
    (*log).push_back(set ? "Reformat" : "Reformat(null)");
    return S_OK;
  }
  HRESULT ConcernsVolume(SHORT volume, SHORT* concerns) override {
    (*log).push_back("Concerns(" + std::to_string(volume) + ")");
    *concerns = concerns_;
    return volumeResult;
  }
  // Map view
  HRESULT BeginChange(SHORT, LONG) override { return (*log).push_back("begin"), S_OK; }
  HRESULT SetCentre(SHORT, LONG, LONG, LONG) override { return (*log).push_back("centre"), S_OK; }
  HRESULT SetMagnification(SHORT, LONG, LONG, double, LONG, LONG) override { return S_OK; }
  // The bounds arrive with y before x but are logged as x1,y1,x2,y2, the order of a LumeraRect.
  // FindRequests can then match the rectangle it handed to the control as one hexadecimal string.
  HRESULT SetView(SHORT, LONG, LONG y1, LONG x1, LONG y2, LONG x2, LONG m1, LONG m2) override {
    (*log).push_back(plat::format("view %x,%x,%x,%x %d,%d", static_cast<unsigned>(x1), static_cast<unsigned>(y1),
                                  static_cast<unsigned>(x2), static_cast<unsigned>(y2), static_cast<int>(m1),
                                  static_cast<int>(m2)));
    return S_OK;
  }
  HRESULT EndChange(SHORT, LONG) override { return (*log).push_back("end"), S_OK; }
  HRESULT RedrawComponentLayer(SHORT) override { return (*log).push_back("redraw"), S_OK; }
  // Must point at the fixture's log before the component makes a call, as the logging methods use
  // it unchecked; SetUp sets it right after creating the object.
  std::vector<std::string>* log = nullptr;
  SHORT concerns_ = 1;
  HRESULT volumeResult = S_OK;
};

class HostEventsTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    plat::CreateObject(&host_);
    host_->log = &log_;
    held_.push_back(host_->GetControllingUnknown());
    for (const IID* iid : {&IID_IQuorvelFramework_HostService9, &IID_IQuorvelFramework_MapViewSource,
                           &IID_IQuorvelFramework_ResultHost})
      fw_->provide_service(*iid, host_->GetControllingUnknown());
    plat::CreateObject(&control_);
    held_.push_back(control_->GetControllingUnknown());
    // The control's calls go into the same log.
    for (LONG code : {LCTL_REFRESH_PANE, LCTL_SEARCH_TEXT})
      control_->scripts[code] = [this, code] { log_.push_back("control " + std::to_string(code)); };
  }
  // The component lets go of the host and the control before the base fixture is taken down, and
  // component_ is nulled so that the released pointer isn't used again. The count of live objects
  // comes last, when nothing should hold one. Tests that have already disconnected get a second
  // Disconnect here, which must do no harm.
  void TearDown() override {
    c().Disconnect();
    component_->Release();
    component_ = nullptr;
    ComponentTest::TearDown();
    EXPECT_EQ(live_search_objects(), 0);
  }
  // The baseline of system 1, no true bearings and format 0 is written after Connect, so that
  // connecting can't alter it. The logs are emptied last, which leaves only what the test itself
  // causes.
  void Connect() {
    c().Connect(fw());
    c().AttachControl(0, 9, control_->GetControllingUnknown());
    s().m_current_system = 1;
    s().m_bTrueBearings = 0;
    s().m_current_llf = 0;
    log_.clear();
    control_->calls.clear();
  }
  // A current set on each side (QuickSearch hint 1, Advanced option_).
  void TwoSets() {
    // The tab of the last results decides which side SetCurrentResultSet fills, so the tab and
    // that side's hint or option must be set before each call. The Advanced tab is the one left
    // selected.
    s().m_TabOfLastResults = kLumeraTabQuickSearch;
    s().m_CurrentSearchHintQS = 1;
    c().SetCurrentResultSet(FakeSet::Make({ItemSpec{}}));
    s().m_TabOfLastResults = kLumeraTabAdvanced;
    s().m_CurrentSearchAdvOption = &option_;
    c().SetCurrentResultSet(FakeSet::Make({ItemSpec{}}));
  }
  // Gives one character per flag in a fixed order, with a dash for a clear flag: texts and panes
  // pending without MapTags reads T-P.
  std::string Pending() const {
    return std::string(c().textsPending() ? "T" : "-") + (c().mapTagsPending() ? "M" : "-") +
           (c().panesPending() ? "P" : "-");
  }
  // The cast selects the const overload; a plain Pending() here would call itself without end.
  std::string Pending() { return static_cast<const HostEventsTest*>(this)->Pending(); }
  const CLumeraComponent& c() const { return *component_; }
  CLumeraComponent& c() { return *component_; }
  plat::ComObject<EventHost>* host_ = nullptr;
  plat::ComObject<FakeControl>* control_ = nullptr;
  std::vector<std::string> log_;
  LumeraAdvOption option_;
};

// Every row's event comes inside a batch that isn't ended, so its flags can still be read. The
// next row's BeginUpdate has to clear them: a row expecting --- follows one that left TMP.
TEST_F(HostEventsTest, SettingAndOptionChangesMarkWhatIsPending) {
  Connect();
  // Units and bearings mark texts and panes, while the formats concern the MapTags too. A value
  // equal to the current one or out of range changes nothing: with system 1, both 1 and 9 leave
  // the system and the flags alone, and 0 is taken.
  const struct {
    const char* name;
    bool option;
    LONG id, value;
    const char* pending;
    int32_t system, bearings, llf;
  } rows[] = {
      {"unit system unchanged", false, 10030, 1, "---", 1, 0, 0},
      {"unit system invalid", false, 10030, 9, "---", 1, 0, 0},
      {"unit system", false, 10030, 0, "T-P", 0, 0, 0},
      {"true bearings", false, 10040, 10041, "T-P", 1, 1, 0},
      {"bearings unchanged", false, 10040, 10042, "---", 1, 0, 0},
      {"format", false, 10050, 0, "TMP", 1, 0, 0},
      {"lat/lon format", false, 10060, 2, "TMP", 1, 0, 2},
      {"lat/lon format invalid", false, 10060, 4, "---", 1, 0, 0},
      {"another setting", false, 10070, 0, "---", 1, 0, 0},
      {"option 10070", true, 10070, 0, "TMP", 1, 0, 0},
      {"another option", true, 10060, 0, "---", 1, 0, 0},
  };
  for (const auto& r : rows) {
    s().m_current_system = 1;
    s().m_bTrueBearings = r.bearings == 1 && std::string(r.name) == "bearings unchanged" ? 1 : 0;
    s().m_current_llf = 0;
    if (std::string(r.name) == "bearings unchanged") s().m_bTrueBearings = 0;
    c().BeginUpdate();
    // Settings and options are told apart even when the id is the same: 10070 marks everything as
    // an option and nothing as a setting, and 10060 is the reverse.
    if (r.option)
      c().OnOptionChanged(0, r.id, nullptr);
    else
      c().OnSettingChanged(0, r.id, 0, r.value);
    EXPECT_EQ(Pending(), r.pending) << r.name;
    EXPECT_EQ(s().m_current_system, r.system) << r.name;
    EXPECT_EQ(s().m_bTrueBearings, r.bearings) << r.name;
    EXPECT_EQ(s().m_current_llf, r.llf) << r.name;
  }
  // The unit system brings its default distance unit.
  c().OnSettingChanged(0, 10030, 0, 0);
  // The last row left the system at 1, so this change to 0 isn't dropped as unchanged.
  EXPECT_EQ(*s().pRadarRadiusDistanceUnit, static_cast<int32_t>(GeoUnits_DefUnitFromSys(0)));
}

TEST_F(HostEventsTest, EndUpdateAppliesTextsThenPanesAndClearsTheFlags) {
  Connect();
  TwoSets();
  c().BeginUpdate();
  c().OnSettingChanged(0, 10050, 0, 0);
  EXPECT_TRUE(log_.empty());
  c().EndUpdate();
  // One re-format for each of the two sets, then a single pane refresh, so the panes are refreshed
  // with texts already in the new format. The MapTags were marked as well but leave no entry in
  // this log.
  EXPECT_EQ(log_, (std::vector<std::string>{"Reformat", "Reformat", "control 3"}));
  EXPECT_EQ(control_->calls.back(), "Message(3, I4:1, EMPTY)");
  EXPECT_EQ(Pending(), "---");
  // An event outside a batch waits for the next EndUpdate; a batch without events does nothing.
  log_.clear();
  c().OnSettingChanged(0, 10040, 0, 10041);
  EXPECT_TRUE(log_.empty());
  c().EndUpdate();
  EXPECT_EQ(log_.size(), 3u);
  log_.clear();
  c().BeginUpdate();
  c().EndUpdate();
  EXPECT_TRUE(log_.empty());
  c().ClearCurrentResults(true);
}

TEST_F(HostEventsTest, RefreshValueChoiceAndMapMoves) {
  Connect();
  c().Refresh();
  EXPECT_EQ(control_->calls.back(), "Message(3, I4:0, EMPTY)");
  // With an answer of 0, ChooseValue(1) fills in the first value, 11. With 2 and an answer of 5
  // the call also succeeds, but the 5 stays.
  QvValueChoice choice{0, 11, 22};
  EXPECT_EQ(c().ChooseValue(1, &choice), S_OK);
  EXPECT_EQ(choice.answer, 11);
  QvValueChoice other{5, 11, 22};
  EXPECT_EQ(c().ChooseValue(2, &other), S_OK);
  EXPECT_EQ(other.answer, 5);
  EXPECT_EQ(c().ChooseValue(1, nullptr), E_POINTER);
  // A map move clears shown highlights, unless the Radar tab is selected.
  plat::ComObject<FakeMapView>* map = nullptr;
  plat::CreateObject(&map);
  held_.push_back(map->GetControllingUnknown());
  fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, map->GetControllingUnknown());
  // The map view is offered only after the first Connect, so the component connects again to pick
  // it up.
  c().Disconnect();
  Connect();
  for (int32_t tab : {kLumeraTabRadar, kLumeraTabQuickSearch}) {
    s().pSelections->clear();
    plat::ComObject<FakeItem>* item = nullptr;
    plat::CreateObject(&item);
    s().pSelections->push_back(item->GetControllingUnknown());
    s().SelectedSubtab = tab;
    s().m_nMaxHighlightMag = 31;
    send(LCMD_APPLY_SELECTION_HILITES);
    c().ViewChanged(-1, 0, 0);
    EXPECT_EQ(c().highlightsShown(), tab == kLumeraTabRadar) << tab;
    c().ClearSelectionHighlights();
  }
  // The other map-move slots do the same; slots 8 and 10 are not served and keep the highlights.
  using Sink = IQuorvelFramework_MapViewSink;
  const struct {
    int slot;
    HRESULT (*call)(Sink&);
    HRESULT hr;
  } slots[] = {
      {4, [](Sink& m) { return m.ViewChanged(-1, 0, 0); }, S_OK}, {5, [](Sink& m) { return m.Placeholder5(); }, S_OK},
      {6, [](Sink& m) { return m.Placeholder6(); }, S_OK},        {7, [](Sink& m) { return m.Placeholder7(); }, S_OK},
      {8, [](Sink& m) { return m.Placeholder8(); }, E_NOTIMPL},   {9, [](Sink& m) { return m.Placeholder9(); }, S_OK},
      {10, [](Sink& m) { return m.Placeholder10(); }, E_NOTIMPL}, {11, [](Sink& m) { return m.Placeholder11(); }, S_OK},
      {12, [](Sink& m) { return m.Placeholder12(); }, S_OK},      {13, [](Sink& m) { return m.Placeholder13(); }, S_OK},
  };
  s().SelectedSubtab = kLumeraTabQuickSearch;
  for (const auto& slot : slots) {
    plat::ComObject<FakeItem>* item = nullptr;
    plat::CreateObject(&item);
    s().pSelections->clear();
    s().pSelections->push_back(item->GetControllingUnknown());
    send(LCMD_APPLY_SELECTION_HILITES);
    ASSERT_TRUE(c().highlightsShown());
    EXPECT_EQ(slot.call(c()), slot.hr) << slot.slot;
    // The expected HRESULT also decides the highlights: S_OK means cleared, E_NOTIMPL means still
    // shown.
    EXPECT_EQ(c().highlightsShown(), slot.hr != S_OK) << slot.slot;
    c().ClearSelectionHighlights();
  }
}

TEST_F(HostEventsTest, DataVolumeChanges) {
  // A volume below 0 or kind 4 is ignored even when the update is forced. Otherwise the host must
  // say that the volume concerns it, or force must be set: kind 3 goes through with concerns 0.
  // Kinds 0 and 3 leave m_bDisableAll at 1. Kinds 1 and 2 leave it at 0 and ask the control for
  // its state before the pane refresh; kind 2 also refreshes the pane once before that.
  const struct {
    const char* name;
    LONG kind;
    SHORT volume;
    bool force;
    SHORT concerns;
    int32_t disableAll;  // -1: unchanged (7)
    bool setsDropped;
    std::vector<std::string> refreshes;
  } rows[] = {
      {"negative volume", 0, -1, true, 1, 7, false, {}},
      {"not concerned", 0, 2, false, 0, 7, false, {}},
      {"kind 4", 4, 2, true, 1, 7, false, {}},
      {"kind 0", 0, 2, false, 1, 1, true, {"Message(3, I4:1, EMPTY)"}},
      {"kind 3 forced", 3, 2, true, 0, 1, true, {"Message(3, I4:1, EMPTY)"}},
      {"kind 1", 1, 2, false, 1, 0, true, {"GetState(0)", "Message(3, I4:1, EMPTY)"}},
      {"kind 2", 2, 2, false, 1, 0, true, {"Message(3, I4:1, EMPTY)", "GetState(0)", "Message(3, I4:1, EMPTY)"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    plat::testing::RegistrySandbox reg(std::string("[") + kHive + "\\AppDefaults]\n\"MAX_SAVED_HIST_QS\"=dword:00000005\n");
    settings_root();
    Connect();
    TwoSets();
    const int before = live_search_objects();
    // 7 differs from both values the handled kinds store, so a row that still finds 7 shows that
    // the event left the flag alone.
    s().m_bDisableAll = 7;
    s().m_bForceVolumeChangeUpdate = r.force ? 1 : 0;
    host_->concerns_ = r.concerns;
    // Typed since the last save: kept through the reload.
    c().searchTexts().quickSearch = {CString("typed lately")};
    EXPECT_EQ(c().OnDataChanged(r.kind, r.volume, 0), S_OK);
    EXPECT_EQ(s().m_bDisableAll, r.disableAll);
    EXPECT_EQ(live_search_objects() < before, r.setsDropped);
    std::vector<std::string> calls;
    for (const std::string& call : control_->calls)
      if (call.rfind("Message(3", 0) == 0 || call.rfind("GetState", 0) == 0) calls.push_back(call);
    EXPECT_EQ(calls, r.refreshes);
    // Kinds 1 and 2 save the history and load it again. The typed text must be in the list and in
    // the registry; in the list alone, it might never have been saved.
    if (r.kind == 1 || r.kind == 2) {
      const LumeraStringList& texts = c().searchTexts().quickSearch;
      EXPECT_NE(std::find(texts.begin(), texts.end(), CString("typed lately")), texts.end());
      EXPECT_NE(reg.dump().find("typed lately"), std::string::npos);
    }
    c().ClearCurrentResults(true);
    c().Disconnect();
  }
}

TEST_F(HostEventsTest, FindRequests) {
  Connect();
  VARIANT text = Empty(), option = I4(32);
  plat::SetVariantBstr(text, B("coffee,2"));
  // The map is moved only when bit 0 of the flags is set and the rectangle is usable: 3 zooms, 2
  // doesn't, and 1 is refused for a corner at 0x10000000 or for an x1 of 0x80000020 beyond an x2
  // of 0x80000000.
  const struct {
    const char* name;
    LumeraRect rect;
    LONG flags;
    bool zoom;
  } rows[] = {
      {"zoom", {0x80000000u, 0x80000010u, 0x80000020u, 0x80000030u}, 3, true},
      {"no zoom asked", {0x80000000u, 0x80000010u, 0x80000020u, 0x80000030u}, 2, false},
      {"outside the world", {0x10000000u, 0x80000010u, 0x80000020u, 0x80000030u}, 1, false},
      {"west of east", {0x80000020u, 0x80000010u, 0x80000000u, 0x80000030u}, 1, false},
  };
  for (const auto& r : rows) {
    log_.clear();
    control_->searchTextRect = r.rect;
    // The four 9s let the test see the copy. The rectangle comes back in all rows, also where the
    // map isn't moved.
    uint32_t block[4] = {9, 9, 9, 9};
    VARIANT answer = Ptr(block);
    EXPECT_EQ(c().FindText(0, 2, text, option, r.flags, &answer), S_OK) << r.name;
    EXPECT_EQ(control_->calls.back(), "Message(4, BSTR:coffee,2, I4:32)") << r.name;
    EXPECT_EQ(block[0], r.rect.x1) << r.name;
    EXPECT_EQ(block[3], r.rect.y2) << r.name;
    const bool zoomed = std::find(log_.begin(), log_.end(), "view 80000000,80000010,80000020,80000030 0,31") != log_.end();
    EXPECT_EQ(zoomed, r.zoom) << r.name;
  }
  // Another kind, and a result that is no answer block.
  EXPECT_EQ(c().FindText(0, 3, text, option, 1, nullptr), E_INVALIDARG);
  VARIANT notABlock = Empty();
  // A result variant that holds no pointer isn't an error: the search still succeeds and the
  // variant stays empty.
  EXPECT_EQ(c().FindText(0, 2, text, option, 0, &notABlock), S_OK);
  EXPECT_EQ(notABlock.vt, VT_EMPTY);
  VariantClear(&text);
}

TEST_F(HostEventsTest, MenuNotificationsAndDistanceLists) {
  plat::testing::RegistrySandbox reg(std::string("[") + kHive + "\\AppDefaults]\n" +
                                     "\"FIND_POIS_US\"=\"1,5,10\"\n\"FIND_POIS_METRIC\"=\"2,8\"\n" +
                                     "\"FIND_POIS_NAUTICAL\"=\"3\"\n\"ATW_POIS_US\"=\"0.5\"\n");
  settings_root();
  Connect();
  // 99 marks a list that isn't checked, since only ATW_POIS_US is given. System 1 takes the US
  // lists, 1,5,10 and 0.5, hence 3 and 1; system 0 takes 2,8, systems 2 and 3 both take the single
  // 3, and system 4 has no list.
  const struct {
    int32_t system;
    size_t radius, along;
  } rows[] = {{0, 2, 99}, {1, 3, 1}, {2, 1, 99}, {3, 1, 99}, {4, 0, 0}};
  for (const auto& r : rows) {
    s().m_current_system = r.system;
    const std::vector<double>* radius = c().SelectDistanceList(false);
    const std::vector<double>* along = c().SelectDistanceList(true);
    EXPECT_EQ(radius ? radius->size() : 0u, r.radius) << r.system;
    if (r.along != 99) {
      EXPECT_EQ(along ? along->size() : 0u, r.along) << r.system;
    }
  }
  s().m_current_system = 1;
  EXPECT_EQ(*c().SelectDistanceList(false), (std::vector<double>{1, 5, 10}));
  c().SetMenuFlag(true);
  plat::ComPtr<IQuorvelFramework_ContextMenuSink> menu;
  ASSERT_EQ(component_->GetControllingUnknown()->QueryInterface(IID_IQuorvelFramework_ContextMenuSink, menu.put_void()),
            S_OK);
  // The refresh leaves the flag set; ClearMenuFlag takes it down and refreshes the pane too.
  EXPECT_EQ(menu->RefreshAfterMenu(), S_OK);
  EXPECT_TRUE(c().menuFlag());
  EXPECT_EQ(control_->calls.back(), "Message(3, I4:0, EMPTY)");
  control_->calls.clear();
  EXPECT_EQ(menu->ClearMenuFlag(), S_OK);
  EXPECT_FALSE(c().menuFlag());
  EXPECT_EQ(control_->calls, (std::vector<std::string>{"Message(3, I4:0, EMPTY)"}));
}

}  // namespace
}  // namespace lumera::testing
