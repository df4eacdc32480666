// The text file reader and the article viewer fed arbitrary files and keys,
// in-process on a test front-end. Input:
//   byte 0   bit 3: the body is repeated 4^(n + 1) times, n from bits 0..2
//            (the file kept within kLargestFile), so that big files reach
//            the line and string limits; bit 4: a second article follows,
//            the first half of the file, so lines of the longer one are left
//            behind in the store
//   byte 1   k: the number of key bytes
//   k bytes  keys, each picking one of kKeys; at most kMostKeys of them are
//            typed, and only kMostKeysOfBigFiles for a file of more than
//            kSmallFile bytes, since every key repaints the view and 18 lines
//            of line feeds scroll it half a million times
//   the rest the file's body
// What must hold, at every wait for a key while an article is shown:
//  - at most 500 lines stored, none longer than 32,767 characters, none with
//    a zero byte or a Ctrl-Z, a carriage return only directly after a line
//    feed; all the strings stored together within the string space;
//  - the view: 1 <= topLine, bottomLine <= N and it holds min(18, N) lines
//    (topLine 1, bottomLine 0 for an empty file);
//  - whatever the file's bytes, rows 1, 2, 22 and 24 stay light grey blanks
//    and row 23 holds the help line.
// And at the end: the viewer returns with the view reset to the whole
// screen, or the program ends with one of the errors a regular file can
// give, or the keys ran out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/app.h"
#include "app/article.h"
#include "console/console.h"
#include "tables/keys.h"
#include "platform/pc.h"
#include "tests/support/test_pc.h"

#include "fuzz/fuzz_check.h"

