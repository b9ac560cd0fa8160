// The user state carried from one run to the next: key SavedSettings below the registry root.
//
// Nothing is written for a root whose saved settings were not read in this run (no AppDefaults, or no
// root at all): the defaults of this run must not overwrite what the user saved before.
#include <lumera/component/lumera_component.h>
#include <lumera/component/settings_values.h>

namespace lumera {

void CLumeraComponent::LoadSavedSettings() {
  const std::string root = RegistryRoot();
  if (root.empty()) return;
  const std::string path = root + "SavedSettings";
  LoadSearchHistory(path);
  m_savedSettingsLoaded = true;
  toolkit::CRegistryKey key;
  if (!key.Exists(HKEY_LOCAL_MACHINE, path.c_str()) || !key.Open(HKEY_LOCAL_MACHINE, path.c_str())) return;
  int32_t v = 0;
  if (ReadDwordValue(key, "MAPTAG_AUTO", &v)) m_state.AutoMapTagsState = v != 0 ? 1 : 0;
  if (ReadDwordValue(key, "RADAR_SELECTIONS", &v)) m_state.SelectedFilterBits = v;
  if (ReadDwordValue(key, "RADAR_INFOMODE", &v)) m_state.RadarInfoMode = v;
  if (ReadDwordValue(key, "RADAR_SHOWWARN", &v)) m_settings.radarShowWarn = v != 0 ? 1 : 0;
  if (ReadDwordValue(key, "RADAR_DISTANCE_UNIT", &v) && IsValidDistanceUnit(v)) m_radarDistanceUnit = v;
  CString text;
  if (key.GetString("RADAR_DISTANCE", text)) ParseRadarDistance(text.view(), &m_radarDistance);
}

void CLumeraComponent::SaveSavedSettings(bool withHistory) {
  const std::string root = RegistryRoot();
  if (root.empty() || !m_savedSettingsLoaded) return;
  const std::string path = root + "SavedSettings";
  if (withHistory) SaveSearchHistory(path);
  toolkit::CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, path.c_str())) return;
  key.SetDWORD("MAPTAG_AUTO", static_cast<DWORD>(m_state.AutoMapTagsState));
  key.SetDWORD("RADAR_SELECTIONS", static_cast<DWORD>(m_state.SelectedFilterBits));
  key.SetString("RADAR_DISTANCE", m_radarDistance);
  key.SetDWORD("RADAR_DISTANCE_UNIT", static_cast<DWORD>(m_radarDistanceUnit));
  key.SetDWORD("RADAR_INFOMODE", static_cast<DWORD>(m_state.RadarInfoMode));
  key.SetDWORD("RADAR_SHOWWARN", static_cast<DWORD>(m_settings.radarShowWarn));
}

}  // namespace lumera
