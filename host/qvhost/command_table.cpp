/*
 * Holds the two tables that drive the program: the commands it accepts and the steps of its demo.
 * The command line code searches the first by name, prints its help texts and calls the entry's
 * function with a CommandContext. Small lambdas unpack that context for functions that take
 * separate arguments. Both tables are built on first use and handed out by const reference, so
 * pointers to their entries stay valid.
 */
#include <filesystem>
#include <ostream>

#include <plat/sys/registry.h>

#include "categories.h"
#include "commands.h"
#include "components.h"
#include "find_command.h"
#include "find_data_drivers.h"
#include "gps_replay.h"
#include "gps_watch.h"
#include "menu_command.h"
#include "place_search.h"
#include "radar_command.h"
#include "poi_description.h"
#include "report_command.h"
#include "road_network.h"
#include "user_edits_command.h"

namespace host {

namespace {

// Reports only and does not judge: a missing data folder or registry file is shown in the text,
// yet the step returns true.
bool demo_environment(const std::string& data_dir, std::ostream& os) {
  namespace fs = std::filesystem;
  // Passing ec keeps the file tests from throwing; a path that cannot be examined is then shown as
  // missing or not yet written.
  std::error_code ec;
  os << "data folder: " << data_dir << (fs::is_directory(data_dir, ec) ? " (exists)" : " (missing)") << "\n";
  std::string reg = plat::registry_file_in_use();
  os << "registry file: " << reg << (fs::exists(reg, ec) ? " (exists)" : " (not yet written)") << "\n";
  os << "components: " << built_components_text() << "\n";
  return true;
}

}  // namespace

// An entry is the name, the help text, whether the data folder must exist, and the function to
// run. The order here is the order in the printed help. With the flag true, run_qvhost stops with
// a failure before the call when the folder is missing; with false, the function gets the folder's
// name unchecked, as poi-description does.
const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"demo",
       "  demo             the trip on the sample data (find, route, directions, a stop along the way, a GPS\n"
       "                   drive), then the other sample jobs, each step under a numbered heading, then a summary\n"
       "                   of every step (ok, FAILED or skipped, with its seconds); exit 0 when every step is ok,\n"
       "                   1 when one failed, 130 after Ctrl-C (the running step stops, no other starts; a second\n"
       "                   Ctrl-C ends it at once). The trip's towns and stop come from DIR/trip.txt; without it\n"
       "                   only the other jobs run. The other jobs: Environment; Components (the trip's first\n"
       "                   step when the trip runs); GPS component; POI description; Play a track log;\n"
       "                   Replay a GPS capture; Replay a Garmin binary capture; RINEX log from a SiRF capture;\n"
       "                   Categories; Road network; Route (short leg); Route (long leg); Place search; User edits;\n"
       "                   Find data drivers; Find (QuickSearch); Find (QuickSearch pane); Find (Advanced pane);\n"
       "                   Route report; GPS panes; Map context menu; GPS through the component; Radar\n",
       true, run_demo},
      {"poi-description", kPoiDescriptionHelp, false,
       [](const CommandContext& c) { return run_poi_description(c.data_dir, c.args, c.out, c.err); }},
      {"register", kRegisterHelp, false, run_register},
      {"unregister", kUnregisterHelp, false, run_unregister},
      {"check", kCheckHelp, false, run_check},
      {"gps", kGpsHelp, false, [](const CommandContext& c) { return run_gps(c.args, c.out, c.err); }},
      {"find", kFindHelp, true,
       [](const CommandContext& c) { return run_find(c.data_dir, c.args, c.out, c.err); }},
      {"place", kPlaceHelp, true,
       [](const CommandContext& c) { return run_place(c.data_dir, c.args, c.out, c.err); }},
      {"route", kRouteHelp, true, [](const CommandContext& c) { return run_route(c.data_dir, c.args, c.out, c.err); }},
      {"report", kReportHelp, true, [](const CommandContext& c) { return run_report(c.data_dir, c.args, c.out, c.err); }},
      {"radar", kRadarHelp, true,
       [](const CommandContext& c) { return run_radar(c.data_dir, c.args, c.out, c.err); }},
      {"menu", kMenuHelp, true, [](const CommandContext& c) { return run_menu(c.data_dir, c.args, c.out, c.err); }},
      {"user-edits", kUserEditsHelp, true,
       [](const CommandContext& c) { return run_user_edits(c.data_dir, c.args, c.out, c.err); }},
  };
  // find_command gives out pointers into this vector, which is why it has to be static and const:
  // a local copy would leave them dangling.
  return table;
}

// A step pairs its heading with a function that takes the data folder and an output stream and
// returns whether it succeeded. The headings and their order are repeated by hand in the demo
// command's help text above, so a step added, renamed or moved here needs the same change there.
// Components alone sets the third field; the other steps leave it at its default.
const std::vector<DemoStep>& demo_steps() {
  static const std::vector<DemoStep> table = {
      {"Environment", demo_environment},
      {"Components", demo_components, true},
      {"GPS component", demo_gps_component},
      {"POI description", demo_poi_description},
      {"Play a track log", demo_gps_track_log},
      {"Replay a GPS capture", demo_gps_replay},
      {"Replay a Garmin binary capture", demo_gps_replay_garmin},
      {"RINEX log from a SiRF capture", demo_gps_rinex},
      {"Categories", demo_categories},
      {"Road network", demo_road_network},
      {"Route (short leg)", demo_route},
      {"Route (long leg)", demo_route_long},
      {"Place search", demo_place_search},
      {"User edits", demo_user_edits},
      {"Find data drivers", demo_find_data_drivers},
      {"Find (QuickSearch)", demo_find_quicksearch},
      {"Find (QuickSearch pane)", demo_find_pane},
      {"Find (Advanced pane)", demo_find_advanced},
      {"Route report", demo_report},
      {"GPS panes", demo_gps_panes},
      {"Map context menu", demo_map_context_menu},
      {"GPS through the component", demo_gps_through_component},
      {"Radar", demo_radar},
  };
  return table;
}

}  // namespace host
