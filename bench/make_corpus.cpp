// The decoding benchmark's pictures, written with the project's GIF writer
// into the folder given: photographic and flat pictures of the title
// screen's size, a wide one and a tall interlaced one. The pictures are the
// same on every run (a fixed pseudo-random sequence).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/random.h"
#include "render/gifwriter.h"

namespace {

// 256 colours along a warm-to-cool ramp, so neighbouring indices look alike
// as in a quantised photograph.
std::vector<Rgb> RampColours() {
  std::vector<Rgb> colours(256);
  for (int i = 0; i < 256; ++i) colours[i] = Rgb{uint8_t(i), uint8_t(128 + 127 * std::sin(i / 40.0)), uint8_t(255 - i)};
  return colours;
}

// A smooth field of overlapping waves plus noise of +-noise indices: short
// LZW strings, every code width in use.
std::vector<uint8_t> Photographic(int width, int height, int noise) {
  Random random;
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double v = 128 + 60 * std::sin(x / 37.0) * std::cos(y / 23.0) + 50 * std::sin((x + 2 * y) / 91.0);
      int n = int(random.Next() % unsigned(2 * noise + 1)) - noise;
      int p = int(v) + n;
      pixels[size_t(y) * width + x] = uint8_t(p < 0 ? 0 : p > 255 ? 255 : p);
    }
  return pixels;
}

// Eight colours in bands, boxes and discs: long runs, long strings.
std::vector<uint8_t> Flat(int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t p = uint8_t(y / 25 % 2);
      if (x > 40 && x < 140 && y > 30 && y < 120) p = 2;
      if ((x - 230) * (x - 230) + (y - 100) * (y - 100) < 60 * 60) p = 3;
      if ((x - 230) * (x - 230) + (y - 100) * (y - 100) < 30 * 30) p = 4;
      if (y > 150 && y < 170 && x % 64 < 40) p = uint8_t(5 + x / 64 % 3);
      pixels[size_t(y) * width + x] = p;
    }
  return pixels;
}

std::vector<Rgb> FlatColours() {
  return {{0, 0, 170},     {0, 0, 128}, {255, 255, 85}, {170, 0, 0},
          {255, 255, 255}, {0, 170, 0}, {0, 170, 170},  {170, 85, 0}};
}

bool Write(const std::string& folder, const std::string& name, int width, int height, bool interlaced,
           std::vector<uint8_t> pixels, std::vector<Rgb> colours) {
  GifPicture p;
  p.width = uint16_t(width);
  p.height = uint16_t(height);
  p.interlaced = interlaced;
  p.pixels = std::move(pixels);
  p.globalColours = std::move(colours);
  std::string path = folder + "/" + name;
  if (!SaveBytes(path, WriteGif(p))) {
    std::fprintf(stderr, "make_corpus: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  bool ok = Write(folder, "photo-320x200.gif", 320, 200, false, Photographic(320, 200, 6), RampColours()) &&
            Write(folder, "flat-320x200.gif", 320, 200, false, Flat(320, 200), FlatColours()) &&
            Write(folder, "wide-1536x200.gif", 1536, 200, false, Photographic(1536, 200, 6), RampColours()) &&
            Write(folder, "interlaced-1536x2048.gif", 1536, 2048, true, Photographic(1536, 2048, 3), RampColours());
  return ok ? 0 : 1;
}
