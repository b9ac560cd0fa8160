// The log panes' lists on large log folders. The panes refill their lists at every change of the log
// folder, which changes every second while a log records; this measures those refills against the floor
// of listing the same folder (names, sizes and times) with plat::list_folder alone.
//
// Scratch folders of 1,000 and 10,000 logs of 56 bytes are made under TMPDIR. For each: the floor; the
// Average pane's fill and sort by each of its four columns, through the pane on a headless control; the
// GPS Log pane's refill of its sorted combo box (through its set-log-folder operation). Prints each time
// (best of three) with its ratio to the floor as a ratio line (bench/common/ratio_line.h; no aim is
// set), and the growth from 1,000 to 10,000 logs.
#include <gps/component/control/gps_control.h>
#include <gps/component/panes/average_pane.h>
#include <gps/component/panes/gps_log_pane.h>

#include <plat/com/bstr.h>
#include <plat/sys/fs.h>
#include <plat/win/window.h>

#include "../common/best_time.h"
#include "../common/ratio_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace gps::component;

// Best of three: the folders are large.
template <typename F>
double BestMs3(F&& run) {
  return BestMs(run, 3);
}

std::string MakeFolder(int logs) {
  const char* dir = std::getenv("TMPDIR");
  const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/bench_gps_log_lists." + std::to_string(getpid()) +
                           "." + std::to_string(logs);
  std::filesystem::create_directories(path);
  const std::string record(56, '\0');
  for (int i = 0; i < logs; ++i) std::ofstream(path + "/log" + std::to_string(i * 7919 % logs) + ".gpl") << record;
  return path;
}

struct Times {
  double floor = 0, average[4] = {}, log = 0;
};

Times Measure(const std::string& folder, plat::ComObject<CGpsControl>* control, ControlState& state) {
  Times t;
  t.floor = BestMs3([&] {
    std::vector<plat::FoundFile> found;
    plat::list_folder(folder + "/*.gpl", found);
  });
  const Bstr path(folder.c_str());
  control->GPS_Control_SetLogsPath(path);
  auto* average = static_cast<CAveragePane*>(control->average_pane());
  control->SelectTab(kTabAverage);
  for (int column = 0; column < 4; ++column) {
    state.ListSortColumn = column;
    state.ListSortToggle = 1;
    t.average[column] = BestMs3([&] { average->FillLogList(); });
  }
  control->SelectTab(kTabGpsLog);
  t.log = BestMs3([&] { control->log_pane()->SetLogFolder(folder); });
  control->SelectTab(kTabSettings);
  return t;
}

}  // namespace

int main() {
  HWND top = CreateWindowExA(0, "#32770", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 900, 400, HWND{}, HMENU{},
                             HINSTANCE{}, nullptr);
  plat::ComObject<CGpsControl>* control = nullptr;
  plat::CreateObject(&control);
  HWND window{};
  RECT r{10, 10, 10 + 645, 10 + 96};
  if (!control || control->CreateControlWindow(top, &r, &window) != S_OK) return 1;
  ControlState state{};
  state.StructureSize = sizeof state;
  state.AveragingSupport = 1;
  state.SelectedSubtab = kTabSettings;
  control->GPS_Control_SetState(&state);

  const std::string small = MakeFolder(1000), large = MakeFolder(10000);
  const Times a = Measure(small, control, state), b = Measure(large, control, state);
  const char* columns[] = {"name", "date", "size", "folder"};
  std::printf("gps_log_lists: floor (list_folder) %.2f ms / %.2f ms for 1,000 / 10,000 logs\n", a.floor, b.floor);
  for (const Times* t : {&a, &b}) {
    const std::string data = t == &a ? "1,000 logs" : "10,000 logs";
    for (int c = 0; c < 4; ++c)
      bench::PrintRatio({.bench = "gps_log_lists", .data = data,
                         .compares = std::string("Average fill sorted by ") + columns[c] + " / list_folder",
                         .ours = bench::Ms(t->average[c]), .baseline = bench::Ms(t->floor),
                         .ratio = t->average[c] / t->floor, .aim = bench::NoAim()});
    bench::PrintRatio({.bench = "gps_log_lists", .data = data, .compares = "GPS Log refill / list_folder",
                       .ours = bench::Ms(t->log), .baseline = bench::Ms(t->floor), .ratio = t->log / t->floor,
                       .aim = bench::NoAim()});
  }
  for (int c = 0; c < 4; ++c)
    std::printf("  growth 1,000 to 10,000 logs: Average fill sorted by %-6s %.1fx\n", columns[c],
                b.average[c] / a.average[c]);
  std::printf("  growth 1,000 to 10,000 logs: GPS Log refill %.1fx\n", b.log / a.log);
  std::printf("  floor growth %.1fx\n", b.floor / a.floor);

  control->DestroyControlWindow();
  control->Release();
  DestroyWindow(top);
  std::filesystem::remove_all(small);
  std::filesystem::remove_all(large);
  return 0;
}
