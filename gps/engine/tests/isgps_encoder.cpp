/*
 * Turns RINEX navigation records back into GPS navigation message words and checks decoded
 * ephemerides against the same records. ReadRinexNav fills the records and the ionosphere and UTC
 * terms, and EncodeFrame scales them into five subframes of ten 24-bit words without parity.
 * WithParity makes 30-bit words of one subframe, while Container packs 24 data bits into bytes.
 * The parity of a word depends on the last two bits of the word before, so subframes must pass
 * through WithParity in sending order with the same prev. ExpectEphemerisMatches closes the loop,
 * allowing for the rounding of each field.
 */
#include "isgps_encoder.h"

#include <gps/engine/navmsg.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace gps::testing {

namespace {

// RINEX gives angles in radians and the message carries semicircles, so EncodeFrame divides by
// this value of pi, the one the GPS interface specification fixes.
constexpr double kSemicirclePi = 3.1415926535898;

// RINEX 2 reals: 19 columns, "D" or "E" exponent.
double Field(const std::string& line, size_t at, size_t width = 19) {
  // A field beyond the end of the line reads as zero, which covers lines with trailing blanks cut
  // off. The test also keeps substr from throwing.
  if (line.size() <= at) return 0;
  std::string s = line.substr(at, width);
  // strtod does not know the Fortran exponent letter D and would stop before it, losing the power
  // of ten.
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  return std::strtod(s.c_str(), nullptr);
}

// Counts days from 1 January 1970. The year is taken to start in March, which puts the leap day
// last: 6 January 1980 becomes day 311 of year 1979 and gives 3657.
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Two's-complement field of `bits` bits for value / 2^scale, rounded.
uint32_t Scaled(double value, int scale, int bits) {
  // With scale 4, 7200 s becomes 450; with scale -31, -2^-31 becomes -1, which an 8-bit field
  // holds as 0xFF. A value too large for the field loses its high bits.
  const int64_t v = std::llround(std::ldexp(value, -scale));
  return static_cast<uint32_t>(static_cast<uint64_t>(v) & ((bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1)));
}

// Places `bits` bits of value at data bits [first, first + bits) of a 24-bit word (bit 1 the MSB).
void Put(uint32_t& word, int first, int bits, uint32_t value) {
  // For first 1 and bits 10 the shift is 14, which puts the value at the top of the word. The
  // field is cleared before it is set, and excess value bits are masked off. The width must stay
  // below 32.
  const int shift = 24 - (first - 1) - bits;
  const uint32_t mask = ((1u << bits) - 1u) << shift;
  word = (word & ~mask) | ((value << shift) & mask);
}

// A 32-bit value split as 8 MSBs at bits 17-24 of one word and 24 LSBs in the next.
void Put32Split(uint32_t& hi, uint32_t& lo, uint32_t v) {
  // Only bits 17-24 of hi change, so a 16-bit field already placed there survives, while lo is
  // replaced whole.
  Put(hi, 17, 8, v >> 24);
  lo = v & 0xFFFFFF;
}

uint32_t Bit(uint32_t w24, int i) { return (w24 >> (24 - i)) & 1u; }

}  // namespace

