// The classifier's answer from the search script: a scripted hint it is not sure of and the field kinds
// of the input's parts, and the answer without them.
#include <host/search/search_script.h>
#include <host/search/search_services.h>

#include <plat/com/bstr.h>

#include <gtest/gtest.h>

namespace host::search {
namespace {

TEST(SearchScriptClassifier, UnsureHintsAndDiscriminants) {
  SearchScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("search Pine St, Boise\nhint 2\nunsure\ndiscriminants 1,4\n"
                           "search Elm St\nhint 2\n",
                           &error))
      << error;
  plat::ComObject<SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  services->SetScript(&script);
  struct Case {
    const char* input;
    LONG hint;
    SHORT reliable;
    const char* discriminants;
  };
  const Case cases[] = {
      {" pine st, boise ", 2, 0, "1,4"},
      {"Elm St", 2, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    LONG hint = -1;
    SHORT reliable = -1;
    BSTR disc = nullptr, display = nullptr, normalised = nullptr;
    ASSERT_EQ(services->ParseQuickSearch(Bstr(c.input), nullptr, nullptr, &hint, &reliable, &disc, &display,
                                         &normalised),
              S_OK);
    EXPECT_EQ(hint, c.hint);
    EXPECT_EQ(reliable, c.reliable);
    EXPECT_EQ(plat::bstr_to_cp1252(disc), c.discriminants);
    SysFreeString(disc);
    SysFreeString(display);
    SysFreeString(normalised);
  }
  services->Release();
  EXPECT_FALSE(script.Parse("search a\nunsure yes\n", &error));
  EXPECT_EQ(error, "line 2: unknown statement unsure");
}

}  // namespace
}  // namespace host::search
