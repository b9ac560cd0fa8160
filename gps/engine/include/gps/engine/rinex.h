// RINEX 2 logging: the observation and navigation texts, the two file writers and the logging
// controller (CRinexLogControl).
//
// Texts: every header line is 80 characters with its label in columns 61-80; lines end with "\n".
// Observation epochs list the GPS satellites (PRN 1-32) with C1, L1 and D1; more than 12 go on
// continuation lines; a value that is not finite or does not fit "%14.3f" is written as missing (16
// blanks). Navigation values are written "%19.11E" (RINEX's D19.12 form with an "E"), 29 values a
// record (the seventh orbit line holds the transmission time and the fit interval). The observation
// header is kept until the first epoch so that it can carry TIME OF FIRST OBS; a log stopped before any
// epoch gets it without that line.
#pragma once

#include <gps/engine/navmsg.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gps {

class CGpsManager;
struct CGpsDevice;

struct RinexTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double seconds = 0;
};

struct RinexObservation {
  int32_t prn = 0;
  double c1 = 0, l1 = 0, d1 = 0;
};

struct RinexEpoch {
  RinexTime time;
  std::vector<RinexObservation> satellites;
};

// A GPS week and time of week as a calendar time, the seconds rounded to 0.1 µs first (so that a time a
// hair below the next minute is written as that minute).
RinexTime RinexTimeOf(double week, double timeOfWeek);

// "O" header: approximate position (ECEF metres), interval in whole seconds, the run date text, and the
// time of the first observation when known.
std::string RinexObservationHeader(double x, double y, double z, int32_t intervalSeconds, const std::string& runDate,
                                   const RinexTime* firstObservation);
std::string RinexEpochText(const RinexEpoch& epoch);
std::string RinexNavigationHeader(const std::string& runDate);
std::string RinexNavigationRecord(const GpsEphemeris& e);
// The fit interval in hours for the fit flag and IODC (IS-GPS-200 20.3.4.4).
double RinexFitHours(int32_t fitFlag, int32_t iodc);
// "%d-%b-%y %H:%M:%S" of a UTC time in ms since 1970 (English month names).
std::string RinexRunDate(int64_t utcMs);
// The navigation file for an observation file: a "." after the last "/" or "\" starts the extension,
// which ".sat" replaces; otherwise ".sat" is appended.
std::string RinexNavigationName(const std::string& name);

// The epoch of the receiver's published measurement set: false when it lists no satellite.
bool RinexEpochOf(const CGpsDevice& d, RinexEpoch* out);

// A text file written line by line through the platform's path mapping.
class RinexFile {
 public:
  RinexFile() = default;
  RinexFile(const RinexFile&) = delete;
  RinexFile& operator=(const RinexFile&) = delete;
  ~RinexFile() { Close(); }
  // False (and the error text "Could Not get file: NAME") when it cannot be created.
  bool Open(const std::string& name);
  void Write(const std::string& text);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }
  bool Failed() const { return m_failed; }
  const std::string& Error() const { return m_error; }
  // "NAME: the system's reason" of the first failed write, flush or close; empty while none failed.
  const std::string& WriteError() const { return m_writeError; }

 private:
  void NoteWriteError();

  std::FILE* m_file = nullptr;
  std::string m_name;
  std::string m_writeError;
  bool m_failed = false;
  std::string m_error;
};

class CRinexLogControl {
 public:
  CRinexLogControl(CGpsManager* manager, uint32_t receiverId) : m_manager(manager), m_id(receiverId) {}
  // 1 when logging (or already logging), 0 when there is no receiver or a file cannot be created.
  int Start(const std::string& name, double intervalSeconds, double latitude, double longitude, double altitude);
  void Stop();
  bool TogglePause(int = 0) { return m_paused = !m_paused; }
  bool IsLogging() const { return m_logging; }
  bool IsPaused() const { return m_paused; }
  // The interval, at least one second.
  void SetInterval(double seconds);
  void Tick(double elapsedMs);
  // Writes the published measurement set as an epoch, and the ephemerides decoded since the last one; a
  // failed write ends the logging (IsLogging false, WriteError the file and the reason).
  void WriteEpoch();
  const std::string& Error() const { return m_error; }
  // The first failed write of the observation or navigation file ("NAME: reason"); empty while none.
  const std::string& WriteError() const { return m_obs.WriteError().empty() ? m_nav.WriteError() : m_obs.WriteError(); }
  int32_t EpochsWritten() const { return m_epochs; }
  int32_t NavigationRecordsWritten() const { return m_navRecords; }
  const std::string& NavigationName() const { return m_navName; }

 private:
  void WriteHeaderIfPending(const RinexTime* first);

  CGpsManager* m_manager;
  uint32_t m_id;
  double m_accumulatedMs = 0;
  double m_intervalMs = 1000;
  bool m_logging = false;
  bool m_paused = false;
  bool m_rawRequested = false;
  RinexFile m_obs, m_nav;
  std::string m_navName;
  std::string m_error;
  // The observation header's values until it is written.
  bool m_headerPending = false;
  double m_x = 0, m_y = 0, m_z = 0;
  std::string m_runDate;
  int32_t m_epochs = 0, m_navRecords = 0;
};

}  // namespace gps
