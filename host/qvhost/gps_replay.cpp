// `qvhost gps replay`: a capture file fed through the GPS receiver engine, and the fix and sky lines.
#include "gps_replay.h"
#include "capture_stream.h"
#include "gps_watch.h"
#include "components.h"
#include "interrupt_scope.h"
#include "run_output.h"

#include <plat/sys/file_identity.h>

#include <host/cli.h>

#include "gps_makes.h"

#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>
#include <gps/engine/manager.h>
#include <gps/engine/rinex.h>
#include <gps/engine/track_log.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace host {

namespace {

// Rows of the protocols a replay decodes. Each protocol adds its row here.
const GpsProtocolInfo kProtocols[] = {
    // NMEA: GGA and PGRMZ give the height above the geoid.
    {"nmea", gps::eNAV_NMEA183, 2, true, "utc", "msl", 0, true},
    // TAIP: LN's altitude is above mean sea level; LN lists PRNs only, TM the count.
    {"taip", gps::eNAV_TAIP, 2, true, "utc", "msl", kGpsNeverSatDetails | kGpsNeverSatsUsed, false},
    // NPP (make 11): positions, speed, time, DOPs and an elevation of unstated reference; no satellites.
    {"npp", gps::eNAV_NPP, gps::eBRUNTON, false, "utc", "unknown", kGpsNeverSatellites, false},
    // LSI100 (make 10) carries transfers only: a replay prints nothing of the record.
    {"lsi100", gps::eNAV_LSI100, gps::eEAGLE, false, "utc", "unknown", kGpsNeverPosition | kGpsNeverSatellites,
     false},
    // Garmin binary (make 5): date and time are GPS time; elevation above the geoid; packet 26 has no azimuth.
    {"garmin", gps::eNAV_GRMN_BIN, gps::eGARMIN_GARMIN, false, "gps", "msl", 0, true},
    // Zodiac: UTC date and time, height above the geoid.
    {"zodiac", gps::eNAV_ZODIAC_BIN, 2, false, "utc", "msl", 0, true},
    // NavCore: an elevation of unstated reference.
    {"navcore", gps::eNAV_NAVCORE_BIN, 2, false, "utc", "unknown", 0, true},
    // SiRF (make 12): GPS time (no leap seconds), the height from the Earth-centred position.
    {"sirf", gps::eNAV_SIRF_BIN, 12, false, "gps", "ellipsoid", 0, true},
    // Protocol 8: no altitude; the port's block read delivers no frame, so a replay decodes none.
    {"voskarn", gps::eNAV_VOSKARN_BIN, 14, false, "utc", "unknown", kGpsNeverAltitude, false},
};

int SatsUsed(const gps::CGpsDevice& d) {
  int n = 0;
  for (int32_t prn : d.m_anUsedInSolution) n += prn != 0;
  return n;
}

bool IsUsed(const gps::CGpsDevice& d, int32_t prn) {
  for (int32_t p : d.m_anUsedInSolution)
    if (p != 0 && p == prn) return true;
  return false;
}

// The year stays 0 while the record has no date (its day is 0); the time of day is kept all the same.
GpsTimeValues TimeOf(const gps::CGpsDevice& d) {
  return {d.m_nDay == 0 ? 0 : gps::WidenYear(d.m_nYear), d.m_nMonth, d.m_nDay, d.m_nHour, d.m_nMinute, d.m_nSecond};
}

// "2005-06-13T10:22:33", or empty while there is no date.
std::string IsoTime(const GpsTimeValues& t) {
  if (t.year == 0) return {};
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// Seconds since 1970 of the record's date and time; false while it has no date.
bool EpochSeconds(const gps::CGpsDevice& d, uint32_t* out) {
  using namespace std::chrono;
  if (d.m_nDay == 0) return false;
  const year_month_day ymd{year{gps::WidenYear(d.m_nYear)}, month{static_cast<unsigned>(d.m_nMonth)},
                           day{static_cast<unsigned>(d.m_nDay)}};
  if (!ymd.ok()) return false;
  const int64_t s = sys_days{ymd}.time_since_epoch().count() * 86400LL + d.m_nHour * 3600LL + d.m_nMinute * 60LL +
                    d.m_nSecond;
  if (s < 0 || s > 0xffffffffLL) return false;
  *out = static_cast<uint32_t>(s);
  return true;
}

std::string Number(const char* format, double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The JSON members of the time ("time" left out while there is no date).
std::string TimeMembers(const GpsTimeValues& time, const GpsProtocolInfo& p) {
  const std::string t = IsoTime(time);
  std::string s;
  if (!t.empty()) s += "\"time\":\"" + t + "\",";
  return s + "\"timescale\":\"" + p.timescale + "\"";
}

struct SkyKey {
  int32_t count;
  std::array<gps::GpsSatView, gps::kMaxSats> sats;
  bool operator==(const SkyKey& o) const {
    if (count != o.count) return false;
    for (int i = 0; i < count; ++i) {
      const auto &a = sats[static_cast<size_t>(i)], &b = o.sats[static_cast<size_t>(i)];
      if (a.prn != b.prn || a.elevation != b.elevation || a.azimuth != b.azimuth || a.snr != b.snr) return false;
    }
    return true;
  }
};

SkyKey SkyOf(const gps::CGpsDevice& d) { return {d.m_nSatCount, d.m_satView}; }

struct ReplayOptions {
  std::string file;
  const GpsProtocolInfo* protocol = nullptr;
  bool json = false;
  std::string gpl;
  std::string rinex;  // a folder for the RINEX files of the capture's raw measurements
  int16_t make = -1;  // −1: the protocol row's make
};

// 0 parsed; 2 a usage error; -1 the usage was printed (--help).
int ParseReplay(const std::vector<std::string>& args, ReplayOptions* o, std::ostream& out, std::ostream& err) {
  std::optional<std::string> make;
  std::string makeText;
  bool haveFile = false;
  Options options("qvhost gps replay", help_part(kGpsHelp, "replay"));
  options.value("--protocol", GpsProtocolValue(&o->protocol))
      .value("--gpl", path_value(&o->gpl))
      .value("--rinex", path_value(&o->rinex, "a folder name"))
      .value("--make", text_value(&makeText, "a make"))
      .flag("--json", &o->json)
      .word("FILE", &o->file, &haveFile);
  if (std::optional<int> rc = options.parse(args, out, err, 1)) return *rc == 0 ? -1 : *rc;
  if (!makeText.empty()) make = makeText;
  if (o->file.empty() || !o->protocol) {
    err << "usage: qvhost gps replay FILE --protocol NAME [--make MAKE] [--json] [--gpl OUT.gpl] [--rinex DIR]\n";
    return 2;
  }
  if (make)
    return ResolveGpsMake(*make, o->protocol->protocol, o->protocol->name, "qvhost gps replay", &o->make, err);
  return 0;
}

// The capture's bytes reach the engine through a pipe the replay keeps filled, named to it as a source
// that ends: the engine reads it without waiting, and sees its end once the replay has written the
// capture's last byte and closed it. Memory and temporary disk stay bounded by one block and the pipe,
// whatever the capture's size; an endless capture (a device, a FIFO) runs until Ctrl-C.
class CapturePipe {
 public:
  explicit CapturePipe(bool text) : m_capture(text) {}
  ~CapturePipe() {
    for (int fd : m_fds)
      if (fd >= 0) ::close(fd);
  }
  CapturePipe(const CapturePipe&) = delete;
  CapturePipe& operator=(const CapturePipe&) = delete;

  // False with the reason in *why when the capture cannot be read or no pipe can be made.
  bool Open(const std::string& file, std::string* why) {
    if (!m_capture.Open(file, why)) return false;
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      *why = std::string("no pipe: ") + std::strerror(errno);
      return false;
    }
    return true;
  }
  // The name under which the engine opens the pipe's reading end.
  std::string SourceName() const { return "/dev/fd/" + std::to_string(m_fds[0]); }
  // Bytes written into the pipe that the engine has not read yet.
  uint64_t Unread() const {
    int n = 0;
    return ::ioctl(m_fds[0], FIONREAD, &n) == 0 && n > 0 ? static_cast<uint64_t>(n) : 0;
  }
  // Writes what the pipe takes now; at the capture's end the pipe is closed. *quiet is set when the
  // capture (a FIFO or device whose writer is quiet) has nothing now and the engine has read all before
  // it: this waits for it at most kQuietWaitMs. False on a read error or a failed write (error() says
  // which).
  bool TopUp(bool* quiet) {
    *quiet = false;
    while (m_fds[1] >= 0) {
      if (m_at == m_block.size()) {
        const bool starved = Unread() == 0;
        if (!m_capture.Ready(starved ? kQuietWaitMs : 0)) {
          *quiet = starved;
          return true;
        }
        m_at = 0;
        if (!m_capture.Next(&m_block)) {
          m_block.clear();
          ::close(m_fds[1]);
          m_fds[1] = -1;
          if (m_capture.failed()) m_error = "reading the capture failed: " + m_capture.error();
          return !m_capture.failed();
        }
        continue;
      }
      const ssize_t n = ::write(m_fds[1], m_block.data() + m_at, m_block.size() - m_at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return true;
      if (n <= 0) {
        m_error = std::string("writing into the engine's pipe failed: ") + std::strerror(errno);
        return false;
      }
      m_at += static_cast<size_t>(n);
    }
    return true;
  }
  const std::string& error() const { return m_error; }

 private:
  static constexpr int kQuietWaitMs = 20;

  CaptureStream m_capture;
  int m_fds[2] = {-1, -1};  // reading end, writing end (−1 once closed)
  std::string m_block;       // filtered bytes of the capture, from m_at on not yet in the pipe
  size_t m_at = 0;
  std::string m_error;
};

struct ReplayCounts {
  uint64_t messages = 0, fixes = 0, skies = 0, recorded = 0;
  int32_t rinexEpochs = 0, rinexNavigation = 0;
  std::string rinexObs;  // the observation file, when one was written
  bool interrupted = false;  // ended by Ctrl-C
  bool writeFailed = false;  // a track log or RINEX write failed (reported on err)
  bool gplOpened = false, rinexOpened = false;  // the run opened (and so emptied) the file
};

// Feeds the file through a kind-2 port, polling without the worker until the port reports its end.
// `line` receives each fix and sky line; false with a message on err when it could not run.
bool Replay(const ReplayOptions& o, const std::function<void(const std::string&)>& line, ReplayCounts* counts,
            std::ostream& err) {
  CapturePipe capture(o.protocol->text);
  std::string why;
  if (!capture.Open(o.file, &why)) {
    err << "qvhost gps replay: cannot read " << o.file << ": " << why << "\n";
    return false;
  }
  gps::CGpsLogFile log;
  counts->gplOpened = !o.gpl.empty();
  if (!o.gpl.empty() && !log.Record(o.gpl.c_str(), 0)) {
    err << "qvhost gps replay: cannot write " << o.gpl << ": " << std::strerror(log.WriteError()) << "\n";
    counts->writeFailed = true;
    return false;
  }

  gps::RegisterBuiltinProtocols();
  gps::CGpsManager m;
  m.SetAutoDetect(0);
  m.CreateDevice(1, "replay", o.protocol->protocol, gps::kPortNamed);
  m.SetPortSource(1, capture.SourceName().c_str());
  gps::GpsInitRecord init{};
  init.protocol = o.protocol->protocol;
  init.make = o.make >= 0 ? o.make : o.protocol->make;
  init.reserved10 = 10;
  if (m.Start(1, init) != 1) {
    err << "qvhost gps replay: cannot open the engine's port for " << o.file << " (code " << m.GetLastError(1) << ")\n";
    m.Stop(1);
    return false;
  }
  const GpsProtocolInfo& p = *o.protocol;
  GpsFixValues lastFix{};
  SkyKey lastSky{};
  bool ok = true;
  // RINEX: started at the first published measurement set (nothing is written without one) and ticked
  // by the sets' own times of week, since a replay runs far faster than the capture did.
  gps::CRinexLogControl rinex(&m, 1);
  double lastSetTime = 0;
  bool haveSet = false, rinexFailed = false, feedFailed = false;
  RunInterruptScope interrupt;  // Ctrl-C ends the replay after the current pass
  // Passes in a row in which the engine took no byte and decoded no message while the capture had bytes
  // for it end the replay (a protocol whose port read takes nothing).
  for (int idle = 0; idle < 1000;) {
    if (RunInterrupted()) {
      counts->interrupted = true;
      break;
    }
    bool quiet = false;
    if (!capture.TopUp(&quiet)) {
      err << "qvhost gps replay: " << o.file << ": " << capture.error() << "\n";
      feedFailed = true;
      break;
    }
    const uint64_t unread = capture.Unread();
    const int any = m.PollDevices();
    const bool took = capture.Unread() < unread;
    bool end = false;
    bool newSet = false;
    double setTime = 0;
    m.WithDevice(1, [&](gps::CGpsDevice& d) {
      end = gps::PortAtEnd(d.m_port);
      if (!o.rinex.empty() && d.m_rawEpoch.set && (!haveSet || d.m_rawEpoch.timeOfWeek != lastSetTime)) {
        newSet = true;
        setTime = d.m_rawEpoch.timeOfWeek;
      }
      if (!any) return;
      ++counts->messages;
      if (!(p.never & kGpsNeverPosition)) {
        const GpsFixValues key = GpsFixOf(d);
        if (!(key == lastFix)) {
          lastFix = key;
          ++counts->fixes;
          line(FormatGpsFix(key, p, o.json));
          uint32_t t = 0;
          if (log.IsRecording() && d.m_nFixStatus >= gps::eFIX_2D && EpochSeconds(d, &t)) {
            gps::GpsLogRecord r;
            r.status = static_cast<uint32_t>(d.m_nFixStatus);
            r.latitude = d.m_dLatitude;
            r.longitude = d.m_dLongitude;
            r.elevation = d.m_dElevation * 3.28083989502;  // feet
            r.heading = d.m_dHeading;
            r.speed = d.m_dSpeed * 0.621;  // mph
            r.time = t;
            if (log.WriteRecord(r) == 0) ok = false;
            else ++counts->recorded;
          }
        }
      }
      if (p.never & kGpsNeverSatellites) return;
      const SkyKey sky = SkyOf(d);
      if (p.skyByGroup ? d.m_bLastGsv == 1 : !(sky == lastSky)) {
        d.m_bLastGsv = 0;
        lastSky = sky;
        ++counts->skies;
        line(FormatGpsSky(GpsSkyOf(d), p, o.json));
      }
    });
    if (newSet) {
      if (!rinex.IsLogging()) {
        const std::string name =
            (std::filesystem::path(o.rinex) / std::filesystem::path(o.file).stem()).string() + ".obs";
        counts->rinexOpened = true;
        if (rinex.Start(name, 1, 0, 0, 0) != 1) {
          err << "qvhost gps replay: " << rinex.Error() << "\n";
          rinexFailed = true;
          break;
        }
        counts->rinexObs = name;
      }
      const double elapsed = haveSet ? (setTime - lastSetTime) * 1000.0 : 1000.0;
      haveSet = true;
      lastSetTime = setTime;
      rinex.Tick(elapsed < 0 ? 0 : elapsed);
    }
    if (!ok || !rinex.WriteError().empty()) break;
    if (any || took || quiet) idle = 0;  // a quiet capture is waited for, not given up
    else if (end) break;
    else ++idle;
  }
  counts->rinexEpochs = rinex.EpochsWritten();
  counts->rinexNavigation = rinex.NavigationRecordsWritten();
  rinex.Stop();
  m.Stop(1);
  log.Stop();
  if (log.WriteError() != 0) {
    err << "qvhost gps replay: cannot write " << o.gpl << ": " << std::strerror(log.WriteError()) << "\n";
    ok = false;
  }
  if (!rinex.WriteError().empty()) {
    err << "qvhost gps replay: cannot write " << rinex.WriteError() << "\n";
    rinexFailed = true;
  }
  counts->writeFailed = !ok || rinexFailed;
  return ok && !rinexFailed && !feedFailed;
}

}  // namespace

OptionValue GpsProtocolValue(const GpsProtocolInfo** into) {
  return {GpsProtocolNames(), [into](const std::string& name) {
            *into = FindGpsProtocol(name);
            return *into != nullptr;
          }};
}

const GpsProtocolInfo* FindGpsProtocol(const std::string& name) {
  for (const auto& p : kProtocols)
    if (name == p.name) return &p;
  return nullptr;
}

const GpsProtocolInfo* FindGpsProtocol(int protocol) {
  for (const auto& p : kProtocols)
    if (protocol == p.protocol) return &p;
  return nullptr;
}

std::string GpsProtocolNames() {
  std::string s;
  for (const auto& p : kProtocols) s += (s.empty() ? "" : ", ") + std::string(p.name);
  return s;
}

GpsFixValues GpsFixOf(const gps::CGpsDevice& d) {
  GpsFixValues v;
  v.time = TimeOf(d);
  v.lat = d.m_dLatitude;
  v.lon = d.m_dLongitude;
  v.altM = d.m_dElevation;
  v.speedKmh = d.m_dSpeed;
  v.course = d.m_dHeading;
  v.status = d.m_nFixStatus;
  v.satsUsed = SatsUsed(d);
  return v;
}

GpsSkyValues GpsSkyOf(const gps::CGpsDevice& d) {
  GpsSkyValues v;
  v.time = TimeOf(d);
  const int n = d.m_nSatCount < gps::kMaxSats ? d.m_nSatCount : gps::kMaxSats;
  for (int i = 0; i < n; ++i) {
    const gps::GpsSatView& s = d.m_satView[static_cast<size_t>(i)];
    v.sats.push_back({s.prn, s.elevation, s.azimuth, s.snr, IsUsed(d, s.prn)});
  }
  return v;
}

std::string FormatGpsFix(const GpsFixValues& v, const GpsProtocolInfo& p, bool json) {
  if (json) {
    std::string s = "{\"class\":\"fix\"," + TimeMembers(v.time, p);
    s += ",\"lat\":" + Number("%.9f", v.lat) + ",\"lon\":" + Number("%.9f", v.lon);
    if (!(p.never & kGpsNeverAltitude))
      s += ",\"alt_m\":" + Number("%.3f", v.altM) + ",\"alt_ref\":\"" + p.altRef + "\"";
    if (!(p.never & kGpsNeverSpeed)) s += ",\"speed_mps\":" + Number("%.4f", v.speedKmh / 3.6);
    if (!(p.never & kGpsNeverCourse)) s += ",\"course_deg\":" + Number("%.2f", v.course);
    s += ",\"status\":" + std::to_string(v.status);
    if (!(p.never & (kGpsNeverSatellites | kGpsNeverSatsUsed))) s += ",\"sats_used\":" + std::to_string(v.satsUsed);
    return s + "}";
  }
  const std::string t = IsoTime(v.time);
  char buf[320];
  std::snprintf(buf, sizeof buf, "fix %s%s  lat %.6f  lon %.6f  alt %.1f m (%s)  speed %.2f m/s  course %.1f  status %d",
                t.empty() ? "(no date)" : t.c_str(), t.empty() ? "" : (std::string(" ") + p.timescale).c_str(), v.lat,
                v.lon, v.altM, p.altRef, v.speedKmh / 3.6, v.course, v.status);
  return buf;
}

std::string FormatGpsSky(const GpsSkyValues& v, const GpsProtocolInfo& p, bool json) {
  const bool details = !(p.never & kGpsNeverSatDetails);
  std::string s = json ? "{\"class\":\"sky\"," + TimeMembers(v.time, p) + ",\"sats\":["
                       : "sky " + std::to_string(v.sats.size()) + ":";
  for (size_t i = 0; i < v.sats.size(); ++i) {
    const GpsSatValues& sat = v.sats[i];
    char buf[128];
    if (json && details)
      std::snprintf(buf, sizeof buf, "%s{\"prn\":%d,\"el\":%d,\"az\":%d,\"snr\":%d,\"used\":%s}", i ? "," : "",
                    sat.prn, sat.elevation, sat.azimuth, sat.snr, sat.used ? "true" : "false");
    else if (json)
      std::snprintf(buf, sizeof buf, "%s{\"prn\":%d}", i ? "," : "", sat.prn);
    else if (details)
      std::snprintf(buf, sizeof buf, " %d(el %d az %d snr %d%s)", sat.prn, sat.elevation, sat.azimuth, sat.snr,
                    sat.used ? " used" : "");
    else
      std::snprintf(buf, sizeof buf, " %d", sat.prn);
    s += buf;
  }
  return json ? s + "]}" : s;
}

std::string GpsFeedBytes(const std::string& bytes, bool text) {
  std::string out;
  GpsFeedFilter(text).Push(bytes.data(), bytes.size(), &out);
  return out;
}

int run_gps_replay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (std::find(args.begin(), args.end(), "--panes") != args.end()) return run_gps_replay_panes(args, out, err);
  if (std::find(args.begin(), args.end(), "--component") != args.end()) return run_gps_replay_component(args, out, err);
  ReplayOptions o;
  if (int rc = ParseReplay(args, &o, out, err)) return rc < 0 ? 0 : rc;
  // Every output is checked before any is made; the outputs of a run that fails later are removed.
  const std::string obs =
      o.rinex.empty() ? std::string()
                      : (std::filesystem::path(o.rinex) / std::filesystem::path(o.file).stem()).string() + ".obs";
  const std::string nav = obs.empty() ? std::string() : gps::RinexNavigationName(obs);
  std::vector<RunOutput> outputs;
  for (const std::string* output : {static_cast<const std::string*>(&o.gpl), &obs, &nav}) {
    if (output->empty()) continue;
    if (plat::same_file(*output, o.file)) {
      err << "qvhost gps replay: " << *output << " is the capture itself: nothing written\n";
      return 1;
    }
    const std::string why = why_not_writable(*output);
    if (!why.empty()) {
      err << "qvhost gps replay: cannot write " << *output << ": " << why << "\n";
      return 1;
    }
    outputs.push_back(RunOutput(*output));
  }
  ReplayCounts counts;
  // Each line is flushed: a capture that comes live (a FIFO, a device) is followed as it comes.
  if (!Replay(o, [&](const std::string& l) { out << l << "\n" << std::flush; }, &counts, err)) {
    // A file the run wrote into is removed whether or not it was there (its old bytes are gone).
    for (RunOutput& output : outputs)
      output.RemoveIfMade(output.path() == o.gpl ? counts.gplOpened : counts.rinexOpened);
    return 1;
  }
  if (!o.json)
    out << "replayed " << o.file << ": " << counts.messages << " messages, " << counts.fixes << " fix lines, "
        << counts.skies << " satellite views" << (o.gpl.empty() ? "" : ", " + std::to_string(counts.recorded) +
                                                                           " track-log records")
        << "\n";
  if (!o.rinex.empty()) {
    if (counts.rinexObs.empty())
      out << "rinex: the capture carries no raw measurements; nothing written\n";
    else
      out << "rinex: " << counts.rinexEpochs << " epochs in " << counts.rinexObs << ", " << counts.rinexNavigation
          << " navigation records in " << nav << "\n";
  }
  if (counts.interrupted) {
    err << "qvhost gps replay: interrupted: the replay of " << o.file << " ended early";
    if (!o.gpl.empty()) err << "; the track log " << o.gpl << " is partial";
    if (!counts.rinexObs.empty()) err << "; the RINEX files " << obs << " and " << nav << " are partial";
    err << "\n";
    return kExitInterrupted;
  }
  return 0;
}

namespace {

// A demo replay of DIR/gps/NAME with a protocol: the first fixes and the number decoded; false when none
// is. `o` may carry more options (a RINEX folder).
bool DemoReplay(ReplayOptions o, const std::string& path, const char* protocol, std::ostream& out,
                ReplayCounts* counts) {
  o.file = path;
  o.protocol = FindGpsProtocol(protocol);
  out << "capture: " << o.file << "\n";
  int shown = 0;
  uint64_t fixes = 0;
  const bool ran = Replay(
      o,
      [&](const std::string& l) {
        if (l.rfind("fix ", 0) != 0 || l.find("(no date)") != std::string::npos) return;
        ++fixes;
        if (shown < 3) {
          out << l << "\n";
          ++shown;
        }
      },
      counts, out);
  if (!ran) return false;
  out << "messages decoded: " << counts->messages << ", fixes: " << fixes << "\n";
  if (fixes == 0) {
    out << "error: no fix was decoded\n";
    return false;
  }
  return true;
}

}  // namespace

bool demo_gps_replay_garmin(const std::string& data_dir, std::ostream& out) {
  ReplayCounts counts;
  return DemoReplay(ReplayOptions{}, data_dir + "/gps/sample-garmin.log", "garmin", out, &counts);
}

bool demo_gps_rinex(const std::string& data_dir, std::ostream& out) {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec) / ("qvhost-rinex-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir, ec);
  ReplayOptions o;
  o.rinex = dir.string();
  ReplayCounts counts;
  std::ostringstream fixes;
  const bool ran = DemoReplay(o, data_dir + "/gps/sample-sirf.log", "sirf", fixes, &counts);
  bool ok = ran && counts.rinexEpochs > 0;
  if (!ran) out << fixes.str();
  if (ok) {
    std::ifstream obs(counts.rinexObs);
    std::string line, first;
    bool body = false;
    while (std::getline(obs, line)) {
      if (body) {
        first = line;
        break;
      }
      body = line.find("END OF HEADER") != std::string::npos;
    }
    out << "capture: " << data_dir << "/gps/sample-sirf.log\n"
        << "epochs written: " << counts.rinexEpochs << "\nfirst epoch: " << first << "\n"
        << "navigation file: header only (the sample carries no navigation data)\n";
  } else if (ran) {
    out << "error: no RINEX epoch was written\n";
  }
  std::filesystem::remove_all(dir, ec);
  return ok;
}

bool demo_gps_replay(const std::string& data_dir, std::ostream& out) {
  ReplayCounts counts;
  return DemoReplay(ReplayOptions{}, data_dir + "/gps/sample-nmea.log", "nmea", out, &counts);
}

}  // namespace host
