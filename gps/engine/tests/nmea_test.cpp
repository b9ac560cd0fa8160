// NMEA 0183: reader, sentence codes, fields, handlers and the wake handshake.
#include "nmea_fixture.h"

#include <gps/engine/nmea.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace gps::testing {
namespace {

// Runs bytes through a new record and returns the accepted frames as text. The callback can read
// m_abFrame because Feed copies the frame there before calling it; rejected input adds no entry.
std::vector<std::string> Frames(const std::string& bytes) {
  auto d = NewDevice(eNAV_NMEA183, 2);
  std::vector<std::string> out;
  Feed(*d, bytes, [&](int len, int) {
    out.emplace_back(reinterpret_cast<const char*>(d->m_abFrame.data()), static_cast<size_t>(len));
  });
  return out;
}

TEST(NmeaReader, Table) {
  const std::string gga = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
  std::string good = Sentence(gga);
  std::string lower = good;
  size_t star = lower.find('*');
  // Write the checksum with a lower-case digit where it has a letter, or force a mismatch otherwise.
  bool hasLetter = false;
  for (int i = 1; i <= 2; ++i)
    if (lower[star + i] >= 'A' && lower[star + i] <= 'F') {
      lower[star + i] = static_cast<char>(lower[star + i] - 'A' + 'a');
      hasLetter = true;
    }
  // What the reader hands on: star and checksum are taken off, CR LF stays. A checksummed and a
  // bare sentence therefore give the same frame.
  const std::string frame = "$" + gga + "\r\n";
  // CR must be followed directly by LF, and ASTRAL passes without a dollar sign. A second dollar
  // sign discards what was collected, so "$GPGG" before a good sentence leaves one frame, not two
  // or a joined one.
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> frames;
  } cases[] = {
      {"checksummed", good, {frame}},
      {"no star accepted", "$" + gga + "\r\n", {frame}},
      {"wrong checksum", "$" + gga + "*00\r\n", {}},
      {"LF before CR", "$" + gga + "\n\r", {}},
      {"bare LF", "$" + gga + "\n", {}},
      {"CR then other", "$" + gga + "\rX\n", {}},
      {"astral between", good + "ASTRAL\r\n" + good, {frame, "ASTRAL\r\n", frame}},
      {"dollar restarts", "$GPGG" + good, {frame}},
  };
  if (hasLetter) {
    EXPECT_TRUE(Frames(lower).empty());
  }
  for (const auto& c : cases) EXPECT_EQ(Frames(c.input), c.frames) << c.name;
}

TEST(NmeaReader, LengthLimit) {
  // A frame holds "$", the body, CR and LF; the body plus "$" may reach 1,195 bytes.
  std::string fits = "$GPTXT," + std::string(1195 - 7, 'A') + "\r\n";
  // One byte past the limit: "$GPTXT," is 7 bytes and 1,189 letters follow, 1,196 in all before CR
  // LF.
  std::string tooLong = "$GPTXT," + std::string(1196 - 7, 'A') + "\r\n";
  EXPECT_EQ(Frames(fits).size(), 1u);
  EXPECT_TRUE(Frames(tooLong).empty());
  // Dropping the long sentence must leave the reader ready for the next one.
  EXPECT_EQ(Frames(tooLong + Sentence("GPGLL,,,,,,V")).size(), 1u);
}

