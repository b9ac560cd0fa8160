// The registry value store: key paths, bounded text reads, number reads of any stored size, and the
// error codes of failing writes.
#include <gps/component/registry_store.h>

#include <plat/base/winerror.h>
#include <plat/sys/registry.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gps::component {
namespace {

// Exercises the store's free functions against a sandboxed registry, using kBase as the base key
// wherever a real one is needed. Writers answer 0 or the Win32 error code, while readers answer 1
// for a value delivered and 0 for none, so success is 0 on one side and 1 on the other. Store goes
// around the writers to plant values with a chosen type and byte count, which RegWriteString has
// no parameters for. A read that answers 0 must also leave the caller's variable or buffer as it
// was.
constexpr char kBase[] = "Software\\Quorvel\\Components\\Quorvel.TB2003.GPS";

// Stores raw bytes of a type under base\subkey.
void Store(const std::string& path, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  // RegCreateKeyA opens the key if it already exists, so repeated calls on one path add values to
  // the same key. A failed ASSERT_EQ returns from Store only; the calling test carries on.
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

// A separator is added only when the base does not already end in one, and an empty or null subkey
// leaves the base alone. A null base joins like an empty one.
TEST(RegistryStore, KeyPathJoin) {
  struct Case {
    const char* base;
    const char* subkey;
    const char* path;
  } cases[] = {
      {"A\\B", "Prefs", "A\\B\\Prefs"},  {"A\\B\\", "Prefs", "A\\B\\Prefs"}, {"A\\B", "", "A\\B"},
      {"A\\B", nullptr, "A\\B"},         {nullptr, "Prefs", "\\Prefs"},      {"", "Prefs", "\\Prefs"},
  };
  for (const Case& c : cases) EXPECT_EQ(RegKeyPath(c.base, c.subkey), c.path) << c.path;
}

TEST(RegistryStore, WritesAndReadsBackUnderEachJoin) {
  plat::testing::RegistrySandbox reg;
  EXPECT_EQ(RegWriteDword(kBase, "Prefs", "N", 7), 0);
  int32_t v = 0;
  // The trailing backslash must not produce a doubled separator, or this read would miss the value
  // written through plain kBase.
  EXPECT_EQ(RegReadDword((std::string(kBase) + "\\").c_str(), "Prefs", "N", &v), 1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(RegWriteString(kBase, "", "LastLogFile", "a.gpl"), 0);
  char text[10] = "x";
  // Written with an empty subkey and read with a null one: both mean the base key itself.
  EXPECT_EQ(RegReadString(kBase, nullptr, "LastLogFile", text, sizeof text), 1);
  EXPECT_STREQ(text, "a.gpl");
  // An empty base gives a path with an empty first component, which the platform refuses.
  EXPECT_EQ(RegWriteDword("", "Prefs", "N", 1), static_cast<int32_t>(ERROR_BAD_PATHNAME));
  EXPECT_EQ(RegWriteDword(nullptr, "Prefs", "N", 1), static_cast<int32_t>(ERROR_BAD_PATHNAME));
  EXPECT_EQ(RegReadDword("", "Prefs", "N", &v), 0);
}

TEST(RegistryStore, StringsFitWithTheirTerminatorOrAreNotRead) {
  struct Case {
    size_t length;
    size_t buffer;
    bool read;
  } cases[] = {{9, 10, true},    {10, 10, false},   {49, 50, true},    {50, 50, false},
               {255, 260, true}, {256, 260, false}, {260, 260, false}, {9, 50, true}};
  for (const Case& c : cases) {
    // A fresh sandbox for each case, so a refused read cannot be confused with a value left by the
    // case before.
    plat::testing::RegistrySandbox reg;
    std::string value(c.length, 'v');
    ASSERT_EQ(RegWriteString(kBase, "DeviceSettings", "Settings", value.c_str()), 0);
    std::string buffer(c.buffer, '#');
    buffer.back() = '\0';
    const std::string before = buffer;
    // The terminator counts: 9 characters need 10 bytes, so they fit a buffer of 10 and 10
    // characters do not. Buffer size is not the only bound: 256 characters need 257 bytes and are
    // still refused with 260 available, whereas 255 are read.
    EXPECT_EQ(RegReadString(kBase, "DeviceSettings", "Settings", buffer.data(), c.buffer), c.read ? 1 : 0)
        << c.length << " in " << c.buffer;
    if (c.read) {
      EXPECT_EQ(std::string(buffer.c_str()), value);
    } else {
      EXPECT_EQ(buffer, before) << "a value that does not fit leaves the buffer untouched";
    }
  }
}

TEST(RegistryStore, StringWithoutTerminatorIsTerminated) {
  plat::testing::RegistrySandbox reg;
  const std::string path = std::string(kBase) + "\\Prefs";
  // Size 3 leaves the terminator out of the stored data.
  Store(path, "Raw", REG_SZ, "abc", 3);
  char buffer[10];
  // With no zero byte in the buffer beforehand, the terminator checked below can only come from
  // the read.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(RegReadString(kBase, "Prefs", "Raw", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "abc");
  // Nine bytes without terminator need ten: they fit a buffer of 10, not one of 9.
  Store(path, "Nine", REG_SZ, "123456789", 9);
  EXPECT_EQ(RegReadString(kBase, "Prefs", "Nine", buffer, 10), 1);
  EXPECT_STREQ(buffer, "123456789");
  char small[9] = "keep";
  EXPECT_EQ(RegReadString(kBase, "Prefs", "Nine", small, sizeof small), 0);
  EXPECT_STREQ(small, "keep");
}

// The stored type is ignored and only the size decides. Bytes are taken in little-endian order
// with the missing high ones zero: "ab" is 61 62, giving 0x6261, and "abc" with its terminator
// gives 0x00636261. Five bytes are too many and count as not read.
TEST(RegistryStore, NumbersFromAnyStoredValueOfFourBytesOrFewer) {
  plat::testing::RegistrySandbox reg;
  const std::string path = std::string(kBase) + "\\Prefs";
  const int32_t dword = 0x12345678;
  Store(path, "Dword", REG_DWORD, &dword, 4);
  // A value that exists with no data is still a read: it answers 1 and overwrites the default with
  // 0.
  Store(path, "Empty", REG_SZ, "", 0);
  Store(path, "Two", REG_SZ, "ab", 2);
  Store(path, "Four", REG_SZ, "abc", 4);
  Store(path, "Five", REG_SZ, "abcd", 5);
  struct Case {
    const char* name;
    int32_t got;
    int32_t value;
  } cases[] = {
      {"Dword", 1, 0x12345678}, {"Empty", 1, 0}, {"Two", 1, 0x6261}, {"Four", 1, 0x00636261},
      {"Five", 0, -5},          {"Missing", 0, -5},
  };
  for (const Case& c : cases) {
    int32_t v = -5;  // a caller's default, kept when nothing is read
    EXPECT_EQ(RegReadDword(kBase, "Prefs", c.name, &v), c.got) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
}

TEST(RegistryStore, FailingWriteAnswersItsCode) {
  plat::testing::RegistrySandbox reg;
  ASSERT_EQ(RegWriteDword(kBase, "Prefs", "N", 1), 0);
  // The fault is set on the key, under its full root name, so it hits both the number and the text
  // write below.
  reg.fail(plat::testing::RegistrySandbox::Fault::write,
           std::string("HKEY_LOCAL_MACHINE\\") + kBase + "\\Prefs", ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegWriteDword(kBase, "Prefs", "N", 2), static_cast<int32_t>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegWriteString(kBase, "Prefs", "T", "x"), static_cast<int32_t>(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace gps::component
