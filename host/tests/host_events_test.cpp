// The host's events component: the sinks advised on its points hear setting and option changes between
// BeginUpdate and EndUpdate, refreshes and data changes; GPS host and command-menu sinks can be advised.
#include <host/events/host_events.h>
#include <host/framework.h>

#include <plat/com/bstr.h>
#include <plat/com/connpoint.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One object implements every sink interface and writes to one list, so the order of calls across
// different interfaces can be checked, such as a setting change falling between begin and end.
// Each interface brings its own IUnknown base, which is why the tests choose a base explicitly
// when they need an IUnknown pointer.
class EventSink : public plat::ComObjectRoot,
                  public IQuorvelFramework_SettingChangeSink,
                  public IQuorvelFramework_OptionChangeSink,
                  public IQuorvelFramework_UpdateBatchSink,
                  public IQuorvelFramework_RefreshSink,
                  public IQuorvelFramework_ChangeNotifySink,
                  public IQuorvelFramework_GpsHostSink,
                  public IQuorvelFramework_CommandMenuSink {
 public:
  // A connection point asks the sink for its own interface when it is advised, so an interface
  // missing from this map could not be advised even though the class derives from it. The seven
  // entries match the seven ids in kPoints; keep the two in step.
  QV_COM_MAP_BEGIN(EventSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingChangeSink, IQuorvelFramework_SettingChangeSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_OptionChangeSink, IQuorvelFramework_OptionChangeSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_UpdateBatchSink, IQuorvelFramework_UpdateBatchSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_RefreshSink, IQuorvelFramework_RefreshSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ChangeNotifySink, IQuorvelFramework_ChangeNotifySink)
  QV_COM_ENTRY(IID_IQuorvelFramework_GpsHostSink, IQuorvelFramework_GpsHostSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_CommandMenuSink, IQuorvelFramework_CommandMenuSink)
  QV_COM_MAP_END()

  HRESULT OnSettingChanged(LONG scope, LONG id, LONG reserved, LONG value) override {
    calls.push_back("setting(" + std::to_string(scope) + ", " + std::to_string(id) + ", " + std::to_string(reserved) +
                    ", " + std::to_string(value) + ")");
    return S_OK;
  }
  // These two slots answer E_NOTIMPL and add nothing to calls.
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Method3() override { return E_NOTIMPL; }
  HRESULT OnOptionChanged(LONG scope, LONG code, BSTR text) override {
    // Null and empty text stay distinguishable: a null BSTR is logged as the bare word null, an
    // empty one as a pair of quotes. COM code often treats the two alike, but the tests expect the
    // host to pass each through as given.
    calls.push_back("option(" + std::to_string(scope) + ", " + std::to_string(code) + ", " +
                    (text ? "\"" + plat::bstr_to_cp1252(text) + "\"" : std::string("null")) + ")");
    return S_OK;
  }
  HRESULT BeginUpdate() override {
    calls.push_back("begin");
    return S_OK;
  }
  HRESULT EndUpdate() override {
    calls.push_back("end");
    return S_OK;
  }
  HRESULT Refresh() override {
    calls.push_back("refresh");
    return S_OK;
  }
  // The third argument is left out of the log, so a call with kind 2 and volume -1 reads data(2,
  // -1).
  HRESULT OnDataChanged(LONG kind, SHORT volume, LONG) override {
    calls.push_back("data(" + std::to_string(kind) + ", " + std::to_string(volume) + ")");
    return S_OK;
  }
  HRESULT AddCommands() override {
    calls.push_back("add commands");
    return S_OK;
  }
  // All four arguments are logged. The host's event takes only the cookie and the id, so the log
  // also shows that a and b arrive as 0.
  HRESULT RunCommand(SHORT cookie, LONG id, LONG a, LONG b) override {
    calls.push_back("run(" + std::to_string(cookie) + ", " + std::to_string(id) + ", " + std::to_string(a) + ", " +
                    std::to_string(b) + ")");
    return S_OK;
  }

  // Calls in order of arrival, across all the interfaces.
  std::vector<std::string> calls;
};

