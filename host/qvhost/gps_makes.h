// The receiver makes `qvhost gps replay` and `gps watch` take with --make, and which protocol each
// make's receivers speak.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace host {

// The makes a user can type, by short name or number: "vandrell (0), zodiac (1), ...".
std::string GpsMakeNames();

// The make of a --make value (a short name or a number 0..11) for a protocol (the engine's index, or
// −1 when the protocol is left to auto-detection). 0 with *make set; 2 with one line on err (naming
// the valid makes, or the makes the protocol takes) when the make is unknown or no receiver speaks
// that protocol with it. `protocolName` names the protocol and `command` starts the message.
int ResolveGpsMake(const std::string& text, int protocol, const char* protocolName, const char* command, int16_t* make,
                   std::ostream& err);

}  // namespace host
