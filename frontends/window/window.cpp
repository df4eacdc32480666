#include "frontends/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "frontends/shared/clock.h"
#include "frontends/window/windowkeys.h"

namespace {

constexpr char kTitle[] = "BrightcodeNews";
constexpr int kCloseStatus = 0;                                   // exit status when the window is closed
constexpr int64_t kPreciseTail = 2 * kNanosecondsPerMillisecond;  // the end of a wait is slept on the clock itself

// SDL falls back to drivers that show nothing when there is no display; they
// serve only when asked for by name (as the tests do).
bool ShowsOnADisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
  return !invisible || std::getenv("SDL_VIDEODRIVER") != nullptr;
}

class WindowFrontEnd : public FrontEnd {
 public:
  explicit WindowFrontEnd(const VgaFont& font) : font_(font) {}
  ~WindowFrontEnd() override { Close(); }

  bool Open(std::string* error);
  int64_t Now() override { return MonotonicNow(); }
  void Present() override;
  void Sleep(int64_t deadline) override { WaitUntil(deadline, false); }
  void WaitInput(WaitKind, int64_t deadline) override { WaitUntil(deadline, true); }
  bool IsConsole() override { return true; }
  void Close() override;
  bool ReadPixels(Picture* out);

 private:
  bool CreateTextures();
  void Draw();
  void WaitUntil(int64_t deadline, bool forInput);
  bool HandleEvent(const SDL_Event& event);
  bool GiveHeldAlt();
  void ToggleFullScreen();

  const VgaFont& font_;
  bool sdlStarted_ = false;  // SDL's video is initialised
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* textTexture_ = nullptr;      // kTextWidth x kTextHeight, RGB
  SDL_Texture* graphicsTexture_ = nullptr;  // kGraphicsWidth x kGraphicsHeight, RGB
  int64_t blinkEpoch_ = 0;                  // clock time at which the first blink phase began

  ShownFrame frame_;      // the last frame uploaded
  bool redraw_ = true;    // the window needs drawing again (exposed, resized)
  bool altHeld_ = false;  // an Alt press not yet given to the PC: it may begin Alt+Enter, the window's own
};

bool WindowFrontEnd::Open(std::string* error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Signals take their own course, as in the terminal: a termination ends the
  // program as a termination (status 143 at a shell), not as a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The graphics driver's shader cache would be a file written by the run.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  if (!ShowsOnADisplay()) {
    *error = "cannot open a window: no display can be reached (see DISPLAY or WAYLAND_DISPLAY)";
    Close();
    return false;
  }
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kTextWidth && usable.h >= 2 * kTextHeight + 80)
    scale = 2;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kTextWidth,
                             scale * kTextHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) {
    SDL_SetWindowMinimumSize(window_, kSmallestWindowWidth, kSmallestWindowHeight);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!window_ || !renderer_ || !CreateTextures()) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_StopTextInput();  // keys come from the key events alone
  blinkEpoch_ = Now();
  Draw();
  return true;
}

bool WindowFrontEnd::CreateTextures() {
  if (textTexture_) SDL_DestroyTexture(textTexture_);
  if (graphicsTexture_) SDL_DestroyTexture(graphicsTexture_);
  textTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kTextWidth,
                                   kTextHeight);
  graphicsTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kGraphicsWidth,
                                       kGraphicsHeight);
  frame_.shown = false;
  return textTexture_ && graphicsTexture_;
}

