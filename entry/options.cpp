// The command line's parsing (the C library's getopt_long: --opt=value and
// --opt value, unambiguous prefixes of the long names, -h and -V), and the
// usage and help texts.
#include "entry/options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>

namespace {

// Printed in two places: on standard error by Usage, after the reason, and on standard output by
// --help, ahead of kHelp.
const char kUsage[] =
    "usage: bcnews [ISSUE] [--colours DEPTH] [--record FILE.cast]\n"
    "              [--aspect 4:3|square]\n"
    "       bcnews [ISSUE] --window [--aspect 4:3|square]\n"
    "       bcnews [ISSUE] --headless (--keys SCRIPT | --keys-file FILE)\n"
    "              [--snap-dir DIR] [--trace FILE]\n"
    "              [--record FILE.cast | --record FILE.gif] [--aspect 4:3|square]\n"
    "       bcnews [ISSUE] --export-html DIR [--force]\n"
    "       bcnews [ISSUE] --text\n"
    "       bcnews --help | --version\n";

// Kept in step by hand with kLongOptions and with the values ParseOptions accepts; nothing ties
// the text to either.
const char kHelp[] =
    "Reads one issue of the newsletter: ISSUE is a folder holding the issue's files\n"
    "or an archive of them (.zip, .lzh, .7z, .tar.gz and the other forms of the\n"
    "archive library); without it, the current folder, or the sample issue where\n"
    "the current folder holds none of the issue's files. File names are matched\n"
    "without regard to letter case. Nothing is written unless asked for.\n"
    "\n"
    "In this terminal (the default):\n"
    "  --colours DEPTH      the terminal's colours: auto, 16, 256 or truecolour\n"
    "                       (also spelt --colors, truecolor, 24bit)\n"
    "  --record FILE.cast   record the run for terminal session players\n"
    "  --aspect SHAPE       the screen's shape where a terminal too small for it\n"
    "                       shows it as an image (as --window's)\n"
    "Elsewhere, one of:\n"
    "  --window             show the issue in a window\n"
    "    --aspect SHAPE     the screen's shape: 4:3 as the PC's monitor showed it\n"
    "                       (the default) or square pixels (also --record FILE.gif's)\n"
    "  --headless           run with no terminal, keys from a script:\n"
    "    --keys SCRIPT      the key script\n"
    "    --keys-file FILE   the key script from a file (after --keys's, if both)\n"
    "    --snap-dir DIR     where snapshots go (and exit.* at the end)\n"
    "    --trace FILE       a line per event of the run\n"
    "    --record FILE.cast the frames a terminal would be sent\n"
    "    --record FILE.gif  the run as an animated picture\n"
    "  --export-html DIR    write the issue as a web archive into DIR (created if\n"
    "                       missing; one that holds files only with --force)\n"
    "  --text               print the issue as text on standard output\n"
    "  -h, --help           this text\n"
    "  -V, --version        the program's name, version and licence\n"
    "Long options may be shortened where no other begins the same way.\n"
    "\n"
    "Exit status: 0 the menu was left or the window closed, 1 a file could not be\n"
    "read or written or the window could not open, 2 a bad command line, ISSUE or\n"
    "key script, 3 the key script ran out, 130 Ctrl+C, 128+N signal N. The manual\n"
    "page bcnews(1) tells more.\n";

// The long options; each value is the option's own, so that --colors is --colours.
enum : int {
  // Numbering starts above the range of a character, so an option with only a long name cannot be
  // mistaken for -h, -V or the ':' and '?' that getopt_long returns. ParseOptions also relies on
  // this when it tests optopt < 256.
  kWindow = 256,
  kHeadless,
  kText,
  kExportHtml,
  kForce,
  kRecord,
  kKeys,
  kKeysFile,
  kSnapDir,
  kTrace,
  kColours,
  kAspect,
  // The long form returns the short option's letter, so -h and --help reach the same case.
  kHelpOption = 'h',
  kVersionOption = 'V',
};
// The order matters for the two spellings of one option. NameOf reports the first name with a
// given value, here --colours, and WhyRefused skips a repeated value only when it directly follows
// the one counted last. The entry with the null name ends the loops here and the scan in
// getopt_long.
const option kLongOptions[] = {
    {"window", no_argument, nullptr, kWindow},
    {"headless", no_argument, nullptr, kHeadless},
    {"text", no_argument, nullptr, kText},
    {"export-html", required_argument, nullptr, kExportHtml},
    {"force", no_argument, nullptr, kForce},
    {"record", required_argument, nullptr, kRecord},
    {"keys", required_argument, nullptr, kKeys},
    {"keys-file", required_argument, nullptr, kKeysFile},
    {"snap-dir", required_argument, nullptr, kSnapDir},
    {"trace", required_argument, nullptr, kTrace},
    {"colours", required_argument, nullptr, kColours},
    {"colors", required_argument, nullptr, kColours},
    {"aspect", required_argument, nullptr, kAspect},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

// The option's name as the help spells it.
std::string NameOf(int value) {
  if (value == kHelpOption) return "--help";
  if (value == kVersionOption) return "--version";
  for (const option* o = kLongOptions; o->name; ++o)
    if (o->val == value) return std::string("--") + o->name;
  return "-" + std::string(1, char(value));
}

// What getopt_long refused in ARG: an option it does not know, one whose
// prefix begins several, a value where none is taken.
std::string WhyRefused(const std::string& arg) {
  if (arg.rfind("--", 0) != 0) return "unknown option " + arg;
  // Without '=' find gives npos, and the huge length left after subtracting 2 makes substr take
  // the rest of the string. With "--rec=x" the '=' is at 5, so three characters are taken: "rec".
  const std::string name = arg.substr(2, arg.find('=') - 2);
  std::string matches;
  int count = 0, last = 0;
  for (const option* o = kLongOptions; o->name; ++o) {
    // An empty comparison result means the typed name is a prefix. The second test makes --col
    // count once, though it begins both --colours and --colors.
    if (std::strncmp(o->name, name.c_str(), name.size()) != 0 || o->val == last) continue;
    // A full name wins over longer names it begins, as keys does over keys-file, so the count
    // gathered so far is dropped.
    if (name == o->name) {
      count = 1;
      last = o->val;
      break;
    }
    // The separator is chosen from the count before it is raised: "--ke" yields "--keys,
    // --keys-file" and a count of 2.
    matches += std::string(count++ ? ", " : "") + "--" + o->name;
    last = o->val;
  }
  if (count > 1) return "ambiguous option --" + name + " (" + matches + ")";
  // A single known name that was still refused, with '=' in the argument, means a value was given
  // to an option without one: "--forc=1" is told as "--force takes no value".
  if (count == 1 && arg.find('=') != std::string::npos) return NameOf(last) + " takes no value";
  return "unknown option " + arg.substr(0, arg.find('='));
}

std::string NeedsOf(int value) {
  switch (value) {
    case kExportHtml: return "--export-html needs a folder";
    case kRecord: return "--record needs a file (.cast or .gif)";
    case kKeys: return "--keys needs a script";
    case kKeysFile: return "--keys-file needs a file";
    case kSnapDir: return "--snap-dir needs a folder";
    case kTrace: return "--trace needs a file";
    case kAspect: return "--aspect needs 4:3 or square";
    // Stands for kColours, the one option with a required value that has no case above. A new
    // option taking a value needs its own case, or it gets this text.
    default: return "--colours needs auto, 16, 256 or truecolour";
  }
}

// Writes text to standard output whole; false with the reason on standard error.
bool WriteOut(const char* text, const char* what) {
  // Cleared so that an older error is not reported as the reason; a failure that sets no errno is
  // told as EIO.
  errno = 0;
  // fputs may only fill the buffer, so a full disk or closed output can first show at the flush.
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "bcnews: cannot write %s to standard output: %s\n", what, std::strerror(errno ? errno : EIO));
  return false;
}

}  // namespace

