// The find component under the host with its search services over a search script, the host's map and
// events component and the fake find control: a sequence of at most 32 steps decoded from the input,
// each a QuickSearch of one of the script's texts, a command of the control or the panes (codes 1-50,
// with the pointer arguments each code reads made valid: result items of the current set, a point, a
// rectangle, an out word), a host event (setting or option change, refresh, data-volume change, a map
// move or zoom), a host call (find request, value choice, the tip of a map object), the context menu's
// notifications (flag cleared, panes refreshed), or the pane's selection applied. No crash, no hang;
// after the host shut down every object made for the input is gone.
//
// Input: steps of [operation byte][argument bytes] (each operation reads at most 8 argument bytes;
// missing bytes read 0); the first byte answers the host's choice lists (row, or cancel).
#include <host/framework.h>
#include <host/events/host_events.h>
#include <host/search/item_list.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>
#include <host/testing/fake_find_control.h>
#include <host/testing/inproc_class.h>
#include <host/testing/map_testing.h>
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/sys/registry.h>
#include <plat/win/dialog.h>
#include <plat/win/responders.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxSteps = 32;

// The script's texts, and others it knows nothing of.
const char* const kTexts[] = {"Springfield", "Springfield, S", "Springfield, IL", "Portland", "Main Street",
                              "Nowhere", "Broken", "Slow", "04101", "47.19, 7.80", "Main Street & 1st Avenue",
                              "Ayr", "?!", "", "coffee", "coffee,2", "gas,5", "Inside"};

constexpr char kScript[] =
    "search Springfield\nexecute 4\n"
    "result Springfield\n region IL\n country US\n point 39.8017 -89.6437\n field 32 Sangamon\n"
    "result Springfield\n region MA\n country US\n point 42.1015 -72.5898\n field 32 Hampden\n"
    "result Springfield\n region MO\n country US\n point 37.2153 -93.2982\n field 32 Greene\n"
    "search Springfield, S\nparse 4\nmessage USIL,USMA\nregion-index 1\n"
    "search Springfield, IL\nresult Springfield\n region IL\n country US\n point 39.8017 -89.6437\n"
    "search Portland\nresult Portland\n region ME\n country US\n point 43.6591 -70.2568\n"
    " rect 43.70 -70.30 43.60 -70.20\n type 2\n zip 04101\n zip 04102\n field 6 04101\n"
    "search Main Street\nhint 1\n"
    "result Main Street\n point 47.19 7.80\n type 3\n field 22 Street\n"
    "result Main Street\n point 47.20 7.81\n rect 47.25 7.75 47.15 7.85\n type 7\n"
    "result Main Street\n point 89.99 179.99\n"
    "search Nowhere\nexecute 0\n"
    "search Broken\nfail The data is broken.\n"
    "search Slow\nabort 1\nresult Slow\n point 10 10\nresult Slow\n point 11 11\n"
    "search 04101\nhint 3\nresult 04101\n region ME\n country US\n point 43.6615 -70.2553\n zip 04101\n"
    "search Inside\nneeds-map-area\nresult Inside\n point 1 1\n"
    "search Ayr\nneeds-route\nresult Ayr\n point 55.46 -4.63\n"
    "keywords coffee\ncodes 1001,1002\nkeys coffee\n";

void RegisterComponentClass() {
  static const bool done = [] {
    host::testing::RegisterInprocClass<lumera::CLumeraComponent>(CLSID_LumeraComponent, kLumeraComponentProgId,
                                                                 kLumeraComponentIndependentProgId);
    plat::win::SetMessageBoxResponder(
        [](const plat::win::MessageBoxShown& box) { return plat::win::DefaultMessageBoxAnswer(box.style); });
    return true;
  }();
  (void)done;
}

const host::search::SearchScript& Script() {
  static const host::search::SearchScript script = [] {
    host::search::SearchScript s;
    std::string why;
    if (!s.Parse(kScript, &why)) std::abort();
    return s;
  }();
  return script;
}

// The input read byte by byte; 0 past its end.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  int32_t word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  // Small numbers most of the time (-2..61), now and then a whole word.
  int32_t number() {
    const uint8_t b = byte();
    return b < 0xF0 ? static_cast<int32_t>(b % 64) - 2 : word();
  }
  bool done() const { return at >= size; }
};

VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