void WindowFrontEnd::Close() {
  if (textTexture_) SDL_DestroyTexture(textTexture_);
  if (graphicsTexture_) SDL_DestroyTexture(graphicsTexture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  textTexture_ = graphicsTexture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  sdlStarted_ = false;
}

// Uploads the screen when it differs from the last frame (or the blink phase
// of a blinking page turned), and draws the window when anything changed.
void WindowFrontEnd::Present() {
  if (!renderer_) return;
  Picture picture;
  bool changed = RasterChangedScreen(&frame_, font_, BlinkVisibleNow(blinkEpoch_, Now()), &picture);
  if (changed) {
    SDL_Texture* texture = frame_.graphics ? graphicsTexture_ : textTexture_;
    SDL_UpdateTexture(texture, nullptr, picture.rgb.data(), picture.width * 3);
  }
  if (changed || redraw_) Draw();
}

void WindowFrontEnd::Draw() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (frame_.shown) {
    // Both screens filled the monitor: the picture covers the text page's area.
    ViewRect r = PlaceView(kTextViewWidth, kTextViewHeight, w, h);
    SDL_Rect to{r.x, r.y, r.width, r.height};
    SDL_RenderCopy(renderer_, frame_.graphics ? graphicsTexture_ : textTexture_, nullptr, &to);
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
    if (redraw_ || BlinkTurned(frame_, blinkEpoch_, now)) Present();
    if (forInput && delivered) return;
    if (now >= deadline) return;
    int64_t wake = std::min(deadline, NextBlinkToggle(frame_, blinkEpoch_, now));
    int64_t remaining = wake - now;
    if (wake == kForever) {
      if (SDL_WaitEvent(&event)) delivered = HandleEvent(event) || delivered;
    } else if (remaining > tail) {
      int64_t ms = std::min<int64_t>((remaining - tail + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond,
                                     INT_MAX);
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
      redraw_ = true;
      return false;
    case SDL_RENDER_DEVICE_RESET:
      CreateTextures();
      redraw_ = true;
      return false;
    case SDL_RENDER_TARGETS_RESET:
      frame_.shown = false;
      redraw_ = true;
      return false;
    case SDL_KEYDOWN: {
      auto scancode = event.key.keysym.scancode;
      auto modifiers = event.key.keysym.mod;
      if (IsFullScreenToggle(scancode, modifiers)) {
        altHeld_ = false;  // the Alt press was the shortcut's: the PC never sees it
        if (!event.key.repeat) ToggleFullScreen();
        return false;
      }
      bool alt = scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
      if (alt && !event.key.repeat) {  // held back until the key that follows, or Alt's release
        altHeld_ = true;
        return false;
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
      return GiveHeldAlt();
    default: return false;
  }
}

// An Alt press held back reaches the PC now; true if there was one.
bool WindowFrontEnd::GiveHeldAlt() {
  if (!altHeld_) return false;
  altHeld_ = false;
  PcKeyPressOnly();
  return true;
}

void WindowFrontEnd::ToggleFullScreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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

ViewRect PlaceView(int viewWidth, int viewHeight, int areaWidth, int areaHeight) {
  ViewRect r;
  if (viewWidth <= 0 || viewHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return r;
  int scale = std::min(areaWidth / viewWidth, areaHeight / viewHeight);
  if (scale >= 1) {
    r.width = viewWidth * scale;
    r.height = viewHeight * scale;
  } else if (int64_t(areaWidth) * viewHeight <= int64_t(areaHeight) * viewWidth) {
    r.width = areaWidth;
    r.height = std::max(1, int(int64_t(areaWidth) * viewHeight / viewWidth));
  } else {
    r.height = areaHeight;
    r.width = std::max(1, int(int64_t(areaHeight) * viewWidth / viewHeight));
  }
  r.x = (areaWidth - r.width) / 2;
  r.y = (areaHeight - r.height) / 2;
  return r;
}

std::unique_ptr<FrontEnd> CreateWindowFrontEnd(std::string* error) {
  std::string why;
  const VgaFont* font = InstalledVgaFont(&why);
  if (!font) {
    *error = "the window cannot start: " + why;
    return nullptr;
  }
  auto frontEnd = std::make_unique<WindowFrontEnd>(*font);
  if (!frontEnd->Open(error)) return nullptr;
  return frontEnd;
}

bool ReadWindowPixels(FrontEnd* frontEnd, Picture* out) {
  auto* window = dynamic_cast<WindowFrontEnd*>(frontEnd);
  return window && window->ReadPixels(out);
}
