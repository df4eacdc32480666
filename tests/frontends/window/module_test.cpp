// The program loads the window front-end from its module only for --window.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/run_program.h"

#if BCNEWS_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <thread>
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

#if BCNEWS_TEST_X11
// A virtual X display of its own (Xvfb), for as long as the test runs.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;  // the server writes its display number when it is ready
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10'000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }  // empty: no server could be started

 private:
  pid_t server_ = -1;
  std::string name_;
};

// A window can go between listing it and asking for its property (the
// window's library makes and drops some as it starts): the error is the
// answer "none", not a reason to end the test program, as Xlib's own
// handler would.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The top-level window whose _NET_WM_PID is pid; 0 when there is none yet.
Window WindowOf(Display* display, pid_t pid) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return 0;
  Window root, parent, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &value) == Success &&
        value && items == 1 && pid_t(*reinterpret_cast<unsigned long*>(value)) == pid)
      found = children[i];
    if (value) XFree(value);
  }
  if (children) XFree(children);
  return found;
}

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
