// Type settings and type filters: evaluation, editing, exclusion arrays, qvFC handles and the archive
// layout (golden bytes of the ".df2" and ".dft" forms).
#include <ambrel/qvl_filter.h>
#include <gtest/gtest.h>
#include <plat/mfc/archive.h>
#include <plat/sys/memfile.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<uint32_t, int>>;

// Keeps the list's order, so comparing two results checks the order of the settings as well as
// their values.
Settings settings_of(const CQVLTypeFilter& f) {
  Settings s;
  f.ForEachSetting([&](const CQVLTypeSetting& x) { s.emplace_back(x.m_nFC, static_cast<int>(x.m_nValue)); });
  return s;
}

void set(CQVLTypeFilter& f, const Settings& s) {
  f.Clear(FALSE);
  // Appends directly, without AddFilter, so no ancestor or descendant is adjusted and the list
  // holds exactly the given settings in the given order.
  for (auto [fc, v] : s) f.m_settings.AddTail(new CQVLTypeSetting(fc, static_cast<QVLTypeFilterValue>(v)));
}

std::string bytes_of(CMemFile& file) {
  std::string b(file.GetLength(), '\0');
  // Writing leaves the position at the end of the file; without the seek the read would start
  // there.
  file.SeekToBegin();
  file.Read(b.data(), static_cast<UINT>(b.size()));
  return b;
}

// WriteObject puts the class tag before the filter's fields, which is the form of kGoldenDf2.
std::string store_record(CQVLTypeFilter& f) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  ar.WriteObject(&f);
  // Closing flushes the archive's buffer, so it must come before the bytes are taken from the
  // file.
  ar.Close();
  return bytes_of(file);
}

// Calls Serialize directly, so no class tag or schema number for the filter precedes the name;
// this is the form of kGoldenDft.
std::string store_bare(CQVLTypeFilter& f) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  f.Serialize(ar);
  ar.Close();
  return bytes_of(file);
}

// Loads a record; the archive exception's text, or "" on success.
std::string load_record(const std::string& bytes, CQVLTypeFilter& out) {
  // Declared outside the try block so that the file outlives the archive, which is destroyed while
  // an exception unwinds.
  CMemFile file(bytes);
  try {
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> o(ar.ReadOwnedObject(RUNTIME_CLASS(CQVLTypeFilter)));
    if (!o) return "null";
    out.CopyFromFilter(*static_cast<CQVLTypeFilter*>(o.get()));
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    char text[256];
    e->GetErrorMessage(text, sizeof text);
    // An exception without a text must not return "", since callers read that as success.
    return text[0] ? text : "error";
  }
  return "";
}

// Loads straight into the caller's filter and, unlike load_record, reports a failure without the
// exception's own text.
std::string load_bare(const std::string& bytes, CQVLTypeFilter& out) {
  CMemFile file(bytes);
  try {
    CArchive ar(&file, CArchive::load);
    out.Serialize(ar);
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    return "error";
  }
  return "";
}

// The pieces with zero bytes carry explicit lengths, because a plain literal would end at the
// first zero. "\x04" stands apart from "Food" because the hex escape would otherwise take the F as
// another digit.
const std::string kGoldenDf2 = std::string("\xFF\xFF\x04\x00\x0E\x00", 6) + "CQVLTypeFilter" + "\x04" "Food" "\x03" "Eat" +
                               std::string("\x02\x00\x00\x00\xFF\xFF\x03\x00\x0F\x00", 10) + "CQVLTypeSetting" +
                               std::string("\x00\x00\x81\x08\x02\x00\x03\x80\x00\x3C\x81\x08\x00\x00", 14);
const std::string kGoldenDft = std::string("\x04") + "Food" + "\x03" "Eat" +
                               std::string("\x02\x00\x00\x00\xFF\xFF\x03\x00\x0F\x00", 10) + "CQVLTypeSetting" +
                               std::string("\x00\x00\x81\x08\x02\x00\x01\x80\x00\x3C\x81\x08\x00\x00", 14);

