// Test support for the window on a real X display: a virtual display of its
// own (Xvfb) and the program's window on it.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// A virtual X display of its own (Xvfb), for as long as the test runs.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const char* screen = "1024x768x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen,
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
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The program's window whose _NET_WM_PID is pid, below `under` (the root by
// default) or, where a window manager framed it, one level further down; 0
// when there is none yet.
inline Window WindowOf(Display* display, pid_t pid, Window under = 0, int depth = 0) {
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return 0;
  Window root, parent, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(display, under ? under : DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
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
  for (unsigned i = 0; i < count && !found && depth == 0; ++i) found = WindowOf(display, pid, children[i], 1);
  if (children) XFree(children);
  return found;
}
