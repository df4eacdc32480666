#include "frontends/window/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "frontends/shared/clock.h"
#include "frontends/window/windowkeys.h"
#if BCNEWS_HAVE_ICON
#include "window_icon.h"
#endif

namespace {

constexpr char kTitle[] = "BrightcodeNews";
constexpr int kCloseStatus = 0;                                   // exit status when the window is closed
constexpr int64_t kPreciseTail = 2 * kNanosecondsPerMillisecond;  // the end of a wait is slept on the clock itself
// The window's smallest size: half the display's usual 1x.
constexpr int kSmallestWindowWidth = kTextWidth / 2;              // 360
constexpr int kSmallestWindowHeight43 = kDisplay43Height / 2;     // 270
constexpr int kSmallestWindowHeight = kTextHeight / 2;            // 200 with square pixels
constexpr int64_t kAltSettle = 300 * kNanosecondsPerMillisecond;  // an Alt let go waits this long for a focus change
constexpr uint32_t kFocusSettle = 50;  // milliseconds after the focus returns in which held modifiers are reported
constexpr int kFrameAllowance = 40;    // pixels of the usable area kept for the window manager's frame

// SDL falls back to drivers that show nothing when there is no display; they
// serve only when asked for by name (as the tests do).
bool ShowsOnADisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
  return !invisible || std::getenv("SDL_VIDEODRIVER") != nullptr;
}

// The window's first size: the largest of the display's usual sizes that
// fits the screen's usable area with room for the window's frame, else the
// display fitted to that area.
void DefaultWindowSize(Aspect aspect, int* width, int* height) {
  struct Size {
    int width, height;
  };
  static const Size k43[] = {
      {2 * kDisplay43Width, 2 * kDisplay43Height}, {960, 720}, {kDisplay43Width, kDisplay43Height}};
  static const Size kSquare[] = {{2 * kTextWidth, 2 * kTextHeight}, {kTextWidth, kTextHeight}};
  const Size* sizes = aspect == Aspect::FourThree ? k43 : kSquare;
  size_t count = aspect == Aspect::FourThree ? std::size(k43) : std::size(kSquare);
  *width = sizes[count - 1].width;
  *height = sizes[count - 1].height;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  int roomW = usable.w - kFrameAllowance, roomH = usable.h - 2 * kFrameAllowance;
  for (size_t i = 0; i < count; ++i) {
    if (sizes[i].width <= roomW && sizes[i].height <= roomH) {
      *width = sizes[i].width;
      *height = sizes[i].height;
      return;
    }
  }
  DisplayArea fitted = PlaceDisplay(kTextWidth, kTextHeight, aspect, std::max(roomW, 1), std::max(roomH, 1));
  *width = std::max(fitted.width, kSmallestWindowWidth);
  *height = std::max(fitted.height, aspect == Aspect::FourThree ? kSmallestWindowHeight43 : kSmallestWindowHeight);
}

// Why no window can open, from the displays the environment names.
std::string NoDisplayReason(const char* sdlError) {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool haveX = x && *x, haveWayland = wayland && *wayland;
  std::string why = "cannot open a window: ";
  if (!haveX && !haveWayland) return why + "no display is named (DISPLAY and WAYLAND_DISPLAY are not set)";
  if (haveWayland && !haveX) return why + "no Wayland compositor answers at WAYLAND_DISPLAY=" + wayland;
  why += std::string("the X display ") + x + " cannot be reached";
  if (haveWayland) why += std::string(", nor a Wayland compositor at ") + wayland;
  if (sdlError && *sdlError && !haveWayland) why += std::string(" (") + sdlError + ")";
  return why;
}

// Whether the machine has a graphics device to draw with (a render node of
// the kernel's graphics drivers) and the graphics library was not told to
// draw on the processor; without either, OpenGL would be drawn on the
// processor too.
bool GraphicsDeviceThere() {
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software && *software && std::strcmp(software, "0") != 0) return false;
  for (int node = 128; node < 136; ++node)
    if (access(("/dev/dri/renderD" + std::to_string(node)).c_str(), R_OK | W_OK) == 0) return true;
  return false;
}

// SDL's own drawing into the window's pixels, shown with the window system's
// shared memory: no graphics library loaded.
void UseSoftwareDrawing() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
}

