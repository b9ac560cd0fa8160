/*
 * Answers searches for places, ZIP Codes, the city nearest a point, places along a route and
 * country or region names from a CQVLMgr locator library, and adds US counties from a separate ZIP
 * table. Until Open has loaded the library, on_ is false and the searches answer empty. They share
 * the manager's query and result members, so a search fills its query, runs DoQuery and copies the
 * results out before another may start. The county lookups read only the maps that LoadCounties
 * fills.
 */
#include <host/search/place_names.h>

#include <ambrel/qvl_mgr.h>
#include <host/terminal_text.h>
#include <lumera/packed_points.h>

#include <plat/text/ansi.h>
#include <plat/text/codepage.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace host::search {

namespace {

// Builds the key for placeCounties_, used both when loading and when looking up, so the two must
// fold alike. Only the name is upper-cased; the state has to match exactly. "Salem" with "OR"
// gives "SALEM", a tab, then "OR".
std::string PlaceKey(const std::string& name, const std::string& state) {
  std::string key = name;
  CharUpperBuffA(key.data(), static_cast<DWORD>(key.size()));
  return key + "\t" + state;
}

// Converts the locator library's packed position to a map point by way of degrees. The order
// changes on the way: QVLPackedToDegrees writes latitude first, while PackDegrees takes longitude
// first.
geoPoint ToMap(uint32_t lon, uint32_t lat) {
  double dlat = 0, dlon = 0;
  QVLPackedToDegrees(lon, lat, &dlat, &dlon);
  const lumera::PackedPoint p = lumera::PackDegrees({dlon, dlat});
  return {p.x, p.y};
}

}  // namespace

struct PlaceNameIndex::Library {
  CQVLMgr mgr;
};

PlaceNameIndex::PlaceNameIndex() = default;
// Defined here, where Library is a complete type, so that library_ can delete it.
PlaceNameIndex::~PlaceNameIndex() = default;

bool PlaceNameIndex::Open(const std::string& data_dir, std::string* error) {
  // The old library goes first, so opening a folder without Place.dat turns the index off and
  // still succeeds.
  on_ = false;
  library_.reset();
  const std::string ref = data_dir + "/reference";
  std::error_code ec;
  const bool present = std::filesystem::exists(ref + "/Place.dat", ec);
  if (ec) return *error = ref + "/Place.dat: " + ec.message(), false;  // an unsearchable folder
  if (!present) return true;
  // Held locally until both the reference folder and the sources are accepted; a refusal then
  // leaves library_ null and on_ false.
  auto lib = std::make_unique<Library>();
  CString errors;
  // The library's messages name the folder as it was given: in Windows-1252 where it can be spelled so.
  const CString folder(module_path(ref));
  if (lib->mgr.SetRefDir(folder, errors) == CQVLMgr::kRefDirErrors) {
    *error = ref + ": the reference data was refused: " + module_text(errors.view());
    return false;
  }
  CString why;
  if (!lib->mgr.SetSources(folder, folder, folder, why)) {
    *error = ref + ": the locator files were refused: " + module_text(why.view());
    return false;
  }
  // The library has to be in place before the next step, because HasZipRecords works through
  // library_.
  library_ = std::move(lib);
  on_ = true;
  std::string unread;
  placesAtPoint_ =
      library_->mgr.HasSpatialLocator() && library_->mgr.GetMaxUsefulSpatialMag() >= 0 && HasZipRecords(&unread);
  if (!unread.empty()) {
    // The first read of the place names failed: the library gives up the file after saying why once, so
    // the reason is passed on here rather than every later search answering "no results".
    *error = ref + ": the place names could not be read: " + module_text(unread);
    library_.reset();
    on_ = false;
    return false;
  }
  const std::string zips = data_dir + "/zips/US.txt";
  const bool counties = std::filesystem::exists(zips, ec);
  if (ec) return *error = zips + ": " + ec.message(), false;
  if (counties && !LoadCounties(zips)) {
    *error = zips + ": cannot be read";
    return false;
  }
  return true;
}

