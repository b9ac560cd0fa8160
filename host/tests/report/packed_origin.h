// The packed point the report tests' routes start from, and their unit step.
#pragma once

#include <cstdint>

namespace host_report_testing {

inline constexpr uint32_t kX0 = 0x7F000000, kY0 = 0x6B000000, kU = 0x10000;

}  // namespace host_report_testing
