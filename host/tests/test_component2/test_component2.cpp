// The second test deliverable: a host component and its control on the toolkit, logging the calls
// they receive ("C2 Connect", "W1 AttachControl"). Its map part is in map_tags.cpp.
#include "test_component2.h"

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/com/unknown.h>
#include <toolkit/host_binding.h>
#include <typelibs/host/framework.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace test_component2 {

namespace {
// Held by Log, QvTestLog and QvTestClearLog, the three places that touch g_log.
std::mutex g_log_lock;
std::string g_log;
}  // namespace

void Log(const std::string& line) {
  // One lock covers both appends, so lines logged from different threads can't run into each
  // other.
  std::lock_guard<std::mutex> g(g_log_lock);
  g_log += line;
  g_log += '\n';
}

namespace {

// The control: an object the host creates and hands back in AttachControl; it has no calls of its own.
inline constexpr IID IID_IQuorvelTestControl2 = {0x24FCE703, 0x7618, 0x4611, {0x87, 0x36, 0xBF, 0x03, 0x2A, 0xE8, 0x9A, 0x56}};
struct IQuorvelTestControl2 : IUnknown {};

class TestControl2 : public plat::ComObjectRoot, public IQuorvelTestControl2 {
 public:
  QV_COM_MAP_BEGIN(TestControl2)
  QV_COM_ENTRY(IID_IQuorvelTestControl2, IQuorvelTestControl2)
  QV_COM_MAP_END()
};

// The calls that mark the component's life (SetCookie, Connect, Start, AttachControl, Disconnect,
// Stop) go through note() into the log. Queries and the frequent or ignored calls, such as Idle
// and Notify, answer without a line, so a test can compare the log with a short fixed sequence.
class TestComponent2 : public plat::ComObjectRoot,
                       public IQuorvelFramework_ComponentSink,
                       public IQuorvelFramework_ControlProviderSink {
 public:
  QV_COM_MAP_BEGIN(TestComponent2)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ControlProviderSink, IQuorvelFramework_ControlProviderSink)
  QV_COM_MAP_END()

  // ComponentSink
  HRESULT SetCookie(SHORT cookie) override {
    // Stored before the note, so the call's own line already carries the new cookie: SetCookie(2)
    // logs "C2 SetCookie(2)".
    cookie_ = cookie;
    return note("SetCookie(" + std::to_string(cookie) + ")");
  }
  HRESULT Connect(IUnknown* framework) override {
    return plat::com_guard([&] {
      // Binding comes first because the map part's toolkit object works through these host
      // pointers.
      toolkit::BindGlobalHostServices(framework);
      ConnectMapTags();
      return note("Connect");
    });
  }
  HRESULT Start() override { return note("Start"); }
  HRESULT QueryFlag(SHORT* result) override {
    if (!result) return E_POINTER;
    *result = 0;
    return S_OK;
  }
  HRESULT Disconnect() override {
    return plat::com_guard([&] {
      // The MapTags go while the host pointers are still bound.
      DisconnectMapTags();
      toolkit::ReleaseGlobalHostServices();
      // Lets go of the control here too, in case no close event came before the disconnect.
      control_.reset();
      return note("Disconnect");
    });
  }
  HRESULT Stop() override { return note("Stop"); }
  HRESULT ComponentAdded(SHORT) override { return S_OK; }
  HRESULT ComponentRemoved(SHORT) override { return S_OK; }
  HRESULT Idle() override { return S_OK; }
  HRESULT Notify(LONG, void*) override { return S_OK; }

  // ControlProviderSink: one control.
  HRESULT GetControlCount(SHORT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetControlInfo(SHORT index, HINSTANCE* module, LONG* caption, LONG* a4, LONG* a5, LONG* v4, LONG* a7,
                         BSTR* control, LONG* v6) override {
    // Index 0 is the one control that GetControlCount promises. Both checks stand before the first
    // write, so a refused call leaves the caller's variables untouched; a bad index is reported
    // ahead of a null pointer.
    if (index != 0) return E_INVALIDARG;
    if (!module || !caption || !a4 || !a5 || !v4 || !a7 || !control || !v6) return E_POINTER;
    *module = nullptr;
    *caption = 302;
    *a4 = *a5 = *v4 = *a7 = *v6 = 0;
    *control = plat::bstr_from_cp1252(kTestControl2ProgId);
    return S_OK;
  }
  HRESULT GetDefaultControl(SHORT* result) override {
    if (!result) return E_POINTER;
    *result = 0;
    return S_OK;
  }
  HRESULT AttachControl(SHORT, SHORT window_cookie, IUnknown* control) override {
    // Kept until a close event, Disconnect or the next AttachControl replaces it.
    control_ = control;
    // The line has the component's cookie in front and the window's in brackets: cookies 2 and 5
    // give "C2 AttachControl(5)".
    return note("AttachControl(" + std::to_string(window_cookie) + ")");
  }
  HRESULT ActivateControl(SHORT, SHORT) override { return S_OK; }
  HRESULT ControlEvent(LONG, LONG event) override {
    // Events other than the close leave the control held; none of them is logged.
    if (event == kControlEventClose) control_.reset();
    return S_OK;
  }

 private:
  // Answers S_OK each time, so a sink method can log and return in one statement.
  HRESULT note(const std::string& call) {
    Log("C" + std::to_string(cookie_) + " " + call);
    return S_OK;
  }

  // Until SetCookie arrives, lines start with "C-1", which makes a call that came too early
  // visible in the log.
  SHORT cookie_ = -1;
  plat::ComPtr<IUnknown> control_;
};

// The control's ProgID here is the same constant that GetControlInfo hands to the host; the two
// must stay equal for the host to find the class by that name.
const plat::ComModuleInfo kModule = {
    {
        {CLSID_QuorvelTestComponent2, kTestComponent2ProgId, kTestComponent2IndependentProgId,
         "Quorvel second test component", &plat::CreateInstance<TestComponent2>, false, {}},
        {CLSID_QuorvelTestControl2, kTestControl2ProgId, "", "Quorvel second test control",
         &plat::CreateInstance<TestControl2>, false, {}},
    },
    nullptr,
};

}  // namespace

}  // namespace test_component2

QV_COM_MODULE_EXPORTS(test_component2::kModule)

extern "C" __attribute__((visibility("default"))) int QvTestLog(char* buffer, int size) {
  std::lock_guard<std::mutex> g(test_component2::g_log_lock);
  const std::string& log = test_component2::g_log;
  // A null buffer or a size of 0 skips the copy, so a caller can ask for the length first.
  if (buffer && size > 0) {
    // Keeps one byte for the NUL: with 10 characters logged and a size of 4, 3 are copied,
    // buffer[3] ends the text and the answer is still 10.
    size_t n = std::min(log.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, log.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(log.size());
}

extern "C" __attribute__((visibility("default"))) void QvTestClearLog() {
  std::lock_guard<std::mutex> g(test_component2::g_log_lock);
  test_component2::g_log.clear();
}

extern "C" __attribute__((visibility("default"))) int QvTestLiveObjects() { return plat::module_object_count(); }
