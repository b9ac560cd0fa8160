// Named parameter sets: case-insensitive names, insertion order, present null values.
#include <qvparam/qvparam.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Flattens a set into plain pairs through GetCount and GetAt, so that tests can compare order,
// spelling and value together.
std::vector<std::pair<std::string, intptr_t>> Entries(const ParameterSet& set) {
  std::vector<std::pair<std::string, intptr_t>> out;
  for (int32_t i = 0; i < set.GetCount(); ++i) {
    CString name;
    intptr_t value = 0;
    EXPECT_TRUE(set.GetAt(i, name, value));
    out.emplace_back(std::string(static_cast<const char*>(name)), value);
  }
  return out;
}

// The retrieval parameters the routing engine puts into a set for each query: three pointers to
// integers and one null value.
TEST(ParameterSet, QueryTableReadsBackInOrder) {
  // The set stores only the addresses of these integers, so they must stay alive while the entries
  // are read back.
  static const int32_t kOne = 1, kZero = 0;
  ParameterSet set;
  ASSERT_EQ(set.Set("QVS.DataDriver.Vector.BlockRetrieval", paramFromPtr(&kOne)), 0);
  ASSERT_EQ(set.Set("QVS.DataDriver.Vector.DoNotParseName", paramFromPtr(&kZero)), 0);
  ASSERT_EQ(set.Set("QVS.DataDriver.Vector.IncludeOneWay", paramFromPtr(&kZero)), 0);
  ASSERT_EQ(set.Set("QVS.DataDriver.Vector.Clip", 0), 0);

  const auto entries = Entries(set);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].first, "QVS.DataDriver.Vector.BlockRetrieval");
  EXPECT_EQ(*paramPtr<const int32_t>(entries[0].second), 1);
  EXPECT_EQ(entries[1].first, "QVS.DataDriver.Vector.DoNotParseName");
  EXPECT_EQ(*paramPtr<const int32_t>(entries[1].second), 0);
  EXPECT_EQ(entries[2].first, "QVS.DataDriver.Vector.IncludeOneWay");
  EXPECT_EQ(entries[3].first, "QVS.DataDriver.Vector.Clip");
  EXPECT_EQ(entries[3].second, 0);

  // 99 is a marker: it must become 0 when the null value is found and stay 99 when the name is
  // absent, which separates the two cases.
  intptr_t v = 99;
  EXPECT_TRUE(paramGet(&set, "qvs.datadriver.vector.clip", &v)) << "a null value is present";
  EXPECT_EQ(v, 0);
  v = 99;
  EXPECT_FALSE(paramGet(&set, "QVS.DataDriver.Vector.Missing", &v));
  EXPECT_EQ(v, 99) << "absent: value untouched";
}

// Setting an existing name in another case must change the value only. The bytes C9 and E9 are the
// capital and small forms of one letter, so the third name is matched with both of its accented
// letters swapped in case.
TEST(ParameterSet, NamesIgnoreCaseAndKeepFirstSpellingAndPlace) {
  ParameterSet set;
  set.Set("Alpha", 1);
  set.Set("Beta", 2);
  set.Set("\xC9t\xE9", 3);  // "Été" in Windows-1252
  EXPECT_EQ(set.Set("ALPHA", 10), 0);
  EXPECT_EQ(set.Set("\xE9T\xC9", 30), 0) << "accented capitals fold by the 1252 table";
  const auto entries = Entries(set);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], std::make_pair(std::string("Alpha"), intptr_t{10}));
  EXPECT_EQ(entries[1], std::make_pair(std::string("Beta"), intptr_t{2}));
  EXPECT_EQ(entries[2], std::make_pair(std::string("\xC9t\xE9"), intptr_t{30}));
}

TEST(ParameterSet, IntegerValuesArePointerWide) {
  ParameterSet set;
  // On a 64-bit platform this value does not fit 32 bits: cut to its low half it would read back
  // as -6, so any narrowing on the way shows up.
  const intptr_t big = static_cast<intptr_t>(INTPTR_MAX - 5);
  set.Set("QVS.DataDriver.DataUsage.Value", 7);
  set.Set("Wide", big);
  intptr_t v = 0;
  ASSERT_TRUE(paramGet(&set, "QVS.DataDriver.DataUsage.Value", &v));
  EXPECT_EQ(v, 7);
  ASSERT_TRUE(paramGet(&set, "wide", &v));
  EXPECT_EQ(v, big);
}

// Covers refused names, removal from the middle, and failed reads that must leave their outputs
// alone.
TEST(ParameterSet, RefusalsAndRemoval) {
  ParameterSet set;
  EXPECT_LT(set.Set(nullptr, 1), 0);
  EXPECT_LT(set.Set("", 1), 0);
  EXPECT_EQ(set.GetCount(), 0);

  set.Set("a", 1);
  set.Set("b", 2);
  set.Set("c", 3);
  EXPECT_LT(set.Remove("d"), 0);
  EXPECT_LT(set.Remove(nullptr), 0);
  // Removal ignores case too: "B" takes out "b", and "c" moves from index 2 to index 1.
  EXPECT_EQ(set.Remove("B"), 0);
  EXPECT_EQ(Entries(set), (std::vector<std::pair<std::string, intptr_t>>{{"a", 1}, {"c", 3}}));

  CString name("keep");
  intptr_t value = 5;
  // Two entries remain, so index 2 is the first one past the end.
  EXPECT_FALSE(set.GetAt(2, name, value));
  EXPECT_FALSE(set.GetAt(-1, name, value));
  EXPECT_EQ(name, "keep");
  EXPECT_EQ(value, 5);

  intptr_t v = 4;
  EXPECT_FALSE(paramGet(nullptr, "a", &v));
  EXPECT_FALSE(paramGet(&set, nullptr, &v));
  EXPECT_FALSE(paramGet(&set, "a", nullptr));
  // None of the three refused calls may have written to v.
  EXPECT_EQ(v, 4);

  set.RemoveAll();
  EXPECT_EQ(set.GetCount(), 0);
  EXPECT_FALSE(paramGet(&set, "a", &v));
}

TEST(ParameterSet, OwnsItsNames) {
  ParameterSet set;
  {
    std::string temporary = "Lumera highlights";
    set.Set(temporary.c_str(), 1);
    // Overwrites the caller's characters while the string is still alive. A set that had kept the
    // pointer instead of copying the name would now hold a run of x and miss the lookup below.
    temporary.assign(temporary.size(), 'x');
  }
  intptr_t v = 0;
  EXPECT_TRUE(paramGet(&set, "LUMERA HIGHLIGHTS", &v));
  EXPECT_EQ(v, 1);
}

}  // namespace
