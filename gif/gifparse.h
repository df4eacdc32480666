// The GIF stream up to the first image: the header, the logical screen
// descriptor, the global colour table, the extension blocks, the image
// descriptor; and the load of the global colour table into the palette.
//
// The block layout follows the GIF89a document ("Graphics Interchange Format,
// Version 89a", sections 17 to 26); of it the loader accepts one global
// colour table, no local colour table, the first image only, and ignores every
// extension.
#pragma once

#include "gif/gifwork.h"

namespace gif {

// Parses from the file's first byte to the end of the first image
// descriptor; the next byte is the image data's minimum code size. Returns 0
// or the last error (-3, -4, -5, -1 or a file error).
int ParseToFirstImage(GifCall& g);

// Loads the global colour table into the palette as the palette kind says,
// unless the palette is to be kept or the file has none.
void LoadPalette(GifCall& g);

}  // namespace gif
