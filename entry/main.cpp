// bcnews: the reader of one issue of the newsletter, from a folder or an
// archive of its files (the current folder by default). The native entry:
// reads the command line, opens the issue, makes the one front-end asked for
// and runs the program on it (entry/run.h), or writes the issue as text or a
// web archive without a screen.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "entry/options.h"
#include "entry/outputs.h"
#include "entry/run.h"
#include "entry/sampleissue.h"
#include "entry/windowmodule.h"
#include "exports/export_html.h"
#include "exports/issuetext.h"
#include "frontends/headless/headless.h"
#include "frontends/terminal/cast.h"
#include "frontends/terminal/terminal.h"
#include "platform/frontend.h"
#include "platform/pc.h"
#include "render/gifrecord.h"

namespace {

// A failure at run time: one line with its reason, and the status.
int Fail(const std::string& why, int status = kUsageStatus) {
  std::fprintf(stderr, "bcnews: %s\n", why.c_str());
  return status;
}

constexpr size_t kLongestKeyScript = 1 << 20;  // bytes of a key script file, at most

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
  ResetAll();
  if (options.mode == Options::Text) {
    int status = PrintIssueText(stdout);
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
      return Fail(std::string("cannot write the text to standard output: ") + std::strerror(errno ? errno : EIO), 1);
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

int Main(int argc, char** argv) {
  Options options;
  int status = ParseOptions(argc, argv, &options);
  if (status >= 0) return status;
  std::string error;
  if (!PcOpenIssue(options.issue, &error)) return Fail(error);
  // No ISSUE, and none of its files here: the sample issue that came with the program.
  if (!options.haveIssue && CurrentFolderHoldsNoIssueFile()) {
    const std::string sample = FindSampleIssue();
    if (!sample.empty() && PcOpenIssue(sample, &error))
      std::fprintf(stderr, "bcnews: no issue in the current folder: reading the sample issue in %s\n", sample.c_str());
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
        return Fail("cannot read the key script " + options.keysFile + ": " + why);
      script += "\n" + more;
    }
    HeadlessOptions h;
    if (!ParseKeyScript(script, &h.script, &error)) return Fail(error);
    if (OutputOverIssue(options, h.script)) return kUsageStatus;
    h.snapFolder = options.snapDir;
    h.traceFile = options.trace;
    if (!options.record.empty()) {
      recorder = EndsWith(options.record, ".gif") ? OpenGifRecorder(options.record, options.aspect, &error)
                                                  : OpenCastRecorder(options.record, &error);
      if (!recorder) return Fail(error);
      h.recorder = recorder.get();
    }
    auto fe = std::make_unique<HeadlessFrontEnd>(std::move(h));
    if (!fe->Open(&error)) return Fail(error);
    headless = fe.get();
    frontEnd = std::move(fe);
  } else if (options.mode == Options::Window) {
    WindowOptions window;
    window.aspect = options.aspect;
    frontEnd = OpenWindowModule(window, &error);
  } else {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
      return Fail("standard input and output are not a terminal; use --headless or --window");
    if (!TerminalAddressable(std::getenv("TERM")))
      return Fail("this terminal (TERM=dumb) cannot place its cursor; use --window or --headless");
    if (OutputOverIssue(options, {})) return kUsageStatus;
    if (!options.record.empty()) {
      if (!OpenCast(options.record, &cast, &error)) return Fail(error);
      options.terminal.cast = &cast;
    }
    options.terminal.aspect = options.aspect;
    frontEnd = CreateTerminalFrontEnd(options.terminal, &error);
  }
  if (!frontEnd) return Fail(error, 1);

  std::string message;
  status = RunOn(*frontEnd, &message);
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

}  // namespace

// Memory that cannot be had ends the run as an error of its own: on the way
// out every front-end is closed (the terminal given back) and every output
// not yet whole is removed, as the objects that hold them go.
int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit is a write that fails (EFBIG), told as any other
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("bcnews: out of memory\n", stderr);
    return kUsageStatus;
  }
}