// The program's icon (the desktop entry's) as the window's own.
void SetIcon(SDL_Window* window) {
#if BCNEWS_HAVE_ICON
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kIconPixels), kIconWidth,
                                                         kIconHeight, 32, kIconWidth * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
#else
  (void)window;
#endif
}

// Whether the events queued next are SDL's releases of the held keys and then
// the focus's loss, as SDL sends them when the focus leaves (the focus may be
// back by the time they are read).
bool FocusLeavesNext() {
  SDL_Event ahead[16];
  int count = SDL_PeepEvents(ahead, 16, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int i = 0; i < count; ++i) {
    if (ahead[i].type == SDL_KEYUP) continue;
    return ahead[i].type == SDL_WINDOWEVENT && ahead[i].window.event == SDL_WINDOWEVENT_FOCUS_LOST;
  }
  return false;
}

// SDL numbers the eight modifiers in one run: left and right Ctrl, Shift,
// Alt and GUI.
bool IsModifier(SDL_Scancode scancode) { return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI; }

// Whether the renderer draws through OpenGL carried out on the processor
// (Mesa's llvmpipe and softpipe, as on a virtual display or a machine
// without a graphics driver).
bool OnSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
    if (std::strstr(name, software)) return true;
  return false;
}

class WindowFrontEnd : public FrontEnd {
 public:
  WindowFrontEnd(const VgaFont& font, const WindowOptions& options) : font_(font), options_(options) {}
  ~WindowFrontEnd() override { Close(); }

  bool Open(std::string* error);
  void CreateWindowAndRenderer();
  int64_t Now() override { return MonotonicNow(); }
  void Present() override;
  void Sleep(int64_t deadline) override { WaitUntil(deadline, false); }
  void WaitInput(WaitKind, int64_t deadline) override { WaitUntil(deadline, true); }
  bool IsConsole() override { return true; }
  void Close() override;
  bool ReadPixels(Picture* out);

 private:
  void Upload(int firstRow, int lastRow);
  void Draw();
  void WaitUntil(int64_t deadline, bool forInput);
  bool HandleEvent(const SDL_Event& event);
  bool GiveHeldAlt();
  void DropHeldAlt();
  void ToggleFullScreen();

  const VgaFont& font_;  // the installed font, which the PC's reset keeps
  WindowOptions options_;
  bool sdlStarted_ = false;  // SDL's video is initialised
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the display area's pixels, as large as area_
  int64_t blinkEpoch_ = 0;          // clock time at which the first blink phase began

  ShownFrame frame_;           // the last frame rastered
  Picture raster_;             // its raster
  DisplayArea area_;           // where it is shown in the window's drawing area
  SharpScale scale_;           // from the raster to the area
  Picture scaled_;             // the raster scaled into the area
  bool redraw_ = true;         // the window needs drawing again (exposed, resized)
  bool shown_ = false;         // the window is on the screen (it shows once its first frame is drawn)
  bool focused_ = true;        // the window has the keyboard's focus (as it has on showing)
  bool focusSeen_ = false;     // the window system has told of the focus (a display without one never does)
  uint32_t focusedAt_ = 0;     // SDL's milliseconds when the focus last came back
  bool altHeld_ = false;       // an Alt press not yet given to the PC: it may begin Alt+Enter, the window's own
  int64_t altDue_ = kForever;  // when the held Alt, let go, counts as a press; kForever: not let go
};

bool WindowFrontEnd::Open(std::string* error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Signals take their own course, as in the terminal: a termination ends the
  // program as a termination (status 143 at a shell), not as a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The graphics driver's shader cache would be a file written by the run.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  // The video drivers, and the window systems' libraries beneath them, print
  // lines of their own as they look for a display; the reason the window
  // cannot open is said in one line of the program's.
  int saved = dup(STDERR_FILENO);
  int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
  if (quiet >= 0) close(quiet);
  bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (!started) {
    *error = NoDisplayReason(SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  if (!ShowsOnADisplay()) {
    *error = NoDisplayReason(nullptr);
    Close();
    return false;
  }
  bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;  // the user's own choice stands
  if (!chosen && !GraphicsDeviceThere()) UseSoftwareDrawing();
  CreateWindowAndRenderer();
  if (renderer_ && !chosen && OnSoftwareGl(renderer_)) {
    // A graphics library that draws on the processor costs far more than
    // SDL's own drawing into the window's pixels, and its threads and memory
    // besides: the window is made again (it was never shown) without it.
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    UseSoftwareDrawing();
    CreateWindowAndRenderer();
  }
  if (!window_ || !renderer_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kSmallestWindowWidth,
                           options_.aspect == Aspect::FourThree ? kSmallestWindowHeight43 : kSmallestWindowHeight);
  SDL_StopTextInput();  // keys come from the key events alone
  blinkEpoch_ = Now();
  return true;
}

// Makes the window, hidden until its first frame is drawn (so that it
// appears once, with the screen in it), and its renderer.
void WindowFrontEnd::CreateWindowAndRenderer() {
  int width = 0, height = 0;
  DefaultWindowSize(options_.aspect, &width, &height);
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) return;
  SetIcon(window_);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
}

void WindowFrontEnd::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  sdlStarted_ = false;
}

