// GIF decoding, file to pixels: the loader against the two decoders a user
// might pick instead, giflib (Debian's shared library) and Wuffs (its
// single-file release, compiled into this benchmark with its flags; see
// wuffs_peer.c), on the pictures named on the command line.
//
// Equal work: each of the three decodes every row of the picture's first
// image, whole, and stores every row:
// - the loader as ShowGif is called to show that image at the screen's
//   top-left corner: layout 1, a screen and a window of the image's size,
//   row pitch its width; over 64 KiB pixels the screen memory cannot hold the
//   image, so the row pitch is 0 and each row is written over the one before;
// - giflib into a buffer of the image's size, row by row in the file's order;
// - Wuffs into an indexed buffer of the canvas's size.
// The loader and giflib read the file by name; Wuffs is timed twice, reading
// the same file (open, read, close, then decode) and from memory. Each
// picture is checked first: the loader's pixels, over every row (band by
// band, untimed, where the screen memory cannot hold them at once), and
// Wuffs's must equal giflib's. Pictures the loader refuses (a local colour
// table, say) are left out, with a note.
//   bench_gif [--ways] PICTURE...
// --ways also times the loader with each of its ways of placing strings
// forced for every table, beside the ways it chooses (a note per picture).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "bench/report.h"
#include "bench/timing.h"
#include "bench/wuffs_peer.h"
#include "gif/gif.h"
#include "gif/giflzw.h"
#include "platform/pc.h"

namespace {

// The goals, per picture, on the time file to pixels.
constexpr long kLargePixels = 64 * 64;  // pictures of at least this many pixels are held to the first two
constexpr double kGiflibGoal = 0.35;    // of giflib's time
constexpr double kWuffsGoal = 1.0;      // of Wuffs's time reading the file
constexpr double kNewsGoal = 0.9;       // the title picture, of Wuffs's time reading the file
constexpr double kSmallGoal = 1.25;     // smaller pictures, of Wuffs's time reading the file

// The first image's place and size.
struct Image {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  long Pixels() const { return long(width) * height; }
};

// giflib on the first image only: its indices, row by row in the file's
// order, into a buffer of the image's size.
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

bool FitsTheScreen(const Image& image) { return image.Pixels() <= long(kGraphicsBytes); }

// The loader on the whole image: a screen of the image's size; rows of
// rowsShown only, from row firstRow, when firstRow >= 0 (the check's bands).
bool DecodeOurs(const char* name, const Image& image, int firstRow = -1, int rowsShown = 0) {
  int16_t colourCount = 0;
  const int16_t maxX = int16_t(image.width - 1);
  if (firstRow >= 0) {
    const int16_t maxY = int16_t(rowsShown - 1);
    return ShowGif(workArea, name, 1, 0, uint16_t(image.width), maxX, maxY, 0, 0, maxX, maxY, int16_t(-image.left),
                   int16_t(-image.top - firstRow), 1, 0, nullptr, &colourCount) == 0;
  }
  const int16_t maxY = int16_t(image.height - 1);
  const uint16_t pitch = FitsTheScreen(image) ? uint16_t(image.width) : 0;
  return ShowGif(workArea, name, 1, 0, pitch, maxX, maxY, 0, 0, maxX, maxY, int16_t(-image.left), int16_t(-image.top),
                 1, 0, nullptr, &colourCount) == 0;
}

// The file's bytes, and Wuffs's canvas.
std::vector<uint8_t> fileBytes, canvas;
uint32_t canvasWidth = 0, canvasHeight = 0;

bool ReadWholeFile(const char* name, std::vector<uint8_t>* into) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return false;
  size_t size = 0;
  for (;;) {
    if (into->size() < size + 65536) into->resize(size + 65536);
    ssize_t n = read(fd, into->data() + size, into->size() - size);
    if (n <= 0) break;
    size += size_t(n);
  }
  close(fd);
  into->resize(size);
  return true;
}

bool DecodeWuffsFromMemory() {
  return WuffsDecodeFirstImage(fileBytes.data(), fileBytes.size(), canvas.data(), canvas.size(), &canvasWidth,
                               &canvasHeight) != 0;
}

// Reading the file: open, read into a buffer made large enough beforehand,
// close, then decode.
bool DecodeWuffsFromFile(const char* name, std::vector<uint8_t>* buffer) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return false;
  size_t size = 0;
  ssize_t n;
  while (size < buffer->size() && (n = read(fd, buffer->data() + size, buffer->size() - size)) > 0) size += size_t(n);
  close(fd);
  return WuffsDecodeFirstImage(buffer->data(), size, canvas.data(), canvas.size(), &canvasWidth, &canvasHeight) != 0;
}

