// The split map over a small map-pane tree: the command truth table, Open for each view kind, the
// relative magnification message, a missing "Secondary" view created, Close, and notification 25.
#include "bound_fixture.h"

namespace gps::component::testing {
namespace {

// A view: a descriptor and the map messages it received.
class View : public plat::ComObjectRoot, public IQuorvelFramework_MapViewInfo, public IQuorvelFramework_MapPane4 {
 public:
  QV_COM_MAP_BEGIN(View)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewInfo, IQuorvelFramework_MapViewInfo)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapPane4, IQuorvelFramework_MapPane4)
  QV_COM_MAP_END()
  HRESULT GetDescriptor(LONG* d) override {
    *d = descriptor;
    return S_OK;
  }
  HRESULT Message(LONG code, MapMessageRecord* r) override {
    messages.push_back({code, r->b});
    return S_OK;
  }
  LONG descriptor = 0;
  std::vector<std::pair<LONG, LONG>> messages;
};

// A map-pane set: named views, created on demand.
class Set : public plat::ComObjectRoot, public IQuorvelFramework_MapViews {
 public:
  QV_COM_MAP_BEGIN(Set)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViews, IQuorvelFramework_MapViews)
  QV_COM_MAP_END()
  ~Set() {
    for (auto& v : views) v.second->Release();
  }
  HRESULT FindView(BSTR name, IUnknown** view) override {
    *view = nullptr;
    auto it = views.find(plat::bstr_to_cp1252(name));
    if (it == views.end()) return S_FALSE;
    *view = static_cast<IQuorvelFramework_MapViewInfo*>(it->second);
    (*view)->AddRef();
    return S_OK;
  }
  HRESULT CreateView(BSTR name, IUnknown** view) override {
    plat::ComObject<View>* v = nullptr;
    plat::CreateObject(&v);
    v->descriptor = nextDescriptor++;
    views[plat::bstr_to_cp1252(name)] = v;
    ++created;
    return FindView(name, view);
  }
  HRESULT GetView(BSTR name, IUnknown** view) override { return FindView(name, view); }
  std::map<std::string, plat::ComObject<View>*> views;
  LONG nextDescriptor = 100;
  int created = 0;
};

// The map panes (entries: the two set kinds) and the split service.
class Panes : public plat::ComObjectRoot, public IQuorvelFramework_MapPane, public IQuorvelFramework_MapPane2 {
 public:
  QV_COM_MAP_BEGIN(Panes)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapPane, IQuorvelFramework_MapPane)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapPane2, IQuorvelFramework_MapPane2)
  QV_COM_MAP_END()
  HRESULT GetEntryCount(LONG* n) override {
    *n = 2;
    return S_OK;
  }
  HRESULT GetEntry(LONG i, IID* iid, IUnknown** entry) override {
    *iid = i == 0 ? IID_IQuorvelFramework_MapPaneSet : IID_IQuorvelFramework_MapPaneSet2;
    *entry = static_cast<IQuorvelFramework_MapViews*>(sets[i].p);
    (*entry)->AddRef();
    return S_OK;
  }
  HRESULT GetWindowCount(LONG* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetWindow(LONG, GUID*, IUnknown**) override { return E_INVALIDARG; }
  HRESULT Split(MapSplitRecord* r) override {
    splits.push_back(*r);
    split = true;
    return S_OK;
  }
  HRESULT IsSplit(SHORT* s) override {
    *s = split ? 1 : 0;
    return S_OK;
  }
  HRESULT Unsplit() override {
    split = false;
    ++unsplits;
    return S_OK;
  }
  HRESULT GetSecondView(LONG* d) override {
    *d = 0;
    return S_OK;
  }
  Owned<Set> sets[2];
  std::vector<MapSplitRecord> splits;
  bool split = false;
  int unsplits = 0;
};

class SplitMap : public BoundSystem {
 protected:
  void SetUp() override {
    BoundSystem::SetUp();
    host->Add(static_cast<IQuorvelFramework_MapPane*>(panes.p));
    Connect();
    gps->State().AutoSplitMapSupport = 1;
  }
  void TearDown() override {
    gps->Disconnect();
    host->entries.clear();
    panes.p->Release();
    panes.p = nullptr;
    BoundSystem::TearDown();
  }
  Owned<Panes> panes;
};

TEST_F(SplitMap, CommandTruthTable) {
  const struct {
    int32_t support, mode, displayed;
    HRESULT toggle, start, stop;
  } cases[] = {
      {1, 2, 0, S_OK, S_OK, E_FAIL},   {1, 2, 1, E_FAIL, E_FAIL, S_OK}, {1, 1, 0, E_FAIL, E_FAIL, E_FAIL},
      {1, 1, 1, S_OK, E_FAIL, S_OK},   {0, 2, 0, E_FAIL, E_FAIL, E_FAIL},
  };
  for (const auto& c : cases) {
    auto set = [&] {
      gps->State().AutoSplitMapSupport = c.support;
      gps->State().AutoSplitMapMode = c.mode;
      gps->State().AutoSplitMapDisplayed = c.displayed;
      panes->split = c.displayed != 0;
    };
    set();
    EXPECT_EQ(gps->ToggleSplitMap(), c.toggle) << c.support << c.mode << c.displayed;
    set();
    EXPECT_EQ(gps->StartSplitMap(), c.start) << c.support << c.mode << c.displayed;
    set();
    EXPECT_EQ(gps->StopSplitMap(), c.stop) << c.support << c.mode << c.displayed;
  }
}

TEST_F(SplitMap, OpenByViewKindAndTheZoom) {
  EXPECT_TRUE(gps->OpenSplitMap(0.4, 1));
  EXPECT_EQ(panes->sets[0]->created, 1) << "the Secondary view is created";
  ASSERT_EQ(panes->splits.size(), 1u);
  EXPECT_EQ(panes->splits[0].kind, 7);
  EXPECT_EQ(panes->splits[0].descriptor, 100);
  EXPECT_DOUBLE_EQ(panes->splits[0].fraction, 0.4);
  EXPECT_DOUBLE_EQ(panes->splits[0].minimum, 0.01);
  EXPECT_DOUBLE_EQ(panes->splits[0].maximum, 0.75);
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 1);
  auto& messages = panes->sets[0]->views["Secondary"]->messages;
  ASSERT_EQ(messages.size(), 1u) << "message 46 with the relative magnification negated";
  EXPECT_EQ(messages[0], (std::pair<LONG, LONG>{46, -3}));
  EXPECT_TRUE(gps->OpenSplitMap(0.5, 2));
  EXPECT_EQ(panes->sets[1]->created, 1);
  EXPECT_FALSE(gps->OpenSplitMap(0.5, 3));
  // Close when not split clears the flag and answers false.
  panes->split = false;
  EXPECT_FALSE(gps->CloseSplitMap());
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 0);
  panes->split = true;
  EXPECT_TRUE(gps->CloseSplitMap());
  EXPECT_EQ(panes->unsplits, 1);
}

TEST_F(SplitMap, ComponentMessagesThreeAndFive) {
  gps->State().AutoSplitMapMode = 2;
  VARIANT on{};
  on.vt = VT_BOOL;
  on.boolVal = VARIANT_TRUE;
  VARIANT empty{};
  VARIANT result{};
  gps->GPS_Component_Message(5, on, empty, &result);
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 1);
  gps->GPS_Component_Message(5, empty, empty, &result);
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 0);
  gps->GPS_Component_Message(3, empty, empty, &result);
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 1);
}

}  // namespace
}  // namespace gps::component::testing
