// `qvhost find`: one QuickSearch through the find component, as its control runs one, over the host's
// search services on the data folder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

extern const char* const kFindHelp;

// Exit 0 results found, 1 set-up or data error, 2 usage, 3 nothing found, 5 the text not understood
// (--pane: 0 the pane lists a row, 3 it lists none).
int run_find(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err);

// A demo step "Find (QuickSearch)": "Main Street" and, when DIR/reference holds the place locator,
// "Portland, ME", each as `qvhost find --limit 5 --tag` prints it (the rows, the hint's columns of the
// result list, the MapTag on the first result; errors on the same stream); false when a search it ran
// fails or finds nothing.
bool demo_find_quicksearch(const std::string& data_dir, std::ostream& out);

// A demo step "Find (QuickSearch pane)": "Main Street" as `qvhost find --pane --limit 5` prints it (the
// find control's own QuickSearch pane given the text by the host's find request); false when the pane
// lists no row.
bool demo_find_pane(const std::string& data_dir, std::ostream& out);

// A demo step "Find (Advanced pane)": "Main Street,,," (street, place, state, ZIP Code; the sample
// roads carry no place) with the street option of the find component's installation defaults, as
// `qvhost find --pane --option 2 --limit 5` prints it; false when the Results pane lists no row.
bool demo_find_advanced(const std::string& data_dir, std::ostream& out);

}  // namespace host
