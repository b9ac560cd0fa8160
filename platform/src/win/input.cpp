// Input as a user makes it, queued on the thread's input queue.
#include <plat/win/input.h>

#include <plat/sys/clock.h>
#include <plat/win/commctrl.h>
#include <plat/win/recorded.h>
#include <plat/win/treeview.h>

#include <optional>

namespace plat::win::input {

namespace {

// Turns what a user does with keyboard and mouse into input events and hands them to QueueInput in
// the order they would happen. Larger gestures are built from smaller ones: a click on a list row
// or tree item scrolls it into view, asks the control for its rectangle, converts the middle to
// screen coordinates and queues a press and a release there. Key and button functions also update
// the asynchronous key state after queuing, and the key functions read Alt from that state to
// choose between plain and system events. Choosing a combo item additionally delivers due work
// between its steps.
void queue(InputEvent::Kind kind, int vk, POINT pt = {}, char ch = 0) {
  InputEvent e;
  e.kind = kind;
  e.vk = vk;
  e.pt = pt;
  e.ch = ch;
  QueueInput(e);
}

struct KeyFor {
  int vk;
  bool shift;
};

// Finds the key, and whether Shift is needed, that types a character on a US keyboard. Letter keys
// are numbered by their capital, so 'a' gives the key 'A' without Shift and 'A' the same key with
// it. Characters with no entry give nullopt.
std::optional<KeyFor> key_for(char c) {
  if (c >= 'a' && c <= 'z') return KeyFor{c - 'a' + 'A', false};
  if (c >= 'A' && c <= 'Z') return KeyFor{c, true};
  if (c >= '0' && c <= '9') return KeyFor{c, false};
  static const char shifted_digits[] = ")!@#$%^&*(";
  // The position in the string is the digit: '%' stands at index 5, so it becomes Shift and '5'.
  // Stopping at 10 keeps the string's terminator from matching a NUL character.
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

// The screen point at the middle of a client rectangle.
POINT screen_middle(HWND h, const RECT& r) {
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(h, &p);
  return p;
}

// The mouse input at a point, when there is one.
bool press(const std::optional<POINT>& p, void (*input)(POINT)) {
  if (p) input(*p);
  return p.has_value();
}

// What is due now, bounded: a window that keeps itself due cannot hold the caller for ever.
void deliver_due() {
  for (int n = 0; n < 100000 && plat::DeliverOneDue(); ++n) {
  }
}

}  // namespace

void key_down(int vk) {
  // Any key pressed while Alt is down becomes a system key, as does Alt itself. Alt is tested by
  // its code because its state is set only after its own event is queued.
  const bool alt = (GetAsyncKeyState(VK_MENU) & 0x8000) && vk != VK_MENU;
  queue((alt || vk == VK_MENU) ? InputEvent::SysKeyDown : InputEvent::KeyDown, vk);
  SetAsyncKey(vk, true);
}

void key_up(int vk) {
  const bool alt = (GetAsyncKeyState(VK_MENU) & 0x8000) && vk != VK_MENU;
  queue(alt || vk == VK_MENU ? InputEvent::SysKeyUp : InputEvent::KeyUp, vk);
  SetAsyncKey(vk, false);
}

void key(int vk, uint32_t modifiers) {
  // Alt goes down last and comes up first, so Shift and Ctrl around it stay plain key events
  // unless Alt was already held. The main key is released while the modifiers are still down, so
  // its release is a system event too under Alt.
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
      // A character without a key arrives as a bare Char event with no key press around it. Text
      // is taken byte by byte, so a multibyte character makes several such events.
      queue(InputEvent::Char, 0, {}, c);
      continue;
    }
    key(k->vk, k->shift ? uint32_t{kShift} : uint32_t{0});
  }
}

void type_char(char ch) { queue(InputEvent::Char, 0, {}, ch); }

