// The graphics protocol's commands: APC G keys ; payload ST.
#include "frontends/terminal/kitty.h"

#include <cstdio>

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The bytes of one chunk: kLargestChunk base64 bytes stand for 3/4 as many.
constexpr size_t kChunkBytes = kLargestChunk / 4 * 3;

}  // namespace

void AppendBase64(const uint8_t* bytes, size_t count, std::string* out) {
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    char quad[4] = {kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], kBase64[v & 63]};
    out->append(quad, 4);
  }
  if (i == count) return;
  uint32_t v = uint32_t(bytes[i]) << 16 | (i + 1 < count ? uint32_t(bytes[i + 1]) << 8 : 0);
  char quad[4] = {kBase64[v >> 18], kBase64[(v >> 12) & 63], i + 1 < count ? kBase64[(v >> 6) & 63] : '=', '='};
  out->append(quad, 4);
}

namespace {

// The commands that send the bytes in chunks, the keys in the first.
void AppendChunks(const char* keys, const uint8_t* bytes, size_t size, std::string* out) {
  for (size_t at = 0; at == 0 || at < size; at += kChunkBytes) {
    size_t part = size - at < kChunkBytes ? size - at : kChunkBytes;
    bool more = at + part < size;
    out->append("\x1b_G");
    if (at == 0) out->append(keys);
    out->append(more ? "m=1;" : "m=0;");
    AppendBase64(bytes + at, part, out);
    out->append("\x1b\\");
  }
}

}  // namespace

void AppendKittyImage(const uint8_t* rgb, int width, int height, int columns, int rows, std::string* out) {
  // a=T: send and show; f=24: RGB; s, v: the pixels' size; c, r: the cells
  // to fill; C=1: the cursor stays; q=2: no answer, not even on failure.
  char keys[128];
  std::snprintf(keys, sizeof keys, "a=T,f=24,s=%d,v=%d,c=%d,r=%d,i=%d,C=1,q=2,", width, height, columns, rows,
                kPictureImageId);
  AppendChunks(keys, rgb, size_t(width) * size_t(height) * 3, out);
}

void AppendKittyPng(const std::string& png, int columns, int rows, std::string* out) {
  char keys[128];
  std::snprintf(keys, sizeof keys, "a=T,f=100,c=%d,r=%d,i=%d,C=1,q=2,", columns, rows, kPictureImageId);
  AppendChunks(keys, reinterpret_cast<const uint8_t*>(png.data()), png.size(), out);
}

void AppendKittyDelete(std::string* out) {
  char command[48];
  int n = std::snprintf(command, sizeof command, "\x1b_Ga=d,d=I,i=%d,q=2\x1b\\", kPictureImageId);
  out->append(command, size_t(n));
}
