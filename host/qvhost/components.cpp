/*
 * Registers and unregisters COM libraries by calling the exports they carry, and drives components
 * through a host's start and shutdown to report what happened. The register and unregister
 * commands and the demo's registration step meet in call_registration, which loads a library, runs
 * its export and turns the outcome into printed text and an exit status. The registry is the state
 * they share: a library's export changes it, and classes_served_by reads it back to learn which
 * classes name that library. The check command and the GPS demo step instead build a Host, hand it
 * folders before start, and report its record after shutdown, so that the shut-down calls are in
 * it too.
 */
#include "components.h"
#include "options.h"

#include <host/cli.h>
#include <host/user_messages.h>
#include <host/datadrivers/data_driver_wrapper.h>
#include <host/datadrivers/folder_service.h>
#include <host/datadrivers/host_data_component.h>
#include <host/framework.h>
#include <host/search/search_services.h>

#include <plat/com/classreg.h>
#include <plat/sys/dl.h>
#include <plat/base/winerror.h>
#include <plat/sys/registry.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "gps_services.h"

namespace host {

// This text and the two below are handed to Options by the commands themselves, and keep the
// layout of Command::help: each line starts with two blanks and ends with a newline.
const char* const kRegisterHelp =
    "  register LIBRARY...\n"
    "                   register the COM classes of each library into the registry\n";
const char* const kUnregisterHelp =
    "  unregister LIBRARY...\n"
    "                   remove the COM classes of each library from the registry\n";
const char* const kCheckHelp =
    "  check PROGID...  start the components together, print every call the host makes and its\n"
    "                   result, then shut them down (the search services answer from the search\n"
    "                   script when --search-script gives one)\n";

namespace {

using RegisterFn = HRESULT (*)();

// The first key of a defaults text whose last component is AppDefaults, below HKEY_LOCAL_MACHINE
// ("Software\X\AppDefaults"); empty when none.
std::string app_defaults_key(const std::string& text) {
  // The opening bracket belongs to the prefix, so only a line that is a key heading can match, not
  // a value that mentions the hive. "[HKEY_LOCAL_MACHINE\Software\X\AppDefaults]" yields
  // "Software\X\AppDefaults".
  const std::string hive = "[HKEY_LOCAL_MACHINE\\";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The defaults file is read in binary mode, so a text with CRLF line ends still carries its
    // '\r' here, and the test for a closing ']' would fail on it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The length test comes first: it rules out an empty line before back() is called, and keeps
    // the length given to substr below from wrapping around.
    if (line.size() < hive.size() + 1 || line.compare(0, hive.size(), hive) != 0 || line.back() != ']') continue;
    std::string path = line.substr(hive.size(), line.size() - hive.size() - 1);
    const std::string tail = "\\AppDefaults";
    // The tail includes its backslash, so a key ending in "\MyAppDefaults" is not taken. The
    // component's case does not matter, while the hive's name above must match exactly.
    if (path.size() >= tail.size() && plat::compare_no_case(path.substr(path.size() - tail.size()), tail) == 0)
      return path;
  }
  return std::string();
}

// A deliverable's installation defaults, "<library>.defaults.txt" beside it (liblumera.so ->
// liblumera.defaults.txt), are imported once: while the AppDefaults key the text writes is missing.
int import_installation_defaults(const std::string& library, std::ostream& out, std::ostream& err) {
  std::filesystem::path lib(library);
  std::filesystem::path file = lib.parent_path() / (lib.stem().string() + ".defaults.txt");
  std::ifstream in(file, std::ios::binary);
  // Defaults are optional: a library without a file that can be opened beside it counts as fully
  // registered.
  if (!in) return kExitOk;
  std::stringstream text;
  text << in.rdbuf();
  const std::string key = app_defaults_key(text.str());
  HKEY h = nullptr;
  // An AppDefaults key that is already there ends the import, so registering again does not
  // overwrite settings changed since. A text without such a key has nothing to test and is
  // imported at every registration.
  if (!key.empty() && RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
    RegCloseKey(h);
    return kExitOk;
  }
  std::string error;
  if (plat::import_registry_text(text.str(), &error) != ERROR_SUCCESS) {
    err << "qvhost: the installation defaults " << file.string() << " were not imported: " << error << "\n";
    return kExitFailed;
  }
  out << "imported the installation defaults " << file.string() << "\n";
  return kExitOk;
}

// The result of the read is dropped, so a caller sees only the text and cannot tell a key that
// could not be read from one with an empty value.
std::string class_value(const std::string& key) {
  std::string text;
  plat::read_classes_root_text(key, &text);
  return text;
}

// Loads the library and calls one of its registration exports. Prints the classes it (un)registers.
int call_registration(const std::string& file, const char* export_name, bool registering, std::ostream& out,
                      std::ostream& err) {
  HMODULE m = LoadLibraryA(file.c_str());
  if (!m) {
    // The loader's reason mostly names the file already ("F: cut or damaged library: ..."): once is enough.
    const std::string why = plat::last_dl_error();
    err << "qvhost: cannot load " << (why.rfind(file + ": ", 0) == 0 ? why : file + ": " + why) << "\n";
    return kExitFailed;
  }
  FARPROC proc = GetProcAddress(m, export_name);
  if (!proc) {
    err << "qvhost: " << file << " has no " << export_name << ": " << plat::last_dl_error() << "\n";
    return kExitFailed;
  }
  // The loaded module's own path is used from here on, not the word typed: classes_served_by
  // compares it character by character with the server path in the registry, and a relative name
  // would not match.
  std::string path = plat::module_file_path(m);
  // For an unregistration the classes must be listed before the export runs, since afterwards
  // their keys are gone. For a registration they exist only afterwards and are listed further
  // down.
  std::vector<std::string> before = registering ? std::vector<std::string>{} : classes_served_by(path);
  if (!registering && before.empty()) {
    // Nothing of it to remove: said, and the registry left as it is.
    const std::string registry = plat::registry_file_in_use();
    std::error_code ec;
    err << "qvhost: " << path << " is not registered in " << registry
        << (std::filesystem::exists(registry, ec) ? "" : " (the file does not exist)") << "\n";
    return kExitNothingFound;
  }
  // The count is taken just before the export runs, so a difference afterwards belongs to this
  // call and not to an earlier library of the same command.
  const uint64_t failed_writes = plat::registry_write_failures().count;
  HRESULT hr = reinterpret_cast<RegisterFn>(reinterpret_cast<void (*)()>(proc))();
  const std::string registry = plat::registry_file_in_use();
  // A library may ignore a change the registry could not write (a full disk): the registry tells.
  if (const plat::RegistryWriteFailures w = plat::registry_write_failures(); w.count != failed_writes) {
    err << "qvhost: " << export_name << " of " << file << " failed: the registry file cannot be written: "
        << w.latest << "\n";
    return kExitFailed;
  }
  // Reached when no failed write was counted but the library still reports an error. An empty
  // registry path leaves no file to examine, and the library's own code is printed below.
  if (FAILED(hr) && !registry.empty()) {
    // The registry file (or the lock file beside it) cannot be written: say so, not the library's code.
    std::string why = why_not_writable(registry);
    if (why.empty()) why = why_not_writable(registry + ".lock");
    if (!why.empty()) {
      err << "qvhost: " << export_name << " of " << file << " failed: the registry file " << registry
          << " cannot be written: " << why << "\n";
      return kExitFailed;
    }
  }
  if (FAILED(hr)) {
    err << "qvhost: " << export_name << " of " << file << " failed: " << plat::hresult_text(hr) << " ("
        << plat::hresult_hex(hr) << ")\n";
    return kExitFailed;
  }
  std::vector<std::string> classes = registering ? classes_served_by(path) : before;
  out << (registering ? "registered " : "unregistered ") << path << "\n";
  for (const std::string& c : classes) out << "  " << c << "\n";
  // The defaults follow only a successful registration, and their result becomes the library's: a
  // failed import makes the command fail although the classes stay registered.
  if (registering) return import_installation_defaults(path, out, err);
  return kExitOk;
}

}  // namespace

