#include "platform/web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/pc.h"
#include "platform/raster.h"
#include "platform/web/webkeys.h"

namespace {

// The page's side, in page.js. A pause of -1 ms lasts until input comes.
EM_JS(double, WebClock, (), { return Module.bcnewsClock(); });
EM_JS(void, WebDraw, (const uint8_t* rgba, int width, int height, int firstLine, int lines), {
  Module.bcnewsDraw(rgba, width, height, firstLine, lines);
});
EM_ASYNC_JS(void, WebPause, (double milliseconds, int forInput), {
  await Module.bcnewsPause(milliseconds, forInput);
});
EM_JS(int, WebNextKey, (char* code, int size), { return Module.bcnewsNextKey(code, size); });
EM_JS(void, WebBell, (), { Module.bcnewsBell(); });
EM_JS(void, WebTrace, (const char* line), { Module.bcnewsTrace(UTF8ToString(line)); });
EM_JS(int, WebStopAsked, (), { return Module.bcnewsStopAsked() ? 1 : 0; });

constexpr int kCodeBytes = 32;        // the longest KeyboardEvent.code of the table and its end
constexpr int kLocksShift = 3;        // the page packs the modifiers in bits 0..2, the locks above
constexpr double kNanosecond = 1e-6;  // milliseconds
constexpr int kStopStatus = 0;        // the page stopped the run to open another issue

class WebFrontEnd : public FrontEnd {
 public:
  explicit WebFrontEnd(const VgaFont& font) : font_(font), blinkEpoch_(WebFrontEnd::Now()) {}

  int64_t Now() override { return int64_t(std::llround(WebClock() * 1e6)); }
  void Present() override;
  void Sleep(int64_t deadline) override { WaitUntil(deadline, false); }
  void WaitInput(WaitKind, int64_t deadline) override { WaitUntil(deadline, true); }
  void Bell() override { WebBell(); }
  void Trace(const std::string& line) override { WebTrace(line.c_str()); }
  bool IsConsole() override { return true; }

 private:
  void WaitUntil(int64_t deadline, bool forInput);
  bool TakeKeys();
  int64_t NextBlinkToggle(int64_t now) const;

  const VgaFont& font_;
  int64_t blinkEpoch_;           // clock time at which the first blink phase began
  ShownFrame frame_;             // the last frame drawn
  Picture picture_;              // its text page (empty after the graphics screen)
  std::vector<uint8_t> rgba_;    // the canvas's pixels, red, green, blue, alpha
};

// Draws the screen when it differs from the last frame: the text page at
// 720x400, the graphics screen at 640x480, as the snapshots' PNG files hold
// them (the page stretches either over the same area, as the window does). Of the text page only the
// band of rows that changed is rastered and put on the canvas.
void WebFrontEnd::Present() {
  if (!RasterChangedScreen(&frame_, font_, BlinkVisibleAt(Now() - blinkEpoch_), &picture_)) return;
  const Picture* shown = &picture_;
  int firstLine = frame_.firstRow * kCellHeight, lines = (frame_.lastRow - frame_.firstRow + 1) * kCellHeight;
  Picture shaped;
  if (frame_.graphics) {
    ScaleNearest(picture_, kAspectWidth, kAspectHeight, &shaped);
    shown = &shaped;
    picture_ = Picture();  // the next text page is rastered whole
    firstLine = 0;
    lines = kAspectHeight;
  }
  size_t first = size_t(firstLine) * size_t(shown->width), count = size_t(lines) * size_t(shown->width);
  rgba_.resize(size_t(shown->width) * size_t(shown->height) * 4);
  for (size_t i = first; i < first + count; ++i) {
    rgba_[i * 4] = shown->rgb[i * 3];
    rgba_[i * 4 + 1] = shown->rgb[i * 3 + 1];
    rgba_[i * 4 + 2] = shown->rgb[i * 3 + 2];
    rgba_[i * 4 + 3] = 255;
  }
  WebDraw(rgba_.data(), shown->width, shown->height, firstLine, lines);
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

int64_t WebFrontEnd::NextBlinkToggle(int64_t now) const {
  if (!frame_.shown || frame_.graphics || !frame_.blinks) return kForever;
  int64_t since = now - blinkEpoch_;
  return blinkEpoch_ + (since / kBlinkPhase + 1) * kBlinkPhase;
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
    if (NextBlinkToggle(now) != kForever && BlinkVisibleAt(now - blinkEpoch_) != frame_.blinkVisible) Present();
    if (forInput && delivered) return;
    if (now >= deadline) return;
    int64_t wake = std::min(deadline, NextBlinkToggle(now));
    WebPause(wake == kForever ? -1.0 : double(wake - now) * kNanosecond, forInput ? 1 : 0);
  }
}

}  // namespace

std::unique_ptr<FrontEnd> CreateWebFrontEnd(const VgaFont& font) { return std::make_unique<WebFrontEnd>(font); }
