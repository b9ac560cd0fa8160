// Input simulation, the message spy, scripted responders and inspectors for window tests.
#include <plat/testing/win.h>

#include <plat/sys/clock.h>
#include <plat/win/clipboard.h>
#include <plat/win/dialog.h>
#include <plat/win/gdi_table.h>
#include <plat/win/input.h>

namespace plat::testing {

// The input itself is the window layer's (plat/win/input.h); these names keep the tests' spelling.
namespace input = plat::win::input;

void key_down(int vk) { input::key_down(vk); }
void key_up(int vk) { input::key_up(vk); }
void key(int vk, uint32_t modifiers) { input::key(vk, modifiers); }
void type_text(std::string_view text) { input::type_text(text); }
POINT center_of(HWND h) { return input::center_of(h); }
void mouse_move(POINT p) { input::mouse_move(p); }
void mouse_down(POINT p, int button) { input::mouse_down(p, button); }
void mouse_up(POINT p, int button) { input::mouse_up(p, button); }
void click_at(POINT p) { input::click_at(p); }
void click(HWND h) { input::click(h); }
void rclick_at(POINT p) { input::rclick_at(p); }
void rclick(HWND h) { input::rclick(h); }
void double_click(HWND h) { input::double_click(h); }
// The pointer passes through the midpoint with the button held, so the target sees movement before
// it reaches the end point. From (10, 10) to (30, 20) it stops at (20, 15).
void drag(POINT from, POINT to) {
  mouse_move(from);
  mouse_down(from);
  mouse_move(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
  mouse_move(to);
  mouse_up(to);
}

POINT combo_button(HWND combo) { return input::combo_button(combo); }
// The button stays down while the item is picked. The first pump lets the combo handle the press
// before the pick, and the second handles the release. A missing item is recorded as a test
// failure, but the button is still released.
void choose_combo_item(HWND combo, int index) {
  const POINT button = combo_button(combo);
  mouse_down(button);
  pump();
  EXPECT_TRUE(plat::win::ComboUserPick(combo, index)) << "choose_combo_item: no item " << index;
  mouse_up(button);
  pump();
}

void focus(HWND h) { SetFocus(h); }

// ---- Spy ----

MessageSpy::MessageSpy(HWND h) : h_(h) {
  // The observer captures this, so the spy must stay at one address until the destructor removes
  // the observer by its cookie.
  cookie_ = plat::win::AddMessageObserver([this](const MSG& m, bool posted) {
    if (m.hwnd != h_) return;
    // The code is copied out while the message is being observed, because the NMHDR belongs to the
    // sender and may be gone by the time a test reads the entries. A WM_NOTIFY with a null lParam
    // is recorded with code 0.
    const UINT code = (m.message == WM_NOTIFY && m.lParam) ? reinterpret_cast<const NMHDR*>(m.lParam)->code : 0;
    entries_.push_back(Entry{m, posted, code, plat::NextSequence()});
  });
}
MessageSpy::~MessageSpy() { plat::win::RemoveMessageObserver(cookie_); }

// An empty keep list returns every recorded message. Otherwise only the listed ones are returned,
// still in the order they were seen and with repeats.
std::vector<UINT> MessageSpy::messages(const std::vector<UINT>& keep) const {
  std::vector<UINT> out;
  for (const auto& e : entries_)
    if (keep.empty() || std::find(keep.begin(), keep.end(), e.msg.message) != keep.end()) out.push_back(e.msg.message);
  return out;
}

// Returns the notification codes from the high word of wParam. A negative from_id accepts any
// sender. For example, a wParam of 0x03000065 comes from id 101 and yields 0x0300.
std::vector<UINT> MessageSpy::commands(int from_id) const {
  std::vector<UINT> out;
  for (const auto& e : entries_)
    if (e.msg.message == WM_COMMAND && (from_id < 0 || LOWORD(e.msg.wParam) == from_id)) out.push_back(HIWORD(e.msg.wParam));
  return out;
}

std::vector<UINT> MessageSpy::notifies() const {
  std::vector<UINT> out;
  for (const auto& e : entries_)
    if (e.msg.message == WM_NOTIFY) out.push_back(e.notify_code);
  return out;
}

// ---- Responders ----

ScriptedResponders::ScriptedResponders() {
  // The three responders work alike: each records what was shown, then uses up the oldest queued
  // answer. With an empty queue a message box gets the default answer for its style, a menu gets
  // an empty MenuAnswer and a save dialog gets nullopt.
  plat::win::SetMessageBoxResponder([this](const plat::win::MessageBoxShown& s) {
    boxes_shown_.push_back(s);
    if (boxes_.empty()) return plat::win::DefaultMessageBoxAnswer(s.style);
    // The answer leaves the queue before it runs, so if it opens another box itself, that box gets
    // the next answer and not this one again.
    auto a = std::move(boxes_.front());
    boxes_.pop_front();
    return a(s);
  });
  plat::win::SetMenuResponder([this](const plat::win::MenuShown& s) {
    menus_shown_.push_back(s);
    if (menus_.empty()) return plat::win::MenuAnswer{};
    auto a = std::move(menus_.front());
    menus_.pop_front();
    return a(s);
  });
  plat::win::SetSaveDialogResponder([this](const plat::win::SaveDialogShown& s) -> std::optional<std::string> {
    saves_shown_.push_back(s);
    if (saves_.empty()) return std::nullopt;
    auto a = std::move(saves_.front());
    saves_.pop_front();
    return a(s);
  });
}

ScriptedResponders::~ScriptedResponders() {
  // The responders capture this and must be gone before the queues are destroyed. They are set to
  // null, not back to whatever was installed earlier.
  plat::win::SetMessageBoxResponder(nullptr);
  plat::win::SetMenuResponder(nullptr);
  plat::win::SetSaveDialogResponder(nullptr);
}

// ---- Inspectors ----

std::optional<std::string> tooltip_text(HWND tooltip, HWND tool) {
  // A TTF_IDISHWND tool is keyed by its parent window and the tool window's handle value.
  const HWND owner = GetParent(tool);
  // The tool's own handle value serves as its id, so the lookup fits only tools that were added
  // with TTF_IDISHWND.
  return plat::win::TooltipText(tooltip, owner, static_cast<UINT_PTR>(tool.to_u32()));
}
std::vector<plat::win::RichRun> rich_runs(HWND rich) { return plat::win::RichEditRuns(rich); }
HCURSOR current_cursor() { return GetCursor(); }
std::vector<HCURSOR> cursor_history() { return plat::win::CursorHistory(); }
std::vector<UINT> beeps() { return plat::win::Beeps(); }
plat::win::ControlFace face(HWND h) { return plat::win::LastFace(h); }

std::map<DWORD, size_t> live_gdi_objects() { return plat::win::LiveGdiObjectCounts(); }
std::map<std::string, size_t> live_windows() { return plat::win::LiveWindowCounts(); }

// ---- Fixture ----

void WindowTest::SetUp() {
  // Under the virtual clock a GetMessage with nothing to wait for would be stuck, so it is turned
  // into a test failure. The records are cleared next, so that a test reads only its own drawing
  // and log entries.
  plat::win::SetIdleGetMessageHandler(
      [] { ADD_FAILURE() << "GetMessage found nothing to wait for under the virtual clock"; });
  plat::win::ClearRecords();
  plat::win::ClearUiLog();
}

void WindowTest::TearDown() {
  // Undoes the process-wide state a test may have left behind, including responders it installed
  // without ScriptedResponders. A fixture that overrides TearDown has to call this one too.
  plat::win::ResetThreadState();
  plat::KillAllThreadTimers();
  plat::win::SetIdleGetMessageHandler(nullptr);
  plat::win::SetMessageBoxResponder(nullptr);
  plat::win::SetMenuResponder(nullptr);
  plat::win::SetSaveDialogResponder(nullptr);
  plat::win::FailWindowCreation("");
  plat::win::ResetClipboard();
}

}  // namespace plat::testing
