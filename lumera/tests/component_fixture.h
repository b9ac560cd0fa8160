// What the find component's tests share: a recording control, a sibling component that offers host
// services and records their calls, and a fixture that creates the component with the host's framework.
#pragma once

#include <lumera/component/host_result_item.h>
#include <lumera/component/lumera_component.h>

#include <host/framework.h>
#include <plat/com/bstr.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumera::testing {

inline int g_live_fakes = 0;

// Answers IQuorvel_Lumera_Control and records every call.
class FakeControl : public plat::ComObjectRoot, public IQuorvel_Lumera_Control {
 public:
  QV_COM_MAP_BEGIN(FakeControl)
  QV_COM_ENTRY(IID_IQuorvel_Lumera_Control, IQuorvel_Lumera_Control)
  QV_COM_MAP_END()
  FakeControl() { ++g_live_fakes; }
  ~FakeControl() { --g_live_fakes; }
  HRESULT Message(LONG code, VARIANT, VARIANT, VARIANT* result) override {
    calls.push_back("Message(" + std::to_string(code) + ")");
    if (result) VariantClear(result);
    return S_OK;
  }
  HRESULT Connect(IUnknown* component, IUnknown* framework, SHORT cc, SHORT wc) override {
    calls.push_back("Connect(" + std::string(component ? "c" : "null") + ", " + (framework ? "f" : "null") + ", " +
                    std::to_string(cc) + ", " + std::to_string(wc) + ")");
    return S_OK;
  }
  HRESULT SetState(ControlState* state) override {
    calls.push_back(std::string("SetState") + (state ? "" : "(null)"));
    this->state = state;
    return S_OK;
  }
  HRESULT GetState(ControlState*, VARIANT_BOOL disconnecting) override {
    calls.push_back("GetState(" + std::to_string(disconnecting ? 1 : 0) + ")");
    return S_OK;
  }
  HRESULT Disconnect() override {
    calls.push_back("Disconnect");
    return S_OK;
  }
  std::vector<std::string> calls;
  ControlState* state = nullptr;
};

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

// The host services the inline handlers call, each call logged with its arguments.
class FakeServices : public plat::ComObjectRoot,
                     public IQuorvelFramework_Speech,
                     public IQuorvelFramework_InfoDisplay,
                     public IQuorvelFramework_HostService9,
                     public IQuorvelFramework_ActiveRoute,
                     public IQuorvelFramework_ProductInfo,
                     public IQuorvelFramework_HostService13 {
 public:
  QV_COM_MAP_BEGIN(FakeServices)
  QV_COM_ENTRY(IID_IQuorvelFramework_Speech, IQuorvelFramework_Speech)
  QV_COM_ENTRY(IID_IQuorvelFramework_InfoDisplay, IQuorvelFramework_InfoDisplay)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService9, IQuorvelFramework_HostService9)
  QV_COM_ENTRY(IID_IQuorvelFramework_ActiveRoute, IQuorvelFramework_ActiveRoute)
  QV_COM_ENTRY(IID_IQuorvelFramework_ProductInfo, IQuorvelFramework_ProductInfo)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService13, IQuorvelFramework_HostService13)
  QV_COM_MAP_END()
  FakeServices() { ++g_live_fakes; }
  ~FakeServices() { --g_live_fakes; }
  // Speech
  HRESULT CanSpeak(SHORT* flag, LONG) override {
    log.push_back("CanSpeak");
    *flag = canSpeak;
    return S_OK;
  }
  HRESULT PrepareText(BSTR text, BSTR* spoken, LONG) override {
    *spoken = SysAllocString(text);
    return S_OK;
  }
  HRESULT Speak(BSTR text, LONG, LONG) override {
    log.push_back("Speak(" + plat::bstr_to_cp1252(text) + ")");
    return S_OK;
  }
  // InfoDisplay
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT ShowText(BSTR text, LONG) override {
    log.push_back("ShowText(" + plat::bstr_to_cp1252(text) + ")");
    return S_OK;
  }
  // HostService9 (placeholders shared with InfoDisplay's by name)
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT Placeholder7() override { return E_NOTIMPL; }
  HRESULT Placeholder8() override { return E_NOTIMPL; }
  HRESULT Placeholder9() override { return E_NOTIMPL; }
  HRESULT Placeholder10() override { return E_NOTIMPL; }
  HRESULT Placeholder11() override { return E_NOTIMPL; }
  HRESULT Placeholder12() override { return E_NOTIMPL; }
  HRESULT Placeholder13() override { return E_NOTIMPL; }
  HRESULT Placeholder14() override { return E_NOTIMPL; }
  HRESULT Placeholder15() override { return E_NOTIMPL; }
  HRESULT ClearHighlights(SHORT cookie) override {
    log.push_back("ClearHighlights(" + std::to_string(cookie) + ")");
    return S_OK;
  }
  HRESULT AddHighlight(SHORT cookie, LONG item) override {
    log.push_back("AddHighlight(" + std::to_string(cookie) + ", " + std::to_string(item) + ")");
    return S_OK;
  }
  // ActiveRoute
  HRESULT SetSelection(LONG s) override {
    log.push_back("SetSelection(" + std::to_string(s) + ")");
    selection = s;
    return S_OK;
  }
  HRESULT GetSelection(LONG* s) override {
    *s = selection;
    return S_OK;
  }
  HRESULT Apply() override {
    log.push_back("Apply");
    return S_OK;
  }
  // ProductInfo
  HRESULT GetProductText(LONG which, BSTR* text) override {
    if (which != 1 || !text) return E_INVALIDARG;
    *text = plat::bstr_from_cp1252(product);
    return S_OK;
  }
  // HostService13
  HRESULT ParseQuickSearch(BSTR input, BSTR regions, BSTR, LONG* hint, SHORT* reliable, BSTR* discriminants,
                           BSTR* display, BSTR* normalised) override {
    log.push_back("Parse(" + plat::bstr_to_cp1252(input) + ", " + plat::bstr_to_cp1252(regions) + ")");
    *hint = 5;
    *reliable = -1;
    *discriminants = plat::bstr_from_cp1252("2");
    *display = plat::bstr_from_cp1252("Shown");
    *normalised = plat::bstr_from_cp1252("NORMALISED");
    return S_OK;
  }

  std::vector<std::string> log;
  SHORT canSpeak = 1;
  LONG selection = 7;
  std::string product;
};