// Adds to out without clearing it. The result is false when the file cannot be opened or ends
// inside a record; records completed before that stay in out.
bool ReadRinexNav(const std::string& path, NavFile* out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  bool header = true;
  while (header && std::getline(in, line)) {
    // RINEX header labels start at column 61. A label that matches also proves the line is longer
    // than 60 characters, so the substr calls below stay within it.
    const std::string label = line.size() > 60 ? line.substr(60) : "";
    if (label.rfind("ION ALPHA", 0) == 0)
      for (int i = 0; i < 4; ++i) out->ionoUtc.alpha[i] = Field(line, 2 + 12 * i, 12);
    else if (label.rfind("ION BETA", 0) == 0)
      for (int i = 0; i < 4; ++i) out->ionoUtc.beta[i] = Field(line, 2 + 12 * i, 12);
    else if (label.rfind("DELTA-UTC", 0) == 0) {
      out->ionoUtc.a0 = Field(line, 3, 19);
      out->ionoUtc.a1 = Field(line, 22, 19);
      out->ionoUtc.tot = std::atoi(line.substr(41, 9).c_str());
      out->ionoUtc.wnt = std::atoi(line.substr(50, 9).c_str());
    } else if (label.rfind("LEAP SECONDS", 0) == 0)
      out->ionoUtc.leap = std::atoi(line.substr(0, 6).c_str());
    else if (label.rfind("END OF HEADER", 0) == 0)
      header = false;
  }
  while (std::getline(in, line)) {
    // Skips blank or stray short lines, and ensures the fixed columns of the epoch can be cut out.
    if (line.size() < 22) continue;
    NavRecord r;
    r.prn = std::atoi(line.substr(0, 2).c_str());
    r.year = std::atoi(line.substr(2, 3).c_str());
    // Two-digit years turn over at 80, the year GPS time starts: 99 is 1999 and 5 is 2005.
    r.year += r.year < 80 ? 2000 : 1900;
    r.month = std::atoi(line.substr(5, 3).c_str());
    r.day = std::atoi(line.substr(8, 3).c_str());
    r.hour = std::atoi(line.substr(11, 3).c_str());
    r.minute = std::atoi(line.substr(14, 3).c_str());
    r.second = std::strtod(line.substr(17, 5).c_str(), nullptr);
    r.af0 = Field(line, 22);
    r.af1 = Field(line, 41);
    r.af2 = Field(line, 60);
    // Rows and columns follow the seven orbit lines of a RINEX record, and null marks columns that
    // are ignored. The pointers lead into r, so the table has to be built anew for each record.
    double* orbit[7][4] = {{&r.iode, &r.crs, &r.deltaN, &r.m0},
                           {&r.cuc, &r.e, &r.cus, &r.sqrtA},
                           {&r.toe, &r.cic, &r.omega0, &r.cis},
                           {&r.i0, &r.crc, &r.omega, &r.omegaDot},
                           {&r.idot, &r.codesOnL2, &r.week, &r.l2PFlag},
                           {&r.accuracy, &r.health, &r.tgd, &r.iodc},
                           {&r.transmitTime, &r.fitInterval, nullptr, nullptr}};
    for (auto& row : orbit) {
      if (!std::getline(in, line)) return false;
      for (int i = 0; i < 4; ++i)
        if (row[i]) *row[i] = Field(line, 3 + 19 * static_cast<size_t>(i));
    }
    // 6 January 1980 was a Sunday, so the remainder by 7 is the day of the GPS week. 9 January
    // 1980 at 02:00 gives 3 * 86400 + 7200 = 266400.
    const int64_t days = DaysFromCivil(r.year, r.month, r.day) - DaysFromCivil(1980, 1, 6);
    r.toc = static_cast<double>(days % 7) * 86400.0 + r.hour * 3600.0 + r.minute * 60.0 + r.second;
    out->records.push_back(r);
  }
  return true;
}

