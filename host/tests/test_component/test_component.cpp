// A small deliverable built on the toolkit as the real components are: a host component and its control,
// logging every call they receive.
#include "test_component.h"

#include "map_tags.h"

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/com/connpoint.h>
#include <plat/sys/module.h>
#include <plat/res/resources.h>
#include <plat/win/icon.h>
#include <toolkit/composite_control_impl.h>
#include <toolkit/host_binding.h>
#include <toolkit/pane_dialog_impl.h>
#include <toolkit/registry_key.h>
#include <typelibs/host/framework.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Builds a COM module with one component and one windowed control, which write the calls they get
// into a shared log that the tests read through C exports. The component binds to the host in
// Connect, receives its control in AttachControl, and lends it a pointer to its own state until
// the control is disconnected. Log lines start with C and the component's cookie or W and the
// window's cookie, so both cookies have to be set before the lines can be told apart. A macro
// selects the identifiers, so the same source yields two deliverables.
std::mutex g_log_lock;
// One entry per line, each ended by a newline; read and changed only while g_log_lock is held.
std::string g_log;

void log(const std::string& line) {
  std::lock_guard<std::mutex> g(g_log_lock);
  g_log += line;
  g_log += '\n';
}

}  // namespace

// The map part (map_tags.cpp) writes into the same log.
void test_map_tags::Log(const std::string& line) { log(line); }

namespace {

// Owned by the component and passed to the control as an untyped pointer, so both sides must agree
// on this type.
struct ControlState {
  // Goes up by one for each GetState call that is given a state.
  LONG saved = 0;
};

#ifdef QV_TEST_COMPONENT_SECOND
// The second build has its own class ids, program ids and icon colour, so both deliverables can be
// registered side by side and told apart.
constexpr CLSID kComponentClsid = CLSID_QuorvelTestComponent2;
constexpr CLSID kControlClsid = CLSID_QuorvelTestControl2;
constexpr const char* kComponentProgId = kTestComponent2ProgId;
constexpr const char* kComponentIndependentProgId = kTestComponent2IndependentProgId;
constexpr const char* kControlProgId = kTestControl2ProgId;
constexpr COLORREF kIconColour = kTestIcon2Colour;
#else
constexpr CLSID kComponentClsid = CLSID_QuorvelTestComponent;
constexpr CLSID kControlClsid = CLSID_QuorvelTestControl;
constexpr const char* kComponentProgId = kTestComponentProgId;
constexpr const char* kComponentIndependentProgId = kTestComponentIndependentProgId;
constexpr const char* kControlProgId = kTestControlProgId;
constexpr COLORREF kIconColour = kTestIconColour;
#endif

constexpr UINT kControlDialog = 105, kPaneDialog = 106;

// The deliverable's resources, registered under its own module handle on first use.
void RegisterResources() {
  static std::once_flag once;
  // Each TestControl constructor calls this function, but the registrations must run only once per
  // module.
  std::call_once(once, [] {
    // The resources are filed under the handle of this library, which keeps the equal dialog
    // numbers of the two deliverables apart.
    const HMODULE module = plat::this_module();
    // A 16 by 16 picture filled with a single colour, so a drawn icon can be recognised by any of
    // its pixels.
    plat::win::IconPicture picture{16, 16, std::vector<COLORREF>(16 * 16, kIconColour), {}};
    plat::win::RegisterIcon(module, kTestIconId, plat::win::IconResource{{picture}});
    const DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    plat::DialogTemplate control;
    control.style = WS_CHILD | WS_VISIBLE;
    control.cx = 160;
    control.cy = 80;
    // The icon button is created without WS_TABSTOP and is also absent from kTabStopRows, so the
    // keyboard order holds only the two tab buttons.
    control.items = {{"Button", "One", kTestTabOne, tab, 0, 2, 2, 40, 12},
                     {"Button", "Two", kTestTabTwo, tab, 0, 2, 16, 40, 12},
                     {"Button", "Icon", kTestIconButton, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 2, 30, 40, 14}};
    plat::res::RegisterDialog(module, kControlDialog, control);
    plat::DialogTemplate pane;
    pane.style = WS_CHILD | WS_VISIBLE;
    pane.cx = 100;
    pane.cy = 60;
    pane.items = {{"Edit", "", kTestPaneEdit, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 60, 12},
                  {"Button", "Go", kTestPaneGo, tab, 0, 4, 20, 30, 12}};
    plat::res::RegisterDialog(module, kPaneDialog, pane);
  });
}

class TestControl;

// The control's one pane.
class TestPane : public toolkit::CPaneDialogImpl<TestPane> {
 public:
  // The first row carries its text; the second has none and is marked as a callback, so its text
  // comes from GetToolTipText.
  static constexpr std::array<toolkit::PaneToolTipEntry, 2> kToolTipRows{{
      {kTestPaneEdit, 0, "Type here.", toolkit::kToolTipPlainText, 0},
      {kTestPaneGo, 0, nullptr, toolkit::kToolTipCallback, 0}}};
  static constexpr std::array<toolkit::PaneTabStopEntry, 2> kTabStopRows{{{kTestPaneEdit, 1, 0}, {kTestPaneGo, 1, 0}}};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 2> kOwnerDrawRows{{
      {toolkit::ODK_STYLEDBUTTON, kTestPaneGo, 0, 0, 0, 0, 0, 0, toolkit::ODB_TEXT, 0}, {}}};

