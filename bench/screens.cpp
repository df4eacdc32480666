/*
 * Records the distinct screens of a scripted run and turns them into frames. RecordRun forks a
 * child that runs the program under a recording front-end and saves its screens to a temporary
 * file; the parent waits, then loads them back. Saving and loading share one unversioned layout,
 * so the two must change together.
 */
#include "bench/screens.h"

#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "app/app.h"
#include "frontends/headless/headless.h"
#include "frontends/headless/keyscript.h"
#include "platform/pc.h"

namespace {

Screen CurrentScreen() {
  Screen s;
  s.graphics = PcGraphicsMode();
  if (s.graphics) {
    // Pixels come first and the palette straight after; Compose finds the palette by that offset.
    s.bytes.assign(PcGraphicsMemory(), PcGraphicsMemory() + kGraphicsWidth * kGraphicsHeight);
    s.bytes.insert(s.bytes.end(), PcPalette(), PcPalette() + kPaletteBytes);
  } else {
    s.bytes.resize(kTextCells * 2);
    PcCopyTextPage(s.bytes.data());
  }
  return s;
}

// The headless front-end that also keeps each screen that differs from the
// one before it.
class RecordingFrontEnd : public HeadlessFrontEnd {
 public:
  using HeadlessFrontEnd::HeadlessFrontEnd;
  void Present() override {
    HeadlessFrontEnd::Present();
    Screen s = CurrentScreen();
    // Only the previous screen is compared, so one that returns later is kept again: A, A, B, A is
    // stored as A, B, A.
    if (screens.empty() || !(screens.back() == s)) screens.push_back(std::move(s));
  }
  std::vector<Screen> screens;
};

}  // namespace

bool SaveScreens(const std::string& path, const std::vector<Screen>& screens) {
  std::ofstream f(path, std::ios::binary);
  for (const Screen& s : screens) {
    // This byte alone tells the loader how many bytes follow, as no length is stored.
    f.put(s.graphics ? 1 : 0);
    f.write(reinterpret_cast<const char*>(s.bytes.data()), std::streamsize(s.bytes.size()));
  }
  return bool(f);
}

std::vector<Screen> LoadScreens(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<Screen> screens;
  int kind;
  while ((kind = f.get()) != EOF) {
    Screen s;
    s.graphics = kind == 1;
    s.bytes.resize(s.graphics ? kGraphicsWidth * kGraphicsHeight + 768 : kTextCells * 2);
    f.read(reinterpret_cast<char*>(s.bytes.data()), std::streamsize(s.bytes.size()));
    // A record cut short is dropped, while the complete ones before it are still returned.
    if (!f) break;
    screens.push_back(std::move(s));
  }
  return screens;
}

std::vector<Screen> RecordRun(const std::string& issue, const std::string& keys) {
  char path[] = "/tmp/bench-screens-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {};
  // Only the unique name is needed; the child reopens the file by its path, which is absolute and
  // so survives the chdir.
  close(fd);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(issue.c_str()) != 0) _exit(2);
    HeadlessOptions options;
    std::string error;
    if (!ParseKeyScript(keys, &options.script, &error)) {
      std::fprintf(stderr, "bench_terminal: %s\n", error.c_str());
      _exit(2);
    }
    RecordingFrontEnd frontEnd(options);
    PcAttachFrontEnd(&frontEnd);
    PcReset();
    int status = 0;
    try {
      status = RunProgram();
    } catch (const PcExit& e) {
      status = e.status;
    }
    PcAttachFrontEnd(nullptr);
    // _exit skips the exit handlers and the flushing of stdio buffers that the child inherited
    // from its parent.
    _exit(SaveScreens(path, frontEnd.screens) && status == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::vector<Screen> screens;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) screens = LoadScreens(path);
  else std::fprintf(stderr, "bench_terminal: the run \"%s\" did not end with status 0\n", keys.c_str());
  unlink(path);
  return screens;
}

Frame Compose(const Screen& s) {
  Frame f;
  ClearFrame(&f, kTextColumns, kTextRows);
  if (s.graphics) ComposeGraphics(s.bytes.data(), s.bytes.data() + kGraphicsWidth * kGraphicsHeight, &f);
  else ComposeTextPage(s.bytes.data(), &f);
  return f;
}
