// IQuorvel_GPS_Settings: the receiver's protocol, make, port and frames. The texts are read within
// their buffers: the start record (GetInitRecord) and the 1,200-byte frame (GetPacket) up to their first
// zero byte or their end.
#include <gps/component/gps_system.h>

#include <cstring>

namespace gps::component {

namespace {

constexpr int kRawPacketSize = 600;

// The scan stops at size, so a buffer without a zero byte gives a text of exactly size characters,
// and nothing past the buffer is read.
BSTR TextWithin(const void* bytes, size_t size) {
  const auto* p = static_cast<const char*>(bytes);
  return plat::bstr_from_cp1252(std::string_view(p, strnlen(p, size)));
}

}  // namespace

// The id is turned into an unsigned number for the manager, here and in the readers below, so -1
// arrives there as 4294967295.
HRESULT CGpsSystem::GetType(LONG gpsId, INT* type) {
  if (!type) return E_POINTER;
  *type = m_manager.GetType(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::GetMake(LONG gpsId, INT* make) {
  if (!make) return E_POINTER;
  *make = m_manager.GetMake(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::GetSubMake(LONG gpsId, INT* subMake) {
  if (!subMake) return E_POINTER;
  *subMake = m_manager.GetSubMake(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::GetComPort(LONG gpsId, INT* port) {
  if (!port) return E_POINTER;
  *port = m_manager.GetComPort(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::GetInitString(LONG gpsId, BSTR* text) {
  if (!text) return E_POINTER;
  return plat::com_guard([&] {
    // The record starts zeroed, so if the manager writes nothing the text comes out empty. It is
    // read as plain bytes from its first field, and the first zero byte in it ends the text.
    GpsInitRecord record{};
    m_manager.GetInitRecord(static_cast<uint32_t>(gpsId), &record);
    *text = TextWithin(&record, sizeof record);
    return S_OK;
  });
}

HRESULT CGpsSystem::GetPacket(LONG gpsId, BSTR* text) {
  if (!text) return E_POINTER;
  return plat::com_guard([&] {
    // Zeroed for the same reason as the start record: a frame that is not filled gives an empty
    // text.
    std::array<uint8_t, kFrameSize> frame{};
    m_manager.GetPacket(static_cast<uint32_t>(gpsId), &frame);
    *text = TextWithin(frame.data(), frame.size());
    return S_OK;
  });
}

HRESULT CGpsSystem::GetRawPacket(LONG gpsId, BSTR* text) {
  if (!text) return E_POINTER;
  return plat::com_guard([&] {
    // The array is one byte longer than the size told to the manager, while the text is still cut
    // at 600 characters.
    char buffer[kRawPacketSize + 1] = {};
    m_manager.GetRawPacket(static_cast<uint32_t>(gpsId), buffer, kRawPacketSize);
    *text = TextWithin(buffer, kRawPacketSize);
    return S_OK;
  });
}

}  // namespace gps::component
