/*
 * Runs COM class registration against the registry with a small test class. Module tables describe
 * the class and its type library; register_module turns them into keys, which the tests read back
 * through value() or change through set() before they unregister the module or create objects.
 * Other tests inject registry errors to see which failure code comes back and what remains
 * written. In-process registration, the conditions for unloading the module and the errors of
 * failed creation are covered too.
 */
#include <plat/com/classreg.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>
#include <plat/sys/registry.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include "com_test_helpers.h"

namespace {

using plat::testing::RegistrySandbox;

// The three ids differ only in their last byte: 8, 9 and 10. In registry text they therefore end
// in 08, 09 and 0A.
inline constexpr CLSID CLSID_Widget = {0xA1B2C3D4, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr CLSID CLSID_Other = {0xA1B2C3D4, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 9}};
inline constexpr GUID LIBID_Widget = {0xA1B2C3D4, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 10}};

class Widget : public plat::ComObjectRoot, public ITestA {
 public:
  QV_COM_MAP_BEGIN(Widget)
  QV_COM_ENTRY(IID_ITestA, ITestA)
  QV_COM_MAP_END()
  HRESULT Value(LONG* out) override {
    *out = 7;
    return S_OK;
  }
};

const plat::ComTypeLibInfo kTypeLib = {LIBID_Widget, 1, 0, "Widget 1.0 Type Library"};
// The entry names the versioned ProgID first, then the version-independent one. The inner list
// holds extra values as key, value name and text, which the first test reads back as "Flag" under
// the Extra key.
const plat::ComModuleInfo kModule = {
    {{CLSID_Widget, "Quorvel.Widget.1", "Quorvel.Widget", "Widget Class", &plat::CreateInstance<Widget>, false,
      {{"Quorvel.Widget\\Extra", "Flag", "1"}}}},
    &kTypeLib,
};

// Reads a string value under HKEY_CLASSES_ROOT; a null name means the key's default value. The two
// markers keep a missing key apart from a key that lacks the value, so a test can prove that a
// whole key was removed.
std::string value(const std::string& key, const char* name = nullptr) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return "<missing>";
  char buf[512] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the stored text has
  // no terminator.
  DWORD size = sizeof buf - 1;
  LONG rc = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  return rc == 0 ? std::string(buf) : "<no value>";
}

// Writes the key's default value, creating the key if needed. The ASSERT leaves only this helper,
// so the calling test carries on after a failure.
void set(const std::string& key, const std::string& text) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k), 0);
  RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(k);
}

