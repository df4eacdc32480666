// The main menu as the real program shows it, run headless on the bundled
// sample issue: its screen, its fifteen topics and what each one opens, the
// keys it discards, how it ends, and row 25 before and after an article.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"

namespace {

std::string Repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key + " ";
  return s;
}

// The keys that pick topic n from the first one.
std::string Choose(int n) { return Repeat("Down", n) + "Enter "; }

// The keys that leave topic n again: Esc for an article, a press at each of a page's waits.
std::string Leave(int n) { return n == 11 ? "a a a a " : (n == 12 || n == 14) ? "a " : "Esc "; }

// The issue's articles (no title picture) in a fresh folder, less one file if named.
void CopyIssue(const TempFolder& folder, const char* except = nullptr) {
  for (const MenuTopic& t : kMenuTopics)
    if (t.file && (!except || std::string(t.file) != except)) folder.CopyIn(IssueFolder() + "/" + t.file, t.file);
}

// Runs the keys in a fresh copy of the issue's articles, which must end well;
// *snap is the snapshot of the name, read back.
void RunInIssue(const char* keys, const char* name, Snapshot* snap) {
  TempFolder folder;
  CopyIssue(folder);
  RunResult r = RunHeadless(folder, keys);
  ASSERT_EQ(r.status, 0) << r.err;
  *snap = ReadSnapshot(folder, name);
  ASSERT_TRUE(snap->ok);
}

std::string FirstLine(const char* file) {
  std::ifstream in(IssueFolder() + "/" + file, std::ios::binary);
  std::string line;
  std::getline(in, line, '\r');
  return line;
}

std::string Padded(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }

bool BlankRow(const Snapshot& s, int row, int attr) {
  for (int c = 1; c <= 80; ++c)
    if (s.Text(row, c, 1) != " " || s.Attr(row, c) != attr) return false;
  return true;
}

bool SameRows(const Snapshot& a, const Snapshot& b, int from, int to) {
  for (int r = from; r <= to; ++r)
    if (a.rows[r - 1] != b.rows[r - 1] || a.attrs[r - 1] != b.attrs[r - 1]) return false;
  return true;
}

TEST(Menu, ScreenAfterTheTitlePicture) {
  TempFolder folder;
  CopyIssue(folder);
  RunResult r = RunHeadless(folder, "snap:title x snap:menu " + Repeat("Down", 14) + "snap:last Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  // First the graphics screen (blank: the folder has no picture) until a key.
  EXPECT_TRUE(folder.Exists("title.pgm"));
  EXPECT_FALSE(folder.Exists("title.txt"));
  Snapshot m = ReadSnapshot(folder, "menu"), last = ReadSnapshot(folder, "last");
  ASSERT_TRUE(m.ok && last.ok);

  // The two lines on the blue screen.
  EXPECT_EQ(m.Text(3, 5, 71), "Use Up or Down arrow to scroll thru PickList <Tab> or <Enter> to select");
  for (int c = 5; c < 5 + 71; ++c) EXPECT_EQ(m.Attr(3, c), 31) << c;
  for (int c = 5; c < 5 + 70; ++c) EXPECT_EQ(m.Attr(23, c), 30) << c;
  EXPECT_NE(m.Text(23, 5, 1), " ");
  EXPECT_NE(m.Text(23, 74, 1), " ");
  for (int c = 1; c <= 80; ++c) {
    bool besideTheNotice = c < 5 || c >= 75;
    EXPECT_TRUE(!besideTheNotice || (m.Text(23, c, 1) == " " && m.Attr(23, c) == 16)) << c;
  }
  for (int row : {1, 2, 4, 22, 24}) EXPECT_TRUE(BlankRow(m, row, 16)) << row;

  // The dialog: columns 10 to 68 on rows 5 to 20, its shadow in dark grey.
  EXPECT_EQ(m.Text(5, 10, 1), "\xDA");
  EXPECT_EQ(m.Text(5, 68, 1), "\xBF");
  EXPECT_EQ(m.Text(20, 10, 1), "\xC0");
  EXPECT_EQ(m.Text(20, 68, 1), "\xD9");
  EXPECT_EQ(m.Text(5, 36, 10), " PickList ");
  EXPECT_EQ(m.Text(7, 15, 51), "Brightcode August '94 Issue Vol 1   < ESC to QUIT >");
  EXPECT_EQ(m.Text(11, 59, 2), "OK");
  EXPECT_EQ(m.Text(17, 57, 6), "Cancel");
  for (int row = 6; row <= 21; ++row) EXPECT_EQ(m.Attr(row, 69), 8) << row;
  for (int c = 11; c <= 69; ++c) EXPECT_EQ(m.Attr(21, c), 8) << c;
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(m.Attr(12, c), 16) << c;

  // The fifteen topics, nine at a time: the first nine, then after fourteen
  // Downs the last nine; the highlight on the first, then on the last.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(m.Text(10 + i, 15, 35), Padded(kMenuTopics[i].text, 35)) << i;
    EXPECT_EQ(last.Text(10 + i, 15, 35), Padded(kMenuTopics[6 + i].text, 35)) << 6 + i;
  }
  for (int c = 14; c <= 50; ++c) {
    EXPECT_EQ(m.Attr(10, c), 14) << c;
    EXPECT_EQ(m.Attr(11, c), 126) << c;
    EXPECT_EQ(last.Attr(18, c), 14) << c;
  }

  // Row 25 is as the switch to the text screen left it: blank and black.
  EXPECT_TRUE(BlankRow(m, 25, 0) || BlankRow(m, 25, 7));
}

