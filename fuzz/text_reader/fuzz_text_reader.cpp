// Fuzz target: the text-mode line reader over arbitrary bytes. The first input byte picks the reader's
// buffer size (1-16), so that CR LF pairs and 0x1A fall on every side of a buffer boundary; the rest
// is the file. The lines read with both ReadLine forms and with Read must agree with a plain
// one-pass conversion of the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <plat/sys/fs.h>
#include <plat/sys/memfile.h>

namespace {

// The reference: CR LF -> LF, lone CR kept, 0x1A ends the text.
std::string convert(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\x1A') break;
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out += c;
  }
  return out;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  UINT buffer_size = 1 + data[0] % 16;
  std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string expected = convert(raw);

  // Read in pieces of the buffer size.
  {
    CMemFile mem(raw);
    plat::TextModeReader reader(mem, buffer_size);
    std::string got;
    char piece[17];
    for (UINT n; (n = reader.Read(piece, buffer_size)) != 0;) got.append(piece, n);
    check(got == expected);
  }
  // ReadLine(std::string&): the lines joined with LF give the text back (plus a LF after the last
  // line when the text did not end with one).
  {
    CMemFile mem(raw);
    plat::TextModeReader reader(mem, buffer_size);
    std::string joined, line;
    while (reader.ReadLine(line)) joined += line + '\n';
    std::string want = expected;
    if (!want.empty() && want.back() != '\n') want += '\n';
    check(joined == want);
  }
  // ReadLine(char*, max) with a small max: pieces keep their LF and fill at most max - 1 bytes.
  {
    CMemFile mem(raw);
    plat::TextModeReader reader(mem, buffer_size);
    UINT max = 2 + (data[0] >> 4);
    std::string joined;
    char buf[32];
    while (char* got = reader.ReadLine(buf, max)) {
      check(got == buf);
      // A NUL in the data hides what follows it in the piece from strlen.
      size_t len = std::char_traits<char>::length(buf);
      check(len < max);
      joined.append(buf, len);
    }
    // Without NULs in the text, the pieces are the text.
    if (expected.find('\0') == std::string::npos) check(joined == expected);
  }
  return 0;
}
