// The title picture screen: the picture "news.gif" on the 320x200
// 256-colour screen until a key is pressed. Whatever goes wrong with the
// picture is silent: the screen shows what was drawn, or stays blank.
#include <cstdint>
#include <cstring>
#include <new>

#include "app/app.h"
#include "console/console.h"
#include "gif/gif.h"

namespace {

constexpr std::align_val_t kWorkAlignment{16};  // the work area begins on a 16-byte boundary

// ShowGif's values for the title screen: the picture's logical screen maps
// one to one onto the whole graphics screen.
constexpr int16_t kOneBytePerPixel = 1;
constexpr uint16_t kScreenBase = 0;
constexpr uint16_t kRowPitch = 320;
constexpr int16_t kMaxX = 319, kMaxY = 199;
constexpr int16_t kPaletteOf256 = 1;
constexpr int16_t kChangePalette = 0;

}  // namespace

const char kTitlePictureName[] = "news.gif";

void DrawTitlePicture() {
  char fileName[sizeof kTitlePictureName];
  std::memcpy(fileName, kTitlePictureName, sizeof fileName);
  SetGraphicsScreen();

  // 8 * s + 1 16-bit integers, where the loader needs 16 * s bytes.
  size_t bytes = (8 * size_t(GifWorkSize()) + 1) * sizeof(int16_t);
  void* workArea = ::operator new(bytes, kWorkAlignment);
  int16_t colourCount = 0;
  int16_t result = ShowGif(static_cast<uint8_t*>(workArea), fileName, kOneBytePerPixel, kScreenBase, kRowPitch, kMaxX,
                           kMaxY, 0, 0, kMaxX, kMaxY, 0, 0, kPaletteOf256, kChangePalette, nullptr, &colourCount);
  ::operator delete(workArea, kWorkAlignment);
  (void)result;  // not examined: a missing or bad picture leaves the screen blank
}

void ShowTitlePicture() {
  DrawTitlePicture();
  ReadOneKey();
  SetTextScreen();
}
