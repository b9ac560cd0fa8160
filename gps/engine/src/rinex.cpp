// RINEX 2 observation and navigation writers and the logging controller (see <gps/engine/rinex.h>).
#include <gps/engine/device.h>
#include <gps/engine/gps_time.h>
#include <gps/engine/manager.h>
#include <gps/engine/rinex.h>

#include <plat/sys/clock.h>
#include <plat/sys/path.h>

#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdarg>
#include <ctime>

namespace gps {

namespace {

// Formats GPS measurements and ephemerides as RINEX 2 text and runs a log made of two files, one
// for observations and one for navigation. The formatting functions build strings of fixed-width
// columns, and RinexFile writes them out and keeps the first write error. CRinexLogControl ties
// these together: Start opens both files, Tick decides when an epoch is due, WriteEpoch copies
// data from the device and writes it, and Stop closes the files. The observation header is held
// back until the first epoch supplies its time.
void Appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string& out, const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, not what it stored, so a 300-character result is
  // appended as the 255 characters that fit.
  if (n > 0) out.append(buf, static_cast<size_t>(n < static_cast<int>(sizeof(buf)) ? n : sizeof(buf) - 1));
}

// A header line: the content cut or padded to 60 columns, then the label.
void HeaderLine(std::string& out, const std::string& content, const char* label) {
  std::string line = content.substr(0, 60);
  line.resize(60, ' ');
  Appendf(line, "%-20.20s", label);
  out += line;
  out += '\n';
}

std::string Fields(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Fields(const char* format, ...) {
  char buf[128];
  va_list args;
  va_start(args, format);
  // Text beyond 127 characters is cut, which leaves ample room for the 60 columns HeaderLine
  // keeps.
  std::vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  return buf;
}

void PgmLine(std::string& out, const std::string& runDate) {
  HeaderLine(out, Fields("%-20s%-20s%-20.20s", "Quorvel GPS V3.1", "Quorvel", runDate.c_str()), "PGM / RUN BY / DATE");
}

// "%14.3f" with the two blank indicator digits, or 16 blanks for a value that cannot be written.
void Observation(std::string& out, double v) {
  // 1e10 would need 11 digits, a point and 3 decimals, 15 characters in a 14-column field, and
  // would shift the columns after it.
  if (!std::isfinite(v) || std::fabs(v) >= 1e10) {
    out.append(16, ' ');
    return;
  }
  Appendf(out, "%14.3f  ", v);
}

// "%19.11E", 0 for a value that is not finite.
void NavValue(std::string& out, double v) { Appendf(out, "%19.11E", std::isfinite(v) ? v : 0.0); }

void NavLine(std::string& out, std::initializer_list<double> values) {
  // Three blanks and four 19-column values give a 79-column line.
  out += "   ";
  for (double v : values) NavValue(out, v);
  out += '\n';
}

}  // namespace

RinexTime RinexTimeOf(double week, double timeOfWeek) {
  RinexTime t;
  // Bad input yields a default RinexTime. The upper limit on week also keeps the cast to int32_t
  // in range.
  if (!std::isfinite(week) || !std::isfinite(timeOfWeek) || week < 0 || week > 1e6) return t;
  // Rounding to the 7 printed decimals comes before the conversion so that the carry happens
  // there: 59.99999998 becomes 60.0, which is minute 1, second 0.
  const double rounded = std::round(timeOfWeek * 1e7) / 1e7;
  const CalendarTime c = GpsTimeToCalendar(GpsTime{static_cast<int32_t>(week), rounded});
  t.year = c.year;
  t.month = c.month;
  t.day = c.day;
  t.hour = c.hour;
  t.minute = c.minute;
  // Splitting off the seconds can bring back tiny floating-point errors, hence the second
  // rounding.
  t.seconds = std::round(c.seconds * 1e7) / 1e7;
  if (t.seconds >= 60.0) t.seconds = 59.9999999;  // never printed as 60
  return t;
}

std::string RinexObservationHeader(double x, double y, double z, int32_t intervalSeconds, const std::string& runDate,
                                   const RinexTime* first) {
  std::string out;
  // The title is split over two fields that join up as OBSERVATION DATA, and the widths 6, 14, 1,
  // 19, 1 and 19 fill the 60 columns.
  HeaderLine(out, Fields("%6d%14s%1s%-19s%1s%-19s", 2, "", "O", "BSERVATION DATA", "G", " (GPS)"), "RINEX VERSION / TYPE");
  PgmLine(out, runDate);
  HeaderLine(out, "xxxx", "MARKER NAME");
  HeaderLine(out, "xxxx", "MARKER NUMBER");
  HeaderLine(out, Fields("%-20s%-40s", "PostPro", "Quorvel"), "OBSERVER / AGENCY");
  HeaderLine(out, Fields("%-20s%-20s%-20s", "1234", "Skelloran", "0.0"), "REC # / TYPE / VERS");
  HeaderLine(out, Fields("%-20s%-20s", "xxxx", "xxxx"), "ANT # / TYPE");
  // A coordinate of 1e9 would take 15 characters in a 14-column field, so such values and
  // non-finite ones are written as 0.
  auto fit = [](double v) { return std::isfinite(v) && std::fabs(v) < 1e9 ? v : 0.0; };
  HeaderLine(out, Fields("%14.4f%14.4f%14.4f", fit(x), fit(y), fit(z)), "APPROX POSITION XYZ");
  HeaderLine(out, Fields("%14.4f%14.4f%14.4f", 0.0, 0.0, 0.0), "ANTENNA: DELTA H/E/N");
  HeaderLine(out, Fields("%6d%6d", 1, 0), "WAVELENGTH FACT L1/2");
  // The order C1, L1, D1 must match the order in which RinexEpochText writes the values.
  HeaderLine(out, Fields("%6d%6s%6s%6s", 3, "C1", "L1", "D1"), "# / TYPES OF OBSERV");
  HeaderLine(out, Fields("%6d", intervalSeconds), "INTERVAL");
  // Stop passes null when no epoch was ever written, and the line is then left out.
  if (first)
    HeaderLine(out, Fields("%6d%6d%6d%6d%6d%12.6f", first->year, first->month, first->day, first->hour, first->minute, first->seconds),
               "TIME OF FIRST OBS");
  HeaderLine(out, "", "END OF HEADER");
  return out;
}

std::string RinexEpochText(const RinexEpoch& e) {
  std::string out;
  // Filtering comes first so that the printed count, the satellite list and the value lines all
  // cover the same satellites.
  std::vector<const RinexObservation*> listed;
  for (const RinexObservation& s : e.satellites)
    if (s.prn >= 1 && s.prn <= 32) listed.push_back(&s);
  const RinexTime& t = e.time;
  Appendf(out, " %02d%3d%3d%3d%3d%11.7f   %3d", t.year % 100, t.month, t.day, t.hour, t.minute, t.seconds,
          static_cast<int>(listed.size()));
  for (size_t i = 0; i < listed.size(); ++i) {
    // The 32 blanks equal the width of the text before the first satellite, so continued entries
    // line up. With 14 satellites, 12 go on the first line and 2 on the next.
    if (i > 0 && i % 12 == 0) out += "\n" + std::string(32, ' ');
    Appendf(out, "G%2d", listed[i]->prn);
  }
  out += '\n';
  for (const RinexObservation* s : listed) {
    Observation(out, s->c1);
    Observation(out, s->l1);
    Observation(out, s->d1);
    out += '\n';
  }
  return out;
}

std::string RinexNavigationHeader(const std::string& runDate) {
  std::string out;
  HeaderLine(out, Fields("%6d%14s%1s%-19s%20s", 2, "", "N", ": GPS NAV DATA", ""), "RINEX VERSION / TYPE");
  PgmLine(out, runDate);
  HeaderLine(out, "", "END OF HEADER");
  return out;
}

double RinexFitHours(int32_t fitFlag, int32_t iodc) {
  // A zero flag means 4 hours whatever iodc is. Otherwise iodc picks the span, and a value in none
  // of the ranges gives 6: with the flag set, 250 gives 14 and 300 gives 6.
  if (fitFlag == 0) return 4;
  if (iodc >= 240 && iodc <= 247) return 8;
  if ((iodc >= 248 && iodc <= 255) || iodc == 496) return 14;
  if ((iodc >= 497 && iodc <= 503) || (iodc >= 1021 && iodc <= 1023)) return 26;
  if (iodc >= 504 && iodc <= 510) return 50;
  if (iodc == 511 || (iodc >= 752 && iodc <= 756)) return 74;
  if (iodc >= 757 && iodc <= 763) return 98;
  return 6;
}

std::string RinexNavigationRecord(const GpsEphemeris& e) {
  std::string out;
  const RinexTime toc = RinexTimeOf(e.week, e.toc);
  // A number outside 0 to 99 would break the two-column field, so 0 is written instead.
  const int prn = e.prn >= 0 && e.prn <= 99 ? e.prn : 0;
  // This prefix takes 22 columns, and with three 19-column values the line is 79 wide, the same as
  // a full NavLine.
  Appendf(out, "%2d %02d%3d%3d%3d%3d%5.1f", prn, toc.year % 100, toc.month, toc.day, toc.hour, toc.minute, toc.seconds);
  NavValue(out, e.af0);
  NavValue(out, e.af1);
  NavValue(out, e.af2);
  out += '\n';
  NavLine(out, {static_cast<double>(e.iode), e.crs, e.deltaN, e.m0});
  NavLine(out, {e.cuc, e.e, e.cus, e.sqrtA});
  NavLine(out, {e.toe, e.cic, e.omega0, e.cis});
  NavLine(out, {e.i0, e.crc, e.omega, e.omegaDot});
  NavLine(out, {e.idot, static_cast<double>(e.codesOnL2), static_cast<double>(e.week), static_cast<double>(e.l2PFlag)});
  NavLine(out, {e.accuracy, static_cast<double>(e.health), e.tgd, static_cast<double>(e.iodc)});
  NavLine(out, {e.transmitTime, RinexFitHours(e.fitInterval, e.iodc)});
  return out;
}

std::string RinexRunDate(int64_t utcMs) {
  static const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t secs = static_cast<std::time_t>(utcMs / 1000);
  std::tm t{};
  gmtime_r(&secs, &t);
  // The longest result, such as 31-Dec-99 23:59:59, has 18 characters and fits the 20-column date
  // field of PgmLine.
  return Fields("%d-%s-%02d %02d:%02d:%02d", t.tm_mday, kMonths[t.tm_mon % 12], t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
}

std::string RinexNavigationName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  // A dot counts as an extension only after the last separator: logs/run.obs becomes logs/run.sat,
  // while logs.d/run becomes logs.d/run.sat.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name.substr(0, dot) + ".sat";
  return name + ".sat";
}

bool RinexEpochOf(const CGpsDevice& d, RinexEpoch* out) {
  // Week and time of week come from the same source, the raw epoch when it is set, so the two are
  // not mixed.
  const double week = d.m_rawEpoch.set ? d.m_rawEpoch.week : d.m_dGpsWeek;
  const double tow = d.m_rawEpoch.set ? d.m_rawEpoch.timeOfWeek : d.m_dGpsTimeOfWeek;
  out->time = RinexTimeOf(week, tow);
  out->satellites.clear();
  // The device's count is clamped so that the loop stays within the channel array.
  const int n = d.m_nChanCount < 0 ? 0 : (d.m_nChanCount > kMaxChannels ? kMaxChannels : d.m_nChanCount);
  for (int k = 0; k < n; ++k) {
    const GpsChannel& c = d.m_channels[static_cast<size_t>(k)];
    // One set bit of 0xE5 is enough to drop the channel: flags 0x04 are rejected, while 0x12
    // passes.
    if (c.prn < 1 || c.prn > 32 || (c.measurementFlags & 0xE5) != 0) continue;
    out->satellites.push_back(RinexObservation{c.prn, c.pseudorange, c.carrierPhase, c.doppler});
  }
  // On false, *out has still been overwritten, so the caller must not use it.
  return !out->satellites.empty() && out->time.year != 0;
}

bool RinexFile::Open(const std::string& name) {
  // Closing the previous file may record a write error, which is why m_writeError is cleared after
  // this call and not before it.
  Close();
  const plat::MappedPath mapped = plat::map_path(name);
  m_file = mapped.error == 0 ? std::fopen(mapped.path.c_str(), "w") : nullptr;
  m_failed = m_file == nullptr;
  m_error = m_failed ? "Could Not get file: " + name : std::string();
  m_name = name;
  m_writeError.clear();
  return !m_failed;
}

void RinexFile::NoteWriteError() {
  m_failed = true;
  // The first error is kept, since later ones often just follow from it. EIO stands in when the
  // library left errno at 0.
  if (m_writeError.empty()) m_writeError = m_name + ": " + std::strerror(errno != 0 ? errno : EIO);
}

void RinexFile::Write(const std::string& text) {
  if (!m_file) return;
  // Cleared so that an old errno is not reported as the cause of a failure here.
  errno = 0;
  // Flushing after each text makes a full disk show up in the call that hit it, not at close.
  if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() || std::fflush(m_file) != 0) NoteWriteError();
}

