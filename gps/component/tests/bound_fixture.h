// A GPS object bound to the fake host: its cookie, settings key and framework, with a registry sandbox,
// a scratch folder for the logs and the application folder, and two other components in the list.
#pragma once

#include "fake_control.h"
#include "fake_host.h"
#include "system_fixture.h"

#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

#include <filesystem>
#include <string>

namespace gps::component::testing {

class BoundSystem : public GpsSystemTest {
 protected:
  void SetUp() override {
    peerCookie = host->Add(static_cast<IConnectionPointContainer*>(peer.p));
    gpsCookie = host->Add(gps.unknown());
    logs = (scratch / "Docs" / "GPSLogs").string();
    app = scratch.make_dir("app").string();
    std::filesystem::copy_file(GPS_DEVICES_FILE, app + "/GPSDevices.qgd");
    host->tokens["?Docs.GPSLogs"] = logs;
    host->tokens["?App"] = app;
  }
  void TearDown() override {
    if (gps->Framework()) gps->Disconnect();
    gps->FinalRelease();
    host->entries.clear();
    host->keys.clear();
    host->timers.clear();
    gps.p->Release();
    gps.p = nullptr;
    peer.p->Release();
    peer.p = nullptr;
    host.p->Release();
    host.p = nullptr;
    GpsSystemTest::TearDown();
  }
  IUnknown* Framework() const { return static_cast<IQuorvelFramework_ComponentList*>(host.p); }
  // SetCookie, SetRegistryKey, Connect.
  void Connect() {
    ASSERT_EQ(gps->SetCookie(gpsCookie), S_OK);
    Bstr key(kSettingsKey);
    ASSERT_EQ(gps->SetRegistryKey(key), S_OK);
    ASSERT_EQ(gps->Connect(Framework()), S_OK);
  }
  void ConnectAndStart() {
    Connect();
    ASSERT_EQ(static_cast<IQuorvelFramework_ComponentSink&>(*gps).Start(), S_OK);
  }
  IQuorvelFramework_ComponentSink& Sink() { return *gps; }

  plat::testing::RegistrySandbox reg;
  plat::testing::ScratchDir scratch;
  Owned<FakeHost> host;
  Owned<PeerComponent> peer;
  Holder gps;
  SHORT peerCookie = 0;
  SHORT gpsCookie = 0;
  std::string logs;
  std::string app;
};

}  // namespace gps::component::testing
