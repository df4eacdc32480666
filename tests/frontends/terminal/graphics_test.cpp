// The picture at full resolution: the graphics protocol's commands decoded
// back to pixels, sixel images decoded by a small decoder of their own, and
// the front-end on a pseudo-terminal sending, resending and erasing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/pc.h"
#include "frontends/terminal/abilities.h"
#include "frontends/terminal/frame.h"
#include "frontends/terminal/graphics.h"
#include "frontends/terminal/keydecoder.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/sixel.h"
#include "frontends/terminal/terminal.h"
#include "render/vgafont.h"
#include "tables/vga.h"
#include "tests/frontends/terminal/pty_child.h"
#include "tests/frontends/terminal/vt_model.h"

namespace {

constexpr int kPixels = kGraphicsWidth * kGraphicsHeight;

// A screen with every colour, long runs and noise, and a palette whose
// entries are all different (some the same colour twice).
struct TestPicture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kGraphicsBytes);
  std::vector<uint8_t> palette = std::vector<uint8_t>(768);
};

TestPicture MakePicture() {
  TestPicture p;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      p.pixels[y * kGraphicsWidth + x] = y < 60 ? uint8_t(x / 40 + y / 10 * 8) : y < 130 ? uint8_t(next()) : uint8_t(x);
  for (int i = 0; i < 768; ++i) p.palette[i] = uint8_t((i * 37 + i / 3) % 64);
  p.palette[255 * 3] = p.palette[254 * 3], p.palette[255 * 3 + 1] = p.palette[254 * 3 + 1];
  p.palette[255 * 3 + 2] = p.palette[254 * 3 + 2];
  return p;
}

Rgb Colour(const TestPicture& p, int index) {
  return Rgb{Widen6(p.palette[index * 3]), Widen6(p.palette[index * 3 + 1]), Widen6(p.palette[index * 3 + 2])};
}

// ---- the choice

TEST(PictureProtocol, TheGraphicsProtocolFirstThenSixelThenHalfBlocksAndTheCellSizeFromItsReport) {
  struct Case {
    const char* replies;
    PictureProtocol protocol;
    int cellWidth, cellHeight;  // 0: unknown
  };
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;4c", PictureProtocol::Kitty, 10, 20},
      {"\x1b[6;16;8t\x1b[?62;4c", PictureProtocol::Sixel, 8, 16},
      {"\x1b[?62;22c", PictureProtocol::HalfBlocks, 0, 0},
      {"\x1b[6;0;0t\x1b[?4c", PictureProtocol::HalfBlocks, 0, 0},   // no size; 4 as the class is no sixel
      {"\x1b[4;400;800t\x1b[?1;4c", PictureProtocol::Sixel, 0, 0},  // the window's size is not the cell's
      {"\x1b[6;9999;8t\x1b[?1;4c", PictureProtocol::Sixel, 0, 0},   // implausible
  };
  for (const Case& c : cases) {
    std::string replies = c.replies;
    KeyDecoder d;
    std::vector<InputEvent> events;
    DecodeBytes(&d, replies.data(), replies.size(), &events);
    TerminalAbilities a;
    for (const InputEvent& e : events) {
      ASSERT_EQ(e.kind, InputKind::Reply) << "no key from a reply";
      ApplyReply(e.reply, &a);
    }
    EXPECT_EQ(ChoosePictureProtocol(a), c.protocol) << replies.substr(1);
    EXPECT_EQ(a.cellWidth, c.cellWidth) << replies.substr(1);
    EXPECT_EQ(a.cellHeight, c.cellHeight) << replies.substr(1);
  }
}

