// The component object: construction, the host's calls through a whole life, the edge cases of the
// plug-in sinks, the sink sets and the annotation sink.
#include "component_fixture.h"

#include <host/datadrivers/data_driver_wrapper.h>
#include <host/framework.h>

namespace lumera::testing {
namespace {

using plat::ComObject;
using plat::ComPtr;

// Puts the component object through the calls a host makes on it: connecting, starting, attaching
// a control, passing on events and shutting down. The tests on ComponentTest call the sinks
// directly and read the results from a fake control's call log, the shared state or the sink
// counts of Sibling connection points; the last test goes through a host::Host instead. Cookies
// tie the parts together: the component's own comes from SetCookie, the window's from
// AttachControl or Notify 11. References created in a test are released there, before the fixture
// counts the objects still alive.
TEST_F(ComponentTest, FreshComponentStateAndInterfaces) {
  EXPECT_EQ(s().StructureSize, 648);
  EXPECT_EQ(s().SelectedSubtab, 427);
  // Every interface of the map answers, and the identity is one pointer.
  const IID* iids[] = {&IID_IQuorvelFramework_ComponentSink,   &IID_IQuorvelFramework_ComponentSink3,
                       &IID_IQuorvelFramework_SettingsRootSink2, &IID_IQuorvel_Lumera_Component,
                       &IID_IQuorvelFramework_TimerSink,       &IID_IConnectionPointContainer,
                       &IID_IQuorvelFramework_SearchEngineSink, &IID_IQuorvelFramework_DataDriverSink};
  for (const IID* iid : iids) {
    ComPtr<IUnknown> p;
    EXPECT_EQ(component_->QueryInterface(*iid, p.put_void()), S_OK);
  }
  ComPtr<IUnknown> a, b;
  component_->QueryInterface(IID_IUnknown, a.put_void());
  component_->QueryInterface(IID_IQuorvel_Lumera_Component, b.put_void());
  // Two interface pointers of one object may differ in address, so only their IUnknown pointers
  // can be compared. b is therefore asked for IID_IUnknown before the comparison with a.
  ComPtr<IUnknown> b_id;
  b->QueryInterface(IID_IUnknown, b_id.put_void());
  EXPECT_EQ(a.get(), b_id.get());
}

TEST_F(ComponentTest, WholeLifeInTheHostsOrder) {
  ComObject<FakeControl>* control = nullptr;
  plat::CreateObject(&control);
  // This 3 and the 9 given to AttachControl below come back as the last two arguments of the
  // control's Connect in the expected log.
  c().SetCookie(3);
  settings_root();
  EXPECT_EQ(c().Connect(fw()), S_OK);
  EXPECT_EQ(c().Start(), S_OK);
  SHORT count = 0;
  EXPECT_EQ(c().GetControlCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  HINSTANCE module = nullptr;
  LONG caption = 0, a4 = 0, a5 = 0, v4 = 0, a7 = 0, v6 = 0;
  BSTR prog = nullptr;
  EXPECT_EQ(c().GetControlInfo(0, &module, &caption, &a4, &a5, &v4, &a7, &prog, &v6), S_OK);
  EXPECT_EQ(caption, 201);
  EXPECT_EQ(v4, 4);
  EXPECT_EQ(v6, 6);
  EXPECT_EQ(plat::bstr_to_cp1252(prog), "Quorvel.TB2003.Lumera_Control.1");
  SysFreeString(prog);
  EXPECT_EQ(c().AttachControl(0, 9, control->GetControllingUnknown()), S_OK);
  EXPECT_EQ(control->state, &s());
  c().ControlEvent(0, 4);
  c().ControlEvent(0, 2);
  c().Stop();
  c().Disconnect();
  const std::vector<std::string> expected = {"Connect(component, framework, 3, 9)", "SetState", "GetState(0)", "Disconnect"};
  // The whole log is compared, so an extra, repeated or reordered call fails: the control is
  // disconnected once, although Stop and Disconnect both follow the events.
  EXPECT_EQ(control->calls, expected);
  control->Release();
  // Without a route service the shape pointer is null after Start.
  EXPECT_EQ(s().parATWRouteShapePoints, nullptr);
}

TEST_F(ComponentTest, EdgeCasesOfThePluginSinks) {
  ComObject<FakeControl>* control = nullptr;
  plat::CreateObject(&control);
  ComObject<PlainObject>* plain = nullptr;
  plat::CreateObject(&plain);
  // GetControlInfo index 1: S_OK, nothing written.
  HINSTANCE module = nullptr;
  LONG caption = -7, a5 = 0, v4 = -7, v6 = -7;
  BSTR prog = nullptr;
  // The -7 values would show a write. S_OK alone does not tell a caller that index 1 has no
  // control; the null prog does.
  EXPECT_EQ(c().GetControlInfo(1, &module, &caption, nullptr, &a5, &v4, nullptr, &prog, &v6), S_OK);
  EXPECT_EQ(caption, -7);
  EXPECT_EQ(prog, nullptr);
  // The next call passes the same null fourth and seventh arguments and still gets as far as the
  // BSTR, so the null caption is what E_POINTER refuses.
  EXPECT_EQ(c().GetControlInfo(0, &module, nullptr, nullptr, &a5, &v4, nullptr, &prog, &v6), E_POINTER);
  // A failed BSTR allocation answers E_OUTOFMEMORY.
  plat::com_testing::fail_next_bstr_allocations(1);
  EXPECT_EQ(c().GetControlInfo(0, &module, &caption, nullptr, &a5, &v4, nullptr, &prog, &v6), E_OUTOFMEMORY);
  plat::com_testing::fail_next_bstr_allocations(0);
  // AttachControl index 1: E_FAIL, the control held before stays.
  c().AttachControl(0, 5, control->GetControllingUnknown());
  EXPECT_EQ(c().AttachControl(1, 6, plain->GetControllingUnknown()), E_FAIL);
  EXPECT_EQ(c().windowCookie(), 5);
  // A control without the interface is held but never connected.
  c().AttachControl(0, 6, plain->GetControllingUnknown());
  c().ControlEvent(0, 4);
  c().ControlEvent(0, 2);
  // Notify 11: first field 0 takes the cookie, non-0 leaves it.
  struct {
    // Notify takes an untyped pointer, so the layout matters: a 32-bit field at offset 0 and the
    // 16-bit cookie at offset 4.
    int32_t first;
    int16_t second;
  } record{1, 44};
  c().Notify(11, &record);
  // With first at 1 the 44 is ignored, and the 6 from the last AttachControl stays.
  EXPECT_EQ(c().windowCookie(), 6);
  record.first = 0;
  c().Notify(11, &record);
  EXPECT_EQ(c().windowCookie(), 44);
  // Another id and a null record have no expectation of their own; the calls just have to return.
  c().Notify(12, &record);
  c().Notify(11, nullptr);
  // FocusFirst with a foreign cookie does nothing; with its own it reaches the control.
  c().AttachControl(0, 8, control->GetControllingUnknown());
  size_t before = control->calls.size();
  c().FocusFirst(99);
  EXPECT_EQ(control->calls.size(), before);
  c().FocusLast(8);
  EXPECT_EQ(control->calls.back(), "Message(2, EMPTY, EMPTY)");
  // QueryFlag: idle leaves the value; during a Radar run -1.
  SHORT flag = 5;
  // QueryFlag does not initialise its output when idle, so a caller must set the flag beforehand.
  // The -1 it writes during a run is VARIANT_TRUE.
  c().QueryFlag(&flag);
  EXPECT_EQ(flag, 5);
  s().RadarInProgress = 1;
  c().QueryFlag(&flag);
  EXPECT_EQ(flag, -1);
  s().RadarInProgress = 0;
  // Disconnect without a framework still closes the control after GetState(TRUE).
  c().Disconnect();
  // The argument is 1 here, against GetState(0) in WholeLifeInTheHostsOrder, where ControlEvent
  // calls followed the attach.
  EXPECT_EQ(control->calls[control->calls.size() - 2], "GetState(1)");
  EXPECT_EQ(control->calls.back(), "Disconnect");
  control->Release();
  plain->Release();
  // The search-engine sink.
  SHORT r = 9;
  EXPECT_EQ(c().Method5(0, 0, 0, 0, &r), S_OK);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c().Method5(0, 0, 0, 0, nullptr), E_POINTER);
  EXPECT_EQ(c().Method3(0, 0, 0, 0, nullptr), E_POINTER);
}

// A sibling component: a connection-point container for the sink IIDs, counting its references.
class Sibling : public plat::ComObjectRoot, public IQuorvelFramework_Focus, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(Sibling)
  QV_COM_ENTRY(IID_IQuorvelFramework_Focus, IQuorvelFramework_Focus)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()
  Sibling() { ++g_live_fakes; }
  ~Sibling() { --g_live_fakes; }
  HRESULT MoveFocus(SHORT, SHORT, SHORT, SHORT) override { return S_OK; }
  // Sums the sinks over all points, so a doubled advise on one point changes the total.
  size_t advised() const {
    size_t n = 0;
    for (const plat::ConnectionPoint* p : points) n += p->sink_count();
    return n;
  }
  plat::ConnectionPoint refresh{this, IID_IQuorvelFramework_RefreshSink};
  plat::ConnectionPoint change{this, IID_IQuorvelFramework_ChangeNotifySink};
  plat::ConnectionPoint setting{this, IID_IQuorvelFramework_SettingChangeSink};
  plat::ConnectionPoint batch{this, IID_IQuorvelFramework_UpdateBatchSink};
  plat::ConnectionPoint option{this, IID_IQuorvelFramework_OptionChangeSink};
  plat::ConnectionPoint map{this, IID_IQuorvelFramework_MapViewSink};
  plat::ConnectionPoint route{this, IID_IQuorvelFramework_RouteChangeSink};
  plat::ConnectionPoint list{this, IID_IQuorvelFramework_DataDriverListSink};
  plat::ConnectionPoint list2{this, IID_IQuorvelFramework_DataDriverListSink2};
  plat::ConnectionPoint annotation{this, IID_IQuorvelFramework_AnnotationSink};
  std::vector<plat::ConnectionPoint*> points{&refresh, &change, &setting, &batch, &option,
                                             &map,     &route,  &list,    &list2, &annotation};
};

SHORT AddSibling(host::Framework& fw, ComObject<Sibling>* s, const char* progId) {
  host::ComponentEntry e;
  e.component = s->GetControllingUnknown();
  e.prog_id = progId;
  return fw.add_entry(std::move(e));
}

TEST_F(ComponentTest, SinkSetsAndTheAnnotationSink) {
  ComObject<Sibling>* other = nullptr;
  ComObject<Sibling>* brevand = nullptr;
  plat::CreateObject(&other);
  plat::CreateObject(&brevand);
  host::ComponentEntry self;
  self.component = component_->GetControllingUnknown();
  self.prog_id = kLumeraComponentProgId;
  // The component is entered first and the plain sibling second, which is why that sibling is
  // removed and added below under cookie 2.
  c().SetCookie(fw_->add_entry(std::move(self)));
  AddSibling(*fw_, other, "Quorvel.Other.1");
  AddSibling(*fw_, brevand, kAnnotationComponentProgId);
  c().Connect(fw());
  // A total of 9 over ten points; the annotation point is checked on the sibling entered under
  // kAnnotationComponentProgId.
  EXPECT_EQ(other->advised(), 9u);
  EXPECT_EQ(brevand->annotation.sink_count(), 1u);
  // A second Connect: the first annotation advise is undone first.
  c().Connect(fw());
  EXPECT_EQ(brevand->annotation.sink_count(), 1u);
  EXPECT_EQ(other->advised(), 9u);
  // ComponentAdded for a component already advised keeps one advise per set.
  SHORT otherCookie = 2;
  c().ComponentAdded(otherCookie);
  EXPECT_EQ(other->advised(), 9u);
  c().ComponentRemoved(otherCookie);
  EXPECT_EQ(other->advised(), 0u);
  c().ComponentAdded(otherCookie);
  EXPECT_EQ(other->advised(), 9u);
  c().Disconnect();
  EXPECT_EQ(other->advised(), 0u);
  EXPECT_EQ(brevand->annotation.sink_count(), 0u);
  EXPECT_EQ(c().annotationCookie(), 0u);
  // The entries refer to the component and both siblings, so the list is emptied before the test
  // gives up its own references.
  fw_->entries().clear();
  other->Release();
  brevand->Release();
}

}  // namespace
}  // namespace lumera::testing

