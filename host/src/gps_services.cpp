/*
 * Stands in for the host services that a GPS component calls: menus, commands, keys, status texts,
 * message boxes, dialog owners, positions and a drawing layer. Most methods write the call to the
 * framework's record and give a simple answer, while commands, states, keys and captions are also
 * kept so that the host can look them up or act on them. Two paths lead back out: press_key calls
 * the sink that registered a key, and SetPosition passes a fix to the hooks. Menus, commands and
 * keys draw their ids from the same counter, so an id names one of them.
 */
#include "gps_services.h"

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/sys/dl.h>
#include <plat/win/menu.h>

#include <algorithm>
#include <filesystem>

namespace host {

namespace {

std::string Text(BSTR b) { return plat::bstr_to_cp1252(b); }

// A text as a BSTR, an empty one allocated too (a given empty text, not a missing one).
BSTR NewText(const std::string& text) {
  return text.empty() ? SysAllocStringLen(nullptr, 0) : plat::bstr_from_cp1252(text);
}

}  // namespace

const std::vector<IID>& GpsServices::iids() {
  static const std::vector<IID> list = {
      IID_IQuorvelFramework_CommandMenu,    IID_IQuorvelFramework_KeyCommandHost, IID_IQuorvelFramework_StatusText,
      IID_IQuorvelFramework_MessageBox,     IID_IQuorvelFramework_FileDialog,     IID_IQuorvelFramework_GpsHostService,
      IID_IQuorvelFramework_HostService16,  IID_IQuorvelFramework_HostService17,  IID_IQuorvelFramework_HostService18,
      IID_IQuorvelFramework_HostService19,  IID_IQuorvelFramework_RadarRouteHost, IID_ITavellexWizard,
  };
  return list;
}

// The entry carries S_OK whatever the calling method returns, so a refused call such as
// UnregisterKey with an unknown id looks successful in the record. Without a framework the text is
// dropped.
void GpsServices::record(const std::string& call) {
  if (framework) framework->note(-1, "host", call, S_OK);
}

HRESULT GpsServices::BeginCommands(SHORT cookie) {
  record("command menu begin(" + std::to_string(cookie) + ")");
  return S_OK;
}

HRESULT GpsServices::EndCommands(SHORT cookie) {
  record("command menu end(" + std::to_string(cookie) + ")");
  return S_OK;
}

HRESULT GpsServices::AddMenu(SHORT cookie, LONG* id, LONG, BSTR text, BSTR, BSTR help, HICON, LONG voiceIndex) {
  if (!id) return E_POINTER;
  *id = next_id_++;
  record("menu(" + std::to_string(cookie) + ", " + Text(text) + ", " + Text(help) + ", voice " +
         std::to_string(voiceIndex) + ") id " + std::to_string(*id));
  return S_OK;
}

HRESULT GpsServices::AddCommand(SHORT cookie, LONG* id, LONG, BSTR text, BSTR, BSTR shortcut, BSTR, BSTR,
                                LONG position, LONG, LONG) {
  if (!id) return E_POINTER;
  *id = next_id_++;
  commands_.push_back({cookie, *id, position, Text(text)});
  record("command(" + std::to_string(cookie) + ", " + Text(text) + ", " + Text(shortcut) + ", position " +
         std::to_string(position) + ") id " + std::to_string(*id));
  return S_OK;
}

// The id is not checked against commands_, so a state may be set for an id that was never handed
// out. A later call for the same id replaces the state.
HRESULT GpsServices::SetCommandState(SHORT, LONG id, LONG state) {
  auto it = std::find_if(states_.begin(), states_.end(), [&](const auto& s) { return s.first == id; });
  if (it == states_.end()) {
    states_.emplace_back(id, state);
  } else {
    it->second = state;
  }
  return S_OK;
}

// 0 is also the answer for an id whose state was never set.
LONG GpsServices::state_of(LONG id) const {
  for (const auto& s : states_) {
    if (s.first == id) return s.second;
  }
  return 0;
}

// The sink is held until UnregisterKey removes the entry. The modifier is recorded but not stored,
// so press_key cannot tell two registrations of one key apart by it.
HRESULT GpsServices::RegisterKey(LONG key, LONG modifier, BSTR text, IUnknown* sink, LONG, LONG* id) {
  if (!id || !sink) return E_POINTER;
  *id = next_id_++;
  keys_.push_back({*id, key, sink});
  record("key command(" + std::to_string(key) + ", " + std::to_string(modifier) + ", " + Text(text) + ") id " +
         std::to_string(*id));
  return S_OK;
}

HRESULT GpsServices::UnregisterKey(LONG id) {
  const size_t before = keys_.size();
  keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [&](const Key& k) { return k.id == id; }), keys_.end());
  record("key command removed(" + std::to_string(id) + ")");
  return keys_.size() < before ? S_OK : E_INVALIDARG;
}