TEST(Menu, EscOrCancelEndsWithABlankBlueScreen) {
  for (const char* keys : {"x Esc", "x Tab Tab Enter", "x Down Tab Esc"}) {
    SCOPED_TRACE(keys);
    Snapshot end;
    ASSERT_NO_FATAL_FAILURE(RunInIssue(keys, "exit", &end));
    for (int row = 1; row <= 24; ++row) EXPECT_TRUE(BlankRow(end, row, 0x10)) << row;
    // No article was left, so row 25 was never in the view.
    EXPECT_TRUE(BlankRow(end, 25, 0) || BlankRow(end, 25, 7));
  }
}

TEST(Menu, AnArticleAndBackThenRow25IsClearedWithTheRest) {
  TempFolder folder;
  CopyIssue(folder);
  RunResult r = RunHeadless(folder, "x snap:menu Enter snap:article Esc snap:back Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  Snapshot menu = ReadSnapshot(folder, "menu"), article = ReadSnapshot(folder, "article"),
           back = ReadSnapshot(folder, "back"), end = ReadSnapshot(folder, "exit");
  ASSERT_TRUE(menu.ok && article.ok && back.ok && end.ok);
  EXPECT_EQ(article.Text(3, 1, 80), Padded(FirstLine("array.txt"), 80));
  // The same menu with the highlight back on the first topic, and row 25
  // now blue like the rest.
  EXPECT_TRUE(SameRows(menu, back, 1, 24));
  EXPECT_TRUE(BlankRow(back, 25, 16));
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(BlankRow(end, row, 0x10)) << row;
}

TEST(Menu, KeysTypedDuringAnArticleOrAPageDoNotMoveIt) {
  // Each leaves Down Down Enter behind; the menu must throw them away.
  const char* scripts[] = {
      "x Enter { PgDn Esc Down Down Enter } snap:menu Esc",
      "x Down Down Down Down Down Down Down Down Down Down Down Down Enter "
      "{ Down Down Enter } snap:menu Esc",
      "x Down Down Down Down Down Down Down Down Down Down Down Down Down Down Enter "
      "{ Down Down Enter } snap:menu Esc",
  };
  for (const char* keys : scripts) {
    SCOPED_TRACE(keys);
    Snapshot m;
    ASSERT_NO_FATAL_FAILURE(RunInIssue(keys, "menu", &m));
    EXPECT_EQ(m.Text(3, 5, 20), "Use Up or Down arrow");
    EXPECT_EQ(m.Text(10, 15, 26), kMenuTopics[0].text);
    EXPECT_EQ(m.Attr(10, 14), 14);
    EXPECT_EQ(m.Attr(12, 14), 126);
  }
}

TEST(Menu, EveryArticleTopicShowsItsOwnFile) {
  TempFolder folder;
  CopyIssue(folder);
  std::string keys = "x ";
  for (int n = 0; n < 15; ++n)
    if (kMenuTopics[n].file) keys += Choose(n) + "snap:topic" + std::to_string(n) + " " + Leave(n);
  RunResult r = RunHeadless(folder, keys + "Esc");
  ASSERT_EQ(r.status, 0) << r.err;
  for (int n = 0; n < 15; ++n) {
    if (!kMenuTopics[n].file) continue;
    SCOPED_TRACE(kMenuTopics[n].file);
    Snapshot s = ReadSnapshot(folder, "topic" + std::to_string(n));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.Text(3, 1, 80), Padded(FirstLine(kMenuTopics[n].file), 80));
    EXPECT_EQ(s.Attr(3, 1), 113);
  }
}

TEST(Menu, AMissingArticleEndsTheProgramOnlyWhenItsTopicIsChosen) {
  TempFolder folder;
  CopyIssue(folder, "array.txt");
  // Every other topic first, articles and pages, then the same menu as at
  // the start, then the missing one.
  std::string keys = "x snap:first " + Repeat("Down", 14) + "snap:firstLast " + Repeat("Up", 14);
  for (int n = 1; n < 15; ++n) keys += Choose(n) + Leave(n);
  keys += "snap:again " + Repeat("Down", 14) + "snap:againLast " + Repeat("Up", 14) + "Enter";
  RunResult r = RunHeadless(folder, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("File not found"), std::string::npos) << r.err;

  Snapshot first = ReadSnapshot(folder, "first"), again = ReadSnapshot(folder, "again");
  Snapshot firstLast = ReadSnapshot(folder, "firstLast"), againLast = ReadSnapshot(folder, "againLast");
  ASSERT_TRUE(first.ok && again.ok && firstLast.ok && againLast.ok);
  EXPECT_TRUE(SameRows(first, again, 1, 24));
  EXPECT_TRUE(SameRows(firstLast, againLast, 1, 24));

  Snapshot end = ReadSnapshot(folder, "exit");
  ASSERT_TRUE(end.ok);
  std::string screen;
  for (const std::string& row : end.rows) screen += row;
  EXPECT_NE(screen.find("File not found in module MAINMOD  at address "), std::string::npos);
}

}  // namespace
