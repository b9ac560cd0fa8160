// Windows: classes, creation and destruction, the tree, longs, text, geometry, show and enable, the
// procedure chain, focus, capture, cursor and system values.
#include "win/internal.h"

#include <plat/sys/clock.h>
#include <plat/text/ansi.h>
#include <plat/win/menu.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace plat::win::detail {

// The table owns a shared_ptr to every window added to it. A window's handle is the number that
// add() returns, so destroy_tree must remove the entry before the record can be freed.
HandleTable<Wnd>& windows() {
  static auto* t = new HandleTable<Wnd>;  // never destroyed: windows may go during exit
  return *t;
}

// The dead check makes a destroyed window look absent even to code that still holds its handle.
// The returned shared_ptr keeps the record alive for the caller, but not the window: after sending
// a message, look the handle up again before relying on it.
std::shared_ptr<Wnd> find(HWND h) {
  if (!h) return nullptr;
  auto w = windows().get(h.to_u32());
  if (!w || w->dead) return nullptr;
  return w;
}

namespace {
std::mutex g_classes_mutex;
std::vector<std::shared_ptr<ClassInfo>>& classes() {
  static auto* c = new std::vector<std::shared_ptr<ClassInfo>>;
  return *c;
}
// Numbers windows in creation order. It is atomic because create_window increments it without
// taking a lock.
std::atomic<uint64_t> g_creation_serial{1};
std::mutex g_fail_mutex;
std::string g_fail_class;
// Guards g_beeps, g_cursor_pos and g_async_keys together.
std::mutex g_records_mutex;
std::vector<UINT> g_beeps;
POINT g_cursor_pos{};
BYTE g_async_keys[256] = {};
std::mutex g_observers_mutex;
// Pairs of removal cookie and callback, guarded by g_observers_mutex. The callback is held by
// shared_ptr so that observe can copy the list cheaply and keep an entry alive while it runs.
std::vector<std::pair<uint32_t, std::shared_ptr<MessageObserver>>> g_observers;
uint32_t g_next_observer = 1;
std::atomic<uint32_t> g_next_entry_tag{1};
}  // namespace

void record_beep(UINT type) {
  std::lock_guard<std::mutex> lock(g_records_mutex);
  g_beeps.push_back(type);
}

std::shared_ptr<ClassInfo> find_class(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_classes_mutex);
  for (auto& c : classes())
    if (plat::compare_no_case(c->name, name) == 0) return c;
  return nullptr;
}

int compare_nocase(const std::string& a, const std::string& b) { return plat::compare_no_case(a, b); }

// Copies as much as fits and terminates the result, returning the length without the terminator.
// "hello" with size 4 gives "hel" and returns 3; a null buffer or a size of 0 or less returns 0
// and writes nothing.
int copy_out(const std::string& s, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  const int n = std::min<int>(static_cast<int>(s.size()), size - 1);
  if (n > 0) std::memcpy(buf, s.data(), static_cast<size_t>(n));
  buf[n] = '\0';
  return n;
}

std::string& text_of(Wnd& w) { return w.text; }

std::string class_of(HWND h) {
  auto w = find(h);
  return w ? w->cls->name : std::string();
}
bool class_is(HWND h, const char* name) {
  auto w = find(h);
  return w && plat::compare_no_case(w->cls->name, name) == 0;
}

void observe(const MSG& m, bool posted) {
  std::vector<std::shared_ptr<MessageObserver>> snapshot;
  {
    // The lock covers just the copying. Observers run after it is released, so one may add or
    // remove observers without deadlocking. The cost is that an observer removed during a call can
    // still receive the message already being delivered.
    std::lock_guard<std::mutex> lock(g_observers_mutex);
    for (auto& [c, o] : g_observers) snapshot.push_back(o);
  }
  for (auto& o : snapshot) (*o)(m, posted);
}