// Serves the first registration of the key. True means that the sink was called, not that it used
// the key: that answer is in handled, and the call's result is ignored.
bool GpsServices::press_key(LONG key, LONG* handled) {
  for (const Key& k : keys_) {
    if (k.key != key) continue;
    LONG number = 0;
    // The sink knows its keys by their 1-based place among its own registrations. With keys
    // registered by sinks A, B, A in that order, the third is number 2. Removing an earlier key of
    // the same sink shifts the later numbers down.
    for (const Key& other : keys_) {
      if (other.sink.get() == k.sink.get()) ++number;
      if (other.id == k.id) break;
    }
    plat::ComPtr<IUnknown> sink = k.sink;  // alive through the call
    plat::ComPtr<IQuorvelFramework_GpsRouteSink> route;
    if (FAILED(sink->QueryInterface(IID_IQuorvelFramework_GpsRouteSink, route.put_void())) || !route) return false;
    route->KeyCommand(number, 1, 0, handled);
    return true;
  }
  return false;
}

HRESULT GpsServices::SetText(SHORT cookie, BSTR text) {
  record("status text(" + std::to_string(cookie) + ", " + Text(text) + ")");
  return S_OK;
}

HRESULT GpsServices::ShowMessageText(SHORT cookie, BSTR text) {
  record("status message(" + std::to_string(cookie) + ", " + Text(text) + ")");
  return S_OK;
}

// The box is modal, so the record is written after the user has answered and can include the
// button.
HRESULT GpsServices::Show(BSTR text, BSTR title, LONG style, LONG* answer) {
  if (!answer) return E_POINTER;
  const std::string t = Text(text);
  const std::string caption = Text(title);
  *answer = MessageBoxA(top_window, t.c_str(), caption.c_str(), static_cast<UINT>(style));
  record("message box(" + caption + ": " + t + ") = " + std::to_string(*answer));
  return S_OK;
}

// A failing owner_result is returned as it is, with a null window. Otherwise owner_window is used,
// or top_window when none is set.
HRESULT GpsServices::DialogOwner(LONG kind, HWND* window) {
  if (!window) return E_POINTER;
  *window = SUCCEEDED(owner_result) ? (owner_window ? owner_window : top_window) : nullptr;
  record("file dialog(" + std::to_string(kind) + ")");
  return owner_result;
}

// Follows the same owner rule as DialogOwner, but for window kind 6 alone; other kinds are
// recorded and refused.
HRESULT GpsServices::GetHostWindow(HWND* window, LONG which) {
  if (!window) return E_POINTER;
  *window = nullptr;
  record("host window(" + std::to_string(which) + ")");
  if (which != 6) return E_INVALIDARG;
  if (SUCCEEDED(owner_result)) *window = owner_window ? owner_window : top_window;
  return owner_result;
}

HRESULT GpsServices::SetButtonCaption(BSTR caption) {
  const std::string text = Text(caption);
  captions.push_back(text);
  record("radar button caption(" + text + ")");
  return S_OK;
}

// All seven outputs are required, and nothing is written if one is missing. The caller owns both
// texts, which are allocated even when empty.
HRESULT GpsServices::GetRadarToggleCommand(BSTR* text, BSTR* text2, LONG* a, LONG* b, LONG* c, LONG* d, LONG* e) {
  if (!text || !text2 || !a || !b || !c || !d || !e) return E_POINTER;
  const ToggleCommand& t = radar_toggle;
  *text = NewText(t.text);
  *text2 = NewText(t.text2);
  *a = t.a;
  *b = t.b;
  *c = t.c;
  *d = t.d;
  *e = t.e;
  record("radar toggle command() -> " + t.text + ", " + t.text2 + ", " + std::to_string(t.a) + ", " +
         std::to_string(t.b) + ", " + std::to_string(t.c) + ", " + std::to_string(t.d) + ", " + std::to_string(t.e));
  return S_OK;
}