TEST(NmeaReader, RawRingKeepsTheLast1300Bytes) {
  auto d = NewDevice(eNAV_NMEA183, 2);
  std::string bytes;
  // No dollar sign occurs here, so no sentence is completed; the ring records input whether or not
  // it forms a frame.
  for (int i = 0; i < 2000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  Feed(*d, bytes);
  const GpsRawRing& r = d->m_rawRing;
  std::string held;
  // Walks from start, the oldest byte, to write, wrapping at the end of the array. One slot stays
  // unused, so a full ring holds kRawRingSize − 1 bytes; the size condition also ends the walk
  // should write not be met.
  for (uint16_t i = r.start; held.size() < kRawRingSize - 1; i = static_cast<uint16_t>((i + 1) % kRawRingSize)) {
    if (i == r.write) break;
    held.push_back(static_cast<char>(r.bytes[i]));
  }
  EXPECT_EQ(held, bytes.substr(bytes.size() - held.size()));
  EXPECT_EQ(held.size(), static_cast<size_t>(kRawRingSize - 1));
}

// Standard sentences are known by the three letters after the talker, so GPGGA and GNGGA share one
// code, while the proprietary ones go by their own names. Unsupported sentences such as GPZDA, a
// cut "$G" and an incomplete ASTRAL give kNmeaUnknown.
TEST(NmeaCodes, Table) {
  const struct { const char* s; int code; } cases[] = {
      {"$GPGGA,", kNmeaGGA},         {"$GNGGA,", kNmeaGGA},         {"$GLGSV,", kNmeaGSV},
      {"$BDGSA,", kNmeaGSA},         {"$IIGLL,", kNmeaGLL},         {"$GPRMB,", kNmeaRMB},
      {"$GPRMC,", kNmeaRMC},         {"$GPWPL,", kNmeaWPL},         {"$GPRTE,", kNmeaRTE},
      {"$GPR00,", kNmeaR00},         {"$GPVTG,", kNmeaVTG},         {"$PGRME,", kNmeaPGRME},
      {"$PGRMI,", kNmeaPGRMI},       {"$PGRMZ,", kNmeaPGRMZ},       {"$PRWIZCH,", kNmeaPRWIZCH},
      {"ASTRAL\r\n", kNmeaAstral},   {"$PTNLA,", kNmeaPTNLA},       {"$PMGNRTE,", kNmeaPMGNRTE},
      {"$PMGNTRK,", kNmeaPMGNTRK},   {"$PMGNWPL,", kNmeaPMGNWPL},   {"$PMGNCMD,", kNmeaPMGNCMD},
      {"$PMGNCSM,", kNmeaPMGNCSM},   {"$PLWRB,", kNmeaPLWRB},       {"$PLWRC,", kNmeaPLWRC},
      {"$GPZDA,", kNmeaUnknown},     {"$PGRMT,", kNmeaUnknown},     {"$G", kNmeaUnknown},
      {"ASTRA", kNmeaUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(NmeaSentenceCode(c.s), c.code) << c.s;
}

TEST(NmeaFields, BoundedAndCut) {
  std::string s = "$GPXXX,ab,," + std::string(2000, 'Z') + ",q\r\n";
  char out[8];
  EXPECT_EQ(NmeaGetField(s.c_str(), out, sizeof(out), 0), 6u);
  EXPECT_STREQ(out, "$GPXXX");
  NmeaGetField(s.c_str(), out, sizeof(out), 1);
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(NmeaGetField(s.c_str(), out, sizeof(out), 2), 0u);
  // The return value is the field's full length, not what was stored: 2,000 here, while the 8-byte
  // buffer keeps 7 letters and the terminating zero. Comparing the two tells a caller that a field
  // was cut.
  EXPECT_EQ(NmeaGetField(s.c_str(), out, sizeof(out), 3), 2000u);
  EXPECT_STREQ(out, "ZZZZZZZ");
  NmeaGetField(s.c_str(), out, sizeof(out), 4);
  EXPECT_STREQ(out, "q");
  // An index past the last field acts like an empty field, and out is cleared of the earlier q.
  EXPECT_EQ(NmeaGetField(s.c_str(), out, sizeof(out), 9), 0u);
  EXPECT_STREQ(out, "");
}

TEST(NmeaFields, Coordinates) {
  double v = -1;
  EXPECT_TRUE(NmeaParseLatitude("4807.038", "N", &v));
  EXPECT_NEAR(v, 48 + 7.038 / 60, 1e-12);
  EXPECT_TRUE(NmeaParseLongitude("01131.000", "W", &v));
  EXPECT_NEAR(v, -(11 + 31.0 / 60), 1e-12);
  EXPECT_TRUE(NmeaParseLatitude("48", "S", &v));
  EXPECT_EQ(v, -48.0);
  EXPECT_FALSE(NmeaParseLatitude("4", "N", &v));
  EXPECT_FALSE(NmeaParseLatitude("", "N", &v));
  EXPECT_FALSE(NmeaParseLongitude("01", "E", &v));
}

// The hemi flag turns on the comparison with the start position's signs: −52.1, −5.1 passes
// against the north-eastern start when it is false. With it on, a coordinate of exactly zero is
// refused for that start, while a start of 0, 0 sets no hemisphere. Latitudes of ±90 and
// longitudes of ±180 or 720 are refused.
TEST(NmeaFix, IsPlausibleFixTable) {
  GpsInitRecord north{};
  north.startLatitude = 52;
  north.startLongitude = 5;
  GpsInitRecord zero{};
  const struct { const GpsInitRecord* init; double lat, lon; bool hemi, want; } cases[] = {
      {&north, 52.1, 5.1, true, true},   {&north, -52.1, 5.1, true, false}, {&north, 52.1, -5.1, true, false},
      {&north, 0.0, 5.1, true, false},   {&north, 52.1, 0.0, true, false},  {&zero, -33.9, 151.2, true, true},
      {&north, 90.0, 5.0, true, false},  {&north, -90.0, 5.0, true, false}, {&north, 52, 180.0, false, false},
      {&north, 52, -180.0, true, false}, {&north, -52.1, -5.1, false, true}, {&north, 36, 720, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPlausibleFix(*c.init, c.lat, c.lon, c.hemi), c.want) << c.lat << "," << c.lon;
}

TEST(NmeaHandlers, RmcSpeedAndVariation) {
  auto d = NewDevice(eNAV_NMEA183, 2, 48, 11);
  // A speed left from before, to show that RMC's empty speed field sets zero and does not keep the
  // old value.
  d->m_dSpeed = 9;
  Feed(*d, Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,,084.4,230394,003.1,W"));
  EXPECT_EQ(d->m_dSpeed, 0.0);
  EXPECT_DOUBLE_EQ(d->m_dMagVar, -3.1);
  EXPECT_DOUBLE_EQ(d->m_dHeading, 84.4);
  EXPECT_EQ(d->m_nDay, 23);
  EXPECT_EQ(d->m_nMonth, 3);
  EXPECT_EQ(d->m_nYear, 94);
  EXPECT_EQ(d->m_nHour, 12);
  EXPECT_EQ(d->m_nSecond, 19);
}

TEST(NmeaHandlers, StatusRules) {
  auto d = NewDevice(eNAV_NMEA183, 0, 48, 11);
  // Both orders of GGA and GSA are tried. Quality 2 followed by mode 3 gives status 5; below, mode
  // 2 followed by quality 1 leaves 2, so that GGA does not undo the dimension GSA reported.
  Feed(*d, Sentence("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,,0123") +
               Sentence("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1"));
  EXPECT_EQ(d->m_nFixStatus, 5);
  EXPECT_STREQ(d->m_nmea.station, "0123");
  EXPECT_DOUBLE_EQ(d->m_dPdop, 2.5);
  EXPECT_EQ(d->m_anUsedInSolution[1], 5);

  auto e = NewDevice(eNAV_NMEA183, 0, 48, 11);
  Feed(*e, Sentence("GPGSA,A,2,04,,,,,,,,,,,,2.5,1.3,2.1") +
               Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
  EXPECT_EQ(e->m_nFixStatus, 2);
  EXPECT_NEAR(e->m_dLatitude, 48.1173, 1e-9);
  EXPECT_NEAR(e->m_dLongitude, 11.516666666666667, 1e-9);
  EXPECT_DOUBLE_EQ(e->m_dElevation, 545.4);
}

TEST(NmeaHandlers, HemisphereRules) {
  const std::string gga = Sentence("GPGGA,123519,4807.038,S,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  const std::string equator = Sentence("GPGGA,123519,0000.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  const std::string gll = Sentence("GPGLL,4807.038,S,01131.000,E,123519,A");
  const std::string rmc = Sentence("GPRMC,123519,A,4807.038,S,01131.000,E,,,230394,,");
  // For a start at 48, 11 the southern pair is refused from GGA with either make; GLL and RMC are
  // refused by make 0 and taken by make 2.
  for (int make : {0, 2}) {
    for (const std::string* s : {&gga, &equator, &gll, &rmc}) {
      auto d = NewDevice(eNAV_NMEA183, make, 48, 11);
      Feed(*d, *s);
      bool fromGga = s == &gga || s == &equator;
      bool taken = !fromGga && make != 0;
      EXPECT_EQ(d->m_dReportedLatitude != 0, taken) << make << " " << *s;
    }
  }
}

// The first epochs of the sample drive (north-east from 42.3601 N 71.0589 W at 30 mph, one a second), each
// as GGA, GSA, GSV, RMC and VTG, fed after a start at 47.118356 N 8.652297 E, the other side of the prime
// meridian: GGA refuses every pair. No fix, and no fix status, is ever reported at the start position;
// with a make whose RMC pairs are taken (2) each epoch's fix is its own position, not the epoch before's.
TEST(NmeaHandlers, AStartPositionAcrossTheMeridianIsNeverAFix) {
  const double startLat = 47.118356, startLon = 8.652297;
  struct Epoch {
    std::string bytes;
    double lat, lon;
  };
  std::vector<Epoch> epochs;
  double lat = 42.3601, lon = -71.0589;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // 30 mph is 13.4112 m/s; at 45 degrees about 9.48 m go north each second, and at 111,320 m
      // to a degree that is about 0.000085 degrees. Longitude is further divided by the cosine of
      // the latitude, since its degrees shrink away from the equator.
      lat += 13.4112 * std::cos(45.0 / 57.29577951308232) / 111320.0;
      lon += 13.4112 * std::sin(45.0 / 57.29577951308232) / (111320.0 * std::cos(lat / 57.29577951308232));
    }
    char pos[64];
    NmeaFormatPosition(lat, lon, pos, sizeof pos);
    // 7 + i must stay a single digit, which three epochs keep: 050607.00 to 050609.00.
    const std::string time = "05060" + std::to_string(7 + i) + ".00";
    epochs.push_back({Sentence("GPGGA," + time + "," + pos + ",1,08,0.9,18.3,M,-33.9,M,,") +
                          Sentence("GPGSA,A,3,04,05,09,12,24,25,29,30,,,,,1.8,0.9,1.5") +
                          Sentence("GPGSV,2,1,08,04,45,120,40,05,30,045,38,09,62,300,44,12,15,210,35") +
                          Sentence("GPRMC," + time + ",A," + pos + ",26.1,45.0,040302,,,A") +
                          Sentence("GPVTG,45.0,T,,M,26.1,N,48.3,K,A"),
                      // The position as the sentences carry it (to a thousandth of a minute).
                      0.0, 0.0});
    // Expected values are parsed back from the formatted text, as the unrounded lat and lon could
    // miss the 1e-9 tolerance. pos has no sentence name, so field 0 is the latitude.
    char f[4][16];
    for (int n = 0; n < 4; ++n) NmeaGetField(pos, f[n], sizeof f[n], n);
    NmeaParseLatitude(f[0], f[1], &epochs.back().lat);
    NmeaParseLongitude(f[2], f[3], &epochs.back().lon);
  }
  for (int make : {0, 2}) {
    SCOPED_TRACE(make);
    // The record lives through the three epochs, so a fix lagging one behind would show: a step of
    // about 0.000085 degrees is far above 1e-9.
    auto d = NewDevice(eNAV_NMEA183, make, startLat, startLon);
    // As Start leaves the record: the start position reported and in use, no receiver heard yet.
    d->m_dLatitude = d->m_dReportedLatitude = startLat;
    d->m_dLongitude = d->m_dReportedLongitude = startLon;
    d->m_nFixStatus = eGPSSTATUS_NODEVICE;
    for (size_t k = 0; k < epochs.size(); ++k) {
      SCOPED_TRACE(k);
      int fixes = 0;
      Feed(*d, epochs[k].bytes, [&](int, int) {
        // Tested after each frame, new fix or not: GSA's mode 3 must not raise the status while
        // the position in use is still the start.
        if (d->m_nFixStatus >= eFIX_2D) EXPECT_NE(d->m_dLatitude, startLat) << "a 2-D or 3-D status at the start position";
        if (!d->m_bNewFix) return;
        // Cleared here so that a later sentence without a fix is not counted again.
        d->m_bNewFix = 0;
        ++fixes;
        EXPECT_NE(d->m_dLatitude, startLat) << "a fix at the start position";
        EXPECT_NEAR(d->m_dLatitude, epochs[k].lat, 1e-9) << "a fix that is not this epoch's";
        EXPECT_NEAR(d->m_dLongitude, epochs[k].lon, 1e-9);
      });
      if (make == 0) {
        EXPECT_EQ(fixes, 0) << "every pair refused: no fix";
        EXPECT_EQ(d->m_dLatitude, startLat);
        EXPECT_LT(d->m_nFixStatus, eFIX_2D) << "no fix status without a position of the receiver's";
      } else {
        EXPECT_GE(fixes, 1);
        EXPECT_EQ(d->m_nFixStatus, eFIX_3D);
        EXPECT_NEAR(d->m_dLatitude, epochs[k].lat, 1e-9) << "no lag";
        EXPECT_NEAR(d->m_dLongitude, epochs[k].lon, 1e-9);
      }
    }
  }
}

TEST(NmeaHandlers, Pgrmz) {
  auto d = NewDevice(eNAV_NMEA183, 2);
  Feed(*d, Sentence("PGRMZ,1000,f,3"));
  // 1,000 feet divided by 3.281, not multiplied by 0.3048, which would give 304.8.
  EXPECT_DOUBLE_EQ(d->m_dElevation, 304.78512648582745);
}

TEST(NmeaHandlers, MendedCases) {
  // A 33rd satellite is not appended and the list stays.
  {
    auto d = NewDevice(eNAV_NMEA183, 2);
    std::string bytes;
    // Nine sentences of four satellites, PRN (n − 1) × 4 + k + 1: the first carries 1 to 4, the
    // ninth 33 to 36.
    for (int n = 1; n <= 9; ++n) {
      std::string body = "GPGSV,9," + std::to_string(n) + ",36";
      for (int k = 0; k < 4; ++k) body += "," + std::to_string((n - 1) * 4 + k + 1) + ",10,20,30";
      bytes += Sentence(body);
    }
    Feed(*d, bytes);
    EXPECT_EQ(d->m_nSatCount, 32);
    EXPECT_EQ(d->m_satView[31].prn, 32);
    EXPECT_EQ(d->m_bLastGsv, 1);
  }
  // No-fix RMC with empty or out-of-range coordinates leaves the reported position.
  const std::string noFix[] = {
      Sentence("GPRMC,123519,V,,,,,,,230394,,"),
      Sentence("GPRMC,123519,V,36000.0000,N,72000.0000,E,,,230394,,"),
      Sentence("GPRMC,235946.005,V,8960.000000,N,00000.000000,E,0.000,0.00,050180,,,N"),
      Sentence("GPRMC,123519,V,48,N,01131.000,E,,,230394,,"),
  };
  for (int make : {2, 8, 9}) {
    for (const auto& s : noFix) {
      auto d = NewDevice(eNAV_NMEA183, make, 48, 11);
      d->m_dReportedLatitude = d->m_dLatitude = 1.5;
      d->m_dReportedLongitude = d->m_dLongitude = 2.5;
      Feed(*d, s);
      EXPECT_EQ(d->m_dLatitude, 1.5) << s;
      EXPECT_EQ(d->m_dLongitude, 2.5) << s;
      // Bare "48" is a valid latitude, so that sentence may change the reported position; the
      // position in use and the status must stay even then.
      if (s.find(",48,") == std::string::npos) {
        EXPECT_EQ(d->m_dReportedLatitude, 1.5) << s;
      }
      EXPECT_EQ(d->m_nFixStatus, eNO_FIX) << s;
    }
  }
  // Makes 8 and 9 take RMC's position into use only when field 2 is "A"; the others never.
  for (int make : {2, 8, 9}) {
    auto d = NewDevice(eNAV_NMEA183, make, 48, 11);
    Feed(*d, Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,"));
    // For make 2 one valid RMC fills in the reported pair alone; makes 8 and 9 get the position in
    // use and a 3-D status from it.
    EXPECT_EQ(d->m_nFixStatus, make == 2 ? eNO_FIX : eFIX_3D) << make;
    EXPECT_NEAR(d->m_dReportedLatitude, 48.1173, 1e-9) << make;
    EXPECT_NEAR(d->m_dLatitude, make == 2 ? 0.0 : 48.1173, 1e-9) << make;
  }
  // A 2,000-character field is cut, nothing else changes.
  {
    auto d = NewDevice(eNAV_NMEA183, 2);
    // 1,100 digits keep the sentence under the reader's 1,195-byte limit, so it reaches the
    // handler. The time field is still read, hence hour 12, and no position comes of the cut
    // field.
    Feed(*d, "$GPGGA,123519," + std::string(1100, '4') + ",N\r\n");
    EXPECT_EQ(d->m_dReportedLatitude, 0.0);
    EXPECT_EQ(d->m_nHour, 12);
  }
  // A short RMC time clears the time block.
  {
    auto d = NewDevice(eNAV_NMEA183, 2);
    // Nonzero beforehand, as a new record would pass the sums below without any clearing.
    d->m_nHour = d->m_nMinute = d->m_nSecond = 7;
    d->m_dGpsWeek = d->m_dGpsTimeOfWeek = d->m_dFixTime = d->m_dClockBias = d->m_dClockDrift = 1;
    d->m_dMeasurementTime = d->m_dPrevClockBias = d->m_dPrevClockDrift = 1;
    Feed(*d, Sentence("GPRMC,1235,V,,,,,,,230394,,"));
    EXPECT_EQ(d->m_nHour + d->m_nMinute + d->m_nSecond, 0);
    EXPECT_EQ(d->m_dGpsWeek + d->m_dGpsTimeOfWeek + d->m_dFixTime + d->m_dClockBias + d->m_dClockDrift +
                  d->m_dMeasurementTime + d->m_dPrevClockBias + d->m_dPrevClockDrift,
              0.0);
  }
}

TEST(NmeaHandlers, ChannelsAndLwr) {
  auto d = NewDevice(eNAV_NMEA183, 0);
  // Pairs of satellite and status character: a digit counts as itself, A is 65 − 55 = 10, an empty
  // one is 0. The lower-case z goes through the same subtraction, 122 − 55 = 67.
  Feed(*d, Sentence("PRWIZCH,01,7,02,A,03,,04,0,05,1,06,2,07,3,08,4,09,5,10,6,11,7,12,z"));
  EXPECT_EQ(d->m_nChanCount, 12);
  EXPECT_EQ(d->m_channels[0].status, 7);
  EXPECT_EQ(d->m_channels[1].status, 10);
  EXPECT_EQ(d->m_channels[2].status, 0);
  EXPECT_EQ(d->m_channels[11].status, 'z' - 55);
  // PLWRB brings two satellites of three fields each, its empty places add nothing, and PLWRC
  // appends a third. The last field of a triple is the azimuth, and after both sentences the list
  // counts as complete.
  Feed(*d, Sentence("PLWRB,M,x,1,10,20,2,11,21,,,,,,,,,,,,") + Sentence("PLWRC,M,x,3,12,22"));
  EXPECT_EQ(d->m_nSatCount, 3);
  EXPECT_EQ(d->m_satView[2].azimuth, 22);
  EXPECT_EQ(d->m_bLastGsv, 1);
}

TEST(NmeaWake, HandshakeTranscript) {
  // 2005 and 5 must both end up as 05 in the date 130605 of the init sentence.
  for (int year : {2005, 5}) {
    auto d = NewDevice(eNAV_NMEA183, 2, 52.5, -1.25);
    d->m_init.hour = 10;
    d->m_init.minute = 22;
    d->m_init.second = 33;
    d->m_init.day = 13;
    d->m_init.month = 6;
    d->m_init.year = static_cast<int16_t>(year);
    std::string bytes = "ASTRAL\r\n";
    // Ordinary sentences after the wake word: the exact transcript shows that they bring no second
    // init or log request.
    for (int i = 0; i < 12; ++i) bytes += Sentence("GPGLL,,,,,,V");
    std::string out = Feed(*d, bytes);
    // 52.5 becomes 5230.000,N and −1.25 becomes 00115.000,W, since 0.25 degrees is 15 minutes.
    std::string init = Sentence("PRWIINIT,V,,,5230.000,N,00115.000,W,100.0,0.0,M,0.0,T,102233,130605");
    std::string want = "$IIGPQ,ASTRAL*73\r\n" + init + "$PRWIILOG,GGA,A,T,1,0\r\n$PRWIILOG,GSA,A,T,2,0\r\n" +
                       "$PRWIILOG,GSV,A,T,0,0\r\n$PRWIILOG,RMC,A,T,1,0\r\n$PRWIILOG,ZCH,A,T,1,0\r\n";
    EXPECT_EQ(out, want) << year;
    // The handshake also changes the make, from 2 to 0, which alters how later GLL and RMC pairs
    // are judged.
    EXPECT_EQ(d->m_nMake, 0);
    std::string check = "$IIGPQ,ASTRAL*CS\r\n";
    NmeaFillChecksum(check.data());
    EXPECT_EQ(check, "$IIGPQ,ASTRAL*73\r\n");
  }
  auto d = NewDevice(eNAV_NMEA183, 0);
  EXPECT_EQ(SendUpdateRate(*d, 4), -4);  // port not open: the first write fails
}

}  // namespace
}  // namespace gps::testing
