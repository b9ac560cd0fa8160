// CGpsLogFile: the ".gpl" track-log recorder and player, the averaging reader and the record count.
//
// A ".gpl" file is a plain sequence of 56-byte little-endian records (no header): fix status (u32),
// reserved (u32, 0), latitude, longitude (f64 degrees), elevation (f64 feet), heading (f64 degrees
// true), speed (f64 mph), time (u32 seconds since 1970 UTC), reserved (u32, 0). A trailing partial
// record is ignored; Play and OpenForReading then warn (OutputDebugStringA) naming the file and the
// bytes left over.
//
// Records whose latitude, longitude, elevation, heading or speed is not finite, or whose latitude or
// longitude lies outside ±90 / ±180, are skipped by playback and by ReadNextRecord: the index advances
// and nothing is decoded from them. A record of 56 zero bytes (no receiver, position 0, 0 at time 0) is
// no fix a receiver gave, but it is shown as it stands. The first such record met after Play or
// OpenForReading is named once on the diagnostics stream: the file, the record (from 1), its offset and
// why it does not play.
//
// Every record written is flushed and checked; a failed write answers 0, stops the recording and
// closes the file.
//
// End flag: PlaybackStep sets it when playback runs off either end (the stop it performs keeps it set);
// the public Stop, Play and Record clear it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace gps {

inline constexpr size_t kGpsLogRecordSize = 56;

struct GpsLogRecord {
  uint32_t status = 0;
  uint32_t reserved0 = 0;
  double latitude = 0, longitude = 0, elevation = 0, heading = 0, speed = 0;
  uint32_t time = 0;
  uint32_t reserved1 = 0;
};

void EncodeLogRecord(const GpsLogRecord& r, uint8_t out[kGpsLogRecordSize]);
GpsLogRecord DecodeLogRecord(const uint8_t in[kGpsLogRecordSize]);
// Whether a record's values can be shown (finite, latitude and longitude in range).
bool LogRecordUsable(const GpsLogRecord& r);
// Why a record is no recorded fix ("is all zero bytes ...", "is all 0xFF bytes ...", "has a latitude
// that is not a finite number ...", "has longitude 200.5, outside -180..180 ..."), with what the player
// does with it; "" for a record that can be one.
std::string LogRecordDamage(const GpsLogRecord& r);

// The number of whole records of a file; 0 when it cannot be opened or is empty.
uint32_t CountGpsLogRecords(const char* path);

class CGpsLogFile {
 public:
  CGpsLogFile() = default;
  ~CGpsLogFile();
  CGpsLogFile(const CGpsLogFile&) = delete;
  CGpsLogFile& operator=(const CGpsLogFile&) = delete;

  int Record(const char* path, int append);
  uint32_t WriteRecord(const GpsLogRecord& r);
  int Play(const char* path, int speed);
  int Pause();
  void Stop();
  int SetSpeed(int speed);
  int PlaybackStep();
  double AdvanceClock();
  int OpenForReading(const char* path);
  int ReadNextRecord();
  void Close();

  int IsAtEnd() const { return m_bEnd ? 1 : 0; }
  int32_t GetRecordIndex() const { return m_nIndex; }
  bool IsPlaying() const { return m_bPlaying; }
  bool IsRecording() const { return m_bRecording; }
  // The errno of the last recording's failed open, write, flush or close; 0 while none failed. A name
  // that leads to no file fails the open too (ENOENT: a folder on the way missing; EACCES: one that may
  // not be searched; EINVAL: an empty name). A failed write ends the recording.
  int WriteError() const { return m_nWriteError; }
  bool IsPaused() const { return m_bPaused; }
  int GetRate() const { return m_nRate; }
  int GetDirection() const { return m_nDirection; }

  double GetLatitude() const { return m_dLatitude; }
  double GetLongitude() const { return m_dLongitude; }
  double GetHeading() const { return m_dHeading; }
  uint32_t GetStatus() const { return m_nStatus; }
  uint32_t GetTime() const { return m_nTime; }
  double GetElevation(int units) const;
  double GetSpeed(int units) const;
  const char* GetDateText() const { return m_szDate; }
  const char* GetTimeText() const { return m_szTime; }

 private:
  bool ReadAt(int64_t index, GpsLogRecord* out);
  void Decode(const GpsLogRecord& r);
  void ClearDecoded();
  void StopPlayback();
  void StopRecording();
  void ResetStamp();
  // Names the record at `index` on the diagnostics stream when it is damaged and none was named since
  // the file was opened.
  void NameDamage(int64_t index, const GpsLogRecord& r);

  GpsLogRecord m_last{};
  double m_dLatitude = 0, m_dLongitude = 0, m_dElevation = 0, m_dHeading = 0, m_dSpeed = 0;
  uint32_t m_nStatus = 0;
  uint32_t m_nTime = 0;
  char m_szDate[16] = {};
  char m_szTime[16] = {};
  bool m_bPlaying = false;
  bool m_bRecording = false;
  bool m_bPaused = false;
  bool m_bEnd = false;
  bool m_bDamageNamed = false;
  std::FILE* m_file = nullptr;
  std::string m_path;
  int32_t m_nIndex = 0;
  int m_nWriteError = 0;
  int m_nRate = 0;
  int m_nDirection = 1;
  double m_dClock = 0;
  int64_t m_nBase = 0;
  int64_t m_nOffset = 0;
  uint32_t m_nFirstTime = 0;
  uint32_t m_nTimeDue = 0;
  double m_dStamp = 0;
};

}  // namespace gps
