// CGpsManager: the receiver table, the worker that polls every receiver, auto-detection, the silence
// and resend rules, the transfer waits and the readings the GPS component calls.
//
// Lock model: one recursive engine lock per manager guards the table and every receiver's fields; each
// operation takes it for its whole duration. The worker (one per process) polls every 20 ms, reading
// the ports outside the lock. Waits for time made by others (the worker's interval, the transfer waits)
// use plat::WaitUntil and never hold the lock; the short pauses a protocol takes inside a locked call
// use plat::SleepFor. Stop and Start stop the worker around their close and reopen of the port and
// restart it if it ran; the worker is never joined under the lock.
#pragma once

#include <gps/engine/device.h>
#include <gps/engine/types.h>

#include <plat/sys/thread.h>

#include <cstdint>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gps {

class CGpsManager {
 public:
  CGpsManager();
  ~CGpsManager();
  CGpsManager(const CGpsManager&) = delete;
  CGpsManager& operator=(const CGpsManager&) = delete;

  // ---- Receivers and the worker ----
  int IsValidId(uint32_t id);
  int CreateDevice(uint32_t id, const char* name, int16_t protocol, uint8_t portKind);
  int Start(uint32_t id, GpsInitRecord init);
  void Stop(uint32_t id);
  void StartWorker();
  void StopWorker();
  static bool WorkerStarted();
  void SetAutoDetect(int32_t on) { m_bAutoDetect.store(on); }
  int32_t GetAutoDetect() const { return m_bAutoDetect.load(); }
  // The name of a kind-2 port (a Windows-form path is mapped); 1, or 0 when absent or not kind 2.
  int SetPortName(uint32_t id, const char* path);
  // As SetPortName, for a replay source that ends whatever the path is (a pipe the caller feeds and
  // closes at its end); see <gps/engine/port.h>.
  int SetPortSource(uint32_t id, const char* path);

  // ---- Commands ----
  int SetUpdateRate(uint32_t id, int32_t rate, int16_t type);
  void SetTimeOut(uint32_t id, int16_t seconds);
  int Pause(uint32_t id);
  int Resume(uint32_t id);
  int SetPosSmoothing(uint32_t id, int track, int pinning, int altitude);
  void ResetFix(uint32_t id);
  int GetLastError(uint32_t id);

  // ---- Readings ----
  int GetType(uint32_t id);
  int GetMake(uint32_t id);
  int GetSubMake(uint32_t id);
  int GetComPort(uint32_t id);
  int GetInitRecord(uint32_t id, GpsInitRecord* out);
  // The frame buffer by value; false when absent.
  bool GetPacket(uint32_t id, std::array<uint8_t, kFrameSize>* out);
  int GetRawPacket(uint32_t id, char* out, int size);
  void SetUnits(int16_t units);
  int16_t GetUnits();
  void SetBearing(int16_t bearing);
  int16_t GetBearing();
  double GetLatitude(uint32_t id);
  double GetLongitude(uint32_t id);
  double GetElevation(uint32_t id);
  double GetSpeed(uint32_t id);
  double GetHeading(uint32_t id);
  double GetHeadingEx(uint32_t id, char type);
  double GetMagVar(uint32_t id);
  // "MM/DD/YY" and "HH:MM:SS"; empty when absent.
  std::string GetDateText(uint32_t id);
  std::string GetTimeText(uint32_t id);
  int GetFixStatus(uint32_t id);
  double GetPdop(uint32_t id);
  double GetHdop(uint32_t id);
  double GetVdop(uint32_t id);
  double GetEhpe(uint32_t id);
  double GetEvpe(uint32_t id);
  int GetLastGsv(uint32_t id);
  int GetSatCount(uint32_t id);
  int GetChanCount(uint32_t id);
  int GetUsedInSolution(uint32_t id, int index);
  int GetSatView(uint32_t id, int index, GpsSatView* out);   // 1, or −1 (nothing written)
  int GetChannel(uint32_t id, int index, GpsChannelPair* out);  // 1, or −1 (nothing written)
  int IsConnected(uint32_t id);

  // ---- Waypoint store and transfers ----
  void ClearWaypoints(uint32_t id);
  int GetWaypointCount(uint32_t id);
  void RestartWaypoints(uint32_t id);
  int AddWaypoint(uint32_t id, double lat, double lon, const char* name, const char* comment);
  int GetNextWaypoint(uint32_t id, double* lat, double* lon, double* time, char* name16, char* comment21);
  int SendToDevice(uint32_t id, int32_t kind, const char* routeName, int32_t routeNumber);
  int GetFromDevice(uint32_t id, int32_t kind, const char* routeName, int32_t routeNumber);
  int CopyWaypointStore(uint32_t id, GpsWaypointStore* out);
  // Asks a running transfer of the receiver to end (its done flag set under the engine lock); 0 when the
  // receiver is absent.
  int CancelTransfer(uint32_t id);

  // ---- Engine internals, also for the engine's own modules and tests ----
  // One pass over every receiver: 1 when any gave a frame.
  int PollDevices();
  // Runs fn on the receiver under the engine lock; false when the id is absent.
  bool WithDevice(uint32_t id, const std::function<void(CGpsDevice&)>& fn);
  // One auto-detect step on a receiver (lock held by the caller).
  static int AutoDetectStep(CGpsDevice& d);
  static void DetectStepInPoll(CGpsDevice& d);
  // The engine clock: ms since the receiver's previous stamp; stores the new stamp.
  static uint32_t ClockElapsed(CGpsDevice& d);
  static void ClockStamp(CGpsDevice& d);

  // Bucket of an id in the table.
  static uint32_t BucketOf(uint32_t id) { return static_cast<uint32_t>(id * 3u) % kBuckets; }
  static constexpr uint32_t kBuckets = 199;
  // Ids in list order (tests).
  std::vector<uint32_t> ListIds();
  // The (id, record) pairs in list order (the lock held by the caller), into storage kept by the caller.
  void SnapshotDevices(std::vector<std::pair<uint32_t, CGpsDevice*>>* out);

 private:
  struct TreeNode;
  struct ListNode;

  CGpsDevice* Find(uint32_t id);
  void Insert(uint32_t id, std::unique_ptr<CGpsDevice> d);
  int Remove(uint32_t id);
  // SetPortName and SetPortSource: the name and whether it is a source that ends, under one hold of the
  // lock.
  int NamePort(uint32_t id, const char* path, bool source);
  int WaitForTransfer(uint32_t id, bool download, uint32_t limit_ms);
  int BeginTransfer(uint32_t id, int32_t kind, const char* routeName, int32_t routeNumber, bool download);
  double ToUnitsLength(double metres);

  TreeNode* m_buckets[kBuckets] = {};
  ListNode* m_list = nullptr;
  plat::CriticalSection m_lock;
  std::atomic<int32_t> m_bAutoDetect{0};
  int16_t m_nUnits = 1;
  int16_t m_nBearing = 0;
};

}  // namespace gps
