// The emulated PC: memory map, mode switches, the scroll service, the
// keyboard services' two forms, the timer tick and the files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/pc.h"
#include "tables/vga.h"
#include "tests/support/archives.h"
#include "tests/support/run_program.h"
#include "tests/support/test_pc.h"

namespace {

// Packs the registers for a service call: the high byte of ax picks the function and the low byte
// is its argument.
Registers Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Registers r;
  r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
  return r;
}

TEST(PcMemory, MapsTheTextPageTheBiosDataAndTheFirmwareBytes) {
  HardwareProfile p;
  p.modelByte = 0xFE;
  // Nine bytes are the eight characters of the date and its terminating zero.
  std::memcpy(p.firmwareDate, "04/01/93", 9);
  StartPc(p);
  // Each text cell is two bytes, the character at the even offset and its attribute at the odd
  // one. Offset 2 is thus the second cell, which CharAt, counting from 1, calls row 1, column 2.
  EXPECT_EQ(PcPeek(0xB800, 0), ' ');
  EXPECT_EQ(PcPeek(0xB800, 1), 7);
  PcPoke(0xB800, 2, 'X');
  EXPECT_EQ(CharAt(1, 2), 'X');
  EXPECT_EQ(PcPeek(0xF000, 0xFFFE), 0xFE);
  EXPECT_EQ(PcPeek(0xFFFF, 0x000B), '9');  // FFFFBh, FFFFCh: the year
  EXPECT_EQ(PcPeek(0xFFFF, 0x000C), '3');
  // Bit 10h of this BIOS byte says that an enhanced keyboard is fitted.
  EXPECT_EQ(PcPeek(0x40, 0x96) & 0x10, 0x10);
  // No memory behind other addresses: reads 0, writes vanish.
  PcPoke(0x1000, 0, 0x55);
  EXPECT_EQ(PcPeek(0x1000, 0), 0);
}

TEST(PcMemory, TheMonochromePageLivesAtB000) {
  StartPc(ProfileMonochrome());
  PcPoke(0xB000, 0, 'M');
  EXPECT_EQ(CharAt(1, 1), 'M');
  PcPoke(0xB800, 0, 'C');
  EXPECT_EQ(CharAt(1, 1), 'M');
}

TEST(PcMemory, TheTickCountFollowsTheClock) {
  TestFrontEnd& fe = StartPc();
  EXPECT_EQ(PcPeekWord(0x40, 0x6C), 0);
  // The clock counts nanoseconds, and the fraction of a tick is dropped, so 18.2065 reads as 18.
  fe.clock = 1'000'000'000;  // one second: 18.2065 ticks
  EXPECT_EQ(PcPeekWord(0x40, 0x6C), 18);
  EXPECT_EQ(PcTicks(), 18u);
  // PcTickStart(18) must be the first nanosecond at which the count is 18: converted back it gives
  // 18, and one nanosecond earlier it gives less.
  EXPECT_EQ(PcTicks(), uint32_t(double(PcTickStart(18)) * kTicksPerSecond / 1e9));
  EXPECT_LT(uint32_t(double(PcTickStart(18) - 1) * kTicksPerSecond / 1e9), 18u);
}

TEST(PcVideo, ModeSwitchesBlankTheScreenAndLoadTheDefaultPalette) {
  StartPc();
  PcPoke(0xB800, 0, 'Q');
  PcPoke(0xB800, 1, 0x1E);
  Registers g = Call(0x0013);
  PcVideoService(g);
  EXPECT_TRUE(PcGraphicsMode());
  EXPECT_EQ(std::memcmp(PcPalette(), kMode13Palette, sizeof kMode13Palette), 0);
  PcGraphicsMemory()[5] = 9;
  Registers r = Call(0x0003);
  PcVideoService(r);
  EXPECT_FALSE(PcGraphicsMode());
  // 0x2007 is a space (20h) with attribute 07h. The Q and its 1Eh attribute from before the
  // switches must be gone too.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(CharAt(row, col) * 256 + AttrAt(row, col), 0x2007);
}