void RinexFile::Close() {
  errno = 0;
  if (m_file && std::fclose(m_file) != 0) NoteWriteError();
  // The stream is gone after fclose even when it fails, so the pointer is cleared in both cases.
  m_file = nullptr;
}

int CRinexLogControl::Start(const std::string& name, double intervalSeconds, double latitude, double longitude,
                            double altitude) {
  if (!m_manager || !m_manager->IsValidId(m_id)) return 0;
  // Must come before SetInterval, which may send the raw-data request and set this flag. In the
  // other order Tick would send the request again.
  if (!m_logging) m_rawRequested = false;
  SetInterval(intervalSeconds);
  m_paused = false;
  // Calling Start on a running log just changes the interval and lifts a pause; files and counters
  // stay as they are.
  if (m_logging) return 1;
  m_logging = true;
  m_epochs = m_navRecords = 0;
  if (!m_obs.Open(name)) {
    m_error = m_obs.Error();
    Stop();
    return 0;
  }
  double lat = latitude, lon = longitude, h = altitude;
  m_manager->WithDevice(m_id, [&](CGpsDevice& d) {
    // One zero coordinate is enough to replace all three with the device's own position, so the
    // two sources are not mixed.
    if (latitude == 0 || longitude == 0 || altitude == 0) {
      lat = d.m_dLatitude;
      lon = d.m_dLongitude;
      h = d.m_dElevation;
    }
    for (GpsNavChannel& c : d.m_nav.channels) {
      // Ephemerides flagged before the start are discarded, so the log holds those flagged from
      // here on.
      c.newEphemeris = 0;
      c.ephemeris.toc = -1.0;
    }
  });
  GeodeticToEcef(lat, lon, h, &m_x, &m_y, &m_z);
  m_runDate = RinexRunDate(plat::UtcNowMs());
  // The header waits for the first epoch, whose time it carries. Stop writes it without that time
  // if none came.
  m_headerPending = true;
  m_navName = RinexNavigationName(name);
  if (!m_nav.Open(m_navName)) {
    m_error = m_nav.Error();
    Stop();
    return 0;
  }
  m_nav.Write(RinexNavigationHeader(m_runDate));
  if (!WriteError().empty()) m_logging = false;
  return 1;
}