// Whether the loader's pixels and Wuffs's are giflib's, over the whole
// first image.
bool SamePixels(const char* name, const Image& image, const std::vector<uint8_t>& reference) {
  const size_t w = size_t(image.width);
  if (FitsTheScreen(image)) {
    std::memset(PcGraphicsMemory(), 0, kGraphicsBytes);
    if (!DecodeOurs(name, image) || std::memcmp(PcGraphicsMemory(), reference.data(), reference.size()) != 0)
      return false;
  } else {
    const int band = int(kGraphicsBytes / w);
    for (int first = 0; first < image.height; first += band) {
      const int rows = std::min(band, image.height - first);
      std::memset(PcGraphicsMemory(), 0, kGraphicsBytes);
      if (!DecodeOurs(name, image, first, band) ||
          std::memcmp(PcGraphicsMemory(), reference.data() + first * w, rows * w) != 0)
        return false;
    }
  }
  if (!DecodeWuffsFromMemory()) return false;
  const uint8_t* const indices = canvas.data() + 1024;
  for (int y = 0; y < image.height && uint32_t(image.top + y) < canvasHeight; ++y) {
    const size_t n = std::min<size_t>(w, canvasWidth > uint32_t(image.left) ? canvasWidth - image.left : 0);
    if (std::memcmp(indices + size_t(image.top + y) * canvasWidth + image.left, reference.data() + y * w, n) != 0)
      return false;
  }
  return true;
}

struct Samples {
  std::vector<double> ours, giflib, wuffsFile, wuffsMemory;  // seconds per decode
};

void Measure(const char* name, const Image& image, Samples* s) {
  static std::vector<uint8_t> pixels, readBuffer;
  Image d;
  readBuffer.resize(fileBytes.size() + 1);
  // Interleaved rounds, so that the four meet the same machine state; at
  // least 21 rounds, at most about two seconds in all.
  int64_t started = MonotonicNs();
  for (int round = 0; round < 4001; ++round) {
    if (round >= 21 && MonotonicNs() - started > 2000000000LL) break;
    int64_t t0 = MonotonicNs();
    DecodeOurs(name, image);
    int64_t t1 = MonotonicNs();
    GiflibFirstImage(name, &d, &pixels);
    int64_t t2 = MonotonicNs();
    DecodeWuffsFromFile(name, &readBuffer);
    int64_t t3 = MonotonicNs();
    DecodeWuffsFromMemory();
    int64_t t4 = MonotonicNs();
    s->ours.push_back((t1 - t0) * 1e-9);
    s->giflib.push_back((t2 - t1) * 1e-9);
    s->wuffsFile.push_back((t3 - t2) * 1e-9);
    s->wuffsMemory.push_back((t4 - t3) * 1e-9);
  }
}

// With --ways: the loader's time with each way of placing strings forced
// for every table, beside the time of the ways it chooses (interleaved
// rounds, as above).
void MeasureWays(const char* name, const Image& image, double megapixels) {
  static constexpr gif::LzwWay kWays[] = {gif::kChosenWay, gif::kInTheLine, gif::kCopying};
  std::vector<double> samples[3];
  int64_t started = MonotonicNs();
  for (int round = 0; round < 4001; ++round) {
    if (round >= 21 && MonotonicNs() - started > 2000000000LL) break;
    for (int w = 0; w < 3; ++w) {
      gif::ForceLzwWay(kWays[w]);
      int64_t t0 = MonotonicNs();
      DecodeOurs(name, image);
      samples[w].push_back((MonotonicNs() - t0) * 1e-9);
    }
  }
  gif::ForceLzwWay(gif::kChosenWay);
  std::printf(
      "NOTE|GIF %s: the loader's time (ms) with the ways it chooses %.3f; forced: the line buffer's %.3f, "
      "copying %.3f (%.0f MP/s chosen)\n",
      name, Median(samples[0]) * 1e3, Median(samples[1]) * 1e3, Median(samples[2]) * 1e3,
      megapixels / Median(samples[0]));
}

