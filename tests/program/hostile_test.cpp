// Hostile files as a reader meets them: the issue's folder with one article
// or the title picture replaced by something that is no article or no
// picture, run headless through the menu. None may hang, crash or hold
// memory without bound: an article ends with the report that fits it or is
// shown as its bytes say; a picture leaves the title screen blank or drawn
// up to where it went wrong, and the menu follows.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/run_program.h"
#include "render/gifwriter.h"

namespace {

// ---------------------------------------------------------------------------
// Running the program with a bound on its time: a hang is a failure, not a
// stuck test. Its peak memory is kept too.
constexpr int kLongestRun = 60;           // seconds before the run counts as hung
constexpr long kMostMemory = 512L << 10;  // kilobytes of peak memory a run may take

struct Outcome {
  int status = -1;    // exit status, or 128 + signal
  bool hung = false;  // killed at kLongestRun
  long peakKb = 0;    // peak resident memory
  std::string err;    // standard error
};

// asUser: the user id to run as, when this test runs as root; -1 for none.
Outcome RunBounded(const TempFolder& folder, const std::string& script, int asUser = -1) {
  const std::string errPath = folder.path() + "/.stderr";
  pid_t child = fork();
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY), out = open("/dev/null", O_WRONLY),
        err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.path().c_str()) != 0) _exit(120);
    if (asUser >= 0 && (setgid(gid_t(asUser)) != 0 || setuid(uid_t(asUser)) != 0)) _exit(122);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    execl(BCNEWS_BINARY, BCNEWS_BINARY, "--headless", "--keys", script.c_str(), "--snap-dir", folder.path().c_str(),
          static_cast<char*>(nullptr));
    _exit(121);
  }
  Outcome run;
  if (child < 0) return run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLongestRun);
  int raw = 0;
  struct rusage usage = {};
  while (wait4(child, &raw, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      run.hung = true;
      kill(child, SIGKILL);
      wait4(child, &raw, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.peakKb = usage.ru_maxrss;
  run.err = WithoutNotes(folder.Read(".stderr"));
  unlink(errPath.c_str());
  return run;
}

void ExpectBounded(const Outcome& run, const std::string& what) {
  EXPECT_FALSE(run.hung) << what << ": still running after " << kLongestRun << " s";
  EXPECT_LT(run.peakKb, kMostMemory) << what << ": peak memory in KiB";
}

// ---------------------------------------------------------------------------
// The issue's folder.

// The article replaced: the fifth topic's. The script: a key for the title
// picture, four Downs and Enter in the menu.
const std::string kArticle = "variable.txt";
const std::string kToArticle = "x Down Down Down Down Enter ";

const std::string kHelpLine = "Use UP/DOWN Arrows or PAGEUP/DOWN To Scroll <Esc> or <Enter> to Quit";
const std::string kMenuHint = "Use Up or Down arrow to scroll thru PickList <Tab> or <Enter> to select";

std::string Padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

bool BlankRow(const Snapshot& s, int row, int attr) {
  for (int c = 1; c <= 80; ++c)
    if (s.Text(row, c, 1) != " " || s.Attr(row, c) != attr) return false;
  return true;
}

// The article screen's frame: rows 1, 2, 22 and 24 light grey blanks, row 23
// the help line, whatever the article's bytes did in the view.
void ExpectArticleFrame(const Snapshot& s, const std::string& what) {
  ASSERT_TRUE(s.ok) << what;
  for (int row : {1, 2, 22, 24}) EXPECT_TRUE(BlankRow(s, row, 113)) << what << ", row " << row;
  EXPECT_EQ(s.rows[22], Padded("   " + kHelpLine)) << what;
  EXPECT_EQ(s.Attr(23, 4), 30) << what;
}

bool ScreenHolds(const Snapshot& s, const std::string& text) {
  for (const std::string& row : s.rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// A file of the size given, of holes but for the bytes at its start.
void WriteSparse(const TempFolder& folder, const std::string& name, const std::string& start, off_t size) {
  folder.Write(name, start);
  ASSERT_EQ(truncate((folder.path() + "/" + name).c_str(), size), 0);
}

std::string Lines(int n, const std::string& prefix) {
  std::string s;
  for (int k = 1; k <= n; ++k) s += prefix + std::to_string(k) + "\r\n";
  return s;
}

// ---------------------------------------------------------------------------
// Articles that are no article: each ends the program with its report.

struct ReportCase {
  const char* what;
  std::function<void(const TempFolder&)> make;  // puts the article in place
  const char* message;                          // the report's message
};

TEST(HostileArticle, WhatIsNoArticleEndsWithTheReportThatFitsIt) {
  const std::string path = kArticle;
  const ReportCase cases[] = {
      {"a folder", [&](const TempFolder& f) { ASSERT_EQ(mkdir((f.path() + "/" + path).c_str(), 0755), 0); },
       "Path/File access error"},
      {"a FIFO with no writer",
       [&](const TempFolder& f) { ASSERT_EQ(mkfifo((f.path() + "/" + path).c_str(), 0644), 0); },
       "Path/File access error"},
      {"a link to /dev/zero",
       [&](const TempFolder& f) { ASSERT_EQ(symlink("/dev/zero", (f.path() + "/" + path).c_str()), 0); },
       "Path/File access error"},
      {"a link to /dev/urandom",
       [&](const TempFolder& f) { ASSERT_EQ(symlink("/dev/urandom", (f.path() + "/" + path).c_str()), 0); },
       "Path/File access error"},
      {"a link to nowhere",
       [&](const TempFolder& f) { ASSERT_EQ(symlink("missing.txt", (f.path() + "/" + path).c_str()), 0); },
       "File not found"},
      // Zero bytes are dropped, but a run of them counts as a line: no need to read a GiB of them.
      {"1 GiB of zero bytes (sparse)", [&](const TempFolder& f) { WriteSparse(f, path, "", off_t(1) << 30); },
       "Illegal function call"},
      {"1 GiB whose lines of 4 KiB outgrow the string space",
       [&](const TempFolder& f) {
         std::string start;
         for (int k = 0; k < 300; ++k) start += std::string(4095, char('a' + k % 26)) + "\r";
         WriteSparse(f, path, start, off_t(1) << 30);
       },
       "Out of string space"},
      {"a line of 40,000 characters",
       [&](const TempFolder& f) { f.Write(path, "short\r\n" + std::string(40000, 'x') + "\r\n"); },
       "Illegal function call"},
  };
  for (const ReportCase& c : cases) {
    TempFolder folder;
    CopySampleIssue(folder, kArticle);
    c.make(folder);
    Outcome run = RunBounded(folder, kToArticle + "snap:view Esc Esc");
    ExpectBounded(run, c.what);
    const std::string report = std::string(c.message) + " in module MAINMOD  at address 1A4C:";
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.err;
    EXPECT_EQ(run.err.rfind(report, 0), 0u) << c.what << "\n" << run.err;
    EXPECT_FALSE(folder.Exists("view.txt")) << c.what << ": the article was shown";
    Snapshot exit = ReadSnapshot(folder, "exit");
    EXPECT_TRUE(exit.ok && ScreenHolds(exit, report)) << c.what;
  }
}

TEST(HostileArticle, AFileLockedByAnotherProgramIsPermissionDenied) {
  TempFolder folder;
  CopySampleIssue(folder);
  // This test is the other program: it holds a write lock on the whole file.
  int fd = open((folder.path() + "/" + kArticle).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
  Outcome run = RunBounded(folder, kToArticle + "snap:view Esc Esc");
  close(fd);
  ExpectBounded(run, "locked");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("Permission denied in module MAINMOD  at address 1A4C:0152", 0), 0u) << run.err;
}

TEST(HostileArticle, AnUnreadableFileIsAnAccessError) {
  TempFolder folder;
  CopySampleIssue(folder);
  ASSERT_EQ(chmod((folder.path() + "/" + kArticle).c_str(), 0), 0);
  // Root reads a file of mode 000 all the same: then the program runs as nobody.
  const int nobody = 65534;
  int asUser = geteuid() == 0 ? nobody : -1;
  if (asUser >= 0) {
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
  }
  Outcome run = RunBounded(folder, kToArticle + "Esc Esc", asUser);
  if (asUser >= 0 && (run.status == 121 || run.status == 122)) GTEST_SKIP() << "cannot run the program as nobody here";
  ExpectBounded(run, "unreadable");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("Path/File access error in module MAINMOD  at address 1A4C:0152", 0), 0u) << run.err;
}

// ---------------------------------------------------------------------------
// Odd files that are still text: shown as the reading rules say.

TEST(HostileArticle, BinaryGarbageIsShownInsideTheViewAndTheMenuFollows) {
  std::string garbage;
  uint32_t x = 12345;
  while (garbage.size() < 65536) {
    x = x * 1103515245u + 12345u;
    char c = char(x >> 16);
    if (c != 26) garbage += c;  // a Ctrl-Z would end the article at once
  }
  TempFolder folder;
  CopySampleIssue(folder, kArticle);
  folder.Write(kArticle, garbage);
  Outcome run = RunBounded(
      folder, kToArticle + "snap:top PgDn Down PgDn PgDn PgDn PgDn snap:down Up PgUp snap:up Esc snap:menu Esc");
  ExpectBounded(run, "garbage");
  EXPECT_EQ(run.status, 0) << run.err;
  ExpectArticleFrame(ReadSnapshot(folder, "top"), "top");
  ExpectArticleFrame(ReadSnapshot(folder, "down"), "down");
  ExpectArticleFrame(ReadSnapshot(folder, "up"), "up");
  Snapshot menu = ReadSnapshot(folder, "menu");
  ASSERT_TRUE(menu.ok);
  EXPECT_EQ(menu.Text(3, 5, int(kMenuHint.size())), kMenuHint);
}

TEST(HostileArticle, OfMoreThan500LinesTheFirst500AreShown) {
  TempFolder folder;
  CopySampleIssue(folder, kArticle);
  folder.Write(kArticle, Lines(600, "line "));
  std::string pages;
  for (int i = 0; i < 40; ++i) pages += "PgDn ";
  Outcome run = RunBounded(folder, kToArticle + pages + "snap:end Down snap:still Esc Esc");
  ExpectBounded(run, "600 lines");
  EXPECT_EQ(run.status, 0) << run.err;
  Snapshot end = ReadSnapshot(folder, "end"), still = ReadSnapshot(folder, "still");
  ExpectArticleFrame(end, "end");
  for (int k = 483; k <= 500; ++k) EXPECT_EQ(end.rows[size_t(k - 483 + 2)], Padded("line " + std::to_string(k)));
  EXPECT_EQ(end.rows, still.rows);  // Down at line 500 moves nothing
}

TEST(HostileArticle, LineEndsOfOtherSystemsAndALeadingCtrlZ) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> rows;  // rows 3 onwards after Enter, and again after Down and PgDn
  } cases[] = {
      {"carriage returns alone", "one\rtwo\rthree", {"one", "two", "three", ""}},
      // One line whose line feeds start new rows; it is its own last page.
      {"line feeds alone", "l1\nl2\nl3\n", {"l1", "l2", "l3", "", ""}},
      {"a leading Ctrl-Z", "\x1a" + Lines(30, "hidden "), {"", "", ""}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    CopySampleIssue(folder, kArticle);
    folder.Write(kArticle, c.bytes);
    Outcome run = RunBounded(folder, kToArticle + "snap:first Down PgDn snap:moved Esc Esc");
    ExpectBounded(run, c.what);
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.err;
    for (const char* name : {"first", "moved"}) {
      Snapshot s = ReadSnapshot(folder, name);
      ExpectArticleFrame(s, c.what);
      if (!s.ok) continue;
      for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(s.rows[2 + i], Padded(c.rows[i])) << c.what << ", " << name;
    }
  }
}

// ---------------------------------------------------------------------------
// Title pictures that are no picture: the screen stays blank, or shows the
// rows drawn before the fault, and the menu follows.

// The graphics snapshot's pixels, 320 by 200; empty if there is none.
std::vector<uint8_t> TitlePixels(const TempFolder& folder) {
  const std::string header = "P5\n320 200\n255\n";
  std::string pgm = folder.Read("title.pgm");
  if (pgm.size() != header.size() + 64000 || pgm.compare(0, header.size(), header) != 0) return {};
  return std::vector<uint8_t>(pgm.begin() + long(header.size()), pgm.end());
}

// Runs the program with the title picture in place; true when the title
// screen was shown and the menu followed. The title's pixels land in *pixels.
void RunTitle(const TempFolder& folder, const std::string& what, std::vector<uint8_t>* pixels) {
  Outcome run = RunBounded(folder, "snap:title x snap:menu Esc");
  ExpectBounded(run, what);
  EXPECT_EQ(run.status, 0) << what << "\n" << run.err;
  *pixels = TitlePixels(folder);
  EXPECT_EQ(pixels->size(), 64000u) << what << ": no title screen";
  Snapshot menu = ReadSnapshot(folder, "menu");
  EXPECT_TRUE(menu.ok && menu.Text(3, 5, int(kMenuHint.size())) == kMenuHint) << what << ": no menu";
}

// A small picture whose pixels are never 0, so that a drawn pixel shows.
constexpr int kWidth = 9, kHeight = 5;
uint8_t PixelAt(int x, int y) { return uint8_t(1 + (x + 3 * y) % 3); }

GifPicture SmallPicture() {
  GifPicture p;
  p.width = kWidth, p.height = kHeight;
  p.globalColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) p.pixels.push_back(PixelAt(x, y));
  return p;
}

// Rows of the small picture drawn at the top left, whole and from the top;
// the rest of the screen blank. Returns the rows drawn, or -1.
int DrawnRows(const std::vector<uint8_t>& pixels) {
  if (pixels.size() != 64000) return -1;
  int rows = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      uint8_t shown = pixels[size_t(y) * 320 + x];
      bool inside = x < kWidth && y < kHeight;
      if (inside && x == 0 && shown != 0 && y == rows) ++rows;
      if (shown != (inside && y < rows ? PixelAt(x, y) : 0)) return -1;
    }
  return rows;
}

