// Text utilities and the start record's settings text.
#include "engine_fixture.h"

#include <gps/engine/device.h>
#include <gps/engine/text.h>

#include <cstring>
#include <memory>
#include <vector>

namespace gps::testing {
namespace {

// Checks the text parsers and formatters at their limits, then the code that applies a start
// record to a receiver, then the ring of raw received bytes. The record tests give a fresh device
// known port values, apply a settings text or a protocol's defaults, and read the port back, so a
// field that was kept can be told from one that was set. The ring tests compare indexes and
// contents, including after a write index beyond the ring's end. No test shares state with
// another.
TEST(TextUtilities, FormatHexTextNeverWritesPastItsOutput) {
  const uint8_t bytes[] = {0x00, 0x1F, 0xA0, 0xFF, 0x42};
  struct Row { size_t count, out_size; const char* text; };
  // Two digits per byte plus the terminator decide the cut: 10 chars hold four bytes (8 + 1),
  // because the fifth would need 11. Whole bytes are dropped, so no lone digit appears.
  for (const Row& r : {Row{5, 11, "001FA0FF42"}, Row{5, 10, "001FA0FF"}, Row{5, 1, ""}, Row{2, 100, "001F"},
                       Row{5, 3, "00"}, Row{0, 8, ""}}) {
    char out[16];
    // 'Z' is no hex digit, so a write past out_size shows up in the loop below. For out_size 100
    // that loop has nothing to check, as the buffer has 16 chars.
    std::memset(out, 'Z', sizeof(out));
    int n = FormatHexText(bytes, r.count, out, r.out_size);
    EXPECT_STREQ(out, r.text);
    EXPECT_EQ(n, static_cast<int>(std::strlen(r.text)));
    for (size_t i = r.out_size; i < sizeof(out); ++i) EXPECT_EQ(out[i], 'Z');
  }
}

TEST(TextUtilities, ParsersAndHelpers) {
  EXPECT_EQ(ParseUnsigned("123abc"), 123u);
  // A leading blank ends the unsigned parser at once, while the decimal parser below skips blanks.
  EXPECT_EQ(ParseUnsigned(" 12"), 0u);
  EXPECT_EQ(ParseUnsigned("-1"), 0u);
  EXPECT_EQ(ParseUnsigned("99999999999999999999999"), 4294967295u);
  EXPECT_EQ(ParseUnsignedN("123456", 3), 123u);
  EXPECT_DOUBLE_EQ(ParseDecimal("  -12.5x"), -12.5);
  EXPECT_DOUBLE_EQ(ParseDecimal("+3."), 3.0);
  EXPECT_DOUBLE_EQ(ParseDecimal("1e5"), 1.0);
  // Twenty digits exceed a 64-bit integer, so the value must be accumulated as a double.
  EXPECT_DOUBLE_EQ(ParseDecimal("99999999999999999999"), 1e20);
  EXPECT_EQ(FindChar("", 'a'), nullptr);
  const char* t = "ab,c";
  EXPECT_EQ(FindChar(t, ','), t + 2);
  char trim[] = "abc   ";
  TrimTrailingBlanks(trim);
  EXPECT_STREQ(trim, "abc");
  EXPECT_EQ(TextEquals("ab", "ab"), 1);
  EXPECT_EQ(TextEquals("ab", "abc"), 0);
  char small[5];
  // The result is the number of chars stored, 4, and not the 6 that "12-xyz" would need, which is
  // where it differs from snprintf.
  EXPECT_EQ(FormatText(small, sizeof(small), "%d-%s", 12, "xyz"), 4);
  EXPECT_STREQ(small, "12-x");
  char bounded[8];
  CopyBounded(bounded, "abcdef", 3);
  EXPECT_STREQ(bounded, "abc");
  EXPECT_TRUE(IsBlank(' '));
  EXPECT_FALSE(IsBlank('\t'));
  EXPECT_TRUE(IsLetter('z'));
  EXPECT_FALSE(IsDigit('a'));
}

// Missing or non-numeric fields keep the receiver's value, and numbers too large saturate: 999
// data bits become 255, where plain narrowing would give 231. Parity is taken as the character
// found, even 'f'.
TEST(InitRecord, SettingsTextTable) {
  struct Row {
    const char* text;
    uint32_t baud;
    uint8_t bits;
    char parity;
    uint8_t stop;
  };
  // The receiver starts from 1234,6,O,2 so that every kept field shows.
  const Row rows[] = {
      {"9600,8,N,1", 9600, 8, 'N', 1},
      {"4800,7,E", 4800, 7, 'E', 2},
      {"19200", 19200, 6, 'O', 2},
      {"", 1234, 6, 'O', 2},
      {"abc,de,f,g", 1234, 6, 'f', 2},
      {"99999999999,8,N,1", 4294967295u, 8, 'N', 1},
      {"4800,999,N,300", 4800, 255, 'N', 255},
  };
  for (const Row& r : rows) {
    auto d = std::make_unique<CGpsDevice>();
    d->m_port.kind = kPortSerial;
    d->m_port.baud = 1234;
    d->m_port.dataBits = 6;
    d->m_port.parity = 'O';
    d->m_port.stopBits = 2;
    // The 3 and 9 must come back as protocol and port address for each settings text, even an
    // empty one.
    d->m_init = MakeInit(3, 9, r.text);
    ApplyInitRecord(*d);
    EXPECT_EQ(d->m_port.baud, r.baud) << r.text;
    EXPECT_EQ(d->m_port.dataBits, r.bits) << r.text;
    EXPECT_EQ(d->m_port.parity, r.parity) << r.text;
    EXPECT_EQ(d->m_port.stopBits, r.stop) << r.text;
    EXPECT_EQ(d->m_port.address, 9u);
    EXPECT_EQ(d->m_nProtocol, 3);
  }
}

TEST(InitRecord, FiftyTwoBytesWithoutTerminatorStayWithinTheField) {
  auto d = std::make_unique<CGpsDevice>();
  d->m_port.kind = kPortSerial;
  d->m_init = MakeInit(0, 1, "");
  // No zero byte is left in the array, so the field's size has to end the parse. The run of sevens
  // then saturates the 32-bit baud.
  std::memset(d->m_init.settings, '7', sizeof(d->m_init.settings));
  d->m_init.reserved10 = 0x31313131;  // digits right after the field must not be read
  ApplyInitRecord(*d);
  EXPECT_EQ(d->m_port.baud, 4294967295u);
}

TEST(InitRecord, SerialDefaultsByProtocol) {
  struct Row { int protocol; uint32_t baud; char parity; };
  for (const Row& r : {Row{0, 4800, 'N'}, Row{6, 4800, 'N'}, Row{1, 9600, 'N'}, Row{2, 9600, 'N'},
                       Row{5, 9600, 'N'}, Row{3, 9600, 'O'}, Row{7, 19200, 'N'}, Row{4, 1111, 'N'},
                       Row{8, 1111, 'N'}}) {
    auto d = std::make_unique<CGpsDevice>();
    d->m_port.kind = kPortSerial;
    // 1111 matches no protocol's default, so protocols 4 and 8 are seen to leave the baud alone
    // while still ending at 8,N,1.
    d->m_port.baud = 1111;
    SetSerialDefaults(*d, r.protocol);
    EXPECT_EQ(d->m_port.baud, r.baud) << r.protocol;
    EXPECT_EQ(d->m_port.parity, r.parity);
    EXPECT_EQ(d->m_port.dataBits, 8);
    EXPECT_EQ(d->m_port.stopBits, 1);
  }
}

// Two-digit years pivot at 80: 79 is 2079 but 80 is 1980. A four-digit year passes unchanged.
TEST(InitRecord, YearPivot) {
  EXPECT_EQ(WidenYear(0), 2000);
  EXPECT_EQ(WidenYear(79), 2079);
  EXPECT_EQ(WidenYear(80), 1980);
  EXPECT_EQ(WidenYear(99), 1999);
  EXPECT_EQ(WidenYear(2024), 2024);
}

TEST(RawRing, KeepsTheLastBytes) {
  auto d = std::make_unique<CGpsDevice>();
  for (int i = 0; i < 3000; ++i) d->m_rawRing.Append(static_cast<uint8_t>(i));
  // The write index points at the next slot, so the newest byte lies one behind it; adding the
  // ring size first keeps the subtraction from going below zero.
  EXPECT_EQ(d->m_rawRing.bytes[(d->m_rawRing.write + kRawRingSize - 1) % kRawRingSize], static_cast<uint8_t>(2999));
  // A full ring keeps one slot free, with start just after write, so it holds kRawRingSize - 1
  // bytes.
  EXPECT_EQ((d->m_rawRing.write + 1) % kRawRingSize, d->m_rawRing.start);
  d->m_rawRing.write = 5000;
  d->m_rawRing.Append(1);
  EXPECT_EQ(d->m_rawRing.write, 1);
}

// A run of bytes appended at once leaves the ring as appending them one by one does: from every
// fill, across the wrap, longer than the ring, and from a damaged write index.
TEST(RawRing, RunsAsBytesOneByOne) {
  // Three ring sizes cover the longest run, 2 * kRawRingSize + 5.
  std::vector<uint8_t> bytes(3 * kRawRingSize);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const size_t kRuns[] = {0, 1, 2, 127, 128, kRawRingSize - 2, kRawRingSize - 1, kRawRingSize, kRawRingSize + 1,
                          2 * kRawRingSize + 5};
  const size_t kPrefill[] = {0, 1, 100, kRawRingSize - 2, kRawRingSize - 1, kRawRingSize + 40, 2 * kRawRingSize - 3};
  for (size_t prefill : kPrefill) {
    for (size_t run : kRuns) {
      for (bool damaged : {false, true}) {
        auto one = std::make_unique<GpsRawRing>();
        auto all = std::make_unique<GpsRawRing>();
        // Both rings start with the same filler, so the comparison of the whole storage also
        // covers slots that were not written.
        one->bytes.fill(0xEE);
        all->bytes.fill(0xEE);
        one->write = one->start = all->write = all->start = 0;
        for (size_t i = 0; i < prefill; ++i) {
          one->Append(static_cast<uint8_t>(i));
          all->Append(static_cast<uint8_t>(i));
        }
        if (damaged) one->write = all->write = static_cast<uint16_t>(kRawRingSize + 9);
        for (size_t i = 0; i < run; ++i) one->Append(bytes[i]);
        all->Append(bytes.data(), run);
        EXPECT_EQ(one->write, all->write) << prefill << " " << run;
        EXPECT_EQ(one->start, all->start) << prefill << " " << run;
        EXPECT_TRUE(one->bytes == all->bytes) << prefill << " " << run;
      }
    }
  }
}

}  // namespace
}  // namespace gps::testing
