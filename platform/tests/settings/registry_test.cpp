// Registry semantics on an in-memory store (the per-test sandbox or one made here).
#include <plat/base/winerror.h>
#include <plat/sys/registry.h>
#include <plat/testing/registry_sandbox.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using plat::testing::RegistrySandbox;

// Exercises the registry calls end to end: keys are created, opened, written, queried and deleted,
// and the return codes and the bytes that come back are compared with fixed expectations. The
// predefined roots lead to whichever store is current, so a RegistrySandbox made inside a test
// takes over until it goes out of scope, and handles from another store do not work meanwhile.
// Tests that use kKey create it first or load it from the sandbox text. The small helpers open a
// key or write one value, and the tests close the handles they get.
constexpr const char* kKey = "Software\\Quorvel\\Find";

// A failed open is recorded with EXPECT because the ASSERT macros need a function returning void.
// The test therefore runs on with whatever k holds, which is why it starts as null. The caller
// closes the handle.
HKEY open(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(root, path, 0, access, &k), static_cast<LONG>(ERROR_SUCCESS)) << path;
  return k;
}

// Hands the code back unchecked, since several tests expect the write to be refused. The value is
// stored as the four bytes of v in memory order.
LONG set_dword(HKEY k, const char* name, DWORD v) {
  return RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

// The size counts the terminating NUL, so "a long text" (11 characters) is stored as 12 bytes.
// MoreDataLeavesTheBufferUntouched depends on that number.
LONG set_sz(HKEY k, const char* name, const char* text) {
  return RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(std::strlen(text) + 1));
}

TEST(Registry, CreateThenOpenWithDispositions) {
  HKEY k = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
            static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegCloseKey(k), static_cast<LONG>(ERROR_SUCCESS));
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_READ, nullptr, &k, &disp),
            static_cast<LONG>(ERROR_SUCCESS));
  // disp still held REG_CREATED_NEW_KEY from the first call, so this also shows that the second
  // call wrote it.
  EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
  RegCloseKey(k);
  // The parents were made on the way.
  HKEY parent = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\quorvel");
  RegCloseKey(parent);
}

TEST(Registry, HivesAreSeparateAndOtherRootsInvalid) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Classes\\Foo", &k), static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(k);
  // The classes root is a hive of its own here, not a view of Software\Classes under the machine
  // root, so the Foo created above is not visible through it.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Foo", 0, KEY_READ, &k), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // k still held the closed handle from the create above, so a null here proves that a failed open
  // clears its output.
  EXPECT_EQ(k, nullptr);
  const HKEY current_user = plat::handle_from_u32<HKEY>(0x80000001u);
  // An unsupported root is refused as a bad handle before any path matters; ERROR_FILE_NOT_FOUND
  // would wrongly suggest that the root exists and lacks the key.
  EXPECT_EQ(RegOpenKeyExA(current_user, "Software", 0, KEY_READ, &k), static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegCreateKeyA(plat::handle_from_u32<HKEY>(12345), "X", &k), static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegCloseKey(plat::handle_from_u32<HKEY>(12345)), static_cast<LONG>(ERROR_INVALID_HANDLE));
}

// Key paths: one table of what each spelling does after "Software\Quorvel\Find" was created.
TEST(Registry, KeyPathTable) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kKey, &k), static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(k);
  struct Case {
    const char* path;
    // The code RegOpenKeyExA should return for this spelling. The member hides the helper of the
    // same name only inside the struct.
    LONG open;
  } cases[] = {
      {"Software\\Quorvel\\Find", ERROR_SUCCESS},
      {"SOFTWARE\\QUORVEL\\FIND", ERROR_SUCCESS},         // case does not matter
      {"software\\quorvel\\find\\", ERROR_SUCCESS},       // one trailing separator is ignored
      {"Software\\Quorvel\\Find\\\\", ERROR_BAD_PATHNAME},  // two are an empty component
      {"\\Software\\Quorvel", ERROR_BAD_PATHNAME},         // leading separator
      {"Software\\\\Quorvel", ERROR_BAD_PATHNAME},         // doubled separator
      {"\\", ERROR_BAD_PATHNAME},
      {"Software\\Quorvel\\Fin", ERROR_FILE_NOT_FOUND},
      {"Software/Quorvel/Find", ERROR_FILE_NOT_FOUND},      // '/' is part of a name
      {"Software\\Quor\tvel", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Starts as null for each row, so rows that expect a failure have nothing to close below.
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path, 0, KEY_READ, &h), c.open);
    if (h) RegCloseKey(h);
  }
}

