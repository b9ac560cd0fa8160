// The host's search services over their backends (a search script when one is given, then the place
// names of the location library, then the street names of the folder's host road data): the
// QuickSearch classifier and the query executor (HostService13), the place parser (HostService11), the
// executor's go-ahead (HostService12), the result service's field texts and names (HostService9), the
// default radius around a chosen point (HostService14) and the map magnification (SearchHost), with
// the place query, result set, result item and place cursor objects they hand out. Offered through
// Framework::provide_service.
#pragma once

#include <host/search/place_names.h>
#include <host/search/road_names.h>
#include <host/search/search_script.h>
#include <host/search/type_catalog.h>

#include <plat/com/unknown.h>
#include <plat/sys/sequence.h>
#include <typelibs/host/framework.h>

#include <memory>
#include <string>
#include <vector>

namespace host::search {

// The result items describe themselves for the map highlights: country and region codes, the feature
// type code (the script's `type-code`; a ZIP Code result 0x08813061; none: E_NOTIMPL, not drawn), no
// point lists (the rectangle stands for the shape), "has a position" when the point is set, and the
// area-part keys: text 0 the name, text 1 the region code, the number the first ZIP Code.
// For the result lists they also answer: texts by index (0 the name, 1 the detail text, as HostService9
// slot 21), the display rectangle (a point result's, kind 1 or a one-point rectangle, the degenerate
// rectangle at its point; else its rectangle), the feature code (the type code, 0 when none), the
// type's suggested magnification from the catalog (-1 when none), the kind (the script's `kind`, else
// 1 for places and latitude/longitude points, 2 for ZIP Code areas, 3 for streets, addresses and
// intersections), the first-choice rectangle (a kind-1 result's rectangle when it is more than a point,
// else the all-zero rectangle with S_FALSE) and the information text (the script's `info-text`, else
// empty). The result sets sort (slot 8) by a field's text without case (plat::collate_no_case;
// latitude and longitude by value), stable; direction 0 ascending, other descending; blank order 1 puts
// empty texts first, 0 and 2-5 last; and answer IQuorvelFramework_ItemSet's field order (slot 14): the
// fields sorted by, the latest first, comma-separated.

// Search hints the classifier answers.
inline constexpr LONG kHintNone = 0;
inline constexpr LONG kHintPlace = 1;
inline constexpr LONG kHintStreetAddress = 2;
inline constexpr LONG kHintZip = 3;
inline constexpr LONG kHintLatLon = 13;
inline constexpr LONG kHintIntersection = 16;

// The along-route hints: "category,distance" searched along the active route (the distance a number
// and a unit as WendleParseDistanceExpression reads it, a bare number in the unit system's distance
// unit; thousands may be grouped). The parser answers needs-route; the component sets the route's id
// and shape on the query (slots 74 and 58). The executor takes the distance the text gives (else the
// largest of the parser's distance window), kept within that window, and the category named exactly
// (else the categories its words match, HostService11 slot 6), and answers the location library's
// corridor query (PlaceNameIndex::AlongRoute) in route order; each result item carries its record ID
// and feature code (ResultItemRecord). Its log holds "executor 9 corridor(route ID, N shape points,
// D km, types CODES) -> COUNT". No distance, no route shape, no category or a failed query: E_FAIL with
// the reason as the error text.
inline constexpr LONG kHintAlongRouteCategory = 14;
inline constexpr LONG kHintAlongRoutePlace = 26;
inline bool IsAlongRouteHint(LONG hint) { return hint == kHintAlongRouteCategory || hint == kHintAlongRoutePlace; }

// The hint's name for people ("place", "street address", ...; "not understood" for 0).
const char* HintName(LONG hint);

// The QuickSearch form of a text (CP1252): ZIP Code, latitude/longitude pair, "A & B" / "A and B",
// house number and street, place name, or kHintNone without a letter or digit.
LONG ClassifyQuickSearch(const std::string& text);

// What a typed region part means, given the regions ("CCAAA" keys) whose code it is and the
// component's region lists (comma-separated CCAAA entries; "US" covers every US region; an empty list
// limits nothing): the regions of the first list, else those of the product list. One region: parse
// code 1 with its country and region; several: parse code 4 with their keys comma-separated; none in
// either list: parse code 2. No region of that code at all: parse code 1, nothing set (the search then
// finds what the name and the code find).
struct RegionPart {
  LONG parseCode = 1;
  std::string country, region;  // set for one region
  std::string candidates;       // parse code 4
};
RegionPart ResolveRegionPart(const std::vector<std::string>& keys, const std::string& regions,
                             const std::string& productRegions);

// The record behind a result item of these services: its location library record ID (0 when it has
// none) and its feature code (0 when unknown). False for an object that is not one of their items.
bool ResultItemRecord(IUnknown* item, uint32_t* recordId, uint32_t* featureCode);

class SearchServices : public plat::ComObjectRoot,
                       public IQuorvelFramework_HostService9,
                       public IQuorvelFramework_HostService10,
                       public IQuorvelFramework_HostService11,
                       public IQuorvelFramework_HostService12,
                       public IQuorvelFramework_HostService13,
                       public IQuorvelFramework_HostService14,
                       public IQuorvelFramework_SearchHost,
                       public IQuorvelFramework_CategoryCatalog {
 public:
  QV_COM_MAP_BEGIN(SearchServices)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService9, IQuorvelFramework_HostService9)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService10, IQuorvelFramework_HostService10)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService11, IQuorvelFramework_HostService11)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService12, IQuorvelFramework_HostService12)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService13, IQuorvelFramework_HostService13)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService14, IQuorvelFramework_HostService14)
  QV_COM_ENTRY(IID_IQuorvelFramework_SearchHost, IQuorvelFramework_SearchHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_CategoryCatalog, IQuorvelFramework_CategoryCatalog)
  QV_COM_MAP_END()
  // The services a host offers through this object to the find component.
  static const std::vector<IID>& iids();

  // The indexes the executor searches (borrowed; they outlive the services): places first, then the
  // streets when no place answers.
  void SetRoads(const RoadNameIndex* roads) { roads_ = roads; }
  void SetPlaces(PlaceNameIndex* places) { places_ = places; }
  // The script asked before the other backends (borrowed; null: none).
  void SetScript(const SearchScript* script) { script_ = script; }
  // The category catalog (borrowed; null: none).
  void SetCatalog(const TypeCatalog* catalog) { catalog_ = catalog; }
  // HostService14's default radius (km, default 2.0) and SearchHost's magnification (default 10).
  void SetDefaultRadius(double km) { radiusKm_ = km; }
  void SetMagnification(LONG magnification) { magnification_ = magnification; }
  // The current unit system and latitude/longitude format (the host's settings 10030 and 10060; default
  // 0 and 0): result sets made from now on, and those HostService9 slot 18 re-formats, write their
  // latitude and longitude texts in them.
  void SetFormats(LONG unitSystem, LONG latLonFormat) {
    unitSystem_ = unitSystem;
    latLonFormat_ = latLonFormat;
  }
  // A host setting changed (the host calls it before it fires the change to the components): 10030 a
  // unit system GeoUnits_ValidSystem accepts, 10060 a latitude/longitude format WDLValidLatLonFormat
  // accepts go to SetFormats; 10050 and other ids and values leave the formats as they are.
  void ChangeSetting(LONG id, LONG value);
  LONG unitSystem() const { return unitSystem_; }
  LONG latLonFormat() const { return latLonFormat_; }
  // The data volumes the search data lies on (HostService9 slot 14); none set: every volume 0 and up.
  void SetDataVolumes(std::vector<SHORT> volumes) { volumes_ = std::move(volumes); }
  // The calls received, in order, one line each ("<service> <slot> <name>(<arguments>) -> <answer>"),
  // the place queries' settings among them ("query <slot> <name>(<value>)").
  const plat::SequencedLog<std::string>& log() const { return *log_; }
  // Why the last query failed because its data could not be read (the location library's message,
  // naming the file); empty when it did not.
  const std::string& failure() const { return failure_; }
  // The last place search failed (E_FAIL: the script's fail line, a failed along-route search), not
  // merely found nothing or was stopped; its text is the last failure's text.
  bool LastSearchFailed() const { return lastSearchFailed_; }
  const std::string& LastFailureText() const { return lastError_; }

  // HostService9: the last failure's text; field texts of a result: the script's texts first, else 0
  // its name, 2/3 latitude and longitude (6 decimals), 4/5 region and country codes (places; the roads
  // carry none), 6 the ZIP Code of a one-ZIP result, 22 the feature type (the location library's type
  // name, else "Place", "ZIP Code", "Location", "Street" or "Intersection"), 25/26 the region and
  // country names, 32 a US place's or ZIP Code's county (when the folder has its postal-code file), the
  // others empty; 25/26 also as names of codes (the code itself where the location
  // library knows no name).
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT GetErrorText(BSTR* text) override;
  // Slot 5: the page `step` pages on from the cursor's (the script's `page` lists; the other backends
  // answer one page): a new result set, the cursor moved to it; a step leading off the pages answers
  // S_FALSE with no set and leaves the cursor. Progress once per result, as the executor reports it.
  HRESULT BrowsePlaces(IUnknown* cursor, LONG step, IUnknown** results, LONG requestFlags, IUnknown* progress,
                       LONG hint) override;
  // Slot 14: whether a data volume (0 and up) is one the search data lies on.
  HRESULT ConcernsVolume(SHORT volume, SHORT* concerns) override;
  // Slot 18: the set's latitude and longitude texts from now on in the current format (SetFormats).
  HRESULT ReformatResults(IUnknown* results) override;
  // Slot 21: which 0 the result's name (field 0), 1 its detail text: "region, country" of its codes,
  // else its latitude and longitude (fields 2 and 3) joined by ", ".
  HRESULT GetItemText(IUnknown* item, LONG which, BSTR* text) override;
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT Placeholder7() override { return E_NOTIMPL; }
  HRESULT Placeholder8() override { return E_NOTIMPL; }
  HRESULT Placeholder9() override { return E_NOTIMPL; }
  HRESULT Placeholder10() override { return E_NOTIMPL; }
  HRESULT Placeholder11() override { return E_NOTIMPL; }
  HRESULT Placeholder12() override { return E_NOTIMPL; }
  HRESULT Placeholder13() override { return E_NOTIMPL; }
  HRESULT Placeholder15() override { return E_NOTIMPL; }
  // No highlight layer yet: nothing to clear or add.
  HRESULT ClearHighlights(SHORT) override { return S_OK; }
  HRESULT AddHighlight(SHORT, LONG) override { return S_OK; }
  HRESULT GetFieldText(LONG field, IUnknown* item, BSTR* text) override;
  HRESULT GetRegionName(BSTR region, BSTR country, BSTR* name, BSTR* unused, LONG flag) override;
  HRESULT GetCountryName(BSTR country, BSTR* name, LONG flag) override;
  // HostService11. Slot 3: the script's outcome for the text; else a place text "name[, region[,
  // country]]" whose region part the location library knows is narrowed to that region
  // (ResolveRegionPart; parse code 2 names the region part in the message, 4 lists the candidates).
  HRESULT ParseQuery(BSTR text, LONG hint, BSTR regions, BSTR productRegions, double minDistKm, double maxDistKm,
                     LONG flags, IUnknown** query, LONG* parseCode, BYTE* needsMapArea, BYTE* needsRoute,
                     BSTR* message, LONG* regionIndex, LONG a, LONG b, LONG c, LONG d) override;
  // Slot 6: the script's match for the keywords first, else the catalog's; none: S_FALSE, empty texts.
  HRESULT MatchKeywords(BSTR keywords, BSTR* codes, BSTR* keys) override;
  // Slots 7-9, the result-info queries of kinds 1 (region parts), 3 (county), 6 (numbered area), 7 (ZIP
  // Code areas) and 10 (area parts): the script's items for the kind and key; else, for kind 7 with a
  // five-digit ZIP Code, the ZIP Code labels' rectangles of the location library (one closed frame
  // each, value the ZIP Code as a number, name "ZIP|county"). Nothing found: S_FALSE, no query, count
  // 0; another kind: E_INVALIDARG. The item names keep their "|" parts (the component cuts them).
  HRESULT OpenInfoQuery(LONG kind, BSTR key, IUnknown** query, LONG* count) override;
  HRESULT GetInfoItem(IUnknown* query, LONG index, LONG* pointCount, LONG* value, BSTR* name) override;
  HRESULT GetInfoPoint(IUnknown* query, LONG index, LONG point, QvMapPoint* packed) override;
  // Slot 11: whether the cursor has a page after and before its own.
  HRESULT GetBrowseFlags(IUnknown* cursor, SHORT* forward, SHORT* backward) override;
  // HostService10. Slot 3: capabilities 1 countries, 4 regions, 5 counties, 7 place information at a
  // point, 8 cities, 9 the field-38 group: the script's `capability` lines, else each on when the data
  // behind it is there (1, 4 and 8 with the place names, 5 with their counties, 7 with places at a point
  // and ZIP Code records (PlaceNameIndex::HasPlacesAtPoint); the host has no field 38, so 9 only from a
  // script). Slot 4: the place at the point (kind 1, its name): the script's named place, else the
  // place names' nearest city, town or village within PlaceNameIndex::kPlaceAtKm; none: S_FALSE, null.
  HRESULT QueryCapability(LONG capability, SHORT* flag) override;
  HRESULT GetPlaceAt(LONG x, LONG y, IUnknown** place) override;
  // HostService13
  HRESULT ParseQuickSearch(BSTR input, BSTR regions, BSTR productRegions, LONG* hint, SHORT* reliable,
                           BSTR* discriminants, BSTR* display, BSTR* normalised) override;
  // Slot 7: how many results of the set match the text (its part before the first comma, without
  // case) by name or by one of their ZIP Codes; *value the index of the first match (left as the
  // caller preset it when none). A set that is not one of these services': E_INVALIDARG.
  HRESULT MatchText(BSTR text, IUnknown* results, LONG hint, LONG tab, LONG* value, LONG* count) override;
  // The result fields: 0 name, 1 street address, 2/3 latitude/longitude, 4/5 region and country codes,
  // 6 ZIP Code, 22 feature type, 25/26 region and country names, 32 county or district, 33 city; other
  // numbers an empty name and width 0.
  HRESULT GetFieldName(LONG field, BSTR* name) override;
  HRESULT GetFieldWidth(LONG field, LONG* width) override;
  // Execution codes: a place name found several times (no area chosen yet) answers 4 (5 when the
  // place list was cut at its limit); a query narrowed to an area (a search rectangle or ZIP Codes)
  // answers what lies in it. Progress goes to an IQuorvelFramework_ProgressSink once per result; a
  // sink answering bContinue 0 (or a script's abort) ends the run with E_ABORT and the results so far.
  HRESULT RunQuery(IUnknown* query, IUnknown** resultSet, IUnknown** cursor, IUnknown* progress, LONG* unused,
                   LONG* executionCode, BSTR* matched) override;
  // HostService14
  HRESULT GetDefaultRadius(double* radiusKm) override;
  // The streets within `radius` kilometres of the point (the road names' Near), as a new result set.
  HRESULT GetObjectsNear(QvMapPoint point, double radius, IUnknown** set) override;
  // SearchHost
  HRESULT GetMagnification(LONG* unused, LONG* magnification) override;
  // CategoryCatalog: a category's keywords (comma-separated), name and icon file; a code that is no
  // category (or no catalog): E_INVALIDARG.
  HRESULT GetKeywords(LONG code, LONG* a, LONG* b, LONG* c, LONG* d, LONG* e, LONG* f, BSTR* keywords) override;
  HRESULT GetName(LONG code, LONG zero, BSTR* name, BSTR* unused) override;
  HRESULT GetIconFile(LONG code, BSTR* file) override;

 private:
  const RoadNameIndex* roads_ = nullptr;
  PlaceNameIndex* places_ = nullptr;
  const SearchScript* script_ = nullptr;
  const TypeCatalog* catalog_ = nullptr;
  double radiusKm_ = 2.0;
  LONG magnification_ = 10;
  LONG unitSystem_ = 0;
  LONG latLonFormat_ = 0;
  std::vector<SHORT> volumes_;
  std::string lastError_;
  std::string failure_;
  bool lastSearchFailed_ = false;
  std::shared_ptr<plat::SequencedLog<std::string>> log_ = std::make_shared<plat::SequencedLog<std::string>>();
};


}  // namespace host::search
