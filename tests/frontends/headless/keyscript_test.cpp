/*
 * Checks that ParseKeyScript turns script text into a list of steps, each holding one or more
 * actions, and that it reports bad text through its return value and an error string. Size
 * assertions come before any indexing, so a wrong parse ends the test instead of reading past a
 * vector.
 */
#include <gtest/gtest.h>

#include "tables/keys.h"
#include "frontends/headless/keyscript.h"

namespace {

TEST(KeyScript, TokensBecomeKeystrokes) {
  struct Case {
    const char* token;
    uint16_t word;
  };
  // The high byte is the scan code and the low byte the character: a and A share scan code 1E and
  // differ only in 61 against 41.
  const Case cases[] = {
      {"Esc", 0x011B},  {"Enter", 0x1C0D}, {"Tab", 0x0F09},  {"S-Tab", 0x0F00}, {"Up", 0x48E0},
      {"Down", 0x50E0}, {"PgUp", 0x49E0},  {"PgDn", 0x51E0}, {"Bksp", 0x0E08},  {"Space", 0x3920},
      {"F1", 0x3B00},   {"F12", 0x8600},   {"a", 0x1E61},    {"A", 0x1E41},     {"1", 0x0231},
      {"!", 0x0221},    {"~", 0x297E},     {"C-c", 0x2E03},  {"A-x", 0x2D00},   {"S-F1", 0x5400},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(c.token, &steps, &error)) << c.token << ": " << error;
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].actions.size(), 1u);
    EXPECT_EQ(steps[0].actions[0].kind, ScriptAction::Key);
    EXPECT_EQ(steps[0].actions[0].keystroke, c.word) << c.token;
  }
}

TEST(KeyScript, GroupsSnapshotsAndPresses) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("snap:a Shift { Down Down } snap:b-2.x", &steps, &error)) << error;
  // A braced group is one step however many keys it holds, so the two Downs share steps[2] and the
  // total is four, not five.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].actions[0].kind, ScriptAction::Snap);
  EXPECT_EQ(steps[0].actions[0].text, "a");
  EXPECT_EQ(steps[1].actions[0].kind, ScriptAction::Press);
  EXPECT_EQ(steps[2].actions.size(), 2u);
  EXPECT_EQ(steps[3].actions[0].text, "b-2.x");
}

TEST(KeyScript, RefusesWhatNamesNoKeyOrNoPlainFile) {
  for (const char* bad : {"Foo", "{ Down", "Down }", "{ { Down } }", "snap:../x", "snap:", "snap:.hidden", "snap:a/b",
                          "C-F13", "A-Tab"}) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(bad, &steps, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
