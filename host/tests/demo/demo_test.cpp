// `qvhost demo` as a user runs it: the trip of DIR/trip.txt first, then the other sample jobs under "Also
// on the sample data" numbered after it, then the closing summary; the exit status; a data folder without
// trip.txt, a refused trip.txt, a missing data folder; a second run the same as the first apart from the
// times; Ctrl-C (exit 130, the steps after it skipped).
#include "../../qvhost/commands.h"
#include "../qvhost_run.h"

#include <host/cli.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

namespace {

namespace fs = std::filesystem;

const fs::path kSampleData = QV_SAMPLE_DATA;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The demo's output taken apart: the step headings in order, where "Also on the sample data" stands
// among them, and the summary's step lines.
struct DemoShape {
  std::vector<std::string> headings;  // "1. Start the host", ...
  size_t also_at = std::string::npos;  // the number of headings before "Also on the sample data"
  struct Line {
    std::string label, status, why;
  };
  std::vector<Line> summary;
  std::string totals;  // "N steps: a ok, b FAILED, c skipped, in T s"
  std::vector<std::string> problems;
};

DemoShape Shape(const std::string& out) {
  static const std::regex summary_line(R"(  +(\S.*\S)  +(ok|FAILED|skipped) +[0-9]+\.[0-9] s(  (.*))?)");
  DemoShape shape;
  bool in_summary = false;
  for (const std::string& line : Lines(out)) {
    if (in_summary) {
      std::smatch m;
      if (std::regex_match(line, m, summary_line)) {
        shape.summary.push_back({m[1], m[2], m[4]});
      } else if (line.rfind("  ", 0) == 0 && line.find(" steps: ") != std::string::npos) {
        shape.totals = line.substr(2);
      } else {
        shape.problems.push_back("not a summary line: " + line);
      }
    } else if (line == "== Summary") {
      in_summary = true;
    } else if (line.rfind("== ", 0) == 0) {
      shape.headings.push_back(line.substr(3));
    } else if (line == "Also on the sample data") {
      if (shape.also_at != std::string::npos) shape.problems.push_back("a second \"Also on the sample data\"");
      shape.also_at = shape.headings.size();
    }
  }
  if (!in_summary) shape.problems.push_back("no \"== Summary\"");
  if (shape.also_at == std::string::npos) shape.problems.push_back("no \"Also on the sample data\"");
  return shape;
}

// The other steps' headings, numbered from `first`, with or without the step the trip runs itself.
std::vector<std::string> OtherHeadings(size_t first, bool trip_ran) {
  std::vector<std::string> headings;
  for (const host::DemoStep& s : host::demo_steps())
    if (!(trip_ran && s.in_trip)) headings.push_back(std::to_string(first++) + ". " + s.heading);
  return headings;
}

// Every heading has its summary line, in the same order, and the totals count them.
void ExpectSummaryOfEveryStep(const DemoShape& shape, const std::vector<std::string>& extra_first = {}) {
  std::vector<std::string> expected = extra_first, got;
  expected.insert(expected.end(), shape.headings.begin(), shape.headings.end());
  for (const auto& l : shape.summary) got.push_back(l.label);
  EXPECT_EQ(got, expected);
  EXPECT_NE(shape.totals.find(std::to_string(shape.summary.size()) + " steps: "), std::string::npos) << shape.totals;
}


// The output as two runs must agree on it: times masked (durations, times of day, dates), and the lines
// of the steps that replay a capture on the real clock for a fixed time left out (how many fixes and
// status lines they show follows the machine's load; their own tests check them), their headings kept.
std::string Comparable(const std::string& out) {
  static const std::regex times(R"([0-9]+\.[0-9] s\b|\b[0-9]{2}:[0-9]{2}:[0-9]{2}\b|\b[0-9]{4}-[0-9]{2}-[0-9]{2}T)");
  static const std::regex real_clock_heading(R"(== [0-9]+\. (GPS panes|GPS through the component|Drive it))");
  std::string kept;
  bool skipping = false;
  for (const std::string& line : Lines(out)) {
    if (line.rfind("== ", 0) == 0 || line == "Also on the sample data") skipping = false;
    if (skipping) continue;
    if (std::regex_match(line, real_clock_heading)) skipping = true;
    kept += std::regex_replace(line, times, "T") + "\n";
  }
  return kept;
}

TEST(QvhostDemo, RunsTheTripThenTheOtherStepsAndSummarisesTheSameWayEachTime) {
  ASSERT_TRUE(fs::exists(kSampleData / "trip.txt")) << "scripts/sample-data writes the trip";
  const qvhost_testing::Result first = qvhost_testing::RunQvhost({"--data", kSampleData.string(), "demo"});
  const DemoShape shape = Shape(first.out);
  EXPECT_TRUE(shape.problems.empty()) << ::testing::PrintToString(shape.problems) << "\n" << first.out;
  ASSERT_NE(shape.also_at, std::string::npos) << first.out;
  ASSERT_GE(shape.also_at, 1u) << "the trip's headings come first\n" << first.out;

  // The trip's steps, numbered from 1: the host's start first, the shut-down last.
  std::vector<std::string> trip(shape.headings.begin(), shape.headings.begin() + shape.also_at);
  for (size_t i = 0; i < trip.size(); ++i)
    EXPECT_EQ(trip[i].rfind(std::to_string(i + 1) + ". ", 0), 0u) << trip[i];
  EXPECT_EQ(trip.front(), "1. Start the host");
  EXPECT_EQ(trip.size(), 7u) << first.out;
  EXPECT_EQ(trip.back(), "7. Shut down");
  EXPECT_EQ(first.rc, host::kExitOk) << first.out;
  // Then the others, "Components" not among them: the trip's start ran it.
  const std::vector<std::string> others(shape.headings.begin() + shape.also_at, shape.headings.end());
  EXPECT_EQ(others, OtherHeadings(trip.size() + 1, true));
  ExpectSummaryOfEveryStep(shape);
  for (const auto& l : shape.summary) {
    if (l.status != "ok") {
      EXPECT_EQ(first.rc, host::kExitFailed) << l.label << " " << l.status;
    }
  }
  EXPECT_EQ(first.out.find("No trip"), std::string::npos);

  // Once the registry file holds the components (the first run wrote it and imported their installation
  // defaults), each run prints the same lines, apart from the times.
  const qvhost_testing::Result second = qvhost_testing::RunQvhost({"--data", kSampleData.string(), "demo"});
  const qvhost_testing::Result third = qvhost_testing::RunQvhost({"--data", kSampleData.string(), "demo"});
  EXPECT_EQ(second.rc, first.rc);
  EXPECT_EQ(third.rc, first.rc);
  EXPECT_EQ(Comparable(third.out), Comparable(second.out));
}

// Data folders without a trip the demo can run: each runs every other step, "Components" among them,
// and says why on one line; the exit status is 1 (the empty folder's steps fail, the refused trip fails).
TEST(QvhostDemo, WithoutARunnableTripRunsTheOtherStepsAndSaysWhy) {
  struct Case {
    const char* name;
    const char* trip;  // null: no trip.txt
    std::string line;  // the line that says why
    bool trip_failed;  // the summary's first line is the trip, FAILED
  };
  const Case cases[] = {
      {"no trip.txt", nullptr, "No trip: ", false},
      {"a refused trip.txt", "start_name = A\nstart_lat = 47\nbogus = 1\n", "The trip is refused: ", true},
  };
  for (const Case& c : cases) {
    plat::testing::ScratchDir dir;
    const std::string trip_file = (dir / "trip.txt").string();
    if (c.trip) dir.write_file("trip.txt", c.trip);
    const qvhost_testing::Result r = qvhost_testing::RunQvhost({"--data", dir.path().string(), "demo"});
    EXPECT_EQ(r.rc, host::kExitFailed) << c.name << "\n" << r.out;
    const size_t at = r.out.find(c.line);
    ASSERT_NE(at, std::string::npos) << c.name << "\n" << r.out;
    const std::string why = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_NE(why.find(c.trip ? std::string("trip.txt line 3: ") : trip_file), std::string::npos) << why;
    const DemoShape shape = Shape(r.out);
    EXPECT_TRUE(shape.problems.empty()) << c.name << ::testing::PrintToString(shape.problems) << "\n" << r.out;
    EXPECT_EQ(shape.also_at, 0u) << c.name;
    EXPECT_EQ(shape.headings, OtherHeadings(1, false)) << c.name;
    ExpectSummaryOfEveryStep(shape, c.trip_failed ? std::vector<std::string>{"The trip (" + trip_file + ")"}
                                                  : std::vector<std::string>{});
    if (c.trip_failed) {
      ASSERT_FALSE(shape.summary.empty());
      EXPECT_EQ(shape.summary.front().status, "FAILED");
      EXPECT_NE(shape.summary.front().why.find("line 3"), std::string::npos);
    }
  }
}

// The help's demo entry, its blanks and line breaks read as one blank: the trip, then every other step
// by its heading.
TEST(QvhostDemo, HelpNamesTheTripAndEveryOtherStep) {
  const std::string help = std::regex_replace(host::qvhost_help(), std::regex("\\s+"), " ");
  EXPECT_NE(help.find(" demo the trip on the sample data (find, route, directions, a stop along the way, a GPS "
                      "drive), then the other sample jobs"),
            std::string::npos)
      << help;
  for (const host::DemoStep& s : host::demo_steps()) EXPECT_NE(help.find(s.heading), std::string::npos) << s.heading;
}

// A data folder whose road network is missing: the trip finds the destination, the route step fails
// with the routing status sentence, the steps that need the route are skipped, and the status is 1.
TEST(QvhostDemo, WithoutTheRoadNetworkTheRouteStepGivesTheRoutingSentence) {
  ASSERT_TRUE(fs::exists(kSampleData / "trip.txt")) << "scripts/sample-data writes the trip";
  plat::testing::ScratchDir dir;
  for (const fs::directory_entry& e : fs::directory_iterator(kSampleData))
    if (e.path().filename() != "network") fs::create_directory_symlink(e.path(), dir / e.path().filename());
  const qvhost_testing::Result r = qvhost_testing::RunQvhost(
      {"--data", dir.path().string(), "--registry", (dir / "registry.txt").string(), "demo"});
  EXPECT_EQ(r.rc, host::kExitFailed) << r.out;
  const std::vector<std::string> lines = Lines(r.out);
  const auto route = std::find(lines.begin(), lines.end(), "== 3. Route to it");
  ASSERT_NE(route, lines.end()) << r.out;
  const auto next = std::find_if(route + 1, lines.end(), [](const std::string& l) { return l.rfind("== ", 0) == 0; });
  const auto why = std::find_if(route + 1, next, [](const std::string& l) { return l.rfind("  failed: ", 0) == 0; });
  ASSERT_NE(why, next) << r.out;
  // The sentence qvhost route prints for a routing status, as the routing component answered it.
  static const std::regex failed("  failed: (no road network is open|no search can take the leg from stop 1 to "
                                 "stop 2 .*)");
  EXPECT_TRUE(std::regex_match(*why, failed)) << *why;
  const DemoShape shape = Shape(r.out);
  EXPECT_TRUE(shape.problems.empty()) << ::testing::PrintToString(shape.problems);
  std::vector<std::string> trip;
  for (const DemoShape::Line& l : shape.summary)
    if (trip.size() < 7) trip.push_back(l.status);
  EXPECT_EQ(trip, (std::vector<std::string>{"ok", "ok", "FAILED", "skipped", "skipped", "skipped", "ok"})) << r.out;
}

TEST(QvhostDemo, AMissingDataFolderExitsOne) {
  plat::testing::ScratchDir dir;
  const qvhost_testing::Result r = qvhost_testing::RunQvhost({"--data", (dir / "missing").string(), "demo"});
  EXPECT_EQ(r.rc, host::kExitFailed);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
}

// Ctrl-C once the first step has begun: the running step ends, no other step starts, the summary
// lists them as skipped, and the status is 130. The program runs as a user starts it.
TEST(QvhostDemo, CtrlCSkipsTheStepsAfterTheRunningOneAndExits130) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    execl(QVHOST_PATH, QVHOST_PATH, "--data", kSampleData.c_str(), "demo", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  FILE* from = fdopen(pipe_fds[0], "r");
  ASSERT_NE(from, nullptr);
  // The demo's handler is in place before its first line; the signal comes once a heading is out.
  std::string out;
  char buf[4096];
  bool sent = false;
  while (fgets(buf, sizeof buf, from)) {
    out += buf;
    if (!sent && std::string(buf).rfind("== ", 0) == 0) {
      ASSERT_EQ(kill(pid, SIGINT), 0);
      sent = true;
    }
  }
  fclose(from);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), host::kExitInterrupted) << out;
  EXPECT_NE(out.find("Stopped (Ctrl-C): the other steps do not run\n"), std::string::npos) << out;
  const DemoShape shape = Shape(out);
  EXPECT_TRUE(shape.problems.empty()) << ::testing::PrintToString(shape.problems) << "\n" << out;
  ASSERT_FALSE(shape.summary.empty()) << out;
  EXPECT_EQ(shape.summary.back().status, "skipped") << out;
  // The steps that never began have no heading; the summary lists them as skipped.
  for (const auto& l : shape.summary) {
    if (std::find(shape.headings.begin(), shape.headings.end(), l.label) == shape.headings.end()) {
      EXPECT_EQ(l.status, "skipped") << l.label;
    }
  }
  EXPECT_LT(shape.headings.size(), shape.summary.size()) << out;
}

}  // namespace

namespace {

// Keeps what it is given and notes a line that was not passed on (synced) before the next character
// came: a stream over a file or pipe holds such a line in its buffer, where a second Ctrl-C loses it.
class LineWatchBuffer : public std::streambuf {
 public:
  std::string text;
  int held_lines = 0;

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (line_pending_) ++held_lines;
    line_pending_ = false;
    text += traits_type::to_char_type(c);
    if (traits_type::to_char_type(c) == '\n') line_pending_ = true;
    return c;
  }
  int sync() override {
    line_pending_ = false;
    return 0;
  }

 private:
  bool line_pending_ = false;
};

}  // namespace

// Every line the demo prints is passed on before the next is printed: with the output in a file, two
// quick Ctrl-Cs (the second ends the process at once) lose none of the lines already printed.
TEST(QvhostDemo, EveryLineIsPassedOnAsItIsPrinted) {
  plat::testing::ScratchDir dir;
  LineWatchBuffer watch;
  std::ostream out(&watch);
  std::ostringstream err;
  host::run_qvhost({"--data", dir.path().string(), "demo"}, out, err);
  EXPECT_NE(watch.text.find("== Summary\n"), std::string::npos) << watch.text;
  EXPECT_EQ(watch.held_lines, 0) << watch.text;
}