// Calls the entry at `index` of the chain; an object entry that does not handle passes down.
LRESULT call_entry_at(const std::shared_ptr<Wnd>& w, size_t index, UINT msg, WPARAM wp, LPARAM lp) {
  // Falls back to default handling when the index is past the top, which includes an empty chain.
  if (index >= w->chain.size()) return DefWindowProcA(w->h, msg, wp, lp);
  // Copied, not referenced: the handler may push or erase entries and so move the vector's
  // storage.
  ProcEntry e = w->chain[index];
  // A plain procedure's result is final here. If it wants the entry below to see the message, it
  // has to forward it itself, for instance through CallWindowProcA.
  if (e.proc) return e.proc(w->h, msg, wp, lp);
  LRESULT result = 0;
  if (e.obj->ProcessWindowMessage(w->h, msg, wp, lp, result, e.map_id)) return result;
  // Not handled: the entry below, found again since the handler may have changed the chain.
  if (w->dead) return 0;
  // Searching by handle instead of reusing the index keeps the descent right when entries were
  // added or removed. With chain [class, A], an unhandled message in A is found at 1 and goes to
  // index 0. If A removed itself, nothing matches and the default procedure gets the message.
  for (size_t i = w->chain.size(); i-- > 0;)
    if (w->chain[i].handle == e.handle) return i == 0 ? DefWindowProcA(w->h, msg, wp, lp) : call_entry_at(w, i - 1, msg, wp, lp);
  return DefWindowProcA(w->h, msg, wp, lp);
}

// Gives CallWindowProcA, which is outside this namespace, a way to enter the chain at a given
// index.
LRESULT call_entry_at_public(const std::shared_ptr<Wnd>& w, size_t index, UINT msg, WPARAM wp, LPARAM lp) {
  return call_entry_at(w, index, msg, wp, lp);
}

namespace {

// The list is moved into a local first, so the loop does not depend on the window's own list while
// OnFinalMessage runs.
void run_final(const std::shared_ptr<Wnd>& w) {
  auto objects = std::move(w->final_objects);
  w->final_objects.clear();
  for (Window* o : objects) o->OnFinalMessage(w->h);
}

// After the last dispatch to a destroyed window has returned: its control model goes (a control's
// procedure may still be using it while an inner call destroys the window) and its objects get
// OnFinalMessage.
void finish_if_idle(const std::shared_ptr<Wnd>& w) {
  // depth counts the dispatches now running on the window. If a handler at depth 1 destroys its
  // window, the call from destroy_tree finds depth 1 and leaves; the outer send then drops it to 0
  // and finishes the work.
  if (w->depth != 0 || !w->final_pending) return;
  // Cleared before the callbacks, so a nested call cannot run the final step twice.
  w->final_pending = false;
  w->data.reset();
  run_final(w);
}

}  // namespace

// Dispatches synchronously from the top of the chain, which is the newest entry. It works just on
// the window's own thread: a call from another thread is refused with an error and not marshalled.
// The local shared_ptr keeps the record valid even when the handler destroys the window.
LRESULT send(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool posted) {
  auto w = find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->thread_id != std::this_thread::get_id()) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return 0;
  }
  auto ts = w->thread;
  MSG m{h, msg, wp, lp, GetTickCount(), CursorPos()};
  observe(m, posted);
  // The message stays on the thread's stack of current messages while it is handled, so nested
  // sends must push and pop in matching order. CallWindowProcA keeps the same discipline.
  ts->current.push_back(m);
  ++w->depth;
  LRESULT r = w->chain.empty() ? DefWindowProcA(h, msg, wp, lp) : call_entry_at(w, w->chain.size() - 1, msg, wp, lp);
  --w->depth;
  ts->current.pop_back();
  finish_if_idle(w);
  return r;
}

// Packs the control id in the low word and the notification code in the high word: id 5 with code
// 2 gives 0x00020005. A control without a parent sends nothing.
void notify_parent_command(HWND ctl, UINT code) {
  auto w = find(ctl);
  if (!w || !w->parent) return;
  send(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(w->id), code), ToParam(ctl));
}

// Fills in the sender's handle and id; the notification code and any further fields are up to the
// caller. The header is passed by pointer, so it must stay valid until the parent's handler
// returns.
LRESULT notify_parent(HWND ctl, NMHDR* hdr) {
  auto w = find(ctl);
  if (!w || !w->parent) return 0;
  hdr->hwndFrom = ctl;
  hdr->idFrom = static_cast<UINT_PTR>(w->id);
  return send(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(hdr));
}

// Adds up positions on the way to the root, since a child's rect is relative to its parent's
// client area. A parent at left 100 with WS_BORDER and a child at left 10 with WS_EX_CLIENTEDGE
// give 100 + 1 + 10 + 2 = 113. Owners are not followed, because an owned popup is already placed
// in screen coordinates.
POINT client_origin_screen(HWND h) {
  POINT p{0, 0};
  auto w = find(h);
  while (w) {
    LONG inset = 0;
    if (w->style & WS_BORDER) inset += 1;
    if (w->ex_style & WS_EX_CLIENTEDGE) inset += 2;
    p.x += w->rect.left + inset;
    p.y += w->rect.top + inset;
    w = find(w->parent);
  }
  return p;
}

