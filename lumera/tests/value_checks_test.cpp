// Range tests, ZIP codes and the validation of Advanced field texts.
#include <lumera/component/lumera_component.h>
#include <lumera/component/option_entries.h>
#include <lumera/component/value_checks.h>

#include <gtest/gtest.h>

namespace lumera {
namespace {

// The flag narrows the hint range: 27 passes with false but not with true, and 28 fails both ways.
// The field flag test pairs a bit with a kind, so 0x4 answers kind 3 but not 8. Bits 0x1, 0x2 and
// 0x40 do not count as field flags, hence false for 0x43.
TEST(ValueChecks, RangeTests) {
  EXPECT_FALSE(IsValidHintIndex(0, true));
  EXPECT_FALSE(IsValidHintIndex(27, true));
  EXPECT_TRUE(IsValidHintIndex(27, false));
  EXPECT_FALSE(IsValidHintIndex(28, false));
  EXPECT_FALSE(IsValidHintIndex(28, true));
  EXPECT_FALSE(IsSpecialHint(0));
  for (int32_t h : {1, 11, 12, 24}) EXPECT_TRUE(IsSpecialHint(h)) << h;
  EXPECT_FALSE(IsSpecialHint(2));
  EXPECT_TRUE(IsValidResultField(72));
  EXPECT_FALSE(IsValidResultField(73));
  EXPECT_FALSE(IsValidResultField(-1));
  EXPECT_TRUE(IsValidOptionKind(5));
  EXPECT_FALSE(IsValidOptionKind(6));
  EXPECT_TRUE(TestFieldFlagForKind(0x4, 3));
  EXPECT_FALSE(TestFieldFlagForKind(0x4, 8));
  EXPECT_TRUE(TestFieldFlagForKind(0x8, 5));
  EXPECT_TRUE(TestFieldFlagForKind(0x20, 7));
  EXPECT_TRUE(HasFieldFlags(0x10));
  EXPECT_FALSE(HasFieldFlags(0x43));
}

TEST(ValueChecks, ZipCodesAndDigits) {
  // A partial ZIP code is one to five digits with a value above zero, so "00012" passes and "0"
  // does not.
  const struct {
    const char* text;
    bool partial;
  } partial[] = {{"1", true},      {"0", false},           {"123456", false}, {"99999", true},
                 {"", false},      {"12a", false},         {"4294967297", false},  // wraps to 1 in 32 bits
                 {"00012", true}};
  for (const auto& r : partial) EXPECT_EQ(IsPartialZipCode(r.text), r.partial) << r.text;
  int32_t n = 0;
  EXPECT_TRUE(ParseDecimalDigits("4294967297", &n));
  // A number too large is held at the int32_t maximum and still reported as parsed, so callers
  // must check the range themselves.
  EXPECT_EQ(n, 2147483647);
  // Spaces around the text are ignored. The flag allows the longer form, which needs all four
  // extra digits, and the result is the first five alone.
  const struct {
    const char* text;
    bool plus4;
    bool ok;
    const char* out;
  } zips[] = {{" 62701-1234 ", true, true, "62701"}, {"62701-123", true, false, ""}, {"6270", true, false, ""},
              {"00000", true, false, ""},            {"62701", false, true, "62701"}, {"62701-1234", false, false, ""}};
  for (const auto& r : zips) {
    // The filler shows that a refused text empties the output instead of leaving the old content.
    std::string out = "junk";
    EXPECT_EQ(ParseZipCode(r.text, r.plus4, &out), r.ok) << r.text;
    EXPECT_EQ(out, r.out) << r.text;
  }
}

TEST(ValueChecks, FieldValidation) {
  // The message texts come from the string resources, so these must be registered before the first
  // check.
  RegisterLumeraResources();
  // Bits 0x3 together accept "abc", so they do not ask for the whole number that 0x2 wants. Bit
  // 0x10 is content with a leading number, as in "2.5 mi".
  const struct {
    uint32_t bits;
    const char* text;
    uint32_t message;  // 0: passes
  } rows[] = {{0x1, "", 293},         {0x1, "x", 0},         {0x3, "abc", 0},     {0x2, "", 294},
              {0x2, "12", 0},         {0x2, "1.5", 294},     {0x4, "123", 0},     {0x4, "0", 296},
              {0x8, "62701-1234", 0}, {0x8, "6270", 295},    {0x10, "2.5 mi", 0}, {0x10, "far", 297},
              {0x20, "", 293},        {0x40, "", 293},       {0x40, "y", 0},      {0x0, "", 0}};
  for (const auto& r : rows) {
    LumeraAdvField field;
    field.name = "ZIP";
    field.validation = r.bits;
    uint32_t id = 0;
    std::string message;
    EXPECT_EQ(ValidateAdvancedFieldText(field, r.text, &id, &message), r.message == 0) << r.bits << " " << r.text;
    EXPECT_EQ(id, r.message) << r.bits << " " << r.text;
    if (r.message == 293) EXPECT_EQ(message, "The <b>ZIP</b> field is required.");
  }
  // A field marked as supplied passes even when it is required and empty, and a caller may pass
  // null for both outputs.
  LumeraAdvField supplied;
  supplied.validation = 0x1;
  supplied.supplied = 1;
  EXPECT_TRUE(ValidateAdvancedFieldText(supplied, "", nullptr, nullptr));
}

// Fields 1, 2, 3 and 5 loaded (4 a hole); the option lists 1, 2, 9 (outside the table), 4 (the hole),
// 3 (international) and 5.
struct OptionFixture {
  OptionFixture() {
    fields.resize(6);
    const int32_t kinds[] = {0, 1, 2, 20, 0, 0};
    // Slot 4 gets no id, which makes it the hole. The categories are bit sets: field 3 has 20,
    // that is 16 and 4.
    for (int32_t n : {1, 2, 3, 5}) {
      fields[static_cast<size_t>(n)].id = n;
      fields[static_cast<size_t>(n)].preferredCategory = kinds[n];
    }
    option.fields = {1, 2, 9, 4, 3, 5};
    option.intlFields = {3};
  }
  LumeraAdvFieldTable fields;
  LumeraAdvOption option;
};

TEST(OptionEntries, CountAndMatch) {
  OptionFixture f;
  // Of the six listed, 9 and 4 resolve to nothing, which leaves four; the flag also leaves out
  // international field 3.
  EXPECT_EQ(CountUsableEntries(f.option, f.fields, false), 4);
  EXPECT_EQ(CountUsableEntries(f.option, f.fields, true), 3);
  EXPECT_EQ(CountUsableEntries(LumeraAdvOption{}, f.fields, true), 0);
  // The index is a position in the option's list, not a field number. The result is 2 when the
  // mask shares a bit with the field's category: at index 4, category 20 meets mask 4. Category 2
  // asked with mask 1 gives the weaker 1, but not the reverse. Masks 0 and -1 match nothing.
  const struct {
    int32_t index;
    int32_t mask;
    int32_t expected;
  } rows[] = {{0, 1, 2},  {0, 2, 0},  {1, 1, 1},  {1, 2, 2},  {1, 3, 2},   {2, 1, 0},        {3, 1, 0},
              {4, 16, 2}, {4, 4, 2},  {4, 8, 0},  {4, 1, 0},  {5, 1, 0},   {-1, 1, 0},       {6, 1, 0},
              {0, 0, 0},  {1, -1, 0}, {4, 20, 2}, {1, 0, 0},  {INT32_MAX, 1, 0}, {INT32_MIN, 1, 0}};
  for (const auto& r : rows)
    EXPECT_EQ(MatchEntryMask(f.option, f.fields, r.index, r.mask), r.expected) << r.index << " " << r.mask;
  // An empty field table resolves nothing.
  EXPECT_EQ(MatchEntryMask(f.option, LumeraAdvFieldTable{}, 0, 1), 0);
  EXPECT_EQ(CountUsableEntries(f.option, LumeraAdvFieldTable{}, false), 0);
}

TEST(OptionEntries, ReleaseStringTablesEmptiesEveryRecord) {
  // Slots 0 and 2 stay null, so releasing the whole table has to step over empty slots.
  LumeraAdvOptionTable table(4);
  for (int32_t n : {1, 3}) {
    table[static_cast<size_t>(n)] = std::make_unique<LumeraAdvOption>();
    LumeraAdvOption& o = *table[static_cast<size_t>(n)];
    o.number = n;
    o.name = "name";
    o.helpInfo = "help";
    o.inputDisplay = "shown";
    o.currentExample = "ex";
    o.fields = {1};
    o.optionalFields = {1};
    o.intlFields = {1};
    o.history = {"h"};
    o.examples = {"e"};
    o.iniExamples = {"i"};
  }
  table[3]->parent = table[1].get();
  table[1]->children = {table[3].get()};
  // This refers to a record the table owns, so it must not be used after the table is released
  // below.
  LumeraAdvOption& kept = *table[1];
  ReleaseStringTables(kept);
  EXPECT_TRUE(kept.name.IsEmpty() && kept.helpInfo.IsEmpty() && kept.inputDisplay.IsEmpty() &&
              kept.currentExample.IsEmpty());
  EXPECT_TRUE(kept.fields.empty() && kept.optionalFields.empty() && kept.intlFields.empty());
  EXPECT_TRUE(kept.history.empty() && kept.examples.empty() && kept.iniExamples.empty() && kept.children.empty());
  // Releasing one record empties its texts and lists but keeps its number; releasing the table
  // removes the records themselves.
  EXPECT_EQ(kept.number, 1);
  ReleaseStringTables(table);
  EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace lumera
