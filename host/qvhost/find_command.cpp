#include "find_command.h"

#include <host/cli.h>
#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/search/item_list.h>
#include <host/search/place_names.h>
#include <host/search/road_names.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>
#include <host/terminal_text.h>
#include <host/ui_dump.h>
#include <host/user_messages.h>

#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/text/codepage.h>
#include <plat/text/format.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/dialog.h>
#include <plat/win/responders.h>
#include <typelibs/lumera/control_state.h>
#include <typelibs/lumera/lumera_interfaces.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "markup_text.h"
#include "options.h"
#include "search_setup.h"

namespace host {

const char* const kFindHelp =
    "  find [--pane] [--choose N] [--answer ok|cancel] [--limit N] [--tag] TEXT\n"
    "                   one QuickSearch for TEXT through the find component over the search script\n"
    "                   (--search-script), the place names and ZIP Codes of DIR/reference (\"Portland,\n"
    "                   ME\", \"04101\"), a latitude/longitude pair and the street names of\n"
    "                   DIR/network/roads/HostRoads.qrd: the hint, parse code and result\n"
    "                   rows (number, name, region, country, latitude, longitude; at most N rows,\n"
    "                   default 20), then the result list as the QuickSearch pane shows it: the\n"
    "                   columns of the hint's field list (\"columns:\") and each row's texts\n"
    "                   (\"row N:\"); --tag puts a MapTag on the first result (\"MapTag at ...\"); a\n"
    "                   choice list takes row N (1-based; without --choose it is\n"
    "                   cancelled); exit 3 nothing found, 4 a choice needed and not given, 5 the text\n"
    "                   not understood; --pane: the find component with its own control, given\n"
    "                   TEXT by the host's find request, prints its QuickSearch pane (the\n"
    "                   columns, at most N rows, the window dump) and the results' rectangle;\n"
    "                   exit 3 when the pane lists no row\n"
    "  find --pane --option N TEXT\n"
    "                   the host's find request with Advanced option N (the installation defaults:\n"
    "                   1 place, 2 street): the Advanced pane fills its boxes from the\n"
    "                   comma-separated TEXT and searches; prints the pane shown then (the Results\n"
    "                   pane's count line, search text and rows, else the Advanced pane's labels,\n"
    "                   boxes and text); exit 3 when no row is listed, 2 when the control refuses N\n";

namespace {

constexpr char kFindProgId[] = "Quorvel.TB2003.Lumera_Component";
constexpr int kQuickSearchList = 445;  // the QuickSearch pane's result list
constexpr int kResultsList = 403;      // the Results pane's
constexpr int kPaneText = 443;         // the text box every search pane holds
constexpr int32_t kStreetOption = 2;   // the street option of the find component's installation defaults

// The control the find component is given in place of its own: it keeps the state record's address.
class StandInControl : public plat::ComObjectRoot, public IQuorvel_Lumera_Control {
 public:
  QV_COM_MAP_BEGIN(StandInControl)
  QV_COM_ENTRY(IID_IQuorvel_Lumera_Control, IQuorvel_Lumera_Control)
  QV_COM_MAP_END()
  HRESULT Message(LONG, VARIANT, VARIANT, VARIANT*) override { return S_OK; }
  HRESULT Connect(IUnknown*, IUnknown*, SHORT, SHORT) override { return S_OK; }
  HRESULT SetState(ControlState* s) override { return state = s, S_OK; }
  HRESULT GetState(ControlState*, VARIANT_BOOL) override { return S_OK; }
  HRESULT Disconnect() override { return state = nullptr, S_OK; }
  ControlState* state = nullptr;
};

// An option number: a whole decimal number from 1 within 32 bits; none otherwise.
std::optional<int32_t> OptionNumber(const std::string& text) {
  const plat::ScanLong32 n = plat::scan_long32(text);
  if (!n.any_digits || n.overflow || n.consumed != text.size() || n.value < 1) return std::nullopt;
  return n.value;
}

VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

VARIANT I4(int32_t x) {
  VARIANT v = Empty();
  plat::SetVariantI4(v, x);
  return v;
}

VARIANT Pointer(const void* p) {
  VARIANT v = Empty();
  plat::SetVariantPtr(v, p);
  return v;
}

VARIANT Send(IQuorvel_Lumera_Component* component, LONG code, VARIANT p1 = Empty(), VARIANT p2 = Empty(),
             VARIANT p3 = Empty(), VARIANT p4 = Empty(), VARIANT p5 = Empty(), VARIANT p6 = Empty()) {
  VARIANT result = Empty();
  component->Message(code, p1, p2, p3, p4, p5, p6, &result);
  return result;
}

// A command's text answer (code 9, 31), "" for any other answer; the answer is cleared.
std::string SendForText(IQuorvel_Lumera_Component* component, LONG code, VARIANT p1, VARIANT p2 = Empty()) {
  VARIANT r = Send(component, code, p1, p2);
  std::string text = r.vt == VT_BSTR ? plat::cp1252_to_utf8(plat::bstr_to_cp1252(r.bstrVal)) : std::string();
  VariantClear(&r);
  return text;
}

// The result list as the QuickSearch pane sets it up and fills it: the hint's field list, each field
// the hint can fill (code 17) a column named by code 31, the columns handed to the component as the
// list's field types; then each row's column texts through code 9. "columns:" and "row N:" lines,
// tab-separated.
void PrintResultList(IQuorvel_Lumera_Component* component, ControlState* state, IQuorvelFramework_ResultSet* set,
                     int32_t hint, int32_t rows, std::ostream& out) {
  if (!state->pFieldType) return;
  std::vector<int32_t>& columns = *state->pFieldType;
  columns.clear();
  std::string header = "columns:";
  if (state->pHintToFieldMap) {
    const auto fields = state->pHintToFieldMap->find(hint);
    if (fields != state->pHintToFieldMap->end())
      for (int32_t field : fields->second) {
        VARIANT has = Send(component, LCMD_HINT_HAS_FIELD, I4(hint), I4(field));
        const bool shown = has.vt == VT_I4 && plat::VariantI4(has) != 0;
        VariantClear(&has);
        if (!shown) continue;
        columns.push_back(field);
        header += "\t" + SendForText(component, LCMD_GET_FIELD_NAME, I4(field));
      }
  }
  out << header << "\n";
  for (LONG i = 0; set && !columns.empty() && i < rows; ++i) {
    plat::ComPtr<IUnknown> item;
    if (FAILED(set->GetItem(i, item.put())) || !item) continue;
    std::string row = "row " + std::to_string(i + 1) + ":";
    for (size_t c = 0; c < columns.size(); ++c)
      row += "\t" + SendForText(component, LCMD_GET_RESULT_FIELD_TEXT, I4(static_cast<int32_t>(c)), Pointer(item.get()));
    out << row << "\n";
  }
  columns.clear();
}

// The MapTags on the map (annotation objects of the MapTag feature code): "MapTag at LAT, LON" each,
// with ": LABEL" for each label line that is set.
void PrintMapTags(map::MapModel& model, std::ostream& out) {
  constexpr uint32_t kMapTagFeatureCode = 0x08860421u;
  for (const auto& [number, container] : model.containers())
    for (const map::MapObject& o : container.objects) {
      if (o.feature() != kMapTagFeatureCode) continue;
      const lumera::DoublePair d = lumera::UnpackDegrees(o.position.value_or(lumera::PackedPoint{}));
      std::string line = plat::format("MapTag at %.6f, %.6f", d.lat, d.lon);
      const char* separator = ": ";
      for (const std::optional<std::string>& label : o.labels)
        if (label && !label->empty()) {
          line += separator + plat::cp1252_to_utf8(*label);
          separator = " | ";
        }
      out << line << "\n";
    }
}

// The host's find request for the text (kind 2) with the option (0: QuickSearch): the component hands it
// to its control, whose QuickSearch pane submits it, or whose Advanced pane fills its boxes from it and
// searches. Prints the pane shown then as the window dump shows it (the list's rows up to `limit`), the
// list's column titles and the answer block's rectangle in degrees. Place names the search services could
// not read fail the command, naming the file, rather than showing an empty list as the answer.
int RunPane(IQuorvel_Lumera_Component* component, const search::SearchServices& services, HWND top,
            const std::string& input, int32_t advancedOption, int limit, std::ostream& out, std::ostream& err) {
  plat::ComPtr<IQuorvelFramework_FindTextSink> finder;
  if (!component || FAILED(component->QueryInterface(IID_IQuorvelFramework_FindTextSink, finder.put_void())) ||
      !finder) {
    err << "qvhost find: the find component takes no find request\n";
    return kExitFailed;
  }
  PumpDue();
  // With an option, the QuickSearch tab is shown first, as a user would click it: a control that takes
  // the option goes on to the Advanced tab, one that refuses it stays.
  if (advancedOption != 0) {
    const HWND tabs = FindHolder(top, {kLumeraTabQuickSearch});
    const HWND quick = tabs ? GetDlgItem(tabs, kLumeraTabQuickSearch) : HWND{};
    if (quick && IsWindowEnabled(quick)) SendMessageA(quick, BM_CLICK, 0, 0);
    PumpDue();
  }
  uint32_t block[4] = {0, 0, 0, 0};
  VARIANT text, option, answer;
  VariantInit(&text);
  VariantInit(&option);
  VariantInit(&answer);
  plat::SetVariantBstr(text, plat::bstr_from_cp1252(input));
  plat::SetVariantI4(option, advancedOption);
  plat::SetVariantPtr(answer, block);
  const HRESULT hr = finder->FindText(0, 2, text, option, 0, &answer);
  VariantClear(&text);
  PumpDue();
  if (FAILED(hr)) {
    err << "qvhost find: the find request failed\n";
    return kExitFailed;
  }
  // The current pane: the QuickSearch pane, or the one the control went on to (the Advanced pane when
  // nothing was found), each holding the pane's text box 443.
  const HWND pane = FindHolder(top, {kPaneText});
  if (!pane) {
    err << "qvhost find: the find control shows no pane\n";
    return kExitFailed;
  }
  HWND list = GetDlgItem(pane, kQuickSearchList);
  if (advancedOption != 0 && list) {
    err << "qvhost find: the find control refuses option " << advancedOption << "\n";
    return kExitUsage;
  }
  if (!list) list = GetDlgItem(pane, kResultsList);
  const LRESULT rows = list && IsWindowVisible(list) ? SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) : 0;
  out << "Find pane for \"" << plat::cp1252_to_utf8(input) << "\"";
  if (advancedOption != 0) out << " with option " << advancedOption;
  out << ": " << rows << " rows\n";
  const std::string titles = list ? ListColumnTitles(list) : std::string();
  if (rows > 0) out << "columns: " << plat::cp1252_to_utf8(titles) << "\n";
  // The dump, the list's rows beyond the limit left out (a row is a line indented deeper than the list's,
  // after the line of column titles).
  std::istringstream dump(DumpWindowTree(pane));
  std::string line, listIndent;
  bool inList = false;
  int shown = 0;
  const std::string listTag = "[" + std::to_string(list ? GetDlgCtrlID(list) : -1) + "]";
  while (std::getline(dump, line)) {
    const std::string indent = line.substr(0, line.find_first_not_of(' '));
    if (inList && indent.size() > listIndent.size()) {
      if (shown++ >= limit + (titles.empty() ? 0 : 1)) continue;
    } else {
      inList = line.compare(indent.size(), listTag.size(), listTag) == 0;
      listIndent = indent;
    }
    out << plat::cp1252_to_utf8(line) << "\n";
  }
  const lumera::DoublePair a = lumera::UnpackDegrees(lumera::PackedPoint{block[0], block[1]});
  const lumera::DoublePair b = lumera::UnpackDegrees(lumera::PackedPoint{block[2], block[3]});
  if (block[0] == 0 && block[1] == 0 && block[2] == 0 && block[3] == 0)
    out << "rectangle: none\n";
  else
    out << plat::format("rectangle: %.6f %.6f %.6f %.6f\n", a.lat, a.lon, b.lat, b.lon);
  if (PlaceNamesFailed(services, "qvhost find", err)) return kExitFailed;
  return rows > 0 ? kExitOk : kExitNothingFound;
}

}  // namespace

