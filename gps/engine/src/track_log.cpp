// The ".gpl" track-log recorder and player.
#include <gps/engine/track_log.h>

#include <gps/engine/units.h>

#include <gps/engine/elapsed.h>
#include <gps/engine/gps_time.h>

#include <plat/base/winerror.h>
#include <plat/sys/debug_output.h>
#include <plat/sys/path.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace gps {

namespace {

// Records positions as fixed-size little-endian records and plays them back against a clock that
// can run faster or backwards. Recording, playback and plain reading share m_file, and
// m_bRecording and m_bPlaying tell who is using it. After Play, the caller has to keep calling
// PlaybackStep, which decodes the records that have come due; OpenForReading with ReadNextRecord
// walks the log without timing. Both find records through m_nIndex and not through the file
// position. Damaged records are reported once per opening, and unusable ones are skipped.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF64(uint8_t* p, double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}
double GetF64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// The file a log's name (Windows form or POSIX) leads to; "" when there is none, with *why (when given)
// the errno that says why: ENOENT for a folder on the way that is missing or no folder, EACCES for one
// that may not be searched, EINVAL for an empty or unusable name.
std::string MapLogPath(const char* path, int* why = nullptr) {
  int err = EINVAL;
  if (path && *path) {
    plat::MappedPath m = plat::map_path(path);
    if (m.error == 0) return m.path;
    err = m.error == ERROR_ACCESS_DENIED ? EACCES : m.error == ERROR_PATH_NOT_FOUND ? ENOENT : EINVAL;
  }
  if (why) *why = err;
  return std::string();
}

constexpr int kMaxRate = 600;

// A log cut inside its last record plays as a good shorter log: the bytes left over are said, once per
// opening, with the file's name.
void WarnOfCutRecord(std::FILE* f, const std::string& path) {
  struct stat st {};
  // Only a regular file has a size that says anything about whole records.
  if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const uint64_t left = static_cast<uint64_t>(st.st_size) % kGpsLogRecordSize;
  if (left == 0) return;
  char text[96];
  std::snprintf(text, sizeof text, "%llu bytes after the last whole record of %zu bytes",
                static_cast<unsigned long long>(left), kGpsLogRecordSize);
  OutputDebugStringA(("warning: track log " + path + " is cut inside its last record: " + text + " are ignored")
                         .c_str());
}

}  // namespace

// These offsets are the file format, independent of the machine's byte order, and DecodeLogRecord
// must mirror them. WriteRecord relies on the first 48 bytes holding everything except the time
// and the last reserved word.
void EncodeLogRecord(const GpsLogRecord& r, uint8_t out[kGpsLogRecordSize]) {
  PutU32(out, r.status);
  PutU32(out + 4, r.reserved0);
  PutF64(out + 8, r.latitude);
  PutF64(out + 16, r.longitude);
  PutF64(out + 24, r.elevation);
  PutF64(out + 32, r.heading);
  PutF64(out + 40, r.speed);
  PutU32(out + 48, r.time);
  PutU32(out + 52, r.reserved1);
}

GpsLogRecord DecodeLogRecord(const uint8_t in[kGpsLogRecordSize]) {
  GpsLogRecord r;
  r.status = GetU32(in);
  r.reserved0 = GetU32(in + 4);
  r.latitude = GetF64(in + 8);
  r.longitude = GetF64(in + 16);
  r.elevation = GetF64(in + 24);
  r.heading = GetF64(in + 32);
  r.speed = GetF64(in + 40);
  r.time = GetU32(in + 48);
  r.reserved1 = GetU32(in + 52);
  return r;
}

// Decides what may be shown: finite numbers and a position on the globe. The range tests come
// after the finite ones.
bool LogRecordUsable(const GpsLogRecord& r) {
  return std::isfinite(r.latitude) && std::isfinite(r.longitude) && std::isfinite(r.elevation) &&
         std::isfinite(r.heading) && std::isfinite(r.speed) && std::fabs(r.latitude) <= 90.0 &&
         std::fabs(r.longitude) <= 180.0;
}

