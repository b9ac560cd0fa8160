// CLumeraComponent: the non-visual half of the find plug-in.
//
// The host creates it by ProgID, gives it its cookie and settings location, connects it, hands it the
// find control and keeps it for as long as the host runs. It owns the ControlState record and everything
// the record points to, the user's settings and search history, the search data driver and the host
// services it looked up. The control and the panes reach it only through IQuorvel_Lumera_Component::
// Message (the dispatcher, dispatcher.cpp).
//
// Every method runs on the host's UI thread inside plat::com_guard. The component is not aggregatable.
//
// Sources of this class, one concern each (the sections below name theirs): lumera_component.cpp
// (object, host sinks, lifecycle), dispatcher.cpp, control_state.cpp, settings_loader.cpp,
// saved_settings.cpp, search_history.cpp, region_lists.cpp, result_field_tables.cpp (with
// option_entries.cpp), field_widths.cpp, field_examples.cpp, result_fields.cpp, result_texts.cpp,
// search_runner.cpp, result_cache.cpp, prompts.cpp (with the item-list sink), map_reads.cpp,
// place_choice.cpp, search_names.cpp, category_lookups.cpp, host_events.cpp, progress_sink.cpp,
// item_icons.cpp, map_tags.cpp, map_view_commands.cpp, selection_highlights.cpp, result_info.cpp,
// context_menu.cpp, find_within_region.cpp, along_the_way.cpp, data_driver_tracking.cpp and the Radar's
// radar_engine.cpp, radar_timers.cpp and radar_insert_stop.cpp (with radar_directions.cpp, drive_time.cpp
// and exit_code.cpp).
#pragma once

#include <lumera/component/search_data_driver.h>
#include <lumera/packed_points.h>
#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <plat/com/variant.h>
#include <plat/mfc/collections.h>
#include <toolkit/host_binding.h>
#include <toolkit/map/map_object_ref.h>
#include <toolkit/map/map_tag.h>
#include <toolkit/map/map_tag_layer.h>
#include <toolkit/registry_key.h>
#include <typelibs/gps/gps_status.h>
#include <typelibs/host/framework.h>
#include <typelibs/lumera/control_state.h>
#include <typelibs/lumera/lumera_interfaces.h>
#include <typelibs/lumera/radar_destination.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct WDLRegionSource;  // wendle

