// What it compares: the route report dialog adding a route with its full directions list filled (the
// load through the events, the tree items, every row's cells), and one GPS update's refill of that list,
// against inserting the same rows' texts into a list view directly, in the same run. Printed per route:
// the median time per row of each side and the ratios.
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

#include "../../host/src/router_route.h"

namespace {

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

host::Route BuiltRoute(int legs, int entriesPerLeg) {
  host::Route r;
  r.id = 1;
  r.name = "Built";
  r.calculated = true;
  const uint32_t x0 = 0x7F000000, y0 = 0x6B000000, dx = 0x400;
  int32_t shape = 0, elapsed = 0;
  double km = 0;
  for (int l = 0; l <= legs; ++l) {
    host::RouteStop s;
    s.x = x0 + static_cast<uint32_t>(l * entriesPerLeg * 2) * dx;
    s.y = y0;
    s.name = "Stop " + std::to_string(l + 1);
    if (l == 0) r.start = s;
    else if (l == legs) r.finish = s;
    else r.stops.push_back(s);
    r.result.stops.emplace_back(s.x, s.y);
    r.result.stopOrigins.push_back(l);
  }
  for (int i = 0; i <= legs * entriesPerLeg * 2; ++i)
    r.shape.emplace_back(x0 + static_cast<uint32_t>(i) * dx, y0 + static_cast<uint32_t>(i % 3) * 0x100);
  for (int l = 0; l < legs; ++l) {
    for (int k = 0; k < entriesPerLeg; ++k) {
      host::RouteStep s;
      s.name = "Road " + std::to_string(l) + "." + std::to_string(k);
      s.roadClass = 1 + k % 9;
      s.seconds = 30;
      s.km = 0.5;
      s.x = r.shape[static_cast<size_t>(shape)].first;
      s.y = r.shape[static_cast<size_t>(shape)].second;
      s.shapeStart = shape;
      s.shapeEnd = shape + 2;
      s.leg = l;
      s.elapsedSeconds = elapsed;
      s.elapsedKm = km;
      shape += 2;
      elapsed += 30;
      km += 0.5;
      r.result.steps.push_back(s);
    }
  }
  r.result.km = km;
  r.result.seconds = elapsed;
  return r;
}

// The sample long-leg route, calculated through the routing component; false with a reason.
bool SampleRoute(host::Route* route, std::vector<Place>* places, std::string* why) {
  const std::string data = SAMPLE_DATA;
  *places = host::report::LoadManifestPlaces(data + "/network/manifest.txt");
  const Place* from = nullptr;
  const Place* to = nullptr;
  for (const Place& p : *places) {
    if (p.name == "town.0") from = &p;
  }
  for (int i = 1; from != nullptr && to == nullptr; ++i) {
    const Place* t = nullptr;
    for (const Place& p : *places)
      if (p.name == "town." + std::to_string(i)) t = &p;
    if (t == nullptr) break;
    if (kelvarn::PointDistance(geoPoint{from->x, from->y}, geoPoint{t->x, t->y}) > 40000) to = t;
  }
  if (to == nullptr) {
    *why = "no sample network with two towns 40 km apart in " + data + " (make run makes it)";
    return false;
  }
  HMODULE module = LoadLibraryA(KELVARN_LIBRARY);
  auto reg = module ? reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer"))) : nullptr;
  if (reg == nullptr || reg() != S_OK) {
    *why = "the routing component could not be registered";
    return false;
  }
  host::RouterSession session;
  if (!session.Open(data, why)) return false;
  route->id = 1;
  route->name = "Sample";
  route->start.x = from->x;
  route->start.y = from->y;
  route->start.name = from->name;
  route->finish.x = to->x;
  route->finish.y = to->y;
  route->finish.name = to->name;
  host::HostRouteStatus status;
  if (!host::CalculateHostRoute(session.router(), session.status(), *route, 3, &status) || !status.ok) {
    *why = "no sample route: " + host::HostRouteSentence(status);
    return false;
  }
  return true;
}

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
  std::printf("%-28s %6zu rows  add route %8.2f us/row  GPS refill %8.2f us/row  direct %8.2f us/row  ratios %6.1f %6.1f\n",
              label, rows, a, g, d, d > 0 ? a / d : 0.0, d > 0 ? g / d : 0.0);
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
    std::printf("sample long-leg route        skipped: %s\n", why.c_str());
  return 0;
}