// Reads the tab-separated ZIP table into two maps: ZIP to county, and place with state to the
// county that has the most of its ZIPs. Lines that don't fit are skipped, and a failed read
// answers false.
bool PlaceNameIndex::LoadCounties(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  placeCounties_.clear();
  zipCounties_.clear();
  // Per place: its counties in the order first named, with their ZIP counts.
  std::map<std::string, std::vector<std::pair<std::string, int32_t>>> counts;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Starts with one empty field and adds another at each tab, so empty columns are kept and the
    // column numbers hold.
    std::vector<std::string> f(1);
    for (char c : line) {
      if (c == '\t') f.emplace_back();
      else f.back() += c;
    }
    // Used columns are 0 country, 1 ZIP, 2 place name, 4 state and 5 county. A row without a
    // county is of no use to either map.
    if (f.size() < 7 || f[0] != "US" || f[1].size() != 5 || f[5].empty()) continue;
    const std::string county = plat::utf8_to_cp1252(f[5]);
    zipCounties_.emplace(f[1], county);
    auto& seen = counts[PlaceKey(plat::utf8_to_cp1252(f[2]), f[4])];
    auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& c) { return c.first == county; });
    if (it == seen.end()) seen.emplace_back(county, 1);
    else ++it->second;
  }
  for (const auto& [key, seen] : counts) {
    // max_element returns the first of equal maxima, so a tie goes to the county named first in
    // the file. Counts of 2, 3 and 3 choose the second county.
    const auto best = std::max_element(seen.begin(), seen.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    placeCounties_.emplace(key, best->first);
  }
  return !in.bad();
}

// An unknown place gives an empty string. The name matches without case, the state only as the
// file spells it.
std::string PlaceNameIndex::CountyOfPlace(const std::string& name, const std::string& state) const {
  const auto it = placeCounties_.find(PlaceKey(name, state));
  return it == placeCounties_.end() ? "" : it->second;
}

std::string PlaceNameIndex::CountyOfZip(const std::string& zip5) const {
  const auto it = zipCounties_.find(zip5);
  return it == zipCounties_.end() ? "" : it->second;
}

std::vector<Place> PlaceNameIndex::Find(const std::string& name, const std::string& state,
                                        const std::string& country, std::string* error) {
  return Query(name, state, country, false, error);
}

// Takes exactly five digits; anything else, such as "12345-6789", gives an empty list with no
// error and without asking the library.
std::vector<Place> PlaceNameIndex::FindZip(const std::string& zip5, std::string* error) {
  if (error) error->clear();
  if (zip5.size() != 5 || zip5.find_first_not_of("0123456789") != std::string::npos) return {};
  return Query(zip5, "", "US", true, error);
}

// Tells whether the place names include ZIP Codes by asking for a single name under the ZIP
// filter. It needs library_ set and a non-null error, which is written only when the query fails.
bool PlaceNameIndex::HasZipRecords(std::string* error) {
  CQVLMgr& mgr = library_->mgr;
  const CQVLTypeFilter* filter = mgr.GetStdZIPFilter();
  if (!filter) return false;
  // The first ZIP Code name from "00000" on.
  CQVLQueryPlace& q = mgr.m_queryPlaceA;
  q.Clear();
  q.m_strName = CString("00000");
  q.m_nNamesBefore = 0;
  q.m_nNamesAfter = 0;
  q.m_nMaxResults = 1;
  q.m_nResultType = 1;
  q.m_filter.CopyFromFilter(*filter);
  CString why;
  mgr.DoQuery(1, why);
  if (!why.IsEmpty()) *error = std::string(why.view());
  bool found = false;
  for (int32_t i = 0; why.IsEmpty() && i < mgr.GetNameResultCount(); ++i) {
    const std::string name(mgr.GetNameResults()[i]->m_strName.view());
    // The name returned must itself be five digits: "00501" counts, "0050A" does not.
    found = found || (name.size() == 5 && name.find_first_not_of("0123456789") == std::string::npos);
  }
  mgr.ClearNameResults();
  return found;
}

