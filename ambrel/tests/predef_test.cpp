// Predefined filter files and name lists, the point-to-vector map, and type descriptions and image paths.
#include <ambrel/qvl_mgr.h>
#include <gtest/gtest.h>
#include <plat/mfc/archive.h>
#include <plat/sys/memfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tab_fixture.h"

using namespace ambrel_test;

namespace {

// Makes the bytes of a filter file in one of two layouts. Bare calls Serialize directly and stores
// the fields alone; otherwise WriteObject puts the class information in front, which reading the
// filter back as an object depends on.
std::string stored(CQVLTypeFilter& f, bool bare) {
  CMemFile file;
  {
    // The archive gets its own scope because it must be finished with the file before the bytes
    // are read below.
    CArchive ar(&file, CArchive::store);
    if (bare)
      f.Serialize(ar);
    else
      ar.WriteObject(&f);
    // Closing flushes the archive's buffer. Without that the length taken below could miss the
    // last bytes.
    ar.Close();
  }
  std::string b(file.GetLength(), '\0');
  // Storing left the position at the end, where a read would return nothing.
  file.SeekToBegin();
  file.Read(b.data(), static_cast<UINT>(b.size()));
  return b;
}

// Builds a filter that hides the given codes and returns it as file content. The callers pass bare
// as true for .dft files and false for .df2 files, and the two must match.
std::string filter_bytes(const char* name, std::vector<uint32_t> hidden, bool bare) {
  CQVLTypeFilter f;
  for (uint32_t fc : hidden) f.AddFilter(fc, QVL_FILTER_HIDDEN, 1, 1, 1, 1);
  f.m_strName = name;
  f.m_strDescription = "d";
  return stored(f, bare);
}

// Keeps the array's order, so comparing with a list also checks the order in which the filters
// were loaded.
std::vector<std::string> names(CQVLTypeFilterArray& a) {
  std::vector<std::string> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back(a[i]->m_strName.str());
  return v;
}

TEST(PredefFilters, DftAndDf2OfOneNameAndTheNewestTime) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  plat::testing::ScratchDir filters;
  // Both files carry the name A but hide different codes, 0x08810400 here and 0x08810800 in the
  // other, so the codes that pass reveal which file was kept.
  filters.write_file("A.dft", filter_bytes("A", {0x08810400}, true));
  filters.write_file("A.df2", filter_bytes("A", {0x08810800}, false));
  filters.write_file("Gas.df2", filter_bytes("Gas", {0x08810400, 0x08810800}, false));
  filters.write_file("notes.txt", "not a filter");
  namespace fs = std::filesystem;
  // A day ahead makes this file the newest however quickly the others were written. The later
  // comparison with the current time can then hold only if the newest file's time was taken.
  fs::last_write_time(filters / "Gas.df2", fs::file_time_type::clock::now() + std::chrono::hours(24));
  CString error;
  t.mgr->SetPredefFilterDir(filters.path().string().c_str(), 1, error);
  EXPECT_EQ(error, "");
  CQVLTypeFilterArray& set = t.mgr->GetPredefFilters(1);
  EXPECT_EQ(names(set), (std::vector<std::string>{"A", "Gas"}));
  EXPECT_TRUE(set[0]->bPass(0x08810410));   // from A.df2: lodging hidden, food visible
  // Only 0x08810800 was hidden, yet 0x08810810 is refused too: hiding a code also hides the types
  // below it.
  EXPECT_FALSE(set[0]->bPass(0x08810810));
  EXPECT_EQ(set[0]->m_bPredefined, 1);
  const COleDateTime& latest = t.mgr->GetPredefLatestModTime(1);
  EXPECT_EQ(latest.GetStatus(), COleDateTime::valid);
  EXPECT_GT(latest, COleDateTime::GetCurrentTime());
  // Each index has its own set, so loading set 1 leaves set 0 empty.
  EXPECT_EQ(t.mgr->GetPredefFilters(0).GetSize(), 0);
  // Reloading replaces the set (the old filters are freed: AddressSanitizer would report a leak).
  t.mgr->SetPredefFilterDir(filters.path().string().c_str(), 1, error);
  // Two and not four: the second load does not add to the first.
  EXPECT_EQ(t.mgr->GetPredefFilters(1).GetSize(), 2);
}