std::string LogRecordDamage(const GpsLogRecord& r) {
  uint8_t bytes[kGpsLogRecordSize];
  EncodeLogRecord(r, bytes);
  // True when the encoded record consists of a single repeated byte value.
  const auto all = [&](uint8_t b) {
    for (uint8_t x : bytes)
      if (x != b) return false;
    return true;
  };
  constexpr const char* kSkipped = ": skipped, as every record that cannot be shown";
  // This case is reported but not skipped: position 0, 0 passes LogRecordUsable.
  if (all(0))
    return "is all zero bytes (receiver status 0, position 0, 0 at time 0, 01/01/70 00:00:00): no fix a "
           "receiver gave; shown as it stands";
  if (all(0xFF)) return std::string("is all 0xFF bytes (its numbers are not numbers)") + kSkipped;
  const struct {
    const char* name;
    double value;
    double limit;  // 0: any finite value
  } fields[] = {{"latitude", r.latitude, 90.0},  {"longitude", r.longitude, 180.0}, {"elevation", r.elevation, 0},
                {"heading", r.heading, 0},       {"speed", r.speed, 0}};
  // These tests must agree with LogRecordUsable, or a record could be skipped without a reason
  // given. A latitude of 95 yields "has latitude 95, outside -90..90".
  for (const auto& f : fields) {
    if (!std::isfinite(f.value)) return std::string("has a ") + f.name + " that is not a finite number" + kSkipped;
    if (f.limit > 0 && std::fabs(f.value) > f.limit) {
      char text[128];
      std::snprintf(text, sizeof text, "has %s %.6g, outside -%g..%g", f.name, f.value, f.limit, f.limit);
      return text + std::string(kSkipped);
    }
  }
  return {};
}