TEST(PcVideo, AnswersTheQuestionsOfTheProfile) {
  StartPc();
  Registers r = Call(0x0F00);
  PcVideoService(r);
  // AH is 50h, the 80 columns, and AL is 3, the current mode.
  EXPECT_EQ(r.ax, 0x5003);
  // DL is preset to 24, the last row counted from 0, so the result is 24 whether the service
  // answers or leaves the register alone.
  r = Call(0x1130, 0, 0, 24);
  PcVideoService(r);
  EXPECT_EQ(Low(r.dx), 24);
  // BL goes in as 10h, and an enhanced adapter replaces it; finding it unchanged is how a program
  // learns that there is none.
  r = Call(0x1200, 0x0010);
  PcVideoService(r);
  EXPECT_NE(Low(r.bx), 0x10);

  StartPc(ProfileOldColour());
  r = Call(0x1200, 0x0010);
  PcVideoService(r);
  EXPECT_EQ(Low(r.bx), 0x10);  // no enhanced adapter: the preset stays
  r = Call(0x1130, 0, 0, 24);
  PcVideoService(r);
  EXPECT_EQ(Low(r.dx), 24);
  r = Call(0x1A00);
  PcVideoService(r);
  // The display combination service confirms itself by returning 1Ah in AL, so any other value
  // means it is absent.
  EXPECT_NE(Low(r.ax), 0x1A);
}

// The scroll service on a rectangle of rows 2..4, columns 2..3 (0-based).
TEST(PcVideo, ScrollsOnlyTheRectangle) {
  struct Case {
    uint16_t ax;
    const char* rows;  // column 2 of rows 1..5 after the call
  };
  const Case cases[] = {
      {0x0601, "ACD_E"},  // up 1: row 2 gets row 3's, row 4 blank
      {0x0701, "A_BCE"},  // down 1
      {0x0600, "A___E"},  // 0 lines: blank
      {0x0605, "A___E"},  // more lines than the rectangle holds: blank
  };
  for (const Case& c : cases) {
    StartPc();
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 80; ++col) PcPoke(0xB800, uint16_t((row * 80 + col) * 2), uint8_t('A' + row));
    // BH holds the attribute for blanked lines, 4Fh. CX is the top left corner, row 1 and column
    // 2, and DX the bottom right, row 3 and column 3, all counted from 0.
    Registers r = Call(c.ax, 0x4F00, 0x0102, 0x0303);
    PcVideoService(r);
    std::string got;
    for (int row = 1; row <= 5; ++row) got += CharAt(row, 3) == ' ' ? '_' : char(CharAt(row, 3));
    EXPECT_EQ(got, c.rows) << std::hex << c.ax;
    EXPECT_EQ(CharAt(2, 1), 'B');  // column 0 untouched
    EXPECT_EQ(CharAt(2, 5), 'B');  // column 4 untouched
    // Row 3 is blank only in the two cases that clear the whole rectangle; a scroll by one line
    // blanks row 4 or row 2 instead.
    if (got[2] == '_') {
      EXPECT_EQ(AttrAt(3, 3), 0x4F);
    }
  }
}

TEST(PcVideo, ScrollingPastTheScreenEdgeIsClipped) {
  StartPc();
  // The lower right corner is row 255, column 255, far past the last cell at row 24, column 79.
  Registers r = Call(0x0600, 0x1F00, 0x0000, 0xFFFF);
  PcVideoService(r);
  EXPECT_EQ(AttrAt(25, 80), 0x1F);
  // The page is 80 * 25 * 2 = 4000 bytes long, so 4001 is the attribute of the first cell behind
  // it.
  EXPECT_EQ(PcPeek(0xB800, 4001), 7);  // past the page, in the rest of the memory: untouched
}

// The standard services see the 84-key keyboard; the enhanced ones see all.
TEST(PcKeyboard, TheTwoServicesGiveTheirOwnForms) {
  struct Case {
    uint16_t stored, standard, enhanced;  // standard 0: dropped
  };
  const Case cases[] = {
      {0x5000, 0x5000, 0x5000},  // numeric pad Down
      {0x50E0, 0x5000, 0x50E0},  // separate Down
      {0xE00D, 0x1C0D, 0xE00D},  // keypad Enter
      {0xE02F, 0x352F, 0xE02F},  // keypad /
      {0x8500, 0x0000, 0x8500},  // F11
      {0x01F0, 0x0000, 0x0100},  // Alt+Esc
      {0x00E0, 0x00E0, 0x00E0},  // character E0h typed on the pad
  };
  for (const Case& c : cases) {
    for (bool enhanced : {false, true}) {
      StartPc();
      PcKeyStroke(c.stored);
      // A second, plain Enter follows, so that when the standard service drops the first key there
      // is still one to report.
      PcKeyStroke(0x1C0D);
      // Functions 01h and 11h look at the next key without taking it; 00h and 10h, called below,
      // take it. Both must give the same form of the same key.
      Registers r = Call(enhanced ? 0x1100 : 0x0100);
      PcKeyboardService(r);
      ASSERT_FALSE(r.zero);
      uint16_t want = enhanced ? c.enhanced : c.standard;
      if (want == 0) want = 0x1C0D;
      EXPECT_EQ(r.ax, want) << std::hex << c.stored << " enhanced " << enhanced;
      r = Call(enhanced ? 0x1000 : 0x0000);
      PcKeyboardService(r);
      EXPECT_EQ(r.ax, want);
    }
  }
}

