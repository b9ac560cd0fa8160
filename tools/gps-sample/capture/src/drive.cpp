// The drive along a route: the route cut into timed moves along geodesics (and a wait at the stop), then
// sampled once a second; and its NMEA capture.
#include <gps_sample/drive_capture.h>
#include <gps_sample/nmea_writer.h>

#include <sarnex/sarnex.h>

#include <cmath>
#include <cstdio>

namespace gps_sample {

namespace {

constexpr double kKnotsPerKmh = 1.0 / 1.852;

// One stretch of the drive: from `from` to `to` along the geodesic at `kmh`, or (kmh 0) standing at
// `from` for `seconds`.
struct Move {
  geoPoint from{}, to{};
  double km = 0;
  double kmh = 0;
  double heading = 0;
  double start = 0;    // seconds from the drive's start
  double seconds = 0;  // how long it lasts
  int32_t step = 0;
  DrivePhase phase = DrivePhase::kRoute;
};

// Builds the drive's timeline. Moves are appended in driving order and each starts when the one
// before ends, so the order of calls is the order of the drive.
class Planner {
 public:
  // Appends a drive from `from` to `to` at `kmh` (0: passed in no time).
  void Drive(const geoPoint& from, const geoPoint& to, double kmh, int32_t step, DrivePhase phase) {
    Move m;
    m.from = from;
    m.to = to;
    m.km = geoDistance(from, to);
    m.kmh = kmh;
    // Two equal points have no bearing, so an empty move keeps the heading of the last one that
    // had length, or 0 before any.
    m.heading = m.km > 0 ? geoBearing(from, to) : last_heading_;
    if (m.km > 0) last_heading_ = m.heading;
    // 0.5 km at 20 km/h takes 90 s. Without speed or length the move takes 0 s, and the sampling
    // loop in DriveAlong steps over it.
    m.seconds = (kmh > 0 && m.km > 0) ? m.km / kmh * 3600.0 : 0.0;
    m.step = step;
    m.phase = phase;
    Add(m);
  }
  void Wait(const geoPoint& at, double seconds, int32_t step) {
    Move m;
    m.from = m.to = at;
    // kmh stays 0, which tells the sampler to hold the position at `from`; the heading is the one
    // the vehicle arrived with.
    m.heading = last_heading_;
    m.seconds = seconds;
    m.step = step;
    m.phase = DrivePhase::kAtStop;
    Add(m);
  }
  // The spur to the stop and back from the route point `at`.
  void Spur(const geoPoint& at, const geoPoint& stop, double seconds, int32_t step) {
    Drive(at, stop, kSpurKmh, step, DrivePhase::kSpurOut);
    Wait(stop, seconds, step);
    Drive(stop, at, kSpurKmh, step, DrivePhase::kSpurBack);
  }
  double end() const { return end_; }
  const std::vector<Move>& moves() const { return moves_; }
  double last_heading() const { return last_heading_; }

