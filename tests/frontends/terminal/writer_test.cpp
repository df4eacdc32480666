#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontends/terminal/frame.h"
#include "frontends/terminal/writer.h"
#include "tests/frontends/terminal/vt_model.h"

namespace {

TerminalAbilities Depth(ColourDepth depth, bool sync = false) {
  TerminalAbilities a;
  a.colours = depth;
  a.synchronizedUpdate = sync;
  return a;
}

// A frame of pseudo-random runs of like cells (one to twelve long) from a
// small set of glyphs and colours, so that gaps, runs of blanks in one
// background, row ends and the last column all occur.
Frame RandomFrame(int width, int height, uint32_t seed, const Frame* base = nullptr, int changePercent = 100) {
  const char32_t glyphs[] = {U'a', U'Z', U' ', U' ', U' ', U'\u2550', U'\u2591', U'\u00e9', U'#'};
  Frame f;
  if (base) f = *base;
  else ClearFrame(&f, width, height);
  uint32_t x = seed;
  auto next = [&x] { return x = x * 1664525u + 1013904223u, x >> 8; };
  for (size_t i = 0; i < f.cells.size();) {
    size_t run = 1 + next() % 12;
    bool change = int(next() % 100) < changePercent;
    Cell c{glyphs[next() % 9], kTextColours[next() % 16], kTextColours[next() % 4], next() % 5 == 0};
    for (; run > 0 && i < f.cells.size(); --run, ++i)
      if (change) f.cells[i] = c;
  }
  return f;
}

// Pre: the model got the bytes of frame in 24-bit colour. A blank shows its
// background only.
void ExpectShows(const vt::Screen& screen, const Frame& frame, const std::string& what, bool asciiOnly = false) {
  for (int r = 0; r < frame.height; ++r) {
    for (int c = 0; c < frame.width; ++c) {
      const Cell& want = frame.At(r, c);
      if (asciiOnly && want.glyph >= 0x80) continue;
      const vt::Cell& got = screen.At(frame.top + r, frame.left + c);
      ASSERT_EQ(got.glyph, want.glyph) << what << " at " << r << "," << c;
      ASSERT_EQ(got.bg, (vt::Colour{2, want.bg.r << 16 | want.bg.g << 8 | want.bg.b}))
          << what << " at " << r << "," << c;
      if (want.glyph == U' ') continue;
      ASSERT_EQ(got.fg, (vt::Colour{2, want.fg.r << 16 | want.fg.g << 8 | want.fg.b}))
          << what << " at " << r << "," << c;
      ASSERT_EQ(got.blink, want.blink) << what << " at " << r << "," << c;
    }
  }
}

std::string Write(const Frame& last, const Frame& next, const TerminalAbilities& a, WriterState* state) {
  std::vector<RowChange> changes;
  FindChanges(last, next, &changes);
  std::string out;
  WriteFrame(last, next, changes, a, state, &out);
  return out;
}

TEST(FrameWriter, TheBytesReproduceTheNextFrameAndReachEveryChangedCell) {
  // With the tty's output processing on and off: a line feed may or may not
  // return to column 0.
  const TerminalAbilities a = Depth(ColourDepth::TrueColour);
  for (bool lineFeedReturns : {false, true}) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      const int width = seed % 8 == 0 ? 105 : 7 + int(seed % 5), height = 3 + int(seed % 3);
      const std::string what = "seed " + std::to_string(seed) + (lineFeedReturns ? ", line feed returns" : "");
      vt::Screen screen(width, height);
      screen.LineFeedReturns(lineFeedReturns);
      screen.Apply("\x1b[?7l");
      WriterState state;
      Frame empty, first = RandomFrame(width, height, seed);
      screen.Apply(Write(empty, first, a, &state));
      ExpectShows(screen, first, "first frame, " + what);
      Frame second = RandomFrame(width, height, seed * 7, &first, int(seed % 4) * 10 + 5);
      screen.ClearWrites();
      screen.Apply(Write(first, second, a, &state));
      ExpectShows(screen, second, "second frame, " + what);
      for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
          Cell was = first.At(r, c), is = second.At(r, c);
          if (is.glyph == U' ') was.fg = is.fg, was.blink = is.blink;  // a blank's foreground and blink do not show
          if (!(was == is)) {
            EXPECT_GE(screen.At(r, c).writes, 1) << what << " at " << r << "," << c;
          }
        }
      }
    }
  }
}

