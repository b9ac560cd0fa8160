/*
 * Holds the two tables that drive the program: the commands with their help text, and the steps of
 * the demo in running order. Each entry pairs a text with a plain function pointer, so a caller
 * can walk a table without knowing the features behind it. Most commands are adapted by small
 * lambdas that unpack the shared context into the arguments the feature takes. The environment
 * step is the one piece of work done here; the other functions come from the included feature
 * headers.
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

// Prints the data folder, the registry file and the built components, one line each. It has the
// signature DemoStep asks for, so it can stand in the table of steps next to the ones from other
// files.
bool demo_environment(const std::string& data_dir, std::ostream& os) {
  namespace fs = std::filesystem;
  // A regular file at this path also shows as missing, since the test is for a folder. A path that
  // does not exist gives false, while a failure such as a parent that can't be searched throws out
  // of the step.
  os << "data folder: " << data_dir << (fs::is_directory(data_dir) ? " (exists)" : " (missing)") << "\n";
  std::string reg = plat::registry_file_in_use();
  // An absent registry file is an ordinary state here, so it is worded as not yet written and does
  // not fail the step.
  os << "registry file: " << reg << (fs::exists(reg) ? " (exists)" : " (not yet written)") << "\n";
  os << "components: " << built_components_text() << "\n";
  // The step reports what it finds and does not judge it: even with "(missing)" printed above it
  // counts as passed, and failure can come only from an exception.
  return true;
}

}  // namespace

// The command table, one entry per command: name, help lines, whether the data folder must exist,
// and the function to run. The flag is false for poi-description, register, unregister, check and
// gps, so those can start without a data folder. A new entry's help must keep the two leading
// blanks and the closing newline, and its lambda must capture nothing, because run is a plain
// function pointer and a capturing lambda does not convert to one.
const std::vector<Command>& commands() {
  // Built once, on the first call, and kept until the program ends, so callers may hold the
  // reference. The entries store pointers to their texts, not copies, so a help text must live as
  // long as the table.
  static const std::vector<Command> table = {
      {"demo",
       "  demo             run every capability on the data folder, each under a heading\n"
       "                   (steps: Environment; Components; GPS component: started, given its settings\n"
       "                   and shut down, with the folder tokens and commands it used; POI description:\n"
       "                   point 1001 and truck stop 4001; Play a track log: DIR/gps/sample.gpl at rate\n"
       "                   600; Replay a GPS capture: DIR/gps/sample-nmea.log through the NMEA reader;\n"
       "                   Replay a Garmin binary capture: DIR/gps/sample-garmin.log; RINEX log from a\n"
       "                   SiRF capture: DIR/gps/sample-sirf.log with --rinex into a temporary folder;\n"
       "                   Categories: the type system of DIR/reference and the types found for\n"
       "                   \"coffee\"; Road network: DIR/network counts and the nearest link to its first\n"
       "                   named point; Route (short leg): a route between two named points of\n"
       "                   DIR/network a few kilometres apart; Route (long leg): a route between two towns\n"
       "                   of DIR/network more than 40 km apart through a pass-through stop between them;\n"
       "                   Place search: \"Portland\" in the US among the place names of DIR/reference;\n"
       "                   User edits: Portland, ME moved and renamed in a working copy of the user-edit\n"
       "                   database (in a temporary folder), then found by its ID and by a box;\n"
       "                   Find data drivers: the data drivers the host announces to the find component;\n"
       "                   Find (QuickSearch): \"Main Street\" and \"Portland, ME\" through the find\n"
       "                   component, the first five result rows of each, the result list's columns of\n"
       "                   the hint's field list with their texts, and a MapTag on the first result;\n"
       "                   Find (Advanced pane): \"Main Street,,,\" with the street option 2 through\n"
       "                   the find control's Advanced pane, the Results pane's count line and rows;\n"
       "                   Route report: a route from town.0 through stop.segment to the first town more\n"
       "                   than 40 km away, shown by the route report control: its directions list, then\n"
       "                   the same list with a GPS position in the middle of leg 2 and the turn view's\n"
       "                   seven fields; GPS panes: DIR/gps/sample-nmea.log replayed through the GPS\n"
       "                   control's Settings pane for 5 seconds, its display and the start, a line a\n"
       "                   second of what the Status pane shows, then the Satellite Info view's lines;\n"
       "                   Map context menu: the first result of \"Portland, ME\" tagged and the entries\n"
       "                   the find component adds at that MapTag, \"Delete MapTa&g\" and the travel-POI\n"
       "                   distances of the shipped defaults among them;\n"
       "                   GPS through the component: DIR/gps/sample-nmea.log replayed through the GPS\n"
       "                   component with --map for 5 seconds, its first fixes and map lines; Radar:\n"
       "                   gas stations within 3 mi of point.town.0 through the find control's Radar\n"
       "                   pane, routed by the routing component, the first one's description and\n"
       "                   directions)\n",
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
  return table;
}

// The demo's steps, in the order they are listed. Each takes the data folder and the output stream
// and returns false on failure. A step's heading is kept apart from its function, so the function
// prints just its results. The long help text of demo in the table above describes the steps by
// heading in prose and is not derived from this table, so a step added or renamed here needs its
// wording changed there by hand.
const std::vector<DemoStep>& demo_steps() {
  // Also built on the first call and then shared, so later calls cost no more than returning a
  // reference.
  static const std::vector<DemoStep> table = {
      {"Environment", demo_environment},
      {"Components", demo_components},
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
