// Garmin framing: checksum, stuffing, the packet reader, the fixed requests and acknowledgements.
#include <gps/engine/device.h>
#include <gps/engine/garmin.h>

#include <plat/sys/clock.h>

#include <cstring>

namespace gps {

// Copies the bit pattern through memcpy, since packet fields sit at unaligned offsets and a
// pointer cast would break the aliasing rules.
float GetF32(const uint8_t* p) {
  uint32_t v = GetU32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// The low word comes first; the halves are joined as integers before the bits are taken as a
// double.
double GetF64(const uint8_t* p) {
  uint64_t v = static_cast<uint64_t>(GetU32(p)) | (static_cast<uint64_t>(GetU32(p + 4)) << 32);
  double f;
  std::memcpy(&f, &v, 8);
  return f;
}

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The two's complement of the byte sum, so a packet summed with its checksum gives 0 modulo 256.
// For 0A 02 31 00 the sum is 0x3D and the checksum 0xC3.
uint8_t GarminChecksum(const uint8_t* bytes, uint32_t count) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint8_t>(-static_cast<int32_t>(sum & 0xFF));
}

// Size and checksum are worked out on the plain bytes and stuffing comes last, so a checksum or
// size equal to kDle is doubled too. The data pointer may be null when size is 0.
std::vector<uint8_t> GarminFrame(uint8_t id, const uint8_t* data, uint8_t size) {
  std::vector<uint8_t> body;
  body.reserve(size + 3u);
  body.push_back(id);
  body.push_back(size);
  if (size) body.insert(body.end(), data, data + size);
  body.push_back(GarminChecksum(body.data(), static_cast<uint32_t>(body.size())));
  std::vector<uint8_t> out;
  // Worst case: each body byte doubled, plus the leading DLE and the closing DLE ETX.
  out.reserve(body.size() * 2 + 3);
  out.push_back(kDle);
  for (uint8_t b : body) {
    out.push_back(b);
    if (b == kDle) out.push_back(kDle);
  }
  out.push_back(kDle);
  out.push_back(kEtx);
  return out;
}

namespace {

// Unstuffs the assembled bytes (everything after the leading DLE up to the closing DLE ETX) in place and
// checks size and checksum; the unstuffed length, or −1 to drop.
int FinishPacket(CGpsDevice& d) {
  // Unstuffing in place works because the write index never passes the read index.
  uint8_t* a = d.m_abAssembly.data();
  int len = d.m_nAssemblyLength;
  if (len < 2) return -1;
  len -= 2;  // the closing DLE ETX
  int out = 0;
  for (int i = 0; i < len; ++i) {
    uint8_t b = a[i];
    if (b == kDle) {
      if (i + 1 >= len || a[i + 1] != kDle) return -1;  // a lone DLE inside a packet
      ++i;
    }
    a[out++] = b;
  }
  // Id, size and checksum make the 3: a packet with 2 data bytes must unstuff to 5.
  if (out < 3 || a[1] + 3 != out) return -1;
  uint32_t sum = 0;
  for (int i = 0; i < out; ++i) sum += a[i];
  if ((sum & 0xFF) != 0) return -1;
  // From here the assembly length is the unstuffed one, matching the returned count.
  d.m_nAssemblyLength = static_cast<uint16_t>(out);
  return out;
}

// Stores the bytes before writing them, so GarminResend can repeat them even after a failed write.
// The pending flag stays up until packet 6 or 9 arrives in GarminParsePacket.
int WriteKept(CGpsDevice& d, const std::vector<uint8_t>& bytes, bool resend) {
  d.SetLastRequest(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (resend) d.m_bResendPending = 1;
  return PortWrite(d.m_port, bytes.data(), static_cast<uint32_t>(bytes.size())) == 0 ? 0 : kWriteFailed;
}

}  // namespace

// Reads until a valid packet is complete or the port has no more bytes. State and assembly live in
// the device, so a packet may be spread over several calls. State 0 hunts for a DLE, 3 collects,
// and 4 has just seen a DLE. A hunt that starts on a closing DLE takes it for an opening one, and
// the packet after it is dropped by FinishPacket.
int GarminReadPacket(CGpsDevice& d) {
  GarminState& g = d.m_garmin;
  for (;;) {
    int b = PortReadByte(d.m_port);
    if (b == -1) return kNoData;
    if (b < 0) return kNotHandled;
    const uint8_t byte = static_cast<uint8_t>(b);
    d.m_rawRing.Append(byte);
    switch (g.readerState) {
      case 3:
        // Stops one short of the frame size because state 4 appends a byte without a check of its
        // own.
        if (d.m_nAssemblyLength >= kFrameSize - 1) {
          g.readerState = 0;  // overlong: hunt again
          d.m_nAssemblyLength = 0;
          break;
        }
        d.m_abAssembly[d.m_nAssemblyLength++] = byte;
        if (byte == kDle) g.readerState = 4;
        break;
      case 4:
        d.m_abAssembly[d.m_nAssemblyLength++] = byte;
        if (byte == kEtx) {
          g.readerState = 0;
          int n = FinishPacket(d);
          if (n > 0) return n;
          d.m_nAssemblyLength = 0;
        } else {
          // A doubled DLE lands here and both bytes stay in the assembly. So does a DLE before
          // some other byte, which FinishPacket rejects later.
          g.readerState = 3;
        }
        break;
      default:
        g.readerState = 0;
        if (byte == kDle) {
          g.readerState = 3;
          d.m_nAssemblyLength = 0;
        }
        break;
    }
  }
}

// Each request replaces the one kept for resending, so after a series only the last can be
// repeated.
int GarminSendRequest(CGpsDevice& d, int n) {
  static const uint8_t kCmdPvt[] = {0x31, 0x00};
  static const uint8_t kMask0180[] = {0x80, 0x01};
  static const uint8_t kCmdAlmanac[] = {0x01, 0x00};
  static const uint8_t kMask01FF[] = {0xFF, 0x01};
  std::vector<uint8_t> f;
  switch (n) {
    case 1: f = GarminFrame(0x0A, kCmdPvt, 2); break;
    case 2: f = GarminFrame(0x1C, kMask0180, 2); break;
    case 3: f = GarminFrame(0xFE, nullptr, 0); break;
    case 4:
      // HandleAlmanac fills the first empty entry and stops once the store is complete, so a new
      // download needs it zeroed first.
      std::memset(&d.m_almanac, 0, sizeof(d.m_almanac));
      f = GarminFrame(0x0A, kCmdAlmanac, 2);
      break;
    case 5: f = GarminFrame(0x1C, kMask01FF, 2); break;
    default: return kNotHandled;
  }
  return WriteKept(d, f, true);
}

// Becomes the kept request as well, so a request that has to remain repeatable must be sent after
// the acknowledgement. Unlike WriteKept it does not raise the pending flag.
int GarminAck(CGpsDevice& d, uint8_t id) {
  const uint8_t data[2] = {id, 0};
  auto f = GarminFrame(6, data, 2);
  d.SetLastRequest(f.data(), static_cast<uint32_t>(f.size()));
  return PortWrite(d.m_port, f.data(), static_cast<uint32_t>(f.size())) == 0 ? 0 : -1;
}

int GarminSendTransfer(CGpsDevice& d, int kind, int number, const char* name, int count) {
  char text[64] = {};
  // Fills exactly `limit` characters of text, upper-casing a to z and padding with blanks; a null
  // name gives blanks only. The NUL is placed by each case itself.
  auto upper = [&](size_t limit) {
    size_t i = 0;
    for (; name && name[i] && i < limit; ++i) {
      char c = name[i];
      text[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    for (; i < limit; ++i) text[i] = ' ';
  };
  // Zeroed, so the two-byte commands below need to set only their first byte.
  uint8_t data[64] = {};
  uint8_t id = 0;
  uint8_t size = 0;
  switch (kind) {
    case 1: id = 0x0A; data[0] = 7; size = 2; break;
    case 2: id = 0x0A; data[0] = 4; size = 2; break;
    case 6: id = 0x0A; data[0] = 6; size = 2; break;
    case 3:
      id = 27;
      PutU16(data, static_cast<uint16_t>(count));
      size = 2;
      break;
    case 4:
      // Number byte, 16 characters of name with the last always blank, a NUL and three blanks: 1 +
      // 16 + 1 + 3 = 21.
      id = 29;
      data[0] = static_cast<uint8_t>(number);
      upper(15);
      text[15] = ' ';
      std::memcpy(data + 1, text, 16);
      data[17] = 0;
      data[18] = data[19] = data[20] = ' ';
      size = 21;
      break;
    case 5:
      id = 99;
      data[0] = 1;
      data[1] = 0;
      upper(16);
      std::memcpy(data + 2, text, 16);
      data[18] = 0;
      size = 19;
      break;
    case 7:
      // The layouts named by text alone carry no number byte, so the name starts at byte 0.
      id = 29;
      upper(50);
      std::memcpy(data, text, 50);
      data[50] = 0;
      size = 51;
      break;
    default: return kNotHandled;
  }
  return WriteKept(d, GarminFrame(id, data, size), true);
}

// The pauses space the packets out, since nothing here waits for an acknowledgement. Only the
// result of the last request is returned.
int GarminInit(CGpsDevice& d) {
  GarminSendRequest(d, 2);
  plat::SleepFor(150);
  GarminSendRequest(d, 3);
  plat::SleepFor(150);
  return GarminSendRequest(d, 1);
}

int GarminSecondRate(CGpsDevice& d, int /*rate*/) {
  GarminSendRequest(d, 3);
  plat::SleepFor(150);
  return GarminSendRequest(d, 5);
}

// Writes the kept bytes unchanged, already framed and stuffed. With nothing kept it counts as
// success.
int GarminResend(CGpsDevice& d) {
  if (d.m_nRequestLength == 0) return 0;
  return PortWrite(d.m_port, d.m_abLastRequest.data(), d.m_nRequestLength) == 0 ? 0 : kWriteFailed;
}

GpsProtocolHandlers GarminHandlers() {
  GpsProtocolHandlers h;
  h.ReadFrame = GarminReadPacket;
  h.ParseFrame = GarminParsePacket;
  h.InitProtocol = GarminInit;
  h.SendSecondRate = GarminSecondRate;
  h.ResendRequest = GarminResend;
  return h;
}

}  // namespace gps
