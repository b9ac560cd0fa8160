// NMEA 0183: the sentence reader, sentence codes, field access and the sentence handlers.
#include <gps/engine/nmea.h>

#include <gps/engine/device.h>
#include <gps/engine/text.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gps {

namespace {

constexpr double kKnotsToKmh = 1.852;
constexpr double kFeetToMetres = 0.30478512648582745;  // divided by 3.281
constexpr uint32_t kMaxBytesPerRead = 2 * kFrameSize;  // a call never spins on a stream of noise
constexpr char kAstral[] = "ASTRAL\r\n";
constexpr char kWakeAnswer[] = "$IIGPQ,ASTRAL*73\r\n";

char HexDigit(int v) { return "0123456789ABCDEF"[v & 15]; }

// One byte through the reader; the sentence length when one is complete, else −1.
int FeedByte(CGpsDevice& d, uint8_t b) {
  NmeaState& s = d.m_nmea;
  uint8_t* buf = d.m_abAssembly.data();
  if (s.state < 1 || s.state > 4) s.state = 1;
  if (s.state == 2 && s.count >= kNmeaMaxSentence) s.state = 1;  // too long: lost, the byte hunts
  switch (s.state) {
    case 1:
      break;
    case 2:
      if (b == '\n') {
        s.state = 1;
        return -1;
      }
      if (b == '\r') {
        buf[s.count++] = b;
        s.state = 4;
        return -1;
      }
      if (b == '*') {
        s.state = 3;
        s.csCount = 0;
        return -1;
      }
      if (b != '$') {
        buf[s.count++] = b;
        s.checksum ^= b;
        return -1;
      }
      break;  // "$" restarts below
    case 3:
      s.cs[s.csCount++] = static_cast<char>(b);
      if (s.csCount >= 2) {
        bool ok = s.cs[0] == HexDigit(s.checksum >> 4) && s.cs[1] == HexDigit(s.checksum);
        s.state = ok ? 2 : 1;
      }
      return -1;
    case 4:
      s.state = 1;
      if (b != '\n') return -1;
      buf[s.count++] = b;
      buf[s.count] = 0;
      d.m_nAssemblyLength = s.count;
      return s.count;
  }
  // Hunting (or a "$" inside a sentence).
  if (b == '$') {
    buf[0] = '$';
    s.count = 1;
    s.checksum = 0;
    s.state = 2;
    return -1;
  }
  std::memmove(s.window, s.window + 1, sizeof(s.window) - 1);
  s.window[sizeof(s.window) - 1] = static_cast<char>(b);
  if (std::memcmp(s.window, kAstral, 8) == 0) {
    std::memcpy(buf, kAstral, 8);
    buf[8] = 0;
    d.m_nAssemblyLength = 8;
    std::memset(s.window, 0, sizeof(s.window));
    return 8;
  }
  return -1;
}

// The bytes of one run through the reader (FeedByte for each, with the ordinary bytes inside a sentence
// stored and summed in one tight loop); the sentence length when a byte completes one, else −1.
int FeedRun(CGpsDevice& d, const uint8_t* p, uint32_t n) {
  NmeaState& s = d.m_nmea;
  uint8_t* buf = d.m_abAssembly.data();
  for (uint32_t k = 0; k < n; ++k) {
    if (s.state == 2) {
      uint16_t count = s.count;
      uint8_t sum = s.checksum;
      for (; k < n && count < kNmeaMaxSentence; ++k) {
        const uint8_t b = p[k];
        if (b == '\n' || b == '\r' || b == '*' || b == '$') break;
        buf[count++] = b;
        sum ^= b;
      }
      s.count = count;
      s.checksum = sum;
      if (k == n) break;
    }
    const int len = FeedByte(d, p[k]);
    if (len >= 0) return len;
  }
  return -1;
}

// Where each field of one sentence starts, found in one pass: field n follows the n-th comma. Field
// reads give what NmeaGetField gives without scanning the sentence from its start each time.
class FieldIndex {
 public:
  explicit FieldIndex(const char* sentence) : sentence_(sentence) {
    start_[0] = sentence;
    for (const char* p = sentence; *p; ++p) {
      if (*p != ',') continue;
      if (count_ == kIndexed) {
        complete_ = false;
        break;
      }
      start_[count_++] = p + 1;
    }
  }

