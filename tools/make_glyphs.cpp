// make_glyphs: writes the installed VGA font's glyph table (as the window
// reads it) into the compact file that the web page embeds.
//   make_glyphs OUTPUT
#include <cstdio>
#include <string>

#include "render/vgafont.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_glyphs OUTPUT\n", stderr);
    return 2;
  }
  std::string error;
  const VgaFont* font = InstalledVgaFont(&error);
  if (!font || !WriteGlyphTable(argv[1], *font, &error)) {
    std::fprintf(stderr, "make_glyphs: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
