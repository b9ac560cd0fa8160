// The registry functions, the handle table, and the stack of stores (the file store at the bottom,
// stores pushed by tests above it).
#include <plat/sys/registry.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <plat/base/assert.h>
#include <plat/base/winerror.h>

#include "sys/registry_backend.h"

namespace plat::reg {

namespace {

// An entry keeps a path, not a pointer to the key, because a change replaces the whole store with
// an edited copy. Each call looks the path up again, so a handle outlives its key: it then answers
// ERROR_BADKEY, and works again if a key is made at the same path.
struct HandleEntry {
  Backend* backend = nullptr;  // null: the slot is free
  std::string folded;          // the key's folded full path
  REGSAM access = 0;
};

// `backend` is set in either case; `owned` holds the same object only when the stack entry is to
// destroy it.
struct StackEntry {
  uint32_t token = 0;
  Backend* backend = nullptr;
  std::unique_ptr<Backend> owned;  // null for the process store
};

// The mutex guards all the fields below and also the contents of the stores they reach. The
// helpers that take a Registry& do not lock, so their callers must already hold it.
struct Registry {
  std::mutex mutex;
  // The path is fixed when the store is made; later changes to the environment do not move it.
  std::unique_ptr<FileBackend> process;  // made at first use
  std::vector<StackEntry> stack;         // above the process store
  // The offset keeps 0 out of the valid values: index 0 is handle 1.
  std::vector<HandleEntry> handles;      // handle value = index + 1
  // Starts at 1 because push_memory_store answers 0 for text that does not parse.
  uint32_t next_token = 1;

  FileBackend& process_store() {
    if (!process) process = std::make_unique<FileBackend>(default_registry_path());
    return *process;
  }
  Backend& top() { return stack.empty() ? process_store() : *stack.back().backend; }
};

Registry& registry() {
  static Registry* r = new Registry();  // never destroyed: handles may be closed during exit
  return *r;
}

constexpr REGSAM kAllAccess = KEY_ALL_ACCESS;

// What a handle names: the store, the key's folded path, and the access it was opened with.
struct Resolved {
  Backend* backend = nullptr;
  std::string folded;
  REGSAM access = 0;
  bool root = false;
};

// The two predefined keys take no slot and follow whichever store is on top. Every other handle is
// tied to the store it was opened in.
DWORD resolve(Registry& r, HKEY key, Resolved& out) {
  uint32_t v = handle_to_u32(key);
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) {
    out.backend = &r.top();
    out.folded = fold(key == HKEY_LOCAL_MACHINE ? kLocalMachine : kClassesRoot);
    out.access = kAllAccess;
    out.root = true;
    return ERROR_SUCCESS;
  }
  // The test for 0 must come first, since v - 1 would wrap around.
  if (v == 0 || v > r.handles.size() || !r.handles[v - 1].backend) return ERROR_INVALID_HANDLE;
  const HandleEntry& e = r.handles[v - 1];
  // A handle from a covered store is refused but keeps its slot, so it is valid again after the
  // pop. Comparing the backend rather than the stack position also lets process store handles work
  // while push_process_store has that store on top.
  if (e.backend != &r.top()) return ERROR_INVALID_HANDLE;
  out.backend = e.backend;
  out.folded = e.folded;
  out.access = e.access;
  return ERROR_SUCCESS;
}

// Takes the lowest free slot, so a closed value comes back: with 1, 2 and 3 open, closing 2 makes
// the next open return 2, perhaps for another key.
HKEY new_handle(Registry& r, Backend* backend, const std::string& folded, REGSAM access) {
  size_t i = 0;
  while (i < r.handles.size() && r.handles[i].backend) ++i;
  if (i == r.handles.size()) r.handles.emplace_back();
  r.handles[i] = HandleEntry{backend, folded, access};
  return handle_from_u32<HKEY>(static_cast<uint32_t>(i + 1));
}

// `base` must already be folded, as only the components are folded here. With no components the
// result is `base` itself.
std::string child_path(const std::string& base, const std::vector<std::string>& components) {
  std::string p = base;
  for (const auto& c : components) {
    p += '\\';
    p += fold(c);
  }
  return p;
}

// A null name and an empty one both select the default value, the one the file writes as @.
std::string value_key(LPCSTR name) { return fold(name ? std::string_view(name) : std::string_view()); }

// The common start of every call on a key: the store is loaded and sound and the handle is valid.
DWORD begin(Registry& r, HKEY key, Resolved& res) {
  // The store is checked before the handle, so while the file is broken even an invalid handle
  // gets ERROR_BADKEY.
  if (DWORD rc = r.top().ready()) return rc;
  return resolve(r, key, res);
}

// The start of a call on a subkey: as begin, then `sub_key` is a valid path below the key (its
// components and folded full path are returned) and no fault is injected for `what` on it.
struct SubKey {
  Resolved res;                    // the key the handle names
  std::vector<std::string> comps;  // the subkey path's components
  std::string target;              // the subkey's folded full path
};

// A null or empty `sub_key` gives no components, so the target is the key itself. Whether the
// target exists is left to the caller.
DWORD begin_sub(Registry& r, HKEY key, LPCSTR sub_key, plat::registry_testing::Fault what, SubKey& sk) {
  if (DWORD rc = begin(r, key, sk.res)) return rc;
  if (DWORD rc = split_key_path(sub_key, sk.comps)) return rc;
  sk.target = child_path(sk.res.folded, sk.comps);
  // Faults match the exact folded path; one set on a parent does not fire for its subkeys.
  return sk.res.backend->fault(what, sk.target);
}

}  // namespace

}  // namespace plat::reg

