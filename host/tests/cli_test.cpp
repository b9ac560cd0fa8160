#include <host/cli.h>

#include "qvhost_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

namespace {

using CliResult = qvhost_testing::Result;
constexpr auto run_cli = qvhost_testing::RunQvhost;

// --help prints the help text; no command is a usage error, with the help text on standard error.
TEST(Qvhost, HelpPrintsTheHelpTextAndNoCommandIsAUsageError) {
  CliResult r = run_cli({"--help"});
  EXPECT_EQ(r.rc, host::kExitOk);
  EXPECT_EQ(r.out, host::qvhost_help());
  r = run_cli({});
  EXPECT_EQ(r.rc, host::kExitUsage);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "qvhost: a command is needed\n" + host::qvhost_help());
  EXPECT_NE(host::qvhost_help().find("demo"), std::string::npos);
  EXPECT_NE(host::qvhost_help().find("130 stopped by Ctrl-C"), std::string::npos);
}

TEST(Qvhost, UsageErrorsExitTwoWithAHint) {
  for (auto args : {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"frobnicate"},
                    std::vector<std::string>{"--data"}}) {
    CliResult r = run_cli(args);
    EXPECT_EQ(r.rc, host::kExitUsage) << args[0];
    EXPECT_NE(r.err.find("try qvhost --help"), std::string::npos) << r.err;
  }
}

TEST(Qvhost, DemoOnAMissingDataFolderFails) {
  plat::testing::ScratchDir dir;
  CliResult r = run_cli({"--data", (dir / "nowhere").string(), "demo"});
  EXPECT_EQ(r.rc, host::kExitFailed);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos);
}

// On an empty data folder the environment step still prints; the steps that need data fail under
// their own headings, and the exit status says so.
TEST(Qvhost, DemoOnAnEmptyFolderPrintsEachStepAndFails) {
  plat::testing::ScratchDir dir;
  CliResult r = run_cli({"--data", dir.path().string(), "demo"});
  EXPECT_EQ(r.rc, host::kExitFailed);
  EXPECT_NE(r.out.find("== 1. Environment\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("data folder: " + dir.path().string() + " (exists)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("registry file: "), std::string::npos);
}

TEST(Qvhost, TheProgramExitsWithTheCommandsStatus) {
  std::string cmd = std::string(QVHOST_PATH) + " --bogus 2>/dev/null";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), host::kExitUsage);
}

}  // namespace