int run_find(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
             std::ostream& err) {
  int64_t limit64 = 20, choose64 = 0;  // choose 0: cancel every choice list
  int answerIndex = -1;                 // -1: the default button
  bool tag = false;
  bool pane = false;  // the real control's QuickSearch pane, driven by the host's find request
  int32_t option = 0;  // --option: the Advanced option the find request carries
  std::string text;
  bool haveText = false;
  Options options("qvhost find", kFindHelp);
  options.value("--limit", int_value(&limit64, 0, 100000, "a count"))
      .value("--choose", int_value(&choose64, 1, 100000, "a row number"))
      .flag("--tag", &tag)
      .flag("--pane", &pane)
      .value("--option", OptionValue{"an option number from 1", [&option](const std::string& v) {
                                       const std::optional<int32_t> n = OptionNumber(v);
                                       if (n) option = *n;
                                       return n.has_value();
                                     }})
      .value("--answer", choice_value(&answerIndex, {"ok", "cancel"}))
      .word("TEXT", &text, &haveText);
  if (std::optional<int> rc = options.parse(args, out, err)) return *rc;
  const int limit = static_cast<int>(limit64);
  long choose = static_cast<long>(choose64);
  const int answer = answerIndex < 0 ? 0 : answerIndex == 0 ? IDOK : IDCANCEL;
  if (!haveText) {
    err << "qvhost find: TEXT is missing\n";
    return kExitUsage;
  }
  if (pane && tag) {
    // The pane's MapTags are the user's (its Go To and SelTag buttons); nothing would be tagged.
    err << "qvhost find: --tag does not go with --pane\n";
    return kExitUsage;
  }
  if (option != 0 && !pane) {
    err << "qvhost find: --option goes with --pane\n";
    return kExitUsage;
  }
  if (option != 0 && text.empty()) {
    err << "qvhost find: TEXT is empty\n";
    return kExitUsage;
  }
  // The command line is UTF-8; the component works in CP1252.
  const std::string input = plat::utf8_to_cp1252(text);

  CLSID clsid;
  if (FAILED(CLSIDFromProgIDA(kFindProgId, &clsid))) {
    err << "qvhost find: the find component " << not_registered_text(kFindProgId) << "\n";
    return kExitFailed;
  }
  HostSearch search;
  std::string why;
  if (!search.Open(data_dir, true, &why)) {
    err << "qvhost find: " << printable_paths(why) << "\n";
    return kExitFailed;
  }
  search::SearchServices* services = &search.services();

  plat::win::SetMessageBoxResponder([&](const plat::win::MessageBoxShown& box) {
    err << "Find: " << printable_paths(module_text(WithoutTags(box.text))) << "\n";
    return answer != 0 ? answer : plat::win::DefaultMessageBoxAnswer(box.style);
  });
  struct ResponderReset {
    ~ResponderReset() { plat::win::SetMessageBoxResponder(nullptr); }
  } responderReset;

  // A choice list prints its prompt and rows and takes row --choose; without it the list is cancelled.
  bool choiceMissed = false, chooseBeyond = false;
  plat::ComObject<search::ItemListService>* list = nullptr;
  plat::CreateObject(&list);
  plat::ComPtr<IUnknown> listHeld;
  listHeld.Attach(list->GetControllingUnknown());
  list->SetResponder([&](const search::ChoiceShown& shown) {
    err << "Find: " << plat::cp1252_to_utf8(WithoutTags(shown.prompt)) << "\n";
    for (size_t r = 0; r < shown.rows.size(); ++r)
      err << "  " << r + 1 << "\t" << plat::cp1252_to_utf8(shown.rows[r]) << "\n";
    search::ChoiceAnswer a;
    if (choose >= 1 && static_cast<size_t>(choose) <= shown.rows.size()) {
      a.button = IDOK;
      a.rows = {static_cast<LONG>(choose - 1)};
      err << "Find: row " << choose << " chosen\n";
      choose = 0;  // one answer: a later list is not answered with it
    } else {
      if (choose != 0) {
        err << "qvhost find: --choose " << choose << " is beyond the list of " << shown.rows.size() << " rows\n";
        chooseBeyond = true;
      }
      choiceMissed = true;
    }
    return a;
  });
  plat::ComObject<StandInControl>* control = nullptr;
  plat::CreateObject(&control);
  plat::ComPtr<IUnknown> controlHeld;
  controlHeld.Attach(control->GetControllingUnknown());

  HostConfig config;
  config.settings_folder = data_dir;
  config.annotation_component = tag;  // the map, where --tag puts its MapTag
  config.events_component = true;
  Host host(config);
  search.ProvideTo(host.framework());
  host.framework().provide_service(IID_IQuorvelFramework_ItemList, list->GetControllingUnknown());
  if (!pane) host.use_control(kFindProgId, control->GetControllingUnknown());
  if (!host.start({kFindProgId})) {
    for (const std::string& e : host.errors()) err << "qvhost find: " << e << "\n";
    return kExitFailed;
  }
  plat::ComPtr<IQuorvel_Lumera_Component> component;
  for (ComponentEntry& e : host.framework().entries())
    if (e.component && e.prog_id == kFindProgId)
      e.component->QueryInterface(IID_IQuorvel_Lumera_Component, component.put_void());
  if (pane) {
    const int rc = RunPane(component.get(), *services, host.top_window(), input, option, limit, out, err);
    host.shutdown();
    return rc;
  }
  ControlState* state = control->state;
  if (!component || !state || !state->pSearchForText) {
    err << "qvhost find: the find component did not hand its state to the control\n";
    host.shutdown();
    return kExitFailed;
  }

  // What the find control does when Enter is pressed in the QuickSearch box.
  state->pSearchForText->quickSearch.push_back(CString(input.c_str()));
  state->m_CurrentQSSearchAttempted = 0;
  state->m_TabOfLastResults = kLumeraTabQuickSearch;
  VARIANT r = Send(component.get(), LCMD_CLEAR_RESULTS);
  VariantClear(&r);
  VARIANT display = Send(component.get(), LCMD_PARSE_QUICKSEARCH);
  const std::string displayText = plat::bstr_to_cp1252(plat::VariantBstr(display));
  VariantClear(&display);
  const LONG hint = state->m_CurrentSearchHintQS;
  const bool understood = hint >= 1 && hint <= 26 && state->m_CurrentSearchHintQSReliable != 0;
  if (understood) {
    r = Send(component.get(), LCMD_RUN_QUICKSEARCH);
    VariantClear(&r);
  }

  const int32_t count = state->m_CurResultCount;
  out << "QuickSearch \"" << text << "\": hint " << hint << " (" << search::HintName(hint) << "), parse code "
      << state->m_CurParseResultCode << ", " << (understood ? count : 0) << " results\n";
  int rc = kExitOk;
  if (PlaceNamesFailed(*services, "qvhost find", err)) {
    rc = kExitFailed;
  } else if (!understood) {
    err << "Find: " << plat::cp1252_to_utf8(WithoutTags(displayText)) << "\n";
    rc = kExitNotUnderstood;
  } else if (chooseBeyond) {
    rc = kExitUsage;
  } else if (choiceMissed) {
    rc = kExitChoiceNeeded;
  } else if ((count <= 0 || !state->pCurResults) && services->LastSearchFailed()) {
    // The search itself failed: a failure, not "nothing found".
    err << "Find: the search failed: " << printable_paths(module_text(services->LastFailureText())) << "\n";
    rc = kExitFailed;
  } else if (count <= 0 || !state->pCurResults) {
    rc = kExitNothingFound;
  } else {
    IQuorvelFramework_ResultSet* set = nullptr;
    state->pCurResults->QueryInterface(IID_IQuorvelFramework_ResultSet, reinterpret_cast<void**>(&set));
    const lumera::PackedPoint* firstPoint = nullptr;
    lumera::PackedPoint first{0, 0};
    for (LONG i = 0; set && i < count && i < limit; ++i) {
      IUnknown* item = nullptr;
      if (FAILED(set->GetItem(i, &item)) || !item) continue;
      std::string row = std::to_string(i + 1);
      for (LONG field : {0, 4, 5}) {
        BSTR t = nullptr;
        services->GetFieldText(field, item, &t);
        row += "\t" + plat::cp1252_to_utf8(plat::bstr_to_cp1252(t));
        SysFreeString(t);
      }
      IQuorvelFramework_ResultItem* face = nullptr;
      QvMapPoint p{0, 0};
      if (SUCCEEDED(item->QueryInterface(IID_IQuorvelFramework_ResultItem, reinterpret_cast<void**>(&face))) &&
          face) {
        face->GetPoint(&p);
        face->Release();
      }
      const lumera::DoublePair d = lumera::UnpackDegrees(lumera::PackedPoint{p.x, p.y});
      row += plat::format("\t%.6f\t%.6f", d.lat, d.lon);
      out << row << "\n";
      item->Release();
      if (i == 0) {
        first = lumera::PackedPoint{p.x, p.y};
        firstPoint = &first;
      }
    }
    PrintResultList(component.get(), state, set, hint, std::min<int32_t>(count, limit), out);
    // A MapTag on the first row, as the pane's go-to puts one: code 22 with the result and its point. The
    // point was read from the result, so the caller vouches for the position (the forced flag) and the
    // component only checks that it lies in the world.
    if (tag && set && firstPoint) {
      plat::ComPtr<IUnknown> item;
      set->GetItem(0, item.put());
      int32_t made = 0;
      r = Send(component.get(), LCMD_ADD_MAPTAG, Pointer(item.get()), Pointer(firstPoint), I4(0), I4(1), I4(0),
               Pointer(&made));
      VariantClear(&r);
      if (made == 0) out << "MapTag: result 1 not tagged\n";
      PrintMapTags(host.map(), out);
    }
    if (set) set->Release();
  }
  host.shutdown();
  return rc;
}

