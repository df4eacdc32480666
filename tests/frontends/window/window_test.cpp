// The window front-end, run with SDL's dummy video driver: where the
// screen goes in the window, what the window shows, keys reaching the PC,
// timed pauses, and closing the window.
#include <gtest/gtest.h>

#if BCNEWS_HAVE_WINDOW
#include <SDL.h>
#include <stdlib.h>

#include <memory>
#include <set>

#include "platform/pc.h"
#include "render/display.h"
#include "render/raster.h"
#include "frontends/window/window.h"

namespace {

// A window on the offscreen driver, attached to a freshly reset PC.
class WindowTest : public ::testing::Test {
 protected:
  // SDL picks its video driver when its video part starts, so the variable has to be set before
  // the front end is created. When creation fails, the test is skipped with the reason given, and
  // nothing is attached or reset.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    frontEnd_ = CreateWindowFrontEnd(options_, &error);
    if (!frontEnd_) GTEST_SKIP() << error;
    PcAttachFrontEnd(frontEnd_.get());
    PcReset();
  }
  // Runs after a skipped SetUp too, hence the check for null. The PC is detached first, so that it
  // no longer refers to the front end when that is closed.
  void TearDown() override {
    PcAttachFrontEnd(nullptr);
    if (frontEnd_) frontEnd_->Close();
  }
  // Only queues the event: the front end sees it when it next takes events from SDL, in these
  // tests during WaitInput. SDL_PushEvent leaves SDL's own modifier state alone, so mod has to
  // carry the modifiers that go with the key.
  static void PushKey(SDL_Scancode scancode, uint16_t mod, bool up = false) {
    SDL_Event e{};
    e.type = up ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.keysym.mod = mod;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
  }
  // Read once, when SetUp creates the front end; a derived fixture has to change them before it
  // calls WindowTest::SetUp.
  WindowOptions options_;
  std::unique_ptr<FrontEnd> frontEnd_;
};

class SquareWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    options_.aspect = Aspect::Square;
    WindowTest::SetUp();
  }
};

// True when the window's pixels in r equal the whole of screen, byte for byte. The sizes are
// compared first, since both pictures are then indexed by r's width and height; r itself must lie
// within the window. The inner loop counts bytes, three to a pixel.
bool SameRegion(const Picture& window, const DisplayArea& r, const Picture& screen) {
  if (r.width != screen.width || r.height != screen.height) return false;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width * 3; ++x)
      if (window.rgb[(size_t(r.y + y) * window.width + r.x) * 3 + x] != screen.rgb[(size_t(y) * r.width) * 3 + x])
        return false;
  return true;
}

// A few letters and a line in the top rows, shown.
void WriteLetters(FrontEnd* frontEnd) {
  // A cell is two bytes, the character and then its attribute: 'C' goes to offset 4 and its 0x1E,
  // yellow on blue, to offset 5.
  for (int i = 0; i < 26; ++i) {
    PcPoke(0xB800, uint16_t(i * 2), uint8_t('A' + i));
    PcPoke(0xB800, uint16_t(i * 2 + 1), 0x1E);
  }
  // Offset 160 is 80 cells of two bytes, the first cell of the second row. Only the character is
  // written; the attribute stays as it was.
  PcPoke(0xB800, 160, 0xC4);
  frontEnd->Present();
}

// Draws the PC's text page as it is at the call, so the letters must be written before it. The
// expected picture comes from RasterText itself; the tests that use it therefore check placing and
// scaling, not the shapes of the glyphs.
Picture TextRaster() {
  std::string why;
  uint8_t cells[kTextCells * 2];
  PcCopyTextPage(cells);
  Picture screen;
  RasterText(cells, *InstalledVgaFont(&why), true, &screen);
  return screen;
}

