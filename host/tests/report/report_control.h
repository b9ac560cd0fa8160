// Registers the report control and the rich static from the build (QV_PELLASTOR_PATH,
// QV_RICHSTATIC_PATH) into the test's registry, so that the host creates the control by ProgID.
#pragma once

#include <gtest/gtest.h>

#include <plat/base/hresult.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>

namespace host_report_testing {

inline void RegisterReportControl() {
  for (const char* path : {QV_PELLASTOR_PATH, QV_RICHSTATIC_PATH}) {
    HMODULE module = LoadLibraryA(path);
    ASSERT_TRUE(module) << path;
    auto reg = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
  }
}

}  // namespace host_report_testing
