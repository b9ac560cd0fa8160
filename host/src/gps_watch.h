// `qvhost gps watch` (watching a receiver on a serial or USB port) and the "Play a track log" step of
// `qvhost demo`, both on the GPS receiver engine.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

extern const char* const kGpsHelp;

// Runs `gps watch ...`: 0 after a watch that saw data, 1 no receiver / port not opened / nothing
// detected (a sentence on err), 2 usage error (an unknown protocol among them).
int run_gps(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Plays DIR/gps/sample.gpl at rate 600, stepped every 100 ms: the record count, the first and the last
// record shown, the end. False when any of that does not happen.
bool demo_gps_track_log(const std::string& data_dir, std::ostream& out);

}  // namespace host
