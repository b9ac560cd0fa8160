// Resource tables per module handle.
#include <plat/res/resources.h>

#include <plat/base/assert.h>
#include <plat/sys/module.h>

#include <map>
#include <mutex>

namespace plat::res {
namespace {

// One module's resources. Each kind has its own map, so a string and a dialog may share an id.
struct ModuleTables {
  std::map<UINT, std::string> strings;
  std::map<UINT, DialogTemplate> dialogs;
  std::map<UINT, uint32_t> clips;
  // Each id maps to the cursor's handle and its hot spot.
  std::map<UINT, std::pair<HCURSOR, POINT>> cursors;
};

// Module cursors take handle values above the stock cursors' ids (which are below 0x10000).
uint32_t g_next_cursor = 0x10000;

// Guards the tables and g_next_cursor. It is not recursive, so a function holding it must not call
// another one here that locks.
std::mutex g_mutex;
std::map<uint32_t, ModuleTables>& tables() {
  // Allocated once and never destroyed, so modules can still unregister while static objects are
  // torn down at exit.
  static auto* t = new std::map<uint32_t, ModuleTables>;
  return *t;
}

}  // namespace

void RegisterStrings(HMODULE module, const std::vector<StringEntry>& strings) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& t = tables()[module.to_u32()];
  // Null text is stored as an empty string. A repeated id replaces the earlier text, and the
  // module's other strings stay.
  for (const auto& s : strings) t.strings[s.id] = s.text ? s.text : "";
}

void RegisterDialog(HMODULE module, UINT id, DialogTemplate tmpl) {
  std::lock_guard<std::mutex> lock(g_mutex);
  tables()[module.to_u32()].dialogs[id] = std::move(tmpl);
}

void RegisterClip(HMODULE module, UINT id, uint32_t frames) {
  std::lock_guard<std::mutex> lock(g_mutex);
  tables()[module.to_u32()].clips[id] = frames;
}

HCURSOR RegisterCursor(HMODULE module, UINT id, POINT hot) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& c = tables()[module.to_u32()].cursors;
  auto it = c.find(id);
  // Registering an id again moves only the hot spot; the handle stays the same, so copies already
  // given out still match.
  if (it != c.end()) {
    it->second.second = hot;
    return it->second.first;
  }
  const HCURSOR h = HCURSOR::from_u32(g_next_cursor++);
  c[id] = {h, hot};
  return h;
}

HCURSOR FindCursor(HMODULE module, UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Uses find, not operator[], so that asking about an unknown module does not create an empty
  // entry for it.
  auto it = tables().find(module.to_u32());
  if (it == tables().end()) return HCURSOR{};
  auto c = it->second.cursors.find(id);
  return c == it->second.cursors.end() ? HCURSOR{} : c->second.first;
}

void UnregisterModule(HMODULE module) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The cursor counter is not reset, so a module that registers again gets new cursor handles.
  tables().erase(module.to_u32());
}

std::optional<std::string> FindString(HMODULE module, UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = tables().find(module.to_u32());
  if (it == tables().end()) return std::nullopt;
  auto s = it->second.strings.find(id);
  if (s == it->second.strings.end()) return std::nullopt;
  // The copy is made under the lock, so the result stays usable after the module is unregistered.
  return s->second;
}

std::optional<DialogTemplate> FindDialog(HMODULE module, UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = tables().find(module.to_u32());
  if (it == tables().end()) return std::nullopt;
  auto d = it->second.dialogs.find(id);
  if (d == it->second.dialogs.end()) return std::nullopt;
  return d->second;
}

std::optional<uint32_t> FindClip(HMODULE module, UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = tables().find(module.to_u32());
  if (it == tables().end()) return std::nullopt;
  auto c = it->second.clips.find(id);
  if (c == it->second.clips.end()) return std::nullopt;
  return c->second;
}

HMODULE PlatformModule() { return plat::this_module(); }

std::optional<std::string> LoadStringSearch(HMODULE caller, UINT id) {
  // An empty string that is registered still counts as found and hides the platform's own entry.
  if (auto s = FindString(caller, id)) return s;
  return FindString(PlatformModule(), id);
}

}  // namespace plat::res

int LoadStringA(HINSTANCE inst, UINT id, LPSTR buf, int size) {
  PLAT_ASSERT(buf != nullptr);
  if (size <= 0) return 0;
  auto s = plat::res::FindString(inst, id);
  if (!s) {
    buf[0] = '\0';
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // One byte is kept for the terminator: "Hello" with size 4 stores "Hel" and returns 3.
  const int n = std::min<int>(static_cast<int>(s->size()), size - 1);
  s->copy(buf, static_cast<size_t>(n));
  buf[n] = '\0';
  return n;
}