void CRinexLogControl::WriteHeaderIfPending(const RinexTime* first) {
  if (!m_headerPending) return;
  // Cleared before writing so that a log gets its header once.
  m_headerPending = false;
  m_obs.Write(RinexObservationHeader(m_x, m_y, m_z, static_cast<int32_t>(m_intervalMs / 1000), m_runDate, first));
}

void CRinexLogControl::Stop() {
  // The header has to go out before m_obs.Close, because RinexFile::Write does nothing without an
  // open file.
  if (m_obs.IsOpen()) WriteHeaderIfPending(nullptr);
  m_logging = false;
  m_paused = false;
  m_headerPending = false;
  m_obs.Close();
  m_nav.Close();
}

void CRinexLogControl::SetInterval(double seconds) {
  // NaN and infinity also end up as 1 second. Fractions are cut off below, so 2.7 gives 2000 ms.
  if (!std::isfinite(seconds) || seconds < 1) seconds = 1;
  if (seconds > 86400) seconds = 86400;
  m_intervalMs = std::floor(seconds) * 1000.0;
  if (!m_manager) return;
  int status = 0;
  m_manager->WithDevice(m_id, [&](CGpsDevice& d) { status = d.m_nFixStatus; });
  // Without one of these two fix states nothing is requested, and Tick does it when the state is
  // reached.
  if (status == 3 || status == 5) {
    m_manager->SetUpdateRate(m_id, 1, 2);
    m_manager->WithDevice(m_id, [&](CGpsDevice& d) { d.m_rawEpoch.rinexIntervalSeconds = static_cast<int32_t>(m_intervalMs / 1000); });
    m_rawRequested = true;
  }
}