// True for a Static without SS_NOTIFY and for a group box. Window classes other than Static and
// Button give false.
bool is_builtin_transparent(HWND h) {
  auto w = find(h);
  if (!w) return false;
  if (plat::compare_no_case(w->cls->name, "Static") == 0) return !(w->style & SS_NOTIFY);
  if (plat::compare_no_case(w->cls->name, "Button") == 0) return (w->style & BS_TYPEMASK) == BS_GROUPBOX;
  return false;
}

// Marks the whole client area for update; there is no partial region. Does nothing while redraw is
// switched off.
void invalidate(HWND h, bool erase) {
  auto w = find(h);
  if (!w || !w->redraw) return;
  w->invalid = true;
  // An erase request sticks: a later call with erase false must not cancel one that is still
  // waiting.
  w->erase = w->erase || erase;
  RECT rc;
  GetClientRect(h, &rc);
  w->update = rc;
}

// Starts with the window itself, so a dialog returns its own handle; for a control it is the
// nearest dialog above. Returns an empty handle if there is none.
HWND dialog_of(HWND h) {
  auto w = find(h);
  while (w) {
    if (w->is_dialog) return w->h;
    w = find(w->parent);
  }
  return HWND{};
}

}  // namespace plat::win::detail

using namespace plat::win::detail;

namespace plat::win {

// The returned cookie is what RemoveMessageObserver needs. Cookies start at 1.
uint32_t AddMessageObserver(MessageObserver o) {
  std::lock_guard<std::mutex> lock(g_observers_mutex);
  const uint32_t c = g_next_observer++;
  g_observers.emplace_back(c, std::make_shared<MessageObserver>(std::move(o)));
  return c;
}
void RemoveMessageObserver(uint32_t cookie) {
  std::lock_guard<std::mutex> lock(g_observers_mutex);
  g_observers.erase(std::remove_if(g_observers.begin(), g_observers.end(), [&](auto& p) { return p.first == cookie; }),
                    g_observers.end());
}
std::vector<UINT> Beeps() {
  std::lock_guard<std::mutex> lock(g_records_mutex);
  return g_beeps;
}
std::vector<HCURSOR> CursorHistory() { return cursor_history(); }
void ClearRecords() {
  {
    std::lock_guard<std::mutex> lock(g_records_mutex);
    g_beeps.clear();
  }
  clear_cursor_history();
}
// The key code is reduced to its low byte to stay inside the 256-entry array, so 0x141 and 0x41
// share a slot. AsyncKey masks in the same way.
void SetAsyncKey(int vk, bool down) {
  std::lock_guard<std::mutex> lock(g_records_mutex);
  g_async_keys[vk & 0xFF] = down ? 0x80 : 0;
}
void SetCursorPosition(POINT p) {
  std::lock_guard<std::mutex> lock(g_records_mutex);
  g_cursor_pos = p;
}
// A held key gives 0x8000, which is negative as a SHORT, so a test for "less than 0" works as well
// as a mask of the top bit.
SHORT AsyncKey(int vk) {
  std::lock_guard<std::mutex> lock(g_records_mutex);
  return g_async_keys[vk & 0xFF] ? static_cast<SHORT>(0x8000) : 0;
}
POINT CursorPos() {
  std::lock_guard<std::mutex> lock(g_records_mutex);
  return g_cursor_pos;
}
void SetScreenSize(int cx, int cy) {
  set_screen(cx, cy);
  // The desktop's rect was taken from the screen metrics when it was created, so it has to be
  // updated along with them.
  if (auto d = find(GetDesktopWindow())) d->rect = RECT{0, 0, cx, cy};
}
// Makes create_window fail with ERROR_NOT_ENOUGH_MEMORY for this class, compared without regard to
// case. The setting lasts until it is replaced; an empty name turns it off.
void FailWindowCreation(const std::string& class_name) {
  std::lock_guard<std::mutex> lock(g_fail_mutex);
  g_fail_class = class_name;
}

}  // namespace plat::win

