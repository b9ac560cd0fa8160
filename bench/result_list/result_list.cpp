// What the QuickSearch pane adds to the work of the find component when it shows and selects a large
// result set. The real find component started by the host (its settings from the shipped defaults, its
// map, the host's search services over a search script of 4,000 street results: the defaults' most
// results listed at once) with the real find control and its QuickSearch pane in the host's top window,
// icons in the list on, selection highlights drawn at the map's magnification. Both sides of each comparison run in the same
// process, one after the other:
//
//   - Fill: the component's LCTL_REFRESH_PANE with a refill, through the control to the pane (columns,
//     rows, icons, the merged rectangle, the layout); against the same commands sent straight to the
//     component without the pane: 28 and 8 once, 9 for every cell and 11 for every row.
//   - Select All: the component's LCTL_SELECT_ALL and the pane's deferred update 150 ms later (25, 26 for
//     every row, the pane's selection references, 27); against 25, 26 x 4,000 and 27 with the same
//     selection references, sent straight to the component.
//
// Each side is timed on its own over many rounds (the time the deferred update waits for is not
// counted: the bench's own clock is moved past it). Prints the p95 of each side, and their medians and
// the ratio pane / component as a ratio line (bench/common/ratio_line.h); the aim for both is at most
// 1.5. Needs nothing outside the build.
#include <lumera/component/lumera_component.h>
#include <lumera/control/lumera_control.h>
#include <lumera/resources/find_resources.h>

#include <host/framework.h>
#include <host/testing/inproc_class.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>
#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/sys/clock.h>
#include <plat/sys/registry.h>
#include <plat/text/format.h>
#include <plat/win/commctrl.h>
#include <plat/win/responders.h>

#include "../common/com_args.h"
#include "../common/ratio_line.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 4000;
constexpr int kRounds = 30, kWarmUp = 3;
constexpr uint32_t kDeferredUpdateMs = 150;
constexpr int kQuickSearchList = 445;

// The bench's clock: time moves only when the bench moves it, so that the pane's deferred update is
// due at once, without waiting for it in real time. One thread only.
class BenchClock final : public plat::ClockSource {
 public:
  int64_t utc_ms() override { return 981'173'106'000 + static_cast<int64_t>(tick_.load()); }
  uint64_t tick_ms() override { return tick_.load(); }
  void sleep_for(uint32_t ms) override { tick_ += ms; }
  plat::WaitResult wait_until(uint64_t deadline, const plat::StopFlag&) override {
    if (tick_.load() < deadline) tick_.store(deadline);
    return plat::WaitResult::Deadline;
  }
  void interrupt() override {}
  void advance(uint64_t ms) { tick_ += ms; }

 private:
  std::atomic<uint64_t> tick_{1'000'000};
};

using bench::Empty;
using bench::I4;
using bench::Pointer;
using bench::Slurp;

void PumpDue() {
  for (int n = 0; n < 1000000 && plat::DeliverOneDue(); ++n) {
  }
}

// Street addresses (hint 2, not a paged place-name hint): every result is listed, in the six columns of
// the hint's field list (the host offers the capabilities those columns need).
std::string ScriptText() {
  std::string s = "capability 1\ncapability 4\ncapability 7\ncapability 8\nsearch Bench\nhint 2\n";
  for (int i = 0; i < kRows; ++i)
    s += plat::format("result %d Bench Street\n type 2\n region ME\n country US\n point %.4f %.4f\n zip %05d\n"
                      " field 1 %d Bench Street\n field 33 Town %d\n",
                      i + 1, 40.0 + (i % 100) * 0.05, -75.0 + (i / 100) * 0.05, 1000 + i, i + 1, i % 50);
  return s;
}

struct Bench {
  BenchClock clock;
  plat::ClockSource* previousClock = nullptr;
  uint32_t registryToken = 0;
  host::search::SearchScript script;
  plat::ComObject<host::search::SearchServices>* services = nullptr;
  plat::ComObject<lumera::CLumeraControl>* control = nullptr;
  plat::ComPtr<IUnknown> servicesHeld, controlHeld;
  std::unique_ptr<host::Host> host;
  plat::ComPtr<IQuorvel_Lumera_Component> face;
  lumera::CLumeraComponent* component = nullptr;
  std::vector<plat::ComPtr<IUnknown>> items;  // the set's items, in order

