// Test support: run the real bcnews program headless in a folder of its own
// and read what it left behind.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/pc.h"

// Whether the tests were built with the address sanitizer, which needs more
// address space than a memory limit of the program's size leaves.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A fresh empty folder under the system's temporary folder, removed with its
// files when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  // Writes a file into the folder (bytes as given), or copies one in.
  void Write(const std::string& name, const std::string& bytes) const;
  void CopyIn(const std::string& sourcePath, const std::string& name) const;
  std::string Read(const std::string& name) const;  // "" if missing
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// A fresh folder that is the current directory while the object lives.
class InFolder {
 public:
  InFolder();
  ~InFolder();
  TempFolder folder;

 private:
  std::string old_;
};

// Runs f, which must end the program (PcExit); returns how it ended.
PcExit EndOf(const std::function<void()>& f);

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string err;  // standard error
  std::string out;  // standard output
};

// The program's standard error without its notes that concern no test: that
// snapshots go without PNG pictures where no VGA font is installed.
std::string WithoutNotes(const std::string& err);

// Runs bcnews with the arguments in the folder, standard input from /dev/null.
RunResult RunBcnews(const TempFolder& folder, const std::vector<std::string>& args);
// Runs bcnews --headless --keys SCRIPT --snap-dir FOLDER [extra...] in the folder.
RunResult RunHeadless(const TempFolder& folder, const std::string& script, const std::vector<std::string>& extra = {});

// A text snapshot read back: 25 rows of 80 code page 437 bytes (the UTF-8
// glyphs mapped back through the code page table) and their attributes.
struct Snapshot {
  bool ok = false;
  std::vector<std::string> rows;                         // 25 strings of 80 bytes
  std::vector<std::vector<int>> attrs;                   // 25 rows of 80 attributes
  std::string Text(int row, int col, int length) const;  // 1-based
  int Attr(int row, int col) const;                      // 1-based
};
Snapshot ReadSnapshot(const TempFolder& folder, const std::string& name);

// The bundled sample issue's folder in the source tree.
std::string IssueFolder();
// A VGA font the pictures can be drawn with is installed (fonts-pc, or the
// console's font); without one, runs that draw pictures (a GIF recording)
// fail by design, and the tests of them skip.
bool VgaFontInstalled();
// An argument list that asks for a GIF recording.
bool RecordsGif(const std::vector<std::string>& args);
// The text as one word of a shell command line.
std::string ShellQuote(const std::string& s);
// The main menu's fifteen topics as the tests expect them, in menu order: the
// item's text and the article file it opens (nullptr for the three pages).
struct MenuTopic {
  const char* text;
  const char* file;
};
// clang-format off
inline constexpr MenuTopic kMenuTopics[15] = {
    {"Arrays ()  What are they ?",          "array.txt"},
    {"INPUT (Back to the Basics)",          "input.txt"},
    {"Dictionary - of terms",               "dic.txt"},
    {"Next Month - Coming Attractions",     "nxtmonth.txt"},
    {"Variables - keeping track of values", "variable.txt"},
    {"Environment - What does it mean?",    "Envir.txt"},
    {"Interrupts (Advanced Section)",       "interupt.txt"},
    {"Questions (Commonly asked Q & A)",    "quest.txt"},
    {"Editor's message (Please Read)",      "editor.txt"},
    {"Mouse (programming it)",              "mouse.txt"},
    {"Libraries (Combining Libraries)",     "lib.txt"},
    {"Popup Windows",                       nullptr},
    {"Wanted",                              nullptr},
    {"Printing (These files)",              "printing.txt"},
    {"Why BrightcodeNews",                  nullptr}};
// clang-format on
// The sample issue's files: its twelve articles in menu order and its title picture.
inline constexpr const char* kIssueFiles[13] = {
    kMenuTopics[0].file,  kMenuTopics[1].file,  kMenuTopics[2].file, kMenuTopics[3].file, kMenuTopics[4].file,
    kMenuTopics[5].file,  kMenuTopics[6].file,  kMenuTopics[7].file, kMenuTopics[8].file, kMenuTopics[9].file,
    kMenuTopics[10].file, kMenuTopics[13].file, "news.gif"};
// Copies the sample issue's files into the folder, all but except.
void CopySampleIssue(const TempFolder& folder, const std::string& except = "");
