// The PickList dialog: its layout as the main menu uses it, scrolling and the
// thumb, the focus cycle, the results, the window's size for short and long
// strings, the prompt and colour written back, and the screen restored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/picklist.h"
#include "tables/cp437.h"
#include "tables/keys.h"
#include "screen/delay.h"
#include "screen/keyboard.h"
#include "screen/textscreen.h"
#include "screen/windows.h"
#include "tests/support/run_program.h"
#include "tests/support/test_pc.h"

namespace {

const uint32_t kDown = KeystrokeOf(keys::kDown, 0);
const uint32_t kUp = KeystrokeOf(keys::kUp, 0);
const uint32_t kTab = KeystrokeOf(keys::kTab, 0);
const uint32_t kShiftTab = KeystrokeOf(keys::kTab, kShift);
const uint32_t kEnter = KeystrokeOf(keys::kEnter, 0);
const uint32_t kEsc = KeystrokeOf(keys::kEsc, 0);
const uint32_t kNullKey = 0x0000;  // neither character nor scan code: key code 0

// The main menu's fifteen topics and prompt.
std::vector<std::string> MenuTexts() {
  std::vector<std::string> texts;
  for (const MenuTopic& t : kMenuTopics) texts.push_back(t.text);
  return texts;
}
const std::vector<std::string> kMenuItems = MenuTexts();
const std::string kMenuPrompt = "Brightcode August '94 Issue Vol 1   < ESC to QUIT >";

BoundedStrings Strings(std::vector<std::string> items, int16_t lower = 0) {
  BoundedStrings b;
  b.lower = lower;
  b.items = std::move(items);
  return b;
}

BoundedStrings Menu() { return Strings(kMenuItems); }

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  v.reserve(size_t(n));
  for (int i = 0; i < n; ++i) v.push_back("item " + std::to_string(i));
  return v;
}

std::vector<uint32_t> Repeat(uint32_t key, int n) { return std::vector<uint32_t>(size_t(n), key); }

