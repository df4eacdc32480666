// The GIF loader fed arbitrary files with arbitrary arguments. Input:
//   byte 0     bits 0..1: layout 0, 1, 2, or (3) a layout out of range;
//              bit 2: palette kind 0 (the 16 registers) with layout 0;
//              bit 3: a palette kind out of range; bit 4: keep the palette
//              (1 + byte 19: only a low byte of 0 loads it after all);
//              bit 5: ask for a copy of the colour table;
//              bits 6..7: the screen: 0 the title screen's arguments, 1 the
//              title screen with the window and offsets of bytes 1..12,
//              2 every screen argument from bytes 1..20, 3 the layout's own
//              screen (640x480 for layout 0, 320x200 planar for layout 2)
//              with the window and offsets of bytes 1..12
//   bytes 1..20 x1, y1, x2, y2, x offset, y offset, base, pitch, max x, max y
//              (16 bits each, low byte first); with the title screen's
//              arguments, byte 1 bits 0..1 the ways of placing strings of
//              the first call: 0 and 3 the decoder's choice, 1 the line
//              buffer's way, 2 copying, for every table
//   the rest   the file
// What must hold:
//  - ShowGif returns 0 or -1, and the last error is one of the loader's: 0
//    (or a failed close's) after 0; -1 to -7 or 100 + a file error after -1;
//  - the work area's guard bytes and its unused last 26 bytes, the colour
//    copy's guard bytes and the colour count's neighbours are untouched;
//  - no byte of the screen memory outside the window changes (for each
//    layout: the bytes its row writer may reach for the window's pixels),
//    and only the memory of the chosen layout changes;
//  - palette entries beyond the file's colour count keep their values, and
//    none changes when the palette is kept;
//  - the same call again with the line buffer's way for every table gives
//    the same result, last error, colour count, screen memory and palette;
//  - the file is closed again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "gif/gif.h"
#include "gif/giflzw.h"
#include "platform/pc.h"

#include "fuzz/fuzz_check.h"