TEST(Registry, NamesKeepTheCaseTheyWereCreatedWith) {
  // A store of its own keeps the dump down to what this test writes, which the search for an
  // absent name at the end relies on.
  RegistrySandbox reg;
  HKEY k = nullptr;
  // The hex escape ends at 'r', which is no hex digit. A letter from a to f in that place would be
  // swallowed into the escape.
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\\xC4rgerLich", &k), static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(k);
  // 1252 folding: 0xC4 (A diaeresis) and 0xE4 (a diaeresis) are one letter in two cases.
  k = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\\xE4rgerlich");
  EXPECT_EQ(set_dword(k, "MaxResults", 5), static_cast<LONG>(ERROR_SUCCESS));
  // Both spellings reach one value: the second write replaces 5 with 7 but leaves the name as
  // first written. The dump must therefore show MaxResults with 00000007 and no MAXRESULTS.
  EXPECT_EQ(set_dword(k, "MAXRESULTS", 7), static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(k);
  const std::string dump = reg.dump();
  // The key was created with the single byte 0xC4, while the dump is searched for the letter as
  // this source spells it in UTF-8.
  EXPECT_NE(dump.find("[HKEY_LOCAL_MACHINE\\Software\\ÄrgerLich]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"MaxResults\"=dword:00000007"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("MAXRESULTS"), std::string::npos) << dump;
}

TEST(Registry, ValuesAreTypeAndRawBytes) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kKey, &k), static_cast<LONG>(ERROR_SUCCESS));
  const BYTE odd_sz[] = {'a', 0, 'b'};  // a REG_SZ without its NUL is kept exactly as given
  const BYTE multi[] = {'x', 0, 'y', 0, 0};
  struct Case {
    const char* name;
    DWORD type;
    // A counted string of bytes, so zeros inside the data survive and are compared. The rows built
    // from a pointer pair take the whole array: OddText is 3 bytes, not the 1 before its zero.
    std::basic_string<BYTE> bytes;
  } cases[] = {
      {"Dword", REG_DWORD, {1, 2, 3, 4}},
      {"ShortDword", REG_DWORD, {1, 2}},
      {"Text", REG_SZ, {'h', 'i', 0}},
      {"OddText", REG_SZ, {odd_sz, odd_sz + 3}},
      {"Multi", REG_MULTI_SZ, {multi, multi + 5}},
      {"Empty", REG_BINARY, {}},
      {"", REG_EXPAND_SZ, {'%', 'X', '%', 0}},  // the default value
      {"Odd type", 0x12345678, {0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RegSetValueExA(k, c.name, 0, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())),
              static_cast<LONG>(ERROR_SUCCESS));
    DWORD type = 0, size = 0;
    // With no buffer the call succeeds and reports type and size only. The second query then reads
    // into 16 bytes, more than the longest row (5) needs.
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, nullptr, &size), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.bytes.size());
    BYTE buf[16] = {};
    size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, buf, &size), static_cast<LONG>(ERROR_SUCCESS));
    // Built from the size the call returned, so a wrong length fails here as well as wrong bytes.
    EXPECT_EQ(std::basic_string<BYTE>(buf, size), c.bytes);
  }
  // A null value name is the default value too.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(k, nullptr, nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_SUCCESS));
  // The row with the empty name stored '%', 'X', '%' and NUL. Four bytes also shows that a
  // REG_EXPAND_SZ is measured as stored, without expansion.
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegQueryValueExA(k, "Missing", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  RegCloseKey(k);
}

