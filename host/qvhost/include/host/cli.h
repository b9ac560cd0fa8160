// The qvhost command line: option parsing, --help, and the commands. The program's main() only calls
// run_qvhost(); tests call it in process with their own streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <host/user_messages.h>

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

}  // namespace host
