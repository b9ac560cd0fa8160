// qvhost report: a host route calculated through the routing component, then loaded into the route
// report's own copy through its events (the report's event firer, the host's container stand-in and the
// report's loader) and printed as the report holds it. The demo step "Route report: loading" does the
// same for a three-stop route over the sample region.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

extern const char* const kReportHelp;
// Exit 0 the route loaded, 1 a component or data that cannot be opened, 2 usage, 3 no route (none found,
// or the report abandoned it).
int run_report(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// town.0, stop.segment and the first town more than 40 km from town.0 (one short and one long leg).
bool demo_report(const std::string& data_dir, std::ostream& out);

}  // namespace host