TEST(PcKeyboard, KeyPressesAreCountedAndNothingTypedIsLost) {
  StartPc();
  PcKeyPressOnly();
  for (int i = 0; i < 100; ++i) PcKeyStroke(0x1E61);
  // PcKeyPressOnly adds to the count but queues nothing, hence 101 presses and 100 waiting keys. A
  // real BIOS buffer would be full after 15.
  EXPECT_EQ(PcKeyPressCount(), 101u);
  EXPECT_EQ(PcKeysWaiting(), 100);
}

TEST(PcKeyboard, ReadingWaitsThroughTheFrontEnd) {
  TestFrontEnd& fe = StartPc();
  fe.keys = {0x011B};
  Registers r = Call(0x0000);
  PcKeyboardService(r);
  EXPECT_EQ(r.ax, 0x011B);
  EXPECT_EQ(fe.waits, 1);
  r = Call(0x0000);
  // The front end has no key left to give, so the wait ends in PcExit instead of hanging.
  EXPECT_THROW(PcKeyboardService(r), PcExit);
}

// An empty poll waits for input alone, unless the program has read the clock
// since its last poll: then until the next tick, when what it read changes.
TEST(PcKeyboard, AnEmptyPollWaitsForInputOrTheNextTickTheProgramWatches) {
  TestFrontEnd& fe = StartPc();
  fe.keys = {0x011B, 0x011B, 0x011B, 0x011B};
  fe.clock = 1'000'000'000;
  PcIdle();
  PcTicks();
  PcIdle();
  PcIdle();
  PcPeek(0x40, 0x6C);  // the tick count in the firmware's data
  PcIdle();
  ASSERT_EQ(fe.deadlines.size(), 4u);
  // The first poll follows no clock reading. The second follows PcTicks at tick 18, so it waits
  // until tick 19 starts. That poll uses up the reading, so the third has no deadline again, and
  // the peek at 40:6C brings it back for the fourth.
  EXPECT_EQ(fe.deadlines[0], kForever);
  EXPECT_EQ(fe.deadlines[1], PcTickStart(18 + 1));
  EXPECT_EQ(fe.deadlines[2], kForever);
  EXPECT_EQ(fe.deadlines[3], PcTickStart(18 + 1));
}

