// `qvhost menu`: the map context menu that the loaded components add at a point of the map, and the
// item chosen from it run on its component.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

extern const char* const kMenuHelp;

// Exit 0 shown (and the chosen item run), 1 set-up or data error, 2 usage, 3 no item of the chosen number
// (or the tag's search found nothing).
int run_menu(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err);

// A demo step "Map context menu": the first result of "Portland, ME" (of "Main Street" without the place
// locator) tagged, then the menu at that MapTag with the shipped defaults; false when it cannot be shown
// or "Delete MapTa&g" is missing.
bool demo_map_context_menu(const std::string& data_dir, std::ostream& out);

}  // namespace host