TEST(PredefFilters, EmptyFolderAndCorruptFile) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  plat::testing::ScratchDir empty;
  CString error;
  t.mgr->SetPredefFilterDir(empty.path().string().c_str(), 0, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(t.mgr->GetPredefFilters(0).GetSize(), 0);
  // An empty folder is no error, but it has no newest file, so the time is null and must not be
  // compared as a date.
  EXPECT_EQ(t.mgr->GetPredefLatestModTime(0).GetStatus(), COleDateTime::null);

  plat::testing::ScratchDir bad;
  bad.write_file("A.dft", filter_bytes("A", {0x08810400}, true));
  // The length is given because the bytes include zeros, at which a plain literal would end. They
  // are the name "B", the description "d" and a count of 5 with no entries after it. The literal
  // is split because B and d are hex digits and would be drawn into the escapes.
  bad.write_file("B.dft", std::string("\x01" "B" "\x01" "d" "\x05\x00\x00\x00", 8));  // count past the end
  bad.write_file("C.dft", filter_bytes("C", {0x08810400}, true));
  t.mgr->SetPredefFilterDir(bad.path().string().c_str(), 0, error);
  EXPECT_NE(error, "");
  // A was read before the bad file and stays in the set. Loading ends at B, so the good file C is
  // not there.
  EXPECT_EQ(names(t.mgr->GetPredefFilters(0)), (std::vector<std::string>{"A"}));

  CQVLTypeFilter f;
  COleDateTime when;
  EXPECT_EQ(CQVLMgr::LoadFilterFromFile((bad.path() / "missing.df2").string().c_str(), f, when, error), 0);
  EXPECT_NE(error, "");
  EXPECT_EQ(when.GetStatus(), COleDateTime::null);
  // Two zero bytes are the archive's mark for a null object. Reading it succeeds but yields no
  // filter, a case the loader has to turn into a failure with a message of its own.
  bad.write_file("null.df2", std::string("\x00\x00", 2));
  EXPECT_EQ(CQVLMgr::LoadFilterFromFile((bad.path() / "null.df2").string().c_str(), f, when, error), 0);
  EXPECT_NE(error, "");
}

TEST(PredefFilters, NameLists) {
  CQVLMgr mgr;
  for (const char* n : {"Food", "Gas"}) {
    // Nothing here deletes the filters; they are handed to the manager with the call.
    auto* f = new CQVLTypeFilter;
    f->m_strName = n;
    mgr.AddPredefFilter(f, 1);
  }
  // A null filter is accepted without effect: the lists below know only Food and Gas.
  mgr.AddPredefFilter(nullptr, 1);
  struct Case {
    const char* list;
    const char* out;
  };
  // A leading "!" turns the list into all the predefined names it does not mention, so "!Food"
  // leaves "Gas". Unknown names such as Lodging are dropped, while known ones match in any case
  // and keep the caller's spelling. In the last row the negation does not touch the custom filter
  // entry, and of its two signs the first one wins.
  const Case cases[] = {
      {"!Food", "Gas"},
      {"gas, Lodging", "gas"},
      {"Food,+QVL_CUSTOM_FILTER_ID", "Food,+QVL_CUSTOM_FILTER_ID"},
      {"  ", ""},
      {"! food , -QVL_CUSTOM_FILTER_ID, +QVL_CUSTOM_FILTER_ID", "Gas,-QVL_CUSTOM_FILTER_ID"},
  };
  for (const Case& c : cases) {
    CString out;
    mgr.CanonicalizePredefFilterNameList(1, c.list, out);
    EXPECT_EQ(out, c.out) << c.list;
  }
  EXPECT_TRUE(mgr.bIsPredefFilterName(1, "FOOD"));
  EXPECT_FALSE(mgr.bIsPredefFilterName(1, ""));
  // The name belongs to set 1, and the other set does not find it.
  EXPECT_FALSE(mgr.bIsPredefFilterName(0, "Food"));
}

