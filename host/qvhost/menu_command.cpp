/*
 * Loads the find component into a host set up for one command, opens the map's context menu at one
 * point, prints it and on request runs one item. The component and the command share the
 * ControlState record, whose address reaches MenuControl through SetState; the tagging step writes
 * its search there and reads the results back from it. So data and services come first, then the
 * host, the tag, the centring and the menu. The demo step calls run_menu and looks for one line in
 * its output.
 */
#include "menu_command.h"

#include <host/cli.h>
#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/menu/map_context_menu.h>
#include <host/search/place_names.h>
#include <host/search/road_names.h>
#include <host/search/search_services.h>
#include <host/search/type_catalog.h>
#include <host/user_messages.h>

#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/text/codepage.h>
#include <plat/text/format.h>
#include <typelibs/host/map_blocks.h>
#include <typelibs/lumera/control_state.h>
#include <typelibs/lumera/lumera_interfaces.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "options.h"
#include "search_setup.h"

namespace host {

const char* const kMenuHelp =
    "  menu [--at LAT,LON] [--tag TEXT] [--units N] [--choose ID]\n"
    "                   the map context menu that the find component adds at LAT,LON (a right click\n"
    "                   there on the map, the map centred on it): one line per item, its ID and text,\n"
    "                   sub-items indented; --tag first tags the first QuickSearch result for TEXT\n"
    "                   (the click at its MapTag without --at); --units the unit system of the\n"
    "                   distances (0 metric, 1 US, 2 and 3 nautical); --choose runs item ID and prints\n"
    "                   what it did (\"Delete MapTa&g\" only over a MapTag); exit 3 no item ID\n";

namespace {

constexpr char kFindProgId[] = "Quorvel.TB2003.Lumera_Component";

// The control the find component is given: it keeps the state record and the searches it is sent.
class MenuControl : public plat::ComObjectRoot, public IQuorvel_Lumera_Control {
 public:
  QV_COM_MAP_BEGIN(MenuControl)
  QV_COM_ENTRY(IID_IQuorvel_Lumera_Control, IQuorvel_Lumera_Control)
  QV_COM_MAP_END()
  HRESULT Message(LONG code, VARIANT p1, VARIANT p2, VARIANT*) override {
    // Search texts alone are recorded; the other codes get S_OK and leave no trace. An entry reads
    // "Main Street" option 0.
    if (code == LCTL_SEARCH_TEXT)
      searches.push_back(plat::format("\"%s\" option %d", plat::bstr_to_cp1252(plat::VariantBstr(p1)).c_str(),
                                      static_cast<int>(plat::VariantI4(p2))));
    return S_OK;
  }
  HRESULT Connect(IUnknown*, IUnknown*, SHORT, SHORT) override { return S_OK; }
  // Keeps the address of the caller's record, not a copy; Disconnect drops it, so use state only
  // between the two calls.
  HRESULT SetState(ControlState* s) override { return state = s, S_OK; }
  HRESULT GetState(ControlState*, VARIANT_BOOL) override { return S_OK; }
  HRESULT Disconnect() override { return state = nullptr, S_OK; }
  ControlState* state = nullptr;
  std::vector<std::string> searches;
};

// Takes "43.5,-70.25" and stores {-70.25, 43.5}, longitude first. The trailing %c makes sscanf
// return 3 for "43.5,-70.25x", which is refused. The ranges are tested in negated form so that a
// NaN fails them too. *at is written only on success.
bool ParseLatLon(const std::string& text, lumera::DoublePair* at) {
  double lat = 0, lon = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%lf,%lf%c", &lat, &lon, &tail) != 2 || !(lat >= -90 && lat <= 90) ||
      !(lon >= -180 && lon <= 180))
    return false;
  *at = lumera::DoublePair{lon, lat};
  return true;
}

VARIANT Var() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

// A QuickSearch as the control runs one; the first result tagged (code 22), *point its point. kExitOk,
// else kExitNothingFound when nothing was tagged, or kExitFailed when the place names could not be read.
int TagFirstResult(IQuorvel_Lumera_Component* component, ControlState* state, const search::SearchServices& services,
                   const std::string& text, lumera::PackedPoint* point, std::ostream& err) {
  // The query travels in the shared record, as the three commands go out with empty arguments; it
  // has to be in place before the loop.
  state->pSearchForText->quickSearch.push_back(CString(text.c_str()));
  state->m_CurrentQSSearchAttempted = 0;
  state->m_TabOfLastResults = kLumeraTabQuickSearch;
  for (LONG code : {LCMD_CLEAR_RESULTS, LCMD_PARSE_QUICKSEARCH, LCMD_RUN_QUICKSEARCH}) {
    VARIANT r = Var();
    component->Message(code, Var(), Var(), Var(), Var(), Var(), Var(), &r);
    VariantClear(&r);
  }
  IQuorvelFramework_ResultSet* set = nullptr;
  if (state->m_CurResultCount <= 0 || !state->pCurResults ||
      FAILED(state->pCurResults->QueryInterface(IID_IQuorvelFramework_ResultSet, reinterpret_cast<void**>(&set)))) {
    // Asked before reporting an empty search, so that unreadable place names end as a failure,
    // status 1, and not as nothing found, status 3.
    if (PlaceNamesFailed(services, "qvhost menu: --tag", err)) return kExitFailed;
    err << "qvhost menu: --tag: nothing found for \"" << plat::cp1252_to_utf8(text) << "\"\n";
    return kExitNothingFound;
  }
  IUnknown* item = nullptr;
  IQuorvelFramework_ResultItem* face = nullptr;
  QvMapPoint p{0, 0};
  if (SUCCEEDED(set->GetItem(0, &item)) && item &&
      SUCCEEDED(item->QueryInterface(IID_IQuorvelFramework_ResultItem, reinterpret_cast<void**>(&face)))) {
    face->GetPoint(&p);
    face->Release();
  }
  set->Release();
  // The component gets this counter's address in v6. It stays 0 when there is no item and no
  // message is sent, so the test for 1 covers that case as well.
  int32_t added = 0;
  *point = lumera::PackedPoint{p.x, p.y};
  state->AutoMapTagsState = 1;
  // The item, its point, text mode 0, the point given by the caller (the result's own), not a test.
  VARIANT v1 = Var(), v2 = Var(), v3 = Var(), v4 = Var(), v6 = Var(), r = Var();
  plat::SetVariantPtr(v1, item);
  plat::SetVariantPtr(v2, point);
  plat::SetVariantI4(v3, 0);
  plat::SetVariantI4(v4, 1);
  plat::SetVariantPtr(v6, &added);
  if (item) component->Message(LCMD_ADD_MAPTAG, v1, v2, v3, v4, Var(), v6, &r);
  VariantClear(&r);
  if (item) item->Release();
  if (added != 1) {
    err << "qvhost menu: --tag: the find component made no MapTag\n";
    return kExitNothingFound;
  }
  // The component's MapTags are drawn on the map while their edit layer is shown.
  VARIANT on = Var();
  plat::SetVariantI4(on, 1);
  component->Message(LCMD_SET_MAPTAG_EDIT_MODE, on, Var(), Var(), Var(), Var(), Var(), &r);
  VariantClear(&r);
  return kExitOk;
}

// Counts MapTags over the map's containers by feature code; run_menu calls it on both sides of a
// run to show what the item changed.
int MapTagCount(map::MapModel& model) {
  int n = 0;
  for (const auto& [number, c] : model.containers())
    for (const map::MapObject& o : c.objects) n += o.feature() == kMapTagFeatureCode ? 1 : 0;
  return n;
}

}  // namespace

