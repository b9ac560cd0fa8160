// qvhost register / check / unregister on the test deliverable, run as a program with a registry file
// of its own.
#include <host/cli.h>

#include "qvhost_run.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <plat/com/classreg.h>
#include <plat/sys/fs_fault.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

namespace {

struct CliRun {
  int rc;
  std::string out;  // stdout and stderr
};

CliRun qvhost(const std::string& registry, const std::string& args) {
  std::string cmd = std::string(QVHOST_PATH) + " --registry '" + registry + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, ""};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The method names of the check's lines, in order ("Quorvel.Test.Component.1 #1 Connect = 0x..." -> "Connect").
std::vector<std::string> calls(const std::string& out) {
  std::vector<std::string> names;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    size_t hash = line.find(" #");
    if (hash == std::string::npos) continue;
    size_t start = line.find(' ', hash + 2) + 1;
    names.push_back(line.substr(start, line.find_first_of("( =", start) - start));
  }
  return names;
}

TEST(QvhostComponents, RegisterCheckUnregister) {
  plat::testing::ScratchDir dir;
  std::string reg = (dir / "registry.txt").string();
  CliRun r = qvhost(reg, std::string("register ") + QV_TEST_COMPONENT_PATH);
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("{CF5336F2-0295-40E3-A4E4-44A26E77EF55} Quorvel.Test.Component.1 Quorvel.Test.Component"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("{184D2862-6B56-48F7-B710-F47F4DD5EFE1} Quorvel.Test.Control.1"), std::string::npos);

  r = qvhost(reg, "--data '" + dir.path().string() + "' check Quorvel.Test.Component.1");
  ASSERT_EQ(r.rc, 0) << r.out;
  // The map's annotation component comes first (cookie 1), then the host's events component (cookie 2),
  // each noted with one line.
  EXPECT_EQ(r.out.find("Quorvel.TB2003.Brevand.1 #1 in-process map annotation component = 0x00000000\n"
                       "Quorvel.Host.Events #2 in-process host events component = 0x00000000\n"),
            0u)
      << r.out;
  const std::vector<std::string> expected = {
      "in-process",      "in-process",          "CLSIDFromProgID", "CoCreateInstance", "SetCookie",
      "SetRegistryKey",  "SetProfilePaths",     "SetSettingsPath", "Connect",          "SetTimer",
      "Start",           "Notify",              "GetControlCount", "GetControlInfo",   "SetSite",
      "CreateControlWindow", "AttachControl",   "ActivateControl", "ControlEvent",     "ControlEvent",
      "DestroyControlWindow", "Stop",           "KillTimer",       "Disconnect"};
  // The host's own services are recorded too: the component's timer, set while it starts. With the map,
  // each started component hears that the map-pane set exists (Notify(19)).
  EXPECT_EQ(calls(r.out), expected) << r.out;
  // The test component is #3: the annotation and events components have cookies 1 and 2.
  for (const char* line : {"#3 SetSite = 0x00000000", "#3 CreateControlWindow(240 x 129) = 0x00000000",
                           "#3 DestroyControlWindow = 0x00000000"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  EXPECT_NE(r.out.find("GetControlInfo(0) caption 301 control Quorvel.Test.Control.1"), std::string::npos);
  EXPECT_NE(r.out.find("ControlEvent(1, 4)"), std::string::npos);

  r = qvhost(reg, "check Quorvel.No.Such.1");
  EXPECT_EQ(r.rc, 1);
  // Named with the registry file read and the command that registers into it.
  EXPECT_NE(r.out.find("Quorvel.No.Such.1 is not registered in " + reg +
                       "; register the library that serves it (qvhost --registry " + reg + " register LIBRARY)"),
            std::string::npos)
      << r.out;

  r = qvhost(reg, std::string("unregister ") + QV_TEST_COMPONENT_PATH);
  ASSERT_EQ(r.rc, 0) << r.out;
  std::ifstream in(reg);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Nothing of the registration remains (the component's own settings below HKEY_LOCAL_MACHINE do).
  EXPECT_EQ(text.find("HKEY_CLASSES_ROOT\\Quorvel.Test"), std::string::npos) << text;
  EXPECT_EQ(text.find("CF5336F2"), std::string::npos) << text;
}

// Registering onto a full disk says so, not the library's registration code.
TEST(QvhostComponents, RegisterOnAFullDiskSaysWhy) {
  plat::testing::ScratchDir dir;
  plat::testing::RegistryFile registry((dir / "registry.txt").string());
  plat::ScopedFsFault full([](plat::FsOp op, const std::string&) { return op == plat::FsOp::Write ? ENOSPC : 0; });
  const qvhost_testing::Result r = qvhost_testing::RunQvhost({"register", QV_TEST_COMPONENT_PATH});
  EXPECT_EQ(r.rc, 1) << r.err;
  EXPECT_NE(r.err.find("registry.txt: No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Interface-specific"), std::string::npos) << r.err;
}

// Unregistering what is not registered says so, exits 3 (nothing found) and leaves the registry alone.
TEST(QvhostComponents, UnregisterOfWhatIsNotRegistered) {
  plat::testing::ScratchDir dir;
  const std::string reg = (dir / "registry.txt").string();
  const std::string lib = QV_TEST_COMPONENT_PATH;
  struct Case {
    const char* what;
    const char* registry_text;  // null: no registry file
    const char* said;
  } cases[] = {
      {"no registry file", nullptr, " (the file does not exist)"},
      {"another library's registry", "Quorvel registry, format 1, generation 1\n\n[HKEY_CLASSES_ROOT\\Other.Thing]\n", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(reg);
    if (c.registry_text) std::ofstream(reg) << c.registry_text;
    const CliRun r = qvhost(reg, "unregister " + lib);
    EXPECT_EQ(r.rc, 3) << r.out;
    EXPECT_EQ(r.out.rfind("qvhost: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(std::filesystem::path(lib).filename().string() + " is not registered in " + reg + c.said),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("unregistered"), std::string::npos) << r.out;
    EXPECT_EQ(std::filesystem::exists(reg), c.registry_text != nullptr);
  }
}

TEST(QvhostComponents, LibrariesThatDoNotLoadOrRegister) {
  plat::testing::ScratchDir dir;
  std::string reg = (dir / "registry.txt").string();
  std::string missing = (dir / "libnothing.so").string();
  CliRun r = qvhost(reg, "register '" + missing + "'");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("cannot load " + missing), std::string::npos) << r.out;
  std::string not_lib = dir.write_file("libtext.so", "not a library").string();
  r = qvhost(reg, "unregister '" + not_lib + "'");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find(not_lib), std::string::npos) << r.out;
  // A library that loads but has no registration export: the platform library itself.
  std::string platform = plat::module_file_path(GetModuleHandleA("libquorvel_platform.so"));
  ASSERT_FALSE(platform.empty());
  r = qvhost(reg, "register '" + platform + "'");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find(platform + " has no DllRegisterServer"), std::string::npos) << r.out;
  EXPECT_NE(host::qvhost_help().find("  register LIBRARY..."), std::string::npos);
  EXPECT_NE(host::qvhost_help().find("  unregister LIBRARY..."), std::string::npos);
  EXPECT_NE(host::qvhost_help().find("  check PROGID..."), std::string::npos);
}

}  // namespace
