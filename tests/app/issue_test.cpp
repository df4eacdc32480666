// The bundled sample issue: the twelve article files under their exact names,
// plain code page 437 text that exercises every path of the article viewer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

std::string ReadIssueFile(const std::string& name, bool* found) {
  std::ifstream in(IssueFolder() + "/" + name, std::ios::binary);
  *found = bool(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Article {
  std::string name;
  std::string bytes;               // the whole file
  std::vector<std::string> lines;  // the lines before the end mark, without their CR LF
};

std::vector<Article> LoadIssue() {
  std::vector<Article> issue;
  for (const MenuTopic& topic : kMenuTopics) {
    if (!topic.file) continue;
    const char* name = topic.file;
    bool found = false;
    Article a{name, ReadIssueFile(name, &found), {}};
    EXPECT_TRUE(found) << name;
    std::string text = a.bytes.substr(0, a.bytes.find('\x1a'));
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      a.lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    issue.push_back(a);
  }
  return issue;
}

// Columns a line takes in the view, with tab stops every 8 columns.
int ShownWidth(const std::string& line) {
  int col = 0;
  for (char c : line) col = c == '\t' ? (col / 8 + 1) * 8 : col + 1;
  return col;
}

TEST(SampleIssue, EveryArticleIsPlainTextWithCrLfLineEnds) {
  for (const Article& a : LoadIssue()) {
    SCOPED_TRACE(a.name);
    ASSERT_FALSE(a.bytes.empty());
    size_t mark = a.bytes.find('\x1a');
    // A Ctrl-Z, where there is one, is the last byte and follows a line end.
    if (mark != std::string::npos) {
      EXPECT_EQ(mark, a.bytes.size() - 1);
      EXPECT_EQ(a.bytes.substr(mark - 2, 2), "\r\n");
    }
    std::string text = a.bytes.substr(0, mark);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char c = text[i];
      if (c == '\r') EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at " << i;
      else if (c == '\n') EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at " << i;
      else EXPECT_TRUE(c == '\t' || c >= 32) << "control byte " << int(c) << " at " << i;
    }
    for (size_t n = 0; n < a.lines.size(); ++n) {
      EXPECT_LE(a.lines[n].size(), 80u) << "line " << n + 1;
      EXPECT_LE(ShownWidth(a.lines[n]), 80) << "line " << n + 1;
    }
  }
}

TEST(SampleIssue, TogetherTheArticlesExerciseTheViewer) {
  int shortOnes = 0, longOnes = 0, withTabs = 0, withBoxes = 0, withEndMark = 0;
  for (const Article& a : LoadIssue()) {
    (a.lines.size() <= 18 ? shortOnes : longOnes) += 1;
    EXPECT_LE(a.lines.size(), 500u) << a.name;
    if (a.bytes.find('\t') != std::string::npos) ++withTabs;
    if (a.bytes.find('\x1a') != std::string::npos) ++withEndMark;
    for (unsigned char c : a.bytes)
      if (c >= 0xB3 && c <= 0xDA) {
        ++withBoxes;
        break;
      }
  }
  EXPECT_GE(shortOnes, 1);  // one page or less: no key moves it
  EXPECT_GT(longOnes, 6);   // most scroll
  EXPECT_GE(withTabs, 2);
  EXPECT_GE(withBoxes, 1);  // drawn with the code page's box characters
  EXPECT_GE(withEndMark, 1);
}

}  // namespace
