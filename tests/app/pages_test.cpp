// Each built-in page closes every window it opened, in reverse order: when it
// returns, no window is left open and the screen is its cleared background
// again, cell for cell.
#include <gtest/gtest.h>

#include "app/app.h"
#include "console/console.h"
#include "screen/windows.h"
#include "tests/support/test_pc.h"

namespace {

struct PageCase {
  const char* name;
  void (*show)();
  int presses;     // key presses the page waits for
  int background;  // the attribute its clear leaves
};

TEST(Pages, EachPageLeavesNoWindowOpenAndItsBackgroundWhole) {
  const PageCase cases[] = {
      {"windows", ShowWindowsPage, 4, 119},
      {"wanted", ShowWantedPage, 1, 85},
      {"about", ShowAboutPage, 1, 34},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestFrontEnd& fe = StartPc();
    SetTextScreen();
    for (int i = 0; i < c.presses; ++i) fe.keys.push_back('a' | 0x1E00);
    c.show();
    EXPECT_TRUE(fe.keys.empty());           // every wait took its own press
    EXPECT_EQ(PcKeysWaiting(), c.presses);  // and left its key in the queue
    for (int row = 1; row <= 24; ++row)
      for (int col = 1; col <= 80; ++col)
        ASSERT_TRUE(CharAt(row, col) == ' ' && AttrAt(row, col) == c.background) << row << "," << col;
    EXPECT_EQ(CloseWindow(0), 1);  // nothing left on the window stack
  }
}

}  // namespace
