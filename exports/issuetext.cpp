// The issue as text: the articles as the viewer lays out their lines, the
// built-in pages' window texts, and the whole issue printed in menu order.
#include "exports/issuetext.h"

#include "app/article.h"
#include "app/menu_items.h"
#include "app/pages_text.h"
#include "console/console.h"
#include "tables/cp437.h"
#include "platform/pc.h"

namespace {

// The texts of each built-in page's windows, as a reader takes them in: top
// to bottom, the left column before the right. The prompts to press a key are
// left out, as nothing waits for a key here.
const PageBlock* const kWindowsPageTexts[] = {&kWindowsFirstText, &kWindowsSecondText, &kWindowsThirdText};
const PageBlock* const kWantedPageTexts[] = {&kWantedHeading, &kWantedText, &kWantedLabels};
const PageBlock* const kAboutPageTexts[] = {&kAboutA, &kAboutD, &kAboutB, &kAboutC};

template <size_t N>
std::vector<const PageBlock*> Blocks(const PageBlock* const (&blocks)[N]) {
  return std::vector<const PageBlock*>(blocks, blocks + N);
}

// Whether the viewer shows the line otherwise than its rows laid out alone:
// only its last rows where it prints more than the view holds; a form feed
// (which blanks the whole view), cursor home or cursor up (which reach the
// rows of the lines above) act beyond its own rows.
bool ShownOtherwise(const std::string& line, const std::vector<std::string>& rows) {
  return rows.size() > size_t(kViewLines) || line.find_first_of("\x0b\x0c\x1e") != std::string::npos;
}

void ReadArticleText(const char* fileName, TopicText* text) {
  ResetArticleViewer();
  try {
    ReadArticle(fileName);
  } catch (const PcExit& exit) {
    text->report = exit.message;
    return;
  }
  for (int16_t k = 1; k <= ArticleView().lineCount; ++k) {
    std::vector<std::string> rows = PrintedRows(ArticleLines[k]);
    if (ShownOtherwise(ArticleLines[k], rows)) text->shownOtherwise = true;
    for (std::string& row : rows) text->rows.push_back(std::move(row));
  }
}

void PrintLines(std::FILE* out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string utf8 = Cp437StringToUtf8(line);
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fputc('\n', out);
  }
}

}  // namespace

TopicText ReadTopic(int16_t index) {
  TopicText text;
  const MenuItem& item = kMenuItems[index];
  switch (item.action) {
    case MenuAction::Article:
    case MenuAction::BrownArticle: ReadArticleText(item.fileName, &text); break;
    case MenuAction::WindowsPage: text.windows = Blocks(kWindowsPageTexts); break;
    case MenuAction::WantedPage: text.windows = Blocks(kWantedPageTexts); break;
    case MenuAction::AboutPage: text.windows = Blocks(kAboutPageTexts); break;
  }
  return text;
}

std::string IssueName() {
  std::string prompt = kMenuPrompt;
  size_t hint = prompt.find(" <");
  prompt = prompt.substr(0, hint);
  return prompt.erase(prompt.find_last_not_of(' ') + 1);
}

int PrintIssueText(std::FILE* out) {
  int status = 0;
  PrintLines(out, {IssueName()});
  for (int16_t i = 0; i < kMenuItemCount; ++i) {
    TopicText text = ReadTopic(i);
    std::fputc('\n', out);
    PrintLines(out, {kMenuItems[i].text, ""});
    if (!text.report.empty()) {
      PrintLines(out, {text.report});
      std::fprintf(stderr, "bcnews: %s: %s\n", kMenuItems[i].fileName, text.report.c_str());
      status = 1;
    }
    PrintLines(out, text.rows);
    for (size_t w = 0; w < text.windows.size(); ++w) {
      if (w > 0) std::fputc('\n', out);
      const PageBlock& block = *text.windows[w];
      for (int16_t l = 0; l < block.count; ++l) PrintLines(out, {block.lines[l].text});
    }
  }
  return status;
}
