// Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/:
// the bundled issue's picture and articles, pictures from the GIF writer
// (ordinary ones and the odd streams a decoder must cope with), terminal key
// sequences, key scripts and archives. Run from the source tree's top folder:
//   build-fuzz/make_seeds
// The files are committed; this only has to run again when seeds are added.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "render/gifwriter.h"
#include "tests/support/archives.h"

#if BCNEWS_SEED_ARCHIVES
#include "tests/support/archive_writer.h"
#endif

namespace {

using namespace std::string_literals;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Save(const std::string& target, const std::string& name, const std::string& bytes) {
  mkdir("fuzz/corpus", 0755);
  mkdir(("fuzz/corpus/" + target).c_str(), 0755);
  if (!SaveBytes("fuzz/corpus/" + target + "/" + name, bytes)) std::fprintf(stderr, "cannot write %s\n", name.c_str());
}

// ---------------------------------------------------------------------------
// The GIF target's argument bytes (see gif_fuzz.cpp): the control byte, then
// x1, y1, x2, y2, x offset, y offset, base, pitch, max x, max y.
std::string GifArguments(uint8_t control, std::vector<int> words = {}) {
  std::string s(1, char(control));
  words.resize(10, 0);
  for (int w : words) s += char(w & 0xFF), s += char((w >> 8) & 0xFF);
  return s;
}

const std::string kTitleScreen = GifArguments(0x01);  // layout 1, the title screen's arguments

std::vector<Rgb> Colours(int n) {
  std::vector<Rgb> c;
  c.reserve(size_t(n));
  for (int i = 0; i < n; ++i) c.push_back(Rgb{uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5)});
  return c;
}

GifPicture Picture(int width, int height, int colours) {
  GifPicture p;
  p.width = uint16_t(width);
  p.height = uint16_t(height);
  p.globalColours = Colours(colours);
  for (int i = 0; i < width * height; ++i) p.pixels.push_back(uint8_t((i * 7 + i / width) % colours));
  return p;
}