// Goes through the whole registry as text, keeps the class keys whose InprocServer32 is exactly
// this path, and returns one line for each, in the order of the dump. Callers print the lines as
// they are, and an empty result means that no class names the library.
std::vector<std::string> classes_served_by(const std::string& library_path) {
  // The class keys named in the registry's text form: "[HKEY_CLASSES_ROOT\CLSID\{...}]".
  std::vector<std::string> found;
  std::istringstream dump(plat::registry_testing::dump_store());
  const std::string prefix = "[HKEY_CLASSES_ROOT\\CLSID\\";
  std::string line;
  while (std::getline(dump, line)) {
    // The exact length admits only the class key itself: prefix, one GUID string and the closing
    // ']'. Deeper keys such as "...\InprocServer32]" are longer and are skipped, so a class is not
    // listed once more for each of its subkeys.
    if (line.rfind(prefix, 0) != 0 || line.size() != prefix.size() + kGuidStringLength + 1) continue;
    std::string id = line.substr(prefix.size(), kGuidStringLength);
    std::string key = "CLSID\\" + id;
    if (class_value(key + "\\InprocServer32") != library_path) continue;
    std::string text = id;
    // ProgIDs are optional. A class with both reads "{...} A.B.1 A.B", one with neither is just
    // its "{...}".
    for (const char* sub : {"\\ProgID", "\\VersionIndependentProgID"}) {
      std::string p = class_value(key + sub);
      if (!p.empty()) text += " " + p;
    }
    found.push_back(text);
  }
  return found;
}

