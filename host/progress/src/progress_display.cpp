/*
 * Keeps a progress display's state in memory, while two process-wide atomics tie the displays to
 * Ctrl-C. SetRange adds a display to the count of shown ones; Close or FinalRelease takes it off.
 * An interrupt that arrives while the count is above zero only sets a flag, so a search notices it
 * by polling IsCancelled.
 */
#include <host/progress/progress_display.h>

#include <plat/com/bstr.h>
#include <plat/sys/path.h>

#include <atomic>
#include <csignal>
#include <fstream>

namespace host::progress {

namespace {

// Displays shown now, and whether an interrupt came while one was (both read in the signal handler).
std::atomic<int> g_shown{0};
std::atomic<bool> g_interrupted{false};
// A signal handler may touch an atomic only when it is lock-free; a lock held by the interrupted
// thread would hang it.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void OnProgressInterrupt(int) {
  if (g_shown.load() > 0) {
    g_interrupted.store(true);
    return;
  }
  // The default action has to be back before the raise, or the raised signal would come to this
  // handler again.
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
}

std::string N(long v) { return std::to_string(v); }

}  // namespace

HRESULT ProgressDisplay::Switch(const char* call, SHORT on, bool* into) {
  record(std::string(call) + "(" + N(on) + ")");
  *into = on != 0;
  return S_OK;
}

HRESULT ProgressDisplay::Keep(const char* call, LONG value, LONG* into) {
  record(std::string(call) + "(" + N(value) + ")");
  *into = value;
  return S_OK;
}

void CancelOnInterrupt() {
  // The static's initialiser runs once, so later calls do not install the handler again.
  static const bool installed = (std::signal(SIGINT, OnProgressInterrupt), true);
  (void)installed;
}

void ProgressDisplay::FinalRelease() {
  // A display released without Close still leaves the count; otherwise later interrupts would be
  // swallowed with nothing shown.
  if (shown_ && --g_shown == 0) g_interrupted.store(false);
  shown_ = false;
}

HRESULT ProgressDisplay::Close() {
  record("4 Close");
  // The flag is shared, so it is cleared only when the last shown display goes: with two shown,
  // closing one leaves the other cancelled.
  if (shown_ && --g_shown == 0) g_interrupted.store(false);
  shown_ = cancelled_ = playing_ = false;
  animation_.clear();
  return S_OK;
}

HRESULT ProgressDisplay::IsCancelled(SHORT* cancelled) {
  if (!cancelled) return E_POINTER;
  *cancelled = cancelled_ || (shown_ && g_interrupted.load()) ? 1 : 0;
  record("8 IsCancelled -> " + N(*cancelled));
  return S_OK;
}

HRESULT ProgressDisplay::EnableFirstValue(SHORT on) { return Switch("9 EnableFirstValue", on, &firstOn_); }

HRESULT ProgressDisplay::SetFirstValue(LONG value) { return Keep("10 SetFirstValue", value, &first_); }

HRESULT ProgressDisplay::EnableSecondValue(SHORT on) { return Switch("11 EnableSecondValue", on, &secondOn_); }

HRESULT ProgressDisplay::SetSecondValue(LONG value) { return Keep("12 SetSecondValue", value, &second_); }

HRESULT ProgressDisplay::EnablePercentage(SHORT on) { return Switch("13 EnablePercentage", on, &percentageOn_); }

HRESULT ProgressDisplay::SetRange(LONG low, LONG high) {
  record("14 SetRange(" + N(low) + "," + N(high) + ")");
  low_ = low;
  high_ = high;
  // A repeated SetRange on a shown display changes the range but must not count it twice, as Close
  // subtracts one only.
  if (!shown_) {
    shown_ = true;
    ++times_shown_;
    ++g_shown;
  }
  return S_OK;
}

HRESULT ProgressDisplay::SetPercentage(LONG percent) {
  record("16 SetPercentage(" + N(percent) + ")");
  // Clamped to the range: after SetRange(0,200), 250 is kept as 200 and -5 as 0. A later SetRange
  // does not clamp the kept value again.
  percentage_ = percent < low_ ? low_ : percent > high_ ? high_ : percent;
  return S_OK;
}

HRESULT ProgressDisplay::LoadAnimation(BSTR file, SHORT* loaded) {
  if (!loaded) return E_POINTER;
  const std::string path = plat::bstr_to_cp1252(file);
  const plat::MappedPath mapped = path.empty() ? plat::MappedPath{} : plat::map_path(path);
  *loaded = !path.empty() && mapped.error == 0 && std::ifstream(mapped.path, std::ios::binary).is_open() ? 1 : 0;
  // A failed load also drops the animation loaded before, so PlayAnimation then leaves playing_
  // false.
  animation_ = *loaded ? path : std::string();
  playing_ = false;
  record("19 LoadAnimation(" + path + ") -> " + N(*loaded));
  return S_OK;
}

HRESULT ProgressDisplay::PlayAnimation() {
  record("21 PlayAnimation");
  playing_ = !animation_.empty();
  return S_OK;
}

}  // namespace host::progress
