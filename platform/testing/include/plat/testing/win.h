// Driving windows as a user would, and reading back what happened.
//
// Input is always queued as input (the thread's input queue), so hooks and TranslateMessage see it; a
// test then calls plat::testing::pump() to have it handled. Keyboard input goes to the focus window (the
// active top-level window when none has the focus). Mouse input goes where the window layer's rule 7 sends
// it (capture, else the window under the point).
#pragma once

#include <plat/sys/sequence.h>
#include <plat/testing/virtual_clock.h>
#include <plat/win/controls.h>
#include <plat/win/recorded.h>
#include <plat/win/responders.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace plat::testing {

enum KeyModifier : uint32_t { kShift = 1, kCtrl = 2, kAlt = 4 };

void key(int vk, uint32_t modifiers = 0);
void key_down(int vk);
void key_up(int vk);
// US key mapping with Shift; "\n" is Enter, "\t" Tab, "\b" Backspace; characters without a key are
// queued as WM_CHAR.
void type_text(std::string_view text);
POINT center_of(HWND h);  // screen point
void click(HWND h);
void click_at(POINT screen);
void rclick(HWND h);
void rclick_at(POINT screen);
void double_click(HWND h);
void mouse_move(POINT screen);
void mouse_down(POINT screen, int button = VK_LBUTTON);
void mouse_up(POINT screen, int button = VK_LBUTTON);
void drag(POINT from, POINT to);
// The screen point of a combo box's drop button (its right end; the edit of a drop-down combo covers
// the rest).
POINT combo_button(HWND combo);
// Clicks the combo box's drop button (it drops down), pumps, then picks the item as a user does in the
// list.
void choose_combo_item(HWND combo, int index);
void focus(HWND h);

// Records the messages sent and posted to one window, in order, each numbered in the process-wide
// sequence so that it can be ordered against other logs.
class MessageSpy {
 public:
  explicit MessageSpy(HWND h);
  ~MessageSpy();
  MessageSpy(const MessageSpy&) = delete;
  MessageSpy& operator=(const MessageSpy&) = delete;

  struct Entry {
    MSG msg;
    bool posted;
    UINT notify_code;  // WM_NOTIFY: the NMHDR's code, read when it was sent (the NMHDR is gone after)
    uint64_t seq;      // its number in the process-wide sequence (plat::NextSequence)
  };
  const std::vector<Entry>& entries() const { return entries_; }
  // The message numbers, optionally only those in `keep`.
  std::vector<UINT> messages(const std::vector<UINT>& keep = {}) const;
  // WM_COMMAND notification codes (HIWORD of wParam) received, optionally from one control id.
  std::vector<UINT> commands(int from_id = -1) const;
  // WM_NOTIFY codes received.
  std::vector<UINT> notifies() const;
  void clear() { entries_.clear(); }

 private:
  HWND h_;
  uint32_t cookie_;
  std::vector<Entry> entries_;
};

// Scripted responders: answers taken from queues, each a fixed answer or a callback that sees what is
// shown; when a queue is empty the default answers. Everything shown is in plat::win::UiLog(). Puts the
// defaults back when it goes.
class ScriptedResponders {
 public:
  using BoxAnswer = std::function<int(const plat::win::MessageBoxShown&)>;
  using MenuAnswerFn = std::function<plat::win::MenuAnswer(const plat::win::MenuShown&)>;
  using SaveAnswer = std::function<std::optional<std::string>(const plat::win::SaveDialogShown&)>;

  ScriptedResponders();
  ~ScriptedResponders();
  ScriptedResponders(const ScriptedResponders&) = delete;
  ScriptedResponders& operator=(const ScriptedResponders&) = delete;

  void answer_message_box(int button) {
    boxes_.push_back([button](const plat::win::MessageBoxShown&) { return button; });
  }
  void answer_message_box_with(BoxAnswer answer) { boxes_.push_back(std::move(answer)); }
  void choose_menu_command(UINT command) { answer_menu_with(fixed(plat::win::MenuAnswer{command, std::nullopt})); }
  void type_menu_char(char ch) { answer_menu_with(fixed(plat::win::MenuAnswer{0, ch})); }
  void dismiss_menu() { answer_menu_with(fixed(plat::win::MenuAnswer{})); }
  void answer_menu_with(MenuAnswerFn answer) { menus_.push_back(std::move(answer)); }
  void answer_save(std::optional<std::string> path) {
    saves_.push_back([path = std::move(path)](const plat::win::SaveDialogShown&) { return path; });
  }
  void answer_save_with(SaveAnswer answer) { saves_.push_back(std::move(answer)); }
  const std::vector<plat::win::MessageBoxShown>& boxes_shown() const { return boxes_shown_; }
  const std::vector<plat::win::MenuShown>& menus_shown() const { return menus_shown_; }
  const std::vector<plat::win::SaveDialogShown>& saves_shown() const { return saves_shown_; }

 private:
  static MenuAnswerFn fixed(plat::win::MenuAnswer a) {
    return [a](const plat::win::MenuShown&) { return a; };
  }
  std::deque<BoxAnswer> boxes_;
  std::deque<MenuAnswerFn> menus_;
  std::deque<SaveAnswer> saves_;
  std::vector<plat::win::MessageBoxShown> boxes_shown_;
  std::vector<plat::win::MenuShown> menus_shown_;
  std::vector<plat::win::SaveDialogShown> saves_shown_;
};

// Inspectors.
std::optional<std::string> tooltip_text(HWND tooltip, HWND tool);
std::vector<plat::win::RichRun> rich_runs(HWND rich);
HCURSOR current_cursor();
std::vector<HCURSOR> cursor_history();
std::vector<UINT> beeps();
plat::win::ControlFace face(HWND h);
// Live counts for leak checks: GDI objects by OBJ_* kind without stock objects, icons under
// plat::win::kLiveIconKind and image lists under kLiveImageListKind; windows by class name.
std::map<DWORD, size_t> live_gdi_objects();
std::map<std::string, size_t> live_windows();

// A fixture for window tests: the virtual clock, an idle GetMessage failing the test, and at the end
// every window of the thread destroyed, its queue, hooks, timers and records cleared.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  VirtualClock clock_;
};

}  // namespace plat::testing