  // Field n into out (cut to outSize − 1 characters, always terminated); its length before the cut.
  size_t Get(char* out, size_t outSize, int n) const {
    if (n < 0 || n >= count_) {
      if (n >= count_ && !complete_) return NmeaGetField(sentence_, out, outSize, n);
      out[0] = 0;
      return 0;
    }
    const char* p = start_[n];
    size_t len = 0;
    while (p[len] && p[len] != ',' && p[len] != '\r' && p[len] != '\n') ++len;
    const size_t copy = len < outSize - 1 ? len : outSize - 1;
    std::memcpy(out, p, copy);
    out[copy] = 0;
    return len;
  }

  // Where field n starts in the sentence (it ends at the first ",", CR, LF or terminator, which no
  // number reader takes), "" for a field the sentence lacks, nullptr past the indexed fields (read
  // with Get).
  const char* At(int n) const {
    if (n >= 0 && n < count_) return start_[n];
    return n >= count_ && !complete_ ? nullptr : "";
  }

 private:
  static constexpr int kIndexed = 32;  // every field a handler reads (the highest is 24)
  const char* sentence_;
  const char* start_[kIndexed];
  int count_ = 1;
  bool complete_ = true;  // every comma of the sentence is indexed
};

bool FieldIs(const FieldIndex& sentence, int n, const char* text) {
  char f[16];
  sentence.Get(f, sizeof(f), n);
  return std::strcmp(f, text) == 0;
}

// Numbers are read in place: their readers stop at the character that ends the field.
double FieldDecimal(const FieldIndex& sentence, int n) {
  if (const char* p = sentence.At(n)) return ParseDecimal(p);
  char f[kFrameSize];
  sentence.Get(f, sizeof(f), n);
  return ParseDecimal(f);
}

int32_t FieldInt(const FieldIndex& sentence, int n) {
  uint32_t v;
  if (const char* p = sentence.At(n)) {
    v = ParseUnsigned(p);
  } else {
    char f[kFrameSize];
    sentence.Get(f, sizeof(f), n);
    v = ParseUnsigned(f);
  }
  return v > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(v);
}

// A coordinate pair from four fields; false when either value is missing.
bool FieldPosition(const FieldIndex& sentence, int first, double* lat, double* lon) {
  char a[kFrameSize], h[8];
  sentence.Get(a, sizeof(a), first);
  sentence.Get(h, sizeof(h), first + 1);
  bool okLat = NmeaParseLatitude(a, h, lat);
  sentence.Get(a, sizeof(a), first + 2);
  sentence.Get(h, sizeof(h), first + 3);
  bool okLon = NmeaParseLongitude(a, h, lon);
  return okLat && okLon;
}

// "hhmmss" from the first six characters; false when the field is shorter.
bool FieldTime(CGpsDevice& d, const FieldIndex& sentence, int n) {
  char f[kFrameSize];
  if (sentence.Get(f, sizeof(f), n) < 6) return false;
  d.m_nHour = static_cast<int16_t>(ParseUnsignedN(f, 2));
  d.m_nMinute = static_cast<int16_t>(ParseUnsignedN(f + 2, 2));
  d.m_nSecond = static_cast<int16_t>(ParseUnsignedN(f + 4, 2));
  return true;
}

// The fix status the sentence rules work from and set. Before a receiver position is in use since Start
// a status of 2 or more is held back, so that the start position is never reported as a fix.
int32_t Status(const CGpsDevice& d) { return d.m_nmea.fixed ? d.m_nFixStatus : d.m_nmea.heldStatus; }

void SetStatus(CGpsDevice& d, int32_t status) {
  d.m_nmea.heldStatus = status;
  if (d.m_nmea.fixed || status < eFIX_2D) d.m_nFixStatus = status;
}

// The reported position into use, when the receiver reported one since Start; true when taken. The
// first one taken reports the status held until then.
bool TakeIntoUse(CGpsDevice& d) {
  if (!d.m_nmea.heard) return false;
  d.m_dLatitude = d.m_dReportedLatitude;
  d.m_dLongitude = d.m_dReportedLongitude;
  d.m_nmea.takePending = false;
  if (!d.m_nmea.fixed) {
    d.m_nmea.fixed = true;
    d.m_nFixStatus = d.m_nmea.heldStatus;
  }
  return true;
}

int32_t SecondsOfDay(const CGpsDevice& d) { return d.m_nHour * 3600 + d.m_nMinute * 60 + d.m_nSecond; }

// A pair the receiver sent (in a sentence whose time has been read) becomes the reported position; a fix
// waiting for it takes it into use.
void Report(CGpsDevice& d, double lat, double lon) {
  d.m_dReportedLatitude = lat;
  d.m_dReportedLongitude = lon;
  d.m_nmea.heard = true;
  d.m_nmea.heardAt = SecondsOfDay(d);
  if (d.m_nmea.takePending && TakeIntoUse(d)) d.m_bNewFix = 1;
}

void AppendSat(CGpsDevice& d, int32_t prn, int32_t el, int32_t az, const int32_t* snr) {
  if (prn == 0 || d.m_nSatCount >= kMaxSats) return;  // a full list keeps what it holds
  GpsSatView& v = d.m_satView[static_cast<size_t>(d.m_nSatCount)];
  v.prn = prn;
  v.elevation = el;
  v.azimuth = az;
  if (snr) v.snr = *snr;
  d.SetSatCount(d.m_nSatCount + 1);
}

void HandleGga(CGpsDevice& d, const FieldIndex& s) {
  FieldTime(d, s, 1);
  double lat = 0, lon = 0;
  if (!FieldPosition(s, 2, &lat, &lon)) lat = lon = 0;  // missing counts as 0, which the test refuses
  const bool accepted = IsPlausibleFix(d.m_init, lat, lon);
  if (accepted) {
    d.m_dReportedLatitude = lat;
    d.m_dReportedLongitude = lon;
    d.m_nmea.heard = true;
    d.m_nmea.heardAt = SecondsOfDay(d);
  }
  d.m_dElevation = FieldDecimal(s, 9);
  d.m_dHdop = FieldDecimal(s, 8);
  int32_t q = FieldInt(s, 6);
  if (q == 0) SetStatus(d, eNO_FIX);
  else if (q == 1) {
    if (Status(d) != eFIX_2D) SetStatus(d, eFIX_3D);
  } else if (q == 2 || q == 3) SetStatus(d, 5);
  // With its own pair refused, the fix takes the pair an RMC or GLL of the same time reported; without
  // one it waits for the receiver's next pair (a later RMC or GLL of its epoch) rather than take an older
  // position, or the start position.
  if (Status(d) < eFIX_2D) {
    d.m_nmea.takePending = false;
  } else if (accepted || (d.m_nmea.heard && d.m_nmea.heardAt == SecondsOfDay(d))) {
    if (TakeIntoUse(d)) d.m_bNewFix = 1;
  } else {
    d.m_nmea.takePending = true;
  }
  s.Get(d.m_nmea.station, sizeof(d.m_nmea.station), 14);
}

bool RangeOrSanity(const CGpsDevice& d, double lat, double lon) {
  return IsPlausibleFix(d.m_init, lat, lon, d.m_nMake == 0);
}

void HandleGll(CGpsDevice& d, const FieldIndex& s) {
  double lat, lon;
  FieldTime(d, s, 5);
  if (FieldPosition(s, 1, &lat, &lon) && RangeOrSanity(d, lat, lon)) Report(d, lat, lon);
  if (FieldIs(s, 6, "A")) {
    auto milli = [](double v) { return std::trunc(v * 1000.0); };
    if (milli(d.m_dReportedLatitude) != milli(d.m_dLatitude) ||
        milli(d.m_dReportedLongitude) != milli(d.m_dLongitude)) {
      if (TakeIntoUse(d)) SetStatus(d, eFIX_3D);
    }
  }
}

void HandleGsa(CGpsDevice& d, const FieldIndex& s) {
  int32_t mode = FieldInt(s, 2);
  if (mode == 2) SetStatus(d, eFIX_2D);
  else if (mode == 3) {
    if (Status(d) != 5) SetStatus(d, eFIX_3D);
  } else SetStatus(d, eNO_FIX);
  if (Status(d) < eFIX_2D) d.m_nmea.takePending = false;
  else if (!d.m_nmea.takePending && TakeIntoUse(d)) d.m_bNewFix = 1;
  d.m_dPdop = FieldDecimal(s, 15);
  d.m_dHdop = FieldDecimal(s, 16);
  d.m_dVdop = FieldDecimal(s, 17);
  for (int i = 0; i < kMaxUsedInSolution; ++i) d.m_anUsedInSolution[static_cast<size_t>(i)] = FieldInt(s, 3 + i);
}

void HandleGsv(CGpsDevice& d, const FieldIndex& s) {
  int32_t total = FieldInt(s, 1);
  int32_t number = FieldInt(s, 2);
  if (number == 1) d.SetSatCount(0);
  for (int k = 0; k < 4; ++k) {
    int f = 4 + 4 * k;
    int32_t snr = FieldInt(s, f + 3);
    AppendSat(d, FieldInt(s, f), FieldInt(s, f + 1), FieldInt(s, f + 2), &snr);
  }
  d.m_bLastGsv = number == total ? 1 : 0;
}

void HandleRmc(CGpsDevice& d, const FieldIndex& s) {
  if (!FieldTime(d, s, 1)) {
    d.m_nHour = d.m_nMinute = d.m_nSecond = 0;
    d.m_dGpsWeek = d.m_dGpsTimeOfWeek = d.m_dFixTime = 0;
    d.m_dClockBias = d.m_dClockDrift = d.m_dMeasurementTime = 0;
    d.m_dPrevClockBias = d.m_dPrevClockDrift = 0;
  }
  char f[kFrameSize];
  if (s.Get(f, sizeof(f), 9) >= 6) {
    d.m_nDay = static_cast<int16_t>(ParseUnsignedN(f, 2));
    d.m_nMonth = static_cast<int16_t>(ParseUnsignedN(f + 2, 2));
    d.m_nYear = static_cast<int16_t>(ParseUnsignedN(f + 4, 2));
  } else {
    d.m_nDay = d.m_nMonth = d.m_nYear = 0;
  }
  double lat, lon;
  if (FieldPosition(s, 3, &lat, &lon) && RangeOrSanity(d, lat, lon)) Report(d, lat, lon);
  // A Magellan (often RMC-only) takes the position into use at once, but only from a valid RMC ("A"): a
  // void one would report the last position as a new 3-D fix.
  if ((d.m_nMake == eMAGELLAN_NMEA_WPT || d.m_nMake == eMAGELLAN_NMEA) && FieldIs(s, 2, "A")) {
    SetStatus(d, eFIX_3D);
    if (TakeIntoUse(d)) d.m_bNewFix = 1;
  }
  d.m_dSpeed = FieldDecimal(s, 7) * kKnotsToKmh;
  d.m_dHeading = FieldDecimal(s, 8);
  d.m_dMagVar = FieldDecimal(s, 10);
  if (FieldIs(s, 11, "W")) d.m_dMagVar = -d.m_dMagVar;
}

void HandleVtg(CGpsDevice& d, const FieldIndex& s) {
  d.m_dSpeed = FieldDecimal(s, 5) * kKnotsToKmh;
  d.m_dHeading = FieldDecimal(s, 1);
  char f[kFrameSize];
  if (s.Get(f, sizeof(f), 3) > 0) d.m_dMagVar = d.m_dHeading - ParseDecimal(f);
  else d.m_dMagVar = 0;
}

void HandleZch(CGpsDevice& d, const FieldIndex& s) {
  d.SetChanCount(12);
  for (int k = 0; k < 12; ++k) {
    GpsChannel& c = d.m_channels[static_cast<size_t>(k)];
    c.prn = FieldInt(s, 2 * k + 1);
    char f[4];
    s.Get(f, sizeof(f), 2 * k + 2);
    if (IsDigit(f[0])) c.status = f[0] - '0';
    else if (IsLetter(f[0])) c.status = f[0] - 55;
    else c.status = 0;
  }
}

void HandleLwr(CGpsDevice& d, const FieldIndex& s, bool first) {
  if (first) d.SetSatCount(0);
  for (int k = 0; k < 6; ++k) {
    int f = 3 + 3 * k;
    AppendSat(d, FieldInt(s, f), FieldInt(s, f + 1), FieldInt(s, f + 2), nullptr);
  }
  if (first) {
    char f[4];
    s.Get(f, sizeof(f), 1);
    d.m_bLastGsv = f[0] == 'S' ? 1 : 0;
  } else {
    d.m_bLastGsv = 1;
  }
}

int WriteText(GpsPort& port, const char* text) {
  return PortWrite(port, reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text)));
}

}  // namespace

