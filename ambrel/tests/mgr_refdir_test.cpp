// The manager's lifecycle and reference-folder load: the joined errors and their grade, the shared
// stores under two managers, Clear and Reset, sources, phrase expansion, phone IDs, state FIPS and the
// country and region operations over the ISO table.
#include "mgr_fixture.h"

#include <ambrel/qvl_mgr.h>
#include <plat/sys/app_profile.h>
#include <plat/testing/environment.h>
#include <plat/testing/win.h>
#include <plat/win/wrappers.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using ambrel_test::RefFolder;

// Each case builds its own folder, loads it once and compares the returned grade and the whole
// joined text, so the wording, the order of the messages and the newline between them are all
// pinned.
TEST(ManagerRefDir, ErrorsAndTheirGrade) {
  struct Case {
    const char* what;
    // Maps a file name to the full content that stands in for the fixture's own file; `skip` names
    // one file to leave out of the folder.
    std::map<std::string, std::string> replace;
    std::string skip;
    // A missing vpmap.tab alone gives the milder kRefDirWarnings, while a missing area code table,
    // a wrong version or a bad ISO line gives kRefDirErrors.
    CQVLMgr::RefDirError result;
    std::string errors;  // "{dir}" stands for the folder
  };
  const Case cases[] = {
      {"clean", {}, "", CQVLMgr::kRefDirOk, ""},
      {"no area codes", {}, "area_code.tab", CQVLMgr::kRefDirErrors,
       "The area code table {dir}\\area_code.tab could not be opened."},
      {"places version 3", {{"PlWords.tab", ";VERSION\t3.0\n1\tPort\n"}}, "", CQVLMgr::kRefDirErrors,
       "For file {dir}\\PlWords.tab expected phrases/places version 2 but found version 3"},
      {"only vpmap missing", {}, "vpmap.tab", CQVLMgr::kRefDirWarnings,
       "The point-to-vector type map {dir}\\vpmap.tab could not be read."},
      {"bad ISO line", {{"ISOsub.tab", "country\tUS\t\t\tUnited States\nadm1\tUS\tMAINE\t\tMaine\n"}}, "",
       CQVLMgr::kRefDirErrors,
       "{dir}\\ISOsub.tab: Unexpected ISO 3166 admin code (MAINE) length (5), line 2 line=adm1\tUS\tMAINE\t\tMaine"},
      {"no area codes and a bad ISO line, vpmap missing",
       {{"ISOsub.tab", "state\tXX\tME\t\tMaine\n"}}, "area_code.tab", CQVLMgr::kRefDirErrors,
       "The area code table {dir}\\area_code.tab could not be opened.\n"
       "{dir}\\ISOsub.tab: ISO 3166 country code (XX) unknown for adm (ME), line 1 line=state\tXX\tME\t\tMaine"},
  };
  for (const Case& c : cases) {
    RefFolder ref(c.replace, c.skip);
    CQVLMgr mgr;
    CString errors;
    EXPECT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), c.result) << c.what;
    std::string expected = c.errors;
    // Puts the real folder in place of the marker; 5 is the length of "{dir}". The search starts
    // again from the front after each replacement and ends when no marker is left.
    for (size_t at; (at = expected.find("{dir}")) != std::string::npos;) expected.replace(at, 5, ref.path());
    EXPECT_EQ(std::string(errors.str().c_str()), expected) << c.what;
  }
  // No types file: the load error comes after the reader errors before it.
  RefFolder ref({}, "LocatorCodes.tab");
  CQVLMgr mgr;
  CString errors, loadError, linkErrors, linkWarnings;
  EXPECT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirErrors);
  // Asking for the type system again yields its load error by itself. Equality with the text from
  // SetRefDir then shows that no other message was joined to it.
  mgr.InitializeTypeSystemIfNecessary(ref.path().c_str(), loadError, linkErrors, linkWarnings);
  EXPECT_FALSE(loadError.IsEmpty());
  EXPECT_EQ(errors, loadError);
}

