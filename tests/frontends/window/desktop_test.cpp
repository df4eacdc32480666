// The window on a desktop as a person has it: the real program on a virtual
// X display of 1366x768 with a window manager (openbox), keys typed with
// xdotool. One window mapped once, its minimum size and icon known to the
// window manager, the screen filling full screen at 4:3, pixel for pixel at
// twice the size with square pixels, the glyphs kept at 700x500, Alt+Tab
// away and back no key press. Skipped, with the reason, without Xvfb,
// openbox or xdotool.
#include <gtest/gtest.h>

#if BCNEWS_HAVE_WINDOW && BCNEWS_TEST_X11
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/display.h"
#include "render/raster.h"
#include "tests/frontends/window/xdisplay.h"
#include "tests/support/run_program.h"

namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool OnPath(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A virtual display of 1366x768 with openbox managing it, and at most one
// run of the program on it.
class Desktop {
 public:
  Desktop() : server_("1366x768x24") {
    if (server_.name().empty()) {
      why_ = "no virtual X display (Xvfb, Debian: xvfb) could be started";
      return;
    }
    for (const char* tool : {"openbox", "xdotool"}) {
      if (!OnPath(tool)) {
        why_ = std::string(tool) + " is not installed (Debian: " + tool + ")";
        return;
      }
    }
    XSetErrorHandler(IgnoreXError);
    x_ = XOpenDisplay(server_.name().c_str());
    if (!x_) {
      why_ = "the virtual display cannot be opened";
      return;
    }
    manager_ = Spawn({"openbox"}, "/dev/null");
    Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
    for (int i = 0; i < 100 && !HasProperty(DefaultRootWindow(x_), check); ++i) Pause(50);
    if (!HasProperty(DefaultRootWindow(x_), check)) why_ = "openbox did not start on the virtual display";
  }
  ~Desktop() {
    Stop(program_);
    Stop(manager_);
    if (x_) XCloseDisplay(x_);
  }
  const std::string& why() const { return why_; }  // empty: the desktop is up
  Display* x() const { return x_; }
  Window window() const { return window_; }

  // Runs bcnews --window on the sample issue with more arguments; true once
  // its window is on the screen.
  bool Start(const std::vector<std::string>& more) {
    std::vector<std::string> args = {BCNEWS_BINARY, "--window", IssueFolder()};
    args.insert(args.end(), more.begin(), more.end());
    program_ = Spawn(args, folder_.path() + "/.stderr");
    for (int i = 0; i < 600; ++i) {  // 30 s: a loaded machine starts it slowly
      window_ = WindowOf(x_, program_);
      XWindowAttributes a;
      if (window_ && XGetWindowAttributes(x_, window_, &a) && a.map_state == IsViewable) return true;
      Pause(50);
    }
    return false;
  }
  std::string Errors() const { return folder_.Read(".stderr"); }

  // xdotool with these arguments, on the desktop's display.
  void Xdotool(const std::string& args) const {
    std::string command = "DISPLAY=" + server_.name() + " xdotool " + args + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  // The window's size once it is width x height (waiting up to 15 s); false if it does not become so.
  bool WaitForSize(int width, int height) {
    for (int i = 0; i < 300; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(x_, window_, &a) && a.width == width && a.height == height) return true;
      Pause(50);
    }
    return false;
  }

  // What the window shows, once four looks 300 ms apart agree (the
  // program's pauses between its steps are shorter), waiting 15 s at most.
  Picture Capture() {
    Picture last = Look();
    int same = 0;
    for (int i = 0; i < 50 && same < 3; ++i) {
      Pause(300);
      Picture now = Look();
      bool agrees = now.width == last.width && now.height == last.height && now.rgb == last.rgb;
      same = agrees ? same + 1 : 0;
      last = now;
    }
    return last;
  }

 private:
  pid_t Spawn(const std::vector<std::string>& args, const std::string& errors) {
    pid_t child = fork();
    if (child == 0) {
      int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      setenv("DISPLAY", server_.name().c_str(), 1);
      setenv("LSAN_OPTIONS", "detect_leaks=0", 1);  // the display libraries' blocks are not the test's concern
      unsetenv("SDL_VIDEODRIVER");
      unsetenv("WAYLAND_DISPLAY");
      std::vector<char*> argv;
      argv.reserve(args.size() + 1);
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    return child;
  }
  static void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  bool HasProperty(Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    bool has = XGetWindowProperty(x_, w, property, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                                  &value) == Success &&
               type != None;
    if (value) XFree(value);
    return has;
  }
  Picture Look() {
    Picture p;
    XWindowAttributes a;
    if (!XGetWindowAttributes(x_, window_, &a)) return p;
    XImage* image = XGetImage(x_, window_, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = a.width;
    p.height = a.height;
    p.rgb.resize(size_t(a.width) * size_t(a.height) * 3);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        unsigned long v = XGetPixel(image, x, y);
        uint8_t* to = &p.rgb[(size_t(y) * size_t(a.width) + size_t(x)) * 3];
        to[0] = uint8_t(v >> 16), to[1] = uint8_t(v >> 8), to[2] = uint8_t(v);
      }
    XDestroyImage(image);
    return p;
  }

  VirtualDisplay server_;
  std::string why_;
  Display* x_ = nullptr;
  pid_t manager_ = -1, program_ = -1;
  Window window_ = 0;
  TempFolder folder_;
};

// The rasters the headless program draws for the title picture and the menu.
struct Rasters {
  Picture title, menu;
  std::string why;  // empty when both were drawn
};
Rasters HeadlessRasters() {
  Rasters r;
  std::string why;
  const VgaFont* font = InstalledVgaFont(&why);
  if (!font) {
    r.why = "no VGA font: " + why;
    return r;
  }
  TempFolder folder;
  RunResult run = RunHeadless(folder, "snap:title x snap:menu");
  std::string pgm = folder.Read("title.pgm");
  std::istringstream pal(folder.Read("title.pal"));
  const std::string head = "P5\n320 200\n255\n";
  if (pgm.size() != head.size() + size_t(kGraphicsWidth) * kGraphicsHeight) {
    r.why = "the headless run wrote no title snapshot: " + run.err;
    return r;
  }
  std::vector<uint8_t> palette(kPaletteBytes);
  for (uint8_t& v : palette) {
    int c = 0;
    pal >> c;
    v = uint8_t(c);
  }
  RasterGraphics(reinterpret_cast<const uint8_t*>(pgm.data() + head.size()), palette.data(), &r.title);
  Snapshot menu = ReadSnapshot(folder, "menu");
  if (!menu.ok) {
    r.why = "the headless run wrote no menu snapshot: " + run.err;
    return r;
  }
  uint8_t cells[kTextCells * 2];
  for (int row = 0; row < kTextRows; ++row)
    for (int col = 0; col < kTextColumns; ++col) {
      cells[(row * kTextColumns + col) * 2] = uint8_t(menu.rows[size_t(row)][size_t(col)]);
      cells[(row * kTextColumns + col) * 2 + 1] = uint8_t(menu.Attr(row + 1, col + 1));
    }
  RasterText(cells, *font, true, &r.menu);
  return r;
}

// The area of the window's picture against the raster scaled sharply into it,
// black around it.
::testing::AssertionResult ShowsInArea(const Picture& window, const DisplayArea& area, const Picture& scaled) {
  if (scaled.width != area.width || scaled.height != area.height)
    return ::testing::AssertionFailure() << "the scaled raster is not the area's size";
  int wrong = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < window.height; ++y)
    for (int x = 0; x < window.width; ++x) {
      bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
      const uint8_t* got = &window.rgb[(size_t(y) * size_t(window.width) + size_t(x)) * 3];
      uint8_t black[3] = {0, 0, 0};
      const uint8_t* want = inside ? &scaled.rgb[(size_t(y - area.y) * size_t(area.width) + size_t(x - area.x)) * 3]
                                   : black;
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
        if (wrong++ == 0) firstX = x, firstY = y;
      }
    }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ, the first at " << firstX << "," << firstY << " of "
                                       << window.width << "x" << window.height;
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(BCNEWS_BINARY).parent_path() / "bcnews-window.so"))
      GTEST_SKIP() << "built without the window front-end";
    if (!desktop_.why().empty()) GTEST_SKIP() << desktop_.why();
    // The window shows no text without a font: skipped here, since a skip
    // in a helper the test calls would not end the test.
    if (!VgaFontInstalled()) GTEST_SKIP() << "no VGA font is installed (Debian: fonts-pc)";
  }
  void Start(const std::vector<std::string>& more = {}) {
    bool up = desktop_.Start(more);
    ASSERT_TRUE(up) << "no window appeared: " << desktop_.Errors();
  }
  Desktop desktop_;
};