uint32_t CountGpsLogRecords(const char* path) {
  std::string p = MapLogPath(path);
  if (p.empty()) return 0;
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // A partial record at the end is not counted, as ReadAt cannot deliver it either.
  uint64_t n = static_cast<uint64_t>(st.st_size) / kGpsLogRecordSize;
  return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

CGpsLogFile::~CGpsLogFile() {
  if (m_file) std::fclose(m_file);
}

// The elapsed time is thrown away on purpose: the next AdvanceClock then counts from this moment.
void CGpsLogFile::ResetStamp() { ElapsedMs(&m_dStamp); }

void CGpsLogFile::NameDamage(int64_t index, const GpsLogRecord& r) {
  // One report per opening; Play and OpenForReading clear the flag. An undamaged record does not
  // use it up.
  if (m_bDamageNamed) return;
  const std::string why = LogRecordDamage(r);
  if (why.empty()) return;
  m_bDamageNamed = true;
  char where[96];
  // The record number counts from 1 for the reader, while the offset uses the index from 0.
  std::snprintf(where, sizeof where, ": record %lld at offset %lld ", static_cast<long long>(index + 1),
                static_cast<long long>(index) * static_cast<long long>(kGpsLogRecordSize));
  OutputDebugStringA(("warning: track log " + m_path + where + why + " (later damage in this log is not named)")
                         .c_str());
}

void CGpsLogFile::ClearDecoded() {
  // Position and m_nTime are not cleared and keep their last values.
  m_dElevation = m_dHeading = m_dSpeed = 0;
  m_nStatus = 0;
  m_szDate[0] = m_szTime[0] = '\0';
}

void CGpsLogFile::Decode(const GpsLogRecord& r) {
  m_nStatus = r.status;
  m_dLatitude = r.latitude;
  m_dLongitude = r.longitude;
  m_dElevation = r.elevation;
  m_dHeading = r.heading;
  m_dSpeed = r.speed;
  m_nTime = r.time;
  std::time_t t = static_cast<std::time_t>(r.time);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // tm_year counts from 1900, so 2024 is 124 and gives 24, while 1970 gives 70. Date and time are
  // in UTC.
  int yy = tm.tm_year >= 100 ? tm.tm_year - 100 : tm.tm_year;
  std::snprintf(m_szDate, sizeof(m_szDate), "%02d/%02d/%02d", (tm.tm_mon + 1) % 100, tm.tm_mday % 100, yy % 100);
  std::snprintf(m_szTime, sizeof(m_szTime), "%02d:%02d:%02d", tm.tm_hour % 100, tm.tm_min % 100, tm.tm_sec % 100);
}

bool CGpsLogFile::ReadAt(int64_t index, GpsLogRecord* out) {
  if (!m_file || index < 0) return false;
  // Seeks from the start each time, so playback can move either way and an earlier read does not
  // matter.
  if (fseeko(m_file, static_cast<off_t>(index) * static_cast<off_t>(kGpsLogRecordSize), SEEK_SET) != 0) return false;
  uint8_t buf[kGpsLogRecordSize];
  // A partial record counts as the end of the log, and *out is then left unchanged.
  if (std::fread(buf, 1, sizeof(buf), m_file) != sizeof(buf)) return false;
  *out = DecodeLogRecord(buf);
  return true;
}

int CGpsLogFile::Record(const char* path, int append) {
  // A recording in progress answers 1 and ignores the new path; a playback has to be stopped
  // first.
  if (m_bPlaying || m_bRecording) return m_bRecording ? 1 : 0;
  int why = 0;
  std::string p = MapLogPath(path, &why);
  if (p.empty()) {
    m_nWriteError = why;
    return 0;
  }
  // Opened before the old file is closed, so a failure leaves the current one in place.
  std::FILE* f = std::fopen(p.c_str(), append ? "a+b" : "wb");
  if (!f) {
    m_nWriteError = errno;
    return 0;
  }
  if (m_file) std::fclose(m_file);
  m_file = f;
  m_path = p;
  m_nWriteError = 0;
  // The new log starts with nothing to compare against but a default record.
  m_last = GpsLogRecord{};
  m_nIndex = 0;
  m_bRecording = true;
  m_bEnd = false;
  return 1;
}

uint32_t CGpsLogFile::WriteRecord(const GpsLogRecord& r) {
  if (!m_bRecording || !m_file) return 0;
  uint8_t now[kGpsLogRecordSize], last[kGpsLogRecordSize];
  EncodeLogRecord(r, now);
  EncodeLogRecord(m_last, last);
  // The 48 bytes leave out the time, so a receiver standing still adds no records. The answer is
  // then the current count, or 1 when nothing is written yet, because 0 is kept for failure.
  if (std::memcmp(now, last, 48) == 0) return m_nIndex > 0 ? static_cast<uint32_t>(m_nIndex) : 1;
  // Written through and checked: a full disk shows only at the flush.
  if (std::fwrite(now, 1, sizeof(now), m_file) != sizeof(now) || std::fflush(m_file) != 0 || std::ferror(m_file)) {
    // errno is saved before StopRecording, whose fclose could change it; StopRecording in turn
    // keeps an error already stored.
    m_nWriteError = errno != 0 ? errno : EIO;
    StopRecording();
    return 0;
  }
  m_last = r;
  ++m_nIndex;
  return static_cast<uint32_t>(m_nIndex);
}

void CGpsLogFile::StopRecording() {
  if (m_bRecording && m_file) {
    // Closing flushes what is left, so it can be the first call to report a full disk.
    if (std::fclose(m_file) != 0 && m_nWriteError == 0) m_nWriteError = errno != 0 ? errno : EIO;
    m_file = nullptr;
  }
  m_bRecording = false;
}

void CGpsLogFile::StopPlayback() {
  if (m_bPlaying && m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  m_bPlaying = false;
  m_bPaused = false;
}

int CGpsLogFile::Play(const char* path, int) {
  const bool named = path && *path;
  // A paused playback resumes even when a path is given. A paused recording resumes only without
  // one; with a path it is stopped below and playback starts.
  if (m_bPaused && (!named || !m_bRecording)) {
    // Resume what is paused: a playback at its stored rate and direction, or a recording.
    m_bPaused = false;
    if (m_bPlaying) {
      // Rebasing the clock and then restarting the stamp keeps the time spent paused from counting
      // as playing time.
      SetSpeed(m_nRate * m_nDirection);
      ResetStamp();
    }
    return m_bPlaying ? 1 : 0;
  }
  Stop();
  std::string p = MapLogPath(path);
  if (p.empty()) return 0;
  ClearDecoded();
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return 0;
  m_file = f;
  m_path = p;
  m_bDamageNamed = false;
  WarnOfCutRecord(f, p);
  GpsLogRecord first;
  if (!ReadAt(0, &first)) {
    std::fclose(m_file);
    m_file = nullptr;
    return 0;
  }
  m_nIndex = 0;
  // Playing time is measured from the first record's timestamp, which makes record 0 due at once.
  m_nFirstTime = m_nTimeDue = first.time;
  m_dClock = 0;
  m_nBase = m_nOffset = 0;
  m_nRate = 1;
  m_nDirection = 1;
  m_bPlaying = true;
  m_bEnd = false;
  ResetStamp();
  // Decodes the first record now, so the caller has a position before its own first step.
  PlaybackStep();
  return m_bPlaying ? 1 : 0;
}

int CGpsLogFile::Pause() {
  if (m_bPlaying || m_bRecording) m_bPaused = true;
  return m_bPaused ? 1 : 0;
}

void CGpsLogFile::Stop() {
  m_bPaused = false;
  StopRecording();
  StopPlayback();
  m_bEnd = false;
}

int CGpsLogFile::SetSpeed(int speed) {
  if (!m_bPlaying) return 1;
  // Widened first, since negating the smallest int would overflow.
  int64_t mag = speed < 0 ? -int64_t{speed} : speed;
  if (mag > kMaxRate) mag = kMaxRate;
  const int previous = m_nRate;
  double c = std::trunc(m_dClock);
  m_nBase = std::isfinite(c) && std::fabs(c) < 9e18 ? static_cast<int64_t>(c) : 0;
  // Chosen so that the target in PlaybackStep continues from the pending record's due time,
  // whichever way it now runs. With first time 1000, next due 1010 and clock 9.6, base is 9 and
  // offset is -10 + 9 = -1; base minus offset is 10, the due time counted from the start.
  m_nOffset = (int64_t{m_nFirstTime} - int64_t{m_nTimeDue}) + m_nBase;
  m_nDirection = speed < 0 ? -1 : 1;
  // While the rate was 0 the stamp may have grown old; without this the whole wait would be
  // multiplied by the new rate.
  if (m_nRate == 0 && mag != 0) ResetStamp();
  m_nRate = static_cast<int>(mag);
  return previous;
}

double CGpsLogFile::AdvanceClock() {
  // Milliseconds become seconds and are scaled by the rate. The clock does not run backwards;
  // PlaybackStep applies the direction.
  m_dClock += ElapsedMs(&m_dStamp) * 0.001 * m_nRate;
  return m_dClock;
}

int CGpsLogFile::PlaybackStep() {
  if (!m_bPlaying || m_bPaused || !m_file) return 0;
  int decoded = 0;
  int64_t target = 0;
  // Works through all records already due, so at a high rate one step may decode many and the last
  // usable one stays visible.
  for (;;) {
    AdvanceClock();
    double t = std::trunc((m_dClock - static_cast<double>(m_nBase)) * m_nDirection +
                          static_cast<double>(m_nBase - m_nOffset));
    target = std::isfinite(t) && std::fabs(t) < 9e18 ? static_cast<int64_t>(t) : 0;
    const int64_t due = int64_t{m_nTimeDue} - int64_t{m_nFirstTime};
    // Forward waits while the target is before the due time, backward while it is after it.
    if (m_nDirection > 0 ? target < due : target > due) break;
    GpsLogRecord r;
    if (!ReadAt(m_nIndex, &r)) {
      m_bEnd = true;
      break;
    }
    NameDamage(m_nIndex, r);
    if (LogRecordUsable(r)) {
      Decode(r);
      decoded = 1;
    }
    // The next record due: the one after (forward) or before (backward) in the file.
    m_nIndex += m_nDirection;
    // Going backwards past record 0 is the end, and the index is put back into range.
    if (m_nIndex < 0) {
      m_nIndex = 0;
      m_bEnd = true;
      break;
    }
    GpsLogRecord next;
    if (!ReadAt(m_nIndex, &next)) {
      m_bEnd = true;
      break;
    }
    // The next timestamp is read ahead, so the loop can tell when to stop without decoding that
    // record.
    m_nTimeDue = next.time;
  }
  if (target < 0) m_bEnd = true;
  if (m_bEnd) StopPlayback();  // keeps the end flag for the caller
  // Can be 1 on the very step that ends the playback, so the end flag has to be looked at
  // separately.
  return decoded;
}

int CGpsLogFile::OpenForReading(const char* path) {
  if (m_bPlaying) StopPlayback();
  if (m_file && !m_bRecording) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  // A running recording keeps its file; a playback has already been stopped above.
  if (m_bRecording) return 0;
  ClearDecoded();
  std::string p = MapLogPath(path);
  if (p.empty()) return 0;
  m_file = std::fopen(p.c_str(), "rb");
  m_nIndex = 0;
  m_path = p;
  m_bDamageNamed = false;
  if (m_file) WarnOfCutRecord(m_file, p);
  return m_file ? 1 : 0;
}

int CGpsLogFile::ReadNextRecord() {
  if (m_bPlaying || m_bRecording) return 0;
  GpsLogRecord r;
  // Steps over unusable records, so 0 means the end of the log or no open file, not a bad record.
  while (ReadAt(m_nIndex, &r)) {
    NameDamage(m_nIndex, r);
    ++m_nIndex;
    if (LogRecordUsable(r)) {
      Decode(r);
      return 1;
    }
  }
  return 0;
}

void CGpsLogFile::Close() {
  // Files in use by playback or recording are left to StopPlayback and StopRecording.
  if (m_file && !m_bPlaying && !m_bRecording) {
    std::fclose(m_file);
    m_file = nullptr;
  }
}

double CGpsLogFile::GetElevation(int units) const {
  // The stored value is in feet: 1 returns it unchanged, any other unit converts to metres.
  return units == 1 ? m_dElevation : m_dElevation * kMetresPerFoot;
}

double CGpsLogFile::GetSpeed(int units) const {
  // Speed is stored in miles per hour; 0 asks for km/h, 2 for knots, and other values return it as
  // stored.
  if (units == 0) return m_dSpeed * kKmhPerMph;
  if (units == 2) return m_dSpeed * kKnotsPerMph;
  return m_dSpeed;
}

}  // namespace gps
