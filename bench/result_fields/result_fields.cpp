// What it compares, both sides in one run (Google Benchmark), on the find component started by the
// host (its map, the host's search services over a search script, the fake find control):
//
//   - Filling a 4,000-row result list: code 9 (LCMD_GET_RESULT_FIELD_TEXT) for every row and each column
//     of hint 1's field list (the shipped defaults' "0,4,5,6,32", set up as the QuickSearch pane does:
//     code 17 per field, the columns handed over as the list's field types), through the dispatcher with
//     its VARIANT arguments and BSTR answer; against the same texts asked directly of the host's result
//     service (HostService9 slot 20, GetFieldText).
//   - Selection highlights for 2,000 selected results (code 27, LCMD_APPLY_SELECTION_HILITES, with the
//     pane's pending references): the outlines read from the host's result items (type, shape lists or
//     rectangle, region codes) and added to the component's drawing table, the table cleared first;
//     against building the same records from the same items directly into a drawing table of its own.
//     The items: a third single points (the host's 2000 x 200000 rectangle), a third rectangles, a third
//     20-point lines.
//
// Each ratio (component / direct, best of five repetitions; printed as a ratio line,
// bench/common/ratio_line.h) should stay at most 2: the dispatcher's VARIANTs and BSTRs, and the
// outline building around the host's own work. Needs nothing outside the build.
#include <lumera/component/lumera_component.h>
#include <lumera/component/search_data_driver.h>

#include <host/framework.h>
#include <host/search/item_list.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>
#include <host/testing/fake_find_control.h>
#include <host/testing/inproc_class.h>
#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/sys/registry.h>
#include <plat/text/format.h>
#include <plat/win/dialog.h>
#include <plat/win/responders.h>
#include <qvfc/qvfc.h>

#include <benchmark/benchmark.h>

#include "../common/com_args.h"
#include "../common/ratio_line.h"
#include "../common/ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 4000;
constexpr int kSelected = 2000;
constexpr int kLinePoints = 20;
constexpr uint32_t kSinglePointWidth = 2000, kSinglePointHeight = 200000;
constexpr uint32_t kType = 0x11070010u;

using bench::Empty;
using bench::Slurp;

// A host result item with the record description the highlights read.
class BenchItem : public plat::ComObjectRoot, public IQuorvelFramework_ResultItem {
 public:
  QV_COM_MAP_BEGIN(BenchItem)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultItem, IQuorvelFramework_ResultItem)
  QV_COM_MAP_END()
  HRESULT GetRegionCodes(BSTR* country, BSTR* subdivision) override {
    *country = SysAllocString(u"US");
    *subdivision = SysAllocString(u"ME");
    return S_OK;
  }
  HRESULT GetTypeCode(LONG* type) override {
    *type = static_cast<LONG>(kType);
    return S_OK;
  }
  HRESULT GetShapeCount(LONG list, LONG* count) override {
    *count = list == 0 ? static_cast<LONG>(shape.size()) : 0;
    return S_OK;
  }
  HRESULT GetShapePoint(LONG list, LONG index, QvMapPoint* point) override {
    if (list != 0 || index < 0 || static_cast<size_t>(index) >= shape.size()) return E_INVALIDARG;
    *point = {shape[static_cast<size_t>(index)].x, shape[static_cast<size_t>(index)].y};
    return S_OK;
  }
  HRESULT GetRect(QvMapRect* r) override {
    *r = rect;
    return S_OK;
  }
  std::vector<lumera::PackedPoint> shape;
  QvMapRect rect{};
};

std::string ScriptText() {
  std::string s = "search Bench\nhint 1\n";
  for (int i = 0; i < kRows; ++i)
    s += plat::format("result Bench Place %d\n region ME\n country US\n point %.4f %.4f\n zip %05d\n field 32 County %d\n",
                      i, 40.0 + (i % 100) * 0.05, -75.0 + (i / 100) * 0.05, 1000 + i, i % 50);
  return s;
}

struct Fixture {
  host::search::SearchScript script;
  plat::ComObject<host::search::SearchServices>* services = nullptr;
  plat::ComObject<host::testing::FakeFindControl>* control = nullptr;
  plat::ComPtr<IUnknown> servicesHeld, controlHeld;
  std::unique_ptr<host::Host> host;
  lumera::CLumeraComponent* component = nullptr;
  plat::ComPtr<IQuorvel_Lumera_Component> face;
  plat::ComPtr<IQuorvelFramework_ResultSet> results;
  std::vector<int32_t> columns;
  std::vector<plat::ComPtr<IUnknown>> selected;
  HFILTER roads = 0;