POINT center_of(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void mouse_move(POINT p) { queue(InputEvent::MouseMove, 0, p); }
void mouse_down(POINT p, int button) {
  // The button travels as a virtual key code, such as VK_RBUTTON, in the field that key events use
  // for their key.
  queue(InputEvent::ButtonDown, button, p);
  SetAsyncKey(button, true);
}
void mouse_up(POINT p, int button) {
  queue(InputEvent::ButtonUp, button, p);
  SetAsyncKey(button, false);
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
// No double-click event is queued, just two full clicks at one point; recognising the pair is left
// to whoever reads the queue.
void double_click_at(POINT p) {
  click_at(p);
  click_at(p);
}
void double_click(HWND h) { double_click_at(center_of(h)); }

POINT combo_button(HWND combo) {
  RECT r{};
  GetWindowRect(combo, &r);
  // The point lies 8 pixels in from the right edge, in screen coordinates: a right edge at 200
  // gives x 192.
  return POINT{r.right - 8, (r.top + r.bottom) / 2};
}

bool choose_combo_item(HWND combo, int index) {
  const POINT button = combo_button(combo);
  mouse_down(button);
  // The press must be handled before the pick is made, and the release comes only after it. The
  // release is queued even when the pick fails, so the button is not left down.
  deliver_due();
  const bool picked = ComboUserPick(combo, index) != FALSE;
  mouse_up(button);
  deliver_due();
  return picked;
}

void check_item(HWND list, int i) {
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), FALSE);
  RECT r{};
  // The message reads which part of the row is wanted from `left`, then overwrites the structure
  // with the rectangle.
  r.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
  // The state image box starts at the row's left edge.
  POINT p{r.left + 4, (r.top + r.bottom) / 2};
  ClientToScreen(list, &p);
  click_at(p);
}

std::optional<POINT> row_point(HWND list, int i, int column) {
  // Scrolling comes first, because the rectangle asked for below depends on the scroll position.
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), FALSE);
  RECT r{};
  // On the way in, `top` carries the column and `left` the wanted part; the reply replaces both.
  // An empty rectangle, such as that of a column with no width, gives no point.
  r.top = column;
  r.left = LVIR_LABEL;
  if (!SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) ||
      r.left >= r.right)
    return std::nullopt;
  return screen_middle(list, r);
}

bool click_row(HWND list, int i, int column, uint32_t modifiers) {
  const auto p = row_point(list, i, column);
  // The row is located before any modifier goes down, so a failure leaves no key held. Only kShift
  // and kCtrl are acted on here.
  if (!p) return false;
  if (modifiers & kShift) key_down(VK_SHIFT);
  if (modifiers & kCtrl) key_down(VK_CONTROL);
  click_at(*p);
  if (modifiers & kCtrl) key_up(VK_CONTROL);
  if (modifiers & kShift) key_up(VK_SHIFT);
  return true;
}

// When the row has no point, nothing is queued and the answer is false.
bool rclick_row(HWND list, int i, int column) { return press(row_point(list, i, column), rclick_at); }
bool double_click_row(HWND list, int i, int column) { return press(row_point(list, i, column), double_click_at); }

std::optional<POINT> tree_item_point(HWND tree, HTREEITEM item, TreePart part) {
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  TreeItemParts parts{};
  if (!TreeItemPartsOf(tree, item, &parts)) return std::nullopt;
  RECT r{};
  switch (part) {
    case TreePart::button: r = parts.button; break;
    case TreePart::state_image: r = parts.state; break;
    case TreePart::image: r = parts.image; break;
    case TreePart::label: r = parts.label; break;
    // This is a strip 2 pixels wide just past the label: a label ending at 100 gives 102 to 104,
    // so the click lands at 103.
    case TreePart::right: r = RECT{parts.label.right + 2, parts.label.top, parts.label.right + 4, parts.label.bottom}; break;
  }
  // An empty part offers nothing to click, so the callers report false instead of clicking on its
  // edge.
  if (r.left >= r.right) return std::nullopt;
  return screen_middle(tree, r);
}

bool click_tree_item(HWND tree, HTREEITEM item, TreePart part) {
  return press(tree_item_point(tree, item, part), click_at);
}
bool rclick_tree_item(HWND tree, HTREEITEM item, TreePart part) {
  return press(tree_item_point(tree, item, part), rclick_at);
}
bool double_click_tree_item(HWND tree, HTREEITEM item, TreePart part) {
  return press(tree_item_point(tree, item, part), double_click_at);
}

}  // namespace plat::win::input
