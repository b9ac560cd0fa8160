// The host's progress window (IQuorvelFramework_HostService1), headless: it records what it is given and
// runs its modal loop on the calling thread's platform message loop.
//
// Slot layout (ours; the component passes the values, the host decides what it draws):
//   5  RunModal(id, cookie, out result)  the modal run: each pass delivers what is due on the calling
//                                        thread (plat::DeliverOneDue: posted messages, window timers,
//                                        host ticks) and fires IQuorvelFramework_GpsHostSink slot 3
//                                        (cookie, progress record) through the host events component;
//                                        between passes it waits with plat::WaitUntil for the next due
//                                        timer, at most kPassMs, so in virtual time it moves only when
//                                        the clock is advanced. It ends when slot 6 is called (result =
//                                        the value given) or the user closes it (result 0). E_FAIL
//                                        while a window (modal or modeless) is open.
//   6  End(result)                       ends the modal run with `result`, or closes the modeless
//                                        window; S_FALSE when no window is open.
//   7  Open(cookie)                      opens the window modelessly (a long loading's "first query");
//                                        E_FAIL while a window is open.
//  10  SetText(text)                     the status line (also the modeless "text")
//  12  SetDetail(text)                   the second line
//  13  Step(amount)                      position += amount (the modeless "step" passes 1)
//  14  SetRange(low, high)               the bar's range
//  15  ShowCancel(show)                  the cancel button (the modeless "cancel button")
//  16  SetPosition(position, out prev)   the bar's position
//  17  SetCancelText(text)               the cancel button's text
//  20  SetAnimation(module, id, out shown)  the animation; *shown 1 for a non-zero id
//  21  Cancelled(out flag)               1 once the user pressed cancel (the modeless "cancelled?")
//  23  SetTitle(text)                    the window's title
// Slots 3, 4, 8, 9, 11, 18, 19 and 22 answer E_NOTIMPL. Every call of 5-7, 10 and 12-23 is recorded with
// its values; the user's acts come from the test (press_cancel, on_pass).
//
// Threads: the window belongs to the thread that runs or opens it; press_cancel and the readers may be
// called from any thread.
#pragma once

#include <plat/com/unknown.h>
#include <plat/sys/clock.h>
#include <typelibs/host/framework.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace host {

class HostEvents;

class ProgressWindow : public plat::ComObjectRoot, public IQuorvelFramework_HostService1 {
 public:
  QV_COM_MAP_BEGIN(ProgressWindow)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService1, IQuorvelFramework_HostService1)
  QV_COM_MAP_END()

  // The longest wait between two passes of the modal run.
  static constexpr uint32_t kPassMs = 100;

  HRESULT RunModal(LONG id, LONG cookie, LONG* result) override;
  HRESULT End(LONG result) override;
  HRESULT Open(LONG cookie) override;
  HRESULT SetText(BSTR text) override;
  HRESULT SetDetail(BSTR text) override;
  HRESULT Step(LONG amount) override;
  HRESULT SetRange(LONG low, LONG high) override;
  HRESULT ShowCancel(LONG show) override;
  HRESULT SetPosition(LONG position, LONG* previous) override;
  HRESULT SetCancelText(BSTR text) override;
  HRESULT SetAnimation(HINSTANCE module, LONG resource, SHORT* shown) override;
  HRESULT Cancelled(SHORT* cancelled) override;
  HRESULT SetTitle(BSTR title) override;

  // One recorded call: its slot, its number values and its text (texts as Windows-1252).
  struct Call {
    int slot = 0;
    std::vector<LONG> values;
    std::string text;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls() const;
  void clear_calls();
  // The calls of one slot.
  std::vector<Call> calls_of(int slot) const;

  // ---- The user's side (tests) ----
  // The cancel button: a modeless window answers Cancelled 1 from now on; a modal run closes at its next
  // pass with result 0 (the waiting pass is woken).
  void press_cancel();
  // Heard on the modal run's thread at the start of each pass (0, 1, ...); true closes the window as the
  // user would (result 0). Set before the run.
  std::function<bool(int pass)> on_pass;
  // Heard on the calling thread after each recorded call. Set before the window is used.
  std::function<void(const Call&)> on_call;
  // The passes the modal runs made in all.
  int passes() const { return passes_.load(); }
  bool modal_running() const { return modal_.load(); }

  HostEvents* events = nullptr;  // not counted: the host holds it; null fires nothing

 private:
  void record(Call call);

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::atomic<bool> modal_{false};
  std::atomic<bool> modeless_{false};
  std::atomic<bool> ended_{false};
  std::atomic<LONG> end_result_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<int> passes_{0};
  std::atomic<LONG> low_{0}, high_{0}, position_{0};
  plat::StopFlag wake_;
};

}  // namespace host
