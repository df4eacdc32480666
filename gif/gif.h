// The GIF loader: paints a GIF file's first image into a window of the
// graphics screen and loads its global colour table into the palette.
#pragma once

#include <cstdint>

int16_t GifWorkSize();   // the work area's size in units of 16 bytes: 1972
int16_t GifLastError();  // why the most recent ShowGif failed, 0 if it did not

// The loader's state as at power-on: the last error 0, and the decoder
// choosing its own ways of placing strings (the tests may force one).
void ResetGifLoader();

// 17 parameters for 19 arguments: one pointer in place of each segment and offset pair
// (the file name, the colour table copy) and of each word that locates memory.
// The row writers write into the emulated PC's graphics memory: the one array
// of bytes for layout 1, its four planes for layouts 0 and 2.
//
// Returns 0 when the call completed (also when the window lies wholly off the
// screen: then the file is not even opened), -1 when it failed. A colour copy
// of nullptr asks for no copy; a colour count of nullptr receives nothing; a
// file name of nullptr names no file (the open fails with 102).
int16_t ShowGif(uint8_t* workArea, const char* fileName, int16_t layout, uint16_t screenBase, uint16_t rowPitch,
                int16_t screenMaxX, int16_t screenMaxY, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t xOffset,
                int16_t yOffset, int16_t paletteKind, int16_t keepPalette, uint8_t* colourCopy, int16_t* colourCount);

// The last error's values.
constexpr int16_t kGifOk = 0;               // no failure; also a window wholly off the screen
constexpr int16_t kGifDataEnded = -1;       // the file's data ended before the image was complete
constexpr int16_t kGifBadData = -2;         // corrupt image data, or image data that cannot be decoded safely
constexpr int16_t kGifNotGif = -3;          // the file does not begin with "GIF"
constexpr int16_t kGifTooManyColours = -4;  // the global colour table exceeds the layout's capacity
constexpr int16_t kGifUnsupported = -5;     // a block other than an image or an extension before the
                                            // first image, a local colour table, left + width > 1536
constexpr int16_t kGifBadLayout = -6;       // layout above 2
constexpr int16_t kGifBadPaletteKind = -7;  // palette kind above 1, or 0 with layout 1 or 2
constexpr int16_t kGifNoWorkArea = -8;      // the work area pointer is nullptr: nothing is done
constexpr int16_t kGifFileError = 100;      // + n: a file operation (open, read, close) failed, where
                                            // n is the extended error code the platform's file
                                            // services give (2 file not found: 102, 3 path not found:
                                            // 103, 4 too many open files: 104, 5 access denied, also
                                            // for folders, FIFOs and devices: 105, 6 invalid handle:
                                            // 106, 32 sharing and 33 lock violation: 132, 133) or,
                                            // for the device errors 19..31, the device error number
                                            // n - 19 (0..12), so a read error of the medium (31,
                                            // general failure) gives 112. As on the PC, a device
                                            // number can meet an extended code (drive not ready,
                                            // 21, gives 102 like file not found).
