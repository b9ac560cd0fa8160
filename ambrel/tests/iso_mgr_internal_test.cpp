// The ISO country and subdivision store over small "ISOsub.tab" texts written here.
#include "iso_mgr.h"

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ends each entry with a newline, the last one too, so entry i of a list becomes line i + 1 of the
// file.
std::string Lines(const std::vector<std::string>& ls) {
  std::string out;
  for (const std::string& l : ls) out += l + "\n";
  return out;
}

// Columns are type, country code, subdivision code, parent code and name. Each country stands
// before the first subdivision that uses it, because a load stops at an unknown country. US and
// US/ME appear twice with different names, so the tests can tell which line won.
const std::vector<std::string> kGood = {
    "key\tVERSION\t1.415",
    "country\tUS\t\t\tUnited States",
    "country\tDE\t\t\tGermany",
    "",
    "; a comment line",
    "adm1\tUS\tME\t\tMaine",
    "adm1\tus\tor\t\tOregon",
    "state\tDE\tTH\t\tTh\xFCringen",
    "country\tGB\t\t\tUnited Kingdom",
    "adm1\tGB\tABE\tSCT\tAberdeen City",
    "adm1\tUS\tME\t\tMaine (state)",
    "country\tUS\t\t\tUnited States of America",
};

// A scratch folder with its own ISO store, so nothing loaded through one Store is seen by another.
struct Store {
  plat::testing::ScratchDir dir;
  QVISOMgr iso;
  CString error;
  // Every call overwrites the same file name. A second load on one Store therefore looks like an
  // updated file to the store, which compares versions before it reads the lines again.
  BOOL load(const std::string& text) {
    const std::string path = dir.write_file("ISOsub.tab", text).string();
    return iso.LoadISOFile(path.c_str(), error);
  }
  // Must name the same file that load() writes, since the expected error messages are compared
  // with this path character by character.
  std::string path() const { return (dir / "ISOsub.tab").string(); }
};

std::vector<std::string> Vec(const CStringArray& a) {
  std::vector<std::string> v;
  for (int i = 0; i < a.GetSize(); ++i) v.emplace_back(a[i].str().c_str());
  return v;
}

}  // namespace

TEST(ISOStore, LoadsCountriesSubdivisionsAndParents) {
  Store s;
  ASSERT_TRUE(s.load(Lines(kGood))) << s.error.str().c_str();
  EXPECT_TRUE(s.error.IsEmpty());
  EXPECT_FLOAT_EQ(s.iso.GetVersion(), 1.415f);
  CString name, parent;
  // A repeated code keeps the name of its last line and is listed once.
  EXPECT_TRUE(s.iso.GetCountryName("us", name));
  EXPECT_EQ(name, "United States of America");
  EXPECT_FALSE(s.iso.GetCountryName("USA", name));
  EXPECT_TRUE(s.iso.GetAdmName("US", "me", name, parent));
  EXPECT_EQ(name, "Maine (state)");
  EXPECT_TRUE(parent.IsEmpty());
  EXPECT_TRUE(s.iso.GetAdmName("gb", "ABE", name, parent));
  EXPECT_EQ(name, "Aberdeen City");
  EXPECT_EQ(parent, "SCT");
  // The parent is marked even though no line defines it.
  EXPECT_TRUE(s.iso.bAdmHasChild("GB", "sct"));
  EXPECT_FALSE(s.iso.bAdmHasChild("GB", "ABE"));
  // The key is the country code followed directly by the subdivision code, here GB + SCT. Being
  // named as a parent is not enough to make a code valid; it needs a line of its own.
  EXPECT_FALSE(s.iso.bValidStateCode("GBSCT"));
  EXPECT_TRUE(s.iso.bValidStateCode("usor"));

  CStringArray codes, names, parents;
  s.iso.EnumerateCountryCodes(codes, names);
  // The order is by code, not by file line: the file lists US, DE, GB.
  EXPECT_EQ(Vec(codes), (std::vector<std::string>{"DE", "GB", "US"}));
  EXPECT_EQ(Vec(names).back(), "United States of America");
  // The arrays still hold the three countries from the call before. Exactly two codes are
  // expected, so the call has to replace old contents and not append to them.
  s.iso.EnumerateAdmForCountryCode("US", codes, names, parents);
  EXPECT_EQ(Vec(codes), (std::vector<std::string>{"ME", "OR"}));
  EXPECT_EQ(Vec(names), (std::vector<std::string>{"Maine (state)", "Oregon"}));
  s.iso.EnumerateAdmForCountryCode("GB", codes, names, parents);
  EXPECT_EQ(Vec(parents), (std::vector<std::string>{"SCT"}));
}

