// The report's copy of a host route made without events: the values the container stand-in answers,
// written straight into the records. The benchmark's baseline for the event interface, and the tests'
// judge of a load through the events.
#pragma once

#include <host/report/report_container.h>
#include <pellastor/route_model.h>

namespace host::report {

pellastor::CRouteLine CopyHostRoute(LONG key, const Route& route, const std::vector<Place>& places);

}  // namespace host::report
