// The GIF writer and its LZW encoder.
#include "render/gifwriter.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <unordered_map>

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxWidth = 12;

// What the decoder's table and code width are while it reads the codes:
// an entry for every code but clear and end codes, the stream's first code
// and the first root code after a clear code (clear codes in a row reset
// the table each time), the width one bit wider whenever the next free
// code reaches 2 to the power of the width.
struct DecoderMirror {
  int minCodeSize;
  unsigned clearCode, endCode, firstFree;
  unsigned nextFree;
  unsigned width;
  bool afresh = true;  // no code read yet, or the last was a clear code
  bool ended = false;

  explicit DecoderMirror(int m)
      : minCodeSize(m),
        clearCode(1u << m),
        endCode(clearCode + 1),
        firstFree(clearCode + 2),
        nextFree(firstFree),
        width(unsigned(m) + 1) {}

  // The code as the decoder reads it, then the decoder's step.
  LzwCode Read(unsigned code) {
    LzwCode c = {uint16_t(code), uint8_t(width)};
    if (ended) return c;
    if (code == clearCode) {
      width = unsigned(minCodeSize) + 1;
      nextFree = firstFree;
      afresh = true;
    } else if (code == endCode) {
      ended = true;
    } else if (afresh) {
      afresh = false;  // the stream's first code and the first after a clear code make no entry
    } else if (nextFree < unsigned(kMaxCodes)) {
      ++nextFree;
      if (nextFree == 1u << width && width < unsigned(kMaxWidth)) ++width;
    }
    return c;
  }
};

void PutWord(std::string& out, unsigned w) {
  out += char(w & 0xFF);
  out += char(w >> 8 & 0xFF);
}

void PutColours(std::string& out, const std::vector<Rgb>& colours, int sizeBits) {
  size_t entries = size_t(2) << sizeBits;
  for (size_t i = 0; i < entries; ++i) {
    Rgb c = i < colours.size() ? colours[i] : Rgb{0, 0, 0};
    out += char(c.r);
    out += char(c.g);
    out += char(c.b);
  }
}

int SizeBitsFor(size_t colours) {
  int s = 0;
  while (s < 7 && (size_t(2) << s) < colours) ++s;
  return s;
}

}  // namespace

std::vector<LzwCode> EncodeLzw(const std::vector<uint8_t>& pixels, int minCodeSize, const LzwOptions& options) {
  DecoderMirror decoder(minCodeSize);
  std::vector<LzwCode> out;
  std::unordered_map<uint32_t, uint16_t> table;  // (prefix code << 8 | pixel) -> code
  unsigned nextCode = decoder.firstFree;
  auto clear = [&] {
    for (int n = 0; n < std::max(options.clearRepeats, 1); ++n) out.push_back(decoder.Read(decoder.clearCode));
    table.clear();
    nextCode = decoder.firstFree;
  };
  std::vector<size_t> clears = options.clearBefore;
  std::sort(clears.begin(), clears.end());
  size_t nextClear = 0;
  auto clearHere = [&](size_t i) {
    bool here = false;
    while (nextClear < clears.size() && clears[nextClear] <= i) here |= clears[nextClear++] == i;
    return here;
  };

  if (options.clearFirst) clear();
  if (pixels.empty()) {
    if (options.endCode) out.push_back(decoder.Read(decoder.endCode));
    return out;
  }
  if (clearHere(0) && !options.clearFirst) clear();
  unsigned current = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    uint8_t k = pixels[i];
    if (clearHere(i)) {
      out.push_back(decoder.Read(current));
      clear();
      current = k;
      continue;
    }
    auto it = table.find(uint32_t(current) << 8 | k);
    if (it != table.end()) {
      current = it->second;
      continue;
    }
    out.push_back(decoder.Read(current));
    if (nextCode < unsigned(kMaxCodes)) table[uint32_t(current) << 8 | k] = uint16_t(nextCode++);
    if (nextCode == unsigned(kMaxCodes) && options.clearWhenFull) clear();
    current = k;
  }
  out.push_back(decoder.Read(current));
  if (clearHere(pixels.size())) clear();
  if (options.endCode) out.push_back(decoder.Read(decoder.endCode));
  return out;
}

std::vector<LzwCode> WidenCodes(const std::vector<uint16_t>& codes, int minCodeSize) {
  DecoderMirror decoder(minCodeSize);
  std::vector<LzwCode> out;
  out.reserve(codes.size());
  for (uint16_t c : codes) out.push_back(decoder.Read(c));
  return out;
}

