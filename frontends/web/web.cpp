#include "frontends/web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "render/display.h"
#include "render/raster.h"
#include "frontends/shared/clock.h"
#include "frontends/web/webkeys.h"
#include "frontends/web/webmirror.h"

namespace {

// The page's side, in page.js. A pause lasts until the clock reads its time
// in milliseconds; one until -1 lasts until input comes.
EM_JS(double, WebClock, (), { return Module.bcnewsClock(); });
EM_JS(void, WebDraw, (const uint8_t* rgba, int width, int height, int x, int y, int boxWidth, int boxHeight),
      { Module.bcnewsDraw(rgba, width, height, x, y, boxWidth, boxHeight); });
EM_ASYNC_JS(void, WebPause, (double until, int forInput), { await Module.bcnewsPause(until, forInput); });
EM_JS(int, WebNextKey, (char* code, int size), { return Module.bcnewsNextKey(code, size); });
EM_JS(void, WebBell, (), { Module.bcnewsBell(); });
EM_JS(void, WebTrace, (const char* line), { Module.bcnewsTrace(UTF8ToString(line)); });
// The screen's text for the page's mirror ("" for the graphics screen), and
// whether the wait is one that any key ends.
EM_JS(void, WebMirror, (const char* text, int graphics), { Module.bcnewsMirror(UTF8ToString(text), graphics); });
EM_JS(void, WebWaitsFor, (int anyKey), { Module.bcnewsWaitsFor(anyKey); });
// The page's screen: its width and height in device pixels (0, 1), square
// pixels asked for (2). Where the raster lies, for the page's tests.
EM_JS(int, WebOutput, (int which), { return Module.bcnewsOutput(which); });
EM_JS(void, WebRaster, (const uint8_t* rgb, int width, int height), { Module.bcnewsRaster(rgb, width, height); });
EM_JS(int, WebStopAsked, (), { return Module.bcnewsStopAsked() ? 1 : 0; });

constexpr int kCodeBytes = 32;  // the longest KeyboardEvent.code of the table and its end
constexpr int kLocksShift = 3;  // the page packs the modifiers in bits 0..2, the locks above
constexpr int kStopStatus = 0;  // the page stopped the run to open another issue

class WebFrontEnd : public FrontEnd {
 public:
  explicit WebFrontEnd(const VgaFont& font) : font_(font), blinkEpoch_(WebFrontEnd::Now()) {}

  int64_t Now() override { return int64_t(std::llround(WebClock() * double(kNanosecondsPerMillisecond))); }
  void Present() override;
  void Sleep(int64_t deadline) override { WaitUntil(deadline, false); }
  void WaitInput(WaitKind kind, int64_t deadline) override;
  void Bell() override { WebBell(); }
  void Trace(const std::string& line) override { WebTrace(line.c_str()); }
  bool IsConsole() override { return true; }

 private:
  void WaitUntil(int64_t deadline, bool forInput);
  void Draw(const Picture& shown, int firstRow, int lastRow);
  bool TakeKeys();
  void Mirror();