namespace plat {

// Pushes an object entry on top of the chain and returns the handle that was on top before. That
// value may itself be a tag, so call it through CallWindowProcA and not directly. With
// final_message set, destroy_tree queues the object for OnFinalMessage, so it must stay alive
// until then.
WNDPROC SubclassWithObject(HWND h, Window* obj, DWORD map_id, bool final_message) {
  auto w = find(h);
  if (!w || !obj) return nullptr;
  WNDPROC prev = w->chain.empty() ? nullptr : reinterpret_cast<WNDPROC>(w->chain.back().handle);
  ProcEntry e;
  // Object entries are tags below 0x10000 (never a procedure's address). The counter wraps after many
  // subclassings, so a tag still held by an entry of this window is skipped.
  auto in_chain = [&](uintptr_t tag) {
    return std::any_of(w->chain.begin(), w->chain.end(), [&](const ProcEntry& x) { return x.handle == tag; });
  };
  do {
    // Zero is skipped because it would read as a null procedure. When the counter reaches 0x10000
    // the mask gives 0, and the loop moves on to 1.
    e.handle = g_next_entry_tag.fetch_add(1) & 0xFFFF;
  } while (e.handle == 0 || in_chain(e.handle));
  e.obj = obj;
  e.map_id = map_id;
  e.final_message = final_message;
  w->chain.push_back(e);
  return prev;
}

BOOL RemoveProcEntry(HWND h, WNDPROC entry) {
  auto w = find(h);
  if (!w) return FALSE;
  const auto value = reinterpret_cast<uintptr_t>(entry);
  // The test runs before the decrement, so with three entries the loop visits indexes 2 and 1 and
  // stops.
  for (size_t i = w->chain.size(); i-- > 1;)  // the class procedure (index 0) stays
    if (w->chain[i].handle == value) {
      w->chain.erase(w->chain.begin() + static_cast<std::ptrdiff_t>(i));
      return TRUE;
    }
  return FALSE;
}

WNDPROC FindObjectEntry(HWND h, const Window* obj) {
  auto w = find(h);
  if (!w) return nullptr;
  // Searches from the top, so an object that was attached more than once yields its newest entry.
  for (size_t i = w->chain.size(); i-- > 0;)
    if (w->chain[i].obj == obj) return reinterpret_cast<WNDPROC>(w->chain[i].handle);
  return nullptr;
}

}  // namespace plat

// ---- Classes ----

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  PLAT_ASSERT(wc != nullptr);
  if (!wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto info = std::make_shared<ClassInfo>();
  info->name = wc->lpszClassName;
  info->style = wc->style;
  info->proc = wc->lpfnWndProc;
  info->inst = wc->hInstance;
  info->cursor = wc->hCursor;
  info->background = wc->hbrBackground;
  // The duplicate check and the insertion share one lock; otherwise two threads could both find
  // the name free and register it twice.
  std::lock_guard<std::mutex> lock(g_classes_mutex);
  for (auto& c : classes())
    if (plat::compare_no_case(c->name, info->name) == 0) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  classes().push_back(info);
  return static_cast<ATOM>(0xC000 + classes().size());
}

// Takes the class out of the list, but windows already created keep their own shared_ptr to it and
// go on working. Built-in classes are passed over, so trying to remove one reports that the class
// was not found.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
  if (!name) return FALSE;
  std::lock_guard<std::mutex> lock(g_classes_mutex);
  auto& c = classes();
  for (auto it = c.begin(); it != c.end(); ++it)
    if (!(*it)->builtin && plat::compare_no_case((*it)->name, name) == 0) {
      c.erase(it);
      return TRUE;
    }
  SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
  return FALSE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR name, WNDCLASSEXA* out) {
  ensure_setup();
  auto c = name ? find_class(name) : nullptr;
  if (!c || !out) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  *out = WNDCLASSEXA{};
  out->cbSize = sizeof(WNDCLASSEXA);
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->hInstance = c->inst;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  // Points at the caller's own string, not at the stored name, so it is valid for as long as the
  // caller keeps that string.
  out->lpszClassName = name;
  return TRUE;
}

int GetClassNameA(HWND h, LPSTR buf, int size) {
  auto w = find(h);
  if (!w) return 0;
  return copy_out(w->cls->name, buf, size);
}

ULONG_PTR GetClassLongPtrA(HWND h, int index) {
  auto w = find(h);
  if (!w) return 0;
  if (index == GCLP_HCURSOR) return w->cls->cursor.to_u32();
  if (index == GCLP_HBRBACKGROUND) return w->cls->background.to_u32();
  return 0;
}

