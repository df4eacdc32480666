// The terminal's abilities: the colour depth from the environment, and what
// the terminal says of itself in answer to the start-up queries.
#include "frontends/terminal/abilities.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <langinfo.h>
#include <linux/kd.h>
#include <string>
#include <sys/ioctl.h>

#include "frontends/terminal/keydecoder.h"
#include "tables/vga.h"

namespace {

bool EndsWith(const char* s, const char* tail) {
  size_t n = std::strlen(s), t = std::strlen(tail);
  return n >= t && std::strcmp(s + n - t, tail) == 0;
}

// The private modes and attributes asked about.
constexpr int kSynchronizedUpdateMode = 2026;
constexpr int kSixelAttribute = 4;
// The character set's probe: a glyph of two bytes in UTF-8 that a terminal
// counting bytes shows as two printable Latin-1 characters (U+00E9 as
// C3 A9), written at the start of this row, then erased.
constexpr int kProbeRow = 2;  // 1-based; not 1, whose cursor report would read as F3 with modifiers

// A cell size of width x height pixels, if both are plausible.
void SetCellSize(int width, int height, TerminalAbilities* a) {
  if (width < 1 || height < 1 || width > kLargestCell || height > kLargestCell) return;
  a->cellWidth = width;
  a->cellHeight = height;
}

}  // namespace

bool DetectEraseKeepsBackground(const char* sty, const char* tmux) {
  bool inScreen = sty && *sty;
  bool inTmux = tmux && *tmux;
  return !inScreen || inTmux;
}

ColourDepth DetectColourDepth(TerminalColours option, const char* colorterm, const char* term, const char* noColor) {
  switch (option) {
    case TerminalColours::Sixteen: return ColourDepth::Sixteen;
    case TerminalColours::Cube256: return ColourDepth::Cube256;
    case TerminalColours::TrueColour: return ColourDepth::TrueColour;
    case TerminalColours::Auto: break;
  }
  if (noColor && *noColor) return ColourDepth::Mono;
  if (term && term[0] == 'v' && term[1] == 't' && term[2] >= '0' && term[2] <= '9') return ColourDepth::Mono;
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::TrueColour;
  if (term && EndsWith(term, "-256color")) return ColourDepth::Cube256;
  return ColourDepth::Sixteen;
}

LocaleCharset DetectLocaleCharset(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* name = lcAll && *lcAll ? lcAll : lcCtype && *lcCtype ? lcCtype : lang;
  if (!name || !*name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return LocaleCharset::Unnamed;
  std::string locale = name, set;
  size_t dot = locale.find('.');
  if (dot != std::string::npos) {
    set = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
  } else {  // the language's own character set: the C library knows it, if the locale is installed
    std::string before = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, name)) return LocaleCharset::Unnamed;
    set = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, before.c_str());
  }
  for (char& c : set) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return set == "utf-8" || set == "utf8" ? LocaleCharset::Utf8 : LocaleCharset::Other;
}

bool DetectMultiplexer(const char* tmux, const char* sty, const char* term) {
  if ((tmux && *tmux) || (sty && *sty)) return true;
  return term && (std::strncmp(term, "screen", 6) == 0 || std::strncmp(term, "tmux", 4) == 0);
}

void DetectFromEnvironment(TerminalColours option, int outFd, TerminalAbilities* a) {
  const char* term = std::getenv("TERM");
  const char *sty = std::getenv("STY"), *tmux = std::getenv("TMUX");
  a->colours = DetectColourDepth(option, std::getenv("COLORTERM"), term, std::getenv("NO_COLOR"));
  a->askColours = option == TerminalColours::Auto &&
                  (a->colours == ColourDepth::Sixteen || a->colours == ColourDepth::Cube256);
  a->inScreen = !DetectEraseKeepsBackground(sty, tmux);
  // Without colours the reverse video of an erase is not to be trusted: blanks are written.
  a->eraseKeepsBackground = !a->inScreen && a->colours != ColourDepth::Mono;
  a->multiplexer = DetectMultiplexer(tmux, sty, term);
  LocaleCharset set = DetectLocaleCharset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  a->utf8 = set != LocaleCharset::Other;
  a->probeUtf8 = set == LocaleCharset::Unnamed;
  char keyboard = 0;
  a->console = ioctl(outFd, KDGKBTYPE, &keyboard) == 0;
}

