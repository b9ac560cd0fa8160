// qvloc geo on small inputs: admin-1 regions matched to ISO subdivisions, the cities left out and counted,
// the GVariant reader, synthesised ZIP codes, and the program end to end with its exit codes.
#include "fake_locator_host.h"
#include "geo_cities.h"
#include "geo_set.h"
#include "locator_idname.h"
#include "locator_place.h"
#include "locator_spatial.h"
#include "record_set.h"
#include "zip_file.h"

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

using ambrel_testing::FakeLocatorHost;
using plat::testing::ScratchDir;

namespace {

// A small iso-codes folder: iso_3166-1.json and iso_3166-2.json.
qvloc::IsoIndex SmallIso(ScratchDir& dir) {
  // JP is listed here without a subdivision in the second file, and XK is missing altogether, so
  // the tests can tell a country without regions from an unknown one.
  dir.write_file("iso/iso_3166-1.json", R"({"3166-1": [{"alpha_2": "US"}, {"alpha_2": "CN"}, {"alpha_2": "CH"},
      {"alpha_2": "MX"}, {"alpha_2": "FR"}, {"alpha_2": "AE"}, {"alpha_2": "JP"}]})");
  // The accents are JSON escapes, which the raw string passes on undecoded, so the loader has to
  // decode them. Yunnan stands under two codes, and only CN-53 has the bare name.
  dir.write_file("iso/iso_3166-2.json", R"({"3166-2": [
      {"code": "US-ME", "name": "Maine"}, {"code": "US-OR", "name": "Oregon"},
      {"code": "CN-YN", "name": "Yunnan Sheng"}, {"code": "CN-53", "name": "Yunnan"},
      {"code": "CH-ZH", "name": "Z\u00fcrich"}, {"code": "MX-MEX", "name": "M\u00e9xico"},
      {"code": "FR-IDF", "name": "\u00cele-de-France"}, {"code": "AE-UQ", "name": "Umm al Qaywayn"}]})");
  qvloc::IsoIndex index;
  std::string error;
  // An ASSERT macro returns void and cannot stand in a function with a result, so after a failed
  // load the test goes on with the index as it is.
  EXPECT_TRUE(qvloc::LoadIsoIndex((dir / "iso").string(), index, error)) << error;
  return index;
}

// Mind the order of the four strings: the admin-1 code and name come before the country, and the
// compiler cannot notice a swap. Names are UTF-8.
qvloc::City MakeCity(uint32_t id, const char* name, const char* code, const char* admin, const char* country,
                     uint32_t population, double lat, double lon) {
  qvloc::City c;
  c.geonameId = id;
  c.name = name;
  c.admin1Code = code;
  c.admin1Name = admin;
  c.country = country;
  c.population = population;
  c.lat = lat;
  c.lon = lon;
  return c;
}