using namespace plat::reg;

// The requested access is stored with the new handle as given; later calls test it there.
LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD /*options*/, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  SubKey sk;
  if (DWORD rc = begin_sub(r, key, sub_key, plat::registry_testing::Fault::open, sk)) return rc;
  const Resolved& res = sk.res;
  const std::string& target = sk.target;
  // Tells a missing subkey (ERROR_FILE_NOT_FOUND) from a handle whose own key has since been
  // deleted (ERROR_BADKEY).
  if (!res.backend->store().find(target)) return res.backend->store().find(res.folded) ? ERROR_FILE_NOT_FOUND : ERROR_BADKEY;
  *result = new_handle(r, res.backend, target, access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD /*reserved*/, LPSTR /*key_class*/, DWORD /*options*/,
                     REGSAM access, LPSECURITY_ATTRIBUTES /*security*/, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  SubKey sk;
  if (DWORD rc = begin_sub(r, key, sub_key, plat::registry_testing::Fault::create, sk)) return rc;
  const Resolved& res = sk.res;
  const std::string& target = sk.target;
  Store& store = res.backend->store();
  if (!store.find(res.folded)) return ERROR_BADKEY;
  bool created = false;
  // An existing key is opened without going through change(), so no lock file is taken and nothing
  // is written. It also needs no KEY_CREATE_SUB_KEY right.
  if (!store.find(target)) {
    if (!res.root && !(res.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // change() may re-read the file first, so another process can have made the key by now. Then
    // `created` stays false, nothing is written and the disposition says the key was opened.
    DWORD rc = res.backend->change([&](Store& s, bool& changed) -> DWORD {
      std::string made;
      created = s.create(res.folded, sk.comps, made);
      if (made.empty()) return ERROR_BADKEY;  // the parent went away meanwhile
      changed = created;
      return ERROR_SUCCESS;
    });
    if (rc) return rc;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = new_handle(r, res.backend, target, access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyA(HKEY key, LPCSTR sub_key, PHKEY result) {
  return RegCreateKeyExA(key, sub_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result,
                         nullptr);
}

// Reads come from the store in memory. Once the file is loaded, ready() does not look at the disk
// again, so another process's writes show up only after a change made here has re-read the file.
LONG RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  Resolved res;
  if (DWORD rc = begin(r, key, res)) return rc;
  if (!(res.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Key* k = res.backend->store().find(res.folded);
  if (!k) return ERROR_BADKEY;
  auto it = k->values.find(value_key(value_name));
  if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& v = it->second;
  const auto needed = static_cast<DWORD>(v.data.size());
  // The type is reported even when the buffer proves too small.
  if (type) *type = v.type;
  // Without `data` the call is a size query and succeeds. With it, a 4-byte value and *size of 2
  // give ERROR_MORE_DATA and *size of 4.
  if (data) {
    if (*size < needed) {
      // The caller's buffer stays untouched, so a caller reading straight into a variable keeps it.
      *size = needed;
      return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data(), which memcpy must not be given.
    if (needed) std::memcpy(data, v.data.data(), needed);
  }
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

// The bytes are stored exactly as passed: no final NUL is added to text, and the size is not
// checked against the type.
LONG RegSetValueExA(HKEY key, LPCSTR value_name, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  Resolved res;
  if (DWORD rc = begin(r, key, res)) return rc;
  if (!(res.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (DWORD rc = res.backend->fault(plat::registry_testing::Fault::write, res.folded)) return rc;
  Value v;
  v.name = value_name ? value_name : "";
  v.type = type;
  if (size) v.data.assign(data, data + size);
  const std::string vk = fold(v.name);
  // The lambda moves out of `v`, so it relies on change() running it at most once.
  return res.backend->change([&](Store& s, bool& changed) -> DWORD {
    Key* k = s.find(res.folded);
    if (!k) return ERROR_BADKEY;
    auto it = k->values.find(vk);
    if (it == k->values.end()) {
      k->values.emplace(vk, std::move(v));
    } else {
      // Setting an identical value leaves `changed` false, so the file is not rewritten and its
      // generation does not grow.
      if (it->second.type == v.type && it->second.data == v.data) return ERROR_SUCCESS;
      it->second.type = v.type;  // the name keeps the case it was created with
      it->second.data = std::move(v.data);
    }
    changed = true;
    return ERROR_SUCCESS;
  });
}

// Skips begin() so that a handle can be closed while the file is broken or another store covers
// its own.
LONG RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  uint32_t v = handle_to_u32(key);
  if (v == 0 || v > r.handles.size() || !r.handles[v - 1].backend) return ERROR_INVALID_HANDLE;
  r.handles[v - 1] = HandleEntry{};
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR value_name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  Resolved res;
  if (DWORD rc = begin(r, key, res)) return rc;
  if (!(res.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (DWORD rc = res.backend->fault(plat::registry_testing::Fault::write, res.folded)) return rc;
  const std::string vk = value_key(value_name);
  return res.backend->change([&](Store& s, bool& changed) -> DWORD {
    Key* k = s.find(res.folded);
    if (!k) return ERROR_BADKEY;
    // An error return makes change() drop its copy, so nothing is written for a missing value.
    if (k->values.erase(vk) == 0) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

namespace {

LONG delete_key(HKEY key, LPCSTR sub_key, bool tree) {
  // Only a tree delete may name the key itself through an empty subkey.
  if (!tree && (!sub_key || !*sub_key)) return ERROR_INVALID_PARAMETER;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  SubKey sk;
  if (DWORD rc = begin_sub(r, key, sub_key, plat::registry_testing::Fault::write, sk)) return rc;
  const Resolved& res = sk.res;
  const std::string& target = sk.target;
  const bool keep_self = sk.comps.empty();  // a tree delete of the key itself empties it
  return res.backend->change([&](Store& s, bool& changed) -> DWORD {
    // These checks run inside the change so that they see the store as re-read under the file
    // lock.
    if (!s.find(target)) return s.find(res.folded) ? ERROR_FILE_NOT_FOUND : ERROR_BADKEY;
    if (!tree && s.has_subkeys(target)) return ERROR_ACCESS_DENIED;
    s.erase_tree(target, keep_self);
    changed = true;
    return ERROR_SUCCESS;
  });
}

}  // namespace

LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key) { return delete_key(key, sub_key, false); }
LONG RegDeleteTreeA(HKEY key, LPCSTR sub_key) { return delete_key(key, sub_key, true); }

namespace plat {

std::string registry_file_in_use() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Pushed stores are ignored. Before first use the answer follows the environment as it is now.
  return r.process ? r.process->path() : default_registry_path();
}

RegistryWriteFailures registry_write_failures() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // The result is copied out while the lock is held, since writes update the same counter.
  return write_failures();
}

// Merges the text into the top store: keys and values are added or overwritten, none are removed.
// The text is parsed in full first, so a bad line changes nothing.
LONG import_registry_text(std::string_view text, std::string* error) {
  Store incoming;
  ParseResult pr = parse_text(text, incoming, false);
  if (!pr.ok) {
    if (error) *error = "line " + std::to_string(pr.line) + ": " + pr.message;
    return ERROR_BADKEY;
  }
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  Backend& b = r.top();
  if (DWORD not_ready = b.ready()) {
    if (error) *error = "the registry in use cannot be read";
    return static_cast<LONG>(not_ready);
  }
  // One change covers the whole import, so it is written once or not at all.
  DWORD rc = b.change([&](Store& store, bool& changed) -> DWORD {
    for (const auto& [folded, key] : incoming.keys) {
      std::vector<std::string> components;
      size_t start = 0;
      // Splits the stored path, not the folded one, so new keys keep their case. For
      // HKEY_LOCAL_MACHINE\Software the separator is at 18, the next part starts at 19, and
      // finding no further separator ends the loop.
      while (start <= key.path.size()) {
        size_t at = key.path.find('\\', start);
        components.push_back(key.path.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
      }
      std::string path;
      if (store.create(std::string(), components, path)) changed = true;
      Key* target = store.find(path);
      if (!target) continue;
      for (const auto& [name, value] : key.values) {
        auto it = target->values.find(name);
        if (it != target->values.end() && it->second == value) continue;
        // Replaces the whole value, name included, so the name takes the imported case, unlike in
        // RegSetValueExA.
        target->values[name] = value;
        changed = true;
      }
    }
    return 0;
  });
  if (rc != 0 && error) *error = "the registry could not be written";
  return static_cast<LONG>(rc);
}

namespace registry_testing {

namespace {

uint32_t push(Registry& r, std::unique_ptr<Backend> owned, Backend* backend) {
  StackEntry e;
  e.token = r.next_token++;
  // The raw pointer must be taken before `owned` is moved from on the next line.
  e.backend = backend ? backend : owned.get();
  e.owned = std::move(owned);
  r.stack.push_back(std::move(e));
  return r.stack.back().token;
}

}  // namespace

uint32_t push_memory_store(std::string_view text, std::string* error) {
  auto backend = std::make_unique<MemoryBackend>();
  // Parsing needs no lock, as nothing else can reach the new store yet.
  ParseResult pr = parse_text(text, backend->store(), false);
  if (!pr.ok) {
    if (error) *error = "line " + std::to_string(pr.line) + ": " + pr.message;
    return 0;
  }
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return push(r, std::move(backend), nullptr);
}

uint32_t push_file_store(const std::string& path) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // The file is not read here but at the first call that needs the store.
  return push(r, std::make_unique<FileBackend>(path), nullptr);
}

uint32_t push_process_store() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return push(r, nullptr, &r.process_store());
}

void pop_store(uint32_t token) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  PLAT_ASSERT_MSG(!r.stack.empty() && r.stack.back().token == token, "registry stores popped out of order");
  // Handles into a store about to be destroyed are freed first; otherwise their pointers would
  // dangle and could match a later store at the same address. The process store is not owned here,
  // so its handles stay open.
  if (Backend* gone = r.stack.back().owned.get()) {
    for (HandleEntry& h : r.handles)
      if (h.backend == gone) h = HandleEntry{};
  }
  r.stack.pop_back();
}

void add_fault(Fault what, std::string_view path, DWORD code) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // An entry made by push_process_store owns nothing and is refused too, which keeps faults out of
  // the process store.
  PLAT_ASSERT_MSG(!r.stack.empty() && r.stack.back().owned, "faults are injected into a pushed store only");
  std::string p(path);
  while (!p.empty() && p.back() == '\\') p.pop_back();
  // The path must have the form child_path builds, folded and without a trailing separator,
  // because fault() compares whole strings.
  r.top().add_fault(what, fold(p), code);
}

std::string dump_store() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  Backend& b = r.top();
  // A store that cannot be loaded gives an empty string, while a loaded one gives at least the
  // header line.
  if (b.ready()) return std::string();
  return format_text(b.store(), b.generation());
}

TextCheck check_registry_text(std::string_view text) {
  TextCheck c;
  Store first;
  ParseResult pr = parse_text(text, first, true);
  if (!pr.ok) {
    c.error = "line " + std::to_string(pr.line) + ": " + pr.message;
    return c;
  }
  c.loaded = true;
  // Saved with the generation it was read with, so that the second parse can be compared on
  // generation as well as content.
  c.saved = format_text(first, pr.generation);
  Store second;
  ParseResult again = parse_text(c.saved, second, true);
  c.reload_equal = again.ok && again.generation == pr.generation && first == second;
  if (!again.ok) c.error = "saved text: line " + std::to_string(again.line) + ": " + again.message;
  return c;
}

}  // namespace registry_testing
}  // namespace plat