namespace {

constexpr size_t kHeader = 21;
constexpr size_t kWorkBytes = 1972 * 16;  // GifWorkSize units
constexpr size_t kWorkUsed = 31526;       // the part the loader may touch
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xE7;
constexpr long kScreenBytes = long(kGraphicsBytes);
constexpr int16_t kNoCount = 0x7777;  // the colour count before the call

struct Arguments {
  int16_t layout = 1;
  uint16_t base = 0, pitch = 320;
  int16_t maxX = 319, maxY = 199;
  int16_t x1 = 0, y1 = 0, x2 = 319, y2 = 199, xOffset = 0, yOffset = 0;
  int16_t paletteKind = 1, keepPalette = 0;
  bool copy = false;
  gif::LzwWay way = gif::kChosenWay;  // of the first call
};

int16_t Word(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

Arguments ReadArguments(const uint8_t* h) {
  Arguments a;
  uint8_t c = h[0];
  a.layout = (c & 3) == 3 ? int16_t(3 + h[19] % 200 - (h[20] & 1) * 300) : int16_t(c & 3);
  a.paletteKind = (a.layout == 0 && (c & 4)) ? 0 : 1;
  if (c & 8) a.paletteKind = a.layout == 0 ? int16_t(2 + h[20]) : int16_t(h[20] & 1 ? 0 : 2 + h[20]);
  a.keepPalette = int16_t((c & 16) ? 1 + h[19] : 0);
  a.copy = c & 32;
  int screen = c >> 6;
  if (screen == 0) {
    static constexpr gif::LzwWay kWays[] = {gif::kChosenWay, gif::kInTheLine, gif::kCopying, gif::kChosenWay};
    a.way = kWays[h[1] & 3];
    return a;
  }
  a.x1 = Word(h + 1), a.y1 = Word(h + 3), a.x2 = Word(h + 5), a.y2 = Word(h + 7);
  a.xOffset = Word(h + 9), a.yOffset = Word(h + 11);
  if (screen == 2) {
    a.base = uint16_t(Word(h + 13)), a.pitch = uint16_t(Word(h + 15));
    a.maxX = Word(h + 17), a.maxY = Word(h + 19);
  } else if (screen == 3 && a.layout == 0) {
    a.pitch = 80, a.maxX = 639, a.maxY = 479;
  } else if (screen == 3 && a.layout == 2) {
    a.pitch = 80;
  }
  return a;
}

// The harness's own loops are left out of the coverage that guides the fuzzer.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

uint8_t* Memory(int array) { return array == 4 ? PcGraphicsMemory() : PcGraphicsPlane(array); }

// The screen memory before each call: array 4 is the one-byte-per-pixel
// memory, 0..3 the planes.
uint8_t gPattern[5][kGraphicsBytes];

NO_COVERAGE void MakePatterns() {
  for (int array = 0; array < 5; ++array)
    for (long i = 0; i < kScreenBytes; ++i) gPattern[array][i] = uint8_t(i * 7 + array * 61 + (i >> 8) * 13 + 3);
}

// allowed[array][offset]: a byte the row writers may change for the window.
NO_COVERAGE void MarkReachable(const Arguments& a, uint8_t allowed[5][kGraphicsBytes]) {
  std::memset(allowed, 0, 5 * kGraphicsBytes);
  int16_t x1 = std::min(a.x1, a.x2), x2 = std::max(a.x1, a.x2);
  int16_t y1 = std::min(a.y1, a.y2), y2 = std::max(a.y1, a.y2);
  if (x2 < 0 || x1 > a.maxX || y2 < 0 || y1 > a.maxY) return;
  // The window as normalised, and the columns and rows an image can reach:
  // from the offsets on, 1536 columns of the line buffer.
  long left = std::max<long>({0, x1, a.xOffset}), right = std::min<long>({x2, a.maxX, 1535L + a.xOffset});
  long top = std::max<long>({0, y1, a.yOffset}), bottom = std::min<long>(y2, a.maxY);
  if (a.layout == 0) right = std::min(right, 639L);
  if (left > right) return;
  static int diff[5][kGraphicsBytes + 1];
  std::memset(diff, 0, sizeof diff);
  auto mark = [&](int array, long from, long to) {  // offsets from..to, clipped to the memory
    to = std::min(to, kScreenBytes - 1);
    if (from > to) return;
    diff[array][from] += 1;
    diff[array][to + 1] -= 1;
  };
  for (long y = top; y <= bottom; ++y) {
    long row = long(a.base) + y * long(a.pitch);
    if (row >= kScreenBytes) break;
    switch (a.layout) {
      case 1: mark(4, row + left, row + right); break;
      case 2:
        for (int p = 0; p < 4; ++p) {
          long first = left + ((p - left % 4) + 4) % 4, last = right - ((right % 4 - p) + 4) % 4;
          if (first <= last) mark(p, row + first / 4, row + last / 4);
        }
        break;
      case 0:
        for (int p = 0; p < 4; ++p) mark(p, row + left / 8, row + right / 8);
        break;
    }
    if (a.pitch == 0) break;  // every row is the same row
  }
  for (int array = 0; array < 5; ++array) {
    int run = 0;
    for (long i = 0; i < kScreenBytes; ++i) {
      run += diff[array][i];
      allowed[array][i] = run > 0;
    }
  }
}

// Every byte of the screen memory that the call changed lies where the row
// writers may reach for the window.
NO_COVERAGE void CheckScreenMemory(const Arguments& a) {
  bool changed = false;
  for (int array = 0; array < 5; ++array) changed |= std::memcmp(Memory(array), gPattern[array], kGraphicsBytes) != 0;
  if (!changed) return;
  static uint8_t allowed[5][kGraphicsBytes];
  MarkReachable(a, allowed);
  for (int array = 0; array < 5; ++array) {
    const uint8_t* memory = Memory(array);
    for (long i = 0; i < kScreenBytes; ++i)
      if (memory[i] != gPattern[array][i]) REQUIRE(allowed[array][i]);
  }
}

std::string gFolder, gName;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = MakeFuzzFolder("gif_fuzz", {"news.gif"});
  gName = gFolder + "/news.gif";
  PcReset();
  MakePatterns();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const Arguments a = ReadArguments(data);
  FILE* f = std::fopen(gName.c_str(), "wb");
  REQUIRE(f != nullptr);
  REQUIRE(std::fwrite(data + kHeader, 1, size - kHeader, f) == size - kHeader);
  std::fclose(f);

  // The screen memory, the palette and the registers in known patterns.
  for (int array = 0; array < 5; ++array) std::memcpy(Memory(array), gPattern[array], kGraphicsBytes);
  uint8_t dac[768];
  for (int i = 0; i < 768; ++i) dac[i] = uint8_t((i * 5 + 1) & 63);
  PcSetDacBlock(0, 256, dac);
  for (int i = 0; i < 16; ++i) PcSetPaletteRegister(i, uint8_t(63 - i));

  // The work area at an odd address among guard bytes; the copy likewise.
  static std::vector<uint8_t> work(kGuard + 16 + kWorkBytes + kGuard);
  const size_t shift = data[size - 1] & 15;
  std::fill(work.begin(), work.end(), kGuardByte);
  uint8_t* area = work.data() + kGuard + shift;
  uint8_t copy[kGuard + 768 + kGuard];
  std::memset(copy, kGuardByte, sizeof copy);
  int16_t count[3] = {kNoCount, kNoCount, kNoCount};

  gif::ForceLzwWay(a.way);
  int16_t result = ShowGif(area, gName.c_str(), a.layout, a.base, a.pitch, a.maxX, a.maxY, a.x1, a.y1, a.x2, a.y2,
                           a.xOffset, a.yOffset, a.paletteKind, a.keepPalette, a.copy ? copy + kGuard : nullptr,
                           &count[1]);
  gif::ForceLzwWay(gif::kChosenWay);
  int16_t error = GifLastError();

  REQUIRE(result == 0 || result == -1);
  bool fileError = error >= 100 && error <= 133;
  if (result == 0) REQUIRE(error == 0 || fileError);
  else REQUIRE((error >= -7 && error <= -1) || fileError);

  for (size_t i = 0; i < work.size(); ++i)
    if (i < kGuard + shift || i >= kGuard + shift + kWorkUsed) REQUIRE(work[i] == kGuardByte);
  REQUIRE(count[0] == kNoCount && count[2] == kNoCount);
  int colours = 0;
  if (count[1] != kNoCount) {
    colours = count[1] < 0 ? -count[1] : count[1];
    REQUIRE(colours >= 2 && colours <= 256 && (colours & (colours - 1)) == 0);
  }
  for (size_t i = 0; i < sizeof copy; ++i) {
    bool inTable = i >= kGuard && i < kGuard + size_t(colours) * 3 && a.copy && count[1] > 0;
    if (!inTable) REQUIRE(copy[i] == kGuardByte);
  }

  CheckScreenMemory(a);

  const uint8_t* palette = PcPalette();
  bool loaded = count[1] > 0 && (a.keepPalette & 0xFF) == 0;  // only the low byte keeps the palette
  int dacLoaded = loaded && a.paletteKind == 1 ? colours : 0;
  int registersLoaded = loaded && a.paletteKind == 0 ? colours : 0;
  for (int i = dacLoaded * 3; i < 768; ++i) REQUIRE(palette[i] == dac[i]);
  for (int i = registersLoaded; i < 16; ++i) REQUIRE(PcPaletteRegister(i) == uint8_t(63 - i));

  // The same call with the line buffer's way for every table, from the same
  // screen memory and palette, gives the same outcome.
  static uint8_t after[5][kGraphicsBytes];
  uint8_t paletteAfter[768], registersAfter[16];
  for (int array = 0; array < 5; ++array) std::memcpy(after[array], Memory(array), kGraphicsBytes);
  std::memcpy(paletteAfter, palette, sizeof paletteAfter);
  for (int i = 0; i < 16; ++i) registersAfter[i] = PcPaletteRegister(i);
  for (int array = 0; array < 5; ++array) std::memcpy(Memory(array), gPattern[array], kGraphicsBytes);
  PcSetDacBlock(0, 256, dac);
  for (int i = 0; i < 16; ++i) PcSetPaletteRegister(i, uint8_t(63 - i));
  int16_t lineCount = kNoCount;
  gif::ForceLzwWay(gif::kInTheLine);
  int16_t lineResult = ShowGif(area, gName.c_str(), a.layout, a.base, a.pitch, a.maxX, a.maxY, a.x1, a.y1, a.x2, a.y2,
                               a.xOffset, a.yOffset, a.paletteKind, a.keepPalette, nullptr, &lineCount);
  gif::ForceLzwWay(gif::kChosenWay);
  REQUIRE(lineResult == result && GifLastError() == error && lineCount == count[1]);
  for (int array = 0; array < 5; ++array) REQUIRE(std::memcmp(after[array], Memory(array), kGraphicsBytes) == 0);
  REQUIRE(std::memcmp(paletteAfter, PcPalette(), sizeof paletteAfter) == 0);
  for (int i = 0; i < 16; ++i) REQUIRE(PcPaletteRegister(i) == registersAfter[i]);

  int handle = -1;
  REQUIRE(PcOpenFile(gName.c_str(), &handle) == 0);
  REQUIRE(handle == 5);  // the first handle: the loader's is free again
  PcCloseFile(handle);
  return 0;
}
