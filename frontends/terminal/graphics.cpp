// The picture in an image protocol: the choice, the place and the bytes.
#include "frontends/terminal/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/pc.h"
#include "render/png.h"
#include "render/raster.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/sixel.h"
#include "tables/vga.h"

namespace {

// The picture as 24-bit RGB, row after row.
std::vector<uint8_t> PictureRgb(const uint8_t* pixels, const uint8_t* palette) {
  std::vector<uint8_t> rgb(size_t(kGraphicsWidth) * kGraphicsHeight * 3);
  // Each pixel byte picks one of 256 palette entries of three 6-bit components, so the index is
  // scaled by 3 and each component widened to 8 bits, the depth AppendKittyImage is given.
  for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i)
    for (int k = 0; k < 3; ++k) rgb[size_t(i) * 3 + k] = Widen6(palette[pixels[i] * 3 + k]);
  return rgb;
}

}  // namespace

PictureProtocol ChoosePictureProtocol(const TerminalAbilities& abilities) {
  // The order is the preference: a terminal that reports both protocols gets Kitty.
  if (abilities.kittyGraphics) return PictureProtocol::Kitty;
  if (abilities.sixel) return PictureProtocol::Sixel;
  return PictureProtocol::HalfBlocks;
}

CellShape PictureCellShape(const TerminalAbilities& abilities) {
  // One unknown side discards both, since a reported width paired with the usual height would give
  // a shape that no terminal has.
  if (abilities.cellWidth <= 0 || abilities.cellHeight <= 0) return CellShape{};
  return CellShape{abilities.cellWidth, abilities.cellHeight};
}

void PictureMode(PictureProtocol protocol, std::string* on, std::string* off) {
  // Cleared first, so that a protocol with nothing to switch leaves empty strings whatever the
  // caller passed in.
  on->clear();
  off->clear();
  switch (protocol) {
    case PictureProtocol::HalfBlocks: break;
    case PictureProtocol::Kitty: AppendKittyDelete(off); break;
    case PictureProtocol::Sixel:
      *on = "\x1b[?8452h";  // after an image the cursor stays on its last row, right of it
      *off = "\x1b[?8452l";
      break;
  }
}

void AppendPicture(PictureProtocol protocol, const uint8_t* pixels, const uint8_t* palette, int columns, int rows,
                   const TerminalAbilities& abilities, WriterState* state, std::string* out) {
  // Half blocks are ordinary cells, composed into the frame by ComposeGraphics, so there are no
  // image bytes to add.
  if (protocol == PictureProtocol::HalfBlocks) return;
  CellArea area = PictureCells(columns, rows, PictureCellShape(abilities));
  char move[24];
  // The area counts from 0 and the cursor command from 1: an area at row 0, column 10 gives ESC
  // [1;11H.
  int n = std::snprintf(move, sizeof move, "\x1b[%d;%dH", area.top + 1, area.left + 1);
  out->append(move, size_t(n));
  if (protocol == PictureProtocol::Kitty) {
    std::vector<uint8_t> rgb = PictureRgb(pixels, palette);
    AppendKittyImage(rgb.data(), kGraphicsWidth, kGraphicsHeight, area.columns, area.rows, out);
  } else {
    int width = 0, height = 0;
    SixelSize(area.columns, area.rows, abilities.cellWidth, abilities.cellHeight, &width, &height);
    AppendSixelImage(pixels, palette, width, height, out);
  }
  // No cell has row or column -1, so the position held from before the image cannot be taken for
  // the cursor's present one.
  state->row = state->col = -1;
  state->doubtful = false;
}

