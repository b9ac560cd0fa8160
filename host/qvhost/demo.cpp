// `qvhost demo`: the trip on the data folder (host/scenario), then the other sample jobs under "Also on the
// sample data", each numbered after the trip's steps with its lines indented, then a closing summary.
#include <host/cli.h>
#include <host/scenario/indenting_buffer.h>
#include <host/scenario/trip.h>
#include <host/scenario/trip_facts.h>

#include <plat/sys/folders.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "options.h"

namespace host {

namespace {

namespace fs = std::filesystem;
using scenario::StepStatus;

static_assert(std::atomic<bool>::is_always_lock_free);
// Ctrl-C during the demo: a stop request that the trip's running step and the loop over the other steps
// both read. The handler only raises the flag; it is then reset, so a second Ctrl-C ends the process at
// once (a step that does not stop).
extern "C" void OnDemoInterrupt(int) { g_interrupt_requested.store(true); }

// The handler for the demo's run; the one before is put back.
class InterruptScope {
 public:
  InterruptScope() {
    g_interrupt_requested.store(false);
    struct sigaction action {};
    action.sa_handler = OnDemoInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    installed_ = sigaction(SIGINT, &action, &previous_) == 0;
  }
  ~InterruptScope() {
    if (installed_) sigaction(SIGINT, &previous_, nullptr);
  }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// A folder of the run's own files (the trip's capture), removed with everything in it at the end.
class RunFolder {
 public:
  RunFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "qvhost-demo-XXXXXX").string();
    if (ec) pattern = "/tmp/qvhost-demo-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One line of the closing summary.
struct SummaryLine {
  size_t number;        // the step's number in its heading; 0: none (a refused trip)
  std::string heading;  // "Route to it", "Categories", "The trip (DIR/trip.txt)"
  StepStatus status;
  double seconds;
  std::string why;  // a trip step's failure or skip reason
};

const char* StatusText(StepStatus s) {
  switch (s) {
    case StepStatus::Ok:
      return "ok";
    case StepStatus::Failed:
      return "FAILED";
    case StepStatus::Skipped:
      break;
  }
  return "skipped";
}

// "== Summary", one line per step (its number right-aligned, heading, status, seconds, a trip step's
// reason), then the counts and the whole run's seconds.
void PrintSummary(const std::vector<SummaryLine>& lines, double total_seconds, std::ostream& out) {
  size_t digits = 1;
  for (const SummaryLine& l : lines) digits = std::max(digits, std::to_string(l.number).size());
  std::vector<std::string> labels;
  size_t width = 0;
  for (const SummaryLine& l : lines) {
    const std::string number = l.number ? std::to_string(l.number) + ". " : std::string();
    labels.push_back(std::string(l.number ? digits + 2 - number.size() : 0, ' ') + number + l.heading);
    width = std::max(width, labels.back().size());
  }
  int ok = 0, failed = 0, skipped = 0;
  out << "== Summary\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    const SummaryLine& l = lines[i];
    char time[32];
    std::snprintf(time, sizeof time, "%6.1f s", l.seconds);
    const std::string status = StatusText(l.status);
    out << "  " << labels[i] << std::string(width - labels[i].size() + 2, ' ') << status
        << std::string(8 - status.size(), ' ') << time;
    if (!l.why.empty()) out << "  " << l.why;
    out << "\n";
    (l.status == StepStatus::Ok ? ok : l.status == StepStatus::Failed ? failed : skipped)++;
  }
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", total_seconds);
  out << "  " << lines.size() << " steps: " << ok << " ok, " << failed << " FAILED, " << skipped << " skipped, in "
      << time << "\n";
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::atomic<bool> g_interrupt_requested{false};

namespace {

// Every line goes out as soon as it ends while the demo runs (the stream's buffer put in front of
// its own): a second Ctrl-C ends the process at once, and what a redirected output's buffer held would
// be lost. A line goes out whole.
class LineOutBuffer : public std::streambuf {
 public:
  explicit LineOutBuffer(std::ostream& out) : out_(out), to_(out.rdbuf()) { out_.rdbuf(this); }
  ~LineOutBuffer() override {
    out_.rdbuf(to_);
    to_->pubsync();
  }
  LineOutBuffer(const LineOutBuffer&) = delete;
  LineOutBuffer& operator=(const LineOutBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (traits_type::eq_int_type(to_->sputc(traits_type::to_char_type(c)), traits_type::eof())) return traits_type::eof();
    if (traits_type::to_char_type(c) == '\n' && to_->pubsync() != 0) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::streamsize last = n;
    while (last > 0 && s[last - 1] != '\n') --last;  // up to the last line end, then out; the rest waits
    if (last > 0 && (to_->sputn(s, last) != last || to_->pubsync() != 0)) return 0;
    return last + (n > last ? to_->sputn(s + last, n - last) : 0);
  }
  int sync() override { return to_->pubsync(); }

