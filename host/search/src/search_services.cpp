/*
 * Implements the host's COM search services. ParseQuickSearch guesses the kind of a typed text,
 * ParseQuery turns it into a query object, the caller narrows that object with an area or a route,
 * and RunQuery searches with it and returns a result set and a browse cursor. A script entry
 * matching the text answers before the place names, the type catalog or the roads are asked.
 * Result items hold their data as a Found record and come back to the services for their texts.
 * Calls are noted in a shared log.
 */
#include <host/search/search_services.h>

#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace host::search {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool AllDigits(const std::string& s) {
  // An empty text is not a number here, so callers can pass whatever a split left over.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A signed decimal number filling the whole text.
bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  // strtod also reads "inf", "nan", hexadecimal and exponent forms. Requiring a digit and refusing
  // these letters leaves plain decimals such as "-47.1", so "1e5" is not a coordinate.
  return end == s.c_str() + s.size() && s.find_first_of("0123456789") != std::string::npos &&
         s.find_first_of("eEnNxX") == std::string::npos;
}

// The two numbers of a latitude/longitude text ("47.19, 7.80", "-47.1 -7.8"), in range.
bool LatLonOf(const std::string& text, double* lat, double* lon) {
  const size_t sep = text.find_first_of(", ");
  if (sep == std::string::npos) return false;
  const std::string a = Trim(text.substr(0, sep));
  std::string b = text.substr(sep + 1);
  // When a blank comes before the comma, as in "47.19 , 7.80", the split falls on the blank and
  // the comma leads the second part, so it is dropped here.
  b = Trim(!b.empty() && b[0] == ',' ? b.substr(1) : b);
  if (!IsNumber(a) || !IsNumber(b)) return false;
  *lat = std::strtod(a.c_str(), nullptr);
  *lon = std::strtod(b.c_str(), nullptr);
  // The range is tested here and not in ClassifyQuickSearch: "91, 8" is still classified as
  // latitude/longitude, and RunQuery then finds nothing for it.
  return std::fabs(*lat) <= 90.0 && std::fabs(*lon) <= 180.0;
}

// A letter (ASCII or CP1252 above 0x7F) or a digit.
bool HasLetterOrDigit(const std::string& s) {
  for (char c : s) {
    // The is... functions need a value in the unsigned char range; a plain char above 0x7F may be
    // negative. The bytes listed below 0xC0 are the CP1252 letters that lie outside the main
    // accented block.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || u >= 0xC0 || u == 0x8A || u == 0x8C || u == 0x8E || u == 0x9A || u == 0x9C ||
        u == 0x9E || u == 0x9F)
      return true;
  }
  return false;
}

// The text returned is newly allocated; whoever receives it frees it with SysFreeString.
BSTR NewBstr(const std::string& s) { return plat::bstr_from_cp1252(s); }

// The place query: what the parser understood and what the component set on it.
class PlaceQueryObject : public plat::ComObjectRoot, public IQuorvelFramework_PlaceQuery {
 public:
  QV_COM_MAP_BEGIN(PlaceQueryObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceQuery, IQuorvelFramework_PlaceQuery)
  QV_COM_MAP_END()
  HRESULT AddZip(BSTR zip) override {
    const std::string z = Trim(plat::bstr_to_cp1252(zip));
    Log("4 AddZip(" + z + ")");
    // A blank ZIP Code is logged but not stored, so it does not make HasArea report a chosen area.
    if (!z.empty()) zips.push_back(z);
    return S_OK;
  }
  HRESULT ClearArea() override { return Log("7 ClearArea"), zips.clear(), S_OK; }
  HRESULT GetCountry(BSTR* out) override { return Out(country, out); }
  HRESULT GetSecondRegion(BSTR* out) override { return Out(second, out); }
  HRESULT SetAdminRegion(BSTR region) override {
    admin = Trim(plat::bstr_to_cp1252(region));
    return Log("11 SetAdminRegion(" + admin + ")"), S_OK;
  }
  HRESULT GetRegion(BSTR* out) override { return Out(name, out); }
  HRESULT SetSecondRegion(BSTR region) override {
    second = Trim(plat::bstr_to_cp1252(region));
    return Log("15 SetSecondRegion(" + second + ")"), S_OK;
  }
  HRESULT SetFirstIndex(LONG index) override { return Log("17 SetFirstIndex(" + N(index) + ")"), first = index, S_OK; }
  HRESULT SetPageSize(LONG size) override { return Log("19 SetPageSize(" + N(size) + ")"), pageSize = size, S_OK; }
  // This setter and the others here that log and answer S_OK without an assignment keep no value,
  // so they do not influence the search.
  HRESULT SetForwardDepth(LONG d) override { return Log("23 SetForwardDepth(" + N(d) + ")"), S_OK; }
  HRESULT SetBackwardDepth(LONG d) override { return Log("25 SetBackwardDepth(" + N(d) + ")"), S_OK; }
  HRESULT SetSearchRect(QvMapRect r) override {
    Log("29 SetSearchRect(" + N(r.x1) + "," + N(r.y1) + "," + N(r.x2) + "," + N(r.y2) + ")");
    return rect = r, S_OK;
  }
  HRESULT GetRadius(double* km) override {
    if (!km) return E_POINTER;
    *km = radius;
    return S_OK;
  }
  HRESULT SetRadius(double km) override { return Log(plat::format("31 SetRadius(%.3f)", km)), radius = km, S_OK; }
  HRESULT SetMagnification(LONG m) override { return Log("33 SetMagnification(" + N(m) + ")"), S_OK; }
  HRESULT SetMinScore(LONG v) override { return Log("35 SetMinScore(" + N(v) + ")"), S_OK; }
  HRESULT SetMaxZipsNotify(LONG v) override { return Log("43 SetMaxZipsNotify(" + N(v) + ")"), S_OK; }
  HRESULT SetLevel(LONG v) override { return Log("45 SetLevel(" + N(v) + ")"), S_OK; }
  HRESULT SetMaxResults(LONG count) override {
    return Log("50 SetMaxResults(" + N(count) + ")"), maxResults = count, S_OK;
  }
  HRESULT SetRequestFlags(LONG v) override { return Log("62 SetRequestFlags(" + N(v) + ")"), S_OK; }
  HRESULT SetRouteShape(LONG count, const QvMapPoint* points) override {
    Log("58 SetRouteShape(" + N(count) + ")");
    // Refused before the old route is cleared, so a bad call leaves it in place. A null array is
    // fine with a count of 0, which empties the route. The points are copied, so the caller's
    // array may go away afterwards.
    if (count < 0 || (count > 0 && !points)) return E_INVALIDARG;
    routeShape.clear();
    for (LONG i = 0; i < count; ++i) routeShape.push_back({points[i].x, points[i].y});
    return S_OK;
  }
  HRESULT SetRouteId(LONG id) override { return Log("74 SetRouteId(" + N(id) + ")"), routeId = id, S_OK; }
  HRESULT GetKeywords(BSTR* keywords) override {
    if (!keywords) return E_POINTER;
    *keywords = nullptr;
    return S_OK;
  }
  HRESULT GetCategoryCount(LONG, LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  // An area chosen: a search rectangle or ZIP Codes.
  bool HasArea() const { return !zips.empty() || rect.x1 != 0 || rect.y1 != 0 || rect.x2 != 0 || rect.y2 != 0; }
  // Lying in the rectangle or sharing a ZIP Code is enough; with both set, either admits the item.
  // The corners may come in any order, the edges count as inside, and ZIP Codes compare as exact
  // texts. With no area set the answer is false, so RunQuery tests HasArea before it asks.
  bool InArea(const geoPoint& p, const std::vector<std::string>& itemZips) const {
    if (rect.x1 != 0 || rect.y1 != 0 || rect.x2 != 0 || rect.y2 != 0) {
      if (p.x >= std::min(rect.x1, rect.x2) && p.x <= std::max(rect.x1, rect.x2) && p.y >= std::min(rect.y1, rect.y2) &&
          p.y <= std::max(rect.y1, rect.y2))
        return true;
    }
    for (const std::string& z : itemZips)
      if (std::find(zips.begin(), zips.end(), z) != zips.end()) return true;
    return false;
  }
  template <typename T>
  static std::string N(T v) {
    return std::to_string(v);
  }
  void Log(const std::string& entry) {
    // The log is null until ParseQuery attaches it, and the object works without one.
    if (log) log->push_back("query " + entry);
  }
  static HRESULT Out(const std::string& value, BSTR* out) {
    if (!out) return E_POINTER;
    *out = NewBstr(value);
    return S_OK;
  }
  std::string text;     // as parsed
  std::string name;     // the place-name part
  std::string admin;    // the region part
  std::string second;   // a second region (none today)
  std::string country;  // the country part
  // ParseQuery stores the caller's hint unchanged; RunQuery chooses its sources by it.
  LONG hint = 0;
  LONG first = 0;
  LONG pageSize = 15;
  LONG maxResults = 0;
  // Four zeros stand for no rectangle, both in HasArea and in InArea.
  QvMapRect rect{0, 0, 0, 0};
  double radius = 0.0;
  std::vector<std::string> zips;
  std::shared_ptr<const ScriptEntry> scripted;  // the script's entry for the text, or null
  std::shared_ptr<plat::SequencedLog<std::string>> log;  // the services' call log
  // An along-route query (hints 14 and 26): the category text, the distance the text gives (km, 0 when
  // none), the parser's distance window and the route the component set.
  bool alongRoute = false;
  std::string category;
  double textKm = 0.0;
  double minKm = 0.0, maxKm = 0.0;
  LONG routeId = 0;
  std::vector<geoPoint> routeShape;
};

// "category,distance": the category and the distance in kilometres (a bare number in `bareUnit`;
// thousands may be grouped with commas); without a distance part the whole text is the category and
// *km stays 0.
void SplitAlongRouteText(const std::string& text, GEO_UNIT_DISTANCE bareUnit, std::string* category, double* km) {
  *category = Trim(text);
  *km = 0.0;
  // Tries the commas from left to right and takes the first whose remainder is a distance, with
  // the commas inside that remainder removed. For "fuel, 1,500" the first try is " 1500", so the
  // thousands comma is not mistaken for the separator. For "fuel, oil, 5 km" the parser sees " oil
  // 5 km" first, and " 5 km" only if it refuses that.
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', comma + 1)) {
    std::string distance = text.substr(comma + 1);
    distance.erase(std::remove(distance.begin(), distance.end(), ','), distance.end());
    double value = 0.0;
    if (WendleParseDistanceExpression(distance.c_str(), &value, bareUnit)) {
      *category = Trim(text.substr(0, comma));
      *km = value;
      return;
    }
  }
}