TEST(Registry, MoreDataLeavesTheBufferUntouched) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kKey, &k), static_cast<LONG>(ERROR_SUCCESS));
  ASSERT_EQ(set_sz(k, "Name", "a long text"), static_cast<LONG>(ERROR_SUCCESS));
  // A caller reading straight into a 4-byte variable keeps its default.
  DWORD value = 0xDEADBEEF, size = sizeof value, type = 0;
  // Four bytes are offered and twelve are needed. Besides the error, the call reports the needed
  // size and the type, so a caller can allocate and ask again.
  EXPECT_EQ(RegQueryValueExA(k, "Name", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            static_cast<LONG>(ERROR_MORE_DATA));
  EXPECT_EQ(value, 0xDEADBEEFu);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(type, REG_SZ);
  char exact[12];
  size = sizeof exact;
  // A buffer of exactly the stored size must be enough; demanding a spare byte would fail here.
  EXPECT_EQ(RegQueryValueExA(k, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
            static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_STREQ(exact, "a long text");
  // A data buffer without a size pointer gives the call no bound to write within, so it is an
  // invalid parameter even though the value exists.
  EXPECT_EQ(RegQueryValueExA(k, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
  RegCloseKey(k);
}

TEST(Registry, AccessMasks) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kKey, &k), static_cast<LONG>(ERROR_SUCCESS));
  ASSERT_EQ(set_dword(k, "V", 1), static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(k);
  struct Case {
    REGSAM access;
    // Expected codes for querying a value, for setting or deleting one, and for creating a subkey.
    // The last two are separate because KEY_SET_VALUE allows the write but not the subkey, while
    // KEY_WRITE allows both.
    LONG read, write, create_sub;
  } cases[] = {
      {KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {KEY_WRITE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS},
      {KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
      {0x2001F, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
      {KEY_QUERY_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {KEY_SET_VALUE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access);
    // Opened anew for each row because the access asked for at open time decides what this handle
    // may do.
    HKEY h = open(HKEY_LOCAL_MACHINE, kKey, c.access);
    DWORD v = 0, size = sizeof v;
    EXPECT_EQ(RegQueryValueExA(h, "V", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), c.read);
    EXPECT_EQ(set_dword(h, "V", 2), c.write);
    // The access check comes before the lookup: a writable handle learns that the value is
    // missing, any other is refused without learning it.
    EXPECT_EQ(RegDeleteValueA(h, "Nothing"), c.write == ERROR_SUCCESS ? static_cast<LONG>(ERROR_FILE_NOT_FOUND) : c.write);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(h, "New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), c.create_sub);
    if (sub) {
      RegCloseKey(sub);
      // Removed through the root, as h may lack the rights, so that the next row that may create
      // the subkey starts without it.
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Quorvel\\Find\\New");
    }
    RegCloseKey(h);
  }
}

TEST(Registry, DeleteValuesKeysAndTrees) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{1}\\InprocServer32", &k), static_cast<LONG>(ERROR_SUCCESS));
  ASSERT_EQ(set_sz(k, nullptr, "libfind.so"), static_cast<LONG>(ERROR_SUCCESS));
  // The value was set with a null name and is deleted with an empty one: both mean the default
  // value. The repeat finds nothing left.
  EXPECT_EQ(RegDeleteValueA(k, ""), static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(RegDeleteValueA(k, ""), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  RegCloseKey(k);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{1}"), static_cast<LONG>(ERROR_ACCESS_DENIED));  // subkeys
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{2}"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // An empty path would name the root itself, which cannot be deleted this way.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ""), static_cast<LONG>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "clsid\\{1}\\inprocserver32"), static_cast<LONG>(ERROR_SUCCESS));
  // The same call was refused above while InprocServer32 existed; with the child gone it succeeds.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{1}"), static_cast<LONG>(ERROR_SUCCESS));

  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{3}\\A\\B", &k), static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(k);
  // Its name begins with the whole text of the key deleted below, so a tree delete that compared
  // plain prefixes would take it too. Opening it at the end shows that it survived.
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{3}x", &k), static_cast<LONG>(ERROR_SUCCESS));  // a sibling
  RegCloseKey(k);
  // Kept open across the tree delete to see what a handle to a vanished key answers.
  HKEY held = open(HKEY_CLASSES_ROOT, "CLSID\\{3}\\A");
  EXPECT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "CLSID\\{3}"), static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{3}", 0, KEY_READ, &k), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // A handle to a deleted key answers ERROR_BADKEY; it can still be closed.
  EXPECT_EQ(set_dword(held, "V", 1), static_cast<LONG>(ERROR_BADKEY));
  EXPECT_EQ(RegCloseKey(held), static_cast<LONG>(ERROR_SUCCESS));
  k = open(HKEY_CLASSES_ROOT, "CLSID\\{3}x");
  RegCloseKey(k);
}

TEST(Registry, SandboxFixtureAndFaults) {
  RegistrySandbox reg(R"([HKEY_LOCAL_MACHINE\Software\Quorvel\Find]
"MaxResults"=dword:00000064
"Title"="Find"
)");
  HKEY k = open(HKEY_LOCAL_MACHINE, kKey, KEY_READ);
  DWORD v = 0, size = sizeof v;
  // The lower-case name finds "MaxResults", and the dword text 00000064 is hexadecimal, hence 100.
  EXPECT_EQ(RegQueryValueExA(k, "maxresults", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
            static_cast<LONG>(ERROR_SUCCESS));
  EXPECT_EQ(v, 100u);
  RegCloseKey(k);

  // The path is spelled SOFTWARE here and Software in the open below, so faults match keys without
  // regard to case.
  reg.fail(RegistrySandbox::Fault::open, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Find", ERROR_ACCESS_DENIED);
  reg.fail(RegistrySandbox::Fault::create, "HKEY_LOCAL_MACHINE\\Software\\Other", ERROR_CANTWRITE);
  reg.fail(RegistrySandbox::Fault::write, "HKEY_LOCAL_MACHINE\\Software\\Quorvel", ERROR_CANTWRITE);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &k), static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Other", &k), static_cast<LONG>(ERROR_CANTWRITE));
  // Opening still works: the fault on this key covers writes only, and the open fault belongs to
  // its subkey Find.
  k = open(HKEY_LOCAL_MACHINE, "Software\\Quorvel");
  EXPECT_EQ(set_dword(k, "V", 1), static_cast<LONG>(ERROR_CANTWRITE));
  RegCloseKey(k);

  // Fixture text naming a root the store does not have is rejected in the constructor, so a
  // mistyped fixture cannot pass as an empty store.
  EXPECT_THROW(RegistrySandbox("[HKEY_CURRENT_USER\\X]\n"), std::invalid_argument);
}

TEST(Registry, HandlesBelongToTheirStore) {
  HKEY outer = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kKey, &outer), static_cast<LONG>(ERROR_SUCCESS));
  {
    RegistrySandbox inner;
    // A live handle from another store is an invalid handle, unlike one whose key was deleted,
    // which answers ERROR_BADKEY.
    EXPECT_EQ(set_dword(outer, "V", 1), static_cast<LONG>(ERROR_INVALID_HANDLE));
    HKEY k = nullptr;
    // The new sandbox starts without the key that was created outside it.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &k), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Leaked", &k), static_cast<LONG>(ERROR_SUCCESS));
    // k is not closed: the sandbox closes it when it goes.
  }
  // With the inner sandbox gone the earlier store is current again, and the handle opened before
  // it works as if nothing had happened.
  EXPECT_EQ(set_dword(outer, "V", 1), static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(outer);
}

}  // namespace