namespace {

constexpr size_t kLargestFile = 2 << 20;  // bytes: twice the string space
constexpr size_t kSmallFile = 64 << 10;   // bytes
constexpr size_t kMostKeys = 64, kMostKeysOfBigFiles = 4;
constexpr uint8_t kPaper = 113;         // blue on light grey
constexpr uint8_t kHelpAttribute = 30;  // yellow on blue
const std::string kHelpLine = "Use UP/DOWN Arrows or PAGEUP/DOWN To Scroll <Esc> or <Enter> to Quit";

// The keys a key byte picks; the six the viewer acts on come often, Esc and
// Enter once each, so that most runs move about before they leave.
const uint32_t kKeys[16] = {
    KeystrokeOf(keys::kDown, 0),    KeystrokeOf(keys::kUp, 0),      KeystrokeOf(keys::kPgDn, 0),
    KeystrokeOf(keys::kPgUp, 0),    KeystrokeOf(keys::kPadDown, 0), KeystrokeOf(keys::kPadUp, 0),
    KeystrokeOf(keys::kPadPgDn, 0), KeystrokeOf(keys::kPadPgUp, 0), KeystrokeOf(keys::kDown, kCtrl),
    KeystrokeOf(keys::kHome, 0),    KeystrokeOf(keys::kEnd, 0),     KeystrokeOf(keys::kSpace, 0),
    KeystrokeOf(keys::kF1, 0),      TestFrontEnd::kPressOnly,       KeystrokeOf(keys::kEsc, 0),
    KeystrokeOf(keys::kEnter, 0),
};

bool gInViewer = false;      // an article has been read and is shown
bool gStoreChecked = false;  // the lines of the article shown have been looked at

// The harness's own loops are left out of the coverage that guides the fuzzer.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

// The lines stored, once per article: they do not change while it is shown.
NO_COVERAGE void CheckStore() {
  const ArticleViewState& v = ArticleView();
  REQUIRE(v.lineCount >= 0 && v.lineCount <= kArticleRoom);
  int64_t held = 0;
  for (const std::string& line : ArticleLines) {
    REQUIRE(line.size() <= size_t(kLongestLine));
    held += int64_t(line.size());
  }
  REQUIRE(held <= kStringSpace);
  for (int k = 1; k <= v.lineCount; ++k) {
    const std::string& line = ArticleLines[k];
    for (size_t i = 0; i < line.size(); ++i) {
      REQUIRE(line[i] != 0 && line[i] != 26);
      if (line[i] == 13) REQUIRE(i > 0 && line[i - 1] == 10);
    }
  }
}

NO_COVERAGE void CheckView() {
  const ArticleViewState& v = ArticleView();
  const int n = v.lineCount;
  if (n == 0) {
    REQUIRE(v.topLine == 1 && v.bottomLine == 0);
    return;
  }
  REQUIRE(v.topLine >= 1 && v.bottomLine <= n);
  REQUIRE(v.bottomLine - v.topLine + 1 == std::min(18, n));
}

NO_COVERAGE void CheckScreen() {
  std::vector<uint8_t> cells = ScreenCells();
  auto cell = [&](int row, int col) { return &cells[size_t((row - 1) * kTextColumns + col - 1) * 2]; };
  for (int row : {1, 2, 22, 24})
    for (int col = 1; col <= kTextColumns; ++col) REQUIRE(cell(row, col)[0] == ' ' && cell(row, col)[1] == kPaper);
  for (int col = 1; col <= kTextColumns; ++col) {
    int i = col - 4;
    bool help = i >= 0 && i < int(kHelpLine.size());
    REQUIRE(cell(23, col)[0] == (help ? uint8_t(kHelpLine[size_t(i)]) : ' '));
    REQUIRE(cell(23, col)[1] == (help ? kHelpAttribute : kPaper));
  }
}

class CheckingFrontEnd : public TestFrontEnd {
 public:
  void WaitInput(WaitKind kind, int64_t deadline) override {
    if (gInViewer) {
      if (!gStoreChecked) CheckStore();
      gStoreChecked = true;
      CheckView();
      CheckScreen();
    }
    TestFrontEnd::WaitInput(kind, deadline);
  }
};

std::string gFolder, gFirst, gSecond;  // a private folder and the two articles in it

void WriteFile(const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  REQUIRE(f != nullptr);
  REQUIRE(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
}

// Shows the article; false when the program ended (an error or no keys left).
bool Show(const std::string& name) {
  gInViewer = gStoreChecked = false;
  try {
    // The viewer reads the file first; the first wait comes after that.
    gInViewer = true;
    ShowArticle(name);
  } catch (const PcExit& exit) {
    gInViewer = false;
    REQUIRE(exit.status == 1 || exit.status == 3);
    if (exit.status == 1)
      REQUIRE(exit.message.rfind("Illegal function call", 0) == 0 || exit.message.rfind("Out of string space", 0) == 0);
    return false;
  }
  gInViewer = false;
  REQUIRE(Console().viewTop == 1 && Console().viewBottom == 25);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = MakeFuzzFolder("article_fuzz", {"article.txt", "second.txt"});
  gFirst = gFolder + "/article.txt";
  gSecond = gFolder + "/second.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const size_t keyCount = std::min<size_t>(data[1], size - 2);
  const uint8_t* keyBytes = data + 2;
  std::string body(reinterpret_cast<const char*>(data + 2 + keyCount), size - 2 - keyCount);

  std::string file = body;
  size_t repeats = (flags & 8) ? size_t(1) << (2 * (flags & 7) + 2) : 1;
  for (size_t i = 1; i < repeats && file.size() + body.size() <= kLargestFile; ++i) file += body;
  WriteFile(gFirst, file);
  if (flags & 16) WriteFile(gSecond, file.substr(0, file.size() / 2));

  static CheckingFrontEnd frontEnd;
  frontEnd.keys.clear();
  const size_t typed = std::min(keyCount, file.size() > kSmallFile ? kMostKeysOfBigFiles : kMostKeys);
  for (size_t i = 0; i < typed; ++i) frontEnd.keys.push_back(kKeys[keyBytes[i] & 15]);
  PcAttachFrontEnd(&frontEnd);
  PcReset();
  ResetConsole();
  ResetArticleViewer();

  if (Show(gFirst) && (flags & 16)) Show(gSecond);
  PcAttachFrontEnd(nullptr);
  return 0;
}