// The ClassInfo is shared, so the change reaches every window of the class, not just h. Indexes
// other than the cursor and background change nothing and return 0.
ULONG_PTR SetClassLongPtrA(HWND h, int index, LONG_PTR value) {
  auto w = find(h);
  if (!w) return 0;
  ULONG_PTR prev = GetClassLongPtrA(h, index);
  if (index == GCLP_HCURSOR) w->cls->cursor = plat::FromParam<HCURSOR>(value);
  if (index == GCLP_HBRBACKGROUND) w->cls->background = HBRUSH::from_u32(static_cast<uint32_t>(value));
  return prev;
}

// ---- Creation and destruction ----

namespace plat::win::detail {

// Builds the record, registers it, then sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, and
// shows the window last. Handlers run at each of these steps and may destroy the window, which is
// why the handle is looked up again between them. Returns null if creation fails or the window did
// not survive.
std::shared_ptr<Wnd> create_window(DWORD ex_style, const char* class_name, const char* text, DWORD style, int x,
                                   int y, int cx, int cy, HWND parent, HMENU menu_or_id, HINSTANCE inst,
                                   LPVOID param, Window* obj, bool creation_to_default_only) {
  ensure_setup();
  if (!class_name) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  auto cls = find_class(class_name);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(g_fail_mutex);
    if (!g_fail_class.empty() && plat::compare_no_case(g_fail_class, class_name) == 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  std::shared_ptr<Wnd> pw;
  if (parent) {
    pw = find(parent);
    // A window being destroyed takes no new children or owned windows: they would outlive it.
    if (!pw || pw->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  auto w = std::make_shared<Wnd>();
  w->cls = cls;
  w->style = style;
  w->ex_style = ex_style;
  w->inst = inst;
  w->thread = this_thread_state();
  w->thread_id = std::this_thread::get_id();
  w->creation_serial = g_creation_serial++;
  // menu_or_id serves as the control id for a child. A window without WS_CHILD treats the given
  // parent as its owner and keeps no parent link, so it is not in that window's children.
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = static_cast<int>(menu_or_id.to_u32());
  } else {
    w->owner = parent;
  }
  // Negative sizes become 0, so the rect is not inverted: x 10 with cx -5 gives left 10 and right
  // 10.
  w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  if (!(style & WS_CHILD) && pw) {
    // A popup's position is in screen coordinates already.
  }
  w->h = HWND::from_u32(windows().add(w));
  ProcEntry cls_entry;
  cls_entry.handle = reinterpret_cast<uintptr_t>(cls->proc);
  cls_entry.proc = cls->proc;
  // The class procedure goes in first and so holds index 0, the place that RemoveProcEntry and
  // destroy_tree preserve.
  w->chain.push_back(cls_entry);
  if (obj) {
    // The object gets its handle and its chain entry before WM_NCCREATE, so it sees the window's
    // messages from the first one on.
    obj->m_hWnd = w->h;
    SubclassWithObject(w->h, obj, 0, true);
  }
  if (w->parent) pw->children.push_back(w->h);
  w->thread->windows.push_back(w->h);
  (void)creation_to_default_only;

  CREATESTRUCTA cs{param, inst, menu_or_id, parent, cy, cx, y, x, static_cast<LONG>(style), text, class_name, ex_style};
  const HWND h = w->h;
  // WM_NCCREATE refuses with 0 and WM_CREATE with -1. The short circuit means WM_CREATE is not
  // sent after a refused WM_NCCREATE.
  if (!send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (find(h)) DestroyWindow(h);
    // Set after DestroyWindow, because the teardown runs handlers that may change the last error.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!find(h)) return nullptr;
  RECT rc;
  GetClientRect(h, &rc);
  send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<uint32_t>(rc.right), static_cast<uint32_t>(rc.bottom)));
  POINT o{0, 0};
  ClientToScreen(h, &o);
  // WM_MOVE reports the client origin, relative to the parent's client area for a child and to the
  // screen otherwise.
  if (w->parent) ScreenToClient(w->parent, &o);
  send(h, WM_MOVE, 0, MAKELPARAM(static_cast<uint32_t>(o.x), static_cast<uint32_t>(o.y)));
  if (!find(h)) return nullptr;
  if (style & WS_VISIBLE) {
    // Cleared first so that ShowWindow finds a hidden window and treats this as a real change to
    // visible.
    w->style &= ~WS_VISIBLE;
    ShowWindow(h, SW_SHOW);
  }
  return find(h);
}

void set_focus_after_hide_or_destroy(HWND h) {
  auto ts = this_thread_state();
  if (!ts->focus) return;
  // Acts if the focus is on h or on a descendant of it. It must run while h can still be found,
  // since both the parent and the ancestry are read from live records.
  if (ts->focus == h || IsChild(h, ts->focus)) {
    auto w = find(h);
    HWND parent = w ? w->parent : HWND{};
    if (parent && find(parent))
      SetFocus(parent);
    else
      SetFocus(HWND{});
  }
}

namespace {

// The window stays findable until after WM_NCDESTROY, so its handlers can still use the handle.
// Only then are the chain, timers and links taken apart and the record marked dead.
void destroy_tree(const std::shared_ptr<Wnd>& w) {
  const HWND h = w->h;
  w->destroying = true;
  send(h, WM_DESTROY, 0, 0);
  // Children, newest first as their creation order's reverse, each fully.
  auto children = w->children;
  // Walks a copy, because each destroyed child erases itself from w->children. Children that a
  // handler has already destroyed are skipped by the lookup.
  for (HWND c : children)
    if (auto cw = find(c)) destroy_tree(cw);
  auto ts = w->thread;
  if (ts->capture == h) ts->capture = HWND{};
  if (ts->focus == h) ts->focus = HWND{};
  if (ts->active == h) ts->active = HWND{};
  send(h, WM_NCDESTROY, 0, 0);
  // Unwind the chain; remember the objects owed an OnFinalMessage.
  for (size_t i = w->chain.size(); i-- > 0;)
    if (w->chain[i].obj && w->chain[i].final_message) w->final_objects.push_back(w->chain[i].obj);
  // Keeps at most the class procedure. The subclass objects were saved in final_objects just
  // before, so cutting the chain does not lose them.
  w->chain.resize(std::min<size_t>(w->chain.size(), 1));
  plat::KillThreadTimers(h.to_u32());
  auto& taken = ts->taken_timers;
  // Drops timer messages that were already taken for this window; stopping the timers does not
  // remove those.
  taken.erase(std::remove_if(taken.begin(), taken.end(), [&](const TimerMsg& t) { return t.hwnd == h; }), taken.end());
  if (auto pw = find(w->parent)) {
    auto& ch = pw->children;
    ch.erase(std::remove(ch.begin(), ch.end(), h), ch.end());
  }
  auto& tw = ts->windows;
  tw.erase(std::remove(tw.begin(), tw.end(), h), tw.end());
  // Windows still naming this one as owner are released, so they do not keep a stale handle.
  for (HWND other : std::vector<HWND>(tw))
    if (auto ow = find(other); ow && ow->owner == h) ow->owner = HWND{};
  w->dead = true;
  windows().remove(h.to_u32());
  w->final_pending = true;
  finish_if_idle(w);
}

}  // namespace
}  // namespace plat::win::detail

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR text, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menu_or_id, HINSTANCE inst, LPVOID param) {
  auto w = create_window(ex_style, class_name, text, style, x, y, cx, cy, parent, menu_or_id, inst, param, nullptr, false);
  return w ? w->h : HWND{};
}