HRESULT GpsServices::SetPosition(double x, double y, double elevation, double heading, double speed, LONG status,
                                 double time) {
  record("gps position(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(elevation) + ", " +
         std::to_string(heading) + ", " + std::to_string(speed) + ", " + std::to_string(status) + ", " +
         std::to_string(time) + ")");
  // Checked before the casts below because converting a double outside the uint32_t range is
  // undefined. A fix out of range is still recorded and answered with S_OK, but no hook sees it.
  // The casts drop the fraction: 12.9 becomes 12.
  const bool inRange = x >= 0.0 && x <= 4294967295.0 && y >= 0.0 && y <= 4294967295.0;  // false for NaN
  if (!inRange || fix_hooks_.empty()) return S_OK;
  const DrawnFix fix{static_cast<uint32_t>(x), static_cast<uint32_t>(y), elevation, heading, speed, status, time};
  // A copy: a hook may add or remove hooks.
  const std::vector<std::pair<int32_t, FixHook>> hooks = fix_hooks_;
  // As the loop walks the copy, a hook removed by an earlier one still runs this time, and a hook
  // added now waits for the next fix.
  for (const auto& [id, hook] : hooks)
    if (hook) hook(fix);
  return S_OK;
}

int32_t GpsServices::add_fix_hook(FixHook hook) {
  const int32_t id = next_hook_++;
  fix_hooks_.emplace_back(id, std::move(hook));
  return id;
}

void GpsServices::remove_fix_hook(int32_t id) {
  fix_hooks_.erase(std::remove_if(fix_hooks_.begin(), fix_hooks_.end(), [&](const auto& h) { return h.first == id; }),
                   fix_hooks_.end());
}

HRESULT GpsServices::ResetPosition(LONG a, LONG b) {
  record("gps position reset(" + std::to_string(a) + ", " + std::to_string(b) + ")");
  return S_OK;
}

// The folder of the platform library as loaded in this process; empty when it is not loaded, since
// GetModuleHandleA does not load it.
std::string GpsServices::default_wizard_folder() {
  HMODULE platform = GetModuleHandleA("libquorvel_platform.so");
  if (!platform) return {};
  return std::filesystem::path(plat::module_file_path(platform)).parent_path().string();
}

HRESULT GpsServices::GetWizardFolder(BSTR* folder) {
  if (!folder) return E_POINTER;
  *folder = plat::bstr_from_cp1252(wizard_folder);
  record("wizard folder(" + wizard_folder + ")");
  return S_OK;
}

// Knows one name, matched with its case; a null name counts as empty and is refused.
HRESULT GpsServices::GetLayer(BSTR name, IUnknown** layer) {
  if (!layer) return E_POINTER;
  *layer = nullptr;
  const std::string text = name ? plat::bstr_to_cp1252(name) : std::string();
  if (text != "DrawLayer" || !framework) {
    record("layer \"" + text + "\" -> none");
    return E_INVALIDARG;
  }
  // Made on the first request and then kept, so later requests get the same layer.
  if (!draw_layer_) {
    // Through the map's layer factory, as any layer is made.
    plat::ComPtr<IQuorvelFramework_MapLayers2> layers;
    HRESULT hr = framework->GetControllingUnknown()->QueryInterface(IID_IQuorvelFramework_MapLayers2, layers.put_void());
    if (SUCCEEDED(hr)) hr = layers->CreateLayer(kDrawLayerKind, draw_layer_.put());
    if (FAILED(hr) || !draw_layer_) {
      // Left empty after a failure, so the next request tries again. A factory that reports
      // success but gives no layer becomes E_FAIL.
      draw_layer_.reset();
      record("layer \"DrawLayer\" -> none");
      return FAILED(hr) ? hr : E_FAIL;
    }
  }
  // The caller gets a reference of its own to release; draw_layer_ keeps this object's.
  record("layer \"DrawLayer\"");
  *layer = draw_layer_.get();
  (*layer)->AddRef();
  return S_OK;
}

}  // namespace host
