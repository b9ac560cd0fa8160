// The find component's start and save against the registry work beneath it.
//
// One life: create, the settings root with the shipped installation defaults, a 99-entry QuickSearch
// history and 20 Advanced options with 10 history entries each, Connect, Start, Disconnect (which saves
// the settings and the history), release. The floor makes the same registry reads and writes directly
// with CRegistryKey. Both run in one process on one in-memory registry; the program prints the ratio
// life / floor as a ratio line (bench/common/ratio_line.h), which should stay at most 2 (parsing and
// the history's collation compares must not
// dominate the registry work). Needs nothing but the defaults file of the source tree.
#include <lumera/component/lumera_component.h>

#include <host/framework.h>
#include <plat/com/bstr.h>
#include <plat/sys/registry.h>
#include <plat/text/format.h>
#include <toolkit/registry_key.h>

#include <benchmark/benchmark.h>

#include "../common/ratio_line.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kRoot = "Software\\Quorvel\\Components\\Quorvel.TB2003.Lumera_Component";
constexpr int kOptions = 20;
constexpr int kOptionHistory = 10;
constexpr int kQuickSearchHistory = 99;

std::string Defaults() {
  std::ifstream in(LUMERA_DEFAULTS);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The history and the options, merged into the defaults.
std::string Extra() {
  std::string hive = std::string("[HKEY_LOCAL_MACHINE\\") + kRoot;
  std::string order;
  std::string fields = hive + "\\AppDefaults\\ResultFields]\n";
  std::string saved = hive + "\\SavedSettings]\n";
  for (int n = 1; n <= kOptions; ++n) {
    order += (n > 1 ? "," : "") + std::to_string(n + 40);
    fields += plat::format("\"AdvOption%02d_Name\"=\"Option %d\"\n", n + 40, n);
    for (int k = 0; k < kOptionHistory; ++k)
      saved += plat::format("\"SAVED_ADV_PATTERN_OPT%02d_%02d\"=\"entry %d of %d\"\n", n + 40, k, k, n);
  }
  fields += "\"AdvOptionOrder\"=\"" + order + "\"\n";
  for (int i = 0; i < kQuickSearchHistory; ++i)
    saved += plat::format("\"SAVED_QS_PATTERN_%02d\"=\"Place number %d, Springfield\"\n", i, i);
  return fields + saved + hive + "\\AppDefaults]\n\"MAX_SAVED_HIST_QS\"=dword:00000063\n" +
         "\"MAX_SAVED_HIST_ADV\"=dword:0000000a\n";
}

void Life(host::Framework* fw) {
  plat::ComObject<lumera::CLumeraComponent>* c = nullptr;
  plat::CreateObject(&c);
  Bstr key(kRoot), none("");
  c->SetCookie(1);
  c->SetRegistryKey(key);
  c->SetProfilePaths(none, none, 0);
  c->Connect(fw->GetControllingUnknown());
  c->Start();
  c->Disconnect();
  c->Release();
}

// The registry work of one life, made directly.
void Floor() {
  const std::string root = kRoot;
  toolkit::CRegistryKey k;
  CString text;
  DWORD v = 0;
  for (const char* sub : {"\\AppDefaults", "\\AppDefaults\\ResultFields", "\\SavedSettings"}) {
    toolkit::CRegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, (root + sub).c_str())) continue;
    for (int i = 0; i < 120; ++i) key.GetDWORD(plat::format("V%d", i).c_str(), v);
  }
  toolkit::CRegistryKey saved;
  saved.Open(HKEY_LOCAL_MACHINE, (root + "\\SavedSettings").c_str());
  std::vector<CString> history;
  for (int i = 0; i < kQuickSearchHistory; ++i)
    if (saved.GetString(plat::format("SAVED_QS_PATTERN_%02d", i).c_str(), text)) history.push_back(text);
  std::vector<CString> options;
  for (int n = 1; n <= kOptions; ++n)
    for (int k = 0; k <= kOptionHistory; ++k)
      if (saved.GetString(plat::format("SAVED_ADV_PATTERN_OPT%02d_%02d", n + 40, k).c_str(), text)) options.push_back(text);
  for (size_t i = 0; i < history.size(); ++i)
    saved.SetString(plat::format("SAVED_QS_PATTERN_%02d", static_cast<int>(i)).c_str(), history[i]);
  for (size_t i = 0; i < options.size(); ++i)
    saved.SetString(plat::format("SAVED_ADV_PATTERN_OPT%02d_%02d", static_cast<int>(41 + i / kOptionHistory),
                                 static_cast<int>(i % kOptionHistory))
                        .c_str(),
                    options[i]);
  for (const char* name : {"MAPTAG_AUTO", "RADAR_SELECTIONS", "RADAR_DISTANCE_UNIT", "RADAR_INFOMODE", "RADAR_SHOWWARN"})
    saved.SetDWORD(name, 1);
  saved.SetString("RADAR_DISTANCE", "3");
}

host::Framework* g_fw = nullptr;

void BM_ComponentLife(benchmark::State& state) {
  for (auto _ : state) Life(g_fw);
}
BENCHMARK(BM_ComponentLife)->Unit(benchmark::kMicrosecond);

void BM_RegistryFloor(benchmark::State& state) {
  for (auto _ : state) Floor();
}
BENCHMARK(BM_RegistryFloor)->Unit(benchmark::kMicrosecond);

template <typename F>
double Seconds(int n, F f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const uint32_t token = plat::registry_testing::push_memory_store(Defaults(), &error);
  if (!token || plat::import_registry_text(Extra(), &error) != 0) {
    std::fprintf(stderr, "lumera_start: the fixture does not load: %s\n", error.c_str());
    return 1;
  }
  plat::ComObject<host::Framework>* fw = nullptr;
  plat::CreateObject(&fw);
  g_fw = fw;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const int n = 50;
  const double life = Seconds(n, [&] { Life(fw); });
  const double floor = Seconds(n, Floor);
  bench::PrintRatio({.bench = "lumera_start", .data = "shipped defaults, full histories",
                     .compares = "component life / registry floor", .ours = bench::Us(life / n * 1e6),
                     .baseline = bench::Us(floor / n * 1e6), .ratio = life / floor, .aim = bench::AtMost(2)});
  fw->Release();
  plat::registry_testing::pop_store(token);
  return 0;
}
