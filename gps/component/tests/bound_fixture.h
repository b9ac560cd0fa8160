// A GPS object bound to the fake host: its cookie, settings key and framework, with a registry sandbox,
// a scratch folder for the logs and the application folder, and two other components in the list.
#pragma once

#include "fake_control.h"
#include "fake_host.h"
#include "system_fixture.h"

#include <gps/component/control/gps_control.h>
#include <plat/testing/win.h>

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

// The bound object with a GPS control made in a top window of its own (not yet attached).
class BoundControl : public BoundSystem {
 protected:
  void SetUp() override {
    BoundSystem::SetUp();
    top_ = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 900, 400, HWND{}, HMENU{}, HINSTANCE{},
                           nullptr);
    plat::CreateObject(&control_);
  }
  void TearDown() override {
    if (control_) {
      control_->DestroyControlWindow();
      control_->Release();
    }
    DestroyWindow(top_);
    plat::win::ResetThreadState();
    BoundSystem::TearDown();
  }
  // Creates the control's window in the top window and attaches it to the object.
  void AttachControl() {
    HWND window{};
    RECT r{10, 10, 10 + 645, 10 + 96};
    ASSERT_EQ(control_->CreateControlWindow(top_, &r, &window), S_OK);
    ASSERT_EQ(gps->AttachControl(0, 1, static_cast<IQuorvel_GPS_Control*>(control_)), S_OK);
  }
  plat::ComObject<CGpsControl>* control_ = nullptr;
  HWND top_{};
};

}  // namespace gps::component::testing
