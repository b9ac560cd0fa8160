// The ".tab" line splitter in each mode its readers use, and the delimiter tokenizer. The first byte
// chooses the tokenizer's delimiters (1 to 4 of the following bytes) and buffer length; the rest is text.
#include <ambrel/qvl_util.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t ndelim = 1 + (data[0] & 3);
  if (size < 1 + ndelim) return 0;
  std::string delimiters(reinterpret_cast<const char*>(data + 1), ndelim);
  if (delimiters.find('\0') != std::string::npos) return 0;
  const int length = 1 + (data[0] >> 2);
  std::string text(reinterpret_cast<const char*>(data + 1 + ndelim), size - 1 - ndelim);

  size_t start = 0;
  CStringArray fields;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int n = QVLSplitLine(fields, line.c_str(), '\t', 0, TRUE, FALSE, TRUE);
    if (n != fields.GetSize()) std::abort();
    QVLSplitLine(fields, line.c_str(), '\t', 0, FALSE, TRUE, TRUE);
    QVLSplitLine(fields, line.c_str(), '\t', 2, TRUE, FALSE, FALSE);
    CStringArray parts;
    QVL_ParseSeparatedStrings(line.c_str(), parts, " ,;/-&()[]", FALSE);
    if (end == std::string::npos) break;
    start = end + 1;
  }

  CQVLTokenizer tok(text.c_str(), delimiters.c_str(), length);
  char buf[80];
  for (int i = 0; i < 10000 && tok.GetState() == CQVLTokenizer::kOk; ++i) {
    int n = tok.NextToken(buf, length);
    if (n < 0 || n >= length) std::abort();
    if (n == 0 && tok.GetState() == CQVLTokenizer::kOk) std::abort();
  }
  return 0;
}