std::string Time(double seconds, double megapixels) {
  return Format("%.3f ms, %.0f MP/s", seconds * 1e3, megapixels / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  PcReset();
  workArea = static_cast<uint8_t*>(std::aligned_alloc(16, size_t(GifWorkSize()) * 16));
  int status = 0;
  bool ways = argc > 1 && std::strcmp(argv[1], "--ways") == 0;
  std::vector<double> largeWuffs, largeGiflib, smallWuffs;
  for (int i = ways ? 2 : 1; i < argc; ++i) {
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
    std::vector<uint8_t> reference;
    if (!GiflibFirstImage(name, &image, &reference)) {
      std::fprintf(stderr, "gif_bench: %s: giflib refuses it, left out\n", base.c_str());
      continue;
    }
    if (!DecodeOurs(name, image)) {
      std::fprintf(stderr, "gif_bench: %s: the loader refuses it (%d), left out\n", base.c_str(), GifLastError());
      continue;
    }
    if (!ReadWholeFile(name, &fileBytes)) continue;
    // Wuffs's canvas: the logical screen, grown to hold the first image.
    const size_t screenWidth = fileBytes.size() >= 10 ? fileBytes[6] | fileBytes[7] << 8 : 0;
    const size_t screenHeight = fileBytes.size() >= 10 ? fileBytes[8] | fileBytes[9] << 8 : 0;
    canvas.assign(1024 + std::max(screenWidth, size_t(image.left + image.width)) *
                             std::max(screenHeight, size_t(image.top + image.height)),
                  0);
    if (!DecodeWuffsFromMemory()) {
      std::fprintf(stderr, "gif_bench: %s: Wuffs refuses it, left out\n", base.c_str());
      continue;
    }
    canvas.resize(1024 + size_t(canvasWidth) * canvasHeight);
    if (!SamePixels(name, image, reference)) {
      std::fprintf(stderr, "gif_bench: %s: the loader's or Wuffs's pixels differ from giflib's\n", base.c_str());
      status = 1;
    }
    Samples s;
    Measure(name, image, &s);
    const double mp = double(image.Pixels()) / 1e6;
    const double ours = Median(s.ours), giflib = Median(s.giflib);
    const double wuffsFile = Median(s.wuffsFile), wuffsMemory = Median(s.wuffsMemory);
    const bool large = image.Pixels() >= kLargePixels;
    const double wuffsGoal = base == "news.gif" ? kNewsGoal : large ? kWuffsGoal : kSmallGoal;
    std::string measure = Format("GIF %s %dx%d%s", base.c_str(), image.width, image.height,
                                 image.interlaced ? " interlaced" : "");
    ReportRow(measure, Time(ours, mp), "giflib", Time(giflib, mp), Format("%.2f", ours / giflib),
              large ? Format("<= %.2f", kGiflibGoal) : "", ours / giflib <= kGiflibGoal);
    ReportRow(measure, Time(ours, mp), "Wuffs, reading the file", Time(wuffsFile, mp), Format("%.2f", ours / wuffsFile),
              Format("<= %.2f", wuffsGoal), ours / wuffsFile <= wuffsGoal);
    ReportRow(measure, Time(ours, mp), "Wuffs, from memory", Time(wuffsMemory, mp), Format("%.2f", ours / wuffsMemory),
              "", true);
    if (ways) MeasureWays(name, image, mp);
    (large ? largeWuffs : smallWuffs).push_back(ours / wuffsFile);
    if (large) largeGiflib.push_back(ours / giflib);
  }
  if (!largeWuffs.empty()) {
    ReportRow(Format("GIF, median over the %zu pictures of at least 64x64 pixels", largeWuffs.size()), "-", "giflib",
              "-", Format("%.2f", Median(largeGiflib)), "", true);
    ReportRow(Format("GIF, median over the %zu pictures of at least 64x64 pixels", largeWuffs.size()), "-",
              "Wuffs, reading the file", "-", Format("%.2f", Median(largeWuffs)), "", true);
  }
  if (!smallWuffs.empty())
    ReportRow(Format("GIF, median over the %zu smaller pictures", smallWuffs.size()), "-", "Wuffs, reading the file",
              "-", Format("%.2f", Median(smallWuffs)), "", true);
  std::printf(
      "NOTE|GIF peers: giflib %d.%d.%d (Debian's shared library, Debian's build flags); Wuffs %s (single-file "
      "release, base and GIF modules, compiled in the benchmark as C with the build's own flags: %s)\n",
      GIFLIB_MAJOR, GIFLIB_MINOR, GIFLIB_RELEASE, WuffsVersion(), BCNEWS_BENCH_C_FLAGS);
  std::free(workArea);
  return status;
}