bool EndsWith(const std::string& s, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap for a shorter s. Letter
  // case counts: ".GIF" does not match ".gif".
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "bcnews: %s\n%s", why.c_str(), kUsage);
  return kUsageStatus;
}

// Returns -1 when the program should go on, otherwise the exit status to end with at once. The
// scan only collects values and refuses what is wrong by itself; rules between options wait until
// after it, because --keys may come before --headless.
int ParseOptions(int argc, char** argv, Options* o) {
  int modeOption = 0;  // the option that chose the mode, if one did
  auto setMode = [&](Options::Mode mode, int value) {
    // Repeating the same mode option is allowed; only a different one fails. The first option's
    // value is kept for the message.
    if (modeOption && modeOption != value) return false;
    modeOption = value;
    o->mode = mode;
    return true;
  };
  optind = 0;  // a fresh scan, however often the command line is read
  // Silences getopt_long's own messages, since Usage reports the errors in this program's words.
  opterr = 0;
  // The leading ':' makes a missing value come back as ':' instead of '?', which lets the two be
  // worded differently.
  for (int c; (c = getopt_long(argc, argv, ":hV", kLongOptions, nullptr)) != -1;) {
    std::string why;
    switch (c) {
      case kWindow:
      case kHeadless:
      case kText:
      case kExportHtml: {
        const Options::Mode mode = c == kWindow     ? Options::Window
                                   : c == kHeadless ? Options::Headless
                                   : c == kText     ? Options::Text
                                                    : Options::ExportHtml;
        if (!setMode(mode, c)) return Usage(NameOf(modeOption) + " and " + NameOf(c) + " exclude each other");
        // optarg is null for the three modes that take no value, and a std::string must not be
        // assigned a null pointer.
        if (c == kExportHtml) o->exportFolder = optarg;
        break;
      }
      case kForce: o->force = true; break;
      case kRecord: o->record = optarg; break;
      case kKeys:
        o->keys = optarg;
        // A flag of its own, so that an empty script still counts as given.
        o->haveKeys = true;
        break;
      case kKeysFile:
        o->keysFile = optarg;
        o->haveKeys = true;
        break;
      case kSnapDir: o->snapDir = optarg; break;
      case kTrace: o->trace = optarg; break;
      case kColours: {
        const std::string v = optarg;
        if (v == "auto") o->terminal.colours = TerminalColours::Auto;
        else if (v == "16") o->terminal.colours = TerminalColours::Sixteen;
        else if (v == "256") o->terminal.colours = TerminalColours::Cube256;
        else if (v == "truecolour" || v == "truecolor" || v == "24bit")
          o->terminal.colours = TerminalColours::TrueColour;
        else return Usage("--colours needs auto, 16, 256 or truecolour, not " + v);
        break;
      }
      case kAspect: {
        const std::string v = optarg;
        if (v != "4:3" && v != "square") return Usage("--aspect needs 4:3 or square, not " + v);
        o->aspect = v == "square" ? Aspect::Square : Aspect::FourThree;
        // Both shapes are valid values, so the field alone could not show that the option was
        // used; the check after the scan needs to know.
        o->haveAspect = true;
        break;
      }
      case kHelpOption:
        // Help ends the scan where it stands: a bad option before it is still refused, one after
        // it is never looked at.
        if (!WriteOut(kUsage, "the help") || !WriteOut(kHelp, "the help")) return 1;
        return 0;
      case kVersionOption:
        if (!WriteOut("bcnews " BCNEWS_VERSION "\nLicence: MIT\n", "the version")) return 1;
        return 0;
      case ':': return Usage(optopt ? NeedsOf(optopt) : "an option needs a value");
      // For an unknown letter optopt holds it, which matters in a cluster such as -xh, where
      // optind may not have moved on yet. An unknown long name leaves optopt 0, and "--window=1"
      // leaves 256; both take the whole argument just scanned.
      default: return Usage(WhyRefused(optopt && optopt < 256 ? std::string("-") + char(optopt) : argv[optind - 1]));
    }
  }
  // getopt_long moves operands behind the options as it scans, so ISSUE may stand before or after
  // them.
  for (int i = optind; i < argc; ++i) {
    if (o->haveIssue) return Usage(std::string("more than one issue: ") + o->issue + " and " + argv[i]);
    o->issue = argv[i];
    // Main tries the sample issue only while this is false, so naming the current folder
    // explicitly rules the sample out.
    o->haveIssue = true;
  }
  if (o->mode == Options::Headless && !o->haveKeys) return Usage("--headless needs --keys or --keys-file");
  if (o->mode != Options::Headless && (o->haveKeys || !o->snapDir.empty() || !o->trace.empty()))
    return Usage("--keys, --keys-file, --snap-dir and --trace go with --headless");
  if (o->haveAspect && (o->mode == Options::ExportHtml || o->mode == Options::Text))
    return Usage("--aspect goes with the terminal, --window or --headless");
  if (o->force && o->mode != Options::ExportHtml) return Usage("--force goes with --export-html");
  if (!o->record.empty()) {
    bool cast = EndsWith(o->record, ".cast"), gif = EndsWith(o->record, ".gif");
    if (!cast && !gif) return Usage("--record needs a file whose name ends in .cast or .gif");
    // A .cast passes with the terminal or --headless, a .gif with --headless alone. Main later
    // picks the headless recorder by the same ending, so another ending must not get past here.
    if (o->mode != Options::Headless && (gif || o->mode != Options::Terminal))
      return Usage(gif ? "--record FILE.gif goes with --headless" : "--record goes with the terminal or --headless");
  }
  return -1;
}
