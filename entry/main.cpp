// bcnews: the reader of one issue of the newsletter, from a folder or an
// archive of its files (the current folder by default).
//   bcnews [ISSUE]                       in the terminal (standard input and output)
//   bcnews [ISSUE] --window              in a window
//   bcnews [ISSUE] --headless --keys SCRIPT [--keys-file FILE] [--snap-dir DIR] [--trace FILE]
//   bcnews [ISSUE] --export-html DIR [--force]   the issue as a web archive in DIR
//   bcnews [ISSUE] --text                        the issue as text on standard output
//   ... --record FILE.cast | FILE.gif            a recording of a terminal or headless run
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "exports/export_html.h"
#include "exports/issuetext.h"
#include "platform/frontend.h"
#include "frontends/headless/headless.h"
#include "render/gifrecord.h"
#include "platform/pc.h"
#include "frontends/terminal/cast.h"
#include "frontends/terminal/terminal.h"
#ifdef BCNEWS_WINDOW_MODULE
#include <dlfcn.h>
#include <climits>
#endif

namespace {

constexpr int kUsageStatus = 2;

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

struct Options {
  enum Mode { Terminal, Window, Headless, ExportHtml, Text } mode = Terminal;
  std::string issue, keys, keysFile, snapDir, trace;
  std::string exportFolder;  // --export-html's folder
  std::string record;        // --record's file, .cast or .gif; empty: none
  bool haveIssue = false;
  bool endOfOptions = false;  // after "--" every argument is the issue
  bool haveKeys = false;
  bool force = false;  // --export-html may write over the files of its names in a folder that holds files
  TerminalOptions terminal;
};

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "bcnews: %s\n%s", why.c_str(), kUsage);
  return kUsageStatus;
}

// Returns -1 when the options are good, else the status to exit with.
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

constexpr size_t kLongestKeyScript = 1 << 20;  // bytes of a key script file, at most

#ifdef BCNEWS_WINDOW_MODULE
// Opens the window through the window module, which only this run loads
// (with SDL2 and what it pulls in): beside the program in the build tree,
// else in the module folder of the installation the program stands in.
std::unique_ptr<FrontEnd> OpenWindowModule(std::string* error) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  void* module = nullptr;
  std::string path;
  for (const std::string& folder : {dir, dir + BCNEWS_MODULE_FROM_BIN + "/"}) {
    path = folder + BCNEWS_WINDOW_MODULE;
    if (access(path.c_str(), F_OK) != 0) continue;
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      *error = std::string("cannot load the window front-end: ") + dlerror();
      return nullptr;
    }
    break;
  }
  if (!module) {
    *error = "cannot find the window front-end " BCNEWS_WINDOW_MODULE " beside the program or in " + dir +
             BCNEWS_MODULE_FROM_BIN;
    return nullptr;
  }
  using Open = FrontEnd* (*)(std::string*);
  auto open = reinterpret_cast<Open>(dlsym(module, "BcnewsOpenWindow"));
  if (!open) {
    *error = "the window front-end " + path + " has no entry";
    return nullptr;
  }
  return std::unique_ptr<FrontEnd>(open(error));  // the module stays loaded for the run
}
#endif

bool ReadKeyScriptFile(const std::string& path, std::string* out, std::string* why) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  std::string bytes(kLongestKeyScript + 1, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) *why = std::strerror(errno);
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  if (!why->empty()) return false;
  if (got > kLongestKeyScript) {
    *why = "longer than 1 MiB";
    return false;
  }
  bytes.resize(got);
  *out = bytes;
  return true;
}

// --text and --export-html: the issue read through the PC's file services,
// with no front-end, so that an article's failure ends only its own read.
int WriteIssue(const Options& options) {
  PcAttachFrontEnd(nullptr);
  PcReset();
  if (options.mode == Options::Text) {
    int status = PrintIssueText(stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "bcnews: cannot write the text to standard output\n");
      return 1;
    }
    return status;
  }
  std::vector<std::string> reports;
  std::string error;
  if (!ExportHtml(options.exportFolder, options.force, &reports, &error)) {
    std::fprintf(stderr, "bcnews: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& report : reports) std::fprintf(stderr, "bcnews: %s\n", report.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int status = ParseOptions(argc, argv, &options);
  if (status >= 0) return status;
  std::string error;
  if (!PcOpenIssue(options.issue, &error)) {
    std::fprintf(stderr, "bcnews: %s\n", error.c_str());
    return kUsageStatus;
  }
  if (options.mode == Options::Text || options.mode == Options::ExportHtml) return WriteIssue(options);

  std::unique_ptr<FrameRecorder> recorder;  // a headless run's recording, when asked for
  CastFile cast;                            // the terminal's recording, when asked for
  std::unique_ptr<FrontEnd> frontEnd;
  HeadlessFrontEnd* headless = nullptr;
  if (options.mode == Options::Headless) {
    std::string script = options.keys;
    if (!options.keysFile.empty()) {
      std::string more, why;
      if (!ReadKeyScriptFile(options.keysFile, &more, &why))
        return Usage("cannot read the key script " + options.keysFile + ": " + why);
      script += "\n" + more;
    }
    HeadlessOptions h;
    if (!ParseKeyScript(script, &h.script, &error)) return Usage(error);
    h.snapFolder = options.snapDir;
    h.traceFile = options.trace;
    if (!options.record.empty()) {
      recorder = EndsWith(options.record, ".gif") ? OpenGifRecorder(options.record, &error)
                                                  : OpenCastRecorder(options.record, &error);
      if (!recorder) return Usage(error);
      h.recorder = recorder.get();
    }
    auto fe = std::make_unique<HeadlessFrontEnd>(std::move(h));
    if (!fe->Open(&error)) return Usage(error);
    headless = fe.get();
    frontEnd = std::move(fe);
  } else if (options.mode == Options::Window) {
#ifdef BCNEWS_WINDOW_MODULE
    frontEnd = OpenWindowModule(&error);
#else
    error = "this bcnews was built without the window front-end (SDL2's development files were missing)";
#endif
  } else {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
      return Usage("standard input and output are not a terminal; use --headless or --window");
    if (!TerminalAddressable(std::getenv("TERM"))) {
      std::fprintf(stderr, "bcnews: this terminal (TERM=dumb) cannot place its cursor; use --window or --headless\n");
      return kUsageStatus;
    }
    if (!options.record.empty()) {
      if (!OpenCast(options.record, &cast, &error)) return Usage(error);
      options.terminal.cast = &cast;
    }
    frontEnd = CreateTerminalFrontEnd(options.terminal, &error);
  }
  if (!frontEnd) {
    std::fprintf(stderr, "bcnews: %s\n", error.c_str());
    return 1;
  }

  PcAttachFrontEnd(frontEnd.get());
  PcReset(frontEnd->Monochrome() ? ProfileMonochrome() : HardwareProfile());
  std::string message;
  try {
    status = RunProgram();
  } catch (const PcExit& exit) {
    status = exit.status;
    message = exit.message;
  }
  if (headless) status = headless->Finish(status);
  frontEnd->Close();
  PcAttachFrontEnd(nullptr);
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  if (!CloseCast(&cast, &error)) {
    std::fprintf(stderr, "bcnews: %s\n", error.c_str());
    if (status == 0) status = kUsageStatus;
  }
  return status;
}
