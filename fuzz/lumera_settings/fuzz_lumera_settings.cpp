// The find component's settings from arbitrary registry values and profile text: a registry tree built
// in a memory store from the input, a profile file after it, then the settings root, Disconnect's save
// and a second component loading what the first saved. No crash, no hang, no leak.
//
// Input: records of [key selector][name selector][number][type] followed, for a DWORD, by 4 bytes, or for
// a text by a length byte and that many bytes; a record starting with 0xFF ends the registry part and the
// rest (at most 4 KB) is the profile file's text. At most 300 values per input.
#include <lumera/component/lumera_component.h>

#include <plat/base/winerror.h>
#include <plat/com/bstr.h>
#include <plat/sys/registry.h>
#include <plat/text/format.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kRoot = "Software\\Quorvel\\FuzzFind";
const char* const kKeys[] = {"AppDefaults", "AppDefaults\\ResultFields", "SavedSettings", "AppDefaults_ABCD",
                             "AppDefaults_ABCD\\ResultFields"};
// Names with up to two numbers ("%d" placeholders) filled from the record's number byte.
const char* const kNames[] = {
    "MAX_SAVED_HIST_QS", "MAX_SAVED_HIST_ADV", "MINSCORE_FORGCODE", "MAX_FINDMAG_FORZOOM", "BLANK_SORT_ORDER",
    "SEARCH_HINT", "MAX_ZIPS_NOTIFY", "SEL_SERVICE", "RADAR_DISTANCE", "RADAR_DISTANCE_UNIT", "MAPTAG_AUTO",
    "MAX_RADIUS_KM", "PERCENT_FIELDS_VS_INFO", "REGIONAL_MINMAXMAGS", "RegionList_Default", "RegionList_Override",
    "RegionListProduct_Default", "RegionListProduct_Override", "FIND_POIS_US", "ATW_POIS_METRIC", "SuppressedOptions",
    "NAVTAB_NAME", "AdvOptionOrder", "AdvOptionDefault", "SAVED_QS_PATTERN_%02d", "SAVED_ADV_PATTERN_OPT%02d_%02d",
    "Hint%02d_Name", "Hint%02d_LLF", "Hint%02d_Fields", "Hint%02d_RequestFlags", "QSEXAMPLE%02d", "AdvField%02d_Name",
    "AdvField%02d_Validation", "AdvField%02d_Size", "AdvOption%02d_Name", "AdvOption%02d_Parent",
    "AdvOption%02d_Fields", "AdvOption%02d_Example%02d", "AdvOption%02d_Hint", "AdvOption%02d_Flags"};
constexpr size_t kMaxValues = 300;
constexpr size_t kMaxProfile = 4096;

std::string ProfilePath() {
  static const std::string path = "/tmp/fuzz_lumera_settings_" + std::to_string(getpid()) + ".ini";
  return path;
}

void Life(const std::string& profile) {
  plat::ComObject<lumera::CLumeraComponent>* c = nullptr;
  if (FAILED(plat::CreateObject(&c))) return;
  Bstr key(kRoot), p(profile), none("");
  c->SetRegistryKey(key);
  c->SetProfilePaths(p, none, 0);
  c->Message(LCMD_PARSE_QUICKSEARCH, {}, {}, {}, {}, {}, {}, nullptr);
  c->Disconnect();
  c->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t token = plat::registry_testing::push_memory_store("");
  size_t i = 0, values = 0;
  while (i + 4 <= size && values < kMaxValues) {
    if (data[i] == 0xFF) {
      ++i;
      break;
    }
    const std::string key = std::string(kRoot) + "\\" + kKeys[data[i] % std::size(kKeys)];
    const char* pattern = kNames[data[i + 1] % std::size(kNames)];
    const int32_t n = data[i + 2] % 100;
    const std::string name = plat::format(pattern, n, (n * 7) % 12);
    const bool dword = (data[i + 3] & 1) == 0;
    i += 4;
    HKEY h = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key.c_str(), &h) != ERROR_SUCCESS) break;
    if (dword) {
      if (i + 4 > size) {
        RegCloseKey(h);
        break;
      }
      RegSetValueExA(h, name.c_str(), 0, REG_DWORD, data + i, 4);
      i += 4;
    } else {
      if (i >= size) {
        RegCloseKey(h);
        break;
      }
      size_t len = data[i++];
      if (len > size - i) len = size - i;
      std::string text(reinterpret_cast<const char*>(data + i), len);
      text = text.substr(0, text.find('\0'));
      RegSetValueExA(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
      i += len;
    }
    RegCloseKey(h);
    ++values;
  }
  std::string profile;
  if (i < size) {
    profile = ProfilePath();
    if (FILE* f = std::fopen(profile.c_str(), "wb")) {
      std::fwrite(data + i, 1, std::min(size - i, kMaxProfile), f);
      std::fclose(f);
    }
  }
  Life(profile);
  Life(profile);  // loads what the first saved
  if (!profile.empty()) std::remove(profile.c_str());
  plat::registry_testing::pop_store(token);
  return 0;
}