  const VgaFont& font_;
  int64_t blinkEpoch_;                // clock time at which the first blink phase began
  ShownFrame frame_;                  // the last frame drawn
  Picture raster_;                    // its raster
  int outWidth_ = 0, outHeight_ = 0;  // the page's screen in device pixels, as last drawn
  Aspect aspect_ = Aspect::FourThree;
  SharpScale scale_;           // from the raster to the display area
  Picture scaled_;             // the display area's pixels
  std::vector<uint8_t> rgba_;  // the canvas's pixels, red, green, blue, alpha
  std::string mirrored_;       // the mirror's text last handed to the page
  bool mirroredGraphics_ = false;
  bool mirrorKnown_ = false;                    // the screen below was mirrored
  uint8_t mirroredCells_[kTextCells * 2] = {};  // the text page the mirror was last built from
};

// Draws the screen when it differs from the last frame or the page's display
// changed (its size, or square pixels asked for or given up): the raster, as
// the snapshots' PNG files hold it, scaled sharply into the display area of
// the page's screen as the window does (PlaceDisplay, ScaleSharpRows), the
// changed lines alone. The page is told where the raster is, for its tests.
void WebFrontEnd::Present() {
  bool changed = RasterChangedScreen(&frame_, font_, BlinkVisibleNow(blinkEpoch_, Now()), &raster_);
  int width = WebOutput(0), height = WebOutput(1);
  Aspect aspect = WebOutput(2) ? Aspect::Square : Aspect::FourThree;
  bool redraw = width != outWidth_ || height != outHeight_ || aspect != aspect_;
  if (!changed && !redraw) return;
  outWidth_ = width;
  outHeight_ = height;
  aspect_ = aspect;
  WebRaster(raster_.rgb.data(), raster_.width, raster_.height);
  DisplayArea area = PlaceDisplay(raster_.width, raster_.height, aspect, std::max(width, 1), std::max(height, 1));
  int first = 0, last = -1;
  ScaleChangedLines(raster_, frame_, area, redraw, changed, &scale_, &scaled_, &first, &last);
  if (first <= last) Draw(scaled_, first, last);
}

// Puts the rows firstRow to lastRow of the picture on the canvas (a picture of
// another size than the canvas's becomes the whole canvas).
void WebFrontEnd::Draw(const Picture& shown, int firstRow, int lastRow) {
  rgba_.resize(size_t(shown.width) * size_t(shown.height) * 4);
  const uint8_t* __restrict from = shown.rgb.data();  // the pointers kept out of the loop's loads
  uint8_t* __restrict to = rgba_.data();
  size_t end = size_t(lastRow + 1) * size_t(shown.width);
  for (size_t i = size_t(firstRow) * size_t(shown.width); i < end; ++i) {  // a word a pixel, alpha in its top byte
    uint32_t pixel = uint32_t(from[i * 3]) | uint32_t(from[i * 3 + 1]) << 8 | uint32_t(from[i * 3 + 2]) << 16 |
                     0xff000000u;
    std::memcpy(to + i * 4, &pixel, sizeof pixel);
  }
  WebDraw(rgba_.data(), shown.width, shown.height, 0, firstRow, shown.width, lastRow - firstRow + 1);
}

// Hands the keys the page queued to the PC; true when any reached it.
bool WebFrontEnd::TakeKeys() {
  bool delivered = false;
  char code[kCodeBytes];
  for (int packed; (packed = WebNextKey(code, kCodeBytes)) >= 0;) {
    KeyEventResult key = MapWebKey(code, packed & 7, packed >> kLocksShift);
    if (key.kind == KeyEventResult::Stroke) PcKeyStroke(key.keystroke);
    if (key.kind == KeyEventResult::PressOnly) PcKeyPressOnly();
    delivered = delivered || key.kind != KeyEventResult::Nothing;
  }
  return delivered;
}

// Hands the page the screen's text when it changed since the last wait for
// input: the screen is read there, not in the frames of its animations.
void WebFrontEnd::Mirror() {
  if (!frame_.shown) return;
  // The same screen as at the last wait (a poll in the menu or an article):
  // nothing to build.
  if (mirrorKnown_ && frame_.graphics == mirroredGraphics_ &&
      (frame_.graphics || std::memcmp(frame_.cells, mirroredCells_, sizeof mirroredCells_) == 0))
    return;
  mirrorKnown_ = true;
  std::memcpy(mirroredCells_, frame_.cells, sizeof mirroredCells_);
  std::string text = frame_.graphics ? std::string() : MirrorMessage(MirrorOfText(frame_.cells));
  if (text == mirrored_ && frame_.graphics == mirroredGraphics_) return;
  mirrored_ = text;
  mirroredGraphics_ = frame_.graphics;
  WebMirror(text.c_str(), frame_.graphics ? 1 : 0);
}

// A wait for a key (the title, the error report) or a key press (the pages)
// is one that a tap on the screen ends; a poll (the menu, an article) reads
// the keys it is given.
void WebFrontEnd::WaitInput(WaitKind kind, int64_t deadline) {
  Mirror();
  WebWaitsFor(kind == WaitKind::Poll ? 0 : kind == WaitKind::Key ? 1 : 2);
  WaitUntil(deadline, true);
}

// Waits in the page until the deadline or, for input, until a key reached the
// PC; blinking text is drawn again at each turn of its phase. A timed pause
// ends on time (the page finishes its last milliseconds without the browser's
// timer clamping); a wait for input uses plain timers and key events only.
void WebFrontEnd::WaitUntil(int64_t deadline, bool forInput) {
  for (;;) {
    if (WebStopAsked()) PcEnd(kStopStatus);
    bool delivered = TakeKeys();
    int64_t now = Now();
    if (BlinkTurned(frame_, blinkEpoch_, now) || WebOutput(3)) Present();
    if (forInput && delivered) return;
    if (now >= deadline) return;
    int64_t wake = std::min(deadline, NextBlinkToggle(frame_, blinkEpoch_, now));
    WebPause(wake == kForever ? -1.0 : double(wake) / double(kNanosecondsPerMillisecond), forInput ? 1 : 0);
  }
}

}  // namespace

std::unique_ptr<FrontEnd> CreateWebFrontEnd(const VgaFont& font) { return std::make_unique<WebFrontEnd>(font); }
