#include <plat/text/ansi.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Collation weights of the 256 bytes of Windows-1252: {primary, secondary, tertiary}.
//
// Primary weights, in sort order:
//   1-38     controls: 0x00-0x1F, 0x7F and the five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D), in
//            byte order;
//   39-99    blanks, punctuation and symbols: space, '_', the dashes, , ; : ! ? . ellipsis, quotes,
//            guillemets, brackets, section and paragraph signs, @ * / \ & # % and the other marks,
//            the spacing accents, (c) (r) (tm), the mathematical signs, | and ~, the currency signs and
//            the middle dot;
//   100-112  digits 0-9, with 1/4 and 1/2 just after 1 and 3/4 just after 3;
//   113-144  letters a-z, with the ligatures and letters of their own just after their first letter
//            (ae after a, eth after d, oe after o, sharp s after s), thorn after z and the micro sign last.
// Secondary weights tell apart what shares a primary weight. For letters: 0 none, 1 acute, 2 grave,
// 3 circumflex, 4 caron, 5 ring, 6 diaeresis, 7 tilde, 8 cedilla, 9 stroke (o with stroke sorts as o),
// 10 hook (f with hook sorts as f), 11 ordinal indicator (feminine a and masculine o), 12 superscript
// (superscript digits sort as their digit). For punctuation the variants are numbered in the order
// listed: no-break space after space; soft hyphen, en and em dash after '-'; inverted ! and ? after
// their marks; single quotes ' then the left, right and low-9 marks; double quotes likewise; the single
// guillemets after the double ones; modifier circumflex after '^' and small tilde after '~'.
// Tertiary weights: 0 lower case or caseless, 1 upper case.
//
// Every byte has its own weight triple, so the three levels together order any two different texts.
// clang-format off
constexpr plat::CollationWeight kCollation[256] = {
    {  1,  0, 0},  // 0x00 control
    {  2,  0, 0},  // 0x01 control
    {  3,  0, 0},  // 0x02 control
    {  4,  0, 0},  // 0x03 control
    {  5,  0, 0},  // 0x04 control
    {  6,  0, 0},  // 0x05 control
    {  7,  0, 0},  // 0x06 control
    {  8,  0, 0},  // 0x07 control
    {  9,  0, 0},  // 0x08 control
    { 10,  0, 0},  // 0x09 control
    { 11,  0, 0},  // 0x0A control
    { 12,  0, 0},  // 0x0B control
    { 13,  0, 0},  // 0x0C control
    { 14,  0, 0},  // 0x0D control
    { 15,  0, 0},  // 0x0E control
    { 16,  0, 0},  // 0x0F control
    { 17,  0, 0},  // 0x10 control
    { 18,  0, 0},  // 0x11 control
    { 19,  0, 0},  // 0x12 control
    { 20,  0, 0},  // 0x13 control
    { 21,  0, 0},  // 0x14 control
    { 22,  0, 0},  // 0x15 control
    { 23,  0, 0},  // 0x16 control
    { 24,  0, 0},  // 0x17 control
    { 25,  0, 0},  // 0x18 control
    { 26,  0, 0},  // 0x19 control
    { 27,  0, 0},  // 0x1A control
    { 28,  0, 0},  // 0x1B control
    { 29,  0, 0},  // 0x1C control
    { 30,  0, 0},  // 0x1D control
    { 31,  0, 0},  // 0x1E control
    { 32,  0, 0},  // 0x1F control
    { 39,  0, 0},  // 0x20 ' ' space
    { 45,  0, 0},  // 0x21 '!' exclamation mark
    { 50,  0, 0},  // 0x22 '"' quotation mark
    { 66,  0, 0},  // 0x23 '#' number sign
    { 95,  0, 0},  // 0x24 '$' dollar sign
    { 67,  0, 0},  // 0x25 '%' percent sign
    { 65,  0, 0},  // 0x26 '&' ampersand
    { 49,  0, 0},  // 0x27 ''' apostrophe
    { 53,  0, 0},  // 0x28 '(' left parenthesis
    { 54,  0, 0},  // 0x29 ')' right parenthesis
    { 62,  0, 0},  // 0x2A '*' asterisk
    { 82,  0, 0},  // 0x2B '+' plus sign
    { 42,  0, 0},  // 0x2C ',' comma
    { 41,  0, 0},  // 0x2D '-' hyphen-minus
    { 47,  0, 0},  // 0x2E '.' full stop
    { 63,  0, 0},  // 0x2F '/' solidus
    {100,  0, 0},  // 0x30 '0' digit zero
    {101,  0, 0},  // 0x31 '1' digit one
    {104,  0, 0},  // 0x32 '2' digit two
    {105,  0, 0},  // 0x33 '3' digit three
    {107,  0, 0},  // 0x34 '4' digit four
    {108,  0, 0},  // 0x35 '5' digit five
    {109,  0, 0},  // 0x36 '6' digit six
    {110,  0, 0},  // 0x37 '7' digit seven
    {111,  0, 0},  // 0x38 '8' digit eight
    {112,  0, 0},  // 0x39 '9' digit nine
    { 44,  0, 0},  // 0x3A ':' colon
    { 43,  0, 0},  // 0x3B ';' semicolon
    { 86,  0, 0},  // 0x3C '<' less-than sign
    { 87,  0, 0},  // 0x3D '=' equals sign
    { 88,  0, 0},  // 0x3E '>' greater-than sign
    { 46,  0, 0},  // 0x3F '?' question mark
    { 61,  0, 0},  // 0x40 '@' commercial at
    {113,  0, 1},  // 0x41 'A' latin capital letter a
    {115,  0, 1},  // 0x42 'B' latin capital letter b
    {116,  0, 1},  // 0x43 'C' latin capital letter c
    {117,  0, 1},  // 0x44 'D' latin capital letter d
    {119,  0, 1},  // 0x45 'E' latin capital letter e
    {120,  0, 1},  // 0x46 'F' latin capital letter f
    {121,  0, 1},  // 0x47 'G' latin capital letter g
    {122,  0, 1},  // 0x48 'H' latin capital letter h
    {123,  0, 1},  // 0x49 'I' latin capital letter i
    {124,  0, 1},  // 0x4A 'J' latin capital letter j
    {125,  0, 1},  // 0x4B 'K' latin capital letter k
    {126,  0, 1},  // 0x4C 'L' latin capital letter l
    {127,  0, 1},  // 0x4D 'M' latin capital letter m
    {128,  0, 1},  // 0x4E 'N' latin capital letter n
    {129,  0, 1},  // 0x4F 'O' latin capital letter o
    {131,  0, 1},  // 0x50 'P' latin capital letter p
    {132,  0, 1},  // 0x51 'Q' latin capital letter q
    {133,  0, 1},  // 0x52 'R' latin capital letter r
    {134,  0, 1},  // 0x53 'S' latin capital letter s
    {136,  0, 1},  // 0x54 'T' latin capital letter t
    {137,  0, 1},  // 0x55 'U' latin capital letter u
    {138,  0, 1},  // 0x56 'V' latin capital letter v
    {139,  0, 1},  // 0x57 'W' latin capital letter w
    {140,  0, 1},  // 0x58 'X' latin capital letter x
    {141,  0, 1},  // 0x59 'Y' latin capital letter y
    {142,  0, 1},  // 0x5A 'Z' latin capital letter z
    { 55,  0, 0},  // 0x5B '[' left square bracket
    { 64,  0, 0},  // 0x5C '\' reverse solidus
    { 56,  0, 0},  // 0x5D ']' right square bracket
    { 74,  0, 0},  // 0x5E '^' circumflex accent
    { 40,  0, 0},  // 0x5F '_' low line
    { 72,  0, 0},  // 0x60 '`' grave accent
    {113,  0, 0},  // 0x61 'a' latin small letter a
    {115,  0, 0},  // 0x62 'b' latin small letter b
    {116,  0, 0},  // 0x63 'c' latin small letter c
    {117,  0, 0},  // 0x64 'd' latin small letter d
    {119,  0, 0},  // 0x65 'e' latin small letter e
    {120,  0, 0},  // 0x66 'f' latin small letter f
    {121,  0, 0},  // 0x67 'g' latin small letter g
    {122,  0, 0},  // 0x68 'h' latin small letter h
    {123,  0, 0},  // 0x69 'i' latin small letter i
    {124,  0, 0},  // 0x6A 'j' latin small letter j
    {125,  0, 0},  // 0x6B 'k' latin small letter k
    {126,  0, 0},  // 0x6C 'l' latin small letter l
    {127,  0, 0},  // 0x6D 'm' latin small letter m
    {128,  0, 0},  // 0x6E 'n' latin small letter n
    {129,  0, 0},  // 0x6F 'o' latin small letter o
    {131,  0, 0},  // 0x70 'p' latin small letter p
    {132,  0, 0},  // 0x71 'q' latin small letter q
    {133,  0, 0},  // 0x72 'r' latin small letter r
    {134,  0, 0},  // 0x73 's' latin small letter s
    {136,  0, 0},  // 0x74 't' latin small letter t
    {137,  0, 0},  // 0x75 'u' latin small letter u
    {138,  0, 0},  // 0x76 'v' latin small letter v
    {139,  0, 0},  // 0x77 'w' latin small letter w
    {140,  0, 0},  // 0x78 'x' latin small letter x
    {141,  0, 0},  // 0x79 'y' latin small letter y
    {142,  0, 0},  // 0x7A 'z' latin small letter z
    { 57,  0, 0},  // 0x7B '{' left curly bracket
    { 90,  0, 0},  // 0x7C '|' vertical line
    { 58,  0, 0},  // 0x7D '}' right curly bracket
    { 92,  0, 0},  // 0x7E '~' tilde
    { 33,  0, 0},  // 0x7F control
    { 98,  0, 0},  // 0x80 '€' euro sign
    { 34,  0, 0},  // 0x81 control
    { 49,  3, 0},  // 0x82 '‚' single low-9 quotation mark
    {120, 10, 0},  // 0x83 'ƒ' latin small letter f with hook
    { 50,  3, 0},  // 0x84 '„' double low-9 quotation mark
    { 48,  0, 0},  // 0x85 '…' horizontal ellipsis
    { 69,  0, 0},  // 0x86 '†' dagger
    { 70,  0, 0},  // 0x87 '‡' double dagger
    { 74,  1, 0},  // 0x88 'ˆ' modifier letter circumflex accent
    { 68,  0, 0},  // 0x89 '‰' per mille sign
    {134,  4, 1},  // 0x8A 'Š' latin capital letter s with caron
    { 51,  1, 0},  // 0x8B '‹' single left-pointing angle quotation mark
    {130,  0, 1},  // 0x8C 'Œ' latin capital ligature oe
    { 35,  0, 0},  // 0x8D control
    {142,  4, 1},  // 0x8E 'Ž' latin capital letter z with caron
    { 36,  0, 0},  // 0x8F control
    { 37,  0, 0},  // 0x90 control
    { 49,  1, 0},  // 0x91 '‘' left single quotation mark
    { 49,  2, 0},  // 0x92 '’' right single quotation mark
    { 50,  1, 0},  // 0x93 '“' left double quotation mark
    { 50,  2, 0},  // 0x94 '”' right double quotation mark
    { 71,  0, 0},  // 0x95 '•' bullet
    { 41,  2, 0},  // 0x96 '–' en dash
    { 41,  3, 0},  // 0x97 '—' em dash
    { 92,  1, 0},  // 0x98 '˜' small tilde
    { 81,  0, 0},  // 0x99 '™' trade mark sign
    {134,  4, 0},  // 0x9A 'š' latin small letter s with caron
    { 52,  1, 0},  // 0x9B '›' single right-pointing angle quotation mark
    {130,  0, 0},  // 0x9C 'œ' latin small ligature oe
    { 38,  0, 0},  // 0x9D control
    {142,  4, 0},  // 0x9E 'ž' latin small letter z with caron
    {141,  6, 1},  // 0x9F 'Ÿ' latin capital letter y with diaeresis
    { 39,  1, 0},  // 0xA0 no-break space
    { 45,  1, 0},  // 0xA1 '¡' inverted exclamation mark
    { 94,  0, 0},  // 0xA2 '¢' cent sign
    { 96,  0, 0},  // 0xA3 '£' pound sign
    { 93,  0, 0},  // 0xA4 '¤' currency sign
    { 97,  0, 0},  // 0xA5 '¥' yen sign
    { 91,  0, 0},  // 0xA6 '¦' broken bar
    { 59,  0, 0},  // 0xA7 '§' section sign
    { 75,  0, 0},  // 0xA8 '¨' diaeresis
    { 79,  0, 0},  // 0xA9 '©' copyright sign
    {113, 11, 0},  // 0xAA 'ª' feminine ordinal indicator
    { 51,  0, 0},  // 0xAB '«' left-pointing double angle quotation mark
    { 89,  0, 0},  // 0xAC '¬' not sign
    { 41,  1, 0},  // 0xAD soft hyphen
    { 80,  0, 0},  // 0xAE '®' registered sign
    { 77,  0, 0},  // 0xAF '¯' macron
    { 78,  0, 0},  // 0xB0 '°' degree sign
    { 83,  0, 0},  // 0xB1 '±' plus-minus sign
    {104, 12, 0},  // 0xB2 '²' superscript two
    {105, 12, 0},  // 0xB3 '³' superscript three
    { 73,  0, 0},  // 0xB4 '´' acute accent
    {144,  0, 0},  // 0xB5 'µ' micro sign
    { 60,  0, 0},  // 0xB6 '¶' pilcrow sign
    { 99,  0, 0},  // 0xB7 '·' middle dot
    { 76,  0, 0},  // 0xB8 '¸' cedilla
    {101, 12, 0},  // 0xB9 '¹' superscript one
    {129, 11, 0},  // 0xBA 'º' masculine ordinal indicator
    { 52,  0, 0},  // 0xBB '»' right-pointing double angle quotation mark
    {102,  0, 0},  // 0xBC '¼' vulgar fraction one quarter
    {103,  0, 0},  // 0xBD '½' vulgar fraction one half
    {106,  0, 0},  // 0xBE '¾' vulgar fraction three quarters
    { 46,  1, 0},  // 0xBF '¿' inverted question mark
    {113,  2, 1},  // 0xC0 'À' latin capital letter a with grave
    {113,  1, 1},  // 0xC1 'Á' latin capital letter a with acute
    {113,  3, 1},  // 0xC2 'Â' latin capital letter a with circumflex
    {113,  7, 1},  // 0xC3 'Ã' latin capital letter a with tilde
    {113,  6, 1},  // 0xC4 'Ä' latin capital letter a with diaeresis
    {113,  5, 1},  // 0xC5 'Å' latin capital letter a with ring above
    {114,  0, 1},  // 0xC6 'Æ' latin capital letter ae
    {116,  8, 1},  // 0xC7 'Ç' latin capital letter c with cedilla
    {119,  2, 1},  // 0xC8 'È' latin capital letter e with grave
    {119,  1, 1},  // 0xC9 'É' latin capital letter e with acute
    {119,  3, 1},  // 0xCA 'Ê' latin capital letter e with circumflex
    {119,  6, 1},  // 0xCB 'Ë' latin capital letter e with diaeresis
    {123,  2, 1},  // 0xCC 'Ì' latin capital letter i with grave
    {123,  1, 1},  // 0xCD 'Í' latin capital letter i with acute
    {123,  3, 1},  // 0xCE 'Î' latin capital letter i with circumflex
    {123,  6, 1},  // 0xCF 'Ï' latin capital letter i with diaeresis
    {118,  0, 1},  // 0xD0 'Ð' latin capital letter eth
    {128,  7, 1},  // 0xD1 'Ñ' latin capital letter n with tilde
    {129,  2, 1},  // 0xD2 'Ò' latin capital letter o with grave
    {129,  1, 1},  // 0xD3 'Ó' latin capital letter o with acute
    {129,  3, 1},  // 0xD4 'Ô' latin capital letter o with circumflex
    {129,  7, 1},  // 0xD5 'Õ' latin capital letter o with tilde
    {129,  6, 1},  // 0xD6 'Ö' latin capital letter o with diaeresis
    { 85,  0, 0},  // 0xD7 '×' multiplication sign
    {129,  9, 1},  // 0xD8 'Ø' latin capital letter o with stroke
    {137,  2, 1},  // 0xD9 'Ù' latin capital letter u with grave
    {137,  1, 1},  // 0xDA 'Ú' latin capital letter u with acute
    {137,  3, 1},  // 0xDB 'Û' latin capital letter u with circumflex
    {137,  6, 1},  // 0xDC 'Ü' latin capital letter u with diaeresis
    {141,  1, 1},  // 0xDD 'Ý' latin capital letter y with acute
    {143,  0, 1},  // 0xDE 'Þ' latin capital letter thorn
    {135,  0, 0},  // 0xDF 'ß' latin small letter sharp s
    {113,  2, 0},  // 0xE0 'à' latin small letter a with grave
    {113,  1, 0},  // 0xE1 'á' latin small letter a with acute
    {113,  3, 0},  // 0xE2 'â' latin small letter a with circumflex
    {113,  7, 0},  // 0xE3 'ã' latin small letter a with tilde
    {113,  6, 0},  // 0xE4 'ä' latin small letter a with diaeresis
    {113,  5, 0},  // 0xE5 'å' latin small letter a with ring above
    {114,  0, 0},  // 0xE6 'æ' latin small letter ae
    {116,  8, 0},  // 0xE7 'ç' latin small letter c with cedilla
    {119,  2, 0},  // 0xE8 'è' latin small letter e with grave
    {119,  1, 0},  // 0xE9 'é' latin small letter e with acute
    {119,  3, 0},  // 0xEA 'ê' latin small letter e with circumflex
    {119,  6, 0},  // 0xEB 'ë' latin small letter e with diaeresis
    {123,  2, 0},  // 0xEC 'ì' latin small letter i with grave
    {123,  1, 0},  // 0xED 'í' latin small letter i with acute
    {123,  3, 0},  // 0xEE 'î' latin small letter i with circumflex
    {123,  6, 0},  // 0xEF 'ï' latin small letter i with diaeresis
    {118,  0, 0},  // 0xF0 'ð' latin small letter eth
    {128,  7, 0},  // 0xF1 'ñ' latin small letter n with tilde
    {129,  2, 0},  // 0xF2 'ò' latin small letter o with grave
    {129,  1, 0},  // 0xF3 'ó' latin small letter o with acute
    {129,  3, 0},  // 0xF4 'ô' latin small letter o with circumflex
    {129,  7, 0},  // 0xF5 'õ' latin small letter o with tilde
    {129,  6, 0},  // 0xF6 'ö' latin small letter o with diaeresis
    { 84,  0, 0},  // 0xF7 '÷' division sign
    {129,  9, 0},  // 0xF8 'ø' latin small letter o with stroke
    {137,  2, 0},  // 0xF9 'ù' latin small letter u with grave
    {137,  1, 0},  // 0xFA 'ú' latin small letter u with acute
    {137,  3, 0},  // 0xFB 'û' latin small letter u with circumflex
    {137,  6, 0},  // 0xFC 'ü' latin small letter u with diaeresis
    {141,  1, 0},  // 0xFD 'ý' latin small letter y with acute
    {143,  0, 0},  // 0xFE 'þ' latin small letter thorn
    {141,  6, 0},  // 0xFF 'ÿ' latin small letter y with diaeresis
};
// clang-format on

