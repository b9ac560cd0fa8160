// DrawTextA: line breaking, prefixes, tabs, ellipses and alignment by the fixed metric rule.
#include "win/gdi/gdi_internal.h"

#include <algorithm>
#include <cstring>

using plat::win::DrawOp;

namespace {

// Lays out text in a rectangle and either measures it or records one draw operation per line.
// DrawTextA copies the caller's text and has layout split it into paragraphs, strip the prefixes,
// break at blanks and shorten with ellipses. Widths come from Measure, so the breaking, the
// cutting and the alignment agree with each other. The resulting Line values are then placed from
// top to bottom, one tmHeight apart.
struct Line {
  std::string text;
  int underline = -1;  // index in text of the prefixed character
};

// Widths by the metric rule, with tab stops every 8 average widths under DT_EXPANDTABS.
struct Measure {
  // A copy of the metrics taken once per DrawTextA call, so that one call measures with one set of
  // values.
  TEXTMETRICA tm;
  bool tabs;
  // Control characters count as zero width, and so does a tab when tabs is off. A tab moves to the
  // next stop even from a position exactly on one: with an average width of 7 the stops are 56
  // apart, and "ab" plus a tab plus "c" gives 14, 56, 63.
  int width(const std::string& s) const {
    int64_t x = 0;
    const int64_t stop = 8 * static_cast<int64_t>(tm.tmAveCharWidth);
    for (char c : s) {
      if (c == '\t' && tabs) x = (x / stop + 1) * stop;
      else if (static_cast<unsigned char>(c) >= 0x20) x += tm.tmAveCharWidth;
    }
    // The sum runs in 64 bits and is capped before the cast, so a huge text cannot overflow int.
    return static_cast<int>(std::min<int64_t>(x, 0x3FFFFFFF));
  }
};

// Resolves "&x" (x underlined) and "&&" ("&"); a lone "&" at the end is dropped.
Line resolve_prefixes(const std::string& s, bool prefixes) {
  Line l;
  if (!prefixes) {
    l.text = s;
    return l;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      l.text += s[i];
      continue;
    }
    if (i + 1 >= s.size()) break;
    // Only the first prefixed character is underlined; the index counts in the output text.
    // "a&bc&&d" becomes "abc&d" with underline 1.
    if (s[i + 1] != '&' && l.underline < 0) l.underline = static_cast<int>(l.text.size());
    l.text += s[++i];
  }
  return l;
}

// Cuts a text so that text + "..." fits the width (keeps at least the ellipsis).
std::string with_ellipsis(const std::string& s, int width, const Measure& m) {
  if (m.width(s) <= width) return s;
  // Measured anew after each removed character. With 10 per character and a width of 50,
  // "abcdefgh" becomes "ab...".
  std::string cut = s;
  while (!cut.empty() && m.width(cut + "...") > width) cut.pop_back();
  return cut + "...";
}

// Breaks one paragraph at blanks so that lines fit the width; a longer word stays whole.
std::vector<Line> word_break(const Line& para, int width, const Measure& m, bool word_ellipsis) {
  std::vector<Line> out;
  const std::string& s = para.text;
  size_t i = 0;
  Line cur;
  size_t cur_start = 0;
  // Closes the current line. The paragraph's underline index is moved to the line's own index, and
  // only if it lies in the text left after trimming.
  auto flush = [&](size_t start) {
    while (!cur.text.empty() && cur.text.back() == ' ') cur.text.pop_back();
    if (para.underline >= 0 && static_cast<size_t>(para.underline) >= start &&
        static_cast<size_t>(para.underline) < start + cur.text.size())
      cur.underline = para.underline - static_cast<int>(start);
    if (word_ellipsis && m.width(cur.text) > width) cur.text = with_ellipsis(cur.text, width, m);
    out.push_back(cur);
    cur = Line{};
  };
  bool first = true;
  while (i < s.size()) {
    size_t blanks_end = i;
    while (blanks_end < s.size() && s[blanks_end] == ' ') ++blanks_end;
    size_t word_end = blanks_end;
    while (word_end < s.size() && s[word_end] != ' ') ++word_end;
    const std::string blanks = s.substr(i, blanks_end - i), word = s.substr(blanks_end, word_end - blanks_end);
    if (first) {
      cur.text = blanks + word;
      cur_start = i;
      // The first word is taken without a width test and keeps its leading blanks, so no empty
      // line comes before an overlong word.
      first = false;
    } else if (m.width(cur.text + blanks + word) <= width || word.empty()) {
      cur.text += blanks + word;
    } else {
      // The blanks at a break are dropped. With width 70 and 10 per character, "one two three"
      // gives "one two", then "three" with start 8.
      flush(cur_start);
      cur.text = word;
      cur_start = blanks_end;
    }
    i = word_end;
  }
  flush(cur_start);
  return out;
}

