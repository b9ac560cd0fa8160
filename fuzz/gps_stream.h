// Shared by the GPS protocol fuzz targets: a receiver record fed from the input bytes through a serial
// port whose backend reads them one by one (writes are accepted and dropped), polled as the worker
// does (frame copied, parsed, then the make's transfer service), with the engine's bounds checked.
#pragma once

#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>

#include <plat/sys/serial.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace gps_fuzz {

struct Stream {
  const uint8_t* bytes = nullptr;
  size_t size = 0, next = 0;
};

inline Stream g_stream;

class StreamPort final : public plat::SerialPort {
 public:
  int ReadByte() override { return g_stream.next < g_stream.size ? g_stream.bytes[g_stream.next++] : -1; }
  int Write(const uint8_t*, uint32_t) override { return 0; }
  int Close() override { return 0; }
};

class StreamBackend final : public plat::SerialBackend {
 public:
  int Open(uint32_t, const plat::SerialSettings&, std::unique_ptr<plat::SerialPort>* out) override {
    *out = std::make_unique<StreamPort>();
    return 0;
  }
};

// A fresh zero-filled record (kept across inputs: it is large).
inline gps::CGpsDevice& FreshDevice() {
  static gps::CGpsDevice* d = new gps::CGpsDevice();
  d->~CGpsDevice();
  return *new (d) gps::CGpsDevice();
}

// Fills `count` slots of the store with names, comments and positions for an upload.
inline void FillStore(gps::CGpsDevice& d, int32_t count) {
  for (int32_t i = 0; i < count && i < gps::kMaxWaypoints; ++i) {
    gps::GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(i)];
    std::memcpy(w.name, "FUZZ,POINT*NAME", 15);  // every byte of the slot used, no terminator
    std::memcpy(w.comment, "COMMENT\n\r$*,XXXXXXX", 20);
    w.latitude = -45.0 + i;
    w.longitude = 170.0 - i;
  }
  d.SetWaypointCount(count);
}

// Feeds `data` to the protocol; traps when a bound of the record is broken.
inline void Run(gps::CGpsDevice& d, const uint8_t* data, size_t size) {
  static StreamBackend backend;
  static bool once = (gps::RegisterBuiltinProtocols(), plat::SetSerialBackend(&backend), true);
  (void)once;
  g_stream = {data, size, 0};
  d.m_port.kind = gps::kPortSerial;
  d.m_port.address = 1;
  if (gps::OpenPort(d.m_port) != 0) __builtin_trap();
  gps::InitProtocol(d);
  gps::ServiceTransfer(d);
  for (int idle = 0; idle < 4;) {
    const int r = gps::ReadFrame(d);
    if (r >= 0) {
      if (r > gps::kFrameSize || d.m_nAssemblyLength > gps::kFrameSize) __builtin_trap();
      std::memcpy(d.m_abFrame.data(), d.m_abAssembly.data(), d.m_nAssemblyLength);
      d.m_nFrameLength = d.m_nAssemblyLength;
      gps::ParseFrame(d);
    } else if (g_stream.next >= g_stream.size) {
      ++idle;  // the transfer service may still send
    }
    gps::ServiceTransfer(d);
    if (d.m_nWaypointCount < 0 || d.m_nWaypointCount > gps::kMaxWaypoints || d.m_nWaypointCursor < 0 ||
        d.m_nWaypointCursor > gps::kMaxWaypoints || d.m_nSatCount < 0 || d.m_nSatCount > gps::kMaxSats ||
        d.m_nChanCount < 0 || d.m_nChanCount > gps::kMaxChannels || d.m_nRequestLength > gps::kRequestSize)
      __builtin_trap();
  }
  gps::ClosePort(d.m_port);
}

}  // namespace gps_fuzz