// Finds the city nearest the point within kPlaceAtKm. The spatial query takes a box, whose corners
// lie beyond that distance, so each result is measured again. A null place just asks whether there
// is one.
bool PlaceNameIndex::PlaceAt(const geoPoint& point, Place* place) {
  if (!on_ || !library_->mgr.HasSpatialLocator()) return false;
  CQVLMgr& mgr = library_->mgr;
  const int32_t mag = mgr.GetMaxUsefulSpatialMag();
  const CQVLTypeFilter* cities = mgr.GetStdCityFilter();
  if (mag < 0 || !cities) return false;
  // The box of kPlaceAtKm around the point, kept inside the map (it does not cross the date line).
  const lumera::DoublePair at = lumera::UnpackDegrees({point.x, point.y});
  // A degree of latitude is about 111 km. A degree of longitude shrinks with the cosine of the
  // latitude, so at 60 degrees the box spans twice as many degrees of longitude as of latitude.
  // The floor of 0.01 keeps the division finite at the poles.
  const double dLat = kPlaceAtKm / 111.0;
  const double dLon = dLat / std::max(std::cos(at.lat * 3.14159265358979323846 / 180.0), 0.01);
  const lumera::PackedPoint nw = lumera::PackDegrees({std::max(at.lon - dLon, -180.0), std::min(at.lat + dLat, 89.9)});
  const lumera::PackedPoint se = lumera::PackDegrees({std::min(at.lon + dLon, 179.9999), std::max(at.lat - dLat, -89.9)});
  CQVLQuerySpatial& q = mgr.m_querySpatial;
  q.Clear();
  q.m_nResultType = 2;  // names and locations
  q.m_nMag = static_cast<int16_t>(mag);
  q.m_bUseUserEdits = 0;
  q.m_filter.CopyFromFilter(*cities);
  if (!q.AddMBR(nw.x, nw.y, se.x, se.y)) return false;
  CString error;
  mgr.DoQuery(5, error);
  const CQVLResult* nearest = nullptr;
  double best = kPlaceAtKm;
  geoPoint bestPoint{};
  for (int32_t i = 0; error.IsEmpty() && i < mgr.GetSpatialResultCount(); ++i) {
    const CQVLResult* r = mgr.GetSpatialResults()[i];
    if (!r || r->m_strName.IsEmpty()) continue;
    QVLPackedPoint c{};
    r->GetCenter(c);
    const geoPoint p = ToMap(c.x, c.y);
    const double km = geoDistance(point, p);
    // The first candidate may lie exactly at kPlaceAtKm, but a later one must be strictly nearer
    // to replace it.
    if (nearest ? km < best : km <= best) {  // the first of equally near ones
      best = km;
      nearest = r;
      bestPoint = p;
    }
  }
  if (nearest && place) {
    *place = Place{};
    // The fields are copied out now because nearest points into the manager's results, which are
    // cleared below.
    place->name = std::string(nearest->m_strName.view());
    place->state = std::string(nearest->m_strState.view());
    place->country = std::string(nearest->m_strCountry.view());
    CString type;
    mgr.GetTypeDescriptionForResult(*nearest, type, FALSE, FALSE);
    place->type = std::string(type.view());
    place->point = bestPoint;
    place->rect = {bestPoint, bestPoint};
  }
  const bool found = nearest != nullptr;
  mgr.ClearSpatialResults();
  return found;
}

// Lists the places within the corridor around the route whose type belongs to one of the codes. An
// empty code list matches nothing. error must not be null here, and it stays empty when there is
// simply nothing to search.
std::vector<Place> PlaceNameIndex::AlongRoute(const std::vector<geoPoint>& route, double corridorKm,
                                              const std::vector<uint32_t>& codes, std::string* error) {
  std::vector<Place> found;
  error->clear();
  // Written as a negated comparison so that a NaN width is turned away along with zero and
  // negative ones.
  if (!on_ || !library_->mgr.HasSpatialLocator() || route.empty() || !(corridorKm > 0.0)) return found;
  CQVLMgr& mgr = library_->mgr;
  const int32_t mag = mgr.GetMaxUsefulSpatialMag();
  if (mag < 0) return found;
  CQVLQuerySpatial& q = mgr.m_querySpatial;
  q.Clear();
  q.m_nResultType = 2;  // names and locations
  q.m_nMag = static_cast<int16_t>(mag);
  q.m_bUseUserEdits = 0;
  for (geoPoint p : route) q.m_route.Add(p);
  q.m_dCorridorKm = corridorKm;
  CString why;
  mgr.DoQuery(5, why);
  if (!why.IsEmpty()) {
    *error = std::string(why.view());
    mgr.ClearSpatialResults();
    return found;
  }
  for (int32_t i = 0; i < mgr.GetSpatialResultCount(); ++i) {
    const CQVLResult* r = mgr.GetSpatialResults()[i];
    if (!r) continue;
    const uint32_t fc = r->GetFC(TRUE);
    // A result passes when its feature code is one of the codes or QVLIsParentCode relates it to
    // one, so a broad category also finds its subtypes.
    if (std::none_of(codes.begin(), codes.end(), [&](uint32_t c) { return fc == c || QVLIsParentCode(fc, c); })) continue;
    Place p;
    p.name = std::string(r->m_strName.view());
    p.state = std::string(r->m_strState.view());
    p.country = std::string(r->m_strCountry.view());
    CString type;
    mgr.GetTypeDescriptionForResult(*r, type, FALSE, FALSE);
    p.type = std::string(type.view());
    QVLPackedPoint c{};
    r->GetCenter(c);
    p.point = ToMap(c.x, c.y);
    p.rect = {p.point, p.point};
    // Only route results carry the id and feature code; the name and point searches leave them at
    // their defaults.
    p.id = r->m_nID;
    p.featureCode = fc;
    found.push_back(p);
  }
  mgr.ClearSpatialResults();
  return found;
}

