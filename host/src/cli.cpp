/*
 * Parses the qvhost command line and runs the chosen command, returning its exit status. Options
 * are read up to the first word that is not one; from there on the words belong to the command.
 * After the command name is checked, the registry file and data folder are settled, and control
 * goes either to the point-of-interest description or to the demo, whose steps write to the same
 * output stream.
 */
#include <host/cli.h>

#include "poi_description.h"

#include <plat/sys/registry.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

namespace host {

namespace {

constexpr const char* kVersion = "qvhost 0.1";

struct Options {
  std::string data_dir;
  std::string registry_file;
  std::vector<std::string> command;
};

// The sample data of the build tree the program lies in (build/host/qvhost -> build/sample-data).
std::string default_data_dir() {
  std::error_code ec;
  // The link names the running program whatever the working directory is; if it can't be read, the
  // fallback is a folder relative to the working directory.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "sample-data";
  return (exe.parent_path().parent_path() / "sample-data").string();
}

// One step of `demo`: a heading, then what the step prints; a failing step prints its error and the
// next step still runs.
struct DemoStep {
  const char* heading;
  std::function<bool(const Options&, std::ostream&)> run;
};

int run_demo(const Options& opt, std::ostream& out) {
  namespace fs = std::filesystem;
  const std::vector<DemoStep> steps = {
      {"Environment",
       [](const Options& o, std::ostream& os) {
         // A missing folder gives false, but other failures, such as a parent that can't be
         // searched, throw and are caught in run_demo as a failed step.
         bool data_exists = fs::is_directory(o.data_dir);
         os << "data folder: " << o.data_dir << (data_exists ? " (exists)" : " (missing)") << "\n";
         std::string reg = plat::registry_file_in_use();
         os << "registry file: " << reg << (fs::exists(reg) ? " (exists)" : " (not yet written)") << "\n";
         os << "components: none\n";
         return true;
       }},
      {"POI description", [](const Options& o, std::ostream& os) { return demo_poi_description(o.data_dir, os); }},
  };
  bool all_ok = true;
  for (const auto& step : steps) {
    out << "== " << step.heading << "\n";
    try {
      // A step fails by returning false, having printed its own message, or by throwing, in which
      // case the catch prints it. Both turn the final status into kExitFailed without ending the
      // loop.
      if (!step.run(opt, out)) all_ok = false;
    } catch (const std::exception& e) {
      out << "error: " << e.what() << "\n";
      all_ok = false;
    }
  }
  return all_ok ? kExitOk : kExitFailed;
}

}  // namespace

std::string qvhost_help() {
  return "usage: qvhost [--data DIR] [--registry FILE] [--help] [--version] [COMMAND ...]\n"
         "\n"
         "Options:\n"
         "  --data DIR       data folder (default: the build tree's sample-data)\n"
         "  --registry FILE  registry file for this process (as QUORVEL_REGISTRY)\n"
         "  --help           print this text\n"
         "  --version        print the version\n"
         "\n"
         "Commands:\n"
         "  demo             run every capability on the data folder, each under a heading\n"
         "                   (steps: Environment; POI description: point 1001 and truck stop 4001)\n" +
         std::string(kPoiDescriptionHelp);
}

int run_qvhost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Numbers are printed and parsed in the C locale; nothing in the process may change that.
  const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
  // The null argument above only queries the locale. Under one with a decimal comma, 1.5 could be
  // printed as "1,5", so the program refuses to start.
  if (numeric && std::strcmp(numeric, "C") != 0 && std::strcmp(numeric, "POSIX") != 0) {
    err << "qvhost: the numeric locale is " << numeric << ", expected C\n";
    return kExitFailed;
  }

  Options opt;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Tested before the options, so "poi-description --data x" passes "--data" and "x" to the
    // command and leaves data_dir alone.
    if (!opt.command.empty()) {
      opt.command.push_back(a);
    } else if (a == "--help" || a == "-h") {
      out << qvhost_help();
      return kExitOk;
    } else if (a == "--version") {
      out << kVersion << "\n";
      return kExitOk;
    } else if (a == "--data" || a == "--registry") {
      // The next word is taken as the value even if it looks like an option: "--data --help" names
      // a folder called "--help".
      if (i + 1 >= args.size()) {
        err << "qvhost: " << a << " needs a value\ntry qvhost --help\n";
        return kExitUsage;
      }
      (a == "--data" ? opt.data_dir : opt.registry_file) = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      err << "qvhost: unknown option " << a << "\ntry qvhost --help\n";
      return kExitUsage;
    } else {
      // A single-dash word other than -h also lands here and is then rejected below as an unknown
      // command.
      opt.command.push_back(a);
    }
  }
  if (opt.command.empty()) {
    out << qvhost_help();
    return kExitOk;
  }
  const std::string& cmd = opt.command.front();
  if (cmd != "demo" && cmd != "poi-description") {
    err << "qvhost: unknown command " << cmd << "\ntry qvhost --help\n";
    return kExitUsage;
  }
  // Done before the command runs so that it sees the setting; the final 1 replaces a value
  // inherited from the environment.
  if (!opt.registry_file.empty()) setenv("QUORVEL_REGISTRY", opt.registry_file.c_str(), 1);
  if (opt.data_dir.empty()) opt.data_dir = default_data_dir();
  // Dispatched ahead of the folder check, which therefore applies to demo alone.
  if (cmd == "poi-description")
    return run_poi_description(opt.data_dir, {opt.command.begin() + 1, opt.command.end()}, out, err);
  if (!std::filesystem::is_directory(opt.data_dir)) {
    err << "qvhost: data folder " << opt.data_dir << " does not exist\n";
    return kExitFailed;
  }
  return run_demo(opt, out);
}

}  // namespace host