// Upper- and lower-case partners of each byte (itself when it has none).
struct CaseTables {
  unsigned char upper[256];
  unsigned char lower[256];
};

constexpr CaseTables make_case_tables() {
  CaseTables t{};
  for (int c = 0; c < 256; ++c) {
    t.upper[c] = static_cast<unsigned char>(c);
    t.lower[c] = static_cast<unsigned char>(c);
  }
  auto pair = [&t](int lower, int upper) {
    t.upper[lower] = static_cast<unsigned char>(upper);
    t.lower[upper] = static_cast<unsigned char>(lower);
  };
  for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 0x20);
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) pair(c, c - 0x20);  // 0xF7 division sign and 0xD7 multiplication sign are no letters
  }
  pair(0x9A, 0x8A);  // s caron
  pair(0x9C, 0x8C);  // oe
  pair(0x9E, 0x8E);  // z caron
  pair(0xFF, 0x9F);  // y diaeresis
  return t;
}

constexpr CaseTables kCase = make_case_tables();

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

std::string_view view_of(const unsigned char* p) {
  return std::string_view(reinterpret_cast<const char*>(p));
}

std::string_view view_of(const unsigned char* p, size_t count) {
  const auto* s = reinterpret_cast<const char*>(p);
  return std::string_view(s, strnlen(s, count));
}