// Magellan handlers (nmea_magellan.cpp).
int MagellanHandleSentence(CGpsDevice& d, int code, const char* sentence);

int NmeaReadSentence(CGpsDevice& d) {
  uint8_t run[kPortRunBytes];
  for (uint32_t i = 0; i < kMaxBytesPerRead;) {
    int status = 0;
    const uint32_t n = PortReadLine(d.m_port, run, kMaxBytesPerRead - i, &status);
    i += n;
    d.m_rawRing.Append(run, n);
    // A run ends at the first line feed, the only byte that completes a sentence.
    const int len = FeedRun(d, run, n);
    if (len >= 0) return len;
    if (status == -1) return kNoData;
    if (status < 0) return -1;
  }
  return kNoData;
}

size_t NmeaGetField(const char* sentence, char* out, size_t outSize, int n) {
  if (!out || outSize == 0) return 0;
  out[0] = 0;
  if (!sentence || n < 0) return 0;
  const char* p = sentence;
  for (int i = 0; i < n; ++i) {
    while (*p && *p != ',') ++p;
    if (!*p) return 0;
    ++p;
  }
  size_t len = 0;
  while (p[len] && p[len] != ',' && p[len] != '\r' && p[len] != '\n') ++len;
  size_t copy = len < outSize - 1 ? len : outSize - 1;
  std::memcpy(out, p, copy);
  out[copy] = 0;
  return len;
}