void GifSeeds() {
  Save("gif", "news", kTitleScreen + ReadFile("issue/news.gif"));

  Save("gif", "small", kTitleScreen + WriteGif(Picture(8, 6, 4)));
  GifPicture interlaced = Picture(5, 11, 4);
  interlaced.interlaced = true;
  interlaced.top = 10;
  Save("gif", "interlaced", kTitleScreen + WriteGif(interlaced));

  GifPicture extensions = Picture(6, 4, 2);
  extensions.blocksBefore = Extension(0xF9, {std::string("\x01\x00\x00\x03", 4)}) + Extension(0xFE, {"a comment"}) +
                            Extension(0xFF, {"NETSCAPE2.0", std::string("\x01\x00\x00", 3)}) + Extension(0x01, {});
  Save("gif", "extensions", kTitleScreen + WriteGif(extensions));

  GifPicture noTable = Picture(4, 4, 4);
  noTable.globalColours.clear();
  noTable.sizeBits = 1;
  noTable.minCodeSize = 2;
  Save("gif", "no-table", kTitleScreen + WriteGif(noTable));

  GifPicture sixteen = Picture(40, 9, 16);
  sixteen.left = 3;
  Save("gif", "planar16-registers", GifArguments(0x04 | 0xC0, {0, 0, 639, 479, 5, -2}) + WriteGif(sixteen));
  Save("gif", "planar16-window", GifArguments(0x00 | 0x40, {630, 470, 7, 3, 600, 0}) + WriteGif(sixteen));
  Save("gif", "planar256", GifArguments(0x02 | 0xC0, {0, 0, 319, 199, -3, -1}) + WriteGif(Picture(21, 7, 256)));

  GifPicture full = Picture(96, 96, 256);
  for (size_t i = 0; i < full.pixels.size(); ++i) full.pixels[i] = uint8_t(i * 2654435761u >> 24);
  full.lzw.clearWhenFull = false;
  Save("gif", "table-full", kTitleScreen + WriteGif(full));
  GifPicture cleared = Picture(30, 20, 8);
  cleared.lzw.clearBefore = {5, 77, 300};
  cleared.lzw.clearFirst = false;
  Save("gif", "mid-clears", kTitleScreen + WriteGif(cleared));

  // Clear codes in a row: two first; two before every code; a clear code then
  // the end code in mid-image; two at the 4096-entry boundary.
  GifPicture twoFirst = Picture(10, 6, 8);
  twoFirst.lzw.clearRepeats = 2;
  Save("gif", "two-clears-first", kTitleScreen + WriteGif(twoFirst));
  GifPicture everyCode = Picture(10, 6, 8);
  for (size_t i = 0; i < everyCode.pixels.size(); ++i) everyCode.lzw.clearBefore.push_back(i);
  everyCode.lzw.clearRepeats = 2;
  Save("gif", "clears-before-every-code", kTitleScreen + WriteGif(everyCode));
  GifPicture clearEnd = Picture(10, 6, 8);
  clearEnd.pixels.resize(34);
  clearEnd.lzw.clearBefore = {34};
  Save("gif", "clear-then-end", kTitleScreen + WriteGif(clearEnd));
  GifPicture fullTwice = full;
  fullTwice.lzw.clearWhenFull = true;
  fullTwice.lzw.clearRepeats = 2;
  Save("gif", "two-clears-when-full", kTitleScreen + WriteGif(fullTwice));

  GifPicture raw = Picture(4, 2, 4);  // 4 = clear, 5 = end; 6 is made by the code 6 itself
  raw.rawCodes = {4, 1, 6, 6, 2, 5};
  raw.minCodeSize = 2;
  Save("gif", "next-free-code", kTitleScreen + WriteGif(raw));

  GifPicture noEnd = Picture(7, 3, 4);
  noEnd.lzw.endCode = false;
  Save("gif", "no-end-code", kTitleScreen + WriteGif(noEnd));
  GifPicture cut = Picture(7, 3, 4);
  cut.terminator = false;
  cut.trailer = false;
  Save("gif", "no-terminator", kTitleScreen + WriteGif(cut));

  for (int m : {2, 8, 11}) {
    GifPicture p = Picture(16, 4, 4);
    p.minCodeSize = m;
    Save("gif", "min-code-size-" + std::to_string(m), kTitleScreen + WriteGif(p));
  }
  GifPicture blocks = Picture(12, 12, 16);
  blocks.blockSize = 1;
  Save("gif", "one-byte-blocks", GifArguments(0x01 | 0x40, {10, 10, 300, 190, -4, 180}) + WriteGif(blocks));
  GifPicture big = Picture(400, 250, 4);
  Save("gif", "larger-than-screen", kTitleScreen + WriteGif(big));
  GifPicture wide = Picture(36, 2, 4);
  wide.left = 1500;
  Save("gif", "right-edge", GifArguments(0x01 | 0x80, {0, 0, 2000, 30, -1300, 0, 7, 500, 1999, 100}) + WriteGif(wide));
  GifPicture local = Picture(3, 3, 4);
  local.localColours = Colours(4);
  Save("gif", "local-table", kTitleScreen + WriteGif(local));
  Save("gif", "not-gif", kTitleScreen + "GIX89a");
  Save("gif", "trailer-only", kTitleScreen + WriteGif(Picture(1, 1, 2)).substr(0, 19) + ";");
}

// ---------------------------------------------------------------------------
// The article target: flags, key count, keys, then the file.
std::string ArticleInput(uint8_t flags, const std::string& keys, const std::string& file) {
  return std::string(1, char(flags)) + char(keys.size()) + keys + file;
}