BOOL DestroyWindow(HWND h) {
  auto w = find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->destroying) return TRUE;  // already on its way (a handler destroying it again)
  // Comes before any teardown, so the focus moves to the parent while both windows are intact.
  set_focus_after_hide_or_destroy(h);
  // Owned popups go first.
  for (HWND other : std::vector<HWND>(w->thread->windows))
    if (auto ow = find(other); ow && ow->owner == h && !ow->destroying) DestroyWindow(other);
  // The focus change and the owned windows' teardown run handlers, which may have destroyed this
  // window already.
  if (!find(h)) return TRUE;
  w->destroying = true;
  // WM_DESTROY reaches the window with every child alive; then children; then WM_NCDESTROY.
  plat::win::detail::destroy_tree(w);
  return TRUE;
}

BOOL IsWindow(HWND h) { return find(h) ? TRUE : FALSE; }

// Returns the owner for a window without WS_CHILD, so the result is not necessarily an ancestor in
// the sense of IsChild.
HWND GetParent(HWND h) {
  auto w = find(h);
  if (!w) return HWND{};
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// Moves the window between the two children lists, placing it last in the new one. Style, owner
// and rect stay as they are, so the same rect is now read relative to the new parent.
HWND SetParent(HWND h, HWND parent) {
  auto w = find(h);
  if (!w) return HWND{};
  HWND old = w->parent;
  if (auto ow = find(old)) ow->children.erase(std::remove(ow->children.begin(), ow->children.end(), h), ow->children.end());
  w->parent = parent;
  if (auto pw = find(parent)) pw->children.push_back(h);
  return old;
}

HWND GetDesktopWindow() {
  ensure_setup();
  // Created once, by the first caller, and tied to that thread: send refuses messages to it from
  // others. Its chain is empty, so messages go straight to DefWindowProcA.
  static HWND desktop = [] {
    auto w = std::make_shared<Wnd>();
    w->cls = find_class("#32769");
    w->style = WS_VISIBLE;
    w->rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    w->thread = this_thread_state();
    w->thread_id = std::this_thread::get_id();
    w->h = HWND::from_u32(windows().add(w));
    return w->h;
  }();
  return desktop;
}

HWND GetWindow(HWND h, UINT cmd) {
  auto w = find(h);
  if (!w) return HWND{};
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_CHILD) return w->children.empty() ? HWND{} : w->children.front();
  // Siblings are the parent's children, or, without a parent, the non-child windows of the same
  // thread. Order is list order, so with [A, B, C] the next after B is C and the one after C is an
  // empty handle.
  std::vector<HWND> siblings;
  if (auto pw = find(w->parent))
    siblings = pw->children;
  else
    for (HWND t : w->thread->windows)
      if (auto tw = find(t); tw && !(tw->style & WS_CHILD)) siblings.push_back(t);
  auto it = std::find(siblings.begin(), siblings.end(), h);
  if (it == siblings.end()) return HWND{};
  switch (cmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it + 1) == siblings.end() ? HWND{} : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? HWND{} : *(it - 1);
    default: return HWND{};
  }
}