Frame EncodeFrame(const NavRecord& r, const IonoUtc& iono) {
  Frame f{};
  // The message counts time in units of 6 s, the length of a subframe. Adding a week first keeps
  // fmod from returning a negative result for a negative time.
  const int towStart = static_cast<int>(std::llround(std::fmod(r.transmitTime + 604800.0, 604800.0) / 6.0));  // subframe 1 starts here
  for (int s = 0; s < 5; ++s) {
    f[s][0] = 0x8B0000;  // TLM: preamble 10001011
    // The handover word names the start of the next subframe, hence the added one: for a
    // transmission time of 7200 towStart is 1200 and subframe 1 carries 1201.
    Put(f[s][1], 1, 17, static_cast<uint32_t>(towStart + s + 1));
    Put(f[s][1], 20, 3, static_cast<uint32_t>(s + 1));
  }
  const double pi = kSemicirclePi;
  const uint32_t iodc = static_cast<uint32_t>(std::llround(r.iodc));
  const uint32_t iode = static_cast<uint32_t>(std::llround(r.iode));
  // Subframe 1.
  auto& s1 = f[0];
  // The field has only ten bits, so week 2200 is sent as 152.
  Put(s1[2], 1, 10, static_cast<uint32_t>(std::llround(r.week)) & 0x3FF);
  Put(s1[2], 11, 2, static_cast<uint32_t>(std::llround(r.codesOnL2)));
  Put(s1[2], 13, 4, static_cast<uint32_t>(std::llround(r.accuracy)));
  Put(s1[2], 17, 6, static_cast<uint32_t>(std::llround(r.health)));
  // The ten-bit IODC is split: its top two bits go here and the low eight into word 8. 0x123 is
  // sent as 1 and 0x23.
  Put(s1[2], 23, 2, iodc >> 8);
  Put(s1[3], 1, 1, static_cast<uint32_t>(std::llround(r.l2PFlag)));
  Put(s1[6], 17, 8, Scaled(r.tgd, -31, 8));
  Put(s1[7], 1, 8, iodc & 0xFF);
  Put(s1[7], 9, 16, Scaled(r.toc, 4, 16));
  Put(s1[8], 1, 8, Scaled(r.af2, -55, 8));
  Put(s1[8], 9, 16, Scaled(r.af1, -43, 16));
  Put(s1[9], 1, 22, Scaled(r.af0, -31, 22));
  // Subframe 2.
  auto& s2 = f[1];
  Put(s2[2], 1, 8, iode);
  Put(s2[2], 9, 16, Scaled(r.crs, -5, 16));
  Put(s2[3], 1, 16, Scaled(r.deltaN / pi, -43, 16));
  Put32Split(s2[3], s2[4], Scaled(r.m0 / pi, -31, 32));
  Put(s2[5], 1, 16, Scaled(r.cuc, -29, 16));
  Put32Split(s2[5], s2[6], Scaled(r.e, -33, 32));
  Put(s2[7], 1, 16, Scaled(r.cus, -29, 16));
  Put32Split(s2[7], s2[8], Scaled(r.sqrtA, -19, 32));
  Put(s2[9], 1, 16, Scaled(r.toe, 4, 16));
  // Fit interval flag: 0 for 4 hours, 1 for more (RINEX gives hours, 0 when unknown).
  Put(s2[9], 17, 1, r.fitInterval > 4.0 ? 1u : 0u);
  // Subframe 3.
  auto& s3 = f[2];
  Put(s3[2], 1, 16, Scaled(r.cic, -29, 16));
  Put32Split(s3[2], s3[3], Scaled(r.omega0 / pi, -31, 32));
  Put(s3[4], 1, 16, Scaled(r.cis, -29, 16));
  Put32Split(s3[4], s3[5], Scaled(r.i0 / pi, -31, 32));
  Put(s3[6], 1, 16, Scaled(r.crc, -5, 16));
  Put32Split(s3[6], s3[7], Scaled(r.omega / pi, -31, 32));
  Put(s3[8], 1, 24, Scaled(r.omegaDot / pi, -43, 24));
  // The same IODE as in subframe 2, which lets a receiver see that both subframes belong to one
  // data set.
  Put(s3[9], 1, 8, iode);
  Put(s3[9], 9, 14, Scaled(r.idot / pi, -43, 14));
  // Subframe 4, page 18: data id 01, SV id 56.
  auto& s4 = f[3];
  Put(s4[2], 1, 2, 1);
  Put(s4[2], 3, 6, 56);
  Put(s4[2], 9, 8, Scaled(iono.alpha[0], -30, 8));
  Put(s4[2], 17, 8, Scaled(iono.alpha[1], -27, 8));
  Put(s4[3], 1, 8, Scaled(iono.alpha[2], -24, 8));
  Put(s4[3], 9, 8, Scaled(iono.alpha[3], -24, 8));
  // The beta terms are large numbers and use positive powers of two: 90112 is sent as 44 units of
  // 2^11.
  Put(s4[3], 17, 8, Scaled(iono.beta[0], 11, 8));
  Put(s4[4], 1, 8, Scaled(iono.beta[1], 14, 8));
  Put(s4[4], 9, 8, Scaled(iono.beta[2], 16, 8));
  Put(s4[4], 17, 8, Scaled(iono.beta[3], 16, 8));
  Put(s4[5], 1, 24, Scaled(iono.a1, -50, 24));
  const uint32_t a0 = Scaled(iono.a0, -30, 32);
  // Here the upper 24 bits fill a word and the lower 8 open the next, the reverse of Put32Split.
  s4[6] = a0 >> 8;
  Put(s4[7], 1, 8, a0 & 0xFF);
  // The reference time is sent in units of 4096 s, so 503808 becomes 123.
  Put(s4[7], 9, 8, static_cast<uint32_t>(iono.tot >> 12));
  Put(s4[7], 17, 8, static_cast<uint32_t>(iono.wnt) & 0xFF);
  Put(s4[8], 1, 8, static_cast<uint32_t>(iono.leap) & 0xFF);
  // Subframe 5, page 1: data id 01, SV id 1, the rest zero.
  Put(f[4][2], 1, 2, 1);
  Put(f[4][2], 3, 6, 1);
  return f;
}

