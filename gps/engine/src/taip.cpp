// TAIP: reader, message decoding and start-up.
#include <gps/engine/taip.h>

#include <gps/engine/device.h>
#include <gps/engine/text.h>

#include <cmath>
#include <cstring>

namespace gps {

namespace {

// Reads TAIP messages, which run from ">" to "<", decodes five kinds into the receiver record and
// sends the start-up commands. TaipReadMessage builds a message in m_abAssembly across calls;
// TaipParseMessage works on m_abFrame, finds the kind through TaipMessageCode and cuts fields at
// fixed columns through Msg. A message must pass its length check before anything is stored, so a
// short one leaves position and time untouched. TaipHandlers ties these functions to the protocol
// table.
constexpr double kMphToKmh = 1.6103;
constexpr double kHundredthFeetToMetres = 0.0030479999999936114;
constexpr int kMaxMessage = 1196;
constexpr int kMaxBytesPerRead = 2 * kFrameSize;

// A fixed-width field cut to its width before parsing (fields have no separators).
struct Msg {
  const char* text;
  size_t length;
  double Real(size_t at, size_t width) const {
    char f[16] = {};
    // A field that would run past the message, or would leave no room for the terminator, reads as
    // 0.
    if (width >= sizeof(f) || at + width > length) return 0;
    std::memcpy(f, text + at, width);
    return ParseDecimal(f);
  }
  int32_t Int(size_t at, size_t width) const {
    if (at + width > length) return 0;
    return static_cast<int32_t>(ParseUnsignedN(text + at, width));
  }
};

void ApplySource(CGpsDevice& d, int32_t source) {
  // 0 is a 2D fix and 1 to 3 a 3D fix; any other source leaves the status as it was.
  if (source == 0) d.m_nFixStatus = eFIX_2D;
  else if (source >= 1 && source <= 3) d.m_nFixStatus = eFIX_3D;
}

void SetPosition(CGpsDevice& d, double lat, double lon) {
  d.m_dReportedLatitude = d.m_dLatitude = lat;
  d.m_dReportedLongitude = d.m_dLongitude = lon;
}

int WriteText(GpsPort& port, const char* text) {
  return PortWrite(port, reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text)));
}

int TaipInitDevice(CGpsDevice& d) {
  int r = TaipInit(d.m_port, d.m_init);
  // The wake fields are cleared whether or not the start-up commands could be written.
  d.m_init.work.m_bWakeHandshake = 0;
  d.m_init.work.m_nWakeSentences = 0;
  return r;
}

// TAIP asks for nothing that must be asked again: a resend only clears the flag (one left by the
// protocol the receiver was started with before).
int TaipResendRequest(CGpsDevice& d) {
  d.m_bResendPending = 0;
  return 0;
}

}  // namespace

int TaipReadMessage(CGpsDevice& d) {
  TaipState& s = d.m_taip;
  uint8_t* buf = d.m_abAssembly.data();
  // Caps the work of one call on a port that keeps delivering; the partial message stays in s and
  // the next call goes on with it.
  for (int i = 0; i < kMaxBytesPerRead; ++i) {
    int b = PortReadByte(d.m_port);
    if (b == -1) return kNoData;
    if (b < 0) return -1;
    // State 2 means inside a message; in any other state bytes are thrown away until ">".
    if (s.state != 2) {
      if (b == '>') {
        buf[0] = '>';
        s.count = 1;
        s.state = 2;
      }
      continue;
    }
    if (b == '<') {
      buf[s.count++] = '<';
      // The terminator lets the buffer be read as text and is not part of the returned length.
      buf[s.count] = 0;
      s.state = 1;
      d.m_nAssemblyLength = s.count;
      return s.count;
    }
    // An overlong message is abandoned and the hunt starts again, unless this very byte opens a
    // new one.
    if (s.count >= kMaxMessage) {
      s.state = 1;
      if (b == '>') {
        buf[0] = '>';
        s.count = 1;
        s.state = 2;
      }
      continue;
    }
    // A ">" inside a message means the end of the previous one was lost. buf[0] already holds ">",
    // so resetting the count is enough.
    if (b == '>') {
      s.count = 1;
      continue;
    }
    buf[s.count++] = static_cast<uint8_t>(b);
  }
  return kNoData;
}

int TaipMessageCode(const char* m) {
  if (!m || m[0] != '>' || !m[1] || !m[2] || !m[3]) return kTaipUnknown;
  static const char* const kIds[] = {"AL", "CP", "LN", "PV", "TM"};
  // The character after ">" must exist but is not compared, so ">RPV" gives index 3. The table
  // order has to agree with the kTaip codes the parser switches on.
  for (int i = 0; i < 5; ++i)
    if (m[2] == kIds[i][0] && m[3] == kIds[i][1]) return i;
  return kTaipUnknown;
}

