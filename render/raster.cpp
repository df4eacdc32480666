/*
 * Turns text cells or palette pixels into the RGB bytes of a Picture. RasterText and
 * RasterGraphics size the picture and pass the full range to their row versions, which draw only
 * the rows asked for. RasterScreen draws the current screen afresh, while RasterChangedScreen
 * compares it with the copy in ShownFrame and redraws just the span that differs. That works only
 * while out still holds the picture last drawn for the same ShownFrame, so a caller keeps the two
 * together.
 */
#include "render/raster.h"

#include <algorithm>
#include <cstring>

#include "tables/vga.h"

namespace {

// Clears every pixel to black as well, even those that were there before.
void Resize(Picture* p, int width, int height) {
  p->width = width;
  p->height = height;
  p->rgb.assign(size_t(width) * size_t(height) * 3, 0);
}

void Put(uint8_t* at, const Rgb& c) {
  at[0] = c.r;
  at[1] = c.g;
  at[2] = c.b;
}

// One cell's 9x16 pixels, its top left at `at` in a picture `stride` bytes wide.
void RasterCell(uint8_t ch, uint8_t attr, const VgaFont& font, bool blinkVisible, uint8_t* at, size_t stride) {
  const AttributeColours colours = ColoursOfAttribute(attr);
  const Rgb& bg = colours.bg;
  // A blinking cell in its hidden phase is drawn with the background as its foreground, so the
  // glyph vanishes without a separate path.
  const Rgb& fg = colours.blink && !blinkVisible ? bg : colours.fg;
  for (int y = 0; y < kCellHeight; ++y) {
    unsigned bits = font.rows[ch][y];
    uint8_t* px = at + size_t(y) * stride;
    // Bit 8 is the leftmost column and bit 0 the ninth: the mask is 0x100 at x = 0 and 0x001 at x
    // = 8.
    for (int x = 0; x < kGlyphWidth; ++x) Put(px + x * 3, (bits & (0x100u >> x)) ? fg : bg);
  }
}

}  // namespace

bool BlinkVisibleAt(int64_t nanoseconds) {
  int64_t phase = nanoseconds / kBlinkPhase;
  // Division rounds towards zero, so -1 ns would share phase 0 with +1 ns and the visible phase
  // around zero would last twice as long. Here it becomes phase -1, which is odd and hidden.
  if (nanoseconds < 0) phase -= 1;  // whole phases before zero
  return (phase & 1) == 0;
}

bool TextBlinks(const uint8_t cells[kTextCells * 2]) {
  for (int i = 0; i < kTextCells; ++i)
    if (cells[i * 2 + 1] & 0x80) return true;
  return false;
}

void RasterText(const uint8_t cells[kTextCells * 2], const VgaFont& font, bool blinkVisible, Picture* out) {
  Resize(out, kTextWidth, kTextHeight);
  RasterTextRows(cells, font, blinkVisible, 0, kTextRows - 1, out);
}

void RasterTextRows(const uint8_t cells[kTextCells * 2], const VgaFont& font, bool blinkVisible, int firstRow,
                    int lastRow, Picture* out) {
  // After a resize the rows outside the range are black, so a caller with a picture of another
  // size needs the full range.
  if (out->width != kTextWidth || out->height != kTextHeight) Resize(out, kTextWidth, kTextHeight);
  size_t stride = size_t(kTextWidth) * 3;
  // The range is clamped to the page; one wholly outside it, or with lastRow below firstRow, draws
  // nothing.
  for (int row = std::max(firstRow, 0); row <= std::min(lastRow, kTextRows - 1); ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const uint8_t* cell = cells + (row * kTextColumns + col) * 2;
      uint8_t* at = out->rgb.data() + size_t(row * kCellHeight) * stride + size_t(col * kCellWidth) * 3;
      RasterCell(cell[0], cell[1], font, blinkVisible, at, stride);
    }
  }
}

void RasterGraphics(const uint8_t* pixels, const uint8_t* palette6, Picture* out) {
  Resize(out, kPictureWidth, kPictureHeight);
  RasterGraphicsRows(pixels, palette6, 0, kGraphicsHeight - 1, out);
}

