// The GPS component run by the host for `qvhost gps watch` and `qvhost gps replay --component`: created
// by ProgID, taken through the host's lifecycle, and read through its interfaces only.
#include "commands.h"
#include "components.h"
#include "gps_replay.h"
#include "gps_watch.h"
#include "interrupt_scope.h"
#include "run_output.h"
#include "save_dialogs.h"

#include <host/cli.h>
#include <host/datadrivers/folder_service.h>
#include <host/framework.h>
#include <host/map/map_model.h>

#include <gps/engine/rinex.h>
#include <gps/engine/types.h>
#include <lumera/packed_points.h>

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/com/connpoint.h>
#include <plat/sys/clock.h>
#include <plat/sys/file_identity.h>
#include <plat/sys/serial.h>
#include <plat/win/responders.h>
#include <typelibs/gps/gps_component.h>
#include <typelibs/gps/gps_status.h>
#include <typelibs/gps/gps_types.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

namespace host {

namespace {

constexpr LONG kReceiver = 1;
constexpr uint64_t kQuietAfterFeedMs = 1000;  // the end of a replay: a second without a new fix
const char* const kProtocolNames[] = {"nmea", "garmin", "zodiac", "navcore", "lsi100", "taip", "npp", "sirf", "p8"};

const char* ProtocolName(int protocol) {
  return protocol >= 0 && protocol < 9 ? kProtocolNames[protocol] : "unknown";
}

// The row that says how a protocol's values read (a protocol without a replay row reads as UTC with an
// altitude of unknown reference).
const GpsProtocolInfo& InfoOf(int protocol) {
  static const GpsProtocolInfo fallback{"", 0, 0, false, "utc", "unknown", 0, true};
  const GpsProtocolInfo* p = FindGpsProtocol(protocol);
  return p ? *p : fallback;
}

// Counts the component's StatusEvent GpsUpdate calls (fired on the host's thread by its timer tick).
class UpdateSink : public plat::ComObjectRoot, public IQuorvel_GPS_StatusEvent {
 public:
  QV_COM_MAP_BEGIN(UpdateSink)
  QV_COM_ENTRY(IID_IQuorvel_GPS_StatusEvent, IQuorvel_GPS_StatusEvent)
  QV_COM_MAP_END()

  HRESULT GpsUpdate(LONG gpsId) override {
    if (gpsId == kReceiver) ++updates;
    return S_OK;
  }
  HRESULT GpsStart(LONG, LONG) override { return S_OK; }

  uint64_t updates = 0;
};

// The interfaces of the component the run uses.
struct GpsFaces {
  plat::ComPtr<IQuorvel_GPS_System> system;
  plat::ComPtr<IQuorvel_GPS_System2> system2;
  plat::ComPtr<IQuorvel_GPS_Display> display;
  plat::ComPtr<IQuorvel_GPS_Status> status;
  plat::ComPtr<IQuorvel_GPS_Advanced> advanced;
  plat::ComPtr<IQuorvel_GPS_Settings> settings;
  plat::ComPtr<IQuorvel_GPS_Logging> logging;
  plat::ComPtr<IQuorvel_GPS_RinexLog> rinex;
  plat::ComPtr<IQuorvel_GPS_Device> devices;

