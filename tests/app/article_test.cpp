// The article viewer, run in-process on a test PC: the screen at every wait
// for a key, for articles of different lengths and shapes, and its failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "app/app.h"
#include "app/article.h"
#include "console/console.h"
#include "tables/keys.h"
#include "tests/support/run_program.h"
#include "tests/support/test_pc.h"

namespace {

using Cells = std::vector<uint8_t>;

const uint32_t kUp = KeystrokeOf(keys::kUp, 0), kDown = KeystrokeOf(keys::kDown, 0),
               kPgUp = KeystrokeOf(keys::kPgUp, 0), kPgDn = KeystrokeOf(keys::kPgDn, 0),
               kEsc = KeystrokeOf(keys::kEsc, 0), kEnter = KeystrokeOf(keys::kEnter, 0),
               kEnd = KeystrokeOf(keys::kEnd, 0), kLetter = 0x1E61;

const std::string kHelpLine = "Use UP/DOWN Arrows or PAGEUP/DOWN To Scroll <Esc> or <Enter> to Quit";

// Keeps a copy of the screen each time the program waits for input, that is
// just before each key is handed out.
class ViewerFrontEnd : public TestFrontEnd {
 public:
  void WaitInput(WaitKind kind, int64_t deadline) override {
    screens.push_back(ScreenCells());
    views.push_back({ArticleView().topLine, ArticleView().bottomLine});
    TestFrontEnd::WaitInput(kind, deadline);
  }
  std::vector<Cells> screens;
  std::vector<std::pair<int, int>> views;  // topLine and bottomLine at each wait
};

std::string Row(const Cells& cells, int row) {
  std::string s;
  for (int col = 1; col <= kTextColumns; ++col) s += char(cells[((row - 1) * kTextColumns + col - 1) * 2]);
  return s;
}
int Attr(const Cells& cells, int row, int col) { return cells[((row - 1) * kTextColumns + col - 1) * 2 + 1]; }
std::string Padded(const std::string& s) { return s + std::string(kTextColumns - s.size(), ' '); }

std::string LineText(int k) { return "line " + std::to_string(k) + " of the article"; }

// n numbered lines with CR LF line ends, the last one too.
std::string Numbered(int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += LineText(k) + "\r\n";
  return s;
}

// Rows 3 on show lines first..last, the rest of rows 3 to 21 is blank.
void ExpectView(const Cells& cells, int first, int last, const std::string& where) {
  int row = 3;
  for (int k = first; k <= last; ++k, ++row) EXPECT_EQ(Row(cells, row), Padded(LineText(k))) << where << " row " << row;
  for (; row <= 21; ++row) EXPECT_EQ(Row(cells, row), Padded("")) << where << " row " << row;
}

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPc();
    PcAttachFrontEnd(&fe);
    SetTextScreen();
  }
  void TearDown() override { PcAttachFrontEnd(nullptr); }
  // Shows array.txt with these keys.
  void Show(const std::vector<uint32_t>& keys) {
    fe.keys.assign(keys.begin(), keys.end());
    ShowArticle("array.txt");
  }
  InFolder inFolder;  // the current directory while the test runs
  const TempFolder& folder = inFolder.folder;
  ViewerFrontEnd fe;
};

TEST_F(Viewer, ShowsEighteenLinesAndTheHelpLineAndPagesDown) {
  folder.Write("array.txt", Numbered(40));
  Show({kPgDn, kEsc});
  ASSERT_EQ(fe.screens.size(), 2u);
  const Cells& a = fe.screens[0];
  ExpectView(a, 1, 18, "a");
  ExpectView(fe.screens[1], 19, 36, "b");
  EXPECT_EQ(Row(a, 23), Padded("   " + kHelpLine));
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= kTextColumns; ++col) {
      bool help = row == 23 && col >= 4 && col < 4 + int(kHelpLine.size());
      ASSERT_EQ(Attr(a, row, col), help ? 30 : 113) << row << "," << col;
    }
  for (int row : {1, 2, 22, 24}) EXPECT_EQ(Row(a, row), Padded("")) << row;
  EXPECT_EQ(Row(a, 25), Padded(""));
  EXPECT_EQ(Attr(a, 25, 1), 7);  // before the first article was left row 25 stays black
  EXPECT_EQ(ArticleView().lineCount, 40);
  EXPECT_EQ(Console().viewTop, 1);  // left with the whole screen as the view
  EXPECT_EQ(Console().viewBottom, 25);
}

