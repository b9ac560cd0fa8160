// The message queue of each thread: posted messages, input, paints and timers in the order of rule 5,
// the WH_GETMESSAGE hooks, TranslateMessage, DispatchMessageA and the key state.
#include "win/internal.h"

#include <plat/sys/clock.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unordered_map>

using namespace plat::win::detail;

namespace {

// Gives every thread that uses it a message queue and picks its next message. A thread's state is
// made on first use; retrieve searches it in a fixed order: posted messages, WM_QUIT, input,
// paints, timers. peek adds the hit test, the cursor message and the hooks, and serves
// PeekMessageA, GetMessageA and deliver_one_message, which runs a whole loop step for the due-work
// scheduler. The posted list and the quit flag are guarded by the state's mutex, because other
// threads may post; input, timers, hooks and keys are used here without a lock, by the owning
// thread.
std::mutex g_threads_mutex;
// Weak pointers, so the registry does not keep the state of an ended thread alive. Guarded by
// g_threads_mutex.
std::unordered_map<DWORD, std::weak_ptr<ThreadState>>& threads() {
  static auto* m = new std::unordered_map<DWORD, std::weak_ptr<ThreadState>>;
  return *m;
}
// Starts at 1, which leaves 0 free to mean no thread.
std::atomic<DWORD> g_next_thread_id{1};
HandleTable<Hook>& hook_table() {
  static auto* t = new HandleTable<Hook>;
  return *t;
}
std::mutex g_idle_mutex;
std::function<void()> g_idle_handler;
// The window whose WM_PAINT was dispatched last, and how many it got in a row. Both go back to 0
// when the queue runs empty.
std::atomic<uint32_t> g_busy_hwnd{0};
std::atomic<uint32_t> g_busy_count{0};

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool in_range(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

// Packs x into the low and y into the high 16 bits. The mask keeps negative values as two's
// complement: (-1, 5) becomes 0x0005FFFF.
LPARAM mouse_lparam(POINT p) { return MAKELPARAM(static_cast<uint32_t>(p.x) & 0xFFFF, static_cast<uint32_t>(p.y) & 0xFFFF); }

// Bit 0x80 of a key_state entry means the key or button is down.
WPARAM mouse_keys(const ThreadState& ts) {
  WPARAM k = 0;
  if (ts.key_state[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (ts.key_state[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (ts.key_state[4] & 0x80) k |= MK_MBUTTON;
  if (ts.key_state[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (ts.key_state[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

// The window an input event goes to at this moment.
HWND input_target(ThreadState& ts, const plat::win::InputEvent& e) {
  using K = plat::win::InputEvent;
  if (e.kind == K::MouseMove || e.kind == K::ButtonDown || e.kind == K::ButtonUp || e.kind == K::Wheel) {
    // The wheel goes to the focus window even when the pointer is elsewhere; without a focus it
    // follows the rules of the other mouse events.
    if (e.kind == K::Wheel && ts.focus) return ts.focus;
    if (ts.capture && find(ts.capture)) return ts.capture;
    return WindowFromPoint(e.pt);
  }
  // The keyboard goes to the focus, then to the active window. A null result makes retrieve drop
  // the event when it is taken.
  if (ts.focus && find(ts.focus)) return ts.focus;
  if (ts.active && find(ts.active)) return ts.active;
  return HWND{};
}

UINT input_message(const plat::win::InputEvent& e) {
  using K = plat::win::InputEvent;
  switch (e.kind) {
    case K::KeyDown: return WM_KEYDOWN;
    case K::KeyUp: return WM_KEYUP;
    case K::SysKeyDown: return WM_SYSKEYDOWN;
    case K::SysKeyUp: return WM_SYSKEYUP;
    case K::Char: return WM_CHAR;
    case K::MouseMove: return WM_MOUSEMOVE;
    case K::Wheel: return WM_MOUSEWHEEL;
    case K::ButtonDown: return e.vk == VK_RBUTTON ? WM_RBUTTONDOWN : e.vk == 4 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    case K::ButtonUp: return e.vk == VK_RBUTTON ? WM_RBUTTONUP : e.vk == 4 ? WM_MBUTTONUP : WM_LBUTTONUP;
  }
  return WM_NULL;
}

void apply_key_state(ThreadState& ts, const plat::win::InputEvent& e) {
  using K = plat::win::InputEvent;
  if (e.kind == K::KeyDown || e.kind == K::SysKeyDown || e.kind == K::ButtonDown) ts.key_state[e.vk & 0xFF] |= 0x80;
  // Only the down bit is cleared; the lower bits of the entry stay.
  if (e.kind == K::KeyUp || e.kind == K::SysKeyUp || e.kind == K::ButtonUp) ts.key_state[e.vk & 0xFF] &= 0x7F;
}

// Builds the message of the head input event for its target; mouse events get their hit test, cursor
// message and double-click conversion when taken (remove).
bool build_input(ThreadState& ts, size_t index, MSG* out, bool remove) {
  // The target is worked out now and not when the event was queued, so a change of focus or
  // capture in between redirects input that is still waiting.
  const plat::win::InputEvent e = ts.input[index];
  HWND target = input_target(ts, e);
  UINT msg = input_message(e);
  MSG m{target, msg, 0, 0, ts.input_times[index], e.pt};
  using K = plat::win::InputEvent;
  if (e.kind == K::Char) {
    m.wParam = static_cast<unsigned char>(e.ch);
    m.lParam = 1;
  } else if (e.kind == K::KeyDown || e.kind == K::KeyUp || e.kind == K::SysKeyDown || e.kind == K::SysKeyUp) {
    m.wParam = static_cast<WPARAM>(e.vk);
    // The low bits hold a repeat count of 1. For a release, bits 30 and 31 are set as well: the
    // key was down before and is now going up.
    m.lParam = (e.kind == K::KeyUp || e.kind == K::SysKeyUp) ? static_cast<LPARAM>(0xC0000001u) : 1;
  } else {
    POINT client = e.pt;
    if (target) ScreenToClient(target, &client);
    m.lParam = mouse_lparam(client);
    // The button flags must describe the state after this event, so it is applied to a scratch
    // copy: a left press reports MK_LBUTTON and its release does not. The thread's own keys change
    // in retrieve, when the event is taken.
    ThreadState after_keys;
    std::copy(std::begin(ts.key_state), std::end(ts.key_state), std::begin(after_keys.key_state));
    apply_key_state(after_keys, e);
    m.wParam = mouse_keys(after_keys);
    if (e.kind == K::Wheel) {
      // A wheel message has the rotation in the high word and, unlike the other mouse messages,
      // screen coordinates in lParam.
      m.wParam = MAKEWPARAM(0, static_cast<uint32_t>(e.wheel) & 0xFFFF);
      m.lParam = mouse_lparam(e.pt);
    }
    // Restricted to a real take, because a peek at the same press would otherwise be remembered as
    // a first click and make the press its own double click.
    if (remove && target && e.kind == K::ButtonDown) {
      auto w = find(target);
      const DWORD t = m.time;
      const bool same = ts.last_down_msg == msg && ts.last_down_hwnd == target && t - ts.last_down_time <= 500 &&
                        std::abs(e.pt.x - ts.last_down_pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                        std::abs(e.pt.y - ts.last_down_pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
      // A double click needs the same button and window, at most 500 ms and a small distance
      // between the presses, and a window class that asks for double clicks.
      if (same && w && (w->cls->style & CS_DBLCLKS)) {
        m.message = msg + 2;  // WM_xBUTTONDBLCLK
        // Forgets the pair, so a third quick press is a plain press again and not a second double
        // click.
        ts.last_down_msg = 0;
      } else {
        ts.last_down_msg = msg;
        ts.last_down_hwnd = target;
        ts.last_down_time = t;
        ts.last_down_pt = e.pt;
      }
    }
  }
  *out = m;
  return true;
}

}  // namespace

namespace plat::win::detail {

std::shared_ptr<ThreadState> this_thread_state() {
  // Runs once per thread. The thread holds the owning pointer, and the registry gets the entry
  // after the id is set, so PostThreadMessageA can find it.
  thread_local std::shared_ptr<ThreadState> ts = [] {
    auto s = std::make_shared<ThreadState>();
    s->thread_id = g_next_thread_id++;
    std::lock_guard<std::mutex> lock(g_threads_mutex);
    threads()[s->thread_id] = s;
    return s;
  }();
  return ts;
}

}  // namespace plat::win::detail

DWORD GetCurrentThreadId() { return this_thread_state()->thread_id; }

DWORD GetWindowThreadProcessId(HWND h, DWORD* process_id) {
  auto w = find(h);
  // The process id is a constant 1 and is written even when the window is unknown.
  if (process_id) *process_id = 1;
  return w ? w->thread->thread_id : 0;
}

// ---- Posting ----

BOOL PostMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  std::shared_ptr<ThreadState> ts;
  // Without a window the message goes to the calling thread's own queue.
  if (!h) {
    ts = this_thread_state();
  } else {
    auto w = find(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // The queue is that of the thread that owns the window, which may differ from the caller's.
    ts = w->thread;
  }
  {
    std::lock_guard<std::mutex> lock(ts->mutex);
    ts->posted.push_back(MSG{h, msg, wp, lp, GetTickCount(), plat::win::CursorPos()});
  }
  // Raised after the message is in the list, so a thread that wakes from GetMessageA's wait finds
  // it.
  ts->wake.raise();
  return TRUE;
}

BOOL PostThreadMessageA(DWORD thread_id, UINT msg, WPARAM wp, LPARAM lp) {
  std::shared_ptr<ThreadState> ts;
  {
    std::lock_guard<std::mutex> lock(g_threads_mutex);
    auto it = threads().find(thread_id);
    // Gives null when the thread has ended, and the call then fails as for an unknown id.
    if (it != threads().end()) ts = it->second.lock();
  }
  if (!ts) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(ts->mutex);
    ts->posted.push_back(MSG{HWND{}, msg, wp, lp, GetTickCount(), POINT{}});
  }
  ts->wake.raise();
  return TRUE;
}

void PostQuitMessage(int code) {
  auto ts = this_thread_state();
  std::lock_guard<std::mutex> lock(ts->mutex);
  // A flag and not a queued message: retrieve makes WM_QUIT out of it once the posted list is
  // empty, so messages posted after this call still come first.
  ts->quit = true;
  ts->quit_code = code;
}

// ---- Retrieval ----

namespace {

// A filter window lets through its own messages and those of its child windows.
bool hwnd_matches(HWND filter, HWND target) { return !filter || filter == target || IsChild(filter, target); }

// Finds the next message by rule 5 without hooks. `skip_quit`: leave WM_QUIT in place (the pump's source).
bool retrieve(MSG* out, HWND filter, UINT min, UINT max, UINT flags, bool skip_quit) {
  auto ts = this_thread_state();
  const bool remove = (flags & PM_REMOVE) != 0;
  {
    std::lock_guard<std::mutex> lock(ts->mutex);
    // The oldest message that passes the filters wins; those passed over keep their place.
    for (auto it = ts->posted.begin(); it != ts->posted.end(); ++it) {
      if (filter && !hwnd_matches(filter, it->hwnd)) continue;
      if (!in_range(it->message, min, max)) continue;
      *out = *it;
      if (remove) ts->posted.erase(it);
      return true;
    }
    // Needs the posted list to be entirely empty, even of messages the filter rejects, and no
    // window filter.
    if (ts->quit && ts->posted.empty() && !skip_quit && !filter && in_range(WM_QUIT, min, max)) {
      *out = MSG{HWND{}, WM_QUIT, static_cast<WPARAM>(ts->quit_code), 0, GetTickCount(), POINT{}};
      // Taking WM_QUIT clears the flag, so one PostQuitMessage ends one loop.
      if (remove) ts->quit = false;
      return true;
    }
  }
  for (size_t i = 0; i < ts->input.size(); ++i) {
    MSG m;
    // Built first without side effects, just to test it against the filters; it is built again for
    // the take, which handles double clicks.
    build_input(*ts, i, &m, false);
    if (filter && !hwnd_matches(filter, m.hwnd)) continue;
    if (!in_range(m.message, min, max)) continue;
    if (remove) {
      build_input(*ts, i, &m, true);
      const plat::win::InputEvent e = ts->input[i];
      // input and input_times run in parallel, so both lose the same index. The event was copied
      // above because the key state still needs it.
      ts->input.erase(ts->input.begin() + static_cast<std::ptrdiff_t>(i));
      ts->input_times.erase(ts->input_times.begin() + static_cast<std::ptrdiff_t>(i));
      // Key state changes when the event is taken and not when it is queued, so GetKeyState agrees
      // with the messages the program has seen so far.
      apply_key_state(*ts, e);
      if (!m.hwnd) {
        // Nowhere to go (no focus, no active window): the event is dropped and the next one looked at.
        return retrieve(out, filter, min, max, flags, skip_quit);
      }
    }
    *out = m;
    return true;
  }
  if (in_range(WM_PAINT, min, max)) {
    // Paint messages are made on demand and not stored. Taking one does not mark the window as
    // painted, so it comes back until the window is no longer invalid.
    for (HWND h : ts->windows) {
      auto w = find(h);
      if (!w || !w->invalid || !w->redraw || !IsWindowVisible(h)) continue;
      if (filter && !hwnd_matches(filter, h)) continue;
      *out = MSG{h, WM_PAINT, 0, 0, GetTickCount(), plat::win::CursorPos()};
      return true;
    }
  }
  if (in_range(WM_TIMER, min, max)) {
    const uint64_t now = plat::TickNowMs();
    // Timers taken earlier (peeked, or due for another window than the filter) come first.
    for (;;) {
      auto due = plat::TakeDueTimer(now);
      if (!due) break;
      TimerMsg t;
      t.hwnd = HWND::from_u32(due->owner);
      t.id = due->id;
      if (due->target) t.target = std::make_shared<std::function<void()>>(std::move(due->target));
      // Several ticks of one timer that wait together collapse into a single WM_TIMER, so a slow
      // program does not pile them up.
      const bool dup = std::any_of(ts->taken_timers.begin(), ts->taken_timers.end(),
                                   [&](const TimerMsg& x) { return x.hwnd == t.hwnd && x.id == t.id; });
      if (!dup) ts->taken_timers.push_back(std::move(t));
    }
    for (auto it = ts->taken_timers.begin(); it != ts->taken_timers.end(); ++it) {
      if (filter && !hwnd_matches(filter, it->hwnd)) continue;
      MSG m{it->hwnd, WM_TIMER, it->id, 0, GetTickCount(), plat::win::CursorPos()};
      if (it->target) {
        m.lParam = reinterpret_cast<LPARAM>(it->target.get());
        // The message carries just the address of the callback. This list keeps the callback alive
        // and lets DispatchMessageA recognise it; beyond 32 entries the oldest is dropped.
        ts->timer_targets.push_back(it->target);
        if (ts->timer_targets.size() > 32) ts->timer_targets.erase(ts->timer_targets.begin());
      }
      *out = m;
      if (remove) ts->taken_timers.erase(it);
      return true;
    }
  }
  return false;
}

void run_hooks(MSG* m, UINT flags) {
  auto ts = this_thread_state();
  // Hooks may be added or removed by a hook while this runs, so the loop goes over a copy, newest
  // first. The removed flag skips one that was unhooked after the copy was made.
  auto snapshot = ts->hooks;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if ((*it)->removed) continue;
    (*it)->proc(HC_ACTION, flags & PM_REMOVE, reinterpret_cast<LPARAM>(m));
  }
}

bool peek(MSG* msg, HWND h, UINT min, UINT max, UINT flags, bool skip_quit) {
  ensure_setup();
  MSG m;
  if (!retrieve(&m, h, min, max, flags, skip_quit)) return false;
  auto ts = this_thread_state();
  // Noted before the messages and hooks below run, so GetMessagePos and GetMessageTime already
  // answer for this message inside them.
  ts->last_retrieved = m;
  // Mouse messages taken from the input queue: the hit test and the cursor message go first.
  if ((flags & PM_REMOVE) && m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL &&
      find(m.hwnd) && ts->capture != m.hwnd) {
    const LRESULT hitcode = send(m.hwnd, WM_NCHITTEST, 0, mouse_lparam(m.pt));
    // The hit test may have destroyed the window. The cursor message carries the hit code in the
    // low word and the mouse message in the high word.
    if (find(m.hwnd)) send(m.hwnd, WM_SETCURSOR, ToParam(m.hwnd), MAKELPARAM(static_cast<uint32_t>(hitcode) & 0xFFFF, m.message));
  }
  run_hooks(&m, flags);
  *msg = m;
  return true;
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND h, UINT min, UINT max, UINT flags) {
  PLAT_ASSERT(msg != nullptr);
  return peek(msg, h, min, max, flags, false) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND h, UINT min, UINT max) {
  PLAT_ASSERT(msg != nullptr);
  auto ts = this_thread_state();
  for (;;) {
    ts->wake.reset();  // before looking, so that a post made after the look ends the wait
    if (peek(msg, h, min, max, PM_REMOVE, false)) return msg->message == WM_QUIT ? FALSE : TRUE;
    std::function<void()> idle;
    {
      // Copied so that the handler runs without the lock and may replace itself.
      std::lock_guard<std::mutex> lock(g_idle_mutex);
      idle = g_idle_handler;
    }
    if (idle) {
      idle();
      *msg = MSG{};
      // With an idle handler installed an empty queue ends the caller's loop instead of blocking:
      // the handler runs once and the message is left blank, not WM_QUIT.
      return FALSE;
    }
    // Real clock: wait for the next timer or a post from another thread (which raises the wake flag).
    auto next = plat::NextTimerDue();
    // Without a pending timer the wait lasts 60 seconds at most, after which the queue is looked
    // at again.
    const uint64_t deadline = next ? *next : plat::TickNowMs() + 60'000;
    plat::WaitUntil(deadline, ts->wake);
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  auto ts = this_thread_state();
  const int vk = static_cast<int>(msg->wParam);
  const bool shift = (ts->key_state[VK_SHIFT] & 0x80) != 0;
  const bool ctrl = (ts->key_state[VK_CONTROL] & 0x80) != 0;
  int ch = -1;
  if (vk >= 'A' && vk <= 'Z') {
    // Control wins over Shift: Ctrl+C gives 67 - 65 + 1 = 3. Without either, A gives 97, the small
    // letter.
    ch = ctrl ? vk - 'A' + 1 : shift ? vk : vk - 'A' + 'a';
  } else if (vk >= '0' && vk <= '9' && !ctrl) {
    static const char shifted[] = ")!@#$%^&*(";
    // Indexed by the digit, starting at 0: Shift+2 gives '@'.
    ch = shift ? shifted[vk - '0'] : vk;
  } else if (vk == VK_SPACE) {
    ch = ' ';
  } else if (vk == VK_RETURN) {
    ch = ctrl ? 10 : 13;
  } else if (vk == VK_ESCAPE) {
    ch = 27;
  } else if (vk == VK_TAB && !ctrl) {
    ch = 9;
  } else if (vk == VK_BACK) {
    ch = ctrl ? 127 : 8;
  } else {
    // OEM punctuation keys of the US layout.
    struct Oem {
      int vk;
      char plain, shifted;
    };
    static const Oem oem[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                              {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                              {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
    for (const Oem& o : oem)
      if (o.vk == vk && !ctrl) ch = shift ? o.shifted : o.plain;
  }
  // Keys without a character, such as arrows or Ctrl with a digit, produce no message.
  if (ch < 0) return FALSE;
  const UINT out = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  std::lock_guard<std::mutex> lock(ts->mutex);
  // Goes into the posted list, which retrieve searches before input, so the character arrives
  // ahead of the next key event.
  ts->posted.push_back(MSG{msg->hwnd, out, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  auto ts = this_thread_state();
  // The lParam is compared with the known callbacks before anything is called through it; one that
  // has left the list does nothing.
  if (msg->message == WM_TIMER && msg->lParam) {
    // A callback timer (hwnd null) or a window timer with a procedure.
    for (auto& t : ts->timer_targets)
      if (reinterpret_cast<LPARAM>(t.get()) == msg->lParam) {
        // The callback may take messages itself and push its own entry out of the list, so this
        // copy keeps it alive. Returning right after it avoids going on with a changed list.
        auto keep = t;
        if (*keep) (*keep)();
        return 0;
      }
    return 0;
  }
  if (!msg->hwnd) return 0;
  if (msg->message == WM_PAINT) {
    auto w = find(msg->hwnd);
    if (w) {
      const uint32_t hv = msg->hwnd.to_u32();
      // Counts paints of one window in a row; a paint of another window starts over at 1.
      if (g_busy_hwnd.load() == hv)
        ++g_busy_count;
      else {
        g_busy_hwnd = hv;
        g_busy_count = 1;
      }
      // Tested for equality, so the warning appears once per run of paints and not for each one
      // after it.
      if (g_busy_count == 10000)
        std::fprintf(stderr, "window layer: window %08x (class %s) painted 10000 times without the queue going idle; "
                     "it invalidates itself while painting\n", hv, w->cls->name.c_str());
    }
  }
  return send(msg->hwnd, msg->message, msg->wParam, msg->lParam, true);
}

DWORD GetMessagePos() {
  auto ts = this_thread_state();
  // The position stored with the message last retrieved, not where the pointer is now.
  const POINT p = ts->last_retrieved.pt;
  return static_cast<DWORD>(MAKELONG(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y)));
}
LONG GetMessageTime() { return static_cast<LONG>(this_thread_state()->last_retrieved.time); }

// ---- Hooks ----

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD thread_id) {
  if (kind != WH_GETMESSAGE || !proc) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return HHOOK{};
  }
  auto ts = this_thread_state();
  // A thread can hook only itself; an id of 0 means the calling thread.
  if (thread_id != 0 && thread_id != ts->thread_id) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return HHOOK{};
  }
  auto hook = std::make_shared<Hook>();
  hook->proc = proc;
  hook->h = HHOOK::from_u32(hook_table().add(hook));
  ts->hooks.push_back(hook);
  return hook->h;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) {
  // Every hook of the chain is called by the queue itself; a hook's answer never stops the message.
  return 0;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto hk = hook_table().get(hook.to_u32());
  if (!hk) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  // Marked before it leaves the lists, because run_hooks may be going through a copy that still
  // holds it.
  hk->removed = true;
  hook_table().remove(hook.to_u32());
  auto ts = this_thread_state();
  ts->hooks.erase(std::remove(ts->hooks.begin(), ts->hooks.end(), hk), ts->hooks.end());
  return TRUE;
}

// ---- Timers ----

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc) {
  ensure_setup();
  if (h && !find(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  plat::TimerTarget target;
  if (proc) target = [proc, h, id] { proc(h, WM_TIMER, id, GetTickCount()); };
  // Without a window, an id of 0 asks for a new one; the counter is shared by all threads.
  if (!h && id == 0) {
    static std::atomic<UINT_PTR> next{0x7F00};
    id = next++;
  }
  auto ts = this_thread_state();
  auto& taken = ts->taken_timers;
  // Drops a tick that came due under the old setting, so a restarted timer waits its full new
  // time.
  taken.erase(std::remove_if(taken.begin(), taken.end(), [&](const TimerMsg& t) { return t.hwnd == h && t.id == id; }),
              taken.end());
  plat::SetThreadTimer(h.to_u32(), id, ms, std::move(target));
  // 0 would mean failure, so a window timer with id 0 reports 1. It is still stored under 0, and
  // KillTimer needs that id.
  return h ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
  auto ts = this_thread_state();
  auto& taken = ts->taken_timers;
  const auto before = taken.size();
  taken.erase(std::remove_if(taken.begin(), taken.end(), [&](const TimerMsg& t) { return t.hwnd == h && t.id == id; }),
              taken.end());
  // KillThreadTimer comes first in the condition so that it runs in every case. A tick that was
  // waiting also counts as success, even if the timer itself is gone.
  return (plat::KillThreadTimer(h.to_u32(), id) || taken.size() != before) ? TRUE : FALSE;
}

// ---- Key state ----

SHORT GetKeyState(int vk) {
  auto ts = this_thread_state();
  // Reports just the down bit, as of the last input taken from this thread's queue.
  return (ts->key_state[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}
SHORT GetAsyncKeyState(int vk) { return plat::win::AsyncKey(vk); }

BOOL SetCursorPos(int x, int y) {
  plat::win::SetCursorPosition(POINT{x, y});
  return TRUE;
}

// ---- Setup, the due source, test support ----

namespace plat::win {

void QueueInput(const InputEvent& e) {
  ensure_setup();
  auto ts = this_thread_state();
  ts->input.push_back(e);
  ts->input_times.push_back(GetTickCount());
  // The pointer moves at once, although the message is taken later. Wheel and keyboard events
  // leave it where it is.
  if (e.kind == InputEvent::MouseMove || e.kind == InputEvent::ButtonDown || e.kind == InputEvent::ButtonUp)
    SetCursorPosition(e.pt);
}

void SetIdleGetMessageHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(g_idle_mutex);
  g_idle_handler = std::move(handler);
}

// Names the window that has been painted more than threshold times in a row without the queue
// running empty; exactly threshold is not enough.
HWND BusyPaintWindow(uint32_t threshold) {
  return g_busy_count.load() > threshold ? HWND::from_u32(g_busy_hwnd.load()) : HWND{};
}

std::map<DWORD, size_t> LiveGdiObjectCounts() {
  std::map<DWORD, size_t> counts;
  detail::CountLiveGdiObjects(counts);
  detail::CountLiveIcons(counts);
  detail::CountLiveImageLists(counts);
  return counts;
}

std::map<std::string, size_t> LiveWindowCounts() {
  std::map<std::string, size_t> counts;
  detail::windows().for_each([&](uint32_t, const std::shared_ptr<detail::Wnd>& w) {
    if (!w->dead && w->cls) ++counts[w->cls->name];
  });
  return counts;
}

void ResetThreadState() {
  auto ts = this_thread_state();
  // Works on a copy because destroying windows changes the list. Windows without a parent go
  // first, and the second pass destroys what is left.
  for (HWND h : std::vector<HWND>(ts->windows))
    if (auto w = find(h); w && !w->parent) DestroyWindow(h);
  for (HWND h : std::vector<HWND>(ts->windows)) DestroyWindow(h);
  for (auto& hk : std::vector<std::shared_ptr<Hook>>(ts->hooks)) UnhookWindowsHookEx(hk->h);
  {
    // Emptied after the windows and hooks are gone, since their handlers may post messages or ask
    // to quit while being destroyed.
    std::lock_guard<std::mutex> lock(ts->mutex);
    ts->posted.clear();
    ts->quit = false;
  }
  ts->input.clear();
  ts->input_times.clear();
  ts->taken_timers.clear();
  ts->timer_targets.clear();
  ts->focus = ts->active = ts->capture = HWND{};
  std::fill(std::begin(ts->key_state), std::end(ts->key_state), BYTE{0});
  ts->last_down_msg = 0;
  g_busy_hwnd = 0;
  g_busy_count = 0;
}

}  // namespace plat::win

namespace plat::win::detail {

// The window layer's source of due work: one message at a time by rule 5 (WM_QUIT stays for the
// caller's loop), translated and dispatched as a message loop does. Its rank comes before the thread
// timers', so callback timers arrive as WM_TIMER here and hooks see them.
bool deliver_one_message() {
  MSG m;
  if (!peek(&m, HWND{}, 0, 0, PM_REMOVE, true)) {
    // An empty queue means the painting has settled, so the count of paints in a row starts again.
    g_busy_count = 0;
    g_busy_hwnd = 0;
    return false;
  }
  // A message consumed by a window object is neither translated nor dispatched, but it still
  // counts as work done.
  if (pre_translate_walk(&m)) return true;
  TranslateMessage(&m);
  DispatchMessageA(&m);
  return true;
}

void ensure_setup() {
  static std::once_flag once;
  // Runs once per process, whichever entry point comes first. The built-in window classes are
  // registered before the source that can deliver messages to such windows.
  std::call_once(once, [] {
    plat::win::RegisterBuiltinClasses();
    plat::AddDueSource(100, deliver_one_message);
  });
}

}  // namespace plat::win::detail

// Calls the window directly, without the queue, so neither hooks nor pre_translate_walk see the
// message.
LRESULT SendMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return send(h, msg, wp, lp, false); }