  explicit TestPane(toolkit::CCompositeControlBase* owner) : CPaneDialogImpl(owner) {}
  // The id can be ignored because only one row of the table asks for a callback.
  void GetToolTipText(int32_t, char* buffer, size_t capacity) override {
    toolkit::CopyToolTipText(buffer, capacity, "Runs the test.");
  }
};

class TestControl : public plat::ComObjectRoot,
                    public IQuorvel_Test_Control,
                    public toolkit::CCompositeControlImpl<TestControl> {
 public:
  QV_COM_MAP_BEGIN(TestControl)
  QV_COM_ENTRY(IID_IQuorvel_Test_Control, IQuorvel_Test_Control)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControl, IQuorvelFramework_WindowedControl)
  QV_COM_MAP_END()

  // Two tab buttons (positions 1 and 2) and an icon button.
  static constexpr std::array<toolkit::ControlOwnerDrawEntry, 4> kOwnerDrawRows{{
      {toolkit::ODK_TABBUTTON, kTestTabOne, 0, 0, 0, 0, 0, 0x407, 1, 1},
      {toolkit::ODK_TABBUTTON, kTestTabTwo, 0, 0, 0, 0, 0, 0x407, 0, 2},
      {toolkit::ODK_ICONTEXTBUTTON, kTestIconButton, static_cast<int32_t>(kTestIconId), 0, 0, 16, 16, 0, 0, 0},
      {}}};
  static constexpr std::array<toolkit::ControlTabStopEntry, 2> kTabStopRows{{{kTestTabOne, 1, 0}, {kTestTabTwo, 1, 0}}};
  static constexpr std::array<toolkit::ControlToolTipEntry, 2> kToolTipRows{{
      {kTestTabOne, 0, "The first tab.", toolkit::kToolTipPlainText},
      {kTestTabTwo, 0, "The second tab.", toolkit::kToolTipPlainText}}};

  // Registering here puts the dialog templates in place before a window of this control can be
  // created from them.
  TestControl() : CCompositeControlImpl(kControlDialog), pane_(this) { RegisterResources(); }

