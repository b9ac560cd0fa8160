// The counties the place names take from a postal-code file: a ZIP Code's own, a place's the one most of
// its ZIP Codes lie in (the first named on a tie), names matched without case and converted from UTF-8,
// lines that are not US ZIP Codes with a county passed over, a missing file refused.
#include <host/search/place_names.h>

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

namespace host::search {
namespace {

TEST(PlaceCounties, FromPostalCodeFile) {
  plat::testing::ScratchDir dir;
  const std::string file = dir.write_file("US.txt",
                                          "US\t04101\tPortland\tMaine\tME\tCumberland\t005\t\t\t43.66\t-70.26\t1\n"
                                          "US\t04102\tPortland\tMaine\tME\tCumberland\t005\t\t\t43.66\t-70.30\t1\n"
                                          "US\t04103\tPortland\tMaine\tME\tYork\t031\t\t\t43.69\t-70.29\t1\n"
                                          "US\t10001\tTwin\tNew York\tNY\tKings\t047\t\t\t40.7\t-74.0\t1\n"
                                          "US\t10002\tTwin\tNew York\tNY\tQueens\t081\t\t\t40.7\t-73.9\t1\n"
                                          "US\t99999\tNowhere\tAlaska\tAK\t\t\t\t\t60.0\t-150.0\t1\n"
                                          "CA\tH0H\tNorth Pole\tQuebec\tQC\tSomewhere\t001\t\t\t0\t0\t1\n"
                                          "US\t501\tShort\n"
                                          "US\t33101\tMiami Beach\tFlorida\tFL\tMiami-Dad\xc3\xa9\t086\t\t\t25.8\t-80.1\t1\r\n")
                                 .string();
  PlaceNameIndex index;
  ASSERT_TRUE(index.LoadCounties(file));
  struct Case {
    const char *name, *state, *county;
  } const places[] = {
      {"Portland", "ME", "Cumberland"},  // two ZIP Codes against one
      {"PORTLAND", "ME", "Cumberland"},  // no case
      {"Portland", "OR", ""},            // another state
      {"Twin", "NY", "Kings"},           // a tie: the first named
      {"Nowhere", "AK", ""},             // no county given
      {"North Pole", "QC", ""},          // not a US line
      {"Miami Beach", "FL", "Miami-Dad\xe9"},  // UTF-8 to CP1252, the CR dropped
  };
  for (const Case& c : places) EXPECT_EQ(index.CountyOfPlace(c.name, c.state), c.county) << c.name << ", " << c.state;
  EXPECT_EQ(index.CountyOfZip("04103"), "York");
  EXPECT_EQ(index.CountyOfZip("99999"), "");
  EXPECT_EQ(index.CountyOfZip("501"), "");
  EXPECT_FALSE(index.LoadCounties((dir / "missing.txt").string()));
}

}  // namespace
}  // namespace host::search
