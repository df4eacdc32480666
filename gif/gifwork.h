// The GIF loader's work area: one block of bytes supplied by the caller, its
// regions in a fixed order, the loader state record in its first region, and
// the view of one ShowGif call that every routine of the loader shares.
//
// The loader allocates nothing; everything a call needs lives here, cleared to
// zero at the start of every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gif {

// ---------------------------------------------------------------------------
// The regions, in order. Each begins where the one before it ends.
constexpr size_t kStateBytes = 86;     // the loader state record, with room to spare
constexpr size_t kLineBytes = 1536;    // one image row, one byte per logical-screen column
constexpr size_t kSuffixBytes = 8192;  // 4096 entries of 16 bits: the last pixel of each code's string
constexpr size_t kPrefixBytes = 8192;  // 4096 entries of 16 bits: the code of each string's prefix (copying: its line)
constexpr size_t kStackBytes = 4096;   // one decoded string, built from its end backwards
constexpr size_t kSpare1Bytes = 128;   // not used
constexpr size_t kColourBytes = 768;   // the global colour table, 256 entries of r, g, b
constexpr size_t kSpare2Bytes = 15;    // not used
constexpr size_t kCarryBytes = 1;      // the image-data byte whose high bits are still pending
constexpr size_t kReadBytes = 8192;    // file data
constexpr size_t kStagingBytes = 320;  // four rows of 80 bytes for the 16-colour planar writer

constexpr size_t kStateAt = 0;
constexpr size_t kLineAt = kStateAt + kStateBytes;        //     86
constexpr size_t kSuffixAt = kLineAt + kLineBytes;        //  1,622
constexpr size_t kPrefixAt = kSuffixAt + kSuffixBytes;    //  9,814
constexpr size_t kStackAt = kPrefixAt + kPrefixBytes;     // 18,006
constexpr size_t kSpare1At = kStackAt + kStackBytes;      // 22,102
constexpr size_t kColourAt = kSpare1At + kSpare1Bytes;    // 22,230
constexpr size_t kSpare2At = kColourAt + kColourBytes;    // 22,998
constexpr size_t kCarryAt = kSpare2At + kSpare2Bytes;     // 23,013
constexpr size_t kReadAt = kCarryAt + kCarryBytes;        // 23,014
constexpr size_t kStagingAt = kReadAt + kReadBytes;       // 31,206
constexpr size_t kWorkUsed = kStagingAt + kStagingBytes;  // 31,526

constexpr int16_t kWorkUnits = 1972;                    // the size GifWorkSize gives, in 16 bytes
constexpr size_t kWorkBytes = size_t(kWorkUnits) * 16;  // 31,552
static_assert(kWorkUsed == 31526 && kWorkUsed <= kWorkBytes, "the regions must fit the work area");
static_assert(kCarryAt + 1 == kReadAt, "the carry byte lies just in front of the read buffer");

constexpr int kMaxCodes = 4096;  // codes are at most 12 bits
constexpr int kMaxCodeWidth = 12;
constexpr int kRefillRoom = 768;      // the image-data refill moves the rest when this much or less is left
constexpr int kStagingRow = 80;       // bytes per plane row: screens up to 640 pixels for layout 0
constexpr long kScreenBytes = 65536;  // each array (or plane) of the screen memory

// ---------------------------------------------------------------------------
// The row writers, chosen by the layout argument.
enum RowWriter : uint8_t {
  kPlanes16 = 0,   // layout 0: four planes, one bit of each pixel per plane, 8 pixels a byte
  kBytes = 1,      // layout 1: one byte per pixel
  kPlanes256 = 2,  // layout 2: four planes, pixel x in plane x mod 4
};

