// The host's progress window: the framework answers it, the modeless use, and the modal run's passes on
// this thread (each delivering what is due, then firing the GPS host sink through the events component)
// ended by the sink, by the user or refused while a window is open. The runs here never wait: each ends
// at its first pass (the waits between passes are exercised by the GPS transfer tests).
#include <host/events/host_events.h>
#include <host/framework.h>
#include <host/progress_window.h>

#include <plat/com/bstr.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Call = host::ProgressWindow::Call;

class ProgressSink : public plat::ComObjectRoot, public IQuorvelFramework_GpsHostSink {
 public:
  QV_COM_MAP_BEGIN(ProgressSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_GpsHostSink, IQuorvelFramework_GpsHostSink)
  QV_COM_MAP_END()
  HRESULT OnProgress(LONG cookie, QvProgressRecord* record) override {
    heard.push_back(cookie);
    if (record) last = *record;
    if (then) then(cookie);
    return S_OK;
  }
  std::vector<LONG> heard;
  QvProgressRecord last{-1, -1, -1, -1};
  std::function<void(LONG)> then;
};

class ProgressWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::HostConfig config;
    config.events_component = true;
    h = std::make_unique<host::Host>(config);
    plat::CreateObject(&sink);
    ASSERT_EQ(plat::com_advise(h->events()->GetControllingUnknown(), static_cast<IQuorvelFramework_GpsHostSink*>(sink),
                               IID_IQuorvelFramework_GpsHostSink, &cookie),
              S_OK);
  }
  void TearDown() override {
    plat::com_unadvise(h->events()->GetControllingUnknown(), IID_IQuorvelFramework_GpsHostSink, cookie);
    sink->Release();
    h.reset();
  }
  host::ProgressWindow& window() { return h->progress_window(); }

  plat::testing::VirtualClock clock;
  std::unique_ptr<host::Host> h;
  plat::ComObject<ProgressSink>* sink = nullptr;
  DWORD cookie = 0;
};

TEST_F(ProgressWindowTest, TheFrameworkAnswersTheWindow) {
  plat::ComPtr<IQuorvelFramework_HostService1> service;
  ASSERT_EQ(h->framework_unknown()->QueryInterface(IID_IQuorvelFramework_HostService1, service.put_void()), S_OK);
  EXPECT_EQ(static_cast<IQuorvelFramework_HostService1*>(&window()), service.get());
  EXPECT_EQ(service->Placeholder3(), E_NOTIMPL);
}

// The modeless use: one window at a time, every call recorded with its values, the cancel button.
TEST_F(ProgressWindowTest, ModelessCallsAreRecordedAndTheCancelButtonAnswers) {
  host::ProgressWindow& w = window();
  ASSERT_EQ(w.Open(3), S_OK);
  EXPECT_EQ(w.Open(3), E_FAIL);
  LONG result = 9;
  EXPECT_EQ(w.RunModal(100, 3, &result), E_FAIL);
  EXPECT_EQ(result, 9);
  w.SetTitle(Bstr("Title"));
  w.SetText(Bstr("text"));
  w.SetDetail(Bstr("detail"));
  w.SetRange(1, 50);
  LONG previous = -1;
  w.SetPosition(7, &previous);
  EXPECT_EQ(previous, 0);
  w.Step(3);
  w.ShowCancel(1);
  w.SetCancelText(Bstr("Cancel"));
  SHORT shown = -1;
  w.SetAnimation(nullptr, 251, &shown);
  EXPECT_EQ(shown, 1);
  SHORT cancelled = -1;
  w.Cancelled(&cancelled);
  EXPECT_EQ(cancelled, 0);
  w.press_cancel();
  w.Cancelled(&cancelled);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(w.Cancelled(nullptr), E_POINTER);
  w.SetPosition(0, &previous);
  EXPECT_EQ(previous, 10);  // 7, stepped by 3
  EXPECT_EQ(w.End(0), S_OK);
  EXPECT_EQ(w.End(0), S_FALSE);
  const std::vector<Call> expected = {
      {7, {3}, ""},     {7, {3}, ""},      {5, {100, 3}, ""}, {23, {}, "Title"},  {10, {}, "text"},
      {12, {}, "detail"}, {14, {1, 50}, ""}, {16, {7}, ""},     {13, {3}, ""},      {15, {1}, ""},
      {17, {}, "Cancel"}, {20, {251}, ""},   {21, {0}, ""},     {21, {1}, ""},      {16, {0}, ""},
      {6, {0}, ""},     {6, {0}, ""}};
  EXPECT_EQ(w.calls(), expected);
  EXPECT_TRUE(sink->heard.empty()) << "only a modal run fires";
}

// The modal run's first pass delivers what is due on this thread, then fires the sink with the cookie
// and the record; the sink's End gives the result, and a run asked for meanwhile is refused.
TEST_F(ProgressWindowTest, ThePassFiresTheSinkWhichEndsTheRun) {
  host::ProgressWindow& w = window();
  w.SetRange(0, 20);
  LONG previous = 0;
  w.SetPosition(5, &previous);
  bool timerRan = false;
  plat::SetThreadTimer(77, 10, [&] {
    timerRan = true;
    plat::KillThreadTimer(77);
  });
  clock.advance(10);
  HRESULT nested = S_OK;
  sink->then = [&](LONG) {
    EXPECT_TRUE(timerRan) << "what was due came first";
    LONG r = 0;
    nested = w.RunModal(100, 8, &r);
    w.End(2);
  };
  LONG result = -1;
  ASSERT_EQ(w.RunModal(100, 8, &result), S_OK);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(nested, E_FAIL);
  EXPECT_EQ(sink->heard, std::vector<LONG>{8});
  EXPECT_EQ(sink->last.pass, 0);
  EXPECT_EQ(sink->last.high, 20);
  EXPECT_EQ(sink->last.position, 5);
  EXPECT_FALSE(w.modal_running());
  EXPECT_EQ(w.RunModal(100, 8, nullptr), E_POINTER);
  plat::KillAllThreadTimers();
}

// The user closes the window (the test's script): result 0, before the pass fires; a cancel pressed
// while it runs does the same at the next pass.
TEST_F(ProgressWindowTest, TheUserClosesTheWindow) {
  host::ProgressWindow& w = window();
  w.on_pass = [](int) { return true; };
  LONG result = -1;
  ASSERT_EQ(w.RunModal(100, 8, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(sink->heard.empty());
  w.on_pass = nullptr;
  sink->then = [&](LONG) { w.press_cancel(); };
  // The cancel pressed at pass 0 wakes the wait at once: pass 1 closes without time passing.
  ASSERT_EQ(w.RunModal(100, 8, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sink->heard.size(), 1u);
}

}  // namespace