namespace lumera::testing {
namespace {

TEST(DataDriverWrapper, OutlivesTheComponentDetached) {
  host::register_data_driver_wrapper();
  plat::ComObject<CLumeraComponent>* component = nullptr;
  ASSERT_EQ(plat::CreateObject(&component), S_OK);
  IUnknown* wrapper = component->hostDataDriver();
  ASSERT_NE(wrapper, nullptr);
  // hostDataDriver lends its pointer; this extra reference is what keeps the wrapper alive once
  // the component is released.
  wrapper->AddRef();
  // Casting through void* adjusts nothing, so the IUnknown pointer has to be the address of the
  // wrapper's IQuorvelFramework_DataDriver base.
  auto* w = static_cast<host::QuorvelFrameworkDataDriver*>(static_cast<IQuorvelFramework_DataDriver*>(
      static_cast<void*>(wrapper)));
  EXPECT_EQ(w->driver(), &component->searchDataDriver());
  // Start announces the wrapper, then none.
  component->Start();
  component->Release();
  // Never dereferenced: a non-null start value shows that DriverOrError writes null even when it
  // fails.
  QuorvelDataDriverProtocol* d = reinterpret_cast<QuorvelDataDriverProtocol*>(1);
  EXPECT_EQ(w->DriverOrError(&d), QVDD_E_NO_DRIVER);
  EXPECT_EQ(d, nullptr);
  ParameterSet* set = nullptr;
  static_cast<IQuorvelFramework_DataDriver*>(static_cast<void*>(wrapper))->GetParameterSet(&set);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Find("QVS.DataDriver.Driver"), -1);  // the entry that named the driver went with it
  wrapper->Release();
}

}  // namespace
}  // namespace lumera::testing