TEST(FrameWriter, AFramePlacedInsideALargerTerminalIsWrittenAtItsPlaceAndNowhereElse) {
  const TerminalAbilities a = Depth(ColourDepth::TrueColour);
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const int width = 7 + int(seed % 5), height = 3 + int(seed % 3);
    const std::string what = "seed " + std::to_string(seed);
    vt::Screen screen(width + 9, height + 5);
    screen.LineFeedReturns(seed % 2 == 0);
    screen.Apply("\x1b[?7l");
    WriterState state;
    Frame empty, first = RandomFrame(width, height, seed);
    first.left = 1 + int(seed % 4), first.top = 1 + int(seed % 3), first.rightEdge = false;
    screen.Apply(Write(empty, first, a, &state));
    Frame second = RandomFrame(width, height, seed * 7, &first, 30);
    screen.Apply(Write(first, second, a, &state));
    ExpectShows(screen, second, what);
    for (int r = 0; r < screen.Height(); ++r) {
      for (int c = 0; c < screen.Width(); ++c) {
        if (r < first.top || r >= first.top + height || c < first.left || c >= first.left + width) {
          ASSERT_EQ(screen.At(r, c).writes, 0) << what << " at " << r << "," << c;
        }
      }
    }
  }
}

TEST(FrameWriter, EachChangeTakesTheShortestBytes) {
  // A 30x3 frame of black blanks, written from nothing, then one change.
  Frame blank;
  ClearFrame(&blank, 30, 3);
  auto put = [&](Frame* f, int row, int col, char32_t glyph, int fg = 7, int bg = 0, bool blink = false) {
    f->At(row, col) = Cell{glyph, kTextColours[fg], kTextColours[bg], blink};
  };
  struct Case {
    const char* what;
    ColourDepth depth;
    bool sync;
    std::function<void(Frame*)> change;
    const char* bytes;
  };
  const Case cases[] = {
      {"nothing changed", ColourDepth::Sixteen, true, [](Frame*) {}, ""},
      {"a blank that changes only its foreground or blink", ColourDepth::Sixteen, false,
       [&](Frame* f) { put(f, 1, 3, U' ', 14), put(f, 1, 4, U' ', 7, 0, true); }, ""},
      {"text, a one-cell gap written over, a colour", ColourDepth::Sixteen, true,
       [&](Frame* f) { put(f, 0, 2, U'a'), put(f, 0, 3, U'b'), put(f, 0, 5, U'c', 14); },
       "\x1b[?2026h\x1b[1;3H\x1b[37mab \x1b[93mc\x1b[?2026l"},
      {"a long gap moved over", ColourDepth::Sixteen, false, [&](Frame* f) { put(f, 2, 1, U'a'), put(f, 2, 20, U'b'); },
       "\x1b[C\x1b[37ma\x1b[21Gb"},
      {"a run of blanks in one background erased, then the cursor moved on", ColourDepth::Sixteen, false,
       [&](Frame* f) {
         for (int c = 2; c < 18; ++c) put(f, 0, c, U' ', 7, 1);
         put(f, 0, 19, U'x');
       },
       "\x1b[1;3H\x1b[44m\x1b[16X\x1b[20G\x1b[37;40mx"},
      {"blanks to the row's end", ColourDepth::Sixteen, false,
       [&](Frame* f) {
         for (int c = 10; c < 30; ++c) put(f, 1, c, U' ', 7, 1);
       },
       "\x1b[2;11H\x1b[44m\x1b[K"},
      {"blink on and off with the colour", ColourDepth::Sixteen, false,
       [&](Frame* f) { put(f, 2, 1, U'b', 4, 0, true), put(f, 2, 2, U'c', 4); }, "\x1b[C\x1b[5;31mb\x1b[25mc"},
      {"the next row's start", ColourDepth::Sixteen, false,
       [&](Frame* f) { put(f, 0, 28, U'y'), put(f, 1, 0, U'z'), put(f, 1, 1, U'w'); }, "\x1b[1;29H\x1b[37my\r\nzw"},
      {"256 colours: each in a sequence of its own", ColourDepth::Cube256, false,
       [&](Frame* f) { put(f, 2, 0, U'q', 14, 1, true); }, "\x1b[5m\x1b[38;5;227m\x1b[48;5;19mq"},
      {"no colours: bright, reverse, underlined and blinking as attributes", ColourDepth::Mono, false,
       [&](Frame* f) {
         put(f, 0, 0, U'a', 15), put(f, 0, 1, U'b', 0, 7), put(f, 0, 2, U' ', 7), put(f, 0, 3, U'c', 7, 0, true);
         f->At(0, 4) = Cell{U' ', kTextColours[7], kTextColours[0], false, true};
       },
       "\x1b[H\x1b[0;1ma\x1b[0;7mb\x1b[C\x1b[0;5mc\x1b[0;4m "},
  };
  for (const Case& c : cases) {
    WriterState state;
    TerminalAbilities a = Depth(c.depth, c.sync);
    const char* pen = c.depth == ColourDepth::Sixteen ? "\x1b[0;40m"
                      : c.depth == ColourDepth::Mono  ? "\x1b[0m"
                                                      : "\x1b[0m\x1b[48;5;16m";
    EXPECT_EQ(Write(Frame(), blank, Depth(c.depth), &state), std::string("\x1b[H") + pen + "\x1b[K\r\n\x1b[K\r\n\x1b[K")
        << c.what;
    Frame next = blank;
    c.change(&next);
    EXPECT_EQ(Write(blank, next, a, &state), c.bytes) << c.what;
  }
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

TEST(FrameWriter, WithoutUtf8TheLinesComeFromTheLineDrawingSetAndTheRestIsAscii) {
  Frame blank;
  ClearFrame(&blank, 12, 1);
  Frame next = blank;
  const char32_t glyphs[] = {U'\u2554', U'\u2550', U'\u2557', U'a',     U'\u00e9',
                             U'\u2500', U'\u2591', U'\u2191', U'\u20ac'};
  for (int c = 0; c < 9; ++c) next.At(0, c) = Cell{glyphs[c], kTextColours[7], kTextColours[0], false};
  TerminalAbilities a = Depth(ColourDepth::Sixteen);
  a.utf8 = false;
  WriterState state;
  Write(Frame(), blank, a, &state);
  EXPECT_EQ(Write(blank, next, a, &state), "\x1b[37m\x1b(0lqk\x1b(Bae\x1b(0qa\x1b(B^?");
  EXPECT_EQ(Write(next, blank, a, &state).find("\x1b("), std::string::npos) << "blanks need no set";
}

TEST(FrameWriter, InSixteenColoursNotSetToTheVgasTextKeepsItsContrast) {
  // With the terminal's own sixteen (xterm's, say) yellow on light grey or
  // white on light grey would be near-white on near-white; yellow on blue
  // and brown on black read well as they are, and the picture's half blocks
  // are pixels, not text.
  struct Case {
    char32_t glyph;
    int fg, bg;
    const char* own;  // the SGR with the terminal's palette as it is
    const char* vga;  // with the VGA's set
  };
  const Case cases[] = {
      {U'x', 14, 7, "\x1b[0;91;47mx", "\x1b[0;93;47mx"},  // the nearest legible: light red
      {U'x', 15, 7, "\x1b[0;95;47mx", "\x1b[0;97;47mx"},  // light magenta
      {U'x', 14, 1, "\x1b[0;93;44mx", "\x1b[0;93;44mx"},
      {U'x', 6, 0, "\x1b[0;33;40mx", "\x1b[0;33;40mx"},
      {U'\u2580', 14, 7, "\x1b[0;93;47m\u2580", "\x1b[0;93;47m\u2580"},
  };
  for (const Case& c : cases) {
    Frame next;
    ClearFrame(&next, 1, 1);
    next.At(0, 0) = Cell{c.glyph, kTextColours[c.fg], kTextColours[c.bg], false};
    for (bool set : {false, true}) {
      TerminalAbilities a = Depth(ColourDepth::Sixteen);
      a.paletteSet = set;
      WriterState state;
      EXPECT_EQ(Write(Frame(), next, a, &state), std::string("\x1b[H") + (set ? c.vga : c.own))
          << c.fg << " on " << c.bg << (set ? ", the VGA's" : ", the terminal's own");
    }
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
  const Case cases[] = {
      {kTextColours[6], false, "\x1b[38;2;170;85;0m", "\x1b[38;5;130m", "\x1b[33m"},      // brown
      {kTextColours[1], true, "\x1b[48;2;0;0;170m", "\x1b[48;5;19m", "\x1b[44m"},         // blue
      {kTextColours[8], false, "\x1b[38;2;85;85;85m", "\x1b[38;5;240m", "\x1b[90m"},      // dark grey: the grey ramp
      {kTextColours[7], true, "\x1b[48;2;170;170;170m", "\x1b[48;5;248m", "\x1b[47m"},    // light grey
      {kTextColours[12], false, "\x1b[38;2;255;85;85m", "\x1b[38;5;203m", "\x1b[91m"},    // light red
      {kTextColours[15], true, "\x1b[48;2;255;255;255m", "\x1b[48;5;231m", "\x1b[107m"},  // white
      {Rgb{200, 40, 30}, false, "\x1b[38;2;200;40;30m", "\x1b[38;5;160m", "\x1b[31m"},    // a picture's red
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourSequence(ColourDepth::TrueColour, ColourCode(ColourDepth::TrueColour, c.colour), c.background),
              c.trueColour);
    EXPECT_EQ(ColourSequence(ColourDepth::Cube256, ColourCode(ColourDepth::Cube256, c.colour), c.background), c.cube);
    EXPECT_EQ(ColourSequence(ColourDepth::Sixteen, ColourCode(ColourDepth::Sixteen, c.colour), c.background),
              c.sixteen);
  }
}

}  // namespace

