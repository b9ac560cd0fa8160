// The queue: retrieval order, hooks, TranslateMessage, key state, timers on the virtual clock and the
// loops that must end.
#include <plat/sys/clock.h>
#include <plat/testing/win.h>
#include <plat/win/window.h>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>
#include <vector>

using namespace plat::testing;

namespace {

// Fills the thread's message queue with keys, posts, paints and timers, drains it with pump() or a
// hand-written loop, and compares what arrived with an exact list. Windows of the logging class
// write through g_queue_log, which is set only while a QueueLogScope lives. Hook procedures are
// plain functions without a context argument, so they too report through globals that a test sets
// before pumping and clears afterwards. Timers fall due only when a test advances the virtual
// clock, which makes their order and number exact.
class QueueTest : public WindowTest {};

std::vector<std::string>* g_queue_log = nullptr;

// Logs first and then hands everything to the default procedure. For WM_PAINT that matters: the
// default handling validates the window, so one invalidation gives one "paint" instead of an
// endless series.
LRESULT logging_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (g_queue_log) {
    if (msg == WM_TIMER) g_queue_log->push_back("timer " + std::to_string(w));
    if (msg == WM_PAINT) g_queue_log->push_back("paint");
    if (msg == WM_USER) g_queue_log->push_back("posted " + std::to_string(w));
    if (msg == WM_KEYDOWN) g_queue_log->push_back("key " + std::to_string(w));
    if (msg == WM_CHAR) g_queue_log->push_back("char " + std::to_string(w));
  }
  return DefWindowProcA(h, msg, w, l);
}

// May be called repeatedly, as the character table does for each row; the registration result is
// ignored because the class may already exist.
HWND logging_window() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = logging_proc;
  wc.lpszClassName = "QueueLogging";
  RegisterClassExA(&wc);
  HWND h = CreateWindowExA(0, "QueueLogging", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  SetFocus(h);
  // Showing the window leaves it needing a paint. Validating it here means that a "paint" entry
  // can only come from an invalidation made by the test itself.
  ValidateRect(h, nullptr);
  return h;
}

struct QueueLogScope {
  std::vector<std::string> log;
  QueueLogScope() { g_queue_log = &log; }
  ~QueueLogScope() { g_queue_log = nullptr; }
};

