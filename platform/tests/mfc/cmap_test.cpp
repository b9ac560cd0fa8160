// CMap: hashing and iteration order as the framework's (bucket = hash mod table size, new keys at the
// head of their bucket, walk from bucket 0), string keys with bytes >= 0x80 hashed as signed chars,
// InitHashTable sizes.
#include <plat/mfc/cmap.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// KEY and VALUE cannot be deduced from the map argument, so callers spell out all three template
// arguments.
template <typename MAP, typename KEY, typename VALUE>
std::vector<KEY> keys_in_map_order(const MAP& map) {
  std::vector<KEY> keys;
  POSITION pos = map.GetStartPosition();
  // GetNextAssoc moves pos on and leaves it null after the last entry, which ends the loop; an
  // empty map starts at null and gives an empty vector.
  while (pos) {
    KEY k;
    VALUE v;
    map.GetNextAssoc(pos, k, v);
    keys.push_back(k);
  }
  return keys;
}

TEST(CMapOrder, IntegerKeysIn17Buckets) {
  CMap<int, int, int, int> map;
  EXPECT_EQ(map.GetHashTableSize(), 17u);
  map[0x10] = 1;
  map[0x20] = 2;
  map[0x121] = 3;  // 0x12 mod 17 = 1: the head of 0x10's bucket
  // The extra parentheses keep the commas in the template arguments and the braced list from
  // splitting the macro's arguments. 0x20 comes last because 0x20 >> 4 = 2 puts it in bucket 2,
  // after both keys of bucket 1.
  EXPECT_EQ((keys_in_map_order<decltype(map), int, int>(map)), (std::vector<int>{0x121, 0x10, 0x20}));
  map.SetAt(0x10, 10);  // replaced in place: the order stays
  EXPECT_EQ((keys_in_map_order<decltype(map), int, int>(map)), (std::vector<int>{0x121, 0x10, 0x20}));
  int v = 0;
  EXPECT_TRUE(map.Lookup(0x10, v));
  EXPECT_EQ(v, 10);
  EXPECT_EQ(map.GetCount(), 3);
}

// A key is widened to 32 bits by its own signedness and then shifted right by 4 as an unsigned
// value: SHORT -1 becomes 0xFFFFFFFF and hashes to 0x0FFFFFFF, while WORD 0xFFFF stays 0x0000FFFF
// and hashes to 0x0FFF.
TEST(CMapOrder, NegativeAndSmallKeysAreSignExtended) {
  EXPECT_EQ(HashKey<int>(-1), 0x0FFFFFFFu);
  EXPECT_EQ(HashKey<SHORT>(-1), 0x0FFFFFFFu);
  EXPECT_EQ(HashKey<WORD>(0xFFFF), 0x0FFFu);
  EXPECT_EQ(HashKey<DWORD>(0xFFFFFFF0u), 0x0FFFFFFFu);
  EXPECT_EQ(HashKey<void*>(reinterpret_cast<void*>(0x1230)), 0x123u);
  CMap<int, int, int, int> map;
  map[-1] = 1;  // 0x0FFFFFFF mod 17 = 15
  map[0xF0] = 2;  // 15
  map[0x10] = 3;  // 1
  EXPECT_EQ((keys_in_map_order<decltype(map), int, int>(map)), (std::vector<int>{0x10, 0xF0, -1}));
}

TEST(CMapStrings, HashOfBytesAbove0x7FIsSigned) {
  struct Case {
    std::string key;
    UINT hash;
  };
  // Each byte gives hash = hash * 33 + byte in 32-bit arithmetic: "ab" is 0x61 * 33 + 0x62 =
  // 0xCE3, and "a\xFF" is 0x61 * 33 - 1 = 0xC80. The literal "Stra\xDF" "e" is split because e is
  // a hex digit and would otherwise be read as part of the escape.
  const Case cases[] = {
      {"", 0},
      {"a", 0x61},
      {"ab", 0xCE3},
      {"\x80", 0xFFFFFF80u},
      {"a\xFF", 0xC80},
      {"\xE9t\xE9", 0xFFFFAD06u},
      {"Stra\xDF" "e", 0xCA0F629Eu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(HashKey<const char*>(c.key.c_str()), c.hash);
    EXPECT_EQ(HashKey<const CString&>(CString(c.key.c_str())), c.hash);
  }
}

TEST(CMapStrings, IterationOrderWithHighBytes) {
  CMapStringToString map;
  // Buckets (of 17): "ab" 1, "ete" 1, "\xE9t\xE9" 9, "caf\xE9" 9, "a" 12, "Stra\xDF" "e" 14.
  for (const char* k : {"ab", "ete", "\xE9t\xE9", "caf\xE9", "a", "Stra\xDF" "e"}) map[k] = k;
  std::vector<CString> got = keys_in_map_order<CMapStringToString, CString, CString>(map);
  std::vector<std::string> keys(got.begin(), got.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"ete", "ab", "caf\xE9", "\xE9t\xE9", "a", "Stra\xDF" "e"}));
  CString v;
  EXPECT_TRUE(map.Lookup("\xE9t\xE9", v));
  EXPECT_EQ(v, "\xE9t\xE9");
  EXPECT_FALSE(map.Lookup("\xC9T\xC9", v)) << "keys compare byte for byte";
}

TEST(CMapInit, HashTableSizes) {
  for (UINT size : {17u, 307u, 1201u, 1423u, 4801u, 104033u}) {
    SCOPED_TRACE(size);
    CMapPtrToPtr map;
    map.InitHashTable(size);
    EXPECT_EQ(map.GetHashTableSize(), size);
    // Handles whose (value >> 4) is 1, size + 1 and 0: buckets 1, 1, 0.
    auto* a = reinterpret_cast<void*>(uintptr_t{1} << 4);
    // (size + 1) mod size is 1, so b shares a's bucket at every size: with 17, b is 0x120 and 18
    // mod 17 = 1. These pointers serve only as keys and values and are never dereferenced.
    auto* b = reinterpret_cast<void*>(uintptr_t{size + 1} << 4);
    auto* c = reinterpret_cast<void*>(uintptr_t{0});
    map[a] = a;
    map[b] = b;
    map[c] = c;
    EXPECT_EQ((keys_in_map_order<CMapPtrToPtr, void*, void*>(map)), (std::vector<void*>{c, b, a}));
  }
}

TEST(CMapInit, OnANonEmptyMapIsAProgrammingError) {
  CMapWordToPtr map;
  map[1] = nullptr;
  EXPECT_DEATH(map.InitHashTable(307), "InitHashTable on a map that holds entries");
}

TEST(CMapEdit, RemoveKeyAndRemoveAll) {
  CMapStringToPtr map;
  int x = 0;
  map.SetAt("one", &x);
  map.SetAt("two", nullptr);
  EXPECT_TRUE(map.RemoveKey("one"));
  EXPECT_FALSE(map.RemoveKey("one"));
  // p starts out non-null, so the null checked below must come from the lookup of "two". A stored
  // null is still a found entry; only the return value tells it from a missing key.
  void* p = &x;
  EXPECT_FALSE(map.Lookup("one", p));
  EXPECT_TRUE(map.Lookup("two", p));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(map.GetCount(), 1);
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  map.InitHashTable(5);  // empty again: allowed
  map["x"] = &x;
  EXPECT_EQ(map.GetCount(), 1);
}

}  // namespace