// Rasters the screen when it differs from the last frame (or the blink phase
// of a blinking page turned), scales the raster's changed lines into the
// display area and uploads those rows alone; draws the window only when
// anything changed. The first frame drawn shows the window.
void WindowFrontEnd::Present() {
  if (!renderer_) return;
  bool changed = RasterChangedScreen(&frame_, font_, BlinkVisibleNow(blinkEpoch_, Now()), &raster_);
  if (!changed && !redraw_) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  area_ = PlaceDisplay(raster_.width, raster_.height, options_.aspect, w, h);
  int first = 0, last = -1;
  if (ScaleChangedLines(raster_, frame_, area_, !texture_, changed, &scale_, &scaled_, &first, &last)) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, area_.width,
                                 area_.height);
  }
  if (texture_) Upload(first, last);
  Draw();
  if (!shown_) {
    SDL_ShowWindow(window_);
    shown_ = true;
  }
}

// Puts the scaled rows firstRow to lastRow into the texture, as the texture's pixels.
void WindowFrontEnd::Upload(int firstRow, int lastRow) {
  if (firstRow > lastRow) return;
  SDL_Rect rows{0, firstRow, area_.width, lastRow - firstRow + 1};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &rows, &pixels, &pitch) != 0) return;
  for (int y = firstRow; y <= lastRow; ++y) {
    const uint8_t* from = &scaled_.rgb[size_t(y) * size_t(area_.width) * 3];
    auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y - firstRow) * size_t(pitch));
    for (int x = 0; x < area_.width; ++x, from += 3) to[x] = uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | from[2];
  }
  SDL_UnlockTexture(texture_);
}

void WindowFrontEnd::Draw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ && area_.width > 0) {
    SDL_Rect to{area_.x, area_.y, area_.width, area_.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  }
  SDL_RenderPresent(renderer_);
  redraw_ = false;
}

// Handles events until the deadline, or (for input) until a key reached the
// PC. The wait blocks in SDL's event wait, so waiting costs nothing; a timed
// pause sleeps its last two milliseconds on the clock itself, so that it ends
// on time (a wait for input needs no such care). Blinking text is redrawn at
// each turn of its phase.
void WindowFrontEnd::WaitUntil(int64_t deadline, bool forInput) {
  const int64_t tail = forInput ? 0 : kPreciseTail;
  bool delivered = false;
  for (;;) {
    SDL_Event event;  // the events queued so far; SDL's event wait below fetches new ones
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      delivered = HandleEvent(event) || delivered;
    int64_t now = Now();
    if (now >= altDue_) delivered = GiveHeldAlt() || delivered;
    if (redraw_ || BlinkTurned(frame_, blinkEpoch_, now)) Present();
    if (forInput && delivered) return;
    if (now >= deadline) return;
    int64_t wake = std::min({deadline, NextBlinkToggle(frame_, blinkEpoch_, now), altDue_});
    int64_t remaining = wake - now;
    if (wake == kForever) {
      if (SDL_WaitEvent(&event)) delivered = HandleEvent(event) || delivered;
    } else if (remaining > tail) {
      int64_t ms = std::min<int64_t>(WholeMilliseconds(remaining - tail), INT_MAX);
      if (SDL_WaitEventTimeout(&event, int(ms))) delivered = HandleEvent(event) || delivered;
    } else {
      SDL_PumpEvents();  // keys struck during a run of short pauses still arrive
      while (!SleepOnClockUntil(wake)) {
      }
    }
  }
}

