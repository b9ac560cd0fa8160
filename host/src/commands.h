// The qvhost commands and the steps of `qvhost demo`, as two tables (command_table.cpp). A feature adds
// its command and its demo step there, each in one entry, and keeps its code in a file of its own.
#pragma once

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
};

const std::vector<Command>& commands();
const std::vector<DemoStep>& demo_steps();

// `demo` itself: every step under its heading; a failing step prints its error and the next one runs.
int run_demo(const CommandContext& ctx);

}  // namespace host