// One result as the executor found it.
struct Found {
  std::string name, region, country;
  geoRect rect{};
  geoPoint point{};
  LONG type = kHintStreetAddress;
  uint32_t typeCode = 0;  // the feature type code, 0 when unknown
  std::vector<std::string> zips;
  std::map<int32_t, std::string> fields;  // the script's field texts
  std::string typeName;                    // the location library's type name, when known
  std::string county;                      // a US place's county, when known
  LONG latLonFormat = 0;                   // the format of its latitude and longitude texts
  LONG unitSystem = 0;
  int32_t kind = -1;                       // the script's kind; -1: by its result type
  int32_t zoom = -1;                       // the type's suggested magnification, -1 when none
  std::string infoText;                    // the script's information text
  uint32_t recordId = 0;                   // the location library's record ID, 0 when none
};

// Declared ahead because ResultSetObject::Sort needs it, while its definition needs the complete
// ResultItemObject.
bool ItemFound(IUnknown* item, Found* found);

// Both sides must be zero: a rectangle with width but no height still counts as an area here.
bool IsPointRect(const geoRect& r) { return r.p1.x == r.p2.x && r.p1.y == r.p2.y; }

// One search result as the caller sees it. It keeps its own copy of a Found record and answers
// plain values straight from it; name and detail texts go through the services, which read the
// same record back with ItemFound.
class ResultItemObject : public plat::ComObjectRoot, public IQuorvelFramework_ResultItem {
 public:
  QV_COM_MAP_BEGIN(ResultItemObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultItem, IQuorvelFramework_ResultItem)
  QV_COM_MAP_END()
  HRESULT GetZipCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(found.zips.size());
    return S_OK;
  }
  HRESULT GetZip(LONG index, BSTR* zip) override {
    if (!zip) return E_POINTER;
    *zip = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= found.zips.size()) return E_INVALIDARG;
    *zip = NewBstr(found.zips[static_cast<size_t>(index)]);
    return S_OK;
  }
  HRESULT GetRect(QvMapRect* rect) override {
    return Put(QvMapRect{found.rect.p1.x, found.rect.p1.y, found.rect.p2.x, found.rect.p2.y}, rect);
  }
  HRESULT GetPoint(QvMapPoint* point) override { return Put(QvMapPoint{found.point.x, found.point.y}, point); }
  HRESULT GetResultType(LONG* type) override { return Put(found.type, type); }
  // The record description the map highlights read.
  HRESULT GetCountryCode(BSTR* code) override { return Out(found.country, code); }
  HRESULT GetRegionCode(BSTR* code) override { return Out(found.region, code); }
  HRESULT GetRegionCodes(BSTR* country, BSTR* subdivision) override {
    // Both pointers are tested before either text is made, so a refused call leaves no allocated
    // text behind.
    if (!country || !subdivision) return E_POINTER;
    *country = NewBstr(found.country);
    *subdivision = NewBstr(found.region);
    return S_OK;
  }
  // A record without a known type code cannot be described (E_NOTIMPL).
  HRESULT GetTypeCode(LONG* type) override {
    if (!type) return E_POINTER;
    *type = static_cast<LONG>(found.typeCode);
    return found.typeCode != 0 ? S_OK : E_NOTIMPL;
  }
  HRESULT GetShapeCount(LONG, LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT HasPosition(SHORT* has) override {
    // The packed point 0, 0 stands for no position.
    if (!has) return E_POINTER;
    *has = found.point.x != 0 || found.point.y != 0 ? 1 : 0;
    return S_OK;
  }
  // The area-part keys: text 0 the record's name, text 1 its region code; the number its first ZIP Code.
  HRESULT GetKeyText(LONG which, BSTR* text) override {
    // For another key the text is set to null and the call refused; a null pointer is caught
    // first.
    if (which != 0 && which != 1) return text ? (*text = nullptr, E_INVALIDARG) : E_POINTER;
    return Out(which == 0 ? found.name : found.region, text);
  }
  HRESULT GetKeyNumber(LONG* number) override {
    // Base 10 is given explicitly, so a leading zero does not mean octal: "04101" becomes 4101.
    // Reading stops at the hyphen of a ZIP+4 code.
    if (!number) return E_POINTER;
    *number = found.zips.empty() ? 0 : static_cast<LONG>(std::strtol(found.zips[0].c_str(), nullptr, 10));
    return S_OK;
  }
  // Text 0 the name, 1 the detail text: the services' item texts (HostService9 slot 21).
  HRESULT GetText(LONG index, BSTR* text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (!services) return index == 0 ? Out(found.name, text) : (index == 1 ? Out("", text) : E_INVALIDARG);
    // The services get this item back as an interface pointer and copy its record. They do not
    // call GetText on it, so the two cannot call each other in a circle.
    return services->GetItemText(static_cast<IQuorvelFramework_ResultItem*>(this), index, text);
  }
  HRESULT GetDisplayRect(QvMapRect* rect) override {
    // Items of kind 1 are shown at their point even when they have an area; GetFirstChoiceRect is
    // where that area can be read. Other kinds show their rectangle, or the point when the
    // rectangle is no larger than one.
    const geoRect r = Kind() == 1 || IsPointRect(found.rect) ? geoRect{found.point, found.point} : found.rect;
    return Put(QvMapRect{r.p1.x, r.p1.y, r.p2.x, r.p2.y}, rect);
  }
  HRESULT GetFeatureCode(LONG* code) override { return Put(static_cast<LONG>(found.typeCode), code); }
  HRESULT GetPreferredMagnification(LONG* magnification) override { return Put(LONG{found.zoom}, magnification); }
  HRESULT GetKind(LONG* kind) override { return Put(Kind(), kind); }
  // A place's area (its rectangle when it is more than a point); else the all-zero rectangle, which is
  // no valid rectangle.
  HRESULT GetFirstChoiceRect(QvMapRect* rect) override {
    if (!rect) return E_POINTER;
    *rect = {0, 0, 0, 0};
    if (Kind() != 1 || IsPointRect(found.rect)) return S_FALSE;
    *rect = {found.rect.p1.x, found.rect.p1.y, found.rect.p2.x, found.rect.p2.y};
    return S_OK;
  }
  HRESULT GetInfoText(BSTR* text) override { return Out(found.infoText, text); }
  // The script's kind, else by the result type: places and latitude/longitude points 1, ZIP Code areas
  // 2, streets, addresses and intersections 3, any other 0.
  LONG Kind() const {
    // A kind given by the script wins, including 0; the default of -1 leaves the choice to the
    // result type.
    if (found.kind >= 0) return found.kind;
    switch (found.type) {
      case kHintPlace:
      case kHintLatLon: return 1;
      case kHintZip: return 2;
      case kHintStreetAddress:
      case kHintIntersection: return 3;
      default: return 0;
    }
  }
  static HRESULT Out(const std::string& value, BSTR* out) {
    if (!out) return E_POINTER;
    *out = NewBstr(value);
    return S_OK;
  }
  // T is deduced from both arguments, so they must have the same type. That is why callers convert
  // first, as with LONG{found.zoom}.
  template <typename T>
  static HRESULT Put(const T& value, T* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }
  Found found;
  plat::ComPtr<IQuorvelFramework_HostService9> services;  // the texts' source, null: the name only
};

