// Input simulation, the message spy, scripted responders and inspectors for window tests.
#include <plat/testing/win.h>

#include <plat/sys/clock.h>
#include <plat/win/clipboard.h>
#include <plat/win/dialog.h>
#include <plat/win/gdi_table.h>

namespace plat::testing {

namespace {

using plat::win::InputEvent;

void queue(InputEvent::Kind kind, int vk, POINT pt = {}, char ch = 0) {
  InputEvent e;
  e.kind = kind;
  e.vk = vk;
  e.pt = pt;
  e.ch = ch;
  plat::win::QueueInput(e);
}

struct KeyFor {
  int vk;
  bool shift;
};

std::optional<KeyFor> key_for(char c) {
  if (c >= 'a' && c <= 'z') return KeyFor{c - 'a' + 'A', false};
  if (c >= 'A' && c <= 'Z') return KeyFor{c, true};
  if (c >= '0' && c <= '9') return KeyFor{c, false};
  static const char shifted_digits[] = ")!@#$%^&*(";
  for (int i = 0; i < 10; ++i)
    if (shifted_digits[i] == c) return KeyFor{'0' + i, true};
  switch (c) {
    case ' ': return KeyFor{VK_SPACE, false};
    case '\n': case '\r': return KeyFor{VK_RETURN, false};
    case '\t': return KeyFor{VK_TAB, false};
    case '\b': return KeyFor{VK_BACK, false};
    case 27: return KeyFor{VK_ESCAPE, false};
    default: break;
  }
  struct Oem {
    int vk;
    char plain, shifted;
  };
  static const Oem oem[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                            {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                            {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
  for (const Oem& o : oem) {
    if (o.plain == c) return KeyFor{o.vk, false};
    if (o.shifted == c) return KeyFor{o.vk, true};
  }
  return std::nullopt;
}

}  // namespace

void key_down(int vk) {
  const bool alt = (GetAsyncKeyState(VK_MENU) & 0x8000) && vk != VK_MENU;
  queue((alt || vk == VK_MENU) ? InputEvent::SysKeyDown : InputEvent::KeyDown, vk);
  plat::win::SetAsyncKey(vk, true);
}

void key_up(int vk) {
  const bool alt = (GetAsyncKeyState(VK_MENU) & 0x8000) && vk != VK_MENU;
  queue(alt || vk == VK_MENU ? InputEvent::SysKeyUp : InputEvent::KeyUp, vk);
  plat::win::SetAsyncKey(vk, false);
}

void key(int vk, uint32_t modifiers) {
  if (modifiers & kShift) key_down(VK_SHIFT);
  if (modifiers & kCtrl) key_down(VK_CONTROL);
  if (modifiers & kAlt) key_down(VK_MENU);
  key_down(vk);
  key_up(vk);
  if (modifiers & kAlt) key_up(VK_MENU);
  if (modifiers & kCtrl) key_up(VK_CONTROL);
  if (modifiers & kShift) key_up(VK_SHIFT);
}

void type_text(std::string_view text) {
  for (char c : text) {
    auto k = key_for(c);
    if (!k) {
      queue(InputEvent::Char, 0, {}, c);
      continue;
    }
    key(k->vk, k->shift ? uint32_t{kShift} : uint32_t{0});
  }
}

POINT center_of(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void mouse_move(POINT p) { queue(InputEvent::MouseMove, 0, p); }
void mouse_down(POINT p, int button) {
  queue(InputEvent::ButtonDown, button, p);
  plat::win::SetAsyncKey(button, true);
}
void mouse_up(POINT p, int button) {
  queue(InputEvent::ButtonUp, button, p);
  plat::win::SetAsyncKey(button, false);
}
void click_at(POINT p) {
  mouse_down(p);
  mouse_up(p);
}
void click(HWND h) { click_at(center_of(h)); }
void rclick_at(POINT p) {
  mouse_down(p, VK_RBUTTON);
  mouse_up(p, VK_RBUTTON);
}
void rclick(HWND h) { rclick_at(center_of(h)); }
void double_click(HWND h) {
  click(h);
  click(h);
}
void drag(POINT from, POINT to) {
  mouse_move(from);
  mouse_down(from);
  mouse_move(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
  mouse_move(to);
  mouse_up(to);
}

POINT combo_button(HWND combo) {
  RECT r{};
  GetWindowRect(combo, &r);
  return POINT{r.right - 8, (r.top + r.bottom) / 2};
}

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
  cookie_ = plat::win::AddMessageObserver([this](const MSG& m, bool posted) {
    if (m.hwnd != h_) return;
    const UINT code = (m.message == WM_NOTIFY && m.lParam) ? reinterpret_cast<const NMHDR*>(m.lParam)->code : 0;
    entries_.push_back(Entry{m, posted, code});
  });
}
MessageSpy::~MessageSpy() { plat::win::RemoveMessageObserver(cookie_); }

std::vector<UINT> MessageSpy::messages(const std::vector<UINT>& keep) const {
  std::vector<UINT> out;
  for (const auto& e : entries_)
    if (keep.empty() || std::find(keep.begin(), keep.end(), e.msg.message) != keep.end()) out.push_back(e.msg.message);
  return out;
}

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
  plat::win::SetMessageBoxResponder([this](const plat::win::MessageBoxShown& s) {
    boxes_shown_.push_back(s);
    if (boxes_.empty()) return plat::win::DefaultMessageBoxAnswer(s.style);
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
  plat::win::SetMessageBoxResponder(nullptr);
  plat::win::SetMenuResponder(nullptr);
  plat::win::SetSaveDialogResponder(nullptr);
}

// ---- Inspectors ----

std::optional<std::string> tooltip_text(HWND tooltip, HWND tool) {
  // A TTF_IDISHWND tool is keyed by its parent window and the tool window's handle value.
  const HWND owner = GetParent(tool);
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
  plat::win::SetIdleGetMessageHandler(
      [] { ADD_FAILURE() << "GetMessage found nothing to wait for under the virtual clock"; });
  plat::win::ClearRecords();
  plat::win::ClearUiLog();
}

void WindowTest::TearDown() {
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
