// What it compares: the route report dialog adding a route with its full directions list filled (the
// load through the events, the tree items, every row's cells), and one GPS update's refill of that list,
// against inserting the same rows' texts into a list view directly, in the same run. Printed per route
// as ratio lines (bench/common/ratio_line.h): the median time per row of each side and the ratios.
//
// Routes: a built route of 5,000 entries in 10 legs, and the sample region's long-leg route (skipped with
// a line saying so when the sample data is absent). Run time: a few seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <host/report/report_link.h>
#include <host/route_calculation.h>
#include <kelvarn/geometry.h>
#include <pellastor/report/route_report.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>
#include <plat/win/commctrl.h>

#include "../common/ratio_line.h"
#include "../common/report_routes.h"

namespace {

using bench_report::BuiltRoute;
using bench_report::SampleRoute;

using Clock = std::chrono::steady_clock;
using host::report::Place;

constexpr int kRuns = 5;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

class Site : public pellastor::ReportControlSite {
 public:
  explicit Site(pellastor::CReportEventFirer& f) : firer_(f) {}
  pellastor::CReportEventFirer& Firer() override { return firer_; }
  std::optional<int16_t> StdCtrlHeight() const override { return std::nullopt; }
  std::optional<int16_t> StdMenuFontSize() const override { return std::nullopt; }
  void ShowTurnView() override {}
  void ShowDirectionView() override {}
  bool TurnViewExists() const override { return false; }
  void UpdateTurnView(const pellastor::CRouteLine&, const pellastor::GpsPosition&, int32_t) override {}

 private:
  pellastor::CReportEventFirer& firer_;
};

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void Compare(const char* label, const host::Route& route, const std::vector<Place>& places) {
  host::report::ReportLink link;
  link.container().routes[1] = route;
  link.container().places = places;
  link.container().activeRoute = 1;
  link.container().position = route.result.steps.empty()
                                  ? std::make_pair(route.start.x, route.start.y)
                                  : std::make_pair(route.result.steps[route.result.steps.size() / 2].x,
                                                   route.result.steps[route.result.steps.size() / 2].y);
  HWND top = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 400, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  Site site(link.firer());
  std::vector<double> add, gps, direct;
  size_t rows = 1;
  for (int run = 0; run <= kRuns; ++run) {
    pellastor::CRouteReport report(&site);
    report.CreateReport(CWnd::FromHandle(top));
    report.MoveWindow(0, 0, 1000, 380);
    report.Settings().m_itinColumns = {{16, 36}, {19, 200}, {2, 80}, {4, 80}, {21, 100}, {20, 90}};
    report.Settings().m_bFullListOnRouteEntry = true;
    report.InitializeWindow();
    const Clock::time_point t0 = Clock::now();
    report.AddRoute(1);
    report.SetActiveRoute(1);
    const Clock::time_point t1 = Clock::now();
    report.SetGPSTrackingStatus(true);  // runs one GPS update
    const Clock::time_point t2 = Clock::now();
    const std::vector<plat::win::ListRow> shown = plat::win::ListViewRows(report.List().GetSafeHwnd());
    rows = std::max<size_t>(shown.size(), 1);
    // The baseline: the same texts into a plain list view.
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 600, 300, top, HMENU{}, HINSTANCE{}, nullptr);
    for (int c = 0; c < 6; ++c) {
      LVCOLUMNA col{};
      col.mask = LVCF_WIDTH;
      col.cx = 80;
      SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    const Clock::time_point t3 = Clock::now();
    for (size_t r = 0; r < shown.size(); ++r) {
      for (size_t c = 0; c < shown[r].texts.size(); ++c) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(r);
        item.iSubItem = static_cast<int>(c);
        item.pszText = const_cast<char*>(shown[r].texts[c].c_str());
        SendMessageA(list, c == 0 ? LVM_INSERTITEMA : LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      }
    }
    const Clock::time_point t4 = Clock::now();
    DestroyWindow(list);
    report.DestroyWindow();
    if (run == 0) continue;  // warm-up
    add.push_back(Ms(t0, t1));
    gps.push_back(Ms(t1, t2));
    direct.push_back(Ms(t3, t4));
  }
  DestroyWindow(top);
  const double a = Median(add) / rows * 1000, g = Median(gps) / rows * 1000, d = Median(direct) / rows * 1000;
  const std::string data = std::string(label) + ", " + std::to_string(rows) + " rows";
  bench::PrintRatio({.bench = "report", .data = data, .compares = "add route with its list / direct list fill",
                     .ours = bench::Us(a), .baseline = bench::Us(d), .ratio = a / d, .aim = bench::NoAim()});
  bench::PrintRatio({.bench = "report", .data = data, .compares = "GPS update refill / direct list fill",
                     .ours = bench::Us(g), .baseline = bench::Us(d), .ratio = g / d, .aim = bench::NoAim()});
}

}  // namespace

int main() {
  Compare("built route (5,000 entries)", BuiltRoute(10, 500), {});
  host::Route sample;
  std::vector<Place> places;
  std::string why;
  if (SampleRoute(&sample, &places, &why))
    Compare("sample long-leg route", sample, places);
  else
    bench::PrintSkipped("report", "sample long-leg route", "add route with its list / direct list fill", why);
  return 0;
}
