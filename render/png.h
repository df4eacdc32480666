// PNG files of pictures of the screen, 8-bit red, green, blue.
#pragma once

#include <string>

#include "render/raster.h"

// Whether this bcnews can write PNG files (it was built with libpng).
bool PngAvailable();
// The picture as the bytes of a PNG file; false with the reason.
bool EncodePng(const Picture& picture, std::string* bytes, std::string* error);
// Writes the picture to the file; false with the reason.
bool WritePng(const std::string& path, const Picture& picture, std::string* error);
