// The title picture in sixteen and 256 colours, before and after the
// dither: how far its colours, seen from a step back, lie from the 24-bit
// picture's. Each is composed as the terminal front-end composes it (half
// blocks, the usual cell); the pixels the terminal shows are averaged over
// blocks of 4x4 in linear light, and each block's CIE Lab colour compared
// with the 24-bit picture's block (CIE76 difference, the mean over the
// blocks). Before: each pixel the nearest colour of the depth, as the
// writer sent it without the dither.
//   bench_dither ISSUE_FOLDER
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/report.h"
#include "bench/screens.h"
#include "platform/pc.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/writer.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // row after row
};

// The half-block pixels of a composed frame: each cell's glyph colour on
// top, its background below.
Image Shown(const Frame& f) {
  Image image{f.width, f.height * 2, std::vector<Rgb>(size_t(f.width) * f.height * 2)};
  for (int r = 0; r < f.height; ++r)
    for (int c = 0; c < f.width; ++c) {
      image.pixels[size_t(r * 2) * f.width + c] = f.At(r, c).glyph == U' ' ? f.At(r, c).bg : f.At(r, c).fg;
      image.pixels[size_t(r * 2 + 1) * f.width + c] = f.At(r, c).bg;
    }
  return image;
}

double Linear(int v) {
  double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Lab {
  double l, a, b;
};

// Linear sRGB to CIE Lab (D65).
Lab ToLab(double r, double g, double b) {
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return Lab{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Each 4x4 block's mean colour in linear light, as Lab.
std::vector<Lab> Blocks(const Image& image) {
  std::vector<Lab> blocks;
  for (int by = 0; by + 4 <= image.height; by += 4)
    for (int bx = 0; bx + 4 <= image.width; bx += 4) {
      double r = 0, g = 0, b = 0;
      for (int y = by; y < by + 4; ++y)
        for (int x = bx; x < bx + 4; ++x) {
          Rgb p = image.pixels[size_t(y) * image.width + x];
          r += Linear(p.r), g += Linear(p.g), b += Linear(p.b);
        }
      blocks.push_back(ToLab(r / 16, g / 16, b / 16));
    }
  return blocks;
}

double MeanDifference(const Image& a, const Image& b) {
  std::vector<Lab> x = Blocks(a), y = Blocks(b);
  double sum = 0;
  for (size_t i = 0; i < x.size(); ++i)
    sum += std::sqrt((x[i].l - y[i].l) * (x[i].l - y[i].l) + (x[i].a - y[i].a) * (x[i].a - y[i].a) +
                     (x[i].b - y[i].b) * (x[i].b - y[i].b));
  return x.empty() ? 0 : sum / double(x.size());
}

// Each pixel as the nearest colour of the depth: the picture undithered.
Image Nearest(Image image, ColourDepth depth) {
  for (Rgb& p : image.pixels) p = CodeColour(depth, ColourCode(depth, p));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_dither ISSUE_FOLDER\n");
    return 2;
  }
  std::vector<Screen> screens = RecordRun(argv[1], "Space Esc");
  if (screens.empty() || !screens[0].graphics) return 1;
  const uint8_t* pixels = screens[0].bytes.data();
  const uint8_t* palette = pixels + kGraphicsWidth * kGraphicsHeight;
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{160, 50}}) {
    Frame full, dithered;
    ClearFrame(&full, columns, rows);
    ComposeGraphics(pixels, palette, &full);
    Image reference = Shown(full);
    for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Cube256}) {
      ClearFrame(&dithered, columns, rows);
      ComposeGraphics(pixels, palette, &dithered, CellShape{}, depth);
      double before = MeanDifference(Nearest(reference, depth), reference);
      double after = MeanDifference(Shown(dithered), reference);
      ReportRow(Format("Title picture in %s, %dx%d half blocks: CIE76 difference from the 24-bit picture, 4x4 blocks",
                       depth == ColourDepth::Sixteen ? "16 colours" : "256 colours", columns, rows),
                Format("%.2f dithered", after), "the same undithered", Format("%.2f", before),
                Format("%.2f", after / before), "< 1", after < before);
    }
  }
  return 0;
}
