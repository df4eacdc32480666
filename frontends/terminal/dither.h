// The title picture in a terminal of sixteen or 256 colours: its half-block
// pixels each set to one of the depth's own colours by error diffusion, so
// that the colours seen from a step back are as close to the picture's as
// those colours allow. The writer then sends each pixel's colour as it is.
#pragma once

#include <vector>

#include "frontends/terminal/abilities.h"
#include "tables/vga.h"

// Pre: pixels holds width x height colours, row after row. Sets each to a
// colour of the depth (writer.h: CodeColour) by Floyd-Steinberg error
// diffusion in linear light, every other row right to left, each choice the
// nearest in the gamma-encoded colours. Other depths are left as they are.
void DitherPixels(std::vector<Rgb>* pixels, int width, int height, ColourDepth depth);
