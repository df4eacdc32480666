// The error report: its five messages, its text on the screen and on standard
// error, the wait for a key at the console, and the memory kept for strings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "console/console.h"
#include "tests/support/run_program.h"
#include "tests/support/test_pc.h"

namespace {

// The text must fit in one row: for more than 80 characters the unsigned subtraction wraps to a
// huge count and the string constructor throws.
std::string Padded(const std::string& s) { return s + std::string(kTextColumns - s.size(), ' '); }

// Takes the place of the front end from StartPc where a test needs the report to ask for a key and
// wait; with the usual one the report ends without asking.
class ConsoleFrontEnd : public TestFrontEnd {
 public:
  bool IsConsole() override { return true; }
};

// The folder member is built before SetUp runs and lasts until the test ends, so relative names
// such as missing.txt are looked up in that folder.
class ErrorReport : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPc();
    SetTextScreen();
  }
  InFolder here;
};

TEST_F(ErrorReport, TheReportTextIsFixed) {
  // The module name fills eight columns before the space that follows it: MAINMOD gets one blank
  // of padding, ENTRY three. Segment and offset are four hex digits each, so 0x000A gives 000A.
  EXPECT_EQ(ErrorReportText(RunError::FileNotFound, kSiteOpenText),
            "File not found in module MAINMOD  at address 1A4C:0152");
  EXPECT_EQ(ErrorReportText(RunError::OutOfStringSpace, ErrorSite{"ENTRY", 0xBEEF, 0x000A}),
            "Out of string space in module ENTRY    at address BEEF:000A");
}

TEST_F(ErrorReport, ExtendedErrorsGiveTheirMessages) {
  struct Case {
    int code;
    const char* message;
  } cases[] = {
      {2, "File not found"},         {3, "File not found"},     {4, "File not found"},     {31, "File not found"},
      {5, "Path/File access error"}, {32, "Permission denied"}, {33, "Permission denied"},
  };
  // The messages are C strings, so STREQ compares their characters; EXPECT_EQ would compare the
  // pointers.
  for (const Case& c : cases) EXPECT_STREQ(ErrorMessage(RunErrorOfCode(c.code)), c.message) << c.code;
  EXPECT_STREQ(ErrorMessage(RunError::IllegalFunctionCall), "Illegal function call");
  EXPECT_STREQ(ErrorMessage(RunError::OutOfStringSpace), "Out of string space");
}

TEST_F(ErrorReport, AMissingFileIsReportedOnTheScreenAndEndsWithStatus1) {
  SetColour(1, 7);
  ClearView();
  PrintLine("before");
  PcExit exit = EndOf([] { OpenText("missing.txt"); });
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.message, "File not found in module MAINMOD  at address 1A4C:0152");
  EXPECT_EQ(RowText(1), Padded("before"));
  EXPECT_EQ(RowText(2), Padded(""));  // the report begins with a line end
  EXPECT_EQ(RowText(3), Padded(exit.message));
  EXPECT_EQ(RowText(4), Padded(""));  // not the console: no request for a key
  // Foreground 1 on background 7 gives 7 * 16 + 1 = 113: the report prints in the colour that was
  // set.
  EXPECT_EQ(AttrAt(3, 1), 113);
  EXPECT_EQ(Console().row, 4);
}

TEST_F(ErrorReport, OpenFailuresByCause) {
  mkdir("folder.txt", 0755);  // not a file: access refused
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"missing.txt", "File not found"},
      {"nofolder/a.txt", "File not found"},
      {"", "File not found"},
      {"folder.txt", "Path/File access error"},
  };
  for (const Case& c : cases) {
    PcExit exit = EndOf([&] { OpenText(c.name); });
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.message, std::string(c.message) + " in module MAINMOD  at address 1A4C:0152") << c.name;
  }
}