// A list of results that can be sorted in place. Sorting changes which item an index names, so
// indexes taken earlier, from MatchText for example, no longer hold afterwards.
class ResultSetObject : public plat::ComObjectRoot,
                        public IQuorvelFramework_ResultSet,
                        public IQuorvelFramework_ItemSet {
 public:
  QV_COM_MAP_BEGIN(ResultSetObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultSet, IQuorvelFramework_ResultSet)
  QV_COM_ENTRY(IID_IQuorvelFramework_ItemSet, IQuorvelFramework_ItemSet)
  QV_COM_MAP_END()
  ~ResultSetObject() {
    // Gives back the one reference the vector holds for each item; items handed out by GetItem
    // live on through their own.
    for (IUnknown* i : items) i->Release();
  }
  HRESULT GetCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(items.size());
    return S_OK;
  }
  HRESULT GetItem(LONG index, IUnknown** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return E_INVALIDARG;
    (*item = items[static_cast<size_t>(index)])->AddRef();
    return S_OK;
  }
  // A stable sort by the field's text without case (latitude and longitude by value); blank order 1
  // puts the items with an empty text first, any other value last, whatever the direction.
  HRESULT Sort(LONG field, BYTE direction, LONG blankOrder) override {
    if (field < 0 || field > 99) return E_INVALIDARG;
    struct Key {
      IUnknown* item;
      std::string text;
      double value;
    };
    // The texts are fetched once per item before sorting, because each one is a call to the
    // services and the comparison runs many times.
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (IUnknown* i : items) {
      Key k{i, "", 0.0};
      BSTR text = nullptr;
      // Without services, or when the call fails, the text stays empty and the item sorts as a
      // blank. SysFreeString accepts the null that remains in that case.
      if (services && SUCCEEDED(services->GetFieldText(field, i, &text))) k.text = plat::bstr_to_cp1252(text);
      SysFreeString(text);
      Found f;
      // Coordinates compare as numbers taken from the packed point; as texts "10" would come
      // before "9". Whether the item is blank still depends on its text.
      if ((field == 2 || field == 3) && ItemFound(i, &f)) {
        const lumera::DoublePair d = lumera::UnpackDegrees(lumera::PackedPoint{f.point.x, f.point.y});
        k.value = field == 2 ? d.lat : d.lon;
      }
      keys.push_back(std::move(k));
    }
    const bool byValue = field == 2 || field == 3;
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
      const bool blankA = a.text.empty(), blankB = b.text.empty();
      // Settled before the direction is looked at, so a descending sort does not move the blanks.
      // With blank order 1, a blank against a filled text gives true and goes first; with 0 the
      // filled one does. Two blanks count as equal, which the sort needs for a consistent order.
      if (blankA || blankB) return blankA != blankB && (blankA == (blankOrder == 1));
      const int order = byValue ? (a.value < b.value ? -1 : a.value > b.value ? 1 : 0)
                                : plat::collate_no_case(a.text, b.text);
      // Both directions compare strictly, so equal items keep their earlier order when descending
      // as well.
      return direction == 0 ? order < 0 : order > 0;
    });
    // The pointers are only rearranged, and each goes back exactly once, so no reference count
    // changes.
    for (size_t n = 0; n < keys.size(); ++n) items[n] = keys[n].item;
    // The field moves to the front instead of being listed twice: sorting by 0, then 4, then 0
    // again leaves "0,4". Since the sort is stable, the earlier fields act as tie-breakers in this
    // order.
    order.erase(std::remove(order.begin(), order.end(), field), order.end());
    order.insert(order.begin(), field);
    return S_OK;
  }
  // "sort field,...": the fields sorted by, the latest first; empty before any sort.
  HRESULT GetFieldOrder(BSTR* text) override {
    if (!text) return E_POINTER;
    std::string joined;
    for (LONG f : order) joined += (joined.empty() ? "" : ",") + std::to_string(f);
    *text = NewBstr(joined);
    return S_OK;
  }
  std::vector<IUnknown*> items;  // one reference each
  std::vector<LONG> order;
  plat::ComPtr<IQuorvelFramework_HostService9> services;  // the field texts' source, null: none
};

// The position in a paged script answer. Page 0 is the entry's first answer and page p its pages[p
// - 1]; without an entry there is a single page and nowhere to move. RunQuery creates it and
// BrowsePlaces moves it.
class PlaceCursorObject : public plat::ComObjectRoot, public IQuorvelFramework_PlaceCursor {
 public:
  QV_COM_MAP_BEGIN(PlaceCursorObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceCursor, IQuorvelFramework_PlaceCursor)
  QV_COM_MAP_END()
  size_t pages() const { return entry ? 1 + entry->pages.size() : 1; }
  // Needs an entry and p below pages(). BrowsePlaces meets both, since it asks only after a move,
  // and with one page no move is possible.
  const std::vector<ScriptRecord>& records(size_t p) const {
    return p == 0 ? entry->first.records : entry->pages[p - 1];
  }
  std::shared_ptr<const ScriptEntry> entry;  // the script's entry whose pages it walks, or null (one page)
  size_t page = 0;
};

// The items of a result-info query.
class InfoQueryObject : public plat::ComObjectRoot, public IQuorvelFramework_PlaceCursor {
 public:
  // This object offers the same interface as the browse cursor. The dynamic_cast in OwnObject
  // tells the two apart, so a browse cursor given to GetInfoItem is refused.
  QV_COM_MAP_BEGIN(InfoQueryObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceCursor, IQuorvelFramework_PlaceCursor)
  QV_COM_MAP_END()
  std::vector<ScriptInfoPart> parts;
};

// The region object of a place: slot 14 its name.
class PlaceRegionImpl : public plat::ComObjectRoot, public IQuorvelFramework_PlaceRegion {
 public:
  QV_COM_MAP_BEGIN(PlaceRegionImpl)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceRegion, IQuorvelFramework_PlaceRegion)
  QV_COM_MAP_END()
  HRESULT GetRegionName(BSTR* text) override {
    if (!text) return E_POINTER;
    *text = NewBstr(name);
    return S_OK;
  }
  std::string name;
};

// The place object of HostService10 slot 4: a named place (kind 1), its region (slot 103) and its phone
// (slot 83: empty, the host has no phone numbers of places).
class PlaceObjectImpl : public plat::ComObjectRoot, public IQuorvelFramework_PlaceObject {
 public:
  QV_COM_MAP_BEGIN(PlaceObjectImpl)
  QV_COM_ENTRY(IID_IQuorvelFramework_PlaceObject, IQuorvelFramework_PlaceObject)
  QV_COM_MAP_END()
  HRESULT Placeholder3() override { return E_NOTIMPL; }
  HRESULT Placeholder4() override { return E_NOTIMPL; }
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT GetKind(LONG* kind) override {
    if (!kind) return E_POINTER;
    *kind = 1;
    return S_OK;
  }
  // which 0: the name.
  HRESULT GetName(LONG which, BSTR* text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (which != 0) return E_INVALIDARG;
    *text = NewBstr(name);
    return S_OK;
  }
  HRESULT GetPhone(BSTR* phone) override {
    if (!phone) return E_POINTER;
    *phone = NewBstr("");
    return S_OK;
  }
  HRESULT GetRegion(IUnknown** region) override {
    if (!region) return E_POINTER;
    *region = nullptr;
    plat::ComObject<PlaceRegionImpl>* r = nullptr;
    // Each call makes a new region object whose first reference goes to the caller. *region is
    // already null, so a failed creation leaves nothing to release.
    if (FAILED(plat::CreateObject(&r)) || !r) return E_OUTOFMEMORY;
    r->name = regionName;
    *region = static_cast<IQuorvelFramework_PlaceRegion*>(r);
    return S_OK;
  }
  std::string name;
  std::string regionName;  // the place's region code ("ME"), empty when unknown
};

// The type code and record ID stay 0, because a plain name search sets neither; an item like that
// answers E_NOTIMPL to GetTypeCode. The ZIP Code and along-route searches add their codes after
// this call.
Found FromPlace(const Place& p, LONG type) {
  Found f;
  f.name = p.name;
  f.region = p.state;
  f.country = p.country;
  f.rect = p.rect;
  f.point = p.point;
  f.type = type;
  f.typeName = p.type;
  f.county = p.county;
  return f;
}

// The type name and county are left empty, so GetFieldText derives the type text from the result
// type unless the script gives field 22 itself.
Found FromScript(const ScriptRecord& r) {
  Found f;
  f.name = r.name;
  f.region = r.region;
  f.country = r.country;
  f.rect = r.rect;
  f.point = r.point;
  f.type = r.type;
  f.typeCode = r.typeCode;
  f.zips = r.zips;
  f.fields = r.fields;
  f.kind = r.kind;
  f.infoText = r.infoText;
  return f;
}

// The one object behind an interface pointer of these services, or null for another object.
template <typename Own, typename Face>
Own* OwnObject(IUnknown* unknown, REFIID iid) {
  // The interface query finds the right base and the dynamic_cast confirms the class. The
  // reference taken here is released on return, so the raw pointer is good only while the caller
  // holds the object.
  if (!unknown) return nullptr;
  plat::ComPtr<Face> face;
  if (FAILED(unknown->QueryInterface(iid, face.put_void())) || !face) return nullptr;
  return dynamic_cast<Own*>(face.get());
}

// What the roads hold for a query text: the part before the first comma (the roads carry no regions),
// for an intersection its two streets' crossings, for a street address the street without its number.
std::vector<Street> FindStreets(const RoadNameIndex& roads, const std::string& text, LONG hint) {
  const std::string head = Trim(text.substr(0, text.find(',')));
  if (hint == kHintIntersection) {
    // The joints are tried in this order, and the first one present splits the text: "Main St &
    // Oak Ave" asks for the crossings of "Main St" and "Oak Ave". An intersection text without a
    // joint finds nothing.
    for (const char* joint : {" & ", " and ", " AND ", " And "}) {
      const size_t at = head.find(joint);
      if (at != std::string::npos) return roads.FindCrossings(head.substr(0, at), head.substr(at + std::strlen(joint)));
    }
    return {};
  }
  if (hint == kHintStreetAddress) {
    const size_t blank = head.find(' ');
    // "12 Main St, ME" is cut to "12 Main St" above and looked up as "Main St". A first word that
    // is not all digits stays part of the name.
    if (blank != std::string::npos && AllDigits(head.substr(0, blank))) return roads.Find(head.substr(blank + 1));
  }
  return roads.Find(head);
}

