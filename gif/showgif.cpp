// The GIF loader's entry points: the work area's size, the one call that does
// the whole job, and the last error.
#include <cstring>
#include <new>
#include <utility>

#include "gif/gif.h"
#include "gif/gifparse.h"
#include "gif/giflzw.h"
#include "gif/gifreader.h"
#include "gif/gifwork.h"

namespace gif {

GifCall LayOutWorkArea(uint8_t* workArea, uint8_t* colourCopy, int16_t* colourCount) {
  GifCall g;
  g.state = new (workArea + kStateAt) GifState{};
  g.state->fileHandle = -1;
  g.line = workArea + kLineAt;
  g.suffix = workArea + kSuffixAt;
  g.prefix = workArea + kPrefixAt;
  g.stack = workArea + kStackAt;
  g.colourTable = workArea + kColourAt;
  g.carry = workArea + kCarryAt;
  g.readBuffer = workArea + kReadAt;
  g.staging = workArea + kStagingAt;
  g.colourCopy = colourCopy;
  g.colourCount = colourCount;
  return g;
}

}  // namespace gif

namespace {

int16_t gLastError = 0;  // why the most recent ShowGif failed; kept until the next call

constexpr int16_t kFailed = -1;

// The layout and the palette kind, and what they choose.
int16_t CheckArguments(gif::GifState& s, int16_t layout, uint16_t screenBase, uint16_t rowPitch, int16_t screenMaxX,
                       int16_t screenMaxY, int16_t paletteKind, int16_t keepPalette) {
  if (uint16_t(layout) > 2) return kGifBadLayout;
  s.colourCapacity = layout == 0 ? 16 : 256;
  s.rowWriter = uint8_t(layout);
  s.screenBase = screenBase;
  s.rowPitch = rowPitch;
  s.screenMaxX = screenMaxX;
  s.screenMaxY = screenMaxY;
  if (uint16_t(paletteKind) > 1 || (paletteKind == 0 && layout != 0)) return kGifBadPaletteKind;
  s.paletteKind = uint8_t(paletteKind);
  s.keepPalette = uint8_t(keepPalette);
  return kGifOk;
}

// The window, normalised; false when it lies wholly off the screen.
bool SetWindow(gif::GifState& s, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 < 0 || x1 > s.screenMaxX || y2 < 0 || y1 > s.screenMaxY) return false;
  s.windowX1 = int16_t(x1 < 0 ? 0 : x1);
  s.windowY1 = int16_t(y1 < 0 ? 0 : y1);
  s.windowX2 = x2 > s.screenMaxX ? s.screenMaxX : x2;
  s.windowY2 = y2 > s.screenMaxY ? s.screenMaxY : y2;
  return true;
}

// With the file open: the read buffer filled, the blocks up to the first
// image descriptor, the palette, the image data.
int ShowPicture(gif::GifCall& g) {
  int code = gif::FillReadBuffer(g);
  if (code == 0) code = gif::ParseToFirstImage(g);
  if (code != 0) return code;
  gif::LoadPalette(g);
  return gif::DecodeImageData(g);
}

}  // namespace

int16_t GifWorkSize() { return gif::kWorkUnits; }

int16_t GifLastError() { return gLastError; }

void ResetGifLoader() {
  gLastError = kGifOk;
  gif::ForceLzwWay(gif::kChosenWay);
}

int16_t ShowGif(uint8_t* workArea, const char* fileName, int16_t layout, uint16_t screenBase, uint16_t rowPitch,
                int16_t screenMaxX, int16_t screenMaxY, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t xOffset,
                int16_t yOffset, int16_t paletteKind, int16_t keepPalette, uint8_t* colourCopy, int16_t* colourCount) {
  // The device-error policy needs no installing here: no file operation
  // of this platform ever asks the user (see gif/gifreader.cpp).
  gLastError = kGifOk;
  if (!workArea) {
    gLastError = kGifNoWorkArea;
    return kFailed;
  }
  std::memset(workArea, 0, gif::kWorkUsed);  // every call starts from a cleared work area
  gif::GifCall g = gif::LayOutWorkArea(workArea, colourCopy, colourCount);
  gif::GifState& s = *g.state;

  gLastError = CheckArguments(s, layout, screenBase, rowPitch, screenMaxX, screenMaxY, paletteKind, keepPalette);
  if (gLastError != kGifOk) return kFailed;
  s.xOffset = xOffset;
  s.yOffset = yOffset;
  if (!SetWindow(s, x1, y1, x2, y2)) return 0;  // nothing to draw: the file is not opened

  int code = gif::OpenPicture(g, fileName);
  if (code != 0) {
    gLastError = int16_t(code);
    return kFailed;
  }
  code = ShowPicture(g);
  // A failing close is recorded unless an earlier failure already is; it
  // never changes the result.
  int closeCode = gif::ClosePicture(g);
  gLastError = int16_t(code != 0 ? code : closeCode);
  return code != 0 ? kFailed : 0;
}
