// NMEA 0183: arbitrary bytes through the sentence reader and the handlers. Byte 0 picks the make (0,
// 2 or 8: the wake handshake, a plain receiver, the Magellan transfer) and the transfer operation
// (none, or kinds 1 to 6 with a few slots in the store for the uploads); the rest is the stream.
#include "../gps_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int16_t kMakes[] = {0, 2, 8};
  gps::CGpsDevice& d = gps_fuzz::FreshDevice();
  d.m_nProtocol = gps::eNAV_NMEA183;
  d.m_nMake = kMakes[data[0] % 3];
  d.m_init.startLatitude = (data[0] & 0x80) ? -37.0 : 52.0;
  d.m_init.startLongitude = (data[0] & 0x40) ? -105.0 : 6.0;
  d.m_init.year = (data[0] & 0x20) ? 2005 : 5;
  const int32_t kind = (data[0] / 3) % 7;
  gps_fuzz::FillStore(d, kind == 3 || kind == 4 || kind == 5 ? 1 + data[0] % 5 : 0);
  d.m_nTransferType = d.m_nTransferOp = d.m_nTransferCommand = kind;
  d.m_nRouteNumber = data[0] % 2 ? 99 : 1;
  std::memcpy(d.m_szRouteName, "QUORVEL ROUTE  \n", 16);
  gps_fuzz::Run(d, data + 1, size - 1);
  return 0;
}
