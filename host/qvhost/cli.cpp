/*
 * Runs one qvhost command line from the arguments to the exit status. Global options are parsed
 * first, then the command is looked up in the table from commands() and the words after it are
 * handed over in a CommandContext. Registry, documents and search script settings travel through
 * environment variables, so they must be set before the command runs. Failures found here and
 * exceptions from the command both end as a sentence on the error stream and a status.
 */
#include <host/cli.h>
#include <plat/mfc/exceptions.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>

#include "commands.h"
#include "options.h"
#include "save_dialogs.h"

namespace host {

namespace {

constexpr const char* kVersion = "qvhost 0.1";

// The build tree the program lies in (build/host/qvhost -> build); empty when unknown.
std::filesystem::path build_tree() {
  // With the error_code overload an unreadable link gives an empty path instead of an exception,
  // and the callers then fall back to their own defaults.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().parent_path();
}

// The sample data of the build tree (build/sample-data).
std::string default_data_dir() {
  const std::filesystem::path tree = build_tree();
  return tree.empty() ? "sample-data" : (tree / "sample-data").string();
}

// The registry of the build tree (build/registry.txt), the one `make run` fills: paths into one build
// tree stay in that tree, never in the user's own registry.
std::string default_registry_file() {
  const std::filesystem::path tree = build_tree();
  return tree.empty() ? std::string() : (tree / "registry.txt").string();
}

// Matches the whole name, with no abbreviations. The pointer stays good because commands() returns
// a table that lives as long as the process.
const Command* find_command(const std::string& name) {
  for (const Command& c : commands())
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace

std::string qvhost_help() {
  std::string text =
      "usage: qvhost [--data DIR] [--registry FILE] [--docs DIR] [--product CODE] [--poi-file FILE] [--help]\n"
      "              [--search-script FILE] [--version] [COMMAND ...]\n"
      "\n"
      "Options:\n"
      "  --data DIR       data folder (default: the build tree's sample-data)\n"
      "  --registry FILE  registry file for this process (as QUORVEL_REGISTRY; without either, the build\n"
      "                   tree's registry.txt, which `make run` fills with every component built)\n"
      "  --docs DIR       documents folder for this process (as QUORVEL_DOCS)\n"
      "  --product CODE   the product code the host's framework answers (default: none)\n"
      "  --poi-file FILE  points of interest the host's data component serves (one tab-separated\n"
      "                   record per line: name, feature code, LAT,LON or LAT1,LON1,LAT2,LON2, four texts)\n"
      "  --search-script FILE  a search script the host's search services answer from before the data\n"
      "                   (find, check, demo; its format: host/search/include/host/search/search_script.h)\n"
      "  --help           print this text\n"
      "  --version        print the version\n"
      "\n"
      "Exit status, the same for every command: 0 done; 1 failed (a sentence on standard error says why);\n"
      "2 usage error (no or an unknown command, an unknown option, a missing or bad option value); 3 nothing\n"
      "found; 4 a choice is needed; 5 the search text was not understood; 130 stopped by Ctrl-C.\n"
      "\n"
      "Commands:\n";
  // Each command brings its own help text, so the list follows the order of the table and a new
  // entry shows up here by itself.
  for (const Command& c : commands()) text += c.help;
  return text;
}

int run_qvhost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Numbers are printed and parsed in the C locale; nothing in the process may change that.
  const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
  // Calling setlocale with a null locale only asks for the current one. "POSIX" is another name
  // for the C locale; in a locale with a decimal comma, 1.5 could be printed or read wrongly.
  if (numeric && std::strcmp(numeric, "C") != 0 && std::strcmp(numeric, "POSIX") != 0) {
    err << "qvhost: the numeric locale is " << numeric << ", expected C\n";
    return kExitFailed;
  }

  std::string data_dir, registry_file, docs_dir, product, poi_file, search_script;
  bool version = false;
  Options globals("qvhost", qvhost_help());
  globals.hint("try qvhost --help")
      .value("--data", path_value(&data_dir, "a folder name"))
      .value("--registry", path_value(&registry_file))
      .value("--docs", path_value(&docs_dir, "a folder name"))
      .value("--product", text_value(&product, "a product code"))
      .value("--poi-file", path_value(&poi_file))
      .value("--search-script", path_value(&search_script))
      .flag("--version", &version);
  size_t at = 0;
  // A value returned by parse is the exit status and ends the run; otherwise `at` is the index of
  // the command word in args.
  if (std::optional<int> rc = globals.parse(args, out, err, 0, &at)) return *rc;
  // Looked at before the command is required, so --version works alone.
  if (version) {
    out << kVersion << "\n";
    return kExitOk;
  }
  if (at == args.size()) {
    err << "qvhost: a command is needed\n" << qvhost_help();
    return kExitUsage;
  }
  const Command* cmd = find_command(args[at]);
  if (!cmd) {
    err << "qvhost: unknown command " << args[at] << "\ntry qvhost --help\n";
    return kExitUsage;
  }
  // The range is valid even when the command is the last word, since at is below args.size() here;
  // words is then empty.
  const std::vector<std::string> words(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
  // Every command answers --help with its own part of the help, before it looks at anything else.
  // The part of a subcommand is found after the command's own options too ("user-edits --db F box -h").
  if (asks_for_help(words)) {
    // Takes the first word without a dash that has a help part of its own. In "user-edits --db F
    // box -h", F yields the whole help and the loop goes on, then box yields its part and stops
    // it. If no word has one, the whole help is printed.
    std::string part = cmd->help;
    for (const std::string& w : words)
      if (w.rfind("-", 0) != 0 && (part = help_part(cmd->help, w)) != cmd->help) break;
    out << part;
    return kExitOk;
  }
  for (const auto& [option, file] : {std::pair{"--poi-file", &poi_file}, std::pair{"--search-script", &search_script}}) {
    std::error_code ec;
    // Only folders are turned down here; a path that does not exist passes this test and is left
    // to whatever opens the file.
    if (!file->empty() && std::filesystem::is_directory(*file, ec)) {
      err << "qvhost: " << option << " " << *file << " is a folder\n";
      return kExitFailed;
    }
  }
  // Order of choice: --registry, then a non-empty QUORVEL_REGISTRY, then the build tree's file.
  // When the build tree is unknown too, the name stays empty and the variable is left as it was.
  if (registry_file.empty()) {
    const char* env = std::getenv("QUORVEL_REGISTRY");
    if (env == nullptr || *env == '\0') registry_file = default_registry_file();
  }
  if (!registry_file.empty()) setenv("QUORVEL_REGISTRY", registry_file.c_str(), 1);
  if (!docs_dir.empty()) setenv("QUORVEL_DOCS", docs_dir.c_str(), 1);
  if (!search_script.empty()) setenv("QUORVEL_SEARCH_SCRIPT", search_script.c_str(), 1);
  if (data_dir.empty()) data_dir = default_data_dir();
  std::error_code ec;
  // Commands whose table entry says they need no data, such as gps or register, run even when the
  // folder is missing.
  if (cmd->needs_data && !std::filesystem::is_directory(data_dir, ec)) {
    err << "qvhost: data folder " << data_dir
        << (std::filesystem::exists(data_dir, ec) ? " is not a folder" : " does not exist") << "\n";
    return kExitFailed;
  }
  CommandContext ctx{data_dir, words, out, err, product, poi_file};
  // Set for the length of the command only. The reset below sits after the catch blocks, so it is
  // also reached when the command throws.
  plat::win::SetSaveDialogResponder(QvhostSaveDialogResponder(err));
  // Starts as failed, so the catch blocks only have to print their sentence.
  int rc = kExitFailed;
  // Whatever a command throws ends it with a sentence naming what failed, never an abort.
  try {
    rc = cmd->run(ctx);
  } catch (const std::filesystem::filesystem_error& e) {
    // The more specific types must be caught before std::exception, their base, or its handler
    // would take them and the path would not be named separately.
    err << "qvhost: " << cmd->name << ": " << (e.path1().empty() ? std::string() : e.path1().string() + ": ")
        << e.code().message() << "\n";
  } catch (const std::bad_alloc&) {
    err << "qvhost: " << cmd->name << ": out of memory\n";
  } catch (const std::exception& e) {
    err << "qvhost: " << cmd->name << ": " << e.what() << "\n";
  } catch (CException* e) {
    // The library throws this type by pointer, so the std::exception handler above does not match
    // it.
    plat::ExceptionOwner owner(e);
    char text[512] = "";
    if (!e->GetErrorMessage(text, sizeof text)) std::strcpy(text, "an unexpected error");
    err << "qvhost: " << cmd->name << ": " << text << "\n";
  } catch (...) {
    err << "qvhost: " << cmd->name << ": an unexpected error\n";
  }
  plat::win::SetSaveDialogResponder(nullptr);
  return rc;
}

}  // namespace host