// The shape the picture shows in, width over height, for cells of that
// size: in half blocks (a pixel row half a cell high), as an image over its
// cells (the graphics protocol), and as a sixel image of its own pixels.
TEST(PictureBox, ThePictureShows43InCellsOfEveryCommonShape) {
  const CellShape cells[] = {{6, 13}, {8, 16}, {9, 20}, {10, 22}, {7, 15}, {12, 24}};
  const std::pair<int, int> terminals[] = {{80, 25}, {80, 24}, {100, 30}, {132, 43}, {200, 50}, {60, 40}, {320, 120}};
  for (CellShape cell : cells) {
    for (auto [columns, rows] : terminals) {
      SCOPED_TRACE(std::to_string(cell.width) + "x" + std::to_string(cell.height) + " cells, " +
                   std::to_string(columns) + "x" + std::to_string(rows));
      PictureArea half = FitPicture(columns, rows, cell);
      EXPECT_NEAR(double(half.width) * cell.width / (half.height * cell.height / 2.0), 4.0 / 3, 0.04);
      EXPECT_TRUE(half.width == columns || half.height >= rows * 2 - 1) << "as large as fits";
      CellArea box = PictureCells(columns, rows, cell);
      EXPECT_NEAR(double(box.columns) * cell.width / (box.rows * cell.height), 4.0 / 3, 0.04);
      EXPECT_LE(std::abs(box.columns - half.width), 1) << "the image where the half blocks would be";
      EXPECT_LE(box.left + box.columns, columns);
      EXPECT_LE(box.top + box.rows, rows);
      int width = 0, height = 0;
      SixelSize(box.columns, box.rows, cell.width, cell.height, &width, &height);
      EXPECT_NEAR(double(width) / height, 4.0 / 3, 0.04);
      EXPECT_LE(width, box.columns * cell.width);
      EXPECT_LE(height, box.rows * cell.height);
    }
  }
  // The terminal's cell size is what shapes the picture; without one, the usual cell.
  TerminalAbilities a;
  EXPECT_EQ(PictureCellShape(a).width, kUsualCellWidth);
  a.cellWidth = 6, a.cellHeight = 13;
  EXPECT_EQ(PictureCells(80, 25, PictureCellShape(a)).columns, 72);
}

// ---- the graphics protocol

std::vector<uint8_t> DecodeBase64(const std::string& text) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    if (c == '=' || !at || c == 0) break;
    bits = bits << 6 | uint32_t(at - digits);
    if ((count += 6) >= 8) bytes.push_back(uint8_t(bits >> (count -= 8)));
  }
  return bytes;
}

struct KittyCommand {
  std::map<std::string, std::string> keys;  // key=value pairs before the payload
  std::string payload;                      // base64
};

// Pre: the bytes are commands only (APC G ... ST), perhaps after a cursor move.
std::vector<KittyCommand> KittyCommands(const std::string& bytes) {
  std::vector<KittyCommand> commands;
  for (size_t at = bytes.find("\x1b_G"); at != std::string::npos; at = bytes.find("\x1b_G", at)) {
    size_t end = bytes.find("\x1b\\", at);
    if (end == std::string::npos) break;
    std::string body = bytes.substr(at + 3, end - at - 3);
    KittyCommand c;
    size_t semi = body.find(';');
    std::string keys = body.substr(0, semi);
    if (semi != std::string::npos) c.payload = body.substr(semi + 1);
    for (size_t k = 0; k < keys.size();) {
      size_t comma = keys.find(',', k);
      if (comma == std::string::npos) comma = keys.size();
      std::string pair = keys.substr(k, comma - k);
      size_t eq = pair.find('=');
      if (eq != std::string::npos) c.keys[pair.substr(0, eq)] = pair.substr(eq + 1);
      k = comma + 1;
    }
    commands.push_back(c);
    at = end;
  }
  return commands;
}

TEST(KittyImage, Base64PadsTheLastOneOrTwoBytes) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
  };
  for (const auto& [in, expected] : cases) {
    std::string out;
    AppendBase64(reinterpret_cast<const uint8_t*>(in), std::strlen(in), &out);
    EXPECT_EQ(out, expected) << in;
  }
}