namespace {

// Carries both commands, which differ in the help text, the export called and the moment the
// classes are listed.
int run_registration(const CommandContext& ctx, bool registering) {
  const char* command = registering ? "register" : "unregister";
  // Libraries only: a word such as --bogus is not taken as a library's name.
  const auto take_any = [](const std::string&) { return true; };
  // A value from parse means the command is over, and is its exit status; without one the words
  // are left for the loop below.
  if (std::optional<int> rc = Options(std::string("qvhost ") + command, registering ? kRegisterHelp : kUnregisterHelp)
                                  .words(take_any)
                                  .parse(ctx.args, ctx.out, ctx.err))
    return *rc;
  if (ctx.args.empty()) {
    ctx.err << "qvhost: " << command << " needs at least one LIBRARY\n";
    return kExitUsage;
  }
  for (const std::string& f : ctx.args) {
    int rc = call_registration(f, registering ? "DllRegisterServer" : "DllUnregisterServer", registering, ctx.out,
                               ctx.err);
    // The first library that fails ends the command with its status. Those before it stay changed,
    // and those after it are not loaded.
    if (rc != kExitOk) return rc;
  }
  return kExitOk;
}

}  // namespace

int run_register(const CommandContext& ctx) { return run_registration(ctx, true); }
int run_unregister(const CommandContext& ctx) { return run_registration(ctx, false); }

namespace {

// The host data components' driver wrappers, held so that their sinks can be counted after shutdown.
struct WatchedDriver {
  std::string label;
  // This reference keeps the wrapper alive once the host has let go of it; the plain pointer below
  // is valid only as long as it is held.
  plat::ComPtr<IUnknown> held;
  QuorvelFrameworkDataDriver* wrapper = nullptr;
};

// Collects the road wrapper and the point-of-interest wrappers of each host data component among
// the framework's entries. run_check calls it after start, when the components exist, and before
// shutdown.
std::vector<WatchedDriver> watched_drivers(Host& host) {
  std::vector<WatchedDriver> out;
  for (ComponentEntry& e : host.framework().entries()) {
    HostDataComponent* data = HostDataComponent::From(e.component.get());
    if (data == nullptr) continue;
    auto watch = [&](const std::string& label, QuorvelFrameworkDataDriver* w) {
      // A data component may lack a wrapper; it then gets no line in the report.
      if (w == nullptr) return;
      WatchedDriver d;
      d.label = plat::format("%s (usage 0x%08X)", label.c_str(), w->Usage());
      d.held = plat::ComPtr<IUnknown>(static_cast<IQuorvelFramework_DataDriver*>(w));
      d.wrapper = w;
      out.push_back(std::move(d));
    };
    watch("roads", data->Wrapper());
    for (size_t i = 0; i < data->PoiDriverCount(); ++i) watch(data->PoiName(i), data->PoiWrapper(i));
  }
  return out;
}

}  // namespace