TEST(PcFiles, ErrorsAreExtendedErrorCodes) {
  TempFolder dir;
  dir.Write("ok.txt", "hello");
  ASSERT_EQ(mkdir((dir.path() + "/sub").c_str(), 0755), 0);
  // Opening a pipe that has no writer can block for good, so the refusal has to come without
  // waiting on one.
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0644), 0);
  // The numbers are DOS errors: 2 file not found, 3 path not found, 5 access denied. A missing
  // last part gives 2, a missing folder before it 3.
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {
      {dir.path() + "/missing.txt", 2},
      {dir.path() + "/nodir/x.txt", 3},
      {dir.path() + "/sub", 5},
      {dir.path() + "/fifo", 5},
      {"/dev/zero", 5},
      {"", 2},
  };
  for (const Case& c : cases) {
    int h;
    EXPECT_EQ(PcOpenFile(c.name.c_str(), &h), c.error) << c.name;
    // h is not initialised here, so a failed open must itself store -1.
    EXPECT_EQ(h, -1);
  }
  int h;
  ASSERT_EQ(PcOpenFile((dir.path() + "/ok.txt").c_str(), &h), 0);
  char buf[16];
  size_t got;
  EXPECT_EQ(PcReadFile(h, buf, sizeof buf, &got), 0);
  EXPECT_EQ(std::string(buf, got), "hello");
  // Reading at the end of the file is no error: the call succeeds with a count of 0.
  EXPECT_EQ(PcReadFile(h, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(PcCloseFile(h), 0);
  // 6 is the invalid handle error; a closed handle must be refused and not closed or read a second
  // time.
  EXPECT_EQ(PcCloseFile(h), 6);
  EXPECT_EQ(PcReadFile(h, buf, 1, &got), 6);
}

TEST(PcFiles, AFileLockedByAnotherProgramIsALockViolation) {
  TempFolder dir;
  dir.Write("locked.txt", "x");
  std::string path = dir.path() + "/locked.txt";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The lock has to come from another process, because a process's own fcntl locks never conflict
  // with its own requests.
  pid_t child = fork();
  if (child == 0) {
    int fd = open(path.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &lock);
    char c = 1;
    (void)!write(ready[1], &c, 1);
    // The lock lasts only as long as the child keeps the file open, so the child sleeps until it
    // is killed.
    pause();
    _exit(0);
  }
  char c;
  // Blocks until the child's byte arrives, which is sent after the lock call; without it the open
  // below could run first and find no lock.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  int h;
  EXPECT_EQ(PcOpenFile(path.c_str(), &h), 33);
  kill(child, SIGKILL);
  // Waits until the child is really gone, as only then is its lock sure to be released for the
  // open that follows.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(PcOpenFile(path.c_str(), &h), 0);
  PcCloseFile(h);
}

TEST(PcFiles, NoMoreThanEightOpenAtOnce) {
  TempFolder dir;
  dir.Write("f", "x");
  std::string path = dir.path() + "/f";
  int handles[8];
  // All eight handles are for one file, so the limit counts open handles and not different names.
  for (int& h : handles) ASSERT_EQ(PcOpenFile(path.c_str(), &h), 0);
  int extra;
  EXPECT_EQ(PcOpenFile(path.c_str(), &extra), 4);
  for (int h : handles) PcCloseFile(h);
}

// An archive's members open at once each hold a handle of their own and read
// their own bytes, read in turn.
TEST(PcFiles, EightMembersOfAnArchiveOpenAtOnceEachReadTheirOwnBytes) {
#if !BCNEWS_HAVE_LIBARCHIVE
  GTEST_SKIP() << "built without the archive library (libarchive-dev)";
#endif
  TempFolder dir;
  Members members;
  // Each member has its own letter and length, from 3000 a's in F0 to 3008 i's in F8, so mixed-up
  // handles would show. The ninth is there for the open that must fail.
  for (int k = 0; k < 9; ++k) members.push_back({"F" + std::to_string(k), std::string(3000 + k, char('a' + k))});
  dir.Write("i.lzh", LhaArchive(members));
  std::string error;
  ASSERT_TRUE(PcOpenIssue(dir.path() + "/i.lzh", &error)) << error;
  int handles[8];
  for (int k = 0; k < 8; ++k) ASSERT_EQ(PcOpenFile(("f" + std::to_string(k)).c_str(), &handles[k]), 0) << k;
  int extra;
  EXPECT_EQ(PcOpenFile("f8", &extra), 4);
  std::string read[8];
  // Each round reads up to 1000 bytes from every handle in turn. F0 is used up after three rounds,
  // the others give 1 to 7 more bytes in the fourth, and the fifth, where all return 0, ends the
  // loop.
  for (bool more = true; more;) {
    more = false;
    for (int k = 0; k < 8; ++k) {
      char buffer[1000];
      size_t got = 0;
      ASSERT_EQ(PcReadFile(handles[k], buffer, sizeof buffer, &got), 0);
      read[k].append(buffer, got);
      more = more || got > 0;
    }
  }
  for (int k = 0; k < 8; ++k) EXPECT_EQ(read[k], members[size_t(k)].second) << k;
  for (int h : handles) EXPECT_EQ(PcCloseFile(h), 0);
  PcCloseIssue();
}

}  // namespace

TEST(PcFiles, LetterCaseIsIgnoredPartByPartInTheIssuesFolder) {
  TempFolder dir;
  ASSERT_EQ(mkdir((dir.path() + "/Sub").c_str(), 0755), 0);
  dir.Write("Sub/File.TXT", "mixed");
  std::string error;
  ASSERT_TRUE(PcOpenIssue(dir.path(), &error)) << error;
  // Besides letter case, the names try backslashes as separators and the . and .. parts, which
  // must work together with case matching.
  const char* const names[] = {"Sub/File.TXT", "sub/file.txt", "SUB\\FILE.TXT", "./sub/../SUB/file.txt"};
  for (const char* name : names) {
    int h;
    ASSERT_EQ(PcOpenFile(name, &h), 0) << name;
    char buf[8];
    size_t got;
    EXPECT_EQ(PcReadFile(h, buf, sizeof buf, &got), 0);
    EXPECT_EQ(std::string(buf, got), "mixed") << name;
    PcCloseFile(h);
  }
  int h;
  // Sub is found despite its case and only the file is missing, so the error is 2; with the folder
  // itself missing it is 3.
  EXPECT_EQ(PcOpenFile("sub/other.txt", &h), 2);
  EXPECT_EQ(PcOpenFile("nosub/file.txt", &h), 3);
  PcCloseIssue();
  EXPECT_EQ(PcOpenFile("sub/file.txt", &h), 3);  // the current folder again
}