  // The cookies and the framework are stored first because the toolkit reads them back through
  // GetFramework, GetComponentCookie and GetWindowCookie. The component pointer is only tested for
  // null and not kept.
  HRESULT Connect(IUnknown* component, IUnknown* framework, SHORT cc, SHORT wc) override {
    window_ = wc;
    component_cookie_ = cc;
    framework_ = framework;
    log("W" + std::to_string(wc) + " Connect(" + std::to_string(cc) + ", " + std::to_string(wc) + ")" +
        (component && framework ? "" : " null"));
    RefreshAppearance();
    pane_.Connect(framework);
    return S_OK;
  }
  // Keeps the caller's pointer without copying, so the state must outlive the connection. The pane
  // is created only when the control is already active in place and has no pane window yet; a
  // repeated call therefore does not make a second one. It is placed 75 to the right and keeps the
  // size from its template.
  HRESULT SetState(void* state) override {
    state_ = static_cast<ControlState*>(state);
    log("W" + std::to_string(window_) + " SetState" + (InPlaceActive() ? " window" : ""));
    // The pane's window, a child of the control's.
    if (InPlaceActive() && !pane_.m_hWnd && pane_.Create(m_hWnd, toolkit::ResourceModule(), kPaneDialog))
      SetWindowPos(pane_.m_hWnd, HWND{}, 75, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return S_OK;
  }
  // Writes into the state passed in, not into state_. VARIANT_TRUE is -1, so a call made while
  // disconnecting is logged as GetState(-1) and a plain save as GetState(0).
  HRESULT GetState(void* state, VARIANT_BOOL disconnecting) override {
    if (state) static_cast<ControlState*>(state)->saved++;
    log("W" + std::to_string(window_) + " GetState(" + std::to_string(disconnecting) + ")");
    return S_OK;
  }
  HRESULT Disconnect() override {
    log("W" + std::to_string(window_) + " Disconnect");
    // The state belongs to the component, so the borrowed pointer is dropped as soon as the
    // connection ends.
    state_ = nullptr;
    framework_.reset();
    return S_OK;
  }
  // Codes 1 and 2: the focus into the first or the last stop.
  HRESULT Message(LONG code, VARIANT, VARIANT, VARIANT* result) override {
    log("W" + std::to_string(window_) + " Message(" + std::to_string(code) + ")");
    if (result) plat::SetVariantEmpty(*result);
    if (code == 1) MoveToTabStop(GetFirstTabStop());
    // Going backwards, the pane's last stop is tried first, and the control's own last stop is
    // used only when the pane has no window or no stop.
    if (code == 2 && !FocusCurrentPane(true)) MoveToTabStop(GetLastTabStop());
    return S_OK;
  }

  IUnknown* GetFramework() override { return framework_.get(); }
  SHORT GetComponentCookie() override { return component_cookie_; }
  SHORT GetWindowCookie() override { return window_; }
  // Returns false when there is nothing in the pane to focus, which lets the caller choose another
  // stop.
  bool FocusCurrentPane(bool last) override {
    if (!pane_.m_hWnd) return false;
    HWND stop = last ? pane_.GetLastTabStop() : pane_.GetFirstTabStop();
    if (!stop) return false;
    pane_.MoveToTabStop(stop);
    return true;
  }

 private:
  SHORT window_ = 0;
  SHORT component_cookie_ = -1;
  plat::ComPtr<IUnknown> framework_;
  // Borrowed from the component; null before SetState and after Disconnect.
  ControlState* state_ = nullptr;
  TestPane pane_;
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
  // The later versions of the component and settings interfaces are answered with the same sink
  // pointer as the first ones.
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
    // Lets go of a control that is still attached when the component dies without a Disconnect.
    control_.reset();
    log(tag() + " FinalRelease");
  }