HWND GetTopWindow(HWND h) { return h ? GetWindow(h, GW_CHILD) : HWND{}; }

HWND GetAncestor(HWND h, UINT flags) {
  auto w = find(h);
  if (!w) return HWND{};
  // A root window reports the desktop as its parent here. Other flags climb to the topmost parent,
  // without crossing to owners.
  if (flags == GA_PARENT) return w->parent ? w->parent : GetDesktopWindow();
  while (w->parent) {
    auto p = find(w->parent);
    if (!p) break;
    w = p;
  }
  return w->h;
}

// Looks at strict ancestors, so a window is not its own child. Owner links do not count.
BOOL IsChild(HWND parent, HWND h) {
  auto w = find(h);
  while (w && w->parent) {
    if (w->parent == parent) return TRUE;
    w = find(w->parent);
  }
  return FALSE;
}

namespace {
// Depth first, parent before its children. False means the callback asked to stop, and it passes
// up through the recursion to end the whole walk. The copy of the list and the second lookup allow
// the callback to destroy windows.
bool enum_children(HWND parent, WNDENUMPROC proc, LPARAM param) {
  auto w = find(parent);
  if (!w) return true;
  for (HWND c : std::vector<HWND>(w->children)) {
    if (!find(c)) continue;
    if (!proc(c, param)) return false;
    if (!enum_children(c, proc, param)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  enum_children(parent, proc, param);
  return TRUE;
}

int GetDlgCtrlID(HWND h) {
  auto w = find(h);
  return w ? w->id : 0;
}

// Searches direct children; controls nested deeper are not found. With duplicate ids the first
// match in the list's order is the one used.
HWND GetDlgItem(HWND dlg, int id) {
  auto w = find(dlg);
  if (!w) return HWND{};
  return windows().first_of(w->children, [id](const Wnd& c) { return !c.dead && c.id == id; });
}

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buf, int size) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) {
    copy_out("", buf, size);
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, buf, size));
}

// The flag decides how the same bits are written: 0xFFFFFFFF becomes "-1" when signed and
// "4294967295" when not.
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  std::string s = is_signed ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
  return SetDlgItemTextA(dlg, id, s.c_str());
}