 private:
  std::ostream& out_;
  std::streambuf* to_;
};

}  // namespace

int run_demo(const CommandContext& ctx) {
  // The demo takes no words of its own (qvhost answers its --help before it runs).
  if (std::optional<int> rc = Options("qvhost demo", "").parse(ctx.args, ctx.out, ctx.err)) return *rc;
  InterruptScope interrupt;
  LineOutBuffer line_out(ctx.out);
  const auto demo_start = std::chrono::steady_clock::now();
  std::vector<SummaryLine> summary;
  bool all_ok = true;
  bool trip_ran = false;  // its steps ran ("Components" among them)
  bool trip_ok = false;
  size_t number = 0;

  // The trip, when the data folder describes one.
  const std::string trip_file = (fs::path(ctx.data_dir) / "trip.txt").string();
  std::error_code ec;
  const bool trip_present = fs::exists(trip_file, ec) || ec;  // one that cannot be looked at is refused below
  const std::string trip_label = "The trip (" + trip_file + ")";
  if (!trip_present) {
    ctx.out << "No trip: " << trip_file << " does not exist (scripts/sample-data writes it); only the other "
            << "sample jobs run\n";
  } else {
    scenario::TripFacts facts;
    std::string why;
    RunFolder run_folder;
    if (!scenario::ReadTripFacts(trip_file, &facts, &why)) {
      ctx.out << "The trip is refused: " << why << "\n";
      summary.push_back({0, trip_label, StepStatus::Failed, 0, why});
    } else if (run_folder.path().empty()) {
      why = "no temporary folder for the run's files";
      ctx.out << "The trip cannot run: " << why << "\n";
      summary.push_back({0, trip_label, StepStatus::Failed, 0, why});
    } else {
      trip_ran = true;
      scenario::TripOptions options;
      options.data_dir = ctx.data_dir;
      options.scratch_dir = run_folder.path();
      options.docs_dir = plat::DocumentsFolder();
      options.stop = &g_interrupt_requested;
      const auto start = std::chrono::steady_clock::now();
      try {
        const scenario::TripRecord record = scenario::RunTrip(facts, options, ctx.out);
        for (const scenario::StepOutcome& s : record.steps)
          summary.push_back({++number, s.heading, s.status, s.seconds, s.status == StepStatus::Ok ? std::string() : s.why});
        if (record.steps.empty()) summary.push_back({0, trip_label, StepStatus::Failed, SecondsSince(start), "no step ran"});
        if (scenario::TripSucceeded(record)) trip_ok = true;
      } catch (const std::exception& e) {
        ctx.out << "error: " << e.what() << "\n";
        summary.push_back({0, trip_label, StepStatus::Failed, SecondsSince(start), e.what()});
      }
      ctx.out.flush();
    }
    if (!trip_ok) all_ok = false;
  }

  // Every other step, numbered after the trip's, its lines indented under its heading. After a stop
  // request none of them starts.
  ctx.out << "Also on the sample data\n";
  host::scenario::IndentingBuffer indented_buf(ctx.out.rdbuf());
  std::ostream indented(&indented_buf);
  bool stop_told = false;
  for (const DemoStep& step : demo_steps()) {
    if (trip_ran && step.in_trip) continue;  // the trip's first step ran it
    ++number;
    if (g_interrupt_requested.load()) {
      if (!stop_told) ctx.out << "Stopped (Ctrl-C): the other steps do not run\n";
      stop_told = true;
      summary.push_back({number, step.heading, StepStatus::Skipped, 0, {}});
      continue;
    }
    ctx.out << "== " << number << ". " << step.heading << "\n" << std::flush;
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    try {
      ok = step.run(ctx.data_dir, indented);
    } catch (const std::exception& e) {
      indented << "error: " << e.what() << "\n";
    }
    indented.flush();
    summary.push_back({number, step.heading, ok ? StepStatus::Ok : StepStatus::Failed, SecondsSince(start), {}});
    if (!ok) all_ok = false;
  }

  PrintSummary(summary, SecondsSince(demo_start), ctx.out);
  ctx.out.flush();
  if (g_interrupt_requested.load()) return kExitInterrupted;
  return all_ok ? kExitOk : kExitFailed;
}

}  // namespace host