TEST(KittyImage, ThePayloadIsThePictureInRgbSentInChunksOverThePicturesCells) {
  const TestPicture p = MakePicture();
  std::vector<uint8_t> expected;
  for (int i = 0; i < kPixels; ++i) {
    Rgb c = Colour(p, p.pixels[i]);
    expected.insert(expected.end(), {c.r, c.g, c.b});
  }
  TerminalAbilities a;
  a.kittyGraphics = true;
  for (auto [columns, rows] :
       std::vector<std::pair<int, int>>{{80, 25}, {100, 30}, {81, 40}, {200, 50}, {90, 27}, {80, 35}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    std::string out;
    WriterState state;
    state.row = state.col = 0;
    AppendPicture(ChoosePictureProtocol(a), p.pixels.data(), p.palette.data(), columns, rows, a, &state, &out);
    EXPECT_EQ(state.row, -1);  // the cursor's place is no longer known
    CellArea area = PictureCells(columns, rows);
    EXPECT_EQ(out.rfind("\x1b[" + std::to_string(area.top + 1) + ";" + std::to_string(area.left + 1) + "H\x1b_G", 0),
              0u);
    std::vector<KittyCommand> commands = KittyCommands(out);
    ASSERT_GT(commands.size(), 1u);
    const KittyCommand& first = commands[0];
    EXPECT_EQ(first.keys.at("a"), "T");
    EXPECT_EQ(first.keys.at("f"), "24");
    EXPECT_EQ(first.keys.at("s"), "320");
    EXPECT_EQ(first.keys.at("v"), "200");
    EXPECT_EQ(first.keys.at("c"), std::to_string(area.columns));
    EXPECT_EQ(first.keys.at("r"), std::to_string(area.rows));
    EXPECT_EQ(first.keys.at("i"), std::to_string(kPictureImageId));
    std::string payload;
    for (size_t i = 0; i < commands.size(); ++i) {
      EXPECT_LE(commands[i].payload.size(), kLargestChunk);
      if (i + 1 < commands.size()) {
        EXPECT_EQ(commands[i].payload.size() % 4, 0u);
      }
      EXPECT_EQ(commands[i].keys.at("m"), i + 1 < commands.size() ? "1" : "0") << "command " << i;
      if (i > 0) {
        EXPECT_EQ(commands[i].keys.size(), 1u) << "later chunks carry m alone";
      }
      payload += commands[i].payload;
    }
    ASSERT_EQ(DecodeBase64(payload), expected);
  }
  std::string erase;
  AppendPictureErase(PictureProtocol::Kitty, &erase);
  std::vector<KittyCommand> del = KittyCommands(erase);
  ASSERT_EQ(del.size(), 1u);
  EXPECT_EQ(del[0].keys.at("a"), "d");
  EXPECT_EQ(del[0].keys.at("i"), std::to_string(kPictureImageId));
}

// ---- sixel

struct SixelImage {
  int width = 0, height = 0;   // from the raster attributes
  std::vector<int> registers;  // width * height: the register that drew each pixel; -1 none
  std::map<int, Rgb> colours;  // the registers defined, in 8 bits from their percents
  std::string error;           // empty when the image decoded cleanly
};

int Number(const std::string& s, size_t* i) {
  int v = 0;
  while (*i < s.size() && s[*i] >= '0' && s[*i] <= '9') v = v * 10 + (s[(*i)++] - '0');
  return v;
}

// A small sixel decoder: DCS parameters q, raster attributes, colour
// definitions and selections, repeats, carriage returns and new lines.
SixelImage DecodeSixel(const std::string& bytes) {
  SixelImage img;
  size_t i = bytes.find("\x1bP");
  if (i == std::string::npos) return img.error = "no DCS", img;
  i = bytes.find('q', i);
  size_t end = bytes.find("\x1b\\", i);
  if (i == std::string::npos || end == std::string::npos) return img.error = "no q or ST", img;
  std::string s = bytes.substr(i + 1, end - i - 1);
  int x = 0, y = 0, current = -1;
  auto put = [&](int bits, int count) {
    for (int k = 0; k < count; ++k, ++x)
      for (int b = 0; b < 6; ++b) {
        if (!(bits & (1 << b))) continue;
        if (x >= img.width || y + b >= img.height) return void(img.error = "a pixel outside the image");
        if (current < 0 || !img.colours.count(current)) return void(img.error = "a pixel of no colour");
        img.registers[size_t(y + b) * img.width + x] = current;
      }
  };
  for (size_t k = 0; k < s.size() && img.error.empty();) {
    char c = s[k];
    if (c == '"') {
      ++k;
      int pan = Number(s, &k);
      ++k;
      int pad = Number(s, &k);
      ++k;
      img.width = Number(s, &k);
      ++k;
      img.height = Number(s, &k);
      if (pan != pad) img.error = "pixels not square";
      img.registers.assign(size_t(img.width) * img.height, -1);
    } else if (c == '#') {
      ++k;
      current = Number(s, &k);
      if (k < s.size() && s[k] == ';') {
        ++k;
        if (Number(s, &k) != 2) img.error = "not RGB";
        int v[3];
        for (int& component : v) ++k, component = Number(s, &k);
        img.colours[current] = Rgb{uint8_t((v[0] * 255 + 50) / 100), uint8_t((v[1] * 255 + 50) / 100),
                                   uint8_t((v[2] * 255 + 50) / 100)};
      }
    } else if (c == '!') {
      ++k;
      int count = Number(s, &k);
      if (k >= s.size() || s[k] < '?' || s[k] > '~') return img.error = "a repeat of no sixel", img;
      put(s[k++] - '?', count);
    } else if (c == '$') {
      x = 0, ++k;
    } else if (c == '-') {
      x = 0, y += 6, ++k;
    } else if (c >= '?' && c <= '~') {
      put(c - '?', 1), ++k;
    } else {
      img.error = std::string("an unknown byte ") + std::to_string(int(uint8_t(c)));
    }
  }
  return img;
}

TEST(SixelImage, AtItsOwnSizeEveryPixelIsDrawnByTheRegisterOfItsPaletteIndex) {
  const TestPicture p = MakePicture();
  TerminalAbilities a;
  a.sixel = true;  // no cell size: the usual cell's area, at the picture's own height
  std::string out;
  WriterState state;
  AppendPicture(ChoosePictureProtocol(a), p.pixels.data(), p.palette.data(), 80, 25, a, &state, &out);
  EXPECT_EQ(out.rfind("\x1b[1;4H\x1bP", 0), 0u) << "from the area's first cell";
  EXPECT_EQ(DecodeSixel(out).width, 264);
  out.clear();
  AppendSixelImage(p.pixels.data(), p.palette.data(), kGraphicsWidth, kGraphicsHeight, &out);
  SixelImage img = DecodeSixel(out);
  ASSERT_EQ(img.error, "");
  ASSERT_EQ(img.width, 320);
  ASSERT_EQ(img.height, 200);
  for (int i = 0; i < kPixels; ++i) ASSERT_EQ(img.registers[i], p.pixels[i]) << "pixel " << i % 320 << "," << i / 320;
  EXPECT_EQ(img.colours.size(), 256u);
  for (const auto& [index, colour] : img.colours) {
    Rgb want = Colour(p, index);
    EXPECT_NEAR(colour.r, want.r, 2) << index;
    EXPECT_NEAR(colour.g, want.g, 2) << index;
    EXPECT_NEAR(colour.b, want.b, 2) << index;
  }
  // Only the colours the picture uses become registers.
  TestPicture two;
  for (int i = 0; i < kPixels; ++i) two.pixels[i] = (i / 320) % 7 == 0 ? 9 : 200;
  std::string small;
  AppendSixelImage(two.pixels.data(), two.palette.data(), 320, 200, &small);
  SixelImage twoImg = DecodeSixel(small);
  ASSERT_EQ(twoImg.error, "");
  EXPECT_EQ(twoImg.colours.size(), 2u);
  EXPECT_LT(small.size(), 1500u) << "runs compressed";
}

TEST(SixelImage, AKnownCellSizeScalesThePictureToFillTheCells) {
  struct Case {
    int columns, rows, cellWidth, cellHeight, width, height;
  };
  const Case sizes[] = {
      {66, 25, 0, 0, 264, 198},  // unknown: the picture's own height, in whole bands, at 4:3
      {66, 25, 8, 16, 528, 396},
      {67, 25, 10, 20, 664, 498},  // xterm's 25 rows of 20 pixels: 500 would be padded to 504
      {133, 50, 10, 20, 1328, 996},
      {400, 200, 512, 256, 1360, 1020},  // kept to the largest side
      {40, 25, 8, 16, 320, 240},         // narrower cells than 4:3 needs: the height from the width
      {4, 1, 1, 4, 4, 3},                // less than a band: as it is
  };
  for (const Case& c : sizes) {
    int w = 0, h = 0;
    SixelSize(c.columns, c.rows, c.cellWidth, c.cellHeight, &w, &h);
    EXPECT_EQ(w, c.width) << c.columns << "x" << c.rows;
    EXPECT_EQ(h, c.height) << c.columns << "x" << c.rows;
  }
  // Four quarters of four colours stay four quarters at 8x16 cells.
  TestPicture p;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      p.pixels[y * kGraphicsWidth + x] = uint8_t((x < 160 ? 1 : 2) + (y < 100 ? 0 : 2));
  TerminalAbilities a;
  a.sixel = true;
  a.cellWidth = 8, a.cellHeight = 16;
  std::string out;
  WriterState state;
  AppendPicture(PictureProtocol::Sixel, p.pixels.data(), p.palette.data(), 80, 25, a, &state, &out);
  SixelImage img = DecodeSixel(out);
  ASSERT_EQ(img.error, "");
  ASSERT_EQ(img.width, 528);
  ASSERT_EQ(img.height, 396);
  for (int y = 0; y < 396; ++y)
    for (int x = 0; x < 528; ++x) {
      if (std::abs(x - 264) <= 1 || std::abs(y - 198) <= 1) continue;  // the edges may fall either way
      ASSERT_EQ(img.registers[size_t(y) * 528 + x], (x < 264 ? 1 : 2) + (y < 198 ? 0 : 2)) << x << "," << y;
    }
  EXPECT_EQ(std::count(img.registers.begin(), img.registers.end(), -1), 0);
}

// ---- the front-end on a pseudo-terminal

void ShowText(int row, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    PcPoke(0xB800, uint16_t((row * 80 + i) * 2), uint8_t(text[i]));
    PcPoke(0xB800, uint16_t((row * 80 + i) * 2 + 1), 0x1E);
  }
}