// Accepts spaces, an optional minus when signed, digits, then spaces. Other text, an empty field
// or a value out of range gives 0 with *ok FALSE, so ok is the way to tell a failure from a real
// zero.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed) {
  char buf[64];
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ') ++p;
  bool neg = false;
  if (is_signed && *p == '-') {
    neg = true;
    ++p;
  }
  if (*p < '0' || *p > '9') {
    if (ok) *ok = FALSE;
    return 0;
  }
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Checked after each digit, so a long run of digits is rejected well before v could overflow
    // 64 bits.
    if (v > 0xFFFFFFFFll) {
      if (ok) *ok = FALSE;
      return 0;
    }
  }
  while (*p == ' ') ++p;
  // Signed values must fit an int32 (-2147483648..2147483647).
  const bool out_of_range = is_signed && v > (neg ? 0x80000000ll : 0x7FFFFFFFll);
  if (*p || out_of_range) {
    if (ok) *ok = FALSE;
    return 0;
  }
  if (ok) *ok = TRUE;
  // A negative result comes back as its 32-bit pattern: "-5" returns 0xFFFFFFFB, which the caller
  // casts to int.
  return static_cast<UINT>(neg ? -v : v);
}

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessageA(c, msg, wp, lp) : 0;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  return SendDlgItemMessageA(dlg, id, BM_SETCHECK, check, 0), TRUE;
}
UINT IsDlgButtonChecked(HWND dlg, int id) { return static_cast<UINT>(SendDlgItemMessageA(dlg, id, BM_GETCHECK, 0, 0)); }
BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  // Covers each id in the range, both ends included. Ids without a control are harmless, as the
  // send then returns 0.
  for (int i = first; i <= last; ++i) SendDlgItemMessageA(dlg, i, BM_SETCHECK, i == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

LONG_PTR GetWindowLongPtrA(HWND h, int index) {
  auto w = find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
    case GWLP_USERDATA: return w->user_data;
    // The top handle may be an object tag below 0x10000 and not an address, so the value must be
    // called through CallWindowProcA.
    case GWLP_WNDPROC: return w->chain.empty() ? 0 : static_cast<LONG_PTR>(w->chain.back().handle);
    case GWLP_HINSTANCE: return static_cast<LONG_PTR>(w->inst.to_u32());
    case GWL_ID: return w->id;
    default:
      if (w->is_dialog && index >= 0) {
        if (index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dlg_proc);
        auto it = w->dlg_longs.find(index);
        return it == w->dlg_longs.end() ? 0 : it->second;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR value) {
  auto w = find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const LONG_PTR prev = GetWindowLongPtrA(h, index);
  switch (index) {
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); break;
    case GWLP_USERDATA: w->user_data = value; break;
    case GWLP_HINSTANCE: w->inst = plat::FromParam<HINSTANCE>(value); break;
    case GWL_ID: w->id = static_cast<int>(value); break;
    case GWLP_WNDPROC: {
      if (!value) return 0;
      const auto handle = static_cast<uintptr_t>(value);
      // Putting back an entry that is already in the chain (a subclass restoring the procedure it
      // replaced) makes it the top again: the entries above it are gone, as when the window's
      // procedure is replaced by the one saved earlier.
      for (size_t i = w->chain.size(); i-- > 0;)
        if (w->chain[i].handle == handle) {
          w->chain.resize(i + 1);
          return prev;
        }
      // Object entries are small tags, never procedures: one that is no longer in the chain is refused.
      if (handle < 0x10000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      ProcEntry e;
      e.handle = handle;
      e.proc = reinterpret_cast<WNDPROC>(value);
      // A procedure not yet in the chain goes on top and the old entries stay below, so the
      // returned prev can still be called or put back.
      w->chain.push_back(e);
      break;
    }
    default:
      if (w->is_dialog && index >= 0) {
        if (index == DWLP_DLGPROC)
          w->dlg_proc = reinterpret_cast<DLGPROC>(value);
        else
          w->dlg_longs[index] = value;
        break;
      }
      return 0;
  }
  return prev;
}

LRESULT CallWindowProcA(WNDPROC entry, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!entry) return 0;
  const auto value = reinterpret_cast<uintptr_t>(entry);
  // Real procedure addresses lie at or above 0x10000 and are called directly; smaller values are
  // tags to be looked up in the window's chain.
  if (value >= 0x10000) return entry(h, msg, wp, lp);
  auto w = find(h);
  if (!w) return 0;
  auto ts = w->thread;
  MSG m{h, msg, wp, lp, GetTickCount(), plat::win::CursorPos()};
  ts->current.push_back(m);
  // Counts like a send, so if this call destroys the window, the final step waits until the
  // handler has returned.
  ++w->depth;
  LRESULT r = 0;
  // Runs the entry with this tag, and an object entry that does not handle the message passes it
  // further down. A tag no longer in the chain matches nothing and the result stays 0.
  for (size_t i = w->chain.size(); i-- > 0;)
    if (w->chain[i].handle == value) {
      r = plat::win::detail::call_entry_at_public(w, i, msg, wp, lp);
      break;
    }
  --w->depth;
  ts->current.pop_back();
  plat::win::detail::finish_if_idle(w);
  return r;
}
