// The application profile: no application object without a registration; strings under the
// application's key in the registry.
#include <plat/base/winerror.h>
#include <plat/sys/app_profile.h>
#include <plat/sys/registry.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Registers a name for one test and removes it again.
struct AppName {
  explicit AppName(const std::string& name) { EXPECT_TRUE(plat::register_application(name)); }
  ~AppName() { plat::register_application(""); }
};

}  // namespace

TEST(AppProfile, NothingWithoutAnApplication) {
  ASSERT_FALSE(plat::has_application());
  EXPECT_FALSE(plat::write_profile_string("Versions", "Ambrel", "x"));
  EXPECT_EQ(plat::get_profile_string("Versions", "Ambrel", "none"), "none");
  HKEY h{};
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quorvel", 0, KEY_QUERY_VALUE, &h), ERROR_FILE_NOT_FOUND);
}

TEST(AppProfile, WritesUnderTheApplicationsKey) {
  AppName app("qvhost");
  EXPECT_EQ(plat::application_name(), "qvhost");
  EXPECT_TRUE(plat::write_profile_string("Versions", "Ambrel", "Ambrel version 25.34"));
  EXPECT_TRUE(plat::write_profile_string("Versions", "Ambrel", "Ambrel version 25.35"));  // replaced
  EXPECT_EQ(plat::get_profile_string("versions", "AMBREL"), "Ambrel version 25.35");
  HKEY h{};
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quorvel\\qvhost\\Versions", 0, KEY_QUERY_VALUE, &h),
            ERROR_SUCCESS);
  char buf[64] = {};
  DWORD type = 0, size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(h, "Ambrel", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_STREQ(buf, "Ambrel version 25.35");
  RegCloseKey(h);

  EXPECT_FALSE(plat::write_profile_string("", "Ambrel", "x"));
  EXPECT_FALSE(plat::write_profile_string("Versions", "", "x"));
  EXPECT_EQ(plat::get_profile_string("Versions", "Missing", "fallback"), "fallback");
  // A name that would reach outside its own key is refused and changes nothing.
  EXPECT_FALSE(plat::register_application("a\\b"));
  EXPECT_FALSE(plat::register_application(std::string("a\nb")));
  EXPECT_EQ(plat::application_name(), "qvhost");
}