namespace lumera::testing {
namespace {

TEST_F(ComponentTest, HostEventsAnswerBeforeTheirHandlersExist) {
  // The component is neither connected nor started here. Outputs start at values other than the
  // expected ones, so go turning from 0 to 1 and count from 7 to 0 prove that they were written.
  LONG go = 0;
  EXPECT_EQ(c().Progress(1, 2, 0, 0, 0.5, &go), S_OK);
  EXPECT_EQ(go, 1);
  EXPECT_EQ(c().Progress(1, 2, 0, 0, 0.5, nullptr), E_POINTER);
  LONG count = 7;
  EXPECT_EQ(c().GetCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  VARIANT none;
  VariantInit(&none);
  EXPECT_EQ(c().FindText(0, 1, none, none, 0, &none), E_INVALIDARG);
  EXPECT_EQ(c().ChooseValue(1, nullptr), E_POINTER);
  EXPECT_EQ(c().Placeholder4(), E_NOTIMPL);
  EXPECT_EQ(c().OnRouteChanged(1, 2, 3), S_OK);
}

}  // namespace
}  // namespace lumera::testing

namespace lumera::testing {
namespace {

TEST_F(ComponentTest, SettingsPathGetsItsBackslashAnEmptyOneStaysEmpty) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {{"", ""}, {"C:\\Data", "C:\\Data\\"}, {"C:\\Data\\", "C:\\Data\\"}};
  // An empty path given a backslash would become the root of the current drive, so it stays empty;
  // a path that already ends in one gets no second.
  for (const auto& r : rows) {
    Bstr p(r.in);
    c().SetSettingsPath(p);
    EXPECT_EQ(c().settingsPath(), r.out) << r.in;
  }
}

TEST(HostNotify, Id11ThroughTheHostSetsTheWindowCookie) {
  host::Host h;
  plat::ComObject<CLumeraComponent>* c = nullptr;
  plat::CreateObject(&c);
  host::ComponentEntry e;
  e.component = c->GetControllingUnknown();
  e.prog_id = kLumeraComponentProgId;
  // notify finds the component by this cookie, so the entry has to exist first. The record's first
  // field is 0, so the 21 is taken.
  const SHORT cookie = h.framework().add_entry(std::move(e));
  struct {
    int32_t first;
    int16_t second;
  } record{0, 21};
  h.notify(cookie, 11, &record);
  EXPECT_EQ(c->windowCookie(), 21);
  EXPECT_EQ(h.record().back().call, "Notify(11)");
  h.framework().entries().clear();
  c->Release();
}

}  // namespace
}  // namespace lumera::testing
