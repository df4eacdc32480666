// The command line: what a run is asked to do, and its parsing.
//   bcnews [ISSUE]                       in the terminal (standard input and output)
//   bcnews [ISSUE] --window [--aspect 4:3|square]   in a window
//   bcnews [ISSUE] --headless --keys SCRIPT [--keys-file FILE] [--snap-dir DIR] [--trace FILE]
//   bcnews [ISSUE] --export-html DIR [--force]   the issue as a web archive in DIR
//   bcnews [ISSUE] --text                        the issue as text on standard output
//   ... --record FILE.cast | FILE.gif            a recording of a terminal or headless run
#pragma once

#include <string>

#include "frontends/terminal/terminal.h"
#include "render/display.h"

constexpr int kUsageStatus = 2;  // a bad command line, issue or key script

struct Options {
  enum Mode { Terminal, Window, Headless, ExportHtml, Text } mode = Terminal;
  std::string issue, keys, keysFile, snapDir, trace;
  std::string exportFolder;           // --export-html's folder
  std::string record;                 // --record's file, .cast or .gif; empty: none
  bool haveIssue = false;             // an ISSUE was given, even an empty one (no sample issue then)
  bool haveKeys = false;              // --keys or --keys-file was given, even with an empty script
  Aspect aspect = Aspect::FourThree;  // --aspect: the window's and the GIF recording's display
  bool haveAspect = false;            // --aspect was given, even as the default
  bool force = false;  // --export-html may write over the files of its names in a folder that holds files
  TerminalOptions terminal;
};

bool EndsWith(const std::string& s, const std::string& end);

// Writes why and the usage text to standard error; returns kUsageStatus.
int Usage(const std::string& why);

// Returns -1 when the options are good, else the status to exit with
// (0 after --help or --version).
int ParseOptions(int argc, char** argv, Options* o);