bool null_argument(const void* a, const void* b) {
  if (a != nullptr && b != nullptr) return false;
  errno = EINVAL;
  return true;
}

using Comparison = int (*)(std::string_view, std::string_view);

// The runtime's comparison shapes: NUL-terminated texts, or at most `count` bytes of each.
int compare_texts(const unsigned char* a, const unsigned char* b, Comparison compare) {
  if (null_argument(a, b)) return _NLSCMPERROR;
  return compare(view_of(a), view_of(b));
}

int compare_prefixes(const unsigned char* a, const unsigned char* b, size_t count, Comparison compare) {
  if (count == 0) return 0;
  if (null_argument(a, b)) return _NLSCMPERROR;
  return compare(view_of(a, count), view_of(b, count));
}

// Compares by the collation table on the first `levels` levels.
int collate_levels(std::string_view a, std::string_view b, int levels) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (int level = 1; level <= levels; ++level) {
    for (size_t i = 0; i < common; ++i) {
      const plat::CollationWeight& wa = kCollation[static_cast<unsigned char>(a[i])];
      const plat::CollationWeight& wb = kCollation[static_cast<unsigned char>(b[i])];
      const int x = level == 1 ? wa.primary : (level == 2 ? wa.secondary : wa.tertiary);
      const int y = level == 1 ? wb.primary : (level == 2 ? wb.secondary : wb.tertiary);
      if (x != y) return x < y ? -1 : 1;
    }
    // Nothing is ignorable, so a shorter text whose primaries match the other's start sorts first.
    if (level == 1 && a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  }
  return 0;
}