  bool Start() {
    std::string why;
    if (!plat::registry_testing::push_memory_store(Slurp(LUMERA_DEFAULTS), &why)) {
      std::fprintf(stderr, "result_fields: the defaults do not load: %s\n", why.c_str());
      return false;
    }
    if (!script.Parse(ScriptText(), &why)) {
      std::fprintf(stderr, "result_fields: %s\n", why.c_str());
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
    for (const IID* iid : {&IID_IQuorvelFramework_HostService9, &IID_IQuorvelFramework_HostService11,
                           &IID_IQuorvelFramework_HostService12, &IID_IQuorvelFramework_HostService13,
                           &IID_IQuorvelFramework_HostService14, &IID_IQuorvelFramework_SearchHost})
      host->framework().provide_service(*iid, services->GetControllingUnknown());
    host->use_control(kLumeraComponentProgId, control->GetControllingUnknown());
    if (!host->start({kLumeraComponentProgId})) {
      std::fprintf(stderr, "result_fields: %s\n", host->errors().empty() ? "no start" : host->errors()[0].c_str());
      return false;
    }
    for (host::ComponentEntry& e : host->framework().entries())
      if (e.component && e.prog_id == kLumeraComponentProgId)
        e.component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void());
    ControlState* s = control->state;
    if (!face || !s) return false;
    component = static_cast<lumera::CLumeraComponent*>(face.get());
    // The QuickSearch of the control: 4,000 results.
    s->pSearchForText->quickSearch.push_back(CString("Bench"));
    s->m_TabOfLastResults = kLumeraTabQuickSearch;
    VARIANT r = Empty();
    for (LONG code : {LCMD_CLEAR_RESULTS, LCMD_PARSE_QUICKSEARCH, LCMD_RUN_QUICKSEARCH}) {
      face->Message(code, Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), &r);
      VariantClear(&r);
    }
    if (!s->pCurResults ||
        FAILED(s->pCurResults->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void())) ||
        s->m_CurResultCount != kRows) {
      std::fprintf(stderr, "result_fields: the QuickSearch found %d results, not %d\n",
                   static_cast<int>(s->m_CurResultCount), kRows);
      return false;
    }
    // The pane's column set-up for the hint.
    const int32_t hint = s->m_CurrentSearchHintQS;
    if (s->pHintToFieldMap && s->pHintToFieldMap->count(hint))
      for (int32_t field : s->pHintToFieldMap->at(hint)) {
        VARIANT f = Empty(), h = Empty();
        plat::SetVariantI4(h, hint);
        plat::SetVariantI4(f, field);
        face->Message(LCMD_HINT_HAS_FIELD, h, f, Empty(), Empty(), Empty(), Empty(), &r);
        if (r.vt == VT_I4 && plat::VariantI4(r) != 0) columns.push_back(field);
        VariantClear(&r);
      }
    *s->pFieldType = columns;
    if (columns.empty()) {
      std::fprintf(stderr, "result_fields: hint %d has no columns\n", static_cast<int>(hint));
      return false;
    }
    // The selection: host items of three shapes, at the map's magnification.
    for (int i = 0; i < kSelected; ++i) {
      plat::ComObject<BenchItem>* item = nullptr;
      plat::CreateObject(&item);
      const lumera::PackedPoint at = lumera::PackDegrees({-75.0 + (i % 40) * 0.1, 40.0 + (i / 40) * 0.05});
      switch (i % 3) {
        case 0: item->rect = {at.x - kSinglePointWidth / 2, at.y - kSinglePointHeight / 2, at.x + kSinglePointWidth / 2,
                              at.y + kSinglePointHeight / 2};
          break;
        case 1: item->rect = {at.x, at.y, at.x + 400000, at.y + 300000}; break;
        default:
          for (int k = 0; k < kLinePoints; ++k) item->shape.push_back({at.x + k * 5000u, at.y + (k % 2) * 4000u});
          break;
      }
      plat::ComPtr<IUnknown> held;
      held.Attach(item->GetControllingUnknown());
      selected.push_back(held);
    }
    s->m_nMinHighlightMag = 0;
    s->m_nMaxHighlightMag = 100;
    roads = FilterCreate(QVFC_KIND_INCLUDE);
    return true;
  }

  void Stop() {
    results.reset();
    face.reset();
    host->shutdown();
    host.reset();
    selected.clear();
    FilterDestroy(roads);
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_FillThroughComponent(benchmark::State& state) {
  Fixture& f = F();
  int64_t bytes = 0;
  for (auto _ : state) {
    for (LONG row = 0; row < kRows; ++row) {
      plat::ComPtr<IUnknown> item;
      f.results->GetItem(row, item.put());
      VARIANT p2 = Empty();
      plat::SetVariantPtr(p2, item.get());
      for (size_t c = 0; c < f.columns.size(); ++c) {
        VARIANT p1 = Empty(), r = Empty();
        plat::SetVariantI4(p1, static_cast<int32_t>(c));
        f.face->Message(LCMD_GET_RESULT_FIELD_TEXT, p1, p2, Empty(), Empty(), Empty(), Empty(), &r);
        if (r.vt == VT_BSTR) bytes += SysStringLen(r.bstrVal);
        VariantClear(&r);
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["texts"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FillDirect(benchmark::State& state) {
  Fixture& f = F();
  IQuorvelFramework_HostService9* host = f.services;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (LONG row = 0; row < kRows; ++row) {
      plat::ComPtr<IUnknown> item;
      f.results->GetItem(row, item.put());
      for (int32_t field : f.columns) {
        BSTR text = nullptr;
        if (SUCCEEDED(host->GetFieldText(field, item.get(), &text)) && text) bytes += SysStringLen(text);
        SysFreeString(text);
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["texts"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_HighlightsThroughComponent(benchmark::State& state) {
  Fixture& f = F();
  ControlState* s = f.control->state;
  for (auto _ : state) {
    // The pane's pending references, one each.
    s->pSelections->clear();
    for (const plat::ComPtr<IUnknown>& item : f.selected) {
      item->AddRef();
      s->pSelections->push_back(item.get());
    }
    f.face->Message(LCMD_APPLY_SELECTION_HILITES, Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), nullptr);
  }
  state.counters["records"] = static_cast<double>(f.component->searchDataDriver().records().size());
  state.SetItemsProcessed(state.iterations() * kSelected);
  // The table emptied (code 28), so that the other side starts from the same heap.
  f.face->Message(LCMD_CLEAR_HIGHLIGHTS, Empty(), Empty(), Empty(), Empty(), Empty(), Empty(), nullptr);
}

void BM_HighlightsDirect(benchmark::State& state) {
  Fixture& f = F();
  lumera::CSearchDataDriver driver;
  uint32_t serial = 0;
  for (auto _ : state) {
    driver.ClearRecords();
    for (const plat::ComPtr<IUnknown>& entry : f.selected) {
      plat::ComPtr<IQuorvelFramework_ResultItem> item;
      entry->QueryInterface(IID_IQuorvelFramework_ResultItem, item.put_void());
      LONG type = 0, count = 0;
      item->GetTypeCode(&type);
      item->GetShapeCount(0, &count);
      std::vector<lumera::PackedPoint> points;
      points.reserve(static_cast<size_t>(count > 0 ? count : 5));
      for (LONG i = 0; i < count; ++i) {
        QvMapPoint p{0, 0};
        if (SUCCEEDED(item->GetShapePoint(0, i, &p))) points.push_back({p.x, p.y});
      }
      uint32_t feature = 0x11101432u;
      if (points.empty()) {
        QvMapRect r{};
        item->GetRect(&r);
        if (r.x2 - r.x1 == kSinglePointWidth && r.y2 - r.y1 == kSinglePointHeight) {
          points.push_back({r.x1 + (r.x2 - r.x1) / 2, r.y1 + (r.y2 - r.y1) / 2});
          feature = 0x08860C60u;
        } else {
          points = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}, {r.x1, r.y1}};
          feature = static_cast<uint32_t>(f.control->state->m_nFrameFC);
        }
      }
      FilterCompare(f.roads, static_cast<uint32_t>(type));
      QuorvelMapRecord record;
      record.key = 12;
      record.featureCode = feature;
      record.values[0] = 0;
      record.values[1] = 0x2000000u + serial++;
      record.values[2] = static_cast<uint32_t>(type);
      lumera::PackedPointAdapter adapter(static_cast<uint32_t>(points.size()), points.data());
      record.points = &adapter;
      record.pointCount = record.pointPlaces = static_cast<int32_t>(points.size());
      driver.AddRecord(record, 0);
    }
  }
  state.counters["records"] = static_cast<double>(driver.records().size());
  state.SetItemsProcessed(state.iterations() * kSelected);
}

// Five repetitions of each side; the ratios compare the best rate of each (the statistic "best", the
// highest items per second), which the machine's other work disturbs least.
double Highest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

BENCHMARK(BM_FillThroughComponent)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("best", Highest);
BENCHMARK(BM_FillDirect)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("best", Highest);
BENCHMARK(BM_HighlightsThroughComponent)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("best", Highest);
BENCHMARK(BM_HighlightsDirect)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("best", Highest);

// The ratio component / direct of one comparison, per item, from the best of each side's repetitions.
void PrintComparison(const std::map<std::string, double>& t, const char* data, const char* compares,
                     const std::string& component, const std::string& direct) {
  const std::string best = "/repeats:5_best";
  const auto a = t.find(component + best), b = t.find(direct + best);
  if (a != t.end() && b != t.end() && b->second > 0)
    bench::PrintRatio({.bench = "result_fields", .data = data, .compares = compares, .ours = bench::Ns(a->second),
                       .baseline = bench::Ns(b->second), .ratio = a->second / b->second, .aim = bench::AtMost(2)});
  else
    bench::PrintSkipped("result_fields", data, compares, "a side was not measured", bench::AtMost(2));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!F().Start()) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintComparison(reporter.per_item_ns, "result list fill, 4,000 rows", "component / direct, time per row",
                  "BM_FillThroughComponent", "BM_FillDirect");
  PrintComparison(reporter.per_item_ns, "selection highlights, 2,000 results", "component / direct, time per result",
                  "BM_HighlightsThroughComponent", "BM_HighlightsDirect");
  F().Stop();
  benchmark::Shutdown();
  return 0;
}
