/*
 * Runs the host side that components talk to: it lists them, hands out appearance values, moves
 * focus round a ring of control windows, drives timers and decides which extra services a query
 * finds. add_entry gives a component its cookie and attach_control puts its window in the ring;
 * the window cookie in the entry links the two, so that MoveFocus and activate_control can call
 * back into the right component. Calls made to components and many of those they make are kept
 * through note, for later reading. Cookies and timer ids are positive 16-bit numbers.
 */
#include <host/framework.h>

#include <plat/com/bstr.h>
#include <plat/sys/clock.h>
#include <plat/text/ansi.h>
#include <plat/win/font.h>
#include <plat/win/gdi.h>

#include <algorithm>
#include <atomic>

namespace host {

namespace {

// Compares without regard to case. An empty a matches nothing, not even an empty b, so an entry
// with a blank id field is not found by a blank search.
bool same_text(const std::string& a, const std::string& b) {
  return !a.empty() && _mbsicmp(reinterpret_cast<const unsigned char*>(a.c_str()),
                                reinterpret_cast<const unsigned char*>(b.c_str())) == 0;
}

}  // namespace

std::string CallRecord::text() const {
  return prog_id + " #" + std::to_string(cookie) + " " + call + " = " + plat::hresult_hex(hr);
}

// Strips a last part made of digits alone: "A.B.2" becomes "A.B". "A.B" and "A.B.2x" come back
// whole, and so does a text that ends in a dot.
std::string version_independent(const std::string& prog_id) {
  size_t dot = prog_id.rfind('.');
  if (dot == std::string::npos || dot + 1 >= prog_id.size()) return prog_id;
  for (size_t i = dot + 1; i < prog_id.size(); ++i)
    if (prog_id[i] < '0' || prog_id[i] > '9') return prog_id;
  return prog_id.substr(0, dot);
}

Framework::Framework() {
  // The host's appearance defaults: white fields and lists, a light grey panel, black text.
  appearance_[kAppearanceFieldBackground] = static_cast<LONG>(RGB(255, 255, 255));
  appearance_[kAppearancePanelBackground] = static_cast<LONG>(RGB(240, 240, 240));
  appearance_[kAppearanceListBackground] = static_cast<LONG>(RGB(255, 255, 255));
  appearance_[kAppearanceTextColour] = static_cast<LONG>(RGB(0, 0, 0));
  // Its fonts (the stock GUI font's size, normal and bold) and the field and panel brushes in those
  // colours. Components only borrow them.
  const auto font = [](LONG weight) {
    // A negative height asks GDI for a character height of 11 units, not a cell height.
    return CreateFontA(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Sans Serif");
  };
  // Keeps the handle twice: as a 32-bit number that GetValue can hand out, and in
  // appearance_objects_, from which FinalRelease deletes it.
  const auto keep = [this](LONG id, HGDIOBJ object) {
    appearance_objects_.push_back(object);
    appearance_[id] = static_cast<LONG>(plat::handle_to_u32(object));
  };
  keep(kAppearanceNormalFont, font(FW_NORMAL));
  keep(kAppearanceBoldFont, font(FW_BOLD));
  // The brushes read the colours stored above, so they must be made after them.
  keep(kAppearanceFieldBrush, CreateSolidBrush(static_cast<COLORREF>(appearance_[kAppearanceFieldBackground])));
  keep(kAppearancePanelBrush, CreateSolidBrush(static_cast<COLORREF>(appearance_[kAppearancePanelBackground])));
}

void Framework::FinalRelease() {
  // Timers go first because their callbacks hold a bare this and their entries hold references to
  // sinks.
  kill_all_timers();
  provided_.clear();
  entries_.clear();
  // Every component has let go of the framework by now, so none still paints with these.
  for (HGDIOBJ object : appearance_objects_) DeleteObject(object);
  appearance_objects_.clear();
}

// Withholding wins over providing: an interface in both sets answers E_NOINTERFACE. S_FALSE says
// that neither set has it.
HRESULT Framework::QueryInterfaceOverride(REFIID iid, void** out) {
  if (withheld_.count(iid)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  auto it = provided_.find(iid);
  if (it != provided_.end()) return it->second->QueryInterface(iid, out);
  return S_FALSE;
}

// ---- ComponentList ----

HRESULT Framework::GetCount(SHORT* count) {
  if (!count) return E_POINTER;
  *count = static_cast<SHORT>(entries_.size());
  component_list_log_.push_back("GetCount() -> " + std::to_string(*count));
  return S_OK;
}

HRESULT Framework::GetItem(SHORT index, IUnknown** component, SHORT* cookie) {
  if (!component) return E_POINTER;
  *component = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return E_INVALIDARG;
  // The temporary ComPtr takes a reference and Detach passes it to the caller, who must release
  // it.
  ComponentEntry& e = entries_[static_cast<size_t>(index)];
  *component = plat::ComPtr<IUnknown>(e.component).Detach();
  if (cookie) *cookie = e.cookie;
  component_list_log_.push_back("GetItem(" + std::to_string(index) + ") -> #" + std::to_string(e.cookie));
  return S_OK;
}

HRESULT Framework::GetComponent(SHORT cookie, IUnknown** component) {
  if (!component) return E_POINTER;
  *component = nullptr;
  ComponentEntry* e = entry(cookie);
  if (!e) return E_INVALIDARG;
  *component = plat::ComPtr<IUnknown>(e->component).Detach();
  return S_OK;
}

// The first entry in list order wins. Its id is also tried without the version, so a component
// listed as "A.B.2" is found by "a.b".
HRESULT Framework::GetComponentByProgID(BSTR prog_id, IUnknown** component) {
  if (!component) return E_POINTER;
  *component = nullptr;
  std::string wanted = plat::bstr_to_cp1252(prog_id);
  for (ComponentEntry& e : entries_) {
    if (same_text(e.prog_id, wanted) || same_text(e.versioned, wanted) || same_text(e.independent, wanted) ||
        same_text(version_independent(e.prog_id), wanted)) {
      *component = plat::ComPtr<IUnknown>(e.component).Detach();
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// ---- Appearance ----

HRESULT Framework::GetValue(LONG id, LONG* value) {
  if (!value) return E_POINTER;
  if (id < 1 || id > 10) return E_INVALIDARG;
  *value = appearance_[id];
  return S_OK;
}

// Changes the stored number alone: a new colour does not remake the brush built from the old one,
// and a replaced font or brush handle is still deleted by FinalRelease.
void Framework::set_appearance(LONG id, LONG value) {
  if (id >= 1 && id <= 10) appearance_[id] = value;
}

// ---- Focus ----

ComponentEntry* Framework::entry_for_window(SHORT window_cookie) {
  // Cookie 0 means no window, so it must not match entries whose window_cookie is still 0.
  for (ComponentEntry& e : entries_)
    if (e.window_cookie == window_cookie && window_cookie != 0) return &e;
  return nullptr;
}

HRESULT Framework::MoveFocus(SHORT direction, SHORT mode, SHORT component_cookie, SHORT window_cookie) {
  ComponentEntry* caller = entry(component_cookie);
  note(component_cookie, caller ? caller->prog_id : std::string("host"),
       "MoveFocus(" + std::to_string(direction) + ", " + std::to_string(mode) + ", " +
           std::to_string(component_cookie) + ", " + std::to_string(window_cookie) + ")",
       S_OK);
  auto it = std::find(ring_.begin(), ring_.end(), window_cookie);
  if (it == ring_.end()) return S_OK;  // an unknown window: recorded, otherwise ignored
  size_t n = ring_.size();
  size_t i = static_cast<size_t>(it - ring_.begin());
  bool backward = direction == -1;
  // Adding n before subtracting keeps the unsigned index from going below zero. In a ring of 3,
  // back from index 0 gives (0 + 3 - 1) % 3 = 2, and forward from 2 gives 0. A lone window is its
  // own target.
  SHORT target = ring_[backward ? (i + n - 1) % n : (i + 1) % n];
  focused_ = target;
  if (ComponentEntry* e = entry_for_window(target)) {
    plat::ComPtr<IQuorvelFramework_FocusSink> sink;
    if (SUCCEEDED(e->component->QueryInterface(IID_IQuorvelFramework_FocusSink, sink.put_void()))) {
      // Going backward enters the target at its last field, so that tabbing continues in the same
      // direction.
      HRESULT hr = backward ? sink->FocusLast(target) : sink->FocusFirst(target);
      note(e->cookie, e->prog_id, std::string(backward ? "FocusLast(" : "FocusFirst(") + std::to_string(target) + ")",
           hr);
    }
  }
  // With another mode the focus moves but the active control stays as it was.
  if (mode == -1) activate_control(target);
  return S_OK;
}

void Framework::attach_control(SHORT window_cookie) {
  ring_.push_back(window_cookie);
  if (!active_) activate_control(window_cookie);
}

// The component is not told that it lost activation. Clearing active_ lets the next attach_control
// activate its window.
void Framework::detach_control(SHORT window_cookie) {
  ring_.erase(std::remove(ring_.begin(), ring_.end(), window_cookie), ring_.end());
  if (active_ == window_cookie) active_ = 0;
  if (focused_ == window_cookie) focused_ = 0;
}

void Framework::activate_control(SHORT window_cookie) {
  if (window_cookie == active_) return;
  SHORT old = active_;
  // Set before the components are told, so a call back in for the same window returns at once.
  active_ = window_cookie;
  auto tell = [&](SHORT cookie, SHORT flag) {
    ComponentEntry* e = entry_for_window(cookie);
    if (!e) return;
    plat::ComPtr<IQuorvelFramework_ControlProviderSink> provider;
    if (FAILED(e->component->QueryInterface(IID_IQuorvelFramework_ControlProviderSink, provider.put_void()))) return;
    HRESULT hr = provider->ActivateControl(cookie, flag);
    note(e->cookie, e->prog_id, "ActivateControl(" + std::to_string(cookie) + ", " + std::to_string(flag) + ")", hr);
  };
  // The old control hears 0 before the new one hears -1, so the two are not told to be active
  // together.
  if (old) tell(old, 0);
  if (window_cookie) tell(window_cookie, -1);
}

// ---- Timer ----

HRESULT Framework::SetTimer(LONG ms, IUnknown* sink, SHORT* id) {
  if (!sink || !id) return E_POINTER;
  if (ms <= 0) return E_INVALIDARG;
  Timer t;
  if (FAILED(sink->QueryInterface(IID_IQuorvelFramework_TimerSink, t.sink.put_void())) || !t.sink)
    return E_NOINTERFACE;
  // COM gives one IUnknown pointer per object whichever interface is asked, so kill_timers_of can
  // match on it.
  sink->QueryInterface(IID_IUnknown, t.identity.put_void());
  // A 16-bit id, non-zero and unique among the live timers.
  SHORT new_id = 0;
  // Ids wrap from 32767 to 1 and skip those in use. 65536 tries cover all the positive ids, so
  // ending without one means that none is free.
  for (int tries = 0; tries < 0x10000; ++tries) {
    SHORT candidate = next_timer_;
    next_timer_ = static_cast<SHORT>(next_timer_ == 0x7FFF ? 1 : next_timer_ + 1);
    if (candidate > 0 && !timers_.count(candidate)) {
      new_id = candidate;
      break;
    }
  }
  if (!new_id) return E_OUTOFMEMORY;
  note(-1, "host", "SetTimer(" + std::to_string(ms) + ") id " + std::to_string(new_id), S_OK);
  // Shared by all frameworks in the process, because they use the same timer owner and their own
  // 16-bit ids could collide.
  static std::atomic<uintptr_t> next_thread_timer{1};
  t.thread_timer = next_thread_timer.fetch_add(1);
  uintptr_t thread_timer = t.thread_timer;
  // Stored before the thread timer starts, so that a tick finds its entry.
  timers_.emplace(new_id, std::move(t));
  plat::SetThreadTimer(kHostTimerOwner, thread_timer, static_cast<uint32_t>(ms), [this, new_id] { on_tick(new_id); });
  *id = new_id;
  return S_OK;
}

HRESULT Framework::KillTimer(SHORT id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return E_INVALIDARG;
  plat::KillThreadTimer(kHostTimerOwner, it->second.thread_timer);
  // Moved out of the map first, so the entry is already gone if releasing the sink calls back into
  // the framework.
  Timer t = std::move(it->second);
  timers_.erase(it);
  note(-1, "host", "KillTimer(" + std::to_string(id) + ")", S_OK);
  return S_OK;  // t releases the sink here
}

HRESULT Framework::GetProductText(LONG which, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (which != 1) return E_INVALIDARG;
  *text = plat::bstr_from_cp1252(product_);
  // A null text is an error only when there was something to convert.
  return product_.empty() || *text ? S_OK : E_OUTOFMEMORY;
}

void Framework::on_tick(SHORT id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  plat::ComPtr<IQuorvelFramework_TimerSink> sink = it->second.sink;  // alive through the call
  std::vector<LONG> codes;
  // The swap hands each waiting code to one tick, whichever timer fires first; codes added during
  // OnTimer wait for the next. The iterator is not used after the call, since the sink may kill
  // its own timer.
  codes.swap(tick_codes_);
  LONG none = 0;
  sink->OnTimer(id, codes.empty() ? &none : codes.data(), static_cast<LONG>(codes.size()));
}

size_t Framework::kill_timers_of(IUnknown* component) {
  plat::ComPtr<IUnknown> identity;
  if (!component || FAILED(component->QueryInterface(IID_IUnknown, identity.put_void()))) return 0;
  // Ids are gathered first because KillTimer erases from the map being walked.
  std::vector<SHORT> ids;
  for (auto& [id, t] : timers_)
    if (t.identity.get() == identity.get()) ids.push_back(id);
  for (SHORT id : ids) KillTimer(id);
  return ids.size();
}

void Framework::kill_all_timers() {
  std::vector<SHORT> ids;
  for (auto& [id, t] : timers_) ids.push_back(id);
  for (SHORT id : ids) KillTimer(id);
}

// ---- The host's side ----

void Framework::withhold_service(REFIID iid, bool withhold) {
  if (withhold)
    withheld_.insert(iid);
  else
    withheld_.erase(iid);
}

void Framework::provide_service(REFIID iid, IUnknown* provider) {
  if (provider)
    provided_[iid] = provider;
  else
    provided_.erase(iid);
}

// The result points into entries_, so do not keep it across add_entry or remove_entry.
ComponentEntry* Framework::entry(SHORT cookie) {
  for (ComponentEntry& e : entries_)
    if (e.cookie == cookie) return &e;
  return nullptr;
}

SHORT Framework::add_entry(ComponentEntry e) {
  if (next_cookie_ <= 0) return -1;  // all 32767 cookies used: none is ever given twice
  e.cookie = next_cookie_;
  next_cookie_ = static_cast<SHORT>(next_cookie_ == 0x7FFF ? 0 : next_cookie_ + 1);
  entries_.push_back(std::move(e));
  return entries_.back().cookie;
}

// Returns 0, the "no window" value, once 32767 has been given out; numbers are not reused.
SHORT Framework::next_window_cookie() {
  if (next_window_ <= 0) return 0;
  SHORT c = next_window_;
  next_window_ = static_cast<SHORT>(next_window_ == 0x7FFF ? 0 : next_window_ + 1);
  return c;
}

// Leaves the focus ring and the timers alone; detach_control and kill_timers_of clear those.
void Framework::remove_entry(SHORT cookie) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const ComponentEntry& e) { return e.cookie == cookie; });
  if (it == entries_.end()) return;
  ComponentEntry gone = std::move(*it);
  entries_.erase(it);
  // gone releases the component here, after it left the list
}

void Framework::note(SHORT cookie, const std::string& prog_id, const std::string& call, HRESULT hr) {
  record_.push_back({cookie, prog_id, call, hr, plat::NextSequence()});
}

}  // namespace host