TEST(FilterArchive, GoldenBytesReadAndWrittenBack) {
  // Catches a wrong explicit length in the constants before the archive code is blamed for it.
  ASSERT_EQ(kGoldenDf2.size(), 68u);
  ASSERT_EQ(kGoldenDft.size(), 48u);
  CQVLTypeFilter f;
  ASSERT_EQ(load_record(kGoldenDf2, f), "");
  EXPECT_EQ(f.m_strName, "Food");
  EXPECT_EQ(f.m_strDescription, "Eat");
  EXPECT_EQ(settings_of(f), (Settings{{0x08810000, 2}, {0x08813C00, 0}}));
  // The second setting refers back to its class by number. That number is 3 in this form, after
  // the filter's class and object, but 1 in the bare form, so the two constants cannot share their
  // setting bytes.
  EXPECT_EQ(store_record(f), kGoldenDf2);
  CQVLTypeFilter g;
  ASSERT_EQ(load_bare(kGoldenDft, g), "");
  EXPECT_EQ(g.m_strDescription, "Eat");
  EXPECT_EQ(settings_of(g), settings_of(f));
  EXPECT_EQ(store_bare(g), kGoldenDft);
}

TEST(FilterArchive, NameEndingIsCutOnStoringAndLoading) {
  CQVLTypeFilter f;
  f.m_strName = "Food.DF2";
  f.m_strDescription = "Eat";
  f.AddFilter(0x08810000, QVL_FILTER_MAYBE, 1, 1, 1, 1);
  f.AddFilter(0x08813C00, QVL_FILTER_HIDDEN, 1, 1, 1, 1);
  EXPECT_EQ(store_record(f), kGoldenDf2);
  // Storing shortens the name in the filter itself, not just in the written bytes. The ending
  // matches in either case: ".DF2" here, ".dft" below.
  EXPECT_EQ(f.m_strName, "Food");
  std::string named = kGoldenDft;
  // Replaces five bytes, the length 4 and "Food", with the length 8 and the longer name.
  named.replace(0, 5, std::string("\x08") + "Food.dft");
  CQVLTypeFilter g;
  ASSERT_EQ(load_bare(named, g), "");
  EXPECT_EQ(g.m_strName, "Food");
}

TEST(FilterArchive, StringPrefixForms) {
  // One byte holds lengths up to 254, and 0xFF announces a 16-bit length. 65534 and 65535 would
  // fit in 16 bits, but those values are markers, so both go on to the 32-bit form.
  const std::pair<size_t, std::string> cases[] = {
      {254, "\xFE"}, {255, std::string("\xFF\xFF\x00", 3)}, {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
      {65535, std::string("\xFF\xFF\xFF\xFF\xFF\x00\x00", 7)}, {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)}};
  for (const auto& [length, prefix] : cases) {
    CQVLTypeFilter f;
    f.m_strName = CString(std::string(length, 'n'));
    std::string bytes = store_bare(f);
    EXPECT_EQ(bytes.substr(0, prefix.size()), prefix) << length;
    CQVLTypeFilter g;
    ASSERT_EQ(load_bare(bytes, g), "") << length;
    EXPECT_EQ(static_cast<size_t>(g.m_strName.GetLength()), length);
  }
  // The wide-string marker 0xFF 0xFFFE is refused.
  CQVLTypeFilter g;
  EXPECT_NE(load_bare(std::string("\xFF\xFE\xFF\x01\x00", 5), g), "");
}