namespace {

TEST(FrameWriter, WritesBlanksWhereTheTerminalErasesInItsOwnColours) {
  Frame blank;
  ClearFrame(&blank, 30, 3);
  Frame next = blank;
  for (int c = 2; c < 30; ++c) next.At(0, c) = Cell{U' ', kTextColours[7], kTextColours[1], false};
  TerminalAbilities a = Depth(ColourDepth::Sixteen);
  a.eraseKeepsBackground = false;
  WriterState state;
  Write(Frame(), blank, Depth(ColourDepth::Sixteen), &state);
  std::string bytes = Write(blank, next, a, &state);
  EXPECT_EQ(bytes, "\x1b[1;3H\x1b[44m" + std::string(28, ' '));
}

TEST(TerminalAbilities, OnlyGnuScreenOutsideTmuxErasesInItsOwnColours) {
  EXPECT_TRUE(DetectEraseKeepsBackground(nullptr, nullptr));
  EXPECT_TRUE(DetectEraseKeepsBackground("", nullptr));
  EXPECT_FALSE(DetectEraseKeepsBackground("1234.pts-0.host", nullptr));
  EXPECT_TRUE(DetectEraseKeepsBackground("1234.pts-0.host", "/tmp/tmux-0/default,1,0"));
}

}  // namespace