std::string AbilityQueries(const TerminalAbilities& a) {
  std::string queries =
      "\x1b[?u"        // the keyboard protocol's flags
      "\x1b[?2026$p";  // synchronized update: a known mode?
  // The colour capabilities RGB, Tc and colors (XTGETTCAP), and the graphics
  // protocol: a one-pixel query. tmux and GNU screen take a DCS or APC
  // string for a title of their own.
  if (!a.multiplexer && a.askColours)
    queries +=
        "\x1bP+q524742\x1b\\\x1bP+q5463\x1b\\\x1bP+q636f6c6f7273\x1b\\"
        "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";  // a 24-bit background, read back
  if (!a.multiplexer) queries += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  queries += "\x1b[16t";  // the cell's size in pixels
  if (a.probeUtf8) queries += "\x1b[" + std::to_string(kProbeRow) + ";1H\xc3\xa9\x1b[6n\x1b[2K";
  return queries + "\x1b[c";  // primary device attributes (sixel among them), last
}

void SettleCharset(TerminalAbilities* a) {
  if (a->probeUtf8) a->utf8 = a->probeColumn == 2;
}

void ApplyReply(const TerminalReply& reply, TerminalAbilities* a) {
  switch (reply.kind) {
    case ReplyKind::KeyboardFlags: a->kittyKeyboard = true; break;
    case ReplyKind::ModeReport:
      // CSI ? 2026 ; v $ y: v 1 set, 2 reset, 3 always set, 4 always reset, 0 unknown.
      if (reply.count >= 2 && reply.values[0] == kSynchronizedUpdateMode)
        a->synchronizedUpdate = reply.values[1] >= 1 && reply.values[1] <= 3;
      break;
    case ReplyKind::Graphics: a->kittyGraphics = a->kittyGraphics || reply.ok; break;
    case ReplyKind::CellSize:  // CSI 6 ; height ; width t
      if (reply.count >= 3) SetCellSize(reply.values[2], reply.values[1], a);
      a->cellSizeAnswered = a->cellWidth > 0;
      break;
    case ReplyKind::Capability:
      if (reply.values[0] == 1 || reply.values[0] == 2) a->rgbAnswered = true;
      if (reply.values[0] == 3) a->coloursAnswered = reply.values[1];
      break;
    case ReplyKind::SgrReport: a->rgbReadBack = a->rgbReadBack || reply.ok; break;
    case ReplyKind::CursorPosition:  // CSI row ; column R
      if (reply.count >= 2 && reply.values[0] == kProbeRow) a->probeColumn = reply.values[1];
      break;
    case ReplyKind::DeviceAttributes:
      for (int i = 1; i < reply.count; ++i)
        if (reply.values[i] == kSixelAttribute) a->sixel = true;
      a->answered = true;
      break;
  }
}

void ApplyAnsweredColours(TerminalColours option, TerminalAbilities* a) {
  if (option != TerminalColours::Auto || a->colours == ColourDepth::Mono) return;
  if (a->rgbAnswered || a->rgbReadBack) a->colours = ColourDepth::TrueColour;
  else if (a->coloursAnswered >= 256 && a->colours == ColourDepth::Sixteen) a->colours = ColourDepth::Cube256;
}

void PaletteSequences(bool linuxConsole, std::string* set, std::string* reset) {
  set->clear();
  for (int pc = 0; pc < 16; ++pc) {
    // The terminal's colour n is the PC's with red and blue swapped.
    int ansi = (pc & 10) | (pc & 1) << 2 | (pc & 4) >> 2;
    Rgb c = kTextColours[pc];
    char buf[40];
    if (linuxConsole) std::snprintf(buf, sizeof buf, "\x1b]P%X%02X%02X%02X", ansi, c.r, c.g, c.b);
    else std::snprintf(buf, sizeof buf, "\x1b]4;%d;rgb:%02x/%02x/%02x\x1b\\", ansi, c.r, c.g, c.b);
    set->append(buf);
  }
  *reset = linuxConsole ? "\x1b]R" : "\x1b]104\x1b\\";
}

void ReadCellSize(int fd, TerminalAbilities* a) {
  winsize ws{};
  if (a->cellSizeAnswered) return;
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  if (ws.ws_xpixel == 0 || ws.ws_ypixel == 0) return;
  SetCellSize(ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row, a);
}