TEST(FilterArchive, SchemaTwoSettingsAndNullTags) {
  // A filter record of schema 2 (no description) with a schema-2 setting (type code 0x0834) and a null tag.
  std::string bytes = std::string("\xFF\xFF\x02\x00\x0E\x00", 6) + "CQVLTypeFilter" + "\x01" "A" +
                      std::string("\x02\x00\x00\x00\x00\x00\xFF\xFF\x02\x00\x0F\x00", 12) + "CQVLTypeSetting" +
                      std::string("\x34\x08\x00\x00", 4);
  CQVLTypeFilter f;
  ASSERT_EQ(load_record(bytes, f), "");
  EXPECT_EQ(f.m_strDescription, "");
  // The record counts two settings, but the null tag adds none. The 16-bit code 0x0834 is widened
  // with form, format and class 1, as QVLLegacyFC does.
  EXPECT_EQ(settings_of(f), (Settings{{0x08810834, 0}}));
}

TEST(FilterArchive, CorruptFilesAreArchiveErrors) {
  struct Case {
    const char* legend;
    std::string bytes;
  };
  const std::string head = std::string("\xFF\xFF\x04\x00\x0E\x00", 6) + "CQVLTypeFilter" + "\x01" "A" "\x00";
  const std::string settingClass = std::string("\xFF\xFF\x03\x00\x0F\x00", 6) + "CQVLTypeSetting";
  const Case cases[] = {
      {"truncated", kGoldenDf2.substr(0, 60)},
      {"count beyond the bytes", head + std::string("\xFF\xFF\xFF\x7F", 4)},
      {"value outside 0-2", head + std::string("\x01\x00\x00\x00", 4) + settingClass + std::string("\x00\x00\x81\x08\x03\x00", 6)},
      {"back-reference to the first setting",
       head + std::string("\x02\x00\x00\x00", 4) + settingClass + std::string("\x00\x00\x81\x08\x02\x00\x04\x00", 8)},
      {"back-reference to the filter", head + std::string("\x01\x00\x00\x00\x02\x00", 6)},
      {"a filter where a setting belongs", head + std::string("\x01\x00\x00\x00\x01\x80\x01\x00\x00\x00\x00\x00\x00\x00", 14)},
      {"class index out of range", head + std::string("\x01\x00\x00\x00\x09\x80", 6)},
      {"null record", std::string("\x00\x00", 2)},
      {"setting record in place of the filter", settingClass + std::string("\x00\x00\x81\x08\x02\x00", 6)},
  };
  for (const Case& c : cases) {
    CQVLTypeFilter f;
    // Accepts any failure text, including the "null" that load_record returns for a null object;
    // which error is raised is not checked.
    EXPECT_NE(load_record(c.bytes, f), "") << c.legend;
  }
}

TEST(Filter, EvaluationEdgeCases) {
  CQVLTypeFilter f;
  // With no settings, a code passes.
  EXPECT_TRUE(f.bPass(0x08810834));
  set(f, {{0x08810000, 0}});
  // The hidden class 0x08810000 covers the codes below it, while class 2 in the next line has no
  // setting above it and passes.
  EXPECT_FALSE(f.bPass(0x08810834));
  EXPECT_TRUE(f.bPass(0x08820834));
  set(f, {{0, 2}, {0x08810000, 2}, {0x08810800, 0}});
  // The nearest setting decides: group 2 is hidden although its class is not. Group 3 in the next
  // line has no setting of its own and takes the class's value 2, which passes.
  EXPECT_FALSE(f.bPass(0x08810834));
  EXPECT_TRUE(f.bPass(0x08810C00));
  EXPECT_TRUE(f.bPass(0x08810000));
  set(f, {{0x08810800, 0}});
  int32_t found = 0;
  EXPECT_EQ(f.GetSetting(0x08810834, TRUE, 0, found), QVL_FILTER_HIDDEN);
  EXPECT_EQ(found, 1);
  // With FALSE the ancestors are not consulted. The answer is then the default, visible, and found
  // set to 0 is what tells it from a stored visible setting.
  EXPECT_EQ(f.GetSetting(0x08810834, FALSE, 0, found), QVL_FILTER_VISIBLE);
  EXPECT_EQ(found, 0);
}

