// Control containment: a class the registry does not know fails the control and the dialog item naming
// it; other windows have no control dispatch.
#include <toolkit/control_containment.h>

#include <plat/testing/win.h>
#include <plat/win/dialog.h>

#include <gtest/gtest.h>

namespace {

constexpr CLSID kUnknown = {0x0BADC0DE, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

class ControlContainmentTest : public plat::testing::WindowTest {};

TEST_F(ControlContainmentTest, UnknownClassFailsTheControlAndTheDialog) {
  HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 100, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  EXPECT_EQ(toolkit::CreateControl(kUnknown, parent, RECT{0, 0, 50, 20}, 7), HWND{});
  EXPECT_EQ(::GetWindow(parent, GW_CHILD), HWND{});  // no holder left behind
  toolkit::EnableControlContainment(kUnknown);
  plat::DialogTemplate t;
  t.style = WS_POPUP;
  t.cx = 100;
  t.cy = 50;
  t.items = {{"{0BADC0DE-1111-2222-0102-030405060708}", "", 7, WS_CHILD | WS_VISIBLE, 0, 1, 1, 40, 10}};
  EXPECT_EQ(CreateDialogIndirectParamA(HINSTANCE{}, &t, HWND{}, nullptr, 0), HWND{});
  EXPECT_EQ(toolkit::GetControlDispatch(parent), nullptr);
  EXPECT_EQ(toolkit::GetControlDispatch(HWND{}), nullptr);
  DestroyWindow(parent);
  plat::UnregisterDialogItemCreator("{0BADC0DE-1111-2222-0102-030405060708}");
}

}  // namespace
