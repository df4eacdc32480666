#include "render/png.h"

#include <cstring>

#include "render/outfile.h"

#if BCNEWS_HAVE_PNG
#include <png.h>

#include "platform/latelib.h"

namespace {

// The calls of the library, which is opened at the first picture.
struct PngCalls {
  decltype(&png_image_write_to_memory) writeToMemory = nullptr;
  decltype(&png_image_free) free = nullptr;
};

bool BindPng(PngCalls* calls, std::string* error) {
  static LateLibrary library{BCNEWS_PNG_LIBRARY, false, nullptr, ""};
  return LateBind(&library, "png_image_write_to_memory", &calls->writeToMemory, error) &&
         LateBind(&library, "png_image_free", &calls->free, error);
}

// The library bound and the image record for the picture; false with the
// reason when the picture is empty or the library cannot be opened.
bool StartImage(const Picture& picture, PngCalls* png, png_image* image, std::string* error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3) {
    *error = "the picture is empty";
    return false;
  }
  if (!BindPng(png, error)) return false;
  std::memset(image, 0, sizeof *image);
  image->version = PNG_IMAGE_VERSION;
  image->width = png_uint_32(picture.width);
  image->height = png_uint_32(picture.height);
  image->format = PNG_FORMAT_RGB;
  image->flags = PNG_IMAGE_FLAG_FAST;  // flat colours compress well at the faster setting too
  return true;
}

}  // namespace

bool PngAvailable() { return true; }

bool EncodePng(const Picture& picture, std::string* bytes, std::string* error) {
  PngCalls png;
  png_image image;
  if (!StartImage(picture, &png, &image, error)) return false;
  png_alloc_size_t size = 0;  // asked for first: the bytes that the file takes
  bool ok = png.writeToMemory(&image, nullptr, &size, 0, picture.rgb.data(), 0, nullptr) != 0;
  if (ok) {
    bytes->assign(size_t(size), '\0');
    ok = png.writeToMemory(&image, bytes->data(), &size, 0, picture.rgb.data(), 0, nullptr) != 0;
    bytes->resize(size_t(size));
  }
  if (!ok) *error = std::string("cannot encode the picture: ") + image.message;
  png.free(&image);
  return ok;
}

#else

bool PngAvailable() { return false; }

bool EncodePng(const Picture&, std::string*, std::string* error) {
  *error = "this bcnews was built without libpng";
  return false;
}

#endif

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  std::string bytes, why;
  if (!EncodePng(picture, &bytes, &why)) {
    *error = "cannot write " + path + ": " + why;
    return false;
  }
  return WriteWholeFile(path, bytes, error);
}