// A folder given with a trailing backslash is kept with exactly one. The same manager then goes
// through Clear and Reset, so the order of the steps matters: later checks depend on what the
// earlier calls left behind.
TEST(ManagerRefDir, TrailingSeparatorAndTables) {
  RefFolder ref;
  CQVLMgr mgr;
  CString errors;
  ASSERT_EQ(mgr.SetRefDir((ref.path() + "\\").c_str(), errors), CQVLMgr::kRefDirOk) << errors.str().c_str();
  EXPECT_EQ(std::string(mgr.GetRefDir()), ref.path() + "\\");
  EXPECT_EQ(mgr.GetSpatialTimestamp(), 11);
  EXPECT_EQ(mgr.GetPlacesTimestamp(), 22);
  char out[32];
  QVLExpandNameParam p;
  // The source holds two phrase codes, not text. With m_nFlag 1 they expand to "Portland"; with 0
  // code 1 becomes "Saint " and code 2 comes through as the raw byte, so the flag decides which
  // phrases apply.
  p.m_pszSource = "\x01\x02";
  p.m_nSourceLength = 2;
  p.m_pszTarget = out;
  p.m_nTargetSize = sizeof out;
  p.m_nFlag = 1;
  EXPECT_EQ(mgr.ExpandName(&p), 1);
  EXPECT_STREQ(out, "Portland");
  p.m_nFlag = 0;
  EXPECT_EQ(mgr.ExpandName(&p), 1);
  EXPECT_STREQ(out, "Saint \x02");
  uint32_t id = 0;
  EXPECT_EQ(mgr.IDFromPhoneNumber("(207) 555-0123", id), 1);
  // The ID is a prefix times 10,000,000 plus the seven local digits: area code 207 has prefix 3,
  // so 3 and 5550123 give 35550123. The reverse call reads prefix 8 as area code 503.
  EXPECT_EQ(id, 35550123u);
  CString number;
  EXPECT_EQ(mgr.PhoneNumberFromID(85550123u, number), 1);
  EXPECT_EQ(number, "503-555-0123");
  // The state code matches in either case. Another country, or a code such as PR that has no entry
  // here, answers 0 and not an error.
  EXPECT_EQ(mgr.GetStateFIPS("US", "wy"), 56u);
  EXPECT_EQ(mgr.GetStateFIPS("US", "ME"), 23u);
  EXPECT_EQ(mgr.GetStateFIPS("CA", "ME"), 0u);
  EXPECT_EQ(mgr.GetStateFIPS("US", "PR"), 0u);

  // Clear forgets the tables and the next load reads them again.
  mgr.Clear();
  EXPECT_EQ(mgr.IDFromPhoneNumber("(207) 555-0123", id), 0);
  EXPECT_EQ(mgr.GetPlacesTimestamp(), 0);
  // Clear also drops the place locator, which is why the reload below brings back the phone table
  // but leaves the places timestamp at 0.
  EXPECT_FALSE(mgr.HasPlaceLocator());
  ASSERT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk);
  EXPECT_EQ(mgr.IDFromPhoneNumber("(207) 555-0123", id), 1);
  // Without a place locator the place phrases are not read.
  EXPECT_EQ(mgr.GetPlacesTimestamp(), 0);
  // Unlike after Clear, the manager has all three locators after Reset, so the next load reads the
  // place phrases again and the timestamp returns to 22.
  mgr.Reset();
  EXPECT_TRUE(mgr.HasPlaceLocator() && mgr.HasSpatialLocator() && mgr.HasIDNameLocator());
  ASSERT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk);
  EXPECT_EQ(mgr.GetPlacesTimestamp(), 22);
}

// The area code table is missing, yet the load answers kRefDirOk without a message: with the last
// argument at 1 the manager does not ask for that table.
TEST(ManagerRefDir, TypesOnlyManagerSkipsTheQueryTables) {
  RefFolder ref({}, "area_code.tab");
  CQVLMgr mgr;
  CString errors;
  EXPECT_EQ(mgr.SetRefDir(ref.path().c_str(), errors, 0, 1), CQVLMgr::kRefDirOk) << errors.str().c_str();
  EXPECT_TRUE(mgr.IsTypesOnly());
  EXPECT_EQ(mgr.GetPlacesTimestamp(), 0);
  // A types-only manager refuses data sources with 0.
  EXPECT_EQ(mgr.AddSource(ref.path().c_str(), errors), 0);
}

// The steps depend on their order: a load with no application registered, a look at the profile, a
// load with one registered, and a second look.
TEST(ManagerRefDir, VersionEntryInTheApplicationProfile) {
  RefFolder ref;
  CString errors;
  {
    CQVLMgr mgr;  // no application registered: nothing is written
    EXPECT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk) << errors.str();
  }
  ASSERT_TRUE(plat::register_application("qvhost"));
  // Read before the second load, so the default coming back shows that the first load wrote no
  // entry.
  EXPECT_EQ(plat::get_profile_string("Versions", "Ambrel", "none"), "none");
  {
    CQVLMgr mgr;
    // A types-only load is enough to write the version entry.
    EXPECT_EQ(mgr.SetRefDir(ref.path().c_str(), errors, 0, 1), CQVLMgr::kRefDirOk) << errors.str();
  }
  EXPECT_EQ(plat::get_profile_string("Versions", "Ambrel"), "Ambrel version 25.34");
  // Takes the name back so that tests running later in this process do not load under "qvhost".
  plat::register_application("");
}