void NmeaFillChecksum(char* text) {
  if (!text || !text[0]) return;
  uint8_t x = 0;
  char* p = text + 1;
  while (*p && *p != '*') x ^= static_cast<uint8_t>(*p++);
  if (*p != '*' || !p[1] || !p[2]) return;
  p[1] = HexDigit(x >> 4);
  p[2] = HexDigit(x);
}

namespace {

// True when text begins with prefix (a shorter text ends at its terminator, which no prefix holds).
bool StartsWith(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (*text != *prefix) return false;
  return true;
}

}  // namespace

int NmeaSentenceCode(const char* s) {
  if (!s) return kNmeaUnknown;
  if (s[0] != '$') return StartsWith(s, "ASTRAL") ? kNmeaAstral : kNmeaUnknown;
  if (s[1] != 'P') {
    if (!s[1] || !s[2]) return kNmeaUnknown;
    static const struct { const char* name; int code; } kStd[] = {
        {"GLL", kNmeaGLL}, {"GGA", kNmeaGGA}, {"GSA", kNmeaGSA}, {"GSV", kNmeaGSV}, {"RMB", kNmeaRMB},
        {"RMC", kNmeaRMC}, {"WPL", kNmeaWPL}, {"RTE", kNmeaRTE}, {"R00", kNmeaR00}, {"VTG", kNmeaVTG}};
    for (const auto& e : kStd)
      if (StartsWith(s + 3, e.name)) return e.code;
    return kNmeaUnknown;
  }
  static const struct { const char* name; int code; } kProp[] = {
      {"PGRME", kNmeaPGRME},     {"PGRMI", kNmeaPGRMI},     {"PGRMZ", kNmeaPGRMZ},
      {"PRWIZCH", kNmeaPRWIZCH}, {"PTNLA", kNmeaPTNLA},     {"PMGNRTE", kNmeaPMGNRTE},
      {"PMGNTRK", kNmeaPMGNTRK}, {"PMGNWPL", kNmeaPMGNWPL}, {"PMGNCMD", kNmeaPMGNCMD},
      {"PMGNCSM", kNmeaPMGNCSM}, {"PLWRB", kNmeaPLWRB},     {"PLWRC", kNmeaPLWRC}};
  for (const auto& e : kProp)
    if (StartsWith(s + 1, e.name)) return e.code;
  return kNmeaUnknown;
}

