// The built-in pages' text tables: every line where the page layout puts it,
// at its exact length and in its attribute, inside its window's border.
#include "app/pages_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/app/page_layout.h"

namespace {

// One case of the table test: a text block, the layout it must match and the window whose border
// must enclose it. The members are references, so a case copies no table and each table must
// outlive it.
struct BlockCase {
  const PageBlock& block;
  const ExpectedBlock& expected;
  const PageWindow& window;  // the window the block is written into
};

// Each step lies two rows down and two columns right of the one before, and the right-hand run is
// the same staircase moved sideways. Step 3 on the right is thus kWantedStep moved by 6 rows and
// by 6 + kWantedRightShift columns.
PageWindow WantedStepWindow(int k, bool right) {
  PageWindow w = kWantedStep;
  w.row = int16_t(w.row + 2 * k);
  w.col = int16_t(w.col + 2 * k + (right ? kWantedRightShift : 0));
  return w;
}

// Inside the border: rows below the top edge and above the bottom edge,
// columns right of the left edge and left of the right edge.
void ExpectInsideBorder(const PageLine& line, const PageWindow& w, const std::string& what) {
  // The column of the last character, not the one after it: 54 characters from column 15 end at
  // 68.
  int last = line.col + int(std::strlen(line.text)) - 1;
  EXPECT_GT(line.row, w.row) << what;
  // The border takes the window's first and last rows, so the comparisons are strict: a window at
  // row 3 with height 3 leaves only row 4 for text.
  EXPECT_LT(line.row, w.row + w.height - 1) << what;
  EXPECT_GT(line.col, w.col) << what;
  EXPECT_LT(last, w.col + w.width - 1) << what;
}

TEST(PageTexts, EveryLineHasItsPlaceLengthAndAttribute) {
  const BlockCase cases[] = {
      {kWindowsFirstText, kExpectedWindowsFirst, kWindowsFirst},
      {kWindowsSecondText, kExpectedWindowsSecond, kWindowsSecond},
      {kWindowsThirdText, kExpectedWindowsThird, kWindowsThird},
      {kWantedText, kExpectedWanted, kWantedBig},
      {kAboutA, kExpectedAboutA, kAboutWindows[0]},
      {kAboutB, kExpectedAboutB, kAboutWindows[1]},
      {kAboutC, kExpectedAboutC, kAboutWindows[2]},
      {kAboutD, kExpectedAboutD, kAboutWindows[3]},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.expected.name);
    EXPECT_EQ(c.block.attr, c.expected.attr);
    // Fatal on a mismatch, because the loop below uses the block's count to index the expected
    // lines too.
    ASSERT_EQ(c.block.count, c.expected.count);
    for (int i = 0; i < c.block.count; ++i) {
      const PageLine& line = c.block.lines[i];
      const ExpectedLine& want = c.expected.lines[i];
      std::string what = "line " + std::to_string(i + 1) + ": \"" + line.text + "\"";
      EXPECT_EQ(line.row, want.row) << what;
      EXPECT_EQ(line.col, want.col) << what;
      EXPECT_EQ(int(std::strlen(line.text)), want.length) << what;
      ExpectInsideBorder(line, c.window, what);
      // Printable ASCII, 32 to 126. A byte above 127 fails whether char is signed, and the byte
      // negative, or unsigned.
      for (const char* p = line.text; *p; ++p) EXPECT_TRUE(*p >= 32 && *p < 127) << what;
    }
  }
}

TEST(PageTexts, ProseLinesStartWithACharacter) {
  // A paragraph line starts at its column; only the second window's seventh
  // line ends in a blank.
  for (const PageBlock* b : {&kWindowsFirstText, &kWindowsSecondText, &kWindowsThirdText, &kWantedText, &kAboutA,
                             &kAboutB, &kAboutC, &kAboutD}) {
    for (int i = 0; i < b->count; ++i) {
      std::string text = b->lines[i].text;
      EXPECT_NE(text.front(), ' ') << text;
      // Index 6 is the seventh line, whose 44 characters in the layout include this blank. Testing
      // for equality catches a lost blank there as well as a stray one elsewhere.
      bool blankEnd = b == &kWindowsSecondText && i == 6;
      EXPECT_EQ(text.back() == ' ', blankEnd) << text;
    }
  }
}

TEST(PageTexts, QuotedTextsStandAsGiven) {
  struct Quoted {
    const PageLine& line;
    int row, col;
    const char* text;
  };
  const Quoted quoted[] = {
      {kWindowsFirstPrompt.lines[0], 18, 27, "< Press any key to Continue >"},
      {kWindowsThirdPrompt.lines[0], 20, 32, "< Press Enter to Continue >"},
      {kWantedHeading.lines[0], 3, 23, "Wanted ! Wanted !  Wanted !  Wanted !"},
      {kAboutB.lines[4], 14, 49, "You may write to :"},
      {kAboutB.lines[5], 15, 50, "The Editors"},
      {kAboutD.lines[0], 4, 47, "For next months issue see"},
      {kAboutD.lines[1], 5, 47, "Next Month from main menu."},
  };
  for (const Quoted& q : quoted) {
    EXPECT_STREQ(q.line.text, q.text);
    EXPECT_EQ(q.line.row, q.row) << q.text;
    EXPECT_EQ(q.line.col, q.col) << q.text;
  }
  // The table test leaves out the prompts and the heading, so their attributes are checked here.
  EXPECT_EQ(kWindowsFirstPrompt.attr, 30);
  EXPECT_EQ(kWindowsThirdPrompt.attr, 36);
  EXPECT_EQ(kWantedHeading.attr, 33);
}

TEST(PageTexts, EachLabelSitsInTheMiddleRowOfItsOwnSmallWindow) {
  const char* labels[] = {"Graphics",  "Animation", "Debugging",  "Palettes",      "Binary Files",
                          "Tutorials", "Trapping",  "Scan Codes", "Include Files", "Sorting Routines"};
  ASSERT_EQ(kWantedLabels.count, 10);
  EXPECT_EQ(kWantedLabels.attr, 113);
  for (int i = 0; i < 10; ++i) {
    const PageLine& label = kWantedLabels.lines[i];
    EXPECT_STREQ(label.text, labels[i]);
    // The labels fill the left staircase first, then the right one: label kWantedSteps starts over
    // at step 0, shifted right.
    PageWindow w = WantedStepWindow(i % kWantedSteps, i >= kWantedSteps);
    EXPECT_EQ(label.row, w.row + 1) << label.text;
    ExpectInsideBorder(label, w, label.text);
  }
}

}  // namespace
