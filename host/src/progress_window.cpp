#include <host/events/host_events.h>
#include <host/progress_window.h>

#include <plat/com/bstr.h>

#include <algorithm>

namespace host {

namespace {

// What one pass delivers at most before it fires the sink (a source that keeps something due for ever
// does not hold the window).
constexpr int kMaxDeliveredPerPass = 10000;

std::string Text(BSTR b) { return b ? plat::bstr_to_cp1252(b) : std::string(); }

}  // namespace

void ProgressWindow::record(Call call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }
  if (on_call) on_call(call);
}

std::vector<ProgressWindow::Call> ProgressWindow::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<ProgressWindow::Call> ProgressWindow::calls_of(int slot) const {
  std::vector<Call> out;
  for (const Call& c : calls()) {
    if (c.slot == slot) out.push_back(c);
  }
  return out;
}

void ProgressWindow::clear_calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

void ProgressWindow::press_cancel() {
  cancel_.store(true);
  wake_.raise();
}

HRESULT ProgressWindow::RunModal(LONG id, LONG cookie, LONG* result) {
  if (!result) return E_POINTER;
  record({5, {id, cookie}, {}});
  bool idle = false;
  if (modeless_.load() || !modal_.compare_exchange_strong(idle, true)) return E_FAIL;
  ended_.store(false);
  cancel_.store(false);
  LONG answer = 0;
  for (int pass = 0;; ++pass) {
    wake_.reset();  // before the checks, so that a cancel pressed after them still cuts the wait short
    for (int n = 0; n < kMaxDeliveredPerPass && !ended_.load() && plat::DeliverOneDue(); ++n) {
    }
    if (ended_.load()) {
      answer = end_result_.load();
      break;
    }
    if (cancel_.load() || (on_pass && on_pass(pass))) break;  // closed by the user: 0
    passes_.fetch_add(1);
    if (events) {
      QvProgressRecord r{pass, low_.load(), high_.load(), position_.load()};
      events->fire_gps_progress(cookie, &r);
    }
    if (ended_.load()) {
      answer = end_result_.load();
      break;
    }
    const uint64_t now = plat::TickNowMs();
    uint64_t deadline = now + kPassMs;
    if (const auto due = plat::NextTimerDue()) deadline = std::min(deadline, std::max(*due, now));
    plat::WaitUntil(deadline, wake_);
  }
  modal_.store(false);
  *result = answer;
  return S_OK;
}

HRESULT ProgressWindow::End(LONG result) {
  record({6, {result}, {}});
  if (modal_.load()) {
    end_result_.store(result);
    ended_.store(true);
    wake_.raise();
    return S_OK;
  }
  return modeless_.exchange(false) ? S_OK : S_FALSE;
}

HRESULT ProgressWindow::Open(LONG cookie) {
  record({7, {cookie}, {}});
  bool closed = false;
  if (modal_.load() || !modeless_.compare_exchange_strong(closed, true)) return E_FAIL;
  cancel_.store(false);
  return S_OK;
}

HRESULT ProgressWindow::SetText(BSTR text) {
  record({10, {}, Text(text)});
  return S_OK;
}

HRESULT ProgressWindow::SetDetail(BSTR text) {
  record({12, {}, Text(text)});
  return S_OK;
}

HRESULT ProgressWindow::Step(LONG amount) {
  position_.fetch_add(amount);
  record({13, {amount}, {}});
  return S_OK;
}

HRESULT ProgressWindow::SetRange(LONG low, LONG high) {
  low_.store(low);
  high_.store(high);
  record({14, {low, high}, {}});
  return S_OK;
}

HRESULT ProgressWindow::ShowCancel(LONG show) {
  record({15, {show}, {}});
  return S_OK;
}

HRESULT ProgressWindow::SetPosition(LONG position, LONG* previous) {
  const LONG before = position_.exchange(position);
  if (previous) *previous = before;
  record({16, {position}, {}});
  return S_OK;
}

HRESULT ProgressWindow::SetCancelText(BSTR text) {
  record({17, {}, Text(text)});
  return S_OK;
}

HRESULT ProgressWindow::SetAnimation(HINSTANCE, LONG resource, SHORT* shown) {
  if (shown) *shown = resource != 0 ? 1 : 0;
  record({20, {resource}, {}});
  return S_OK;
}

HRESULT ProgressWindow::Cancelled(SHORT* cancelled) {
  if (!cancelled) return E_POINTER;
  *cancelled = cancel_.load() ? 1 : 0;
  record({21, {*cancelled}, {}});
  return S_OK;
}

HRESULT ProgressWindow::SetTitle(BSTR title) {
  record({23, {}, Text(title)});
  return S_OK;
}

}  // namespace host
