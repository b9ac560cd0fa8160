// What the find component's tests share: a recording control, a sibling component that offers host
// services and records their calls, and a fixture that creates the component with the host's framework.
#pragma once

#include "fixture/variant_args.h"
#include <lumera/component/lumera_component.h>

#include <host/framework.h>
#include <host/testing/fake_find_control.h>
#include <host/testing/recording_services.h>
#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumera::testing {

inline int g_live_fakes = 0;

using FakeControl = host::testing::FakeFindControl;
using FakeServices = host::testing::RecordingHostServices;

// An object without the control interface.
class PlainObject : public plat::ComObjectRoot, public IQuorvelFramework_Focus {
 public:
  QV_COM_MAP_BEGIN(PlainObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_Focus, IQuorvelFramework_Focus)
  QV_COM_MAP_END()
  PlainObject() { ++g_live_fakes; }
  ~PlainObject() { --g_live_fakes; }
  HRESULT MoveFocus(SHORT, SHORT, SHORT, SHORT) override { return S_OK; }
};

// A host result item at a settable position (not counted: the test owns it).
struct FakeResultItem : IQuorvelFramework_ResultItem {
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IQuorvelFramework_ResultItem) return E_NOINTERFACE;
    *out = static_cast<IQuorvelFramework_ResultItem*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetPoint(QvMapPoint* p) override {
    *p = {point.x, point.y};
    return S_OK;
  }
  PackedPoint point{0x80000000u, 0x80000000u};
};

// The component's class in the process's class registry, so that a host creates it by its ProgID.
inline void RegisterComponentClass() {
  static bool done = [] {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    plat::CreateObject(&factory);
    factory->set_creator(&plat::CreateInstance<CLumeraComponent>);
    DWORD cookie = 0;
    plat::register_inproc_class(CLSID_LumeraComponent, kLumeraComponentProgId, kLumeraComponentIndependentProgId,
                                factory, &cookie);
    factory->Release();
    return true;
  }();
  (void)done;
}

// Starts the find component under the host's lifecycle driver with `control` in place of its own
// control; answers the component's interface, empty (with the host's first error as a test failure) when
// it did not start.
inline plat::ComPtr<IQuorvel_Lumera_Component> StartFindComponent(host::Host& host, IUnknown* control) {
  host.use_control(kLumeraComponentProgId, control);
  plat::ComPtr<IQuorvel_Lumera_Component> face;
  if (!host.start({kLumeraComponentProgId})) {
    ADD_FAILURE() << (host.errors().empty() ? "the host did not start" : host.errors()[0]);
    return face;
  }
  for (host::ComponentEntry& e : host.framework().entries())
    if (e.prog_id == kLumeraComponentProgId) e.component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void());
  return face;
}

constexpr const char* kRoot = "Software\\Quorvel\\Find";
constexpr const char* kHive = "HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Find";

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(plat::CreateObject(&fw_), S_OK);
    ASSERT_EQ(plat::CreateObject(&component_), S_OK);
  }
  void TearDown() override {
    if (component_) component_->Release();
    for (IUnknown* p : held_) p->Release();
    fw_->Release();
    EXPECT_EQ(g_live_fakes, 0);
    EXPECT_EQ(host::testing::live_doubles(), 0);
    EXPECT_EQ(host::testing::FakeFindControl::live(), 0);
  }
  CLumeraComponent& c() { return *component_; }
  ControlState& s() { return component_->state(); }
  IUnknown* fw() { return fw_->GetControllingUnknown(); }
  // The services offered by the framework object itself.
  plat::ComObject<FakeServices>* offer_services(std::initializer_list<IID> iids) {
    plat::ComObject<FakeServices>* svc = nullptr;
    plat::CreateObject(&svc);
    for (const IID& iid : iids) fw_->provide_service(iid, svc->GetControllingUnknown());
    held_.push_back(svc->GetControllingUnknown());
    return svc;
  }
  void settings_root(const char* key = kRoot, const char* profile = "") {
    Bstr k(key), p(profile), second("");
    c().SetRegistryKey(k);
    c().SetProfilePaths(p, second, 0);
  }
  // Runs one command; answers the result (the caller clears it).
  VARIANT send(LONG code, std::vector<VARIANT> params = {}) {
    params.resize(6);
    VARIANT result;
    VariantInit(&result);
    c().Message(code, params[0], params[1], params[2], params[3], params[4], params[5], &result);
    return result;
  }
  plat::ComObject<host::Framework>* fw_ = nullptr;
  plat::ComObject<CLumeraComponent>* component_ = nullptr;
  std::vector<IUnknown*> held_;
};

}  // namespace lumera::testing
