// The wait-and-cancel of long searches: the host reports progress to the component's ProgressSink, and
// once the delay given by Begin has passed the host's progress display is shown with the values, the
// percentage and an animation; the user's cancel stops the search. A search that reaches the result
// limit asks once per Begin whether to go on (never during a Radar run). Time is the platform's tick.
#include <lumera/component/lumera_component.h>
#include <lumera/component/search_strings.h>

#include <plat/com/bstr.h>
#include <plat/sys/clock.h>
#include <plat/win/dialog.h>
#include <plat/win/winuser.h>
#include <plat/text/format.h>
#include <wendle/wendle.h>

#include <cmath>

namespace lumera {

namespace {

// The methods share m_progress through one search: Begin resets it and fetches the display,
// SetFlags chooses what is displayed, Progress is called repeatedly, and End gives the display
// back. SetFlags must follow Begin, which wipes earlier flags. Progress shows the display late,
// passes values on and reports a stop through *bContinue. The limit question does not depend on
// the display, so it can come before the delay has passed or with no display at all.
CString Thousands(int32_t n) {
  CString out;
  const std::string digits = std::to_string(n);
  if (!WendleFormatNumber(digits.c_str(), out)) out = CString(digits.c_str());
  return out;
}

}  // namespace

HRESULT CLumeraComponent::Begin(LONG delayMs) {
  return plat::com_guard([&] {
    // An unfinished earlier run is closed first; the reset below would otherwise lose its display
    // reference and the saved cursor.
    if (m_progress.display || m_progress.shown) End();
    m_progress = ProgressState{};
    // A negative delay becomes 0, so the display appears at the first Progress call.
    m_progress.delayMs = delayMs < 0 ? 0 : static_cast<uint32_t>(delayMs);
    // Progress subtracts this tick in unsigned arithmetic, which survives the counter's wrap: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    m_progress.start = GetTickCount();
    if (m_framework)
      toolkit::FindFrameworkService(IID_IQuorvelFramework_ProgressDisplay, m_componentCookie, m_framework,
                                    &m_progress.display);
    return S_OK;
  });
}

HRESULT CLumeraComponent::SetFlags(SHORT percentage, SHORT firstValue, SHORT secondValue) {
  return plat::com_guard([&] {
    m_progress.percentage = percentage != 0;
    m_progress.firstValue = firstValue != 0;
    m_progress.secondValue = secondValue != 0;
    // The flags are passed on at once if there is a display; Progress sends the stored ones again
    // when it first shows it.
    if (auto* d = static_cast<IQuorvelFramework_ProgressDisplay*>(static_cast<void*>(m_progress.display))) {
      d->EnablePercentage(m_progress.percentage ? 1 : 0);
      d->EnableFirstValue(m_progress.firstValue ? 1 : 0);
      d->EnableSecondValue(m_progress.secondValue ? 1 : 0);
    }
    return S_OK;
  });
}

// Close and the cursor apply just to a display that was shown, but the reference is released
// either way. A second call finds no display and nothing shown, so it changes nothing more.
HRESULT CLumeraComponent::End() {
  return plat::com_guard([&] {
    if (auto* d = static_cast<IQuorvelFramework_ProgressDisplay*>(static_cast<void*>(m_progress.display))) {
      if (m_progress.shown) d->Close();
      d->Release();
    }
    if (m_progress.shown) SetCursor(m_progress.savedCursor);
    m_progress.display = nullptr;
    m_progress.shown = false;
    m_progress.limitAsked = false;
    return S_OK;
  });
}

// A Radar run uses its own animation, other searches that of the current hint, where hint 0 means
// none; the default file fills in for both. An empty result means no animation. The folder is
// joined without adding a separator, so m_settingsPath has to end with one.
CString CLumeraComponent::ProgressAnimationFile() const {
  CString name;
  if (m_state.RadarInProgress != 0) {
    name = m_settings.radarAnimation;
  } else {
    const int32_t hint = GetCurrentHint(true);
    if (hint != 0) name = m_hints[static_cast<size_t>(hint)].animationFile;
  }
  if (name.IsEmpty()) name = m_settings.defaultAnimationFile;
  if (name.IsEmpty()) return name;
  return CString(m_settingsPath.c_str()) + name;
}

HRESULT CLumeraComponent::Progress(LONG found, LONG total, LONG a, LONG b, double fraction, LONG* bContinue) {
  if (!bContinue) return E_POINTER;
  *bContinue = 1;
  return plat::com_guard([&] {
    auto* d = static_cast<IQuorvelFramework_ProgressDisplay*>(static_cast<void*>(m_progress.display));
    // 1.
    if (!m_progress.shown && d && GetTickCount() - m_progress.start >= m_progress.delayMs) {
      // The earlier cursor is kept for End to put back. This block runs once per Begin, because
      // shown is set at its end.
      m_progress.savedCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
      d->EnableFirstValue(m_progress.firstValue ? 1 : 0);
      d->EnableSecondValue(m_progress.secondValue ? 1 : 0);
      d->EnablePercentage(m_progress.percentage ? 1 : 0);
      d->SetSecondValue(0);
      d->SetFirstValue(0);
      d->SetRange(0, 100);
      const CString file = ProgressAnimationFile();
      if (!file.IsEmpty()) {
        Bstr path(file);
        SHORT loaded = 0;
        if (SUCCEEDED(d->LoadAnimation(path, &loaded)) && loaded != 0) d->PlayAnimation();
      }
      m_progress.shown = true;
    }
    // 2.
    if (m_progress.shown && d) {
      // Starts at 0, so a failed query does not stop the search. After a cancel no further values
      // are sent.
      SHORT cancelled = 0;
      d->IsCancelled(&cancelled);
      if (cancelled != 0) {
        *bContinue = 0;
      } else {
        if (m_progress.firstValue) d->SetFirstValue(a);
        if (m_progress.secondValue) d->SetSecondValue(b);
        // The fraction is rounded to whole percent: 0.256 is sent as 26.
        if (m_progress.percentage) d->SetPercentage(static_cast<LONG>(std::lround(fraction * 100.0)));
      }
    }
    // 3.
    const int32_t limit = m_state.m_nMaxResultsDisplayed;
    // With a limit of 500, found 499 passes silently and 500 asks. A search the user has just
    // cancelled is not asked about.
    if (m_state.RadarInProgress == 0 && found >= limit && *bContinue == 1 && !m_progress.limitAsked) {
      // Set before the message is shown, so a Progress call that arrives while it is open does not
      // ask a second time.
      m_progress.limitAsked = true;
      const CString limitText = Thousands(limit);
      const CString text = CString(plat::format(LumeraString(kStrResultLimit).c_str(), static_cast<const char*>(limitText),
                                                static_cast<const char*>(Thousands(total))).c_str()) +
                           "\n" +
                           CString(plat::format(LumeraString(kStrResultLimitMore).c_str(),
                                                static_cast<const char*>(limitText)).c_str());
      // Starts at a value other than IDOK, so a message that yields no answer stops the search.
      int32_t answer = 0;
      ShowMessage(text, &answer, 33);
      if (answer != IDOK) *bContinue = 0;
    }
    return S_OK;
  });
}

}  // namespace lumera