namespace {

// The raster's colours as palette indices (768 bytes of 6-bit components
// in palette); false where it holds more than 256 colours.
bool IndexColours(const Picture& raster, std::vector<uint8_t>* pixels, std::vector<uint8_t>* palette) {
  pixels->resize(size_t(raster.width) * raster.height);
  palette->assign(768, 0);
  std::vector<uint32_t> seen;
  // A packed colour takes 24 bits, so this start value matches none and the first pixel always
  // goes through the search.
  uint32_t lastRgb = UINT32_MAX;  // the pixel before's colour and index: runs of one colour are the rule
  uint8_t lastIndex = 0;
  for (size_t i = 0; i < pixels->size(); ++i) {
    const uint8_t* p = raster.rgb.data() + i * 3;
    uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    if (rgb == lastRgb) {
      (*pixels)[i] = lastIndex;
      continue;
    }
    size_t k = 0;
    while (k < seen.size() && seen[k] != rgb) ++k;
    if (k == seen.size()) {
      // The 257th distinct colour ends the search here, which keeps every index within a byte and
      // the palette within its 768 bytes.
      if (k == 256) return false;
      seen.push_back(rgb);
      // Drops the low two bits: 170 becomes 42. Colours are told apart by their full 8 bits, so
      // two that differ only in those low bits take separate entries with equal values.
      for (int c = 0; c < 3; ++c) (*palette)[k * 3 + c] = uint8_t(p[c] >> 2);  // the text colours' 6 bits
    }
    (*pixels)[i] = lastIndex = uint8_t(k);
    lastRgb = rgb;
  }
  return true;
}

}  // namespace

// The image is built apart and appended last, so every return of false leaves out as it was and
// the caller can show the screen another way.
bool AppendScreenPicture(PictureProtocol protocol, Aspect aspect, int columns, int rows,
                         const TerminalAbilities& abilities, std::string* out) {
  if (protocol == PictureProtocol::HalfBlocks) return false;
  // A sixel image is sized in pixels, which needs the real cell size; Kitty is given a size in
  // cells, so for it the usual shape will do.
  if (protocol == PictureProtocol::Sixel && (abilities.cellWidth <= 0 || abilities.cellHeight <= 0)) return false;
  Picture raster;
  std::string why;
  if (!RasterScreen(&raster, &why)) return false;
  CellShape cell = PictureCellShape(abilities);
  // The terminal is measured in pixels here, columns and rows times the cell's sides, and the
  // result is turned back into cells below.
  DisplayArea a = PlaceDisplay(raster.width, raster.height, aspect, columns * cell.width, rows * cell.height);
  if (a.width <= 0 || a.height <= 0) return false;
  // The area in whole cells, within the terminal.
  int left = std::min(a.x / cell.width, columns - 1), top = std::min(a.y / cell.height, rows - 1);
  // Rounded to the nearest cell: 725 pixels in cells 9 wide give (725 + 4) / 9 = 81. As left is at
  // most columns - 1, the upper bound never falls below 1, which std::clamp requires.
  int across = std::clamp((a.width + cell.width / 2) / cell.width, 1, columns - left);
  int down = std::clamp((a.height + cell.height / 2) / cell.height, 1, rows - top);
  std::string image;
  if (protocol == PictureProtocol::Kitty) {
    std::string png;
    // When PNG is unavailable or the encoding fails, the same raster goes out as plain RGB, so the
    // reason in why is not reported.
    if (PngAvailable() && EncodePng(raster, &png, &why)) AppendKittyPng(png, across, down, &image);
    else AppendKittyImage(raster.rgb.data(), raster.width, raster.height, across, down, &image);
  } else {
    std::vector<uint8_t> pixels, palette;
    if (!IndexColours(raster, &pixels, &palette)) return false;
    int width = std::min(a.width, kLargestSixelSide), height = WholeSixelBands(std::min(a.height, kLargestSixelSide));
    AppendSixelPixels(pixels.data(), raster.width, raster.height, palette.data(), width, height, &image);
  }
  char move[24];
  int n = std::snprintf(move, sizeof move, "\x1b[%d;%dH", top + 1, left + 1);
  out->append(move, size_t(n)).append(image);
  return true;
}

void AppendPictureErase(PictureProtocol protocol, std::string* out) {
  switch (protocol) {
    case PictureProtocol::HalfBlocks: break;
    case PictureProtocol::Kitty: AppendKittyDelete(out); break;
    // The attributes are reset first because many terminals clear with the current background
    // colour. The clear takes the text along with the image, so the whole screen has to be written
    // again afterwards.
    case PictureProtocol::Sixel: out->append("\x1b[0m\x1b[2J"); break;
  }
}

// A Kitty image is kept apart from the text cells, so writing over it does not remove it; it has
// to be deleted.
bool PictureErasedBeforeRedraw(PictureProtocol protocol) { return protocol == PictureProtocol::Kitty; }