int run_check(const CommandContext& ctx) {
  if (std::optional<int> rc = Options("qvhost check", kCheckHelp)
                                  .words([](const std::string&) { return true; })
                                  .parse(ctx.args, ctx.out, ctx.err))
    return *rc;
  if (ctx.args.empty()) {
    ctx.err << "qvhost: check needs at least one PROGID\n";
    return kExitUsage;
  }
  // Has to come before the ProgID lookup below, which would otherwise turn these classes away as
  // not registered.
  RegisterHostDataClasses();  // the host's own in-process classes can be checked too
  // All names are looked up before a host is built, so one unknown ProgID ends the command with no
  // component started.
  for (const std::string& id : ctx.args) {
    CLSID clsid;
    if (FAILED(CLSIDFromProgIDA(id.c_str(), &clsid))) {
      ctx.err << "qvhost: " << not_registered_text(id) << "\n";
      return kExitFailed;
    }
  }
  // A search script (--search-script) answers the search services, as for find and demo.
  search::SearchScript script;
  // Locals are destroyed in reverse order, so the script, declared first, outlives both this
  // reference and the host that uses the services.
  plat::ComPtr<IUnknown> searchServices;
  // A variable that is set but empty counts as no script.
  if (const char* file = std::getenv("QUORVEL_SEARCH_SCRIPT"); file && *file) {
    std::string why;
    if (!script.Load(file, &why)) {
      ctx.err << "qvhost check: " << why << "\n";
      return kExitFailed;
    }
    plat::ComObject<search::SearchServices>* services = nullptr;
    plat::CreateObject(&services);
    searchServices.Attach(services->GetControllingUnknown());
    services->SetScript(&script);
  }
  HostConfig config;
  config.settings_folder = ctx.data_dir;
  config.product = ctx.product;
  config.poi_file = ctx.poi_file;
  config.events_component = true;
  Host host(config);
  // One object answers for each interface it lists, and is offered before start so that components
  // can find it while they start.
  if (searchServices)
    for (const IID& iid : search::SearchServices::iids()) host.framework().provide_service(iid, searchServices.get());
  // The host's folders, as a running host offers them; the routing tokens only with a data folder.
  FolderService* folders = ProvideDataFolders(host.framework(), ctx.data_dir);
  if (folders && ctx.data_dir.empty()) {
    for (const char* token :
         {"?ProductData.RoutingConnectivity", "?ProductData.RoutingSpeedTable", "?ProductData.RoutingRoadEdits"})
      folders->RemoveToken(token);
  }
  // A failed start does not return early: the shutdown and the whole report still follow, and the
  // result only decides the exit status at the end.
  bool ok = host.start(ctx.args);
  std::vector<WatchedDriver> drivers = watched_drivers(host);
  // The sink counts are kept as text until the calls are printed, because the first set has to be
  // read while the components still run.
  std::vector<std::string> advised;
  for (const WatchedDriver& d : drivers)
    advised.push_back(plat::format("host data driver %s: %u sinks advised while running", d.label.c_str(),
                                   static_cast<unsigned>(d.wrapper->SinkCount())));
  // The counts are read again after this: a number above 0 in the second set means that a sink was
  // still connected when the shutdown had ended.
  host.shutdown();
  for (const WatchedDriver& d : drivers)
    advised.push_back(plat::format("host data driver %s: %u sinks advised after shutdown", d.label.c_str(),
                                   static_cast<unsigned>(d.wrapper->SinkCount())));
  for (const CallRecord& r : host.record()) ctx.out << r.text() << "\n";
  for (const std::string& call : data_driver_wrapper_log()) ctx.out << "data-driver wrapper " << call << "\n";
  for (const std::string& e : host.driver_events()) ctx.out << "host driver list " << e << "\n";
  for (const std::string& line : advised) ctx.out << line << "\n";
  if (folders)
    for (const std::string& r : folders->resolutions()) ctx.out << "folder service ResolveToken " << r << "\n";
  for (const std::string& e : host.errors()) ctx.err << "qvhost: " << e << "\n";
  // Errors noted during shutdown count as well, so a check can fail although every component
  // started.
  return ok && host.errors().empty() ? kExitOk : kExitFailed;
}

namespace {

// The COM deliverables of the system that are built: the libraries of the architecture's list beside
// the platform library that export DllRegisterServer.
std::vector<std::string> built_components() {
  std::vector<std::string> files;
  // The folder is that of the platform library loaded in this process, so the result does not
  // depend on the current folder.
  std::string dir =
      std::filesystem::path(plat::module_file_path(GetModuleHandleA("libquorvel_platform.so"))).parent_path().string();
  for (const char* name : kComponentLibraries) {
    std::filesystem::path file = std::filesystem::path(dir) / name;
    std::error_code ec;
    // A library that is not built is passed over in silence; the error_code overload keeps a
    // failing lookup from throwing.
    if (!std::filesystem::exists(file, ec)) continue;
    HMODULE m = LoadLibraryA(file.string().c_str());
    // Finding the export means loading the library, so even a caller that wants only the names
    // brings each one into the process. One that cannot be loaded is left out without a message.
    if (m && GetProcAddress(m, "DllRegisterServer")) files.push_back(file.string());
  }
  return files;
}

}  // namespace