static bool ParseCoordinate(const char* field, const char* hemisphere, size_t degreeDigits, char positive,
                            double* out) {
  if (!field || std::strlen(field) < degreeDigits) return false;
  for (size_t i = 0; i < degreeDigits; ++i)
    if (!IsDigit(field[i])) return false;
  double v = static_cast<double>(ParseUnsignedN(field, degreeDigits)) +
             ParseDecimal(field + degreeDigits) * 0.016666666666666666;
  if (!hemisphere || hemisphere[0] != positive || hemisphere[1] != 0) v = -v;
  *out = v;
  return true;
}

bool NmeaParseLatitude(const char* field, const char* hemisphere, double* out) {
  return ParseCoordinate(field, hemisphere, 2, 'N', out);
}

bool NmeaParseLongitude(const char* field, const char* hemisphere, double* out) {
  return ParseCoordinate(field, hemisphere, 3, 'E', out);
}

bool IsPlausibleFix(const GpsInitRecord& init, double lat, double lon, bool checkHemisphere) {
  if (!(lat >= -90.0 && lat < 90.0 && lon >= -180.0 && lon < 180.0)) return false;
  if (!checkHemisphere) return true;
  if (lat == 0.0 || lon == 0.0) return false;
  if (lat > 0 && init.startLatitude < 0) return false;
  if (lat < 0 && init.startLatitude > 0) return false;
  if (lon > 0 && init.startLongitude < 0) return false;
  if (lon < 0 && init.startLongitude > 0) return false;
  return true;
}