  ControlState& state() { return component->state(); }
  HWND list() {
    const HWND pane = control->CurrentPaneWindow();
    return pane ? GetDlgItem(pane, kQuickSearchList) : HWND{};
  }
  int rows() { return static_cast<int>(SendMessageA(list(), LVM_GETITEMCOUNT, 0, 0)); }
  void send(LONG code, VARIANT p1 = Empty()) {
    VARIANT r = Empty();
    face->Message(code, p1, Empty(), Empty(), Empty(), Empty(), Empty(), &r);
    VariantClear(&r);
  }

  // The host starts the find component with its settings (the shipped defaults), its map and the search
  // services, and opens the real find control in its top window.
  bool Start() {
    previousClock = plat::SetClockSource(&clock);
    std::string why;
    registryToken = plat::registry_testing::push_memory_store(Slurp(LUMERA_DEFAULTS), &why);
    if (!registryToken) {
      std::fprintf(stderr, "result_list: the defaults do not load: %s\n", why.c_str());
      return false;
    }
    if (!script.Parse(ScriptText(), &why)) {
      std::fprintf(stderr, "result_list: %s\n", why.c_str());
      return false;
    }
    plat::win::SetMessageBoxResponder([](const plat::win::MessageBoxShown&) { return IDOK; });
    host::testing::RegisterInprocClass<lumera::CLumeraComponent>(CLSID_LumeraComponent, kLumeraComponentProgId,
                                                                 kLumeraComponentIndependentProgId);
    plat::CreateObject(&services);
    servicesHeld.Attach(services->GetControllingUnknown());
    services->SetScript(&script);
    plat::CreateObject(&control);
    controlHeld.Attach(control->GetControllingUnknown());
    host = std::make_unique<host::Host>();
    for (const IID& iid : host::search::SearchServices::iids())
      host->framework().provide_service(iid, services->GetControllingUnknown());
    host->use_control(kLumeraComponentProgId, control->GetControllingUnknown());
    if (!host->start({kLumeraComponentProgId})) {
      std::fprintf(stderr, "result_list: %s\n", host->errors().empty() ? "no start" : host->errors()[0].c_str());
      return false;
    }
    for (host::ComponentEntry& e : host->framework().entries())
      if (e.component && e.prog_id == kLumeraComponentProgId)
        e.component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void());
    if (!face || !control->m_hWnd) {
      std::fprintf(stderr, "result_list: the find component or its control did not start\n");
      return false;
    }
    component = static_cast<lumera::CLumeraComponent*>(face.get());
    PumpDue();
    ControlState& s = state();
    s.m_bShowIconInList = 1;
    // Selection highlights drawn at any magnification of the map.
    s.m_nMinHighlightMag = 0;
    s.m_nMaxHighlightMag = 100;
    // The QuickSearch as the pane's submit runs it, the pane then filled by the component.
    s.pSearchForText->quickSearch.push_back(CString("Bench"));
    s.m_TabOfLastResults = kLumeraTabQuickSearch;
    for (LONG code : {LCMD_CLEAR_RESULTS, LCMD_PARSE_QUICKSEARCH, LCMD_RUN_QUICKSEARCH}) send(code);
    PumpDue();
    if (s.m_CurResultCount != kRows || s.m_nMaxResultsDisplayed < kRows || !s.pCurResults) {
      std::fprintf(stderr, "result_list: the QuickSearch found %d results (at most %d listed), not %d\n",
                   static_cast<int>(s.m_CurResultCount), static_cast<int>(s.m_nMaxResultsDisplayed), kRows);
      return false;
    }
    plat::ComPtr<IQuorvelFramework_ResultSet> set;
    s.pCurResults->QueryInterface(IID_IQuorvelFramework_ResultSet, set.put_void());
    for (LONG i = 0; set && i < kRows; ++i) {
      plat::ComPtr<IUnknown> item;
      if (SUCCEEDED(set->GetItem(i, item.put())) && item) items.push_back(item);
    }
    // The QuickSearch tab shows the results (the run may have gone on to another tab).
    SendMessageA(GetDlgItem(control->m_hWnd, kLumeraTabQuickSearch), BM_CLICK, 0, 0);
    PumpDue();
    if (!list()) {
      std::fprintf(stderr, "result_list: the QuickSearch pane is not shown\n");
      return false;
    }
    control->Message(LCTL_REFRESH_PANE, I4(1), Empty(), nullptr);
    PumpDue();
    if (items.size() != static_cast<size_t>(kRows) || rows() != kRows || !s.pFieldType || s.pFieldType->empty()) {
      std::fprintf(stderr, "result_list: the pane lists %d rows in %d columns, not %d rows\n", rows(),
                   s.pFieldType ? static_cast<int>(s.pFieldType->size()) : 0, kRows);
      return false;
    }
    return true;
  }