std::vector<Line> layout(const std::string& text, UINT format, int width, const Measure& m) {
  std::vector<std::string> paragraphs;
  if (format & DT_SINGLELINE) {
    paragraphs.push_back(text);
  } else {
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r' || c == '\n') {
        paragraphs.push_back(cur);
        cur.clear();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        cur += c;
      }
    }
    // Pushed even when empty: "a\r\nb\n" yields "a", "b" and "", and an empty text still yields
    // one line.
    paragraphs.push_back(cur);
  }
  std::vector<Line> lines;
  const bool prefixes = !(format & DT_NOPREFIX);
  for (const std::string& p : paragraphs) {
    const Line resolved = resolve_prefixes(p, prefixes);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      for (Line& l : word_break(resolved, width, m, (format & DT_WORD_ELLIPSIS) != 0)) lines.push_back(std::move(l));
    } else {
      lines.push_back(resolved);
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (Line& l : lines)
      if (m.width(l.text) > width) {
        l.text = with_ellipsis(l.text, width, m);
        // Drops an underline that would now fall on the dots: in "ab..." each index from 2 up is
        // cleared.
        if (l.underline >= static_cast<int>(l.text.size()) - 3) l.underline = -1;
      }
  return lines;
}

}  // namespace

int DrawTextA(HDC dc, LPCSTR text, int count, RECT* r, UINT format) {
  TEXTMETRICA tm{};
  if (!r || !GetTextMetricsA(dc, &tm)) return 0;
  std::string s;
  if (text) {
    // A positive count is an upper limit, as the copy also stops at a NUL.
    if (count == -1) s = text;
    else if (count > 0) s.assign(text, strnlen(text, static_cast<size_t>(count)));
  }
  const Measure m{tm, (format & DT_EXPANDTABS) != 0};
  const int width = std::max(0, r->right - r->left);
  const std::vector<Line> lines = layout(s, format, width, m);
  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, m.width(l.text));
  const int height = static_cast<int>(lines.size()) * tm.tmHeight;
  if (format & DT_CALCRECT) {
    r->right = r->left + widest;
    r->bottom = r->top + height;
    return height;
  }
  int top = r->top;
  int answer = height;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = r->top + (r->bottom - r->top - tm.tmHeight) / 2;
    else if (format & DT_BOTTOM) top = r->bottom - tm.tmHeight;
    // The answer is measured from r->top to the line's bottom: a 40 high rectangle with a 16 high
    // line centred gives top offset 12 and answer 28.
    if (format & (DT_VCENTER | DT_BOTTOM)) answer = top - r->top + tm.tmHeight;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const int lw = m.width(l.text);
    int left = r->left;
    if (format & DT_CENTER) left = r->left + (width - lw) / 2;
    else if (format & DT_RIGHT) left = r->right - lw;
    const int y = top + static_cast<int>(i) * tm.tmHeight;
    DrawOp op;
    op.op = "DrawText";
    op.rect = RECT{left, y, left + lw, y + tm.tmHeight};
    op.text = l.text;
    op.underline = l.underline;
    op.flags = format;
    plat::win::detail::record_text(dc, std::move(op), (format & DT_NOCLIP) ? nullptr : r);
  }
  return answer;
}