TEST(HostilePicture, WhatIsNoPictureLeavesTheTitleBlankAndTheMenuFollows) {
  GifPicture noWidth = SmallPicture();
  noWidth.width = 0;
  noWidth.pixels.clear();
  struct Case {
    std::string what;
    std::function<void(const TempFolder&)> make;
    int rows;  // rows of the small picture drawn, or -1: any of them, whole and from the top
  } cases[] = {
      {"a folder", [](const TempFolder& f) { ASSERT_EQ(mkdir((f.path() + "/news.gif").c_str(), 0755), 0); }, 0},
      {"a FIFO with no writer",
       [](const TempFolder& f) { ASSERT_EQ(mkfifo((f.path() + "/news.gif").c_str(), 0644), 0); }, 0},
      {"a link to /dev/zero",
       [](const TempFolder& f) { ASSERT_EQ(symlink("/dev/zero", (f.path() + "/news.gif").c_str()), 0); }, 0},
      {"1 GiB of zero bytes (sparse)", [](const TempFolder& f) { WriteSparse(f, "news.gif", "", off_t(1) << 30); }, 0},
      {"an image of width 0", [&](const TempFolder& f) { f.Write("news.gif", WriteGif(noWidth)); }, 0},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (int m : {0, 1, 12}) {
    // The minimum code size follows the header, the 4 colours and the image descriptor.
    std::string bytes = WriteGif(SmallPicture());
    const size_t at = 13 + 4 * 3 + 10;
    ASSERT_EQ(bytes[at], 2);
    bytes[at] = char(m);
    all.push_back(
        {"minimum code size " + std::to_string(m), [bytes](const TempFolder& f) { f.Write("news.gif", bytes); }, -1});
  }
  GifPicture huge = SmallPicture();
  huge.screenWidth = huge.screenHeight = 65535;
  all.push_back({"a logical screen of 65535 by 65535",
                 [huge](const TempFolder& f) { f.Write("news.gif", WriteGif(huge)); }, kHeight});
  for (const Case& c : all) {
    TempFolder folder;
    CopySampleIssue(folder, "news.gif");
    c.make(folder);
    std::vector<uint8_t> pixels;
    RunTitle(folder, c.what, &pixels);
    int rows = DrawnRows(pixels);
    if (c.rows >= 0) EXPECT_EQ(rows, c.rows) << c.what;
    else EXPECT_GE(rows, 0) << c.what << ": pixels drawn that are not the picture's";
  }
}

TEST(HostilePicture, APictureCutShortShowsTheRowsBeforeTheCut) {
  const std::string whole = WriteGif(SmallPicture());
  int lastRows = 0;
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::string what = "cut after " + std::to_string(cut) + " of " + std::to_string(whole.size()) + " bytes";
    TempFolder folder;
    CopySampleIssue(folder, "news.gif");
    folder.Write("news.gif", whole.substr(0, cut));
    std::vector<uint8_t> pixels;
    RunTitle(folder, what, &pixels);
    int rows = DrawnRows(pixels);
    EXPECT_GE(rows, lastRows) << what << ": fewer rows than from a shorter file";
    lastRows = std::max(rows, lastRows);
  }
  EXPECT_EQ(lastRows, kHeight);  // the whole file draws the whole picture
}

}  // namespace
