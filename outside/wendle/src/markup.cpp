// The markup of rich texts: bold and italic counters, a colour stack, line breaks; anything else is
// literal text.
#include <wendle/wendle.h>

#include <string>
#include <string_view>
#include <vector>

#include "text_scan.h"

using namespace wendle::detail;

namespace {

// Collects text with one style and hands it to the sink when the style changes.
class RunBuilder {
 public:
  explicit RunBuilder(WDLMarkupSink& sink) : sink_(sink) {}
  void Add(std::string_view text, const WDLTextStyle& style) {
    if (text.empty()) return;
    if (!pending_.empty() && !(style == style_)) Flush();
    style_ = style;
    pending_.append(text);
  }
  void Flush() {
    if (pending_.empty()) return;
    sink_.AddRun(pending_.data(), static_cast<int32_t>(pending_.size()), style_);
    pending_.clear();
  }

 private:
  WDLMarkupSink& sink_;
  WDLTextStyle style_{};
  std::string pending_;
};

// Reads "0x" and 1 to 8 hex digits, the whole of `s`.
bool ParseColour(std::string_view s, COLORREF* out) {
  if (s.size() < 3 || s.size() > 10 || s[0] != '0' || AsciiLower(s[1]) != 'x') return false;
  COLORREF v = 0;
  for (char c : s.substr(2)) {
    const char l = AsciiLower(c);
    int digit = 0;
    if (IsDigit(l)) digit = l - '0';
    else if (l >= 'a' && l <= 'f') digit = l - 'a' + 10;
    else return false;
    v = (v << 4) | static_cast<COLORREF>(digit);
  }
  *out = v;
  return true;
}

}  // namespace

BOOL WDLParseMarkup(const char* markup, WDLMarkupSink& sink) {
  if (!markup) return FALSE;
  const std::string_view s(markup);
  RunBuilder runs(sink);
  int32_t bold = 0;
  int32_t italic = 0;
  std::vector<COLORREF> colours;
  auto style = [&] {
    WDLTextStyle st;
    st.bold = bold > 0 ? TRUE : FALSE;
    st.italic = italic > 0 ? TRUE : FALSE;
    st.hasColor = colours.empty() ? FALSE : TRUE;
    st.color = colours.empty() ? 0 : colours.back();
    return st;
  };
  size_t i = 0;
  size_t textStart = 0;
  size_t closeAt = 0;  // the next '>' at or after i, found once per '>' (npos: none left)
  auto flushText = [&](size_t end) {
    runs.Add(s.substr(textStart, end - textStart), style());
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n' || (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) {
      flushText(i);
      runs.Add("\r\n", style());
      i += c == '\n' ? 1 : 2;
      textStart = i;
      continue;
    }
    if (c != '<') {
      ++i;
      continue;
    }
    if (closeAt != std::string_view::npos && closeAt <= i) closeAt = s.find('>', i + 1);
    const size_t close = closeAt;
    if (close == std::string_view::npos) {
      ++i;  // a "<" that starts no tag is text
      continue;
    }
    const std::string_view tag = s.substr(i + 1, close - i - 1);
    int32_t* counter = nullptr;
    int32_t delta = 0;
    bool pushColour = false;
    bool popColour = false;
    COLORREF colour = 0;
    if (EqualsNoCase(tag, "b")) counter = &bold, delta = 1;
    else if (EqualsNoCase(tag, "/b")) counter = &bold, delta = -1;
    else if (EqualsNoCase(tag, "i")) counter = &italic, delta = 1;
    else if (EqualsNoCase(tag, "/i")) counter = &italic, delta = -1;
    else if (EqualsNoCase(tag, "/color")) popColour = true;
    else if (tag.size() > 6 && EqualsNoCase(tag.substr(0, 6), "color=") && ParseColour(tag.substr(6), &colour))
      pushColour = true;
    if (!counter && !pushColour && !popColour) {
      ++i;  // an unknown tag stays as text, its inside read as text too (line breaks included)
      continue;
    }
    flushText(i);
    if (counter) {
      *counter += delta;
      if (*counter < 0) *counter = 0;
    } else if (pushColour) {
      colours.push_back(colour);
    } else if (!colours.empty()) {
      colours.pop_back();
    }
    i = close + 1;
    textStart = i;
  }
  flushText(s.size());
  runs.Flush();
  return TRUE;
}
