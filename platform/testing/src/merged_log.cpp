// Logs merged by their sequence numbers.
#include <plat/testing/merged_log.h>

#include <plat/text/format.h>

#include <algorithm>

namespace plat::testing {

// A wParam of 0x00010005 in a WM_COMMAND gives "WM_COMMAND 5 code 1". Notify codes are printed
// signed because the common controls define them as negative numbers: 0xFFFFFFFE reads as -2.
std::string SpyEntryText(const MessageSpy::Entry& e) {
  const UINT m = e.msg.message;
  if (m == WM_COMMAND)
    return plat::format("WM_COMMAND %u code %u", static_cast<unsigned>(LOWORD(e.msg.wParam)),
                        static_cast<unsigned>(HIWORD(e.msg.wParam)));
  if (m == WM_NOTIFY)
    return plat::format("WM_NOTIFY %u code %d", static_cast<unsigned>(e.msg.wParam),
                        static_cast<int>(static_cast<int32_t>(e.notify_code)));
  return plat::format("message 0x%04X", static_cast<unsigned>(m));
}

std::vector<SequencedLine> MergedLog::lines() const {
  std::vector<SequencedLine> out = lines_;
  // Sorts a copy, so lines_ keeps the order of adding; the stable sort keeps that order between
  // lines with equal numbers.
  std::stable_sort(out.begin(), out.end(), [](const SequencedLine& a, const SequencedLine& b) { return a.seq < b.seq; });
  return out;
}

std::string MergedLog::text() const {
  std::string out;
  for (const SequencedLine& l : lines()) out += l.source + ": " + l.text + "\n";
  return out;
}

}  // namespace plat::testing