// The record a result item of these services stands for; false for another object.
bool ItemFound(IUnknown* item, Found* found) {
  if (!item) return false;
  IQuorvelFramework_ResultItem* face = nullptr;
  if (FAILED(item->QueryInterface(IID_IQuorvelFramework_ResultItem, reinterpret_cast<void**>(&face))) || !face)
    return false;
  auto* own = dynamic_cast<ResultItemObject*>(face);
  // The record is copied, so changing *found does not touch the item. ReformatResults uses
  // OwnObject instead because it has to change the item itself.
  if (own) *found = own->found;
  face->Release();
  return own != nullptr;
}

Found FromStreet(const Street& s, LONG type) {
  Found f;
  f.name = s.name;
  f.rect = s.rect;
  f.point = s.point;
  f.type = type;
  return f;
}

// The parts of "name[, region[, country]]": a second part of one to three characters is a region code,
// a third part the country (its code or its name).
void SplitPlaceText(const std::string& text, std::string* name, std::string* region, std::string* country) {
  // "Portland, ME, US" gives all three parts. A second part longer than three characters goes into
  // none of the outputs, and parts after the third are ignored. Outputs without a part keep what
  // they held. Splitting yields at least one part, so parts[0] exists even for an empty text.
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    parts.push_back(Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *name = parts[0];
  if (parts.size() > 1 && parts[1].size() >= 1 && parts[1].size() <= 3) *region = parts[1];
  if (parts.size() > 2) *country = parts[2];
}

// The new object starts with one reference, which the caller hands out, puts into a set or
// releases; nothing here adds a second.
template <typename T>
T* Make() {
  plat::ComObject<T>* o = nullptr;
  plat::CreateObject(&o);
  return o;
}


// Progress to the sink once per result (of `count`); a sink answering bContinue 0, or the script's abort
// after `abortAfter` results, ends it with E_ABORT and *kept the results that count.
HRESULT ReportProgress(IUnknown* progress, size_t count, int32_t abortAfter, size_t* kept) {
  plat::ComPtr<IQuorvelFramework_ProgressSink> sink;
  // Progress is optional: an object that is not a sink is treated like none, and the loop still
  // runs for the script's abort.
  if (progress && FAILED(progress->QueryInterface(IID_IQuorvelFramework_ProgressSink, sink.put_void()))) sink.reset();
  *kept = count;
  for (size_t i = 0; i < count; ++i) {
    // Tested before the result is reported. With five results and abortAfter 3, three are reported
    // and three kept; with 0 none is. A limit equal to the count is not reached in this loop, and
    // RunQuery deals with that case.
    if (abortAfter >= 0 && static_cast<int64_t>(i) >= abortAfter) {
      *kept = i;
      return E_ABORT;
    }
    if (!sink) continue;
    // Starts as 1, so a sink that leaves the value alone lets the run continue.
    LONG go = 1;
    sink->Progress(static_cast<LONG>(i + 1), static_cast<LONG>(count), 0, 0,
                   static_cast<double>(i + 1) / static_cast<double>(count), &go);
    if (go == 0) {
      *kept = i + 1;
      return E_ABORT;
    }
  }
  return S_OK;
}

// The set and its items take their texts from the services, each item its type's magnification from
// the catalog.
void Bind(ResultSetObject* set, IQuorvelFramework_HostService9* services, const TypeCatalog* catalog) {
  set->services = plat::ComPtr<IQuorvelFramework_HostService9>(services);
  for (IUnknown* i : set->items) {
    // The items were stored through their ResultItem interface, and this cast has to go back
    // through the same one. Storing them by way of another base would make the pointer wrong here.
    auto* item = dynamic_cast<ResultItemObject*>(static_cast<IQuorvelFramework_ResultItem*>(i));
    if (!item) continue;
    item->services = plat::ComPtr<IQuorvelFramework_HostService9>(services);
    // Looked up only while the magnification is still unset and the record has a type code.
    if (item->found.zoom < 0 && catalog && item->found.typeCode != 0) item->found.zoom = catalog->Zoom(item->found.typeCode);
  }
}

// A new result set (one reference) of the records, their texts in the given formats.
ResultSetObject* MakeSet(const std::vector<Found>& found, LONG latLonFormat, LONG unitSystem) {
  auto* set = Make<ResultSetObject>();
  for (const Found& f : found) {
    auto* item = Make<ResultItemObject>();
    item->found = f;
    // The formats are copied into each item, so its texts stay as they are when a setting changes,
    // until ReformatResults writes the new ones.
    item->found.latLonFormat = latLonFormat;
    item->found.unitSystem = unitSystem;
    set->items.push_back(static_cast<IQuorvelFramework_ResultItem*>(item));
  }
  return set;
}

}  // namespace

const char* HintName(LONG hint) {
  switch (hint) {
    case kHintPlace: return "place";
    case kHintStreetAddress: return "street address";
    case kHintZip: return "ZIP Code";
    case kHintLatLon: return "latitude/longitude";
    case kHintIntersection: return "intersection";
    default: return "not understood";
  }
}

LONG ClassifyQuickSearch(const std::string& input) {
  // The tests run from the most specific form to the loosest, and their order matters. "47 7"
  // would pass as a house number and a street, so the number pair comes before it. "12 Main St &
  // Oak Ave" also begins with a house number, so the joint is looked for first. What no test
  // claims is a place.
  const std::string text = Trim(input);
  if (!HasLetterOrDigit(text)) return kHintNone;
  // ZIP Code: five digits or ZIP+4.
  if ((text.size() == 5 && AllDigits(text)) ||
      (text.size() == 10 && text[5] == '-' && AllDigits(text.substr(0, 5)) && AllDigits(text.substr(6))))
    return kHintZip;
  // Two signed decimal numbers, separated by a comma and/or blanks.
  size_t sep = text.find_first_of(", ");
  if (sep != std::string::npos) {
    const std::string a = Trim(text.substr(0, sep));
    std::string b = text.substr(sep + 1);
    // For "47," the second part is empty; reading b[0] then gives the string's terminator, and
    // IsNumber refuses the empty text.
    b = Trim(b[0] == ',' ? b.substr(1) : b);
    if (IsNumber(a) && IsNumber(b)) return kHintLatLon;
  }
  // Only the part before the first comma is searched, so a joint in a region or country name does
  // not make an intersection.
  const std::string head = text.substr(0, text.find(','));
  if (head.find(" & ") != std::string::npos || head.find(" and ") != std::string::npos) return kHintIntersection;
  // A house number and a street.
  const size_t blank = text.find(' ');
  if (blank != std::string::npos && AllDigits(text.substr(0, blank)) && HasLetterOrDigit(text.substr(blank + 1)))
    return kHintStreetAddress;
  return kHintPlace;
}

// Gives the reason of the latest RunQuery, which clears the text when it starts; after a
// successful run it is empty.
HRESULT SearchServices::GetErrorText(BSTR* text) {
  if (!text) return E_POINTER;
  *text = NewBstr(lastError_);
  return S_OK;
}

HRESULT SearchServices::GetFieldText(LONG field, IUnknown* item, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  Found found;
  if (!ItemFound(item, &found)) return E_INVALIDARG;
  // A field text from the script goes before anything derived, even when it is empty.
  auto scripted = found.fields.find(field);
  if (scripted != found.fields.end()) {
    *text = NewBstr(scripted->second);
    return S_OK;
  }
  const lumera::DoublePair d = lumera::UnpackDegrees(lumera::PackedPoint{found.point.x, found.point.y});
  std::string value;
  if (field == 0) value = found.name;
  if (field == 4) value = found.region;
  if (field == 5) value = found.country;
  // Answered only when there is exactly one ZIP Code; with several the field stays empty. A field
  // number without a source here also gives an empty text and S_OK.
  if (field == 6 && found.zips.size() == 1) value = found.zips[0];
  if (field == 22 && !found.typeName.empty())
    value = found.typeName;
  else if (field == 22)
    value = found.type == kHintPlace          ? "Place"
            : found.type == kHintIntersection ? "Intersection"
            : found.type == kHintZip          ? "ZIP Code"
            : found.type == kHintLatLon       ? "Location"
                                              : "Street";
  if (field == 32) value = found.county;
  if (field == 25 && places_) value = places_->RegionName(found.country, found.region);
  if (field == 26 && places_) value = places_->CountryName(found.country);
  if (field == 2 || field == 3) {
    // Uses the formats stored in the item, not the services' current ones, so the items of one set
    // agree with each other after a setting changes.
    CString lat, lon, third;
    WDLFormatLatLon_Auto(d.lat, d.lon, lat, lon, 0, 0, 0, found.latLonFormat, WDLDatum(), FALSE, third, 0,
                         found.unitSystem, "", 0);
    value = static_cast<const char*>(field == 2 ? lat : lon);
    // A point outside the globe's range keeps its plain degrees.
    if (value.empty()) value = plat::format("%.6f", field == 2 ? d.lat : d.lon);
  }
  *text = NewBstr(value);
  return S_OK;
}

