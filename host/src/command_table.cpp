#include <filesystem>
#include <ostream>

#include <plat/sys/registry.h>

#include "commands.h"
#include "poi_description.h"

namespace host {

namespace {

bool demo_environment(const std::string& data_dir, std::ostream& os) {
  namespace fs = std::filesystem;
  os << "data folder: " << data_dir << (fs::is_directory(data_dir) ? " (exists)" : " (missing)") << "\n";
  std::string reg = plat::registry_file_in_use();
  os << "registry file: " << reg << (fs::exists(reg) ? " (exists)" : " (not yet written)") << "\n";
  os << "components: none\n";
  return true;
}

}  // namespace

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"demo",
       "  demo             run every capability on the data folder, each under a heading\n"
       "                   (steps: Environment; POI description: point 1001 and truck stop 4001)\n",
       true, run_demo},
      {"poi-description", kPoiDescriptionHelp, false,
       [](const CommandContext& c) { return run_poi_description(c.data_dir, c.args, c.out, c.err); }},
  };
  return table;
}

const std::vector<DemoStep>& demo_steps() {
  static const std::vector<DemoStep> table = {
      {"Environment", demo_environment},
      {"POI description", demo_poi_description},
  };
  return table;
}

}  // namespace host