std::string PackCodes(const std::vector<LzwCode>& codes) {
  std::string out;
  uint32_t bits = 0;
  unsigned count = 0;
  for (const LzwCode& c : codes) {
    bits |= uint32_t(c.value & ((1u << c.width) - 1)) << count;
    count += c.width;
    while (count >= 8) {
      out += char(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) out += char(bits & 0xFF);
  return out;
}

std::string SubBlocks(const std::string& data, size_t blockSize, bool terminator) {
  blockSize = std::clamp<size_t>(blockSize, 1, 255);
  std::string out;
  for (size_t at = 0; at < data.size(); at += blockSize) {
    size_t n = std::min(blockSize, data.size() - at);
    out += char(n);
    out.append(data, at, n);
  }
  if (terminator) out += '\0';
  return out;
}

std::string Extension(uint8_t label, const std::vector<std::string>& subBlocks) {
  std::string out = "!";
  out += char(label);
  for (const std::string& b : subBlocks) {
    out += char(std::min<size_t>(b.size(), 255));
    out.append(b, 0, std::min<size_t>(b.size(), 255));
  }
  out += '\0';
  return out;
}

std::vector<uint8_t> InterlaceRows(const std::vector<uint8_t>& pixels, int width, int height) {
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  std::vector<uint8_t> out;
  out.reserve(pixels.size());
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) {
      size_t from = std::min(pixels.size(), size_t(y) * width);
      size_t to = std::min(pixels.size(), size_t(y + 1) * width);
      out.insert(out.end(), pixels.begin() + ptrdiff_t(from), pixels.begin() + ptrdiff_t(to));
    }
  return out;
}

namespace {

// The header and the logical screen descriptor, then the global colour table if any.
std::string ScreenBlock(const std::string& version, unsigned width, unsigned height, const std::vector<Rgb>& colours,
                        int sizeBits) {
  std::string out = "GIF" + version.substr(0, 3);
  PutWord(out, width);
  PutWord(out, height);
  bool global = !colours.empty();
  out += char((global ? 0x80 : 0) | 0x70 | sizeBits);
  out += '\0';  // background colour index
  out += '\0';  // pixel aspect ratio
  if (global) PutColours(out, colours, sizeBits);
  return out;
}

// The image descriptor, the local colour table and the image data of the
// picture's image (the screen's own fields left out).
std::string ImageBlock(const GifPicture& p, int globalBits) {
  std::string out = ",";
  PutWord(out, p.left);
  PutWord(out, p.top);
  PutWord(out, p.width);
  PutWord(out, p.height);
  bool local = !p.localColours.empty();
  int localBits = SizeBitsFor(p.localColours.size());
  out += char((local ? 0x80 | localBits : 0) | (p.interlaced ? 0x40 : 0));
  if (local) PutColours(out, p.localColours, localBits);

  int m = p.minCodeSize >= 0 ? p.minCodeSize : std::max(2, (local ? localBits : globalBits) + 1);
  out += char(m);
  std::vector<LzwCode> codes;
  if (!p.rawCodes.empty()) {
    codes = WidenCodes(p.rawCodes, m);
  } else {
    std::vector<uint8_t> stored = p.interlaced ? InterlaceRows(p.pixels, p.width, p.height) : p.pixels;
    codes = EncodeLzw(stored, m, p.lzw);
  }
  out += SubBlocks(PackCodes(codes), p.blockSize, p.terminator);
  return out;
}

}  // namespace

std::string WriteGif(const GifPicture& p) {
  int sizeBits = p.sizeBits >= 0 ? (p.sizeBits & 7) : SizeBitsFor(p.globalColours.size());
  std::string out = ScreenBlock(p.version, p.screenWidth ? p.screenWidth : unsigned(p.left + p.width),
                                p.screenHeight ? p.screenHeight : unsigned(p.top + p.height), p.globalColours,
                                sizeBits);
  out += p.blocksBefore;
  out += ImageBlock(p, sizeBits);
  if (p.trailer) out += ';';
  return out;
}

std::string GifAnimationStart(uint16_t width, uint16_t height, const std::vector<Rgb>& globalColours) {
  return ScreenBlock("89a", width, height, globalColours, SizeBitsFor(globalColours.size()));
}

std::string GifAnimationFrame(const GifFrame& frame) {
  // The graphic control extension: disposal 1 (the frame stays for the next
  // to draw over), and the transparent colour if any.
  std::string out = "!\xF9\x04";
  out += char(0x04 | (frame.transparent >= 0 ? 1 : 0));
  PutWord(out, frame.delay);
  out += char(frame.transparent >= 0 ? frame.transparent : 0);
  out += '\0';
  GifPicture image;
  image.left = frame.left;
  image.top = frame.top;
  image.width = frame.width;
  image.height = frame.height;
  image.localColours = frame.localColours;
  image.pixels = frame.pixels;
  // Colour indices below the colour table's size, whichever table it is.
  int bits = 0;
  for (uint8_t px : frame.pixels)
    while (bits < 7 && (size_t(2) << bits) <= px) ++bits;
  return out + ImageBlock(image, bits);
}

bool SaveBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(f);
}
