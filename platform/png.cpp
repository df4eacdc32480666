/*
 * Writes a picture as an RGB PNG through libpng's simplified API, whose two functions are bound at
 * run time. WritePng checks the pixel buffer, binds the calls, fills a png_image and writes it;
 * each failure returns false with a reason in error. Without BCNEWS_HAVE_PNG the same interface
 * remains, but writing always fails.
 */
#include "platform/png.h"

#if BCNEWS_HAVE_PNG
#include <png.h>

#include <cstring>

#include "platform/latelib.h"

namespace {

// The two calls of the library, which is opened at the first picture.
struct PngCalls {
  decltype(&png_image_write_to_file) writeToFile = nullptr;
  decltype(&png_image_free) free = nullptr;
};

bool BindPng(PngCalls* calls, std::string* error) {
  static LateLibrary library{BCNEWS_PNG_LIBRARY, false, nullptr, ""};
  return LateBind(&library, "png_image_write_to_file", &calls->writeToFile, error) &&
         LateBind(&library, "png_image_free", &calls->free, error);
}

}  // namespace

bool PngAvailable() { return true; }

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  // libpng gets no buffer length, so the size must match exactly: 720x400 needs 864000 bytes.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3) {
    *error = "cannot write " + path + ": the picture is empty";
    return false;
  }
  PngCalls png;
  std::string why;
  if (!BindPng(&png, &why)) {
    *error = "cannot write " + path + ": " + why;
    return false;
  }
  png_image image;
  // Zeroing also leaves image.opaque null, which libpng requires before a write.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;  // flat colours compress well at the faster setting too
  // Row stride 0 means rows packed without padding.
  bool ok = png.writeToFile(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
  if (!ok) *error = "cannot write " + path + ": " + image.message;
  png.free(&image);
  return ok;
}

#else

bool PngAvailable() { return false; }

bool WritePng(const std::string& path, const Picture&, std::string* error) {
  *error = "cannot write " + path + ": this bcnews was built without libpng";
  return false;
}

#endif
