// The article viewer: one article file read whole into ArticleLines, then
// shown 18 lines at a time on rows 3 to 20 and scrolled by line and by page
// until Esc or Enter. ShowArticle itself is declared in app/app.h.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kArticleRoom = 500;  // lines held; reading stops after the 500th, the rest is dropped
constexpr int16_t kViewLines = 18;     // article lines in the view

// Line k of the file (from 1) at index k; index 0 is never used. Kept from one
// article to the next: entries above lineCount may hold an earlier article's.
extern std::string ArticleLines[kArticleRoom + 1];

struct ArticleViewState {
  int16_t lineCount = 0;   // N: lines read from the current file, 0..kArticleRoom
  int16_t topLine = 1;     // the line in the view's first row, 1..max(1, N - 17)
  int16_t bottomLine = 0;  // the last line shown: topLine - 1 + min(18, N)
  int16_t leaveView = 0;   // -1 once Esc or Enter was pressed, else 0
};

const ArticleViewState& ArticleView();
// Reads the article file into ArticleLines as the viewer does before it shows
// it; a failure ends the program with the error report (PcExit).
void ReadArticle(const std::string& fileName);
// Empties ArticleLines and the view's record; for tests.
void ResetArticleViewer();
