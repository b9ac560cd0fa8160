// The qvhost commands of the class registry and the lifecycle driver, and the "Components" demo step.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "commands.h"

namespace host {

extern const char* const kRegisterHelp;
extern const char* const kUnregisterHelp;
extern const char* const kCheckHelp;

int run_register(const CommandContext& ctx);
int run_unregister(const CommandContext& ctx);
int run_check(const CommandContext& ctx);

// Registers every built COM deliverable of the system found beside the platform library and lists its
// classes; none built is not a failure.
bool demo_components(const std::string& data_dir, std::ostream& os);
// Registers every built COM deliverable, as demo_components does, except the library files named in
// `leave_out` ("libpellastor.so"), each of which is printed as left unregistered. False when one failed.
bool register_built_components(std::ostream& os, const std::vector<std::string>& leave_out);
// The built COM deliverables beside the platform library (full paths), in the architecture's order.
std::vector<std::string> built_component_files();
// The GPS component started, given its settings and shut down through the lifecycle, with the host's
// folder service: the folder tokens it resolved and the commands it registered. Fails when a call of
// the lifecycle fails; a GPS component that is not registered is only reported.
bool demo_gps_component(const std::string& data_dir, std::ostream& os);

// Empty when PATH can be written as a new or replaced file (its folder exists and takes files, and the
// file, when there, is a file that can be written); else why not ("the folder X does not exist").
std::string why_not_writable(const std::string& path);

// "none built yet", or the names of the COM deliverables built beside the platform library.
std::string built_components_text();

// The classes (CLSID and ProgIDs) registered with `library_path` as their server.
std::vector<std::string> classes_served_by(const std::string& library_path);

}  // namespace host
