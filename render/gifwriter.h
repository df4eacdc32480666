// A GIF writer for tests and tools, with an LZW encoder of its own. Besides
// ordinary pictures it writes the odd streams that a decoder must cope with:
// no clear code first, clear codes in mid-stream, a table left full, any
// minimum code size, sub-blocks of any size, a raw code list, no end code.
// Truncated data is a written picture cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/vga.h"

// One LZW code as written: its value and its width in bits.
struct LzwCode {
  uint16_t value;  // 0..4095
  uint8_t width;   // 1..12
};

struct LzwOptions {
  bool clearFirst = true;     // a clear code before the first pixel
  bool clearWhenFull = true;  // a clear code once the table holds 4096 entries; false keeps it full
  bool endCode = true;        // an end code after the last pixel
  std::vector<size_t>
      clearBefore;       // pixel positions before which a clear code is sent; the pixel count: before the end code
  int clearRepeats = 1;  // each clear code is sent this many times in a row
};

// The codes for the pixels (each below 2 to the power minCodeSize, 2..11),
// with the widths the decoder reads them with.
std::vector<LzwCode> EncodeLzw(const std::vector<uint8_t>& pixels, int minCodeSize, const LzwOptions& options = {});

// Raw codes, with the widths a decoder reads them with: the width grows as
// the decoder's table does, an entry for every code but clear and end codes,
// the stream's first code and the first code after a clear code.
std::vector<LzwCode> WidenCodes(const std::vector<uint16_t>& codes, int minCodeSize);

// The codes packed least significant bit first; the last byte padded with 0.
std::string PackCodes(const std::vector<LzwCode>& codes);

// Data in sub-blocks of blockSize (1..255) bytes, then the zero-length
// terminator unless told not to.
std::string SubBlocks(const std::string& data, size_t blockSize = 255, bool terminator = true);

// An extension block: introducer, label, the sub-blocks, terminator.
std::string Extension(uint8_t label, const std::vector<std::string>& subBlocks);

// A whole file of one image. Fields left at their defaults give a plain
// GIF89a picture whose global colour table is sized to the colours given.
struct GifPicture {
  std::string version = "89a";  // the three bytes after "GIF"
  uint16_t screenWidth = 0;     // logical screen; 0: the image's right and bottom edge
  uint16_t screenHeight = 0;
  std::vector<Rgb> globalColours;  // empty: no global colour table
  int sizeBits = -1;               // packed bits 0..2; -1: the smallest that holds the colours
  std::string blocksBefore;        // bytes written between the colour table and the image (extensions)
  uint16_t left = 0, top = 0;      // image position
  uint16_t width = 0, height = 0;  // image size
  bool interlaced = false;         // pixels are given top to bottom; written in the four passes
  std::vector<Rgb> localColours;   // empty: no local colour table
  std::vector<uint8_t> pixels;     // width * height indices, row by row from the top
  int minCodeSize = -1;            // -1: from the colour table's size, at least 2
  LzwOptions lzw;
  std::vector<uint16_t> rawCodes;  // when not empty: written in place of the encoded pixels
  size_t blockSize = 255;          // data sub-block size
  bool terminator = true;          // the zero-length sub-block after the image data
  bool trailer = true;             // the ";" after the image
};

std::string WriteGif(const GifPicture& picture);

// An animated picture, written piece by piece: the logical screen with its
// global colour table (sized to the colours given), then each frame as a
// graphic control extension (drawn over what the frames before left, shown
// for its delay, a transparent index keeping their pixels) and its image; a
// ";" ends the file.
std::string GifAnimationStart(uint16_t width, uint16_t height, const std::vector<Rgb>& globalColours);
struct GifFrame {
  uint16_t left = 0, top = 0;      // the image's place on the logical screen
  uint16_t width = 0, height = 0;  // its size; pixels holds width * height indices
  std::vector<Rgb> localColours;   // empty: the global colour table
  std::vector<uint8_t> pixels;     // indices into the frame's colour table, row by row
  uint16_t delay = 0;              // hundredths of a second
  int transparent = -1;            // the index whose pixels leave what is beneath them; -1: none
};
std::string GifAnimationFrame(const GifFrame& frame);
constexpr size_t kGifFrameDelayAt = 4;  // where the delay's two bytes (low first) stand in a frame's bytes

// The pixels of the rows in the order an interlaced image stores them.
std::vector<uint8_t> InterlaceRows(const std::vector<uint8_t>& pixels, int width, int height);

// Writes bytes to a file; false on failure.
bool SaveBytes(const std::string& path, const std::string& bytes);
