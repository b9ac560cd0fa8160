// Posting from other threads while the window's thread pumps.
#include <plat/sys/clock.h>
#include <plat/testing/win.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace plat::testing;

namespace {

class QueueThreadsTest : public WindowTest {};

std::atomic<int> g_received{0};
LRESULT counting_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_APP) g_received.fetch_add(static_cast<int>(w));
  return DefWindowProcA(h, msg, w, l);
}

TEST_F(QueueThreadsTest, PostsFromWorkersAllArrive) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = counting_proc;
  wc.lpszClassName = "ThreadsCounting";
  RegisterClassExA(&wc);
  HWND h = CreateWindowExA(0, "ThreadsCounting", "", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  const DWORD ui_thread = GetCurrentThreadId();
  g_received = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([h, ui_thread] {
      for (int i = 0; i < 250; ++i) PostMessageA(h, WM_APP, 1, 0);
      PostThreadMessageA(ui_thread, WM_APP + 1, 0, 0);
      EXPECT_EQ(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0), 0);  // not supported across threads
    });
  for (auto& w : workers) w.join();
  pump();
  EXPECT_EQ(g_received.load(), 1000);
}

// Workers post while the window's thread pumps and destroys another window they post to: every post to
// the live window arrives, posts to the destroyed one fail cleanly.
TEST_F(QueueThreadsTest, PostsWhileTheOwnerPumpsAndDestroys) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = counting_proc;
  wc.lpszClassName = "ThreadsCounting";
  RegisterClassExA(&wc);  // a second registration fails harmlessly
  HWND keep = CreateWindowExA(0, "ThreadsCounting", "", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  HWND doomed = CreateWindowExA(0, "ThreadsCounting", "", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  g_received = 0;
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        PostMessageA(keep, WM_APP, 1, 0);
        PostMessageA(doomed, WM_APP, 0, 0);  // fails once the window is gone
      }
      finished.fetch_add(1);
    });
  bool destroyed = false;
  while (finished.load() < 4) {
    pump();
    if (!destroyed && g_received.load() > 0) destroyed = DestroyWindow(doomed) != FALSE;
  }
  for (auto& w : workers) w.join();
  pump();
  if (!destroyed) DestroyWindow(doomed);
  EXPECT_EQ(g_received.load(), 1000);
  EXPECT_FALSE(PostMessageA(doomed, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace

namespace {

// On the real clock GetMessageA waits for a post from another thread and wakes at once.
TEST(QueueRealClockThreadsTest, GetMessageWakesForAPostFromAnotherThread) {
  const DWORD ui_thread = GetCurrentThreadId();
  std::thread poster([ui_thread] {
    plat::SleepFor(20);
    PostThreadMessageA(ui_thread, WM_APP + 7, 42, 0);
  });
  MSG m{};
  EXPECT_TRUE(GetMessageA(&m, HWND{}, 0, 0));
  EXPECT_EQ(m.message, WM_APP + 7);
  EXPECT_EQ(m.wParam, 42u);
  poster.join();
  plat::win::ResetThreadState();
}

}  // namespace
