// A drive along a calculated route, as a GPS receiver would report it, for replaying through the GPS
// component: the route (read from the JSON form `qvhost route --json` prints, or filled by a host from
// its own route object), the drive (one fix a second), and its NMEA 0183 capture.
//
// The route form (ROUTE.json), one object:
//   {"status": 0, "steps": [STEP, ...], "metres": M, "seconds": S, "shape": [[LAT, LON], ...]}
//   STEP = {"name": "...", "metres": M, "seconds": S, "shape_start": I, "shape_end": J, ...}
// Shape points are degrees (WGS 84). A step covers shape points I..J (both included); steps come in
// route order (I never decreases). Other members of the object and of each step ("heading", "class",
// "point", ... as qvhost prints them) are read as JSON and otherwise ignored. A "status" other than 0 is
// the form of a failed calculation and is refused with its "message". Names are Windows-1252 bytes as
// qvhost writes them: bytes 0x80-0xFF stand as they are, and a \u escape must be below \u0100 (that
// byte). Refused, with the reason and (for a syntax fault) the byte offset: anything that is not JSON
// (trailing text, a repeated member, a nesting deeper than 16, a number out of double range), a missing
// or mistyped member, a shape index that is not a whole number or lies outside the shape, steps out of
// order, a negative or non-finite distance or time, a latitude outside [-90, 90] or a longitude outside
// [-180, 180], no step or no shape point, or a file over kMaxRouteFileBytes.
//
// The drive, from kDriveStartTime, one fix a second:
// - each shape segment (points k-1 to k) is driven along its geodesic at the average speed (metres /
//   seconds) of the step in effect at point k-1: the last step whose shape_start is at or before it (the
//   first step before the first step's start). A segment between one step's end and the next step's start
//   belongs to the step before, whose distance counts it. A step of 0 m or 0 s is passed in no time;
// - a stop pulls off from the route point nearest to it (the first such point along the route) at
//   kSpurKmh along the geodesic to the stop, stays there the stop's seconds at speed 0, comes back the
//   same way at kSpurKmh and goes on along the route;
// - the fixes fall on whole seconds 0, 1, ..., up to the first whole second at or after the end of the
//   drive; the last is the route's last shape point at speed 0.
// A drive longer than kMaxDriveSeconds is refused.
//
// The capture: per fix RMC, GGA, GSA and VTG, and GSV (two sentences) on every fifth fix from the first
// (nmea_writer.h), altitude kDriveAltitude.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gps_sample {

// ---- The route --------------------------------------------------------------------------------------

struct RouteStep {
  std::string name;         // Windows-1252
  double metres = 0;        // the step's distance
  double seconds = 0;       // the step's time
  int32_t shape_start = 0;  // first shape point of the step
  int32_t shape_end = 0;    // last shape point of the step (included)
};

struct RoutePoint {
  double lat = 0;  // degrees
  double lon = 0;
};

struct Route {
  std::vector<RouteStep> steps;
  std::vector<RoutePoint> shape;
  double metres = 0;   // the route's distance
  double seconds = 0;  // the route's time
};

inline constexpr size_t kMaxRouteFileBytes = size_t{32} << 20;

// True when the route can be driven; otherwise false with the reason ("step 3: shape_end 120 lies
// outside the shape's 96 points").
bool CheckRoute(const Route& route, std::string* why);
// Parses the route form; `name` (the file's name) prefixes the reasons ("ROUTE.json: byte 17: ...").
bool ParseRouteJson(std::string_view text, const std::string& name, Route* route, std::string* why);
// Reads and parses a file; the reasons start with `path`.
bool ReadRouteJson(const std::string& path, Route* route, std::string* why);
// The JSON string of Windows-1252 bytes as the route form (and qvhost) writes it: '"' and '\\' escaped,
// bytes below 0x20 as \u00XX, every other byte as it is.
std::string JsonString(const std::string& bytes);
// The route form of a route, one line with a final LF: status 0, the steps with name, metres, seconds,
// shape_start and shape_end, the totals, the shape with seven decimals. ParseRouteJson reads it back.
std::string RouteJson(const Route& route);

// ---- The drive --------------------------------------------------------------------------------------

inline constexpr uint32_t kDriveStartTime = 1015218367;  // 2002-03-04 05:06:07 UTC, the first fix
inline constexpr double kSpurKmh = 20.0;                 // speed to and from a stop
inline constexpr double kDriveAltitude = 450.0;          // metres, every fix
inline constexpr double kMaxDriveSeconds = 172800.0;     // two days

// A stop beside the route.
struct DriveStop {
  double lat = 0, lon = 0;  // degrees
  int32_t seconds = 0;      // time spent there, 0 .. kMaxDriveSeconds
};

enum class DrivePhase : int32_t {
  kRoute = 0,     // on the route's shape
  kSpurOut = 1,   // pulling off towards the stop
  kAtStop = 2,    // standing at the stop
  kSpurBack = 3,  // coming back to the route
};

struct DriveFix {
  uint32_t time = 0;        // seconds since 1970-01-01 00:00 UTC
  double lat = 0, lon = 0;  // degrees
  double kmh = 0;           // speed
  double heading = 0;       // degrees clockwise from true north, of the geodesic being driven
  int32_t step = 0;         // the route step in effect (the one the spur leaves from, on the spur)
  DrivePhase phase = DrivePhase::kRoute;
};

// The fixes of a drive along `route` from `start`, with the stop when `stop` is given. False with the
// reason when the route fails CheckRoute, the stop lies outside [-90, 90] x [-180, 180] or its seconds
// outside 0 .. kMaxDriveSeconds, or the drive would last longer than kMaxDriveSeconds.
bool DriveAlong(const Route& route, const DriveStop* stop, std::vector<DriveFix>* fixes, std::string* why,
                uint32_t start = kDriveStartTime);

// The NMEA capture of the fixes (see above).
std::string DriveCapture(const std::vector<DriveFix>& fixes);

}  // namespace gps_sample