void RasterGraphicsRows(const uint8_t* pixels, const uint8_t* palette6, int firstRow, int lastRow, Picture* out) {
  if (out->width != kPictureWidth || out->height != kPictureHeight) Resize(out, kPictureWidth, kPictureHeight);
  // The palette is widened once up front, so that each of the 64000 pixels costs only a lookup.
  Rgb colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = Rgb{Widen6(palette6[i * 3]), Widen6(palette6[i * 3 + 1]), Widen6(palette6[i * 3 + 2])};
  const size_t stride = size_t(kPictureWidth) * 3;
  for (int y = std::max(firstRow, 0); y <= std::min(lastRow, kGraphicsHeight - 1); ++y) {
    uint8_t* line = out->rgb.data() + size_t(2 * y) * stride;
    for (int x = 0; x < kGraphicsWidth; ++x) {
      const Rgb& c = colours[pixels[y * kGraphicsWidth + x]];
      // Pixel x fills two picture columns of three bytes each: x = 5 takes bytes 30 to 35, columns
      // 10 and 11.
      Put(line + x * 6, c);
      Put(line + x * 6 + 3, c);
    }
    std::memcpy(line + stride, line, stride);  // each row shown twice
  }
}

namespace {

// The first and the last of rows rows (each rowBytes long) that differ
// between now and was; false when none does.
bool ChangedRows(const uint8_t* now, const uint8_t* was, int rows, size_t rowBytes, int* first, int* last) {
  *first = 0;
  *last = rows - 1;
  while (*first < rows && std::memcmp(now + *first * rowBytes, was + *first * rowBytes, rowBytes) == 0) ++*first;
  // Past this point some row differs, so the backward search stops at *first at the latest and
  // needs no bound. If only rows 3 and 7 differ the result is 3 to 7, equal rows between included.
  if (*first == rows) return false;
  while (std::memcmp(now + *last * rowBytes, was + *last * rowBytes, rowBytes) == 0) --*last;
  return true;
}

}  // namespace

bool RasterChangedScreen(ShownFrame* last, const VgaFont& font, bool blinkVisible, Picture* out) {
  bool graphics = PcGraphicsMode();
  bool changed = !last->shown || graphics != last->graphics;
  last->shown = true;
  last->graphics = graphics;
  if (graphics) {
    const uint8_t* memory = PcGraphicsMemory();
    const uint8_t* palette = PcPalette();
    size_t count = size_t(kGraphicsWidth) * kGraphicsHeight;
    int first = 0, lastRow = kGraphicsHeight - 1;
    // A palette change can recolour any pixel, so it redraws everything. The pixel count is tested
    // before the palettes are compared because both vectors are filled together: a right count
    // means the stored palette is there to read.
    bool whole = changed || last->pixels.size() != count ||
                 !std::equal(palette, palette + kPaletteBytes, last->palette.begin()) || out->width != kPictureWidth ||
                 out->height != kPictureHeight;
    if (!whole && !ChangedRows(memory, last->pixels.data(), kGraphicsHeight, kGraphicsWidth, &first, &lastRow))
      return false;
    last->pixels.assign(memory, memory + count);
    last->palette.assign(palette, palette + kPaletteBytes);
    RasterGraphicsRows(last->pixels.data(), last->palette.data(), first, lastRow, out);
    last->firstRow = first;
    last->lastRow = lastRow;
    last->firstLine = 2 * first;
    last->lastLine = 2 * lastRow + 1;
    return true;
  }
  uint8_t cells[kTextCells * 2];
  PcCopyTextPage(cells);
  const int rowBytes = kTextColumns * 2;
  int first = 0, lastRow = kTextRows - 1;
  // A turned phase counts only if the last page had a blinking cell, and then redraws all rows, as
  // ChangedRows sees cells and not phases. A cell that has just begun to blink differs in its
  // attribute, so its row is found that way.
  bool whole = changed || (last->blinks && blinkVisible != last->blinkVisible) || out->width != kTextWidth ||
               out->height != kTextHeight;
  if (!whole && !ChangedRows(cells, last->cells, kTextRows, rowBytes, &first, &lastRow)) return false;
  std::memcpy(last->cells, cells, sizeof cells);
  last->blinks = TextBlinks(cells);
  last->blinkVisible = blinkVisible;
  last->firstRow = first;
  last->lastRow = lastRow;
  last->firstLine = first * kCellHeight;
  last->lastLine = (lastRow + 1) * kCellHeight - 1;
  RasterTextRows(cells, font, blinkVisible, first, lastRow, out);
  return true;
}

bool RasterScreen(Picture* out, std::string* error) {
  // The graphics screen needs no font, so this branch comes before the font is looked for and
  // cannot fail.
  if (PcGraphicsMode()) {
    RasterGraphics(PcGraphicsMemory(), PcPalette(), out);
    return true;
  }
  const VgaFont* font = InstalledVgaFont(error);
  if (!font) return false;
  uint8_t cells[kTextCells * 2];
  PcCopyTextPage(cells);
  RasterText(cells, *font, true, out);
  return true;
}
