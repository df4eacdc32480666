// The frame composer: the text page, the picture in half blocks, the message
// of a terminal too small, and the changed range of each row.
#include "frontends/terminal/frame.h"

#include <algorithm>

#include "frontends/terminal/dither.h"
#include "tables/cp437.h"
#include "platform/pc.h"

namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';

Rgb PaletteColour(const uint8_t* palette, uint8_t index) {
  const uint8_t* e = palette + index * 3;
  return Rgb{Widen6(e[0]), Widen6(e[1]), Widen6(e[2])};
}

// The nearest whole number to a / b, for a >= 0 and b > 0.
int64_t Nearest(int64_t a, int64_t b) { return (2 * a + b) / (2 * b); }

// The picture scaled into the half-block pixels: the average colour of the
// source pixels under target pixel x, y.
Rgb AveragePixel(const uint8_t* pixels, const uint8_t* palette, const PictureArea& a, int x, int y) {
  int x0 = x * kGraphicsWidth / a.width, x1 = std::max(x0 + 1, (x + 1) * kGraphicsWidth / a.width);
  int y0 = y * kGraphicsHeight / a.height, y1 = std::max(y0 + 1, (y + 1) * kGraphicsHeight / a.height);
  unsigned r = 0, g = 0, b = 0, n = 0;
  for (int sy = y0; sy < y1; ++sy) {
    for (int sx = x0; sx < x1; ++sx) {
      Rgb c = PaletteColour(palette, pixels[sy * kGraphicsWidth + sx]);
      r += c.r, g += c.g, b += c.b, ++n;
    }
  }
  return Rgb{uint8_t((r + n / 2) / n), uint8_t((g + n / 2) / n), uint8_t((b + n / 2) / n)};
}

constexpr char32_t kLowerHalfBlock = U'\u2584', kFullBlock = U'\u2588';

// A text cell as the monochrome display shows its attribute.
Cell MonoCell(uint8_t ch, uint8_t attr) {
  Cell c{kCp437[ch], kTextColours[7], kTextColours[0], (attr & 0x80) != 0};
  if ((attr & 0x77) == 0x00) return Cell{U' ', kTextColours[7], kTextColours[0], false};  // invisible
  if ((attr & 0x77) == 0x70) {                                                            // reverse video
    c.fg = kTextColours[0];
    c.bg = kTextColours[7];
    return c;
  }
  if (attr & 0x08) c.fg = kTextColours[15];
  c.underline = (attr & 0x07) == 0x01;
  return c;
}

// Whether a colour counts as lit on a monochrome display.
bool Lit(Rgb c) { return c.r * 299 + c.g * 587 + c.b * 114 >= 128 * 1000; }

// The glyphs that show nothing but the background.
bool BlankCharacter(uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

// Whether the text page's row shows nothing: blanks in one background.
bool EmptyTextRow(const uint8_t* page, int row) {
  const uint8_t* cells = page + row * kTextColumns * 2;
  for (int col = 0; col < kTextColumns; ++col)
    if (!BlankCharacter(cells[col * 2]) || ((cells[col * 2 + 1] ^ cells[1]) & 0x70) != 0) return false;
  return true;
}

// The text broken into lines of at most width characters at its spaces, a
// word longer than the width broken where it reaches it.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  width = std::max(width, 1);
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && int(line.size() + 1 + word.size()) <= width) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    for (; int(word.size()) > width; word.erase(0, size_t(width))) lines.push_back(word.substr(0, size_t(width)));
    line = word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void PlaceFrame(Frame* frame, int columns, int rows) {
  CellArea a = FrameCells(columns, rows);
  ClearFrame(frame, a.columns, a.rows);
  frame->left = a.left;
  frame->top = a.top;
  frame->rightEdge = a.left + a.columns == columns;
  frame->bottomEdge = a.top + a.rows == rows;
}