void ArticleSeeds() {
  const std::string moves =
      "\x00\x00\x02\x02\x03\x01\x00\x0b\x02\x0e"s;  // Down Down PgDn PgDn PgUp Up Down Space PgDn Esc
  for (const char* name : {"array.txt", "dic.txt", "quest.txt", "printing.txt"})
    Save("article", name, ArticleInput(0, moves, ReadFile(std::string("issue/") + name)));
  Save("article", "lf-only", ArticleInput(0, moves, "one\ntwo\nthree\n"));
  Save("article", "ctrl-z", ArticleInput(0, moves, "shown\r\n\x1Ahidden\r\n"));
  Save("article", "controls", ArticleInput(0, moves, "\ttab\r\nbell\x07\r\n\x0b\x1c\x1d\x1e\x1f\r\n\x0c\r\n\0z\r\n"s));
  Save("article", "long-line", ArticleInput(0, moves, std::string(100, 'x') + "\r\n" + std::string(81, 'y') + "\r\n"));
  Save("article", "many-lines", ArticleInput(0x0C, moves, "line\r\n"));                        // 1024 lines
  Save("article", "out-of-space", ArticleInput(0x0C, "\x0f", std::string(4095, 'w') + "\r"));  // 512 lines of 4 KiB
  Save("article", "too-long", ArticleInput(0x0C, "\x0f", std::string(64, 'x')));               // a line of 64 KiB
  Save("article", "second", ArticleInput(0x15, moves + moves, "a longer first article\r\n"));
  // Lines of form feeds and bells: only the text after a line's last form feed shows.
  Save("article", "form-feeds",
       ArticleInput(0x0C, moves,
                    std::string(64, '\x0c') + "\x07page\x0c\x07\x07"
                                              "end\r\n"));
}

// ---------------------------------------------------------------------------
// The key decoder target: a byte choosing the cuts, then what a terminal sends.
void KeyDecoderSeeds() {
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"arrows", "\x1b[A\x1b[B\x1bOC\x1b[1;5D\x1b[1;2H\x1b[F"},
      {"vt220", "\x1b[5~\x1b[6~\x1b[2~\x1b[3;3~\x1b[15;2~\x1b[24~"},
      {"linux", "\x1b[[A\x1b[[E"},
      {"kitty", "\x1b[27u\x1b[13;5u\x1b[97;3u\x1b[57399u\x1b[57441;2:1u\x1b[97;1:3u"},
      {"other-keys", "\x1b[27;5;9~\x1b[27;2;13~"},
      {"alt-esc", "\x1bx\x1b\x1b"},
      {"utf8", "a\xc3\xa9\xe2\x96\x91\xf0\x9f\x98\x80\xc3"},
      {"paste", "\x1b[200~pasted\r\ntext\x1b[A\x1b[201~"},
      {"paste-unended", "\x1b[200~pasted\x03text\x1b[99;5u\x1b[A"},  // Ctrl+C in a paste that never ends
      {"replies", "\x1b[?1u\x1b[?62;22c\x1b[?2026;2$y\x1b_Gi=1;OK\x1b\\"},
      {"controls", "\x03\x1a\x7f\x00\x1c\t\r"s},
      {"alt-prefix", "\x1b\x1b[B\x1b\x1bOA\x1b\x1b[[A\x1b\xc3\xa9\x1b\x1b\x1b[6~"},
      {"rxvt-st", "\x1b[a\x1bOd\x1b[5$\x1b[6^\x1b[7@\x1b[P\x1b[4h"},
      {"capabilities", "\x1bP1+r524742=38\x1b\\\x1bP1+r636f6c6f7273=323536\x1b\\\x1bP0+r5463\x1b\\"},
  };
  for (const auto& [name, bytes] : seeds) Save("keydecoder", name, std::string(1, '\x02') + bytes);
}

void KeyScriptSeeds() {
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"session", "Space snap:title Down Down Enter PgDn snap:article Esc Esc"},
      {"names", "Esc Enter Tab S-Tab Up Down Left Right PgUp PgDn Home End Ins Del Bksp Space F1 F12"},
      {"modifiers", "Shift Ctrl Alt C-c A-x S-F3 C-A-Del S-a"},
      {"groups", "{ Down Down snap:x.1 } { } a Z ~ {"},
  };
  for (const auto& [name, text] : seeds) Save("keyscript", name, text);
}

