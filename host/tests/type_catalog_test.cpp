// The host's category catalog over a small type system: keywords, names and icon files of a category,
// keywords matched to categories (through the search services too, the script's match first), and a
// folder without types.
#include <host/search/search_services.h>
#include <host/search/type_catalog.h>

#include <plat/com/bstr.h>
#include <plat/testing/environment.h>

#include <gtest/gtest.h>

namespace host::search {
namespace {

// One version-11 row of "LocatorCodes.tab": name, group, type, form, format, class; 'Place' set.
std::string Row(const std::string& name, int group, int type, int form, int format, int cls, const char* id,
                int zoom = -1) {
  // Cells not set below stay empty but still get their tab, so a row has 26 columns.
  std::string cells[26];
  cells[0] = "T";
  cells[1] = name;
  cells[2] = std::to_string(group);
  cells[3] = std::to_string(type);
  cells[4] = "0";
  cells[5] = std::to_string(zoom);
  cells[7] = "1";
  cells[12] = id;
  cells[14] = "0";
  cells[15] = "0";
  cells[16] = std::to_string(form);
  cells[17] = std::to_string(format);
  cells[18] = std::to_string(cls);
  std::string line;
  // The tab goes before each cell but the first, which gives 25 tabs for 26 cells.
  for (int i = 0; i < 26; ++i) line += (i ? "\t" : "") + cells[i];
  return line + "\r\n";
}

TEST(TypeCatalog, CategoriesOfTheTypeSystem) {
  plat::testing::ScratchDir dir;
  TypeCatalog catalog;
  std::string error, text, codes, keys;
  // A folder without the type file is no error: Open succeeds, the catalog stays off, and lookups
  // find nothing.
  EXPECT_TRUE(catalog.Open(dir.path().string(), &error)) << error;  // no types: off
  EXPECT_FALSE(catalog.on());
  EXPECT_FALSE(catalog.Match("coffee", &codes, &keys));
  EXPECT_EQ(catalog.Zoom(1), -1);

  // The last row is the one the test looks for. Its name cell is a list split at semicolons: the
  // first entry is the category's name, the others are keywords, and its zoom is 12. \xE9 is one
  // CP1252 byte; a hex digit written right after it would be read as part of the escape.
  dir.write_file("reference/LocatorCodes.tab",
                 "KEY\tVERSION 11.0\r\n" + Row("All", 0, 0, 0, 0, 0, "ALL") + Row("Places", 0, 0, 1, 0, 0, "PL") +
                     Row("Points", 0, 0, 1, 1, 0, "PT") + Row("Legacy", 0, 0, 1, 1, 1, "LG") +
                     Row("Food", 1, 0, 1, 1, 1, "FOOD") + Row("Caf\xE9;coffee;espresso", 1, 2, 1, 1, 1, "CAFE", 12));
  ASSERT_TRUE(catalog.Open(dir.path().string(), &error)) << error;
  // Blanks around the word and its case don't count, and the key comes back as "coffee".
  ASSERT_TRUE(catalog.Match("  Coffee ", &codes, &keys));
  // Exactly one category may match, since the code is read as a single number below and reused
  // through the rest of the test.
  EXPECT_EQ(codes.find(','), std::string::npos) << codes;
  const std::string coffee = codes;
  const auto code = static_cast<uint32_t>(std::stoul(codes));
  EXPECT_EQ(keys, "coffee");
  ASSERT_TRUE(catalog.Name(code, &text));
  EXPECT_EQ(text, "Caf\xE9");
  ASSERT_TRUE(catalog.Keywords(code, &text));
  EXPECT_NE(text.find("espresso"), std::string::npos) << text;
  EXPECT_TRUE(catalog.IconFile(code, &text));
  // 0x7FFFFFF0 stands for a code that no row yields; the script below uses it again for a result
  // without a category.
  EXPECT_FALSE(catalog.Name(0x7FFFFFF0u, &text));
  EXPECT_EQ(catalog.Zoom(code), 12);
  EXPECT_EQ(catalog.Zoom(0x7FFFFFF0u), -1);
  EXPECT_FALSE(catalog.Match("tea", &codes, &keys));
  // Separators and blanks alone hold no keyword, so nothing matches.
  EXPECT_FALSE(catalog.Match(" , ", &codes, &keys));

  // Through the services: the catalog's entries, the script's match before the catalog's.
  plat::ComObject<SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  services->SetCatalog(&catalog);
  SearchScript script;
  // The script claims "espresso", a keyword the catalog also knows, with codes of its own. Its
  // search for "Beans" gives two results, the first typed with the catalog's code and the second
  // with the unknown one.
  ASSERT_TRUE(script.Parse("keywords espresso\ncodes 7,8\nkeys espresso\nsearch Beans\nresult Beans\n  type-code " +
                               std::to_string(code) + "\nresult Other\n  type-code 0x7FFFFFF0\n",
                           &error))
      << error;
  services->SetScript(&script);
  BSTR a = nullptr, b = nullptr;
  EXPECT_EQ(services->MatchKeywords(Bstr("coffee"), &a, &b), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(a), coffee);
  SysFreeString(a);
  SysFreeString(b);
  // Both sources could answer this word; "7,8" shows that the script's entry wins.
  EXPECT_EQ(services->MatchKeywords(Bstr("Espresso"), &a, &b), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(a), "7,8");
  SysFreeString(a);
  SysFreeString(b);
  // No match is S_FALSE, a success code, so the test compares the exact value and checks that no
  // string was handed out.
  EXPECT_EQ(services->MatchKeywords(Bstr("tea"), &a, &b), S_FALSE);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(services->GetName(static_cast<LONG>(code), 0, &a, &b), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(a), "Caf\xE9");
  SysFreeString(a);
  LONG n[6];
  // The six numbers are only there to receive output; the call's result is what counts.
  EXPECT_EQ(services->GetKeywords(static_cast<LONG>(code), &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &a), S_OK);
  SysFreeString(a);
  EXPECT_EQ(services->GetIconFile(1, &a), E_INVALIDARG);
  // The results' magnification: their type's suggested zoom, -1 for a code that is no category.
  IUnknown *query = nullptr, *set = nullptr, *cursor = nullptr;
  LONG parse = 0, region = 0, exec = 0;
  BYTE area = 0, route = 0;
  ASSERT_EQ(services->ParseQuery(Bstr("Beans"), 1, nullptr, nullptr, 0, 0, 0, &query, &parse, &area, &route, &a,
                                 &region, 0, 0, 0, 0),
            S_OK);
  SysFreeString(a);
  // The string variable is used again for each call, so it has to be freed before the next one
  // overwrites it.
  ASSERT_EQ(services->RunQuery(query, &set, &cursor, nullptr, nullptr, &exec, &a), S_OK);
  SysFreeString(a);
  plat::ComPtr<IQuorvelFramework_ResultSet> results;
  ASSERT_EQ(set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void()), S_OK);
  // Results come in the script's order: item 0 has the category with zoom 12, item 1 the unknown
  // code and so -1. Both smart pointers live inside the loop, so no item is still held when the
  // set is released.
  for (LONG i : {0, 1}) {
    plat::ComPtr<IUnknown> item;
    plat::ComPtr<IQuorvelFramework_ResultItem> result;
    ASSERT_EQ(results->GetItem(i, item.put()), S_OK);
    ASSERT_EQ(item->QueryInterface(IID_IQuorvelFramework_ResultItem, result.put_void()), S_OK);
    LONG mag = 0;
    EXPECT_EQ(result->GetPreferredMagnification(&mag), S_OK);
    EXPECT_EQ(mag, i == 0 ? 12 : -1);
  }
  // Must go before the next line, which expects the set's count to fall to 0; this pointer holds a
  // reference to the same object.
  results.reset();
  EXPECT_EQ(set->Release(), 0u);
  if (cursor) cursor->Release();
  query->Release();
  // A count of 0 shows that the query, the set and the cursor left no reference to the services
  // behind.
  EXPECT_EQ(services->Release(), 0u);

  // A type file that is refused is named.
  dir.write_file("reference/LocatorCodes.tab", "not a type file\r\n");
  // Unlike a missing file, a present but unreadable one makes Open fail, even on a catalog that
  // was filled before.
  EXPECT_FALSE(catalog.Open(dir.path().string(), &error));
  EXPECT_NE(error.find("LocatorCodes.tab"), std::string::npos) << error;
}

}  // namespace
}  // namespace host::search
