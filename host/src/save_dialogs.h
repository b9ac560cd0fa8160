// How qvhost answers the save dialogs its components show, since nobody sits at the screen.
//
// The GPS component's "Save GPS Log File As" (shown when the automatic track log stops) is cancelled:
// the component then keeps the log in its logs folder under its automatic name, so the recorded track
// stays where it was written. Any other save dialog is confirmed with the name it proposes (in its
// initial folder) and cancelled when it proposes none. Each answer is printed on `err`.
#pragma once

#include <plat/win/responders.h>

#include <iosfwd>

namespace host {

inline constexpr char kGpsLogSaveTitle[] = "Save GPS Log File As";

// The responder; `err` must outlive it.
plat::win::SaveDialogResponder QvhostSaveDialogResponder(std::ostream& err);

}  // namespace host