  bool Take(IUnknown* c) {
    c->QueryInterface(IID_IQuorvel_GPS_System, system.put_void());
    c->QueryInterface(IID_IQuorvel_GPS_System2, system2.put_void());
    c->QueryInterface(IID_IQuorvel_GPS_Display, display.put_void());
    c->QueryInterface(IID_IQuorvel_GPS_Status, status.put_void());
    c->QueryInterface(IID_IQuorvel_GPS_Advanced, advanced.put_void());
    c->QueryInterface(IID_IQuorvel_GPS_Settings, settings.put_void());
    c->QueryInterface(IID_IQuorvel_GPS_Logging, logging.put_void());
    c->QueryInterface(IID_IQuorvel_GPS_RinexLog, rinex.put_void());
    c->QueryInterface(IID_IQuorvel_GPS_Device, devices.put_void());
    return system && system2 && display && status && advanced && settings && logging && rinex && devices;
  }
};

std::string TakeText(BSTR b) {
  std::string s = b ? plat::bstr_to_cp1252(b) : std::string();
  SysFreeString(b);
  return s;
}

// "MM/DD/YY" and "HH:MM:SS" as the component answers them; the two-digit year read as the engine reads
// it. A day of 0 is no date.
GpsTimeValues TimeFrom(const std::string& date, const std::string& time) {
  GpsTimeValues t;
  int month = 0, day = 0, year = 0;
  if (std::sscanf(date.c_str(), "%d/%d/%d", &month, &day, &year) == 3 && day != 0) {
    t.year = gps::WidenYear(year);
    t.month = month;
    t.day = day;
  }
  std::sscanf(time.c_str(), "%d:%d:%d", &t.hour, &t.minute, &t.second);
  return t;
}

GpsTimeValues ReadTime(GpsFaces& f) {
  BSTR date = nullptr, time = nullptr;
  f.status->GPSDate(kReceiver, &date);
  f.status->GPSTime(kReceiver, &time);
  return TimeFrom(TakeText(date), TakeText(time));
}

std::vector<int32_t> UsedPrns(GpsFaces& f) {
  std::vector<int32_t> used;
  for (INT i = 0; i < gps::kMaxUsedInSolution; ++i) {
    INT prn = 0;
    if (FAILED(f.advanced->UsedInSol(kReceiver, i, &prn)) || prn < 0) break;
    if (prn != 0) used.push_back(prn);
  }
  return used;
}

// The fix through IQuorvel_GPS_Status and IQuorvel_GPS_Advanced (the component's units set to metric).
GpsFixValues ReadFix(GpsFaces& f) {
  GpsFixValues v;
  v.time = ReadTime(f);
  SHORT status = 0;
  f.status->Status(kReceiver, &status);
  v.status = status;
  f.status->Latitude(kReceiver, &v.lat);
  f.status->Longitude(kReceiver, &v.lon);
  f.status->Elevation(kReceiver, &v.altM);
  f.status->Speed(kReceiver, &v.speedKmh);
  f.status->Heading(kReceiver, &v.course);
  v.satsUsed = static_cast<int32_t>(UsedPrns(f).size());
  return v;
}

GpsSkyValues ReadSky(GpsFaces& f) {
  GpsSkyValues v;
  v.time = ReadTime(f);
  INT count = 0;
  f.advanced->SatCount(kReceiver, &count);
  count = std::clamp<INT>(count, 0, gps::kMaxSats);
  const std::vector<int32_t> used = UsedPrns(f);
  for (INT i = 0; i < count; ++i) {
    INT prn = 0, elevation = 0, azimuth = 0, snr = 0;
    if (FAILED(f.advanced->SatView(kReceiver, i, &prn, &elevation, &azimuth, &snr))) break;
    const bool inUse = prn != 0 && std::find(used.begin(), used.end(), prn) != used.end();
    v.sats.push_back({prn, elevation, azimuth, snr, inUse});
  }
  return v;
}

// What a map line shows of the host's map.
struct MapLook {
  uint32_t x = 0, y = 0;
  double rotation = 0;  // radians
  int32_t trail = 0;    // trail points on the map's layers
  const char* mark = "none";
  bool operator==(const MapLook& o) const {
    return x == o.x && y == o.y && rotation == o.rotation && trail == o.trail && std::string(mark) == o.mark;
  }
};

// The primary view and the objects of the map's layers: class 16 are trail points, class 15 the
// position mark (an arrow), class 1 the second mark (a stationary position).
MapLook LookAt(const map::MapModel& m) {
  MapLook look;
  look.x = m.primary().x;
  look.y = m.primary().y;
  look.rotation = m.primary().rotation;
  bool arrow = false, stationary = false;
  for (const auto& [number, c] : m.containers()) {
    if (c.kind != map::ContainerKind::kLayer) continue;
    for (const map::MapObject& o : c.objects) {
      look.trail += o.object_class == 16;
      arrow |= o.object_class == 15;
      stationary |= o.object_class == 1;
    }
  }
  look.mark = arrow ? "arrow" : stationary ? "stationary" : "none";
  return look;
}

std::string FormatMap(const MapLook& look, bool json) {
  const double lat = lumera::UnpackLatitude(look.y), lon = lumera::UnpackLongitude(look.x);
  double degrees = look.rotation * 180.0 / 3.14159265358979323846;
  if (std::fabs(degrees) < 5e-7) degrees = 0;  // no "-0.0"
  char buf[256];
  if (json)
    std::snprintf(buf, sizeof buf,
                  "{\"class\":\"map\",\"lat\":%.9f,\"lon\":%.9f,\"rotation_deg\":%.4f,\"trail\":%d,\"mark\":\"%s\"}", lat,
                  lon, degrees, look.trail, look.mark);
  else
    std::snprintf(buf, sizeof buf, "map centre %.6f %.6f  rotation %.1f  trail %d  mark %s", lat, lon, degrees,
                  look.trail, look.mark);
  return buf;
}

// The device list's settings text of a make ("" when it has none).
std::string DeviceSettings(GpsFaces& f, int16_t make) {
  GPS_Device device{};
  if (FAILED(f.devices->GetDevice(make, &device))) return {};
  std::string text = device.settings ? plat::bstr_to_cp1252(device.settings) : std::string();
  SysFreeString(device.name);
  SysFreeString(device.settings);
  SysFreeString(device.instructions);
  return text;
}

// The baud rate a settings text starts with ("4800,8,N,1"); 4800 when it names none.
unsigned BaudOf(const std::string& settings) {
  const unsigned long baud = std::strtoul(settings.c_str(), nullptr, 10);
  return baud > 0 && baud <= 4000000 ? static_cast<unsigned>(baud) : 4800;
}

std::string StartFailure(int code) {
  switch (code) {
    case -4: return "the device cannot be opened";
    case -5: return "the port refused the settings";
    case -6: return "the port refused its time-outs";
    case -7: return "DTR could not be raised";
    default: return "the receiver did not start";
  }
}

// Delivers what is due on this thread (the host's messages and timers), bounded.
void DeliverDue() {
  for (int n = 0; n < 100000 && plat::DeliverOneDue(); ++n) {
  }
}

// The save dialog of the automatic log answered with `path`; every other one as qvhost answers it.
// `answered` tells whether the dialog came.
struct SaveLogAnswer {
  std::ostream& err;
  bool active;
  std::shared_ptr<bool> answered = std::make_shared<bool>(false);
  SaveLogAnswer(const std::string& path, std::ostream& e) : err(e), active(!path.empty()) {
    if (!active) return;
    auto others = QvhostSaveDialogResponder(err);
    std::shared_ptr<bool> came = answered;
    plat::win::SetSaveDialogResponder(
        [path, others, came, &e](const plat::win::SaveDialogShown& s) -> std::optional<std::string> {
          if (s.title != kGpsLogSaveTitle) return others(s);
          e << "save dialog \"" << s.title << "\": saved as " << path << "\n";
          *came = true;
          return path;
        });
  }
  ~SaveLogAnswer() {
    if (active) plat::win::SetSaveDialogResponder(QvhostSaveDialogResponder(err));
  }
};

// Why a write into `path` fails, as the system says it: what the component cannot tell through its
// interfaces, found by writing where it wrote (the file is removed afterwards, or is a device).
std::string WriteFailure(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  const char probe[512] = {};
  errno = 0;
  const bool wrote = ::write(fd, probe, sizeof probe) == static_cast<ssize_t>(sizeof probe) && ::fsync(fd) == 0;
  const int why = errno;
  ::close(fd);
  return wrote || why == 0 ? "a write failed" : std::strerror(why);
}

// True while the logs the run asked for are still written; false, with a sentence on err naming the file
// and the reason, once a failed write has ended one.
bool StillLogging(const GpsComponentRun& run, GpsFaces& f, std::ostream& err) {
  LONG on = 0;
  if ((!run.gpl.empty() || run.autoLog) && SUCCEEDED(f.logging->IsRecording(0, &on)) && on != 1) {
    if (!run.gpl.empty())
      err << run.command << ": cannot write " << run.gpl << ": " << WriteFailure(run.gpl) << "\n";
    else
      err << run.command << ": writing the automatic log failed\n";
    return false;
  }
  if (!run.rinex.empty() && SUCCEEDED(f.rinex->IsRinexLogging(0, &on)) && on != 1) {
    // The observation file or the navigation file beside it: the one that refuses a write is named.
    const std::string nav = gps::RinexNavigationName(run.rinex);
    std::string file = run.rinex, why = WriteFailure(run.rinex);
    if (why == "a write failed" && WriteFailure(nav) != why) {
      file = nav;
      why = WriteFailure(nav);
    }
    err << run.command << ": cannot write " << file << ": " << why << "\n";
    return false;
  }
  return true;
}

// The loop of a started receiver: lines, feed, end.
void Follow(const GpsComponentRun& run, unsigned baud, GpsFaces& f, Host& host, UpdateSink& sink,
            const std::function<void(const std::string&)>& line, GpsComponentCounts* counts, bool* feedFailed) {
  const uint64_t start = plat::TickNowMs();
  uint64_t lastNewFix = start, fedAllAt = 0;
  uint64_t seenUpdates = 0;
  std::optional<GpsFixValues> lastFix;
  std::optional<GpsSkyValues> lastSky;
  std::optional<MapLook> lastMap;
  INT lastType = -2, lastPort = -2;
  while (!RunInterrupted()) {
    const uint64_t now = plat::TickNowMs();
    if (run.seconds > 0 && now - start >= static_cast<uint64_t>(run.seconds * 1000)) break;
    if (run.feed && !counts->fedAll) {
      const int fed = run.feed(now - start, baud);
      if (fed < 0) {
        *feedFailed = true;
        break;
      }
      if (fed == 0) {
        counts->fedAll = true;
        fedAllAt = now;
      }
    }
    if (counts->fedAll && now - std::max(fedAllAt, lastNewFix) >= kQuietAfterFeedMs) break;
    DeliverDue();

    INT type = -1, port = -1;
    f.settings->GetType(kReceiver, &type);
    f.settings->GetComPort(kReceiver, &port);
    if (run.protocol < 0 && (type != lastType || port != lastPort) && lastType != -2)
      line("auto-detect: trying " + std::string(ProtocolName(type)) + " on COM" + std::to_string(port));
    lastType = type;
    lastPort = port;
    LONG connected = 0;
    f.system->ChkConnection(kReceiver, &connected);
    counts->dataSeen |= connected == 1;

    if (sink.updates != seenUpdates) {
      seenUpdates = sink.updates;
      const GpsProtocolInfo& p = InfoOf(type);
      if (!(p.never & kGpsNeverPosition)) {
        const GpsFixValues fix = ReadFix(f);
        if (!lastFix || !(fix == *lastFix)) {
          lastFix = fix;
          lastNewFix = now;
          ++counts->fixes;
          line(FormatGpsFix(fix, p, run.json));
        }
      }
      if (!(p.never & kGpsNeverSatellites)) {
        LONG group = 0;
        f.advanced->LastGSVmsg(kReceiver, &group);
        const GpsSkyValues sky = ReadSky(f);
        // The interfaces cannot clear the engine's last-group flag: a view is printed once it changed.
        if ((!p.skyByGroup || group == 1) && !sky.sats.empty() && (!lastSky || !(sky.sats == lastSky->sats))) {
          lastSky = sky;
          ++counts->skies;
          line(FormatGpsSky(sky, p, run.json));
        }
      }
    }
    if (run.map) {
      const MapLook look = LookAt(host.map());
      if (!lastMap || !(look == *lastMap)) {
        lastMap = look;
        ++counts->maps;
        line(FormatMap(look, run.json));
      }
    }
    // Until the next timer is due, at most 20 ms (the feed's pace and Ctrl-C are looked at as often).
    const uint64_t after = plat::TickNowMs();
    uint64_t wait = 20;
    if (const auto due = plat::NextTimerDue()) wait = *due > after ? std::min<uint64_t>(*due - after, 20) : 0;
    if (wait > 0) plat::SleepFor(static_cast<uint32_t>(wait));
  }
}

}  // namespace

int16_t GpsComponentMakeFor(int protocol) {
  switch (protocol) {
    case gps::eNAV_GRMN_BIN: return gps::eGARMIN_GARMIN;
    case gps::eNAV_ZODIAC_BIN: return gps::eZODIAC;
    case gps::eNAV_NAVCORE_BIN: return gps::eROCKWELL;
    case gps::eNAV_LSI100: return gps::eEAGLE;
    case gps::eNAV_TAIP: return gps::eTRIMBLE;
    case gps::eNAV_NPP: return gps::eBRUNTON;
    case gps::eNAV_SIRF_BIN: return gps::eSIRF;
    default: return gps::eGENERIC_NMEA;
  }
}

int GpsComponentProtocolOf(int make) {
  switch (make) {
    case gps::eZODIAC: return gps::eNAV_ZODIAC_BIN;
    case gps::eGARMIN_GARMIN: return gps::eNAV_GRMN_BIN;
    case gps::eROCKWELL: return gps::eNAV_NAVCORE_BIN;
    case gps::eTRIMBLE: return gps::eNAV_TAIP;
    case gps::eBRUNTON: return gps::eNAV_NPP;
    case gps::eSIRF: return gps::eNAV_SIRF_BIN;
    default: return gps::eNAV_NMEA183;
  }
}

int CheckGpsComponentRun(GpsComponentRun* run, int16_t make, const char* named, std::ostream& err) {
  const int protocol = run->protocol;
  const int16_t m = make >= 0 ? make : GpsComponentMakeFor(protocol < 0 ? gps::eNAV_NMEA183 : protocol);
  if (protocol >= 0 && GpsComponentProtocolOf(m) != protocol) {
    if (make >= 0)
      err << run->command << ": the GPS component starts make " << m << " with "
          << ProtocolName(GpsComponentProtocolOf(m)) << ", not " << named << "\n";
    else
      err << run->command << ": the GPS component starts no receiver that speaks " << named << " (its make " << m
          << " speaks " << ProtocolName(GpsComponentProtocolOf(m)) << ")\n";
    return 2;
  }
  if (!run->gpl.empty() && run->autoLog) {
    err << run->command << ": --gpl and --auto-log would both record the component's one track log\n";
    return 2;
  }
  run->make = m;
  return 0;
}

int RunGpsComponent(const GpsComponentRun& run, const std::function<void(const std::string&)>& line,
                    std::ostream& err, GpsComponentCounts* counts) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgIDA(kGpsIndependentProgId, &clsid))) {
    err << run.command << ": " << not_registered_text(kGpsIndependentProgId) << "\n";
    return 1;
  }
  // Every output is checked before any is made: a run that cannot write one writes none.
  const std::string rinexNav = run.rinex.empty() ? std::string() : gps::RinexNavigationName(run.rinex);
  std::vector<RunOutput> outputs;
  for (const std::string* output : {&run.gpl, &run.rinex, &rinexNav, &run.saveLog}) {
    if (output->empty()) continue;
    if (!run.input.empty() && plat::same_file(*output, run.input)) {
      err << run.command << ": " << *output << " is " << run.input << ", which the run reads: nothing written\n";
      return 1;
    }
    const std::string why = why_not_writable(*output);
    if (!why.empty()) {
      err << run.command << ": cannot write " << *output << ": " << why << "\n";
      return 1;
    }
    if (output != &run.saveLog) outputs.push_back(RunOutput(*output));
  }
  std::error_code ec;
  SaveLogAnswer saveLog(run.saveLog, err);
  int rc = 0;
  HostConfig config;
  config.events_component = true;
  Host host(config);
  ProvideDataFolders(host.framework(), ".");
  if (!host.start({kGpsIndependentProgId})) {
    for (const std::string& e : host.errors()) err << run.command << ": " << e << "\n";
    host.shutdown();
    return 1;
  }
  DeliverDue();
  GpsFaces f;
  for (ComponentEntry& e : host.framework().entries())
    if (e.prog_id == kGpsIndependentProgId && e.component && !f.Take(e.component.get())) f = GpsFaces{};
  if (!f.system) {
    err << run.command << ": the GPS component does not answer its interfaces\n";
    host.shutdown();
    return 1;
  }
  plat::ComObject<UpdateSink>* sink = nullptr;
  plat::CreateObject(&sink);
  DWORD cookie = 0;
  plat::com_advise(f.system.get(), static_cast<IQuorvel_GPS_StatusEvent*>(sink), IID_IQuorvel_GPS_StatusEvent,
                   &cookie);
  SHORT units = 0;
  f.status->GetUnits(&units);
  f.status->SetUnits(0);  // metric: metres and km/h

  std::string settings = DeviceSettings(f, run.make);
  if (settings.empty()) settings = "4800,8,N,1";  // the NMEA rate, when the device list names none
  if (run.baud) {
    const size_t comma = settings.find(',');
    settings = std::to_string(run.baud) + (comma == std::string::npos ? ",8,N,1" : settings.substr(comma));
  }
  f.system->SetAutoDetect(run.protocol < 0 ? 1 : 0);
  LONG started = 0;
  const double none = std::numeric_limits<double>::quiet_NaN();
  f.system2->StartEx2(kReceiver, 0, run.protocol < 0 ? 0 : run.protocol, run.make, static_cast<INT>(run.com),
                      Bstr(settings), none, none, none, run.autoLog ? 0 : eNO_AUTO_LOG, &started);
  bool feedFailed = false, recordStarted = false;
  if (started != 1) {
    INT code = 0;
    f.system->GetLastError(kReceiver, &code);
    err << run.command << ": cannot open the receiver port " << run.where << ": " << StartFailure(code) << " (code "
        << code << ")\n";
    rc = 1;
  } else {
    f.display->SetDisplayPosition(kReceiver, 1);
    LONG ok = 1;
    recordStarted = !run.gpl.empty() || !run.rinex.empty();
    if (!run.gpl.empty() && (FAILED(f.logging->RecordLog(0, Bstr(run.gpl), 0, &ok)) || ok != 1)) {
      err << run.command << ": cannot write " << run.gpl << ": " << WriteFailure(run.gpl) << "\n";
      rc = 1;
    }
    LONG recording = 0;
    if (rc == 0 && run.autoLog && (FAILED(f.logging->IsRecording(0, &recording)) || recording != 1)) {
      err << run.command << ": the automatic log cannot be written: the component started none (its GPS log folder "
             "in the documents folder cannot be made or written, or its Auto Logging setting is off)\n";
      rc = 1;
    }
    if (rc == 0 && !run.rinex.empty() && (FAILED(f.rinex->StartRinexLog(Bstr(run.rinex), 1, &ok)) || ok != 1)) {
      err << run.command << ": cannot write " << run.rinex << "\n";
      rc = 1;
    }
    if (rc == 0) {
      INT type = 0;
      f.settings->GetType(kReceiver, &type);
      line(std::string(run.verb) + " " + run.where + " as " + ProtocolName(type) +
           (run.protocol < 0 ? " (auto-detect)" : ""));
      {
        RunInterruptScope interrupt;  // Ctrl-C ends the follow; the demo starts no further step
        Follow(run, BaudOf(settings), f, host, *sink, line, counts, &feedFailed);
      }
      if (RunInterrupted()) rc = kExitInterrupted;
    }
    // A failed write ends the component's recording (and its RINEX log): still recording is still well.
    bool writeFailed = false;
    if (rc != 1) writeFailed = !StillLogging(run, f, err);
    if (!run.rinex.empty()) f.rinex->StopRinexLog();
    if (!run.gpl.empty()) f.logging->StopLog(0);
    f.system->StopEx(kReceiver);
    DeliverDue();
    if (writeFailed) rc = 1;
    if (rc == 1)
      for (RunOutput& output : outputs) output.RemoveIfMade(writeFailed || recordStarted);  // no half of the outputs
    if (rc == kExitInterrupted && run.interruptCutsShort) {
      err << run.command << ": interrupted: the run ended before the end of " << run.where;
      for (const std::string* output : {&run.gpl, &run.rinex})
        if (!output->empty()) err << "; " << *output << " is partial";
      if (run.autoLog) err << "; the automatic log is partial";
      err << "\n";
    }
  }
  if (feedFailed) {
    err << run.command << ": writing into the receiver's port failed\n";
    rc = 1;
  }
  f.status->SetUnits(units);
  plat::com_unadvise(f.system.get(), IID_IQuorvel_GPS_StatusEvent, cookie);
  sink->Release();
  f = GpsFaces{};
  host.shutdown();
  if (started == 1) line("stopped: receiver 1 stopped, the GPS component shut down");
  // The automatic log's save (at the shut-down) answered with a path it could not write: the component
  // said "Can't save" in its message box.
  if (*saveLog.answered && !std::filesystem::is_regular_file(run.saveLog, ec)) {
    err << run.command << ": the GPS log was not saved as " << run.saveLog << "\n";
    if (rc == 0) rc = 1;
  }
  return rc;
}

}  // namespace host
