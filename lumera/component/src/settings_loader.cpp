// The application defaults: the built-in values, the registry keys AppDefaults and its product
// variants, the resets, and the settings root as the host hands it over.
//
// Numbers read from texts follow the sscanf rule (leading number, rest ignored) with an overflow check:
// an integer outside 32 bits or a decimal number that is not finite counts as not converted and the
// value keeps what it held. A DWORD setting must be a REG_DWORD; anything else in its place is ignored.
#include <lumera/component/lumera_component.h>
#include <lumera/component/settings_values.h>
#include <lumera/component/value_checks.h>

#include <plat/com/bstr.h>
#include <plat/text/format.h>

#include <cfloat>
#include <climits>

namespace lumera {

namespace {

// Selects the rule by which Checked accepts, refuses or converts a DWORD before it is stored.
enum class Check { kNone, kMag, kScore, kBool, kOptionKind, kNegativeIsMax, kStrictHint };

// Ties a registry value name to the member that receives it. One of the two member pointers must
// be set in each row: ReadApplicationDefaults tests field first and otherwise dereferences own
// without a further test.
struct DwordSetting {
  const char* name;
  int32_t ControlState::*field;          // or null
  int32_t LumeraComponentSettings::*own;  // when field is null
  Check check;
};

// A plain signed 32-bit setting needs just one row here plus its built-in value in SetDefaults.
// The rows do not depend on each other, so their order is free. Members of another type cannot be
// listed, because the member pointers are typed int32_t.
const DwordSetting kDwordSettings[] = {
    {"MIN_FINDMAG_FORZOOM", &ControlState::m_nMinFindMag, nullptr, Check::kMag},
    {"MAX_FINDMAG_FORZOOM", &ControlState::m_nMaxFindMag, nullptr, Check::kMag},
    {"MIN_FINDMAG_FORGCODE", &ControlState::m_nMinFindMagForGCode, nullptr, Check::kMag},
    {"MINSCORE_FORGCODE", &ControlState::m_nMinScoreForGCode, nullptr, Check::kScore},
    {"MINSCORE_FORGCODE_SINGLE", &ControlState::m_nMinScoreForGCodeSingle, nullptr, Check::kScore},
    {"BLANK_SORT_ORDER", &ControlState::m_blankSortOrder, nullptr, Check::kOptionKind},
    {"MAX_PS_RESULTS", &ControlState::m_nMaxPSResults, nullptr, Check::kNone},
    {"MAX_RESULTS_DISPLAYED", &ControlState::m_nMaxResultsDisplayed, nullptr, Check::kNone},
    {"MAX_ZIPS_NOTIFY", &ControlState::m_nMaxZIPsNotify, nullptr, Check::kNegativeIsMax},
    {"MIN_FINDMAG_FORMAPTAGS", &ControlState::m_nMinFindMagForMapTags, nullptr, Check::kMag},
    {"MAX_FINDMAG_FORMAPTAGS", &ControlState::m_nMaxFindMagForMapTags, nullptr, Check::kMag},
    {"DEFAULT_REQFLAGS", &ControlState::m_DefaultRequestFlags, nullptr, Check::kNone},
    {"ALLOW_MAXIMIZE", nullptr, &LumeraComponentSettings::allowMaximize, Check::kNone},
    {"MAPTAG_TYPE", &ControlState::m_nMaptagType, nullptr, Check::kNone},
    {"FIELDSTATIC_WIDTH", &ControlState::m_pixels_for_field_static, nullptr, Check::kNone},
    {"SHOW_ICONS", &ControlState::m_bShowIconInList, nullptr, Check::kBool},
    {"SHOW_MORE_BUTTON", &ControlState::m_bShowMoreButton, nullptr, Check::kBool},
    {"SUPPRESS_INIT_EXAMPLES_IN_EDIT", &ControlState::m_bSuppressInitExamplesInEdit, nullptr, Check::kBool},
    {"MAX_TYPES_CHOICE", &ControlState::m_nMaxTypesChoice, nullptr, Check::kNone},
    {"SAVE_CUR_HINT", &ControlState::m_bSaveCurrentHint, nullptr, Check::kBool},
    {"ATW_ONLY_IF_CALC", &ControlState::m_bATWOnlyIfCalculated, nullptr, Check::kBool},
    {"SUPPRESS_COPY_BUTTON", &ControlState::m_bSuppressCopyButton, nullptr, Check::kBool},
    {"SELHILITE_ENABLE", &ControlState::m_bHiliteSelections, nullptr, Check::kBool},
    {"SELHILITE_MINMAG", &ControlState::m_nMinHighlightMag, nullptr, Check::kMag},
    {"SELHILITE_MAXMAG", &ControlState::m_nMaxHighlightMag, nullptr, Check::kMag},
    {"SELHILITE_MAXNUM", &ControlState::m_nMaxSelHilites, nullptr, Check::kNone},
    {"EXPRESS_MODE", &ControlState::m_ExpressMode, nullptr, Check::kNone},
    {"STDCONTROL_HEIGHT", &ControlState::m_nStandardControlHeight, nullptr, Check::kNone},
    {"STDMENU_FONTSIZE", &ControlState::m_nStandardMenuFontSize, nullptr, Check::kNone},
    {"FORCE_VOLUME_CHANGE_UPDATE", &ControlState::m_bForceVolumeChangeUpdate, nullptr, Check::kBool},
    {"SHOWZIP_FOR_GOTO", &ControlState::m_nShowZIPForGoTo, nullptr, Check::kNone},
    {"SEARCH_HINT", &ControlState::m_InitialSearchHint, nullptr, Check::kStrictHint},
    {"SPEAK", &ControlState::m_bSpeak, nullptr, Check::kBool},
    {"FIELDEXAMPLES_FROM_CD", &ControlState::m_bFIELDEXAMPLES_FROM_CD, nullptr, Check::kBool},
    {"FIELDS_INIT_TO_BLANK", &ControlState::m_bFIELDS_INIT_TO_BLANK, nullptr, Check::kBool},
    {"MAX_SAVED_HIST_QS", &ControlState::m_MAX_SAVED_HIST_QS, nullptr, Check::kNone},
    {"MAX_SAVED_HIST_ADV", &ControlState::m_MAX_SAVED_HIST_ADV, nullptr, Check::kNone},
    {"SEL_SERVICE", nullptr, &LumeraComponentSettings::selService, Check::kBool},
    {"PtGoTo_Alg_Mag", &ControlState::m_PtGoTo_Alg_Mag, nullptr, Check::kMag},
    {"RT_CLICK_FIND_POIS", nullptr, &LumeraComponentSettings::rtClickFindPois, Check::kNone},
    {"RT_CLICK_ATW_POIS", nullptr, &LumeraComponentSettings::rtClickAtwPois, Check::kNone},
    {"RT_CLICK_ORDER_FIND", nullptr, &LumeraComponentSettings::rtClickOrderFind, Check::kNone},
    {"RT_CLICK_ORDER_ATW", nullptr, &LumeraComponentSettings::rtClickOrderAtw, Check::kNone},
    {"RT_CLICK_ORDER_DELTAG", nullptr, &LumeraComponentSettings::rtClickOrderDelTag, Check::kNone},
    {"GOVFORWARD", nullptr, &LumeraComponentSettings::govForward, Check::kNone},
    {"GOVBACKWARD", nullptr, &LumeraComponentSettings::govBackward, Check::kNone},
    {"NAMEPREVIEW", nullptr, &LumeraComponentSettings::namePreview, Check::kBool},
    {"IgnoreNonUSAdmins", nullptr, &LumeraComponentSettings::ignoreNonUSAdmins, Check::kNone},
    {"GAZINFO_FOR_MOUSECLICK_SEARCH", nullptr, &LumeraComponentSettings::gazInfoForMouseClick, Check::kBool},
    {"ENABLE_RADAR", &ControlState::EnableRadar, nullptr, Check::kBool},
    {"RADAR_SELECTIONS", &ControlState::SelectedFilterBits, nullptr, Check::kNone},
    {"RADAR_INFOMODE", &ControlState::RadarInfoMode, nullptr, Check::kNone},
    {"RADAR_SHOWWARN", nullptr, &LumeraComponentSettings::radarShowWarn, Check::kBool},
    {"RADAR_OPTIONS", &ControlState::RadarOptions, nullptr, Check::kNone},
};

// Applies a value's check; false: ignore the value.
bool Checked(Check check, int32_t in, int32_t* out) {
  // Some cases write the output before they test it, so it may hold a refused value. The caller
  // may use it only when the result is true.
  switch (check) {
    case Check::kNone: *out = in; return true;
    case Check::kMag: *out = in; return IsValidMagnification(in);
    case Check::kScore: *out = in; return in >= 0 && in <= 100;
    // Any nonzero number is stored as 1, so a registry value of 5 or -1 reads as 1 afterwards.
    case Check::kBool: *out = in != 0 ? 1 : 0; return true;
    case Check::kOptionKind: *out = in; return IsValidOptionKind(in);
    // A negative number means no limit: -1 becomes INT32_MAX, the same value SetDefaults gives
    // this setting.
    case Check::kNegativeIsMax: *out = in < 0 ? INT32_MAX : in; return true;
    case Check::kStrictHint: *out = in; return IsValidHintIndex(in, true);
  }
  return false;
}

// These settings are stored as text in the registry, since it has no floating-point type. They
// have no range check; ScanDouble only demands a finite number.
const struct {
  const char* name;
  double ControlState::*field;
} kDoubleSettings[] = {
    {"MIN_RADIUS_KM", &ControlState::m_fMinRadiusKM},   {"MAX_RADIUS_KM", &ControlState::m_fMaxRadiusKM},
    {"MIN_ATWDIST_KM", &ControlState::m_fMinATWDistKM}, {"MAX_ATWDIST_KM", &ControlState::m_fMaxATWDistKM},
    {"PERCENT_FIELDS_VS_INFO", &ControlState::m_percent_fields_vs_info},
    {"RADAR_MAXDIST_MI", &ControlState::MaxDistMI},     {"RADAR_MAXDIST_KM", &ControlState::MaxDistKM},
    {"RADAR_MAXDIST_NM", &ControlState::MaxDistNM},
};

}  // namespace

// Must run before any registry key is read. The readers write only values they find and accept, so
// whatever is missing or refused keeps what is set here. A new setting without a line here would
// carry its old value through a reload.
void CLumeraComponent::SetDefaults() {
  ControlState& s = m_state;
  s.m_nMinFindMag = 0;
  s.m_nMaxFindMag = 31;
  s.m_nMinFindMagForGCode = 0;
  s.m_nMinScoreForGCode = 51;
  s.m_nMinScoreForGCodeSingle = 95;
  s.m_nMaxPSResults = INT32_MAX;
  s.m_blankSortOrder = 0;
  s.m_nMaxResultsDisplayed = 4000;
  s.m_nMaxZIPsNotify = INT32_MAX;
  s.m_nMinFindMagForMapTags = 0;
  s.m_nMaxFindMagForMapTags = 31;
  s.m_DefaultRequestFlags = 0x4170;
  s.m_fMinRadiusKM = 0.0;
  // DBL_MAX stands for no upper limit, as INT32_MAX does for the counts.
  s.m_fMaxRadiusKM = DBL_MAX;
  s.m_fMinATWDistKM = 0.0;
  s.m_fMaxATWDistKM = DBL_MAX;
  s.m_bShowIconInList = 1;
  s.m_bShowMoreButton = 1;
  s.m_bSuppressInitExamplesInEdit = 0;
  s.m_nMaxTypesChoice = INT32_MAX;
  s.m_bSaveCurrentHint = 0;
  s.m_bATWOnlyIfCalculated = 1;
  // Reading the registry only ever raises these four flags to 1. Without clearing them here, a
  // reload would still report a region list as supplied after its value was removed.
  s.m_bAdminRegions_Default_Supplied = 0;
  s.m_bAdminRegions_Override_Supplied = 0;
  s.m_bAdminRegionsProduct_Default_Supplied = 0;
  s.m_bAdminRegionsProduct_Override_Supplied = 0;
  s.m_bSuppressCopyButton = 0;
  s.m_bHiliteSelections = 0;
  s.m_nFrameFC = 0x118E0412;
  s.m_nMinHighlightMag = 0;
  s.m_nMaxHighlightMag = 31;
  s.m_nMaxSelHilites = INT32_MAX;
  s.m_ExpressMode = 0;
  s.m_InitialSearchHint = 1;
  s.m_bForceVolumeChangeUpdate = 0;
  s.m_nShowZIPForGoTo = 0;
  s.m_nStandardControlHeight = -1;
  s.m_nStandardMenuFontSize = -1;
  s.m_nMaptagType = 0;
  s.m_AdvOptionDefault = 0;
  s.m_pixels_for_field_static = 55;
  s.m_percent_fields_vs_info = 0.57;
  s.m_bSpeak = 0;
  s.m_bFIELDEXAMPLES_FROM_CD = 1;
  s.m_bFIELDS_INIT_TO_BLANK = 0;
  s.m_MAX_SAVED_HIST_QS = 1;
  s.m_MAX_SAVED_HIST_ADV = 1;
  s.m_DelTagInEditModeOnlyIfSelected = 1;
  s.m_PtGoTo_Alg = 0;
  s.m_PtGoTo_Alg_Mag = -1;
  s.EnableRadar = 0;
  s.SelectedFilterBits = -1;
  s.RadarInfoMode = 0;
  s.RadarOptions = -1;
  s.MaxDistMI = 10.0;
  s.MaxDistKM = 16.0;
  s.MaxDistNM = 10.0;
  // The distance is kept as text, in the form ParseRadarDistance produces, while its unit is a
  // number that must pass IsValidDistanceUnit.
  m_radarDistance = "3";
  m_radarDistanceUnit = 2;
  // Assigning a fresh object resets all members of the settings structure at once, including those
  // which no row of the tables fills.
  m_settings = LumeraComponentSettings{};
  m_navTabName = "Route";
  for (CString* text : {&m_regionsDefault, &m_regionsProductDefault, &m_regionsOverride, &m_regionsProductOverride,
                        &m_resultFieldOrderQS, &m_resultFieldOrderAdv, &m_cdRegions, &m_cdRegionsProduct,
                        &m_findPoisCategory, &m_atwPoisCategory})
    text->Empty();
  // ParseRegionalMagnifications adds or overwrites entries but removes none, so regions from an
  // earlier load would survive without this.
  m_regionMinMag.clear();
  m_regionMaxMag.clear();
  for (std::vector<double>* list : {&m_findPoisUS, &m_findPoisMetric, &m_findPoisNautical, &m_atwPoisUS,
                                    &m_atwPoisMetric, &m_atwPoisNautical})
    list->clear();
  m_suppressedOptions.clear();
}

// Brings the component back to its built-in state. LoadAppDefaults calls it first, so that the
// registry values are laid over known values and not over those of the previous load.
void CLumeraComponent::ResetAll() {
  // Passing false empties the drawing table without asking the host for a redraw.
  ClearHighlights(false);
  ResetSearchTexts(false, true);
  SetDefaults();
  ClearResultFieldTables();
}

// The two flags work separately: clear empties the stored search texts, while free gives up the
// display buffer. When both are set the buffer is released rather than emptied. The option
// examples are restored in every case.
void CLumeraComponent::ResetSearchTexts(bool free, bool clear) {
  if (clear) {
    m_searchTexts.quickSearch.clear();
    m_searchTexts.advanced.clear();
  }
  RestoreOptionExamples();
  if (free) {
    m_inputDisplay.reset();
    // The pointer in the shared state is cleared together with the buffer, so that it cannot
    // outlive the memory released above.
    m_state.m_strInputDisplayForLastResults = nullptr;
  } else if (clear && m_inputDisplay) {
    // The buffer itself stays allocated here; only its text becomes empty, so pointers to it
    // remain valid.
    m_inputDisplay[0] = '\0';
  }
}

// Returns the key path with exactly one backslash added if it has none at the end, so callers can
// append a key name directly. An unset path stays empty, which LoadAppDefaults takes as having no
// registry settings.
std::string CLumeraComponent::RegistryRoot() const {
  if (m_registryKey.empty()) return std::string();
  std::string r = m_registryKey;
  if (r.back() != '\\') r += '\\';
  return r;
}

// Each failure, whether the service is missing or the text cannot be read, gives an empty code.
// LoadAppDefaults then reads no product variant.
std::string CLumeraComponent::ProductCodeFromHost() {
  plat::ComPtr<IUnknown> holder;
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_ProductInfo, m_framework, holder.put());
  if (!holder) return std::string();
  // The service was requested under the product info interface's identifier, so the held pointer
  // is reinterpreted through void* instead of being queried again.
  auto* info = static_cast<IQuorvelFramework_ProductInfo*>(static_cast<void*>(holder.get()));
  Bstr code;
  if (FAILED(info->GetProductText(1, code.put()))) return std::string();
  return code.ToString();
}