TEST(Filter, AddFilterCascades) {
  CQVLTypeFilter f;
  EXPECT_EQ(f.AddFilter(0x08810800, QVL_FILTER_VISIBLE, 1, 1, 1, 1), 0);
  EXPECT_EQ(f.AddFilter(0x08810000, QVL_FILTER_HIDDEN, 1, 1, 1, 1), 0);
  // Hiding the class drops the setting of group 2 beneath it, which the class now covers.
  EXPECT_EQ(settings_of(f), (Settings{{0x08810000, 0}}));
  EXPECT_EQ(f.AddFilter(0x08810800, QVL_FILTER_VISIBLE, 1, 1, 1, 1), 0);
  // Showing a group under a hidden class turns the class from hidden (0) to maybe (2); otherwise
  // the class would contradict its visible child.
  EXPECT_EQ(settings_of(f), (Settings{{0x08810000, 2}, {0x08810800, 1}}));
  // The result is 1 when the code already had a setting, even with the same value, and 0 when one
  // was added.
  EXPECT_EQ(f.AddFilter(0x08810800, QVL_FILTER_VISIBLE, 1, 1, 1, 1), 1);
  // One setting per FC: an existing FC is updated in place.
  EXPECT_EQ(f.AddFilter(0x08810800, QVL_FILTER_HIDDEN, 0, 0, 0, 1), 1);
  EXPECT_EQ(settings_of(f), (Settings{{0x08810000, 2}, {0x08810800, 0}}));
  f.RemoveSetting(0x08810000);
  EXPECT_EQ(settings_of(f), (Settings{{0x08810800, 0}}));
}

TEST(Filter, ExclusionArrays) {
  CQVLTypeFilter f;
  f.m_strName = "N";
  CDWordArray codes;
  codes.Add(0x08810834);
  codes.Add(0x08810000);
  f.CreateFromExclusionArray(codes);
  // 0x08810834 disappears because its class is hidden too. The three levels above the class become
  // maybe (2), so that the walk down reaches the hidden one.
  EXPECT_EQ(settings_of(f), (Settings{{0, 2}, {0x08000000, 2}, {0x08800000, 2}, {0x08810000, 0}}));
  EXPECT_EQ(f.m_strName, "");
  CDWordArray hidden;
  f.CreateExclusionArray(hidden);
  // Only the hidden code comes back; the maybe ancestors are not exported.
  ASSERT_EQ(hidden.GetSize(), 1);
  EXPECT_EQ(hidden[0], 0x08810000u);
}

// The handle's codes in any order give the filter of CreateFromExclusionArray, also when a hidden ancestor
// precedes its hidden descendant.
TEST(Filter, CopyFromHandleMatchesExclusionArrayInAnyOrder) {
  std::vector<uint32_t> codes = {0x08810834, 0x08810000, 0x08820C00, 0x08820C10, 0x11070410, 0x40010000};
  CDWordArray array;
  for (uint32_t c : codes) array.Add(c);
  CQVLTypeFilter expected;
  expected.CreateFromExclusionArray(array);
  std::mt19937 rng(5);
  for (int round = 0; round < 20; ++round) {
    // Round 0 uses the order as written, rounds 1 and 2 ascending and descending, and the other 17
    // shuffles from a fixed seed, so a failure can be repeated.
    if (round == 1) std::sort(codes.begin(), codes.end());
    if (round == 2) std::sort(codes.rbegin(), codes.rend());
    if (round > 2) std::shuffle(codes.begin(), codes.end(), rng);
    HFILTER h = FilterCreate(QVFC_KIND_EXCLUDE);
    for (uint32_t c : codes) FilterAdd(h, c);
    CQVLTypeFilter f;
    f.CopyFromHFILTER(h, "n", "d");
    // Destroyed before the settings are compared, so the filter must hold its own copy of the
    // codes.
    FilterDestroy(h);
    EXPECT_EQ(settings_of(f), settings_of(expected));
    EXPECT_EQ(f.m_strName, "n");
  }
  HFILTER back = expected.CreateHFILTER();
  ASSERT_NE(back, 0);
  // Six codes went in; 0x08810834 and 0x08820C10 are covered by their hidden ancestors 0x08810000
  // and 0x08820C00, which leaves four.
  EXPECT_EQ(FilterGetSize(back), 4);  // the hidden codes that remain
  EXPECT_EQ(FilterGetType(back), QVFC_KIND_EXCLUDE);
  FilterDestroy(back);
  HFILTER include = FilterCreate(QVFC_KIND_INCLUDE);
  FilterAdd(include, 0x08810000);
  CQVLTypeFilter none;
  none.CopyFromHFILTER(include, "x", "y");
  // A handle of the include kind is not converted: the filter stays without settings instead of
  // treating the codes as hidden.
  EXPECT_TRUE(none.bIsEmpty());
  FilterDestroy(include);
}