// True when the event gave the PC a key press.
bool WindowFrontEnd::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: PcEnd(kCloseStatus);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) PcEnd(kCloseStatus);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        focused_ = false;
        DropHeldAlt();  // an Alt+Tab away: its Alt is not the PC's
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        focused_ = focusSeen_ = true;
        focusedAt_ = event.window.timestamp;
      }
      redraw_ = true;
      return false;
    case SDL_MOUSEMOTION:
      if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) SDL_ShowCursor(SDL_ENABLE);
      return false;
    case SDL_RENDER_DEVICE_RESET:  // the texture is gone: made and filled again
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      redraw_ = true;
      return false;
    case SDL_RENDER_TARGETS_RESET: redraw_ = true; return false;
    case SDL_KEYDOWN: {
      auto scancode = event.key.keysym.scancode;
      auto modifiers = event.key.keysym.mod;
      // A modifier still held as the focus returns (the Alt of an Alt+Tab
      // back) is reported as pressed then: not a press for the PC.
      if (IsModifier(scancode) && focusSeen_ && (!focused_ || event.key.timestamp - focusedAt_ <= kFocusSettle))
        return false;
      SDL_ShowCursor(SDL_DISABLE);  // out of the way while keys are typed
      if (IsFullScreenToggle(scancode, modifiers)) {
        DropHeldAlt();  // the Alt press was the shortcut's: the PC never sees it
        if (!event.key.repeat) ToggleFullScreen();
        return false;
      }
      bool alt = scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
      if (alt && !event.key.repeat) {                      // held back until the key that follows, or Alt's release
        bool gave = altDue_ != kForever && GiveHeldAlt();  // an Alt let go before counts first
        altHeld_ = true;
        return gave;
      }
      bool delivered = GiveHeldAlt();
      KeyEventResult key = MapKeyEvent(scancode, modifiers);
      if (key.kind == KeyEventResult::Stroke) PcKeyStroke(key.keystroke);
      if (key.kind == KeyEventResult::PressOnly) PcKeyPressOnly();
      return delivered || key.kind != KeyEventResult::Nothing;
    }
    case SDL_KEYUP:  // Alt pressed and let go alone: its press counts now
      if (event.key.keysym.scancode != SDL_SCANCODE_LALT && event.key.keysym.scancode != SDL_SCANCODE_RALT)
        return false;
      // SDL lets go of every held key as the focus leaves (the Alt of an
      // Alt+Tab away): that release is not the person's.
      if ((focusSeen_ && SDL_GetKeyboardFocus() != window_) || FocusLeavesNext()) {
        DropHeldAlt();
        return false;
      }
      // The window manager may take the focus just after (the end of an
      // Alt+Tab): the press counts once kAltSettle has passed without that.
      if (altHeld_ && altDue_ == kForever) altDue_ = Now() + (focusSeen_ ? kAltSettle : 0);
      return false;
    default: return false;
  }
}

// An Alt press held back reaches the PC now; true if there was one.
bool WindowFrontEnd::GiveHeldAlt() {
  bool held = altHeld_;
  DropHeldAlt();
  if (held) PcKeyPressOnly();
  return held;
}

void WindowFrontEnd::DropHeldAlt() {
  altHeld_ = false;
  altDue_ = kForever;
}

void WindowFrontEnd::ToggleFullScreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);  // no pointer over the screen in full screen
  redraw_ = true;
}

bool WindowFrontEnd::ReadPixels(Picture* out) {
  if (!renderer_) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  out->width = w;
  out->height = h;
  out->rgb.assign(size_t(w) * size_t(h) * 3, 0);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, out->rgb.data(), w * 3) == 0;
}

}  // namespace

std::unique_ptr<FrontEnd> CreateWindowFrontEnd(const WindowOptions& options, std::string* error) {
  std::string why;
  const VgaFont* font = InstalledVgaFont(&why);
  if (!font) {
    *error = "the window cannot start: " + why;
    return nullptr;
  }
  auto frontEnd = std::make_unique<WindowFrontEnd>(*font, options);
  if (!frontEnd->Open(error)) return nullptr;
  return frontEnd;
}

bool ReadWindowPixels(FrontEnd* frontEnd, Picture* out) {
  auto* window = dynamic_cast<WindowFrontEnd*>(frontEnd);
  return window && window->ReadPixels(out);
}
