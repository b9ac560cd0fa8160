// The exchange wizard's path helpers and the platform's one-dimensional safe array.
#include <gps/component/folder_paths.h>
#include <gps/component/wizard_paths.h>

#include <plat/com/bstr.h>
#include <plat/com/safearray.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gps::component {
namespace {

// The input and its terminator must fit in kWizardPathSize characters, since the copy has no check
// of its own. A refusal by CanonicalizePath marks the test as failed but still returns what the
// buffer holds.
std::string Canon(const std::string& in) {
  char path[kWizardPathSize] = "";
  std::memcpy(path, in.c_str(), in.size() + 1);
  EXPECT_TRUE(CanonicalizePath(path));
  return path;
}

// The first separator met decides the style of the result, so "/opt\lib/x" comes out with forward
// slashes throughout. A ".." with nothing left to remove is dropped: "a/../../b" loses "a" to the
// first one, the second has no effect, and "b" remains. Doubled separators shrink to one, and a
// trailing separator survives.
TEST(WizardPaths, Canonicalize) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\a\\.\\b\\..\\Tavellex.dll", "C:\\a\\Tavellex.dll"},
      {"C:\\..\\x", "C:\\x"},
      {"C:\\", "C:\\"},
      {"\\", "\\"},
      {"/", "/"},
      {"/opt/./lib/../lib/", "/opt/lib/"},
      {"/opt\\lib/x", "/opt/lib/x"},
      {"a/../../b", "b"},
      {".", ""},
      {"..", ""},
      {"//a//b", "/a/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Canon(c.in), c.out) << c.in;
}

// A second pass must change nothing, and the result must fit wherever the input did, because the
// path is rewritten in its own buffer.
TEST(WizardPaths, CanonicalizeIsIdempotentAndNeverGrows) {
  for (const std::string in : std::initializer_list<std::string>{"C:\\a\\..\\..\\b\\.\\", "x/./y/../z", "\\\\server\\share\\..", "\\\\:.", "/:x", ".\\K:.\\\\/", "a/../C:x", std::string(259, 'a')}) {
    const std::string once = Canon(in);
    EXPECT_LE(once.size(), in.size());
    EXPECT_EQ(Canon(once), once);
  }
  // With no terminator in the whole buffer the helper has to return false instead of reading on
  // past the end.
  char unterminated[kWizardPathSize];
  std::memset(unterminated, 'a', sizeof unterminated);
  EXPECT_FALSE(CanonicalizePath(unterminated));
}

// A path of 258 characters still has room for one separator; at 259 the call fails and must leave
// the path as it was. A path already ending in either kind of separator succeeds unchanged.
TEST(WizardPaths, AppendBackslash) {
  const struct {
    size_t length;
    const char* tail;
    bool ok;
    const char* appended;
  } cases[] = {
      {257, "a", true, "\\"}, {258, "a", true, "\\"}, {259, "a", false, ""},
      {10, "\\", true, ""},   {10, "/", true, ""},
  };
  for (const auto& c : cases) {
    char path[kWizardPathSize] = "";
    // One character fewer than the wanted length, because the tail supplies the last one.
    std::string in(c.length - 1, 'x');
    in += c.tail;
    std::memcpy(path, in.c_str(), in.size() + 1);
    EXPECT_EQ(AppendBackslash(path), c.ok) << c.length;
    EXPECT_EQ(std::string(path), c.ok ? in + c.appended : in) << c.length;
  }
  char mixed[kWizardPathSize] = "/opt/lib";
  EXPECT_TRUE(AppendBackslash(mixed));
  EXPECT_STREQ(mixed, "/opt/lib/");
}

// An empty folder stays empty; adding a separator would turn it into the root.
TEST(FolderPaths, Separators) {
  EXPECT_EQ(WithTrailingSeparator("/a/b"), "/a/b/");
  EXPECT_EQ(WithTrailingSeparator("C:\\a"), "C:\\a\\");
  EXPECT_EQ(WithTrailingSeparator("/a/"), "/a/");
  EXPECT_EQ(WithTrailingSeparator(""), "");
  EXPECT_EQ(AfterLastSeparator("C:\\x/y\\z.gpl"), "z.gpl");
  EXPECT_EQ(AfterLastSeparator("z.gpl"), "z.gpl");
}

struct Rec {
  BSTR text;
  int32_t n;
};
int g_cleared = 0;
// Frees the string the element owns and counts the call, so the test can tell how many elements
// were released.
void ClearRec(void* e) {
  auto* r = static_cast<Rec*>(e);
  SysFreeString(r->text);
  r->text = nullptr;
  ++g_cleared;
}

// Growing from 2 to 5 keeps element 1 and zeroes the new ones. Shrinking to 1 clears elements 1 to
// 4, which makes four calls, and destroying the array clears the last for a total of five.
TEST(SafeArray, CreateRedimAccessDestroy) {
  g_cleared = 0;
  SAFEARRAY* a = SafeArrayCreateVector1(sizeof(Rec), 2, &ClearRec);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SafeArrayCount(a), 2u);
  EXPECT_EQ(SafeArrayElement(a, 2), nullptr);
  static_cast<Rec*>(SafeArrayElement(a, 1))->text = plat::bstr_from_cp1252("one");
  ASSERT_EQ(SafeArrayRedim1(a, 5), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(static_cast<Rec*>(SafeArrayElement(a, 1))->text), "one");
  EXPECT_EQ(static_cast<Rec*>(SafeArrayElement(a, 4))->text, nullptr);
  ASSERT_EQ(SafeArrayRedim1(a, 1), S_OK);
  EXPECT_EQ(g_cleared, 4);
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);
  EXPECT_EQ(g_cleared, 5);
  EXPECT_EQ(SafeArrayCreateVector1(0, 1, nullptr), nullptr);
  EXPECT_EQ(SafeArrayRedim1(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

}  // namespace
}  // namespace gps::component
