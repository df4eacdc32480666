// The real program, headless: the first topic's article, paged, and the
// report when the article is missing.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

std::string LineText(int k) { return "line " + std::to_string(k) + " of the article"; }
std::string Padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

const std::string kHelpLine = "Use UP/DOWN Arrows or PAGEUP/DOWN To Scroll <Esc> or <Enter> to Quit";

// A key for the title picture, Enter for the first topic, then the article.
const char kScript[] = "x Enter snap:a PgDn snap:b Esc Esc";

TEST(HeadlessArticle, TheFirstTopicShowsArrayTxtAndPagesDown) {
  TempFolder folder;
  std::string text;
  for (int k = 1; k <= 40; ++k) text += LineText(k) + "\r\n";
  folder.Write("array.txt", text);
  RunResult run = RunHeadless(folder, kScript);
  EXPECT_EQ(run.status, 0) << run.err;
  Snapshot a = ReadSnapshot(folder, "a"), b = ReadSnapshot(folder, "b");
  ASSERT_TRUE(a.ok);
  ASSERT_TRUE(b.ok);
  for (int k = 1; k <= 18; ++k) {
    EXPECT_EQ(a.rows[size_t(k + 1)], Padded(LineText(k))) << "a, row " << k + 2;
    EXPECT_EQ(b.rows[size_t(k + 1)], Padded(LineText(k + 18))) << "b, row " << k + 2;
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(a.Attr(k + 2, col), 113) << k + 2 << "," << col;
  }
  EXPECT_EQ(a.rows[20], Padded(""));  // row 21
  EXPECT_EQ(a.Text(23, 4, int(kHelpLine.size())), kHelpLine);
  for (int col = 4; col < 4 + int(kHelpLine.size()); ++col) EXPECT_EQ(a.Attr(23, col), 30) << col;
  EXPECT_EQ(a.Attr(23, 3), 113);
}

TEST(HeadlessArticle, AMissingArticleEndsWithTheReportAndStatus1) {
  TempFolder folder;
  RunResult run = RunHeadless(folder, kScript, {folder.path()});  // named: a folder of no file is read as it is
  const std::string report = "File not found in module MAINMOD  at address 1A4C:0152";
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(report + "\n"), std::string::npos) << run.err;
  Snapshot exit = ReadSnapshot(folder, "exit");
  ASSERT_TRUE(exit.ok);
  EXPECT_EQ(exit.rows[1], Padded(report));  // below the cleared first row, in its colours
  EXPECT_EQ(exit.Attr(2, 1), 113);
  EXPECT_EQ(exit.rows[2], Padded(""));  // not at a console: no request for a key
  EXPECT_FALSE(folder.Exists("a.txt"));
}

}  // namespace
