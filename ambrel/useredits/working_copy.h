// The working copy of the user-edit database: made from the template when missing, whole or not at all.
#pragma once

#include <string>

namespace ambrel::detail {

// Makes `to` from `from` (both POSIX paths) unless `to` exists and is not empty: the bytes are copied
// into a temporary file in the same folder, flushed to the disk and moved into place without replacing
// a file that appeared meanwhile (that file is kept). An empty `to` (nothing in it to lose) is replaced.
// A copy is checked with `check` (when given) before it is moved into place: false, with the reason,
// refuses it (the template is not what it should be).
// False with the reason in `err` (the template missing or refused, the system's text of a failed copy);
// a failed or refused copy leaves no file behind. A link as `to` is followed: the copy goes beside the file
// it names, and the link stays.
using WorkingCopyCheck = bool (*)(const std::string& copy, std::string& why);
bool ensure_working_copy(const std::string& from, const std::string& to, std::string& err,
                         WorkingCopyCheck check = nullptr);

// Called, when set, just before the finished copy is moved into place (so that a test can make a file
// appear there at that moment).
using WorkingCopyHook = void (*)(const std::string& to);
extern WorkingCopyHook g_before_working_copy_placed;

}  // namespace ambrel::detail
