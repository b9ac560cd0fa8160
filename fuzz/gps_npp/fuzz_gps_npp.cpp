// NPP: arbitrary bytes through the 0x81 reader and the message decoding, with make 11 and each
// transfer operation. Byte 0 picks the operation (none, or kinds 1 to 6; a few slots for the uploads)
// and the route number; the rest is the stream.
#include "../gps_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  gps::CGpsDevice& d = gps_fuzz::FreshDevice();
  d.m_nProtocol = gps::eNAV_NPP;
  d.m_nMake = gps::eBRUNTON;
  const int32_t kind = data[0] % 7;
  gps_fuzz::FillStore(d, kind == 3 || kind == 4 ? 1 + data[0] % 4 : 0);
  d.m_nTransferType = d.m_nTransferOp = d.m_nTransferCommand = kind;
  d.m_nRouteNumber = (data[0] & 0x80) ? 99 : 2;
  gps_fuzz::Run(d, data + 1, size - 1);
  return 0;
}
