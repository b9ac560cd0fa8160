// Arbitrary bytes as a GPSDevices.qgd: loaded through LoadDeviceList, then every lookup and the
// settings check on each entry. The list (and with it the XML library) lives for the whole run.
#include <gps/component/device_list.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& ScratchPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_gps_device_list." + std::to_string(getpid()) + ".qgd";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static gps::component::CGpsDeviceList list;
  const std::string& path = ScratchPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  list.LoadDeviceList(path);
  std::remove(path.c_str());
  const int32_t count = list.GetCount();
  list.GetAt(-1);
  list.GetAt(count);
  for (int32_t i = 0; i < count; ++i) {
    gps::component::GpsDeviceEntry* e = list.GetAt(i);
    if (!e || list.FindByMake(e->make) == nullptr) std::abort();
    char small[50];
    char whole[1024];
    list.GetSettingsByMake(e->make, small, sizeof small);
    if (!list.GetSettingsByMake(e->make, whole, sizeof whole)) std::abort();  // a value always fits 1024
    gps::component::CGpsDeviceList::ValidateSettings(e->settings.c_str());
    gps::component::GpsDeviceEntry marker = *e;
    marker.name = gps::component::kNoCopy;
    if (list.UpdateDevice(marker) != 0) std::abort();
  }
  return 0;
}
