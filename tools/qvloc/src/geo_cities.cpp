// Extracting and parsing GeoNames' cities compiled into libgeonames0.
#include "geo_cities.h"

#include <cstdio>
#include <memory>

#if QVLOC_HAVE_GLIB
#include <glib.h>
#endif

namespace qvloc {

namespace {

// The standard output of a command run by the shell; false when it cannot run or exits non-zero.
bool RunAndRead(const std::string& command, std::string& out) {
  // Cleared first, so the result never mixes with the caller's old text; after a failure it may
  // hold part of the output.
  out.clear();
  // The deleter closes the pipe if an append throws; after popen fails the pointer is null and no
  // deleter runs.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return false;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  // Released from the pointer so that pclose runs once and its status can be tested; the deleter
  // would discard it.
  return pclose(pipe.release()) == 0;
}

// Makes one shell word: inside single quotes only the quote itself is special, so it closes the
// quoting, adds an escaped quote and opens it again. it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string FindGeonamesLibrary() {
  std::string listing;
  if (!RunAndRead(std::string("dpkg -L ") + kCitiesPackage + " 2>/dev/null", listing)) return "";
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    // A last line without a newline still counts.
    if (end == std::string::npos) end = listing.size();
    const std::string path = listing.substr(start, end - start);
    // The leading slash demands the whole file name, and comparing at the end keeps out longer
    // names such as libgeonames.so.0.1. The first match is returned.
    const std::string tail = "/libgeonames.so.0";
    if (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) return path;
    start = end + 1;
  }
  return "";
}

bool ExtractCities(const std::string& library, std::string& bytes, std::string& error) {
  if (!RunAndRead("gresource extract " + Quoted(library) + " " + kCitiesResource + " 2>/dev/null", bytes) ||
      bytes.empty()) {
    error = library + ": cannot extract " + kCitiesResource +
            " (gresource of libglib2.0-bin reads it; scripts/install-deps installs both)";
    return false;
  }
  return true;
}

bool ParseCities(const std::string& bytes, const std::string& source, std::vector<City>& cities, std::string& error) {
#if QVLOC_HAVE_GLIB
  // Untrusted bytes: GLib checks every offset and answers defaults for malformed children.
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  GVariant* array = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("a(sssssssudd)"), data, FALSE));
  // The variant keeps its own reference to the bytes, so this one can go.
  g_bytes_unref(data);
  // Bytes that do not form such an array give 0 children; the check after the loop turns that into
  // an error.
  const gsize count = g_variant_n_children(array);
  cities.reserve(cities.size() + count);
  bool ok = true;
  for (gsize k = 0; k < count && ok; ++k) {
    const char *id = nullptr, *name = nullptr, *code = nullptr, *admin = nullptr, *country = nullptr,
               *countryName = nullptr, *zone = nullptr;
    guint32 population = 0;
    double lat = 0.0, lon = 0.0;
    // The & formats yield pointers into the variant's data, not copies; they are valid while
    // `array` lives, and nobody frees them. City's strings make the copies.
    g_variant_get_child(array, k, "(&s&s&s&s&s&s&sudd)", &id, &name, &code, &admin, &country, &countryName, &zone,
                        &population, &lat, &lon);
    City c;
    char* end = nullptr;
    const unsigned long long v = g_ascii_strtoull(id, &end, 10);
    // Refuses an empty text, trailing characters as in "12a", values beyond 32 bits, and 0, which
    // means "no GeoNames ID" in the records. Messages count cities from 1.
    if (!*id || *end || v == 0 || v > 0xFFFFFFFFull) {
      error = source + ": city " + std::to_string(k + 1) + ": the GeoNames ID \"" + id + "\" is not a number";
      ok = false;
    } else if (!(lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon < 180.0)) {
      // The range test is negated so that NaN, which fails every comparison, ends here as well.
      // Longitude -180 is accepted, 180 is not.
      error = source + ": city " + std::to_string(k + 1) + ": the latitude or longitude is outside the map";
      ok = false;
    } else {
      c.geonameId = static_cast<uint32_t>(v);
      c.name = name;
      c.admin1Code = code;
      c.admin1Name = admin;
      c.country = country;
      c.population = population;
      c.lat = lat;
      c.lon = lon;
      cities.push_back(std::move(c));
    }
  }
  g_variant_unref(array);
  if (ok && count == 0) {
    error = source + ": no cities (not an array of the type a(sssssssudd))";
    ok = false;
  }
  return ok;
#else
  (void)bytes;
  (void)cities;
  error = source + ": qvloc was built without GLib's GVariant reader (libglib2.0-dev; scripts/install-deps installs it)";
  return false;
#endif
}

std::string EncodeCities(const std::vector<City>& cities) {
#if QVLOC_HAVE_GLIB
  // The counterpart of ParseCities. Country name and time zone are written empty, because City
  // does not hold them.
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(sssssssudd)"));
  for (const City& c : cities)
    g_variant_builder_add(&builder, "(sssssssudd)", std::to_string(c.geonameId).c_str(), c.name.c_str(),
                          c.admin1Code.c_str(), c.admin1Name.c_str(), c.country.c_str(), "", "", c.population, c.lat,
                          c.lon);
  GVariant* array = g_variant_ref_sink(g_variant_builder_end(&builder));
  // Built with an explicit size, as the serialised data contains zero bytes, and copied before the
  // variant is released.
  std::string bytes(static_cast<const char*>(g_variant_get_data(array)), g_variant_get_size(array));
  g_variant_unref(array);
  return bytes;
#else
  (void)cities;
  return "";
#endif
}

}  // namespace qvloc