TEST(PredefFilters, MissingAndDuplicateTypes) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  plat::testing::ScratchDir folder;
  // Food shows food and lodging; Stay shows lodging and cities. Nothing shows the rest.
  folder.write_file("Food.df2", filter_bytes("Food", {0x08811000, 0x08813000, 0x08814000, 0x08815000, 0x40000000}, false));
  folder.write_file("Stay.df2", filter_bytes("Stay", {0x08810400, 0x08811000, 0x08813000, 0x08814000, 0x40000000}, false));
  CQVLTypeArray missing;
  int32_t count = 0;
  CQVLDuplicateMap duplicates;
  CStringArray dupNames;
  CString error;
  ASSERT_EQ(t.mgr->FindMissingAndDuplicateTypes(folder.path().string().c_str(), 1, 1, 1, 1, missing, count, duplicates,
                                                dupNames, error),
            1)
      << error;
  // This is not the size of the missing list, which has four entries below; the folder holds two
  // filters.
  EXPECT_EQ(count, 2);
  std::vector<uint32_t> missingFCs;
  for (int i = 0; i < missing.GetSize(); ++i) missingFCs.push_back(missing[i]->GetFC());
  // A type is missing only when no filter shows it. Food hides 0x08815000 but Stay does not, so
  // that code is absent here.
  EXPECT_EQ(missingFCs, (std::vector<uint32_t>{0x08811000, 0x08813000, 0x08814000, 0x40000000}));
  CString joined;
  // Neither filter hides 0x08810800, so both show the types under it, and the map joins their
  // names with "|".
  EXPECT_TRUE(duplicates.Lookup(0x08810810, joined));
  EXPECT_EQ(joined, "Food|Stay");
  // Stay hides 0x08810400 and with it this code, which leaves Food alone to show it; one filter
  // makes no duplicate.
  EXPECT_FALSE(duplicates.Lookup(0x08810410, joined));
  ASSERT_EQ(dupNames.GetSize(), 2);
  EXPECT_EQ(dupNames[0], "Food");
}

TEST(VectorMap, EdgeCases) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  // The first field is a vector type, the second a point type, the third the ID match flag. The
  // lines mix repeats, unknown names, a bad flag and a surplus field, and both line endings.
  t.write("vpmap.tab",
          "; vector\tpoint\tflag\n"
          "PARKAREA\tCAMP\t1\n"
          "PARKAREA\tCAMP\t0\n"
          "NOSUCH\tHOTEL\t1\n"
          "PARKAREA\tNOSUCH\t1\n"
          "PARKAREA\tTHEATER\tx\n"
          "PARKAREA\tCITY\t0\textra\n"
          "CITY\tCAMP\t0\r\n");
  CString message;
  t.mgr->LoadVectorFCToPointFCMapping(t.folder().c_str(), message);
  // Lines that cannot be used are passed over silently; the message stays empty even with several
  // of them in the table.
  EXPECT_EQ(message, "");
  CDWordArray v;
  EXPECT_EQ(t.mgr->PVMap_PointFCtoVectorFCs(0x08810820, v), 1);
  // CAMP stands on three lines but gets two vector codes, since the repeated PARKAREA pair is
  // entered once.
  ASSERT_EQ(v.GetSize(), 2);
  EXPECT_EQ(v[0], 0x08813010u);
  EXPECT_EQ(v[1], 0x08815010u);
  // Only the first CAMP line has flag 1. The zeros on its later lines do not take the flag back.
  EXPECT_TRUE(t.mgr->PVMap_IsIDMatchPossible(0x08810820));
  EXPECT_TRUE(t.mgr->PVMap_VectorMatchPossible(0x08810820));
  EXPECT_TRUE(t.mgr->PVMap_IsIDMatchPossible(0x08810810));  // unknown vector ID: the flag still counts
  EXPECT_EQ(t.mgr->PVMap_PointFCtoVectorFCs(0x08810810, v), 0);
  // The flag and the vector list are separate: HOTEL can match by ID but has no vector type to
  // match with.
  EXPECT_FALSE(t.mgr->PVMap_VectorMatchPossible(0x08810810));
  EXPECT_FALSE(t.mgr->PVMap_IsIDMatchPossible(0x08811010));  // unreadable flag: line skipped
  EXPECT_FALSE(t.mgr->PVMap_VectorMatchPossible(0x08815010));  // four fields: line skipped
  t.mgr.reset();

  Loaded none;
  ASSERT_EQ(none.load(fixture_text()), CQVLMgr::kRefDirOk);
  none.mgr->LoadVectorFCToPointFCMapping(none.folder().c_str(), message);
  // A table that is not there is reported by name, unlike a bad line inside it.
  EXPECT_NE(std::string(message).find("vpmap.tab"), std::string::npos);
  none.write("vpmap.tab", "PARKAREA\tCAMP\t1\n");
  none.mgr->LoadVectorFCToPointFCMapping(none.folder().c_str(), message);  // not marked loaded: tries again
  EXPECT_TRUE(none.mgr->PVMap_IsIDMatchPossible(0x08810820));
}