// ---------------------------------------------------------------------------
// The archive target's seeds: each form of archive the program reads, with a
// few of the issue's names, and the hostile ones (a directory grown past the
// bound, one that claims a million entries, a bomb, a member past its bound,
// too many members, archives cut short).
#if BCNEWS_SEED_ARCHIVES
using Form = ArchiveForm;

std::string Archive(const Form& form, const Members& members) {
  std::string bytes;
  if (!ArchiveBytes(form, members, &bytes)) std::fprintf(stderr, "an archive seed could not be written whole\n");
  return bytes;
}

void ArchiveSeeds() {
  const Members issue = {{"array.txt", "An article\r\nof two lines\r\n"},
                         {"INPUT.TXT", "Another\r\n"},
                         {"news.gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"s}};
  Members inFolder;
  for (const auto& [name, bytes] : issue) inFolder.push_back({"Issue/" + name, bytes});
  const Form zip = {"", archive_write_set_format_zip, nullptr, nullptr};
  const Form tarBz2 = {"", archive_write_set_format_ustar, archive_write_add_filter_bzip2, nullptr};
  const std::string base = Archive(zip, issue);
  const std::string tar = Archive({"", archive_write_set_format_ustar, nullptr, nullptr}, issue);
  Save("archive", "zip", base);
  Save("archive", "zip-stored-in-a-folder",
       Archive({"", archive_write_set_format_zip, nullptr, "zip:compression=store"}, inFolder));
  Save("archive", "zip-encrypted",
       Archive({"", archive_write_set_format_zip, nullptr, "zip:encryption=zipcrypt"}, issue));
  Save("archive", "tar", tar);
  Save("archive", "tar.gz",
       Archive({"", archive_write_set_format_pax_restricted, archive_write_add_filter_gzip, nullptr}, issue));
  Save("archive", "tar.bz2", Archive(tarBz2, issue));
  Save("archive", "tar.xz",
       Archive({"", archive_write_set_format_ustar, archive_write_add_filter_xz, nullptr}, inFolder));
  Save("archive", "tar.Z",
       Archive({"", archive_write_set_format_ustar, archive_write_add_filter_compress, nullptr}, issue));
  Save("archive", "7z", Archive({"", archive_write_set_format_7zip, nullptr, nullptr}, issue));
  Save("archive", "cpio", Archive({"", archive_write_set_format_cpio_newc, nullptr, nullptr}, issue));
  std::string iso = Archive({"", archive_write_set_format_iso9660, nullptr, nullptr}, issue);
  iso.resize((iso.find_last_not_of('\0') + 2048) / 2048 * 2048);  // its padding of zeros dropped, to whole sectors
  Save("archive", "iso", iso);
  Save("archive", "ar", Archive({"", archive_write_set_format_ar_svr4, nullptr, nullptr}, issue));
  Save("archive", "lzh", LhaArchive(issue));

  Save("archive", "zip-directory-of-1001", WithExtraDirectoryEntries(base, 1001 - 3, false));
  Save("archive", "zip64-claiming-a-million", WithExtraDirectoryEntries(base, 10, true, 1000000));
  Members bomb = {{"zeros.bin", std::string(size_t(70) << 20, '\0')}, issue[0]};
  Save("archive", "bomb.tar.bz2", Archive(tarBz2, bomb));
  Save("archive", "member-too-large.tar.bz2", Archive(tarBz2, {{"array.txt", std::string(size_t(9) << 20, 'x')}}));
  Members many;
  for (int k = 0; k < 1001; ++k) many.push_back({"f" + std::to_string(k), ""});
  Save("archive", "1001-members.tar.bz2", Archive(tarBz2, many));
  Save("archive", "zip-cut-short", base.substr(0, base.size() / 2));
  Save("archive", "tar-cut-in-a-member", tar.substr(0, 512 + 10));
}
#endif

}  // namespace

int main() {
  GifSeeds();
  ArticleSeeds();
  KeyDecoderSeeds();
  KeyScriptSeeds();
#if BCNEWS_SEED_ARCHIVES
  ArchiveSeeds();
#endif
  return 0;
}
