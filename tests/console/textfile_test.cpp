// Text files read line by line: the line-end rules, Ctrl-Z, zero bytes, the
// longest line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "console/console.h"
#include "tests/support/run_program.h"
#include "tests/support/test_pc.h"

namespace {

std::vector<std::string> ReadAll(const std::string& name) {
  std::vector<std::string> lines;
  OpenText(name);
  while (!AtEnd()) lines.push_back(ReadLine());
  CloseText();
  return lines;
}

std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

struct LinesCase {
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextFile, LineRules) {
  const std::string block(16383, 'a');  // the reads come in blocks of 16,384 bytes
  const LinesCase cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},  // a final line end gives no empty line
      {"a\r\nb", {"a", "b"}},      // the end of the file ends the last line
      {"a\rb\r", {"a", "b"}},      // a carriage return alone ends a line
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\nb\nc\n", {"a\nb\nc\n"}},    // line feeds alone: one line
      {"a\n\rb\rc", {"a\n\rb", "c"}},  // a carriage return after a kept line feed stays
      {"a\n\r\rb", {"a\n\r", "b"}},
      {Bytes("a\0b\r\n\0c\0", 8), {"ab", "c"}},  // zero bytes dropped
      {Bytes("a\r\0\nb", 5), {"a", "b"}},
      {"a\r\nb\x1a\r\nc\r\n", {"a", "b"}},  // Ctrl-Z ends the file
      {"\x1atext", {}},
      {"a\r\n\x1a", {"a"}},
      {"\t\x0c\x07\xb3x", {"\t\x0c\x07\xb3x"}},
      {block + "\r\nb", {block, "b"}},  // carriage return and line feed in two blocks
      {block + "\rb", {block, "b"}},
      {std::string(20000, 'z') + "\r\n", {std::string(20000, 'z')}},
  };
  StartPc();
  InFolder here;
  for (const LinesCase& c : cases) {
    here.folder.Write("t.txt", c.bytes);
    EXPECT_EQ(ReadAll("t.txt"), c.lines) << testing::PrintToString(c.bytes.substr(0, 40));
  }
}

TEST(TextFile, ALineMayHold32767Characters) {
  StartPc();
  InFolder here;
  here.folder.Write("t.txt", std::string(kLongestLine, 'x') + "\r\nend");
  std::vector<std::string> lines = ReadAll("t.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), size_t(kLongestLine));
}

// Zero bytes are dropped but still taken from the file as part of the line,
// so a run of them is bounded like a long line: a file of zeros (a sparse
// file of any size) ends with the report at once instead of being read whole.
TEST(TextFile, ARunOfZeroBytesIsBoundedLikeALine) {
  StartPc();
  InFolder here;
  const std::string zeros(kLongestLine, '\0');
  const struct {
    std::string bytes;
    bool fails;
  } cases[] = {
      {zeros + "\r\nend", false},
      {zeros + "x", true},
      {std::string(40000, '\0'), true},
      {"a\r" + std::string(40000, '\0') + "\n", true},  // zeros between a carriage return and its line feed
  };
  for (const auto& c : cases) {
    here.folder.Write("t.txt", c.bytes);
    bool failed = false;
    try {
      ReadAll("t.txt");
    } catch (const PcExit& exit) {
      failed = true;
      EXPECT_EQ(exit.message.rfind("Illegal function call", 0), 0u) << exit.message;
    }
    EXPECT_EQ(failed, c.fails) << c.bytes.size();
  }
}

TEST(TextFile, NothingOpenReadsAsTheEnd) {
  StartPc();
  EXPECT_TRUE(AtEnd());
  EXPECT_EQ(ReadLine(), "");
  CloseText();
}

TEST(TextFile, OpeningAnotherFileClosesTheFirst) {
  StartPc();
  InFolder here;
  here.folder.Write("a.txt", "one\r\ntwo\r\n");
  here.folder.Write("b.txt", "three\r\n");
  OpenText("a.txt");
  EXPECT_EQ(ReadLine(), "one");
  OpenText("b.txt");
  EXPECT_EQ(ReadLine(), "three");
  EXPECT_TRUE(AtEnd());
  CloseText();
  // Every handle is free again: as many files open one after another as one likes.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ReadAll("a.txt").size(), 2u);
}

}  // namespace