// Type-code-only mode ignores the outer levels: results are tested as type code + 0x10000 and old
// types carry bare codes.
TEST(Filter, TypeCodeOnlyMatchingAtEachLevel) {
  CQVLTypeFilter f;
  f.m_bTypeCodeOnly = 1;
  set(f, {{0x3C00, 2}, {0x3C20, 2}, {0x3C2A, 0}});
  EXPECT_FALSE(f.bPass(0x10000 | 0x3C2A));  // subtype level: equal low 16 bits
  // Subtype 1 has no setting of its own, so the maybe on its type 0x3C20 applies.
  EXPECT_TRUE(f.bPass(0x10000 | 0x3C21));
  set(f, {{0x3C00, 0}});
  EXPECT_FALSE(f.bPass(0x10000 | 0x3C2A));  // group level
  // 0x4000 is group 16, next to the hidden group 15 (0x3C00).
  EXPECT_TRUE(f.bPass(0x10000 | 0x4000));
  set(f, {{0x3C20, 0}});
  EXPECT_FALSE(f.bPass(0x10000 | 0x3C2A));  // type level
  // 0x3C10 is type 1 of the same group, next to the hidden type 2.
  EXPECT_TRUE(f.bPass(0x10000 | 0x3C10));
  // A setting with a larger whole FC does not end the walk in this mode.
  set(f, {{0x08810800, 2}, {0x08811000, 0}});
  // The low half 0x1000 is group 4, hidden by the second setting. The first, 0x08810800, is
  // already larger than 0x00011000 as a whole number, so a walk that stopped there would miss it.
  EXPECT_FALSE(f.bPass(0x00011000));
}

TEST(Filter, CopyAndDescribe) {
  CQVLTypeFilter f;
  f.m_strName = "n";
  f.m_bPredefined = 1;
  f.m_bTypeCodeOnly = 1;
  set(f, {{0x08810834, 0}, {0x08810000, 1}});
  CQVLTypeFilter g(f);
  EXPECT_EQ(settings_of(g), settings_of(f));
  EXPECT_EQ(g.m_bPredefined, 1);
  EXPECT_EQ(g.m_timeStamp, f.m_timeStamp);
  CString text;
  g.StringDescribe(text, FALSE);
  // The class setting, whose value is 1, does not appear in the text.
  EXPECT_EQ(text, "Setting S:0  F:1  F: 1  C: 1  G: 2  T: 3  S: 4 0x08810834 (val 0=hid)\n");
  CQVLTypeFilter part;
  part.m_strName = "keep";
  CDWordArray fcs;
  fcs.Add(0x08810000);
  // Has no setting in g, so it adds nothing to the extracted part.
  fcs.Add(0x1234);
  g.ExtractSettings(fcs, part);
  EXPECT_EQ(settings_of(part), (Settings{{0x08810000, 1}}));
  EXPECT_EQ(part.m_strName, "keep");
}

}  // namespace
