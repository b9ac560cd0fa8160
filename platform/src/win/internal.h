// The window layer's internal records: the handle tables, the window record and the per-thread state.
#pragma once

#include <plat/base/assert.h>
#include <plat/sys/clock.h>
#include <plat/win/controls.h>
#include <plat/win/dialog.h>
#include <plat/win/recorded.h>
#include <plat/win/window.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat::win::detail {

// A table of 32-bit handles: index in the low 20 bits, a generation count (1..4095) above, so that a
// freed slot's old handle never finds the object that reuses it. Two tables whose handles may meet in
// one parameter (device contexts and GDI objects) take index ranges apart through `index_base`.
template <typename T>
class HandleTable {
 public:
  explicit HandleTable(uint32_t index_base = 0) : base_(index_base) {}
  uint32_t add(std::shared_ptr<T> obj) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      if (index == 0) {
        slots_.push_back({});  // index 0 is never used: handle 0 is null
        index = 1;
      }
      PLAT_ASSERT(base_ + index < (1u << 20));
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.generation = static_cast<uint16_t>((s.generation % 4095) + 1);
    s.obj = std::move(obj);
    return (base_ + index) | (static_cast<uint32_t>(s.generation) << 20);
  }
  std::shared_ptr<T> get(uint32_t h) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t index = slot_of(h);
    if (index == 0 || index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    if (s.generation != (h >> 20) || !s.obj) return nullptr;
    return s.obj;
  }
  bool remove(uint32_t h) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t index = slot_of(h);
    if (index == 0 || index >= slots_.size()) return false;
    Slot& s = slots_[index];
    if (s.generation != (h >> 20) || !s.obj) return false;
    s.obj.reset();
    free_.insert(free_.begin(), index);  // reuse the oldest free slot last
    return true;
  }
  // The first of `handles` whose live object satisfies `pred`, all looked up under one lock (`pred` must
  // not call into the table); a null handle when none does.
  template <typename H, typename Pred>
  H first_of(const std::vector<H>& handles, Pred pred) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const H& h : handles) {
      const uint32_t index = slot_of(h.to_u32());
      if (index == 0 || index >= slots_.size()) continue;
      const Slot& s = slots_[index];
      if (s.generation == (h.to_u32() >> 20) && s.obj && pred(*s.obj)) return h;
    }
    return H{};
  }
  template <typename F>
  void for_each(F f) const {
    std::vector<std::pair<uint32_t, std::shared_ptr<T>>> all;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (uint32_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].obj)
          all.emplace_back((base_ + i) | (static_cast<uint32_t>(slots_[i].generation) << 20), slots_[i].obj);
    }
    for (auto& [h, o] : all) f(h, o);
  }

 private:
  struct Slot {
    uint16_t generation = 0;
    std::shared_ptr<T> obj;
  };
  // The slot of a handle; 0 (never used) for a handle outside this table's range.
  uint32_t slot_of(uint32_t h) const {
    const uint32_t index = h & 0xFFFFF;
    return index < base_ ? 0 : index - base_;
  }
  uint32_t base_ = 0;
  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

struct ClassInfo {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE inst{};
  HCURSOR cursor{};
  HBRUSH background{};
  bool builtin = false;
};

// One entry of a window's procedure chain.
struct ProcEntry {
  uintptr_t handle = 0;  // the WNDPROC value for plain entries, a small tag value for object entries
  WNDPROC proc = nullptr;
  Window* obj = nullptr;
  DWORD map_id = 0;
  bool final_message = false;
};

// Per-control model data of the built-in classes.
struct ControlData {
  virtual ~ControlData() = default;
};

struct ThreadState;

struct Wnd {
  HWND h{};
  std::shared_ptr<ClassInfo> cls;
  DWORD style = 0, ex_style = 0;
  HWND parent{}, owner{};
  std::vector<HWND> children;  // z-order = creation order; first is top
  int id = 0;
  HINSTANCE inst{};
  LONG_PTR user_data = 0;
  std::map<int, LONG_PTR> dlg_longs;
  std::string text;
  RECT rect{};  // window rectangle in the parent's client coordinates (screen for top-level)
  std::vector<ProcEntry> chain;  // back() is the top
  std::shared_ptr<ThreadState> thread;
  std::thread::id thread_id;
  bool destroying = false;  // WM_DESTROY sent
  std::atomic<bool> dead{false};  // WM_NCDESTROY done; handle freed (read by posting threads)
  int depth = 0;            // dispatches running to this window
  bool final_pending = false;
  std::vector<Window*> final_objects;
  bool invalid = false, erase = false, redraw = true;
  RECT update{};
  HFONT font{};
  std::unique_ptr<ControlData> data;
  std::vector<DisplayEntry> display;
  std::vector<DisplayEntry> display_outside;
  uint64_t creation_serial = 0;
  bool is_dialog = false;
  DLGPROC dlg_proc = nullptr;
  int def_id = 0;
  uint32_t paint_streak = 0;
};

struct Hook {
  HHOOK h{};
  HOOKPROC proc = nullptr;
  bool removed = false;
};

struct TimerMsg {
  HWND hwnd{};
  uintptr_t id = 0;
  std::shared_ptr<std::function<void()>> target;
};