// Builds the settings in layers, each overwriting the one before: built-in values, AppDefaults,
// then the product variants. For the code "ABCDEF" the variants are read as ABCDEF, ABCDE and
// ABCD, so a value in ABCD beats the same value in ABCDEF. A code shorter than four characters
// reads none, and a missing variant key is simply passed over.
void CLumeraComponent::LoadAppDefaults() {
  // 1.
  ResetAll();
  // 2.
  m_productCode = ProductCodeFromHost();
  m_savedSettingsLoaded = false;
  const std::string root = RegistryRoot();
  // Without a registry path the built-in values stand, but the example texts still have to be put
  // in place before returning.
  if (root.empty()) {
    RestoreQuickSearchExamples();
    RestoreOptionExamples();
    return;
  }
  // 3.
  const bool found = SUCCEEDED(LoadSettingValues(root + "AppDefaults"));
  // 4. Longest code first: the 4-character prefix has the last word.
  for (size_t n = m_productCode.size(); n >= 4; --n)
    LoadSettingValues(root + "AppDefaults_" + m_productCode.substr(0, n));
  // 5.
  RestoreQuickSearchExamples();
  // ResetAll already restored these once through ResetSearchTexts; this second call runs with the
  // registry values loaded.
  RestoreOptionExamples();
  // 6.
  if (found) {
    // Only the base key decides this. If AppDefaults is missing, values from a product variant
    // still apply, but neither the field widths nor the saved settings are loaded.
    LoadResultFieldWidths();
    LoadSavedSettings();
  }
}

