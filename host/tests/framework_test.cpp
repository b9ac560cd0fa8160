// The host's framework object: component list and manager, appearance, focus ring and timers.
#include <host/framework.h>

#include <plat/sys/clock.h>
#include <plat/testing/virtual_clock.h>
#include <plat/win/font.h>
#include <plat/win/gdi.h>
#include <plat/win/gdi_table.h>

#include <gtest/gtest.h>

namespace {

using plat::ComObject;
using plat::ComPtr;

int g_live = 0;

// A counting component with a control, a focus sink and a timer sink that records its ticks.
class Probe : public plat::ComObjectRoot,
              public IQuorvelFramework_ComponentSink,
              public IQuorvelFramework_ControlProviderSink,
              public IQuorvelFramework_FocusSink,
              public IQuorvelFramework_TimerSink {
 public:
  QV_COM_MAP_BEGIN(Probe)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ControlProviderSink, IQuorvelFramework_ControlProviderSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_FocusSink, IQuorvelFramework_FocusSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_TimerSink, IQuorvelFramework_TimerSink)
  QV_COM_MAP_END()
  Probe() { ++g_live; }
  ~Probe() {
    --g_live;
    if (on_destroy) on_destroy();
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
  HRESULT GetControlCount(SHORT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetControlInfo(SHORT, HINSTANCE*, LONG*, LONG*, LONG*, LONG*, LONG*, BSTR*, LONG*) override { return E_FAIL; }
  HRESULT GetDefaultControl(SHORT*) override { return S_OK; }
  HRESULT AttachControl(SHORT, SHORT, IUnknown*) override { return S_OK; }
  HRESULT ActivateControl(SHORT w, SHORT flag) override {
    log.push_back("Activate(" + std::to_string(w) + "," + std::to_string(flag) + ")");
    return S_OK;
  }
  HRESULT ControlEvent(LONG, LONG) override { return S_OK; }
  HRESULT FocusFirst(SHORT w) override {
    log.push_back("First(" + std::to_string(w) + ")");
    return S_OK;
  }
  HRESULT FocusLast(SHORT w) override {
    log.push_back("Last(" + std::to_string(w) + ")");
    return S_OK;
  }
  HRESULT OnTimer(SHORT id, LONG* codes, LONG count) override {
    std::string s = "Tick(" + std::to_string(id);
    for (LONG i = 0; i < count; ++i) s += "," + std::to_string(codes[i]);
    log.push_back(s + ")");
    if (on_tick) on_tick(id);
    return E_FAIL;  // changes nothing
  }
  std::vector<std::string> log;
  std::function<void(SHORT)> on_tick;
  std::function<void()> on_destroy;
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(plat::CreateObject(&fw_), S_OK); }
  void TearDown() override {
    for (auto* p : probes_) p->Release();
    fw_->Release();
    plat::KillAllThreadTimers();
    EXPECT_EQ(g_live, 0);
  }
  ComObject<Probe>* add(const std::string& prog_id, SHORT window = 0) {
    ComObject<Probe>* p = nullptr;
    plat::CreateObject(&p);
    host::ComponentEntry e;
    e.component = p->GetControllingUnknown();
    e.prog_id = prog_id;
    e.window_cookie = window;
    fw_->add_entry(std::move(e));
    if (window) fw_->attach_control(window);
    probes_.push_back(p);
    return p;
  }
  IUnknown* unk(ComObject<Probe>* p) { return p->GetControllingUnknown(); }
  ComObject<host::Framework>* fw_ = nullptr;
  std::vector<ComObject<Probe>*> probes_;
};

TEST_F(FrameworkTest, ComponentListAndManager) {
  add("Quorvel.A.1");
  add("Quorvel.B");
  SHORT n = 0;
  ASSERT_EQ(fw_->GetCount(&n), S_OK);
  EXPECT_EQ(n, 2);
  IUnknown* c = nullptr;
  SHORT cookie = 0;
  ASSERT_EQ(fw_->GetItem(1, &c, &cookie), S_OK);
  EXPECT_EQ(cookie, 2);
  EXPECT_EQ(c, unk(probes_[1]));
  c->Release();
  c = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(fw_->GetItem(2, &c, &cookie), E_INVALIDARG);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(fw_->GetItem(-1, &c, &cookie), E_INVALIDARG);
  EXPECT_EQ(fw_->GetComponent(7, &c), E_INVALIDARG);
  EXPECT_EQ(c, nullptr);
  ASSERT_EQ(fw_->GetComponent(1, &c), S_OK);
  c->Release();
  for (const char16_t* id : {u"Quorvel.A.1", u"quorvel.a", u"QUORVEL.B"}) {
    Bstr name(id);
    ASSERT_EQ(fw_->GetComponentByProgID(name, &c), S_OK);
    c->Release();
  }
  EXPECT_EQ(fw_->GetComponentByProgID(Bstr("Quorvel.TB2003.Brevand.1"), &c), E_INVALIDARG);
  // Cookies are never reused.
  fw_->remove_entry(2);
  add("Quorvel.C.1");
  EXPECT_EQ(fw_->entries().back().cookie, 3);
  // Withheld and other services.
  ComPtr<IUnknown> s;
  EXPECT_EQ(fw_->QueryInterface(IID_IQuorvelFramework_Timer, s.put_void()), S_OK);
  fw_->withhold_service(IID_IQuorvelFramework_Timer);
  EXPECT_EQ(fw_->QueryInterface(IID_IQuorvelFramework_Timer, s.put_void()), E_NOINTERFACE);
  EXPECT_EQ(fw_->QueryInterface(IID_IQuorvelFramework_MessageBox, s.put_void()), E_NOINTERFACE);
  fw_->provide_service(IID_IQuorvelFramework_FocusSink, unk(probes_[0]));
  EXPECT_EQ(fw_->QueryInterface(IID_IQuorvelFramework_FocusSink, s.put_void()), S_OK);
  s.reset();
  fw_->provide_service(IID_IQuorvelFramework_FocusSink, nullptr);
}

TEST_F(FrameworkTest, CookiesRunOutRatherThanWrap) {
  // Every 16-bit cookie is given once; after 32767 of them a new component or window gets none
  // (never a negative, zero or reused one).
  for (int i = 1; i <= 0x7FFF; ++i) {
    ASSERT_EQ(fw_->add_entry(host::ComponentEntry{}), i);
    fw_->remove_entry(static_cast<SHORT>(i));
    ASSERT_EQ(fw_->next_window_cookie(), i);
  }
  EXPECT_EQ(fw_->add_entry(host::ComponentEntry{}), -1);
  EXPECT_EQ(fw_->add_entry(host::ComponentEntry{}), -1);
  EXPECT_TRUE(fw_->entries().empty());
  EXPECT_EQ(fw_->next_window_cookie(), 0);
  EXPECT_EQ(fw_->next_window_cookie(), 0);
}

TEST_F(FrameworkTest, AppearanceValues) {
  // Values 1-4 are handles (checked below); 8 and 10 are 0.
  const LONG colours[] = {0xFFFFFF, 0xF0F0F0, 0xFFFFFF, 0, 0, 0};
  for (LONG id = 5; id <= 10; ++id) {
    LONG v = -1;
    ASSERT_EQ(fw_->GetValue(id, &v), S_OK) << id;
    EXPECT_EQ(v, colours[id - 5]) << id;
  }
  for (LONG id : {0, 11, -1}) {
    LONG v = 1234;
    EXPECT_EQ(fw_->GetValue(id, &v), E_INVALIDARG);
    EXPECT_EQ(v, 1234);
  }
  EXPECT_EQ(fw_->GetValue(1, nullptr), E_POINTER);
  fw_->set_appearance(9, 0x123456);
  LONG v = 0;
  fw_->GetValue(9, &v);
  EXPECT_EQ(v, 0x123456);
}

// The 32-bit appearance value as a GDI handle, as a component reads it.
HGDIOBJ appearance_object(host::Framework* fw, LONG id) {
  LONG v = 0;
  EXPECT_EQ(fw->GetValue(id, &v), S_OK);
  return HGDIOBJ::from_u32(static_cast<uint32_t>(v));
}

TEST_F(FrameworkTest, AppearanceFontsAndBrushesLiveUntilShutdown) {
  ComObject<host::Framework>* fw = nullptr;
  ASSERT_EQ(plat::CreateObject(&fw), S_OK);
  HGDIOBJ objects[5];
  for (LONG id = 1; id <= 4; ++id) objects[id] = appearance_object(fw, id);
  EXPECT_EQ(GetObjectType(objects[1]), OBJ_FONT);
  EXPECT_EQ(GetObjectType(objects[2]), OBJ_FONT);
  EXPECT_EQ(GetObjectType(objects[3]), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(objects[4]), OBJ_BRUSH);
  // Normal and bold faces of one size.
  LOGFONTA normal{}, bold{};
  ASSERT_EQ(GetObjectA(objects[1], sizeof normal, &normal), static_cast<int>(sizeof normal));
  ASSERT_EQ(GetObjectA(objects[2], sizeof bold, &bold), static_cast<int>(sizeof bold));
  EXPECT_EQ(normal.lfWeight, FW_NORMAL);
  EXPECT_EQ(bold.lfWeight, FW_BOLD);
  EXPECT_EQ(normal.lfHeight, bold.lfHeight);
  // The brushes in the field and panel colours.
  EXPECT_EQ(plat::win::FindGdiObject(objects[3])->color, RGB(255, 255, 255));
  EXPECT_EQ(plat::win::FindGdiObject(objects[4])->color, RGB(240, 240, 240));

  // A component still alive while the framework goes sees them live; afterwards none is.
  ComObject<Probe>* p = nullptr;
  ASSERT_EQ(plat::CreateObject(&p), S_OK);
  std::vector<DWORD> seen_by_component;
  p->on_destroy = [&] {
    for (LONG id = 1; id <= 4; ++id) seen_by_component.push_back(GetObjectType(objects[id]));
  };
  host::ComponentEntry e;
  e.component = p->GetControllingUnknown();
  fw->add_entry(std::move(e));
  p->Release();
  // The host may replace a value; it still deletes its own object, and only that.
  fw->set_appearance(kAppearanceNormalFont, 0);
  fw->Release();
  EXPECT_EQ(seen_by_component, (std::vector<DWORD>{OBJ_FONT, OBJ_FONT, OBJ_BRUSH, OBJ_BRUSH}));
  for (LONG id = 1; id <= 4; ++id) EXPECT_EQ(GetObjectType(objects[id]), 0u) << id;
}

TEST_F(FrameworkTest, FocusRing) {
  ComObject<Probe>* a = add("A.1", 1);
  EXPECT_EQ(a->log, (std::vector<std::string>{"Activate(1,-1)"}));  // the first control becomes active
  a->log.clear();
  // One control: the focus comes back to it.
  fw_->MoveFocus(0, 0, 1, 1);
  EXPECT_EQ(a->log, (std::vector<std::string>{"First(1)"}));
  fw_->MoveFocus(-1, 0, 1, 1);
  EXPECT_EQ(a->log, (std::vector<std::string>{"First(1)", "Last(1)"}));
  ComObject<Probe>* b = add("B.1", 2);
  a->log.clear();
  fw_->MoveFocus(0, 0, 1, 1);  // forward from 1: 2 gets FocusFirst
  EXPECT_EQ(b->log, (std::vector<std::string>{"First(2)"}));
  fw_->MoveFocus(0, 0, 2, 2);  // wraps to 1
  EXPECT_EQ(a->log, (std::vector<std::string>{"First(1)"}));
  fw_->MoveFocus(-1, 0, 1, 1);  // backward from 1 wraps to 2: FocusLast
  EXPECT_EQ(b->log.back(), "Last(2)");
  // Ctrl+Tab activates the target: the old active control hears 0, the new -1.
  a->log.clear();
  b->log.clear();
  fw_->MoveFocus(0, -1, 1, 1);
  EXPECT_EQ(a->log, (std::vector<std::string>{"Activate(1,0)"}));
  EXPECT_EQ(b->log, (std::vector<std::string>{"First(2)", "Activate(2,-1)"}));
  EXPECT_EQ(fw_->active_control(), 2);
  // An unknown window cookie is recorded and ignored.
  size_t before = fw_->record().size();
  fw_->MoveFocus(0, 0, 1, 99);
  EXPECT_EQ(fw_->record().size(), before + 1);
  EXPECT_EQ(fw_->focused_control(), 2);
}

TEST_F(FrameworkTest, TimersOnTheVirtualClock) {
  plat::testing::VirtualClock clock;
  ComObject<Probe>* a = add("A.1");
  ComObject<Probe>* b = add("B.1");
  SHORT id1 = 0, id2 = 0;
  EXPECT_EQ(fw_->SetTimer(0, unk(a), &id1), E_INVALIDARG);
  EXPECT_EQ(fw_->SetTimer(10, nullptr, &id1), E_POINTER);
  EXPECT_EQ(fw_->SetTimer(10, unk(a), nullptr), E_POINTER);
  EXPECT_EQ(fw_->SetTimer(10, fw_->GetControllingUnknown(), &id1), E_NOINTERFACE);
  ASSERT_EQ(fw_->SetTimer(100, unk(a), &id1), S_OK);
  ASSERT_EQ(fw_->SetTimer(250, unk(b), &id2), S_OK);
  EXPECT_NE(id1, 0);
  EXPECT_NE(id2, 0);
  EXPECT_NE(id1, id2);
  clock.advance(100);
  plat::testing::pump();
  EXPECT_EQ(a->log, (std::vector<std::string>{"Tick(" + std::to_string(id1) + ")"}));
  // Codes passed by the host arrive with the next tick.
  fw_->set_tick_codes({2});
  clock.advance(100);
  plat::testing::pump();
  EXPECT_EQ(a->log.back(), "Tick(" + std::to_string(id1) + ",2)");
  // A long pause: each fires once, no burst.
  a->log.clear();
  b->log.clear();
  clock.advance(10'000);
  plat::testing::pump();
  EXPECT_EQ(a->log.size(), 1u);
  EXPECT_EQ(b->log.size(), 1u);
  // Killing the other timer and setting a new one inside a tick.
  SHORT id3 = 0;
  a->on_tick = [&](SHORT) {
    fw_->KillTimer(id2);
    fw_->SetTimer(50, unk(b), &id3);
    a->on_tick = nullptr;
  };
  a->log.clear();
  b->log.clear();
  clock.advance(250);  // both due: a first (set first); b was killed by a's tick
  plat::testing::pump();
  EXPECT_EQ(a->log.size(), 1u);
  EXPECT_TRUE(b->log.empty());
  EXPECT_NE(id3, id1);
  clock.advance(50);  // the new timer fires a full period after it was set
  plat::testing::pump();
  EXPECT_EQ(b->log.size(), 1u);
  EXPECT_EQ(fw_->KillTimer(999), E_INVALIDARG);
  // Timers left when a component leaves are killed; the sink references go with them.
  EXPECT_EQ(fw_->kill_timers_of(unk(a)), 1u);
  EXPECT_EQ(fw_->kill_timers_of(unk(b)), 1u);
  EXPECT_EQ(fw_->timer_count(), 0u);
  a->log.clear();
  clock.advance(1000);
  plat::testing::pump();
  EXPECT_TRUE(a->log.empty());
}

TEST_F(FrameworkTest, TwoFrameworksOnOneThreadKeepTheirTimersApart) {
  plat::testing::VirtualClock clock;
  ComObject<Probe>* a = add("A.1");
  ComObject<Probe>* b = add("B.1");
  ComObject<host::Framework>* other = nullptr;
  ASSERT_EQ(plat::CreateObject(&other), S_OK);
  SHORT id_a = 0, id_b = 0;
  ASSERT_EQ(fw_->SetTimer(100, unk(a), &id_a), S_OK);
  ASSERT_EQ(other->SetTimer(100, unk(b), &id_b), S_OK);
  EXPECT_EQ(id_a, id_b);  // each framework counts its own ids
  clock.advance(100);
  plat::testing::pump();
  EXPECT_EQ(a->log.size(), 1u);
  EXPECT_EQ(b->log.size(), 1u);
  other->Release();  // its timer goes with it
  clock.advance(100);
  plat::testing::pump();
  EXPECT_EQ(a->log.size(), 2u);
  EXPECT_EQ(b->log.size(), 1u);
}

}  // namespace