// Runs the program through the shell and returns its exit code, or -1 if the shell did not exit
// normally. The arguments go in unchanged, so callers put quotes around their paths. Standard
// output is dropped, and each run overwrites errFile, so read it before the next run.
int RunQvloc(const std::string& args, const std::string& errFile) {
  const std::string cmd = std::string("'") + QVLOC_PATH + "' " + args + " >/dev/null 2>'" + errFile + "'";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(QvlocGeo, Admin1Matching) {
  ScratchDir dir;
  const qvloc::IsoIndex iso = SmallIso(dir);
  struct Case {
    const char *country, *code, *admin, *state;
  };
  // An empty state means that no subdivision is matched. The rows for countries other than the US
  // rest on the name: their codes, such as 29 for Yunnan, are not the ISO ones.
  const Case cases[] = {
      {"US", "ME", "State of Maine", "ME"},       // the US takes the code
      {"US", "XX", "Maine", ""},                   // an unknown code, even with a known name
      {"CN", "29", "Yunnan Province", "53"},       // a suffix ("Yunnan Sheng" keeps its word)
      {"CH", "25", "Canton of Zurich", "ZH"},      // a prefix; accents ignored
      {"MX", "15", "Estado de México", "MEX"},
      {"FR", "11", "ILE DE FRANCE", "IDF"},        // case, hyphens
      {"AE", "07", "Imārat Umm al Qaywayn", ""},  // no rule for "Imarat"
      {"JP", "40", "Tokyo", ""},                   // a country without subdivisions
      {"XK", "01", "Pristina", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qvloc::MatchAdmin1(iso, c.country, c.code, c.admin), c.state) << c.admin;
  // The key drops the leading "Région de", the accent, the case and the surplus blanks, and turns
  // the hyphen into a blank.
  EXPECT_EQ(qvloc::SubdivisionKey("  Région  de Bruxelles-Capitale "), "bruxelles capitale");
}

TEST(QvlocGeo, CitiesCountedAndTyped) {
  ScratchDir dir;
  const qvloc::IsoIndex iso = SmallIso(dir);
  // Each city stands for one outcome: the first is given by a TSV record, Tokyo fails on its name,
  // Pristina on its country, and the other four are written.
  const std::vector<qvloc::City> cities = {
      MakeCity(4975802, "Portland", "ME", "State of Maine", "US", 66881, 43.65737, -70.2589),
      MakeCity(5746545, "Portland", "OR", "Oregon", "US", 652503, 45.52345, -122.67621),
      MakeCity(2657896, "Zürich", "25", "Zurich", "CH", 341730, 47.36667, 8.55),
      MakeCity(1796236, "Kunming", "29", "Yunnan Province", "CN", 3855346, 25.03889, 102.71833),
      MakeCity(1850147, "東京", "40", "Tokyo", "JP", 8336599, 35.6895, 139.69171),  // stays outside Latin-1
      MakeCity(786714, "Pristina", "01", "Pristina", "XK", 161751, 42.67272, 21.16688),
      MakeCity(3099434, "Gdańsk", "82", "Pomerania", "JP", 9999, 54.35, 18.65),  // transliterated; a village
  };
  // Encoding the cities here frees the test from an installed GeoNames library. An empty result
  // means a build without GLib, where nothing below could run.
  const std::string bytes = qvloc::EncodeCities(cities);
  if (bytes.empty()) GTEST_SKIP() << "qvloc was built without GLib (libglib2.0-dev; scripts/install-deps installs it)";
  std::vector<qvloc::City> read;
  std::string error;
  ASSERT_TRUE(qvloc::ParseCities(bytes, "cities", read, error)) << error;
  // The checks below index into the result, so a wrong size has to end the test here.
  ASSERT_EQ(read.size(), cities.size());
  EXPECT_EQ(read[2].name, "Zürich");
  EXPECT_EQ(read[3].geonameId, 1796236u);
  EXPECT_EQ(read[3].population, 3855346u);
  // The coordinates travel as doubles (the two d of the type string), so exact equality holds.
  EXPECT_EQ(read[3].lat, 25.03889);
  // A place of the TSV files takes the place of the city with its name, country and state.
  std::vector<qvloc::InputRecord> records(1);
  // This record has no GeoNames ID and no point, so only its name, country and state can tie it to
  // the Maine Portland. The Oregon one differs in state and stays.
  records[0].kind = qvloc::Kind::Place;
  records[0].name = "Portland";
  records[0].country = "US";
  records[0].state = "ME";
  qvloc::GeoCounts counts;
  qvloc::AddCities(read, iso, records, counts);
  // The counts must add up: 7 read = 1 given + 1 outside Latin-1 + 1 of an unknown country + 4
  // written.
  EXPECT_EQ(counts.read, 7);
  EXPECT_EQ(counts.given, 1);
  EXPECT_EQ(counts.nonLatin1, 1);
  EXPECT_EQ(counts.unknownCountry, 1);
  EXPECT_EQ(counts.written, 4);
  // Oregon, Zurich and Yunnan. Gdansk has no match, and Portland, ME, left out as given, does not
  // count although its region is known.
  EXPECT_EQ(counts.admin1Matched, 3);
  ASSERT_EQ(records.size(), 5u);
  struct Want {
    const char *name, *state;
    uint32_t fc;
    uint8_t tier;
    uint32_t geonameId;
  };
  // Names are expected in Latin-1, not UTF-8. The code follows the population: 3,855,346 gives
  // 0x08815010 and tier 0, 652,503 and 341,730 give 0x08815020 and tier 1, and 9,999 gives
  // 0x08815040 and tier 2.
  const Want want[] = {{"Portland", "OR", 0x08815020u, 1, 5746545},
                       {"Z\xFCrich", "ZH", 0x08815020u, 1, 2657896},
                       {"Kunming", "53", 0x08815010u, 0, 1796236},
                       {"Gdansk", "", 0x08815040u, 2, 3099434}};
  for (size_t k = 0; k < 4; ++k) {
    // Index 0 is still the TSV record; the cities are appended after it in input order.
    const qvloc::InputRecord& r = records[k + 1];
    EXPECT_EQ(r.name, want[k].name);
    EXPECT_EQ(r.state, want[k].state) << r.name;
    EXPECT_EQ(r.fc, want[k].fc) << r.name;
    EXPECT_EQ(qvloc::SpatialTier(r.fc), want[k].tier) << r.name;
    EXPECT_EQ(r.geonameId, want[k].geonameId);
    // AddCities assigns no ID. In the program's report below the cities are numbered from 200000.
    EXPECT_EQ(r.id, 0u);
  }
  // One inhabitant more than Gdansk's 9,999 above, which pins the lower bound of this class.
  EXPECT_EQ(qvloc::CityFeatureCode(10000), 0x08815030u);
  EXPECT_EQ(qvloc::SpatialTier(0x08815011u), 0);  // a state capital
  EXPECT_EQ(qvloc::SpatialTier(0x08813CA0u), 2);  // a restaurant
  // Bytes that are no array of cities.
  EXPECT_FALSE(qvloc::ParseCities("not a variant", "x.compiled", read, error));
  // The second argument is only a label for messages; no such file is opened.
  EXPECT_EQ(error, "x.compiled: no cities (not an array of the type a(sssssssudd))");
  // The ID 0 is refused, and the message counts cities from 1.
  const std::string badId = qvloc::EncodeCities({MakeCity(0, "A", "", "", "US", 1, 1, 1)});
  EXPECT_FALSE(qvloc::ParseCities(badId, "x.compiled", read, error));
  EXPECT_EQ(error, "x.compiled: city 1: the GeoNames ID \"0\" is not a number");
}

TEST(QvlocGeo, SynthesisedZips) {
  std::vector<qvloc::InputRecord> records(4);
  const char* states[] = {"ME", "ME", "AE", "ME"};
  for (size_t k = 0; k < records.size(); ++k) {
    records[k].kind = qvloc::Kind::Place;
    records[k].name = "Town" + std::to_string(k);
    records[k].country = "US";
    records[k].state = states[k];
    records[k].lat = 44.0;
    records[k].lon = -70.0;
  }
  // The state stays ME, so only the country can keep this record from getting a ZIP.
  records[3].country = "CA";
  qvloc::InputRecord given;
  given.kind = qvloc::Kind::Zip;
  given.id = 23001;  // Maine's first
  records.push_back(given);
  // Maine's FIPS code is 23, so its ZIPs start at 23001. That one is taken, so Town0 gets 23002
  // and Town1 23003. Town2 gets none because AE has no FIPS code.
  EXPECT_EQ(qvloc::SynthesizeZips(records), 2);
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[5].id, 23002u);
  EXPECT_EQ(records[5].name, "Town0");
  EXPECT_EQ(records[5].kind, qvloc::Kind::Zip);
  EXPECT_EQ(records[6].id, 23003u);
  EXPECT_EQ(records[6].state, "ME");
}

// The program on a cities file of its own and a TSV file: the report, the tiers, the place found by name
// and the ZIP's town in IDName; usage and input errors.
TEST(QvlocGeo, ProgramWritesTheSetAndItsReport) {
  const std::string bytes = qvloc::EncodeCities(
      {MakeCity(4975802, "Portland", "ME", "State of Maine", "US", 66881, 43.65737, -70.2589),
       MakeCity(3448439, "São Paulo", "27", "São Paulo", "BR", 10021295, -23.5475, -46.63611),
       MakeCity(786714, "Pristina", "01", "Pristina", "XK", 161751, 42.67272, 21.16688)});
  if (bytes.empty()) GTEST_SKIP() << "qvloc was built without GLib (libglib2.0-dev; scripts/install-deps installs it)";
  // The program reads the installed ISO lists, not the small ones above; São Paulo's SP comes from
  // there.
  if (!std::filesystem::exists("/usr/share/iso-codes/json/iso_3166-2.json"))
    GTEST_SKIP() << "iso-codes is not installed (scripts/install-deps installs it)";
  ScratchDir dir;
  const auto cities = dir.write_file("cities.compiled", bytes);
  const auto tsv = dir.write_file("poi.tsv", "kind\tid\tname\tcountry\tstate\tfc\tlat\tlon\n"
                                             "point\t250000\tCaf\u00e9\tUS\t\t0x08813CA0\t43.66\t-70.25\n");
  const std::string out = (dir / "set").string(), err = (dir / "err.txt").string();
  // The option --synth-zips takes no value, so the TSV path after it is an input file.
  ASSERT_EQ(RunQvloc("geo --out '" + out + "' --cities '" + cities.string() + "' --synth-zips '" + tsv.string() + "'", err),
            0)
      << ScratchDir::read_file(err);
  const std::string report = ScratchDir::read_file(std::filesystem::path(out) / "geo-report.tsv");
  // Counts come first, then the records. Portland is the only US place, so one ZIP is made up,
  // with Portland's state and point; the café is a point and gets none.
  EXPECT_EQ(report,
            "# cities read\t3\n# cities left out for non-Latin-1 names\t0\n# cities left out for unknown countries\t1\n"
            "# cities left out as given by the TSV files\t0\n# cities written\t2\n# admin-1 names matched\t2\n"
            "# zips synthesised\t1\n"
            "point\t250000\t\tCaf\u00e9\t\tUS\t43.660000\t-70.250000\n"
            "place\t200000\t4975802\tPortland\tME\tUS\t43.657370\t-70.258900\n"
            "place\t200001\t3448439\tS\u00e3o Paulo\tSP\tBR\t-23.547500\t-46.636110\n"
            "zip\t23001\t\t23001\tME\tUS\t43.657370\t-70.258900\n");
  FakeLocatorHost host;
  host.placesTimestamp = host.spatialTimestamp = 1;
  CString lerror;
  CQVLPlace places(&host);
  places.AddSource(out.c_str(), lerror);
  ASSERT_EQ(lerror, "");
  CQVLResult r;
  BOOL unambiguous = FALSE;
  ASSERT_EQ(places.FindPlacename("S\xE3o Paulo", "SP", "BR", "", nullptr, r, unambiguous, lerror), 1);
  EXPECT_EQ(r.m_nID, 200001u);
  // Per layer three sources; Sao Paulo (a large city) in all of the southern ones, Portland only in the finest.
  CQVLSpatial points(&host);
  points.AddSource(out.c_str(), lerror);
  ASSERT_EQ(lerror, "");
  EXPECT_EQ(points.GetSourceCount(), 4);  // north 0-7 and 8-13 hold nothing: SpLoc1 14-31; south SpLoc2-4
  struct Tier {
    int32_t layer, mag;
    uint16_t level;
  };
  // Layer 0 is the north and layer 1 the south. The three southern magnifications each fall in a
  // different source, hence the levels 6, 10 and 14.
  for (const Tier& t : {Tier{1, 3, 6}, Tier{1, 10, 10}, Tier{1, 20, 14}, Tier{0, 20, 14}})
    EXPECT_EQ(points.GetTileLevelForMag(t.layer, t.mag), t.level) << t.layer << " " << t.mag;
  CQVLIDName names(&host);
  names.AddSource(out.c_str(), lerror);
  CString name;
  EXPECT_EQ(names.LookupName(23001, name, lerror), 1);
  EXPECT_EQ(name, "Portland, ME");
  // São Paulo's name is found under its place ID 200001 plus 200000.
  EXPECT_EQ(names.LookupName(400001, name, lerror), 1);
  EXPECT_EQ(name, "S\xE3o Paulo");
  // A set written over it leaves none of its spatial sources behind.
  ASSERT_EQ(RunQvloc("build --out '" + out + "' '" + tsv.string() + "'", err), 0) << ScratchDir::read_file(err);
  // A new locator is needed, since the first one has already loaded the old sources. The café
  // alone fills one northern source, so a leftover would raise the count.
  CQVLSpatial again(&host);
  again.AddSource(out.c_str(), lerror);
  EXPECT_EQ(lerror, "");
  EXPECT_EQ(again.GetSourceCount(), 1);

  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  const auto junk = dir.write_file("junk.compiled", "junk");
  // Exit code 2 stands for wrong usage and 1 for unusable input. The files a and x.tsv need not
  // exist, as the options are refused first.
  const Case cases[] = {
      {"geo --out '" + out + "' --cities", 2, "qvloc: --cities needs a file\n"},
      {"geo --out '" + out + "' --zips a --synth-zips", 2, "qvloc: --zips and --synth-zips exclude each other\n"},
      {"geo --out '" + out + "' --count 3", 2, "qvloc: unknown option --count\n"},
      {"build --out '" + out + "' --synth-zips x.tsv", 2, "qvloc: unknown option --synth-zips\n"},
      {"geo --out '" + out + "' --cities '" + junk.string() + "'", 1,
       "qvloc: " + junk.string() + ": no cities (not an array of the type a(sssssssudd))\n"},
      {"geo --out '" + out + "' --cities '" + (dir / "none").string() + "'", 1,
       "qvloc: " + (dir / "none").string() + ": cannot read the file\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunQvloc(c.args, err), c.code) << c.args;
    const std::string text = ScratchDir::read_file(err);
    // Only the first line of the error output is compared. Without a line break, npos + 1 wraps to
    // 0 and the text is empty, which matches no message.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.message) << c.args;
  }
}
