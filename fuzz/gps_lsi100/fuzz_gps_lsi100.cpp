// LSI100: arbitrary bytes through the 0x55 0x81 reader and the received messages, with make 10 and
// each transfer operation. Byte 0 picks the operation (none, or kinds 1 to 6; slots for the uploads),
// the number (99 for all routes or tracks) and whether the service switches from another protocol.
#include "../gps_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  gps::CGpsDevice& d = gps_fuzz::FreshDevice();
  d.m_nProtocol = (data[0] & 0x40) ? gps::eNAV_NMEA183 : gps::eNAV_LSI100;
  d.m_nMake = gps::eEAGLE;
  const int32_t kind = data[0] % 7;
  gps_fuzz::FillStore(d, kind >= 3 && kind <= 5 ? 1 + (data[0] >> 3) % 4 : 0);
  d.m_nTransferType = d.m_nTransferOp = d.m_nTransferCommand = kind;
  d.m_nRouteNumber = (data[0] & 0x80) ? 99 : 1;
  gps_fuzz::Run(d, data + 1, size - 1);
  return 0;
}