TEST_F(ErrorReport, AFileLockedByAnotherProgramIsPermissionDenied) {
  here.folder.Write("locked.txt", "text\r\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // Record locks belong to a process and never conflict within it, so the lock has to be held by a
  // second process.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the other program: holds a write lock until killed
    int fd = open("locked.txt", O_RDWR);
    struct flock lock = {};
    // The zeroed start and length make the lock run from the first byte to the end of the file,
    // whatever its size.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    char ok = (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char ok = 0;
  // Blocks until the child has tried for its lock; without this the file could be opened before it
  // is locked.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  PcExit exit = EndOf([] { OpenText("locked.txt"); });
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // Checked only after the child is killed and reaped, so a failed lock leaves no process behind.
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(exit.message, "Permission denied in module MAINMOD  at address 1A4C:0152");
}

TEST_F(ErrorReport, ALineLongerThan32767IsAnIllegalFunctionCall) {
  here.folder.Write("long.txt", "short\r\n" + std::string(kLongestLine + 1, 'x'));
  OpenText("long.txt");
  EXPECT_EQ(ReadLine(), "short");
  PcExit exit = EndOf([] { ReadLine(); });
  EXPECT_EQ(exit.status, 1);
  // The offset differs from that of an open failure, since this error arises at the read.
  EXPECT_EQ(exit.message, "Illegal function call in module MAINMOD  at address 1A4C:0187");
  EXPECT_TRUE(AtEnd());  // the report closed the file
}

TEST_F(ErrorReport, TheStringSpaceHoldsExactlyItsBudget) {
  // Runs outside EndOf, as exactly the full budget must return normally; one more ends the
  // program.
  CheckStringSpace(kStringSpace, kSiteStoreLine);
  PcExit exit = EndOf([] { CheckStringSpace(kStringSpace + 1, kSiteStoreLine); });
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.message, "Out of string space in module MAINMOD  at address 1A4C:0191");
}

TEST_F(ErrorReport, KeepsTheColoursOnTheScreenAndScrollsTheWholeScreen) {
  FillScreenPattern();
  std::vector<uint8_t> before = ScreenCells();
  SetView(20, 24);
  for (int i = 0; i < 4; ++i) PrintLine("x");  // the cursor on row 24
  PcExit exit = EndOf([] { OpenText("missing.txt"); });
  // Line end to row 25, the text there, then a line end that scrolls rows 1 to 25.
  EXPECT_EQ(TextAt(24, 1, int(exit.message.size())), exit.message);
  // Row 25 starts at cell 24 * 80 = 1920, two bytes a cell with the attribute second, so column 1
  // has its attribute at byte 3841. The text was written there with those attributes kept, and
  // both moved up to row 24.
  for (int col = 1; col <= int(exit.message.size()); ++col)
    EXPECT_EQ(AttrAt(24, col), before[((24 * kTextColumns) + col - 1) * 2 + 1]) << col;
  EXPECT_EQ(CharAt(1, 1), before[kTextColumns * 2]);  // row 2 moved up to row 1
  EXPECT_EQ(RowText(25), Padded(""));
}

TEST_F(ErrorReport, AtTheConsoleItWaitsForAFreshKey) {
  ConsoleFrontEnd fe;
  PcAttachFrontEnd(&fe);
  SetColour(7, 0);
  ClearView();
  PcKeyStroke(0x1E61);  // typed ahead: discarded after the pause
  fe.keys = {0x3062};
  PcExit exit = EndOf([] { OpenText("missing.txt"); });
  // Detached before the checks, because the front end is a local object and must not stay attached
  // once the test returns.
  PcAttachFrontEnd(nullptr);
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(RowText(2), Padded(exit.message));
  EXPECT_EQ(RowText(3), Padded(""));
  EXPECT_EQ(RowText(4), Padded("Hit any key to return to system"));
  EXPECT_EQ(Console().row, 5);
  // One wait shows that the key typed ahead did not satisfy the request; had it been accepted, the
  // count would be 0.
  EXPECT_EQ(fe.waits, 1);
  EXPECT_EQ(PcKeysWaiting(), 0);
  ASSERT_EQ(fe.sleeps.size(), 1u);
  EXPECT_GT(fe.sleeps[0], 0);
}

}  // namespace
