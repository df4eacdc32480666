// What the terminal on standard output can do, found out once at start-up
// into one plain record that the writer and the front-end read: the
// environment is read here and nowhere else in the front-end (the colour
// depth from COLORTERM and TERM, the locale's character set, the
// multiplexers), and the rest comes from the terminal's own answers to the
// start-up queries.
#pragma once

#include <string>

#include "frontends/terminal/terminal.h"

constexpr int kLargestCell = 512;  // pixels; a cell size above this is taken for no answer

enum class ColourDepth {
  Sixteen,     // SGR 30-37/90-97 and 40-47/100-107: the terminal's own sixteen
  Cube256,     // SGR 38;5;N: the 6x6x6 cube and the grey ramp of the 256 colours
  TrueColour,  // SGR 38;2;R;G;B
  Mono,        // no colours: the monochrome display's attributes as SGR 1, 4, 5 and 7
};

struct TerminalAbilities {
  ColourDepth colours = ColourDepth::Sixteen;  // from COLORTERM/TERM, or the --colours option
  bool kittyKeyboard = false;                  // answered CSI ? u: the progressive keyboard protocol
  bool synchronizedUpdate = false;             // reported mode 2026 as known (set or reset)
  bool sixel = false;                          // the device attributes list 4
  bool kittyGraphics = false;                  // answered the graphics query with OK
  int cellWidth = 0;                           // pixels across a cell, 1..kLargestCell; 0 unknown
  int cellHeight = 0;                          // pixels down a cell, 1..kLargestCell; 0 unknown
  bool cellSizeAnswered =
      false;              // the cell size came from the terminal's answer, which the window size does not override
  bool answered = false;  // the device attributes came back (every query's answer is in)
  bool eraseKeepsBackground = true;  // erased cells take the current background (not so in GNU screen by default)
  bool rgbAnswered = false;          // the terminal says it has 24-bit colour (capability RGB or Tc)
  bool rgbReadBack = false;          // a 24-bit colour set was read back as set (DECRQSS of the SGR)
  int coloursAnswered = 0;           // the number of colours the terminal says it has; 0 unknown
  bool paletteSet = false;           // the terminal's sixteen colours are the VGA's, set at the start
  bool utf8 = true;                  // the terminal counts UTF-8; else line drawing and ASCII (charset.h)
  bool probeUtf8 = false;            // the locale names no character set: the terminal's count of a glyph decides utf8
  int probeColumn = 0;               // the column (1-based) the probe's glyph left the cursor in; 0 no answer
  bool multiplexer = false;          // inside tmux or GNU screen (DetectMultiplexer)
  bool inScreen = false;             // inside GNU screen, not inside a tmux within it: no palette passes
  bool console = false;              // the Linux console itself (its keyboard type answers): its own palette sequence
  bool askColours = false;           // the depth is not settled by the environment: the terminal is asked for it
  bool scrollRegions = true;         // a scrolling region (DECSTBM) with line feed and reverse index, as every
                                     // VT100-class terminal has
};

// The colour depth the environment names: NO_COLOR set and not empty, or a
// TERM of a terminal without colours (the VT terminals, vt100 and the like),
// gives none; COLORTERM truecolor or 24bit 24-bit colour; TERM ending in
// -256color the 256 colours; else sixteen. An option other than Auto wins.
// Any string may be null (unset).
ColourDepth DetectColourDepth(TerminalColours option, const char* colorterm, const char* term,
                              const char* noColor = nullptr);

// Whether the terminal erases in the current background colour: every
// terminal the writer knows does, but for GNU screen (STY set, and not inside
// tmux, which sets TMUX), which erases in its default colours unless told
// otherwise. Either string may be null (unset).
bool DetectEraseKeepsBackground(const char* sty, const char* tmux);

// The character set that the locale of the environment (LC_ALL, else
// LC_CTYPE, else LANG; any may be null) names: UTF-8, another (ISO-8859-1,
// KOI8-R: the line-drawing set and ASCII), or none (C, POSIX, none at all, a
// locale not installed), where the terminal's own count decides.
enum class LocaleCharset { Utf8, Other, Unnamed };
LocaleCharset DetectLocaleCharset(const char* lcAll, const char* lcCtype, const char* lang);

// Whether the program runs inside a terminal multiplexer: TMUX or STY set, or
// TERM naming screen or tmux. Any of the three may be null (unset).
bool DetectMultiplexer(const char* tmux, const char* sty, const char* term);

// What the environment says, read once: the colour depth (the option
// unless Auto), the erase's colours, the locale's character set, the
// multiplexers, and whether outFd is the Linux console (a KDGKBTYPE ioctl
// answers there only).
void DetectFromEnvironment(TerminalColours option, int outFd, TerminalAbilities* abilities);

// The start-up queries, in one string: the keyboard protocol's flags, the
// synchronized update mode, the terminal's colour capabilities and a 24-bit
// background set and read back (DECRQSS), for terminals that know no
// capability names, then the pen reset (only where the environment left
// the depth open), the graphics protocol (these
// not inside a multiplexer, which would take their strings for a title),
// the cell's size in pixels, where the locale names no character set one
// glyph of two UTF-8 bytes and the cursor's position after it, and last the
// primary device attributes, which every terminal answers, so that its
// answer closes the exchange.
std::string AbilityQueries(const TerminalAbilities& abilities);
// Pre: the answers are in (or the wait for them is over). Where the locale
// named no character set: UTF-8 if the probe's glyph took one column, else
// (more columns, or no answer) the line-drawing set and ASCII.
void SettleCharset(TerminalAbilities* abilities);
// Pre: the answers are in. A depth detected from the environment (option
// Auto) rises to what the terminal says it has (a capability, or the 24-bit
// colour read back as set); none rises from no colours.
void ApplyAnsweredColours(TerminalColours option, TerminalAbilities* abilities);

// The sixteen colours' bytes for a terminal that shows them with a palette
// of its own: set to the VGA's (xterm and its kin: OSC 4; the Linux
// console: its own sequence), and back to the terminal's (OSC 104, or the
// console's reset).
void PaletteSequences(bool linuxConsole, std::string* set, std::string* reset);

// A terminal's answer to one of the queries, as the key decoder hands it over.
struct TerminalReply;
void ApplyReply(const TerminalReply& reply, TerminalAbilities* abilities);

// The cell's size in pixels from the terminal's window size on fd (its
// pixel fields divided by its columns and rows), when the terminal fills
// them in and did not answer the size itself (mlterm's window size counts
// other pixels); otherwise what the terminal answered stays.
void ReadCellSize(int fd, TerminalAbilities* abilities);
