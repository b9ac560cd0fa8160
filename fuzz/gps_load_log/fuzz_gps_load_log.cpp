// Arbitrary bytes as a ".gpl" track log loaded onto the host's map for averaging
// (IQuorvel_GPS_Average::LoadData into the host's object store). One GPS object, connected to one host,
// serves the whole run (its worker thread starts once and stops at exit); the averaging layer is cleared
// between inputs. Every point the load creates must stand inside the world range, and there can be no
// more points than whole records.
#include <gps/component/gps_system.h>
#include <gps/engine/track_log.h>

#include <host/framework.h>
#include <host/map/map_model.h>
#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/sys/registry.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using gps::component::CGpsSystem;

struct World {
  uint32_t registry = 0;
  host::Host* host = nullptr;
  plat::ComObject<CGpsSystem>* gps = nullptr;
};
World g_world;

void Teardown() {
  if (g_world.gps) {
    g_world.gps->Disconnect();
    g_world.gps->FinalRelease();
    g_world.gps->Release();
    g_world.gps = nullptr;
  }
  delete g_world.host;
  g_world.host = nullptr;
  if (g_world.registry) plat::registry_testing::pop_store(g_world.registry);
  g_world.registry = 0;
}

bool Setup() {
  // The object saves its settings at Disconnect: into a store of this run, never a user's registry.
  g_world.registry = plat::registry_testing::push_memory_store("");
  g_world.host = new host::Host();
  if (FAILED(plat::CreateObject(&g_world.gps))) return false;
  g_world.gps->Connect(g_world.host->framework_unknown());
  std::atexit(Teardown);
  return true;
}

const std::string& ScratchPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_gps_load_log." + std::to_string(getpid()) + ".gpl";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  CGpsSystem& gps = *g_world.gps;
  host::map::MapModel& map = g_world.host->map();
  const std::string& path = ScratchPath();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  gps.GPS_Component2_Message(9, nullptr);  // Clear All
  map.clear_logs();
  g_world.host->record().clear();
  SHORT result = 0;
  gps.LoadData(Bstr(path), &result);
  const auto* layer = map.container_by_word(gps.AveragingLayer().Ref().LayerId());
  if (!layer) __builtin_trap();
  if (layer->objects.size() > size / gps::kGpsLogRecordSize) __builtin_trap();
  if (result == 0 && !layer->objects.empty()) __builtin_trap();
  for (const host::map::MapObject& o : layer->objects) {
    const auto place = o.place();
    if (!place || !lumera::IsPackedPointInWorld(*place)) __builtin_trap();
  }
  std::remove(path.c_str());
  return 0;
}