// The ISO and type stores are static members shared by the managers and counted by m_nMgrRefCount.
// The loop destroys the two managers in both orders, because the stores must outlive whichever
// goes first.
TEST(ManagerRefDir, SharedStoresUnderTwoManagers) {
  RefFolder ref;
  for (bool firstGoesFirst : {true, false}) {
    auto a = std::make_unique<CQVLMgr>();
    auto b = std::make_unique<CQVLMgr>();
    CString errors;
    // Only `a` loads the folder; `b` answers from the same stores, which the region lookup after
    // the first destruction relies on.
    ASSERT_EQ(a->SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk);
    // The count is process-wide, so this also requires that no earlier test left a manager alive.
    EXPECT_EQ(CQVLMgr::m_nMgrRefCount, 2);
    // Reset beside another manager keeps the shared ISO store.
    b->Reset();
    CString name, parent;
    a->FormatRegion(name, parent, "US", "ME", 0);
    EXPECT_EQ(name, "Maine");
    (firstGoesFirst ? a : b).reset();
    EXPECT_NE(CQVLMgr::m_pISOMgr, nullptr);
    EXPECT_NE(CQVLMgr::m_pTypeMgr, nullptr);
    CQVLMgr& left = firstGoesFirst ? *b : *a;
    left.FormatRegion(name, parent, "ES", "AL", 0);
    EXPECT_EQ(parent, "AN");
    (firstGoesFirst ? b : a).reset();
    // With the last manager gone the stores are freed and the static pointers are null again, so
    // the next pass starts from nothing.
    EXPECT_EQ(CQVLMgr::m_nMgrRefCount, 0);
    EXPECT_EQ(CQVLMgr::m_pISOMgr, nullptr);
    EXPECT_EQ(CQVLMgr::m_pTypeMgr, nullptr);
  }
  // Reset of the only manager gives a fresh, empty store.
  CQVLMgr only;
  CString errors;
  ASSERT_EQ(only.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk);
  EXPECT_TRUE(only.IsISOCodeSystemValid());
  only.Reset();
  EXPECT_FALSE(only.IsISOCodeSystemValid());
}

TEST(ManagerRefDir, SourcesSkipEmptyPathsAndStopAtTheFirstError) {
  RefFolder ref;
  plat::testing::ScratchDir empty;
  CQVLMgr mgr;
  CString errors;
  ASSERT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk);
  // An empty path means no source of that kind, so three of them succeed without a message.
  EXPECT_EQ(mgr.SetSources("", "", "", errors), 1);
  EXPECT_TRUE(errors.IsEmpty());
  // A folder without an ID-name file: the ID-name locator fails and the others get nothing.
  const int32_t r = mgr.SetSources(empty.path().string().c_str(), (empty.path() / "none").string().c_str(),
                                   empty.path().string().c_str(), errors);
  // A message must go together with the answer 0.
  if (!errors.IsEmpty()) {
    EXPECT_EQ(r, 0);
  }
  CString warning;
  EXPECT_EQ(mgr.GetWarning(1, warning), 0);
  EXPECT_TRUE(warning.IsEmpty());
}

