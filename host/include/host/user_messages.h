// Texts the host's services and qvhost's commands both print for the user: a class that is not
// registered, with the library of this build that serves it, and a library's message with its paths
// as they are typed on Linux.
#pragma once

#include <string>

namespace host {

// The COM deliverables of the system, in the architecture's order.
inline constexpr const char* kComponentLibraries[] = {"liblumera.so",     "libkelvarn.so", "libgps.so",   "libambrel.so",
                                                      "libpellastor.so",  "librichstatic.so", "libhalvic.so"};

// "PROGID is not registered in REGISTRY-FILE" (saying when that file does not exist or is empty), then
// the library of this build that serves the ProgID and the command that registers it ("qvhost register
// build/lib/libkelvarn.so"), or "qvhost register LIBRARY" when no built library does.
std::string not_registered_text(const std::string& prog_id);

// A message of the libraries as a user reads it on Linux: the Windows separators of its paths (the
// libraries join paths as their Windows originals do; the file layer maps them) printed as "/", the
// file layer's "contains an invalid path" as what the disk says of the folders on the way ("does not
// exist", ": F is not a folder", ": permission denied (F)"), and "Access to P was denied" as
// "P: permission denied".
std::string printable_paths(std::string message);

}  // namespace host
