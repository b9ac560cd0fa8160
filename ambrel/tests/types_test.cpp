// The type records, "LocatorCodes.tab" loading, parent linking and transient types.
#include <ambrel/qvl_mgr.h>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tab_fixture.h"

using namespace ambrel_test;

namespace {

// The 26 titles give the zero-based positions that the row tests edit by number: G is 2, T 3, S 4,
// Sc 15, C 22, D 23 and B2, the last, 25. Inserting a title moves all those behind it, so the
// numbers passed to the column editor in RowDropsTable have to move with it.
const char* kTitle = "Row\tName\tG\tT\tS\tZ\tA\tP\tSp\tB\tN\tI\tID\tU\tO\tSc\tFo\tFm\tCl\tBm\tT2\tT3\tC\tD\t3D\tB2";

// Records the library's trace lines for the lifetime of the object.
struct TraceLog {
  // Lines are kept in the order in which the library traces them, but has() looks only for
  // presence, so tests prove that a message came, not when or how often.
  std::vector<std::string> lines;
  TraceLog() {
    // The hook keeps a pointer to this object, so the object has to stay where it was built until
    // the destructor removes the hook. A copied or moved log would leave the hook writing to the
    // first one.
    QVLSetTraceHook([this](const std::string& l) { lines.push_back(l); });
  }
  // The hook is cleared, not set back to an earlier one, so two logs alive at once do not nest:
  // the end of either stops both.
  ~TraceLog() { QVLSetTraceHook(nullptr); }
  bool has(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// The codes show the nesting: 0x08810411 lies under 0x08810410, which lies under 0x08810400. In
// the low word the group starts at bit 10, the type at bit 4 and the subtype at bit 0, so 0x0411
// reads as group 1, type 1, subtype 1.
TEST(TypeRecords, TreeFunctions) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk) << t.linkErrors << t.linkWarnings;
  CQVLType* pizza = t.type(0x08810411);
  CQVLType* restaurant = t.type(0x08810410);
  CQVLType* food = t.type(0x08810400);
  CQVLType* coffee = t.type(0x08810420);
  CQVLType* run = t.type(0x40000000);
  ASSERT_TRUE(pizza && restaurant && food && coffee && run);
  // Restaurant and coffee are siblings under food; neither is above the other, so the answer is 0,
  // the same as for a null argument below.
  EXPECT_EQ(QVLTypeParentage(restaurant, coffee), 0);
  // The result is a sign and not a distance: food is two steps above pizza, with restaurant
  // between them, and the answer is still 1. Swapping the arguments gives -1.
  EXPECT_EQ(QVLTypeParentage(pizza, food), 1);
  EXPECT_EQ(QVLTypeParentage(food, pizza), -1);
  EXPECT_EQ(QVLTypeParentage(nullptr, food), 0);
  // Food itself sits on level 4, and this function looks only above its argument, so it finds
  // nothing. The SelfOrParent form on the next line tests the argument first and returns food.
  EXPECT_EQ(QVLFindParentAtLevel(4, food), nullptr);
  EXPECT_EQ(QVLFindSelfOrParentAtLevel(4, food), food);
  EXPECT_EQ(QVLFindParentAtLevel(4, pizza), food);
  EXPECT_EQ(QVLFindCommonParent(pizza, coffee), food);
  // The branch under 0x40000000 has a root of its own, separate from FC 0, so climbing from both
  // sides meets nowhere.
  EXPECT_EQ(QVLFindCommonParent(pizza, run), nullptr);
  EXPECT_TRUE(food->bIsGroup());
  EXPECT_TRUE(restaurant->bIsType());
  EXPECT_TRUE(food->bHasDescendentsOverride());
  CQVLTypeArray types;
  types.Add(pizza);
  // The null entry is passed over and leaves no gap: three entries give two codes, and food moves
  // from index 2 to index 1. Positions in the two arrays therefore do not correspond once a null
  // is present.
  types.Add(nullptr);
  types.Add(food);
  CDWordArray fcs;
  QVLFillFCArray(types, fcs);
  ASSERT_EQ(fcs.GetSize(), 2);
  EXPECT_EQ(fcs[1], 0x08810400u);
  // The fixture has no 0x08810834. With TRUE the search falls back to the nearest ancestor
  // present, here the group 0x08810800; with FALSE only an exact match counts.
  EXPECT_EQ(QVLGetTypeForFC(*t.mgr->GetFCMap(), 0x08810834, TRUE), t.type(0x08810800));
  EXPECT_EQ(QVLGetTypeForFC(*t.mgr->GetFCMap(), 0x08810834, FALSE), nullptr);
  // FC 0 is a special case of the fallback: TRUE answers null although a record with FC 0 exists,
  // and the exact lookup on the next line finds that record.
  EXPECT_EQ(QVLGetTypeForFC(*t.mgr->GetFCMap(), 0, TRUE), nullptr);
  EXPECT_EQ(QVLGetTypeForFC(*t.mgr->GetFCMap(), 0, FALSE), t.type(0));
  EXPECT_EQ(t.mgr->GetTypeForStringID("areacode"), t.type(0x08814010));
  EXPECT_EQ(t.mgr->GetTypeForCode(0x0411), pizza);  // under the legacy class: in the code map
  EXPECT_EQ(t.mgr->GetTypeForCode(0x0000), t.type(0x08810000));  // the legacy class falls under its own filter
}

// Both line endings have to give the same store. Each pass builds its own Loaded, so nothing read
// with LF can hide a fault in the CRLF pass.
TEST(TypesFile, FixtureLoadsCleanWithLfAndCrLf) {
  for (bool crlf : {false, true}) {
    Loaded t;
    EXPECT_EQ(t.load(fixture_text(crlf)), CQVLMgr::kRefDirOk) << t.linkErrors << t.linkWarnings;
    EXPECT_EQ(t.loadError, "");
    // Equal counts mean that no fixture row was dropped and that no two rows fell together under
    // one FC.
    EXPECT_EQ(t.mgr->GetFCMap()->GetCount(), static_cast<int>(fixture_rows().size()));
    EXPECT_FLOAT_EQ(t.mgr->GetTypesVersion(), 11.0f);
    EXPECT_TRUE(t.mgr->bNewFCSystem());
    CString title;
    t.mgr->GetDescriptionForLevel(QVL_LEVEL_CLASS, title);
    EXPECT_EQ(title, "Class");
    t.mgr->GetDescriptionForLevel(QVL_LEVEL_GROUP, title);
    EXPECT_EQ(title, "Group");
    // Title still holds "Group" from the call before, so this also shows that an unknown level
    // empties the string and does not leave it as it was.
    t.mgr->GetDescriptionForLevel(7, title);
    EXPECT_EQ(title, "");
    CQVLType* coffee = t.type(0x08810420);
    ASSERT_NE(coffee, nullptr);
    EXPECT_EQ(coffee->m_strName, "Coffee Shop/Cafe");
    EXPECT_EQ(coffee->m_strBitmapFile2, "bitmaps\\coffee2.bmp");  // the last field: no CR left in it
    // Keywords are split at blanks and at the slash, and sorted without regard to case: "espresso"
    // stands between "Coffee" and "Shop", while a plain byte comparison would put it last. It is
    // not part of the displayed name, yet it is searchable.
    ASSERT_EQ(coffee->m_keywords.GetSize(), 4);
    EXPECT_EQ(coffee->m_keywords[0], "Cafe");
    EXPECT_EQ(coffee->m_keywords[1], "Coffee");
    EXPECT_EQ(coffee->m_keywords[2], "espresso");
    EXPECT_EQ(coffee->m_keywords[3], "Shop");
    EXPECT_EQ(t.mgr->GetRootTypes()->GetSize(), 2);  // FC 0 and the scope-1 root
  }
}

// The Food row is well formed, so only the version can cause the refusal. A version under 7 stops
// the load before any row is stored.
TEST(TypesFile, VersionBelowSevenGivesTheVersionText) {
  for (bool crlf : {false, true}) {
    Loaded t;
    std::string text = lines({kTitle, "KEY\tVERSION 6.5", row_text({0x08810400, "Food", "FOOD", 1})}, crlf);
    EXPECT_EQ(t.load(text), CQVLMgr::kRefDirErrors);
    // The whole text is compared, including the number format: the required version appears as 7
    // without decimals and the found one as 6.5. Folder and file name are joined by a backslash.
    std::string expected = "For file " + t.folder() + "\\LocatorCodes.tab expected types version 7 but found version 6.5";
    EXPECT_EQ(t.loadError, expected.c_str());
    EXPECT_FALSE(t.mgr->IsTypeSystemValid());
    EXPECT_EQ(t.mgr->GetTypesHierarchical()->GetSize(), 0);
  }
}

// No file is written into the folder, so initialization has to report the missing file by name and
// leave the type system invalid.
TEST(TypesFile, MissingFileGivesAFileErrorAndAnEmptyStore) {
  Loaded t;
  t.mgr->SetRefDirOnly(t.folder().c_str());
  EXPECT_EQ(t.mgr->InitializeTypeSystemIfNecessary("", t.loadError, t.linkErrors, t.linkWarnings), CQVLMgr::kRefDirErrors);
  EXPECT_NE(std::string(t.loadError).find("LocatorCodes.tab"), std::string::npos) << t.loadError;
  EXPECT_FALSE(t.mgr->IsTypeSystemValid());
  // A missing file and an empty folder name both read as version 0. A caller that gets 0 knows
  // only that no version was found, not why.
  EXPECT_EQ(CQVLMgr::ReadTypesFileVersion(t.folder().c_str()), 0.0f);
  EXPECT_EQ(CQVLMgr::ReadTypesFileVersion(""), 0.0f);
}

TEST(TypesFile, VersionCellTable) {
  // The word VERSION has to be complete but may be in any case, and a positive number must follow
  // it. One more character after the word is tolerated, so "version=9" and "VERSIONS 8" count,
  // while "VERS 8" and "VERSION -3" give nothing. In this table 0 marks a cell without a version.
  const std::pair<const char*, float> cases[] = {
      {"VERSION 11.0", 11.0f}, {"version=9", 9.0f}, {"VERSION", 0.0f}, {"VERSION ", 0.0f},
      {"VERSION x", 0.0f},     {"VERSION -3", 0.0f}, {"VERSIONS 8", 8.0f}, {"VERS 8", 0.0f},
  };
  for (const auto& [cell, version] : cases) {
    Loaded t;
    // The second KEY row is the fallback that shows whether the first was used. With "VERSION x"
    // the reader goes on to it and answers 10, with "VERSIONS 8" it stops at the first row and
    // answers 8. The lower-case "key" also has to be recognized.
    t.write("LocatorCodes.tab", lines({std::string("key\t") + cell, "KEY\tVERSION 10.0"}));
    float expected = version == 0.0f ? 10.0f : version;  // a key row without a version is passed over
    EXPECT_FLOAT_EQ(CQVLMgr::ReadTypesFileVersion(t.folder().c_str()), expected) << cell;
  }
}

// The faulty rows follow a complete good fixture in one file, so the test shows both that they are
// rejected or accepted one by one and that the good rows before them survive.
TEST(TypesFile, RowDropsTable) {
  // Declared before the Loaded object and so destroyed after it: lines traced while the store is
  // torn down still reach a living log.
  TraceLog trace;
  Loaded t;
  std::vector<std::string> ls = {kTitle, key_row("11.0")};
  for (const Row& r : fixture_rows()) ls.push_back(row_text(r));
  // Rebuilds a good row with a single field replaced. The field count stays the same, so the
  // changed value is the only reason the loader can have to treat the row differently.
  auto with = [](Row r, int column, const std::string& value) {
    std::string s = row_text(r);
    std::vector<std::string> c;
    size_t start = 0;
    for (;;) {
      size_t tab = s.find('\t', start);
      // The last field has no tab behind it, and passing npos as the length takes the rest of the
      // string. The field is stored before the loop tests for the end, so empty fields, also a
      // trailing one, keep their places.
      c.push_back(s.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // The column has to be one of the positions of the title row; the index is used as it comes.
    c[static_cast<size_t>(column)] = value;
    std::string out;
    for (size_t i = 0; i < c.size(); ++i) out += (i ? "\t" : "") + c[i];
    return out;
  };
  // 0x08810440 is group 1, type 4, and is not in the fixture. The seven damaged variants that
  // follow all carry this FC, so one lookup after the load covers them: it gives null only if none
  // of them got in.
  Row a{0x08810440, "Bakery", "BAKERY", 1};
  ls.push_back(with(a, 2, "x"));                              // group unreadable
  // The type takes bits 4 to 9 of the code, which is six bits, so 63 is the largest value and 64
  // the first that does not fit.
  ls.push_back(with(a, 3, "64"));                             // type out of range
  ls.push_back(with(a, 15, "-1"));                            // scope negative
  ls.push_back(with(a, 4, "99999"));                          // subtype beyond int16: unreadable
  ls.push_back(with(a, 22, "12345"));                         // check FC differs
  ls.push_back(with(a, 23, "4"));                             // deeper than the deepest level
  // Cutting at the last tab removes both the tab and the field behind it, which leaves 25 of the
  // 26 fields. The trace line with those two numbers is expected below.
  ls.push_back(row_text(a).substr(0, row_text(a).rfind('\t')));  // 25 fields: short
  // For a duplicate FC the first record wins, which is why the name checked later is still
  // "Restaurant".
  ls.push_back(with(Row{0x08810410, "Second Restaurant", "RESTAURANT2", 1}, 0, "T"));  // duplicate FC
  // For a duplicate string ID the later record wins the ID: "hotel" then finds 0x08810450. The
  // earlier holder, 0x08810810, loses only that way in and is still found by its FC.
  ls.push_back(with(Row{0x08810450, "Deli", "HOTEL", 1}, 0, "T"));    // duplicate string ID: replaces
  // An empty ID does not drop the row. The record is stored and can be found by FC, but it fails
  // the validity test, and that makes the whole load answer with errors.
  ls.push_back(with(Row{0x08810460, "Nameless ID", "", 1}, 0, "T"));  // empty ID
  ls.push_back(with(Row{0x08810470, "Kiosk", "KIOSK", 1}, 22, "x"));  // unreadable check: no check
  EXPECT_EQ(t.load(lines(ls)), CQVLMgr::kRefDirErrors);  // the empty ID fails validation
  EXPECT_EQ(t.type(0x08810440), nullptr);
  ASSERT_NE(t.type(0x08810410), nullptr);
  EXPECT_EQ(t.type(0x08810410)->m_strName, "Restaurant");
  EXPECT_EQ(t.mgr->GetTypeForStringID("hotel"), t.type(0x08810450));
  EXPECT_NE(t.type(0x08810810), nullptr);
  EXPECT_NE(t.type(0x08810460), nullptr);
  EXPECT_NE(t.type(0x08810470), nullptr);
  EXPECT_TRUE(trace.has("Skipping line"));
  EXPECT_TRUE(trace.has("25 fields read.  26 expected."));
  // The trace prints codes in decimal: 142672912 is 0x08810410. The empty-ID warning below uses
  // group:type:subtype instead, so 0x08810460 appears there as 1:6:0.
  EXPECT_TRUE(trace.has("WARNING: duplicate type 142672912 ignored\n"));
  EXPECT_TRUE(trace.has("WARNING: duplicate type string IDs for HOTEL\n"));
  EXPECT_TRUE(trace.has("WARNING: empty ID for 1:6:0\n"));
  EXPECT_NE(std::string(t.linkErrors).find("Validity test failure for type 142672992 (Nameless ID)."), std::string::npos);
}

// Version 7 has no column 5; version 8 has it. Before version 9 every FC is a bare type code, a group is a
// root and every type is in the code map.
TEST(TypesFile, Version7ColumnShiftAgainstVersion8) {
  for (bool crlf : {false, true}) {
    // Column 5 holds 12 here and is simply absent from the version 7 row, so all later fields
    // stand one place further left there. The expectations on the flags, the number 7, the icon
    // and the ID fail if the reader does not allow for this.
    std::string v8row = "T\tFood;meals\t1\t0\t0\t12\t1\t1\t0\t0\t7\ticons\\f.ico\tfood\t";
    std::string v7row = "T\tFood;meals\t1\t0\t0\t1\t1\t0\t0\t7\ticons\\f.ico\tfood\t";
    std::string v8child = "T\tPizza\t1\t1\t0\t-1\t0\t1\t0\t0\t0\t\tpizza\t";
    std::string v7child = "T\tPizza\t1\t1\t0\t0\t1\t0\t0\t0\t\tpizza\t";
    // The store is shared by every manager of the process: one loaded at a time.
    for (int version : {8, 7}) {
      Loaded t;
      std::string text = version == 8 ? lines({"KEY\tVERSION 8.0", v8row, v8child}, crlf)
                                       : lines({"KEY\tVERSION 7.0", v7row, v7child}, crlf);
      EXPECT_EQ(t.load(text), CQVLMgr::kRefDirOk) << t.linkErrors;
      // Group 1 with type 0 and subtype 0 gives 1 << 10, which is 0x0400; the child row with type
      // 1 gives 0x0410.
      CQVLType* food = t.mgr->GetTypeForCode(0x0400);
      ASSERT_NE(food, nullptr);
      EXPECT_EQ(food->GetFC(), 0x0400u);
      EXPECT_EQ(food->m_nLevel, QVL_LEVEL_GROUP);
      EXPECT_EQ(food->m_pParent, nullptr);
      EXPECT_TRUE(food->m_bFlagA);
      EXPECT_TRUE(food->m_bPlace);
      EXPECT_EQ(food->m_nNumberA, 7);
      EXPECT_EQ(food->m_strIconFile, "icons\\f.ico");
      // The file has "food" in lower case: string IDs are stored in upper case, and lookups by ID
      // accept either.
      EXPECT_EQ(food->m_strID, "FOOD");
      EXPECT_EQ(t.mgr->GetTypeForCode(0x0410)->m_pParent, food);
      EXPECT_FALSE(t.mgr->bNewFCSystem());
      // The value exists only from version 8 on; for a version 7 file the field takes -1 for "none
      // given".
      EXPECT_EQ(food->m_nSuggestedZoom, version == 8 ? 12 : -1);
      EXPECT_EQ(t.mgr->GetStdPointFilter()->m_bTypeCodeOnly, 1);
    }
  }
}

// The extra group 0x08820400 has the same low word as Food, 0x0400. The code map is keyed by that
// word alone, so letting in types of other classes would make the two compete for one entry.
TEST(TypesFile, CodeMapFromVersion9HoldsOnlyTheLegacyClass) {
  Loaded t;
  std::vector<Row> extra = {{0x08820000, "GPS", "GPS", 0, 0, 1}, {0x08820400, "Fix", "FIX", 0, 0, 1}};
  std::string text = fixture_text(false, extra);
  ASSERT_EQ(t.load(text), CQVLMgr::kRefDirOk) << t.linkErrors << t.linkWarnings;
  EXPECT_EQ(t.mgr->GetTypeForCode(0x0410), t.type(0x08810410));
  CQVLTypeCodeMap* map = t.mgr->GetTypeMap();
  // GetNextAssoc moves the position on and sets it to null after the last entry, which ends the
  // loop.
  for (POSITION p = map->GetStartPosition(); p;) {
    WORD code;
    CQVLType* type;
    map->GetNextAssoc(p, code, type);
    // The class record itself is allowed beside its descendants, because its own code 0x0000 is in
    // the map as well.
    EXPECT_TRUE(type->GetFC() == 0x08810000 || QVLIsParentCode(type->GetFC(), 0x08810000)) << std::hex << type->GetFC();
  }
}

TEST(Linking, MissingFormatParentAndFlagWarnings) {
  // A class whose format-level parent is missing: a root, and not valid.
  {
  Loaded t;
  std::vector<std::string> ls = {kTitle, key_row("11.0"), row_text({0, "All", "ALL", 1, 1, 1, 1}),
                                 row_text({0x09010000, "Orphan", "ORPHAN", 1}),
                                 row_text({0x08000000, "Places", "PLACES", 0, 1}),
                                 row_text({0x08800000, "Points", "POINTS", 0, 1}),
                                 row_text({0x08810000, "Legacy", "LEGACY", 0, 1}),
                                 row_text({0x08810400, "Food", "FOOD", 1, 1})};
  // Orphan is not hung under FC 0 although that record is present. It becomes a root and makes the
  // load fail.
  EXPECT_EQ(t.load(lines(ls)), CQVLMgr::kRefDirErrors);
  EXPECT_EQ(t.type(0x09010000)->m_pParent, nullptr);
  EXPECT_TRUE(t.mgr->bIsRootType(0x09010000));
  std::string errors(t.linkErrors);
  EXPECT_NE(errors.find("Validity test failure for type 151060480 (Orphan)."), std::string::npos) << errors;
  // Food has the Place flag and its parent Legacy does not. The text says WARNING, yet it arrives
  // in linkErrors here, next to the failure of Orphan; in the second half, where nothing fails,
  // such a text arrives in linkWarnings.
  EXPECT_NE(errors.find("QVLMgr WARNING: 'Place' flag hidden in parent of Food type 0x08810400 (142672896) -- "
                        "stringid=FOOD"),
            std::string::npos)
      << errors;
  }

  // The first Loaded ended with the block above. The store is shared by the managers of the
  // process, so an overlap of the two would mix their types.
  Loaded w;
  std::vector<std::string> warn = {kTitle, key_row("11.0"), row_text({0, "All", "ALL", 1, 1, 1, 1}),
                                   row_text({0x08000000, "Places", "PLACES", 1, 0, 1}),
                                   row_text({0x08800000, "Points", "POINTS", 1, 0, 1, 1})};
  EXPECT_EQ(w.load(lines(warn)), CQVLMgr::kRefDirWarnings);
  EXPECT_EQ(w.linkWarnings,
            "QVLMgr WARNING: '3DSpatial' flag hidden in parent of Points type 0x08800000 (142606336) -- stringid=POINTS");
  EXPECT_EQ(w.linkErrors, "");
}

TEST(Linking, DescendantFlagsWithAndWithoutLinkFlags) {
  // Link flags set: the parent's descendant flags follow each child. Link flags 0: carried up from the
  // leaves for kinds whose per-kind child count is above 1.
  {
  Loaded withFlags;
  // The option is set before the load because linking, which reads it, takes place during the
  // load.
  withFlags.mgr->SetTypeSystemOption(1);
  ASSERT_EQ(withFlags.load(fixture_text()), CQVLMgr::kRefDirOk);
  CQVLType* food = withFlags.type(0x08810400);
  EXPECT_TRUE(food->m_bDescPlace);
  EXPECT_FALSE(food->m_bDescSpatial);
  CQVLType* lodging = withFlags.type(0x08810800);
  EXPECT_TRUE(lodging->m_bDescSpatial);
  // One Spatial child is enough to set the flag when link flags are on. The same count of 1 leaves
  // it off in the second half of the test.
  EXPECT_EQ(lodging->m_nSpatialChildren, 1);
  EXPECT_EQ(lodging->m_nPlaceChildren, 2);
  }

  Loaded noFlags;
  ASSERT_EQ(noFlags.load(fixture_text()), CQVLMgr::kRefDirOk);
  CQVLType* lodging0 = noFlags.type(0x08810800);
  EXPECT_TRUE(lodging0->m_bDescPlace);     // two Place children
  EXPECT_FALSE(lodging0->m_bDescSpatial);  // one Spatial child only
  EXPECT_TRUE(noFlags.type(0x08810000)->m_bDescPlace);  // marked up the chain
  EXPECT_TRUE(noFlags.type(0)->m_bDescPlace);
  EXPECT_FALSE(noFlags.type(0x08810410)->m_bDescPlace);  // one child only
  // Children in ascending FC order.
  CQVLTypeArray kids;
  // Only direct children are returned: pizza, 0x08810411, is a grandchild of food and is missing
  // from the three.
  noFlags.mgr->DirectChildren(noFlags.type(0x08810400), kids, FALSE);
  ASSERT_EQ(kids.GetSize(), 3);
  EXPECT_EQ(kids[0]->GetFC(), 0x08810410u);
  EXPECT_EQ(kids[2]->GetFC(), 0x08810430u);
}

// Walks every index, list, root list and children array: each record once, each reachable pointer alive
// (AddressSanitizer reports a freed one), and every child count and per-kind child count as its children say.
void check_store_consistent(const CQVLMgr& mgr) {
  std::set<const CQVLType*> all;
  CQVLTypeFCMap* map = mgr.GetFCMap();
  for (POSITION p = map->GetStartPosition(); p;) {
    DWORD fc;
    CQVLType* t;
    map->GetNextAssoc(p, fc, t);
    ASSERT_EQ(t->GetFC(), fc);
    ASSERT_TRUE(all.insert(t).second);
  }
  for (CQVLTypeArray* list : {mgr.GetTypesAlpha(), mgr.GetTypesHierarchical()}) {
    std::set<const CQVLType*> seen;
    // Equal size, membership in the FC map and no repeats together prove that the list holds
    // exactly the records of the map, in whatever order.
    ASSERT_EQ(list->GetSize(), static_cast<int>(all.size()));
    for (int i = 0; i < list->GetSize(); ++i) {
      // The pointer is looked up as a value before anything is read through it, so a stale entry
      // fails here without being dereferenced. Roots and children below follow the same order.
      ASSERT_TRUE(all.count((*list)[i]));
      ASSERT_TRUE(seen.insert((*list)[i]).second);
    }
  }
  std::set<const CQVLType*> roots;
  for (int i = 0; i < mgr.GetRootTypes()->GetSize(); ++i) {
    const CQVLType* r = (*mgr.GetRootTypes())[i];
    ASSERT_TRUE(all.count(r));
    ASSERT_TRUE(roots.insert(r).second) << "root listed twice";
    ASSERT_EQ(r->m_pParent, nullptr);
  }
  for (const CQVLType* t : all) {
    // The reverse of the loop over the roots: that one shows that roots have no parent, this one
    // that a record without a parent is listed as a root.
    if (!t->m_pParent) { ASSERT_TRUE(roots.count(t)) << std::hex << t->GetFC(); }
    std::set<const CQVLType*> kids;
    int perKind[4] = {0, 0, 0, 0};
    for (int i = 0; i < t->m_children.GetSize(); ++i) {
      const CQVLType* c = t->m_children[i];
      ASSERT_TRUE(all.count(c));
      ASSERT_EQ(c->m_pParent, t);
      ASSERT_TRUE(kids.insert(c).second) << "child listed twice";
      // Comparing with 0 turns any nonzero flag value into exactly 1, so the sums are counts of
      // children.
      perKind[0] += c->m_bPlace != 0;
      perKind[1] += c->m_bSpatial != 0;
      perKind[2] += c->m_b3DSpatial != 0;
      perKind[3] += c->m_bOther != 0;
    }
    ASSERT_EQ(t->m_nChildCount, t->m_children.GetSize()) << std::hex << t->GetFC();
    ASSERT_EQ(t->m_nPlaceChildren, perKind[0]) << std::hex << t->GetFC();
    ASSERT_EQ(t->m_nSpatialChildren, perKind[1]) << std::hex << t->GetFC();
    ASSERT_EQ(t->m_n3DSpatialChildren, perKind[2]) << std::hex << t->GetFC();
    ASSERT_EQ(t->m_nOtherChildren, perKind[3]) << std::hex << t->GetFC();
    // Child lists were checked downwards above; this checks upwards, so a record that names a
    // parent which does not list it is caught too.
    if (t->m_pParent) {
      bool listed = false;
      for (int i = 0; i < t->m_pParent->m_children.GetSize(); ++i) listed |= t->m_pParent->m_children[i] == t;
      ASSERT_TRUE(listed);
    }
  }
}

TEST(Store, ReloadOnALiveStoreFreesEachRecordOnce) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  CStringArray words;
  words.Add("coffee");
  CQVLTypeArray found;
  CStringArray keys;
  // A search before the first reload makes sure that search data exists which refers to the old
  // records. If the reload kept it, the search in the loop would return freed ones.
  t.mgr->FindTypesForKeywords(words, found, keys, FALSE, FALSE, 1, 1, 1, 1, nullptr, FALSE);
  ASSERT_EQ(found.GetSize(), 1);
  for (int i = 0; i < 2; ++i) {
    t.mgr->CacheFileTypes(t.folder().c_str());
    CString messages;
    // Reading the file again and linking are separate steps: the new records need their parents
    // and child lists before the consistency check can hold.
    t.mgr->EstablishFCParentage(0, messages, FALSE);
    check_store_consistent(*t.mgr);
    t.mgr->FindTypesForKeywords(words, found, keys, FALSE, FALSE, 1, 1, 1, 1, nullptr, FALSE);
    // The same array is passed to each search and the size stays 1, so a search replaces its
    // contents and does not append.
    ASSERT_EQ(found.GetSize(), 1);
    EXPECT_EQ(found[0], t.type(0x08810420));
  }
}

TEST(Transient, AddRefusalsTable) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  struct Case {
    const char* legend;
    uint32_t fc;
    const char* id;
    const char* name;
    uint32_t parent;
    int result;
  };
  // The cases run in order on one store. "No such parent" works because 0x40010000 is not there
  // yet; "good" then creates it, "child" hangs below it, and the last case is refused because
  // "mine" already belongs to it. "food" is refused against the stored "FOOD", so the comparison
  // of IDs ignores case.
  const Case cases[] = {
      {"empty ID", 0x40010000, "", "X", 0x40000000, 0},
      {"not scope 1", 0x08810440, "X1", "X", 0x08810400, 0},
      {"parent not scope 1", 0x40010000, "X2", "X", 0x08810000, 0},
      {"ID of a file type", 0x40010000, "food", "X", 0x40000000, 0},
      {"empty name", 0x40010000, "X3", "", 0x40000000, 0},
      {"no such parent", 0x40010400, "X4", "X", 0x40010000, 0},
      {"parent not an ancestor", 0x40020000, "X5", "X", 0x40010000, 0},
      {"good", 0x40010000, "mine", "My Places", 0x40000000, 1},
      {"child", 0x40010400, "mine2", "My Cafes;latte", 0x40010000, 1},
      {"same ID, other FC", 0x40010800, "mine", "Other", 0x40010000, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t.mgr->AddOrModifyTransientType(c.fc, c.id, c.name, c.parent, 1, 1, 0, 0, 0, 0, -1, "", "", "", "",
                                              "", "", 0),
              c.result)
        << c.legend;
  CQVLType* mine2 = t.mgr->GetTypeForStringID("MINE2");
  ASSERT_NE(mine2, nullptr);
  EXPECT_EQ(mine2->m_pParent, t.type(0x40010000));
  EXPECT_TRUE(mine2->m_bTransient);
  EXPECT_FALSE(mine2->m_bFlagA);
  CStringArray words;
  // In "My Cafes;latte" the part after the semicolon is not the name but a further keyword, and it
  // has to be searchable for transient types too.
  words.Add("latte");
  CQVLTypeArray found;
  CStringArray keys;
  t.mgr->FindTypesForKeywords(words, found, keys, FALSE, FALSE, 1, 1, 1, 1, nullptr, FALSE);
  ASSERT_EQ(found.GetSize(), 1);
  EXPECT_EQ(found[0], mine2);
  check_store_consistent(*t.mgr);
  // With FALSE and an FC, the types below that FC are removed and the type itself stays: MINE2
  // goes, MINE remains.
  t.mgr->ClearTransientTypes(FALSE, 0x40010000, FALSE);
  EXPECT_EQ(t.mgr->GetTypeForStringID("MINE2"), nullptr);
  EXPECT_NE(t.mgr->GetTypeForStringID("MINE"), nullptr);
  // The keyword must be gone together with its type, otherwise this search would hand out a freed
  // record.
  t.mgr->FindTypesForKeywords(words, found, keys, FALSE, FALSE, 1, 1, 1, 1, nullptr, FALSE);
  EXPECT_EQ(found.GetSize(), 0);
  check_store_consistent(*t.mgr);
}

// With link flags a parent's descendant flags are the kinds of its direct children; they follow the
// transient children as these come, change and go.
TEST(Transient, DescendantFlagsFollowTransientChildrenWithLinkFlags) {
  Loaded t;
  t.mgr->SetTypeSystemOption(1);
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  CQVLType* root = t.type(0x40000000);
  EXPECT_FALSE(root->m_bDescSpatial);
  ASSERT_EQ(t.mgr->AddOrModifyTransientType(0x40010000, "MINE", "Mine", 0x40000000, 1, 0, 1, 0, 0, 0, -1, "", "", "",
                                            "", "", "", 0),
            1);
  EXPECT_TRUE(root->m_bDescSpatial);
  EXPECT_FALSE(root->m_bDescPlace);
  // The same type now of kind 'Place', moved under a transient group and back.
  ASSERT_EQ(t.mgr->AddOrModifyTransientType(0x40020000, "GROUP", "Group", 0x40000000, 1, 0, 0, 0, 1, 0, -1, "", "",
                                            "", "", "", "", 0),
            1);
  // Adding an FC that exists changes the record in place: its Spatial flag goes off and its Place
  // flag on.
  ASSERT_EQ(t.mgr->AddOrModifyTransientType(0x40010000, "MINE", "Mine", 0x40000000, 1, 1, 0, 0, 0, 0, -1, "", "", "",
                                            "", "", "", 0),
            1);
  CString messages;
  t.mgr->EstablishFCParentage(1, messages, TRUE);
  EXPECT_TRUE(root->m_bDescPlace);
  // The flag was true a moment ago, so the parent's flags have to be worked out afresh from the
  // present children; only adding new kinds would leave it set.
  EXPECT_FALSE(root->m_bDescSpatial);
  EXPECT_TRUE(root->m_bDescOther);
  t.mgr->ClearTransientTypes(TRUE, 0, FALSE);
  EXPECT_FALSE(root->m_bDescPlace);
  EXPECT_FALSE(root->m_bDescOther);
  EXPECT_EQ(root->m_children.GetSize(), 0);
}

TEST(Transient, RandomAddMoveAndClearKeepTheStoreConsistent) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  // The fixed seed makes a failing step come back on the next run of the same build.
  std::mt19937 rng(3);
  std::vector<uint32_t> groups = {0x40010000, 0x40020000, 0x40030000};
  for (int step = 0; step < 300; ++step) {
    // Out of ten values, six add or change a type, two clear below one class, one clears all
    // transient types and one searches.
    int op = static_cast<int>(rng() % 10);
    if (op < 6) {
      uint32_t cls = groups[rng() % groups.size()];
      bool child = rng() % 2;
      uint32_t fc = child ? cls | (static_cast<uint32_t>(1 + rng() % 5) << 10) : cls;
      // A child goes under its class or straight under the root, so a repeated FC may move between
      // the two. The class may be absent at that moment and the call refused; the result is
      // ignored because the store must stay consistent either way.
      uint32_t parent = child ? (rng() % 2 ? cls : 0x40000000u) : 0x40000000u;
      // The ID follows from the FC, as T1073807360 from 0x40010000. Drawing the same FC again is
      // therefore a change of that type and not a clash of IDs.
      std::string id = "T" + std::to_string(fc);
      t.mgr->AddOrModifyTransientType(fc, id.c_str(), ("Name " + std::to_string(rng() % 7)).c_str(), parent, 0,
                                      static_cast<int>(rng() % 2), static_cast<int>(rng() % 2), 0, 0, 0, -1, "extra",
                                      "", "", "", "", "", static_cast<int>(rng() % 2));
    } else if (op < 8) {
      t.mgr->ClearTransientTypes(FALSE, groups[rng() % groups.size()], rng() % 2);
    } else if (op == 8) {
      t.mgr->ClearTransientTypes(TRUE, 0, FALSE);
    } else {
      CStringArray words;
      words.Add("name");
      CQVLTypeArray found;
      CStringArray keys;
      t.mgr->FindTypesForKeywords(words, found, keys, TRUE, TRUE, 1, 1, 1, 1, nullptr, FALSE);
      // Reading a member of each hit also touches the record, so a freed one left in the search
      // data shows up under AddressSanitizer.
      for (int i = 0; i < found.GetSize(); ++i) ASSERT_TRUE(found[i]->m_bTransient);
    }
    check_store_consistent(*t.mgr);
  }
}

TEST(Store, TwoManagersShareOneStoreFreedWithTheLast) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  {
    CQVLMgr second;
    // The count is static for the process, so 2 also requires that no earlier test has left a
    // manager alive.
    EXPECT_EQ(CQVLMgr::m_nMgrRefCount, 2);
    EXPECT_TRUE(second.IsTypeSystemValid());
    EXPECT_EQ(second.GetTypeForStringID("FOOD"), t.type(0x08810400));
  }
  // The second manager is gone at this point, and its end must not take the store away from the
  // first.
  EXPECT_NE(CQVLMgr::m_pTypeMgr, nullptr);
  t.mgr.reset();
  EXPECT_EQ(CQVLMgr::m_pTypeMgr, nullptr);
  EXPECT_EQ(CQVLMgr::m_nMgrRefCount, 0);
}