int TaipParseMessage(CGpsDevice& d) {
  // Leaves room for the terminator even when the frame fills the buffer.
  size_t len = d.m_nFrameLength < kFrameSize ? d.m_nFrameLength : kFrameSize - 1;
  d.m_abFrame[len] = 0;
  Msg m{reinterpret_cast<const char*>(d.m_abFrame.data()), len};
  int code = TaipMessageCode(m.text);
  d.m_nMessageId = static_cast<int16_t>(code);
  // Each identifier's length counted from ">"; shorter messages are dropped.
  switch (code) {
    case kTaipAL:
      if (len < 20) return -1;
      ApplySource(d, m.Int(19, 1));
      return 0;
    case kTaipCP:
      if (len < 25) return -1;
      // The columns carry no decimal point: "+374500" times 0.0001 is 37.45.
      SetPosition(d, m.Real(9, 7) * 0.0001, m.Real(16, 8) * 0.0001);
      ApplySource(d, m.Int(24, 1));
      return 0;
    case kTaipLN: {
      if (len < 68) return -1;
      int32_t n = m.Int(55, 2);
      // Each satellite takes four characters from column 57 on, and the source digit follows at 67
      // + 4n. With n = 5 the message needs 88 characters and the source is at 87.
      if (len < 68 + 4 * static_cast<size_t>(n)) return -1;
      SetPosition(d, m.Real(12, 10) * 1e-7, m.Real(22, 11) * 1e-7);
      d.m_dElevation = m.Real(33, 9) * kHundredthFeetToMetres;
      d.m_dSpeed = m.Real(42, 4) * 0.1 * kMphToKmh;
      d.m_dHeading = m.Real(51, 4) * 0.1;
      // Satellites beyond the table are dropped, but the source column below still has to be
      // worked out from the full n.
      int32_t keep = n < kMaxSats ? n : kMaxSats;
      for (int32_t i = 0; i < keep; ++i) {
        GpsSatView& v = d.m_satView[static_cast<size_t>(i)];
        v = GpsSatView{};
        v.prn = m.Int(57 + 4 * static_cast<size_t>(i), 2);
      }
      d.SetSatCount(keep);
      ApplySource(d, m.Int(67 + 4 * static_cast<size_t>(n), 1));
      return 0;
    }
    case kTaipPV:
      if (len < 33) return -1;
      SetPosition(d, m.Real(9, 8) * 1e-5, m.Real(17, 9) * 1e-5);
      d.m_dSpeed = m.Real(26, 3) * kMphToKmh;
      d.m_dHeading = m.Real(29, 3);
      ApplySource(d, m.Int(32, 1));
      return 0;
    case kTaipTM:
      if (len < 26) return -1;
      d.m_nHour = static_cast<int16_t>(m.Int(4, 2));
      d.m_nMinute = static_cast<int16_t>(m.Int(6, 2));
      d.m_nSecond = static_cast<int16_t>(m.Int(8, 2));
      d.m_nDay = static_cast<int16_t>(m.Int(13, 2));
      d.m_nMonth = static_cast<int16_t>(m.Int(15, 2));
      d.m_nYear = static_cast<int16_t>(m.Int(17, 4));
      ApplySource(d, m.Int(23, 1));
      d.SetSatCount(m.Int(24, 2));
      return 0;
    default:
      return -1;
  }
}

int TaipInit(GpsPort& port, const GpsInitRecord& init) {
  char sip[40];
  auto whole = [](double v) {
    double a = std::fabs(v);
    // Drops the fraction, and turns infinities, NaN and anything from 1000 up into 0, as
    // converting those to int could be undefined and would break the field widths.
    return std::isfinite(a) && a < 1000 ? static_cast<int>(a) : 0;
  };
  // The sign is written apart from the magnitude: -37.8 and 122.4 give ">SIP-37+122+0001<".
  FormatText(sip, sizeof(sip), ">SIP%c%02d%c%03d+0001<", init.startLatitude < 0 ? '-' : '+',
             whole(init.startLatitude), init.startLongitude < 0 ? '-' : '+', whole(init.startLongitude));
  // Sent in this order; the first failed write returns -3 and the rest are not sent.
  for (const char* text : {static_cast<const char*>(sip), ">FLN01<", ">FTM01<", ">QLN<"})
    if (WriteText(port, text) != 0) return -3;
  return 0;
}

GpsProtocolHandlers TaipHandlers() {
  GpsProtocolHandlers h;
  h.ReadFrame = TaipReadMessage;
  h.ParseFrame = TaipParseMessage;
  h.InitProtocol = TaipInitDevice;
  h.ResendRequest = TaipResendRequest;
  return h;
}

}  // namespace gps
