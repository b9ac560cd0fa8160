// Loads one route from the container into a CRouteLine by firing the route events in their fixed order.
//
// One success flag serves the whole load: it is set false once before the first event and never reset,
// so an event the container leaves unanswered counts as answered and keeps the field's default. A
// required event whose flag comes back false abandons the whole route. The counts of legs, entries and
// points are trusted only up to kMaxLoadCount: a larger one abandons the route, since a container that
// answers a count of two billion and then falls silent would otherwise have the loader build two billion
// default records. Records are appended as they arrive, never reserved by a count.
//
// Every text output starts empty, so a string event left unanswered gives the empty text. Texts are
// converted to Windows-1252 ("?" for characters outside it) and cut at their first NUL. Failures are
// silent to the user and the container; a few go to the debug output.
#pragma once

#include <pellastor/event_firer.h>
#include <pellastor/route_model.h>

#include <cstdint>

namespace pellastor {

inline constexpr LONG kMaxLoadCount = 1'000'000;

// Fills `line` (freshly constructed) for route `nRtKey`: true when loaded, false when abandoned (the
// caller deletes the route). False at once without a firer or a route.
bool LoadRoute(CReportEventFirer* firer, LONG nRtKey, CRouteLine* line);

}  // namespace pellastor
