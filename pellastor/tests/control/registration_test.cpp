// The deliverable: its registration keys written and removed, the type library first, the two
// self-registration failures, and the control created by ProgID through the class registry.
#include <pellastor/event_call.h>

#include <plat/com/classreg.h>
#include <plat/sys/dl.h>
#include <plat/sys/registry.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/win.h>
#include <typelibs/host/windowed_control.h>
#include <typelibs/pellastor/pellastor.h>

#include <gtest/gtest.h>

using plat::testing::RegistrySandbox;

namespace {

using ServerFn = HRESULT (*)();

// A null name reads the key's default value. The two markers keep a key that is absent and a value
// that is absent apart from an empty string, which is a valid result: the Control key is expected
// to hold one.
std::string Value(const std::string& key, const char* name = nullptr) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return "<missing>";
  char buf[4096] = {};
  // One byte less than the zeroed buffer, so the text ends in a zero even if the stored data has
  // none.
  DWORD size = sizeof buf - 1;
  LONG rc = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  return rc == 0 ? std::string(buf) : "<no value>";
}

// GetProcAddress gives null for an export it cannot find, so the tests assert reg before they call
// it.
struct Library {
  Library() {
    module = LoadLibraryA(PELLASTOR_LIBRARY_PATH);
    reg = reinterpret_cast<ServerFn>(GetProcAddress(module, "DllRegisterServer"));
    unreg = reinterpret_cast<ServerFn>(GetProcAddress(module, "DllUnregisterServer"));
  }
  HMODULE module{};
  ServerFn reg = nullptr;
  ServerFn unreg = nullptr;
};

const std::string kClsid = "CLSID\\{405C2619-56AB-4BB0-B457-9EF040A9B10C}";
const std::string kPage = "CLSID\\{20016EF4-4CB6-11D3-A3FA-0000C0506658}";
const std::string kLib = "TypeLib\\{8492B5D7-B5AC-4F01-A4AF-1B5937B2ED63}\\1.0";

TEST(PellastorRegistration, ExactKeysWrittenAndRemoved) {
  Library lib;
  ASSERT_NE(lib.reg, nullptr);
  // In place before reg runs, so that the keys are written to the sandbox and not to the machine's
  // registry.
  RegistrySandbox sandbox;
  ASSERT_EQ(lib.reg(), S_OK);
  // The path is taken from the loaded module because the registration is expected to write the
  // library's own location.
  const std::string path = plat::module_file_path(lib.module);
  struct Row {
    std::string key;
    const char* name;
    std::string value;
  } rows[] = {
      {kClsid, nullptr, "Pellastor Control"},
      {kClsid + "\\InprocServer32", nullptr, path},
      {kClsid + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {kClsid + "\\ProgID", nullptr, "Quorvel.TB2003.Pellastor.1"},
      {kClsid + "\\Control", nullptr, ""},
      {kClsid + "\\MiscStatus", nullptr, "0"},
      {kClsid + "\\MiscStatus\\1", nullptr, "131473"},
      {kClsid + "\\ToolboxBitmap32", nullptr, path + ", 18002"},
      {kClsid + "\\TypeLib", nullptr, "{8492B5D7-B5AC-4F01-A4AF-1B5937B2ED63}"},
      {kClsid + "\\Version", nullptr, "1.0"},
      {"Quorvel.TB2003.Pellastor.1\\CLSID", nullptr, "{405C2619-56AB-4BB0-B457-9EF040A9B10C}"},
      {kPage, nullptr, "Pellastor Property Page"},
      {"Pellastor.PellastorPropPage.1\\CLSID", nullptr, "{20016EF4-4CB6-11D3-A3FA-0000C0506658}"},
      {kLib, nullptr, "Pellastor ActiveX Control module"},
  };
  for (const Row& r : rows) EXPECT_EQ(Value(r.key, r.name), r.value) << r.key;
  EXPECT_EQ(Value(kClsid + "\\VersionIndependentProgID"), "<missing>");
  ASSERT_EQ(lib.unreg(), S_OK);
  // "<missing>" is returned only when the key cannot be opened, so this proves that the keys
  // themselves are gone and not just their values.
  for (const Row& r : rows) EXPECT_EQ(Value(r.key), "<missing>") << r.key;
}

// Makes the creation of one key fail and reads the order of the steps from what was written before
// it: type library, control, property page. Each part has its own sandbox, so keys from one cannot
// hide a fault in the other.
TEST(PellastorRegistration, FailuresAndOrder) {
  Library lib;
  ASSERT_NE(lib.reg, nullptr);
  {
    RegistrySandbox sandbox;
    sandbox.fail(RegistrySandbox::Fault::create, "HKEY_CLASSES_ROOT\\" + kLib, 5);
    EXPECT_EQ(lib.reg(), SELFREG_E_TYPELIB);
    EXPECT_EQ(Value(kClsid), "<missing>");  // the type library comes first
  }
  {
    RegistrySandbox sandbox;
    sandbox.fail(RegistrySandbox::Fault::create, "HKEY_CLASSES_ROOT\\" + kPage, 5);
    EXPECT_EQ(lib.reg(), SELFREG_E_CLASS);
    // A failure at the page does not take back the control's key, which was already written.
    EXPECT_EQ(Value(kClsid), "Pellastor Control");  // the control came before the page
  }
}

class PellastorByProgId : public plat::testing::WindowTest {};

// Goes the way a container would: ProgID to CLSID, CLSID to the library path, and then the hosting
// interface from the IDispatch pointer. The sandbox has to stay alive during this, since the
// lookups depend on the keys written by reg.
TEST_F(PellastorByProgId, CreatedAndHostedThroughTheRegistry) {
  Library lib;
  ASSERT_NE(lib.reg, nullptr);
  RegistrySandbox sandbox;
  ASSERT_EQ(lib.reg(), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgIDA(pellastor_tlb::kProgId, &clsid), S_OK);
  IDispatch* disp = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
  IQuorvelFramework_WindowedControl* wc = nullptr;
  ASSERT_EQ(disp->QueryInterface(IID_IQuorvelFramework_WindowedControl, reinterpret_cast<void**>(&wc)), S_OK);
  HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  RECT r{0, 0, 700, 300};
  HWND out{};
  EXPECT_EQ(wc->CreateControlWindow(parent, &r, &out), S_OK);
  EXPECT_NE(out, HWND{});
  EXPECT_NE(GetWindow(out, GW_CHILD), HWND{});  // the report
  // The control's window is destroyed before the last references are released, and the parent goes
  // last.
  EXPECT_EQ(wc->DestroyControlWindow(), S_OK);
  wc->Release();
  disp->Release();
  DestroyWindow(parent);
}

}  // namespace
