/*
 * Checks how a terminal's abilities are worked out from two sources. The colour depth comes from
 * an explicit option or else from two environment strings, passed in as arguments so that the real
 * environment plays no part. The rest comes from the terminal's replies, which go through the key
 * decoder and are then applied one after another to a single abilities record.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/abilities.h"
#include "platform/terminal/keydecoder.h"

namespace {

TEST(TerminalAbilities, TheColourDepthComesFromTheEnvironmentUnlessTheOptionSaysOtherwise) {
  struct Case {
    TerminalColours option;
    const char* colorterm;
    const char* term;
    ColourDepth expected;
  };
  // An unknown COLORTERM such as "yes" leaves the choice to TERM, where the match is exact at the
  // end: one letter more, as in xterm-256colors, gives sixteen.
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
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectColourDepth(c.option, c.colorterm, c.term), c.expected)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
}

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
  TerminalAbilities kitty = Answered("\x1b[?0u\x1b[?2026;2$y\x1b[?62;22c");
  EXPECT_TRUE(kitty.kittyKeyboard && kitty.synchronizedUpdate && kitty.answered);
  EXPECT_FALSE(kitty.sixel);
  // State 0 in the mode report means that the terminal does not know mode 2026; state 2 above
  // means known but off at the moment, which is enough to use it.
  TerminalAbilities old = Answered("\x1b[?2026;0$y\x1b[?1;2c");
  EXPECT_FALSE(old.kittyKeyboard || old.synchronizedUpdate || old.sixel);
  EXPECT_TRUE(old.answered);
  EXPECT_FALSE(Answered("\x1b[?2026;4$y").synchronizedUpdate);  // known but never on
  EXPECT_TRUE(Answered("\x1b[?63;1;4;22c").sixel);
  EXPECT_FALSE(Answered("\x1b[?4c").sixel);  // 4 as the device class is no sixel
  // A keyboard reply alone does not count as answered; the two cases above that do also hold the
  // device attributes reply, which ends in c.
  EXPECT_FALSE(Answered("\x1b[?1u").answered);
  EXPECT_TRUE(Answered("\x1b_Gi=31;OK\x1b\\").kittyGraphics);
  EXPECT_FALSE(Answered("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\").kittyGraphics);
}

}  // namespace