// ---------------------------------------------------------------------------
// The loader state, the work area's first region. Byte-aligned so that it can
// lie at the start of a work area at any address. Positions are offsets into
// the region they name. Every field is zero at the start of a call but the
// file handle, which is -1 until the file is open.
#pragma pack(push, 1)
struct GifState {
  uint16_t readPosition;     // 0..8192: next unread byte of the read buffer; call
  uint16_t bytesLeft;        // 0..8192 - readPosition: unread bytes read from the file; call
  int16_t fileHandle;        // the open picture file, from open to close; -1 when none
  uint8_t endOfData;         // 0/1: a read from the file delivered no byte; call
  uint16_t colourCount;      // 2..256: entries of the global colour table (present or not); from the parse
  uint16_t lineStart;        // 0..1535: line-buffer position of the image's left edge; from the parse
  uint16_t imageTop;         // 0..65535: logical-screen row of the image's top; from the parse
  uint16_t imageWidth;       // 0..1536: from the image descriptor
  uint16_t imageHeight;      // 0..65535: from the image descriptor
  uint16_t lineEnd;          // lineStart..1536: line-buffer position just after the right edge
  int32_t imageBottom;       // imageTop + imageHeight, up to 131,070 (wider than a word, so it never wraps)
  uint16_t linePosition;     // lineStart..lineEnd: where the next pixel goes, between strings
  int32_t currentRow;        // logical-screen row of the line being assembled, from imageTop up
  int16_t xOffset;           // added to every logical-screen column; from the arguments
  int16_t yOffset;           // added to every logical-screen row; from the arguments
  int16_t windowX1;          // 0..screenMaxX: window's left column after normalising
  int16_t windowY1;          // 0..screenMaxY: window's top row
  int16_t windowX2;          // ..screenMaxX: window's right column (below windowX1 when the screen is narrower than 1)
  int16_t windowY2;          // ..screenMaxY: window's bottom row
  uint16_t colourCapacity;   // 16 for layout 0, 256 for layouts 1 and 2
  uint8_t rowWriter;         // RowWriter: which writer places rows, from the layout
  uint16_t screenBase;       // offset in the screen memory of the top-left pixel
  uint16_t rowPitch;         // bytes from one screen row to the next
  int16_t screenMaxX;        // rightmost screen column
  int16_t screenMaxY;        // bottom screen row
  uint16_t pixelCount;       // 0..640: pixels of the row the 16-colour writer is placing; scratch
  uint8_t paletteKind;       // 0 palette registers, 1 the 256-entry palette
  uint8_t keepPalette;       // nonzero: leave the palette as it is
  uint16_t interlacePass;    // 0..3 while passes remain, 4 once the last pass is done
  uint16_t rowStep;          // 8, 8, 4, 2: row distance within the pass (interlaced only)
  uint8_t noGlobalTable;     // 0/1: the file has no global colour table
  uint8_t interlaced;        // 0/1: the image is interlaced
  uint16_t firstFreeCode;    // 6..2050: clear code + 2, the lowest code with a table entry
  uint16_t startWidthLimit;  // 8..4096: the width limit after a clear code
  uint16_t nextFreeCode;     // firstFreeCode..4096: the code the next table entry receives
  uint16_t previousCode;     // 0..4095: the code decoded before the current one
  uint16_t firstPixel;       // 0..255: first pixel of the most recently decoded string
  uint16_t startMask;        // the code mask after a clear code
  uint8_t startWidth;        // 3..12: the code width after a clear code
  uint8_t pendingBits;       // 0..7 between codes (up to 11 when data ended inside one): bits not yet used
  uint8_t dataEnded;         // 0/1: the image data's zero-length terminator has been taken
  uint8_t shortBlock;        // 0/1: the file ends inside the current sub-block
};
#pragma pack(pop)
static_assert(sizeof(GifState) <= kStateBytes, "the loader state must fit its region");
static_assert(alignof(GifState) == 1, "the loader state may lie at any address");

// ---------------------------------------------------------------------------
// One ShowGif call: where its regions lie and what the caller handed over.
struct GifCall {
  GifState* state;       // the record in the work area's first region
  uint8_t* line;         // the line buffer, kLineBytes
  uint8_t* suffix;       // the suffix table, 4096 16-bit entries
  uint8_t* prefix;       // the prefix table, 4096 16-bit entries
  uint8_t* stack;        // the decode stack, kStackBytes
  uint8_t* colourTable;  // the colour table, kColourBytes
  uint8_t* carry;        // the carry byte, just in front of the read buffer
  uint8_t* readBuffer;   // the read buffer, kReadBytes
  uint8_t* staging;      // the plane staging rows, kStagingBytes
  uint8_t* colourCopy;   // the caller's 768-byte copy of the colour table; nullptr: none
  int16_t* colourCount;  // the caller's colour count variable; nullptr: none
};

// Points the call's view at a work area and creates its (zeroed) state record.
GifCall LayOutWorkArea(uint8_t* workArea, uint8_t* colourCopy, int16_t* colourCount);

// The tables' 16-bit entries, at any alignment.
inline uint16_t Entry(const uint8_t* table, unsigned code) {
  uint16_t v;
  std::memcpy(&v, table + 2 * code, 2);
  return v;
}
inline void SetEntry(uint8_t* table, unsigned code, uint16_t v) { std::memcpy(table + 2 * code, &v, 2); }

}  // namespace gif
