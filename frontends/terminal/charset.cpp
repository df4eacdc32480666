// Code page 437 in ASCII and the line-drawing set, laid out as the code
// page's chart, 16 rows of 16: each byte's stand-in, and whether it is a
// letter of the line-drawing set (L) or plain ASCII (.). Double lines become
// single ones, which the set has; the shades its checkerboard.
#include "frontends/terminal/charset.h"

#include "tables/cp437.h"

namespace {

// clang-format off
constexpr char kStandIn[16][17] = {
  /* 0_ */ " @@*`**.#o#mfdd*",
  /* 1_ */ "><|!PS_|^v><L-^v",
  /* 2_ */ " !\"#$%&'()*+,-./",
  /* 3_ */ "0123456789:;<=>?",
  /* 4_ */ "@ABCDEFGHIJKLMNO",
  /* 5_ */ "PQRSTUVWXYZ[\\]^_",
  /* 6_ */ "`abcdefghijklmno",
  /* 7_ */ "pqrstuvwxyz{|}~^",
  /* 8_ */ "CueaaaaceeeiiiAA",
  /* 9_ */ "EaAooouuyOUc}YPf",
  /* A_ */ "aiounNao?--24!<>",
  /* B_ */ "aaaxuuukkuxkjjjk",
  /* C_ */ "mvwtqnttmlvwtqnv",
  /* D_ */ "vwwmmllnnjl#    ",
  /* E_ */ "aBG{SsutFTOd8fen",
  /* F_ */ "=gzy()/=f~~vn2# ",
};
constexpr char kSet[16][17] = {
  /* 0_ */ "....L...........",
  /* 1_ */ "................",
  /* 2_ */ "................",
  /* 3_ */ "................",
  /* 4_ */ "................",
  /* 5_ */ "................",
  /* 6_ */ "................",
  /* 7_ */ "................",
  /* 8_ */ "................",
  /* 9_ */ "............L...",
  /* A_ */ "................",
  /* B_ */ "LLLLLLLLLLLLLLLL",
  /* C_ */ "LLLLLLLLLLLLLLLL",
  /* D_ */ "LLLLLLLLLLL.....",
  /* E_ */ "...L............",
  /* F_ */ ".LLL....LLL.....",
};
// clang-format on

}  // namespace

char NarrowGlyph(char32_t glyph, bool* lineDrawing) {
  *lineDrawing = false;
  if (glyph >= 0x20 && glyph < 0x7F) return char(glyph);
  int b = Cp437ByteOf(glyph);
  if (b < 0) return '?';
  *lineDrawing = kSet[b >> 4][b & 15] == 'L';
  return kStandIn[b >> 4][b & 15];
}
