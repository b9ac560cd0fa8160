// `qvhost user-edits`: writes a user edit into the location library's user-edit database, and shows
// ID and box answers of the location manager with (or without) the user edits.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

// The command's lines in the --help text.
extern const char* const kUserEditsHelp;

// Runs `user-edits ARGS...` on the data folder: 0 success, 1 bad data or a failed open or save (the
// message names the database), 2 usage error, 3 `show` or `box` found nothing.
int run_user_edits(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err);

// The demo step: on a working copy in a temporary folder (made from DIR/poi/UserEdits.template.db),
// moves and renames one sample city, shows it by ID and by a box around its new place, and removes the
// copy; false when a save or an answer is not as expected.
bool demo_user_edits(const std::string& data_dir, std::ostream& out);

}  // namespace host
