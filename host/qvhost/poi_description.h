// `qvhost poi-description` and the "POI description" step of `qvhost demo`: description texts of points
// of interest and truck stops, read through the description library (HalvicMgr).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

// Exit status of a look-up that found nothing (the status every program of the project uses for it).
inline constexpr int kExitNotFound = 3;

// The command's line in the --help text.
extern const char* const kPoiDescriptionHelp;

// Runs `poi-description ARGS...` on the data folder: 0 found, 1 a source cannot be opened or the query
// failed (the error text on err), 2 usage error, 3 nothing found.
int run_poi_description(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
                        std::ostream& err);

// The demo step: point 1001 and truck stop 4001 of DIR/poi/POIDescriptions.db, printed as the command
// prints them. False when either look-up does not answer.
bool demo_poi_description(const std::string& data_dir, std::ostream& out);

}  // namespace host
