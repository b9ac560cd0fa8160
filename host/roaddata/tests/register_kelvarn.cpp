/*
 * Loads the component library, finds its DllRegisterServer export and calls it; a failed ASSERT
 * ends only this helper, not the calling test.
 */
#include "register_kelvarn.h"

#include <gtest/gtest.h>

#include <plat/base/hresult.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>

void RegisterKelvarnForTest() {
  HMODULE module = LoadLibraryA(QV_KELVARN_PATH);
  ASSERT_TRUE(module) << plat::last_dl_error();
  auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg(), S_OK);
}
