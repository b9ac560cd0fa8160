// qvhost on damaged copies of the GPS files it reads, each case in a scratch folder of its own: the
// receiver device list beside the program (GPSDevices.qgd missing, random bytes, cut in half) under
// `gps replay --component --panes`, and the sample data's track log (all zero bytes, all 0xFF bytes)
// under `qvhost demo` (its "Play a track log" step). The command's result and exit status stay what they
// were; the file is named with "/" and why it gives nothing, on standard error (the diagnostics stream).
//
// The device list is read from the folder "app" beside the program, so the device-list cases run a copy
// of qvhost in the scratch folder (its libraries found through a "lib" link beside it, as in the build
// tree).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

namespace {

namespace fs = std::filesystem;

const fs::path kGpsSampleData = fs::path(QV_SAMPLE_DATA) / "gps";

struct ChildRun {
  int rc = -1;
  std::string output;  // standard output and standard error
};

// Runs `program` with `args` as a user starts it; both streams into one text.
ChildRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  ChildRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  std::vector<const char*> argv = {program.c_str()};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    execv(program.c_str(), const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) run.output.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.rc = WEXITSTATUS(status);
  return run;
}

std::string RandomBytes(size_t n) {
  std::string out(n, '\0');
  uint32_t seed = 2026;
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

TEST(QvhostGpsDamage, TheDeviceListIsNamedWithWhyItGivesNoReceiver) {
  ASSERT_TRUE(fs::exists(kGpsSampleData / "sample-nmea.log")) << "the sample data's NMEA capture";
  const std::string whole = plat::testing::ScratchDir::read_file(
      (fs::path(QVHOST_PATH).parent_path() / "app" / "GPSDevices.qgd").string());
  ASSERT_FALSE(whole.empty()) << "the build's device list beside qvhost";
  const struct {
    const char* damage;
    bool present;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"missing", false, {}, "the file is missing"},
      {"random bytes", true, RandomBytes(4096), "not a device list (cut or damaged XML): line 1, column "},
      {"cut in half", true, whole.substr(0, whole.size() / 2), "not a device list (cut or damaged XML): line "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    plat::testing::ScratchDir dir;
    const fs::path program = dir.make_dir("host") / "qvhost";
    fs::copy_file(QVHOST_PATH, program);
    fs::create_directory_symlink(fs::canonical(fs::path(QVHOST_PATH).parent_path() / ".." / "lib"), dir / "lib");
    const fs::path app = dir.make_dir("host/app");
    if (c.present) dir.write_file("host/app/GPSDevices.qgd", c.bytes);
    const std::string registry = (dir / "registry.txt").string();
    const ChildRun reg = RunProgram(program.string(), {"--registry", registry, "register", QV_GPS_PATH});
    ASSERT_EQ(reg.rc, 0) << reg.output;
    const std::vector<std::string> command = {"--registry", registry, "--docs", (dir / "docs").string(), "gps",
                                              "replay", (kGpsSampleData / "sample-nmea.log").string(), "--component",
                                              "--panes", "--protocol", "nmea", "--seconds", "1"};
    const ChildRun run = RunProgram(program.string(), command);
    EXPECT_EQ(run.rc, 1) << run.output;
    EXPECT_NE(run.output.find("GPS device list " + (app / "GPSDevices.qgd").string() + ": " + c.why),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("the device list has no receiver of make 2"), std::string::npos) << run.output;
  }
}

// `qvhost demo` on a data folder holding only the sample data's track log, damaged: the "Play a track log"
// step fails as before ("does not play"), and the first record is named with the file and why.
TEST(QvhostGpsDamage, TheTrackLogNamesTheRecordThatDoesNotPlay) {
  const std::string whole = plat::testing::ScratchDir::read_file((kGpsSampleData / "sample.gpl").string());
  ASSERT_GE(whole.size(), 56u) << "the sample data's track log";
  const struct {
    const char* damage;
    char byte;
    const char* why;
  } cases[] = {
      {"all zero bytes", '\0', ": record 1 at offset 0 is all zero bytes (receiver status 0, position 0, 0 at time 0"},
      {"all 0xFF bytes", '\xFF', ": record 1 at offset 0 is all 0xFF bytes (its numbers are not numbers): skipped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    plat::testing::ScratchDir dir;
    dir.make_dir("gps");
    const std::string log = dir.write_file("gps/sample.gpl", std::string(whole.size(), c.byte)).string();
    const ChildRun run = RunProgram(QVHOST_PATH, {"--registry", (dir / "registry.txt").string(), "--docs",
                                                  (dir / "docs").string(), "--data", dir.path().string(), "demo"});
    EXPECT_EQ(run.rc, 1) << run.output;
    const size_t step = run.output.find(". Play a track log\n");
    ASSERT_NE(step, std::string::npos) << run.output;
    const size_t named = run.output.find("warning: track log " + log + c.why, step);
    EXPECT_NE(named, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("error: the track log does not play", step), std::string::npos) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(\. Play a track log +FAILED)"))) << run.output;
    EXPECT_EQ(run.output.find("warning: track log"), run.output.rfind("warning: track log")) << "named once";
  }
}

}  // namespace