TEST(Descriptions, NamesHierarchyAndImagePaths) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  CString name, parent;
  // The short code is the low half of the full one: 0x0411 finds the type 0x08810411.
  EXPECT_EQ(t.mgr->GetTypeDescriptionForCode(name, 0x0411), 1);
  EXPECT_EQ(name, "Pizza Restaurant");
  // No type has this code. With FALSE the search ends there and the old name is cleared; with TRUE
  // it climbs to 0x08810410, the restaurant type.
  EXPECT_EQ(t.mgr->GetTypeDescriptionForFC(name, 0x08810412, FALSE), 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(t.mgr->GetTypeDescriptionForFC(name, 0x08810412, TRUE), 1);
  EXPECT_EQ(name, "Restaurant");
  EXPECT_EQ(t.mgr->GetTypeDescriptionsForFC(name, parent, 0x08810411, FALSE), 1);
  EXPECT_EQ(parent, "Restaurant");
  // The seven levels run from the most general to the type itself.
  CString h[7];
  EXPECT_EQ(t.mgr->GetHierDescriptionsForFC(0x08810411, h[0], h[1], h[2], h[3], h[4], h[5], h[6]), 1);
  const char* expected[7] = {"All", "Places", "Points", "Legacy", "Food", "Restaurant", "Pizza Restaurant"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(h[i], expected[i]) << i;

  // The paths are joined with a backslash, so the expected texts are written that way on every
  // platform.
  const std::string dir = t.folder() + "\\";
  CString path;
  // The type names no icon of its own. FALSE accepts that and clears the path, while TRUE goes on
  // to its ancestors until one has an icon.
  EXPECT_EQ(t.mgr->GetIconPathForFC(0x08810411, path, FALSE), 0);
  EXPECT_EQ(path, "");
  EXPECT_EQ(t.mgr->GetIconPathForFC(0x08810411, path, TRUE), 1);
  EXPECT_EQ(path, (dir + "icons\\food.ico").c_str());
  EXPECT_EQ(t.mgr->GetIconPathForFC(0x08810419, path, TRUE), 1);  // a missing code walks up
  EXPECT_EQ(path, (dir + "icons\\food.ico").c_str());
  EXPECT_EQ(t.mgr->GetBitmapPathForFC(0x08810420, path, TRUE, FALSE), 1);
  EXPECT_EQ(path, (dir + "bitmaps\\coffee2.bmp").c_str());
  // The last flag asks for the image of the legacy type 0x08810000, and it does so even with the
  // climbing flag off.
  EXPECT_EQ(t.mgr->GetBitmapPathForFC(0x08810411, path, FALSE, TRUE), 1);
  EXPECT_EQ(path, (dir + "bitmaps\\legacy.bmp").c_str());
  EXPECT_EQ(t.mgr->GetIconPathForFC(0x11070410, path, TRUE), 0);  // no type up to 0: the walk stops there
}

TEST(Descriptions, MembersThatTakeAResult) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  // Makes a result at one fixed spot. Without area both corners are equal, which makes a point;
  // with it the second corner moves by 100 on both axes.
  auto result = [](uint16_t code, bool area) {
    CQVLResult r;
    r.m_nTypeCode = code;
    r.m_nLat1 = r.m_nLat2 = 0x80000000u;
    r.m_nLon1 = r.m_nLon2 = 0x7F000000u;
    if (area) r.m_nLat2 += 100, r.m_nLon2 += 100;
    return r;
  };
  const struct {
    uint16_t code;
    int32_t found;
    const char *group, *type, *subtype;
  } names[] = {
      {0x0411, 1, "Food", "Restaurant", "Pizza Restaurant"},
      {0x0400, 1, "Food", "", ""},       // type and subtype fields 0: their names stay empty
      {0x0419, 1, "Food", "Restaurant", ""},  // no such subtype
      {0x3F00, 0, "", "", ""},
  };
  for (const auto& c : names) {
    // The filler text shows that each name is set or emptied on every path, also when nothing is
    // found.
    CString g = "x", ty = "x", st = "x";
    EXPECT_EQ(t.mgr->GetAllTypeDescriptionsForResult(result(c.code, false), g, ty, st), c.found) << c.code;
    EXPECT_EQ(g, c.group);
    EXPECT_EQ(ty, c.type);
    EXPECT_EQ(st, c.subtype);
  }
  CString h[7];
  EXPECT_EQ(t.mgr->GetNewHierDescriptionsForResult(result(0x0411, false), h[0], h[1], h[2], h[3], h[4], h[5], h[6]), 1);
  EXPECT_EQ(h[3], "Legacy");
  EXPECT_EQ(h[6], "Pizza Restaurant");

  EXPECT_EQ(t.mgr->GetSuggestedMagForResult(result(0x0411, false)), 16);
  // A code without a type gives -1, which callers must not use as a magnification.
  EXPECT_EQ(t.mgr->GetSuggestedMagForResult(result(0x3F00, false)), -1);

  // An area node: not a point, and a type whose flag A is clear.
  EXPECT_EQ(t.mgr->bResultHasAreaNode(result(0x5010, true)), 1);
  // Same type as above, but the corners coincide, so the shape alone decides.
  EXPECT_EQ(t.mgr->bResultHasAreaNode(result(0x5010, false)), 0);
  EXPECT_EQ(t.mgr->bResultHasAreaNode(result(0x5011, true)), 0);  // flag A set
  EXPECT_EQ(t.mgr->bResultHasAreaNode(result(0x3F00, true)), 0);  // no type
  CQVLResult line = result(0x5010, true);
  line.m_nLon2 = line.m_nLon1;  // one axis shared: not an area
  EXPECT_EQ(t.mgr->bResultHasAreaNode(line), 0);
}

}  // namespace