// What each argument of a command is: '-' empty, 'n' a number, 'i' a result item of the current set (or
// 0), 'p' a point, 'r' a rectangle, 'o' an out word, 's' a text, 'd' a double.
const char* ArgumentKinds(LONG code) {
  switch (code) {
    case LCMD_MESSAGE_BOX: return "sn";
    case LCMD_SET_MAPTAG_EDIT_MODE: return "n";
    case LCMD_GET_RESULT_FIELD_TEXT: return "ni";
    case LCMD_SET_FIELD_WIDTH: return "nn";
    case LCMD_GET_ITEM_ICON: return "i";
    case LCMD_SHOW_HOST_MESSAGE: return "s";
    case LCMD_GOTO_RESULT_MBR: return "rpnnn";
    case LCMD_ZOOM_TO_MBR: return "rnnn";
    case LCMD_GOTO_POINT_AT_MAG: return "pnnn";
    case LCMD_GOTO_POINT: return "pn";
    case LCMD_HINT_HAS_FIELD: return "nn";
    case LCMD_BROWSE_RESULTS: return "nn";
    case LCMD_ADD_MAPTAG: return "ipnnno";
    case LCMD_ADD_SELECTION_HILITE: return "i";
    case LCMD_LOAD_RESULT_INFO: return "s";
    case LCMD_GET_FIELD_NAME: return "n";
    case LCMD_GET_FIELD_WIDTH: return "n";
    case LCMD_FIND_CATEGORIES: return "s";
    case LCMD_GET_CATEGORY_NAME: return "n";
    case LCMD_RUN_OPTION_SEARCH: return "snn";
    case LCMD_SPEAK_RESULT: return "i";
    case LCMD_GOTO_RESULT_MBR_NAMED: return "rpnnns";
    case LCMD_SHOW_INFO_TEXT: return "s";
    case LCMD_ADD_RESULT_TO_ROUTE: return "in";
    case LCMD_RADAR_RUN: return "d";
    case LCMD_RADAR_INSERT_STOP: return "i";
    default: return "";
  }
}

// A packed coordinate near the middle of the world, or anywhere.
uint32_t Coordinate(Reader& in) {
  const uint8_t b = in.byte();
  if (b < 0xF0) return 0x80000000u + (static_cast<uint32_t>(b) << 20);
  return static_cast<uint32_t>(in.word());
}

class Run {
 public:
  explicit Run(Reader& in) : in_(in) {}

  bool Start() {
    plat::CreateObject(&services_);
    servicesHeld_.Attach(services_->GetControllingUnknown());
    services_->SetScript(&Script());
    plat::CreateObject(&list_);
    listHeld_.Attach(list_->GetControllingUnknown());
    const uint8_t choice = in_.byte();
    list_->SetResponder([choice](const host::search::ChoiceShown& shown) {
      host::search::ChoiceAnswer a;
      if (choice % 4 != 0 && !shown.rows.empty()) {
        a.button = IDOK;
        a.rows = {static_cast<LONG>(choice % shown.rows.size())};
      }
      return a;
    });
    plat::CreateObject(&control_);
    controlHeld_.Attach(control_->GetControllingUnknown());
    host::HostConfig config;
    config.events_component = true;
    host_ = std::make_unique<host::Host>(config);
    for (const IID* iid : {&IID_IQuorvelFramework_HostService9, &IID_IQuorvelFramework_HostService11,
                           &IID_IQuorvelFramework_HostService12, &IID_IQuorvelFramework_HostService13,
                           &IID_IQuorvelFramework_HostService14, &IID_IQuorvelFramework_SearchHost,
                           &IID_IQuorvelFramework_CategoryCatalog})
      host_->framework().provide_service(*iid, services_->GetControllingUnknown());
    host_->framework().provide_service(IID_IQuorvelFramework_ItemList, list_->GetControllingUnknown());
    host_->use_control(kLumeraComponentProgId, control_->GetControllingUnknown());
    if (!host_->start({kLumeraComponentProgId})) return false;
    for (host::ComponentEntry& e : host_->framework().entries())
      if (e.component && e.prog_id == kLumeraComponentProgId)
        e.component->QueryInterface(IID_IQuorvel_Lumera_Component, component_.put_void());
    return component_ && control_->state;
  }

