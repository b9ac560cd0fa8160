// INI profile reading: one table of files and lookups.
#include <plat/base/winerror.h>
#include <plat/sys/profile.h>
#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using plat::testing::ScratchDir;

// Checks GetPrivateProfileStringA against INI files that each test writes into, or leaves out of,
// its own scratch folder. This text feeds a table of lookups, where one call per row is judged by
// the string, the returned length and the byte just past the buffer. The other tests cover a file
// that cannot be found, a null key and a zero size. Line ends are mixed on purpose: CR LF down to
// "[ Other ]", bare LF after it.
const char kIni[] =
    "; settings of the find pane\r\n"
    "top=before any section\r\n"
    "[XFindSettings]\r\n"
    "RegionList_DEAAA = DE,AT ; CH \r\n"
    "  Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatched=\"x'\r\n"
    "OnlyQuote=\"\r\n"
    "Empty=\r\n"
    "  ;Commented=yes\r\n"
    "no equals sign here\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Equals=a=b\r\n"
    "Upper\xC4=1252 folding\r\n"
    "Long=0123456789\r\n"
    "[ Other ]\r\n"
    "Key=other\n"
    "[xfindsettings]\n"
    "Later=only in the second section of that name\n";

TEST(Profile, ReadingRulesTable) {
  ScratchDir dir;
  dir.write_file("Data/Find.ini", kIni);
  const std::string ini = (dir / "Data").string() + "\\FIND.INI";  // Windows form, other case
  struct Case {
    const char* section;
    // Matched without regard to case, also beyond ASCII: "upper\xE4" finds "Upper\xC4".
    const char* key;
    // May be null, which reads as empty. Trailing blanks and tabs are dropped, leading ones kept,
    // and the size limit applies here too: "default" with size 4 gives "def".
    const char* def;
    // Also the index of the marker byte checked after the call, so it must stay below the 2100
    // bytes of buf; the largest row uses 2055.
    DWORD size;
    const char* want;
  } cases[] = {
      {"XFindSettings", "RegionList_DEAAA", "", 64, "DE,AT ; CH"},  // ';' in a value is kept
      {"xfindsettings", "regionlist_deaaa", "", 64, "DE,AT ; CH"},   // case
      {"  XFindSettings ", " RegionList_DEAAA  ", "", 64, "DE,AT ; CH"},
      {"XFindSettings", "Quoted", "", 64, "  spaced  "},
      {"XFindSettings", "Single", "", 64, "x"},
      {"XFindSettings", "Mismatched", "", 64, "\"x'"},
      {"XFindSettings", "OnlyQuote", "", 64, "\""},
      {"XFindSettings", "Empty", "dflt", 64, ""},                   // present but empty: not the default
      {"XFindSettings", ";Commented", "dflt", 64, "dflt"},
      {"XFindSettings", "Dup", "", 64, "first"},                    // first key wins
      {"XFindSettings", "Equals", "", 64, "a=b"},
      {"XFindSettings", "upper\xE4", "", 64, "1252 folding"},
      {"XFindSettings", "Later", "dflt", 64, "dflt"},               // first section wins
      {"XFindSettings", "top", "dflt", 64, "dflt"},
      {"Other", "Key", "", 64, "other"},
      {"XFindSettings", "Long", "", 5, "0123"},                     // cut to size - 1
      {"XFindSettings", "Long", "", 1, ""},
      {"XFindSettings", "Missing", "DUMMY_DEFAULT_STRING  \t ", 2055, "DUMMY_DEFAULT_STRING"},
      {"XFindSettings", "Missing", nullptr, 64, ""},
      {"XFindSettings", "Missing", "  lead kept", 64, "  lead kept"},
      {"XFindSettings", "Missing", "default", 4, "def"},
      {"NoSuchSection", "Key", "d", 64, "d"},
  };
  for (const Case& c : cases) {
    // Builds strings from both names, so no row may hold a null section or key; the null key has
    // its own test below.
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    char buf[2100];
    std::memset(buf, 'Z', sizeof buf);
    DWORD n = GetPrivateProfileStringA(c.section, c.key, c.def, buf, c.size, ini.c_str());
    EXPECT_STREQ(buf, c.want);
    EXPECT_EQ(n, std::strlen(c.want));
    // With size 5, "0123" and its NUL fill indexes 0 to 4, so index 5 must still hold the fill
    // byte.
    EXPECT_EQ(buf[c.size], 'Z');  // nothing written past the size given
  }
}

TEST(Profile, MissingFileGivesTheDefault) {
  ScratchDir dir;
  char buf[16];
  const std::string ini = (dir / "none.ini").string();
  // The default has nine characters; its trailing blank is dropped, hence 8.
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "fallback ", buf, sizeof buf, ini.c_str()), 8u);
  EXPECT_STREQ(buf, "fallback");
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "x", buf, sizeof buf, "Q:\\unmapped\\drive.ini"), 1u);
  EXPECT_STREQ(buf, "x");
}

TEST(Profile, ListingFormsAreNotProvided) {
  ScratchDir dir;
  const auto ini = dir.write_file("a.ini", "[S]\nK=v\n");
  // Filled beforehand, so the empty string below proves that the refused call wrote a NUL.
  char buf[16] = "unchanged";
  EXPECT_EQ(GetPrivateProfileStringA("S", nullptr, "d", buf, sizeof buf, ini.c_str()), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Size 0 leaves no room even for the NUL, so only the returned length is checked.
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "d", buf, 0, ini.c_str()), 0u);
}

}  // namespace
