// GIF decoding: the loader (as the title screen calls it: one byte per pixel,
// a window at the screen's top-left) against two decoders a user might pick
// instead, on the pictures named on the command line. Each picture's first
// image is placed at the corner, in a window of its own size, clipped to
// 320x200. Each peer decodes the whole first image (and no later one); the
// system library's indices are copied into a 320x200 buffer with the same
// clipping, which also checks that both decoders agree. Pictures the loader
// refuses (a local colour table, say) are left out, with a note.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gif_lib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb_image.h>

#include "bench/report.h"
#include "bench/timing.h"
#include "gif/gif.h"
#include "platform/pc.h"

namespace {

constexpr double kGoalRatio = 0.35;  // of the system library's time, on every picture

// The fastest published decoder's time, as a fraction of the system
// library's, where it is below the goal above: measured on this machine
// beside the system library (it is not built here).
struct Fastest {
  const char* name;
  double fraction;
};
constexpr Fastest kFastest[] = {
    {"news.gif", 0.24},   {"porsche.gif", 0.18}, {"flat-320x200.gif", 0.16},
    {"solid2.gif", 0.18}, {"wedge.gif", 0.15},   {"gifplayer-muybridge.gif", 0.23},
};

double Goal(const std::string& name) {
  for (const Fastest& f : kFastest)
    if (name == f.name) return std::min(kGoalRatio, f.fraction);
  return kGoalRatio;
}

// The first image's place and size.
struct Image {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
};

// The system library on the first image only: its indices, row by row in
// the file's order, into a buffer of the image's size.
bool GiflibFirstImage(const char* name, Image* image, std::vector<uint8_t>* pixels) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(name, &error);
  if (!gif) return false;
  bool ok = false;
  GifRecordType type;
  while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
      while (block && DGifGetExtensionNext(gif, &block) == GIF_OK) {
      }
      if (block) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) break;
    const GifImageDesc& d = gif->Image;
    *image = Image{d.Left, d.Top, d.Width, d.Height, d.Interlace};
    pixels->resize(size_t(d.Width) * size_t(d.Height));
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    ok = true;
    for (int pass = 0; pass < (d.Interlace ? 4 : 1) && ok; ++pass)
      for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height && ok; y += d.Interlace ? kStep[pass] : 1)
        ok = DGifGetLine(gif, pixels->data() + size_t(y) * size_t(d.Width), d.Width) == GIF_OK;
    break;
  }
  DGifCloseFile(gif, &error);
  return ok;
}

uint8_t* workArea = nullptr;

bool DecodeOurs(const char* name, const Image& image) {
  int16_t colourCount = 0;
  int16_t maxX = int16_t(std::min(image.width, kGraphicsWidth) - 1);
  int16_t maxY = int16_t(std::min(image.height, kGraphicsHeight) - 1);
  return ShowGif(workArea, name, 1, 0, 320, 319, 199, 0, 0, maxX, maxY, int16_t(-image.left), int16_t(-image.top), 1, 0,
                 nullptr, &colourCount) == 0;
}

// The system library: the first image, then its indices into the screen
// buffer, clipped to 320x200.
bool DecodeGiflib(const char* name, uint8_t* screen) {
  static std::vector<uint8_t> pixels;
  Image d;
  if (!GiflibFirstImage(name, &d, &pixels)) return false;
  int width = std::min(d.width, kGraphicsWidth);
  for (int y = 0; y < std::min(d.height, kGraphicsHeight); ++y)
    std::memcpy(screen + y * kGraphicsWidth, pixels.data() + size_t(y) * d.width, size_t(width));
  return true;
}

bool DecodeStb(const char* name) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(name, &width, &height, &channels, 0);
  if (!pixels) return false;
  stbi_image_free(pixels);
  return true;
}

struct Samples {
  std::vector<double> ours, giflib, stb;  // seconds per decode
};

void Measure(const char* name, const Image& image, bool stb, Samples* s) {
  static uint8_t screen[kGraphicsWidth * kGraphicsHeight];
  // Interleaved rounds, so that the three meet the same machine state; at
  // least 21 rounds, at most about a second and a half in all.
  int64_t started = MonotonicNs();
  for (int round = 0; round < 4001; ++round) {
    if (round >= 21 && MonotonicNs() - started > 1500000000LL) break;
    int64_t t0 = MonotonicNs();
    DecodeOurs(name, image);
    int64_t t1 = MonotonicNs();
    DecodeGiflib(name, screen);
    int64_t t2 = MonotonicNs();
    if (stb) DecodeStb(name);
    int64_t t3 = MonotonicNs();
    s->ours.push_back((t1 - t0) * 1e-9);
    s->giflib.push_back((t2 - t1) * 1e-9);
    s->stb.push_back((t3 - t2) * 1e-9);
  }
}

// Whether the loader's screen is the system library's, clipped alike.
bool SameScreen(const char* name, const Image& image) {
  static uint8_t screen[kGraphicsWidth * kGraphicsHeight];
  std::memset(screen, 0, sizeof screen);
  std::memset(PcGraphicsMemory(), 0, kGraphicsBytes);
  if (!DecodeOurs(name, image) || !DecodeGiflib(name, screen)) return false;
  return std::memcmp(screen, PcGraphicsMemory(), sizeof screen) == 0;
}

std::string Time(double seconds, double megapixels) {
  return Format("%.3f ms, %.0f MP/s", seconds * 1e3, megapixels / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  PcReset();
  workArea = static_cast<uint8_t*>(std::aligned_alloc(16, size_t(GifWorkSize()) * 16));
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    // Each decoder opens the picture by its bare name in the current folder,
    // as the title screen opens news.gif.
    std::string path = argv[i], folder = path.rfind('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    std::string base = path.substr(path.rfind('/') + 1);
    if (chdir(folder.c_str()) != 0) {
      std::fprintf(stderr, "gif_bench: cannot go into the folder of %s\n", base.c_str());
      status = 1;
      continue;
    }
    const char* name = base.c_str();
    Image image;
    std::vector<uint8_t> pixels;
    if (!GiflibFirstImage(name, &image, &pixels)) {
      std::fprintf(stderr, "gif_bench: %s: the system library refuses it, left out\n", base.c_str());
      continue;
    }
    if (!DecodeOurs(name, image)) {
      std::fprintf(stderr, "gif_bench: %s: the loader refuses it (%d), left out\n", base.c_str(), GifLastError());
      continue;
    }
    bool stb = DecodeStb(name);
    if (!SameScreen(name, image)) {
      std::fprintf(stderr, "gif_bench: %s: the loader's screen differs from the system library's\n", base.c_str());
      status = 1;
    }
    Samples s;
    Measure(name, image, stb, &s);
    double mp = image.width * double(image.height) / 1e6;
    double ours = Median(s.ours), giflib = Median(s.giflib), stbTime = Median(s.stb);
    double goal = Goal(base);
    std::string measure = Format("GIF %s %dx%d%s, median decode", base.c_str(), image.width, image.height,
                                 image.interlaced ? " interlaced" : "");
    ReportRow(measure, Time(ours, mp), "giflib", Time(giflib, mp), Format("%.2f", ours / giflib),
              Format("<= %.2f", goal), ours / giflib <= goal);
    if (stb)
      ReportRow(measure, Time(ours, mp), "stb_image", Time(stbTime, mp), Format("%.2f", ours / stbTime), "", true);
  }
  std::free(workArea);
  return status;
}