// A host result item at a settable position.
struct FakeResultItem : HostResultItem {
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Entry3() override { return E_NOTIMPL; }
  HRESULT Entry4() override { return E_NOTIMPL; }
  HRESULT Entry5() override { return E_NOTIMPL; }
  HRESULT Entry6() override { return E_NOTIMPL; }
  HRESULT Entry7() override { return E_NOTIMPL; }
  HRESULT Entry8() override { return E_NOTIMPL; }
  HRESULT Entry9() override { return E_NOTIMPL; }
  HRESULT Entry10() override { return E_NOTIMPL; }
  HRESULT Entry11() override { return E_NOTIMPL; }
  HRESULT Entry12() override { return E_NOTIMPL; }
  HRESULT Entry13() override { return E_NOTIMPL; }
  HRESULT Entry14() override { return E_NOTIMPL; }
  HRESULT Entry15() override { return E_NOTIMPL; }
  HRESULT Entry16() override { return E_NOTIMPL; }
  HRESULT Entry17() override { return E_NOTIMPL; }
  HRESULT Entry18() override { return E_NOTIMPL; }
  HRESULT Entry19() override { return E_NOTIMPL; }
  HRESULT Entry20() override { return E_NOTIMPL; }
  HRESULT Entry21() override { return E_NOTIMPL; }
  HRESULT Entry22() override { return E_NOTIMPL; }
  HRESULT Entry23() override { return E_NOTIMPL; }
  HRESULT GetPoint(PackedPoint* p) override {
    *p = point;
    return S_OK;
  }
  PackedPoint point{0x80000000u, 0x80000000u};
};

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

inline VARIANT I4(int32_t v) {
  VARIANT x;
  VariantInit(&x);
  plat::SetVariantI4(x, v);
  return x;
}
inline VARIANT Ptr(const void* p) {
  VARIANT x;
  VariantInit(&x);
  plat::SetVariantPtr(x, p);
  return x;
}
inline VARIANT Empty() {
  VARIANT x;
  VariantInit(&x);
  return x;
}

}  // namespace lumera::testing