void CRinexLogControl::Tick(double elapsedMs) {
  if (!m_manager) return;
  // A negative or non-finite step is ignored, as adding NaN would spoil the sum for good.
  if (std::isfinite(elapsedMs) && elapsedMs > 0) m_accumulatedMs += elapsedMs;
  int status = 0;
  double tow = 0;
  m_manager->WithDevice(m_id, [&](CGpsDevice& d) {
    status = d.m_nFixStatus;
    tow = d.m_rawEpoch.set ? d.m_rawEpoch.timeOfWeek : d.m_dGpsTimeOfWeek;
  });
  // A log started before the first fix asks for raw data once the fix comes.
  if (m_logging && !m_rawRequested && (status == 3 || status == 5)) {
    m_rawRequested = true;
    m_manager->SetUpdateRate(m_id, 1, 2);
    m_manager->WithDevice(m_id, [&](CGpsDevice& d) { d.m_rawEpoch.rinexIntervalSeconds = static_cast<int32_t>(m_intervalMs / 1000); });
  }
  // Two conditions must hold: enough time has passed, and the time of week is a multiple of the
  // interval. With 30 s, a tick at 345601 is skipped with the sum kept, and one at 345630 writes.
  if (m_accumulatedMs < m_intervalMs || !std::isfinite(tow)) return;
  const int64_t step = static_cast<int64_t>(m_intervalMs / 1000);
  // The small offset makes a time such as 29.9999999 count as second 30 instead of 29.
  const int64_t whole = static_cast<int64_t>(std::floor(tow + 1e-6));
  if (step <= 0 || whole % step != 0) return;
  // The sum restarts even while paused or not logging, so resuming does not cause an immediate
  // write off the schedule.
  m_accumulatedMs = 0;
  if (m_logging && !m_paused) WriteEpoch();
}