std::vector<uint32_t> Then(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One call of the dialog on a fresh PC. With the keys used up while the
// dialog still waits, the run ends (PcExit, status 3) with the dialog on
// the screen, as the test reads it.
struct DialogRun {
  int16_t choice = 99;          // untouched unless the dialog closed
  std::string prompt;           // the caller's prompt variable afterwards
  int16_t colour = 0;           // the caller's colour variable afterwards
  bool closed = false;          // Enter or Esc ended the dialog
  std::vector<uint8_t> before;  // the screen just before the call
};

DialogRun RunPickList(const BoundedStrings& items, const std::vector<uint32_t>& keys,
                      const std::string& prompt = kMenuPrompt, int16_t colour = 126,
                      const HardwareProfile& profile = HardwareProfile(), bool pattern = false) {
  TestFrontEnd& fe = StartPc(profile);
  if (pattern) FillScreenPattern();
  fe.keys.assign(keys.begin(), keys.end());
  DialogRun run;
  run.prompt = prompt;
  run.colour = colour;
  run.before = ScreenCells();
  try {
    PickList(run.choice, run.prompt, items, run.colour);
    run.closed = true;
  } catch (const PcExit& e) {
    EXPECT_EQ(e.status, 3);
  }
  return run;
}

std::string Glyphs(int row, int col, int length) {
  std::string s;
  for (int c = col; c < col + length; ++c) {
    char utf8[4];
    s.append(utf8, Cp437ToUtf8(CharAt(row, c), utf8));
  }
  return s;
}

// The menu's dialog, rows 5 to 21, columns 10 to 69 (the shadow's column).
// Attributes: c 126 the dialog, B 127 its bright edges, h 14 the highlight,
// w 15 the arrows, g 112 the track and thumb, s 8 the shadow, '.' 7 as before.
const char* const kMenuGlyphs[] = {
    "┌───────────────────────── PickList ──────────────────────┐ ",
    "│                                                         │ ",
    "│    Brightcode August '94 Issue Vol 1   < ESC to QUIT >  │ ",
    "│                                                         │ ",
    "│  ┌─────────────────────────────────────┐                │ ",
    "│  │ Arrays ()  What are they ?          ↑   ┌────────┐   │ ",
    "│  │ INPUT (Back to the Basics)          █   │   OK   │   │ ",
    "│  │ Dictionary - of terms               ░   └────────┘   │ ",
    "│  │ Next Month - Coming Attractions     ░                │ ",
    "│  │ Variables - keeping track of values ░                │ ",
    "│  │ Environment - What does it mean?    ░                │ ",
    "│  │ Interrupts (Advanced Section)       ░   ┌────────┐   │ ",
    "│  │ Questions (Commonly asked Q & A)    ░   │ Cancel │   │ ",
    "│  │ Editor's message (Please Read)      ↓   └────────┘   │ ",
    "│  └─────────────────────────────────────┘                │ ",
    "└─────────────────────────────────────────────────────────┘ ",
    "                                                            ",
};
const char* const kMenuAttrs[] = {
    "BBBBBBBBBBBBBBBBBBBBBBBBBBccccccccccBBBBBBBBBBBBBBBBBBBBBBc.",
    "Bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccs",
    "Bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccs",
    "Bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccs",
    "BccccccccccccccccccccccccccccccccccccccccBcccccccccccccccccs",
    "BccchhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhwcccBBBBBBBBBcccccs",
    "BccccccccccccccccccccccccccccccccccccccccgcccBcccccccccccccs",
    "BccccccccccccccccccccccccccccccccccccccccgcccBcccccccccccccs",
    "Bccccccccccccccccccccccccccccccccccccccccgcccccccccccccccccs",
    "Bccccccccccccccccccccccccccccccccccccccccgcccccccccccccccccs",
    "Bccccccccccccccccccccccccccccccccccccccccgcccccccccccccccccs",
    "BccccccccccccccccccccccccccccccccccccccccgcccBBBBBBBBBcccccs",
    "BccccccccccccccccccccccccccccccccccccccccgcccBcccccccccccccs",
    "BccccccccccccccccccccccccccccccccccccccccwcccBcccccccccccccs",
    "BcccBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBcccccccccccccccccs",
    "Bccccccccccccccccccccccccccccccccccccccccccccccccccccccccccs",
    ".sssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
};

int AttrOfLetter(char letter) {
  switch (letter) {
    case 'c': return 126;
    case 'B': return 127;
    case 'h': return 14;
    case 'w': return 15;
    case 'g': return 112;
    case 's': return 8;
    default: return 7;
  }
}

TEST(PickListLayout, TheMenuDialogCellForCell) {
  DialogRun run = RunPickList(Menu(), {});
  EXPECT_FALSE(run.closed);
  EXPECT_EQ(run.prompt, kMenuPrompt);  // 51 characters fit: not cut
  EXPECT_EQ(run.colour, 126);
  for (int row = 1; row <= kTextRows; ++row) {
    for (int col = 1; col <= kTextColumns; ++col) {
      bool inside = row >= 5 && row <= 21 && col >= 10 && col <= 69;
      int want = inside ? AttrOfLetter(kMenuAttrs[row - 5][col - 10]) : 7;
      EXPECT_EQ(AttrAt(row, col), want) << "attr at " << row << "," << col;
      if (!inside) {
        EXPECT_EQ(CharAt(row, col), ' ') << "char at " << row << "," << col;
      }
    }
  }
  for (int row = 5; row <= 21; ++row) EXPECT_EQ(Glyphs(row, 10, 60), kMenuGlyphs[row - 5]) << "row " << row;
}

// Where the bar, the thumb and the first visible string stand.
struct ListView {
  int highlightRow;  // the one list row in the highlight attribute
  int thumbRow;      // the one track row holding the thumb
  int topIndex;      // index of the string on row 10
};

ListView ReadMenuView() {
  ListView v{0, 0, -1};
  for (int row = 10; row <= 18; ++row) {
    if (AttrAt(row, 14) == 14) {
      EXPECT_EQ(v.highlightRow, 0) << "a second highlighted row " << row;
      v.highlightRow = row;
    }
    for (int col = 14; col <= 50; ++col) EXPECT_EQ(AttrAt(row, col), AttrAt(row, 14)) << row << "," << col;
  }
  for (int row = 11; row <= 17; ++row) {
    EXPECT_EQ(AttrAt(row, 51), 112);
    if (CharAt(row, 51) == 0xDB) {
      EXPECT_EQ(v.thumbRow, 0) << "a second thumb on row " << row;
      v.thumbRow = row;
    } else {
      EXPECT_EQ(CharAt(row, 51), 0xB0) << "track at row " << row;
    }
  }
  for (size_t i = 0; i < kMenuItems.size(); ++i)
    if (TextAt(10, 15, 35) == (kMenuItems[i] + std::string(35, ' ')).substr(0, 35)) v.topIndex = int(i);
  // The rows below the top follow in order.
  for (int r = 1; r < 9 && v.topIndex >= 0; ++r)
    EXPECT_EQ(TextAt(10 + r, 15, 35), (kMenuItems[size_t(v.topIndex + r)] + std::string(35, ' ')).substr(0, 35));
  return v;
}

TEST(PickListScroll, HighlightAndThumbForFifteenStrings) {
  struct Case {
    std::vector<uint32_t> keys;
    ListView view;
  };
  const Case cases[] = {
      {{}, {10, 11, 0}},
      {Repeat(kDown, 1), {11, 11, 0}},
      {Repeat(kDown, 8), {18, 11, 0}},  // eight Downs: no scrolling
      {Repeat(kDown, 9), {18, 15, 1}},  // the ninth scrolls: (9 - 0) / 2 + 11
      {Repeat(kDown, 10), {18, 16, 2}},
      {Repeat(kDown, 11), {18, 16, 3}},
      {Repeat(kDown, 12), {18, 17, 4}},
      {Repeat(kDown, 13), {18, 17, 5}},
      {Repeat(kDown, 14), {18, 17, 6}},  // the last string: 18 would be past the track
      {Repeat(kDown, 20), {18, 17, 6}},  // Down on the last string changes nothing
      {Then(Repeat(kDown, 14), Repeat(kUp, 1)), {17, 17, 6}},
      {Then(Repeat(kDown, 14), Repeat(kUp, 8)), {10, 17, 6}},  // the thumb keeps its row
      {Then(Repeat(kDown, 14), Repeat(kUp, 9)), {10, 13, 5}},  // scrolls down: 5 / 2 + 11
      {Then(Repeat(kDown, 14), Repeat(kUp, 20)), {10, 11, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.keys.size() << " keys");
    RunPickList(Menu(), k.keys);
    ListView v = ReadMenuView();
    EXPECT_EQ(v.highlightRow, k.view.highlightRow);
    EXPECT_EQ(v.thumbRow, k.view.thumbRow);
    EXPECT_EQ(v.topIndex, k.view.topIndex);
  }
}

TEST(PickListScroll, NineStringsOrFewerNeverScroll) {
  RunPickList(Strings(Numbered(9)), Repeat(kDown, 12));
  for (int r = 0; r < 9; ++r) EXPECT_EQ(TextAt(10 + r, 27, 6), "item " + std::to_string(r));
  EXPECT_EQ(AttrAt(18, 26), 14);
  EXPECT_EQ(CharAt(11, 40), 0xDB);  // the thumb stays on row 11 (S = 22 + 12 + 6)

  // Five strings: the rows after the last stay blank; Down on the last and
  // Up on the first change nothing at all.
  RunPickList(Strings(Numbered(5)), Repeat(kDown, 4));
  std::vector<uint8_t> atLast = ScreenCells();
  for (int row = 15; row <= 18; ++row) EXPECT_EQ(TextAt(row, 26, 14), std::string(14, ' '));
  EXPECT_EQ(AttrAt(14, 26), 14);
  RunPickList(Strings(Numbered(5)), Repeat(kDown, 5));
  EXPECT_EQ(ScreenCells(), atLast);

  RunPickList(Strings(Numbered(5)), {});
  std::vector<uint8_t> atFirst = ScreenCells();
  RunPickList(Strings(Numbered(5)), {kUp});
  EXPECT_EQ(ScreenCells(), atFirst);
}

TEST(PickListFocus, TabAndShiftTabCycleTheButtons) {
  struct Case {
    std::vector<uint32_t> keys;
    int okAttr, cancelAttr;  // over the six label cells, columns 57 to 62
  };
  const Case cases[] = {
      {{kTab}, 14, 126},
      {{kTab, kTab}, 126, 14},
      {{kTab, kTab, kTab}, 126, 126},
      {{kShiftTab}, 126, 14},
      {{kShiftTab, kShiftTab}, 14, 126},
      {{kShiftTab, kShiftTab, kShiftTab}, 126, 126},
      {{kTab, kShiftTab}, 126, 126},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.keys.size() << " keys, first " << std::hex << k.keys[0]);
    RunPickList(Menu(), k.keys);
    for (int col = 57; col <= 62; ++col) {
      EXPECT_EQ(AttrAt(11, col), k.okAttr) << col;
      EXPECT_EQ(AttrAt(17, col), k.cancelAttr) << col;
    }
    EXPECT_EQ(AttrAt(11, 56), 126);  // the frame's inside beside the label cells
    EXPECT_EQ(AttrAt(11, 63), 126);
    EXPECT_EQ(AttrAt(10, 14), 14);  // the list's bar stays
  }
}

TEST(PickListFocus, ArrowsDoNothingWhileAButtonHasTheFocus) {
  RunPickList(Menu(), {kTab});
  std::vector<uint8_t> onOk = ScreenCells();
  RunPickList(Menu(), {kTab, kDown, kDown, kUp});
  EXPECT_EQ(ScreenCells(), onOk);
}

TEST(PickListResult, EnterAndEscFromEachFocus) {
  struct Case {
    const char* what;
    int16_t lower;
    std::vector<uint32_t> keys;
    int16_t choice;
  };
  const Case cases[] = {
      {"Enter on the list", 0, {kEnter}, 0},
      {"Enter after moves", 0, {kDown, kDown, kDown, kUp, kEnter}, 2},
      {"Enter after scrolling", 0, Then(Repeat(kDown, 12), {kEnter}), 12},
      {"Enter on OK", 0, {kDown, kTab, kEnter}, 1},
      {"Enter on Cancel", 0, {kDown, kTab, kTab, kEnter}, -1},
      {"Shift+Tab to Cancel", 0, {kShiftTab, kEnter}, -1},
      {"Esc on the list", 0, {kDown, kEsc}, -1},
      {"Esc on OK", 0, {kTab, kEsc}, -1},
      {"Esc on Cancel", 0, {kShiftTab, kEsc}, -1},
      {"key code 0 is dropped", 0, {kNullKey, kDown, kNullKey, kEnter}, 1},
      {"other keys do nothing", 0, {'a', KeystrokeOf(keys::kPgDn, 0), kEnter}, 0},
      {"indexed from 1", 1, {kEnter}, 1},
      {"indexed from 1, third", 1, {kDown, kDown, kEnter}, 3},
      {"indexed from -3", -3, {kDown, kEnter}, -2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DialogRun run = RunPickList(Strings(kMenuItems, k.lower), k.keys);
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(run.choice, k.choice);
  }
}

// With no strings there is nothing to choose: the list stays blank, the
// arrows do nothing and Enter gives up as Cancel does.
TEST(PickListResult, NoStringsGiveNoIndex) {
  DialogRun run = RunPickList(Strings({}, 4), {kDown, kUp, kEnter});
  EXPECT_TRUE(run.closed);
  EXPECT_EQ(run.choice, -1);
  run = RunPickList(Strings({}, 4), {kTab, kEnter});
  EXPECT_EQ(run.choice, -1);
  RunPickList(Strings({}, 4), {kDown});
  for (int row = 10; row <= 18; ++row) EXPECT_EQ(TextAt(row, 26, 14), std::string(14, ' '));
  EXPECT_EQ(AttrAt(10, 26), 14);
}

TEST(PickListResult, TheScreenBeneathComesBack) {
  DialogRun run = RunPickList(Menu(), Then(Repeat(kDown, 12), {kUp, kTab, kShiftTab, kEnter}), kMenuPrompt, 126,
                              HardwareProfile(), true);
  EXPECT_TRUE(run.closed);
  EXPECT_EQ(run.choice, 11);
  EXPECT_EQ(ScreenCells(), run.before);  // beneath the window and its shadow too
}

TEST(PickListSize, WindowWidthAndColumnsFollowTheLongestString) {
  struct Case {
    int longest;  // characters of the longest string
    int left;     // L: the window's left column
    int width;    // W
  };
  const Case cases[] = {
      {5, 22, 36}, {12, 22, 36}, {13, 22, 37}, {15, 20, 39}, {35, 10, 59}, {36, 10, 60}, {40, 10, 60},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "longest " << k.longest);
    std::string longest(size_t(k.longest), 'x');
    longest.replace(0, 4, "long");
    RunPickList(Strings({"short", longest}), {}, "");
    int w = k.width - 24, L = k.left;
    EXPECT_EQ(CharAt(5, L), 0xDA);
    EXPECT_EQ(CharAt(5, L - 1), ' ');
    EXPECT_EQ(CharAt(5, L + k.width - 1), 0xBF);
    EXPECT_EQ(AttrAt(6, L + k.width), 8);  // the shadow's column
    EXPECT_EQ(CharAt(9, L + 3), 0xDA);     // the list box
    EXPECT_EQ(CharAt(9, L + w + 6), 0xBF);
    EXPECT_EQ(CharAt(10, L + w + 6), 0x18);      // S: the up arrow
    EXPECT_EQ(TextAt(11, L + w + 14, 2), "OK");  // B + 4
    EXPECT_EQ(TextAt(17, L + w + 12, 6), "Cancel");
    // The strings from column L + 5, cut to w; the bar covers w + 2 cells.
    EXPECT_EQ(TextAt(10, L + 5, w), std::string("short") + std::string(size_t(w - 5), ' '));
    EXPECT_EQ(TextAt(11, L + 5, w), (longest + std::string(size_t(w), ' ')).substr(0, size_t(w)));
    EXPECT_EQ(CharAt(11, L + w + 5), ' ');
    EXPECT_EQ(AttrAt(10, L + 3), 126);
    EXPECT_EQ(AttrAt(10, L + 4), 14);
    EXPECT_EQ(AttrAt(10, L + w + 5), 14);
    EXPECT_EQ(AttrAt(10, L + w + 6), 15);
  }
}

TEST(PickListPrompt, CutToTheWindowAndWrittenBack) {
  struct Case {
    std::vector<std::string> items;
    std::string prompt;
    std::string shown;  // on row 7
    int col;            // from this column
  };
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += char('A' + i % 26);
  const Case cases[] = {
      {kMenuItems, sixty, sixty.substr(0, 51), 15},  // W 59: at most 51
      {{"a", "b"}, sixty, sixty.substr(0, 28), 26},  // W 36: at most 28
      {{"a", "b"}, "odd", "odd", 39},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.prompt);
    DialogRun run = RunPickList(Strings(k.items), {}, k.prompt);
    EXPECT_EQ(run.prompt, k.shown);
    EXPECT_EQ(TextAt(7, k.col, int(k.shown.size())), k.shown);
    EXPECT_EQ(CharAt(7, k.col - 1), ' ');
    EXPECT_EQ(CharAt(7, k.col + int(k.shown.size())), ' ');
  }

  DialogRun run = RunPickList(Menu(), {}, "");
  EXPECT_EQ(run.prompt, "");
  EXPECT_EQ(TextAt(7, 11, 57), std::string(57, ' '));
}

