// Error diffusion over the depth's colours, in linear light.
#include "frontends/terminal/dither.h"

#include <algorithm>
#include <cstdint>

#include "frontends/terminal/writer.h"

namespace {

// A component 0..255 as linear light 0..65535 (the sRGB curve), 16 rows of 16.
// clang-format off
constexpr uint16_t kLinear[256] = {
    /* 0_ */     0,    20,    40,    60,    80,    99,   119,   139,   159,   179,   199,   219,   241,   264,   288,   313,
    /* 1_ */   340,   367,   396,   427,   458,   491,   526,   562,   599,   637,   677,   718,   761,   805,   851,   898,
    /* 2_ */   947,   997,  1048,  1101,  1156,  1212,  1270,  1330,  1391,  1453,  1517,  1583,  1651,  1720,  1790,  1863,
    /* 3_ */  1937,  2013,  2090,  2170,  2250,  2333,  2418,  2504,  2592,  2681,  2773,  2866,  2961,  3058,  3157,  3258,
    /* 4_ */  3360,  3464,  3570,  3678,  3788,  3900,  4014,  4129,  4247,  4366,  4488,  4611,  4736,  4864,  4993,  5124,
    /* 5_ */  5257,  5392,  5530,  5669,  5810,  5953,  6099,  6246,  6395,  6547,  6700,  6856,  7014,  7174,  7335,  7500,
    /* 6_ */  7666,  7834,  8004,  8177,  8352,  8528,  8708,  8889,  9072,  9258,  9445,  9635,  9828, 10022, 10219, 10417,
    /* 7_ */ 10619, 10822, 11028, 11235, 11446, 11658, 11873, 12090, 12309, 12530, 12754, 12980, 13209, 13440, 13673, 13909,
    /* 8_ */ 14146, 14387, 14629, 14874, 15122, 15371, 15623, 15878, 16135, 16394, 16656, 16920, 17187, 17456, 17727, 18001,
    /* 9_ */ 18277, 18556, 18837, 19121, 19407, 19696, 19987, 20281, 20577, 20876, 21177, 21481, 21787, 22096, 22407, 22721,
    /* A_ */ 23038, 23357, 23678, 24002, 24329, 24658, 24990, 25325, 25662, 26001, 26344, 26688, 27036, 27386, 27739, 28094,
    /* B_ */ 28452, 28813, 29176, 29542, 29911, 30282, 30656, 31033, 31412, 31794, 32179, 32567, 32957, 33350, 33745, 34143,
    /* C_ */ 34544, 34948, 35355, 35764, 36176, 36591, 37008, 37429, 37852, 38278, 38706, 39138, 39572, 40009, 40449, 40891,
    /* D_ */ 41337, 41785, 42236, 42690, 43147, 43606, 44069, 44534, 45002, 45473, 45947, 46423, 46903, 47385, 47871, 48359,
    /* E_ */ 48850, 49344, 49841, 50341, 50844, 51349, 51858, 52369, 52884, 53401, 53921, 54445, 54971, 55500, 56032, 56567,
    /* F_ */ 57105, 57646, 58190, 58737, 59287, 59840, 60396, 60955, 61517, 62082, 62650, 63221, 63795, 64372, 64952, 65535,
};
// clang-format on

// The gamma-encoded component 0..255 nearest to linear light v (any float).
int Encoded(float v) {
  if (v <= 0) return 0;
  if (v >= 65535) return 255;
  const uint16_t* at = std::lower_bound(kLinear, kLinear + 256, uint16_t(v));
  int i = int(at - kLinear);
  return i > 0 && v - kLinear[i - 1] < kLinear[i] - v ? i - 1 : i;
}

struct Choice {
  Rgb colour;       // as sent
  float linear[3];  // its red, green and blue in linear light
};

std::vector<Choice> DepthColours(ColourDepth depth) {
  std::vector<Choice> colours;
  int first = depth == ColourDepth::Sixteen ? 0 : 16, end = depth == ColourDepth::Sixteen ? 16 : 256;
  for (int code = first; code < end; ++code) {
    Rgb c = CodeColour(depth, code);
    colours.push_back(Choice{c, {float(kLinear[c.r]), float(kLinear[c.g]), float(kLinear[c.b])}});
  }
  return colours;
}

int Square(int v) { return v * v; }

// The colour nearest to r, g, b (gamma-encoded), each component's
// difference weighted as the eye weighs it ("redmean").
const Choice& Nearest(const std::vector<Choice>& colours, int r, int g, int b) {
  const Choice* best = &colours[0];
  int bestDistance = -1;
  for (const Choice& c : colours) {
    int mean = (c.colour.r + r) / 2;
    int d = (512 + mean) * Square(c.colour.r - r) + 1024 * Square(c.colour.g - g) +
            (767 - mean) * Square(c.colour.b - b);
    if (bestDistance < 0 || d < bestDistance) best = &c, bestDistance = d;
  }
  return *best;
}

}  // namespace

void DitherPixels(std::vector<Rgb>* pixels, int width, int height, ColourDepth depth) {
  if (depth != ColourDepth::Sixteen && depth != ColourDepth::Cube256) return;
  static const std::vector<Choice> sixteen = DepthColours(ColourDepth::Sixteen);
  static const std::vector<Choice> cube = DepthColours(ColourDepth::Cube256);
  const std::vector<Choice>& colours = depth == ColourDepth::Sixteen ? sixteen : cube;
  // The error carried to this row and the next, per pixel and component,
  // with a pixel of margin on each side.
  std::vector<float> here(size_t(width + 2) * 3), below(size_t(width + 2) * 3);
  for (int y = 0; y < height; ++y) {
    bool leftward = y % 2 == 1;
    int step = leftward ? -1 : 1;
    for (int i = 0; i < width; ++i) {
      int x = leftward ? width - 1 - i : i;
      Rgb& p = (*pixels)[size_t(y) * width + x];
      size_t e0 = size_t(x + 1) * 3;
      float want[3] = {kLinear[p.r] + here[e0], kLinear[p.g] + here[e0 + 1], kLinear[p.b] + here[e0 + 2]};
      const Choice& c = Nearest(colours, Encoded(want[0]), Encoded(want[1]), Encoded(want[2]));
      p = c.colour;
      for (int k = 0; k < 3; ++k) {
        // Bounded, so that a run of colours the depth cannot reach does not pile up.
        float e = std::clamp(want[k], 0.0f, 65535.0f) - c.linear[k];
        here[size_t(x + 1 + step) * 3 + k] += e * 7 / 16;
        below[size_t(x + 1 - step) * 3 + k] += e * 3 / 16;
        below[e0 + k] += e * 5 / 16;
        below[size_t(x + 1 + step) * 3 + k] += e * 1 / 16;
      }
    }
    here.swap(below);
    std::fill(below.begin(), below.end(), 0.0f);
  }
}
