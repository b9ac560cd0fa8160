// The project's reference data as scripts/sample-data lays it out (the ambrel_sample_data fixture makes
// AMBREL_SAMPLE_DATA/reference), and the down-versions of its type table made by tools/ambrel_ref.
#include <ambrel/qvl_mgr.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "refgen.h"
#include "tab_fixture.h"

namespace {

// Loads the reference folder through a manager and expects no load errors or warnings, then probes
// the type table, keyword search, vector-to-point map and predefined filters. The same table is
// then rewritten as versions 7 to 10, each loaded from its own scratch folder. Last, the filter
// files on disk are compared with the bytes their writer produces.
const std::string kReference = std::string(AMBREL_SAMPLE_DATA) + "/reference";

std::string read(const std::string& path) {
  // Binary mode keeps line endings as stored, which the byte comparison of the filters needs. A
  // file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SampleData, TypeTableLoadsCleanWithTheNamedCodes) {
  CQVLMgr mgr;
  // The folder has to be set first, because the load below gets an empty string in place of a
  // path.
  mgr.SetRefDirOnly(kReference.c_str());
  CString loadError, errors, warnings;
  EXPECT_EQ(mgr.InitializeTypeSystemIfNecessary("", loadError, errors, warnings), CQVLMgr::kRefDirOk);
  EXPECT_EQ(loadError, "");
  EXPECT_EQ(errors, "");
  EXPECT_EQ(warnings, "");
  EXPECT_FLOAT_EQ(mgr.GetTypesVersion(), 11.0f);
  for (uint32_t fc : {0x00000000u, 0x40000000u, 0x08810000u, 0x08813C2Au, 0x08813C20u, 0x08813C00u, 0x08815000u,
                      0x08812800u, 0x08813810u, 0x11070000u, 0x11070410u, 0x11070420u, 0x11070810u, 0x11070840u,
                      0x11070C10u, 0x11070CB0u, 0x11070C20u, 0x11070C40u, 0x11070C50u, 0x11070CA0u, 0x11071C10u,
                      0x08820812u, 0x0882081Bu, 0x08860421u, 0x08860C60u, 0x08813010u, 0x088130A2u, 0x11101411u,
                      0x11101412u, 0x11101432u, 0x110F0420u, 0x110F1420u})
    EXPECT_NE(mgr.GetTypeForFC(fc, FALSE), nullptr) << std::hex << fc;
  // The type code is the low 16 bits of the FC: 0x08813C2A gives 0x3C2A.
  EXPECT_EQ(mgr.GetTypeForFC(0x08813C2A, FALSE)->GetTypeCode(), 0x3C2A);
  EXPECT_TRUE(mgr.IsSomeZIPTypeAvailable());
  EXPECT_TRUE(mgr.IsSomePhoneTypeAvailable());
  EXPECT_FALSE(mgr.GetStdCityFilter()->bPass(0x08815051));  // flag A subtype of the cities
  EXPECT_TRUE(mgr.GetStdCityFilter()->bPass(0x08815010));
  CStringArray words;
  words.Add("coffee");
  CQVLTypeArray found;
  CStringArray keys;
  mgr.FindTypesForKeywords(words, found, keys, FALSE, FALSE, 1, 1, 1, 1, nullptr, FALSE);
  // Fatal on failure, because found[0] is read next.
  ASSERT_GE(found.GetSize(), 1);
  EXPECT_EQ(found[0]->m_strName, "Coffee Shop/Cafe");
  CString message;
  mgr.LoadVectorFCToPointFCMapping(kReference.c_str(), message);
  EXPECT_EQ(message, "");
  EXPECT_TRUE(mgr.PVMap_IsIDMatchPossible(0x08811030));
  EXPECT_TRUE(mgr.PVMap_IsIDMatchPossible(0x08811020));  // unknown vector type, flag 1
  CString error;
  mgr.SetPredefFilterDir((kReference + "/filters").c_str(), 0, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(mgr.GetPredefFilters(0).GetSize(), 3);
  EXPECT_TRUE(mgr.bIsPredefFilterName(0, "fuel"));
}

TEST(SampleData, DownVersionsLoadClean) {
  const std::string v11 = read(kReference + "/LocatorCodes.tab");
  // Stops here when the table could not be read, before empty text goes through the
  // down-conversion.
  ASSERT_FALSE(v11.empty());
  for (int version = 7; version <= 10; ++version) {
    // A new fixture for each version keeps types and files of one version out of the next.
    ambrel_test::Loaded t;
    // Written by hand before the load, since load writes this file only when given its text as a
    // second argument.
    t.write("ignorekeys.tab", read(kReference + "/ignorekeys.tab"));
    EXPECT_EQ(t.load(ambrel_ref::down_version(v11, version)), CQVLMgr::kRefDirOk)
        << version << t.loadError << t.linkErrors << t.linkWarnings;
    EXPECT_EQ(t.loadError, "");
    EXPECT_FLOAT_EQ(t.mgr->GetTypesVersion(), static_cast<float>(version));
    // Below version 9 the tests look types up by the bare 16-bit code, and the FC lookup must
    // accept that code and return the same object. From version 9 on, the full 32-bit FC is used.
    if (version < 9) {
      EXPECT_NE(t.mgr->GetTypeForCode(0x3C2A), nullptr);
      EXPECT_EQ(t.mgr->GetTypeForFC(0x3C2A, FALSE), t.mgr->GetTypeForCode(0x3C2A));
    } else {
      EXPECT_NE(t.mgr->GetTypeForFC(0x08813C2A, FALSE), nullptr);
      EXPECT_NE(t.mgr->GetTypeForFC(0x11070410, FALSE), nullptr);
    }
  }
}

TEST(SampleData, CheckedInFiltersMatchTheWriter) {
  for (const auto& f : ambrel_ref::sample_filters())
    EXPECT_EQ(read(kReference + "/filters/" + f.name), f.bytes) << f.name;
}

}  // namespace
