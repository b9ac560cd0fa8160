// The rich static through its dispatch: runs per appended piece, clear and emptiness, font size and fit,
// background, tooltip, unknown members and the fault switch.
#include <richstatic/richstatic.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/testing/win.h>
#include <plat/win/font.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace richstatic;

namespace {

// Drives the control through Invoke, as a dispatch caller would, and reads the results back from
// the real rich edit and tooltip. Each test gets a new object whose window sits in a popup parent,
// and Call packs the arguments. The call log and the fault switch outlive the object, so SetUp
// empties the first and TearDown resets the second.
class RichStaticTest : public plat::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_EQ(plat::CreateObject(&obj), S_OK);
    parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    RECT r{10, 10, 210, 50};
    ASSERT_EQ(obj->CreateControlWindow(parent, &r, nullptr), S_OK);
    richstatic::testing::CallLog().clear();
  }
  void TearDown() override {
    obj->DestroyControlWindow();
    obj->Release();
    richstatic::testing::SetFault(0);
    WindowTest::TearDown();
  }
  // Takes arguments in written order and reverses them for DISPPARAMS. Copying a VARIANT copies
  // only its string pointer, so args and reversed share the strings and just one of them may be
  // cleared. Callers must not use their arguments afterwards.
  HRESULT Call(DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS p{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    UINT err = 0;
    const HRESULT hr = obj->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &p, result, nullptr, &err);
    for (VARIANT& v : reversed) VariantClear(&v);
    return hr;
  }
  static VARIANT S(SHORT v) {
    VARIANT x;
    plat::SetVariantI2(x, v);
    return x;
  }
  static VARIANT T(const char* t) {
    VARIANT x;
    plat::SetVariantBstr(x, plat::bstr_from_cp1252(t));
    return x;
  }
  SHORT Short(DISPID id) {
    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(Call(id, {}, &r), S_OK);
    return plat::VariantI2(r);
  }
  plat::ComObject<CRichStatic>* obj = nullptr;
  HWND parent{};
};

TEST_F(RichStaticTest, PiecesAreRunsInTheirSizes) {
  EXPECT_EQ(Short(kIsEmpty), -1);
  Call(kSetFontName, {T("Arial")});
  Call(kSetTextColor, {S(1), S(2), S(3)});
  Call(kSetFontSize, {S(20)});
  Call(kAppendText, {T("12.5")});
  Call(kSetFontSize, {S(10)});
  Call(kAppendText, {T("mi")});
  // The size change between the two appends must leave the first run alone: 20 points stay 400
  // twips while the second run has 200.
  const auto runs = plat::testing::rich_runs(obj->RichEdit());
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "12.5");
  EXPECT_EQ(runs[0].size_twips, 400);
  EXPECT_EQ(runs[0].color, RGB(1, 2, 3));
  EXPECT_EQ(runs[0].face, "Arial");
  EXPECT_EQ(runs[1].text, "mi");
  EXPECT_EQ(runs[1].size_twips, 200);
  EXPECT_EQ(Short(kIsEmpty), 0);
  EXPECT_EQ(Short(kGetFontSize), 10);
  EXPECT_EQ(Call(kClear, {}), S_OK);
  EXPECT_EQ(Short(kIsEmpty), -1);
}

TEST_F(RichStaticTest, FitHeightTakesTheLargestSizeThatFits) {
  for (SHORT h : {SHORT{0}, SHORT{12}, SHORT{30}, SHORT{100}}) {
    Call(kSetFitHeight, {S(h)});
    const SHORT size = Short(kGetFontSize);
    EXPECT_GE(size, 1);
    // Repeats the formula of LineHeight in the control, so the two must change together. The test
    // sets no face, which means it relies on the object's starting face measuring like Arial.
    auto height = [](SHORT p) {
      LOGFONTA lf{};
      lf.lfHeight = -(p * 96 / 72);
      lf.lfWeight = 400;
      std::strcpy(lf.lfFaceName, "Arial");
      return plat::win::MetricsOf(lf).tmHeight;
    };
    // Size 1 is also the answer when nothing fits, as with height 0, so only larger sizes are held
    // to the limit.
    if (size > 1) EXPECT_LE(height(size), h);
    // The next size up must be too tall, which shows that the search did not stop early.
    EXPECT_GT(height(static_cast<SHORT>(size + 1)), h);
  }
  Call(kSetFontSize, {S(9)});
  EXPECT_EQ(Short(kGetFontSize), 9);
}

TEST_F(RichStaticTest, OtherMembers) {
  EXPECT_EQ(Call(kSetBackColor, {S(255), S(255), S(223)}), S_OK);
  EXPECT_EQ(obj->BackColor(), RGB(255, 255, 223));
  EXPECT_EQ(Call(kSetPrepareFlag, {S(1)}), S_OK);
  EXPECT_EQ(Call(kSetPrepareText, {T("")}), S_OK);
  EXPECT_EQ(Call(kSetToolTipText, {T("Tip")}), S_OK);
  // The tip is registered on the frame, which is the parent of the rich edit.
  EXPECT_EQ(plat::testing::tooltip_text(obj->ToolTip(), GetParent(obj->RichEdit())), std::optional<std::string>("Tip"));
  for (DISPID id : {10, 11, 13, 17, 26}) EXPECT_EQ(Call(id, {}), DISP_E_MEMBERNOTFOUND) << id;
  // A string is refused where the table declares VT_I2, even though "8" could be read as a number.
  EXPECT_EQ(Call(kSetFontSize, {T("8")}), DISP_E_TYPEMISMATCH);
  richstatic::testing::SetFault(kAppendText);
  EXPECT_EQ(Call(kAppendText, {T("x")}), E_FAIL);
  // The faulted append never reached the method, so the control is still empty.
  EXPECT_EQ(Short(kIsEmpty), -1);
  // The last entry comes from the emptiness query just above, not from the failed append: id 16
  // with no arguments.
  EXPECT_EQ(richstatic::testing::CallLog().back(), "16()");
}

}  // namespace