  void Step() {
    if (!control_->state) return;
    switch (in_.byte() % 16) {
      case 0:
      case 1: QuickSearch(); break;
      case 2:
      case 3:
      case 4: Command(); break;
      case 5: {
        static const LONG kSettings[] = {10030, 10040, 10050, 10060, 10070};
        const LONG id = kSettings[in_.byte() % 5];
        const uint8_t v = in_.byte();
        host_->change_setting(id, id == 10040 ? 10040 + v % 4 : static_cast<int32_t>(v % 8) - 1);
        break;
      }
      case 6: host_->change_option(in_.byte() % 2 ? 10070 : 10060, Text()); break;
      case 7: host_->events()->fire_refresh(); break;
      case 8: host_->events()->fire_data_changed(in_.byte() % 5, static_cast<SHORT>(in_.byte() % 4)); break;
      case 9: MapMove(); break;
      case 10: FindRequest(); break;
      case 11: {
        plat::ComPtr<IQuorvelFramework_ValueChoiceSink> sink;
        if (FAILED(component_->QueryInterface(IID_IQuorvelFramework_ValueChoiceSink, sink.put_void()))) break;
        QvValueChoice choice{in_.number(), in_.number(), in_.number()};
        sink->ChooseValue(in_.byte() % 3, in_.byte() % 8 ? &choice : nullptr);
        break;
      }
      case 12: {
        plat::ComPtr<IQuorvelFramework_MapViewSink2> sink;
        if (FAILED(component_->QueryInterface(IID_IQuorvelFramework_MapViewSink2, sink.put_void()))) break;
        const uint16_t id = static_cast<uint16_t>(in_.byte() | (in_.byte() << 8));
        BSTR text = nullptr;
        sink->GetObjectText(static_cast<SHORT>(id), &text);
        SysFreeString(text);
        break;
      }
      case 13: {
        plat::ComPtr<IQuorvelFramework_ContextMenuSink> menu;
        if (FAILED(component_->QueryInterface(IID_IQuorvelFramework_ContextMenuSink, menu.put_void()))) break;
        if (in_.byte() % 2)
          menu->ClearMenuFlag();
        else
          menu->RefreshAfterMenu();
        break;
      }
      case 14: ApplySelection(); break;
      default: {
        // The control's state as a pane changes it: the tab of the results, the sub-tab, MapTags.
        ControlState* s = control_->state;
        switch (in_.byte() % 4) {
          case 0: s->m_TabOfLastResults = in_.byte() % 2 ? kLumeraTabQuickSearch : kLumeraTabAdvanced; break;
          case 1: s->SelectedSubtab = in_.byte() % 2 ? kLumeraTabRadar : kLumeraTabQuickSearch; break;
          case 2: s->AutoMapTagsState = in_.byte() % 2; break;
          default: s->m_nMaxSelHilites = in_.number(); break;
        }
        break;
      }
    }
  }

  void Finish() {
    ControlState* s = control_ ? control_->state : nullptr;
    if (s && s->pSelections) {
      for (IUnknown* item : *s->pSelections)
        if (item) item->Release();
      s->pSelections->clear();
    }
    component_.reset();
    if (host_) host_->shutdown();
    host_.reset();
  }

 private:
  const char* Text() { return kTexts[in_.byte() % std::size(kTexts)]; }

  // The result item `n` of the current set (one reference kept for the step), or null.
  IUnknown* Item(uint8_t n) {
    ControlState* s = control_->state;
    if (!s || !s->pCurResults || n % 8 == 7) return nullptr;
    plat::ComPtr<IQuorvelFramework_ResultSet> set;
    if (FAILED(s->pCurResults->QueryInterface(IID_IQuorvelFramework_ResultSet, set.put_void()))) return nullptr;
    LONG count = 0;
    set->GetCount(&count);
    if (count <= 0) return nullptr;
    plat::ComPtr<IUnknown> item;
    if (FAILED(set->GetItem(n % count, item.put())) || !item) return nullptr;
    kept_.push_back(item);
    return item.get();
  }