TEST(PickListColour, ZeroStandsFor112AndTheHighlightFollowsTheDisplay) {
  struct Case {
    const char* what;
    HardwareProfile profile;
    int16_t colour;
    int16_t drawn;  // the dialog's attribute, written back
    int16_t highlight;
  };
  const Case cases[] = {
      {"colour display", ProfileColourVga(), 126, 126, 14},
      {"monochrome display", ProfileMonochrome(), 126, 126, 112},
      {"112 on a monochrome display", ProfileMonochrome(), 112, 112, 14},
      {"0 on a monochrome display", ProfileMonochrome(), 0, 112, 14},
      {"0 on a colour display", ProfileColourVga(), 0, 112, 14},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DialogRun run = RunPickList(Menu(), {kTab}, kMenuPrompt, k.colour, k.profile);
    EXPECT_EQ(run.colour, k.drawn);
    EXPECT_EQ(AttrAt(6, 11), k.drawn);
    EXPECT_EQ(AttrAt(5, 11), 127);  // the raised top edge, from 126 and from 112
    EXPECT_EQ(AttrAt(10, 14), k.highlight);
    EXPECT_EQ(AttrAt(11, 57), k.highlight);  // OK has the focus
    EXPECT_EQ(AttrAt(11, 15), k.drawn);
  }
}

}  // namespace
