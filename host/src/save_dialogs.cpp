/*
 * Builds a callback that answers a save dialog from its title and proposed name, returning a path
 * to confirm or nullopt to cancel.
 */
#include "save_dialogs.h"

#include <ostream>

namespace host {

plat::win::SaveDialogResponder QvhostSaveDialogResponder(std::ostream& err) {
  return [&err](const plat::win::SaveDialogShown& shown) -> std::optional<std::string> {
    if (shown.title == kGpsLogSaveTitle) {
      err << "save dialog \"" << shown.title << "\": cancelled, the log stays in " << shown.initial_dir
          << " under its automatic name\n";
      return std::nullopt;
    }
    if (shown.initial_name.empty()) {
      err << "save dialog \"" << shown.title << "\": cancelled (no name was proposed)\n";
      return std::nullopt;
    }
    // Without a folder the name stands alone; joining the two would turn "a.txt" into "/a.txt", at
    // the root.
    std::string path = shown.initial_dir.empty() ? shown.initial_name : shown.initial_dir + "/" + shown.initial_name;
    err << "save dialog \"" << shown.title << "\": saved as " << path << "\n";
    return path;
  };
}

}  // namespace host