HRESULT SearchServices::GetRegionName(BSTR region, BSTR country, BSTR* name, BSTR* unused, LONG) {
  if (!name) return E_POINTER;
  if (unused) *unused = nullptr;
  const std::string r = Trim(plat::bstr_to_cp1252(region)), c = Trim(plat::bstr_to_cp1252(country));
  // A code without a known name, or a host without place names, answers the trimmed code itself.
  // GetCountryName does the same.
  std::string known = places_ ? places_->RegionName(c, r) : "";
  *name = NewBstr(known.empty() ? r : known);
  return S_OK;
}

HRESULT SearchServices::GetCountryName(BSTR country, BSTR* name, LONG) {
  if (!name) return E_POINTER;
  const std::string c = Trim(plat::bstr_to_cp1252(country));
  std::string known = places_ ? places_->CountryName(c) : "";
  *name = NewBstr(known.empty() ? c : known);
  return S_OK;
}

HRESULT SearchServices::MatchKeywords(BSTR keywords, BSTR* codes, BSTR* keys) {
  if (!codes || !keys) return E_POINTER;
  *codes = *keys = nullptr;
  const std::string words = Trim(plat::bstr_to_cp1252(keywords));
  // The script is asked first, and an entry there is final even if its texts are empty. When
  // neither the script nor the catalog knows the words the answer is S_FALSE with both texts null.
  if (const ScriptKeywords* k = script_ ? script_->FindKeywords(words) : nullptr) {
    *codes = NewBstr(k->codes);
    *keys = NewBstr(k->keys);
    return S_OK;
  }
  std::string c, k;
  if (!catalog_ || !catalog_->Match(words, &c, &k)) return S_FALSE;
  *codes = NewBstr(c);
  *keys = NewBstr(k);
  return S_OK;
}

HRESULT SearchServices::GetKeywords(LONG code, LONG*, LONG*, LONG*, LONG*, LONG*, LONG*, BSTR* keywords) {
  if (!keywords) return E_POINTER;
  *keywords = nullptr;
  std::string text;
  // Codes arrive as signed values, and the cast restores those with the top bit set. An unknown
  // code and a missing catalog both give E_INVALIDARG with a null text, here as in GetName and
  // GetIconFile.
  if (!catalog_ || !catalog_->Keywords(static_cast<uint32_t>(code), &text)) return E_INVALIDARG;
  *keywords = NewBstr(text);
  return S_OK;
}

HRESULT SearchServices::GetName(LONG code, LONG, BSTR* name, BSTR* unused) {
  if (!name) return E_POINTER;
  *name = nullptr;
  if (unused) *unused = nullptr;
  std::string text;
  if (!catalog_ || !catalog_->Name(static_cast<uint32_t>(code), &text)) return E_INVALIDARG;
  *name = NewBstr(text);
  return S_OK;
}

HRESULT SearchServices::GetIconFile(LONG code, BSTR* file) {
  if (!file) return E_POINTER;
  *file = nullptr;
  std::string text;
  if (!catalog_ || !catalog_->IconFile(static_cast<uint32_t>(code), &text)) return E_INVALIDARG;
  *file = NewBstr(text);
  return S_OK;
}

HRESULT SearchServices::GetDefaultRadius(double* radiusKm) {
  if (!radiusKm) return E_POINTER;
  *radiusKm = radiusKm_;
  return S_OK;
}

// Streets with a stored point within `radius` kilometres, as street address results. Without
// roads, or with none near, the caller still gets a set, an empty one.
HRESULT SearchServices::GetObjectsNear(QvMapPoint point, double radius, IUnknown** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  auto* results = Make<ResultSetObject>();
  if (roads_)
    for (const Street& s : roads_->Near(geoPoint{point.x, point.y}, radius)) {
      auto* item = Make<ResultItemObject>();
      item->found = FromStreet(s, kHintStreetAddress);
      results->items.push_back(static_cast<IQuorvelFramework_ResultItem*>(item));
    }
  log_->push_back(plat::format("HostService14 4 GetObjectsNear(%08x, %08x, %.2f) -> %d", point.x, point.y, radius,
                               static_cast<int>(results->items.size())));
  Bind(results, this, catalog_);
  *set = static_cast<IQuorvelFramework_ResultSet*>(results);
  return S_OK;
}

HRESULT SearchServices::GetMagnification(LONG* unused, LONG* magnification) {
  if (!magnification) return E_POINTER;
  if (unused) *unused = 0;
  *magnification = magnification_;
  return S_OK;
}

// Builds the query object and tells the caller what else it needs. The text is split as a place
// first; a script entry, the region tables or the along-route form then adjust the parts. An
// unusable text is reported through *parseCode, not through the return value.
HRESULT SearchServices::ParseQuery(BSTR text, LONG hint, BSTR regions, BSTR productRegions, double minDistKm,
                                   double maxDistKm, LONG,
                                   IUnknown** query,
                                   LONG* parseCode, BYTE* needsMapArea, BYTE* needsRoute, BSTR* message,
                                   LONG* regionIndex, LONG, LONG, LONG, LONG) {
  if (!query || !parseCode) return E_POINTER;
  *query = nullptr;
  if (needsMapArea) *needsMapArea = 0;
  if (needsRoute) *needsRoute = 0;
  if (message) *message = nullptr;
  if (regionIndex) *regionIndex = -1;
  // The optional outputs have been reset above, so a caller finds defined values on every path
  // past the pointer check.
  const std::string words = Trim(plat::bstr_to_cp1252(text));
  auto* q = Make<PlaceQueryObject>();
  q->text = words;
  q->hint = hint;
  q->log = log_;
  SplitPlaceText(words, &q->name, &q->admin, &q->country);
  *query = static_cast<IQuorvelFramework_PlaceQuery*>(q);
  *parseCode = HasLetterOrDigit(words) ? 1 : 0;
  // The query shares ownership of the entry, so RunQuery answers from the same one even if the
  // script is replaced in between.
  if (script_) q->scripted = script_->Find(words);
  // A country part is a code or a name; a typed region part is matched against the regions the
  // reference tables know (within the typed country, else through the region lists).
  if (!q->scripted && !q->country.empty() && q->country.size() != 2)
    q->country = places_ ? places_->CountryCode(q->country) : "";
  // Resolves a typed region for place searches that no script entry answers. The filter and the
  // lists both work on keys made of a two-letter country code followed by the region code.
  if (!q->scripted && places_ && places_->on() && hint == kHintPlace && !q->admin.empty()) {
    std::vector<std::string> keys = places_->RegionKeys(q->admin);
    std::string country = q->country;
    // The typed country is put in upper case, and the rfind below is a starts-with test: for "us"
    // the key "USME" stays and keys of other countries go.
    for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!country.empty())
      keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const std::string& k) { return k.rfind(country, 0) != 0; }),
                 keys.end());
    // With a country typed, that alone narrows the keys, and empty lists are passed so that the
    // caller's region lists cannot overrule it.
    const RegionPart part = country.empty()
                                ? ResolveRegionPart(keys, plat::bstr_to_cp1252(regions), plat::bstr_to_cp1252(productRegions))
                                : ResolveRegionPart(keys, "", "");
    *parseCode = part.parseCode;
    // A single match replaces the typed text with the codes. When no key was known at all,
    // part.country is empty and the typed region stays for the search.
    if (part.parseCode == 1 && !part.country.empty()) {
      q->country = part.country;
      q->admin = part.region;
    } else if (part.parseCode == 2) {
      if (message) *message = NewBstr(q->admin);
    } else if (part.parseCode == 4) {
      // Several regions fit, so the message carries their keys, separated by commas, for the
      // caller to offer.
      if (message) *message = NewBstr(part.candidates);
      if (regionIndex) *regionIndex = 1;
    }
  }
  if (!q->scripted && IsAlongRouteHint(hint)) {
    // "category,distance" along the active route: the component sets the route on the query.
    q->alongRoute = true;
    // SplitPlaceText has taken the distance for a region: for "fuel,5" it stored "5". The comma
    // means something else here, so both parts are cleared.
    q->admin.clear();
    q->country.clear();
    SplitAlongRouteText(words, GeoUnits_DefUnitFromSys(unitSystem_), &q->category, &q->textKm);
    // The window is only stored here; RunAlongRoute applies it once the component has set the
    // route.
    q->minKm = minDistKm;
    q->maxKm = maxDistKm;
    *parseCode = HasLetterOrDigit(q->category) ? 1 : 0;
    if (needsRoute) *needsRoute = 1;
  }
  // Runs last so that the script's values replace the ones worked out above. The region step is
  // skipped for scripted queries, so *message is still null here and no text is lost by assigning
  // it.
  if (const ScriptEntry* e = q->scripted.get()) {
    *parseCode = e->parseCode;
    if (needsMapArea) *needsMapArea = e->needsMapArea ? 1 : 0;
    if (needsRoute) *needsRoute = e->needsRoute ? 1 : 0;
    if (message && !e->message.empty()) *message = NewBstr(e->message);
    if (regionIndex) *regionIndex = e->regionIndex;
  }
  log_->push_back("parser 3 ParseQuery(" + words + "," + std::to_string(hint) + ") -> " + std::to_string(*parseCode));
  return S_OK;
}

