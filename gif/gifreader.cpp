// The loader's file reader.
//
// The device-error policy: on this platform no file operation ever asks the
// user anything. A device error (a medium that cannot be read) fails the
// operation at once with its extended error code (19 + the device error
// number), and the call fails like any other failed file operation.
#include "gif/gifreader.h"

#include <algorithm>
#include <cstring>

#include "gif/gif.h"
#include "platform/pc.h"

namespace gif {

namespace {

constexpr int kFirstDeviceError = 19;  // extended codes 19..31 are device errors 0..12
constexpr int kLastDeviceError = 31;

// Reads up to count bytes into the read buffer at position at; bytes left grows
// by what arrived. A read that delivers nothing marks the end of the data.
int ReadInto(GifCall& g, size_t at, size_t count) {
  GifState& s = *g.state;
  if (count == 0 || s.endOfData) return 0;
  size_t got = 0;
  int code = PcReadFile(s.fileHandle, g.readBuffer + at, count, &got);
  if (code != 0) return FileError(code);
  if (got == 0) s.endOfData = 1;
  s.bytesLeft = uint16_t(s.bytesLeft + got);
  return 0;
}

// Pre: bytes left is 0. Refills the whole buffer from its start.
int Refill(GifCall& g) {
  GifState& s = *g.state;
  s.readPosition = 0;
  s.bytesLeft = 0;
  int code = ReadInto(g, 0, kReadBytes);
  if (code != 0) return code;
  return s.bytesLeft == 0 ? kGifDataEnded : 0;
}

}  // namespace

int16_t FileError(int extendedCode) {
  if (extendedCode >= kFirstDeviceError && extendedCode <= kLastDeviceError)
    return int16_t(kGifFileError + extendedCode - kFirstDeviceError);
  return int16_t(kGifFileError + extendedCode);
}

int OpenPicture(GifCall& g, const char* fileName) {
  int handle = -1;
  int code = PcOpenFile(fileName ? fileName : "", &handle);
  if (code != 0) return FileError(code);
  g.state->fileHandle = int16_t(handle);
  return 0;
}

int ClosePicture(GifCall& g) {
  GifState& s = *g.state;
  if (s.fileHandle < 0) return 0;
  int code = PcCloseFile(s.fileHandle);
  s.fileHandle = -1;
  return code == 0 ? 0 : FileError(code);
}

int FillReadBuffer(GifCall& g) {
  GifState& s = *g.state;
  s.readPosition = 0;
  s.bytesLeft = 0;
  return ReadInto(g, 0, kReadBytes);
}

// The buffer is refilled when a byte is wanted and none is left, so that a
// read is made only for data the call needs.
int TakeByte(GifCall& g, uint8_t* byte) {
  GifState& s = *g.state;
  if (s.bytesLeft == 0) {
    int code = Refill(g);
    if (code != 0) return code;
  }
  *byte = g.readBuffer[s.readPosition++];
  --s.bytesLeft;
  return 0;
}

int TakeWord(GifCall& g, uint16_t* word) {
  uint8_t low = 0, high = 0;
  int code = TakeByte(g, &low);
  if (code == 0) code = TakeByte(g, &high);
  *word = uint16_t(high << 8 | low);
  return code;
}

int TakeBytes(GifCall& g, uint8_t* to, size_t count) {
  GifState& s = *g.state;
  while (count > 0) {
    if (s.bytesLeft == 0) {
      int code = Refill(g);
      if (code != 0) return code;
    }
    size_t n = std::min<size_t>(count, s.bytesLeft);
    if (to) {
      std::memcpy(to, g.readBuffer + s.readPosition, n);
      to += n;
    }
    s.readPosition = uint16_t(s.readPosition + n);
    s.bytesLeft = uint16_t(s.bytesLeft - n);
    count -= n;
  }
  return 0;
}

int SkipBytes(GifCall& g, size_t count) { return TakeBytes(g, nullptr, count); }

int RefillImageData(GifCall& g) {
  GifState& s = *g.state;
  if (kReadBytes - s.readPosition > size_t(kRefillRoom)) return 0;
  std::memmove(g.readBuffer, g.readBuffer + s.readPosition, s.bytesLeft);
  s.readPosition = 0;
  return ReadInto(g, s.bytesLeft, kReadBytes - s.bytesLeft);
}

}  // namespace gif
