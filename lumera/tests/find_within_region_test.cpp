// The map context menu's search within a region: the component's own find request with the joined text
// and the option number, none when a text is empty, and the answer cleared afterwards.
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumera::testing {
namespace {

struct FindRequest {
  LONG reserved, kind;
  std::string text;
  VARTYPE textType, optionType;
  int32_t option;
  LONG flags;
};

// The component with its find request recorded in place of the control's search.
class RecordingComponent : public CLumeraComponent {
 public:
  HRESULT FindText(LONG reserved, LONG kind, VARIANT text, VARIANT option, LONG flags, VARIANT* answer) override {
    BSTR b = plat::VariantBstr(text);
    requests.push_back({reserved, kind, b ? plat::bstr_to_cp1252(b) : std::string(), text.vt, option.vt,
                        plat::VariantI4(option), flags});
    // An answer the caller must free (the sanitizer build reports a leak otherwise).
    plat::SetVariantBstr(*answer, SysAllocString(u"0,0,0,0"));
    return S_OK;
  }
  std::vector<FindRequest> requests;
};

TEST(FindWithinRegionTest, AsksItselfWithTheJoinedTextOnlyWhenBothTextsAreGiven) {
  plat::ComObject<RecordingComponent>* c = nullptr;
  ASSERT_EQ(plat::CreateObject(&c), S_OK);
  struct Case {
    const char* name;
    const char* region;
    bool asked;
  } cases[] = {{"Main Street", "Vaduz", true}, {"", "Vaduz", false}, {"Main Street", "", false}, {"", "", false}};
  for (const Case& k : cases) {
    c->requests.clear();
    c->FindWithinRegion(k.name, 7, k.region);
    ASSERT_EQ(c->requests.size(), k.asked ? 1u : 0u) << k.name << "|" << k.region;
    if (!k.asked) continue;
    const FindRequest& r = c->requests[0];
    EXPECT_EQ(r.reserved, 0);
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.textType, VT_BSTR);
    EXPECT_EQ(r.text, "Main Street,Vaduz");
    EXPECT_EQ(r.optionType, VT_I4);
    EXPECT_EQ(r.option, 7);
    EXPECT_EQ(r.flags, 3);
  }
  c->Release();
}

}  // namespace
}  // namespace lumera::testing