bool demo_find_pane(const std::string& data_dir, std::ostream& out) {
  return run_find(data_dir, {"--pane", "--limit", "5", "Main Street"}, out, out) == kExitOk;
}

bool demo_find_advanced(const std::string& data_dir, std::ostream& out) {
  const std::string option = std::to_string(kStreetOption);
  std::ostringstream err;
  const int rc = run_find(data_dir, {"--pane", "--option", option, "--limit", "5", "Main Street,,,"}, out, err);
  out << err.str();
  if (rc == kExitUsage) {
    // A registry whose find component defaults were imported before the street option shipped.
    out << "the find component of this registry has no option " << option
        << " (installation defaults imported before it shipped): nothing searched\n";
    return true;
  }
  return rc == kExitOk;
}

bool demo_find_quicksearch(const std::string& data_dir, std::ostream& out) {
  if (run_find(data_dir, {"--limit", "5", "--tag", "Main Street"}, out, out) != kExitOk) return false;
  std::error_code ec;
  if (!std::filesystem::exists(data_dir + "/reference/Place.dat", ec)) {
    out << "no place locator in " << data_dir << "/reference: no place search\n";
    return true;
  }
  return run_find(data_dir, {"--limit", "5", "--tag", "Portland, ME"}, out, out) == kExitOk;
}

}  // namespace host
