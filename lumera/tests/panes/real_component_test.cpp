// The QuickSearch pane with the real find component and the host's search services (the search script
// as their backend): a street typed and searched lists its result with the hint's columns, and Select
// All with Ctrl+C copies it.
#include <lumera/component/lumera_component.h>
#include <lumera/control/lumera_control.h>
#include <lumera/resources/find_resources.h>

#include <host/framework.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>
#include <plat/testing/win.h>
#include <plat/testing/win_lists.h>
#include <plat/win/clipboard.h>

#include <gtest/gtest.h>

namespace lumera {
namespace {

using namespace plat::testing;

constexpr char kScript[] =
    "search 100 Main Street\n"
    "result 100 Main Street\n region WA\n country US\n point 47.6062 -122.3321\n field 1 Seattle\n";

class RealComponentTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterFindControlResources();
    std::string error;
    ASSERT_TRUE(script_.Parse(kScript, &error)) << error;
    plat::CreateObject(&fw_);
    plat::CreateObject(&component_);
    plat::CreateObject(&services_);
    services_->SetScript(&script_);
    for (const IID* iid : {&IID_IQuorvelFramework_HostService9, &IID_IQuorvelFramework_HostService11,
                           &IID_IQuorvelFramework_HostService12, &IID_IQuorvelFramework_HostService13,
                           &IID_IQuorvelFramework_HostService14, &IID_IQuorvelFramework_SearchHost})
      fw_->provide_service(*iid, services_->GetControllingUnknown());
    component_->Connect(fw_->GetControllingUnknown());
    ControlState& s = component_->state();
    (*s.pHintToFieldMap)[2] = {0, 1};
    if (s.m_nMaxResultsDisplayed <= 0) s.m_nMaxResultsDisplayed = 4000;
    if (s.m_nMaxSelHilites <= 0) s.m_nMaxSelHilites = 100;
    top_ = CreateWindowExA(0, "#32770", "top", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, HWND{}, HMENU{}, HINSTANCE{},
                           nullptr);
    plat::CreateObject(&control_);
    HWND h{};
    RECT r{10, 10, 10 + 633, 10 + 91};
    ASSERT_EQ(control_->CreateControlWindow(top_, &r, &h), S_OK);
    ASSERT_EQ(component_->AttachControl(0, 1, control_->GetControllingUnknown()), S_OK);
    pump();
  }
  void TearDown() override {
    component_->ClearCurrentResults(true);
    component_->Disconnect();
    control_->DestroyControlWindow();
    control_->Release();
    component_->Release();
    services_->Release();
    fw_->Release();
    plat::win::ResetClipboard();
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

TEST_F(RealComponentTest, AStreetSearchedIsListedWithTheHintsColumnsAndCopies) {
  ASSERT_TRUE(IsWindow(pane()));
  focus(GetDlgItem(pane(), 435));
  SetWindowTextA(GetDlgItem(pane(), 435), "");
  type_text("100 Main Street\n");
  pump();
  ASSERT_EQ(component_->state().m_CurResultCount, 1);
  // Back on the QuickSearch tab (the search may have handed over to Advanced), the pane lists the
  // QuickSearch results with the hint's columns.
  click(GetDlgItem(control_->m_hWnd, kLumeraTabQuickSearch));
  pump();
  const HWND list = GetDlgItem(pane(), 445);
  const std::vector<plat::win::ListRow> rows = list_rows(list);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"100 Main Street", "Seattle"}));
  // Ctrl+C anywhere in the pane copies the selected rows.
  focus(GetDlgItem(pane(), 435));
  key('C', kCtrl);
  pump();
  EXPECT_EQ(plat::win::ClipboardText(), "Name:\t100 Main Street\r\nStreet Address:\tSeattle\r\n");
}

}  // namespace
}  // namespace lumera
