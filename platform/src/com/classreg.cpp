/*
 * Registers COM classes and creates their objects. Registration writes a module's CLSID, ProgID
 * and type library keys under HKEY_CLASSES_ROOT, and unregistration removes them. Lookups by
 * ProgID or CLSID try the table of in-process factories first and the registry second. For a
 * registry class, CoGetClassObject loads the library, remembers its handle and asks its
 * DllGetClassObject, and CoCreateInstance builds on that. The table and the library map share one
 * mutex, which is released before libraries are loaded or a revoked factory is let go, because
 * either can call back into this code.
 */
#include <plat/com/classreg.h>

#include <plat/base/winerror.h>
#include <plat/sys/dl.h>
#include <plat/sys/registry.h>
#include <plat/text/ansi.h>
#include <plat/text/codepage.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

namespace {

struct InprocClass {
  DWORD cookie;
  CLSID clsid;
  std::string prog_id;
  std::string vi_prog_id;
  IClassFactory* factory;  // one reference
};

// The lock guards the three members below it. Cookies start at 1 because register_inproc_class
// stores 0 in the caller's cookie when it refuses a null factory.
struct Tables {
  std::mutex lock;
  std::vector<InprocClass> inproc;
  DWORD next_cookie = 1;
  std::map<std::string, HMODULE> libraries;  // path as registered -> handle, loaded once
};

Tables& tables() {
  static Tables* t = new Tables;  // never destroyed: libraries stay loaded until the process ends
  return *t;
}

// Kept per thread, so one thread's failed load does not overwrite the text another is about to
// read through last_class_load_error.
thread_local std::string t_load_error;

// ProgIDs compare without regard to case, as registry key names do.
bool same_name(const std::string& a, const char* b) {
  return _mbsicmp(reinterpret_cast<const unsigned char*>(a.c_str()), reinterpret_cast<const unsigned char*>(b)) == 0;
}

// A null value_name writes the key's default value. The key is created when missing, and the size
// includes the NUL that a REG_SZ value carries.
LONG set_text(const std::string& key, const char* value_name, const std::string& text) {
  HKEY k;
  LONG rc = RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExA(k, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1));
  RegCloseKey(k);
  return rc;
}

void delete_tree(const std::string& key) { RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str()); }

std::string clsid_key(REFCLSID clsid) { return "CLSID\\" + format_guid(clsid); }

std::string typelib_key(const ComTypeLibInfo& t) {
  char version[32];
  // The version is written in hexadecimal: major 1, minor 10 gives "1.a". unregister_typelib
  // builds its key here too, so both sides agree on the format.
  std::snprintf(version, sizeof version, "%x.%x", t.major, t.minor);
  return "TypeLib\\" + format_guid(t.libid) + "\\" + version;
}

bool has_text(const char* s) { return s && *s; }

// A ProgID is one key name: not empty, no separator.
bool valid_prog_id(const char* s) { return has_text(s) && !std::strchr(s, '\\'); }

// Writes the class's keys in sequence and stops at the first failure with SELFREG_E_CLASS; keys
// written before it stay. The CLSID key points to the ProgIDs, and each ProgID key points back
// through its CLSID subkey, which CLSIDFromProgIDA and unregister_prog_id read.
HRESULT register_class(const ComClassInfo& c, const std::string& path) {
  std::string key = clsid_key(c.clsid);
  std::string id = format_guid(c.clsid);
  const char* desc = c.description ? c.description : "";
  bool ok = set_text(key, nullptr, desc) == ERROR_SUCCESS &&
            set_text(key + "\\InprocServer32", nullptr, path) == ERROR_SUCCESS &&
            set_text(key + "\\InprocServer32", "ThreadingModel", "Apartment") == ERROR_SUCCESS;
  if (ok && has_text(c.prog_id)) ok = set_text(key + "\\ProgID", nullptr, c.prog_id) == ERROR_SUCCESS;
  if (ok && has_text(c.version_independent_prog_id))
    ok = set_text(key + "\\VersionIndependentProgID", nullptr, c.version_independent_prog_id) == ERROR_SUCCESS;
  if (ok && has_text(c.prog_id))
    ok = set_text(c.prog_id, nullptr, desc) == ERROR_SUCCESS &&
         set_text(std::string(c.prog_id) + "\\CLSID", nullptr, id) == ERROR_SUCCESS;
  if (ok && has_text(c.version_independent_prog_id)) {
    std::string vi = c.version_independent_prog_id;
    ok = set_text(vi, nullptr, desc) == ERROR_SUCCESS && set_text(vi + "\\CLSID", nullptr, id) == ERROR_SUCCESS;
    // CurVer leads from the version-independent name to the versioned one, so it is written only
    // when the class has both.
    if (ok && has_text(c.prog_id)) ok = set_text(vi + "\\CurVer", nullptr, c.prog_id) == ERROR_SUCCESS;
  }
  for (const ComExtraKey& e : c.extra_keys) {
    if (!ok) break;
    std::string value = e.value ? e.value : "";
    // The search resumes behind the inserted path, so a path that itself contains the token is not
    // expanded again and the loop ends.
    for (size_t at = value.find(kModulePathToken); at != std::string::npos;
         at = value.find(kModulePathToken, at + path.size()))
      value.replace(at, std::strlen(kModulePathToken), path);
    ok = set_text(e.key, has_text(e.value_name) ? e.value_name : nullptr, value) == ERROR_SUCCESS;
  }
  return ok ? S_OK : SELFREG_E_CLASS;
}

