/*
 * Checks how a component finds services, binds the global host pointers, advises its sinks on
 * other components and fires events to listeners, all against a framework created in process. The
 * fixture makes the framework, and each test adds counting peers whose switches decide what they
 * offer. Cookies follow the order of adding, so the tests number the tags the same way. A leak
 * shows as a reference count that does not return to its start, or as a peer still alive at
 * teardown.
 */
#include <toolkit/host_binding.h>

#include <host/framework.h>

#include <gtest/gtest.h>

namespace {

using plat::ComObject;
using plat::ComPtr;

int g_live = 0;

// A small counting component: it may provide the appearance service and may offer the
// DataDriverListSink and ControlSite connection points.
class Peer : public plat::ComObjectRoot,
             public IQuorvelFramework_ComponentSink,
             public IQuorvelFramework_Appearance,
             public IQuorvelFramework_DataDriverListSink,
             public IQuorvelFramework_ControlSite,
             public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(Peer)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_Appearance, IQuorvelFramework_Appearance)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverListSink, IQuorvelFramework_DataDriverListSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ControlSite, IQuorvelFramework_ControlSite)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()
  Peer() { ++g_live; }
  ~Peer() { --g_live; }

  // Switches off two interfaces per instance although the COM map lists both. With provides false,
  // the Appearance query ends here with E_NOINTERFACE and a null out; other queries get S_FALSE
  // with out untouched, which leaves the answer to the map.
  HRESULT QueryInterfaceOverride(REFIID iid, void** out) {
    if ((iid == IID_IQuorvelFramework_Appearance && !provides) ||
        (iid == IID_IConnectionPointContainer && !container)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_FALSE;
  }
  HRESULT SetCookie(SHORT) override { return S_OK; }
  HRESULT Connect(IUnknown*) override { return S_OK; }
  HRESULT Start() override { return S_OK; }
  HRESULT QueryFlag(SHORT*) override { return S_OK; }
  HRESULT Disconnect() override { return S_OK; }
  HRESULT Stop() override { return S_OK; }
  HRESULT ComponentAdded(SHORT) override { return S_OK; }
  HRESULT ComponentRemoved(SHORT) override { return S_OK; }
  HRESULT Idle() override { return S_OK; }
  HRESULT Notify(LONG, void*) override { return S_OK; }
  // Answers a value that identifies the peer, 1003 for tag 3, so a test can see whose service it
  // was given.
  HRESULT GetValue(LONG, LONG* v) override {
    *v = 1000 + tag;
    return S_OK;
  }
  HRESULT DataDriverAdded(LONG, IUnknown*) override { return S_OK; }
  // Records the raw driver pointer without taking a reference, so an entry is good for comparing
  // only, and answers whatever result the test has set.
  HRESULT DataDriverRemoved(LONG cookie, IUnknown* driver) override {
    removed.push_back({cookie, driver});
    return result;
  }
  HRESULT ComponentEvent(LONG a, LONG b) override {
    events.push_back({a, b});
    return result;
  }

  int tag = 0;
  bool provides = true;
  bool container = true;
  HRESULT result = S_OK;
  std::vector<std::pair<LONG, IUnknown*>> removed;
  std::vector<std::pair<LONG, LONG>> events;
  plat::ConnectionPoint drivers{this, IID_IQuorvelFramework_DataDriverListSink};
  plat::ConnectionPoint site{this, IID_IQuorvelFramework_ControlSite};
};

// Reads the current count by taking a reference and dropping it again: Release answers the count
// that is left, which is the one before the call.
ULONG refs(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

class Binding : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(plat::CreateObject(&fw_), S_OK); }
  // The framework's list can still hold peers after the first loop, so the living are counted only
  // once fw_ is released too.
  void TearDown() override {
    for (ComObject<Peer>* p : peers_) p->Release();
    fw_->Release();
    EXPECT_EQ(g_live, 0);
  }
  // Adds a peer to the host's list; answers it (the test keeps one reference).
  ComObject<Peer>* add(int tag, bool provides = true, bool container = true) {
    ComObject<Peer>* p = nullptr;
    plat::CreateObject(&p);
    p->tag = tag;
    p->provides = provides;
    p->container = container;
    host::ComponentEntry e;
    e.component = p->GetControllingUnknown();
    e.prog_id = "Quorvel.Peer." + std::to_string(tag);
    fw_->add_entry(std::move(e));
    peers_.push_back(p);
    return p;
  }
  IUnknown* fw() { return fw_->GetControllingUnknown(); }
  // The cast is a plain downcast with no QueryInterface, so holder must be the Appearance pointer
  // a lookup stored, not a peer's controlling unknown.
  LONG value_of(IUnknown* holder) {
    LONG v = 0;
    static_cast<IQuorvelFramework_Appearance*>(holder)->GetValue(9, &v);
    return v;
  }
  ComObject<host::Framework>* fw_ = nullptr;
  std::vector<ComObject<Peer>*> peers_;
};

