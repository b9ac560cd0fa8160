// NMEA 0183 (protocol 0): the sentence reader, the sentence codes, the handlers of the standard and
// proprietary sentences, the make-0 wake handshake with its Rockwell set-up, and the Magellan waypoint,
// route and track transfer (make 8).
//
// The reader assembles a sentence in m_abAssembly: "$", the body, CR and LF, without the "*" and the
// checksum digits (or the 8 bytes "ASTRAL\r\n"). ParseFrame decodes m_abFrame / m_nFrameLength.
#pragma once

#include <gps/engine/dispatch.h>
#include <gps/engine/types.h>

#include <cstddef>
#include <cstdint>

namespace gps {

struct CGpsDevice;
struct GpsPort;

// Sentence codes (stored in m_nMessageId).
enum NmeaSentence : int32_t {
  kNmeaGGA = 0,
  kNmeaGLL = 1,
  kNmeaGSA = 2,
  kNmeaGSV = 3,
  kNmeaRMB = 4,
  kNmeaRMC = 5,
  kNmeaWPL = 6,
  kNmeaRTE = 7,
  kNmeaR00 = 8,
  kNmeaVTG = 9,
  kNmeaPGRME = 100,
  kNmeaPGRMI = 101,
  kNmeaPGRMZ = 102,
  kNmeaPRWIZCH = 200,
  kNmeaAstral = 300,
  kNmeaPTNLA = 400,
  kNmeaPMGNRTE = 500,
  kNmeaPMGNTRK = 501,
  kNmeaPMGNWPL = 502,
  kNmeaPMGNCMD = 503,
  kNmeaPMGNCSM = 504,
  kNmeaPLWRB = 600,
  kNmeaPLWRC = 601,
  kNmeaUnknown = 65535,
};

inline constexpr int kNmeaMaxSentence = 1196;  // a sentence reaching this many bytes is dropped

// The reader's and handlers' working state, kept in the receiver record (zero at creation).
struct NmeaState {
  uint8_t state;       // 1 hunting, 2 in sentence, 3 in checksum, 4 after CR
  uint16_t count;      // bytes in the sentence buffer (m_abAssembly)
  uint8_t checksum;    // running XOR
  uint8_t csCount;     // checksum characters received
  char cs[2];
  char window[8];      // the last 8 bytes while hunting
  char station[9];     // GGA field 14, the differential reference station
  // A position reported by the receiver since Start (the start position it begins with is not one): only
  // such a position is taken into use. heardAt: the time of day of the sentence that reported it (s).
  bool heard;
  int32_t heardAt;
  // A fix whose own pair GGA refused, with no pair of its time reported: it waits for the receiver's
  // next reported position instead of taking an older one.
  bool takePending;
  // A receiver position in use since Start. Until then a status of 2 or more that the sentences give is
  // held in heldStatus (the status reported stays below 2) and reported with the first position taken.
  bool fixed;
  int32_t heldStatus;
};

GpsProtocolHandlers NmeaHandlers();
int NmeaReadSentence(CGpsDevice& d);
int NmeaParseSentence(CGpsDevice& d);
int NmeaInit(CGpsDevice& d);
int NmeaSendUpdateRate(CGpsDevice& d, int rate);
int NmeaResendRequest(CGpsDevice& d);
int SendRockwellLogRates(GpsPort& port, int rate);
// The Rockwell initialisation sentence (with its checksum) from a start record; its length.
int FormatRockwellInit(const GpsInitRecord& init, char* out, size_t outSize);
int MagellanServiceTransfer(CGpsDevice& d);

// The code of a sentence text (a frame).
int NmeaSentenceCode(const char* sentence);
// Field n of a sentence into out (cut to outSize − 1 characters, always terminated); the field's
// length before the cut.
size_t NmeaGetField(const char* sentence, char* out, size_t outSize, int n);
// Fills the two characters after the first "*" with the XOR of the characters between "$" and "*".
void NmeaFillChecksum(char* text);
// A latitude ("ddmm.mmm") or longitude ("dddmm.mmm") field and its hemisphere; false when the field
// is too short to hold the degrees (the value is then missing).
bool NmeaParseLatitude(const char* field, const char* hemisphere, double* out);
bool NmeaParseLongitude(const char* field, const char* hemisphere, double* out);
// A name or comment as a transfer may send it: upper case, and every character but blank, "-", a digit
// or a letter turned into "-"; at most `width` bytes of `in` (which need not be terminated) and a
// terminator into out (width + 1 bytes).
void CleanTransferText(const char* in, size_t width, char* out);
// The position text of outgoing sentences: "ddmm.mmm,N,dddmm.mmm,E".
int NmeaFormatPosition(double lat, double lon, char* out, size_t outSize);
bool IsPlausibleFix(const GpsInitRecord& init, double lat, double lon, bool checkHemisphere = true);

}  // namespace gps