int NmeaFormatPosition(double lat, double lon, char* out, size_t outSize) {
  auto split = [](double v, int* deg, int* min, int* thou) {
    double a = std::fabs(v);
    if (!std::isfinite(a) || a > 180.0) a = 0.0;
    *deg = static_cast<int>(a);
    double m = (a - *deg) * 60.0 + 1e-9;  // a value printed to 0.001' survives the round trip
    *min = static_cast<int>(m);
    if (*min > 59) *min = 59;
    *thou = static_cast<int>((m - *min) * 1000.0);
    if (*thou > 999) *thou = 999;
  };
  int ld, lm, lt, od, om, ot;
  split(lat, &ld, &lm, &lt);
  split(lon, &od, &om, &ot);
  return FormatText(out, outSize, "%02d%02d.%03d,%c,%03d%02d.%03d,%c", ld, lm, lt, lat > 0 ? 'N' : 'S', od, om,
                    ot, lon > 0 ? 'E' : 'W');
}

int FormatRockwellInit(const GpsInitRecord& init, char* out, size_t outSize) {
  char pos[64];
  NmeaFormatPosition(init.startLatitude, init.startLongitude, pos, sizeof(pos));
  int year = WidenYear(init.year) % 100;
  if (year < 0) year = -year;
  FormatText(out, outSize, "$PRWIINIT,V,,,%s,100.0,0.0,M,0.0,T,%02d%02d%02d,%02d%02d%02d*CS\r\n", pos,
             init.hour % 100, init.minute % 100, init.second % 100, init.day % 100, init.month % 100, year);
  NmeaFillChecksum(out);
  return static_cast<int>(std::strlen(out));
}

