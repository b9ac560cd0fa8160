// The find control hosted with the real find component over the host's search services (a search script
// as their backend, optionally a category catalog): the component is connected first, so that a test can
// adjust its state, then the control is made and attached.
#pragma once

#include <lumera/component/lumera_component.h>
#include <lumera/control/lumera_control.h>
#include <lumera/resources/find_resources.h>

#include <host/framework.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>
#include <host/search/type_catalog.h>
#include <plat/com/bstr.h>
#include <plat/testing/win.h>

#include <gtest/gtest.h>

namespace lumera::testing {

class RealComponentFixture : public plat::testing::WindowTest {
 protected:
  // The services answer from the script (and the catalog when given); the component reads its settings
  // under `settings_key` when one is given.
  void ConnectComponent(const char* script, const char* settings_key = nullptr,
                        host::search::TypeCatalog* catalog = nullptr) {
    RegisterFindControlResources();
    std::string error;
    ASSERT_TRUE(script_.Parse(script, &error)) << error;
    plat::CreateObject(&fw_);
    plat::CreateObject(&component_);
    plat::CreateObject(&services_);
    services_->SetScript(&script_);
    if (catalog) services_->SetCatalog(catalog);
    for (const IID* iid : {&IID_IQuorvelFramework_HostService9, &IID_IQuorvelFramework_HostService11,
                           &IID_IQuorvelFramework_HostService12, &IID_IQuorvelFramework_HostService13,
                           &IID_IQuorvelFramework_HostService14, &IID_IQuorvelFramework_SearchHost,
                           &IID_IQuorvelFramework_CategoryCatalog})
      fw_->provide_service(*iid, services_->GetControllingUnknown());
    if (settings_key) {
      component_->SetRegistryKey(Bstr(settings_key));
      component_->SetProfilePaths(Bstr(""), Bstr(""), 0);
    }
    OfferServices();
    component_->Connect(fw_->GetControllingUnknown());
    ControlState& s = component_->state();
    if (s.m_nMaxResultsDisplayed <= 0) s.m_nMaxResultsDisplayed = 4000;
    if (s.m_nMaxSelHilites <= 0) s.m_nMaxSelHilites = 100;
  }
  // Further host services, offered before the component connects.
  virtual void OfferServices() {}
  // The control in a top window, attached to the component.
  void AttachControl() {
    ASSERT_NO_FATAL_FAILURE(MakeControl());
    ASSERT_EQ(component_->AttachControl(0, 1, control_->GetControllingUnknown()), S_OK);
    plat::testing::pump();
  }
  // The control in a top window, not attached yet.
  void MakeControl() {
    top_ = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, HWND{}, HMENU{}, HINSTANCE{},
                           nullptr);
    plat::CreateObject(&control_);
    HWND h{};
    RECT r{10, 10, 10 + 633, 10 + 91};
    ASSERT_EQ(control_->CreateControlWindow(top_, &r, &h), S_OK);
  }
  void TearDown() override {
    if (component_) {
      component_->ClearCurrentResults(true);
      component_->Disconnect();
    }
    if (control_) {
      control_->DestroyControlWindow();
      control_->Release();
    }
    if (component_) component_->Release();
    if (services_) services_->Release();
    if (fw_) fw_->Release();
    WindowTest::TearDown();
  }
  HWND pane() { return control_->CurrentPaneWindow(); }

  host::search::SearchScript script_;
  plat::ComObject<host::Framework>* fw_ = nullptr;
  plat::ComObject<CLumeraComponent>* component_ = nullptr;
  plat::ComObject<host::search::SearchServices>* services_ = nullptr;
  plat::ComObject<CLumeraControl>* control_ = nullptr;
  HWND top_{};
};

}  // namespace lumera::testing