TEST(ClassRegistry, RegistersAndUnregistersTheExactKeys) {
  ASSERT_EQ(plat::register_module(kModule, plat::this_module()), S_OK);
  std::string clsid = "CLSID\\{A1B2C3D4-0001-0002-0102-030405060708}";
  char path[4096];
  GetModuleFileNameA(plat::this_module(), path, sizeof path);
  EXPECT_EQ(value(clsid), "Widget Class");
  EXPECT_EQ(value(clsid + "\\InprocServer32"), path);
  EXPECT_EQ(value(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(value(clsid + "\\ProgID"), "Quorvel.Widget.1");
  EXPECT_EQ(value(clsid + "\\VersionIndependentProgID"), "Quorvel.Widget");
  EXPECT_EQ(value("Quorvel.Widget.1"), "Widget Class");
  EXPECT_EQ(value("Quorvel.Widget.1\\CLSID"), "{A1B2C3D4-0001-0002-0102-030405060708}");
  EXPECT_EQ(value("Quorvel.Widget\\CurVer"), "Quorvel.Widget.1");
  EXPECT_EQ(value("Quorvel.Widget\\Extra", "Flag"), "1");
  EXPECT_EQ(value("TypeLib\\{A1B2C3D4-0001-0002-0102-03040506070A}\\1.0"), "Widget 1.0 Type Library");

  // Another library took over the version-independent ProgID: its key survives our unregistration.
  set("Quorvel.Widget\\CLSID", "{A1B2C3D4-0001-0002-0102-030405060709}");
  // The version-independent ProgID now points at the id ending in 09, not at the Widget's 08.
  // Unregistering must compare the stored id before deleting, and remove only the keys that still
  // belong to this module.
  ASSERT_EQ(plat::unregister_module(kModule), S_OK);
  EXPECT_EQ(value(clsid), "<missing>");
  EXPECT_EQ(value("Quorvel.Widget.1"), "<missing>");
  EXPECT_EQ(value("Quorvel.Widget\\CLSID"), "{A1B2C3D4-0001-0002-0102-030405060709}");
  EXPECT_EQ(value("TypeLib\\{A1B2C3D4-0001-0002-0102-03040506070A}"), "<missing>");
  // Unregistering again finds nothing missing to complain about.
  EXPECT_EQ(plat::unregister_module(kModule), S_OK);
}

TEST(ClassRegistry, RegistrationFailuresName) {
  {
    RegistrySandbox reg;
    // Error 5 is returned when this one key is created. The failing key decides the result: a
    // ProgID gives the class error, and the type library key below gives the type library error.
    // Each case has its own sandbox.
    reg.fail(RegistrySandbox::Fault::create, "HKEY_CLASSES_ROOT\\Quorvel.Widget.1", 5);
    EXPECT_EQ(plat::register_module(kModule, plat::this_module()), SELFREG_E_CLASS);
  }
  {
    RegistrySandbox reg;
    reg.fail(RegistrySandbox::Fault::create, "HKEY_CLASSES_ROOT\\TypeLib\\{A1B2C3D4-0001-0002-0102-03040506070A}\\1.0", 5);
    EXPECT_EQ(plat::register_module(kModule, plat::this_module()), SELFREG_E_TYPELIB);
  }
}

TEST(ClassRegistry, ProgIdsInAnyCase) {
  ASSERT_EQ(plat::register_module(kModule, plat::this_module()), S_OK);
  // Neither the versioned nor the version-independent name depends on upper or lower case.
  for (const char16_t* id : {u"Quorvel.Widget.1", u"QUORVEL.WIDGET", u"quorvel.widget.1"}) {
    CLSID c = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(id, &c), S_OK);
    EXPECT_EQ(c, CLSID_Widget);
  }
  CLSID c = GUID_NULL;
  EXPECT_EQ(CLSIDFromProgIDA("Quorvel.No.Such.1", &c), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgIDA("", &c), CO_E_CLASSSTRING);
  // This path names a key that registration really wrote, but it is a class key and not a ProgID,
  // so it must not resolve.
  EXPECT_EQ(CLSIDFromProgIDA("CLSID\\{A1B2C3D4-0001-0002-0102-030405060708}", &c), CO_E_CLASSSTRING);
  set("Quorvel.Broken\\CLSID", "not a guid");
  EXPECT_EQ(CLSIDFromProgIDA("Quorvel.Broken", &c), CO_E_CLASSSTRING);
  // None of the failed lookups above may leave a partial id in the output.
  EXPECT_EQ(c, GUID_NULL);
}

TEST(ClassRegistry, InProcessClassesComeFirst) {
  plat::ComPtr<IClassFactory> factory;
  // The factory comes straight from the module table, and this test never calls register_module,
  // so the lookups below are answered by the in-process registration.
  ASSERT_EQ(plat::module_get_class_object(kModule, CLSID_Widget, IID_IClassFactory, factory.put_void()), S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(plat::register_inproc_class(CLSID_Widget, "Quorvel.InProc.1", "", factory.get(), &cookie), S_OK);
  CLSID c;
  ASSERT_EQ(CLSIDFromProgIDA("quorvel.inproc.1", &c), S_OK);
  plat::ComPtr<ITestA> a;
  ASSERT_EQ(CoCreateInstance(c, nullptr, CLSCTX_ALL, IID_ITestA, a.put_void()), S_OK);
  EXPECT_EQ(plat::module_can_unload_now(), S_FALSE);
  a.reset();
  // A lock keeps the module; an unlock too many does not keep it for ever.
  factory->LockServer(TRUE);
  // The calls run lock, unlock, unlock, lock, and one more unlock follows below. If the surplus
  // unlock is ignored, the count goes 1, 0, 0, 1, 0 and the module can unload at the end.
  factory->LockServer(FALSE);
  factory->LockServer(FALSE);
  factory->LockServer(TRUE);
  EXPECT_EQ(plat::module_can_unload_now(), S_FALSE);
  factory->LockServer(FALSE);
  factory.reset();
  EXPECT_EQ(plat::module_can_unload_now(), S_FALSE);  // the table still holds the factory
  ASSERT_EQ(plat::revoke_inproc_class(cookie), S_OK);
  EXPECT_EQ(plat::module_can_unload_now(), S_OK);
  // A cookie is good for one revoke; the second is refused.
  EXPECT_EQ(plat::revoke_inproc_class(cookie), E_INVALIDARG);
  // The pointer starts out non-null, so the check for nullptr proves that the failing call cleared
  // it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(plat::module_get_class_object(kModule, CLSID_Other, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
}

TEST(ClassRegistry, CreationFailuresEachTheirError) {
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_Other, nullptr, CLSCTX_ALL, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  std::string key = "CLSID\\{A1B2C3D4-0001-0002-0102-030405060709}\\InprocServer32";
  set(key, "/nonexistent/libnothing.so");
  // The class is now registered, but its library cannot be loaded. Error 126 is the Windows code
  // for a module that was not found, and as an HRESULT it becomes 0x8007007E because 126 is 0x7E.
  EXPECT_EQ(CoCreateInstance(CLSID_Other, nullptr, CLSCTX_ALL, IID_IUnknown, &out), HRESULT_FROM_WIN32(126));
  EXPECT_EQ(HRESULT_FROM_WIN32(126), static_cast<HRESULT>(0x8007007Eu));
  EXPECT_FALSE(plat::last_class_load_error().empty());
  // A library without DllGetClassObject: the platform library itself.
  char path[4096] = {};
  GetModuleFileNameA(GetModuleHandleA("libquorvel_platform.so"), path, sizeof path);
  // An empty path would make the next check fail for a different reason, so the test stops here if
  // the library was not found.
  ASSERT_NE(path[0], '\0');
  set(key, path);
  // The library loads this time but lacks the entry point, which must give a different error from
  // a failed load.
  EXPECT_EQ(CoCreateInstance(CLSID_Other, nullptr, CLSCTX_ALL, IID_IUnknown, &out), CO_E_ERRORINDLL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_Other, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

}  // namespace

namespace {

// Differs from kModule in three ways: there is no version-independent ProgID, the extra value
// contains the %MODULE% token, and the final true puts the type library ahead of the classes.
const plat::ComModuleInfo kTypeLibFirst = {
    {{CLSID_Widget, "Quorvel.Widget.1", "", "Widget Class", &plat::CreateInstance<Widget>, false,
      {{"CLSID\\{A1B2C3D4-0001-0002-0102-030405060708}\\ToolboxBitmap32", "", "%MODULE%, 18002"}}}},
    &kTypeLib,
    true,
};

TEST(ClassRegistry, TypeLibraryFirstAndThePathToken) {
  const std::string lib = "TypeLib\\{A1B2C3D4-0001-0002-0102-03040506070A}\\1.0";
  const std::string clsid = "CLSID\\{A1B2C3D4-0001-0002-0102-030405060708}";
  {
    // A failed type library leaves no class behind it.
    RegistrySandbox reg;
    reg.fail(RegistrySandbox::Fault::create, "HKEY_CLASSES_ROOT\\" + lib, 5);
    // With the type library written first, its failure stops registration before any class key
    // exists.
    EXPECT_EQ(plat::register_module(kTypeLibFirst, plat::this_module()), SELFREG_E_TYPELIB);
    EXPECT_EQ(value(clsid), "<missing>");
  }
  {
    // A failed class comes after the type library.
    RegistrySandbox reg;
    reg.fail(RegistrySandbox::Fault::create, "HKEY_CLASSES_ROOT\\Quorvel.Widget.1", 5);
    EXPECT_EQ(plat::register_module(kTypeLibFirst, plat::this_module()), SELFREG_E_CLASS);
    // A later class failure does not roll back the type library that was already written.
    EXPECT_EQ(value(lib), "Widget 1.0 Type Library");
  }
  RegistrySandbox reg;
  ASSERT_EQ(plat::register_module(kTypeLibFirst, plat::this_module()), S_OK);
  // The token is replaced by the module's file path and the rest of the text is kept, so the value
  // ends in ", 18002".
  EXPECT_EQ(value(clsid + "\\ToolboxBitmap32"), plat::module_file_path(plat::this_module()) + ", 18002");
  ASSERT_EQ(plat::unregister_module(kTypeLibFirst), S_OK);
  EXPECT_EQ(value(clsid), "<missing>");
  EXPECT_EQ(value(lib), "<missing>");
}

}  // namespace
