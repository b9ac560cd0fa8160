// Navigation-message collection and IS-GPS-200 ephemeris decoding (see <gps/engine/navmsg.h>).
#include <gps/engine/navmsg.h>

#include <cmath>
#include <cstring>

namespace gps {

namespace {

// Bits [first, first + count) of a 24-bit word, bit 1 the most significant.
uint32_t Bits(uint32_t word, int first, int count) {
  // Bits(w, 9, 16) shifts right by 24 - 8 - 16 = 0 and keeps the low 16 bits. The range must end
  // by bit 24, or the shift count turns negative.
  return (word >> (24 - (first - 1) - count)) & ((1u << count) - 1u);
}

// Sign-extends a two's-complement field whose higher bits are zero: for 8 bits, 0xFF ^ 0x80 =
// 0x7F, and subtracting 0x80 gives -1.
int64_t Signed(uint64_t v, int bits) {
  const uint64_t sign = 1ull << (bits - 1);
  return static_cast<int64_t>((v ^ sign) - sign);
}

double S(uint64_t v, int bits, int scale) { return std::ldexp(static_cast<double>(Signed(v, bits)), scale); }
double U(uint64_t v, int scale) { return std::ldexp(static_cast<double>(v), scale); }

// A value split as 8 high bits (bits 17-24 of one word) and 24 low bits of the next.
uint64_t Split32(uint32_t hiWord, uint32_t loWord) {
  return (static_cast<uint64_t>(Bits(hiWord, 17, 8)) << 24) | loWord;
}

}  // namespace

double UraMetres(int32_t index) {
  static const double kMetres[16] = {2.4, 3.4, 4.85, 6.85, 9.65, 13.65, 24.0, 48.0,
                                     96.0, 192.0, 384.0, 768.0, 1536.0, 3072.0, 6144.0, 6144.0};
  if (index < 0 || index > 15) return 6144.0;
  return kMetres[index];
}

// Picks the 1024-week cycle that puts the broadcast week nearest the current one: with current
// week 2300, week10 = 1000 first gives 3048, which is 748 ahead, so it becomes 2024.
int32_t ResolveGpsWeek(int32_t week10, double currentWeek) {
  week10 &= 0x3FF;
  // NaN, infinite or out-of-range weeks are kept away from the integer cast.
  if (std::isfinite(currentWeek) && currentWeek > 0 && currentWeek < 1.0e6) {
    const int32_t cur = static_cast<int32_t>(currentWeek);
    int32_t w = (cur / 1024) * 1024 + week10;
    if (w - cur > 512) w -= 1024;
    else if (cur - w > 512) w += 1024;
    // Early in the first cycle the step back can go below zero: current 100 with week10 = 1000
    // gives -24, so the plain 1000 is returned.
    return w < 0 ? week10 : w;
  }
  // With no usable current week, 999 becomes 2023 while 1000 stays 1000.
  return week10 < 1000 ? week10 + 1024 : week10;
}

bool DecodeEphemeris(const uint32_t* sf1, const uint32_t* sf2, const uint32_t* sf3, double currentWeek,
                     GpsEphemeris* out) {
  const int32_t iodc = static_cast<int32_t>((Bits(sf1[2], 23, 2) << 8) | Bits(sf1[7], 1, 8));
  const int32_t iode2 = static_cast<int32_t>(Bits(sf2[2], 1, 8));
  const int32_t iode3 = static_cast<int32_t>(Bits(sf3[9], 1, 8));
  // All three subframes must carry the same issue of data, or parameters of different data sets
  // would be mixed. The test precedes the first write, so a refusal leaves out unchanged.
  if ((iodc & 0xFF) != iode2 || iode2 != iode3) return false;
  GpsEphemeris& e = *out;
  // Subframe 1.
  e.week10 = static_cast<int32_t>(Bits(sf1[2], 1, 10));
  e.week = ResolveGpsWeek(e.week10, currentWeek);
  e.codesOnL2 = static_cast<int32_t>(Bits(sf1[2], 11, 2));
  e.uraIndex = static_cast<int32_t>(Bits(sf1[2], 13, 4));
  e.accuracy = UraMetres(e.uraIndex);
  e.health = static_cast<int32_t>(Bits(sf1[2], 17, 6));
  e.iodc = iodc;
  e.l2PFlag = static_cast<int32_t>(Bits(sf1[3], 1, 1));
  e.tgd = S(Bits(sf1[6], 17, 8), 8, -31);
  // The count is in steps of 2^4 = 16 seconds.
  e.toc = U(Bits(sf1[7], 9, 16), 4);
  e.af2 = S(Bits(sf1[8], 1, 8), 8, -55);
  e.af1 = S(Bits(sf1[8], 9, 16), 16, -43);
  e.af0 = S(Bits(sf1[9], 1, 22), 22, -31);
  // The handover word's TOW count is the start of the next subframe in 6-second units.
  e.transmitTime = static_cast<double>(Bits(sf1[1], 1, 17)) * 6.0 - 6.0;
  // Subframe 2.
  e.iode = iode2;
  e.crs = S(Bits(sf2[2], 9, 16), 16, -5);
  // Angles are broadcast in semicircles; the factor pi turns them into radians.
  e.deltaN = S(Bits(sf2[3], 1, 16), 16, -43) * kGpsPi;
  e.m0 = S(Split32(sf2[3], sf2[4]), 32, -31) * kGpsPi;
  e.cuc = S(Bits(sf2[5], 1, 16), 16, -29);
  e.e = U(Split32(sf2[5], sf2[6]), -33);
  e.cus = S(Bits(sf2[7], 1, 16), 16, -29);
  e.sqrtA = U(Split32(sf2[7], sf2[8]), -19);
  e.toe = U(Bits(sf2[9], 1, 16), 4);
  e.fitInterval = static_cast<int32_t>(Bits(sf2[9], 17, 1));
  // Subframe 3.
  e.cic = S(Bits(sf3[2], 1, 16), 16, -29);
  e.omega0 = S(Split32(sf3[2], sf3[3]), 32, -31) * kGpsPi;
  e.cis = S(Bits(sf3[4], 1, 16), 16, -29);
  e.i0 = S(Split32(sf3[4], sf3[5]), 32, -31) * kGpsPi;
  e.crc = S(Bits(sf3[6], 1, 16), 16, -5);
  e.omega = S(Split32(sf3[6], sf3[7]), 32, -31) * kGpsPi;
  e.omegaDot = S(Bits(sf3[8], 1, 24), 24, -43) * kGpsPi;
  e.idot = S(Bits(sf3[9], 9, 14), 14, -43) * kGpsPi;
  return true;
}

// w[0] is the subframe's word at index 2, so its first eight bits, which hold the ids, are
// skipped.
void DecodeIonoUtc(const uint32_t* w, GpsEphemeris* out) {
  GpsEphemeris& e = *out;
  e.ionAlpha[0] = S(Bits(w[0], 9, 8), 8, -30);
  e.ionAlpha[1] = S(Bits(w[0], 17, 8), 8, -27);
  e.ionAlpha[2] = S(Bits(w[1], 1, 8), 8, -24);
  e.ionAlpha[3] = S(Bits(w[1], 9, 8), 8, -24);
  e.ionBeta[0] = S(Bits(w[1], 17, 8), 8, 11);
  e.ionBeta[1] = S(Bits(w[2], 1, 8), 8, 14);
  e.ionBeta[2] = S(Bits(w[2], 9, 8), 8, 16);
  e.ionBeta[3] = S(Bits(w[2], 17, 8), 8, 16);
  e.utcA1 = S(w[3], 24, -50);
  e.utcA0 = S((static_cast<uint64_t>(w[4]) << 8) | Bits(w[5], 1, 8), 32, -30);
  e.utcTot = static_cast<int32_t>(Bits(w[5], 9, 8)) << 12;
  e.utcWnt = static_cast<int32_t>(Bits(w[5], 17, 8));
  e.leapSeconds = static_cast<int32_t>(Signed(Bits(w[6], 1, 8), 8));
  e.hasIonoUtc = 1;
}

int CollectNavigationWord(const uint8_t word[4], GpsNavChannel& ch, double currentWeek) {
  if ((word[3] >> 6) != 1) return 0;
  GpsNavCollector& c = ch.collector;
  const uint32_t data = (static_cast<uint32_t>(word[0]) << 16) | (static_cast<uint32_t>(word[1]) << 8) | word[2];
  if (c.wordIndex < 0 || c.wordIndex > 9) c.wordIndex = 0;
  int decoded = 0;
  if (c.wordIndex == 0) {
    // The subframe number arrives only with the next word, so this first word is stored and
    // flagged for all five subframes.
    for (int s = 0; s < 5; ++s) c.flags |= 1ull << (s * 10);
    c.words[0] = c.words[10] = c.words[20] = c.words[30] = c.words[40] = data;
    c.wordIndex = 1;
    return 0;
  }
  if (c.wordIndex == 1) {
    const int id = (word[2] >> 2) & 7;
    if (id < 1 || id > 5) {
      const int32_t prn = c.prn;
      // An invalid id discards everything collected so far; only the satellite number is carried
      // over.
      c = GpsNavCollector{};
      c.prn = prn;
      return 0;
    }
    c.subframe = id;
  }
  if (c.subframe < 1 || c.subframe > 5) {  // no handover word seen yet
    c.wordIndex = 0;
    return 0;
  }
  const int base = (c.subframe - 1) * 10;
  c.words[static_cast<size_t>(base + c.wordIndex)] = data;
  // One flag bit per word: subframe 3, word 9 sets bit 29.
  c.flags |= 1ull << (base + c.wordIndex);
  if (c.subframe == 4) {
    if (c.wordIndex == 2) c.dataId = word[0] & 0x3F;
    if (c.wordIndex >= 2 && c.dataId == 56) {
      c.ionoUtc[static_cast<size_t>(c.wordIndex - 2)] = data;
      if (c.wordIndex == 9) c.hasIonoUtc = 1;
    }
  }
  if (c.wordIndex == 9) {
    c.wordIndex = 0;
    const uint64_t all = (1ull << 50) - 1;
    // Flags build up across frames, so a start in the middle of one decodes only at a later
    // subframe 5, once all 50 words are in.
    if (c.subframe == 5 && (c.flags & all) == all) {
      // Working on a copy keeps the previous ephemeris when decoding fails, and its ionosphere and
      // UTC values when no new ones were collected.
      GpsEphemeris e = ch.ephemeris;
      if (DecodeEphemeris(&c.words[0], &c.words[10], &c.words[20], currentWeek, &e)) {
        e.prn = c.prn;
        if (c.hasIonoUtc) DecodeIonoUtc(c.ionoUtc.data(), &e);
        // Must compare before the overwrite below; a repeat with the same week and toc is stored
        // but not announced as new.
        if (!ch.hasEphemeris || e.week != ch.ephemeris.week || e.toc != ch.ephemeris.toc) ch.newEphemeris = 1;
        ch.ephemeris = e;
        ch.hasEphemeris = 1;
        decoded = 1;
        // Cleared only on success, so the next decode needs a full new set, while a mismatch is
        // retried at the next subframe 5 with whatever words have been replaced.
        c.flags = 0;
      }
    }
    return decoded;
  }
  ++c.wordIndex;
  return 0;
}

}  // namespace gps