int ReadKey() {
  Registers r;
  r.ax = 0x1000;
  PcKeyboardService(r);
  return r.ax;
}

// The program: the graphics screen with a picture, presented twice
// unchanged, then with one palette entry changed; after a key the text
// screen; after another the end.
[[noreturn]] void PictureProgram() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  TerminalOptions options;
  options.colours = TerminalColours::TrueColour;
  std::string error;
  auto frontEnd = CreateTerminalFrontEnd(options, &error);
  if (!frontEnd) _exit(99);
  PcAttachFrontEnd(frontEnd.get());
  PcReset();
  int status = 0;
  try {
    Registers v;
    v.ax = 0x0013;
    PcVideoService(v);
    for (int i = 0; i < kPixels; ++i) PcGraphicsMemory()[i] = uint8_t(i % 320 < 160 ? 4 : 1);
    for (int i = 0; i < 3; ++i) PcSleepUntil(PcNow() + 5'000'000);
    const uint8_t yellow[3] = {63, 63, 0};
    PcSetDacBlock(4, 1, yellow);
    PcSleepUntil(PcNow() + 5'000'000);
    ReadKey();
    v.ax = 0x0003;
    PcVideoService(v);
    ShowText(0, "text again");
    ReadKey();
  } catch (const PcExit& exit) {
    status = exit.status;
  }
  frontEnd->Close();
  _exit(status);
}