int run_menu(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err) {
  lumera::DoublePair at;
  bool haveAt = false;
  // 0 and -1 mean not given. Both lie outside what the options accept, 1 to 100000 and 0 to 3, so
  // they cannot be typed; units needs -1 because 0 is metric.
  int64_t choose64 = 0, units64 = -1;
  std::string tagText;
  Options options("qvhost menu", kMenuHelp);
  options
      .value("--at", noted(OptionValue{"LAT,LON in degrees", [&at](const std::string& v) { return ParseLatLon(v, &at); }},
                           &haveAt))
      .value("--choose", int_value(&choose64, 1, 100000, "an item ID"))
      .value("--units", int_value(&units64, 0, 3, "a units code"))
      .value("--tag", text_value(&tagText));
  if (std::optional<int> rc = options.parse(args, out, err)) return *rc;
  const long choose = static_cast<long>(choose64);
  const long units = static_cast<long>(units64);
  const std::string tag = plat::utf8_to_cp1252(tagText);
  if (!haveAt && tag.empty()) {
    err << "qvhost menu: --at LAT,LON or --tag TEXT is needed\n";
    return kExitUsage;
  }
  // The find component, the type catalog, and for --tag the street and place names.
  search::RoadNameIndex roads;
  // The indexes and the catalog are declared ahead of the objects that get their addresses, so at
  // return they are destroyed after servicesHeld and the host.
  search::PlaceNameIndex places;
  search::TypeCatalog catalog;
  CLSID clsid;
  std::string why = std::string("the find component ") + not_registered_text(kFindProgId);
  // The chain stops at the first failure, and the name files are opened only with --tag, so --at
  // alone works without them.
  if (FAILED(CLSIDFromProgIDA(kFindProgId, &clsid)) || !catalog.Open(data_dir, &why) ||
      (!tag.empty() && (!roads.Load(data_dir + "/network/roads/HostRoads.qrd", &why) || !places.Open(data_dir, &why)))) {
    err << "qvhost menu: " << printable_paths(why) << "\n";
    return kExitFailed;
  }
  plat::ComObject<search::SearchServices>* services = nullptr;
  plat::CreateObject(&services);
  plat::ComPtr<IUnknown> servicesHeld;
  servicesHeld.Attach(services->GetControllingUnknown());
  services->SetRoads(&roads);
  services->SetPlaces(&places);
  services->SetCatalog(&catalog);
  plat::ComObject<MenuControl>* control = nullptr;
  plat::CreateObject(&control);
  plat::ComPtr<IUnknown> controlHeld;
  controlHeld.Attach(control->GetControllingUnknown());

  HostConfig config;
  config.settings_folder = data_dir;
  config.events_component = true;
  Host host(config);
  for (const IID& iid : search::SearchServices::iids()) host.framework().provide_service(iid, services->GetControllingUnknown());
  // The control has to be in place before start(), since the state record checked further down
  // comes in through it.
  host.use_control(kFindProgId, control->GetControllingUnknown());
  if (!host.start({kFindProgId})) {
    for (const std::string& e : host.errors()) err << "qvhost menu: " << e << "\n";
    return kExitFailed;
  }
  // Shuts the host down on each return from here on. It is declared after the host and the
  // control, so it runs while both still exist, and before component and menu, which are thus gone
  // by then.
  struct Shutdown {
    Host& h;
    ~Shutdown() { h.shutdown(); }
  } shutdown{host};
  // Set before the menu opens, as its distances follow the unit system; without --units the host's
  // own setting stays.
  if (units >= 0) host.change_setting(10030, static_cast<LONG>(units));
  plat::ComPtr<IQuorvel_Lumera_Component> component;
  for (ComponentEntry& e : host.framework().entries())
    if (e.component && e.prog_id == kFindProgId)
      e.component->QueryInterface(IID_IQuorvel_Lumera_Component, component.put_void());
  // TagFirstResult follows these pointers without a test of its own, so both are checked here.
  if (!component || !control->state || !control->state->pSearchForText) {
    err << "qvhost menu: the find component did not hand its state to the control\n";
    return kExitFailed;
  }
  lumera::PackedPoint point = haveAt ? lumera::PackDegrees(at) : lumera::PackedPoint{};
  if (!tag.empty()) {
    lumera::PackedPoint tagged;
    if (const int rc = TagFirstResult(component.get(), control->state, *services, tag, &tagged, err)) return rc;
    const lumera::DoublePair d = lumera::UnpackDegrees(tagged);
    out << "MapTag: " << plat::cp1252_to_utf8(tag) << plat::format(" at %.6f, %.6f\n", d.lat, d.lon);
    // An explicit --at wins: the tag is still made, but the click stays at the given point.
    if (!haveAt) point = tagged;
  }
  // A right click at the point, the map centred on it.
  map::MapModel& model = host.map();
  if (FAILED(model.change_centre(-1, point.x, point.y, true))) {
    err << "qvhost menu: the point lies outside the map\n";
    return kExitUsage;
  }
  // The map has just been centred on the point, so the point lies in the middle of the view: 800
  // by 600 gives pixel 400, 300.
  const double px = model.primary().width / 2.0, py = model.primary().height / 2.0;
  menu::MapContextMenu menu(host);
  if (!menu.open(px, py)) {
    err << "qvhost menu: the host has no menu service\n";
    return kExitFailed;
  }
  int tags = 0, routes = 0;
  for (const auto& o : menu.objects()) {
    plat::ComPtr<IQuorvelFramework_MapHitObject> hit;
    LONG type = 0;
    if (SUCCEEDED(o->QueryInterface(IID_IQuorvelFramework_MapHitObject, hit.put_void())) && hit) hit->GetTypeCode(&type);
    tags += static_cast<uint32_t>(type) == kMapTagFeatureCode ? 1 : 0;
    routes += static_cast<uint32_t>(type) == menu::kRouteLineType ? 1 : 0;
  }
  const lumera::DoublePair d = lumera::UnpackDegrees(point);
  out << plat::format("Map context menu at %.6f, %.6f: %d MapTag(s), %d route line(s) under the click\n", d.lat, d.lon,
                      tags, routes);
  out << plat::cp1252_to_utf8(menu.text());
  if (menu.items().empty()) out << "(no items)\n";
  if (choose == 0) return kExitOk;
  const auto& items = menu.items();
  // IDs count from 1, so ID 3 is items[2]; the size test comes first to keep the index in range. A
  // popup stands for its sub-items and cannot be run.
  if (static_cast<size_t>(choose) > items.size() || items[static_cast<size_t>(choose - 1)].popup) {
    err << "qvhost menu: the menu has no item " << choose << " to run\n";
    return kExitNothingFound;
  }
  const std::string text = items[static_cast<size_t>(choose - 1)].text;
  const int before = MapTagCount(model);
  const HRESULT hr = menu.run(static_cast<LONG>(choose));
  out << plat::format("ran %d \"%s\": 0x%08X\n", static_cast<int>(choose), plat::cp1252_to_utf8(text).c_str(), static_cast<unsigned>(hr));
  out << "MapTags on the map: " << before << " before, " << MapTagCount(model) << " after\n";
  for (const std::string& s : control->searches) out << "search sent to the find control: " << plat::cp1252_to_utf8(s) << "\n";
  return kExitOk;
}

bool demo_map_context_menu(const std::string& data_dir, std::ostream& out) {
  std::error_code ec;
  const bool places = std::filesystem::exists(data_dir + "/reference/Place.dat", ec);
  std::ostringstream shown;
  // The text goes to a buffer so it can be searched afterwards, while errors go straight to out
  // and so appear ahead of it.
  const int rc = run_menu(data_dir, {"--tag", places ? "Portland, ME" : "Main Street"}, shown, out);
  out << shown.str();
  return rc == kExitOk && shown.str().find("\tDelete MapTa&g\n") != std::string::npos;
}

}  // namespace host
