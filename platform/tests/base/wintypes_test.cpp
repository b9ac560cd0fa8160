/*
 * Pins down the base Windows types against the values Windows programs expect: how the packing
 * macros lay out bits, how handles convert and compare, and how result codes are built. The tests
 * are independent of one another. The last one checks that a failed assertion ends the process.
 */
#include <plat/base/handles.h>
#include <plat/base/hresult.h>
#include <plat/base/winerror.h>
#include <plat/base/wintypes.h>
#include <plat/base/assert.h>

#include <gtest/gtest.h>

namespace {

TEST(WinTypes, PackingMacrosKeepWindowsValues) {
  // Red sits in the lowest byte, so the hex digits appear in reverse order of the arguments.
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412u);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
  EXPECT_EQ(MAKELONG(0x1234, 0xABCD), static_cast<LONG>(0xABCD1234u));
  EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
  EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
  EXPECT_EQ(MAKELPARAM(1, 0xFFFF), static_cast<LPARAM>(-65535));  // sign-extended as on Windows
  EXPECT_EQ(MAKEWPARAM(1, 0xFFFF), static_cast<WPARAM>(0xFFFF0001u));
}

TEST(WinTypes, HandlesAreThirtyTwoBitIndexesThatDoNotMix) {
  HWND none = nullptr;
  EXPECT_TRUE(none == nullptr);
  HWND w = plat::handle_from_u32<HWND>(0x10002);
  EXPECT_EQ(plat::handle_to_u32(w), 0x10002u);
  EXPECT_FALSE(w == nullptr);
  HFONT f = HFONT::from_u32(7);
  HGDIOBJ g = f;  // GDI kinds convert to HGDIOBJ
  EXPECT_EQ(g.to_u32(), 7u);
  // Going back from HGDIOBJ to a specific kind needs an explicit cast; the static_assert below
  // rules out the implicit one.
  EXPECT_EQ(HFONT(g), f);
  static_assert(!std::is_convertible_v<HWND, HKEY>);
  static_assert(!std::is_convertible_v<HGDIOBJ, HFONT>);
  EXPECT_EQ(HKEY_LOCAL_MACHINE.to_u32(), 0x80000002u);
  EXPECT_EQ(HKEY_CLASSES_ROOT.to_u32(), 0x80000000u);
}

TEST(WinTypes, ResultCodes) {
  EXPECT_EQ(static_cast<uint32_t>(E_FAIL), 0x80004005u);
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_INVALIDARG));
  EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), 0x80070005u);
  // Zero means success and must stay S_OK, without the failure bits that other codes receive.
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  SetLastError(ERROR_MORE_DATA);
  EXPECT_EQ(GetLastError(), 234u);
}

TEST(WinTypesDeathTest, AssertionsStayOnInReleaseBuilds) {
  EXPECT_DEATH(PLAT_ASSERT(1 == 2), "assertion failed");
}

}  // namespace
