// route_once: one route as a whole process, the counterpart of one routino-router run in the routing
// bench. It opens a dataset folder (network, speed table, host roads), calculates the route between
// two stops in the given caller's mode (0 distance, 3 time) and prints its steps (point, metres, name)
// and its total, as routino-router prints its route.
//   route_once DIR X1 Y1 X2 Y2 [MODE]      (stops as packed map coordinates)
// Exit codes: 0 a route; 1 no route (the status printed); 2 usage or data error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "route_data.h"

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: route_once DIR X1 Y1 X2 Y2 [MODE]\n");
    return 2;
  }
  routebench::EngineOverData run;
  std::string error;
  if (!run.Open(argv[1], &error)) {
    std::fprintf(stderr, "route_once: %s\n", error.c_str());
    return 2;
  }
  auto number = [&](int i) { return static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)); };
  int16_t mode = argc == 7 ? static_cast<int16_t>(std::atoi(argv[6])) : 0;
  kelvarn::CRouteEngine& e = run.engine;
  e.AddStop(number(2), number(3));
  e.AddStop(number(4), number(5));
  if (!e.CalculateRoute(mode)) {
    std::printf("no route: status %u\n", e.Status());
    return 1;
  }
  for (int32_t i = 0; i < e.GetStepCount(); ++i) {
    uint32_t x = 0, y = 0;
    e.GetStepPoint(i, &x, &y);
    std::printf("%u %u %.0f %s\n", x, y, e.GetStepDistance(i, 3), e.GetStepName(i).c_str());
  }
  std::printf("total %.0f m %u s\n", e.GetRouteDistance(3), e.GetRouteTime());
  return 0;
}
