// A scripted stand-in for the GPS component as its control sees it: the eleven GPS interfaces the control
// queries in Connect and IQuorvel_GPS_Component, answering scripted values and recording the calls that
// the control and its widgets make. Shared by the control's and the panes' tests.
#pragma once

#include <gps/component/device_list.h>

#include <typelibs/gps/gps_component.h>

#include <plat/com/unknown.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gps::component::testing {

// One object carries all the interfaces, so one reference count, one script and one call record
// serve whichever of them the caller queried. Short answers are given inline through the private
// helpers: Note records a call, Zero answers a fixed 0, and Value answers a script field subject
// to `reader_result`. Which helper a method uses therefore decides whether a scripted failure
// reaches it.
class FakeGpsComponent : public plat::ComObjectRoot,
                         public IQuorvel_GPS_Component,
                         public IQuorvel_GPS_System,
                         public IQuorvel_GPS_System2,
                         public IQuorvel_GPS_Display,
                         public IQuorvel_GPS_Display2,
                         public IQuorvel_GPS_Status,
                         public IQuorvel_GPS_Advanced,
                         public IQuorvel_GPS_Logging,
                         public IQuorvel_GPS_Average,
                         public IQuorvel_GPS_Component2,
                         public IQuorvel_GPS_PanMap,
                         public IQuorvel_GPS_AutoPan {
 public:
  // Each interface base has its entry here; a new base needs one too, or a query for its IID won't
  // find it through this map.
  QV_COM_MAP_BEGIN(FakeGpsComponent)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Component, IQuorvel_GPS_Component)
  QV_COM_ENTRY(IID_IQuorvel_GPS_System, IQuorvel_GPS_System)
  QV_COM_ENTRY(IID_IQuorvel_GPS_System2, IQuorvel_GPS_System2)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Display, IQuorvel_GPS_Display)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Display2, IQuorvel_GPS_Display2)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Status, IQuorvel_GPS_Status)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Advanced, IQuorvel_GPS_Advanced)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Logging, IQuorvel_GPS_Logging)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Average, IQuorvel_GPS_Average)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Component2, IQuorvel_GPS_Component2)
  QV_COM_ENTRY(IID_IQuorvel_GPS_PanMap, IQuorvel_GPS_PanMap)
  QV_COM_ENTRY(IID_IQuorvel_GPS_AutoPan, IQuorvel_GPS_AutoPan)
  QV_COM_MAP_END()

  struct Satellite {
    // SatView passes these through unchanged, and list initialisation follows this order: {7, 45,
    // 180, 38} is prn 7, elevation 45, azimuth 180, snr 38.
    int prn, elevation, azimuth, snr;
  };
  struct ChannelEntry {
    // Channel hands out `status` as it stands, with no check of its value.
    int prn, status;
  };

  // ---- Script ----
  bool tracking = false;
  // IsPlaying and IsTracking answer their flags even when `reader_result` is a failure.
  bool playing = false;
  // Nothing in the fake advances this, so a test changes it by hand between reads.
  LONG last_gsv = 0;
  std::vector<Satellite> satellites;
  // Only an unset optional falls back to the list size; a value of 0 is answered as 0 even when
  // satellites are present.
  std::optional<int> sat_count;  // answered instead of satellites.size()
  std::vector<ChannelEntry> channels;
  std::optional<int> chan_count;  // answered instead of channels.size()
  // An unset entry answers 0 with S_OK, and a bad index also leaves 0, so only the HRESULT tells
  // the two apart.
  std::array<int, 12> used{};     // used-in-solution entries 0..11; other indexes fail
  CGpsDeviceList device_list;  // the device list answered to Message code 1
  // Receiver 1 as the system interface shows it: IsValidId answers `receiver`; Initialize fails while it
  // exists; StartEx answers `start_result` and, when that succeeded, makes it exist; StopEx frees it.
  bool receiver = false;
  // Judged with SUCCEEDED, so S_FALSE also counts as started and is returned to the caller
  // unchanged.
  HRESULT start_result = S_OK;
  // Independent of `start_result`: a failing StartEx doesn't set it, so a test that wants both
  // scripts both.
  INT last_error = 0;  // GetLastError(1)
  // AutoPanButtonDown overwrites this, so a scripted value lasts only until the next button call.
  VARIANT_BOOL auto_pan_on = VARIANT_TRUE;
  // When false, Message code 1 still returns S_OK but leaves the result VT_EMPTY, so the caller
  // has to look at the variant type.
  bool answer_device_list = true;
  // The position, fix and precision readers of receiver 1 (a failing `reader_result` answers 0 values).
  double latitude = 0, longitude = 0, elevation = 0, speed = 0, heading = 0;
  double pdop = 0, hdop = 0, vdop = 0;
  SHORT fix_status = 0;
  // Read through Value, so a failing `reader_result` turns the units into 0 as well.
  SHORT units = 0;  // GetUnits: the manager's units
  // Reaches further than the position readers: IsRecording, IsPaused, NumLogReadings and
  // GetLogFileIndex go through Value too. The satellite and channel calls, IsTracking and
  // IsPlaying ignore it.
  HRESULT reader_result = S_OK;
  // The logging interface: its flags, what RecordLog and PlayLog answer, the readings and the index.
  bool recording = false;
  bool paused = false;
  // Goes out through the flag of RecordLog while the HRESULT stays S_OK; `play_answer` does the
  // same for PlayLog.
  LONG record_answer = 1;
  LONG play_answer = 1;
  LONG readings = 0;
  // SetLogFileIndex doesn't change this, so GetLogFileIndex keeps answering the scripted index.
  LONG log_index = 0;
  // The undo and redo tips (the component copies at most size - 1 characters).
  std::string undo_tip, redo_tip;

  // ---- Record ----
  std::vector<std::string> calls;
  // The references held on this object, this query excluded.
  ULONG references();

  // Every interface base brings its own IUnknown, so a direct conversion would be ambiguous; this
  // names the one path to use.
  IUnknown* unknown() { return static_cast<IQuorvel_GPS_Component*>(this); }

  // IQuorvel_GPS_Component
  HRESULT GPS_Component_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) override;
  // IQuorvel_GPS_System
  HRESULT RunGPSThread() override { return S_OK; }
  HRESULT EndGPSThread() override { return S_OK; }
  HRESULT SetAutoDetect(SHORT on) override { return Note("SetAutoDetect(" + std::to_string(on) + ")"); }
  // Doesn't follow SetAutoDetect: the answer is 0 after SetAutoDetect(1) too. The display getters
  // below work the same way.
  HRESULT GetAutoDetect(LONG* f) override { return Zero(f); }
  HRESULT IsValidId(LONG id, LONG* f) override;
  HRESULT Initialize(LONG id, BSTR name, SHORT type, SHORT mode, LONG* f) override;
  // Succeeds with a 0 flag and leaves no line and no receiver; StartEx is the start call that a
  // test can script.
  HRESULT Start(LONG, LONG, LONG* f) override { return Zero(f); }
  HRESULT StartEx(LONG id, LONG evtime, INT type, INT make, INT port, BSTR settings, double lat, double lon, DATE date,
                  LONG* f) override;
  // Leaves `receiver` alone, unlike StopEx(1).
  HRESULT Stop(LONG) override { return S_OK; }
  HRESULT StopEx(LONG id) override;
  HRESULT Pause(LONG) override { return S_OK; }
  HRESULT Resume(LONG) override { return S_OK; }
  HRESULT Reset(LONG) override { return S_OK; }
  HRESULT GetLastError(LONG id, INT* e) override;
  HRESULT ChkConnection(LONG, LONG* f) override { return Zero(f); }
  HRESULT SetTimeOut(LONG, SHORT) override { return S_OK; }
  HRESULT SetUpdateRate(LONG, SHORT, SHORT) override { return S_OK; }
  HRESULT SetPosSmoothing(LONG id, LONG a, LONG b, LONG c) override {
    return Note("SetPosSmoothing(" + std::to_string(id) + "," + std::to_string(a) + "," + std::to_string(b) + "," +
                std::to_string(c) + ")");
  }
  HRESULT SetInitStruct(LONG, INT, INT, INT, BSTR, double, double) override { return S_OK; }
  // IQuorvel_GPS_System2
  HRESULT Start2(LONG, LONG, LONG, LONG* f) override { return Zero(f); }
  // Ignores `start_result` and doesn't make the receiver exist.
  HRESULT StartEx2(LONG, LONG, INT, INT, INT, BSTR, double, double, DATE, LONG, LONG* f) override { return Zero(f); }
  // IQuorvel_GPS_Display and Display2
  HRESULT SetDisplayPosition(LONG id, SHORT on) override {
    return Note("SetDisplayPosition(" + std::to_string(id) + "," + std::to_string(on) + ")");
  }
  HRESULT GetDisplayPosition(LONG, SHORT* f) override { return Zero(f); }
  HRESULT Clear(LONG id, SHORT* f) override {
    // Recorded first, so the line is there even when a null flag makes the call fail with
    // E_POINTER.
    Note("Clear(" + std::to_string(id) + ")");
    return Zero(f);
  }
  HRESULT SetRotate(LONG id, SHORT on) override {
    return Note("SetRotate(" + std::to_string(id) + "," + std::to_string(on) + ")");
  }
  HRESULT GetRotate(LONG, SHORT* f) override { return Zero(f); }
  HRESULT SetAutoPanDisable(LONG id, SHORT on) override {
    return Note("SetAutoPanDisable(" + std::to_string(id) + "," + std::to_string(on) + ")");
  }
  HRESULT GetAutoPanDisable(LONG, SHORT* f) override { return Zero(f); }
  // IQuorvel_GPS_Status (Status is shared with IQuorvel_GPS_Advanced)
  HRESULT IsTracking(LONG gpsId, LONG* retFlag) override;
  HRESULT GetUnits(SHORT* u) override { return Value(u, units); }
  HRESULT SetUnits(SHORT) override { return S_OK; }
  HRESULT GetBearing(SHORT* b) override { return Zero(b); }
  HRESULT SetBearing(SHORT) override { return S_OK; }
  // Value deduces one type from both arguments, so `fix_status` has to be a SHORT like the output.
  HRESULT Status(LONG, SHORT* s) override { return Value(s, fix_status); }
  HRESULT Latitude(LONG, double* v) override { return Value(v, latitude); }
  HRESULT Longitude(LONG, double* v) override { return Value(v, longitude); }
  HRESULT Elevation(LONG, double* v) override { return Value(v, elevation); }
  HRESULT Speed(LONG, double* v) override { return Value(v, speed); }
  HRESULT Heading(LONG, double* v) override { return Value(v, heading); }
  // Answers 0 with S_OK whatever `heading` and `reader_result` hold.
  HRESULT HeadingEx(LONG, BSTR, double* v) override { return Zero(v); }
  HRESULT MagVar(LONG, double* v) override { return Zero(v); }
  // S_OK with a null BSTR, which by COM convention reads as an empty string and leaves the caller
  // nothing to free.
  HRESULT GPSDate(LONG, BSTR* d) override { return Null(d); }
  HRESULT GPSTime(LONG, BSTR* t) override { return Null(t); }
  // IQuorvel_GPS_Advanced
  HRESULT Hdop(LONG, double* v) override { return Value(v, hdop); }
  HRESULT Vdop(LONG, double* v) override { return Value(v, vdop); }
  HRESULT Pdop(LONG, double* v) override { return Value(v, pdop); }
  // A fixed 0 that doesn't fail with `reader_result`, unlike the three readers above.
  HRESULT Ehpe(LONG, double* v) override { return Zero(v); }
  HRESULT Evpe(LONG, double* v) override { return Zero(v); }
  HRESULT LastGSVmsg(LONG gpsId, LONG* value) override;
  HRESULT SatCount(LONG gpsId, INT* count) override;
  HRESULT ChanCount(LONG gpsId, INT* count) override;
  HRESULT UsedInSol(LONG gpsId, INT sat, INT* prn) override;
  HRESULT SatView(LONG gpsId, INT sat, INT* satNum, INT* elev, INT* azim, INT* snr) override;
  HRESULT Channel(LONG gpsId, INT chan, INT* prn, INT* stat) override;
  // IQuorvel_GPS_Logging (recorded: "RecordLog(path,append)", "PlayLog(path,evtime)", "StopLog",
  // "PauseLog", "SetLogSpeed(speed)")
  HRESULT RecordLog(LONG, BSTR name, LONG append, LONG* f) override;
  HRESULT PlayLog(LONG, BSTR name, LONG evtime, LONG* f) override;
  HRESULT StopLog(LONG) override { return Note("StopLog"); }
  HRESULT PauseLog(LONG) override { return Note("PauseLog"); }
  HRESULT SetLogSpeed(LONG, LONG speed, LONG* f) override {
    Note("SetLogSpeed(" + std::to_string(speed) + ")");
    return Zero(f);
  }
  HRESULT IsPlaying(LONG logId, LONG* retFlag) override;
  // The conditional yields an int, and without the cast Value would see both LONG and int for its
  // type and not compile.
  HRESULT IsRecording(LONG, LONG* f) override { return Value(f, static_cast<LONG>(recording ? 1 : 0)); }
  HRESULT IsPaused(LONG, LONG* f) override { return Value(f, static_cast<LONG>(paused ? 1 : 0)); }
  // The file name isn't looked at, so every log has the same number of readings.
  HRESULT NumLogReadings(LONG, BSTR, LONG* f) override { return Value(f, readings); }
  HRESULT GetLogFileIndex(LONG, LONG* f) override { return Value(f, log_index); }
  HRESULT SetLogFileIndex(LONG, LONG) override { return S_OK; }
  HRESULT CopyFileToLogDir(BSTR, LONG* f) override { return Zero(f); }
  // IQuorvel_GPS_Average
  HRESULT LoadData(BSTR path, SHORT* r) override;
  // Succeeds without writing to the four outputs, so the caller's own starting values stand.
  HRESULT AverageSelectedData(double*, double*, double*, VARIANT_BOOL*) override { return S_OK; }
  HRESULT GetAveragedPointCount(SHORT* count) override { return count ? S_OK : E_POINTER; }
  HRESULT IsAveragedPoint(double, double, SHORT* result) override { return result ? S_OK : E_POINTER; }
  HRESULT UndoData() override { return S_OK; }
  // IQuorvel_GPS_Component2 (recorded: "Component2(code)", "Component2(code,data)" with a non-null Data)
  HRESULT GPS_Component2_Message(LONG message, LONG* data) override;
  HRESULT GPS_Component2_GetUndoTip(SHORT* buffer, LONG size) override { return Tip(undo_tip, buffer, size); }
  HRESULT GPS_Component2_GetRedoTip(SHORT* buffer, LONG size) override { return Tip(redo_tip, buffer, size); }
  // IQuorvel_GPS_PanMap and AutoPan
  HRESULT AutoPanButtonDown(SHORT down) override;
  HRESULT IsAutoPanOn(VARIANT_BOOL* on) override;
  HRESULT AutoPanTolerance(SHORT* t) override { return Zero(t); }

 private:
  // Returns S_OK so that a method can record its call and answer in one statement; it takes no
  // account of `reader_result`.
  HRESULT Note(std::string call) {
    calls.push_back(std::move(call));
    return S_OK;
  }
  // For answers that no script field controls; T{} gives the right zero for SHORT, LONG and double
  // alike.
  template <typename T>
  static HRESULT Zero(T* out) {
    if (!out) return E_POINTER;
    *out = T{};
    return S_OK;
  }
  // A null pointer is reported ahead of the scripted result. With `latitude` 45.5 and
  // `reader_result` E_FAIL the caller gets 0.0 and E_FAIL; with S_FALSE, a success code, it gets
  // 45.5 and S_FALSE.
  template <typename T>
  HRESULT Value(T* out, T value) {
    if (!out) return E_POINTER;
    *out = FAILED(reader_result) ? T{} : value;
    return reader_result;
  }
  static HRESULT Tip(const std::string& tip, SHORT* buffer, LONG size) {
    // With no room even for the terminator nothing is written, and the call still succeeds.
    if (!buffer || size <= 0) return S_OK;
    // `size` counts SHORT elements, and one is kept for the terminator: "Undo" with size 3 gives n
    // = 2, so the buffer holds 'U', 'n', 0. Size 1 gives just the terminator.
    const LONG n = std::min(static_cast<LONG>(tip.size()), size - 1);
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 233, where a signed
    // char would be widened to -23.
    for (LONG i = 0; i < n; ++i) buffer[i] = static_cast<SHORT>(static_cast<unsigned char>(tip[static_cast<size_t>(i)]));
    buffer[n] = 0;
    return S_OK;
  }
  // The output is set to null before success is reported, so the caller doesn't read or free an
  // old pointer.
  static HRESULT Null(BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_OK;
  }
};

// Creates a fake component; the caller holds one reference.
plat::ComObject<FakeGpsComponent>* NewFakeGpsComponent();

}  // namespace gps::component::testing
