// The Status and Satellite Info panes' pure rules: the digit split, the speed conversion, the fix look
// and the list lines.
#include <gps/component/panes/status_pane.h>

#include <gps/engine/units.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace gps::component {

// Cuts to tenths without rounding up: 12.34 becomes 123 tenths, so 12 and 3. Values that are not
// finite or whose whole part would not fit an int32_t give no pair.
std::optional<DigitPair> SplitTenths(double v, bool heading) {
  if (!std::isfinite(v)) return std::nullopt;
  constexpr double kLimit = static_cast<double>(std::numeric_limits<int32_t>::max());
  if (v >= 0) {
    // The small addend keeps a product that lands a hair below a whole tenth from losing that
    // tenth.
    double t = std::floor(v * 10 + 1e-6);
    if (t / 10 >= kLimit) return std::nullopt;
    // Wraps at 360.0 degrees: 365.2 is 3652 tenths, which leaves 52 and gives 5 and 2.
    if (heading) t = std::fmod(t, 3600.0);
    const auto tenths_total = static_cast<int64_t>(t);
    return DigitPair{static_cast<int32_t>(tenths_total / 10), static_cast<int32_t>(tenths_total % 10)};
  }
  if (v <= -kLimit) return std::nullopt;
  const double whole = std::trunc(v);
  // The tenths of a negative value are positive: -3.27 gives -3 and 2.
  return DigitPair{static_cast<int32_t>(whole), static_cast<int32_t>(std::trunc((whole - v) * 10))};
}

double ConvertSpeed(double speed, int from, int to) {
  if (from < 0 || from > 2) from = 0;
  if (to < 0 || to > 2) to = 0;
  if (from == to) return speed;
  // Each pair of units has its own number, from * 3 + to. Equal pairs have already returned, so
  // the default can only be 7, from 2 to 1.
  switch (from * 3 + to) {
    case 0 * 3 + 1: return speed * kMphPerKmh;
    case 0 * 3 + 2: return speed * kKnotsPerKmh;
    case 1 * 3 + 0: return speed * kKmhPerMph;
    case 1 * 3 + 2: return speed * kKnotsPerMph;
    case 2 * 3 + 0: return speed / kKnotsPerKmh;
    default: return speed / kKnotsPerMph;  // knots -> mph
  }
}

FixLook FixLookOf(int status) {
  switch (status) {
    case 1: return {kClipAcquiring, "Acquiring"};
    case 2: return {kClip2D, "2-D"};
    case 3: return {kClip3D, "3-D"};
    case 4: return {kClip2D, "2-D DGPS"};
    case 5: return {kClip3D, "3-D DGPS"};
    default: return {kClipNoGps, "No GPS"};
  }
}

std::string SatelliteLine(int prn, int elevation, int azimuth, int snr) {
  char line[64];
  std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d", prn, elevation, azimuth, snr);
  return line;
}

std::string ChannelLine(int prn, int status) {
  char line[32];
  // Each of the four low bits has a fixed place, with a dash when clear: status 5 gives N-T-.
  std::snprintf(line, sizeof line, "%d\t%c%c%c%c", prn, (status & 1) ? 'N' : '-', (status & 2) ? 'E' : '-',
                (status & 4) ? 'T' : '-', (status & 8) ? 'D' : '-');
  return line;
}

}  // namespace gps::component
