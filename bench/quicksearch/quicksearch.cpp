// QuickSearch through the find component against the same queries made directly on the host's
// backend, in one run, on the street names of the Liechtenstein import that scripts/bench keeps in
// the build tree's bench cache.
//
// A seeded list of the import's street names is searched twice: through the component (the find
// control's commands 2, 3 and 4 and the published result count, over the host's classifier, parser and
// executor) and directly on the street-name index. The program prints the median and 95th percentile
// per search of each side, their ratio and the peak RSS. Where the direct query takes over 1 ms the
// ratio should stay at most 1.5; for faster queries the absolute overhead per search is what counts.
#include <lumera/component/lumera_component.h>

#include <host/framework.h>
#include <host/search/road_names.h>
#include <host/search/search_services.h>
#include <netfiles/region.h>
#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/sys/registry.h>
#include <typelibs/lumera/lumera_interfaces.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kRoot = "Software\\Quorvel\\Components\\Quorvel.TB2003.Lumera_Component";
constexpr size_t kNames = 300;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

VARIANT Send(lumera::CLumeraComponent* c, LONG code) {
  VARIANT none, result;
  VariantInit(&none);
  VariantInit(&result);
  c->Message(code, none, none, none, none, none, none, &result);
  return result;
}

struct Stats {
  double median, p95;
};

Stats Of(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 95 / 100)]};
}

}  // namespace

int main() {
  const std::string roadsFile = std::string(QUICKSEARCH_IMPORT) + "/roads/HostRoads.qrd";
  std::vector<netfiles::HostFeature> features;
  std::string error;
  if (!netfiles::ParseHostRoads(Slurp(roadsFile), &features, &error)) {
    std::printf("quicksearch: no Liechtenstein import at %s (%s): skipped\n", roadsFile.c_str(), error.c_str());
    return 0;
  }
  host::search::RoadNameIndex roads;
  if (!roads.Load(roadsFile, &error)) {
    std::fprintf(stderr, "quicksearch: %s\n", error.c_str());
    return 1;
  }
  // The seeded list: first name parts the classifier reads as place names.
  std::set<std::string> unique;
  for (const netfiles::HostFeature& f : features) {
    const std::string name = f.name.substr(0, f.name.find('|'));
    if (!name.empty() && name.find_first_of(",&") == std::string::npos &&
        host::search::ClassifyQuickSearch(name) == host::search::kHintPlace)
      unique.insert(name);
  }
  std::vector<std::string> names(unique.begin(), unique.end());
  std::mt19937 rng(1);
  std::shuffle(names.begin(), names.end(), rng);
  if (names.size() > kNames) names.resize(kNames);
  if (names.empty()) {
    std::fprintf(stderr, "quicksearch: no street names in %s\n", roadsFile.c_str());
    return 1;
  }

  const uint32_t token = plat::registry_testing::push_memory_store(Slurp(LUMERA_DEFAULTS), &error);
  if (!token) {
    std::fprintf(stderr, "quicksearch: the defaults do not load: %s\n", error.c_str());
    return 1;
  }
  plat::ComObject<host::Framework>* fw = nullptr;
  plat::CreateObject(&fw);
  plat::ComObject<host::search::SearchServices>* services = nullptr;
  plat::CreateObject(&services);
  services->SetRoads(&roads);
  for (const IID* iid : {&IID_IQuorvelFramework_HostService9, &IID_IQuorvelFramework_HostService11,
                         &IID_IQuorvelFramework_HostService12, &IID_IQuorvelFramework_HostService13,
                         &IID_IQuorvelFramework_HostService14, &IID_IQuorvelFramework_SearchHost})
    fw->provide_service(*iid, services->GetControllingUnknown());
  plat::ComObject<lumera::CLumeraComponent>* c = nullptr;
  plat::CreateObject(&c);
  Bstr key(kRoot), none("");
  c->SetCookie(1);
  c->SetRegistryKey(key);
  c->SetProfilePaths(none, none, 0);
  c->Connect(fw->GetControllingUnknown());
  c->Start();

  auto component = [&](const std::string& name) {
    ControlState& s = c->state();
    c->searchTexts().quickSearch = {CString(name.c_str())};
    s.m_CurrentQSSearchAttempted = 0;
    s.m_TabOfLastResults = kLumeraTabQuickSearch;
    VARIANT r = Send(c, LCMD_CLEAR_RESULTS);
    VariantClear(&r);
    r = Send(c, LCMD_PARSE_QUICKSEARCH);
    VariantClear(&r);
    if (s.m_CurrentSearchHintQS >= 1 && s.m_CurrentSearchHintQSReliable != 0) {
      r = Send(c, LCMD_RUN_QUICKSEARCH);
      VariantClear(&r);
    }
    return static_cast<size_t>(std::max(0, static_cast<int>(s.m_CurResultCount)));
  };
  auto direct = [&](const std::string& name) { return roads.Find(name).size(); };

  // One warm-up pass each, then the timed passes; both sides must find the same counts.
  size_t mismatches = 0;
  for (const std::string& n : names)
    if (component(n) != direct(n)) ++mismatches;
  std::vector<double> viaComponent, viaBackend;
  for (int pass = 0; pass < 3; ++pass)
    for (const std::string& n : names) {
      auto t0 = std::chrono::steady_clock::now();
      component(n);
      auto t1 = std::chrono::steady_clock::now();
      direct(n);
      auto t2 = std::chrono::steady_clock::now();
      viaComponent.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      viaBackend.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
  const Stats a = Of(viaComponent), b = Of(viaBackend);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("quicksearch: %zu street names of %zu, %zu with other counts through the component\n", names.size(),
              unique.size(), mismatches);
  std::printf("quicksearch: component median %.1f us p95 %.1f us; backend median %.1f us p95 %.1f us\n", a.median,
              a.p95, b.median, b.p95);
  if (b.median > 1000.0)
    std::printf("quicksearch: ratio %.2f (should stay at most 1.5)\n", a.median / b.median);
  else
    std::printf("quicksearch: ratio %.2f; the backend query takes under 1 ms, the component adds %.1f us a search\n",
                a.median / b.median, a.median - b.median);
  std::printf("quicksearch: peak RSS %ld KiB\n", static_cast<long>(usage.ru_maxrss));

  c->Disconnect();
  c->Release();
  services->Release();
  fw->Release();
  plat::registry_testing::pop_store(token);
  return mismatches == 0 ? 0 : 1;
}