// With the annotation component off and the events component on, the component list holds exactly
// one entry, which the first test relies on when it reads index 0.
host::HostConfig WithEvents() {
  host::HostConfig config;
  config.annotation_component = false;
  config.events_component = true;
  return config;
}

// The order matters within a test: cookies are collected in this order, and each is later returned
// to the point at the same index.
const IID* const kPoints[] = {&IID_IQuorvelFramework_RefreshSink,      &IID_IQuorvelFramework_ChangeNotifySink,
                              &IID_IQuorvelFramework_SettingChangeSink, &IID_IQuorvelFramework_UpdateBatchSink,
                              &IID_IQuorvelFramework_OptionChangeSink,  &IID_IQuorvelFramework_GpsHostSink,
                              &IID_IQuorvelFramework_CommandMenuSink};

TEST(HostEvents, AnEntryOfTheComponentListOnlyWhenAsked) {
  // A default configuration leaves the events component out, and events() is then null, so callers
  // have to check it before use.
  host::Host without(host::HostConfig{});
  EXPECT_EQ(without.events(), nullptr);
  host::Host h(WithEvents());
  ASSERT_NE(h.events(), nullptr);
  SHORT count = 0;
  h.framework().GetCount(&count);
  // Asserted rather than expected, because the reads of index 0 below need an entry to be there.
  ASSERT_EQ(count, 1);
  plat::ComPtr<IUnknown> entry;
  SHORT cookie = 0;
  ASSERT_EQ(h.framework().GetItem(0, entry.put(), &cookie), S_OK);
  plat::ComPtr<IConnectionPointContainer> container;
  // A component that knows only the list can reach the connection points this way, by asking the
  // entry for its container.
  ASSERT_EQ(entry->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
  EXPECT_EQ(h.framework().entries()[0].prog_id, host::kHostEventsProgId);
}

TEST(HostEvents, SinksHearTheHostsEvents) {
  host::Host h(WithEvents());
  plat::ComObject<EventSink>* sink = nullptr;
  ASSERT_EQ(plat::CreateObject(&sink), S_OK);
  IUnknown* events = static_cast<IConnectionPointContainer*>(h.events());
  IUnknown* own = static_cast<IQuorvelFramework_RefreshSink*>(sink);
  std::vector<DWORD> cookies;
  for (const IID* iid : kPoints) {
    DWORD c = 0;
    EXPECT_EQ(plat::com_advise(events, own, *iid, &c), S_OK);
    // Each point keeps its own sinks: the same object advised on all seven still counts as 1 on
    // each.
    EXPECT_EQ(h.events()->sink_count(*iid), 1u);
    cookies.push_back(c);
  }
  // The events component offers no point for map views, so this advise must fail and leaves no
  // cookie to give back.
  DWORD none = 0;
  EXPECT_NE(plat::com_advise(events, own, IID_IQuorvelFramework_MapViewSink, &none), S_OK)
      << "map moves come from the annotation component only";
  // One fired event can make several calls. A setting or option change arrives as begin, the
  // change, then end, with scope and reserved filled in as 0. Refresh and data changes come alone.
  // The one setting and three option changes give 4 x 3 = 12 calls, and the last two events bring
  // the list to 14.
  h.events()->fire_setting_change(10030, 3);
  h.events()->fire_option_change(10070, "Fuel stops");
  h.events()->fire_option_change(10070, nullptr);
  h.events()->fire_option_change(10070, "");
  h.events()->fire_refresh();
  h.events()->fire_data_changed(2, -1);
  EXPECT_EQ(sink->calls, (std::vector<std::string>{"begin", "setting(0, 10030, 0, 3)", "end", "begin",
                                                   "option(0, 10070, \"Fuel stops\")", "end", "begin",
                                                   "option(0, 10070, null)", "end", "begin", "option(0, 10070, \"\")",
                                                   "end", "refresh", "data(2, -1)"}));
  bool recorded = false;
  // The host's record holds only the code and the unquoted text, without the scope that the sink
  // is given.
  for (const host::CallRecord& r : h.record()) recorded |= r.call == "option change(10070, Fuel stops)";
  EXPECT_TRUE(recorded);
  // Each cookie is valid for the point that issued it. Unadvising comes before the release so that
  // the points let go of the sink first.
  for (size_t i = 0; i < cookies.size(); ++i) EXPECT_EQ(plat::com_unadvise(events, *kPoints[i], cookies[i]), S_OK);
  sink->Release();
}

// AddCommands reaches only the sinks of the components named (a join asks the newcomers alone); RunCommand
// reaches every sink, each told whose command it is; each call is reported with the sink's identity.
TEST(HostEvents, CommandMenuThroughItsPoint) {
  host::Host h(WithEvents());
  plat::ComObject<EventSink>* a = nullptr;
  plat::ComObject<EventSink>* b = nullptr;
  ASSERT_EQ(plat::CreateObject(&a), S_OK);
  ASSERT_EQ(plat::CreateObject(&b), S_OK);
  IUnknown* events = static_cast<IConnectionPointContainer*>(h.events());
  // The reported sinks are compared by address, and an object with several interfaces has several
  // IUnknown addresses. Advising with the controlling unknown gives one pointer per sink that can
  // be compared.
  IUnknown* ua = a->GetControllingUnknown();
  IUnknown* ub = b->GetControllingUnknown();
  DWORD ca = 0, cb = 0;
  ASSERT_EQ(plat::com_advise(events, ua, IID_IQuorvelFramework_CommandMenuSink, &ca), S_OK);
  ASSERT_EQ(plat::com_advise(events, ub, IID_IQuorvelFramework_CommandMenuSink, &cb), S_OK);
  std::vector<IUnknown*> heard;
  // Called once for each sink reached, with the result that sink returned; heard therefore gathers
  // the sinks across all three events below.
  auto each = [&](IUnknown* who, HRESULT hr) {
    EXPECT_EQ(hr, S_OK);
    heard.push_back(who);
  };
  h.events()->fire_add_commands({ub}, each);
  EXPECT_EQ(a->calls, std::vector<std::string>{});
  EXPECT_EQ(b->calls, std::vector<std::string>{"add commands"});
  // An empty list means no sinks, not all of them, so this adds nothing to heard.
  h.events()->fire_add_commands({}, each);
  h.events()->fire_run_command(3, 17, each);
  for (EventSink* s : {static_cast<EventSink*>(a), static_cast<EventSink*>(b)})
    EXPECT_EQ(s->calls.back(), "run(3, 17, 0, 0)");
  // The first ub comes from the add commands event aimed at b, the empty list adds none, and the
  // run command then reaches a and b in the order they were advised.
  EXPECT_EQ(heard, (std::vector<IUnknown*>{ub, ua, ub}));
  bool recorded = false;
  // The record entry itself has cookie -1; the 3 that names the command's owner appears only in
  // its text.
  for (const host::CallRecord& r : h.record()) recorded |= r.cookie == -1 && r.call == "run command(3, 17)";
  EXPECT_TRUE(recorded);
  // Without the events component the host has no command menu point: nothing is sent or recorded.
  host::Host without(host::HostConfig{});
  // The size is taken after construction, since building the host may already have recorded calls.
  const size_t before = without.record().size();
  without.run_command(3, 17);
  EXPECT_EQ(without.record().size(), before);
  EXPECT_EQ(plat::com_unadvise(events, IID_IQuorvelFramework_CommandMenuSink, ca), S_OK);
  EXPECT_EQ(plat::com_unadvise(events, IID_IQuorvelFramework_CommandMenuSink, cb), S_OK);
  a->Release();
  b->Release();
}

}  // namespace