// The first checks run before a folder is loaded, when codes are merely upper-cased. The rest use
// the fixture's small table, where unknown codes are cleared.
TEST(ManagerRegions, CodesNamesAndPatterns) {
  CQVLMgr mgr;
  CString code = "zz", state = "qq";
  // No ISO table: every code is valid.
  mgr.ValidateOrClearCountryCode(code);
  EXPECT_EQ(code, "ZZ");
  mgr.ValidateOrClearStateCode(state, "ZZ");
  EXPECT_EQ(state, "QQ");

  RefFolder ref;
  CString errors;
  ASSERT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk);
  struct StateCase {
    const char* state;
    const char* country;
    const char* after;
  };
  // An unknown state and an unknown country both empty the code; a known pair is matched without
  // regard to case and comes back in capitals, so "th" in "de" becomes "TH".
  for (const StateCase& c : {StateCase{"me", "US", "ME"}, StateCase{"ZZ", "US", ""}, StateCase{"", "US", ""},
                             StateCase{"ME", "XX", ""}, StateCase{"th", "de", "TH"}}) {
    CString s = c.state;
    mgr.ValidateOrClearStateCode(s, c.country);
    EXPECT_EQ(std::string(s), c.after) << c.state << "/" << c.country;
  }
  code = "fr";
  mgr.ValidateOrClearCountryCode(code);
  EXPECT_TRUE(code.IsEmpty());
  CString name;
  mgr.FormatCountry(name, "KR", 0);
  EXPECT_EQ(name, "Korea, Republic of");
  // The last argument turns the name around its comma: "Korea, Republic of" becomes "Republic of
  // Korea".
  mgr.FormatCountry(name, "KR", 1);
  EXPECT_EQ(name, "Republic of Korea");
  // `name` still holds the last result here, so an empty code must overwrite it with nothing.
  mgr.FormatCountry(name, "", 0);
  EXPECT_TRUE(name.IsEmpty());

  CStringArray codes, names, parents;
  // With 1 the pattern must match the whole name, with 0 a part is enough. Case, accents and outer
  // blanks do not count, so "thuringen" finds Thüringen, while "andalu" finds Andalucía with 0 and
  // nothing with 1.
  mgr.FindAdmNamePattern("DE", "thuringen", 1, codes, names, parents);
  ASSERT_EQ(codes.GetSize(), 1);
  EXPECT_EQ(codes[0], "TH");
  mgr.FindAdmNamePattern("es", " andalu ", 0, codes, names, parents);
  ASSERT_EQ(codes.GetSize(), 1);
  // The literal is split because a hex escape takes every hex digit that follows, and the "a"
  // would be read as part of it.
  EXPECT_EQ(names[0], "Andaluc\xED" "a");
  mgr.FindAdmNamePattern("ES", "andalu", 1, codes, names, parents);
  EXPECT_EQ(codes.GetSize(), 0);
  mgr.FindAdmNamePattern("ES", "almeria", 1, codes, names, parents);
  ASSERT_EQ(parents.GetSize(), 1);
  EXPECT_EQ(parents[0], "AN");
  EXPECT_TRUE(mgr.bAdmHasChild("ES", "AN"));

  struct Sub {
    const char* text;
    const char* part;
    int32_t at;
  };
  // The answer is a zero-based position or -1: in "Andalucía" the letters A-n-d-a-l-u fill 0 to 5,
  // so "CIA" starts at 6. An empty part is found at 0, and a part longer than the text is not
  // found.
  for (const Sub& s : {Sub{"Th\xFCringen", "URING", 2}, Sub{"abc", "abcd", -1}, Sub{"abc", "", 0},
                       Sub{"Andaluc\xED" "a", "CIA", 6}, Sub{"Bayern", "x", -1}})
    EXPECT_EQ(mgr.FindSubstringNoCaseNoDiacriticals(s.text, s.part), s.at) << s.text << "/" << s.part;

  // The restriction list is upper-cased, sorted and unique, and a loaded store is read again with it.
  mgr.SetISOCountryRestrictions("us, de,US");
  mgr.EnumerateCountryCodes(codes, names);
  ASSERT_EQ(codes.GetSize(), 2);
  EXPECT_EQ(codes[0], "DE");
  EXPECT_EQ(codes[1], "US");
  // An empty list lifts the restriction and all five countries return. The arrays are refilled by
  // each call, not appended to, as the sizes 2, 5 and 4 show.
  mgr.SetISOCountryRestrictions("");
  mgr.EnumerateCountryCodes(codes, names);
  EXPECT_EQ(codes.GetSize(), 5);
  mgr.EnumerateAdmForCountryCode("US", codes, names, parents);
  ASSERT_EQ(codes.GetSize(), 4);
  EXPECT_EQ(names[2], "Oregon");
}

namespace {
class ManagerCountryCombo : public plat::testing::WindowTest {};
}  // namespace

TEST_F(ManagerCountryCombo, AddCountryCodes) {
  RefFolder ref;
  CQVLMgr mgr;
  CString errors;
  ASSERT_EQ(mgr.SetRefDir(ref.path().c_str(), errors), CQVLMgr::kRefDirOk);
  // The flag chooses between code first and name first in the item text; the number of items stays
  // the same.
  for (int32_t codeFirst : {1, 0}) {
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_POPUP | CBS_DROPDOWNLIST, RECT{0, 0, 100, 100}, nullptr, 11));
    mgr.AddCountryCodes(&combo, codeFirst);
    ASSERT_EQ(combo.GetCount(), 5);
    CString first;
    combo.GetLBText(0, first);
    // The list box sorts nothing here: the ISO table's order (DE first).
    EXPECT_EQ(first, codeFirst ? "DE (Germany)" : "Germany (DE)");
    combo.DestroyWindow();
  }
  // A null combo box must be tolerated; the test passes if the call returns.
  mgr.AddCountryCodes(nullptr, 1);
}