TEST_F(DesktopTest, OneWindowMappedOnceWithItsMinimumSizeAndIcon) {
  Display* x = desktop_.x();
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, True);  // what happened before the program started is not counted
  Start();
  Pause(1000);
  int maps = 0;
  while (XPending(x)) {
    XEvent e;
    XNextEvent(x, &e);
    if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(x)) ++maps;
  }
  EXPECT_EQ(maps, 1) << "each window the program shows is mapped in a frame of the window manager's";

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(x, desktop_.window(), &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 360);
  EXPECT_EQ(hints.min_height, 270);

  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  ASSERT_EQ(XGetWindowProperty(x, desktop_.window(), XInternAtom(x, "_NET_WM_ICON", False), 0, 2, False, XA_CARDINAL,
                               &type, &format, &items, &after, &value),
            Success);
  ASSERT_EQ(items, 2u) << "no icon";
  EXPECT_EQ(reinterpret_cast<unsigned long*>(value)[0], 128u);  // data/bcnews.png's size
  EXPECT_EQ(reinterpret_cast<unsigned long*>(value)[1], 128u);
  XFree(value);
}

TEST_F(DesktopTest, FullScreenFillsTheScreensHeightAtFourToThree) {
  Rasters rasters = HeadlessRasters();
  if (!rasters.why.empty()) GTEST_SKIP() << rasters.why;
  Start();
  desktop_.Xdotool("key alt+Return");
  ASSERT_TRUE(desktop_.WaitForSize(1366, 768)) << "not full screen";
  Picture window = desktop_.Capture();
  DisplayArea area = PlaceDisplay(kPictureWidth, kPictureHeight, Aspect::FourThree, 1366, 768);
  EXPECT_EQ(area.height, 768);
  EXPECT_NEAR(double(area.width) / area.height, 4.0 / 3, 0.01);
  Picture scaled;
  ScaleSharp(rasters.title, area.width, area.height, &scaled);
  EXPECT_TRUE(ShowsInArea(window, area, scaled));
}

