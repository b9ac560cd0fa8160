// Ctrl-C (SIGINT), SIGTERM and SIGHUP for a program that writes files. Outside a stretch held by an
// InterruptDeferral the program ends at once with status 128 plus the signal's number: nothing of its
// own is on disk then. Inside one the signal only raises a flag that the writer polls, so that it can
// remove what it made; the program then ends with interrupt_status().
#pragma once

#include <atomic>

#include <plat/base/export.h>

namespace plat {

// Installs the handler for the three signals.
PLAT_API void end_on_interrupt();

// Raised by the first of the signals to arrive.
PLAT_API const std::atomic<bool>& interrupt_flag();

// 128 plus the number of the signal that arrived (130 for Ctrl-C); 0 when none did.
PLAT_API int interrupt_status();

// While one lives, a signal is only noted in interrupt_flag().
class PLAT_API InterruptDeferral {
 public:
  InterruptDeferral();
  ~InterruptDeferral();
  InterruptDeferral(const InterruptDeferral&) = delete;
  InterruptDeferral& operator=(const InterruptDeferral&) = delete;
};

}  // namespace plat