// Asks about permissions without opening or creating anything, so the answer holds for the moment
// of the call. access() judges by the real user id, not the effective one.
std::string why_not_writable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(path);
  if (fs::exists(file, ec)) {
    if (fs::is_directory(file, ec)) return "it is a folder";
    if (::access(file.c_str(), W_OK) != 0) return std::strerror(errno);
    return std::string();
  }
  // A bare name such as "registry.txt" has no parent path and would be created in the current
  // folder.
  const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!fs::exists(parent, ec)) return "the folder " + parent.string() + " does not exist";
  if (!fs::is_directory(parent, ec)) return parent.string() + " is not a folder";
  // Creating a file needs both write and search permission on its folder.
  if (::access(parent.c_str(), W_OK | X_OK) != 0) return "the folder " + parent.string() + ": " + std::strerror(errno);
  return std::string();
}

std::string built_components_text() {
  std::vector<std::string> files = built_components();
  if (files.empty()) return "none built yet";
  std::string text;
  for (const std::string& f : files) text += (text.empty() ? "" : ", ") + std::filesystem::path(f).filename().string();
  return text;
}

std::vector<std::string> built_component_files() { return built_components(); }

// Unlike the register command, it carries on after a library that fails, so one bad library does
// not keep the rest from being registered; the failure shows in the result.
bool register_built_components(std::ostream& os, const std::vector<std::string>& leave_out) {
  std::vector<std::string> files = built_components();
  if (files.empty()) {
    os << "none built yet: no component to register\n";
    return true;
  }
  bool ok = true;
  for (const std::string& f : files) {
    const std::string name = std::filesystem::path(f).filename().string();
    // The names are compared without their folder and must match exactly, extension included.
    if (std::find(leave_out.begin(), leave_out.end(), name) != leave_out.end()) {
      os << "left unregistered: " << f << "\n";
      continue;
    }
    // The error text is collected and then written to the same stream, so it appears right after
    // whatever the failing library printed.
    std::ostringstream err;
    if (call_registration(f, "DllRegisterServer", true, os, err) != kExitOk) {
      os << err.str();
      ok = false;
    }
  }
  return ok;
}

bool demo_components(const std::string&, std::ostream& os) { return register_built_components(os, {}); }

bool demo_gps_component(const std::string& data_dir, std::ostream& os) {
  static constexpr char kGps[] = "Quorvel.TB2003.GPS.1";
  CLSID clsid;
  if (FAILED(CLSIDFromProgIDA(kGps, &clsid))) {
    os << kGps << " is not registered: nothing to run\n";
    // An absent component counts as success, so a build without it does not fail the demo.
    return true;
  }
  HostConfig config;
  config.settings_folder = data_dir;
  config.events_component = true;
  Host host(config);
  FolderService* folders = ProvideDataFolders(host.framework(), data_dir);
  bool ok = host.start({kGps});
  // Shut down before anything is printed, so that the record read below covers the whole life of
  // the component, such as a KillTimer made on the way out.
  host.shutdown();
  // The folder tokens the component resolved, as it asked for them.
  if (folders)
    for (const std::string& r : folders->resolutions()) os << "folder " << r << "\n";
  for (const GpsServices::Command& c : host.gps_services().commands()) {
    os << "command " << c.position << ": " << c.text << " (id " << c.id << ")\n";
  }
  for (const CallRecord& r : host.record()) {
    // Finding the text at position 0 is a test for a prefix. Only these kinds of call are shown;
    // the rest of the record appears only where a call failed.
    if (r.call.rfind("key command(", 0) == 0 || r.call.rfind("SetTimer", 0) == 0 || r.call.rfind("KillTimer", 0) == 0 ||
        r.call.rfind("status text", 0) == 0) {
      os << r.call << "\n";
    }
    // A control that is not registered is a note: the component runs without it.
    if (r.cookie >= 0 && FAILED(r.hr) && r.call.find("not registered: running without it") == std::string::npos) {
      // Records with a negative cookie do not get here, whatever their result. One failed call is
      // enough to fail the step, even when start itself succeeded.
      os << "failed: " << r.text() << "\n";
      ok = false;
    }
  }
  for (const std::string& e : host.errors()) os << "error: " << e << "\n";
  return ok && host.errors().empty();
}

}  // namespace host
