// The host's lifecycle driver with the test deliverable, created by ProgID through the class registry
// and loaded with dlopen, in a registry sandbox.
#include <host/cli.h>
#include <host/framework.h>

#include <plat/sys/dl.h>
#include <plat/sys/registry.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <sstream>

#include "test_component.h"

namespace {

using host::Host;

struct TestLibrary {
  TestLibrary() {
    module = LoadLibraryA(QV_TEST_COMPONENT_PATH);
    EXPECT_TRUE(module) << plat::last_dl_error();
    auto sym = [&](const char* name) { return reinterpret_cast<void (*)()>(GetProcAddress(module, name)); };
    reg = reinterpret_cast<HRESULT (*)()>(sym("DllRegisterServer"));
    unreg = reinterpret_cast<HRESULT (*)()>(sym("DllUnregisterServer"));
    can_unload = reinterpret_cast<HRESULT (*)()>(sym("DllCanUnloadNow"));
    log_fn = reinterpret_cast<QvTestLogFn>(sym("QvTestLog"));
    clear = reinterpret_cast<QvTestClearLogFn>(sym("QvTestClearLog"));
    live = reinterpret_cast<QvTestLiveObjectsFn>(sym("QvTestLiveObjects"));
    EXPECT_EQ(reg(), S_OK);
    clear();
  }
  // The log's lines.
  std::vector<std::string> lines() const {
    std::string text(static_cast<size_t>(log_fn(nullptr, 0)) + 1, '\0');
    log_fn(text.data(), static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // The component's own calls of one cookie, method names only ("C1 SetCookie(1)" -> "SetCookie").
  std::vector<std::string> calls_of(SHORT cookie) const {
    std::vector<std::string> out;
    std::string tag = "C" + std::to_string(cookie) + " ";
    for (const std::string& l : lines())
      if (l.rfind(tag, 0) == 0) out.push_back(l.substr(tag.size(), l.find_first_of("( ", tag.size()) - tag.size()));
    return out;
  }
  HMODULE module;
  HRESULT (*reg)() = nullptr;
  HRESULT (*unreg)() = nullptr;
  HRESULT (*can_unload)() = nullptr;
  QvTestLogFn log_fn = nullptr;
  QvTestClearLogFn clear = nullptr;
  QvTestLiveObjectsFn live = nullptr;
};

// These tests fix cookies and whole call sequences: the map's annotation component is withheld.
host::HostConfig without_map() {
  host::HostConfig config;
  config.annotation_component = false;
  return config;
}

// The host's record for one component, method names only, without the host's own steps.
std::vector<std::string> host_calls(Host& h, SHORT cookie) {
  std::vector<std::string> out;
  for (const host::CallRecord& r : h.record()) {
    if (r.cookie != cookie || r.call.rfind("warning", 0) == 0 || r.call.rfind("MoveFocus", 0) == 0) continue;
    out.push_back(r.call.substr(0, r.call.find_first_of("( ")));
  }
  return out;
}

const std::vector<std::string> kLife = {"SetCookie",       "SetRegistryKey",  "SetProfilePaths",     "SetSettingsPath",
                                        "Connect",         "Start",           "GetControlCount",     "GetControlInfo",
                                        "SetSite",         "CreateControlWindow", "AttachControl",   "ActivateControl",
                                        "ControlEvent",    "ControlEvent",    "DestroyControlWindow", "Stop",
                                        "Disconnect"};
// The calls of the hosting contract go to the control, not to the component.
bool IsControlWindowCall(const std::string& call) {
  return call == "SetSite" || call == "CreateControlWindow" || call == "DestroyControlWindow";
}

TEST(Lifecycle, OneComponentThroughItsWholeLife) {
  TestLibrary lib;
  {
    Host h(without_map());
    ASSERT_TRUE(h.start({kTestComponentProgId}));
    EXPECT_TRUE(h.errors().empty());
    host::ComponentEntry* e = h.framework().entry(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->caption_id, kTestCaptionStringId);
    EXPECT_EQ(e->control_prog_id, kTestControlProgId);
    EXPECT_EQ(e->module, lib.module);
    EXPECT_EQ(h.framework().timer_count(), 1u);
    EXPECT_EQ(lib.can_unload(), S_FALSE);  // the component and its control live
    h.shutdown();
    EXPECT_EQ(host_calls(h, 1), kLife);
    // The component's log holds the same calls in the same order.
    std::vector<std::string> own = lib.calls_of(1);
    own.erase(std::remove_if(own.begin(), own.end(),
                             [](const std::string& s) { return s == "settings" || s == "services" || s == "FinalRelease"; }),
              own.end());
    std::vector<std::string> component_life = kLife;
    component_life.erase(std::remove_if(component_life.begin(), component_life.end(), IsControlWindowCall),
                         component_life.end());
    EXPECT_EQ(own, component_life);
    EXPECT_EQ(h.framework().timer_count(), 0u);
    EXPECT_EQ(lib.live(), 0);
  }
  // The settings value written at Connect.
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quorvel\\Components\\Quorvel.Test.Component", 0, KEY_READ, &k),
            0);
  DWORD starts = 0, size = 4;
  RegQueryValueExA(k, "Starts", nullptr, nullptr, reinterpret_cast<BYTE*>(&starts), &size);
  RegCloseKey(k);
  EXPECT_EQ(starts, 1u);
  EXPECT_EQ(lib.can_unload(), S_OK);
}

TEST(Lifecycle, TwoTogetherAJoinerAndALeaver) {
  TestLibrary lib;
  Host h(without_map());
  ASSERT_TRUE(h.start({kTestComponentProgId, kTestComponentIndependentProgId}));
  // Both were in the list before either connected: each advised its listener on the other.
  std::vector<std::string> log = lib.lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "C1 services appearance=1 focus=1 timer=1 advised=1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "C2 services appearance=1 focus=1 timer=1 advised=1"), log.end());
  // Each Start fired DataDriverRemoved(cookie, null) to the other.
  EXPECT_NE(std::find(log.begin(), log.end(), "C2 DataDriverRemoved(1, null)"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "C1 DataDriverRemoved(2, null)"), log.end());

  lib.clear();
  ASSERT_TRUE(h.start({kTestComponentProgId}));  // a joiner, cookie 3
  std::vector<std::string> c1 = lib.calls_of(1), c3 = lib.calls_of(3);
  EXPECT_EQ(std::count(c1.begin(), c1.end(), "ComponentAdded"), 1);
  EXPECT_EQ(c3.front(), "SetCookie");
  EXPECT_EQ(std::count(c3.begin(), c3.end(), "ComponentAdded"), 0);
  lib.clear();
  h.leave(2);
  log = lib.lines();
  auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  EXPECT_LT(at("C1 ComponentRemoved(2)"), at("C2 Stop"));
  EXPECT_LT(at("C3 ComponentRemoved(2)"), at("C2 Stop"));
  EXPECT_LT(at("C2 ControlEvent(4)"), at("C2 ControlEvent(2)"));
  EXPECT_LT(at("C2 Disconnect"), static_cast<long>(log.size()));
  // The others unadvised from the leaver while the list still answered it (else the leaver would
  // keep their sinks, and live objects would remain at the end).
  EXPECT_EQ(h.framework().entry(2), nullptr);
  SHORT count = 0;
  h.framework().GetCount(&count);
  EXPECT_EQ(count, 2);
  h.shutdown();
  EXPECT_EQ(lib.live(), 0);
}

TEST(Lifecycle, ShutdownOrderAndTimersOnTheVirtualClock) {
  TestLibrary lib;
  plat::testing::VirtualClock clock;
  {
    Host h(without_map());
    ASSERT_TRUE(h.start({kTestComponentProgId, kTestComponentProgId, kTestComponentProgId}));
    clock.advance(100);
    plat::testing::pump();
    // Each component's timer fired ComponentEvent to the host's control site.
    EXPECT_EQ(h.site_events().size(), 3u);
    lib.clear();
    h.shutdown();
    std::vector<std::string> log = lib.lines();
    auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    // Controls closed in reverse list order, then every Stop, then every Disconnect, then releases.
    EXPECT_LT(at("C3 ControlEvent(2)"), at("C2 ControlEvent(4)"));
    EXPECT_LT(at("C1 ControlEvent(2)"), at("C3 Stop"));
    EXPECT_LT(at("C1 Stop"), at("C3 Disconnect"));
    EXPECT_LT(at("C1 Disconnect"), at("C3 FinalRelease"));
    EXPECT_EQ(log.size() - static_cast<size_t>(at("C3 FinalRelease")), 3u);  // the three releases come last
  }
  EXPECT_EQ(lib.live(), 0);
}

TEST(Lifecycle, ReopeningAControlGivesANewWindowCookie) {
  TestLibrary lib;
  Host h(without_map());
  ASSERT_TRUE(h.start({kTestComponentProgId}));
  EXPECT_EQ(h.framework().entry(1)->window_cookie, 1);
  lib.clear();
  h.reopen_control(1);
  EXPECT_EQ(h.framework().entry(1)->window_cookie, 2);
  std::vector<std::string> expected = {"C1 ControlEvent(2)", "W1 Disconnect", "C1 GetControlCount",
                                       "C1 GetControlInfo(0)", "C1 AttachControl(0, 2)", "W2 Connect(1, 2)",
                                       "W2 SetState window", "C1 ActivateControl(2, -1)"};
  EXPECT_EQ(lib.lines(), expected);
  h.shutdown();
  EXPECT_EQ(lib.live(), 0);
}

TEST(Lifecycle, UnregisteredAndNotAComponent) {
  TestLibrary lib;
  Host h(without_map());
  EXPECT_FALSE(h.start({"Quorvel.No.Such.1"}));
  ASSERT_EQ(h.errors().size(), 1u);
  EXPECT_EQ(h.errors()[0], host::not_registered_text("Quorvel.No.Such.1"));
  EXPECT_EQ(h.errors()[0].rfind("Quorvel.No.Such.1 is not registered in " + plat::registry_file_in_use(), 0), 0u)
      << h.errors()[0];
  EXPECT_FALSE(h.start({kTestControlProgId}));
  EXPECT_EQ(h.errors().back(), std::string(kTestControlProgId) + " is not a host component");
  EXPECT_EQ(lib.live(), 0);
}

TEST(Lifecycle, UnregistrationLeavesNothing) {
  TestLibrary lib;
  ASSERT_EQ(lib.unreg(), S_OK);
  std::string dump = plat::registry_testing::dump_store();
  EXPECT_EQ(dump.find("Quorvel.Test"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("CF5336F2"), std::string::npos) << dump;
}

}  // namespace