// On entry prev holds the last two bits, D29 and D30, of the word sent before; on return it holds
// those of this subframe's last word.
std::vector<uint32_t> WithParity(const std::array<uint32_t, 10>& subframe, uint32_t* prev) {
  std::vector<uint32_t> out;
  static const int kTable[6][16] = {
      {1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 17, 18, 20, 23, 0},
      {2, 3, 4, 6, 7, 11, 12, 13, 14, 15, 18, 19, 21, 24, 0},
      {1, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 19, 20, 22, 0},
      {2, 4, 5, 6, 8, 9, 13, 14, 15, 16, 17, 20, 21, 23, 0},
      {1, 3, 5, 6, 7, 9, 10, 14, 15, 16, 17, 18, 21, 22, 24},
      {3, 5, 6, 8, 9, 10, 11, 13, 15, 19, 22, 23, 24, 0},
  };
  auto parity = [&](uint32_t d, uint32_t d29s, uint32_t d30s) {
    uint32_t p = 0;
    for (int j = 0; j < 6; ++j) {
      // Each parity bit starts from D29 or D30 of the previous word and is then toggled by the
      // data bits in its row. Data bits count from 1, so a zero ends a row.
      uint32_t bit = (j == 0 || j == 2 || j == 5) ? d29s : d30s;
      for (int i = 0; i < 16 && kTable[j][i]; ++i) bit ^= Bit(d, kTable[j][i]);
      p = (p << 1) | bit;
    }
    return p;
  };
  for (int w = 0; w < 10; ++w) {
    uint32_t d = subframe[static_cast<size_t>(w)];
    const uint32_t d29s = (*prev >> 1) & 1u, d30s = *prev & 1u;
    // Bit 24 enters both D29 and D30 but bit 23 only D30, so exactly one of the four pairs fits.
    // The zeros mean the word that follows, such as the next subframe's first, is sent uninverted.
    if (w == 1 || w == 9) {
      // Bits 23-24 are chosen so that D29 and D30 come out zero.
      for (uint32_t t = 0; t < 4; ++t) {
        const uint32_t trial = (d & ~3u) | t;
        if ((parity(trial, d29s, d30s) & 3u) == 0) {
          d = trial;
          break;
        }
      }
    }
    const uint32_t p = parity(d, d29s, d30s);
    // When the previous word ended in a one, the data bits go out inverted. The parity is computed
    // from the uninverted bits.
    const uint32_t sent = d30s ? (~d & 0xFFFFFF) : d;
    out.push_back((sent << 6) | p);
    *prev = p & 3u;
  }
  return out;
}