CellArea FrameCells(int columns, int rows) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  int width = std::min(columns, kLargestFrameColumns), height = std::min(rows, kLargestFrameRows);
  return CellArea{(columns - width) / 2, (rows - height) / 2, width, height};
}

void ClearFrame(Frame* frame, int width, int height) {
  frame->width = std::max(width, 0);
  frame->height = std::max(height, 0);
  frame->left = frame->top = 0;
  frame->rightEdge = frame->bottomEdge = true;
  frame->cells.assign(size_t(frame->width) * frame->height, Cell{U' ', Rgb{0xAA, 0xAA, 0xAA}, Rgb{0, 0, 0}, false});
}

bool FitsTextPage(int width, int height) { return width >= kTextColumns && height >= kTextRows; }

int FirstTextRow(const uint8_t* page, int width, int height) {
  if (width < kTextColumns || height < kTextRows - 1) return -1;
  if (height >= kTextRows || EmptyTextRow(page, kTextRows - 1)) return 0;
  return EmptyTextRow(page, 0) ? 1 : -1;
}

void ComposeTextPage(const uint8_t* page, Frame* frame, int firstRow, bool mono) {
  int rows = std::min(kTextRows - firstRow, frame->height);
  if (frame->width < kTextColumns || firstRow < 0 || rows < kTextRows - 1) return;
  int top = (frame->height - rows) / 2 - firstRow, left = (frame->width - kTextColumns) / 2;
  for (int row = firstRow; row < firstRow + rows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      uint8_t ch = page[(row * kTextColumns + col) * 2], attr = page[(row * kTextColumns + col) * 2 + 1];
      AttributeColours colours = ColoursOfAttribute(attr);
      frame->At(top + row, left + col) = mono ? MonoCell(ch, attr)
                                              : Cell{kCp437[ch], colours.fg, colours.bg, colours.blink};
    }
  }
}

void ComposeGraphics(const uint8_t* pixels, const uint8_t* palette, Frame* frame, CellShape cell, ColourDepth depth) {
  if (frame->width == 0 || frame->height == 0) return;
  PictureArea area = FitPicture(frame->width, frame->height, cell);
  std::vector<Rgb> shown(size_t(area.width) * area.height);
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) shown[size_t(y) * area.width + x] = AveragePixel(pixels, palette, area, x, y);
  DitherPixels(&shown, area.width, area.height, depth);
  // The pixel at the frame's column and pixel row; black outside the area.
  auto at = [&](int col, int pixelRow) {
    int x = col - area.left, y = pixelRow - area.top;
    if (x < 0 || y < 0 || x >= area.width || y >= area.height) return Rgb{0, 0, 0};
    return shown[size_t(y) * area.width + x];
  };
  for (int row = 0; row < frame->height; ++row) {
    if (row * 2 + 1 < area.top || row * 2 >= area.top + area.height) continue;  // above or below: blank
    for (int col = area.left; col < area.left + area.width; ++col) {
      Rgb top = at(col, row * 2), bottom = at(col, row * 2 + 1);
      if (depth == ColourDepth::Mono) {
        const char32_t glyphs[2][2] = {{U' ', kLowerHalfBlock}, {kUpperHalfBlock, kFullBlock}};
        frame->At(row, col).glyph = glyphs[Lit(top)][Lit(bottom)];
      } else {
        frame->At(row, col) = Cell{kUpperHalfBlock, top, bottom, false};
      }
    }
  }
}

PictureArea FitPicture(int columns, int rows, CellShape cell) {
  // A 4:3 area, as the 320x200 screen showed on its monitor, as large as
  // fits: w columns of cell.width pixels by h half rows of cell.height / 2
  // show 4:3 where 3 * w * cell.width = 2 * h * cell.height.
  int pixelRows = rows * 2;
  int64_t cw = std::max(cell.width, 1), ch = std::max(cell.height, 1);
  int width = int(std::min<int64_t>(columns, Nearest(int64_t(pixelRows) * 2 * ch, 3 * cw)));
  int height = int(std::min<int64_t>(pixelRows, Nearest(int64_t(width) * 3 * cw, 2 * ch)));
  width = std::max(width, 1);
  height = std::max(height, 1);
  return PictureArea{width, height, (columns - width) / 2, (pixelRows - height) / 2};
}

