// The qvhost command line: option parsing, --help, and the commands. The program's main() only calls
// run_qvhost(); tests call it in process with their own streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

// Exit statuses of qvhost.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a command or a step failed, or the data folder is missing
inline constexpr int kExitUsage = 2;   // unknown option or command
inline constexpr int kExitNothingFound = 3;   // the command ran and found nothing
inline constexpr int kExitChoiceNeeded = 4;   // a choice was needed and not given
inline constexpr int kExitNotUnderstood = 5;  // the search text was not understood
inline constexpr int kExitInterrupted = 130;  // stopped by Ctrl-C

int run_qvhost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The --help text: exactly the options and commands that work.
std::string qvhost_help();

// "PROGID is not registered in REGISTRY-FILE" (saying when that file does not exist or is empty), then
// the library of this build that serves the ProgID and the command that registers it ("qvhost register
// build/lib/libkelvarn.so"), or "qvhost register LIBRARY" when no built library does.
std::string not_registered_text(const std::string& prog_id);

// A message of the libraries as a user reads it on Linux: the Windows separators of its paths (the
// libraries join paths as their Windows originals do; the file layer maps them) printed as "/", and the
// file layer's "contains an invalid path" (a folder on the way does not exist) as "does not exist".
std::string printable_paths(std::string message);

}  // namespace host
