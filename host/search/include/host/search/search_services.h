// The host's search services over its backends (today the street names of the folder's host road
// data): the QuickSearch classifier and the query executor (HostService13), the place parser
// (HostService11), the executor's go-ahead (HostService12) and the result service's field texts
// (HostService9), with the place query, result set, result item and place cursor objects they hand out.
// Offered through Framework::provide_service.
#pragma once

#include <host/search/place_names.h>
#include <host/search/road_names.h>

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <string>

namespace host::search {

// Search hints the classifier answers.
inline constexpr LONG kHintNone = 0;
inline constexpr LONG kHintPlace = 1;
inline constexpr LONG kHintStreetAddress = 2;
inline constexpr LONG kHintZip = 3;
inline constexpr LONG kHintLatLon = 13;
inline constexpr LONG kHintIntersection = 16;

// The hint's name for people ("place", "street address", ...; "not understood" for 0).
const char* HintName(LONG hint);

// The QuickSearch form of a text (CP1252): ZIP Code, latitude/longitude pair, "A & B" / "A and B",
// house number and street, place name, or kHintNone without a letter or digit.
LONG ClassifyQuickSearch(const std::string& text);

class SearchServices : public plat::ComObjectRoot,
                       public IQuorvelFramework_HostService9,
                       public IQuorvelFramework_HostService11,
                       public IQuorvelFramework_HostService12,
                       public IQuorvelFramework_HostService13 {
 public:
  QV_COM_MAP_BEGIN(SearchServices)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService9, IQuorvelFramework_HostService9)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService11, IQuorvelFramework_HostService11)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService12, IQuorvelFramework_HostService12)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService13, IQuorvelFramework_HostService13)
  QV_COM_MAP_END()

  // The indexes the executor searches (borrowed; they outlive the services): places first, then the
  // streets when no place answers.
  void SetRoads(const RoadNameIndex* roads) { roads_ = roads; }
  void SetPlaces(PlaceNameIndex* places) { places_ = places; }

  // HostService9: the last failure's text; field texts of a result: 0 its name, 2/3 latitude and
  // longitude (6 decimals), 4/5 region and country codes (places; the roads carry none), 22 "Place",
  // "Street" or "Intersection", the others empty.
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT GetErrorText(BSTR* text) override;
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
  // HostService11
  HRESULT ParseQuery(BSTR text, LONG hint, BSTR regions, BSTR productRegions, double minDistKm, double maxDistKm,
                     LONG flags, IUnknown** query, LONG* parseCode, BYTE* needsMapArea, BYTE* needsRoute,
                     BSTR* message, LONG* regionIndex, LONG a, LONG b, LONG c, LONG d) override;
  HRESULT GetBrowseFlags(IUnknown* cursor, SHORT* forward, SHORT* backward) override;
  // HostService13
  HRESULT ParseQuickSearch(BSTR input, BSTR regions, BSTR productRegions, LONG* hint, SHORT* reliable,
                           BSTR* discriminants, BSTR* display, BSTR* normalised) override;
  // The result fields: 0 name, 1 street address, 2/3 latitude/longitude, 4/5 region and country codes,
  // 6 ZIP Code, 22 feature type, 25/26 region and country names, 32 county or district, 33 city; other
  // numbers an empty name and width 0.
  HRESULT GetFieldName(LONG field, BSTR* name) override;
  HRESULT GetFieldWidth(LONG field, LONG* width) override;
  HRESULT RunQuery(IUnknown* query, IUnknown** resultSet, IUnknown** cursor, IUnknown* progress, LONG* unused,
                   LONG* executionCode, BSTR* matched) override;

 private:
  const RoadNameIndex* roads_ = nullptr;
  PlaceNameIndex* places_ = nullptr;
  std::string lastError_;
};


}  // namespace host::search
