// A small deliverable built on the toolkit as the real components are: a host component and its control,
// logging every call they receive.
#include "test_component.h"

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/com/connpoint.h>
#include <plat/sys/module.h>
#include <toolkit/host_binding.h>
#include <toolkit/registry_key.h>
#include <typelibs/host/framework.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex g_log_lock;
std::string g_log;

void log(const std::string& line) {
  std::lock_guard<std::mutex> g(g_log_lock);
  g_log += line;
  g_log += '\n';
}

struct ControlState {
  LONG saved = 0;
};

class TestControl : public plat::ComObjectRoot, public IQuorvel_Test_Control {
 public:
  QV_COM_MAP_BEGIN(TestControl)
  QV_COM_ENTRY(IID_IQuorvel_Test_Control, IQuorvel_Test_Control)
  QV_COM_MAP_END()

  HRESULT Connect(IUnknown* component, IUnknown* framework, SHORT cc, SHORT wc) override {
    window_ = wc;
    log("W" + std::to_string(wc) + " Connect(" + std::to_string(cc) + ", " + std::to_string(wc) + ")" +
        (component && framework ? "" : " null"));
    return S_OK;
  }
  HRESULT SetState(void* state) override {
    state_ = static_cast<ControlState*>(state);
    log("W" + std::to_string(window_) + " SetState");
    return S_OK;
  }
  HRESULT GetState(void* state, VARIANT_BOOL disconnecting) override {
    if (state) static_cast<ControlState*>(state)->saved++;
    log("W" + std::to_string(window_) + " GetState(" + std::to_string(disconnecting) + ")");
    return S_OK;
  }
  HRESULT Disconnect() override {
    log("W" + std::to_string(window_) + " Disconnect");
    state_ = nullptr;
    return S_OK;
  }
  HRESULT Message(LONG code, VARIANT, VARIANT, VARIANT* result) override {
    log("W" + std::to_string(window_) + " Message(" + std::to_string(code) + ")");
    if (result) plat::SetVariantEmpty(*result);
    return S_OK;
  }

 private:
  SHORT window_ = 0;
  ControlState* state_ = nullptr;
};

