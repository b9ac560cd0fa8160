// The animation control: clip state only.
#include "win/internal.h"

#include <plat/res/resources.h>

#include <algorithm>

using namespace plat::win::detail;

namespace {
// Created by the first message that reaches AnimateProc, so a control that has had none has no
// state yet.
struct AnimateData : ControlData {
  plat::win::AnimationState state;
};
}  // namespace

namespace plat::win::detail {

LRESULT AnimateProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = find(h);
  if (!w) return 0;
  if (!w->data) w->data = std::make_unique<AnimateData>();
  auto& s = static_cast<AnimateData*>(w->data.get())->state;
  switch (msg) {
    case ACM_OPENA: {
      const UINT clip = static_cast<UINT>(lp);
      // The old clip is dropped before the lookup, so a failed open leaves the control empty.
      s = plat::win::AnimationState{};
      if (clip == 0) return TRUE;  // closes
      auto frames = plat::res::FindClip(plat::FromParam<HINSTANCE>(wp), clip);
      if (!frames || *frames == 0) return FALSE;
      s.clip = clip;
      s.frames = *frames;
      if (w->style & ACS_AUTOPLAY) {
        s.playing = true;
        // -1 repeats without end. With 10 frames `to` becomes 9, the last index.
        s.repeat = -1;
        s.to = static_cast<int>(s.frames) - 1;
      }
      invalidate(h, true);
      return TRUE;
    }
    case ACM_PLAY: {
      if (!s.clip) return FALSE;
      const int last = static_cast<int>(s.frames) - 1;
      // The low word is the first frame and the high word the last, both signed. With 10 frames,
      // 0xFFFF0002 plays 2 to 9, as a negative end means the last frame.
      const int from = std::clamp(static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<uint64_t>(lp)))), 0, last);
      const SHORT to_word = static_cast<SHORT>(HIWORD(static_cast<uint64_t>(lp)));
      const int to = to_word < 0 ? last : std::clamp(static_cast<int>(to_word), 0, last);
      s.from = from;
      s.to = to;
      s.repeat = static_cast<int>(static_cast<intptr_t>(wp));
      // Nothing is timed here: endless play stays at its first frame, while a finite count is
      // treated as already finished and lands on `to`.
      if (s.repeat == -1) {
        s.playing = true;
        s.current = from;
      } else {
        s.playing = false;
        s.current = to;
      }
      invalidate(h, false);
      return TRUE;
    }
    case ACM_STOP:
      // The clip, its range and the current frame are kept.
      s.playing = false;
      return TRUE;
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace plat::win::detail

namespace plat::win {
// Answers a copy, or a default state if the control has no data.
AnimationState GetAnimationState(HWND animate) {
  auto* d = data_of<AnimateData>(animate);
  return d ? d->state : AnimationState{};
}
}  // namespace plat::win