TEST(Store, NewerFileReplacesTheStore) {
  Loaded t;
  std::vector<std::string> v9 = {kTitle, key_row("9.0")};
  for (const Row& r : fixture_rows()) v9.push_back(row_text(r, 9));
  ASSERT_EQ(t.load(lines(v9)), CQVLMgr::kRefDirOk) << t.linkErrors;
  // The pointer belongs to the filters of the version 9 store; after the second load it is fetched
  // again before use.
  CQVLTypeFilter* point = t.mgr->GetStdPointFilter();
  EXPECT_FLOAT_EQ(t.mgr->GetTypesVersion(), 9.0f);
  std::vector<Row> extra = {{0x08810440, "Bakery", "BAKERY", 1}};
  ASSERT_EQ(t.load(fixture_text(false, extra)), CQVLMgr::kRefDirOk);
  EXPECT_FLOAT_EQ(t.mgr->GetTypesVersion(), 11.0f);
  // The standard filters are rebuilt for the new store.
  point = t.mgr->GetStdPointFilter();
  int32_t found = 0;
  // Bakery exists only in the version 11 file, so a filter left over from the first store could
  // not know this FC.
  point->GetSetting(0x08810440, FALSE, 0, found);
  EXPECT_TRUE(found);
}

}  // namespace
