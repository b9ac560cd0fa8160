// The host's logs and the window layer's message spies number their entries from one process-wide
// sequence, so that entries made through different services and windows can be put back in the order
// they were made.
#include <host/framework.h>

#include "../src/gps_services.h"

#include <plat/testing/merged_log.h>
#include <plat/testing/win.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::testing::MergedLog;
using plat::testing::MessageSpy;

class SequenceTest : public plat::testing::WindowTest {};

TEST_F(SequenceTest, SpyAndHostLogEntriesOrderByTheirNumbers) {
  host::HostConfig config;
  config.annotation_component = false;
  host::Host h(config);
  HWND w = CreateWindowExA(0, "Edit", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 20, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  MessageSpy spy(w);
  host::RouteService& routes = h.routes();
  const int32_t route = routes.list().add("Trip");
  const size_t records_before = h.record().size(), route_calls_before = routes.log().size();

  // Interleaved: a window message, a route edit, a GPS host call (recorded by the framework), a message,
  // a route edit.
  SendMessageA(w, WM_USER + 1, 0, 0);
  routes.SetStart(route, 100, 200);
  h.gps_services().BeginCommands(3);
  SendMessageA(w, WM_USER + 2, 0, 0);
  routes.SetFinish(route, 300, 400);

  MergedLog merged;
  merged.add("spy", spy);
  std::vector<host::CallRecord> records(h.record().begin() + static_cast<std::ptrdiff_t>(records_before),
                                        h.record().end());
  merged.add_records("host", records, [](const host::CallRecord& r) { return r.seq; },
                     [](const host::CallRecord& r) { return r.call; });
  plat::SequencedLog<std::string> route_calls = routes.log();
  route_calls.erase(route_calls.begin(), route_calls.begin() + static_cast<std::ptrdiff_t>(route_calls_before));
  merged.add("routes", route_calls);

  // The merged list gives back the order the calls were made in.
  std::vector<std::string> order;
  for (const auto& l : merged.lines()) order.push_back(l.source + ": " + l.text);
  EXPECT_EQ(order, (std::vector<std::string>{"spy: message 0x0401", "routes: SetStart(" + std::to_string(route) + ", 100, 200)",
                                             "host: command menu begin(3)", "spy: message 0x0402",
                                             "routes: SetFinish(" + std::to_string(route) + ", 300, 400)"}))
      << merged.text();
  // The copy of the log kept each entry's number.
  EXPECT_EQ(route_calls.seq(0), routes.log().seq(route_calls_before));
}

}  // namespace