// Removes a ProgID key only when it names this class.
void unregister_prog_id(const char* prog_id, REFCLSID clsid) {
  // Stops an empty or nested name before it can reach delete_tree, which removes whatever lies
  // below the key.
  if (!valid_prog_id(prog_id)) return;
  std::string text;
  GUID named;
  if (!read_classes_root_text(std::string(prog_id) + "\\CLSID", &text)) return;
  // Another class may have taken over the ProgID since registration; its key then stays.
  if (FAILED(parse_guid(text, &named)) || !IsEqualGUID(named, clsid)) return;
  delete_tree(prog_id);
}

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

}  // namespace

std::string module_file_path(HMODULE module) {
  std::string buf(4096, '\0');
  DWORD n = GetModuleFileNameA(module, buf.data(), static_cast<DWORD>(buf.size()));
  // GetModuleFileNameA answers 0 on failure and the full buffer size when the path was cut off.
  // Both give an empty string, so a shortened path never gets registered.
  buf.resize(n < buf.size() ? n : 0);
  if (buf.empty()) return buf;
  std::error_code ec;
  auto abs = std::filesystem::absolute(buf, ec);
  // If the path cannot be made absolute, the name as reported is used.
  return ec ? buf : abs.lexically_normal().string();
}

namespace {

HRESULT register_typelib(const ComTypeLibInfo* t, const std::string& path) {
  // A module without a type library counts as success.
  if (!t) return S_OK;
  std::string key = typelib_key(*t);
  if (set_text(key, nullptr, t->help ? t->help : "") != ERROR_SUCCESS || set_text(key, "Path", path) != ERROR_SUCCESS)
    return SELFREG_E_TYPELIB;
  return S_OK;
}

void unregister_typelib(const ComTypeLibInfo* t) {
  if (!t) return;
  delete_tree(typelib_key(*t));
  // The library's own key goes when no other version is left under it.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ("TypeLib\\" + format_guid(t->libid)).c_str());
}

}  // namespace

// typelib_first decides whether the type library goes before or after the classes. The first
// failure ends the run and its code is returned, without undoing earlier steps.
HRESULT register_module(const ComModuleInfo& info, HMODULE module) {
  std::string path = module_file_path(module);
  if (path.empty()) return SELFREG_E_CLASS;
  if (info.typelib_first)
    if (HRESULT hr = register_typelib(info.typelib, path); FAILED(hr)) return hr;
  for (const ComClassInfo& c : info.classes) {
    HRESULT hr = register_class(c, path);
    if (FAILED(hr)) return hr;
  }
  if (!info.typelib_first) return register_typelib(info.typelib, path);
  return S_OK;
}

// Results of the deletions are ignored and the answer is S_OK, so it can also clear up after a
// registration that stopped halfway, where some keys do not exist.
HRESULT unregister_module(const ComModuleInfo& info) {
  if (info.typelib_first) unregister_typelib(info.typelib);
  for (const ComClassInfo& c : info.classes) {
    unregister_prog_id(c.prog_id, c.clsid);
    unregister_prog_id(c.version_independent_prog_id, c.clsid);
    delete_tree(clsid_key(c.clsid));
    for (const ComExtraKey& e : c.extra_keys) delete_tree(e.key);
  }
  if (!info.typelib_first) unregister_typelib(info.typelib);
  return S_OK;
}

std::vector<std::string> describe_module(const ComModuleInfo& info) {
  std::vector<std::string> lines;
  for (const ComClassInfo& c : info.classes) {
    // One line per class, such as the GUID, a space and the ProgID; a missing name leaves no gap.
    std::string line = format_guid(c.clsid);
    if (has_text(c.prog_id)) line += std::string(" ") + c.prog_id;
    if (has_text(c.version_independent_prog_id)) line += std::string(" ") + c.version_independent_prog_id;
    lines.push_back(line);
  }
  return lines;
}

HRESULT register_inproc_class(REFCLSID clsid, const char* prog_id, const char* vi_prog_id, IClassFactory* factory,
                              DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!factory) return E_POINTER;
  Tables& t = tables();
  std::lock_guard<std::mutex> g(t.lock);
  // The table holds its own reference, so the caller may release its pointer after this call;
  // revoke_inproc_class gives the reference back.
  factory->AddRef();
  DWORD c = t.next_cookie++;
  t.inproc.push_back({c, clsid, prog_id ? prog_id : "", vi_prog_id ? vi_prog_id : "", factory});
  *cookie = c;
  return S_OK;
}

