// `qvhost find`: one QuickSearch through the find component, as its control runs one, over the host's
// search services on the data folder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

extern const char* const kFindHelp;

// Exit 0 results found, 1 set-up or data error, 2 usage, 3 nothing found, 5 the text not understood.
int run_find(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err);

}  // namespace host
