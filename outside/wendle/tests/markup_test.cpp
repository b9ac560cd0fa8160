// The markup of rich texts, read back as runs from an in-memory sink.
#include <wendle/wendle.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct StyledRun {
  std::string text;
  WDLTextStyle style;
  bool operator==(const StyledRun& o) const { return text == o.text && style == o.style; }
};

// GoogleTest finds this by its name and prints runs with it in failure messages. std::dec undoes
// std::hex because the stream belongs to the caller.
void PrintTo(const StyledRun& r, std::ostream* os) {
  *os << "{\"" << r.text << "\" b" << r.style.bold << " i" << r.style.italic;
  if (r.style.hasColor) *os << " c" << std::hex << r.style.color << std::dec;
  *os << "}";
}

// Copies length bytes of each run, so the runs outlive the parse and no terminating NUL is relied
// on.
struct RecordingSink : WDLMarkupSink {
  std::vector<StyledRun> runs;
  void AddRun(const char* text, int32_t length, const WDLTextStyle& style) override {
    runs.push_back({std::string(text, static_cast<size_t>(length)), style});
  }
};

// The check is an EXPECT because a fatal ASSERT can't be used in a function that returns a value.
std::vector<StyledRun> Parse(const char* markup) {
  RecordingSink sink;
  EXPECT_TRUE(WDLParseMarkup(markup, sink));
  return sink.runs;
}

constexpr WDLTextStyle kPlain{};
// The fields are bold, italic, whether a colour is set, and the colour.
constexpr WDLTextStyle kBold{TRUE, FALSE, FALSE, 0};
constexpr WDLTextStyle kItalic{FALSE, TRUE, FALSE, 0};
constexpr WDLTextStyle kBoldItalic{TRUE, TRUE, FALSE, 0};
// A COLORREF is laid out as 0x00BBGGRR, so 0xFF is red.
constexpr WDLTextStyle Colour(COLORREF c, BOOL bold = FALSE) { return WDLTextStyle{bold, FALSE, TRUE, c}; }

TEST(WDLParseMarkup, MisNestedClosersStillEndBothStyles) {
  // The radar's "routed to exit" line closes bold before italic.
  EXPECT_EQ(Parse("x<b><i>Routed to exit. Distance from exit unknown. </b></i>y"),
            (std::vector<StyledRun>{{"x", kPlain}, {"Routed to exit. Distance from exit unknown. ", kBoldItalic}, {"y", kPlain}}));
}

// Each colour closer returns to the colour before it: "c" is back at 0xFF00 once 1 is popped, and
// the third closer finds no colour left and is ignored. Tag names and the "0x" prefix are read in
// any case.
TEST(WDLParseMarkup, ColoursAreAStackOverBoldAndItalic) {
  EXPECT_EQ(Parse("<color=0x000000FF>red <b>bold</b></color> plain"),
            (std::vector<StyledRun>{{"red ", Colour(0xFF)}, {"bold", Colour(0xFF, TRUE)}, {" plain", kPlain}}));
  EXPECT_EQ(Parse("<COLOR=0XfF00>a<color=0x1>b</color>c</Color></color>d"),
            (std::vector<StyledRun>{{"a", Colour(0xFF00)}, {"b", Colour(1)}, {"c", Colour(0xFF00)}, {"d", kPlain}}));
}

TEST(WDLParseMarkup, TheNoMatchMessageWithAColourInsideBold) {
  EXPECT_EQ(Parse("<b><color=0x000000FF>No categories match your keywords.</color></b> Try using different "
                  "word(s), shorter word(s), or use <b>or</b> to separate words."),
            (std::vector<StyledRun>{{"No categories match your keywords.", Colour(0xFF, TRUE)},
                                    {" Try using different word(s), shorter word(s), or use ", kPlain},
                                    {"or", kBold},
                                    {" to separate words.", kPlain}}));
}

// Bold nests by count, so "c" after the inner closer is still bold, while the stray closers of
// bold and italic vanish without effect. Neighbouring text of one style arrives as a single run,
// here "bc" and "de".
TEST(WDLParseMarkup, CountersNeverGoBelowZero) {
  EXPECT_EQ(Parse("</b>a<b><b>b</b>c</b>d</i>e"),
            (std::vector<StyledRun>{{"a", kPlain}, {"bc", kBold}, {"de", kPlain}}));
  EXPECT_EQ(Parse("<I>x</I>"), (std::vector<StyledRun>{{"x", kItalic}}));
}

// A colour tag needs "0x" and one to eight hex digits. Anything else leaves the tag as text, in
// the same run as its surroundings.
TEST(WDLParseMarkup, UnknownTagsAndStrayAnglesAreLiteralText) {
  const struct {
    const char* in;
    const char* text;
  } cases[] = {
      {"a <u>b</u>", "a <u>b</u>"},
      {"1 < 2", "1 < 2"},
      {"x <", "x <"},
      {"<", "<"},
      {"<>", "<>"},
      {"<color=red>x", "<color=red>x"},
      {"<color=0x>x", "<color=0x>x"},
      {"<color=0x123456789>x", "<color=0x123456789>x"},
      {"<color=0xFG>x", "<color=0xFG>x"},
      {"< b>x", "< b>x"},
      {"a<<b", "a<<b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Parse(c.in), (std::vector<StyledRun>{{c.text, kPlain}}));
  }
  // An unknown tag does not hide a real one after it.
  EXPECT_EQ(Parse("<<b>x"), (std::vector<StyledRun>{{"<", kPlain}, {"x", kBold}}));
}

TEST(WDLParseMarkup, LineBreaksBecomeCrLf) {
  // A line feed gains a carriage return, an existing pair is kept, and a lone carriage return
  // stays as it is.
  EXPECT_EQ(Parse("a\nb\r\nc\rd"), (std::vector<StyledRun>{{"a\r\nb\r\nc\rd", kPlain}}));
  EXPECT_EQ(Parse("<b>a\n</b>b"), (std::vector<StyledRun>{{"a\r\n", kBold}, {"b", kPlain}}));
  // Line ends inside a tag that is kept as text are converted too.
  EXPECT_EQ(Parse("<u\n>"), (std::vector<StyledRun>{{"<u\r\n>", kPlain}}));
}

// Empty markup succeeds without runs, and so do tags with no text between them; null is a failure.
TEST(WDLParseMarkup, EmptyAndNullTexts) {
  EXPECT_TRUE(Parse("").empty());
  EXPECT_TRUE(Parse("<b></b><color=0x1></color>").empty());
  RecordingSink sink;
  EXPECT_FALSE(WDLParseMarkup(nullptr, sink));
  EXPECT_TRUE(sink.runs.empty());
}

}  // namespace
