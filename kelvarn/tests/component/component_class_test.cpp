// The deliverable's class: what registration writes and removes, creation by both ProgIDs from the
// library, the interface map and aggregation.
#include "router_fixture.h"

#include <plat/sys/dl.h>
#include <plat/sys/module.h>
#include <plat/testing/registry_sandbox.h>

namespace kelvarn {
namespace {

// Loads the built component and looks up its two registration entry points by name, so the tests
// go through the exported functions as an installer would.
struct Library {
  HMODULE module = nullptr;
  HRESULT (*reg)() = nullptr;
  HRESULT (*unreg)() = nullptr;
  Library() {
    module = LoadLibraryA(QV_KELVARN_PATH);
    // A constructor cannot use the ASSERT macros, because they return from the function on
    // failure. The test therefore carries on after a failed load.
    EXPECT_TRUE(module) << plat::last_dl_error();
    reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllUnregisterServer"));
  }
};

TEST(ComponentClass, RegistrationWritesAndRemovesItsKeys) {
  // Declared before the library so that it is in place when registration runs and is destroyed
  // after lib.
  plat::testing::RegistrySandbox reg;
  Library lib;
  ASSERT_EQ(lib.reg(), S_OK);
  std::string dump = reg.dump();
  for (const char* text : {"[HKEY_CLASSES_ROOT\\CLSID\\{E09A771A-EE2A-46C4-8141-3A6EC28E0132}]",
                           "@=\"Quorvel Kelvarn Class\"", "\"ThreadingModel\"=\"Apartment\"",
                           "[HKEY_CLASSES_ROOT\\Quorvel.TB2003.Kelvarn.1]", "[HKEY_CLASSES_ROOT\\Quorvel.TB2003.Kelvarn]",
                           "[HKEY_CLASSES_ROOT\\Quorvel.TB2003.Kelvarn\\CurVer]", "@=\"Quorvel.TB2003.Kelvarn.1\"",
                           "[HKEY_CLASSES_ROOT\\TypeLib\\", "libkelvarn.so"})
    EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
  ASSERT_EQ(lib.unreg(), S_OK);
  dump = reg.dump();
  // The class name and both ProgIDs contain this word, so one search covers all of them.
  EXPECT_EQ(dump.find("Kelvarn"), std::string::npos) << dump;
}

TEST(ComponentClass, CreatedByBothProgIdsFromTheLibrary) {
  plat::testing::RegistrySandbox reg;
  Library lib;
  ASSERT_EQ(lib.reg(), S_OK);
  // Both the versioned and the version-independent ProgID have to lead to the same class.
  for (const char* id : {kKelvarnProgId, kKelvarnIndependentProgId}) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgIDA(id, &clsid), S_OK) << id;
    EXPECT_TRUE(IsEqualGUID(clsid, CLSID_Kelvarn));
    plat::ComPtr<IQuorvelFramework_RoadRouter> r;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQuorvelFramework_RoadRouter4, r.put_void()),
              S_OK);
    // Starts at -1 so that the 0 expected below must have been written by the call.
    LONG count = -1;
    EXPECT_EQ(r->GetStopCount(&count), S_OK);
    EXPECT_EQ(count, 0);
  }
}

TEST(ComponentClass, InterfaceMap) {
  auto r = testing::MakeRouter();
  const IID answered[] = {IID_IQuorvelFramework_ComponentSink,  IID_IQuorvelFramework_ComponentSink2,
                          IID_IQuorvelFramework_ComponentSink3,  IID_IQuorvelFramework_RoadRouter,
                          IID_IQuorvelFramework_RoadRouter2,     IID_IQuorvelFramework_RoadRouter3,
                          IID_IQuorvelFramework_RoadRouter4,     IID_IQuorvelFramework_DataDriverListSink,
                          IID_IQuorvelFramework_DataDriverListSink2, IID_IQuorvelFramework_BusySink,
                          IID_IQuorvelFramework_DataDriverSink,  IID_IQuorvelFramework_SettingsRootSink,
                          IID_IQuorvelFramework_DataDriverSink2, IID_IQuorvelKelvarn_RouteStatus,
                          IID_IUnknown};
  for (const IID& iid : answered) {
    plat::ComPtr<IUnknown> p;
    EXPECT_EQ(r->QueryInterface(iid, p.put_void()), S_OK);
  }
  plat::ComPtr<IUnknown> a, b, c, d;
  r->QueryInterface(IID_IQuorvelFramework_RoadRouter, a.put_void());
  r->QueryInterface(IID_IQuorvelFramework_RoadRouter4, b.put_void());
  // The tests keep a RoadRouter4 result in a pointer to the base RoadRouter interface, which fits
  // with both requests giving the same address.
  EXPECT_EQ(a.get(), b.get());
  r->QueryInterface(IID_IUnknown, c.put_void());
  b->QueryInterface(IID_IUnknown, d.put_void());
  // COM identity rule: asking any interface of an object for IUnknown must give the same pointer,
  // here from two different starting interfaces.
  EXPECT_EQ(c.get(), d.get());
  // Interfaces the component does not offer must be refused with E_NOINTERFACE, not merely with
  // some failure.
  for (const IID& iid : {IID_IQuorvelFramework_RoadOverlay, IID_IQuorvelFramework_SettingsRootSink2}) {
    plat::ComPtr<IUnknown> p;
    EXPECT_EQ(r->QueryInterface(iid, p.put_void()), E_NOINTERFACE);
  }
}

// A test outer object that aggregates the component.
struct Outer : IUnknown {
  std::atomic<ULONG> refs{1};
  IUnknown* inner = nullptr;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // The outer object answers IUnknown itself, since it is the identity of the whole aggregate;
    // other requests go on to the inner object.
    if (IsEqualGUID(iid, IID_IUnknown)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return ++refs; }
  // Only counts and never deletes, because the outer object lives on the test's stack.
  ULONG Release() override { return --refs; }
};

TEST(ComponentClass, Aggregated) {
  Outer outer;
  // COM requires an aggregated object to be created with a request for IUnknown. The pointer
  // returned is the inner object's own IUnknown, which does not pass calls on to the outer object.
  ASSERT_EQ(plat::CreateInstance<CRoadRouter>(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
  plat::ComPtr<IQuorvelFramework_RoadRouter> r;
  ASSERT_EQ(outer.QueryInterface(IID_IQuorvelFramework_RoadRouter4, r.put_void()), S_OK);
  plat::ComPtr<IUnknown> identity;
  r->QueryInterface(IID_IUnknown, identity.put_void());
  // A query through the component's interface must end at the outer object, otherwise a client
  // could tell the two apart.
  EXPECT_EQ(identity.get(), static_cast<IUnknown*>(&outer));
  // Both pointers are dropped first, so a count back at the initial 1 shows that references taken
  // through the component's interface were counted on the outer object and given back.
  identity.reset();
  r.reset();
  EXPECT_EQ(outer.refs.load(), 1u);
  // inner is a plain pointer, so the reference from creation has to be released by hand while
  // outer still exists.
  outer.inner->Release();
}

}  // namespace
}  // namespace kelvarn