TEST_F(DesktopTest, WithSquarePixelsTwiceTheSizeIsEachPixelTwoByTwo) {
  Rasters rasters = HeadlessRasters();
  if (!rasters.why.empty()) GTEST_SKIP() << rasters.why;
  Start({"--aspect", "square"});
  desktop_.Xdotool("windowsize " + std::to_string(desktop_.window()) + " 1440 800");
  ASSERT_TRUE(desktop_.WaitForSize(1440, 800));
  desktop_.Xdotool("key x");  // the menu, the text page's 720x400 at 2x exactly
  Picture window = desktop_.Capture();
  DisplayArea area = PlaceDisplay(kTextWidth, kTextHeight, Aspect::Square, 1440, 800);
  ASSERT_EQ(area.width, 1440);
  Picture doubled;
  doubled.width = 1440, doubled.height = 800;
  doubled.rgb.resize(size_t(1440) * 800 * 3);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1440; ++x)
      for (int c = 0; c < 3; ++c)
        doubled.rgb[(size_t(y) * 1440 + size_t(x)) * 3 + size_t(c)] =
            rasters.menu.rgb[(size_t(y / 2) * kTextWidth + size_t(x / 2)) * 3 + size_t(c)];
  EXPECT_TRUE(ShowsInArea(window, area, doubled));
}

TEST_F(DesktopTest, At700x500TheGlyphsAreTheRasterFilteredSharply) {
  Rasters rasters = HeadlessRasters();
  if (!rasters.why.empty()) GTEST_SKIP() << rasters.why;
  Start();
  desktop_.Xdotool("key x");
  desktop_.Xdotool("windowsize " + std::to_string(desktop_.window()) + " 700 500");
  ASSERT_TRUE(desktop_.WaitForSize(700, 500));
  Picture window = desktop_.Capture();
  DisplayArea area = PlaceDisplay(kTextWidth, kTextHeight, Aspect::FourThree, 700, 500);
  Picture scaled;
  ScaleSharp(rasters.menu, area.width, area.height, &scaled);
  EXPECT_TRUE(ShowsInArea(window, area, scaled));
}

TEST_F(DesktopTest, AltTabAwayAndBackLeavesTheWindowsPageAtItsStep) {
  Start();
  desktop_.Xdotool("key x");
  Pause(500);
  for (int i = 0; i < 11; ++i) desktop_.Xdotool("key Down");
  desktop_.Xdotool("key Return");
  Picture before = desktop_.Capture();
  // Another window to switch to and back from.
  Display* x = desktop_.x();
  Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 200, 200, 0, 0, 0);
  XStoreName(x, other, "other");
  XMapWindow(x, other);
  XSync(x, False);
  Pause(500);
  desktop_.Xdotool("windowactivate --sync " + std::to_string(desktop_.window()));
  Pause(300);
  for (int i = 0; i < 2; ++i) {
    desktop_.Xdotool("keydown alt key Tab keyup alt");
    Pause(500);
  }
  desktop_.Xdotool("windowactivate --sync " + std::to_string(desktop_.window()));
  Picture after = desktop_.Capture();
  EXPECT_TRUE(after.rgb == before.rgb) << "the page moved on";
  XDestroyWindow(x, other);
}

}  // namespace

#endif