std::vector<std::string> drain_with_loop() {
  std::vector<std::string> out;
  MSG m;
  while (PeekMessageA(&m, HWND{}, 0, 0, PM_REMOVE)) {
    // PeekMessageA returns nonzero for WM_QUIT, unlike GetMessageA, so the loop can note it and go
    // on to the input, paint and timers that come after it.
    if (m.message == WM_QUIT) {
      out.push_back("quit");
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return out;
}

TEST_F(QueueTest, RetrievalOrderFollowsTheTwoQueues) {
  QueueLogScope scope;
  HWND h = logging_window();
  std::vector<std::string> callback_log;
  SetTimer(h, 2, 20, nullptr);
  plat::SetThreadTimer(7, 10, [&] { scope.log.push_back("callback 7"); });
  SetTimer(h, 1, 10, nullptr);
  key(VK_ESCAPE);                      // input first...
  PostMessageA(h, WM_USER, 1, 0);      // ...then a posted message
  PostMessageA(h, WM_USER, 2, 0);
  PostQuitMessage(0);
  InvalidateRect(h, nullptr, TRUE);
  // Callback 7 and timer 1 fell due at 10 and timer 2 at 20. Two 10 ms periods have passed by now,
  // yet each timer is expected only once.
  clock_.advance(20);
  const auto quit = drain_with_loop();
  EXPECT_EQ(quit, (std::vector<std::string>{"quit"}));
  // Posted FIFO, WM_QUIT (returned to the loop), input, the char it made, paint, then timers by due
  // time with ties in setting order (the callback timer was set before window timer 1).
  EXPECT_EQ(scope.log, (std::vector<std::string>{"posted 1", "posted 2", "key 27", "char 27", "paint", "callback 7",
                                                 "timer 1", "timer 2"}));
}

TEST_F(QueueTest, PumpLeavesQuitForTheLoop) {
  QueueLogScope scope;
  HWND h = logging_window();
  PostMessageA(h, WM_USER, 1, 0);
  PostQuitMessage(3);
  // Delivers the post but must not swallow the quit: the GetMessageA below still has to return 0
  // and find exit code 3 in wParam.
  pump();
  EXPECT_EQ(scope.log, (std::vector<std::string>{"posted 1"}));
  MSG m;
  EXPECT_FALSE(GetMessageA(&m, HWND{}, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

// The hook-and-drain pattern: a hook sends the key to a pane whose handler drains the key range
// before returning; the key still reaches its target.
std::vector<UINT>* g_hook_seen = nullptr;
LRESULT drain_hook(int code, WPARAM w, LPARAM l) {
  auto* m = reinterpret_cast<MSG*>(l);
  if (g_hook_seen) g_hook_seen->push_back(m->message);
  if (code == HC_ACTION && w == PM_REMOVE && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) {
    MSG drained;
    // Each nested retrieval runs this hook again. The recursion ends there because the messages
    // still queued are the Enter key-up and the two for 'A', none of them an Enter key-down.
    while (PeekMessageA(&drained, HWND{}, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
  }
  return CallNextHookEx(HHOOK{}, code, w, l);
}

TEST_F(QueueTest, HookThatPeeksKeysStillLetsTheKeyReachItsTarget) {
  QueueLogScope scope;
  HWND h = logging_window();
  std::vector<UINT> seen;
  g_hook_seen = &seen;
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, drain_hook, HINSTANCE{}, GetCurrentThreadId());
  ASSERT_TRUE(hook);
  key(VK_RETURN);
  key('A');
  pump();
  // The Enter key-down is dispatched (the hook never stops it); the drained messages were seen by the
  // hook (nested retrieval runs the chain) but not dispatched.
  EXPECT_EQ(scope.log, (std::vector<std::string>{"key 13", "char 13"}));
  // The first entry is the Enter key-down, the next three come from the nested drain. WM_CHAR is
  // last because TranslateMessage makes it only after the hook has returned, too late to be
  // drained.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR}));
  UnhookWindowsHookEx(hook);
  g_hook_seen = nullptr;
  (void)h;
}

HHOOK g_self_hook{};
int g_self_calls = 0, g_other_calls = 0;
LRESULT self_removing_hook(int code, WPARAM w, LPARAM l) {
  ++g_self_calls;
  // Removes the hook while it is running. The call to the next hook below must still work, or
  // counting_hook would miss the first message.
  UnhookWindowsHookEx(g_self_hook);
  return CallNextHookEx(HHOOK{}, code, w, l);
}
LRESULT counting_hook(int code, WPARAM w, LPARAM l) {
  ++g_other_calls;
  return CallNextHookEx(HHOOK{}, code, w, l);
}

TEST_F(QueueTest, HookUnhookedDuringItsOwnCall) {
  HWND h = logging_window();
  g_self_calls = g_other_calls = 0;
  HHOOK other = SetWindowsHookExA(WH_GETMESSAGE, counting_hook, HINSTANCE{}, 0);
  // Set last, so it runs ahead of counting_hook. Of the two posts it sees only the first, while
  // counting_hook sees both: 1 and 2 calls.
  g_self_hook = SetWindowsHookExA(WH_GETMESSAGE, self_removing_hook, HINSTANCE{}, 0);
  PostMessageA(h, WM_USER, 0, 0);
  PostMessageA(h, WM_USER, 0, 0);
  pump();
  EXPECT_EQ(g_self_calls, 1);
  EXPECT_EQ(g_other_calls, 2);
  // The hook has already removed itself, so a second removal reports failure.
  EXPECT_FALSE(UnhookWindowsHookEx(g_self_hook));
  EXPECT_TRUE(UnhookWindowsHookEx(other));
  EXPECT_FALSE(SetWindowsHookExA(2, counting_hook, HINSTANCE{}, 0));  // other kinds are refused
}

TEST_F(QueueTest, TranslateMessageCharacters) {
  struct Case {
    int vk;
    uint32_t mods;
    int expect;  // -1: no WM_CHAR
  };
  // Ctrl with a letter gives its control code, so 'C' (67) becomes 67 - 64 = 3. Keys that stand
  // for no character, such as Shift and the left arrow, must give no WM_CHAR at all.
  const Case cases[] = {{'A', 0, 'a'},        {'A', kShift, 'A'},     {'C', kCtrl, 3},     {VK_RETURN, 0, 13},
                        {VK_TAB, 0, 9},       {VK_ESCAPE, 0, 27},     {VK_BACK, 0, 8},     {'1', kShift, '!'},
                        {VK_SPACE, 0, ' '},   {VK_SHIFT, 0, -1},      {VK_LEFT, 0, -1},    {'7', 0, '7'}};
  for (const Case& c : cases) {
    QueueLogScope scope;
    HWND h = logging_window();
    key(c.vk, c.mods);
    pump();
    std::vector<std::string> chars;
    // The log also holds key-downs, including those of the modifiers, so only the "char" entries
    // are compared.
    for (auto& s : scope.log)
      if (s.rfind("char ", 0) == 0) chars.push_back(s);
    if (c.expect < 0)
      EXPECT_TRUE(chars.empty()) << c.vk;
    else
      EXPECT_EQ(chars, (std::vector<std::string>{"char " + std::to_string(c.expect)})) << c.vk;
    DestroyWindow(h);
  }
}

std::vector<std::pair<UINT, bool>>* g_ctrl_seen = nullptr;
// Records the Ctrl state at the moment a message is retrieved. The 0x8000 bit of GetKeyState means
// down, and the state follows the messages taken from the queue, not those still waiting in it.
LRESULT key_state_hook(int code, WPARAM w, LPARAM l) {
  auto* m = reinterpret_cast<MSG*>(l);
  if (g_ctrl_seen && w == PM_REMOVE && (m->message == WM_KEYDOWN || m->message == WM_CHAR))
    g_ctrl_seen->push_back({m->message, (GetKeyState(VK_CONTROL) & 0x8000) != 0});
  return CallNextHookEx(HHOOK{}, code, w, l);
}

TEST_F(QueueTest, KeyStateAsOfTheMessageSeenFromAHook) {
  HWND h = logging_window();
  std::vector<std::pair<UINT, bool>> seen;
  g_ctrl_seen = &seen;
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, key_state_hook, HINSTANCE{}, 0);
  key('C', kCtrl);  // posted in one go: Ctrl down, C down, C up, Ctrl up
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);  // nothing retrieved yet
  pump();
  // The Ctrl key-down, the C key-down and its WM_CHAR 3 all see Ctrl down.
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, bool>>{{WM_KEYDOWN, true}, {WM_KEYDOWN, true}, {WM_CHAR, true}}));
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
  UnhookWindowsHookEx(hook);
  g_ctrl_seen = nullptr;
  (void)h;
}

// ---- Timers ----

TEST_F(QueueTest, TimerRestartCoalesceAndKill) {
  QueueLogScope scope;
  HWND h = logging_window();
  SetTimer(h, 5, 100, nullptr);
  clock_.advance(60);
  SetTimer(h, 5, 100, nullptr);  // restarts: due at 160
  // The clock is at 120. The first schedule would have fired at 100, so an empty log shows that
  // the second SetTimer replaced it rather than adding another timer.
  clock_.advance(60);
  pump();
  EXPECT_TRUE(scope.log.empty());
  // Reaches 160 exactly; a timer is due at its time, not only after it.
  clock_.advance(40);
  pump();
  EXPECT_EQ(scope.log, (std::vector<std::string>{"timer 5"}));
  scope.log.clear();
  clock_.advance(1000);  // ten periods missed: one WM_TIMER
  pump();
  EXPECT_EQ(scope.log, (std::vector<std::string>{"timer 5"}));
  scope.log.clear();
  pump();  // the clock stands still: nothing
  EXPECT_TRUE(scope.log.empty());
  EXPECT_TRUE(KillTimer(h, 5));
  clock_.advance(1000);
  pump();
  EXPECT_TRUE(scope.log.empty());
  // The timer was removed above, so there is nothing left to kill.
  EXPECT_FALSE(KillTimer(h, 5));
}

TEST_F(QueueTest, TimerKilledInsideItsHandlerAndRemovedWithTheWindow) {
  struct Killer : plat::Window {
    int ticks = 0;
    BOOL ProcessWindowMessage(HWND h, UINT msg, WPARAM w, LPARAM, LRESULT& r, DWORD) override {
      if (msg == WM_TIMER) {
        ++ticks;
        // The timer's id arrives in wParam. Five periods have passed when this first runs and five
        // more follow, but ticks must stay at 1.
        KillTimer(h, w);
        r = 0;
        return TRUE;
      }
      return FALSE;
    }
  } killer;
  HWND top = logging_window();
  killer.Create("QueueLogging", top, RECT{0, 0, 5, 5}, "", WS_CHILD);
  SetTimer(killer.m_hWnd, 1, 10, nullptr);
  clock_.advance(50);
  pump();
  clock_.advance(50);
  pump();
  EXPECT_EQ(killer.ticks, 1);
  HWND doomed = CreateWindowExA(0, "QueueLogging", "", WS_CHILD, 0, 0, 1, 1, top, plat::ChildId(3), HINSTANCE{}, nullptr);
  SetTimer(doomed, 9, 10, nullptr);
  DestroyWindow(doomed);
  // The first timer was killed in its handler and the second was never killed explicitly, so an
  // empty result shows that destroying the window removed it.
  EXPECT_FALSE(plat::NextTimerDue().has_value());
}

TEST_F(QueueTest, WindowTimerAndCallbackTimerDueTogetherComeOutInSettingOrder) {
  QueueLogScope scope;
  HWND h = logging_window();
  SetTimer(h, 17200, 150, nullptr);
  plat::SetThreadTimer(1, 150, [&] { scope.log.push_back("host tick"); });
  SetTimer(h, 17201, 150, nullptr);
  clock_.advance(150);
  // The count includes the callback timer, although it belongs to no window. All three are due at
  // 150, and the callback keeps its place between the two window timers.
  EXPECT_EQ(pump(), 3u);
  EXPECT_EQ(scope.log, (std::vector<std::string>{"timer 17200", "host tick", "timer 17201"}));
}

// The search pump of the find pane, copied: it loops while PeekMessage returns a message. With an
// invalid window and a 0 ms timer it must still end.
TEST_F(QueueTest, PeekLoopEndsWithInvalidWindowAndZeroTimer) {
  QueueLogScope scope;
  HWND h = logging_window();
  SetTimer(h, 1, 0, nullptr);
  // The clock moves only here. Once the timer has been delivered it cannot fall due again while
  // the loop runs, which is what lets the loop end.
  clock_.advance(5);
  InvalidateRect(h, nullptr, TRUE);
  int rounds = 0;
  MSG msg;
  // The bound turns an endless loop into a failed count: one paint and one timer make 2 rounds.
  while (PeekMessageA(&msg, HWND{}, 0, 0, PM_REMOVE) && rounds < 1000) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++rounds;
  }
  EXPECT_EQ(rounds, 2);
  EXPECT_EQ(scope.log, (std::vector<std::string>{"paint", "timer 1"}));
}

TEST_F(QueueTest, PumpStopsAtItsBoundAndNamesTheBusyWindow) {
  struct SelfInvalidating : plat::Window {
    BOOL ProcessWindowMessage(HWND h, UINT msg, WPARAM, LPARAM, LRESULT& r, DWORD) override {
      if (msg != WM_PAINT) return FALSE;
      PAINTSTRUCT ps;
      // BeginPaint clears the update region, and the InvalidateRect below fills it again, so the
      // queue always has another WM_PAINT to give.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      InvalidateRect(h, nullptr, FALSE);  // the fault: every paint invalidates again
      r = 0;
      return TRUE;
    }
  } busy;
  HWND top = logging_window();
  busy.Create("QueueLogging", top, RECT{0, 0, 5, 5}, "", WS_CHILD | WS_VISIBLE);
  // Passes only if pump reports exactly one non-fatal failure containing this text, so stopping
  // silently at the bound would fail the test.
  EXPECT_NONFATAL_FAILURE(pump(2000), "(class QueueLogging) invalidates itself on every paint");
  EXPECT_EQ(plat::win::BusyPaintWindow(1000), busy.m_hWnd);
  // A hidden window gets no paints, so the last pump can run dry without reporting a failure.
  ShowWindow(busy.m_hWnd, SW_HIDE);
  pump();
}

TEST_F(QueueTest, IdleGetMessageUnderTheVirtualClockFailsInsteadOfHanging) {
  MSG m;
  // Starts as TRUE so that the final check proves GetMessageA really returned FALSE.
  BOOL r = TRUE;
  EXPECT_NONFATAL_FAILURE(r = GetMessageA(&m, HWND{}, 0, 0), "nothing to wait for");
  EXPECT_FALSE(r);
}

TEST_F(QueueTest, SendFromAnotherThreadAnswersZeroAndPostIsSafe) {
  QueueLogScope scope;
  HWND h = logging_window();
  // Starts at 1, so the 0 checked below must come from the call. Both results are read only after
  // join, when the other thread can no longer write them.
  LRESULT sent = 1;
  BOOL posted = FALSE;
  std::thread t([&] {
    sent = SendMessageA(h, WM_GETTEXTLENGTH, 0, 0);
    posted = PostMessageA(h, WM_USER, 42, 0);
  });
  t.join();
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(posted);
  // The post only queued the message; the window procedure runs here, on the thread that owns the
  // window.
  pump();
  EXPECT_EQ(scope.log, (std::vector<std::string>{"posted 42"}));
}

}  // namespace

namespace {

TEST_F(QueueTest, SetRedrawFalseSuppressesPaintingAndScreenSizeIsSettable) {
  QueueLogScope scope;
  HWND h = logging_window();
  SendMessageA(h, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(h, nullptr, TRUE);
  pump();
  EXPECT_TRUE(scope.log.empty());
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
  // Invalidates again after redraw is turned back on, so the test does not depend on the earlier,
  // suppressed invalidation being remembered.
  InvalidateRect(h, nullptr, TRUE);
  pump();
  EXPECT_EQ(scope.log, (std::vector<std::string>{"paint"}));
  // The height is checked at this size and the width at the next, so both arguments are covered.
  plat::win::SetScreenSize(800, 600);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  plat::win::SetScreenSize(1024, 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(0xC0, 0xC0, 0xC0));
}

}  // namespace
