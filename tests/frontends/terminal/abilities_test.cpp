/*
 * Tests how the terminal's abilities are worked out in two stages. First the environment and the
 * chosen option give a colour depth, a multiplexer flag and a character set, which also decide the
 * queries to send. Then the terminal's replies, decoded by KeyDecoder and applied one by one, fill
 * in a TerminalAbilities, and SettleCharset and ApplyAnsweredColours draw the final character set
 * and depth from it. All inputs are literal strings, so no real terminal or environment variable
 * is consulted.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontends/terminal/abilities.h"
#include "frontends/terminal/keydecoder.h"

namespace {

TEST(TerminalAbilities, TheColourDepthComesFromTheEnvironmentUnlessTheOptionSaysOtherwise) {
  struct Case {
    TerminalColours option;
    const char* colorterm;
    const char* term;
    ColourDepth expected;
  };
  // An explicit option beats both variables. Under Auto a vt terminal stays Mono even when the
  // second column says truecolor; otherwise truecolor or 24bit wins, then a name ending exactly in
  // -256color, so xterm-256colors falls back to Sixteen.
  const Case cases[] = {
      {TerminalColours::Auto, "truecolor", "xterm", ColourDepth::TrueColour},
      {TerminalColours::Auto, "24bit", nullptr, ColourDepth::TrueColour},
      {TerminalColours::Auto, "yes", "tmux-256color", ColourDepth::Cube256},
      {TerminalColours::Auto, nullptr, "xterm-256color", ColourDepth::Cube256},
      {TerminalColours::Auto, nullptr, "xterm-256colors", ColourDepth::Sixteen},
      {TerminalColours::Auto, nullptr, "linux", ColourDepth::Sixteen},
      {TerminalColours::Auto, nullptr, nullptr, ColourDepth::Sixteen},
      {TerminalColours::Sixteen, "truecolor", "xterm-256color", ColourDepth::Sixteen},
      {TerminalColours::Cube256, "truecolor", "linux", ColourDepth::Cube256},
      {TerminalColours::TrueColour, nullptr, "linux", ColourDepth::TrueColour},
      {TerminalColours::Auto, nullptr, "vt100", ColourDepth::Mono},
      {TerminalColours::Auto, "truecolor", "vt220", ColourDepth::Mono},
      {TerminalColours::Auto, nullptr, "xterm-16color", ColourDepth::Sixteen},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectColourDepth(c.option, c.colorterm, c.term), c.expected)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
  // NO_COLOR set and not empty: none, unless asked for.
  EXPECT_EQ(DetectColourDepth(TerminalColours::Auto, "truecolor", "xterm-256color", "1"), ColourDepth::Mono);
  EXPECT_EQ(DetectColourDepth(TerminalColours::Auto, "truecolor", "xterm-256color", ""), ColourDepth::TrueColour);
  EXPECT_EQ(DetectColourDepth(TerminalColours::Cube256, nullptr, "vt100", "1"), ColourDepth::Cube256);
}

TEST(TerminalAbilities, InsideAMultiplexerTheGraphicsQueryIsNotSent) {
  struct Case {
    const char *tmux, *sty, *term;
    bool multiplexer;
  };
  // Any one of the three signs is enough, and an empty variable counts as unset: the row with two
  // empty strings and xterm-kitty is no multiplexer.
  const Case cases[] = {
      {"/tmp/tmux-1000/default,123,0", nullptr, "tmux-256color", true},
      {nullptr, "4321.pts-1.host", "xterm", true},  // screen passing TERM on
      {nullptr, nullptr, "screen.xterm-256color", true},
      {nullptr, nullptr, "tmux", true},
      {"", "", "xterm-kitty", false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    TerminalAbilities a;
    a.multiplexer = DetectMultiplexer(c.tmux, c.sty, c.term);
    // Asked for in every row, so that a missing colour query can only be due to the multiplexer.
    a.askColours = true;
    EXPECT_EQ(a.multiplexer, c.multiplexer) << (c.term ? c.term : "-");
    std::string queries = AbilityQueries(a);
    // Both sides are booleans: the query must be absent exactly when a multiplexer was found, so
    // each row also proves its presence in the opposite case.
    EXPECT_EQ(queries.find("\x1b_") == std::string::npos, c.multiplexer) << (c.term ? c.term : "-");
    EXPECT_EQ(queries.find("\x1bP+q") == std::string::npos, c.multiplexer) << (c.term ? c.term : "-");
    // The device attributes request has to come last. Terminals answer in order, so its reply
    // shows that the earlier queries have had their chance.
    EXPECT_EQ(queries.substr(queries.size() - 3), "\x1b[c");
  }
  // The colour capabilities only where the depth is open (a terminal that
  // knows none of them logs each name it was asked), the probe only where
  // the locale names no character set.
  TerminalAbilities settled;
  EXPECT_EQ(AbilityQueries(settled).find("\x1bP+q"), std::string::npos);
  EXPECT_EQ(AbilityQueries(settled).find("\x1b[6n"), std::string::npos);
  settled.probeUtf8 = true;
  std::string probe = AbilityQueries(settled);
  // The probe goes to row 2, column 1, prints one character made of two bytes and asks for the
  // cursor position. Row 2 keeps the answer apart from the F3 key, which looks like a report for
  // row 1.
  EXPECT_NE(probe.find("\x1b[2;1H\xc3\xa9\x1b[6n"), std::string::npos);
  EXPECT_LT(probe.find("\x1b[6n"), probe.find("\x1b[c"));
}

TEST(TerminalAbilities, TheSixteenColoursAreSetToTheVgasAndGivenBack) {
  std::string set, reset;
  // The flag picks between two forms of the palette sequences; both strings are replaced by each
  // call, so the same variables serve twice.
  PaletteSequences(false, &set, &reset);
  EXPECT_EQ(set.substr(0, 25), "\x1b]4;0;rgb:00/00/00\x1b\\\x1b]4;4");     // the PC's blue is the terminal's 4
  EXPECT_NE(set.find("\x1b]4;3;rgb:aa/55/00\x1b\\"), std::string::npos);   // brown
  EXPECT_NE(set.find("\x1b]4;14;rgb:55/ff/ff\x1b\\"), std::string::npos);  // light cyan
  EXPECT_EQ(reset, "\x1b]104\x1b\\");
  PaletteSequences(true, &set, &reset);
  EXPECT_NE(set.find("\x1b]P3AA5500\x1b]P7AAAAAA"), std::string::npos);
  // Each entry is ten bytes: three to introduce it, one hexadecimal digit for the index and six
  // for the colour, with no terminator.
  EXPECT_EQ(set.size(), 16u * 10);
  EXPECT_EQ(reset, "\x1b]R");
}

TEST(TerminalAbilities, TheLocaleNamesUtf8AnotherCharacterSetOrNone) {
  using enum LocaleCharset;
  struct Case {
    const char *all, *ctype, *lang;
    LocaleCharset set;
  };
  // The first variable that is set and not empty decides alone, in the order all, ctype, lang:
  // KOI8-R in the first hides UTF-8 in the third, and a plain C there gives Unnamed. Spelling and
  // an @ suffix do not matter, as utf8@euro shows.
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", Utf8},       {nullptr, nullptr, "de_DE.utf8@euro", Utf8},
      {nullptr, nullptr, "en_US.ISO-8859-1", Other}, {"ru_RU.KOI8-R", nullptr, "en_US.UTF-8", Other},
      {"", "C.UTF-8", "en_US.ISO-8859-1", Utf8},     {nullptr, "fr_FR.ISO-8859-15@euro", nullptr, Other},
      {nullptr, nullptr, nullptr, Unnamed},          {"C", nullptr, nullptr, Unnamed},
      {nullptr, nullptr, "POSIX", Unnamed},          {nullptr, nullptr, "xx_NOWHERE", Unnamed},  // not installed
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectLocaleCharset(c.all, c.ctype, c.lang), c.set)
        << (c.all ? c.all : "-") << " " << (c.lang ? c.lang : "-");
}

// Feeds the bytes through the real key decoder and applies only the events that are replies,
// starting from default abilities. A flag that is still false afterwards was therefore not set by
// anything in the string.
TerminalAbilities Answered(const std::string& replies) {
  KeyDecoder d;
  std::vector<InputEvent> events;
  DecodeBytes(&d, replies.data(), replies.size(), &events);
  TerminalAbilities a;
  for (const InputEvent& e : events)
    if (e.kind == InputKind::Reply) ApplyReply(e.reply, &a);
  return a;
}

TEST(TerminalAbilities, TheAnswersToTheQueriesSayWhatTheTerminalCanDo) {
  // In a mode report the number after 2026 is the state: 2 is known but switched off, which still
  // counts as support, while 0 is unknown.
  TerminalAbilities kitty = Answered("\x1b[?0u\x1b[?2026;2$y\x1b[?62;22c");
  EXPECT_TRUE(kitty.kittyKeyboard && kitty.synchronizedUpdate && kitty.answered);
  EXPECT_FALSE(kitty.sixel);
  TerminalAbilities old = Answered("\x1b[?2026;0$y\x1b[?1;2c");
  EXPECT_FALSE(old.kittyKeyboard || old.synchronizedUpdate || old.sixel);
  EXPECT_TRUE(old.answered);
  EXPECT_FALSE(Answered("\x1b[?2026;4$y").synchronizedUpdate);  // known but never on
  // The first number is the device class and the rest are features, so only a 4 after the first
  // semicolon means sixel.
  EXPECT_TRUE(Answered("\x1b[?63;1;4;22c").sixel);
  EXPECT_FALSE(Answered("\x1b[?4c").sixel);  // 4 as the device class is no sixel
  // A keyboard reply alone does not end the wait; only the device attributes reply sets answered.
  EXPECT_FALSE(Answered("\x1b[?1u").answered);
  EXPECT_TRUE(Answered("\x1b_Gi=31;OK\x1b\\").kittyGraphics);
  EXPECT_FALSE(Answered("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\").kittyGraphics);
  // The probe's glyph: one column on, UTF-8; two, a terminal counting bytes;
  // no answer, the line-drawing set too. Row 1 with a column is F3.
  struct Probe {
    const char* answer;
    int column;
    bool utf8;
  };
  for (const Probe& p : {Probe{"\x1b[2;2R", 2, true}, Probe{"\x1b[2;3R", 3, false}, Probe{"", 0, false}}) {
    TerminalAbilities a = Answered(p.answer);
    EXPECT_EQ(a.probeColumn, p.column) << p.answer + 1;
    // Called first with probeUtf8 still false, when even column 3 must leave utf8 true; the second
    // call, with the flag set, lets the column decide.
    SettleCharset(&a);
    EXPECT_TRUE(a.utf8) << "the probe decides only where the locale named no set";
    a.probeUtf8 = true;
    SettleCharset(&a);
    EXPECT_EQ(a.utf8, p.utf8) << p.answer + 1;
  }
  KeyDecoder d;
  std::vector<InputEvent> f3;
  DecodeBytes(&d, "\x1b[1;2R", 6, &f3);
  ASSERT_EQ(f3.size(), 1u);
  EXPECT_EQ(f3[0].kind, InputKind::Keystroke);
  // The report gives height before width, so 20 is the height and 10 the width.
  TerminalAbilities cells = Answered("\x1b[6;20;10t");  // the answer wins over the window size's pixels
  EXPECT_TRUE(cells.cellSizeAnswered && cells.cellWidth == 10 && cells.cellHeight == 20);
  ReadCellSize(-1, &cells);
  EXPECT_EQ(cells.cellHeight, 20);
  // A terminal's colour capabilities raise a depth found in the environment.
  struct Case {
    const char* answers;
    TerminalColours option;
    ColourDepth before, after;
  };
  // A reply beginning with 1 grants the request and one beginning with 0 refuses it. Answers only
  // raise a depth, and only under Auto: an explicit Sixteen and a detected Mono both stay as they
  // are, whatever the terminal claims.
  const Case cases[] = {
      {"\x1bP1+r524742=38\x1b\\", TerminalColours::Auto, ColourDepth::Sixteen, ColourDepth::TrueColour},
      {"\x1bP1+r5463\x1b\\", TerminalColours::Auto, ColourDepth::Cube256, ColourDepth::TrueColour},
      {"\x1bP1+r636F6C6F7273=323536\x1b\\", TerminalColours::Auto, ColourDepth::Sixteen, ColourDepth::Cube256},
      {"\x1bP1+r636f6c6f7273=3136\x1b\\", TerminalColours::Auto, ColourDepth::Sixteen, ColourDepth::Sixteen},
      {"\x1bP0+r524742\x1b\\", TerminalColours::Auto, ColourDepth::Sixteen, ColourDepth::Sixteen},
      {"\x1bP1+r524742=38\x1b\\", TerminalColours::Sixteen, ColourDepth::Sixteen, ColourDepth::Sixteen},
      {"\x1bP1+r524742=38\x1b\\", TerminalColours::Auto, ColourDepth::Mono, ColourDepth::Mono},
      // The 24-bit background read back: a direct-colour xterm keeps it (with
      // colons, the colour space left empty or not), one without answers
      // with the nearest of its own colours, or not at all.
      {"\x1bP0+r524742\x1b\\\x1bP1$r0;48:2::1:2:3m\x1b\\", TerminalColours::Auto, ColourDepth::Sixteen,
       ColourDepth::TrueColour},
      {"\x1bP1$r48;2;1;2;3m\x1b\\", TerminalColours::Auto, ColourDepth::Cube256, ColourDepth::TrueColour},
      {"\x1bP1$r0;48:2:0:1:2:3m\x1b\\", TerminalColours::Auto, ColourDepth::Sixteen, ColourDepth::TrueColour},
      {"\x1bP1$r0;48;5;16m\x1b\\", TerminalColours::Auto, ColourDepth::Sixteen, ColourDepth::Sixteen},
      {"\x1bP1$r0;48;2;0;0;0m\x1b\\", TerminalColours::Auto, ColourDepth::Sixteen, ColourDepth::Sixteen},
      {"\x1bP0$r\x1b\\", TerminalColours::Auto, ColourDepth::Sixteen, ColourDepth::Sixteen},
  };
  for (const Case& c : cases) {
    TerminalAbilities a = Answered(c.answers);
    // Set after the replies are decoded, because ApplyAnsweredColours weighs the recorded answers
    // against the depth it finds here.
    a.colours = c.before;
    ApplyAnsweredColours(c.option, &a);
    EXPECT_EQ(a.colours, c.after) << testing::PrintToString(std::string(c.answers));
  }
}

}  // namespace
