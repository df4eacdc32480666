// Text files read line by line, in blocks: one file open at a time.
#include <cstring>

#include "console/console.h"
#include "platform/pc.h"

namespace {

constexpr size_t kBlockBytes = 16384;  // bytes asked of the file at a time
constexpr uint8_t kCarriageReturn = 13, kLineFeed = 10, kCtrlZ = 26;

struct TextFile {
  bool open = false;           // a file is open; handle is valid
  int handle = -1;             // the file service's handle while open
  uint8_t block[kBlockBytes];  // the bytes read and not yet used: block[at..filled)
  size_t at = 0;               // next byte to use, 0..filled
  size_t filled = 0;           // bytes in block, 0..kBlockBytes
  bool drained = false;        // the file gave no more bytes: nothing is left beyond block
  bool stopped = false;        // a Ctrl-Z was met: nothing from it on is read
};

TextFile gFile;

// The next byte without taking it, or -1 when nothing is left to read (the
// file's end, or a Ctrl-Z met before). A read failure ends the program.
int PeekByte(const ErrorSite& site) {
  if (gFile.stopped) return -1;
  if (gFile.at == gFile.filled) {
    if (gFile.drained) return -1;
    size_t got = 0;
    int error = PcReadFile(gFile.handle, gFile.block, kBlockBytes, &got);
    if (error != 0) ReportError(RunErrorOfCode(error), site);
    gFile.at = 0;
    gFile.filled = got;
    if (got == 0) {
      gFile.drained = true;
      return -1;
    }
  }
  return gFile.block[gFile.at];
}

// Takes one byte of a line (a zero byte too, though it is dropped): a line
// may take no more than kLongestLine bytes of the file, so that a file of
// zeros, sparse or endless, ends like any overlong line instead of being
// read to its end.
void CountByteOfLine(int32_t* taken, const ErrorSite& site) {
  if (*taken == kLongestLine) ReportError(RunError::IllegalFunctionCall, site);
  ++*taken;
}

// Takes the zero bytes at the read position, as bytes of the line.
void SkipZeros(int32_t* taken, const ErrorSite& site) {
  while (PeekByte(site) == 0) {
    CountByteOfLine(taken, site);
    ++gFile.at;
  }
}

}  // namespace

void OpenText(const std::string& fileName) {
  CloseText();
  int handle = -1;
  int error = PcOpenFile(fileName.c_str(), &handle);
  if (error != 0) ReportError(RunErrorOfCode(error), kSiteOpenText);
  gFile.open = true;
  gFile.handle = handle;
  gFile.at = gFile.filled = 0;
  gFile.drained = gFile.stopped = false;
}

bool AtEnd() {
  if (!gFile.open) return true;
  int next = PeekByte(kSiteAtEnd);
  return next < 0 || next == kCtrlZ;
}

std::string ReadLine() {
  std::string line;
  if (!gFile.open) return line;
  bool afterLineFeed = false;  // the last byte kept was a line feed
  int32_t taken = 0;           // bytes of the file taken for the line, zero bytes included
  for (;;) {
    int next = PeekByte(kSiteReadLine);
    if (next < 0) break;
    if (next == kCtrlZ) {
      gFile.stopped = true;
      break;
    }
    if (next == kCarriageReturn && !afterLineFeed) {
      ++gFile.at;
      SkipZeros(&taken, kSiteReadLine);
      if (PeekByte(kSiteReadLine) == kLineFeed) ++gFile.at;
      break;
    }
    CountByteOfLine(&taken, kSiteReadLine);
    ++gFile.at;
    if (next == 0) continue;
    line.push_back(char(next));
    afterLineFeed = next == kLineFeed;
  }
  return line;
}

void CloseText() {
  if (gFile.open) PcCloseFile(gFile.handle);
  gFile.open = false;
  gFile.handle = -1;
}
