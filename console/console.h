// The console: current colour, cursor and text view, printing, key strings,
// screen switches, text files read line by line, and the error report.
//
// The console writes the text screen's cells straight into display memory and
// scrolls and blanks its view with the display's scroll service. It knows
// nothing of windows: the direct cell writes of the screen services and the
// console share one screen without knowing each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/errorreport.h"

// ---------------------------------------------------------------------------
// The console's record, one for the whole run.
enum class ConsoleScreen : uint8_t {
  Text,      // 80 columns by 25 rows
  Graphics,  // 320 by 200 pixels, 256 colours
};

struct ConsoleState {
  ConsoleScreen screen = ConsoleScreen::Text;  // the screen the console last switched to
  uint8_t colour = 7;                          // attribute of clearing and printing; 0..255
  int16_t row = 1;                             // cursor row, viewTop..viewBottom
  int16_t column = 1;                          // cursor column, 1..80
  int16_t viewTop = 1;                         // the text view's first row, 1..viewBottom
  int16_t viewBottom = 24;                     // the text view's last row, viewTop..25
  bool wrapPending = false;                    // the last character printed filled column 80
};

const ConsoleState& Console();
// Back to the state after power-on: text screen, colour 7, view rows 1 to 24,
// cursor at its top; no text file open. For tests.
void ResetConsole();

// ---------------------------------------------------------------------------
// Colour, view and printing.

// colour = 16 * (b mod 8) + (f mod 16), plus 128 (blink) when f is 16 or more.
void SetColour(int16_t foreground, int16_t background);
// Blanks the view's rows in the current colour; the cursor goes to its top row.
void ClearView();
// The view becomes rows top to bottom (each kept within 1..25); the cursor
// goes to row top, column 1. A top below the bottom leaves the view as it was.
void SetView(int16_t top, int16_t bottom);
void ResetView();  // the view becomes rows 1 to 25; the cursor stays
// Prints s at the cursor, then a line end. Control bytes: 7 bell, 9 tab,
// 10 and 13 line end, 11 cursor home, 12 clear the view, 28..31 cursor right,
// left, up, down (each stops at the view's edge; none scrolls).
void PrintLine(const std::string& s);
// The rows that PrintLine fills when it prints s from column 1 of the first
// row of a blank view tall enough for all of them: each row's 80 cells as
// code page 437 bytes, trailing blanks dropped. The bell sounds nothing here.
std::vector<std::string> PrintedRows(const std::string& s);

// ---------------------------------------------------------------------------
// Keys.

// Returns at once: empty when no key waits (after one idle poll, so that a
// caller that polls does not spin), else the oldest key taken out of the
// queue as one character byte, or as byte 0 and the scan code.
std::string ReadKeyString();
// Returns at the next key press after the call began (Shift, Ctrl and Alt
// included); keys waiting do not end it, and the key that ends it stays queued.
void WaitKeyPress();
// Waits for a key and takes it, whole, out of the queue.
void ReadOneKey();

// ---------------------------------------------------------------------------
// Screens.

// The 320 by 200, 256-colour screen, blank.
void SetGraphicsScreen();
// The text screen, blank (mode 7 on a monochrome adapter, else mode 3); the
// view is rows 1 to 24, the cursor at row 1, column 1.
void SetTextScreen();

// ---------------------------------------------------------------------------
// Text files, one open at a time. Every failure ends the program with the
// error report: open failures as their extended error code says, a read
// failure likewise, a line longer than kLongestLine "Illegal function call".

constexpr int32_t kLongestLine = 32767;  // characters of one line, at most

void OpenText(const std::string& fileName);  // ends the program with the error report on failure
// True when no byte of the open file is left, or the next one is a Ctrl-Z
// (byte 26); true also when no file is open.
bool AtEnd();
// The next line: a carriage return ends it (with a line feed directly after
// it); other line feeds stay in the line, as does a carriage return directly
// after them; zero bytes are dropped; a Ctrl-Z or the end of the file ends
// the last line. Empty when no file is open or nothing is left.
std::string ReadLine();
void CloseText();

// ---------------------------------------------------------------------------
// The memory kept for strings: the bytes that all the strings the program
// stores (the article's lines) may hold together. 1 MiB holds articles far
// longer than a monthly issue carries, and stops an oversized file after
// reading little more than that.
constexpr int64_t kStringSpace = 1 << 20;

// Ends the program with "Out of string space", reported at site, when strings
// holding bytesHeld bytes together do not fit in kStringSpace.
void CheckStringSpace(int64_t bytesHeld, const ErrorSite& site);