class PicturePty : public testing::Test {
 protected:
  void Start(const std::string& answers, int columns = 80, int rows = 25) {
    pid_ = ForkOnPty(columns, rows, PictureProgram, &master_);
    ASSERT_GE(pid_, 0);
    ASSERT_TRUE(Pump([&] { return output_.find("\x1b[c") != std::string::npos; })) << "no queries";
    ASSERT_EQ(write(master_, answers.data(), answers.size()), ssize_t(answers.size()));
  }
  void TearDown() override {
    if (pid_ > 0 && !ended_) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
    if (master_ >= 0) close(master_);
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void Resize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = uint16_t(columns);
    ws.ws_row = uint16_t(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // Reads what the program writes until done() or ms milliseconds.
  bool Pump(const std::function<bool()>& done, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[65536];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return done();
      output_.append(buf, size_t(n));
    }
    return true;
  }
  // Complete images in the output so far: each begins with start and ends
  // with ST.
  int Images(const std::string& start) const {
    int n = 0;
    for (size_t at = output_.find(start); at != std::string::npos; at = output_.find(start, at + 1))
      n += output_.find(start[1] == 'P' ? "\x1b\\" : "m=0;", at) != std::string::npos;
    return n;
  }
  int WaitEnd() {
    int raw = 0;
    Pump([&] { return waitpid(pid_, &raw, WNOHANG) == pid_; });
    ended_ = true;
    Pump([] { return false; }, 200);  // what it wrote last, up to the terminal's closing
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string output_;
};

TEST_F(PicturePty, ThePictureIsSentOncePerChangeAndRepaintAndTheTextScreenIsWrittenWholeOverIt) {
  struct Case {
    const char* name;
    std::string answers;
    std::string start;        // how an image begins
    std::string erase;        // what takes it off the screen
    std::string mode;         // a mode set for the run, if any
    bool erasedBeforeRedraw;  // a changed picture takes the old one off first
  };
  const Case cases[] = {
      {"graphics protocol", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", "\x1b_Ga=T", "\x1b_Ga=d", "", true},
      {"sixel", "\x1b[6;16;8t\x1b[?62;4;22c", "\x1bP0;1;0q", "\x1b[2J", "\x1b[?8452h", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    master_ = -1, pid_ = -1, ended_ = false;
    output_.clear();
    Start(c.answers);
    // Three presents of one picture, then one with a changed palette.
    ASSERT_TRUE(Pump([&] { return Images(c.start) == 2; }))
        << Images(c.start) << " images in " << output_.size() << " bytes";
    Pump([] { return false; }, 100);  // nothing more comes while it waits
    EXPECT_EQ(Images(c.start), 2);
    size_t first = output_.find(c.start), second = output_.find(c.start, first + 1);
    EXPECT_EQ(output_.find(c.erase, first) < second, c.erasedBeforeRedraw);
    EXPECT_EQ(output_.find("\u2580"), std::string::npos) << "no half blocks";
    if (!c.mode.empty()) {
      EXPECT_NE(output_.find(c.mode), std::string::npos);
    }
    Resize(100, 30);
    ASSERT_TRUE(Pump([&] { return Images(c.start) == 3; }));
    size_t lastImage = output_.rfind(c.start);
    if (c.start[1] == 'P') {
      EXPECT_EQ(DecodeSixel(output_.substr(lastImage)).width, PictureCells(100, 30, CellShape{8, 16}).columns * 8);
    } else {
      EXPECT_EQ(KittyCommands(output_.substr(lastImage))[0].keys.at("c"),
                std::to_string(PictureCells(100, 30).columns));
    }
    Send(" ");
    ASSERT_TRUE(Pump([&] { return output_.find("text", lastImage) != std::string::npos; }));
    Send("q");
    EXPECT_EQ(WaitEnd(), 0);
    // After the erase that follows the last image, every cell is written.
    size_t erase = output_.find(c.erase, lastImage);
    ASSERT_NE(erase, std::string::npos);
    vt::Screen screen(100, 30);
    screen.Apply(output_.substr(0, erase));
    screen.ClearWrites();
    size_t end = output_.rfind("\x1b[2J\x1b[?1049l");  // the screen cleared as the terminal is given back
    ASSERT_NE(end, std::string::npos);
    screen.Apply(output_.substr(erase, end - erase));
    EXPECT_EQ(screen.Text(2, 10, 10), U"text again");
    for (int r = 0; r < 30; ++r)
      for (int col = 0; col < 100; ++col) ASSERT_GE(screen.At(r, col).writes, 1) << r << "," << col;
  }
}

TEST_F(PicturePty, ATerminalTooSmallForTheScreenShowsItWholeAsAnImageInTheDisplayArea) {
  std::string why;
  if (!InstalledVgaFont(&why)) GTEST_SKIP() << "no font for the text page's raster: " << why;
  struct Case {
    const char* name;
    std::string answers;
    std::string start;  // how an image begins
  };
  const Case cases[] = {
      {"graphics protocol", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[?62;4;22c", "\x1b_Ga=T"},
      {"sixel", "\x1b[6;20;9t\x1b[?62;4;22c", "\x1bP0;1;0q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    master_ = -1, pid_ = -1, ended_ = false;
    output_.clear();
    Start(c.answers, 60, 20);
    // The picture, then after a key the text page: each as an image, never the message.
    ASSERT_TRUE(Pump([&] { return Images(c.start) >= 1; }));
    Send(" ");
    ASSERT_TRUE(Pump([&] { return Images(c.start) >= 3; })) << Images(c.start) << " images";
    EXPECT_EQ(output_.find("needs"), std::string::npos) << "no message";
    size_t last = output_.rfind(c.start);
    // 60x20 cells of 9x20 pixels: 540x400, whose 4:3 area is 533x400, 59x20 cells from the first.
    EXPECT_EQ(output_.rfind("\x1b[1;1H", last), last - 6) << "from the area's first cell";
    if (c.start[1] == '_') {
      const KittyCommand first = KittyCommands(output_.substr(last))[0];
      EXPECT_EQ(first.keys.at("c"), "59");
      EXPECT_EQ(first.keys.at("r"), "20");
    } else {
      SixelImage img = DecodeSixel(output_.substr(last));
      EXPECT_EQ(img.error, "");
      EXPECT_EQ(img.width, 533);
      EXPECT_EQ(img.height, 396);
    }
    Send("q");  // the keys act as usual
    EXPECT_EQ(WaitEnd(), 0);
  }
}

}  // namespace
