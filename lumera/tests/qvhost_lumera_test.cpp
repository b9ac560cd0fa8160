// The deliverable through qvhost: register (with the installation defaults, once), check (the whole life
// without a find control, exit 0, the saved settings written and left unchanged by a second run), and
// --product; and the registry import beneath it.
#include <plat/base/winerror.h>
#include <plat/sys/registry.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// The result of one run. rc is -1 when the process could not be started or did not exit normally,
// and out holds both output streams.
struct CliRun {
  int rc;
  std::string out;
};

// The command goes through the shell. The registry path is quoted here, but args is inserted as it
// is, so callers must quote paths inside it themselves.
CliRun qvhost(const std::string& registry, const std::string& args) {
  std::string cmd = std::string(QVHOST_PATH) + " --registry '" + registry + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, ""};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose returns a wait status, not an exit code, and WEXITSTATUS has a meaning only when
  // WIFEXITED holds. The pipe has been read to its end by then, so the child is not left blocked
  // on a full pipe.
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cuts one section out of the registry text, from the end of its key name to the next line that
// opens with a bracket, or to the end of the text for the last section. An absent section gives an
// empty string.
std::string saved_settings(const std::string& registry_text) {
  size_t at = registry_text.find("Lumera_Component\\SavedSettings]");
  if (at == std::string::npos) return "";
  size_t end = registry_text.find("\n[", at);
  return registry_text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Every run uses the same registry file, so each step builds on what the one before it wrote and
// the order matters.
TEST(QvhostLumera, RegisterImportsDefaultsOnceAndCheckRunsTheControl) {
  plat::testing::ScratchDir dir;
  const std::string reg = (dir / "registry.txt").string();
  CliRun r = qvhost(reg, std::string("register ") + LUMERA_LIBRARY_PATH);
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("{3FADDC5C-F1C7-4CD6-A192-E226517240A6} Quorvel.TB2003.Lumera_Component.1"), std::string::npos);
  EXPECT_NE(r.out.find("{ACD89E76-5C64-43C0-84C1-D9CE8AE4FA09} Quorvel.TB2003.Lumera_Control.1"), std::string::npos);
  EXPECT_NE(r.out.find("imported the installation defaults"), std::string::npos) << r.out;
  // The same command on the same file: the defaults are there already, so the import must not be
  // reported again.
  r = qvhost(reg, std::string("register ") + LUMERA_LIBRARY_PATH);
  EXPECT_EQ(r.out.find("imported"), std::string::npos) << r.out;

  r = qvhost(reg, "--data '" + dir.path().string() + "' check Quorvel.TB2003.Lumera_Component");
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_EQ(r.out.find("qvhost:"), std::string::npos) << r.out;
  // Each line is looked for on its own, so the loop checks that the calls happened but not their
  // order.
  for (const char* line : {"SetRegistryKey(Software\\Quorvel\\Components\\Quorvel.TB2003.Lumera_Component)",
                           "GetControlInfo(0) caption 201 control Quorvel.TB2003.Lumera_Control.1",
                           "SetSite = 0x00000000", "AttachControl(0, 1) = 0x00000000", "ControlEvent(1, 2)",
                           "DestroyControlWindow = 0x00000000", "Stop", "Disconnect"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  const std::string first = saved_settings(read_file(reg));
  // The closing quote in RADAR_DISTANCE is part of the search text; without it RADAR_DISTANCE_UNIT
  // would satisfy the check too.
  for (const char* value : {"MAPTAG_AUTO", "RADAR_SELECTIONS", "RADAR_DISTANCE\"", "RADAR_DISTANCE_UNIT",
                            "RADAR_INFOMODE", "RADAR_SHOWWARN"})
    EXPECT_NE(first.find(value), std::string::npos) << value << "\n" << first;
  r = qvhost(reg, "--product ABCDEF --data '" + dir.path().string() + "' check Quorvel.TB2003.Lumera_Component");
  ASSERT_EQ(r.rc, 0) << r.out;
  // The comparison means something because the loop above has shown that the first section is not
  // empty.
  EXPECT_EQ(saved_settings(read_file(reg)), first);

  r = qvhost(reg, "--help");
  EXPECT_NE(r.out.find("--product CODE"), std::string::npos);
}

TEST(RegistryImport, MergesKeysAndValuesOrChangesNothing) {
  plat::testing::RegistrySandbox reg("[HKEY_LOCAL_MACHINE\\Software\\A]\n\"Keep\"=dword:00000001\n\"Over\"=\"old\"\n");
  std::string error;
  // The import touches both an existing key and a new one: Over changes from "old" to "new", Keep
  // is not mentioned and must stay, and B\C is created.
  EXPECT_EQ(plat::import_registry_text("[HKEY_LOCAL_MACHINE\\Software\\A]\n\"Over\"=\"new\"\n"
                                       "[HKEY_LOCAL_MACHINE\\Software\\B\\C]\n\"N\"=dword:00000010\n"
                                       "\"H\"=hex(3):01,02\n",
                                       &error),
            ERROR_SUCCESS)
      << error;
  const std::string merged = reg.dump();
  EXPECT_NE(merged.find("\"Keep\"=dword:00000001"), std::string::npos) << merged;
  EXPECT_NE(merged.find("\"Over\"=\"new\""), std::string::npos) << merged;
  EXPECT_NE(merged.find("[HKEY_LOCAL_MACHINE\\Software\\B\\C]"), std::string::npos) << merged;
  // The text opens with a new key D before the line that cannot be parsed. An import that applied
  // lines as it read them would leave D behind, and the dump would differ from the one taken
  // above.
  EXPECT_NE(plat::import_registry_text("[HKEY_LOCAL_MACHINE\\Software\\D]\n\"X\"=dword:1\nnot a line\n", &error),
            ERROR_SUCCESS);
  EXPECT_NE(error.find("line "), std::string::npos) << error;
  EXPECT_EQ(reg.dump(), merged);
}

}  // namespace
