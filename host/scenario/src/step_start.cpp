// 1. Start the host: the built deliverables registered into the run's registry; one start of the host's
// data and annotation components, the routing, GPS and find components with their controls, over the
// host's search services; the route report control through the host's ReportHost; the versions of the
// linked location and description libraries; the trip's route as the host's current route.
#include <ambrel/qvl_util.h>
#include <halvic/halvic_mgr.h>
#include <host/datadrivers/folder_service.h>
#include <host/datadrivers/host_data_component.h>
#include <host/report/report_container.h>
#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/res/resources.h>
#include <plat/text/codepage.h>
#include <plat/text/format.h>

#include <filesystem>
#include <sstream>

#include "../../qvhost/components.h"
#include "../../src/router_route.h"
#include "trip_session.h"

namespace host::scenario {

namespace {

constexpr const char* kStarted[] = {kHostDataProgId, "Quorvel.TB2003.Kelvarn", "Quorvel.TB2003.GPS",
                                    "Quorvel.TB2003.Lumera_Component"};

std::string Caption(const ComponentEntry& e) {
  if (e.caption_id == 0) return std::string();
  char text[256] = "";
  if (e.module && LoadStringA(e.module, static_cast<UINT>(e.caption_id), text, sizeof text) > 0)
    return plat::cp1252_to_utf8(text);
  return "string " + std::to_string(e.caption_id);
}

std::string Version(int16_t major, int16_t minor, int32_t build) {
  return std::to_string(major) + "." + std::to_string(minor) + " build " + std::to_string(build);
}

}  // namespace

bool StartHost(TripSession& s, std::ostream& out, std::string* why) {
  StartRecord& r = s.record.start;
  const std::string& data = s.options.data_dir;
  // The built deliverables into the run's registry.
  std::ostringstream registration;
  const bool registered = register_built_components(registration, s.options.leave_unregistered);
  std::istringstream lines(registration.str());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("registered ", 0) == 0) r.registered.push_back(line.substr(11));
    if (line.rfind("  ", 0) != 0) out << line << "\n";
  }
  if (!registered) return *why = "the deliverables could not be registered", false;

  // The host's search services over the data folder (without a road network: no street names).
  std::error_code ec;
  const bool network = std::filesystem::is_directory(data + "/network", ec);
  if (!network) out << data << "/network: no road network\n";
  s.search = std::make_unique<HostSearch>();
  std::string error;
  if (!s.search->Open(data, true, &error, network)) return *why = error, false;

  HostConfig config;
  config.settings_folder = data;
  config.events_component = true;
  s.host = std::make_unique<Host>(config);
  Host& host = *s.host;
  s.search->ProvideTo(host.framework());
  plat::ComObject<search::ItemListService>* choices = nullptr;
  plat::CreateObject(&choices);
  s.choices_held.Attach(choices->GetControllingUnknown());
  s.choices = choices;
  host.framework().provide_service(IID_IQuorvelFramework_ItemList, choices->GetControllingUnknown());
  WriteDriveSettings(s, config.registry_root, out);
  ProvideDataFolders(host.framework(), data);
  std::vector<std::string> ids(std::begin(kStarted), std::end(kStarted));
  const bool started = host.start(ids);
  NotifyRoutingKey(host);
  for (const ComponentEntry& e : host.framework().entries()) {
    StartedComponent c{e.prog_id, e.cookie, Caption(e), e.control_prog_id};
    out << c.prog_id << " #" << c.cookie;
    if (!c.control_prog_id.empty()) out << " \"" << c.caption << "\" control " << c.control_prog_id;
    out << "\n";
    r.components.push_back(c);
  }
  std::vector<std::string> failures = host.errors();
  // A control that is not registered is a note to the lifecycle driver; the trip needs every control.
  for (const CallRecord& c : host.record())
    if (c.call.find("not registered: running without it") != std::string::npos)
      failures.push_back(c.prog_id + ": " + c.call);
  for (const ComponentEntry& e : host.framework().entries()) {
    HostDataComponent* d = HostDataComponent::From(e.component.get());
    if (d && !d->LoadError().empty()) out << "host data component: " << d->LoadError() << "\n";
  }
  if (!started || host.framework().entries().empty()) {
    for (const std::string& f : failures) out << f << "\n";
    return *why = failures.empty() ? "the host did not start" : failures.front(), false;
  }
  s.provided.insert("host");
  for (const CallRecord& c : host.record()) r.lifecycle.push_back(c.text());

  // The libraries the host links.
  int16_t major = 0, minor = 0;
  int32_t build = 0;
  QVLGetVersion(&major, &minor, &build);
  r.location_version = Version(major, minor, build);
  HalvicMgr descriptions;
  descriptions.GetVersion(major, minor, build);
  r.description_version = Version(major, minor, build);
  out << "location library " << r.location_version << ", description library " << r.description_version << "\n";

  // The trip's route: the host's current route, named after the start town, starting there.
  RouteService& routes = host.routes();
  r.route_id = routes.list().add(s.facts.start_name);
  const lumera::PackedPoint start = lumera::PackDegrees({s.facts.start_lon, s.facts.start_lat});
  routes.SetStart(r.route_id, static_cast<LONG>(start.x), static_cast<LONG>(start.y));
  routes.NameStart(r.route_id, Bstr(plat::utf8_to_cp1252(s.facts.start_name)));
  routes.list().set_active(r.route_id);
  out << "route " << r.route_id << " \"" << s.facts.start_name << "\" from "
      << plat::format("%.6f, %.6f", s.facts.start_lat, s.facts.start_lon) << "\n";

  // The route report control, set up in the control's order.
  s.report = std::make_unique<report::ReportHost>();
  report::ReportSetup setup;
  setup.cookie = host.framework().next_window_cookie();
  setup.units = 0;        // the host's unit system: kilometres
  setup.bearing = 10041;  // true bearings
  setup.package = 2;
  setup.product = 0;
  setup.rect = RECT{0, 388, 1000, 768};  // below the components' controls
  s.report->container().places = report::LoadManifestPlaces(data + "/network/manifest.txt");
  if (!s.report->Start(host.top_window(), setup, &error)) {
    s.report.reset();
    failures.push_back(error);
  } else {
    r.report = true;
    r.report_cookie = setup.cookie;
    // The calls ReportHost::Start made, in its order, with the values given.
    const auto hex = [](COLORREF c) { return plat::format("0x%06X", static_cast<unsigned>(c)); };
    r.report_setup = {"ControlCookie(" + std::to_string(setup.cookie) + ")",
                      "CreateControlWindow",
                      std::string("SetRegPath(") + report::kReportRegPath + ")",
                      "SetColors(" + hex(setup.panel) + ", " + hex(setup.field) + ", " + hex(setup.text) + ", " +
                          hex(setup.panel) + ", " + hex(setup.field) + ", " + hex(setup.list) + ", " +
                          hex(setup.panel) + ", " + hex(setup.list) + ")",
                      "SetUnitSystem(" + std::to_string(setup.units) + ")",
                      "SetBearingType(" + std::to_string(setup.bearing) + ")",
                      "SetDatum(" + std::to_string(setup.datum) + ")",
                      "SetLLF(" + std::to_string(setup.llf) + ")",
                      "SetStatePlaneZone(\"" + setup.zone + "\")",
                      "SetNavPackageType(" + std::to_string(setup.package) + ")",
                      "SetProduct(" + std::to_string(setup.product) + ")",
                      "SetStdCtrlHeight(" + std::to_string(setup.ctrlHeight) + ")",
                      "SetStdMenuFontSize(" + std::to_string(setup.menuFontSize) + ")",
                      "InitializeWindow()"};
    out << report::kReportProgId << " window cookie " << setup.cookie << ", set up:\n";
    for (const std::string& call : r.report_setup) out << "  " << call << "\n";
    s.provided.insert("report");
  }
  Deliver();
  if (s.report) s.report->Pump();
  if (!failures.empty()) {
    for (const std::string& f : failures) out << f << "\n";
    return *why = failures.front(), false;
  }
  return true;
}

}  // namespace host::scenario
