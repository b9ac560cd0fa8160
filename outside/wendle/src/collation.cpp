// The collating sequence of the 256 bytes, from the platform's collation table, and the searches on it
// that the locator-name patterns use.
#include <wendle/wendle.h>

#include <plat/text/ansi.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Full collation order of single bytes: primary, accent, case; ties by byte value; byte 0 first.
bool ByteBefore(int a, int b) {
  // Byte 0 is settled before the table is asked, so it sorts first whatever weight the table gives
  // it.
  if (a == 0 || b == 0) return a < b;
  const plat::CollationWeight wa = plat::collation_weight(static_cast<unsigned char>(a));
  const plat::CollationWeight wb = plat::collation_weight(static_cast<unsigned char>(b));
  if (wa.primary != wb.primary) return wa.primary < wb.primary;
  if (wa.secondary != wb.secondary) return wa.secondary < wb.secondary;
  if (wa.tertiary != wb.tertiary) return wa.tertiary < wb.tertiary;
  // The byte value breaks a full tie, so two different bytes never compare equal and the sort has
  // one possible result, although std::sort is not stable.
  return a < b;
}

// The bytes that count as case variants of c: c, its upper and its lower partner.
std::array<unsigned char, 3> CaseVariants(char c) {
  const auto u = static_cast<unsigned char>(c);
  return {u, plat::ansi_upper(u), plat::ansi_lower(u)};
}

}  // namespace

// Fills two tables that are inverses of each other: chars[pos] is the byte at a position and
// orders[byte] is the position of a byte. Either pointer may be null, and that table is then
// skipped.
void WDLFillCollatingSequence(uint8_t orders[256], char chars[256]) {
  std::array<int, 256> bytes{};
  for (int i = 0; i < 256; ++i) bytes[i] = i;
  std::sort(bytes.begin(), bytes.end(), ByteBefore);
  for (int pos = 0; pos < 256; ++pos) {
    if (orders) orders[bytes[pos]] = static_cast<uint8_t>(pos);
    if (chars) chars[pos] = static_cast<char>(bytes[pos]);
  }
}

uint8_t WDLGetCharOrder(const uint8_t orders[256], char c) {
  return orders ? orders[static_cast<unsigned char>(c)] : 0;
}

char WDLNextASCIICharAfterNoCase(const uint8_t orders[256], const char chars[256], char c) {
  if (!orders || !chars) return 0;
  // The search starts above the highest-placed variant, so no case form of c can come back. With
  // variants at positions 80 and 81, the first position tried is 82.
  int highest = 0;
  for (unsigned char v : CaseVariants(c)) highest = std::max<int>(highest, orders[v]);
  for (int pos = highest + 1; pos < 256; ++pos) {
    const auto ch = static_cast<unsigned char>(chars[pos]);
    if (ch >= 0x20 && ch <= 0x7E) return static_cast<char>(ch);
  }
  return 0;
}

char WDLNextASCIICharBeforeNoCase(const uint8_t orders[256], const char chars[256], char c) {
  if (!orders || !chars) return 0;
  // Mirror of the search above: it starts below the lowest variant. If that one is at position 0,
  // the loop does not run and the result is 0.
  int lowest = 255;
  for (unsigned char v : CaseVariants(c)) lowest = std::min<int>(lowest, orders[v]);
  for (int pos = lowest - 1; pos >= 0; --pos) {
    const auto ch = static_cast<unsigned char>(chars[pos]);
    if (ch >= 0x20 && ch <= 0x7E) return static_cast<char>(ch);
  }
  return 0;
}

int32_t WDLCompareNoCaseNoDiacriticals(const uint8_t /*orders*/[256], const char* a, const char* b,
                                       int32_t count) {
  std::string_view x(a ? a : "");
  std::string_view y(b ? b : "");
  // A negative count compares the full strings; otherwise both are cut to at most count bytes
  // first.
  if (count >= 0) {
    x = x.substr(0, std::min<size_t>(x.size(), static_cast<size_t>(count)));
    y = y.substr(0, std::min<size_t>(y.size(), static_cast<size_t>(count)));
  }
  const size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    // Only primary weights are compared, so letters that differ just in case or accent count as
    // equal.
    const uint16_t px = plat::collation_weight(static_cast<unsigned char>(x[i])).primary;
    const uint16_t py = plat::collation_weight(static_cast<unsigned char>(y[i])).primary;
    if (px != py) return px < py ? -1 : 1;
  }
  // With equal weights over the common length, the shorter text sorts first.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return 0;
}
