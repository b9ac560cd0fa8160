// QuickSearch through the find component against the same queries made directly on the host's
// backend, in one run, on the street names of the Liechtenstein import that scripts/bench keeps in
// the build tree's bench cache, and on the GeoNames cities of the build tree's sample data (read from
// DIR/reference/geo-report.tsv; left out, saying so, when the sample data is synthetic or not made).
//
// A seeded list of the import's street names is searched twice: through the component (the find
// control's commands 2, 3 and 4 and the published result count, over the host's classifier, parser and
// executor) and directly on the street-name index; a seeded list of US cities whose name and state
// no other city shares is searched the same way as "name, ST" against the place-name index. The
// program prints the median and 95th percentile per search of each side, their ratio (as a ratio line,
// bench/common/ratio_line.h) and the peak RSS. Where the direct query takes over 1 ms the ratio should
// stay at most 1.5; for faster queries the absolute overhead per search is what counts.
#include <lumera/component/lumera_component.h>

#include <host/framework.h>
#include <host/search/place_names.h>
#include <host/search/road_names.h>
#include <host/search/search_services.h>
#include <netfiles/region.h>
#include <plat/com/bstr.h>
#include <plat/text/codepage.h>
#include <plat/com/variant.h>
#include <plat/sys/registry.h>
#include <typelibs/lumera/lumera_interfaces.h>

#include "../common/ratio_line.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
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

// The seeded "name, ST" texts of the report's US cities whose name and state no other place shares
// (one result each, no choice to make); empty without the report.
std::vector<std::string> CityTexts(const std::string& report, size_t* usable) {
  std::ifstream in(report);
  std::map<std::string, int> uses;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("place\t", 0) != 0) continue;
    std::vector<std::string> f(1);
    for (char ch : line) {
      if (ch == '\t') f.emplace_back();
      else f.back() += ch;
    }
    if (f.size() < 6 || f[5] != "US" || f[4].empty()) continue;
    const std::string name = plat::utf8_to_cp1252(f[3]);
    if (name.find(',') == std::string::npos) ++uses[name + ", " + f[4]];
  }
  std::vector<std::string> texts;
  for (const auto& [text, n] : uses)
    if (n == 1 && host::search::ClassifyQuickSearch(text) == host::search::kHintPlace) texts.push_back(text);
  *usable = texts.size();
  std::mt19937 rng(1);
  std::shuffle(texts.begin(), texts.end(), rng);
  if (texts.size() > kNames) texts.resize(kNames);
  return texts;
}

// One warm-up pass each (both sides must find the same counts), then three timed passes; prints the
// medians, 95th percentiles and ratio. Returns the number of texts with other counts.
size_t Measure(const char* what, const std::vector<std::string>& texts, size_t usable,
               const std::function<size_t(const std::string&)>& component,
               const std::function<size_t(const std::string&)>& direct) {
  size_t mismatches = 0;
  for (const std::string& n : texts)
    if (component(n) != direct(n)) ++mismatches;
  std::vector<double> viaComponent, viaBackend;
  for (int pass = 0; pass < 3; ++pass)
    for (const std::string& n : texts) {
      auto t0 = std::chrono::steady_clock::now();
      component(n);
      auto t1 = std::chrono::steady_clock::now();
      direct(n);
      auto t2 = std::chrono::steady_clock::now();
      viaComponent.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      viaBackend.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
  const Stats a = Of(viaComponent), b = Of(viaBackend);
  std::printf("quicksearch: %zu %s of %zu, %zu with other counts through the component\n", texts.size(), what, usable,
              mismatches);
  std::printf("quicksearch: %s: component median %.1f us p95 %.1f us; backend median %.1f us p95 %.1f us\n", what,
              a.median, a.p95, b.median, b.p95);
  // Where the backend takes under 1 ms a search, the component's absolute overhead is what counts.
  const bool slow = b.median > 1000.0;
  if (!slow)
    std::printf("quicksearch: %s: the backend query takes under 1 ms, the component adds %.1f us a search\n", what,
                a.median - b.median);
  bench::PrintRatio({.bench = "quicksearch", .data = what, .compares = "median search component / backend",
                     .ours = bench::Us(a.median), .baseline = bench::Us(b.median), .ratio = a.median / b.median,
                     .aim = slow ? bench::AtMost(1.5) : bench::NoAim()});
  return mismatches;
}

}  // namespace

int main() {
  const std::string roadsFile = std::string(QUICKSEARCH_IMPORT) + "/roads/HostRoads.qrd";
  std::vector<netfiles::HostFeature> features;
  std::string error;
  if (!netfiles::ParseHostRoads(Slurp(roadsFile), &features, &error)) {
    std::printf("quicksearch: no Liechtenstein import at %s (%s): skipped\n", roadsFile.c_str(), error.c_str());
    bench::PrintSkipped("quicksearch", "Liechtenstein street names", "median search component / backend",
                        "no Liechtenstein import (scripts/bench makes it)");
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

  size_t mismatches = Measure("Liechtenstein street names", names, unique.size(), component, direct);

  // The cities of the sample data: the place names in front of the streets, as qvhost find has them.
  host::search::PlaceNameIndex places;
  size_t usable = 0;
  const std::vector<std::string> cities =
      CityTexts(std::string(QUICKSEARCH_SAMPLE_DATA) + "/reference/geo-report.tsv", &usable);
  if (cities.empty()) {
    std::printf("quicksearch: no GeoNames cities in %s (synthetic or not made): cities skipped\n",
                QUICKSEARCH_SAMPLE_DATA);
    bench::PrintSkipped("quicksearch", "US cities", "median search component / backend",
                        "no GeoNames cities in the sample data (synthetic or not made)");
  } else if (!places.Open(QUICKSEARCH_SAMPLE_DATA, &error) || !places.on()) {
    std::fprintf(stderr, "quicksearch: %s: the place names do not open: %s\n", QUICKSEARCH_SAMPLE_DATA, error.c_str());
    ++mismatches;
  } else {
    services->SetPlaces(&places);
    auto directPlace = [&](const std::string& text) {
      const size_t comma = text.rfind(", ");
      return places.Find(text.substr(0, comma), text.substr(comma + 2), "US").size();
    };
    mismatches += Measure("US cities", cities, usable, component, directPlace);
    services->SetPlaces(nullptr);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("quicksearch: peak RSS %ld KiB\n", static_cast<long>(usage.ru_maxrss));

  c->Disconnect();
  c->Release();
  services->Release();
  fw->Release();
  plat::registry_testing::pop_store(token);
  return mismatches == 0 ? 0 : 1;
}
