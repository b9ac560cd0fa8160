// The report dialog under test: a control stand-in that fires through the test container, a host window
// and the report made from its template with a fixed set of itinerary and waypoint columns.
#pragma once

#include <pellastor/report/route_report.h>

#include "../controls/fake_owner.h"
#include "../report_fixture.h"

#include <plat/testing/win.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pellastor::testing {

class FakeControlSite : public ReportControlSite {
 public:
  explicit FakeControlSite(CReportEventFirer& firer) : firer_(firer) {}
  CReportEventFirer& Firer() override { return firer_; }
  std::optional<int16_t> StdCtrlHeight() const override { return std::nullopt; }
  std::optional<int16_t> StdMenuFontSize() const override { return std::nullopt; }
  void ShowTurnView() override { log.push_back("turn view"); }
  void ShowDirectionView() override { log.push_back("direction view"); }
  bool TurnViewExists() const override { return turn_view; }
  void UpdateTurnView(const CRouteLine& route, const GpsPosition& gps, int32_t row) override {
    log.push_back("update " + std::to_string(route.m_nKey) + " " + std::to_string(gps.leg) + "," +
                  std::to_string(gps.entry) + " row " + std::to_string(row));
  }
  std::vector<std::string> log;
  bool turn_view = false;

 private:
  CReportEventFirer& firer_;
};

class ReportTest : public plat::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    host.MoveWindow(0, 0, 800, 400);
    report = std::make_unique<CRouteReport>(&site);
    ASSERT_TRUE(report->CreateReport(&host));
    report->MoveWindow(0, 0, 700, 280);
    report->ShowWindow(SW_SHOW);
    CReportSettings& s = report->Settings();
    s.m_itinColumns = {{16, 36}, {19, 200}, {2, 80}, {4, 80}, {21, 100}, {20, 90}};
    s.m_wyptColumns = {{16, 36}, {12, 160}, {13, 200}};
    report->InitializeWindow();
  }
  void TearDown() override {
    report.reset();
    WindowTest::TearDown();
  }
  // Adds a route to the container and to the report.
  void Add(const CRouteLine& route) {
    wired.container->routes[route.m_nKey] = route;
    report->AddRoute(route.m_nKey);
  }
  // The list's rows, one string per row: the cells joined by "|".
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (const auto& row : plat::win::ListViewRows(report->List().GetSafeHwnd())) {
      std::string line;
      for (size_t i = 0; i < row.texts.size(); ++i) line += (i ? "|" : "") + row.texts[i];
      out.push_back(line);
    }
    return out;
  }
  // The column of one type in each row.
  std::vector<std::string> Column(size_t index) const {
    std::vector<std::string> out;
    for (const auto& row : plat::win::ListViewRows(report->List().GetSafeHwnd()))
      out.push_back(index < row.texts.size() ? row.texts[index] : "");
    return out;
  }
  void Select(HTREEITEM item) {
    report->Tree().SelectItem(item);
    report->ShowTreeSelection(item, false);
  }
  size_t Count(DISPID id) const {
    size_t n = 0;
    for (DISPID d : wired.container->log) n += d == id;
    return n;
  }

  Wired wired;
  FakeControlSite site{wired.owner->firer};
  HostDialog host;
  std::unique_ptr<CRouteReport> report;
};

}  // namespace pellastor::testing