TEST(ISOStore, FindCountriesAndKeys) {
  Store s;
  ASSERT_TRUE(s.load(Lines(kGood)));
  CStringArray codes, names, keys;
  // Found by code: the name United Kingdom does not contain "gb".
  s.iso.FindCountries("gb", FALSE, FALSE, codes, names);
  EXPECT_EQ(Vec(codes), (std::vector<std::string>{"GB"}));
  s.iso.FindCountries("united", FALSE, TRUE, codes, names);
  EXPECT_EQ(Vec(codes), (std::vector<std::string>{"GB", "US"}));
  s.iso.FindCountries("KINGDOM", FALSE, FALSE, codes, names);
  EXPECT_EQ(Vec(codes), (std::vector<std::string>{"GB"}));
  // The second flag ties the match to the start of the name. "united" begins two names, while
  // "kingdom" stands in the middle of one and is found only with the flag off.
  s.iso.FindCountries("kingdom", FALSE, TRUE, codes, names);
  EXPECT_TRUE(Vec(codes).empty());
  s.iso.FindCountries("germany", TRUE, FALSE, codes, names);
  EXPECT_EQ(Vec(codes), (std::vector<std::string>{"DE"}));
  s.iso.FindAdmKeys("o", FALSE, keys);
  EXPECT_EQ(Vec(keys), (std::vector<std::string>{"USOR"}));
  // With the flag set the whole code has to match, in either case: "M" is only part of ME and
  // finds nothing, "me" finds USME.
  s.iso.FindAdmKeys("M", TRUE, keys);
  EXPECT_TRUE(Vec(keys).empty());
  s.iso.FindAdmKeys("me", TRUE, keys);
  EXPECT_EQ(Vec(keys), (std::vector<std::string>{"USME"}));
}

TEST(ISOStore, BadLinesEndTheLoadWithTheirMessage) {
  const std::string head = "country\tUS\t\t\tUnited States\n";  // line 1
  struct Case {
    std::string line;  // line 2
    std::string message;
  };
  // One byte over the longest field accepted. In the message the quoted line is cut to 40
  // characters: the 12 up to the last tab plus 28 of the name, then three dots.
  const std::string longName(128, 'n');
  const Case cases[] = {
      // Germany comes on the next line: too late.
      {"adm1\tDE\tTH\t\tThuringia", "ISO 3166 country code (DE) unknown for adm (TH), line 2 line=adm1\tDE\tTH\t\tThuringia"},
      {"region\tUS\tME\t\tMaine", "Unexpected ISO 3166 type 'REGION' line 2, line=region\tUS\tME\t\tMaine"},
      {"adm1\tUS\tME\t\t", "Name field required, line 2 line=adm1\tUS\tME\t\t"},
      {"adm1\tUS\tME\t\tMa\x80ne",
       "Unhandled character (Latin-1 char 128) in name, line 2 line=adm1\tUS\tME\t\tMa<80>ne"},
      {"country\tUSA\t\t\tUSA", "Unexpected ISO 3166 country code (USA) length (3), line 2 line=country\tUSA\t\t\tUSA"},
      {"adm1\tUS\tMAIN\t\tMaine",
       "Unexpected ISO 3166 admin code (MAIN) length (4), line 2 line=adm1\tUS\tMAIN\t\tMaine"},
      {"adm1\tUS\tME\tNENG\tMaine",
       "Unexpected ISO 3166 parent admin code (NENG) length (4), line 2 line=adm1\tUS\tME\tNENG\tMaine"},
      {"key\tVERSION\t2.0", "Expected ISO file major version 1, but found version 2.000000 (PATH)"},
      // Too large for a float: refused like any other version, never cast to an integer.
      {"key\tVERSION\t5e114", "Expected ISO file major version 1, but found version inf (PATH)"},
      {"adm1\tUS\tME\t\t" + longName,
       "ISO 3166 field 5 too long (128 bytes), line 2 line=adm1\tUS\tME\t\t" + longName.substr(0, 28) + "..."},
  };
  for (const Case& c : cases) {
    Store s;
    EXPECT_FALSE(s.load(head + c.line + "\ncountry\tDE\t\t\tGermany\n"));
    // The file is named first unless the message names it.
    std::string expected = c.message;
    // The scratch path is known only at run time, so PATH is replaced here. Messages without it
    // get the path and a colon in front.
    if (auto at = expected.find("PATH"); at != std::string::npos)
      expected.replace(at, 4, s.path());
    else
      expected = s.path() + ": " + expected;
    EXPECT_EQ(std::string(s.error.str().c_str()), expected);
    // The store is empty after any error.
    CStringArray codes, names;
    s.iso.EnumerateCountryCodes(codes, names);
    EXPECT_EQ(codes.GetSize(), 0);
    EXPECT_FALSE(s.iso.IsLoaded());
  }
  // 127 bytes still fit; 160 and above are Latin-1 letters.
  Store ok;
  // These are the accepted neighbours of two refused cases in the table: 127 bytes against 128,
  // and character 0xA0 (160) against 0x80 (128).
  EXPECT_TRUE(ok.load(head + "adm1\tUS\tME\t\t" + std::string(127, 'n') + "\nadm1\tUS\tOR\t\t\xA0\xE9\n"))
      << ok.error.str().c_str();
}

