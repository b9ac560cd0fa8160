// Text-mode reading: CR LF to LF (also across the reader's buffer boundary), lone CR kept, 0x1A ends
// the text, a last line without LF, an empty file; and the two ReadString forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <plat/sys/fs.h>
#include <plat/sys/memfile.h>
#include <plat/testing/environment.h>

namespace {

// Feeds byte fixtures to the text-mode reader and to CStdioFile and compares the lines, converted
// text and positions that come back. The table cases run at several buffer sizes, because a CR and
// its LF may arrive in different loads and the result must not depend on that. Reading by line and
// reading everything at once each get a fresh file and reader, since reading moves both forward.
// The CStdioFile tests also check that the position a caller sees counts the raw bytes consumed,
// not those loaded ahead.
struct TextCase {
  const char* legend;
  std::string bytes;
  std::vector<std::string> lines;  // ReadString(CString&) results until FALSE
  std::string converted;           // Read of everything
};

const std::vector<TextCase>& text_cases() {
  // Built on the first call and then shared. Literals are split after \x1A where a hex digit
  // follows, because the escape would swallow it, and texts with a NUL byte are given a length,
  // because the plain constructor would stop there.
  static const std::vector<TextCase> cases = {
      {"empty file", "", {}, ""},
      {"one line with CR LF", "abc\r\n", {"abc"}, "abc\n"},
      {"last line without LF", "abc\r\ndef", {"abc", "def"}, "abc\ndef"},
      {"empty lines", "\r\n\n\r\n", {"", "", ""}, "\n\n\n"},
      {"lone CR kept", "a\rb\r\n", {"a\rb"}, "a\rb\n"},
      {"CR at the very end", "ab\r", {"ab\r"}, "ab\r"},
      {"CR CR LF", "a\r\r\nb", {"a\r", "b"}, "a\r\nb"},
      {"bare LF", "x\ny\n", {"x", "y"}, "x\ny\n"},
      {"0x1A ends the text", "one\r\ntwo\x1Athree\r\n", {"one", "two"}, "one\ntwo"},
      {"0x1A first", std::string("\x1A" "abc", 4), {}, ""},
      {"CR before 0x1A", "a\r\x1A\n", {"a\r"}, "a\r"},
      {"NUL bytes are data", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}, std::string("a\0b\n", 4)},
      {"bytes >= 0x80 untouched", "\xE9t\xE9\r\n\x80", {"\xE9t\xE9", "\x80"}, "\xE9t\xE9\n\x80"},
  };
  return cases;
}

// Every case at buffer sizes that put each CR LF on every side of a boundary.
constexpr UINT kBufferSizes[] = {1, 2, 3, 4, 5, 7, plat::TextModeReader::kDefaultBufferSize};

TEST(TextModeReader, LinesAndConversionAtEveryBufferSize) {
  for (const TextCase& c : text_cases()) {
    for (UINT size : kBufferSizes) {
      SCOPED_TRACE(std::string(c.legend) + ", buffer " + std::to_string(size));
      CMemFile mem(c.bytes);
      plat::TextModeReader reader(mem, size);
      std::vector<std::string> lines;
      std::string line;
      while (reader.ReadLine(line)) lines.push_back(line);
      EXPECT_EQ(lines, c.lines);
      EXPECT_FALSE(reader.ReadLine(line)) << "the end stays the end";
      EXPECT_TRUE(line.empty());

      CMemFile again(c.bytes);
      plat::TextModeReader whole(again, size);
      // Four bytes more than the file holds, so the read asks past the end, even for the empty
      // file. If the returned count were larger than the bytes stored, a '#' would stay in the
      // compared text.
      std::string out(c.bytes.size() + 4, '#');
      out.resize(whole.Read(out.data(), static_cast<UINT>(out.size())));
      EXPECT_EQ(out, c.converted);
    }
  }
}

TEST(TextModeReader, CrLfSplitByTheBufferBoundary) {
  // With a 4-byte buffer, the CR of "abc\r" is the last byte of the first load and the LF the first of
  // the second.
  CMemFile mem(std::string("abc\r\ndef\r\n"));
  plat::TextModeReader reader(mem, 4);
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "abc");
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "def");
  EXPECT_FALSE(reader.ReadLine(line));
}

