// The article viewer: reads an article file whole, then shows it in the view
// on rows 3 to 21, above the help line on row 23, scrolling by line and by
// page.
#include "app/article.h"

#include <algorithm>

#include "app/app.h"
#include "console/console.h"
#include "screen/textscreen.h"

std::string ArticleLines[kArticleRoom + 1];

namespace {

// The viewer's state for the run (ArticleLines beside it is the text it shows).
struct ArticleViewer {
  ArticleViewState view;  // the article shown now or last
  int64_t bytesHeld = 0;  // the bytes of every string in ArticleLines together, stale ones included
};
ArticleViewer gViewer;

// The screen while an article is shown.
constexpr int16_t kViewTop = 3, kViewBottom = 21;                       // the console's view; row 21 stays blank
constexpr int16_t kTextColour = 1, kPaperColour = 7;                    // blue on light grey, attribute 113
constexpr int16_t kHelpRow = 23, kHelpColumn = 4, kHelpAttribute = 30;  // yellow on blue
const std::string kHelpLine = "Use UP/DOWN Arrows or PAGEUP/DOWN To Scroll <Esc> or <Enter> to Quit";

// The key strings that the viewer acts on.
const std::string kUpKey{'\0', char(72)};
const std::string kDownKey{'\0', char(80)};
const std::string kPageUpKey{'\0', char(73)};
const std::string kPageDownKey{'\0', char(81)};
const std::string kEscKey{char(27)};
const std::string kEnterKey{char(13)};

// Stores line k; ends the program when the strings held no longer fit.
void StoreLine(int16_t k, std::string line) {
  int64_t held = gViewer.bytesHeld - int64_t(ArticleLines[k].size()) + int64_t(line.size());
  CheckStringSpace(held, kSiteStoreLine);
  ArticleLines[k] = std::move(line);
  gViewer.bytesHeld = held;
}

void DrawView() {
  ClearView();
  for (int16_t i = gViewer.view.topLine; i <= gViewer.view.bottomLine; ++i) PrintLine(ArticleLines[i]);
}

std::string WaitForKeyString() {
  std::string key;
  while (key.empty()) key = ReadKeyString();
  return key;
}

void ActOnKey(const std::string& key) {
  const int16_t n = gViewer.view.lineCount;
  int16_t& top = gViewer.view.topLine;
  int16_t& bottom = gViewer.view.bottomLine;
  if (key == kDownKey) {
    if (bottom + 1 <= n) ++top, ++bottom;
  } else if (key == kUpKey) {
    if (top - 1 >= 1) --top, --bottom;
  } else if (key == kPageDownKey) {
    top = int16_t(top + kViewLines);
    bottom = int16_t(bottom + kViewLines);
    if (bottom > n) {
      bottom = n;
      top = std::max<int16_t>(1, int16_t(n - (kViewLines - 1)));
    }
  } else if (key == kPageUpKey) {
    top = int16_t(top - kViewLines);
    bottom = int16_t(bottom - kViewLines);
    if (top < 1) {
      top = 1;
      bottom = std::min(kViewLines, n);
    }
  } else if (key == kEscKey || key == kEnterKey) {
    gViewer.view.leaveView = -1;
  }
}

}  // namespace

const ArticleViewState& ArticleView() { return gViewer.view; }

void ReadArticle(const std::string& fileName) {
  OpenText(fileName);
  int16_t k = 1;
  while (k <= kArticleRoom && !AtEnd()) {
    StoreLine(k, ReadLine());
    ++k;
  }
  gViewer.view.lineCount = int16_t(k - 1);
  CloseText();
}

void ResetArticleViewer() {
  for (std::string& line : ArticleLines) line.clear();
  gViewer = ArticleViewer();
}

void ShowArticle(const std::string& fileName) {
  SetColour(kTextColour, kPaperColour);
  ClearView();
  ReadArticle(fileName);
  ArticleViewState& view = gViewer.view;
  view.topLine = 1;
  view.bottomLine = std::min(kViewLines, view.lineCount);
  view.leaveView = 0;
  SetView(kViewTop, kViewBottom);
  PutText(kHelpRow, kHelpColumn, kHelpLine, kHelpAttribute);
  for (;;) {
    DrawView();
    ActOnKey(WaitForKeyString());
    if (view.leaveView) break;
  }
  ResetView();
}
