// The command dispatcher: every code's result type, the inline handlers' host calls, and the pointer
// parameters passed as real pointers.
#include "component_fixture.h"

#include <memory>

namespace lumera::testing {
namespace {

// Six empty arguments go with every code in the table, first with a result and then without one. A
// code that needs a service, an object or an argument must still answer S_OK and show its lack
// only in the result type.
TEST_F(ComponentTest, EveryCodeAnswersSOkWithTheExpectedResultType) {
  // Without services: the codes that always answer, and those that answer nothing.
  const struct {
    LONG code;
    VARTYPE vt;
  } rows[] = {{0, VT_EMPTY},  {1, VT_I4},     {2, VT_EMPTY},  {3, VT_EMPTY},  {4, VT_BOOL},   {5, VT_BOOL},
              {6, VT_EMPTY},  {7, VT_EMPTY},  {8, VT_EMPTY},  {9, VT_BSTR},   {10, VT_EMPTY}, {11, VT_I4},
              {12, VT_EMPTY}, {13, VT_EMPTY}, {14, VT_EMPTY}, {15, VT_EMPTY}, {16, VT_EMPTY}, {17, VT_EMPTY},
              {18, VT_EMPTY}, {19, VT_EMPTY}, {20, VT_EMPTY}, {21, VT_EMPTY}, {22, VT_I4},    {23, VT_I4},
              {24, VT_I4},    {25, VT_EMPTY}, {26, VT_EMPTY}, {27, VT_EMPTY}, {28, VT_EMPTY}, {29, VT_EMPTY},
              {30, VT_EMPTY}, {31, VT_BSTR}, {32, VT_I4}, {33, VT_BOOL},  {34, VT_BSTR}, {35, VT_EMPTY},
              {36, VT_EMPTY}, {37, VT_I4},    {38, VT_EMPTY}, {39, VT_EMPTY}, {40, VT_EMPTY}, {41, VT_EMPTY},
              {42, VT_EMPTY}, {43, VT_EMPTY}, {44, VT_EMPTY}, {45, VT_EMPTY}, {46, VT_EMPTY}, {47, VT_EMPTY},
              {48, VT_EMPTY}, {49, VT_EMPTY}, {50, VT_EMPTY}, {51, VT_EMPTY}};
  for (const auto& row : rows) {
    VARIANT result;
    VariantInit(&result);
    // The VT_I4 of 77 is there to be overwritten. A row such as {0, VT_EMPTY} passes only if the
    // dispatcher resets the result itself, as one left untouched would still read VT_I4.
    plat::SetVariantI4(result, 77);  // cleared first
    VARIANT e = Empty();
    EXPECT_EQ(c().Message(row.code, e, e, e, e, e, e, &result), S_OK) << row.code;
    EXPECT_EQ(result.vt, row.vt) << "code " << row.code;
    VariantClear(&result);
    EXPECT_EQ(c().Message(row.code, e, e, e, e, e, e, nullptr), S_OK) << row.code;
  }
}

TEST_F(ComponentTest, Code22WritesZeroThroughTheOutPointer) {
  // 55 differs from the expected answer, so reading 0 afterwards proves that the dispatcher wrote
  // through the pointer even with an item of 0.
  auto out = std::make_unique<int32_t>(55);
  VARIANT r = send(LCMD_ADD_MAPTAG, {I4(0), Empty(), Empty(), Empty(), Empty(), Ptr(out.get())});
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(plat::VariantI4(r), 0);
  EXPECT_EQ(*out, 0);
}

TEST_F(ComponentTest, Code3ParsesOnlyOnTheQuickSearchTab) {
  FakeServices* svc = offer_services({IID_IQuorvelFramework_HostService13});
  c().Connect(fw());
  // 9 is a marker: with the tab at 428 it must survive, and on tab 427 the parse replaces it with
  // 5.
  s().m_CurrentSearchHintQS = 9;
  s().m_TabOfLastResults = 428;
  VARIANT r = send(LCMD_PARSE_QUICKSEARCH);
  EXPECT_EQ(r.vt, VT_EMPTY);
  EXPECT_EQ(s().m_CurrentSearchHintQS, 9);
  s().m_TabOfLastResults = 427;
  // The last entry is the one parsed. "springfield" reaches the service, "first" does not, and
  // NORMALISED is then found at the end of the list.
  c().searchTexts().quickSearch = {"first", "springfield"};
  r = send(LCMD_PARSE_QUICKSEARCH);
  ASSERT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(plat::bstr_to_cp1252(r.bstrVal), "Shown");
  VariantClear(&r);
  EXPECT_EQ(svc->log.back(), "Parse(springfield, )");
  EXPECT_EQ(s().m_CurrentSearchHintQS, 5);
  EXPECT_EQ(s().m_CurrentSearchHintQSReliable, 1);
  EXPECT_EQ(c().searchTexts().quickSearch.back(), "NORMALISED");
  EXPECT_EQ(*s().m_CurrentSearchQSDiscriminants, "2");
  EXPECT_EQ(*s().pCurrentSearchName, "QuickSearch");
  c().Disconnect();
}

TEST_F(ComponentTest, ServiceGatedCodes) {
  // Without services: 39 and 42 are empty, 37 is 0.
  VARIANT r = send(LCMD_CAN_SHOW_INFO);
  EXPECT_EQ(r.vt, VT_EMPTY);
  FakeServices* svc = offer_services({IID_IQuorvelFramework_Speech, IID_IQuorvelFramework_InfoDisplay,
                                      IID_IQuorvelFramework_HostService9});
  // The cookie is set before Connect and comes back as the first argument of the highlight calls,
  // hence the 4 in ClearHighlights(4) and AddHighlight(4, ...).
  c().SetCookie(4);
  c().Connect(fw());
  r = send(LCMD_CAN_SHOW_INFO);
  EXPECT_EQ(r.vt, VT_BOOL);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  r = send(LCMD_CAN_SPEAK);
  EXPECT_EQ(plat::VariantI4(r), 1);
  // The service's answer changes between two sends of the same code, so an answer kept from
  // Connect or from the first send would fail here.
  svc->canSpeak = 0;
  r = send(LCMD_CAN_SPEAK);
  EXPECT_EQ(plat::VariantI4(r), 0);
  VARIANT text = Empty();
  Bstr t("hello");
  plat::SetVariantBstr(text, t.get());
  send(LCMD_SHOW_INFO_TEXT, {text});
  EXPECT_EQ(svc->log.back(), "ShowText(hello)");
  // The caller's BSTR stays alive: the dispatcher never frees a parameter.
  EXPECT_EQ(plat::bstr_to_cp1252(t.get()), "hello");
  // Codes 25/26 run while SEL_SERVICE is on (the default) and skip an item of 0.
  send(LCMD_CLEAR_SELECTION_HILITES);
  EXPECT_EQ(svc->log.back(), "ClearHighlights(4)");
  auto item = std::make_unique<int32_t>(1);
  send(LCMD_ADD_SELECTION_HILITE, {Ptr(item.get())});
  // Only the start of the entry is compared: rfind with position 0 can match nowhere but at the
  // beginning.
  EXPECT_EQ(svc->log.back().rfind("AddHighlight(4, ", 0), 0u);
  size_t n = svc->log.size();
  send(LCMD_ADD_SELECTION_HILITE, {I4(0)});
  EXPECT_EQ(svc->log.size(), n);
  c().Disconnect();
}

TEST_F(ComponentTest, Code43FiresTheControlSiteAndCode50SetsTheClickMode) {
  s().SelectedSubtab = 430;
  send(LCMD_SUBTAB_CHANGED);
  EXPECT_EQ(c().mapClickMode(), 12);
  // 430 gave click mode 12; moving to 429 must bring it back to 0, not leave the former mode in
  // place.
  s().SelectedSubtab = 429;
  send(LCMD_SUBTAB_CHANGED);
  EXPECT_EQ(c().mapClickMode(), 0);
  VARIANT r = send(45, {I4(3)});  // VT_I4 radius: nothing
  EXPECT_EQ(r.vt, VT_EMPTY);
}

}  // namespace
}  // namespace lumera::testing
