// The qvhost commands and the steps of `qvhost demo`, as two tables (command_table.cpp). A feature adds
// its command and its demo step there, each in one entry, and keeps its code in a file of its own.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

namespace host {

struct CommandContext {
  std::string data_dir;           // --data, or the build tree's sample data
  std::vector<std::string> args;  // the words after the command's name
  std::ostream& out;
  std::ostream& err;
  std::string product = {};       // --product: the product code the framework answers ("" none)
  std::string poi_file = {};      // --poi-file: the host data component's points of interest ("" none)
};

struct Command {
  const char* name;
  const char* help;  // its lines in --help, each starting with two blanks and ending with "\n"
  bool needs_data;   // the data folder must exist before the command runs
  int (*run)(const CommandContext& ctx);  // the exit status
};

struct DemoStep {
  const char* heading;
  bool (*run)(const std::string& data_dir, std::ostream& out);  // false: the step failed
  bool in_trip = false;  // the trip's own steps run it: skipped here when the trip runs
};

const std::vector<Command>& commands();
const std::vector<DemoStep>& demo_steps();

// `demo` itself (demo.cpp): the trip of DIR/trip.txt, each of its steps under "== N. heading", then every
// other step under "Also on the sample data", numbered after the trip's with its lines indented (a
// failing step prints its error and the next one runs), then "== Summary": one line per step, ok, FAILED
// or skipped, with its seconds. Exit 0 when every step succeeded, 1 otherwise, 130 after Ctrl-C (the
// trip's running step stops, its shut-down runs, and no other step starts; a second Ctrl-C ends the
// process at once).
int run_demo(const CommandContext& ctx);

// Raised by each Ctrl-C handler of qvhost (the demo's, and a step's own while that step runs): the demo
// starts no further step once it is raised, and exits 130. Lock-free, so a handler may set it.
extern std::atomic<bool> g_interrupt_requested;

}  // namespace host