  void QuickSearch() {
    ControlState* s = control_->state;
    if (!s->pSearchForText) return;
    s->pSearchForText->quickSearch.push_back(CString(Text()));
    s->m_TabOfLastResults = kLumeraTabQuickSearch;
    VARIANT r = Empty();
    component_->Message(LCMD_PARSE_QUICKSEARCH, Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), &r);
    VariantClear(&r);
    component_->Message(LCMD_RUN_QUICKSEARCH, Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), &r);
    VariantClear(&r);
  }

  void Command() {
    const LONG code = kLumeraCommandFirst + in_.byte() % (kLumeraCommandLast - kLumeraCommandFirst + 1);
    if (code == LCMD_RUN_QUICKSEARCH || code == LCMD_PARSE_QUICKSEARCH) {
      if (control_->state->pSearchForText) control_->state->pSearchForText->quickSearch.push_back(CString(Text()));
    }
    const char* kinds = ArgumentKinds(code);
    VARIANT p[6];
    std::vector<Bstr> texts;
    uint32_t point[2] = {Coordinate(in_), Coordinate(in_)};
    uint32_t rect[4] = {Coordinate(in_), Coordinate(in_), 0, 0};
    rect[2] = rect[0] + static_cast<uint32_t>(in_.byte()) * 0x10000u;
    rect[3] = rect[1] + static_cast<uint32_t>(in_.byte()) * 0x10000u;
    int32_t out = 0;
    for (int a = 0; a < 6; ++a) {
      p[a] = Empty();
      switch (a < static_cast<int>(std::strlen(kinds)) ? kinds[a] : '-') {
        case 'n': plat::SetVariantI4(p[a], in_.number()); break;
        case 'i': plat::SetVariantPtr(p[a], Item(in_.byte())); break;
        case 'p': plat::SetVariantPtr(p[a], point); break;
        case 'r': plat::SetVariantPtr(p[a], rect); break;
        case 'o': plat::SetVariantPtr(p[a], &out); break;
        case 's':
          texts.emplace_back(Text());
          p[a].vt = VT_BSTR;
          p[a].bstrVal = texts.back().get();
          break;
        case 'd':
          p[a].vt = VT_R8;
          p[a].dblVal = in_.number() / 4.0;
          break;
        default: break;
      }
    }
    VARIANT r = Empty();
    component_->Message(code, p[0], p[1], p[2], p[3], p[4], p[5], in_.byte() % 8 ? &r : nullptr);
    VariantClear(&r);
    kept_.clear();
  }

  void MapMove() {
    host::map::MapModel& map = host_->map();
    switch (in_.byte() % 3) {
      case 0: host::testing::UserPan(map, in_.number(), in_.number()); break;
      case 1: host::testing::UserZoom(map, in_.byte() % 40); break;
      default: host::testing::UserClick(map, in_.byte(), in_.byte()); break;
    }
  }

  void FindRequest() {
    plat::ComPtr<IQuorvelFramework_FindTextSink> sink;
    if (FAILED(component_->QueryInterface(IID_IQuorvelFramework_FindTextSink, sink.put_void()))) return;
    control_->searchTextRect = LumeraRect{Coordinate(in_), Coordinate(in_), Coordinate(in_), Coordinate(in_)};
    Bstr text(Text());
    VARIANT vtext = Empty(), option = Empty(), answer = Empty();
    vtext.vt = VT_BSTR;
    vtext.bstrVal = text.get();
    plat::SetVariantI4(option, in_.number());
    uint32_t block[4] = {0, 0, 0, 0};
    const uint8_t how = in_.byte();
    if (how % 3 == 0) plat::SetVariantPtr(answer, block);
    if (how % 3 == 1) plat::SetVariantI4(answer, 0);
    sink->FindText(0, 1 + in_.byte() % 3, vtext, option, in_.byte() % 4, how % 5 == 4 ? nullptr : &answer);
  }

  // What the Results pane does on a selection: the pending references replaced by the selected rows,
  // one reference each, then code 27.
  void ApplySelection() {
    ControlState* s = control_->state;
    if (!s->pSelections) return;
    for (IUnknown* item : *s->pSelections)
      if (item) item->Release();
    s->pSelections->clear();
    const uint8_t n = in_.byte() % 6;
    for (uint8_t k = 0; k < n; ++k)
      if (IUnknown* item = Item(in_.byte())) {
        item->AddRef();
        s->pSelections->push_back(item);
      }
    kept_.clear();
    component_->Message(LCMD_APPLY_SELECTION_HILITES, Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), nullptr);
  }

  Reader& in_;
  plat::ComObject<host::search::SearchServices>* services_ = nullptr;
  plat::ComObject<host::search::ItemListService>* list_ = nullptr;
  plat::ComObject<host::testing::FakeFindControl>* control_ = nullptr;
  plat::ComPtr<IUnknown> servicesHeld_, listHeld_, controlHeld_;
  std::unique_ptr<host::Host> host_;
  plat::ComPtr<IQuorvel_Lumera_Component> component_;
  std::vector<plat::ComPtr<IUnknown>> kept_;
};

// One host's life over the input's steps.
void Life(const uint8_t* data, size_t size) {
  Reader in{data, size};
  Run run(in);
  if (run.Start())
    for (size_t step = 0; step < kMaxSteps && !in.done(); ++step) run.Step();
  run.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  RegisterComponentClass();
  Script();
  const uint32_t token = plat::registry_testing::push_memory_store("");
  // The first host registers the classes of its own components for the rest of the process.
  static const bool warm = [] {
    Life(nullptr, 0);
    return true;
  }();
  (void)warm;
  const int32_t before = plat::module_object_count();
  Life(data, size);
  // Every object made for the input is gone: the host's, the component's, the result sets and items.
  if (plat::module_object_count() != before) {
    std::fprintf(stderr, "objects: %d before, %d after\n", before, plat::module_object_count());
    std::abort();
  }
  if (host::testing::FakeFindControl::live() != 0) std::abort();
  plat::registry_testing::pop_store(token);
  return 0;
}
