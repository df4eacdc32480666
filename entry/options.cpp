// The command line's parsing, and the usage and help texts.
#include "entry/options.h"

#include <cstdio>

namespace {

const char kUsage[] =
    "usage: bcnews [ISSUE] [--window | --headless --keys SCRIPT | --headless --keys-file FILE]\n"
    "              [--snap-dir DIR] [--trace FILE] [--colours auto|16|256|truecolour]\n"
    "              [--record FILE.cast | --headless ... --record FILE.gif]\n"
    "       bcnews [ISSUE] --export-html DIR [--force] | --text\n"
    "       bcnews --help | --version\n";

const char kHelp[] =
    "Reads one issue of the newsletter: ISSUE is a folder holding the issue's files\n"
    "or an archive of them (.zip, .lzh, .7z, .tar.gz and the other forms of the\n"
    "archive library); without it, the current folder. File names are matched\n"
    "without regard to letter case. Nothing is written unless asked for.\n"
    "\n"
    "  --window             show the issue in a window instead of this terminal\n"
    "  --colours DEPTH      the terminal's colours: auto, 16, 256 or truecolour\n"
    "  --headless           run with no terminal, keys from a script:\n"
    "    --keys SCRIPT      the key script\n"
    "    --keys-file FILE   the key script from a file\n"
    "    --snap-dir DIR     where snapshots go (and exit.* at the end)\n"
    "    --trace FILE       a line per event of the run\n"
    "  --record FILE.cast   record the run in the terminal (or headless) for\n"
    "                       terminal session players\n"
    "  --record FILE.gif    with --headless: record the run as an animated picture\n"
    "  --export-html DIR    write the issue as a web archive into DIR (created if\n"
    "                       missing; one that holds files only with --force)\n"
    "  --text               print the issue as text on standard output\n"
    "  --help               this text\n"
    "  --version            the program's name and version\n"
    "\n"
    "Exit status: 0 the menu was left, 1 a file could not be read (the error report),\n"
    "2 a bad command line, ISSUE or key script, 3 the key script ran out, 130 Ctrl+C.\n"
    "The manual page bcnews(1) tells more.\n";

}  // namespace

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "bcnews: %s\n%s", why.c_str(), kUsage);
  return kUsageStatus;
}

int ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (o->endOfOptions || a.empty() || a[0] != '-') {
      if (o->haveIssue) return Usage("more than one issue: " + o->issue + " and " + a);
      o->issue = a;
      o->haveIssue = true;
      continue;
    }
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (a == "--headless") o->mode = Options::Headless;
    else if (a == "--window") o->mode = Options::Window;
    else if (a == "--terminal") o->mode = Options::Terminal;
    else if (a == "--text") o->mode = Options::Text;
    else if (a == "--force") o->force = true;
    else if (a == "--export-html") {
      if (!value(&o->exportFolder)) return Usage("--export-html needs a folder");
      o->mode = Options::ExportHtml;
    } else if (a == "--record") {
      if (!value(&o->record)) return Usage("--record needs a file (.cast or .gif)");
    } else if (a == "--keys") {
      if (!value(&o->keys)) return Usage("--keys needs a script");
      o->haveKeys = true;
    } else if (a == "--keys-file") {
      if (!value(&o->keysFile)) return Usage("--keys-file needs a file");
      o->haveKeys = true;
    } else if (a == "--snap-dir") {
      if (!value(&o->snapDir)) return Usage("--snap-dir needs a folder");
    } else if (a == "--trace") {
      if (!value(&o->trace)) return Usage("--trace needs a file");
    } else if (a == "--colours" || a == "--colors") {
      std::string c;
      if (!value(&c)) return Usage("--colours needs auto, 16, 256 or truecolour");
      if (c == "auto") o->terminal.colours = TerminalColours::Auto;
      else if (c == "16") o->terminal.colours = TerminalColours::Sixteen;
      else if (c == "256") o->terminal.colours = TerminalColours::Cube256;
      else if (c == "truecolour" || c == "truecolor" || c == "24bit") o->terminal.colours = TerminalColours::TrueColour;
      else return Usage("--colours needs auto, 16, 256 or truecolour");
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("bcnews %s\n", BCNEWS_VERSION);
      return 0;
    } else if (a == "--") {
      o->endOfOptions = true;
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (o->mode == Options::Headless && !o->haveKeys) return Usage("--headless needs --keys or --keys-file");
  if (o->mode != Options::Headless && (o->haveKeys || !o->snapDir.empty() || !o->trace.empty()))
    return Usage("--keys, --keys-file, --snap-dir and --trace go with --headless");
  if (o->force && o->mode != Options::ExportHtml) return Usage("--force goes with --export-html");
  if (!o->record.empty()) {
    bool cast = EndsWith(o->record, ".cast"), gif = EndsWith(o->record, ".gif");
    if (!cast && !gif) return Usage("--record needs a file whose name ends in .cast or .gif");
    if (o->mode != Options::Headless && (gif || o->mode != Options::Terminal))
      return Usage(gif ? "--record FILE.gif goes with --headless" : "--record goes with the terminal or --headless");
  }
  return -1;
}
