// The reference decoder, over the system's GIF library.
#include "tests/gif/gifreference.h"

#include <gif_lib.h>

namespace {

std::string Why(int error) {
  // The library returns null for a code it has no text for, and building a std::string from null
  // is undefined, hence the fallback to the number.
  const char* s = GifErrorString(error);
  return s ? s : "error " + std::to_string(error);
}

// The display row of the n-th stored row of an interlaced image.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // A height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A height of 3 leaves the
  // second pass empty and gives 0, 2, 1.
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

// True means an image descriptor was read, even if its pixel data then broke off; complete and
// rowDone tell how far decoding got.
bool ReadFirstImage(GifFileType* gif, ReferenceImage* image) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      image->error = Why(gif->Error);
      return false;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      image->error = "no image";
      return false;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        image->error = Why(gif->Error);
        return false;
      }
      // The library sets block to null after the last sub-block. All of them must be read before
      // the next record type can be asked for.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
          image->error = Why(gif->Error);
          return false;
        }
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
      image->error = Why(gif->Error);
      return false;
    }
    const GifImageDesc& d = gif->Image;
    image->left = d.Left, image->top = d.Top, image->width = d.Width, image->height = d.Height;
    image->interlaced = d.Interlace;
    image->localColours = d.ColorMap != nullptr;
    image->pixels.assign(size_t(d.Width) * d.Height, 0);
    image->rowDone.assign(size_t(d.Height), false);
    image->complete = true;
    for (int y : StoredRowOrder(d.Height, d.Interlace)) {
      // Rows arrive in stored order but are written at their display row y. An image of width 0
      // has no data to fetch, so its rows count as done.
      if (d.Width > 0 && DGifGetLine(gif, image->pixels.data() + size_t(y) * d.Width, d.Width) == GIF_ERROR) {
        image->error = Why(gif->Error);
        image->complete = false;
        // The rows form one compressed stream, so nothing after a failed row can be decoded; those
        // rows keep zeros and a false rowDone.
        break;
      }
      image->rowDone[size_t(y)] = true;
    }
    return true;
  }
}

}  // namespace

bool ReadWithReference(const std::string& path, ReferenceImage* image) {
  *image = ReferenceImage();
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    image->error = Why(error);
    return false;
  }
  image->screenWidth = gif->SWidth;
  image->screenHeight = gif->SHeight;
  if (gif->SColorMap)
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      image->globalColours.push_back(Rgb{c.Red, c.Green, c.Blue});
    }
  bool ok = ReadFirstImage(gif, image);
  // Everything needed has been copied into image by now, since closing frees the library's colour
  // maps. The close may overwrite the local error, but not image->error.
  DGifCloseFile(gif, &error);
  return ok;
}
