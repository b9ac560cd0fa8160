// The process-wide sequence counter.
#include <plat/sys/sequence.h>

#include <atomic>

namespace plat {

uint64_t NextSequence() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace plat