namespace {

// The keys one of a list's entries covers (an entry is a key or a key's first characters).
std::vector<std::string> Covered(const std::vector<std::string>& keys, const std::string& list) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    std::string e = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!e.empty()) entries.push_back(e);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // An empty list sets no limit and covers all the keys. ResolveRegionPart then does not reach its
  // second list.
  if (entries.empty()) return keys;
  std::vector<std::string> covered;
  for (const std::string& k : keys)
    for (const std::string& e : entries)
      if (k.rfind(e, 0) == 0) {
        // One fitting entry is enough; stopping there keeps a key that fits several entries from
        // being listed twice. The result keeps the order of the keys, not that of the list.
        covered.push_back(k);
        break;
      }
  return covered;
}

}  // namespace

RegionPart ResolveRegionPart(const std::vector<std::string>& keys, const std::string& regions,
                             const std::string& productRegions) {
  RegionPart part;
  if (keys.empty()) return part;
  // The caller's regions are tried first, and the product's regions only when those cover none of
  // the keys. The second list is therefore a fallback and does not narrow the first choice
  // further.
  std::vector<std::string> chosen = Covered(keys, regions);
  if (chosen.empty()) chosen = Covered(keys, productRegions);
  if (chosen.empty()) {
    part.parseCode = 2;
  } else if (chosen.size() == 1) {
    // The first two characters are the country and the rest the region: "USME" gives "US" and
    // "ME", and "US" alone gives an empty region.
    part.country = chosen[0].substr(0, 2);
    part.region = chosen[0].size() > 2 ? chosen[0].substr(2) : "";
  } else {
    part.parseCode = 4;
    for (const std::string& k : chosen) part.candidates += (part.candidates.empty() ? "" : ",") + k;
  }
  return part;
}

HRESULT SearchServices::GetBrowseFlags(IUnknown* cursor, SHORT* forward, SHORT* backward) {
  if (forward) *forward = 0;
  if (backward) *backward = 0;
  const auto* c = OwnObject<PlaceCursorObject, IQuorvelFramework_PlaceCursor>(cursor, IID_IQuorvelFramework_PlaceCursor);
  // No cursor is a normal case and answers S_OK with both flags 0; an object of another class is
  // an error.
  if (!c) return cursor ? E_INVALIDARG : S_OK;
  // With two extra pages pages() is 3: page 0 can go forward only, page 1 both ways and page 2
  // back only.
  if (forward) *forward = c->page + 1 < c->pages() ? 1 : 0;
  if (backward) *backward = c->page > 0 ? 1 : 0;
  return S_OK;
}

HRESULT SearchServices::ParseQuickSearch(BSTR input, BSTR, BSTR, LONG* hint, SHORT* reliable, BSTR* discriminants,
                                         BSTR* display, BSTR* normalised) {
  if (!hint || !reliable) return E_POINTER;
  const std::string text = Trim(plat::bstr_to_cp1252(input));
  *hint = ClassifyQuickSearch(text);
  const std::shared_ptr<const ScriptEntry> e = script_ ? script_->Find(text) : nullptr;
  // The script may overrule the classification, but a negative hint in the entry means it gives
  // none. The reliable flag below uses the final hint, and an `unsure` entry turns it off.
  if (e && e->hint >= 0) *hint = e->hint;
  *reliable = *hint != kHintNone && !(e && e->unsure) ? 1 : 0;
  log_->push_back("classifier 3 ParseQuickSearch(" + text + ") -> " + std::to_string(*hint));
  if (discriminants) *discriminants = e && !e->discriminants.empty() ? NewBstr(e->discriminants) : nullptr;
  if (display)
    *display = NewBstr(*hint == kHintNone ? "QuickSearch does not understand \"" + text + "\"."
                                          : std::string(HintName(*hint)) + ": " + text);
  // The text without its outer blanks, or null when nothing is left.
  if (normalised) *normalised = text.empty() ? nullptr : NewBstr(text);
  return S_OK;
}

namespace {

// The host's result fields: number, name, default width in characters.
struct FieldInfo {
  LONG field;
  const char* name;
  LONG width;
};
// GetFieldName and GetFieldWidth read this table; a number that is not in it gets an empty name
// and width 0. The table does not supply values, so a new field also needs a source in
// GetFieldText.
constexpr FieldInfo kFields[] = {
    {0, "Name", 30},          {1, "Street Address", 30}, {2, "Latitude", 11},     {3, "Longitude", 11},
    {4, "Region", 6},         {5, "Country", 7},         {6, "ZIP Code", 10},     {22, "Type", 16},
    {25, "Region Name", 20},  {26, "Country Name", 20},  {32, "County or District", 20}, {33, "City", 20},
};

const FieldInfo* Field(LONG field) {
  for (const FieldInfo& f : kFields)
    if (f.field == field) return &f;
  return nullptr;
}

}  // namespace

HRESULT SearchServices::GetFieldName(LONG field, BSTR* name) {
  if (!name) return E_POINTER;
  const FieldInfo* f = Field(field);
  *name = NewBstr(f ? f->name : "");
  return S_OK;
}

HRESULT SearchServices::GetFieldWidth(LONG field, LONG* width) {
  if (!width) return E_POINTER;
  const FieldInfo* f = Field(field);
  *width = f ? f->width : 0;
  return S_OK;
}

namespace {

// An along-route query: the points of the query's categories within its distance of its route, in route
// order. A failure answers E_FAIL with its text in *error.
HRESULT RunAlongRoute(const PlaceQueryObject& q, PlaceNameIndex* places, const TypeCatalog* catalog,
                      plat::SequencedLog<std::string>& log, std::vector<Found>* found, std::string* error) {
  // The distance the text gives (else the window's largest), kept within the window.
  double km = q.textKm > 0.0 ? q.textKm : q.maxKm;
  // std::clamp requires the lower bound not to exceed the upper, so a reversed window is left
  // unapplied. A text distance of 80 in a window of 1 to 50 becomes 50; without a text distance
  // the window's maximum is used.
  if (q.minKm <= q.maxKm) km = std::clamp(km, q.minKm, q.maxKm);
  if (!(km > 0.0) || km >= std::numeric_limits<double>::max())
    return *error = "The search along the route needs a distance.", E_FAIL;
  if (q.routeShape.empty()) return *error = "There is no route to search along.", E_FAIL;
  std::vector<uint32_t> codes;
  uint32_t named = 0;
  // An exact type name gives one code. Otherwise the words are matched as keywords, which may give
  // several.
  if (catalog && catalog->CodeOfName(q.category, &named)) {
    codes.push_back(named);
  } else if (std::string matched, keys; catalog && catalog->Match(q.category, &matched, &keys)) {
    for (size_t start = 0; start < matched.size();) {
      // The end of the text serves as the last comma: "12,34" gives 12 from offset 0 and 34 from
      // offset 3, and the offset 6 that follows ends the loop.
      const size_t comma = std::min(matched.find(',', start), matched.size());
      codes.push_back(static_cast<uint32_t>(std::strtoul(matched.substr(start, comma - start).c_str(), nullptr, 10)));
      start = comma + 1;
    }
  }
  if (codes.empty()) return *error = "No category is named \"" + q.category + "\".", E_FAIL;
  std::string why;
  std::vector<Place> along;
  if (places) along = places->AlongRoute(q.routeShape, km, codes, &why);
  std::string types;
  for (uint32_t c : codes) types += (types.empty() ? "" : ",") + std::to_string(c);
  // Logged before the error is looked at, so a search that fails in the place names still shows
  // its codes and distance.
  log.push_back(plat::format("executor 9 corridor(route %d, %d shape points, %.3f km, types %s) -> %d", static_cast<int>(q.routeId),
                             static_cast<int>(q.routeShape.size()), km, types.c_str(), static_cast<int>(along.size())));
  if (!why.empty()) return *error = why, E_FAIL;
  for (const Place& p : along) {
    Found f = FromPlace(p, kHintPlace);
    // The feature code lets the item answer GetTypeCode and lets Bind look up its magnification;
    // the record ID is what ResultItemRecord returns later.
    f.typeCode = p.featureCode;
    f.recordId = p.id;
    found->push_back(std::move(f));
  }
  return S_OK;
}

}  // namespace