TEST_F(Viewer, KeysMoveTheViewWithinTheArticle) {
  struct Case {
    int lines;
    std::vector<uint32_t> keys;  // the last one leaves
    std::vector<int> firsts;     // the first line shown before each key
  } cases[] = {
      {5, {kDown, kPgDn, kPgUp, kUp, kLetter, kEnter}, {1, 1, 1, 1, 1, 1}},
      {18, {kDown, kPgDn, kEsc}, {1, 1, 1}},
      {19, {kDown, kDown, kUp, kPgDn, kEsc}, {1, 2, 2, 1, 2}},
      {35, {kPgDn, kPgDn, kPgUp, kEsc}, {1, 18, 18, 1}},
      {36, {kPgDn, kPgUp, kEsc}, {1, 19, 1}},
      {40, {kUp, kEnd, kLetter, kDown, kDown, kPgUp, kEnter}, {1, 1, 1, 1, 2, 3, 1}},
      {40, {kPgDn, kPgDn, kDown, kUp, kEnter}, {1, 19, 23, 23, 22}},
      {0, {kDown, kPgDn, kPgUp, kEsc}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    folder.Write("array.txt", Numbered(c.lines));
    fe.screens.clear();
    fe.views.clear();
    Show(c.keys);
    std::string where = std::to_string(c.lines) + " lines";
    ASSERT_EQ(fe.screens.size(), c.keys.size()) << where;  // Esc and Enter leave at once
    for (size_t i = 0; i < c.firsts.size(); ++i) {
      int shown = std::min(18, c.lines);
      std::string screen = where + " screen " + std::to_string(i);
      ExpectView(fe.screens[i], c.firsts[i], c.firsts[i] + shown - 1, screen);
      EXPECT_EQ(fe.views[i], std::make_pair(c.firsts[i], c.firsts[i] + shown - 1)) << screen;
    }
    EXPECT_TRUE(fe.keys.empty()) << where;
  }
}

TEST_F(Viewer, ALongLineTakesTwoRowsAndTheViewShowsTheLast18) {
  std::string text = std::string(100, 'w') + "\r\n";
  for (int k = 2; k <= 20; ++k) text += LineText(k) + "\r\n";
  folder.Write("array.txt", text);
  Show({kDown, kEsc});
  const Cells& a = fe.screens[0];
  EXPECT_EQ(Row(a, 3), Padded(std::string(20, 'w')));  // the first 80 scrolled out of the top
  for (int k = 2; k <= 18; ++k) EXPECT_EQ(Row(a, k + 2), Padded(LineText(k)));
  EXPECT_EQ(Row(a, 21), Padded(""));
  EXPECT_EQ(Row(a, 2), Padded(""));  // above the view: untouched
  ExpectView(fe.screens[1], 2, 19, "after Down");
}

TEST_F(Viewer, ACtrlZHidesTheRestOfTheFile) {
  folder.Write("array.txt", LineText(1) + "\r\n" + LineText(2) + "\r\n\x1a" + LineText(3) + "\r\n");
  Show({kEsc});
  EXPECT_EQ(ArticleView().lineCount, 2);
  ExpectView(fe.screens[0], 1, 2, "ctrl-z");
}

TEST_F(Viewer, LineFeedsAloneMakeOneLineWhoseLastRowsShow) {
  std::string text;
  for (int k = 1; k <= 30; ++k) text += (k > 1 ? "\n" : "") + LineText(k);
  folder.Write("array.txt", text);
  Show({kDown, kPgDn, kEsc});
  EXPECT_EQ(ArticleView().lineCount, 1);
  ExpectView(fe.screens[0], 13, 30, "line feeds");
  EXPECT_EQ(fe.screens[1], fe.screens[0]);
  EXPECT_EQ(fe.screens[2], fe.screens[0]);
}

TEST_F(Viewer, LinesAfterThe500thAreDropped) {
  folder.Write("array.txt", Numbered(600));
  std::vector<uint32_t> keys(30, kPgDn);
  keys.push_back(kEsc);
  Show(keys);
  EXPECT_EQ(ArticleView().lineCount, 500);
  ExpectView(fe.screens.back(), 483, 500, "last page");
}

TEST_F(Viewer, TheArticlesLinesAreKeptButOnlyTheCurrentOnesShow) {
  folder.Write("array.txt", Numbered(30));
  Show({kEsc});
  folder.Write("array.txt", Numbered(3));
  fe.screens.clear();
  Show({kPgDn, kEsc});
  EXPECT_EQ(ArticleLines[30], LineText(30));
  ExpectView(fe.screens[1], 1, 3, "shorter article");
  EXPECT_EQ(Attr(fe.screens[0], 25, 1), 113);  // the first article was left: row 25 cleared too
}

TEST_F(Viewer, AMissingArticleEndsTheProgramWithTheReport) {
  PcExit exit = EndOf([&] { Show({kEsc}); });
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.message, "File not found in module MAINMOD  at address 1A4C:0152");
  EXPECT_EQ(RowText(1), Padded(""));
  EXPECT_EQ(RowText(2), Padded(exit.message));
  EXPECT_EQ(AttrAt(2, 1), 113);
  EXPECT_TRUE(fe.screens.empty());
}

TEST_F(Viewer, AnArticleTooLargeForTheStringSpaceEndsTheProgram) {
  // 40 lines of 30,000 characters: 1,200,000 bytes, more than the 1 MiB kept for strings.
  std::string line(30000, 's');
  std::string text;
  for (int k = 0; k < 40; ++k) text += line + "\r\n";
  folder.Write("array.txt", text);
  PcExit exit = EndOf([&] { Show({kEsc}); });
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.message, "Out of string space in module MAINMOD  at address 1A4C:0191");

  // What fits is shown: 34 such lines are 1,020,000 bytes.
  text.resize(34 * (line.size() + 2));
  folder.Write("array.txt", text);
  ResetArticleViewer();
  Show({kEsc});
  EXPECT_EQ(ArticleView().lineCount, 34);
}

TEST_F(Viewer, ALineLongerThan32767IsAnIllegalFunctionCall) {
  folder.Write("array.txt", "first\r\n" + std::string(40000, 'x') + "\r\n");
  PcExit exit = EndOf([&] { Show({kEsc}); });
  EXPECT_EQ(exit.message, "Illegal function call in module MAINMOD  at address 1A4C:0187");
}

}  // namespace