TEST(ISOStore, VersionLinesAndReload) {
  Store s;
  // Only the first version line counts; line numbers count empty and comment lines.
  EXPECT_FALSE(s.load("key\tVERSION\t1.1\n\n;x\nkey\tVERSION\t7.0\nbogus\tUS\n"));
  EXPECT_EQ(std::string(s.error.str().c_str()), s.path() + ": Unexpected ISO 3166 type 'BOGUS' line 5, line=bogus\tUS");
  // The version can be read from a file whose load fails, and a missing file answers 0.
  EXPECT_FLOAT_EQ(QVISOMgr::GetFileVersion(s.path().c_str()), 1.1f);
  EXPECT_EQ(QVISOMgr::GetFileVersion((s.dir / "missing.tab").string().c_str()), 0.0f);

  // The version is again 1.1, as in the failed load, yet the file is read: a failed load leaves no
  // version behind that would block the next one.
  ASSERT_TRUE(s.load("key\tVERSION\t1.1\ncountry\tUS\t\t\tUnited States\n"));
  // The same or an older version is not read again.
  ASSERT_TRUE(s.load("key\tVERSION\t1.1\ncountry\tDE\t\t\tGermany\n"));
  CString name;
  // A skipped reload still returns TRUE, so success does not mean the new text was taken: US is
  // still there and DE is not.
  EXPECT_TRUE(s.iso.GetCountryName("US", name));
  EXPECT_FALSE(s.iso.GetCountryName("DE", name));
  // A newer version replaces the whole store and is not merged into it, so US is gone afterwards.
  ASSERT_TRUE(s.load("key\tVERSION\t1.2\ncountry\tDE\t\t\tGermany\n"));
  EXPECT_FALSE(s.iso.GetCountryName("US", name));
  EXPECT_TRUE(s.iso.GetCountryName("DE", name));
  CString error;
  // An empty path fails without a message, so a caller has to test the return value and not the
  // error text.
  EXPECT_FALSE(s.iso.LoadISOFile("", error));
  EXPECT_TRUE(error.IsEmpty());
}

TEST(ISOStore, RestrictionListSkipsOtherCountries) {
  Store s;
  CStringArray list;
  list.Add("us");
  list.Add("GB");
  list.Add("US");
  // The return value tells whether the list changed: TRUE for the first call, FALSE when the same
  // list is set again. Codes are stored in upper case, sorted, with "us" and "US" as one.
  EXPECT_TRUE(s.iso.SetCountryRestrictions(list));
  EXPECT_EQ(Vec(s.iso.GetCountryRestrictions()), (std::vector<std::string>{"GB", "US"}));
  EXPECT_FALSE(s.iso.SetCountryRestrictions(list));
  // The German subdivision line is skipped along with its country. It does not raise the unknown
  // country error, although DE is not kept.
  ASSERT_TRUE(s.load(Lines(kGood)));
  CStringArray codes, names;
  s.iso.EnumerateCountryCodes(codes, names);
  EXPECT_EQ(Vec(codes), (std::vector<std::string>{"GB", "US"}));
  EXPECT_FALSE(s.iso.bValidStateCode("DETH"));
}
