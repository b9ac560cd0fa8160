// The ID-name locator.
#include "fake_locator_host.h"
#include "locator_fixture.h"
#include "locator_idname.h"

#include <gtest/gtest.h>

using ambrel_testing::FakeLocatorHost;
using plat::testing::ScratchDir;

namespace {

void Write(const ScratchDir& dir, std::vector<locfiles::IDNameEntry> entries, uint16_t entrySize = 8,
           const locfiles::HeaderHook& adjust = nullptr) {
  locfiles::IDNameOptions o;
  o.entrySize = entrySize;
  o.adjust = adjust;
  std::string error;
  ASSERT_TRUE(locfiles::WriteIDName(dir.path().string(), std::move(entries), o, error)) << error;
}

}  // namespace

TEST(IDNameLocator, LookupEdgesAndEntrySize) {
  for (uint16_t entrySize : {8, 12}) {
    ScratchDir dir;
    Write(dir, {{10, "Ten"}, {4101, "Portland, ME"}, {0x80000001u, "Top bit"}, {123005, "Cumberland"}}, entrySize);
    FakeLocatorHost host;
    CQVLIDName loc(&host);
    CString error, name;
    loc.AddSource(dir.path().string().c_str(), error);
    struct Case {
      uint32_t id;
      int32_t result;
      const char* name;
    };
    const Case cases[] = {{4101, 1, "Portland, ME"}, {123005, 1, "Cumberland"}, {0x80000001u, 1, "Top bit"},
                          {10, 1, "Ten"},          {9, 0, ""},                  {0xFFFFFFFFu, 0, ""},
                          {5000, 0, ""}};
    for (const Case& c : cases) {
      EXPECT_EQ(loc.LookupName(c.id, name, error), c.result) << c.id << " size " << entrySize;
      EXPECT_EQ(name, c.name);
    }
  }
}

TEST(IDNameLocator, NameBufferAndUnterminatedName) {
  ScratchDir dir;
  const std::string longName(300, 'x');
  Write(dir, {{1, longName}, {2, "Last"}}, 8, [](locfiles::LocHeader& h) { h.longestName = 0; });
  // The last name loses its NUL: it ends at the end of the file.
  const std::string data = ScratchDir::read_file(dir / "IDName.dat");
  dir.write_file("IDName.dat", data.substr(0, data.size() - 1));
  FakeLocatorHost host;
  CQVLIDName loc(&host);
  CString error, name;
  loc.AddSource(dir.path().string().c_str(), error);
  EXPECT_EQ(loc.LookupName(1, name, error), 1);
  EXPECT_EQ(name.GetLength(), 256);  // a 256-byte buffer when the longest name is 0, read whole
  EXPECT_EQ(loc.LookupName(2, name, error), 1);
  EXPECT_EQ(name, "Last");
}

TEST(IDNameLocator, NameFoundInTheSecondSource) {
  ScratchDir a, b;
  Write(a, {{1, "One"}});
  Write(b, {{2, "Two"}});
  FakeLocatorHost host;
  CQVLIDName loc(&host);
  CString error, name;
  loc.AddSource(a.path().string().c_str(), error);
  loc.AddSource(b.path().string().c_str(), error);
  EXPECT_EQ(loc.LookupName(2, name, error), 1);
  EXPECT_EQ(name, "Two");
  EXPECT_EQ(loc.GetCurrentSource(), 1);
  EXPECT_EQ(loc.LookupName(1, name, error), 1);  // the current source first, then the others
  EXPECT_EQ(name, "One");
  EXPECT_EQ(loc.LookupName(3, name, error), 0);
}

// The buffer is the header's longest name times 1.5 (truncated), read whole: with a longest name of 1 it
// holds one byte, and a one-letter name is found (a buffer that kept a byte back read nothing).
TEST(IDNameLocator, OneByteBufferReadsItsName) {
  ScratchDir dir;
  Write(dir, {{1, "A"}, {2, "B"}}, 8, [](locfiles::LocHeader& h) { h.longestName = 1; });
  FakeLocatorHost host;
  CQVLIDName loc(&host);
  CString error, name;
  loc.AddSource(dir.path().string().c_str(), error);
  EXPECT_EQ(loc.LookupName(1, name, error), 1);
  EXPECT_EQ(name, "A");
  EXPECT_EQ(loc.LookupName(2, name, error), 1);
  EXPECT_EQ(name, "B");
  EXPECT_EQ(error, "");
}
