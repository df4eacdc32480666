// The program loads the window front-end from its module only for --window.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/run_program.h"

#if BCNEWS_TEST_X11
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "tests/frontends/window/xdisplay.h"
#endif

namespace {

std::string ModulePath() {
  std::string binary = BCNEWS_BINARY;
  return binary.substr(0, binary.find_last_of('/') + 1) + "bcnews-window.so";
}

TEST(WindowModule, TheProgramOpensTheWindowFromItsModuleAndASignalEndsItAsItWould) {
  if (!std::filesystem::exists(ModulePath())) GTEST_SKIP() << "built without the window front-end";
  for (int sig : {SIGTERM, SIGINT, SIGUSR1}) {
    SCOPED_TRACE(strsignal(sig));
    TempFolder folder;
    std::string errPath = folder.path() + "/.stderr";
    pid_t child = fork();
    if (child == 0) {
      if (chdir(folder.path().c_str()) != 0) _exit(126);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      execl(BCNEWS_BINARY, BCNEWS_BINARY, "--window", folder.path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The title picture waits for a key; the signal ends the program as it
    // would any other, not as a request to close the window (status 0).
    usleep(700'000);
    kill(child, sig);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    std::string err = folder.Read(".stderr");
    if (err.find("font") != std::string::npos) GTEST_SKIP() << "no VGA font installed: " << err;
    ASSERT_TRUE(WIFSIGNALED(raw)) << "exit status " << WEXITSTATUS(raw) << ": " << err;
    EXPECT_EQ(WTERMSIG(raw), sig);
    EXPECT_EQ(err, "");
  }
}

// Without a display to open a window on, one line says why, and the status is 1.
TEST(WindowModule, NoDisplayGivesOneLineAndStatusOne) {
  if (!std::filesystem::exists(ModulePath())) GTEST_SKIP() << "built without the window front-end";
  struct Case {
    const char* environment;
    const char* reason;
  } cases[] = {
      {"-u DISPLAY -u WAYLAND_DISPLAY", "no display is named"},
      {"-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=nowhere", "no Wayland compositor answers"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::string command = std::string("cd '") + folder.path() + "' && env -u SDL_VIDEODRIVER " + c.environment + " '" +
                          BCNEWS_BINARY + "' --window '" + IssueFolder() + "' 2>err";
    int raw = std::system(command.c_str());
    std::string err = folder.Read("err");
    if (err.find("font") != std::string::npos) GTEST_SKIP() << "no VGA font installed: " << err;
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << c.environment << ": " << err;
    EXPECT_EQ(err.rfind("bcnews: cannot open a window: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
  }
}

#if BCNEWS_TEST_X11
TEST(WindowModule, ClosingTheWindowEndsTheProgramWithStatusZero) {
  // The request to close comes to the module's code, which ends the program
  // from there: the program's end has to pass back through the module.
  if (!std::filesystem::exists(ModulePath())) GTEST_SKIP() << "built without the window front-end";
  VirtualDisplay server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X display (Xvfb, Debian: xvfb) could be started";
  TempFolder folder;
  std::string errPath = folder.path() + "/.stderr";
  pid_t child = fork();
  if (child == 0) {
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    // Under the leak checker the program's own leaks are not this test's
    // concern, and the display libraries that a real X display brings in
    // (its message bus, its drivers) keep blocks to the end of the program.
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    setenv("DISPLAY", server.name().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    execl(BCNEWS_BINARY, BCNEWS_BINARY, "--window", IssueFolder().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The program is not left running whatever the outcome.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{child};
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(server.name().c_str());
  ASSERT_NE(display, nullptr);
  Window window = 0;
  for (int i = 0; i < 100 && !window; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window = WindowOf(display, child);
  }
  if (!window) {
    XCloseDisplay(display);
    std::string err = folder.Read(".stderr");
    if (err.find("font") != std::string::npos) GTEST_SKIP() << "no VGA font installed: " << err;
    FAIL() << "no window appeared: " << err;
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // Sent again until the program ends: a request that comes while the
  // window is still being set up may be dropped, as a person would click
  // the close button again.
  int raw = 0;
  pid_t ended = 0;
  for (int i = 0; i < 150 && ended == 0; ++i) {
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ended = waitpid(child, &raw, WNOHANG);
  }
  XCloseDisplay(display);
  if (ended == 0) FAIL() << "the program did not end in 30 s: " << folder.Read(".stderr");
  ASSERT_EQ(ended, child);
  reaper.pid = -1;
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), 0) << folder.Read(".stderr");
}
#endif

}  // namespace
