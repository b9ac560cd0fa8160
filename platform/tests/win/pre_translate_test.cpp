// The message loop's pre-translation walk: window objects from the message's window up through its parents
// may consume a queued message before it is translated and dispatched.
#include <plat/testing/win.h>
#include <plat/win/wrappers.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat::testing;

namespace {

// Sends a key-down to the innermost of three nested windows and checks, as one list of strings,
// who saw it and in what order. A "pre" entry comes from the walk over the window objects, a "key"
// or "char" entry from the dispatch after it. The objects write through g_log with no null check,
// so a LogScope is set up before the Chain and outlives it. The flags given to Chain pick the
// case: a consuming parent, a self-destroying leaf or a window without an object in between.
class PreTranslateTest : public WindowTest {};

std::vector<std::string>* g_log = nullptr;

// A window object that logs what it sees and answers `consume` to the walk for key-downs.
class Logged : public CWnd {
 public:
  Logged(std::string name, bool consume = false, bool destroy_self = false)
      : name_(std::move(name)), consume_(consume), destroy_self_(destroy_self) {}
  // Only key-downs are logged and answered, so the WM_CHAR made from one adds no "pre" entry of
  // its own.
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message != WM_KEYDOWN) return FALSE;
    g_log->push_back("pre " + name_);
    // The object is a member of Chain and outlives its window, so consume_ can still be read after
    // this.
    if (destroy_self_) DestroyWindow();
    return consume_ ? TRUE : FALSE;
  }
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_KEYDOWN) g_log->push_back("key " + name_);
    if (msg == WM_CHAR) g_log->push_back("char " + name_);
    return CWnd::WindowProc(msg, w, l);
  }

 private:
  std::string name_;
  bool consume_, destroy_self_;
};

struct Chain {
  Logged top, middle, leaf;
  HWND plain{};
  Chain(bool consume_middle, bool destroy_leaf = false, bool plain_between = false)
      : top("top"), middle("middle", consume_middle), leaf("leaf", false, destroy_leaf) {
    top.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}, nullptr, 0);
    middle.Create("Static", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 150, 150}, &top, 1);
    HWND parent = middle.GetSafeHwnd();
    if (plain_between) {
      plain = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent, HMENU{}, HINSTANCE{}, nullptr);
      parent = plain;
    }
    HWND h = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, HMENU{}, HINSTANCE{}, nullptr);
    // The parent may be a bare handle with no CWnd, so the leaf is created by handle and attached
    // here; without this its overrides would not run.
    leaf.SubclassWindow(h);
    SetFocus(h);
  }
};

struct LogScope {
  std::vector<std::string> log;
  LogScope() { g_log = &log; }
  ~LogScope() { g_log = nullptr; }
};

std::vector<std::string>* g_hook_log = nullptr;
LRESULT logging_hook(int code, WPARAM w, LPARAM l) {
  auto* m = reinterpret_cast<MSG*>(l);
  if (code == HC_ACTION && w == PM_REMOVE && m->message == WM_KEYDOWN && g_hook_log) g_hook_log->push_back("hook");
  return CallNextHookEx(HHOOK{}, code, w, l);
}

TEST_F(PreTranslateTest, FirstTrueStopsTheWalkAndTheMessageIsNeitherTranslatedNorDispatched) {
  LogScope scope;
  Chain chain(/*consume_middle=*/true);
  // Hook and windows share one list, so its order also proves that the hook runs before the walk.
  g_hook_log = &scope.log;
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, logging_hook, HINSTANCE{}, GetCurrentThreadId());
  key('A');
  pump();
  UnhookWindowsHookEx(hook);
  g_hook_log = nullptr;
  EXPECT_EQ(scope.log, (std::vector<std::string>{"hook", "pre leaf", "pre middle"}));
}

TEST_F(PreTranslateTest, FalseEverywhereLeavesTheLoopAsBefore) {
  LogScope scope;
  Chain chain(false);
  key('A');
  pump();
  EXPECT_EQ(scope.log, (std::vector<std::string>{"pre leaf", "pre middle", "pre top", "key leaf", "char leaf"}));
}

TEST_F(PreTranslateTest, WindowWithoutAnObjectIsPassedOver) {
  LogScope scope;
  Chain chain(false, false, /*plain_between=*/true);
  key('A');
  pump();
  EXPECT_EQ(scope.log, (std::vector<std::string>{"pre leaf", "pre middle", "pre top", "key leaf", "char leaf"}));
}

TEST_F(PreTranslateTest, HandlerDestroyingItsOwnWindowEndsTheWalkSafely) {
  LogScope scope;
  Chain chain(false, /*destroy_leaf=*/true);
  key('A');
  pump();
  // The leaf answered FALSE, yet neither its parents nor the dispatch follow, as its window is
  // gone.
  EXPECT_EQ(scope.log, (std::vector<std::string>{"pre leaf"}));
  EXPECT_FALSE(IsWindow(chain.leaf.GetSafeHwnd()));
}

}  // namespace