namespace {

TEST(Descriptions, ValidateImageFilesTracesUnnamedFilesAndMissingNames) {
  Loaded t;
  ASSERT_EQ(t.load(fixture_text()), CQVLMgr::kRefDirOk);
  namespace fs = std::filesystem;
  // The folders have to exist before files are written into them.
  fs::create_directories(t.dir.path() / "icons");
  fs::create_directories(t.dir.path() / "bitmaps");
  // FOOD.ICO serves the type that names food.ico, because case is ignored. The text file is no
  // image and draws no remark, and extra.ico belongs to no type.
  for (const char* name : {"icons/legacy.ico", "icons/FOOD.ICO", "icons/extra.ico", "bitmaps/coffee.bmp",
                           "bitmaps/notes.txt"})
    t.write(name, "x");
  EXPECT_EQ(t.mgr->ValidateImageFiles(), 0);  // tracing off: nothing to do
  std::vector<std::string> lines;
  QVLSetTraceHook([&](const std::string& line) { lines.push_back(line); });
  const int32_t remarks = t.mgr->ValidateImageFiles();
  // The hook holds a reference to the local list, so it must be removed before that list goes out
  // of scope.
  QVLSetTraceHook(nullptr);
  const std::string dir = t.folder() + "\\";
  // One remark per traced line: two named bitmaps that are absent, then one icon no type names.
  EXPECT_EQ(remarks, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Image file " + dir + "bitmaps\\legacy.bmp of type 0x08810000 (Legacy) does not exist.\n",
                       "Image file " + dir + "bitmaps\\coffee2.bmp of type 0x08810420 (Coffee Shop/Cafe) does not exist.\n",
                       "Image file " + dir + "icons\\extra.ico is named by no type.\n"}));
}

}  // namespace