namespace {

// An article's screen: a title row, text rows in a view, a scroll bar at
// the view's right whose thumb is at the row given, and a help line.
Frame ArticleScreen(int width, int height, int firstLine, int thumb) {
  Frame f;
  ClearFrame(&f, width, height);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      Cell& cell = f.At(r, c);
      cell.bg = kTextColours[1];
      cell.fg = kTextColours[15];
      if (r == 0 || r == height - 1) {
        cell.glyph = r == 0 ? U'=' : U'-';
      } else if (c == width - 1) {
        cell.glyph = r == thumb ? U'\u2588' : U'\u2591';
      } else {
        int line = firstLine + r;
        if (c < 5 + (line * 7) % (width - 8)) cell.glyph = char32_t('a' + (line + c) % 26);
      }
    }
  return f;
}

// The model's cells outside the frame: untouched blanks.
void ExpectSurroundUntouched(const vt::Screen& screen, const Frame& frame, const std::string& what) {
  for (int r = 0; r < screen.Height(); ++r)
    for (int c = 0; c < screen.Width(); ++c)
      if (r < frame.top || r >= frame.top + frame.height || c < frame.left || c >= frame.left + frame.width) {
        ASSERT_EQ(screen.At(r, c).glyph, U' ') << what << " at " << r << "," << c;
        ASSERT_EQ(screen.At(r, c).writes, 0) << what << " at " << r << "," << c;
        const vt::Colour black{2, 0};
        ASSERT_TRUE(screen.At(r, c).bg == vt::Colour{} || screen.At(r, c).bg == black)
            << what << " at " << r << "," << c;
      }
}