// Runs a query made by ParseQuery. One of three sources fills the list of records: the script
// entry, the corridor along a route, or the place names with the roads behind them. Progress may
// then cut the list short, and what remains becomes the result set. An aborted run returns E_ABORT
// and still hands over the results kept.
HRESULT SearchServices::RunQuery(IUnknown* query, IUnknown** resultSet, IUnknown** cursor, IUnknown* progress, LONG*,
                                 LONG* executionCode, BSTR* matched) {
  if (resultSet) *resultSet = nullptr;
  if (cursor) *cursor = nullptr;
  if (executionCode) *executionCode = 0;
  if (matched) *matched = nullptr;
  lastError_.clear();
  failure_.clear();
  lastSearchFailed_ = false;
  plat::ComPtr<IQuorvelFramework_PlaceQuery> face;
  if (!query || FAILED(query->QueryInterface(IID_IQuorvelFramework_PlaceQuery, face.put_void())) || !face)
    return lastError_ = "The search was given no place query.", E_INVALIDARG;
  auto* q = dynamic_cast<PlaceQueryObject*>(face.get());
  // The interface could belong to a foreign object; the code below reads the members directly and
  // so needs the host's own class.
  if (!q) return lastError_ = "The place query is not one of this host's.", E_INVALIDARG;
  const bool area = q->HasArea();
  std::vector<Found> found;
  LONG code = 0;
  std::string matchedText;
  int32_t abortAfter = -1;
  if (const ScriptEntry* e = q->scripted.get()) {
    if (e->fails) {
      lastSearchFailed_ = true;
      return lastError_ = e->failure.empty() ? "The search failed." : e->failure, E_FAIL;
    }
    // An area in the query means the user has already chosen. If the entry has a second answer it
    // is given as written; otherwise the first answer is filtered by the area.
    const bool rerun = area && e->hasAfterChoice;
    const ScriptAnswer& a = rerun ? e->afterChoice : e->first;
    for (const ScriptRecord& r : a.records) {
      if (area && !rerun && !q->InArea(r.point, r.zips)) continue;
      found.push_back(FromScript(r));
    }
    // A first answer narrowed by an area reports 0, because the choice its code may ask for has
    // been made.
    code = area && !rerun ? 0 : a.executionCode;
    matchedText = a.matched;
    abortAfter = e->abortAfter;
  } else if (q->alongRoute) {
    if (FAILED(RunAlongRoute(*q, places_, catalog_, *log_, &found, &lastError_))) {
      log_->push_back("executor 9 RunQuery(" + q->text + ") -> 0x80004005: " + lastError_);
      lastSearchFailed_ = true;
      return E_FAIL;
    }
  } else {
    std::string why;
    if (places_ && q->hint == kHintPlace) {
      // Without an area, more than one place asks for a choice through code 4, or code 5 when the
      // index returned as many as it can. With an area the places are filtered and the code stays
      // 0.
      const std::vector<Place> named = places_->Find(q->name, q->admin, q->country, &why);
      for (const Place& p : named) {
        if (area && !q->InArea(p.point, {})) continue;
        found.push_back(FromPlace(p, kHintPlace));
      }
      // One name, several places: the component lets the user choose (as points: the places carry
      // no area of their own).
      if (!area && found.size() > 1) code = named.size() >= static_cast<size_t>(PlaceNameIndex::kMaxPlaces) ? 5 : 4;
    }
    if (places_ && q->hint == kHintZip)
      for (const Place& p : places_->FindZip(q->text.substr(0, 5), &why)) {
        // The place's own ZIP Code is passed as the item's, so a ZIP Code chosen as the area
        // matches it even without a rectangle. The look-up uses the first five characters, so
        // "04101-1234" finds "04101".
        if (area && !q->InArea(p.point, {p.name})) continue;
        Found f = FromPlace(p, kHintZip);
        f.typeCode = 0x08813061;  // a ZIP Code area
        f.zips = {p.name};
        found.push_back(f);
      }
    if (!why.empty()) {
      // The place names could not be read: the search fails with the library's reason rather than
      // answering "no results".
      lastError_ = failure_ = why;
      log_->push_back("executor 9 RunQuery(" + q->text + ") -> 0x80004005: " + why);
      return E_FAIL;
    }
    double lat = 0, lon = 0;
    if (q->hint == kHintLatLon && LatLonOf(q->text, &lat, &lon)) {
      Found f;
      f.name = q->text;
      const lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
      f.point = {p.x, p.y};
      // The result is the point itself, named by the text as typed, so its rectangle has no
      // extent.
      f.rect = {f.point, f.point};
      f.type = kHintLatLon;
      found.push_back(f);
    }
    // The roads are asked only when nothing was found before: a street with a place's name appears
    // only if no place matched.
    if (roads_ && found.empty() && q->hint != kHintZip && q->hint != kHintLatLon)
      for (const Street& s : FindStreets(*roads_, q->text, q->hint)) {
        // Streets carry no ZIP Codes here, so only the rectangle can let them through.
        if (area && !q->InArea(s.point, {})) continue;
        found.push_back(FromStreet(s, q->hint == kHintIntersection ? kHintIntersection : kHintStreetAddress));
      }
  }
  // Progress once per result; the sink (or the script) may end the run early.
  size_t kept = found.size();
  HRESULT hr = ReportProgress(progress, found.size(), abortAfter, &kept);
  // Covers the limit ReportProgress does not reach: with abortAfter 3 and three results its loop
  // ends normally, and this line turns the answer into E_ABORT with all three kept.
  if (abortAfter >= 0 && found.size() <= static_cast<size_t>(abortAfter) && hr == S_OK) hr = E_ABORT;
  found.resize(kept);
  if (hr == E_ABORT) lastError_ = "The search was stopped.";
  auto* set = MakeSet(found, latLonFormat_, unitSystem_);
  Bind(set, this, catalog_);
  // The set is built even if the caller does not want it, in which case its only reference is
  // released here.
  if (resultSet)
    *resultSet = static_cast<IQuorvelFramework_ResultSet*>(set);
  else
    static_cast<IQuorvelFramework_ResultSet*>(set)->Release();
  // A cursor is returned for unscripted searches too; it has no entry and therefore one page, so
  // BrowsePlaces answers S_FALSE for it.
  if (cursor) {
    auto* c = Make<PlaceCursorObject>();
    // The script's pages follow its first answer (not a re-run in a chosen area).
    if (q->scripted && !area && !q->scripted->pages.empty()) c->entry = q->scripted;
    *cursor = static_cast<IQuorvelFramework_PlaceCursor*>(c);
  }
  if (executionCode) *executionCode = code;
  if (matched && !matchedText.empty()) *matched = NewBstr(matchedText);
  log_->push_back(plat::format("executor 9 RunQuery(%s) -> 0x%08X, code %d, %d results", q->text.c_str(),
                               static_cast<unsigned>(hr), static_cast<int>(code), static_cast<int>(found.size())));
  return hr;
}

HRESULT SearchServices::BrowsePlaces(IUnknown* cursor, LONG step, IUnknown** results, LONG requestFlags,
                                     IUnknown* progress, LONG hint) {
  if (!results) return E_POINTER;
  *results = nullptr;
  auto* c = OwnObject<PlaceCursorObject, IQuorvelFramework_PlaceCursor>(cursor, IID_IQuorvelFramework_PlaceCursor);
  if (!c) return E_INVALIDARG;
  // Computed in 64 bits so that a large step cannot wrap round into the valid range. A step may be
  // negative or skip pages.
  const int64_t to = static_cast<int64_t>(c->page) + step;
  const bool moves = step != 0 && to >= 0 && to < static_cast<int64_t>(c->pages());
  log_->push_back(plat::format("results 5 BrowsePlaces(%d,%d,%d) -> page %d", static_cast<int>(step),
                               static_cast<int>(requestFlags), static_cast<int>(hint),
                               static_cast<int>(moves ? to : static_cast<int64_t>(c->page))));
  // The cursor stays where it is and *results stays null when the target lies outside the pages or
  // the step is 0.
  if (!moves) return S_FALSE;
  // The move is made before progress is reported, so a page whose delivery is stopped is still the
  // current one. The -1 passed below switches the script's abort off, as that belongs to RunQuery.
  c->page = static_cast<size_t>(to);
  std::vector<Found> found;
  for (const ScriptRecord& r : c->records(c->page)) found.push_back(FromScript(r));
  size_t kept = found.size();
  const HRESULT hr = ReportProgress(progress, found.size(), -1, &kept);
  found.resize(kept);
  auto* set = MakeSet(found, latLonFormat_, unitSystem_);
  Bind(set, this, catalog_);
  *results = static_cast<IQuorvelFramework_ResultSet*>(set);
  return hr;
}

HRESULT SearchServices::ConcernsVolume(SHORT volume, SHORT* concerns) {
  // An empty volume list stands for no restriction, so any volume number from 0 up concerns the
  // host; a negative one does not.
  if (!concerns) return E_POINTER;
  *concerns = volume >= 0 && (volumes_.empty() || std::find(volumes_.begin(), volumes_.end(), volume) != volumes_.end())
                  ? 1
                  : 0;
  log_->push_back("results 14 ConcernsVolume(" + std::to_string(volume) + ") -> " + std::to_string(*concerns));
  return S_OK;
}

HRESULT SearchServices::ReformatResults(IUnknown* results) {
  plat::ComPtr<IQuorvelFramework_ResultSet> set;
  LONG count = 0;
  if (!results || FAILED(results->QueryInterface(IID_IQuorvelFramework_ResultSet, set.put_void())) || !set ||
      FAILED(set->GetCount(&count)))
    return E_INVALIDARG;
  LONG mine = 0;
  for (LONG i = 0; i < count; ++i) {
    plat::ComPtr<IUnknown> unknown;
    if (FAILED(set->GetItem(i, unknown.put()))) continue;
    // Changes the item in place. No text is rebuilt here: the next GetFieldText formats with the
    // new values. Items of other classes are passed over and not counted.
    auto* item = OwnObject<ResultItemObject, IQuorvelFramework_ResultItem>(unknown.get(), IID_IQuorvelFramework_ResultItem);
    if (!item) continue;
    item->found.latLonFormat = latLonFormat_;
    item->found.unitSystem = unitSystem_;
    ++mine;
  }
  log_->push_back(plat::format("results 18 ReformatResults(%d results) -> units %d, format %d", static_cast<int>(mine),
                               static_cast<int>(unitSystem_), static_cast<int>(latLonFormat_)));
  return S_OK;
}