// The peers would answer 1001 and 1002, so a 0 shows that the framework's service is preferred to
// theirs.
TEST_F(Binding, TheFrameworksOwnServiceWins) {
  add(1);
  add(2);
  IUnknown* holder = nullptr;
  toolkit::FindFrameworkService(IID_IQuorvelFramework_Appearance, 1, fw(), &holder);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(value_of(holder), 0);  // the host's text colour, black
  toolkit::ReleaseFrameworkService(&holder);
  EXPECT_EQ(holder, nullptr);
}

// With the framework's service withheld, caller 1 passes over itself and peer 2, which refuses,
// and takes peer 3 ahead of 4: value 1003. Caller 3 then gets peer 1, as does the lookup that
// takes no cookie. peers_ counts from zero, so peers_[2] is the peer with cookie 3.
TEST_F(Binding, OwnCookieSkippedLowerIndexWinsWalkAnywhereFindsTheCaller) {
  fw_->withhold_service(IID_IQuorvelFramework_Appearance);
  add(1);  // cookie 1: the caller
  add(2, false);
  add(3);
  add(4);
  IUnknown* holder = nullptr;
  toolkit::FindFrameworkService(IID_IQuorvelFramework_Appearance, 1, fw(), &holder);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(value_of(holder), 1003);
  // A second lookup into a held holder releases the first reference.
  ULONG before = refs(peers_[2]->GetControllingUnknown());
  toolkit::FindFrameworkService(IID_IQuorvelFramework_Appearance, 3, fw(), &holder);
  EXPECT_EQ(value_of(holder), 1001);
  EXPECT_EQ(refs(peers_[2]->GetControllingUnknown()), before - 1);
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_Appearance, fw(), &holder);
  EXPECT_EQ(value_of(holder), 1001);
  toolkit::ReleaseFrameworkService(&holder);
  // Only the caller provides it: not found by the service walk, found by the process-wide one.
  peers_[2]->provides = false;
  peers_[3]->provides = false;
  toolkit::FindFrameworkService(IID_IQuorvelFramework_Appearance, 1, fw(), &holder);
  EXPECT_EQ(holder, nullptr);
  toolkit::FindFrameworkService(IID_IQuorvelFramework_Appearance, 1, nullptr, &holder);
  EXPECT_EQ(holder, nullptr);
}

// A second bind must give back what the first one took: two calls leave the count one above the
// start, and the release brings it back.
TEST_F(Binding, GlobalServicesBindTwiceWithoutLeaking) {
  ULONG before = refs(fw());
  toolkit::BindGlobalHostServices(fw());
  toolkit::BindGlobalHostServices(fw());
  EXPECT_EQ(refs(fw()), before + 1);
  EXPECT_EQ(toolkit::GlobalFramework(), fw());
  EXPECT_EQ(toolkit::GlobalAnnotationList2(), nullptr);
  toolkit::ReleaseGlobalHostServices();
  EXPECT_EQ(refs(fw()), before);
  EXPECT_EQ(toolkit::GlobalFramework(), nullptr);
}

