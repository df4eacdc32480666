// GIF decoding: the loader (as the title screen calls it: one byte per pixel,
// the 320x200 window) against two decoders a user might pick instead, on the
// pictures named on the command line (bare names in the current folder).
// Each peer decodes the whole first image; the system library's indices are
// copied into a 320x200 buffer with the same clipping, which also checks
// that both decoders agree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

constexpr double kGoalRatio = 0.4;  // of the system library's time, on every picture

struct Size {
  int width = 0, height = 0;
  bool interlaced = false;
};

// The picture's size from its first image descriptor, for the pixel count.
bool ReadSize(const char* name, Size* size) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(name, &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  if (ok) {
    size->width = gif->SavedImages[0].ImageDesc.Width;
    size->height = gif->SavedImages[0].ImageDesc.Height;
    size->interlaced = gif->SavedImages[0].ImageDesc.Interlace;
  }
  DGifCloseFile(gif, &error);
  return ok;
}

uint8_t* workArea = nullptr;

bool DecodeOurs(const char* name) {
  int16_t colourCount = 0;
  return ShowGif(workArea, name, 1, 0, 320, 319, 199, 0, 0, 319, 199, 0, 0, 1, 0, nullptr, &colourCount) == 0;
}

// The system library: the whole file, then the first image's indices into
// the screen buffer, clipped to 320x200.
bool DecodeGiflib(const char* name, uint8_t* screen) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(name, &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  if (ok) {
    const SavedImage& image = gif->SavedImages[0];
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height && d.Top + y < kGraphicsHeight; ++y) {
      int width = std::min(d.Width, kGraphicsWidth - d.Left);
      if (width > 0)
        std::memcpy(screen + (d.Top + y) * kGraphicsWidth + d.Left, image.RasterBits + size_t(y) * d.Width,
                    size_t(width));
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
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

void Measure(const char* name, Samples* s) {
  static uint8_t screen[kGraphicsWidth * kGraphicsHeight];
  // Interleaved rounds, so that the three meet the same machine state; at
  // least 21 rounds and about a second of our decoding.
  int64_t started = MonotonicNs();
  for (int round = 0; round < 2001; ++round) {
    if (round >= 21 && MonotonicNs() - started > 3000000000LL) break;
    int64_t t0 = MonotonicNs();
    DecodeOurs(name);
    int64_t t1 = MonotonicNs();
    DecodeGiflib(name, screen);
    int64_t t2 = MonotonicNs();
    DecodeStb(name);
    int64_t t3 = MonotonicNs();
    s->ours.push_back((t1 - t0) * 1e-9);
    s->giflib.push_back((t2 - t1) * 1e-9);
    s->stb.push_back((t3 - t2) * 1e-9);
  }
}

// Whether the loader's screen is the system library's, clipped alike.
bool SameScreen(const char* name) {
  static uint8_t screen[kGraphicsWidth * kGraphicsHeight];
  std::memset(screen, 0, sizeof screen);
  std::memset(PcGraphicsMemory(), 0, kGraphicsBytes);
  if (!DecodeOurs(name) || !DecodeGiflib(name, screen)) return false;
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
    const char* name = argv[i];
    Size size;
    if (!ReadSize(name, &size) || !DecodeOurs(name) || !DecodeStb(name)) {
      std::fprintf(stderr, "gif_bench: %s does not decode\n", name);
      status = 1;
      continue;
    }
    if (!SameScreen(name)) {
      std::fprintf(stderr, "gif_bench: %s: the loader's screen differs from the system library's\n", name);
      status = 1;
    }
    Samples s;
    Measure(name, &s);
    double mp = size.width * double(size.height) / 1e6;
    double ours = Median(s.ours), giflib = Median(s.giflib), stb = Median(s.stb);
    // "photo-320x200.gif" reads "GIF photo 320x200".
    std::string label = name;
    label = label.substr(0, label.rfind('.'));
    std::replace(label.begin(), label.end(), '-', ' ');
    std::string measure = "GIF " + label + ", median decode";
    ReportRow(measure, Time(ours, mp), "giflib", Time(giflib, mp), Format("%.2f", ours / giflib),
              Format("<= %.1f", kGoalRatio), ours / giflib <= kGoalRatio);
    ReportRow(measure, Time(ours, mp), "stb_image", Time(stb, mp), Format("%.2f", ours / stb), "", true);
  }
  std::free(workArea);
  return status;
}