// Text moved up or down inside the view is moved by the terminal: the next
// frame shows, in fewer bytes than writing it, with the terminal's region
// set only where the view is not the whole screen; the surround of a frame
// narrower than the terminal stays black; without a scrolling region, or
// with erases in the terminal's own colours outside the frame, the cells
// are written.
TEST(FrameWriter, RowsMovedUpOrDownAreScrolledByTheTerminal) {
  struct Case {
    const char* what;
    int lines;           // the text's move: up > 0, down < 0
    bool placed;         // the frame lies inside a larger terminal
    bool erasesInPen;    // the terminal erases in the current background
    bool scrollRegions;  // the terminal has them
    bool scrolls;        // the bytes scroll
  };
  const Case cases[] = {
      {"one line up", 1, false, true, true, true},
      {"three lines up", 3, false, true, true, true},
      {"one line down", -1, false, true, true, true},
      {"two lines down, inside a larger terminal", -2, true, true, true, true},
      {"one line up, erases in the terminal's colours", 1, false, false, true, true},
      {"one line up inside a larger terminal that erases in its own colours", 1, true, false, true, false},
      {"no scrolling region", 1, false, true, false, false},
  };
  const int width = 40, height = 12;
  for (const Case& k : cases) {
    for (bool lineFeedReturns : {false, true}) {
      const std::string what = std::string(k.what) + (lineFeedReturns ? ", line feed returns" : "");
      TerminalAbilities a = Depth(ColourDepth::TrueColour);
      a.eraseKeepsBackground = k.erasesInPen;
      a.scrollRegions = k.scrollRegions;
      Frame first = ArticleScreen(width, height, 10, 3), second = ArticleScreen(width, height, 10 + k.lines, 4);
      if (k.placed) {
        for (Frame* f : {&first, &second}) f->left = 3, f->top = 2, f->rightEdge = f->bottomEdge = false;
      }
      vt::Screen screen(k.placed ? width + 7 : width, k.placed ? height + 5 : height);
      screen.LineFeedReturns(lineFeedReturns);
      screen.Apply("\x1b[?7l");
      WriterState state;
      screen.Apply(Write(Frame(), first, a, &state));
      screen.ClearWrites();
      std::string bytes = Write(first, second, a, &state);
      screen.Apply(bytes);
      ExpectShows(screen, second, what);
      if (k.placed) ExpectSurroundUntouched(screen, second, what);
      TerminalAbilities plain = a;
      plain.scrollRegions = false;
      WriterState fresh = state;
      std::string written = Write(first, second, plain, &fresh);
      // The view is not the whole screen (the title and help rows stay), so
      // a scroll sets its region and the whole screen's again.
      EXPECT_EQ(bytes.find("\x1b[r") != std::string::npos, k.scrolls) << what << ": " << bytes;
      EXPECT_EQ(bytes.find("\x1bM") != std::string::npos, k.scrolls && k.lines < 0) << what;
      if (k.scrolls) {
        EXPECT_LT(bytes.size(), written.size() / 2) << what;
      }
    }
  }
}

TEST(FrameWriter, AWholeScreenMovedUpIsScrolledWithLineFeedsAlone) {
  const int width = 30, height = 8;
  Frame first = ArticleScreen(width, height + 2, 0, 99), second = ArticleScreen(width, height + 2, 1, 99);
  // The text rows alone: the whole frame moves.
  auto rows = [&](const Frame& f) {
    Frame g;
    ClearFrame(&g, width, height);
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) g.At(r, c) = f.At(r + 1, c);
    return g;
  };
  first = rows(first), second = rows(second);
  const TerminalAbilities a = Depth(ColourDepth::TrueColour);
  vt::Screen screen(width, height);
  screen.Apply("\x1b[?7l");
  WriterState state;
  screen.Apply(Write(Frame(), first, a, &state));
  std::string bytes = Write(first, second, a, &state);
  screen.Apply(bytes);
  ExpectShows(screen, second, "whole screen");
  EXPECT_EQ(bytes.find("\x1b[r"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find('\n'), std::string::npos) << bytes;
}

}  // namespace