HRESULT revoke_inproc_class(DWORD cookie) {
  IClassFactory* factory = nullptr;
  {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    for (auto it = t.inproc.begin(); it != t.inproc.end(); ++it) {
      if (it->cookie == cookie) {
        factory = it->factory;
        t.inproc.erase(it);
        break;
      }
    }
  }
  // Reached with null for a cookie that was never given out or has already been revoked.
  if (!factory) return E_INVALIDARG;
  factory->Release();  // outside the lock: the release may end an object that calls back
  return S_OK;
}

std::string last_class_load_error() { return t_load_error; }

// Reads the default value of a key. Answers false when the key or value cannot be read; out may be
// null to ask only whether it can.
bool read_classes_root_text(const std::string& key, std::string* out) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  DWORD type = 0;
  // The first query has no buffer and only fetches the size, which the second then fills.
  LONG rc = RegQueryValueExA(k, nullptr, nullptr, &type, nullptr, &size);
  std::string buf;
  if (rc == ERROR_SUCCESS) {
    buf.resize(size);
    rc = RegQueryValueExA(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
    buf.resize(rc == ERROR_SUCCESS ? size : 0);
  }
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return false;
  // The stored size includes the NUL: "abc" written by set_text comes back as 4 bytes and is cut
  // to 3 here.
  size_t nul = buf.find('\0');
  if (nul != std::string::npos) buf.resize(nul);
  if (out) *out = buf;
  return true;
}

}  // namespace plat

HRESULT CLSIDFromProgIDA(const char* prog_id, CLSID* clsid) {
  using namespace plat;
  if (!clsid) return E_POINTER;
  if (!prog_id) return E_INVALIDARG;
  {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    for (const InprocClass& c : t.inproc) {
      // The first match wins. Empty names are skipped because registration stores a null ProgID as
      // an empty string.
      if ((!c.prog_id.empty() && same_name(c.prog_id, prog_id)) ||
          (!c.vi_prog_id.empty() && same_name(c.vi_prog_id, prog_id))) {
        *clsid = c.clsid;
        return S_OK;
      }
    }
  }
  // Checked only for the registry, where a backslash would lead into a subkey of another name.
  if (!valid_prog_id(prog_id)) return CO_E_CLASSSTRING;
  std::string text;
  if (!read_classes_root_text(std::string(prog_id) + "\\CLSID", &text)) return CO_E_CLASSSTRING;
  GUID g;
  // Parsed into a local first, so a malformed value leaves the caller's clsid unchanged.
  if (FAILED(parse_guid(text, &g))) return CO_E_CLASSSTRING;
  *clsid = g;
  return S_OK;
}

HRESULT CLSIDFromProgID(const char16_t* prog_id, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  if (!prog_id) return E_INVALIDARG;
  std::string narrow = plat::utf16_to_cp1252(std::u16string_view(prog_id, plat::wide_length(prog_id)));
  // A NUL in the narrowed text would end the name early in c_str() and could match a different
  // class.
  if (narrow.find('\0') != std::string::npos) return CO_E_CLASSSTRING;
  return CLSIDFromProgIDA(narrow.c_str(), clsid);
}

// The output is cleared before any lookup, so a failed search leaves null there. On a load or
// entry point failure, t_load_error holds a readable reason beside the HRESULT.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD /*context: only in-process servers exist*/, void*, REFIID iid,
                         void** out) {
  using namespace plat;
  if (!out) return E_POINTER;
  *out = nullptr;
  t_load_error.clear();
  ComPtr<IClassFactory> factory;
  {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    // The loop does not stop at a match, so of several registrations for one CLSID the latest is
    // used.
    for (const InprocClass& c : t.inproc)
      if (IsEqualGUID(c.clsid, clsid)) factory = c.factory;
  }
  if (factory) return factory->QueryInterface(iid, out);

  std::string path;
  if (!read_classes_root_text(clsid_key(clsid) + "\\InprocServer32", &path) || path.empty()) return REGDB_E_CLASSNOTREG;
  HMODULE module;
  {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    // Keyed by the path text exactly as registered, so two spellings of one file get separate
    // entries.
    auto it = t.libraries.find(path);
    module = it != t.libraries.end() ? it->second : HMODULE();
  }
  if (!module) {
    // Loaded outside the lock: a library's start-up code may itself create objects.
    module = LoadLibraryA(path.c_str());
    if (!module) {
      t_load_error = last_dl_error();
      if (t_load_error.empty()) t_load_error = "cannot load " + path;
      return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.lock);
    // If another thread loaded the same path meanwhile, emplace keeps that entry and this call
    // goes on with its own handle.
    t.libraries.emplace(path, module);
  }
  FARPROC proc = GetProcAddress(module, "DllGetClassObject");
  if (!proc) {
    t_load_error = last_dl_error();
    if (t_load_error.empty()) t_load_error = path + " has no DllGetClassObject";
    return CO_E_ERRORINDLL;
  }
  auto get = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void (*)()>(proc));
  return get(clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  plat::ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.put_void());
  if (FAILED(hr)) return hr;
  // Guards against a server that reports success without delivering a factory.
  if (!factory) return E_UNEXPECTED;
  return factory->CreateInstance(outer, iid, out);
}
