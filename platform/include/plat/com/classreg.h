// Class objects, the module class table, self-registration and creation by CLSID or ProgID.
//
// A deliverable lists its classes in one table and produces its four C exports with one macro:
//
//   const plat::ComClassInfo kClasses[] = {
//     {CLSID_Widget, "Quorvel.Widget.1", "Quorvel.Widget", "Widget Class",
//      &plat::CreateInstance<Widget>, Widget::kAggregatable, {}},
//   };
//   const plat::ComModuleInfo kModule = {kClasses, nullptr};
//   QV_COM_MODULE_EXPORTS(kModule)
//
// Registration writes below HKEY_CLASSES_ROOT:
//   CLSID\{clsid} (default) = description
//   CLSID\{clsid}\InprocServer32 (default) = the library's absolute path; "ThreadingModel" = "Apartment"
//   CLSID\{clsid}\ProgID (default) = versioned ProgID; ...\VersionIndependentProgID (default) = the other
//   <versioned ProgID> (default) = description; \CLSID (default) = {clsid}
//   <version-independent ProgID> (default) = description; \CLSID = {clsid}; \CurVer = versioned ProgID
//   TypeLib\{libid}\<major>.<minor> (default) = help string; "Path" = the library's path
//   the class's extra keys
// Either ProgID may be empty (then it is not written). A type-library record that cannot be written
// answers SELFREG_E_TYPELIB, a class key SELFREG_E_CLASS. Unregistration removes the class's CLSID tree,
// each ProgID key only when its CLSID value names this class (never another library's registration),
// the type-library version key, and the extra keys; missing keys are not errors.
//
// Creation (CoCreateInstance, CoGetClassObject): the classes registered in process first, else
// HKCR\CLSID\{clsid}\InprocServer32 (missing: REGDB_E_CLASSNOTREG), the library loaded with
// LoadLibraryA (failure: HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), the loader's text kept for
// last_class_load_error()), its DllGetClassObject (missing: CO_E_ERRORINDLL) asked for IClassFactory.
// A library is loaded once and stays loaded until the process ends. Only in-process servers exist; the
// class-context flags are accepted and ignored.
//
// Thread safety: the tables are guarded by a lock; COM calls are direct calls on the caller's thread.
#pragma once

#include <plat/base/export.h>
#include <plat/base/handles.h>
#include <plat/base/hresult.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <plat/sys/module.h>

#include <cstddef>
#include <string>
#include <vector>

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_ALL = 0x17;

namespace plat {

using ComCreator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

// An extra registry value written with a class: HKCR\<key> (value name; empty = default) = text.
struct ComExtraKey {
  const char* key;
  const char* value_name;
  const char* value;
};

struct ComClassInfo {
  CLSID clsid;
  const char* prog_id;                      // versioned, "" when none
  const char* version_independent_prog_id;  // "" when none
  const char* description;
  ComCreator create;
  bool aggregatable;
  std::vector<ComExtraKey> extra_keys;
};

struct ComTypeLibInfo {
  GUID libid;
  WORD major;
  WORD minor;
  const char* help;
};

struct ComModuleInfo {
  std::vector<ComClassInfo> classes;
  const ComTypeLibInfo* typelib;  // null: no type-library record
  // The type library is registered before the classes and unregistered first (else after them).
  bool typelib_first = false;
};

// In a ComExtraKey value: stands for the library's absolute path.
inline constexpr const char* kModulePathToken = "%MODULE%";

// The class factory of one creator. It counts in its module's object count and LockServer in its lock
// count, as a header template instantiated in the module.
class ModuleClassFactory : public ComObjectRoot, public IClassFactory {
 public:
  QV_COM_MAP_BEGIN(ModuleClassFactory)
  QV_COM_ENTRY(IID_IClassFactory, IClassFactory)
  QV_COM_MAP_END()

  void set_creator(ComCreator create) { create_ = create; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!create_) return E_UNEXPECTED;
    return create_(outer, iid, out);
  }
  // An unlock without a lock changes nothing (else the module could never unload again).
  HRESULT LockServer(BOOL lock) override {
    std::atomic<int32_t>& locks = module_counts().locks;
    if (lock) {
      locks.fetch_add(1);
      return S_OK;
    }
    int32_t n = locks.load();
    while (n > 0 && !locks.compare_exchange_weak(n, n - 1)) {
    }
    return S_OK;
  }

 private:
  ComCreator create_ = nullptr;
};

// DllGetClassObject over a module's table (unknown CLSID: CLASS_E_CLASSNOTAVAILABLE).
inline HRESULT module_get_class_object(const ComModuleInfo& module, REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const ComClassInfo& c : module.classes) {
    if (!IsEqualGUID(c.clsid, clsid)) continue;
    ComObject<ModuleClassFactory>* factory = nullptr;
    HRESULT hr = CreateObject(&factory);
    if (FAILED(hr)) return hr;
    factory->set_creator(c.create);
    hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

inline HRESULT module_can_unload_now() {
  return module_counts().objects.load() == 0 && module_counts().locks.load() == 0 ? S_OK : S_FALSE;
}

// Registration of a module's classes; `module` is the library's own handle (this_module()).
PLAT_API HRESULT register_module(const ComModuleInfo& info, HMODULE module);
PLAT_API HRESULT unregister_module(const ComModuleInfo& info);

// The absolute path of a loaded library, as registration writes it ("" when the handle is unknown).
PLAT_API std::string module_file_path(HMODULE module);

// What register_module wrote, for messages: "{clsid} Quorvel.X.1 Quorvel.X" per class.
PLAT_API std::vector<std::string> describe_module(const ComModuleInfo& info);

// Classes living in the process itself, created by CLSID (and found by ProgID) before the registry is
// asked. The table holds one reference on the factory until revoked. *cookie is never 0 on success.
PLAT_API HRESULT register_inproc_class(REFCLSID clsid, const char* prog_id,
                                       const char* version_independent_prog_id, IClassFactory* factory,
                                       DWORD* cookie);
PLAT_API HRESULT revoke_inproc_class(DWORD cookie);

// The default value of HKEY_CLASSES_ROOT\<key> as text, up to its first NUL; false when the key or value
// is missing (*out then untouched).
PLAT_API bool read_classes_root_text(const std::string& key, std::string* out);

// The loader's text of the calling thread's last CoCreateInstance/CoGetClassObject that failed to load
// a library or find its entry point ("" otherwise).
PLAT_API std::string last_class_load_error();

}  // namespace plat

PLAT_API HRESULT CLSIDFromProgID(const char16_t* prog_id, CLSID* clsid);
PLAT_API HRESULT CLSIDFromProgIDA(const char* prog_id, CLSID* clsid);
PLAT_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* server_info, REFIID iid, void** out);
PLAT_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

// The four C exports of a COM deliverable, over its ComModuleInfo.
#define QV_COM_MODULE_EXPORTS(module_info)                                                           \
  extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, \
                                                                              void** out) {          \
    return ::plat::module_get_class_object(module_info, clsid, iid, out);                            \
  }                                                                                                  \
  extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {                      \
    return ::plat::module_can_unload_now();                                                          \
  }                                                                                                  \
  extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {                    \
    return ::plat::register_module(module_info, ::plat::this_module());                              \
  }                                                                                                  \
  extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {                  \
    return ::plat::unregister_module(module_info);                                                   \
  }
