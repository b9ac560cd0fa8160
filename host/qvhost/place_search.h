// `qvhost place` and the "Place search" step of `qvhost demo`: a place-name query through the location
// manager over the reference tables and locator files of a folder.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

// The command's lines in the --help text.
extern const char* const kPlaceHelp;

// Runs `place ARGS...` on the data folder: 0 names found, 1 reference or locator data refused (the
// message names the file), 2 usage error, 3 the query found nothing.
int run_place(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err);

// The demo step: "Portland" in the US, printed as the command prints it; false unless the list holds
// Portland, ME.
bool demo_place_search(const std::string& data_dir, std::ostream& out);

}  // namespace host