TEST_F(WindowTest, ShowsTheTextPageScaledSharplyAtFourToThreeWithBlackAround) {
  WriteLetters(frontEnd_.get());
  Picture window, screen = TextRaster(), scaled;
  ASSERT_TRUE(ReadWindowPixels(frontEnd_.get(), &window));
  // Worked out from the size the window really has, so the test does not depend on the size it
  // opens with.
  DisplayArea r = PlaceDisplay(kTextWidth, kTextHeight, Aspect::FourThree, window.width, window.height);
  EXPECT_NEAR(double(r.width) / r.height, 4.0 / 3, 0.01);
  ScaleSharp(screen, r.width, r.height, &scaled);
  EXPECT_TRUE(SameRegion(window, r, scaled));
  // The corners beyond the picture are black.
  if (r.x > 0 || r.y > 0) {
    EXPECT_EQ(window.rgb[0], 0);
    EXPECT_EQ(window.rgb[1], 0);
    EXPECT_EQ(window.rgb[2], 0);
  }
  // A pixel of the top left cell's background, at any scale: blue.
  const uint8_t* bg = &window.rgb[(size_t(r.y) * window.width + r.x) * 3];
  EXPECT_EQ(bg[0], 0);
  EXPECT_EQ(bg[1], 0);
  EXPECT_EQ(bg[2], 0xAA);
}

TEST_F(WindowTest, ShowsTheGraphicsScreenOverTheTextPagesArea) {
  Registers regs;
  // Video service 0, set mode, with mode 0x13: 320x200 in 256 colours.
  regs.ax = 0x0013;
  PcVideoService(regs);
  // Bands of ten rows: colour 40 (red) above row 100, 32 (blue) below.
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) PcGraphicsMemory()[y * kGraphicsWidth + x] = y < 100 ? 40 : 32;
  frontEnd_->Present();
  Picture window;
  ASSERT_TRUE(ReadWindowPixels(frontEnd_.get(), &window));
  DisplayArea r = PlaceDisplay(kPictureWidth, kPictureHeight, Aspect::FourThree, window.width, window.height);
  DisplayArea text = PlaceDisplay(kTextWidth, kTextHeight, Aspect::FourThree, window.width, window.height);
  EXPECT_EQ(r.width, text.width) << "the same area as the text page";
  EXPECT_EQ(r.height, text.height);
  auto pixel = [&](int x, int y) { return &window.rgb[(size_t(y) * window.width + x) * 3]; };
  // A quarter and three quarters of the height fall at about rows 50 and 150 of 200, far from the
  // edge at row 100, where scaling could mix the two colours.
  EXPECT_EQ(pixel(r.x + 5, r.y + r.height / 4)[0], 255);  // upper half red
  EXPECT_EQ(pixel(r.x + 5, r.y + r.height / 4)[2], 0);
  EXPECT_EQ(pixel(r.x + 5, r.y + r.height * 3 / 4)[2], 255);  // lower half blue
  EXPECT_EQ(pixel(r.x + 5, r.y + r.height * 3 / 4)[0], 0);
  if (r.x > 0) {
    EXPECT_EQ(pixel(r.x - 1, r.y + 5)[0], 0);  // black beside it
  }
}

TEST_F(SquareWindowTest, WithSquarePixelsTheTextPageIsShownPixelForPixel) {
  WriteLetters(frontEnd_.get());
  Picture window, screen = TextRaster();
  ASSERT_TRUE(ReadWindowPixels(frontEnd_.get(), &window));
  DisplayArea r = PlaceDisplay(kTextWidth, kTextHeight, Aspect::Square, window.width, window.height);
  ASSERT_EQ(r.width % kTextWidth, 0) << "the window's first size is a whole multiple";
  Picture scaled;
  ScaleSharp(screen, r.width, r.height, &scaled);
  // At a whole multiple, sharp scaling must only repeat pixels. The width's ratio serves both
  // directions because the pixels are square: at 1440 wide, x = 3 comes from column 3 * 720 / 1440
  // = 1.
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(scaled.rgb[(size_t(y) * r.width + x) * 3 + c],
                  screen.rgb[(size_t(y * kTextWidth / r.width) * kTextWidth + x * kTextWidth / r.width) * 3 + c]);
  EXPECT_TRUE(SameRegion(window, r, scaled));
}