struct ThreadState {
  DWORD thread_id = 0;
  std::mutex mutex;  // guards posted and quit (other threads post)
  plat::StopFlag wake;  // raised by a post, so that a waiting GetMessageA looks again
  std::deque<MSG> posted;
  bool quit = false;
  int quit_code = 0;
  std::deque<InputEvent> input;
  std::deque<DWORD> input_times;
  std::vector<HWND> windows;  // this thread's windows in creation order
  std::vector<std::shared_ptr<Hook>> hooks;  // newest last
  std::deque<TimerMsg> taken_timers;
  HWND focus{}, active{}, capture{};
  BYTE key_state[256] = {};
  std::vector<MSG> current;  // stack of messages being handled
  MSG last_retrieved{};
  // double-click detection
  UINT last_down_msg = 0;
  HWND last_down_hwnd{};
  DWORD last_down_time = 0;
  POINT last_down_pt{};
  std::vector<std::shared_ptr<std::function<void()>>> timer_targets;  // callbacks of retrieved timer messages
  HMENU tracked_menu{};
};

HandleTable<Wnd>& windows();
// Live-object counts of the tables kept elsewhere (plat::win::LiveGdiObjectCounts).
void CountLiveGdiObjects(std::map<DWORD, size_t>& counts);
void CountLiveIcons(std::map<DWORD, size_t>& counts);
void CountLiveImageLists(std::map<DWORD, size_t>& counts);
std::shared_ptr<Wnd> find(HWND h);
std::shared_ptr<ThreadState> this_thread_state();
std::shared_ptr<ClassInfo> find_class(const std::string& name);
void ensure_setup();
// Offers a retrieved message to the window objects from its window up through the parents; true when one
// consumed it (it is then neither translated nor dispatched).
bool pre_translate_walk(MSG* m);

// Sends through the window's chain with the layer's bookkeeping (current message, observers, depth).
LRESULT send(HWND h, UINT msg, WPARAM w, LPARAM l, bool posted = false);
LRESULT call_entry_at(const std::shared_ptr<Wnd>& w, size_t index, UINT msg, WPARAM wp, LPARAM lp);
LRESULT call_entry_at_public(const std::shared_ptr<Wnd>& w, size_t index, UINT msg, WPARAM wp, LPARAM lp);
std::shared_ptr<Wnd> create_window(DWORD ex_style, const char* class_name, const char* text, DWORD style, int x,
                                   int y, int cx, int cy, HWND parent, HMENU menu_or_id, HINSTANCE inst,
                                   LPVOID param, Window* obj, bool creation_to_default_only);
// Sends WM_COMMAND (MAKEWPARAM(id, code), control) to the control's parent.
void notify_parent_command(HWND ctl, UINT code);
LRESULT notify_parent(HWND ctl, NMHDR* hdr);
// Marks a window invalid (whole client area).
void invalidate(HWND h, bool erase);
// The control's text stored by the default procedure.
std::string& text_of(Wnd& w);
std::string class_of(HWND h);
bool class_is(HWND h, const char* name);
LRESULT default_ctlcolor(HDC dc, UINT msg);
// Records a control face in the window's display list (while painting).
void record_face(HWND h, ControlFace face);
// Asks the parent for a control's colours (WM_CTLCOLOR* with a fresh DC) and fills the face's reply.
void ask_colors(HWND ctl, UINT msg, ControlFace& face, HWND ask = HWND{});
// The default painting of a basic control: validates, asks the colour message (0: none) and records
// the face (its disabled state from the window's style).
void paint_face(HWND h, ControlFace face, UINT color_message);
void observe(const MSG& m, bool posted);
POINT client_origin_screen(HWND h);
void set_focus_after_hide_or_destroy(HWND h);
template <typename T>
T* data_of(HWND h) {
  auto w = find(h);
  if (!w) return nullptr;
  return dynamic_cast<T*>(w->data.get());
}
// The built-in class procedures.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT RichEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT AnimateProc(HWND, UINT, WPARAM, LPARAM);
LRESULT HeaderProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TreeViewProc(HWND, UINT, WPARAM, LPARAM);
// DC core
HDC make_dc(HWND h, bool whole_window, bool paint);
// What a DC draws on: its window (null for the screen and memory DCs) and whether it is a paint DC.
struct DcInfo {
  bool valid = false;
  HWND hwnd{};
  bool whole_window = false, paint = false;
};
DcInfo dc_info(HDC dc);
// Whether a screen point inside a window's rectangle falls outside the window's region (SetWindowRgn);
// false for a window without one.
bool outside_window_region(HWND h, const RECT& window_rect, POINT screen);
void free_dc(HDC dc);
bool is_builtin_transparent(HWND h);
int compare_nocase(const std::string& a, const std::string& b);
// Copies text into a caller's buffer of `size` bytes (size - 1 at most, terminated); answers bytes copied.
int copy_out(const std::string& s, char* buf, int size);
HWND dialog_of(HWND h);
void record_beep(UINT type);
// Set by the default procedure when an OCM_ message reaches it (the child did not handle it).
bool& reflection_unhandled();
std::vector<HCURSOR> cursor_history();
void clear_cursor_history();
void set_screen(int cx, int cy);
bool dialog_is_ancestor_of(HWND dlg, HWND h);

}  // namespace plat::win::detail