int SendRockwellLogRates(GpsPort& port, int rate) {
  const struct { const char* id; int rate; } kLogs[] = {
      {"GGA", rate}, {"GSA", 2 * rate}, {"GSV", rate / 2}, {"RMC", rate}, {"ZCH", rate}};
  for (const auto& l : kLogs) {
    char text[64];
    FormatText(text, sizeof(text), "$PRWIILOG,%s,A,T,%d,0\r\n", l.id, l.rate);
    if (WriteText(port, text) != 0) return -4;
  }
  return 0;
}

int NmeaParseSentence(CGpsDevice& d) {
  size_t len = d.m_nFrameLength < kFrameSize ? d.m_nFrameLength : kFrameSize - 1;
  d.m_abFrame[len] = 0;
  const char* s = reinterpret_cast<const char*>(d.m_abFrame.data());
  int code = NmeaSentenceCode(s);
  d.m_nMessageId = static_cast<int16_t>(code);
  if (code == kNmeaUnknown) return -1;
  const FieldIndex f(s);
  switch (code) {
    case kNmeaGGA: HandleGga(d, f); break;
    case kNmeaGLL: HandleGll(d, f); break;
    case kNmeaGSA: HandleGsa(d, f); break;
    case kNmeaGSV: HandleGsv(d, f); break;
    case kNmeaRMC: HandleRmc(d, f); break;
    case kNmeaVTG: HandleVtg(d, f); break;
    case kNmeaPGRME:
      d.m_dEhpe = FieldDecimal(f, 1);
      d.m_dEvpe = FieldDecimal(f, 3);
      break;
    case kNmeaPGRMZ: d.m_dElevation = FieldDecimal(f, 1) * kFeetToMetres; break;
    case kNmeaPRWIZCH: HandleZch(d, f); break;
    case kNmeaPLWRB: HandleLwr(d, f, true); break;
    case kNmeaPLWRC: HandleLwr(d, f, false); break;
    case kNmeaAstral:
      if (WriteText(d.m_port, kWakeAnswer) != 0) return -2;
      d.m_nMake = 0;
      d.m_init.work.m_nWakeSentences = 0;
      d.m_init.work.m_bWakeHandshake = 1;
      break;
    case kNmeaPMGNRTE:
    case kNmeaPMGNTRK:
    case kNmeaPMGNWPL:
    case kNmeaPMGNCMD:
    case kNmeaPMGNCSM:
      if (MagellanHandleSentence(d, code, s) < 0) return -1;  // the store is full
      break;
    default:
      break;  // recognised, ignored
  }
  if (d.m_init.work.m_bWakeHandshake == 1) {
    d.m_init.work.m_nWakeSentences = static_cast<uint16_t>(d.m_init.work.m_nWakeSentences + 1);
    if (d.m_init.work.m_nWakeSentences >= 11) {
      char init[160];
      FormatRockwellInit(d.m_init, init, sizeof(init));
      d.m_init.work.m_bWakeHandshake = 0;
      d.m_init.work.m_nWakeSentences = 0;
      if (WriteText(d.m_port, init) != 0) return -3;
      SendRockwellLogRates(d.m_port, 1);
    }
  }
  return 0;
}

int NmeaInit(CGpsDevice&) { return 0; }

int NmeaSendUpdateRate(CGpsDevice& d, int rate) {
  if (d.m_nMake != 0) return -1;
  return SendRockwellLogRates(d.m_port, rate);
}

int NmeaResendRequest(CGpsDevice& d) {
  d.m_bResendPending = 0;
  return 0;
}

GpsProtocolHandlers NmeaHandlers() {
  GpsProtocolHandlers h;
  h.ReadFrame = NmeaReadSentence;
  h.ParseFrame = NmeaParseSentence;
  h.InitProtocol = NmeaInit;
  h.SendUpdateRate = NmeaSendUpdateRate;
  h.ResendRequest = NmeaResendRequest;
  return h;
}

}  // namespace gps