// The primary weight of 'a', the first letter: every byte at or above it is a letter.
constexpr uint16_t kFirstLetterPrimary = 113;

bool is_alpha(unsigned char c) { return kCollation[c].primary >= kFirstLetterPrimary; }

}  // namespace

namespace plat {

unsigned char ansi_upper(unsigned char ch) { return kCase.upper[ch]; }
unsigned char ansi_lower(unsigned char ch) { return kCase.lower[ch]; }
bool ansi_is_upper(unsigned char ch) { return kCase.lower[ch] != ch; }
bool ansi_is_lower(unsigned char ch) { return is_alpha(ch) && kCase.lower[ch] == ch; }

CollationWeight collation_weight(unsigned char ch) { return kCollation[ch]; }

int compare_bytes(std::string_view a, std::string_view b) { return sign(a.compare(b)); }

int compare_no_case(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = kCase.lower[static_cast<unsigned char>(a[i])];
    const unsigned char y = kCase.lower[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int collate(std::string_view a, std::string_view b) { return collate_levels(a, b, 3); }
int collate_no_case(std::string_view a, std::string_view b) { return collate_levels(a, b, 2); }

}  // namespace plat

namespace {

// The Windows functions take a character in place of a pointer when the pointer's high bits are zero.
bool is_char_in_pointer(const char* text) { return reinterpret_cast<uintptr_t>(text) < 0x10000; }

char* map_in_place(char* text, const unsigned char* table) {
  if (is_char_in_pointer(text)) {
    const auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(text) & 0xFF);
    return reinterpret_cast<char*>(static_cast<uintptr_t>(table[c]));
  }
  for (char* p = text; *p != 0; ++p) *p = static_cast<char>(table[static_cast<unsigned char>(*p)]);
  return text;
}

DWORD map_buffer(char* text, DWORD length, const unsigned char* table) {
  if (text == nullptr) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
  return length;
}

}  // namespace

char* CharUpperA(char* text) { return map_in_place(text, kCase.upper); }
char* CharLowerA(char* text) { return map_in_place(text, kCase.lower); }
DWORD CharUpperBuffA(char* text, DWORD length) { return map_buffer(text, length, kCase.upper); }
DWORD CharLowerBuffA(char* text, DWORD length) { return map_buffer(text, length, kCase.lower); }
BOOL IsCharUpperA(char ch) { return plat::ansi_is_upper(static_cast<unsigned char>(ch)) ? TRUE : FALSE; }
BOOL IsCharLowerA(char ch) { return plat::ansi_is_lower(static_cast<unsigned char>(ch)) ? TRUE : FALSE; }
BOOL IsCharAlphaA(char ch) { return is_alpha(static_cast<unsigned char>(ch)) ? TRUE : FALSE; }
BOOL IsCharAlphaNumericA(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (is_alpha(c) || (c >= '0' && c <= '9')) ? TRUE : FALSE;
}
BOOL IsDBCSLeadByte(BYTE) { return FALSE; }
BOOL IsDBCSLeadByteEx(UINT, BYTE) { return FALSE; }

int _ismbblead(unsigned int) { return 0; }
int _ismbslead(const unsigned char*, const unsigned char*) { return 0; }

unsigned char* _mbsupr(unsigned char* text) {
  if (text != nullptr) CharUpperA(reinterpret_cast<char*>(text));
  return text;
}

unsigned char* _mbslwr(unsigned char* text) {
  if (text != nullptr) CharLowerA(reinterpret_cast<char*>(text));
  return text;
}

int _mbscmp(const unsigned char* a, const unsigned char* b) {
  return compare_texts(a, b, plat::compare_bytes);
}
int _mbsicmp(const unsigned char* a, const unsigned char* b) {
  return compare_texts(a, b, plat::compare_no_case);
}
int _mbscoll(const unsigned char* a, const unsigned char* b) { return compare_texts(a, b, plat::collate); }
int _mbsicoll(const unsigned char* a, const unsigned char* b) {
  return compare_texts(a, b, plat::collate_no_case);
}

int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t count) {
  return compare_prefixes(a, b, count, plat::compare_bytes);
}
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t count) {
  return compare_prefixes(a, b, count, plat::compare_no_case);
}
int _mbsncoll(const unsigned char* a, const unsigned char* b, size_t count) {
  return compare_prefixes(a, b, count, plat::collate);
}
int _mbsnicoll(const unsigned char* a, const unsigned char* b, size_t count) {
  return compare_prefixes(a, b, count, plat::collate_no_case);
}