TEST(TextModeReader, FixedBufferFormKeepsLfAndCuts) {
  // The steps are one sequence on one reader, each going on where the last one stopped: max 4
  // takes "hel", then max 10 takes "lo" and the LF.
  struct Step {
    UINT max;
    const char* expected;  // nullptr: the call answers null
  };
  // "hello\r\nworld" read with varying buffer sizes.
  const Step steps[] = {
      {4, "hel"},    // max - 1 bytes, then the NUL
      {10, "lo\n"},  // stops after the LF, which it keeps
      {1, ""},       // room for the NUL only: nothing read, not the end
      {100, "world"},
      {100, nullptr},
      {1, nullptr},  // at the end every size answers null
  };
  for (UINT size : kBufferSizes) {
    SCOPED_TRACE("buffer " + std::to_string(size));
    CMemFile mem(std::string("hello\r\nworld"));
    plat::TextModeReader reader(mem, size);
    for (const Step& s : steps) {
      char buf[128];
      // The filler makes a missing NUL show up as extra x's in the string comparison.
      std::memset(buf, 'x', sizeof buf);
      char* got = reader.ReadLine(buf, s.max);
      if (!s.expected) {
        EXPECT_EQ(got, nullptr) << "max " << s.max;
      } else {
        // With max 1 the answer is the buffer holding an empty string, which is how a caller tells
        // "no room" from the end of the text.
        ASSERT_EQ(got, buf) << "max " << s.max;
        EXPECT_STREQ(buf, s.expected);
      }
    }
  }
  CMemFile mem(std::string("abc"));
  plat::TextModeReader reader(mem);
  char buf[4];
  // The file still holds "abc" here, so a null answer does not by itself mean that the end was
  // reached.
  EXPECT_EQ(reader.ReadLine(buf, 0), nullptr);
  EXPECT_EQ(reader.ReadLine(nullptr, 4), nullptr);
}

TEST(CStdioFile, ReadsFilesInTextModeByDefault) {
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("table.tab", "Name\tSpeed\r\nMotorway\t110\r\n\r\nlast");
  CStdioFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  // Three bytes are shorter than most of the lines, so these are put together from several loads.
  file.set_text_buffer_size(3);
  EXPECT_TRUE(file.is_text_mode());
  CString line;
  std::vector<std::string> lines;
  while (file.ReadString(line)) lines.push_back(static_cast<const char*>(line));
  EXPECT_EQ(lines, (std::vector<std::string>{"Name\tSpeed", "Motorway\t110", "", "last"}));
  // The call that answers FALSE also empties the string, so the last line is not left in it to be
  // taken twice.
  EXPECT_TRUE(line.IsEmpty());
  file.Close();
}

TEST(CStdioFile, BinaryModeConvertsNothing) {
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("raw.bin", "a\r\nb\x1A" "c");
  CStdioFile file(path.c_str(), CFile::modeRead | CFile::typeBinary);
  EXPECT_FALSE(file.is_text_mode());
  char buf[16];
  ASSERT_EQ(file.ReadString(buf, sizeof buf), buf);
  // Binary reading still stops after the LF but keeps the CR; text mode would give "a" and LF
  // alone.
  EXPECT_STREQ(buf, "a\r\n");
  CString rest;
  ASSERT_TRUE(file.ReadString(rest));
  // Without text mode 0x1A is data like any other byte, and the line runs to the end of the file.
  EXPECT_EQ(rest, "b\x1A" "c");
  EXPECT_FALSE(file.ReadString(rest));
}

TEST(CStdioFile, PositionCountsRawBytesAndSeekDropsReadAhead) {
  plat::testing::ScratchDir dir;
  // Raw offsets used below: "cd" starts at 4, "ef" at 8, the 0x1A is at 10 and "gh" starts at 11.
  auto path = dir.write_file("pos.txt", "ab\r\ncd\r\nef\x1Agh");
  CStdioFile file(path.c_str(), CFile::modeRead);
  // The first load takes five bytes, "ab", CR, LF and "c", so the underlying file stands at 5
  // while the caller has consumed 4.
  file.set_text_buffer_size(5);
  CString line;
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(file.GetPosition(), 4u) << "after the CR LF, whatever the reader buffered";
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "cd");
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "ef");
  EXPECT_FALSE(file.ReadString(line)) << "0x1A ends the text";
  // The reader has met its end by now. Seeking must clear that state as well as the buffered
  // bytes, or the next read would answer FALSE.
  EXPECT_EQ(file.Seek(1, CFile::begin), 1);
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "b");
  EXPECT_EQ(file.Seek(11, CFile::begin), 11);
  ASSERT_TRUE(file.ReadString(line)) << "a seek past the 0x1A reads on";
  EXPECT_EQ(line, "gh");
}

TEST(CStdioFile, WriteAndBufferChangeAfterReadingUseTheLogicalPosition) {
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("rw.txt", "line1\r\nline2\r\n");
  CStdioFile file(path.c_str(), CFile::modeReadWrite);
  CString line;
  ASSERT_TRUE(file.ReadString(line));
  // Bytes may already be loaded ahead when the size changes. They must be neither lost nor
  // skipped: "line1", CR and LF make 7 raw bytes, and the position stays there.
  file.set_text_buffer_size(2);
  EXPECT_EQ(file.GetPosition(), 7u);
  // Goes to raw offset 7 and overwrites "line" of the second line in place, leaving its "2" and
  // line end. Written at the read-ahead position it would land elsewhere.
  file.Write("LINE", 4);
  file.SeekToBegin();
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "line1");
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "LINE2");
}

TEST(CStdioFile, ReadOfAClosedFileThrows) {
  CStdioFile file;
  CString line;
  try {
    file.ReadString(line);
    FAIL() << "no exception";
  } catch (CFileException* e) {
    // The exception arrives as a pointer, so whoever catches it has to dispose of it; the owner
    // does this when the block ends, and e is used before that.
    plat::ExceptionOwner owner(e);
    EXPECT_EQ(e->m_lOsError, static_cast<LONG>(ERROR_INVALID_HANDLE));
  }
}

}  // namespace
