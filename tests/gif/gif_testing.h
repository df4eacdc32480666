// Helpers for the GIF loader's tests: pictures written by the GIF writer into
// a temporary folder, shown on a freshly powered PC in the 256-colour mode,
// and the screen memory read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif/gif.h"
#include "platform/pc.h"
#include "tests/support/run_program.h"
#include "tests/support/test_pc.h"
#include "render/gifwriter.h"

// ShowGif's arguments after the work area and the file name; the defaults
// are the title screen's.
struct ShowArgs {
  int16_t layout = 1;
  uint16_t base = 0, pitch = 320;
  int16_t maxX = 319, maxY = 199;
  int16_t x1 = 0, y1 = 0, x2 = 319, y2 = 199;
  int16_t xOffset = 0, yOffset = 0;
  int16_t paletteKind = 1, keepPalette = 0;
  uint8_t* colourCopy = nullptr;
};

struct Shown {
  int16_t result = 0;
  int16_t error = 0;  // GifLastError after the call
  int16_t count = 0;  // the colour count variable
};

// A fresh PC switched to the 320x200 256-colour mode: blank screen, default palette.
inline void StartGraphicsPc() {
  StartPc();
  Registers r;
  r.ax = 0x13;
  PcVideoService(r);
}

// Shows a file by path with the arguments; the colour count variable is
// preset to countBefore. The PC is not reset, so tests can prepare it.
inline Shown ShowFile(const std::string& path, const ShowArgs& a = {}, int16_t countBefore = 0) {
  std::vector<uint8_t> work(size_t(GifWorkSize()) * 16);
  Shown s;
  s.count = countBefore;
  s.result = ShowGif(work.data(), path.c_str(), a.layout, a.base, a.pitch, a.maxX, a.maxY, a.x1, a.y1, a.x2, a.y2,
                     a.xOffset, a.yOffset, a.paletteKind, a.keepPalette, a.colourCopy, &s.count);
  s.error = GifLastError();
  return s;
}

// Writes the bytes as a file in a temporary folder and shows it.
inline Shown ShowBytes(const std::string& bytes, const ShowArgs& a = {}, int16_t countBefore = 0) {
  TempFolder folder;
  folder.Write("picture.gif", bytes);
  return ShowFile(folder.path() + "/picture.gif", a, countBefore);
}

inline uint8_t ScreenPixel(int x, int y) { return PcGraphicsMemory()[size_t(y) * 320 + size_t(x)]; }

// The screen's pixels in a rectangle, row by row.
inline std::vector<uint8_t> ScreenRect(int x, int y, int w, int h) {
  std::vector<uint8_t> out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(ScreenPixel(x + i, y + j));
  return out;
}

// A picture of width x height whose pixel (x, y) is pixel(x, y), with a
// 256-entry grey global table unless the test changes it.
template <typename F>
GifPicture MakePicture(int width, int height, F pixel) {
  GifPicture p;
  p.width = uint16_t(width);
  p.height = uint16_t(height);
  for (int i = 0; i < 256; ++i) p.globalColours.push_back(Rgb{uint8_t(i), uint8_t(i), uint8_t(i)});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back(uint8_t(pixel(x, y)));
  return p;
}

// Pixels that LZW cannot shorten much: the table fills quickly.
inline std::vector<uint8_t> NoisePixels(size_t count, unsigned seed, int values = 256) {
  std::vector<uint8_t> out(count);
  for (auto& v : out) {
    seed = seed * 1103515245u + 12345u;
    v = uint8_t((seed >> 16) % unsigned(values));
  }
  return out;
}