// Reads one layer. When the key is missing or cannot be opened it fails before changing any
// setting, so the previous layer stays in force. The result says only that the key was opened, not
// that any value in it was usable.
HRESULT CLumeraComponent::LoadSettingValues(const std::string& keyPath) {
  toolkit::CRegistryKey key;
  if (!key.Exists(HKEY_LOCAL_MACHINE, keyPath.c_str()) || !key.Open(HKEY_LOCAL_MACHINE, keyPath.c_str()))
    return E_FAIL;
  ReadApplicationDefaults(key);
  key.Close();
  LoadResultFieldSettings(keyPath + "\\ResultFields");
  return S_OK;
}

// Called once for each layer, so it must not reset anything: a value that is absent here has to
// keep what an earlier layer stored.
void CLumeraComponent::ReadApplicationDefaults(toolkit::CRegistryKey& key) {
  ControlState& s = m_state;
  for (const DwordSetting& d : kDwordSettings) {
    int32_t raw = 0, value = 0;
    // A missing value, a wrong registry type and a failed check are treated alike: the row is
    // skipped and the other rows are still read.
    if (!ReadDwordValue(key, d.name, &raw) || !Checked(d.check, raw, &value)) continue;
    if (d.field)
      s.*d.field = value;
    else
      m_settings.*d.own = value;
  }
  int32_t raw = 0;
  // These values are read apart from the table because their targets are unsigned or belong to the
  // component itself. The cast keeps all 32 bits, so numbers above INT32_MAX arrive intact.
  if (ReadDwordValue(key, "SELHILITE_FRAMEFC", &raw)) s.m_nFrameFC = static_cast<uint32_t>(raw);
  if (ReadDwordValue(key, "PtGoTo_Alg", &raw)) s.m_PtGoTo_Alg = static_cast<uint32_t>(raw);
  if (ReadDwordValue(key, "RADAR_DISTANCE_UNIT", &raw) && IsValidDistanceUnit(raw)) m_radarDistanceUnit = raw;

  for (const auto& d : kDoubleSettings) {
    CString text;
    double value = 0;
    // Text such as "12.5 km" stores 12.5, while "abc" leaves the earlier value alone.
    if (key.GetString(d.name, text) && ScanDouble(text, &value)) s.*d.field = value;
  }
  CString text;
  // The entries are merged by region, so a product variant replaces only the regions it names and
  // the others keep the limits from the layer before.
  if (key.GetString("REGIONAL_MINMAXMAGS", text)) ParseRegionalMagnifications(text.view(), &m_regionMinMag, &m_regionMaxMag);
  // The optional flag records that some layer supplied the text, which the text alone could not
  // show.
  const struct {
    const char* name;
    CString* target;
    int32_t* supplied;
  } kTexts[] = {
      {"RegionList_Default", &m_regionsDefault, &s.m_bAdminRegions_Default_Supplied},
      {"RegionListProduct_Default", &m_regionsProductDefault, &s.m_bAdminRegionsProduct_Default_Supplied},
      {"RegionList_Override", &m_regionsOverride, &s.m_bAdminRegions_Override_Supplied},
      {"RegionListProduct_Override", &m_regionsProductOverride, &s.m_bAdminRegionsProduct_Override_Supplied},
      {"NAVTAB_NAME", &m_navTabName, nullptr},
      {"DefaultAnimationFile", &m_settings.defaultAnimationFile, nullptr},
      {"FIND_POIS_CATEGORY", &m_findPoisCategory, nullptr},
      {"ATW_POIS_CATEGORY", &m_atwPoisCategory, nullptr},
      {"RADAR_ANIMATION", &m_settings.radarAnimation, nullptr},
  };
  for (const auto& t : kTexts) {
    if (!key.GetString(t.name, text)) continue;
    *t.target = text;
    if (t.supplied) *t.supplied = 1;
  }
  // Unlike the regional limits, a list is replaced as a whole. A value that is present but holds
  // no positive number therefore empties the list of the earlier layer.
  const struct {
    const char* name;
    std::vector<double>* list;
  } kLists[] = {
      {"FIND_POIS_US", &m_findPoisUS},   {"FIND_POIS_METRIC", &m_findPoisMetric},
      {"FIND_POIS_NAUTICAL", &m_findPoisNautical}, {"ATW_POIS_US", &m_atwPoisUS},
      {"ATW_POIS_METRIC", &m_atwPoisMetric},       {"ATW_POIS_NAUTICAL", &m_atwPoisNautical},
  };
  for (const auto& l : kLists)
    if (key.GetString(l.name, text)) *l.list = ParsePositiveNumberList(text.str());
  if (key.GetString("RADAR_DISTANCE", text)) ParseRadarDistance(text.view(), &m_radarDistance);
  // The result is sorted and free of duplicates, and it replaces the earlier list completely.
  if (key.GetString("SuppressedOptions", text)) m_suppressedOptions = ParseSortedNumberList(text.view());
}

}  // namespace lumera
