// The GPS object and its control as the host library runs them: both classes are in the class registry
// under their ProgIDs (registered in process, so that the tests' construction seams and accessors reach
// the objects made), and the host creates the object by ProgID, gives it its settings key, connects and
// starts it, then creates the control the object names and attaches it in its top window. The host lists
// its events component, through which a test changes the host's settings. A registry sandbox, and a
// scratch folder for the logs and the application folder (with the device list).
#pragma once

#include "system_fixture.h"

#include <gps/component/control/gps_control.h>

#include <host/datadrivers/folder_service.h>
#include <host/framework.h>

#include <plat/com/classreg.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/win.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gps::component::testing {

// Registers the object's and the control's class factories in process; the cookies revoke them.
inline std::vector<DWORD> RegisterGpsClassesInProcess() {
  std::vector<DWORD> cookies;
  auto reg = [&](REFCLSID clsid, const char* prog, const char* independent, plat::ComCreator creator) {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    plat::CreateObject(&factory);
    factory->set_creator(creator);
    DWORD cookie = 0;
    EXPECT_EQ(plat::register_inproc_class(clsid, prog, independent, factory, &cookie), S_OK);
    factory->Release();
    cookies.push_back(cookie);
  };
  reg(CLSID_QuorvelGps, kGpsProgId, kGpsIndependentProgId, &plat::CreateInstance<CGpsSystem>);
  reg(CLSID_QuorvelGpsControl, kGpsControlProgId, kGpsControlIndependentProgId, &plat::CreateInstance<CGpsControl>);
  return cookies;
}

class HostedGps : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first host of a process registers the host's own classes (two class factories that live as
    // long as the process); every object the test makes is counted above them.
    static const bool warmed = [] {
      host::Host warm;
      return true;
    }();
    (void)warmed;
    baseline_ = plat::module_object_count();
    classes_ = RegisterGpsClassesInProcess();
    logs = (scratch / "Docs" / "GPSLogs").string();
    app = scratch.make_dir("app").string();
    std::filesystem::copy_file(GPS_DEVICES_FILE, app + "/GPSDevices.qgd");
  }
  void TearDown() override {
    if (host) host->shutdown();
    gps = nullptr;
    control = nullptr;
    host.reset();
    for (DWORD c : classes_) plat::revoke_inproc_class(c);
    plat::win::ResetThreadState();
    EXPECT_FALSE(CGpsManager::WorkerStarted()) << "the worker outlived its object";
    ClearProtocolHandlers();
    EXPECT_EQ(plat::module_object_count(), baseline_) << "every object of the test released";
  }
  // Starts the host with the GPS object; gps and control then point at the objects the host made.
  void StartHost() {
    host::HostConfig config;
    config.events_component = events_component;
    host = std::make_unique<host::Host>(config);
    host::FolderService* folders = host::ProvideDataFolders(host->framework(), scratch.path().string());
    ASSERT_NE(folders, nullptr);
    folders->SetToken("?Docs.GPSLogs", logs);
    folders->SetAppFolder(app);
    ASSERT_TRUE(host->start({kGpsProgId})) << (host->errors().empty() ? "" : host->errors()[0]);
    for (host::ComponentEntry& e : host->framework().entries()) {
      if (e.prog_id != kGpsProgId) continue;
      plat::ComPtr<IQuorvel_GPS_System> system;
      ASSERT_EQ(e.component->QueryInterface(IID_IQuorvel_GPS_System, system.put_void()), S_OK);
      gps = static_cast<CGpsSystem*>(system.get());
      window_cookie = e.window_cookie;
      plat::ComPtr<IQuorvel_GPS_Control> face;
      if (e.control && SUCCEEDED(e.control->QueryInterface(IID_IQuorvel_GPS_Control, face.put_void())))
        control = static_cast<CGpsControl*>(face.get());
    }
    ASSERT_NE(gps, nullptr);
    ASSERT_NE(control, nullptr) << "the host made the control the object names";
  }
  ULONG gps_references() {
    IUnknown* u = static_cast<IConnectionPointContainer*>(gps);
    u->AddRef();
    return u->Release();
  }

  plat::testing::RegistrySandbox reg;
  plat::testing::ScratchDir scratch;
  std::string logs;
  std::string app;
  std::unique_ptr<host::Host> host;
  CGpsSystem* gps = nullptr;      // borrowed from the host's component list
  CGpsControl* control = nullptr;  // borrowed from the host's entry
  SHORT window_cookie = 0;
  bool events_component = true;
  std::vector<DWORD> classes_;
  int32_t baseline_ = 0;
};

}  // namespace gps::component::testing
