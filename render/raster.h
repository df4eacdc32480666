// Pictures of the emulated screen, the rasters, pixel for pixel as the VGA
// drew them on its 400 lines: the text page as 720x400 pixels of 9x16 cells,
// the 320x200 graphics screen through its palette as 640x400, each of its
// pixels 2x2. Snapshots save these pictures as PNG files; the front-ends and
// the recordings show them on a display of 4:3 (render/display.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "render/vgafont.h"

struct Picture {
  int width = 0;             // pixels; 0 when empty
  int height = 0;            // pixels
  std::vector<uint8_t> rgb;  // width x height pixels row by row, each red, green, blue 0..255
};

constexpr int kCellWidth = kGlyphWidth;                // pixels: 9, the ninth column included
constexpr int kCellHeight = 16;                        // pixels: the glyph's rows
constexpr int kTextWidth = kTextColumns * kCellWidth;  // 720
constexpr int kTextHeight = kTextRows * kCellHeight;   // 400
constexpr int kPictureWidth = 2 * kGraphicsWidth;      // 640: the graphics screen's raster
constexpr int kPictureHeight = 2 * kGraphicsHeight;    // 400

// Attribute blink: the VGA turns blinking cells off and on every 16 frames of
// its 70.087 Hz refresh, 228.3 ms each way.
constexpr double kRefreshRate = 70.087;                            // frames per second
constexpr int64_t kBlinkPhase = int64_t(16 / kRefreshRate * 1e9);  // nanoseconds of one phase
// Whether blinking cells show their character at this time of the clock.
bool BlinkVisibleAt(int64_t nanoseconds);

// Whether any cell of the page has the blink bit (so the picture changes with the phase).
bool TextBlinks(const uint8_t cells[kTextCells * 2]);

// The text page (character, attribute per cell) as kTextWidth x kTextHeight
// pixels in the sixteen text colours. A cell with attribute bit 7 shows its
// character while blinkVisible and only its background otherwise; the
// background is bits 4 to 6 alone.
void RasterText(const uint8_t cells[kTextCells * 2], const VgaFont& font, bool blinkVisible, Picture* out);
// The same for the text rows firstRow to lastRow (0-based) alone, into a
// picture of the text page's size (made so if it is not); the rest of it stays.
void RasterTextRows(const uint8_t cells[kTextCells * 2], const VgaFont& font, bool blinkVisible, int firstRow,
                    int lastRow, Picture* out);
// The graphics screen, one byte per pixel, through the 256-entry palette of
// 6-bit components, as kPictureWidth x kPictureHeight pixels (each 2x2).
void RasterGraphics(const uint8_t* pixels, const uint8_t* palette6, Picture* out);
// The same for the graphics rows firstRow to lastRow (0..199) alone, into a
// picture of the raster's size (made so if it is not); the rest of it stays.
void RasterGraphicsRows(const uint8_t* pixels, const uint8_t* palette6, int firstRow, int lastRow, Picture* out);

// The frame a front-end showed last, so that an unchanged screen is neither
// rastered nor drawn again.
struct ShownFrame {
  bool shown = false;                  // a frame was rastered and the fields below hold it
  bool graphics = false;               // it was the graphics screen
  uint8_t cells[kTextCells * 2] = {};  // its text page
  bool blinks = false;                 // some cell of it blinks
  bool blinkVisible = true;            // the blink phase it was drawn in
  std::vector<uint8_t> pixels;         // its graphics memory (kGraphicsWidth x kGraphicsHeight)
  std::vector<uint8_t> palette;        // its palette (kPaletteBytes)
  int firstRow = 0, lastRow = 0;       // the text rows (0..24) or graphics rows (0..199) last rastered
  int firstLine = 0, lastLine = 0;     // the same as the raster's lines (0..399)
};
// Rasters the PC's screen now into out (the text page with RasterText in the
// given blink phase, or the graphics screen with RasterGraphics) when it
// differs from the last frame, another screen is shown, or the blink phase of
// a blinking page turned; then the frame becomes the last. False, with out
// untouched, when nothing changed. When out holds the last screen's picture
// already, only the rows from the first that changed to the last that did
// are rastered again (firstRow, lastRow; firstLine, lastLine).
bool RasterChangedScreen(ShownFrame* last, const VgaFont& font, bool blinkVisible, Picture* out);

// The raster of the screen that the PC shows now: the text page at 720x400
// (blink in its visible phase) with the installed font, or the graphics
// screen at 640x400. False, with the reason, for the text page when no font
// is installed.
bool RasterScreen(Picture* out, std::string* error);
