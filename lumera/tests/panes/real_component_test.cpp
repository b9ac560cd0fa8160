// The QuickSearch pane with the real find component and the host's search services (the search script
// as their backend): a street typed and searched lists its result with the hint's columns, and Select
// All with Ctrl+C copies it.
#include "real_component_fixture.h"

#include <plat/testing/win_lists.h>
#include <plat/win/clipboard.h>

namespace lumera {
namespace {

using namespace plat::testing;

constexpr char kScript[] =
    "search 100 Main Street\n"
    "result 100 Main Street\n region WA\n country US\n point 47.6062 -122.3321\n field 1 Seattle\n";

class RealComponentTest : public lumera::testing::RealComponentFixture {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(ConnectComponent(kScript));
    (*component_->state().pHintToFieldMap)[2] = {0, 1};
    ASSERT_NO_FATAL_FAILURE(AttachControl());
  }
  void TearDown() override {
    plat::win::ResetClipboard();
    RealComponentFixture::TearDown();
  }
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
