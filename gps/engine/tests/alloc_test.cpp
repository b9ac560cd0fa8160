// No allocation while polling: operator new is counted across passes with a steady byte stream.
#include "engine_fixture.h"

// The replacements below pair malloc with free by design.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_news{0};
}  // namespace

// Every plain form is replaced, so that each new and delete pair stays on malloc and free.
namespace {
void* Counted(std::size_t n) noexcept {
  if (g_counting.load(std::memory_order_relaxed)) g_news.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace gps::testing {
namespace {

using AllocTest = EngineTest;

TEST_F(AllocTest, PollingASteadyStreamAllocatesNothing) {
  SetProtocolHandlers(0, FakeLineProtocol());
  serial.add_port(1);
  serial.deliver_forever(1, "F1.5\nF2.5\n");
  CGpsManager m;
  m.CreateDevice(1, "r", 0, kPortSerial);
  ASSERT_EQ(m.Start(1, MakeInit(0, 1)), 1);
  for (int i = 0; i < 10; ++i) m.PollDevices();  // warm-up: per-thread snapshot storage
  g_news = 0;
  g_counting = true;
  int frames = 0;
  for (int i = 0; i < 300; ++i) {
    clock.advance(20);
    frames += m.PollDevices();
  }
  g_counting = false;
  EXPECT_EQ(frames, 300);
  EXPECT_EQ(g_news.load(), 0);
  m.Stop(1);
}

}  // namespace
}  // namespace gps::testing