// Expects the 24 data bits without parity and stores them most significant byte first: 0x8B0000
// gives 8B 00 00 40. Anything above bit 24 is dropped.
std::array<uint8_t, 4> Container(uint32_t w) {
  return {static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 0x40};
}

// Whole numbers must match exactly. Scaled fields may differ by one step of their last bit, while
// rounding in Scaled costs at most half a step.
void ExpectEphemerisMatches(const NavRecord& r, const GpsEphemeris& e) {
  const double pi = gps::kGpsPi;
  SCOPED_TRACE("PRN " + std::to_string(r.prn) + " toc " + std::to_string(r.toc));
  // Only ten bits of the week were sent, so from week 1024 on this holds only if the decoder
  // restores the missing multiple of 1024.
  EXPECT_EQ(e.week, static_cast<int>(r.week));
  EXPECT_EQ(e.toc, r.toc);
  EXPECT_EQ(e.toe, r.toe);
  EXPECT_EQ(e.iode, static_cast<int>(r.iode));
  EXPECT_EQ(e.iodc, static_cast<int>(r.iodc));
  EXPECT_EQ(e.health, static_cast<int>(r.health));
  EXPECT_EQ(e.codesOnL2, static_cast<int>(r.codesOnL2));
  EXPECT_EQ(e.l2PFlag, static_cast<int>(r.l2PFlag));
  EXPECT_EQ(e.uraIndex, static_cast<int>(r.accuracy));
  EXPECT_DOUBLE_EQ(e.accuracy, UraMetres(static_cast<int>(r.accuracy)));
  // The handover word counts within the week: a record sent before the week that its toc lies in holds a
  // negative transmission time in RINEX.
  EXPECT_EQ(e.transmitTime, std::fmod(r.transmitTime + 604800.0, 604800.0));
  EXPECT_NEAR(e.af0, r.af0, std::ldexp(1.0, -31));
  EXPECT_NEAR(e.af1, r.af1, std::ldexp(1.0, -43));
  EXPECT_NEAR(e.af2, r.af2, std::ldexp(1.0, -55));
  EXPECT_NEAR(e.tgd, r.tgd, std::ldexp(1.0, -31));
  EXPECT_NEAR(e.crs, r.crs, std::ldexp(1.0, -5));
  EXPECT_NEAR(e.crc, r.crc, std::ldexp(1.0, -5));
  EXPECT_NEAR(e.cuc, r.cuc, std::ldexp(1.0, -29));
  EXPECT_NEAR(e.cus, r.cus, std::ldexp(1.0, -29));
  EXPECT_NEAR(e.cic, r.cic, std::ldexp(1.0, -29));
  EXPECT_NEAR(e.cis, r.cis, std::ldexp(1.0, -29));
  EXPECT_NEAR(e.e, r.e, std::ldexp(1.0, -33));
  EXPECT_NEAR(e.sqrtA, r.sqrtA, std::ldexp(1.0, -19));
  // Dividing by pi compares the angles in semicircles, the unit in which the step size is a power
  // of two.
  EXPECT_NEAR(e.deltaN / pi, r.deltaN / pi, std::ldexp(1.0, -43));
  EXPECT_NEAR(e.m0 / pi, r.m0 / pi, std::ldexp(1.0, -31));
  EXPECT_NEAR(e.omega0 / pi, r.omega0 / pi, std::ldexp(1.0, -31));
  EXPECT_NEAR(e.i0 / pi, r.i0 / pi, std::ldexp(1.0, -31));
  EXPECT_NEAR(e.omega / pi, r.omega / pi, std::ldexp(1.0, -31));
  EXPECT_NEAR(e.omegaDot / pi, r.omegaDot / pi, std::ldexp(1.0, -43));
  EXPECT_NEAR(e.idot / pi, r.idot / pi, std::ldexp(1.0, -43));
}

}  // namespace gps::testing