  void Stop() {
    items.clear();
    face.reset();
    component = nullptr;
    if (host) host->shutdown();
    host.reset();
    controlHeld.reset();
    servicesHeld.reset();
    plat::win::SetMessageBoxResponder(nullptr);
    if (registryToken) plat::registry_testing::pop_store(registryToken);
    plat::SetClockSource(previousClock);
  }

  // ---- The four sides ----

  void FillThroughPane() {
    control->Message(LCTL_REFRESH_PANE, I4(1), Empty(), nullptr);
    PumpDue();
  }

  void FillDirect() {
    const size_t columns = state().pFieldType->size();
    send(LCMD_CLEAR_HIGHLIGHTS);
    send(LCMD_PUBLISH_RESULT_STATE);
    for (const plat::ComPtr<IUnknown>& item : items) {
      for (size_t c = 0; c < columns; ++c) {
        VARIANT r = Empty();
        face->Message(LCMD_GET_RESULT_FIELD_TEXT, I4(static_cast<int32_t>(c)), Pointer(item.get()), Empty(),
                           Empty(), Empty(), Empty(), &r);
        VariantClear(&r);
      }
      send(LCMD_GET_ITEM_ICON, Pointer(item.get()));
    }
  }

  // Every row unselected, and the deferred update that follows done: the start of a Select All.
  void Unselect() {
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    PumpDue();
    clock.advance(kDeferredUpdateMs);
    PumpDue();
  }

  void SelectAllThroughPane() {
    control->Message(LCTL_SELECT_ALL, Empty(), Empty(), nullptr);
    PumpDue();
    clock.advance(kDeferredUpdateMs);
    PumpDue();
  }

  void SelectAllDirect() {
    ControlState& s = state();
    send(LCMD_CLEAR_SELECTION_HILITES);
    for (const plat::ComPtr<IUnknown>& item : items) send(LCMD_ADD_SELECTION_HILITE, Pointer(item.get()));
    // The highlights' references, one each, as the pane hands them over (code 27 releases them).
    for (IUnknown* held : *s.pSelections)
      if (held) held->Release();
    s.pSelections->clear();
    for (const plat::ComPtr<IUnknown>& item : items) {
      if (static_cast<int32_t>(s.pSelections->size()) >= s.m_nMaxSelHilites) break;
      item->AddRef();
      s.pSelections->push_back(item.get());
    }
    send(LCMD_APPLY_SELECTION_HILITES);
  }
};

struct Spread {
  double median = 0, p95 = 0;
};

// Milliseconds of `work` over the rounds (after a few not counted), `before` run untimed ahead of each.
Spread Time(const std::function<void()>& work, const std::function<void()>& before = {}) {
  std::vector<double> ms;
  for (int i = 0; i < kWarmUp + kRounds; ++i) {
    if (before) before();
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const double taken = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (i >= kWarmUp) ms.push_back(taken);
  }
  std::sort(ms.begin(), ms.end());
  Spread s;
  s.median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
  s.p95 = ms[std::min(ms.size() - 1, (ms.size() * 95 + 99) / 100 - 1)];
  return s;
}

void Print(const char* what, const Spread& pane, const Spread& direct) {
  std::printf("%s: p95 through the pane %.2f ms, component commands %.2f ms\n", what, pane.p95, direct.p95);
  bench::PrintRatio({.bench = "result_list", .data = what, .compares = "median pane / component commands",
                     .ours = bench::Ms(pane.median), .baseline = bench::Ms(direct.median),
                     .ratio = pane.median / direct.median, .aim = bench::AtMost(1.5)});
}

}  // namespace

int main() {
  Bench b;
  if (!b.Start()) {
    b.Stop();
    return 1;
  }
  std::printf("result_list: %d results, %zu columns, icons %s, %d rounds\n", kRows, b.state().pFieldType->size(),
              b.state().m_bShowIconInList ? "on" : "off", kRounds);
  const Spread fillPane = Time([&] { b.FillThroughPane(); });
  const Spread fillDirect = Time([&] { b.FillDirect(); });
  const Spread selectPane = Time([&] { b.SelectAllThroughPane(); }, [&] { b.Unselect(); });
  const Spread selectDirect = Time([&] { b.SelectAllDirect(); });
  int selected = static_cast<int>(SendMessageA(b.list(), LVM_GETSELECTEDCOUNT, 0, 0));
  Print("fill of 4,000 rows (LCTL_REFRESH_PANE 1)", fillPane, fillDirect);
  Print("Select All of 4,000 rows with its deferred update", selectPane, selectDirect);
  std::printf("  (rows selected at the end: %d)\n", selected);
  b.Stop();
  return 0;
}
