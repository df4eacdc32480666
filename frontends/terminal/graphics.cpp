// The picture in an image protocol: the choice, the place and the bytes.
#include "frontends/terminal/graphics.h"

#include <cstdio>
#include <vector>

#include "platform/pc.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/sixel.h"
#include "tables/vga.h"

namespace {

// The picture as 24-bit RGB, row after row.
std::vector<uint8_t> PictureRgb(const uint8_t* pixels, const uint8_t* palette) {
  std::vector<uint8_t> rgb(size_t(kGraphicsWidth) * kGraphicsHeight * 3);
  for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i)
    for (int k = 0; k < 3; ++k) rgb[size_t(i) * 3 + k] = Widen6(palette[pixels[i] * 3 + k]);
  return rgb;
}

}  // namespace

PictureProtocol ChoosePictureProtocol(const TerminalAbilities& abilities) {
  if (abilities.kittyGraphics) return PictureProtocol::Kitty;
  if (abilities.sixel) return PictureProtocol::Sixel;
  return PictureProtocol::HalfBlocks;
}

CellShape PictureCellShape(const TerminalAbilities& abilities) {
  if (abilities.cellWidth <= 0 || abilities.cellHeight <= 0) return CellShape{};
  return CellShape{abilities.cellWidth, abilities.cellHeight};
}

void PictureMode(PictureProtocol protocol, std::string* on, std::string* off) {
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
  if (protocol == PictureProtocol::HalfBlocks) return;
  CellArea area = PictureCells(columns, rows, PictureCellShape(abilities));
  char move[24];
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
  state->row = state->col = -1;
  state->doubtful = false;
}

void AppendPictureErase(PictureProtocol protocol, std::string* out) {
  switch (protocol) {
    case PictureProtocol::HalfBlocks: break;
    case PictureProtocol::Kitty: AppendKittyDelete(out); break;
    case PictureProtocol::Sixel: out->append("\x1b[0m\x1b[2J"); break;
  }
}

bool PictureErasedBeforeRedraw(PictureProtocol protocol) { return protocol == PictureProtocol::Kitty; }
