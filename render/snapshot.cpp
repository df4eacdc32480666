/*
 * Saves the screen now shown as a set of files. WriteSnapshot chooses by screen mode between text
 * with attributes and pixel indices with palette, then adds the picture through WritePicture. The
 * files are written one after another and the first failure ends the set, so those written before
 * it stay. gSnapshots remembers between calls whether the note about missing pictures was given.
 */
#include "render/snapshot.h"

#include <cstdio>

#include "tables/cp437.h"
#include "platform/pc.h"
#include "render/outfile.h"
#if BCNEWS_HAVE_PNG
#include "render/png.h"
#endif

namespace {

struct Snapshots {
  bool toldNoPicture = false;  // that snapshots go without pictures has been said
};
Snapshots gSnapshots;

// The snapshot's path without its ending.
std::string SnapshotBase(const std::string& folder, const std::string& name) {
  // An empty folder means the current one; without the "." the path would begin at the root.
  return (folder.empty() ? std::string(".") : folder) + "/" + name;
}

// NAME.png: the screen as the window shows it. Without an installed font the
// text page has no picture; that is said once and the snapshot goes on.
bool WritePicture(const std::string& base, std::string* error) {
#if BCNEWS_HAVE_PNG
  Picture picture;
  std::string why;
  if (!RasterScreen(&picture, &why)) {
    if (!gSnapshots.toldNoPicture) std::fprintf(stderr, "bcnews: snapshots go without PNG pictures: %s\n", why.c_str());
    gSnapshots.toldNoPicture = true;
    return true;
  }
  // Unlike a missing font, a failure to encode or write the picture fails the snapshot.
  return WritePng(base + ".png", picture, error);
#else
  (void)base;
  (void)error;
  return true;
#endif
}

}  // namespace

void ResetSnapshots() { gSnapshots = Snapshots(); }

std::string SnapshotText() {
  uint8_t cells[kTextCells * 2];
  PcCopyTextPage(cells);
  std::string out;
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) {
      char utf8[4];
      // Characters are the even bytes of the page. Cp437ToUtf8 fills the buffer and its result is
      // the number of bytes to append, so no terminator is needed.
      out.append(utf8, Cp437ToUtf8(cells[(r * kTextColumns + c) * 2], utf8));
    }
    out += '\n';
  }
  return out;
}

std::string SnapshotAttributes() {
  uint8_t cells[kTextCells * 2];
  PcCopyTextPage(cells);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) {
      uint8_t a = cells[(r * kTextColumns + c) * 2 + 1];
      // High digit first, so the background and blink bit precede the foreground: attribute 0x1F
      // gives "1F".
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

std::vector<std::string> SnapshotFiles(const std::string& folder, const std::string& name) {
  std::string base = SnapshotBase(folder, name);
  // One snapshot writes only the files of its own screen, so some of these paths may not exist.
  return {base + ".txt", base + ".attr", base + ".pgm", base + ".pal", base + ".png"};
}

bool WriteSnapshot(const std::string& folder, const std::string& name, std::string* error) {
  std::string base = SnapshotBase(folder, name);
  if (!PcGraphicsMode()) {
    return WriteWholeFile(base + ".txt", SnapshotText(), error) &&
           WriteWholeFile(base + ".attr", SnapshotAttributes(), error) && WritePicture(base, error);
  }
  std::string pgm = "P5\n320 200\n255\n";
  // The length is given because index 0 is an ordinary pixel and would end a C string; 64000 raw
  // bytes follow the header.
  pgm.append(reinterpret_cast<const char*>(PcGraphicsMemory()), kGraphicsWidth * kGraphicsHeight);
  std::string pal;
  const uint8_t* p = PcPalette();
  for (int i = 0; i < 256; ++i)
    pal += std::to_string(p[i * 3]) + " " + std::to_string(p[i * 3 + 1]) + " " + std::to_string(p[i * 3 + 2]) + "\n";
  return WriteWholeFile(base + ".pgm", pgm, error) && WriteWholeFile(base + ".pal", pal, error) &&
         WritePicture(base, error);
}
