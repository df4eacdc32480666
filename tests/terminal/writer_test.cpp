/*
 * Checks the escape sequences that bring a terminal from one frame to the next. Most tests find
 * the changed ranges, have the writer turn them into bytes, and either compare these with an exact
 * string or feed them to a model terminal whose cells must then match the frame. The writer state
 * is carried from call to call because it stands for what the terminal was last told, so one state
 * belongs to one screen and the frames must be written in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/frame.h"
#include "platform/terminal/writer.h"
#include "tests/terminal/vt_model.h"

namespace {

TerminalAbilities Depth(ColourDepth depth, bool sync = false) {
  TerminalAbilities a;
  a.colours = depth;
  a.synchronizedUpdate = sync;
  return a;
}

// A frame of pseudo-random cells from a small set of glyphs and colours, so
// that runs, gaps, row ends and the last column all occur.
Frame RandomFrame(int width, int height, uint32_t seed, const Frame* base = nullptr, int changePercent = 100) {
  const char32_t glyphs[] = {U'a', U'Z', U' ', U'\u2550', U'\u2591', U'\u00e9', U'#'};
  Frame f;
  // With a base the new frame takes its size from the base, and width and height are not used.
  if (base) f = *base;
  else ClearFrame(&f, width, height);
  uint32_t x = seed;
  // A linear congruential generator: the same seed gives the same frame on each run, so a failing
  // seed can be repeated. The low 8 bits are dropped because they repeat after short periods.
  auto next = [&x] { return x = x * 1664525u + 1013904223u, x >> 8; };
  for (Cell& c : f.cells) {
    // At 100 percent no cell is skipped. A cell that is drawn anew may still get the value it had,
    // so callers compare the cells themselves to learn what changed.
    if (int(next() % 100) >= changePercent) continue;
    c.glyph = glyphs[next() % 7];
    c.fg = kTextColours[next() % 16];
    c.bg = kTextColours[next() % 8];
    c.blink = next() % 5 == 0;
  }
  return f;
}

// Pre: the model got the bytes of frame in 24-bit colour.
void ExpectShows(const vt::Screen& screen, const Frame& frame, const std::string& what, bool asciiOnly = false) {
  for (int r = 0; r < frame.height; ++r) {
    for (int c = 0; c < frame.width; ++c) {
      const Cell& want = frame.At(r, c);
      // Where ambiguous glyphs are two columns wide they can cover their neighbours, so then only
      // the plain characters can be held to their exact place.
      if (asciiOnly && want.glyph >= 0x80) continue;
      const vt::Cell& got = screen.At(r, c);
      ASSERT_EQ(got.glyph, want.glyph) << what << " at " << r << "," << c;
      ASSERT_EQ(got.fg, (vt::Colour{2, want.fg.r << 16 | want.fg.g << 8 | want.fg.b})) << what << " at " << r << "," << c;
      ASSERT_EQ(got.bg, (vt::Colour{2, want.bg.r << 16 | want.bg.g << 8 | want.bg.b})) << what << " at " << r << "," << c;
      ASSERT_EQ(got.blink, want.blink) << what << " at " << r << "," << c;
    }
  }
}

// Pre: last is what the terminal shows now, and state is the one used for writing it.
std::string Write(const Frame& last, const Frame& next, const TerminalAbilities& a, WriterState* state) {
  std::vector<RowChange> changes;
  FindChanges(last, next, &changes);
  std::string out;
  WriteFrame(last, next, changes, a, state, &out);
  return out;
}

TEST(FrameWriter, TheBytesReproduceTheNextFrameAndTouchOnlyChangedCells) {
  const TerminalAbilities a = Depth(ColourDepth::TrueColour);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const int width = 7 + int(seed % 5), height = 3 + int(seed % 3);
    vt::Screen screen(width, height);
    WriterState state;
    // The empty frame differs in size from the first, so the first write covers every cell.
    Frame empty, first = RandomFrame(width, height, seed);
    screen.Apply(Write(empty, first, a, &state));
    ExpectShows(screen, first, "first frame, seed " + std::to_string(seed));
    Frame second = RandomFrame(width, height, seed * 7, &first, int(seed % 4) * 10 + 5);
    screen.ClearWrites();
    screen.Apply(Write(first, second, a, &state));
    ExpectShows(screen, second, "second frame, seed " + std::to_string(seed));
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c)
        EXPECT_EQ(screen.At(r, c).writes, first.At(r, c) == second.At(r, c) ? 0 : 1)
            << "seed " << seed << " at " << r << "," << c;
  }
}

TEST(FrameWriter, AnUnchangedFrameWritesNothingAndAChangeMovesOnceAndSetsOnlyWhatDiffers) {
  const TerminalAbilities a = Depth(ColourDepth::TrueColour, true);
  Frame first;
  ClearFrame(&first, 20, 4);
  WriterState state;
  Write(Frame(), first, a, &state);
  // Not even the pair that opens and closes a synchronized update is sent when there is nothing to
  // put between them.
  EXPECT_EQ(Write(first, first, a, &state), "");
  Frame second = first;
  second.At(2, 5).glyph = U'x';
  second.At(2, 6).glyph = U'y';
  second.At(2, 9).glyph = U'z';
  second.At(2, 9).fg = kTextColours[14];
  // Cell (2, 5) is row 3, column 6 in the terminal's 1-based count. After xy the cursor stands on
  // column 7 of the frame, and two columns forward reach the z in column 9. Only the foreground is
  // sent, as the background stays the same.
  EXPECT_EQ(Write(first, second, a, &state),
            "\x1b[?2026h\x1b[3;6Hxy\x1b[2C\x1b[38;2;255;255;85mz\x1b[?2026l");
}

TEST(FrameWriter, APlainCharacterAfterAmbiguousGlyphsIsPlacedWhereverTheyEnded) {
  // A terminal with East Asian widths draws box drawing two columns wide;
  // autowrap is off, as the front-end sets it.
  const TerminalAbilities a = Depth(ColourDepth::TrueColour);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    vt::Screen screen(12, 4, true);
    screen.Apply("\x1b[?7l");
    WriterState state;
    Frame frame = RandomFrame(12, 4, seed);
    screen.Apply(Write(Frame(), frame, a, &state));
    ExpectShows(screen, frame, "seed " + std::to_string(seed), true);
  }
}

TEST(FrameWriter, ColoursAsEachDepthSendsThem) {
  struct Case {
    Rgb colour;
    bool background;
    const char* trueColour;
    const char* cube;
    const char* sixteen;
  };
  // The 256-colour codes are the nearest entries. Brown 170,85,0 is closest to cube levels
  // 175,95,0, which are steps 3,1,0: 16 + 36 * 3 + 6 * 1 + 0 = 130. Dark grey 85 is nearer to 88
  // in the grey ramp than to the cube's 95, hence 240. In the sixteen colours red and blue trade
  // places between VGA and terminal order, so VGA 1 (blue) becomes 44 and VGA 12 (light red)
  // becomes 91.
  const Case cases[] = {
      {kTextColours[6], false, "\x1b[38;2;170;85;0m", "\x1b[38;5;130m", "\x1b[33m"},      // brown
      {kTextColours[1], true, "\x1b[48;2;0;0;170m", "\x1b[48;5;19m", "\x1b[44m"},         // blue
      {kTextColours[8], false, "\x1b[38;2;85;85;85m", "\x1b[38;5;240m", "\x1b[90m"},     // dark grey: the grey ramp
      {kTextColours[7], true, "\x1b[48;2;170;170;170m", "\x1b[48;5;248m", "\x1b[47m"},    // light grey
      {kTextColours[12], false, "\x1b[38;2;255;85;85m", "\x1b[38;5;203m", "\x1b[91m"},   // light red
      {kTextColours[15], true, "\x1b[48;2;255;255;255m", "\x1b[48;5;231m", "\x1b[107m"},  // white
      {Rgb{200, 40, 30}, false, "\x1b[38;2;200;40;30m", "\x1b[38;5;160m", "\x1b[31m"},    // a picture's red
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourSequence(ColourDepth::TrueColour, ColourCode(ColourDepth::TrueColour, c.colour), c.background),
              c.trueColour);
    EXPECT_EQ(ColourSequence(ColourDepth::Cube256, ColourCode(ColourDepth::Cube256, c.colour), c.background), c.cube);
    EXPECT_EQ(ColourSequence(ColourDepth::Sixteen, ColourCode(ColourDepth::Sixteen, c.colour), c.background), c.sixteen);
  }
}

TEST(FrameWriter, BlinkIsSgr5AndEndsWithSgr25) {
  Frame first, second;
  ClearFrame(&first, 4, 1);
  second = first;
  second.At(0, 0).blink = true;
  second.At(0, 1) = Cell{U'b', kTextColours[7], kTextColours[0], false};
  WriterState state;
  Write(Frame(), first, Depth(ColourDepth::Sixteen), &state);
  // The cursor is still on the only row, so a column move is enough. No colours are sent, since
  // both cells keep those already set.
  EXPECT_EQ(Write(first, second, Depth(ColourDepth::Sixteen), &state), "\x1b[1G\x1b[5m \x1b[25mb");
}

}  // namespace
