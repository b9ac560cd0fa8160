// The host's progress display for long searches (IQuorvelFramework_ProgressDisplay, offered through
// Framework::provide_service): it keeps what the component shows (the two values and the percentage,
// each with its on/off switch, the range, the animation) and records every call in order.
//
// The display counts as shown from the moment its range is set (slot 14, the caller's set-up of a
// display it shows) until Close (slot 4). "User cancelled" (slot 8) answers non-zero after cancel()
// (the tests' user) or, in a process that called CancelOnInterrupt, after an interrupt (Ctrl-C) that
// arrived while a display was shown; an interrupt while none is shown ends the process as usual.
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <string>
#include <vector>

namespace host::progress {

class ProgressDisplay : public plat::ComObjectRoot, public IQuorvelFramework_ProgressDisplay {
 public:
  QV_COM_MAP_BEGIN(ProgressDisplay)
  QV_COM_ENTRY(IID_IQuorvelFramework_ProgressDisplay, IQuorvelFramework_ProgressDisplay)
  QV_COM_MAP_END()

  void FinalRelease();

  HRESULT Close() override;
  HRESULT IsCancelled(SHORT* cancelled) override;
  HRESULT EnableFirstValue(SHORT on) override;
  HRESULT SetFirstValue(LONG value) override;
  HRESULT EnableSecondValue(SHORT on) override;
  HRESULT SetSecondValue(LONG value) override;
  HRESULT EnablePercentage(SHORT on) override;
  HRESULT SetRange(LONG low, LONG high) override;
  HRESULT SetPercentage(LONG percent) override;
  // Loaded when the file, a Windows-style path mapped by the platform's file layer, can be opened for
  // reading.
  HRESULT LoadAnimation(BSTR file, SHORT* loaded) override;
  HRESULT PlayAnimation() override;

  // The user's cancel; it holds until the display closes.
  void cancel() { cancelled_ = true; }
  // Every call, in order: "<slot> <name>(<arguments>)" ("8 IsCancelled -> 1").
  const std::vector<std::string>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  // The display's state.
  bool shown() const { return shown_; }
  int times_shown() const { return times_shown_; }
  bool first_on() const { return firstOn_; }
  bool second_on() const { return secondOn_; }
  bool percentage_on() const { return percentageOn_; }
  LONG first_value() const { return first_; }
  LONG second_value() const { return second_; }
  LONG percentage() const { return percentage_; }
  const std::string& animation() const { return animation_; }  // "" none loaded
  bool playing() const { return playing_; }

 private:
  void record(const std::string& call) { log_.push_back(call); }
  // Records "call(value)" and keeps the value.
  HRESULT Switch(const char* call, SHORT on, bool* into);
  HRESULT Keep(const char* call, LONG value, LONG* into);
  std::vector<std::string> log_;
  bool cancelled_ = false;
  bool shown_ = false;
  int times_shown_ = 0;
  bool firstOn_ = false, secondOn_ = false, percentageOn_ = false;
  LONG first_ = 0, second_ = 0, percentage_ = 0, low_ = 0, high_ = 0;
  std::string animation_;
  bool playing_ = false;
};

// Installs (once) the process's interrupt handler that cancels the shown displays; qvhost calls it.
void CancelOnInterrupt();

}  // namespace host::progress