// Shared by Find and FindZip. The library is asked for a run of up to kMaxPlaces names, and the
// loop keeps those that match exactly apart from case. An empty state or country matches any.
std::vector<Place> PlaceNameIndex::Query(const std::string& name, const std::string& state,
                                         const std::string& country, bool zip, std::string* error) {
  std::vector<Place> found;
  if (error) error->clear();
  if (!on_ || name.empty()) return found;
  CQVLMgr& mgr = library_->mgr;
  CQVLQueryPlace& q = mgr.m_queryPlaceA;
  q.Clear();
  q.m_strName = CString(name.c_str());
  q.m_strState = CString(state.c_str());
  q.m_strCountry = CString(country.c_str());
  q.m_nNamesBefore = 0;
  q.m_nNamesAfter = kMaxPlaces - 1;
  q.m_nMaxResults = kMaxPlaces;
  q.m_nResultType = 1;
  if (zip)
    if (const CQVLTypeFilter* filter = mgr.GetStdZIPFilter()) q.m_filter.CopyFromFilter(*filter);
  CString why;
  mgr.DoQuery(1, why);
  if (!why.IsEmpty()) {
    // The files could not be read: that is no empty answer, and the caller is told why.
    if (error) *error = std::string(why.view());
    return found;
  }
  for (int32_t i = 0; i < mgr.GetNameResultCount(); ++i) {
    const CQVLResult& r = *mgr.GetNameResults()[i];
    // The run goes on past the wanted name, so neighbours in name order have to be dropped here.
    if (r.m_strName.CompareNoCase(CString(name.c_str())) != 0) continue;
    if (!state.empty() && r.m_strState.CompareNoCase(CString(state.c_str())) != 0) continue;
    if (!country.empty() && r.m_strCountry.CompareNoCase(CString(country.c_str())) != 0) continue;
    Place p;
    p.name = std::string(r.m_strName.view());
    p.state = std::string(r.m_strState.view());
    p.country = std::string(r.m_strCountry.view());
    CString type;
    mgr.GetTypeDescriptionForResult(r, type, FALSE, FALSE);
    p.type = std::string(type.view());
    // Uses the state of the result rather than the argument, so the county is found even when the
    // caller gave no state.
    if (p.country == "US") p.county = zip ? CountyOfZip(p.name) : CountyOfPlace(p.name, p.state);
    QVLPackedPoint c{};
    r.GetCenter(c);
    p.point = ToMap(c.x, c.y);
    const geoPoint a = ToMap(r.m_nLon1, r.m_nLat1), b = ToMap(r.m_nLon2, r.m_nLat2);
    // The corners are sorted after conversion, so the rectangle has its smaller x and y first
    // whichever way round the library stores them.
    p.rect = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    found.push_back(p);
  }
  return found;
}

std::string PlaceNameIndex::CountryName(const std::string& country) const {
  if (!on_ || country.empty()) return "";
  CString name;
  library_->mgr.FormatCountry(name, CString(country.c_str()), 0);
  return std::string(name.view());
}

std::string PlaceNameIndex::RegionName(const std::string& country, const std::string& region) const {
  if (!on_ || region.empty()) return "";
  CString name, parent;
  library_->mgr.FormatRegion(name, parent, CString(country.c_str()), CString(region.c_str()), 0);
  return std::string(name.view());
}

// Lists the keys the library finds for a region code; one code may belong to several countries, so
// there can be more than one.
std::vector<std::string> PlaceNameIndex::RegionKeys(const std::string& code) const {
  std::vector<std::string> keys;
  if (!on_ || code.empty()) return keys;
  CStringArray found;
  library_->mgr.ScanForPotentialCountriesFromAdm(CString(code.c_str()), TRUE, found);
  for (int32_t i = 0; i < found.GetSize(); ++i) keys.emplace_back(found[i].view());
  return keys;
}

// Turns a country code or name into a code, or an empty string unless exactly one country matches.
std::string PlaceNameIndex::CountryCode(const std::string& codeOrName) const {
  if (!on_ || codeOrName.empty()) return "";
  CStringArray codes, names;
  library_->mgr.ScanForPotentialCountriesFromCountryPattern(CString(codeOrName.c_str()), TRUE, FALSE, codes, names);
  if (codes.GetSize() != 1) return "";
  const std::string code(codes[0].view());
  // Two characters are taken as a code and need no name check. Any other length must equal the
  // full name apart from case, so "Fran" does not pass for "France".
  if (codeOrName.size() != 2 && CString(names[0]).CompareNoCase(CString(codeOrName.c_str())) != 0) return "";
  return code;
}

}  // namespace host::search
