/*
 * Exercises the registry key wrapper against HKEY_LOCAL_MACHINE: opening and probing keys, reading
 * and writing values, and turning error codes into text. Most value tests first store raw bytes
 * through a helper that calls the registry API directly, then open the same path with the wrapper
 * and read them back. That lets them present sizes and types the wrapper's own setters are not
 * asked to write. Failures are checked twice, by the false result and by the stored last error or
 * the state of the output variable.
 */
#include <toolkit/registry_key.h>

#include <plat/base/winerror.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::testing::RegistrySandbox;
using toolkit::CRegistryKey;

constexpr const char* kPath = "Software\\Quorvel\\Find";

// Stores exactly the bytes given, with no terminator added, so a caller that wants one must count
// it in the string's length. The key is created if it is missing.
void put(const char* name, DWORD type, const std::string& bytes) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kPath, &k), 0);
  RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  RegCloseKey(k);
}

TEST(RegistryKey, OpenTwiceKeepsTheFirstKeyAndCreatesMissingOnes) {
  CRegistryKey key;
  ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kPath));
  HKEY first = key.key();
  // The second path differs from the first, so an unchanged handle proves that the held key was
  // not replaced.
  EXPECT_FALSE(key.Open(HKEY_LOCAL_MACHINE, "Software\\Other"));
  EXPECT_EQ(key.key(), first);
  CRegistryKey probe;
  EXPECT_TRUE(probe.Exists(HKEY_LOCAL_MACHINE, kPath));
  EXPECT_FALSE(probe.Exists(HKEY_LOCAL_MACHINE, "Software\\Missing"));
  EXPECT_EQ(probe.last_error(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(probe.key(), nullptr);  // Exists leaves the own key alone
  EXPECT_TRUE(key.Exists(HKEY_LOCAL_MACHINE, "Software"));
  EXPECT_EQ(key.key(), first);
}

TEST(RegistryKey, ACreateThatFailsAnswersFalse) {
  RegistrySandbox reg;
  reg.fail(RegistrySandbox::Fault::create, "HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Find", ERROR_ACCESS_DENIED);
  CRegistryKey key;
  EXPECT_FALSE(key.Open(HKEY_LOCAL_MACHINE, kPath));
  EXPECT_NE(key.last_error(), 0u);
  EXPECT_EQ(key.key(), nullptr);
}

TEST(RegistryKey, GetDwordNeedsExactlyFourBytes) {
  put("One", REG_BINARY, "\x01");
  put("Two", REG_BINARY, "\x01\x02");
  put("Three", REG_BINARY, "\x01\x02\x03");
  put("Eight", REG_BINARY, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  put("Text", REG_SZ, std::string("abc\0", 4));
  CRegistryKey key;
  ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kPath));
  for (const char* name : {"One", "Two", "Three", "Eight", "Missing"}) {
    // The sentinel shows that a failed read leaves the caller's variable untouched, unlike
    // GetString, which empties it.
    DWORD out = 0xDEADBEEF;
    EXPECT_FALSE(key.GetDWORD(name, out)) << name;
    EXPECT_EQ(out, 0xDEADBEEFu) << name;
  }
  DWORD out = 0;
  // The two size errors differ: 2 bytes are too few and give invalid data, 8 do not fit and give
  // more data.
  EXPECT_FALSE(key.GetDWORD("Two", out));
  EXPECT_EQ(key.last_error(), ERROR_INVALID_DATA);
  EXPECT_FALSE(key.GetDWORD("Eight", out));
  EXPECT_EQ(key.last_error(), ERROR_MORE_DATA);
  ASSERT_TRUE(key.GetDWORD("Text", out));  // any type of exactly 4 bytes
  // The bytes 61 62 63 00 read as a little-endian number, the terminator becoming the top byte.
  EXPECT_EQ(out, 0x00636261u);
  ASSERT_TRUE(key.SetDWORD("Count", 100));
  ASSERT_TRUE(key.GetDWORD("Count", out));
  EXPECT_EQ(out, 100u);
}

TEST(RegistryKey, GetStringLimits) {
  put("Full", REG_BINARY, std::string(4096, 'x'));
  put("Over", REG_BINARY, std::string(4097, 'x'));
  // Five bytes with a zero in the middle: the read succeeds, but the text ends at the zero.
  put("Cut", REG_SZ, std::string("ab\0cd", 5));
  CRegistryKey key;
  ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kPath));
  CString out("old");
  ASSERT_TRUE(key.GetString("Full", out));
  EXPECT_EQ(out.GetLength(), 4096);
  EXPECT_FALSE(key.GetString("Over", out));
  EXPECT_TRUE(out.IsEmpty());
  out = "old";
  EXPECT_FALSE(key.GetString("Missing", out));
  EXPECT_TRUE(out.IsEmpty());
  ASSERT_TRUE(key.GetString("Cut", out));
  EXPECT_EQ(out, CString("ab"));
  // A text that could not be read back is refused and the old value stays.
  ASSERT_TRUE(key.SetString("Name", "short"));
  // 4096 characters plus the terminator make 4097 bytes, one over what GetString accepts; 4095
  // plus the terminator just fit.
  EXPECT_FALSE(key.SetString("Name", std::string(4096, 'y').c_str()));
  EXPECT_EQ(key.last_error(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(key.GetString("Name", out));
  EXPECT_EQ(out, CString("short"));
  EXPECT_TRUE(key.SetString("Name", std::string(4095, 'y').c_str()));
  ASSERT_TRUE(key.GetString("Name", out));
  EXPECT_EQ(out.GetLength(), 4095);
}

TEST(RegistryKey, WithoutAKeyEverythingFails) {
  CRegistryKey key;
  CString s;
  DWORD d = 1;
  EXPECT_FALSE(key.GetString("x", s));
  EXPECT_FALSE(key.GetDWORD("x", d));
  EXPECT_FALSE(key.SetString("x", "y"));
  EXPECT_FALSE(key.SetDWORD("x", 2));
  EXPECT_EQ(d, 1u);
}

TEST(RegistryKey, ReadOnlyKeyRefusesWrites) {
  // Writing a value first makes sure the key exists before it is opened for reading only.
  put("Seed", REG_SZ, std::string("x\0", 2));
  CRegistryKey key;
  ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kPath, KEY_READ));
  EXPECT_FALSE(key.SetString("Name", "text"));
  EXPECT_EQ(key.last_error(), ERROR_ACCESS_DENIED);
}

TEST(RegistryKey, LastErrorTexts) {
  CRegistryKey key;
  CString text;
  key.Exists(HKEY_LOCAL_MACHINE, "Software\\Missing");  // last error 2
  key.GetLastErrorText(text);
  EXPECT_EQ(text, CString("The system cannot find the file specified.\r\n"));
  CRegistryKey fresh;  // last error 0: the thread's last error is taken
  SetLastError(ERROR_ACCESS_DENIED);
  fresh.GetLastErrorText(text);
  EXPECT_EQ(text, CString("Access is denied.\r\n"));
  SetLastError(0x12345);  // a code without text: empty, no crash
  CRegistryKey unknown;
  unknown.GetLastErrorText(text);
  EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
