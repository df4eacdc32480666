// Box frames: a frame of box-drawing characters around a blank inside, then
// an optional second pass that redraws two adjoining edges in a brighter
// attribute for a raised or sunken look.
#include "dialogs/frame.h"

#include <string>

#include "screen/textscreen.h"

namespace {

// FrameChars: the pieces of the four line styles, code page 437. The top and
// bottom edges share one horizontal piece, both sides one vertical piece.
struct FramePieces {
  char topLeft;      // first cell of the top line
  char horizontal;   // the top and bottom lines between the corners
  char topRight;     // last cell of the top line
  char side;         // first and last cell of each middle line
  char bottomLeft;   // first cell of the bottom line
  char bottomRight;  // last cell of the bottom line
};

// clang-format off
constexpr FramePieces kFrameChars[4] = {
    // top-left  top/bottom  top-right  sides    bottom-left  bottom-right
    {'\xDA',     '\xC4',     '\xBF',    '\xB3',  '\xC0',      '\xD9'},  // 1 single
    {'\xC9',     '\xCD',     '\xBB',    '\xBA',  '\xC8',      '\xBC'},  // 2 double
    {'\xD6',     '\xC4',     '\xB7',    '\xBA',  '\xD3',      '\xBD'},  // 3 double sides
    {'\xD5',     '\xCD',     '\xB8',    '\xB3',  '\xD4',      '\xBE'},  // 4 double top and bottom
};
// clang-format on

// Which part of a frame line the second pass redraws.
enum class Piece {
  Head,   // every character but the last, from the line's first column
  Tail,   // every character but the first, from the line's second column
  First,  // the first character alone
  Last,   // the last character alone
};

// The second pass of shades 1 to 4: what it redraws of each line, in the
// order top line, each middle line, bottom line.
struct ShadePass {
  Piece top;     // of the top line
  Piece middle;  // of every middle line
  Piece bottom;  // of the bottom line
};

// clang-format off
constexpr ShadePass kShadePasses[4] = {
    // top          middle        bottom
    {Piece::Head,  Piece::First, Piece::First},  // 1 top and left: raised
    {Piece::Last,  Piece::Last,  Piece::Tail},   // 2 right and bottom: sunken
    {Piece::Tail,  Piece::Last,  Piece::Last},   // 3 top and right
    {Piece::First, Piece::First, Piece::Head},   // 4 left and bottom
};
// clang-format on

// The three lines of a box, each width characters.
struct FrameLines {
  std::string top;     // top-left, width - 2 horizontal pieces, top-right
  std::string middle;  // side, width - 2 spaces, side
  std::string bottom;  // bottom-left, width - 2 horizontal pieces, bottom-right
};

FrameLines BuildFrameLines(int lineStyle, int width) {
  FrameLines lines;
  if (lineStyle < 1 || lineStyle > 4) {
    lines.top = lines.middle = lines.bottom = std::string(size_t(width), ' ');
    return lines;
  }
  const FramePieces& f = kFrameChars[lineStyle - 1];
  size_t inner = size_t(width - 2);
  lines.top = f.topLeft + std::string(inner, f.horizontal) + f.topRight;
  lines.middle = f.side + std::string(inner, ' ') + f.side;
  lines.bottom = f.bottomLeft + std::string(inner, f.horizontal) + f.bottomRight;
  return lines;
}

// The attribute of the second pass: 112 gives 127, any other sets the three
// low foreground bits (a negative attr stays negative: characters only).
int16_t BrightAttr(int16_t attr) { return attr == 112 ? int16_t(127) : int16_t(attr | 7); }

// Writes one piece of a line whose first character stands at (row, col).
void PutPiece(int row, int col, const std::string& line, Piece piece, int16_t attr) {
  size_t n = line.size();
  switch (piece) {
    case Piece::Head: PutText(int16_t(row), int16_t(col), line.substr(0, n - 1), attr); break;
    case Piece::Tail: PutText(int16_t(row), int16_t(col + 1), line.substr(1), attr); break;
    case Piece::First: PutText(int16_t(row), int16_t(col), line.substr(0, 1), attr); break;
    case Piece::Last: PutText(int16_t(row), int16_t(col + int(n) - 1), line.substr(n - 1), attr); break;
  }
}

}  // namespace

void DrawFrame(int16_t row, int16_t col, int16_t height, int16_t width, int16_t style, int16_t attr) {
  if (width <= 2 || height <= 1) return;
  // Division truncating towards zero: a negative p - 1 gives a remainder of
  // 0 or below, so a line style of 1 or of 0, -1, -2 (spaces only).
  int lineStyle = (style - 1) % 4 + 1;
  int shade = (style - 1) / 4;
  FrameLines lines = BuildFrameLines(lineStyle, width);

  int bottomRow = row + height - 1;
  PutText(row, col, lines.top, attr);
  for (int i = 1; i <= height - 2; ++i) PutText(int16_t(row + i), col, lines.middle, attr);
  PutText(int16_t(bottomRow), col, lines.bottom, attr);

  if (shade < 1 || shade > 4) return;
  const ShadePass& pass = kShadePasses[shade - 1];
  int16_t bright = BrightAttr(attr);
  PutPiece(row, col, lines.top, pass.top, bright);
  for (int i = 1; i <= height - 2; ++i) PutPiece(row + i, col, lines.middle, pass.middle, bright);
  PutPiece(bottomRow, col, lines.bottom, pass.bottom, bright);
}