TEST_F(WindowTest, KeyEventsReachThePcAsKeystrokesAndPresses) {
  PushKey(SDL_SCANCODE_DOWN, KMOD_NONE);
  frontEnd_->WaitInput(WaitKind::Key, frontEnd_->Now() + 1'000'000'000);
  ASSERT_EQ(PcKeysWaiting(), 1);
  Registers r;
  // Keyboard service 0x10, the enhanced read, takes the keystroke out of the buffer and keeps the
  // 0xE0 that marks the separate cursor keys. The later checks for an empty buffer rely on its
  // removal.
  r.ax = 0x1000;
  PcKeyboardService(r);
  EXPECT_EQ(r.ax, 0x50E0);

  // The Down key has been counted already; the counts below are relative to this one.
  uint32_t presses = PcKeyPressCount();
  PushKey(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  frontEnd_->WaitInput(WaitKind::KeyPress, frontEnd_->Now() + 1'000'000'000);
  EXPECT_EQ(PcKeyPressCount(), presses + 1);
  EXPECT_EQ(PcKeysWaiting(), 0);

  // Alt+Enter is full screen, not the PC's: not even its Alt press reaches it.
  PushKey(SDL_SCANCODE_LALT, KMOD_LALT);
  PushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
  PushKey(SDL_SCANCODE_LALT, KMOD_NONE, true);
  // Nothing is expected to arrive, so this wait may run to its deadline; it is kept to a twentieth
  // of the others.
  frontEnd_->WaitInput(WaitKind::KeyPress, frontEnd_->Now() + 50'000'000);
  EXPECT_EQ(PcKeyPressCount(), presses + 1);
  EXPECT_EQ(PcKeysWaiting(), 0);
  // Alt alone is a press, once it is let go; Alt and a key, the press and the key.
  PushKey(SDL_SCANCODE_RALT, KMOD_RALT);
  PushKey(SDL_SCANCODE_RALT, KMOD_NONE, true);
  frontEnd_->WaitInput(WaitKind::KeyPress, frontEnd_->Now() + 1'000'000'000);
  EXPECT_EQ(PcKeyPressCount(), presses + 2);
  PushKey(SDL_SCANCODE_LALT, KMOD_LALT);
  PushKey(SDL_SCANCODE_X, KMOD_LALT);
  frontEnd_->WaitInput(WaitKind::Key, frontEnd_->Now() + 1'000'000'000);
  // Four since the count was taken: Shift, the right Alt alone, then the left Alt and X.
  EXPECT_EQ(PcKeyPressCount(), presses + 4);
  ASSERT_EQ(PcKeysWaiting(), 1);
  Registers alt;
  alt.ax = 0x1000;
  PcKeyboardService(alt);
  // Scan code 0x2D for X with character 0, as Alt gives no character.
  EXPECT_EQ(alt.ax, 0x2D00);
}

TEST_F(WindowTest, BlinkingCellsTurnOffAndOnWhileTheProgramWaits) {
  PcPoke(0xB800, 0, 0xDB);  // a full block, blinking yellow on black
  PcPoke(0xB800, 1, 0x8E);
  frontEnd_->Present();
  // The red part of the top left pixel: 0xFF in yellow, 0x00 in black. Any shade between them
  // would add a third value and fail the comparison.
  std::set<int> seen;
  for (int i = 0; i < 6; ++i) {  // three phases, sampled twice each
    Picture window;
    ASSERT_TRUE(ReadWindowPixels(frontEnd_.get(), &window));
    DisplayArea r = PlaceDisplay(kTextWidth, kTextHeight, Aspect::FourThree, window.width, window.height);
    seen.insert(window.rgb[(size_t(r.y) * window.width + r.x) * 3]);
    // Nothing calls Present in this loop, so the change has to come about without the program
    // drawing again. Steps of half a phase catch both states wherever in a phase the first sample
    // falls.
    frontEnd_->Sleep(frontEnd_->Now() + kBlinkPhase / 2);
  }
  EXPECT_EQ(seen, (std::set<int>{0x00, 0xFF}));
}

TEST_F(WindowTest, APauseEndsNoSoonerThanItsDeadline) {
  // Only ending early is a failure; a late end is allowed, since a busy machine can delay any
  // sleep.
  for (int64_t length : {500'000, 3'000'000, 30'000'000}) {
    int64_t deadline = frontEnd_->Now() + length;
    frontEnd_->Sleep(deadline);
    EXPECT_GE(frontEnd_->Now(), deadline) << length;
  }
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  try {
    // With no deadline to run out, the queued SDL_QUIT is what has to end the wait, by a PcExit
    // thrown through WaitInput. An ordinary return reaches the failure below.
    frontEnd_->WaitInput(WaitKind::Key, kForever);
    ADD_FAILURE() << "the wait went on";
  } catch (const PcExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
}

}  // namespace

#endif
