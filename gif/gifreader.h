// The loader's file reader: the picture file opened by name, read through the
// work area's read buffer, byte by byte, word by word, and sub-block by
// sub-block for the image data.
//
// Every routine returns 0 or the last error that ends the call. No routine
// delivers a byte beyond those read from the file: data needed past the end
// gives kGifDataEnded (-1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gif/gifwork.h"

namespace gif {

// The last error for a failed file operation's extended error code.
int16_t FileError(int extendedCode);

int OpenPicture(GifCall& g, const char* fileName);
int ClosePicture(GifCall& g);
int FillReadBuffer(GifCall& g);  // up to 8192 bytes from the read buffer's start

int TakeByte(GifCall& g, uint8_t* byte);
int TakeWord(GifCall& g, uint16_t* word);  // low byte first, as GIF stores every word
int TakeBytes(GifCall& g, uint8_t* to, size_t count);
int SkipBytes(GifCall& g, size_t count);

// Pre: a data sub-block's length byte has just been taken.
// Post: when 768 or fewer bytes lay between the read position and the read
// buffer's end, the unread rest was moved to the buffer's front and the
// buffer filled up behind it, so a whole sub-block and the next length byte
// lie in the buffer unless the file ends first.
int RefillImageData(GifCall& g);

}  // namespace gif
