// Ignore words, the keyword dictionary and the keyword search.
#include <ambrel/qvl_mgr.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tab_fixture.h"

using namespace ambrel_test;

namespace {

// Holds a comment, a padded word, an empty line and "the" in two spellings; three words should
// remain.
const char* kIgnore = "; words left out\nthe\n  and  \n\nThe\nof\n";

struct KeywordTest : ::testing::Test {
  Loaded t;
  void SetUp() override {
    // The first name starts with an ignore word. The second starts with the letters of one, which
    // must not count as that word, and shares "Shop" with the fixture's coffee shop.
    std::vector<Row> extra = {{0x08810440, "The Coffee Bar", "COFFEEBAR", 1},
                              {0x08811030, "Theater Shop", "THEATERSHOP", 1}};
    // A fatal failure in SetUp keeps the test body from running, so no test searches a store that
    // failed to load.
    ASSERT_EQ(t.load(fixture_text(false, extra), kIgnore), CQVLMgr::kRefDirOk) << t.linkErrors << t.linkWarnings;
  }
  // Names of the types found and the matched keywords.
  std::pair<std::vector<std::string>, std::vector<std::string>> find(std::vector<std::string> words, BOOL anyWord,
                                                                     BOOL substring, BOOL orGroups,
                                                                     const CQVLTypeFilter* filter = nullptr,
                                                                     int place = 1, int spatial = 1, int s3d = 1,
                                                                     int other = 1) {
    CStringArray w;
    for (const auto& x : words) w.Add(x.c_str());
    CQVLTypeArray types;
    CStringArray keys;
    // The argument order differs from find(): the four kind switches come between substring and
    // the filter, and orGroups is last. They are all plain integers, so a swapped pair would still
    // compile.
    t.mgr->FindTypesForKeywords(w, types, keys, anyWord, substring, place, spatial, s3d, other, filter, orGroups);
    std::pair<std::vector<std::string>, std::vector<std::string>> r;
    for (int i = 0; i < types.GetSize(); ++i) r.first.push_back(types[i]->m_strName.str());
    for (int i = 0; i < keys.GetSize(); ++i) r.second.push_back(keys[i].str());
    return r;
  }
};

using Names = std::vector<std::string>;

TEST_F(KeywordTest, IgnoreWordsSortedUniqueWithoutComments) {
  const CStringArray& words = CQVLMgr::m_pTypeMgr->m_ignoreWords;
  ASSERT_EQ(words.GetSize(), 3);
  EXPECT_EQ(words[0], "and");
  EXPECT_EQ(words[1], "of");
  EXPECT_EQ(words[2], "the");
  EXPECT_TRUE(t.mgr->IsIgnoreWord("THE"));
  CQVLType* bar = t.type(0x08810440);
  ASSERT_EQ(bar->m_keywords.GetSize(), 2);  // "The" left out
  EXPECT_EQ(bar->m_keywords[0], "Bar");
  EXPECT_EQ(bar->m_keywords[1], "Coffee");
}

// A key matches at the start of the candidate, or anywhere in it with substring set, ignoring
// case. Without a match in prefix mode, past tells whether the key sorts after the candidate: 1
// for "fee" and "coffees" against COFFEE, 0 for "abc". A prefix match sets it to 0.
TEST_F(KeywordTest, CheckKeyTable) {
  struct Case {
    const char* key;
    const char* candidate;
    BOOL substring;
    int match;
    int past;
  };
  const Case cases[] = {
      {"cof", "COFFEE", FALSE, 1, 0}, {"fee", "COFFEE", FALSE, 0, 1}, {"fee", "COFFEE", TRUE, 1, 7},
      {"abc", "COFFEE", FALSE, 0, 0}, {"", "COFFEE", FALSE, 0, 7},    {"coffees", "COFFEE", FALSE, 0, 1},
  };
  for (const Case& c : cases) {
    // 7 is a marker: where the table expects 7, as for an empty key or a substring match, CheckKey
    // must leave past untouched.
    int32_t past = 7;
    EXPECT_EQ(CQVLMgr::CheckKey(c.key, c.candidate, c.substring, past), c.match) << c.key << " " << c.candidate;
    EXPECT_EQ(past, c.past) << c.key << " " << c.candidate;
  }
}

TEST_F(KeywordTest, DictionarySharesRecords) {
  // The loop below reads the dictionary directly, so it has to be built first.
  t.mgr->InitTypeKeywords();
  const auto& dict = CQVLMgr::m_pTypeMgr->m_keywords;
  int shops = 0;
  for (int i = 0; i < dict.GetSize(); ++i)
    if (dict[i]->m_strKeyword.CompareNoCase("shop") == 0) {
      ++shops;
      EXPECT_EQ(dict[i]->m_types.GetSize(), 2);  // Coffee Shop/Cafe and Theater Shop
    }
  // Two types carry the word, but it has one record that lists both.
  EXPECT_EQ(shops, 1);
  CString dump;
  t.mgr->DumpStringKeywordDictionary(dump);
  EXPECT_NE(std::string(dump).find("espresso\tCoffee Shop/Cafe\n"), std::string::npos) << dump;
}

TEST_F(KeywordTest, SearchEdgeCases) {
  EXPECT_EQ(find({"coffee"}, FALSE, FALSE, FALSE).first, (Names{"Coffee Shop/Cafe", "The Coffee Bar"}));
  // What comes back is the whole dictionary word, not the part that was typed.
  EXPECT_EQ(find({"cof"}, FALSE, FALSE, FALSE).second, (Names{"Coffee"}));
  // With anyWord off a type needs every word: The Coffee Bar lacks "shop" and Theater Shop lacks
  // "coffee".
  EXPECT_EQ(find({"coffee", "shop"}, FALSE, FALSE, FALSE).first, (Names{"Coffee Shop/Cafe"}));
  EXPECT_EQ(find({"coffee", "shop"}, FALSE, FALSE, FALSE).second, (Names{"Coffee", "Shop"}));
  EXPECT_EQ(find({"hotel", "coffee"}, FALSE, FALSE, FALSE).first, Names{});
  // Both words exist in the dictionary, but no type holds both, so the matched keywords are empty
  // as well.
  EXPECT_EQ(find({"hotel", "coffee"}, FALSE, FALSE, FALSE).second, Names{});
  EXPECT_EQ(find({"hotel", "coffee"}, TRUE, FALSE, FALSE).first, (Names{"Coffee Shop/Cafe", "Hotel", "The Coffee Bar"}));
  EXPECT_EQ(find({"spress"}, FALSE, TRUE, FALSE).first, (Names{"Coffee Shop/Cafe"}));
  // The "or" splits the words into groups and the results are joined, so Hotel is found even
  // though anyWord is off.
  EXPECT_EQ(find({"coffee", "or", "hotel"}, FALSE, FALSE, TRUE).first,
            (Names{"Coffee Shop/Cafe", "Hotel", "The Coffee Bar"}));
  EXPECT_EQ(find({"coffee", "|", "hotel"}, FALSE, FALSE, TRUE).second, (Names{"Coffee", "Hotel"}));
  // Without or-groups "or" is a word like any other: nothing holds it.
  EXPECT_EQ(find({"coffee", "or", "hotel"}, FALSE, FALSE, FALSE).first, Names{});
  EXPECT_EQ(find({}, TRUE, FALSE, FALSE).first, Names{});
}

// An ignore word finds nothing, alone or among other words, in every mode ("the" must not reach THEATER).
TEST_F(KeywordTest, IgnoreWordsInEveryMode) {
  for (BOOL anyWord : {FALSE, TRUE})
    for (BOOL substring : {FALSE, TRUE})
      for (BOOL orGroups : {FALSE, TRUE}) {
        // A failure prints the three flags as digits, for example 010 for substring alone.
        SCOPED_TRACE(::testing::Message() << anyWord << substring << orGroups);
        EXPECT_EQ(find({"the"}, anyWord, substring, orGroups).first, Names{});
        // The ignore word is dropped, not searched: otherwise the all-words mode would find no
        // Hotel, and the substring mode would add Theater Shop.
        EXPECT_EQ(find({"the", "hotel"}, anyWord, substring, orGroups).first, Names{"Hotel"});
      }
}

TEST_F(KeywordTest, FilterAndKinds) {
  CQVLTypeFilter hideBar;
  hideBar.AddFilter(0x08810440, QVL_FILTER_HIDDEN, 1, 1, 1, 1);
  EXPECT_EQ(find({"coffee"}, FALSE, FALSE, FALSE, &hideBar).first, (Names{"Coffee Shop/Cafe"}));
  // Park Area is a spatial type, so it is found only when the spatial switch is on.
  EXPECT_EQ(find({"park"}, FALSE, FALSE, FALSE, nullptr, 1, 0, 0, 0).first, Names{});
  EXPECT_EQ(find({"park"}, FALSE, FALSE, FALSE, nullptr, 0, 1, 0, 0).first, (Names{"Park Area"}));
  CStringArray w;
  w.Add("coffee");
  CQVLTypeSettingArray settings;
  CStringArray keys;
  // Unlike the search above, this call does not leave out the hidden type. It returns a setting
  // for each match with the filter's value, so the bar comes back as hidden.
  t.mgr->FilterSettingsForKeywords(w, &hideBar, settings, keys, 1, 1, 1, 1, FALSE, FALSE);
  ASSERT_EQ(settings.GetSize(), 2);
  EXPECT_EQ(settings[0].m_nFC, 0x08810420u);
  EXPECT_EQ(settings[0].m_nValue, QVL_FILTER_VISIBLE);
  EXPECT_EQ(settings[1].m_nValue, QVL_FILTER_HIDDEN);
}

}  // namespace