// Of the four components own is the caller and b has no container, so only a and c get an entry.
// The inner scope destroys the set before the closing checks, which expect a and c back at the
// counts read before any advise.
TEST_F(Binding, AdviseAllTwiceLeavesOneAdvisePerComponent) {
  ComObject<Peer>* own = add(1);
  ComObject<Peer>* a = add(2);
  ComObject<Peer>* b = add(3, true, false);  // no connection point: no entry
  ComObject<Peer>* c = add(4);
  ULONG ra = refs(a->GetControllingUnknown()), rc = refs(c->GetControllingUnknown());
  {
    toolkit::CHostSinkSet set(IID_IQuorvelFramework_DataDriverListSink);
    set.AdviseAll(1, own->GetControllingUnknown(), fw());
    set.AdviseAll(1, own->GetControllingUnknown(), fw());
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(a->drivers.sink_count(), 1u);
    EXPECT_EQ(c->drivers.sink_count(), 1u);
    EXPECT_EQ(b->drivers.sink_count(), 0u);
    EXPECT_EQ(own->drivers.sink_count(), 0u);
    EXPECT_EQ(set.Find(b->GetControllingUnknown()), 0u);
    // A component that leaves, then an unknown cookie.
    set.UnadviseOne(2, fw());
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(a->drivers.sink_count(), 0u);
    set.UnadviseOne(99, fw());
    EXPECT_EQ(set.size(), 1u);
    // A newcomer advised once, twice: still one advise.
    set.AdviseOne(2, own->GetControllingUnknown(), fw());
    set.AdviseOne(2, own->GetControllingUnknown(), fw());
    EXPECT_EQ(a->drivers.sink_count(), 1u);
    set.UnadviseAll();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(c->drivers.sink_count(), 0u);
  }
  EXPECT_EQ(refs(a->GetControllingUnknown()), ra);
  EXPECT_EQ(refs(c->GetControllingUnknown()), rc);
}

// Six additions succeed and raise the count by eight. A single RemoveObject has to return all
// eight, even though cookie 4 never came from a real advise and cannot be unadvised.
TEST_F(Binding, RemoveObjectBalancesEveryMap) {
  ComObject<Peer>* p = add(1);
  IUnknown* o = p->GetControllingUnknown();
  ULONG base = refs(o);
  toolkit::CObjectSinkRegistry reg;
  DWORD cookie = 4;  // an advise the object no longer knows: the unadvise fails quietly
  ULONG advised = base;
  EXPECT_TRUE(reg.AddSinkCookie(o, cookie));
  EXPECT_FALSE(reg.AddSinkCookie(o, cookie));
  EXPECT_TRUE(reg.AddSink2Cookie(o, 5));
  EXPECT_TRUE(reg.Link(o, 77));
  EXPECT_EQ(reg.ObjectForKey(77), o);
  reg.AddFirst(o, 1);
  reg.AddFirst(o, 2);
  reg.AddSecond(o, 3);
  EXPECT_EQ(refs(o), advised + 2 + 2 + 2 + 1 + 1);
  reg.RemoveObject(o);
  EXPECT_FALSE(reg.Contains(o));
  EXPECT_EQ(reg.ObjectForKey(77), nullptr);
  EXPECT_EQ(refs(o), base);
}

// With no sinks the result is S_OK, with one it is that sink's S_FALSE, and with three, where the
// last one added fails, it is E_FAIL. The first still answers S_FALSE in that round, which does
// not keep the others from hearing the event.
TEST_F(Binding, FireWithNoneOneAndThreeSinks) {
  ComObject<Peer>* source = add(1);
  EXPECT_EQ(toolkit::FireDataDriverRemoved(source->drivers, 1, nullptr), S_OK);
  std::vector<ComObject<Peer>*> listeners = {add(2), add(3), add(4)};
  DWORD c = 0;
  plat::com_advise(source->GetControllingUnknown(), listeners[0]->GetControllingUnknown(),
                   IID_IQuorvelFramework_DataDriverListSink, &c);
  listeners[0]->result = S_FALSE;
  EXPECT_EQ(toolkit::FireDataDriverRemoved(source->drivers, 1, fw()), S_FALSE);
  ASSERT_EQ(listeners[0]->removed.size(), 1u);
  EXPECT_EQ(listeners[0]->removed[0].second, fw());  // the whole pointer arrives
  for (auto* l : listeners)
    plat::com_advise(source->GetControllingUnknown(), l->GetControllingUnknown(), IID_IQuorvelFramework_ControlSite, &c);
  listeners[2]->result = E_FAIL;
  EXPECT_EQ(toolkit::FireComponentEvent3(source->site, 1, 9), E_FAIL);
  for (auto* l : listeners) EXPECT_EQ(l->events, (std::vector<std::pair<LONG, LONG>>{{1, 9}}));
  source->drivers.UnadviseAll();
  source->site.UnadviseAll();
}

}  // namespace