class TestComponent : public plat::ComObjectRoot,
                      public IQuorvelFramework_ComponentSink,
                      public IQuorvelFramework_ControlProviderSink,
                      public IQuorvelFramework_SettingsRootSink,
                      public IQuorvelFramework_FocusSink,
                      public IQuorvelFramework_TimerSink,
                      public IQuorvelFramework_DataDriverListSink,
                      public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(TestComponent)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink2, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink3, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ControlProviderSink, IQuorvelFramework_ControlProviderSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingsRootSink, IQuorvelFramework_SettingsRootSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingsRootSink2, IQuorvelFramework_SettingsRootSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_FocusSink, IQuorvelFramework_FocusSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_TimerSink, IQuorvelFramework_TimerSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverListSink, IQuorvelFramework_DataDriverListSink)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()

  void FinalRelease() {
    control_.reset();
    log(tag() + " FinalRelease");
  }

  // ComponentSink
  HRESULT SetCookie(SHORT cookie) override {
    cookie_ = cookie;
    log(tag() + " SetCookie(" + std::to_string(cookie) + ")");
    return S_OK;
  }
  HRESULT Connect(IUnknown* framework) override {
    return plat::com_guard([&] {
      log(tag() + " Connect");
      framework_ = framework;
      toolkit::FindFrameworkService(IID_IQuorvelFramework_Appearance, cookie_, framework, &appearance_);
      toolkit::FindFrameworkService(IID_IQuorvelFramework_Focus, cookie_, framework, &focus_);
      toolkit::FindFrameworkService(IID_IQuorvelFramework_Timer, cookie_, framework, &timer_);
      toolkit::BindGlobalHostServices(framework);
      listeners_.AdviseAll(cookie_, GetControllingUnknown(), framework);
      toolkit::CRegistryKey key;
      if (key.Open(HKEY_LOCAL_MACHINE, registry_key_.c_str())) {
        DWORD starts = 0;
        key.GetDWORD("Starts", starts);
        key.SetDWORD("Starts", starts + 1);
        log(tag() + " settings Starts=" + std::to_string(starts + 1));
      }
      LONG text = -1;
      if (appearance_) appearance_->GetValue(kAppearanceTextColour, &text);
      log(tag() + " services appearance=" + (appearance_ ? "1" : "0") + " focus=" + (focus_ ? "1" : "0") +
          " timer=" + (timer_ ? "1" : "0") + " advised=" + std::to_string(listeners_.size()));
      return S_OK;
    });
  }
  HRESULT Start() override {
    log(tag() + " Start");
    if (timer_) timer_->SetTimer(100, GetControllingUnknown(), &timer_id_);
    toolkit::FireDataDriverRemoved(driver_list_point_, cookie_, nullptr);
    return S_OK;
  }
  HRESULT QueryFlag(SHORT*) override {
    log(tag() + " QueryFlag");
    return S_OK;
  }
  HRESULT Disconnect() override {
    log(tag() + " Disconnect");
    if (timer_ && timer_id_) timer_->KillTimer(timer_id_);
    timer_id_ = 0;
    if (control_) {
      plat::ComPtr<IQuorvel_Test_Control> c;
      if (SUCCEEDED(control_->QueryInterface(IID_IQuorvel_Test_Control, c.put_void()))) {
        c->GetState(&state_, VARIANT_TRUE);
        c->Disconnect();
      }
      control_.reset();
    }
    toolkit::ReleaseFrameworkService(&appearance_);
    toolkit::ReleaseFrameworkService(&focus_);
    toolkit::ReleaseFrameworkService(&timer_);
    listeners_.UnadviseAll();
    toolkit::ReleaseGlobalHostServices();
    framework_.reset();
    return S_OK;
  }
  HRESULT Stop() override {
    log(tag() + " Stop");
    return S_OK;
  }
  HRESULT ComponentAdded(SHORT cookie) override {
    log(tag() + " ComponentAdded(" + std::to_string(cookie) + ")");
    if (framework_) listeners_.AdviseOne(cookie, GetControllingUnknown(), framework_.get());
    return S_OK;
  }
  HRESULT ComponentRemoved(SHORT cookie) override {
    log(tag() + " ComponentRemoved(" + std::to_string(cookie) + ")");
    if (framework_) listeners_.UnadviseOne(cookie, framework_.get());
    return S_OK;
  }
  HRESULT Idle() override { return S_OK; }
  HRESULT Notify(LONG id, void*) override {
    log(tag() + " Notify(" + std::to_string(id) + ")");
    return S_OK;
  }

  // ControlProviderSink
  HRESULT GetControlCount(SHORT* count) override {
    log(tag() + " GetControlCount");
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetControlInfo(SHORT index, HINSTANCE* module, LONG* caption, LONG*, LONG* arg5, LONG* value4, LONG*,
                         BSTR* prog_id, LONG* value6) override {
    return plat::com_guard([&] {
      log(tag() + " GetControlInfo(" + std::to_string(index) + ")");
      if (!module || !caption || !arg5 || !value4 || !prog_id) return E_POINTER;
      if (index != 0) return S_OK;
      *module = plat::this_module();
      *caption = kTestCaptionStringId;
      *value4 = 4;
      *prog_id = Bstr(kTestControlProgId).Detach();
      if (value6) *value6 = 6;
      return S_OK;
    });
  }
  HRESULT GetDefaultControl(SHORT* result) override {
    if (!result) return E_POINTER;
    *result = -1;
    return S_OK;
  }
  HRESULT AttachControl(SHORT index, SHORT window_cookie, IUnknown* control) override {
    log(tag() + " AttachControl(" + std::to_string(index) + ", " + std::to_string(window_cookie) + ")");
    if (index != 0) return E_FAIL;
    window_cookie_ = window_cookie;
    control_ = control;
    plat::ComPtr<IQuorvel_Test_Control> c;
    if (control_ && SUCCEEDED(control_->QueryInterface(IID_IQuorvel_Test_Control, c.put_void()))) {
      c->Connect(GetControllingUnknown(), framework_.get(), cookie_, window_cookie);
      c->SetState(&state_);
    }
    return S_OK;
  }
  HRESULT ActivateControl(SHORT window_cookie, SHORT flag) override {
    log(tag() + " ActivateControl(" + std::to_string(window_cookie) + ", " + std::to_string(flag) + ")");
    return S_OK;
  }
  HRESULT ControlEvent(LONG, LONG event) override {
    log(tag() + " ControlEvent(" + std::to_string(event) + ")");
    if (!control_) return S_OK;
    plat::ComPtr<IQuorvel_Test_Control> c;
    bool has = SUCCEEDED(control_->QueryInterface(IID_IQuorvel_Test_Control, c.put_void()));
    if (event == kControlEventSaveState && has) c->GetState(&state_, VARIANT_FALSE);
    if (event == kControlEventClose) {
      if (has) c->Disconnect();
      control_.reset();
    }
    return S_OK;
  }

  // SettingsRootSink
  HRESULT SetRegistryKey(BSTR key) override {
    registry_key_ = plat::bstr_to_cp1252(key);
    log(tag() + " SetRegistryKey(" + registry_key_ + ")");
    return S_OK;
  }
  HRESULT SetProfilePaths(BSTR, BSTR, LONG) override {
    log(tag() + " SetProfilePaths");
    return S_OK;
  }
  HRESULT SetSettingsPath(BSTR) override {
    log(tag() + " SetSettingsPath");
    return S_OK;
  }
  HRESULT Placeholder6(LONG, LONG, LONG) override { return S_OK; }

  // FocusSink
  HRESULT FocusFirst(SHORT window_cookie) override { return focus(window_cookie, 1, "FocusFirst"); }
  HRESULT FocusLast(SHORT window_cookie) override { return focus(window_cookie, 2, "FocusLast"); }

  // TimerSink
  HRESULT OnTimer(SHORT id, LONG*, LONG count) override {
    log(tag() + " OnTimer(" + std::to_string(id) + ", " + std::to_string(count) + ")");
    toolkit::FireComponentEvent3(site_point_, cookie_, id);
    return S_OK;
  }

  // DataDriverListSink (the other components' events)
  HRESULT DataDriverAdded(LONG id, IUnknown*) override {
    log(tag() + " DataDriverAdded(" + std::to_string(id) + ")");
    return S_OK;
  }
  HRESULT DataDriverRemoved(LONG cookie, IUnknown* driver) override {
    log(tag() + " DataDriverRemoved(" + std::to_string(cookie) + (driver ? ", driver)" : ", null)"));
    return S_OK;
  }

 private:
  std::string tag() const { return "C" + std::to_string(cookie_); }
  HRESULT focus(SHORT window_cookie, LONG code, const char* name) {
    log(tag() + " " + name + "(" + std::to_string(window_cookie) + ")");
    if (window_cookie != window_cookie_ || !control_) return S_OK;
    plat::ComPtr<IQuorvel_Test_Control> c;
    if (SUCCEEDED(control_->QueryInterface(IID_IQuorvel_Test_Control, c.put_void()))) {
      VARIANT a, b, r;
      VariantInit(&a);
      VariantInit(&b);
      VariantInit(&r);
      c->Message(code, a, b, &r);
    }
    return S_OK;
  }

  SHORT cookie_ = -1;
  SHORT window_cookie_ = -1;
  plat::ComPtr<IUnknown> framework_;
  plat::ComPtr<IUnknown> control_;
  IQuorvelFramework_Appearance* appearance_ = nullptr;
  IQuorvelFramework_Focus* focus_ = nullptr;
  IQuorvelFramework_Timer* timer_ = nullptr;
  SHORT timer_id_ = 0;
  std::string registry_key_ = "Software\\Quorvel\\Components\\Quorvel.Test.Component";
  ControlState state_;
  toolkit::CHostSinkSet listeners_{IID_IQuorvelFramework_DataDriverListSink};
  plat::ConnectionPoint driver_list_point_{this, IID_IQuorvelFramework_DataDriverListSink};
  plat::ConnectionPoint site_point_{this, IID_IQuorvelFramework_ControlSite};
};

const plat::ComModuleInfo kModule = {
    {
        {CLSID_QuorvelTestComponent, kTestComponentProgId, kTestComponentIndependentProgId,
         "Quorvel test component", &plat::CreateInstance<TestComponent>, TestComponent::kAggregatable, {}},
        {CLSID_QuorvelTestControl, kTestControlProgId, "", "Quorvel test control",
         &plat::CreateInstance<TestControl>, false, {}},
    },
    nullptr,
};

}  // namespace

QV_COM_MODULE_EXPORTS(kModule)

extern "C" __attribute__((visibility("default"))) int QvTestLog(char* buffer, int size) {
  std::lock_guard<std::mutex> g(g_log_lock);
  if (buffer && size > 0) {
    size_t n = std::min(g_log.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, g_log.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(g_log.size());
}

extern "C" __attribute__((visibility("default"))) void QvTestClearLog() {
  std::lock_guard<std::mutex> g(g_log_lock);
  g_log.clear();
}

extern "C" __attribute__((visibility("default"))) int QvTestLiveObjects() { return plat::module_object_count(); }