HRESULT SearchServices::GetItemText(IUnknown* item, LONG which, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  Found found;
  if (!ItemFound(item, &found) || (which != 0 && which != 1)) return E_INVALIDARG;
  // Goes through GetFieldText so that a name given by the script as field 0 is used here as well.
  if (which == 0) return GetFieldText(0, item, text);
  std::string detail = found.region;
  // The separator is added only when there is a region: "ME, US", or just "US".
  if (!found.country.empty()) detail += (detail.empty() ? "" : ", ") + found.country;
  if (detail.empty()) {
    // A result without region codes: its latitude and longitude in the current format.
    BSTR lat = nullptr, lon = nullptr;
    // Read as fields, so script texts and the item's own format apply to the detail text too.
    GetFieldText(2, item, &lat);
    GetFieldText(3, item, &lon);
    detail = plat::bstr_to_cp1252(lat) + ", " + plat::bstr_to_cp1252(lon);
    SysFreeString(lat);
    SysFreeString(lon);
  }
  *text = NewBstr(detail);
  return S_OK;
}

HRESULT SearchServices::OpenInfoQuery(LONG kind, BSTR key, IUnknown** query, LONG* count) {
  if (!query || !count) return E_POINTER;
  *query = nullptr;
  *count = 0;
  // The script accepts other kinds in its info blocks, but they cannot be opened through this
  // call.
  if (kind != 1 && kind != 3 && kind != 6 && kind != 7 && kind != 10) return E_INVALIDARG;
  const std::string k = Trim(plat::bstr_to_cp1252(key));
  std::vector<ScriptInfoPart> parts;
  if (const std::vector<ScriptInfoPart>* scripted = script_ ? script_->FindInfo(kind, k) : nullptr) {
    parts = *scripted;
  } else if (kind == 7 && places_ && places_->on() && k.size() == 5 && AllDigits(k)) {
    for (const Place& p : places_->FindZip(k)) {
      // Width and height must both be present, or the outline below would enclose nothing.
      if (p.rect.p1.x == p.rect.p2.x || p.rect.p1.y == p.rect.p2.y) continue;  // a label without an area
      const geoRect& r = p.rect;
      // The outline is the rectangle's four corners with the first repeated at the end to close
      // the ring, five points in all. The value is the ZIP Code read as a decimal number, so a
      // leading zero is lost there, while the name keeps it.
      parts.push_back({static_cast<int32_t>(std::strtol(k.c_str(), nullptr, 10)), p.name + "|" + p.county,
                       {{r.p1.x, r.p1.y}, {r.p2.x, r.p1.y}, {r.p2.x, r.p2.y}, {r.p1.x, r.p2.y}, {r.p1.x, r.p1.y}}});
    }
  }
  log_->push_back("info 7 OpenInfoQuery(" + std::to_string(kind) + "," + k + ") -> " + std::to_string(parts.size()));
  // Having nothing to tell is not an error: the answer is S_FALSE with a null query and a count of
  // 0.
  if (parts.empty()) return S_FALSE;
  auto* q = Make<InfoQueryObject>();
  q->parts = std::move(parts);
  *count = static_cast<LONG>(q->parts.size());
  *query = static_cast<IQuorvelFramework_PlaceCursor*>(q);
  return S_OK;
}

namespace {

// Returns a pointer into the query object's own list, good while the caller holds that object. A
// foreign object and an index out of range both give null.
const ScriptInfoPart* InfoPart(IUnknown* query, LONG index) {
  const auto* q = OwnObject<InfoQueryObject, IQuorvelFramework_PlaceCursor>(query, IID_IQuorvelFramework_PlaceCursor);
  if (!q || index < 0 || static_cast<size_t>(index) >= q->parts.size()) return nullptr;
  return &q->parts[static_cast<size_t>(index)];
}

}  // namespace

HRESULT SearchServices::GetInfoItem(IUnknown* query, LONG index, LONG* pointCount, LONG* value, BSTR* name) {
  if (!pointCount || !value || !name) return E_POINTER;
  *name = nullptr;
  const ScriptInfoPart* part = InfoPart(query, index);
  // *pointCount and *value are written only on success. The count bounds the point numbers that
  // GetInfoPoint accepts for this item.
  if (!part) return E_INVALIDARG;
  *pointCount = static_cast<LONG>(part->points.size());
  *value = part->value;
  *name = NewBstr(part->name);
  return S_OK;
}

HRESULT SearchServices::GetInfoPoint(IUnknown* query, LONG index, LONG point, QvMapPoint* packed) {
  if (!packed) return E_POINTER;
  const ScriptInfoPart* part = InfoPart(query, index);
  if (!part || point < 0 || static_cast<size_t>(point) >= part->points.size()) return E_INVALIDARG;
  const geoPoint& p = part->points[static_cast<size_t>(point)];
  *packed = {p.x, p.y};
  return S_OK;
}

HRESULT SearchServices::QueryCapability(LONG capability, SHORT* flag) {
  if (!flag) return E_POINTER;
  bool on = false;
  // The script can switch a capability on but not off: a number it does not list is decided by the
  // place names.
  if (script_ && script_->HasCapability(capability)) {
    on = true;
  } else if (places_ && places_->on()) {
    on = capability == 1 || capability == 4 || capability == 8 || (capability == 5 && places_->HasCounties()) ||
         (capability == 7 && places_->HasPlacesAtPoint());
  }
  *flag = on ? 1 : 0;
  log_->push_back("capabilities 3 QueryCapability(" + std::to_string(capability) + ") -> " + std::to_string(*flag));
  return S_OK;
}

HRESULT SearchServices::GetPlaceAt(LONG x, LONG y, IUnknown** place) {
  if (!place) return E_POINTER;
  *place = nullptr;
  // The packed coordinates are unsigned but arrive as signed values; the cast restores those at or
  // above 2^31.
  const geoPoint point{static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  std::string name, region;
  bool found = false;
  // A rectangle from the script goes before the place names, which are asked only if they can look
  // up by point.
  if (const ScriptPlace* at = script_ ? script_->PlaceAt(point) : nullptr) {
    name = at->name;
    region = at->region;
    found = true;
  } else if (Place p; places_ && places_->HasPlacesAtPoint() && places_->PlaceAt(point, &p)) {
    name = p.name;
    region = p.state;
    found = true;
  }
  log_->push_back(plat::format("capabilities 4 GetPlaceAt(%u,%u) -> %s", static_cast<unsigned>(x),
                               static_cast<unsigned>(y), found ? name.c_str() : "none"));
  if (!found) return S_FALSE;
  auto* p = Make<PlaceObjectImpl>();
  p->name = name;
  p->regionName = region;
  *place = static_cast<IQuorvelFramework_PlaceObject*>(p);
  return S_OK;
}

void SearchServices::ChangeSetting(LONG id, LONG value) {
  // An unknown id or a value its check refuses changes nothing, yet the call is logged with the
  // settings in force afterwards. One setting is replaced at a time and the other passed on as it
  // is.
  if (id == 10030 && GeoUnits_ValidSystem(value)) SetFormats(value, latLonFormat_);
  if (id == 10060 && WDLValidLatLonFormat(value)) SetFormats(unitSystem_, value);
  log_->push_back(plat::format("host setting(%d, %d) -> units %d, format %d", static_cast<int>(id),
                               static_cast<int>(value), static_cast<int>(unitSystem_), static_cast<int>(latLonFormat_)));
}

HRESULT SearchServices::MatchText(BSTR text, IUnknown* results, LONG hint, LONG tab, LONG* value, LONG* count) {
  if (!value || !count) return E_POINTER;
  const auto* set = OwnObject<ResultSetObject, IQuorvelFramework_ResultSet>(results, IID_IQuorvelFramework_ResultSet);
  if (!set) return E_INVALIDARG;
  const std::string words = Trim(plat::bstr_to_cp1252(text));
  // Compares the part before the first comma, folded as FoldKey does, so "portland, ME" fits an
  // item named "Portland".
  const std::string wanted = FoldKey(words.substr(0, words.find(',')));
  LONG matches = 0;
  for (size_t i = 0; i < set->items.size(); ++i) {
    Found f;
    if (!ItemFound(set->items[i], &f)) continue;
    bool match = !wanted.empty() && FoldKey(f.name) == wanted;
    // The wanted text is cut to five characters, so a ZIP+4 code matches an item that lists the
    // plain five digits.
    for (const std::string& z : f.zips) match = match || (!wanted.empty() && FoldKey(z) == wanted.substr(0, 5));
    if (!match) continue;
    // Reports the zero-based position of the first match in the set's present order. Without a
    // match *value is left untouched, so it means something only when *count is above 0.
    if (matches++ == 0) *value = static_cast<LONG>(i);
  }
  *count = matches;
  log_->push_back(plat::format("executor 7 MatchText(%s,%d,%d) -> %d matches", words.c_str(), static_cast<int>(hint),
                               static_cast<int>(tab), static_cast<int>(matches)));
  return S_OK;
}

const std::vector<IID>& SearchServices::iids() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<IID> list = {
      IID_IQuorvelFramework_HostService9,  IID_IQuorvelFramework_HostService10, IID_IQuorvelFramework_HostService11,
      IID_IQuorvelFramework_HostService12, IID_IQuorvelFramework_HostService13, IID_IQuorvelFramework_HostService14,
      IID_IQuorvelFramework_SearchHost,    IID_IQuorvelFramework_CategoryCatalog};
  return list;
}

bool ResultItemRecord(IUnknown* item, uint32_t* recordId, uint32_t* featureCode) {
  Found found;
  if (!ItemFound(item, &found)) return false;
  // Either output may be null. The record ID is 0 except for places found along a route, the one
  // search that sets it.
  if (recordId) *recordId = found.recordId;
  if (featureCode) *featureCode = found.typeCode;
  return true;
}

}  // namespace host::search