  // ComponentSink
  HRESULT SetCookie(SHORT cookie) override {
    // Stored before logging because tag() reads it; a line written earlier would start with C-1.
    cookie_ = cookie;
    log(tag() + " SetCookie(" + std::to_string(cookie) + ")");
    return S_OK;
  }
  HRESULT Connect(IUnknown* framework) override {
    return plat::com_guard([&] {
      log(tag() + " Connect");
      framework_ = framework;
      // Each of the three services may be absent, so their pointers are tested before use and the
      // log line below reports which were found.
      toolkit::FindFrameworkService(IID_IQuorvelFramework_Appearance, cookie_, framework, &appearance_);
      toolkit::FindFrameworkService(IID_IQuorvelFramework_Focus, cookie_, framework, &focus_);
      toolkit::FindFrameworkService(IID_IQuorvelFramework_Timer, cookie_, framework, &timer_);
      // The global host pointers must be bound before the map part is made, since it creates its
      // annotation object through them.
      toolkit::BindGlobalHostServices(framework);
      test_map_tags::ConnectMapTags(this);
      listeners_.AdviseAll(cookie_, GetControllingUnknown(), framework);
      toolkit::CRegistryKey key;
      // Counts the starts under the component's key: with 4 stored, it writes 5 and logs Starts=5.
      // When the key does not open, nothing is logged.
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
    // The id is kept so that Disconnect can stop the timer.
    if (timer_) timer_->SetTimer(100, GetControllingUnknown(), &timer_id_);
    // Sends an event with this component's cookie and no driver, so that a component listening to
    // it can log the call.
    toolkit::FireDataDriverRemoved(driver_list_point_, cookie_, nullptr);
    return S_OK;
  }
  HRESULT QueryFlag(SHORT*) override {
    log(tag() + " QueryFlag");
    return S_OK;
  }
  HRESULT Disconnect() override {
    log(tag() + " Disconnect");
    // The timer is stopped while timer_ is still held; the service pointers are released further
    // down.
    if (timer_ && timer_id_) timer_->KillTimer(timer_id_);
    timer_id_ = 0;
    if (control_) {
      plat::ComPtr<IQuorvel_Test_Control> c;
      if (SUCCEEDED(control_->QueryInterface(IID_IQuorvel_Test_Control, c.put_void()))) {
        // The state is collected before the control is told to disconnect, and VARIANT_TRUE marks
        // this as the final save.
        c->GetState(&state_, VARIANT_TRUE);
        c->Disconnect();
      }
      control_.reset();
    }
    toolkit::ReleaseFrameworkService(&appearance_);
    toolkit::ReleaseFrameworkService(&focus_);
    toolkit::ReleaseFrameworkService(&timer_);
    listeners_.UnadviseAll();
    // The MapTags go while the host pointers are still bound.
    test_map_tags::DisconnectMapTags(this);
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
    // Without a framework there is nothing to look the new component up in, so additions outside
    // Connect and Disconnect are only logged.
    if (framework_) listeners_.AdviseOne(cookie, GetControllingUnknown(), framework_.get());
    return S_OK;
  }
  HRESULT ComponentRemoved(SHORT cookie) override {
    log(tag() + " ComponentRemoved(" + std::to_string(cookie) + ")");
    if (framework_) listeners_.UnadviseOne(cookie, framework_.get());
    return S_OK;
  }
  // Not logged, so the log's content does not depend on how often the host is idle.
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
  // The required outputs are checked before anything is written, while value6 is optional. An
  // index other than 0 succeeds but leaves the outputs untouched. The program id is detached from
  // its wrapper, so the caller owns the string and has to free it.
  HRESULT GetControlInfo(SHORT index, HINSTANCE* module, LONG* caption, LONG*, LONG* arg5, LONG* value4, LONG*,
                         BSTR* prog_id, LONG* value6) override {
    return plat::com_guard([&] {
      log(tag() + " GetControlInfo(" + std::to_string(index) + ")");
      if (!module || !caption || !arg5 || !value4 || !prog_id) return E_POINTER;
      if (index != 0) return S_OK;
      *module = plat::this_module();
      *caption = kTestCaptionStringId;
      *value4 = 4;
      *prog_id = Bstr(kControlProgId).Detach();
      if (value6) *value6 = 6;
      return S_OK;
    });
  }
  HRESULT GetDefaultControl(SHORT* result) override {
    if (!result) return E_POINTER;
    *result = -1;
    return S_OK;
  }
  // An index other than 0 fails before anything is stored, and a null control is accepted but gets
  // no calls. The control is connected before it gets its state because Connect sets its window
  // cookie: for window 3 the log then reads "W3 SetState" instead of "W0 SetState".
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
  // Only two events act on the control: one saves its state, the other disconnects and releases
  // it. Closing does not save, so a wanted state must be saved before. Afterwards control_ is null
  // and Disconnect skips the control.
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
    // Replaces the default path. Connect opens this key, so a change made later has no effect
    // until the next Connect.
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
    // Passes the tick on to the listeners of the component's own control site events, with the
    // timer's id.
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
    // A call for another window, or one with no control attached, is logged but still succeeds
    // without moving the focus.
    if (window_cookie != window_cookie_ || !control_) return S_OK;
    plat::ComPtr<IQuorvel_Test_Control> c;
    if (SUCCEEDED(control_->QueryInterface(IID_IQuorvel_Test_Control, c.put_void()))) {
      VARIANT a, b, r;
      // VariantInit makes the unused arguments valid empty values; uninitialised ones would carry
      // a random type.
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
  // Plain pointers whose references are given back by ReleaseFrameworkService in Disconnect, not
  // by a destructor.
  IQuorvelFramework_Appearance* appearance_ = nullptr;
  IQuorvelFramework_Focus* focus_ = nullptr;
  IQuorvelFramework_Timer* timer_ = nullptr;
  // 0 means that no timer is running.
  SHORT timer_id_ = 0;
  std::string registry_key_ = std::string("Software\\Quorvel\\Components\\") + kComponentIndependentProgId;
  // The control keeps a pointer to this member, so it must be disconnected before the component
  // goes away.
  ControlState state_;
  // Connections to the events of other components; the two connection points below are for those
  // who listen to this one.
  toolkit::CHostSinkSet listeners_{IID_IQuorvelFramework_DataDriverListSink};
  plat::ConnectionPoint driver_list_point_{this, IID_IQuorvelFramework_DataDriverListSink};
  plat::ConnectionPoint site_point_{this, IID_IQuorvelFramework_ControlSite};
};

const plat::ComModuleInfo kModule = {
    {
        {kComponentClsid, kComponentProgId, kComponentIndependentProgId,
         "Quorvel test component", &plat::CreateInstance<TestComponent>, TestComponent::kAggregatable, {}},
        {kControlClsid, kControlProgId, "", "Quorvel test control",
         &plat::CreateInstance<TestControl>, false, {}},
    },
    nullptr,
};

}  // namespace

QV_COM_MODULE_EXPORTS(kModule)

extern "C" __attribute__((visibility("default"))) int QvTestLog(char* buffer, int size) {
  std::lock_guard<std::mutex> g(g_log_lock);
  if (buffer && size > 0) {
    // Keeps one byte for the terminator: with 10 bytes logged and a size of 5, it copies 4, ends
    // the text at index 4 and still returns 10. A caller can thus pass a null buffer first to
    // learn the length and then ask again with one byte more.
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