CellArea PictureCells(int columns, int rows, CellShape cell) {
  CellArea frame = FrameCells(std::max(columns, 1), std::max(rows, 1));
  // c columns by r rows show 4:3 where 3 * c * cell.width = 4 * r * cell.height.
  int64_t cw = std::max(cell.width, 1), ch = std::max(cell.height, 1);
  int r = frame.rows, c = int(Nearest(int64_t(r) * 4 * ch, 3 * cw));
  if (c > frame.columns) {
    c = frame.columns;
    r = int(std::min<int64_t>(frame.rows, Nearest(int64_t(c) * 3 * cw, 4 * ch)));
  }
  c = std::max(c, 1);
  r = std::max(r, 1);
  return CellArea{frame.left + (frame.columns - c) / 2, frame.top + (frame.rows - r) / 2, c, r};
}

int MessageLines(const std::string& text, int width) { return int(WrapWords(text, width).size()); }

void ComposeMessage(const std::string& text, Frame* frame) {
  if (frame->width == 0 || frame->height == 0) return;
  std::vector<std::string> lines = WrapWords(text, frame->width);
  int shown = std::min<int>(int(lines.size()), frame->height);
  int top = (frame->height - shown + 1) / 2;
  for (int i = 0; i < shown; ++i) {
    const std::string& line = lines[size_t(i)];
    int left = (frame->width - int(line.size())) / 2;
    for (size_t k = 0; k < line.size(); ++k) frame->At(top + i, left + int(k)).glyph = char32_t(uint8_t(line[k]));
  }
}

int RowsNeeded(const uint8_t* page) {
  return FirstTextRow(page, kTextColumns, kTextRows - 1) >= 0 ? kTextRows - 1 : kTextRows;
}

void ComposeSizeMessage(int columns, int rows, int rowsNeeded, Frame* frame) {
  std::string size = std::to_string(columns) + "x" + std::to_string(rows);
  std::string need = std::to_string(kTextColumns) + "x" + std::to_string(rowsNeeded);
  const std::string forms[] = {
      "bcnews needs " + need + " for this screen; this terminal is " + size + ". Esc goes back, Ctrl+C quits",
      "needs " + need + "; is " + size + "; Esc: back, Ctrl+C: quit", "needs " + need + "; Ctrl+C quits",
      "needs " + need, need};
  // The first form that fits with no word broken.
  auto fits = [&](const std::string& text) {
    size_t word = 0, longest = 0;
    for (char c : text) longest = std::max(longest, word = c == ' ' ? 0 : word + 1);
    return int(longest) <= frame->width && MessageLines(text, frame->width) <= frame->height;
  };
  for (const std::string& text : forms) {
    if (fits(text) || &text == &forms[4]) {
      ComposeMessage(text, frame);
      return;
    }
  }
}

void FindChanges(const Frame& last, const Frame& next, std::vector<RowChange>* rows) {
  rows->assign(size_t(next.height), RowChange{});
  bool all = last.width != next.width || last.height != next.height;
  for (int row = 0; row < next.height; ++row) {
    RowChange& change = (*rows)[row];
    if (all) {
      change = RowChange{0, next.width - 1};
      continue;
    }
    int first = 0, lastCol = next.width - 1;
    while (first < next.width && last.At(row, first) == next.At(row, first)) ++first;
    if (first == next.width) continue;
    while (lastCol > first && last.At(row, lastCol) == next.At(row, lastCol)) --lastCol;
    change = RowChange{first, lastCol};
  }
}
