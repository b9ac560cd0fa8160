// Zodiac binary protocol (protocol 2) and NavCore (protocol 3, the same framing with its own messages).
//
// A message is 16-bit little-endian words: sync 0xFF 0x81, id, data-word count n, flags, header
// checksum, n data words and (n > 0) a data checksum; checksums are the 16-bit two's complement of the
// word sums. The reader hands on the whole message; a zero count, a bad checksum or a data length of
// 1,190 bytes or more drops it. While hunting it also answers the 8-byte wake texts "ASTRAL\r\n" and
// "SKELLA\r\n" as frames of their own. Word numbers below count from 1 (word w at byte 2(w − 1)).
#pragma once

#include <gps/engine/dispatch.h>

#include <cstdint>
#include <vector>

namespace gps {

struct CGpsDevice;
struct GpsInitRecord;

inline constexpr int kZodiacMaxDataBytes = 1190;

// A whole message with both checksums (the data checksum only when there are data words).
std::vector<uint8_t> ZodiacMessage(uint16_t id, uint16_t flags, const std::vector<uint16_t>& data);

int ZodiacReadMessage(CGpsDevice& d);
int ZodiacParseMessage(CGpsDevice& d);
int ZodiacInit(CGpsDevice& d);
int ZodiacSetRates(CGpsDevice& d, int rate);
int ZodiacSetMeasurementRate(CGpsDevice& d, int rate);
int ZodiacSetSmoothing(CGpsDevice& d, int track, int pinning, int altitude);
// Message 1102 (frame of n data words); also for other binary protocols' measurement blocks.
void ZodiacDecodeMeasurements(CGpsDevice& d, const uint8_t* frame, int n);
// The start-up message 1200 for a start record (54 bytes).
std::vector<uint8_t> ZodiacInitMessage(const GpsInitRecord& init);
GpsProtocolHandlers ZodiacHandlers();

// NavCore.
int NavCoreParseMessage(CGpsDevice& d);
int NavCoreInit(CGpsDevice& d);
std::vector<uint8_t> NavCoreInitMessage(const GpsInitRecord& init);
double NavCoreReal4(const uint8_t* p);
double NavCoreReal6(const uint8_t* p);
void NavCorePutReal4(uint8_t* p, double v);
void NavCorePutReal6(uint8_t* p, double v);
GpsProtocolHandlers NavCoreHandlers();

}  // namespace gps