void CRinexLogControl::WriteEpoch() {
  if (!m_manager || !m_logging) return;
  RinexEpoch epoch;
  bool have = false;
  // Ephemerides are copied out inside the callback and written after it, so no file access happens
  // while the device is in use there.
  std::vector<GpsEphemeris> fresh;
  m_manager->WithDevice(m_id, [&](CGpsDevice& d) {
    if ((d.m_nFixStatus != 3 && d.m_nFixStatus != 5) || !d.m_bMeasurementsValid) return;
    // Taking the flag marks this set as used, so the same measurements are not written twice.
    d.m_bMeasurementsValid = 0;
    have = RinexEpochOf(d, &epoch);
    for (GpsNavChannel& c : d.m_nav.channels) {
      if (!c.newEphemeris) continue;
      c.newEphemeris = 0;
      if (c.hasEphemeris) fresh.push_back(c.ephemeris);
    }
  });
  if (have) {
    // On the first epoch this puts the header, with that epoch's time, ahead of the data.
    WriteHeaderIfPending(&epoch.time);
    m_obs.Write(RinexEpochText(epoch));
    ++m_epochs;
  }
  // Navigation records do not depend on have, so they are written even if no satellite qualified
  // for the epoch.
  for (const GpsEphemeris& e : fresh) {
    m_nav.Write(RinexNavigationRecord(e));
    ++m_navRecords;
  }
  // A failed write ends the logging (WriteError says which file and why); the files stay open until Stop.
  if (!WriteError().empty()) m_logging = false;
}

}  // namespace gps
