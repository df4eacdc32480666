// The GIF stream up to the first image, and the palette load.
#include "gif/gifparse.h"

#include <cstring>

#include "gif/gif.h"
#include "gif/gifreader.h"
#include "platform/pc.h"

namespace gif {

namespace {

// Block introducers (GIF89a, appendix B).
constexpr uint8_t kImageIntroducer = 0x2C;      // ","  image descriptor
constexpr uint8_t kExtensionIntroducer = 0x21;  // "!"  extension

// Packed fields of the logical screen descriptor (GIF89a, section 18).
constexpr uint8_t kGlobalTableFlag = 0x80;  // a global colour table follows
constexpr uint8_t kTableSizeBits = 0x07;    // its size s: 2 to the power (s + 1) entries

// Packed fields of the image descriptor (GIF89a, section 20).
constexpr uint8_t kLocalTableFlag = 0x80;  // a local colour table follows: refused
constexpr uint8_t kInterlaceFlag = 0x40;   // rows in four interlaced passes

// Header (GIF89a, section 17): "GIF" taken as a word and a byte, then the
// version, any three bytes.
int ReadHeader(GifCall& g) {
  uint16_t gi = 0;
  uint8_t f = 0;
  int code = TakeWord(g, &gi);
  if (code == 0) code = TakeByte(g, &f);
  if (code != 0) return code;
  if (gi != ('G' | 'I' << 8) || f != 'F') return kGifNotGif;
  return SkipBytes(g, 3);
}

// Logical screen descriptor (GIF89a, section 18). The screen's size, the
// background colour and the aspect ratio have no effect. The colour count is
// checked against the layout's capacity even without a global table.
int ReadLogicalScreenDescriptor(GifCall& g) {
  GifState& s = *g.state;
  uint16_t width = 0, height = 0;
  uint8_t packed = 0;
  int code = TakeWord(g, &width);
  if (code == 0) code = TakeWord(g, &height);
  if (code == 0) code = TakeByte(g, &packed);
  if (code != 0) return code;
  s.noGlobalTable = (packed & kGlobalTableFlag) ? 0 : 1;
  s.colourCount = uint16_t(2 << (packed & kTableSizeBits));
  if (s.colourCount > s.colourCapacity) return kGifTooManyColours;
  if (g.colourCount) *g.colourCount = int16_t(s.noGlobalTable ? -s.colourCount : s.colourCount);
  return SkipBytes(g, 2);  // background colour index, pixel aspect ratio
}

// Global colour table (GIF89a, section 19): red, green, blue bytes per entry;
// the caller's copy receives them as stored in the file.
int ReadGlobalColourTable(GifCall& g) {
  GifState& s = *g.state;
  if (s.noGlobalTable) return 0;
  size_t bytes = size_t(s.colourCount) * 3;
  int code = TakeBytes(g, g.colourTable, bytes);
  if (code != 0) return code;
  if (g.colourCopy) std::memcpy(g.colourCopy, g.colourTable, bytes);
  return 0;
}

// Any extension (GIF89a, sections 23 to 26, and others): a label, not
// examined, then data sub-blocks up to a zero length byte; all skipped.
int SkipExtension(GifCall& g) {
  uint8_t label = 0, length = 0;
  int code = TakeByte(g, &label);
  while (code == 0) {
    code = TakeByte(g, &length);
    if (code != 0 || length == 0) break;
    code = SkipBytes(g, length);
  }
  return code;
}

// Image descriptor (GIF89a, section 20), after its introducer. The image's
// columns must fit the line buffer.
int ReadImageDescriptor(GifCall& g) {
  GifState& s = *g.state;
  uint16_t left = 0, top = 0, width = 0, height = 0;
  uint8_t packed = 0;
  int code = TakeWord(g, &left);
  if (code == 0) code = TakeWord(g, &top);
  if (code == 0) code = TakeWord(g, &width);
  if (code != 0) return code;
  if (long(left) + width > long(kLineBytes)) return kGifUnsupported;
  code = TakeWord(g, &height);
  if (code == 0) code = TakeByte(g, &packed);
  if (code != 0) return code;
  if (packed & kLocalTableFlag) return kGifUnsupported;
  s.lineStart = left;
  s.lineEnd = uint16_t(left + width);
  s.imageTop = top;
  s.imageWidth = width;
  s.imageHeight = height;
  s.imageBottom = int32_t(top) + height;
  if (packed & kInterlaceFlag) {
    s.interlaced = 1;
    s.interlacePass = 0;
    s.rowStep = 8;
  }
  return 0;
}

// The 16 palette registers take a colour in the rgbRGB form: bits 0 to 2 the
// top bits of blue, green and red, bits 3 to 5 their next bits.
uint8_t PaletteRegisterValue(const uint8_t* rgb) {
  uint8_t r = rgb[0], gr = rgb[1], b = rgb[2];
  return uint8_t((b >> 7 & 1) << 0 | (gr >> 7 & 1) << 1 | (r >> 7 & 1) << 2 | (b >> 6 & 1) << 3 | (gr >> 6 & 1) << 4 |
                 (r >> 6 & 1) << 5);
}

}  // namespace

int ParseToFirstImage(GifCall& g) {
  int code = ReadHeader(g);
  if (code == 0) code = ReadLogicalScreenDescriptor(g);
  if (code == 0) code = ReadGlobalColourTable(g);
  while (code == 0) {
    uint8_t introducer = 0;
    code = TakeByte(g, &introducer);
    if (code != 0) break;
    if (introducer == kImageIntroducer) return ReadImageDescriptor(g);
    if (introducer != kExtensionIntroducer) return kGifUnsupported;  // the trailer included
    code = SkipExtension(g);
  }
  return code;
}

void LoadPalette(GifCall& g) {
  GifState& s = *g.state;
  if (s.keepPalette || s.noGlobalTable) return;
  if (s.paletteKind == 1) {
    // 8 bits to 6, eight bytes at a time: each byte's two low bits dropped.
    uint8_t* const table = g.colourTable;
    const size_t bytes = size_t(s.colourCount) * 3;
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
      uint64_t v;
      std::memcpy(&v, table + i, 8);
      v = v >> 2 & 0x3F3F3F3F3F3F3F3Full;
      std::memcpy(table + i, &v, 8);
    }
    for (; i < bytes; ++i) table[i] = uint8_t(table[i] >> 2);
    PcSetDacBlock(0, s.colourCount, g.colourTable);
    return;
  }
  for (int i = 0; i < s.colourCount; ++i) PcSetPaletteRegister(i, PaletteRegisterValue(g.colourTable + i * 3));
}

}  // namespace gif
