// Re-entrancy under a seeded storm of nested calls: handlers that destroy, create, subclass, focus,
// hide, disable, move and post while other dispatches to the same windows are still running. Meant for
// the sanitizer build: any use of a freed window, object or control model is a failure there.
#include <plat/testing/win.h>
#include <plat/win/dialog.h>
#include <plat/win/menu.h>
#include <plat/win/window.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using plat::testing::pump;

namespace {

class ReentrancyTest : public plat::testing::WindowTest {};

// A small deterministic generator (xorshift), so that a failing seed can be replayed.
struct Rng {
  uint64_t s;
  uint32_t next(uint32_t n) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s % n);
  }
};

constexpr UINT kAct = WM_APP + 1;

struct Storm;

struct Actor : plat::Window {
  Storm* storm = nullptr;
  BOOL ProcessWindowMessage(HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD map) override;
};

struct Storm {
  Rng rng{0x9E3779B97F4A7C15ull};
  HWND root{};
  std::vector<std::unique_ptr<Actor>> actors;        // live as long as the test: windows may outlive calls
  std::vector<std::unique_ptr<plat::ChildSubclass>> thunks;
  int depth = 0;
  int budget = 0;  // actions left in this round, so that the nesting stays small
  int actions = 0;

  std::vector<HWND> live() const {
    std::vector<HWND> out;
    if (IsWindow(root)) out.push_back(root);
    for (const auto& a : actors)
      if (IsWindow(a->m_hWnd)) out.push_back(a->m_hWnd);
    return out;
  }
  HWND any() {
    auto all = live();
    return all.empty() ? HWND{} : all[rng.next(static_cast<uint32_t>(all.size()))];
  }
  HWND create(HWND parent) {
    static const char* const kClasses[] = {"Edit", "Button", "Static", "ComboBox", "ListBox", "msctls_updown32"};
    auto a = std::make_unique<Actor>();
    a->storm = this;
    const char* cls = kClasses[rng.next(6)];
    const int x = static_cast<int>(rng.next(200)), y = static_cast<int>(rng.next(150));
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                        (cls[0] == 'C' ? CBS_DROPDOWN : 0) | (cls[0] == 'm' ? UDS_AUTOBUDDY | UDS_ARROWKEYS : 0);
    HWND h = a->Create(cls, parent, RECT{x, y, x + 60, y + 20}, "x", style, 0, 100 + static_cast<uint32_t>(actors.size()));
    actors.push_back(std::move(a));
    return h;
  }
  void act() {
    if (depth >= 6 || budget <= 0) return;
    ++depth;
    --budget;
    ++actions;
    HWND h = any();
    switch (rng.next(16)) {
      case 0: if (h != root) DestroyWindow(h); break;
      case 1: SendMessageA(any(), kAct, 0, 0); break;
      case 2: SetFocus(h); break;
      case 3: ShowWindow(h, rng.next(2) ? SW_HIDE : SW_SHOW); break;
      case 4: if (h) create(h); break;
      case 5: {
        if (thunks.size() >= 12) thunks.erase(thunks.begin());  // its entry stays where it is, if any
        auto t = std::make_unique<plat::ChildSubclass>();
        if (!actors.empty() && h) t->Subclass(h, actors[rng.next(static_cast<uint32_t>(actors.size()))].get(), 1);
        thunks.push_back(std::move(t));
        break;
      }
      case 6: if (!thunks.empty()) thunks[rng.next(static_cast<uint32_t>(thunks.size()))]->Unsubclass(); break;
      case 7: EnableWindow(h, rng.next(2)); break;
      case 8: PostMessageA(h, kAct, 0, 0); break;
      case 9: InvalidateRect(h, nullptr, TRUE); break;
      case 10: MoveWindow(h, static_cast<int>(rng.next(300)), static_cast<int>(rng.next(200)), 50, 20, TRUE); break;
      case 11: SetTimer(h, 1 + rng.next(3), 0, nullptr); break;
      case 12: SetCapture(h); break;
      case 13: SendMessageA(h, rng.next(2) ? BM_CLICK : CB_SHOWDROPDOWN, rng.next(2), 0); break;
      case 14: {
        plat::DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE;
        t.cx = 80;
        t.cy = 40;
        t.items = {{"Edit", "", 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 2, 2, 40, 10},
                   {"Button", "b", 2, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 2, 20, 40, 10}};
        if (h) CreateDialogIndirectParamA(HINSTANCE{}, &t, h, nullptr, 0);
        break;
      }
      case 15: {
        HMENU m = CreatePopupMenu();
        AppendMenuA(m, MF_STRING, 1, "one");
        if (h) TrackPopupMenu(m, rng.next(2) ? TPM_RETURNCMD : 0, 0, 0, 0, h, nullptr);
        DestroyMenu(m);
        break;
      }
    }
    --depth;
  }
};

BOOL Actor::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& r, DWORD map) {
  // Every entry (the window's own and thunks on other windows) acts on the storm's messages and, now
  // and then, on what the layer itself sends.
  const bool storm_message = msg == kAct || msg == WM_TIMER;
  const bool layer_message = msg == WM_SETFOCUS || msg == WM_KILLFOCUS || msg == WM_DESTROY || msg == WM_SIZE ||
                             msg == WM_COMMAND || msg == WM_SHOWWINDOW || msg == WM_ENABLE;
  if (storm_message || (layer_message && storm->rng.next(4) == 0)) storm->act();
  if (storm_message && map == 0) {
    r = 1;
    return TRUE;
  }
  return FALSE;
}

void run_storm(uint64_t seed, plat::testing::VirtualClock& clock) {
  Storm storm;
  storm.rng.s = seed;
  storm.root = CreateWindowExA(0, "#32770", "root", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND{}, HMENU{},
                               HINSTANCE{}, nullptr);
  for (int i = 0; i < 6; ++i) storm.create(storm.root);
  for (int round = 0; round < 400; ++round) {
    storm.budget = 40;
    if (storm.live().size() < 4) storm.create(storm.root);
    SendMessageA(storm.any(), kAct, 0, 0);
    if (round % 10 == 0) {
      plat::testing::key(VK_UP);
      plat::testing::type_text("a\t");
      plat::testing::click_at(POINT{static_cast<LONG>(storm.rng.next(400)), static_cast<LONG>(storm.rng.next(300))});
      clock.advance(1);
      pump(20000);
    }
  }
  EXPECT_TRUE(IsWindow(storm.root));
  EXPECT_GT(storm.actions, 300);  // the storm really ran
  DestroyWindow(storm.root);
  EXPECT_TRUE(storm.live().empty());
  pump();
  plat::win::ResetThreadState();
}

TEST_F(ReentrancyTest, SeededStormOfNestedChanges) {
  for (uint64_t seed : {0x9E3779B97F4A7C15ull, 1ull, 42ull, 0xDEADBEEFull, 7777ull, 1044ull, 1067ull}) {
    SCOPED_TRACE(seed);
    run_storm(seed, clock_);
  }
}

}  // namespace

