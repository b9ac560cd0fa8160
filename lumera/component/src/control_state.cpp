// The ControlState record at construction: its pointer fields aimed at the component's own objects and
// its run-time fields at their initial values. The settings fields get theirs from SetDefaults.
#include <lumera/component/lumera_component.h>

namespace lumera {

// Order matters: the record is reset, then filled, and SetDefaults runs last. Most pointers lead
// to members of this same object, so the record is usable only while the component lives at its
// present address.
void CLumeraComponent::InitControlState() {
  ControlState& s = m_state;
  // Has to come first, as it wipes the whole record; a field not assigned below keeps the value
  // this reset gives it.
  s = ControlState{};
  s.StructureSize = kControlStateStructureSize;
  s.SelectedSubtab = kLumeraTabQuickSearch;
  s.AutoMapTagsState = 1;
  s.pSearchForText = &m_searchTexts;
  s.m_nCurrentSortFieldQS = -1;
  s.pstrCurrentResultFieldOrderQS = &m_resultFieldOrderQS;
  s.pMBRofCurrentQuicksearchResults = &m_mbrQuickSearch;
  s.parSuppressedOptions = &m_suppressedOptions;
  s.SelectedFilterBits = -1;
  s.pRadarHFILTER = &m_radarFilter;
  s.RadarOptions = -1;
  // The record holds only the address of this text, so the starting value goes into the member
  // itself; the same holds for the distance unit and the tab name.
  m_radarDistance = "3";
  s.pstrRadarRadiusDistance = &m_radarDistance;
  m_radarDistanceUnit = 2;
  s.pRadarRadiusDistanceUnit = &m_radarDistanceUnit;
  // Each unit has its own limit, not an exact conversion of the others: 10 miles are about 16.1
  // km, and 10 nautical miles about 18.5 km.
  s.MaxDistMI = 10.0;
  s.MaxDistKM = 16.0;
  s.MaxDistNM = 10.0;
  s.LastRadarSearchGPSStatus = -1;
  s.pItins = &m_itineraries;
  s.ItinSelectionParam = -1;
  // 180000 ms is three minutes.
  s.RadarTimerMS = 180000;
  s.RadarSingleOption = 1;
  s.m_nCurrentSortFieldAdv = -1;
  s.pstrCurrentResultFieldOrderAdv = &m_resultFieldOrderAdv;
  s.parSort = &m_sortFlags;
  s.pFieldType = &m_fieldTypes;
  s.pCurResults = nullptr;
  s.parSelectedItemsForRefresh = &m_selectedForRefresh;
  s.pSelections = &m_selections;
  s.pMBRofCurrentResults = &m_mbrResults;
  s.pstrAdminRegions_Default = &m_regionsDefault;
  s.pstrAdminRegionsProduct_Default = &m_regionsProductDefault;
  s.pstrAdminRegions_Override = &m_regionsOverride;
  s.pstrAdminRegionsProduct_Override = &m_regionsProductOverride;
  m_navTabName = "Route";
  s.pstrNavTabName = &m_navTabName;
  s.pMapCCAAAtoMinMag = &m_regionMinMag;
  s.pMapCCAAAtoMaxMag = &m_regionMaxMag;
  s.pAdvOptionOrder = &m_advOptionOrder;
  s.pAdvOptions = &m_advOptions;
  s.pAdvFields = &m_advFields;
  s.parFindPOIsUS = &m_findPoisUS;
  s.parFindPOIsMetric = &m_findPoisMetric;
  s.parFindPOIsNautical = &m_findPoisNautical;
  s.parATWPOIsUS = &m_atwPoisUS;
  s.parATWPOIsMetric = &m_atwPoisMetric;
  s.parATWPOIsNautical = &m_atwPoisNautical;
  s.pstrFindPOIsCategory = &m_findPoisCategory;
  s.pstrATWPOIsCategory = &m_atwPoisCategory;
  s.pstrCDAdminRegions = &m_cdRegions;
  s.pstrCDAdminRegionsProduct = &m_cdRegionsProduct;
  s.pstrATWRouteName = &m_atwRouteName;
  s.pstrActiveRouteName = &m_activeRouteName;
  // A borrowed pointer: the smart pointer member keeps ownership, and if it is ever given another
  // object this field must be set again. The same goes for m_strInputDisplayForLastResults below.
  s.parATWRouteShapePoints = m_atwRouteShape.get();
  s.m_CurrentSearchQSDiscriminants = &m_qsDiscriminants;
  s.m_CurrentSearchAdvOption = nullptr;
  s.m_strInputDisplayForLastResults = m_inputDisplay.get();
  s.pCurrentSearchName = &m_currentSearchName;
  s.pCurrentFCListCSV = &m_currentFCList;
  s.pCurrentKeyListCSV = &m_currentKeyList;
  s.pHintToFieldMap = &m_hintFields;
  s.m_current_system = 1;
  s.m_current_llf = 0;
  s.m_bTrueBearings = 1;
  // Called after the reset above, which would otherwise clear the settings it fills in.
  SetDefaults();
}

}  // namespace lumera