 private:
  void Add(Move m) {
    // Keeps the list free of gaps: a move's start is the sum of all earlier durations, and end_ is
    // the length of the drive so far.
    m.start = end_;
    end_ += m.seconds;
    moves_.push_back(m);
  }
  std::vector<Move> moves_;
  double end_ = 0;
  double last_heading_ = 0;
};

geoPoint Packed(double lat, double lon) {
  geoPoint p{};
  geoPointFromDegrees(lat, lon, &p);
  return p;
}

// 1000 m in 50 s is 72 km/h. A step without distance or time gives 0, which Drive passes in no
// time and which avoids a division by zero.
double StepKmh(const RouteStep& s) { return (s.metres > 0 && s.seconds > 0) ? s.metres / s.seconds * 3.6 : 0.0; }

}  // namespace

bool DriveAlong(const Route& route, const DriveStop* stop, std::vector<DriveFix>* fixes, std::string* why,
                uint32_t start) {
  if (!CheckRoute(route, why)) return false;
  if (stop != nullptr) {
    // Written as "not inside" so that a NaN, for which every comparison is false, is refused too.
    if (!(stop->lat >= -90.0 && stop->lat <= 90.0) || !(stop->lon >= -180.0 && stop->lon <= 180.0)) {
      *why = "the stop lies outside [-90, 90] x [-180, 180]";
      return false;
    }
    if (stop->seconds < 0 || stop->seconds > kMaxDriveSeconds) {
      *why = "the stop's time lies outside 0 .. " + std::to_string(static_cast<long>(kMaxDriveSeconds)) + " s";
      return false;
    }
  }
  std::vector<geoPoint> shape;
  shape.reserve(route.shape.size());
  for (const RoutePoint& p : route.shape) shape.push_back(Packed(p.lat, p.lon));
  const auto count = static_cast<int32_t>(shape.size());

  // Where the spur leaves: the nearest route point, on segment `spur_segment` (0 for a one-point shape).
  geoPoint stop_point{}, spur_from{};
  int32_t spur_segment = -1;
  if (stop != nullptr) {
    stop_point = Packed(stop->lat, stop->lon);
    int32_t segment = 0;
    geoDistanceToLine(stop_point, shape.data(), count, &spur_from, &segment);
    spur_segment = segment;
  }

  Planner plan;
  size_t step = 0;
  // The loop below starts at segment 1, so a spur on segment 0 has to be planned here.
  if (spur_segment == 0) plan.Spur(shape[0], stop_point, stop->seconds, 0);
  for (int32_t k = 1; k < count; ++k) {
    while (step + 1 < route.steps.size() && route.steps[step + 1].shape_start <= k - 1) ++step;
    // `step` is now the last step starting at or before point k - 1. With starts 0, 4, 4, 9 and k
    // = 5 it is step 2, the later of the equal ones. It just moves forward, which relies on starts
    // that never decrease.
    const double kmh = StepKmh(route.steps[step]);
    const auto s = static_cast<int32_t>(step);
    // The segment is cut in two at spur_from, with the spur between the parts. If spur_from is one
    // of its ends, that part has no length and takes no time.
    if (k == spur_segment) {
      plan.Drive(shape[static_cast<size_t>(k - 1)], spur_from, kmh, s, DrivePhase::kRoute);
      plan.Spur(spur_from, stop_point, stop->seconds, s);
      plan.Drive(spur_from, shape[static_cast<size_t>(k)], kmh, s, DrivePhase::kRoute);
    } else {
      plan.Drive(shape[static_cast<size_t>(k - 1)], shape[static_cast<size_t>(k)], kmh, s, DrivePhase::kRoute);
    }
  }
  while (step + 1 < route.steps.size() && route.steps[step + 1].shape_start <= count - 1) ++step;
  // Tested before any fix is made, which also bounds the memory reserved below to 172801 fixes.
  if (plan.end() > kMaxDriveSeconds) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "the drive would last %.0f s, more than the %.0f s a capture may hold", plan.end(),
                  kMaxDriveSeconds);
    *why = buf;
    return false;
  }

  // Rounded up so that the last fix falls at or after the arrival: 90.4 s gives seconds 0 to 91,
  // 92 fixes in all.
  const auto last = static_cast<int64_t>(std::ceil(plan.end()));
  const std::vector<Move>& moves = plan.moves();
  // Filled aside and moved into *fixes at the end, so the refusals above leave the caller's vector
  // as it was.
  std::vector<DriveFix> out;
  out.reserve(static_cast<size_t>(last) + 1);
  // The index of the current move. It never goes back, since time and moves both run forward. A
  // move ending exactly on a second is already left, so that fix belongs to the next move.
  size_t m = 0;
  for (int64_t t = 0; t <= last; ++t) {
    const auto when = static_cast<double>(t);
    while (m < moves.size() && moves[m].start + moves[m].seconds <= when) ++m;
    DriveFix f;
    f.time = start + static_cast<uint32_t>(t);
    geoPoint at{};
    // The last second always gets here, as it is not before the end of the final move. Speed and
    // phase keep their defaults, 0 and kRoute.
    if (m == moves.size()) {  // arrived
      at = shape.back();
      f.heading = plan.last_heading();
      f.step = static_cast<int32_t>(step);
    } else {
      const Move& mv = moves[m];
      at = mv.from;
      // The share of the time gone gives the share of the distance: 45 s into a 90 s move of 0.5
      // km is 0.25 km. mv.seconds can't be 0, because moves without duration were stepped over
      // above.
      if (mv.kmh > 0) geoTargetPoint(mv.from, mv.heading, mv.km * (when - mv.start) / mv.seconds, &at);
      f.kmh = mv.kmh;
      f.heading = mv.heading;
      f.step = mv.step;
      f.phase = mv.phase;
    }
    f.lat = geoPointLatitude(at);
    f.lon = geoPointLongitude(at);
    out.push_back(f);
  }
  *fixes = std::move(out);
  return true;
}

std::string DriveCapture(const std::vector<DriveFix>& fixes) {
  std::string out;
  for (size_t i = 0; i < fixes.size(); ++i) {
    const DriveFix& f = fixes[i];
    NmeaFix n;
    n.time = f.time;
    n.lat = f.lat;
    n.lon = f.lon;
    // 20 km/h becomes about 10.8 knots, the unit NmeaFix takes.
    n.knots = f.kmh * kKnotsPerKmh;
    n.heading = f.heading;
    n.altitude = kDriveAltitude;
    out += NmeaRmc(n) + NmeaGga(n) + NmeaGsa() + NmeaVtg(n);
    if (i % 5 == 0) out += NmeaGsv();
  }
  return out;
}

}  // namespace gps_sample