namespace lumera {


// The host's data-driver wrapper class the component hands its driver to.
inline constexpr CLSID CLSID_QuorvelFrameworkDataDriver = {
    0x0DF80AD2, 0x12D6, 0x4F89, {0x8D, 0xDC, 0x9F, 0x13, 0x20, 0xFB, 0x1B, 0x2A}};
inline constexpr const char* kAnnotationComponentProgId = "Quorvel.TB2003.Brevand.1";

// String and icon resources of the deliverable.
inline constexpr uint32_t kStrFind = 201;
inline constexpr uint32_t kStrComponent = 207;
inline constexpr uint32_t kStrTypePlacePrompt = 236;
inline constexpr uint32_t kStrQuickSearch = 299;
inline constexpr uint32_t kIconDefaultResult = 115;
inline constexpr uint32_t kIconRadiusItems = 118;
inline constexpr uint32_t kIconAlongTheWayItems = 119;
// The map context menu (its texts are in search_strings.h): the icons of the radius and along-the-way
// items, the bitmaps of "Delete MapTa&g" and "&Find Travel POIs".
inline constexpr uint32_t kBitmapDeleteTag = 120;
inline constexpr uint32_t kBitmapTravelPois = 121;
// Registers the two menu bitmaps (13 x 13) under plat::this_module() (context_menu.cpp).
void RegisterMenuBitmaps();
// Registers the string table and icons under plat::this_module() (once per module).
void RegisterLumeraResources();
// A string of the deliverable's table ("" when missing).
std::string LumeraString(uint32_t id);

inline constexpr uint32_t kCategoryFilterCode = 0x11070000;
inline constexpr int32_t kMapClickModeRadar = 12;

// The framework services the component looks up: Connect step 2 (eleven), then step 3 (twenty-two).
enum ServiceSlot : int {
  kSvcMessageBox,
  kSvcSearchEngine,
  kSvcHostService9,
  kSvcHostService10,
  kSvcHostService11,
  kSvcHostService12,
  kSvcHostService13,
  kSvcHostService14,
  kSvcMapViewSource,
  kSvcMapViewSource2,
  kSvcHostService15,
  kSvcRoutes,  // first of step 3
  kSvcHostService1,
  kSvcRadarRouteHost,
  kSvcHostService2,
  kSvcHostService3,
  kSvcHostService4,
  kSvcSearchEngine2,
  kSvcResultMap,
  kSvcCategoryCatalog,
  kSvcCommandMenu,
  kSvcSpeech,
  kSvcHostService7,
  kSvcInfoDisplay,
  kSvcSearchHost,
  kSvcRouteEditor,
  kSvcActiveRoute,
  kSvcGpsStatus,
  kSvcGpsAdvanced,
  kSvcRoadRouter4,
  kSvcTimer,
  kSvcHostService20,
  kSvcTrackRoute,
  kServiceCount
};
inline constexpr int kFirstStep3Service = kSvcRoutes;

// One search hint's texts of the result-field settings (Hint%02ld_*).
struct LumeraHintEntry {
  CString name;
  CString shortName;
  CString animationFile;
  // Hint%02ld_RequestFlags; none when the hint has no such value (0 is a value of its own).
  std::optional<uint32_t> requestFlags;
  std::vector<int32_t> latLonFormats;
};
inline constexpr int32_t kHintCount = 27;  // hints 00..26

// The receiver of the MapTag layer's attach, detach and other notifications (the layer's owner
// callbacks). The component takes no action on any of them.
class MapTagLayerEvents final : public toolkit::MapLayerOwnerCallbacks {
 public:
  void OnLayerAttached(IUnknown*) override {}
  void OnLayerDetached(IUnknown*) override {}
  void OnLayerNotified(LONG) override {}
};

// The number of result fields (0..72) and the width of a field without one.
inline constexpr size_t kResultFieldCount = 73;
inline constexpr int32_t kNoFieldWidth = -1;

// The switches of the application defaults that live in the component, not in ControlState.
struct LumeraComponentSettings {
  int32_t allowMaximize = 1;
  CString defaultAnimationFile;
  int32_t selService = 1;
  int32_t rtClickFindPois = 0;
  int32_t rtClickAtwPois = 0;
  int32_t rtClickOrderFind = 0;
  int32_t rtClickOrderAtw = 0;
  int32_t rtClickOrderDelTag = 0;
  int32_t govForward = 2;
  int32_t govBackward = 2;
  int32_t namePreview = 1;
  int32_t ignoreNonUSAdmins = 0;
  int32_t gazInfoForMouseClick = 0;
  int32_t radarShowWarn = 1;
  CString radarAnimation;
};

class CLumeraComponent : public plat::ComObjectRoot,
                         public IQuorvelFramework_ComponentSink,
                         public IQuorvelFramework_ControlProviderSink,
                         public IQuorvelFramework_SettingsRootSink,
                         public IQuorvelFramework_FocusSink,
                         public IQuorvel_Lumera_Component,
                         public IQuorvelFramework_ProgressSink,
                         public IQuorvelFramework_FindTextSink,
                         public IQuorvelFramework_ItemListSink,
                         public IQuorvelFramework_MapViewSink2,
                         public IQuorvelFramework_RefreshSink,
                         public IQuorvelFramework_ValueChoiceSink,
                         public IQuorvelFramework_ChangeNotifySink,
                         public IQuorvelFramework_RouteChangeSink,
                         public IQuorvelFramework_MapViewSink,
                         public IQuorvelFramework_SettingChangeSink,
                         public IQuorvelFramework_UpdateBatchSink,
                         public IQuorvelFramework_OptionChangeSink,
                         public IQuorvelFramework_ContextMenuSink,
                         public IQuorvelFramework_AnnotationSink,
                         public IQuorvelFramework_TimerSink,
                         public plat::ConnectionPointContainerImpl,
                         public IQuorvelFramework_DataDriverListSink,
                         public IQuorvelFramework_DataDriverListSink2,
                         public IQuorvelFramework_DataDriverSink,
                         public IQuorvelFramework_SearchEngineSink,
                         public IQuorvelFramework_DataDriverSink2 {
 public:
  QV_COM_MAP_BEGIN(CLumeraComponent)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink2, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink3, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ControlProviderSink, IQuorvelFramework_ControlProviderSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingsRootSink, IQuorvelFramework_SettingsRootSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingsRootSink2, IQuorvelFramework_SettingsRootSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_FocusSink, IQuorvelFramework_FocusSink)
  QV_COM_ENTRY(IID_IQuorvel_Lumera_Component, IQuorvel_Lumera_Component)
  QV_COM_ENTRY(IID_IQuorvelFramework_ProgressSink, IQuorvelFramework_ProgressSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_FindTextSink, IQuorvelFramework_FindTextSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ItemListSink, IQuorvelFramework_ItemListSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSink2, IQuorvelFramework_MapViewSink2)
  QV_COM_ENTRY(IID_IQuorvelFramework_RefreshSink, IQuorvelFramework_RefreshSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ValueChoiceSink, IQuorvelFramework_ValueChoiceSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ChangeNotifySink, IQuorvelFramework_ChangeNotifySink)
  QV_COM_ENTRY(IID_IQuorvelFramework_RouteChangeSink, IQuorvelFramework_RouteChangeSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSink, IQuorvelFramework_MapViewSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SettingChangeSink, IQuorvelFramework_SettingChangeSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_UpdateBatchSink, IQuorvelFramework_UpdateBatchSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_OptionChangeSink, IQuorvelFramework_OptionChangeSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_ContextMenuSink, IQuorvelFramework_ContextMenuSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_AnnotationSink, IQuorvelFramework_AnnotationSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_TimerSink, IQuorvelFramework_TimerSink)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverListSink, IQuorvelFramework_DataDriverListSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverListSink2, IQuorvelFramework_DataDriverListSink2)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverSink, IQuorvelFramework_DataDriverSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_SearchEngineSink, IQuorvelFramework_SearchEngineSink)
  // Answered so that the host's drivers accept the advise of their second sink; it has no methods.
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverSink2, IQuorvelFramework_DataDriverSink2)
  QV_COM_MAP_END()

  CLumeraComponent();
  ~CLumeraComponent();
  HRESULT FinalConstruct();
  void FinalRelease();

  // ---- IQuorvelFramework_ComponentSink (all three versions) ----
  HRESULT SetCookie(SHORT cookie) override;
  HRESULT Connect(IUnknown* framework) override;
  HRESULT Start() override;
  HRESULT QueryFlag(SHORT* result) override;
  HRESULT Disconnect() override;
  HRESULT Stop() override;
  HRESULT ComponentAdded(SHORT cookie) override;
  HRESULT ComponentRemoved(SHORT cookie) override;
  HRESULT Idle() override { return S_OK; }
  // id 11 with a record {int32_t first; int16_t second;} whose first field is 0: second becomes the
  // WindowCookie. Any other id or record: nothing.
  HRESULT Notify(LONG id, void* data) override;

  // ---- IQuorvelFramework_ControlProviderSink ----
  HRESULT GetControlCount(SHORT* count) override;
  HRESULT GetControlInfo(SHORT index, HINSTANCE* module, LONG* captionStringId, LONG* arg4, LONG* arg5,
                         LONG* value4, LONG* arg7, BSTR* controlProgId, LONG* value6) override;
  HRESULT GetDefaultControl(SHORT* result) override;
  HRESULT AttachControl(SHORT index, SHORT windowCookie, IUnknown* control) override;
  HRESULT ActivateControl(SHORT windowCookie, SHORT flag) override;
  HRESULT ControlEvent(LONG arg, LONG event) override;

  // ---- IQuorvelFramework_SettingsRootSink (both versions) ----
  HRESULT SetRegistryKey(BSTR key) override;
  HRESULT SetProfilePaths(BSTR profile, BSTR second, LONG arg) override;
  HRESULT SetSettingsPath(BSTR path) override;
  HRESULT Placeholder6(LONG, LONG, LONG) override { return S_OK; }

  // ---- IQuorvelFramework_FocusSink ----
  HRESULT FocusFirst(SHORT windowCookie) override;
  HRESULT FocusLast(SHORT windowCookie) override;

  // ---- IQuorvel_Lumera_Component: the dispatcher ----
  HRESULT Message(LONG code, VARIANT p1, VARIANT p2, VARIANT p3, VARIANT p4, VARIANT p5, VARIANT p6,
                  VARIANT* result) override;

  // ---- Host events (host_events.cpp, along_the_way.cpp, progress_sink.cpp, prompts.cpp; the slots with
  // no use answer here) ----
  HRESULT OnSettingChanged(LONG scope, LONG id, LONG reserved, LONG value) override;
  HRESULT Placeholder4() override { return E_NOTIMPL; }  // SettingChangeSink 4
  HRESULT Method4() override { return S_OK; }  // SearchEngineSink 4 and ValueChoiceSink 4
  HRESULT Method3() override { return S_OK; }  // OptionChangeSink 3
  HRESULT OnOptionChanged(LONG scope, LONG code, BSTR text) override;
  HRESULT BeginUpdate() override;
  HRESULT EndUpdate() override;
  HRESULT OnDataChanged(LONG kind, SHORT volume, LONG extra) override;
  // RouteChangeSink 3 and 4: the active and along-the-way route state (along_the_way.cpp).
  HRESULT OnRouteChanged(SHORT present, LONG routeId, LONG changeBits) override;
  HRESULT OnRouteUpdated(LONG a, LONG routeId) override;
  HRESULT Begin(LONG delayMs) override;
  HRESULT SetFlags(SHORT percentage, SHORT firstValue, SHORT secondValue) override;
  HRESULT End() override;
  HRESULT Progress(LONG found, LONG total, LONG a, LONG b, double fraction, LONG* bContinue) override;
  HRESULT GetCount(LONG* count) override;
  HRESULT GetItem(LONG index, BSTR* text, SHORT* selected) override;
  HRESULT Method5() override { return S_OK; }  // ItemListSink 5
  HRESULT ChooseValue(LONG kind, void* record) override;
  HRESULT FindText(LONG reserved, LONG kind, VARIANT text, VARIANT option, LONG flags, VARIANT* answer) override;
  HRESULT Refresh() override;

  // ---- IQuorvelFramework_TimerSink: the Radar's timers (radar_timers.cpp) ----
  HRESULT OnTimer(SHORT id, LONG* codes, LONG count) override;

  // ---- Map view and annotation events (host_events.cpp, result_texts.cpp, context_menu.cpp) ----
  // The map moved: the selection highlights go, unless the Radar tab is selected.
  HRESULT ViewChanged(SHORT source, LONG y, LONG x) override;
  // The host's other map-move slots (5, 6, 7, 9, 11, 12, 13) do the same; 8 and 10 stay E_NOTIMPL.
  HRESULT Placeholder5() override { return ViewChanged(-1, 0, 0); }
  HRESULT Placeholder6() override { return ViewChanged(-1, 0, 0); }
  HRESULT Placeholder7() override { return ViewChanged(-1, 0, 0); }
  HRESULT Placeholder9() override { return ViewChanged(-1, 0, 0); }
  HRESULT Placeholder11() override { return ViewChanged(-1, 0, 0); }
  HRESULT Placeholder12() override { return ViewChanged(-1, 0, 0); }
  HRESULT Placeholder13() override { return ViewChanged(-1, 0, 0); }
  // The text of a result shown on the map: id bit 15 the family (0 QuickSearch sets by hint, 1 Advanced
  // sets by option number), bits 10-14 the hint or option number, bits 0-9 the index in the set.
  HRESULT GetObjectText(SHORT id, BSTR* text) override;
  // The host's annotation objects changed (a user deleted or (de)selected objects): the MapTag records
  // whose objects are gone are dropped and the counts read again (context_menu.cpp).
  HRESULT AnnotationsChanged(IUnknown* container, LONG change) override;

  // ---- Tracking of the host's point-of-interest data drivers (data_driver_tracking.cpp) ----
  // DataDriverSink: a closing tracked driver is dropped; data changes answer S_OK (E_POINTER without
  // the driver or the information).
  HRESULT DriverClosing(IUnknown* driver) override;
  HRESULT DataChanged(IUnknown* driver, void* info) override;
  HRESULT DataChanged2(IUnknown* driver, void* info) override;
  HRESULT SourceChanged(LONG, LONG, IUnknown*) override { return S_OK; }
  // DataDriverListSink: a driver whose usage has bit 0x40000000 (and not 0x04000000 without 0x10000000)
  // is tracked once, with both sinks advised on it; Removed drops a tracked driver, nothing else.
  HRESULT DataDriverAdded(LONG id, IUnknown* driver) override;
  HRESULT DataDriverRemoved(LONG cookie, IUnknown* driver) override;
  // DataDriverListSink2: the driver is examined again, and tracked or dropped by its usage now.
  HRESULT DataDriverChanged(LONG id, IUnknown* driver) override;
  // The data connections ("QVS.DataDriver.Connection" of each tracked driver's parameter set) that are
  // not null, in tracking order, as the region query takes them.
  void DataConnections(CArray<WDLRegionSource*, WDLRegionSource*>& out) const;
  size_t trackedDriverCount() const { return m_trackedDrivers.size(); }
  const std::vector<std::string>& trackedDriverNames() const { return m_trackedDriverNames; }
  bool tracksDriver(IUnknown* driver) const;

  // ---- IQuorvelFramework_SearchEngineSink ----
  HRESULT Method3(LONG a, LONG b, LONG c, LONG d, void* p) override;
  HRESULT Method5(LONG a, LONG b, LONG c, LONG d, SHORT* result) override;
  HRESULT Method6() override { return S_OK; }

  // ---- Settings, defaults and history (settings_loader.cpp and its neighbours) ----
  void SetDefaults();
  void ResetAll();
  void ResetSearchTexts(bool free, bool clear);
  void LoadAppDefaults();
  HRESULT LoadSettingValues(const std::string& keyPath);
  void LoadResultFieldSettings(const std::string& keyPath);
  void ClearResultFieldTables();
  void LoadSavedSettings();
  void SaveSavedSettings(bool withHistory);
  void LoadSearchHistory(const std::string& keyPath);
  void SaveSearchHistory(const std::string& keyPath);
  void LoadRegionLists();
  void ApplyDataSetChange(bool changed);
  void LoadFieldExamples(bool resetHistory);
  void RestoreQuickSearchExamples();
  void RestoreOptionExamples();

  // ---- Result column widths (field_widths.cpp) ----
  // Code 32: the field's width; the host's result-field service is asked once for every field still
  // without one. -1 for an invalid field or when nobody gave a width.
  int32_t GetResultFieldWidth(int32_t field);
  // Code 10: the width of the list column's field (pFieldType), kept and saved; a column outside the
  // list or without a result field is ignored.
  void SetResultFieldWidth(int32_t column, int32_t width);
  // Writes the width of the column's field; a negative column writes every field that has a width.
  void SaveResultFieldWidths(int32_t column);
  // Reads every saved width (at start, with the saved settings).
  void LoadResultFieldWidths();
  const std::array<int32_t, kResultFieldCount>& fieldWidths() const { return m_fieldWidths; }

  // ---- Result fields, browsing and the QuickSearch test (result_fields.cpp) ----
  // Code 31: the field's name, asked of the host once for every field still without one; "" for an
  // invalid field or when the host gave none.
  CString GetResultFieldName(int32_t field);
  // Code 9: the text of the list column's field for a result item (a new BSTR), null when the column is
  // outside the list, the item is null or the host gave nothing.
  BSTR GetResultFieldText(int32_t column, IUnknown* item);
  // Code 17: 1 when the hint can fill the field (the hints of limited fields ask the host's capability).
  int32_t HintHasField(int32_t hint, int32_t field);
  // Code 18: pages the current hint's place cursor of one side by `step`; the new page becomes the
  // side's current result set, the browse flags follow the cursor, and the state is republished.
  void BrowseResults(int32_t step, bool quickSearch);
  // The request flags handed to the host for a hint: its own value, or m_DefaultRequestFlags when the
  // hint has none.
  uint32_t HintRequestFlags(int32_t hint) const;
  // Code 23: 1 when the host finds the current text among the current results (QuickSearch tab: also
  // m_CurQS_SomeSuccess). Code 24: the match's value when the host finds two or more, else -1.
  int32_t TestQuickSearchText();
  int32_t GetQuickSearchValue();

  // ---- Selection highlights and the result-info layer (selection_highlights.cpp, result_info.cpp) ----
  // One record of the drawing table as the component builds it.
  struct DrawingRecord {
    uint32_t featureCode = 0;
    uint32_t id = 0;
    uint32_t requestWord = 0;
    std::string label;  // at most 255 bytes
    std::vector<PackedPoint> points;
  };
  struct InfoItem {
    int32_t value = 0;
    std::string name;
    std::vector<PackedPoint> points;  // only those inside the world window
  };
  static constexpr uint32_t kDrawingRecordKind = 12;
  static constexpr uint32_t kDrawingIdBase = 0x2000000;
  static constexpr uint32_t kDrawingAreaCode = 0x11101432;
  // Code 27: draws the outlines of the pending selection (ControlState pSelections; each entry holds one
  // reference, released here and the entry set to null) within the magnification window.
  void ApplySelectionHighlights();
  // Code 28 (and map moves): empties the drawing table when highlights are shown, asks for a redraw.
  void ClearSelectionHighlights();
  bool highlightsShown() const { return m_highlightsShown; }
  // Codes 29 and 30.
  void ClearResultInfo();
  void LoadResultInfo(const std::string& key);
  const std::string& resultInfoKey() const { return m_infoKey; }
  const std::vector<InfoItem>& resultInfoItems() const { return m_infoItems; }
  // The search region the highlights are restricted to (empty: none).
  void SetHighlightRegion(std::vector<PackedPoint> ring) { m_highlightRegion = std::move(ring); }
  // A result-info query of a kind for a key; false when the host gave nothing.
  bool QueryResultInfo(LONG kind, const std::string& key, std::vector<InfoItem>* items);
  // The parts of a result's area (records whose type code has an area query): the key built from the
  // record, the host's items for it; false when the record has no parts.
  bool QueryAreaParts(IQuorvelFramework_ResultItem* item, std::vector<InfoItem>* parts);

  // ---- Results, MapTags and highlights as the dispatcher reaches them (prompts.cpp, result_cache.cpp,
  // search_runner.cpp, map_tags.cpp, selection_highlights.cpp, result_texts.cpp, map_view_commands.cpp) ----
  int32_t ShowMessage(BSTR text, int32_t style);
  void ClearCurrentResults(bool all);
  bool RunPlaceSearch(bool quickSearch);
  void PublishResultState();
  BSTR RunOptionSearch(BSTR text, int32_t value, int32_t hint);
  void SetMapTagEditMode(bool on);
  void UpdateMapTagDisplay();
  void ShowResultMapTags(bool show);
  void ClearHighlights(bool flag);
  void DeleteAllMapTags();
  // The result text of an item: its name and, when it has one, ", " and its detail text (the result
  // service's texts 0 and 1); empty without the service or the item.
  std::string ResultText(IUnknown* item);
  // Mode 0: the name and the detail text. Mode 1: the information text, "field name: field text" for
  // each field of the current hint's field list with both texts, joined by "\r\n".
  void ResultTexts(IUnknown* item, int32_t mode, std::string* name, std::string* detail);
  void GoToResult(const LumeraRect& rect, const lumera::PackedPoint& point, int32_t value, int32_t magnification,
                  int32_t maxMagnification);
  // ---- Map context menu (context_menu.cpp) ----
  // The distance list of the current unit system: 0 metric, 1 US, 2 and 3 nautical; other systems none.
  // alongTheWay: the along-the-way list, else the travel-POI radius list.
  const std::vector<double>* SelectDistanceList(bool alongTheWay) const;
  // ContextMenuSink 3: on the map's menu (kind 1, a context named "Primary" in any case) "Delete
  // MapTa&g" (id 1) when objects are under the click, the MapTags among them attached; "&Find Travel
  // POIs" (id 2) with a "Within ..." item per radius (ids 3 + k, at most kMaxRadiusItems), under "by
  // Radius" (100) when "Along the Way" (101) with its distances (ids 11 + k, at most kMaxAlongItems) is
  // offered too. E_FAIL for another kind, no context or another menu.
  HRESULT AddItems(LONG kind, IUnknown* context, LONG reserved, LONG count = 0,
                   IUnknown* const* objects = nullptr) override;
  // ContextMenuSink 4: runs an item this component added (another kind or cookie: S_OK, nothing done).
  // S_OK only when item 1 deleted the chosen MapTag; the searches of the distance items are started
  // (option 32 by radius, option 26 along the way) and answered E_FAIL.
  HRESULT RunItem(LONG kind, IUnknown* object, SHORT cookie, LONG item, LONG x = 0, LONG y = 0) override;
  HRESULT MenuClosed() override { return E_NOTIMPL; }
  static constexpr LONG kMenuDeleteTag = 1;
  static constexpr LONG kMenuTravelPois = 2;
  static constexpr LONG kMenuFirstRadius = 3;
  static constexpr LONG kMenuFirstAlong = 11;
  static constexpr LONG kMenuByRadius = 100;
  static constexpr LONG kMenuAlongTheWay = 101;
  static constexpr size_t kMaxRadiusItems = 8;   // ids 3..10: below the along-the-way ids
  static constexpr size_t kMaxAlongItems = 89;   // ids 11..99: below the submenu ids
  // The ids the last AddItems gave the distance items, in list order.
  const std::vector<LONG>& radiusMenuIds() const { return m_radiusMenuIds; }
  const std::vector<LONG>& alongMenuIds() const { return m_alongMenuIds; }
  // The text of a distance of the current unit system's default unit ("5 mi"); empty when it cannot be
  // written.
  CString MenuDistanceText(double distance) const;
  // ContextMenuSink 7: clears the menu flag and refreshes the panes (flag 0); 8: only the refresh.
  HRESULT ClearMenuFlag() override;
  HRESULT RefreshAfterMenu() override;
  bool menuFlag() const { return m_menuFlag; }
  void SetMenuFlag(bool on) { m_menuFlag = on; }

  // ---- Result MapTags (map_tags.cpp) ----
  // Code 21: MapTagCount from the layer's objects (none: the edit mode goes off), MapTagSelectedCount
  // while editing.
  void UpdateMapTagCounts();
  // Code 20.
  void DeleteSelectedMapTags();
  // One tag by its map object (the map context menu); false when the component holds no such tag.
  bool DeleteMapTag(uint32_t id1, uint32_t id2);
  // Code 22: tags the result at the point (ZIP Code areas: inside the area) when automatic MapTags are
  // on, the request is not test-only and the result has no tag yet; *added 1 when a tag was made.
  // Answers whether automatic MapTags are on.
  bool AddMapTag(IUnknown* item, const PackedPoint& point, int32_t mode, bool callerFlag, bool testOnly,
                 int32_t* added);
  size_t mapTagCount() const { return m_mapTags.size(); }

  // ---- Item icons and host messages (item_icons.cpp) ----
  // Code 11: the icon handle's 32-bit value for a result item: of its own icon file, else of its category's
  // (0 when neither names a file).
  uint32_t ItemIcon(IUnknown* item);
  void DestroyItemIcons();
  size_t itemIconCount() const { return m_itemIcons.size(); }
  HICON defaultIcon() const { return m_defaultIcon; }
  // Code 12.
  void ShowHostMessage(BSTR text);

  // ---- Progress of long searches (progress_sink.cpp) ----
  struct ProgressState {
    uint32_t start = 0;     // GetTickCount at Begin
    uint32_t delayMs = 0;
    bool percentage = false, firstValue = false, secondValue = false;
    bool shown = false;
    bool limitAsked = false;
    HCURSOR savedCursor = nullptr;
    IUnknown* display = nullptr;  // IQuorvelFramework_ProgressDisplay, one reference from Begin to End
  };
  const ProgressState& progressState() const { return m_progress; }
  // The animation file for the progress display: the settings path as kept (ending in "\\") followed by
  // the radar's, the current hint's or the default animation name; "" when no name is set.
  CString ProgressAnimationFile() const;

  // ---- Host events (host_events.cpp) ----
  // LCTL_REFRESH_PANE to the control with the flag.
  void RefreshPanes(int32_t flag);
  // The texts of the MapTags after a format change (nothing while the component has no MapTags): the
  // results of the tags of kind 1 go to the host in a new item set to be re-formatted, then each such
  // tag's texts are built again and set on its map object.
  void ReformatMapTags();
  bool textsPending() const { return m_textsPending; }
  bool panesPending() const { return m_panesPending; }
  bool mapTagsPending() const { return m_mapTagsPending; }

  // ---- Map view commands (map_view_commands.cpp): codes 14, 15 and 16 ----
  void ZoomToRect(const LumeraRect& rect, int32_t view, int32_t magnification, int32_t maxMagnification);
  void GoToPoint(const PackedPoint& point, int32_t view, int32_t magnification, double value, bool withMagnification);
  void RadarReset();
  // Stops the Radar's repeat timer and its deferred-update timer (Disconnect and FinalRelease).
  void RadarStopTimers();
  void RadarStartTimer();
  void RadarRun(double radius);
  void RadarInsertStop(intptr_t destination);
  void ReleasePlaceCursors();

  // ---- Radar timers, the command-state toggle and Insert Stop (radar_timers.cpp, radar_insert_stop.cpp) ----
  // RadarStartTimer (code 48) kills the repeat timer and arms it with RadarTimerMS when RadarTimerEnabled
  // is set, with 1000 ms instead while a repeat is pending (a tick found a run in progress).
  // RadarStopTimer (code 49) kills it and drops a pending repeat; RadarStopTimers also kills the 150 ms
  // deferred-update timer.
  void RadarStopTimer();
  // The 150 ms one-shot that fires the component's event with the pending along-the-way route id.
  void StartDeferredUpdate();
  void StopDeferredUpdate();
  SHORT radarTimerId() const { return m_radarTimerId; }
  SHORT deferredTimerId() const { return m_deferredTimerId; }
  bool radarRepeatPending() const { return m_radarRepeatPending; }
  // The host command toggled by keyboard around a run: before each LCTL_RADAR_BEGIN, when a window has
  // the focus and CommandMenu slot 19 gives two non-zero numbers first, WM_CHAR 115 is sent to the focus
  // window and remembered; after LCTL_RADAR_CLEAR the character is sent again (once) and forgotten.
  void ToggleBeforeBegin();
  void ToggleAfterClear();
  // The GPS position as the Radar accepts it: tracking (receiver 1), latitude -90..90 and longitude
  // -180..<180 (finite), and an advanced status read that is neither 0 nor 1. False otherwise.
  bool ReadRadarGpsPosition(PackedPoint* point, int32_t* status);

  // ---- Along-the-way route state (along_the_way.cpp) ----
  // The current search hint: the QuickSearch hint with the QuickSearch tab selected, the Advanced hint
  // with the Advanced tab selected, else 0.
  int32_t CurrentSearchHint() const;
  bool IsAlongTheWayOption() const;
  bool IsRadiusGroupOption() const;
  // Why an along-the-way search cannot run yet (strings 219 and 220 with the route tab's caption), or
  // empty.
  void BuildAlongRouteMessage(CString* text);
  // Forgets the along-the-way route, resets the along-the-way result sets and, with notify, fires the
  // component's event with the forgotten route id 150 ms later. True when it forgot a route.
  bool RefreshAlongRoute(bool notify);
  void ReloadAlongRouteName();
  // The component's copy of the host's active route, read again (route-change events).
  void UpdateActiveRouteCopy(int32_t routeId);
  // The travel-POI radius list and the along-the-way list of the current unit system (null: none).
  const std::vector<double>* SelectDistanceList() const { return SelectDistanceList(false); }
  const std::vector<double>* SelectDistanceList2() const { return SelectDistanceList(true); }
  int32_t pendingAlongRouteId() const { return m_pendingAlongRouteId; }

  // ---- Radar search (radar_engine.cpp) ----
  // RadarReset and RadarRun above are codes 44 and 45: both do nothing while a run is under way (the
  // pane's pump can deliver them, or a Disconnect, from inside the run).
  bool RadarRunUnderWay() const;
  // Empties the origin, the candidate and the destination lists (destination records freed).
  void ResetRadar();
  // The run around the GPS position or the map centre within `radius` kilometres.
  void RunRadarRoutes(double radius);
  const CArray<WDLPOIInfo, WDLPOIInfo&>& radarCandidates() const { return m_radarCandidates; }
  // The text of the host's Radar button ("Cancel", or "Interrupt" while routing).
  const CString& radarButtonCaption() const { return m_radarButtonCaption; }

  // Code 38: the map's magnification when the map centre shows the named place and `magnification` is
  // not greater; else `magnification`.
  int32_t NamedPlaceMagnification(BSTR name, int32_t magnification);

  // ---- Search runner (search_runner.cpp) ----
  // RunPlaceSearch above: codes 4 and 5. RunOptionSearch above: code 35 (the out name as a new BSTR).
  void RunOptionSearch(const CString& text, bool withRegion, int32_t hint, CString* name, CString* message);
  // The map context menu's search for a name within a region: the component's own find request (kind 2)
  // with the text "name,region" and the option number; nothing when either text is empty.
  void FindWithinRegion(const CString& name, int32_t option, const CString& region);
  // The map point an option with flag 0x200 searches around (set by the map context menu; cleared at
  // Start and by the search that used it).
  void SetStoredMapPoint(const PackedPoint& point) { m_storedMapPoint = point; }
  const PackedPoint& storedMapPoint() const { return m_storedMapPoint; }

  // ---- Result-set cache (result_cache.cpp) ----
  int32_t GetCurrentHint(bool strict) const;
  LumeraAdvOption* GetCurrentAdvOption() const { return m_state.m_CurrentSearchAdvOption; }
  IUnknown* GetCurrentResultSet() const;
  int32_t GetCurrentResultCount() const;
  int32_t GetCurrentResultType() const;
  // side 427, 428, or 0 for the current one.
  int32_t GetParseCode(int32_t side) const;
  // Always consumes the caller's reference on `set` (stored, or released when not kept).
  void SetCurrentResultSet(IUnknown* set);
  void SetCurrentResultType(int32_t type);
  void SetCurrentParseCode(int32_t code);
  // Keeps one reference on the cursor (the caller keeps its own), under the current strict hint.
  void SetPlaceCursor(int32_t side, IUnknown* cursor);
  IUnknown* PlaceCursor(int32_t side, int32_t hint) const;
  void ClearQuickSearchResults(int32_t hint);
  void ClearAdvancedResults(LumeraAdvOption* option);
  void ResetSortFlags();

  // ---- Prompts and map reads (prompts.cpp, map_reads.cpp) ----
  // answer: written only when a box was shown (may be null).
  void ShowMessage(const CString& text, int32_t* answer, int32_t style);
  void ShowMessageWithCheck(const CString& text, int32_t* answer, int32_t style, const CString& checkText,
                            bool checked, bool* checkOut);
  // selection -1 none, -2 all; selected may be null.
  void ChooseFromList(const CString& prompt, const LumeraStringList& items, int32_t selection, int32_t* answer,
                      std::vector<int32_t>* selected, int32_t style);
  void SetListTitle(const CString& title) { m_listTitle = title; }
  const LumeraStringList& listItems() const { return m_listItems; }
  bool GetMapMagnification(int32_t* magnification, int32_t pair[2]);
  bool GetMapCenter(PackedPoint* point);
  bool GetMapViewRect(LumeraRect* rect);
  bool IsViewUnrotated();
  // Hands the value to the map view's value entry (which writes the view value, the rotation, into it);
  // true when the host answered success. Without the map view: false, the value unchanged.
  bool SetMapViewValue(double* value);
  bool GetViewCornerRing(std::vector<PackedPoint>* ring);
  HRESULT GetRouteShape(PackedPointArray* points, CString* name, int32_t* routeId, bool calculatedOnly);

  // ---- Place and region choice (place_choice.cpp) ----
  enum class PlaceChoice { kLeave, kCancelled, kNarrowed };
  enum class RegionChoice { kChosen, kNotChosen, kNoList };
  // Consumes *set when the answer is kCancelled or kNarrowed (set to null).
  PlaceChoice ChooseAmongPlaces(IQuorvelFramework_PlaceQuery* query, IUnknown** set, int32_t executionCode);
  RegionChoice ChooseRegion(const CString& codes, int32_t regionIndex, const CString& searchText, bool quickSearch);

  // ---- Names and route state (search_names.cpp) ----
  LumeraStringList RegionDisplayNames(const LumeraStringList& codes, bool* allUS);
  CString CategoryName(int32_t source, int32_t code);
  // The search words (any order, blank-separated) that are keywords of the category.
  LumeraStringList CategoriesOfCode(int32_t code, const LumeraStringList& words);

  // ---- Category lookups (category_lookups.cpp) ----
  // Code 33: the host's keyword match (HostService11 slot 6). On success with codes, *codes and *keys get
  // the comma-separated category codes and the keywords matched; otherwise both are emptied. True when
  // at least one category was found. Without the service both are emptied and the answer is false.
  bool FindCategories(const CString& keywords, CString* codes, CString* keys);
  // Code 34: the category's name (CategoryCatalog slot 7), CategoryName(0, code); empty on failure.
  CString GetCategoryName(int32_t code) { return CategoryName(0, code); }
  // The category's icon file name (CategoryCatalog slot 9); empty on failure or without the service.
  CString GetCategoryIconName(int32_t code);
  CString HintDisplayName(int32_t hint, bool shortName, bool withParent);
  void ReadActiveRoute(int32_t routeId);
  void ClearAlongTheWayRoute();
  double HostService14Value();

  // ---- For the host's tests and the panes ----
  ControlState& state() { return m_state; }
  const LumeraComponentSettings& settings() const { return m_settings; }
  const std::string& productCode() const { return m_productCode; }
  const std::string& registryKey() const { return m_registryKey; }
  const std::string& settingsPath() const { return m_settingsPath; }
  SHORT componentCookie() const { return m_componentCookie; }
  SHORT windowCookie() const { return m_windowCookie; }
  int32_t mapClickMode() const { return m_mapClickMode; }
  int32_t notifyValue() const { return m_notifyValue; }
  void setNotifyValue(int32_t v) { m_notifyValue = v; }
  DWORD annotationCookie() const { return m_annotationCookie; }
  IUnknown* service(ServiceSlot slot) const { return m_services[slot]; }
  IUnknown* hostDataDriver() const { return m_hostDataDriver; }
  CSearchDataDriver& searchDataDriver() { return m_searchDataDriver; }
  const std::array<LumeraHintEntry, kHintCount>& hints() const { return m_hints; }
  const LumeraStringList& quickSearchExamples() const { return m_qsExamples; }
  const LumeraStringList& quickSearchIniExamples() const { return m_qsIniExamples; }
  LumeraSearchTexts& searchTexts() { return m_searchTexts; }
  LumeraAdvOptionTable& advOptions() { return m_advOptions; }
  bool savedSettingsLoaded() const { return m_savedSettingsLoaded; }
  plat::ConnectionPoint& controlSitePoint() { return m_controlSitePoint; }
  plat::ConnectionPoint& dataDriverListPoint() { return m_dataDriverListPoint; }
  const toolkit::CHostSinkSet& sinkSet(int i) const { return *m_sinkSets[i]; }
  // The annotation object that holds the component's MapTags, and the MapTag layer that shows it.
  toolkit::CMapObjectRef& mapObject() { return m_mapObject; }
  toolkit::CMapTagLayer& mapTagLayer() { return m_mapTagLayer; }

 private:
  template <typename I>
  I* svc(ServiceSlot slot) const {
    return static_cast<I*>(static_cast<void*>(m_services[slot]));
  }
  IUnknown* OwnUnknown() { return static_cast<IQuorvelFramework_ComponentSink*>(this); }
  void InitControlState();
  void ApplySettingsRoot();
  std::string ProductCodeFromHost();
  // R with a trailing backslash, or "" when no root: then nothing touches the registry.
  std::string RegistryRoot() const;
  // R\SavedSettings\ResultFields, or "" when no root.
  std::string FieldWidthsPath() const;
  void AdviseAnnotationSink();
  void UnadviseAnnotationSink();
  IUnknown* AnnotationComponent();
  void FocusControl(SHORT windowCookie, LONG code);

  // Dispatcher helpers (dispatcher.cpp).
  void ParseQuickSearch(VARIANT* result);
  void AutoMapTagsChanged();
  void GoToResultChecked(LONG code, const VARIANT& p1, const VARIANT& p2, const VARIANT& p3, const VARIANT& p4,
                         const VARIANT& p5, const VARIANT& p6);
  void ClearSelectionHilites();
  void AddSelectionHilite(intptr_t item);
  void SpeakResult(intptr_t item);
  void CanSpeak(VARIANT* result);
  void AddResultToRoute(intptr_t item, int32_t role);
  void NotifyAttached();
  void ShowComponentWindow();

  // Settings helpers.
  void ReadApplicationDefaults(toolkit::CRegistryKey& key);

  // Search runner helpers (search_runner.cpp).
  struct SearchRun;
  bool SetUpPlaceQuery(SearchRun& run);
  void ChooseCategories(SearchRun& run);
  void StoreMatchedText(SearchRun& run, const CString& matched);
  void RememberAdvancedInput(SearchRun& run);
  void SetBrowseFlags(IUnknown* cursor);
  CString ErrorTextOr255();

  // Data-driver tracking helpers (data_driver_tracking.cpp).
  bool TrackDriver(IUnknown* identity);
  bool DropDriver(IUnknown* identity);
  void DropAllDrivers();

  // Host binding.
  IUnknown* m_framework = nullptr;
  IUnknown* m_control = nullptr;
  SHORT m_componentCookie = -1;
  SHORT m_windowCookie = -1;
  std::string m_registryKey;
  std::string m_settingsPath;
  std::string m_profilePath;
  std::string m_secondProfilePath;
  DWORD m_annotationCookie = 0;
  std::array<IUnknown*, kServiceCount> m_services{};
  toolkit::CHostSinkSet m_refreshSinks{IID_IQuorvelFramework_RefreshSink};
  toolkit::CHostSinkSet m_changeNotifySinks{IID_IQuorvelFramework_ChangeNotifySink};
  toolkit::CHostSinkSet m_settingChangeSinks{IID_IQuorvelFramework_SettingChangeSink};
  toolkit::CHostSinkSet m_updateBatchSinks{IID_IQuorvelFramework_UpdateBatchSink};
  toolkit::CHostSinkSet m_optionChangeSinks{IID_IQuorvelFramework_OptionChangeSink};
  toolkit::CHostSinkSet m_mapViewSinks{IID_IQuorvelFramework_MapViewSink};
  toolkit::CHostSinkSet m_routeChangeSinks{IID_IQuorvelFramework_RouteChangeSink};
  toolkit::CHostSinkSet m_dataDriverListSinks{IID_IQuorvelFramework_DataDriverListSink};
  toolkit::CHostSinkSet m_dataDriverListSinks2{IID_IQuorvelFramework_DataDriverListSink2};
  std::array<toolkit::CHostSinkSet*, 9> m_sinkSets{&m_refreshSinks,      &m_changeNotifySinks, &m_settingChangeSinks,
                                                   &m_updateBatchSinks,  &m_optionChangeSinks, &m_mapViewSinks,
                                                   &m_routeChangeSinks,  &m_dataDriverListSinks,
                                                   &m_dataDriverListSinks2};
  plat::ConnectionPoint m_dataDriverListPoint{this, IID_IQuorvelFramework_DataDriverListSink};
  plat::ConnectionPoint m_controlSitePoint{this, IID_IQuorvelFramework_ControlSite};

  // The record and what it points to.
  ControlState m_state{};
  LumeraSearchTexts m_searchTexts;
  CString m_resultFieldOrderQS;
  CString m_resultFieldOrderAdv;
  LumeraRect m_mbrQuickSearch;
  LumeraRect m_mbrResults;
  std::vector<uint32_t> m_suppressedOptions;
  int32_t m_radarFilter = 0;  // HFILTER
  CString m_radarDistance;
  int32_t m_radarDistanceUnit = 2;
  LumeraItineraryList m_itineraries;
  std::vector<uint8_t> m_sortFlags;
  std::vector<int32_t> m_fieldTypes;
  std::vector<uint32_t> m_selectedForRefresh;
  std::vector<IUnknown*> m_selections;
  CString m_regionsDefault;
  CString m_regionsProductDefault;
  CString m_regionsOverride;
  CString m_regionsProductOverride;
  CString m_navTabName;
  LumeraRegionMagMap m_regionMinMag;
  LumeraRegionMagMap m_regionMaxMag;
  std::vector<int32_t> m_advOptionOrder;
  LumeraAdvOptionTable m_advOptions;
  std::vector<LumeraAdvField> m_advFields;
  std::vector<double> m_findPoisUS, m_findPoisMetric, m_findPoisNautical;
  std::vector<double> m_atwPoisUS, m_atwPoisMetric, m_atwPoisNautical;
  CString m_findPoisCategory;
  CString m_atwPoisCategory;
  CString m_cdRegions;
  CString m_cdRegionsProduct;
  CString m_atwRouteName;
  CString m_activeRouteName;
  std::unique_ptr<PackedPointArray> m_atwRouteShape;
  CString m_qsDiscriminants;
  std::unique_ptr<char[]> m_inputDisplay;
  CString m_currentSearchName;
  CString m_currentFCList;
  CString m_currentKeyList;
  LumeraHintFieldMap m_hintFields;

  // Settings the component keeps itself.
  LumeraComponentSettings m_settings;
  std::array<LumeraHintEntry, kHintCount> m_hints;
  LumeraStringList m_qsExamples;     // QSEXAMPLE00..09 of the registry, newest read first
  LumeraStringList m_qsIniExamples;  // the entries of the QuickSearch list that came from the profile
  std::string m_productCode;

  // The tracked drivers (identities, one reference each), their data connections (null when a driver
  // names none) and the advise cookies of both sinks on each.
  std::vector<IUnknown*> m_trackedDrivers;
  std::vector<WDLRegionSource*> m_dataConnections;
  std::vector<std::string> m_trackedDriverNames;  // at most 1023 bytes each
  toolkit::CObjectSinkRegistry m_driverSinks;

  // The result column widths by field (-1: none); they live as long as the component. A field is asked
  // of the host at most once: `asked` also holds the fields that got a width from the user or the
  // registry.
  std::array<int32_t, kResultFieldCount> m_fieldWidths = MakeNoWidths();
  std::bitset<kResultFieldCount> m_fieldWidthAsked;
  std::array<CString, kResultFieldCount> m_fieldNames;
  bool MatchQuickSearchText(LONG* value, LONG* count);

  // Highlights and the result-info layer.
  void AddDrawingRecord(const DrawingRecord& record);
  void RedrawDrawingLayer();
  bool HighlightWindowOpen(int32_t magnification, int32_t minMag, int32_t maxMag) const;
  void BuildOutline(IQuorvelFramework_ResultItem* item, const std::string& label);
  std::unordered_map<std::string, HICON> m_itemIcons;
  bool m_menuFlag = false;  // read by nothing else; cleared by ContextMenuSink 7
  // The map context menu: the ids of the distance items of the last AddItems, and the bitmaps of items
  // 1 and 2 (loaded on first use, deleted in FinalRelease). Icons 118 and 119 are m_icons[0] and [1].
  std::vector<LONG> m_radiusMenuIds;
  std::vector<LONG> m_alongMenuIds;
  HBITMAP m_menuBitmaps[2] = {};
  bool AlongTheWayAllowed(bool onRoute) const;
  void StartMenuSearch(const CString& category, int32_t option, double distance);
  std::vector<std::unique_ptr<toolkit::MapTagRecord>> m_mapTags;
  ProgressState m_progress;
  bool m_textsPending = false;
  bool m_panesPending = false;
  bool m_mapTagsPending = false;
  bool m_highlightsShown = false;
  uint32_t m_highlightSerial = 0;
  std::vector<PackedPoint> m_highlightRegion;
  std::string m_infoKey;
  std::vector<InfoItem> m_infoItems;
  static std::array<int32_t, kResultFieldCount> MakeNoWidths() {
    std::array<int32_t, kResultFieldCount> w;
    w.fill(kNoFieldWidth);
    return w;
  }

  // Objects.
  CSearchDataDriver m_searchDataDriver;
  IQuorvelFramework_DataDriver* m_hostDataDriver = nullptr;
  int32_t m_categoryFilter = 0;  // HFILTER
  // The map: the annotation object of the MapTags (made at Connect, out of the annotation list from
  // Start) and the MapTag layer (made for the edit mode, taken down at Disconnect at the latest).
  toolkit::CMapObjectRef m_mapObject;
  MapTagLayerEvents m_mapTagLayerEvents;
  toolkit::CMapTagLayer m_mapTagLayer;
  HICON m_icons[3] = {};
  HICON m_defaultIcon = nullptr;
  BSTR m_caption = nullptr;

  // The result-set cache: per side (QuickSearch, Advanced) the sets, result types and parse codes by key
  // (the hint, or the option's address), and the place cursors by hint. One reference per set and cursor.
  struct ResultCacheSide {
    std::unordered_map<uintptr_t, IUnknown*> sets;
    std::unordered_map<uintptr_t, int32_t> types;
    std::unordered_map<uintptr_t, int32_t> parseCodes;
    std::unordered_map<int32_t, IUnknown*> cursors;
  };
  ResultCacheSide m_cacheQS;
  ResultCacheSide m_cacheAdv;
  ResultCacheSide* CacheSide(int32_t side);
  const ResultCacheSide* CacheSide(int32_t side) const;

  // The choice list the item-list sink hands to the host.
  LumeraStringList m_listItems;
  int32_t m_listSelection = -1;
  CString m_listTitle;
  PackedPoint m_storedMapPoint{0, 0};

  // The Radar's run (radar_engine.cpp).
  struct RadarRunScope;
  enum class RadarEnd { kSorted, kFinishedOnly, kNoDestination, kInterrupted };
  RadarEnd RadarRunSteps(RadarRunScope& run, double radius);
  void RadarRunEnd(RadarRunScope& run, RadarEnd end);
  RadarEnd PrepareRouter(RadarRunScope& run, double radius);
  void RouteDestination(RadarRunScope& run, const PackedPoint& centre, bool isExit, const CString& distanceText,
                        RadarDestination* d);
  void CopyRoute(const RadarDestination& last, bool isExit, const CString& distanceText, RadarDestination* d);
  void FillPlaceInformation();
  void SetRadarButtonCaption(const CString& caption);
  CArray<WDLPOIInfo, WDLPOIInfo&> m_radarCandidates;
  CString m_radarButtonCaption{"Cancel"};
  bool m_radarRunActive = false;

  // Flags.
  bool m_disconnecting = false;
  bool m_settingsRootReceived = false;
  bool m_savedSettingsLoaded = false;  // this run read SavedSettings under the current root
  int32_t m_notifyValue = 0;
  int32_t m_mapClickMode = 0;

  // The Radar's host timers (0: not armed), the pending repeat, the toggle sent, and the route id the
  // deferred event carries (radar_timers.cpp, along_the_way.cpp).
  void KillRadarTimer();
  void ArmRadarTimer(LONG ms);
  bool HostInFront();
  HRESULT RadarTick();
  // A control code without parameters to the attached control (nothing without one).
  void SendControlCode(LONG code);
  SHORT m_radarTimerId = 0;
  SHORT m_deferredTimerId = 0;
  bool m_radarRepeatPending = false;
  bool m_radarToggleSent = false;
  int32_t m_pendingAlongRouteId = 0;
};

}  // namespace lumera
