// The picture in the graphics protocol of terminals that answer its query:
// the pixels as 24-bit RGB, base64 in chunks, placed at a cell and stretched
// over a given number of columns and rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kPictureImageId = 1;      // the number our one picture goes by in the terminal
constexpr size_t kLargestChunk = 4096;  // base64 bytes in one command at most (a multiple of 4)

// Appends the base64 form of the bytes (with = padding).
void AppendBase64(const uint8_t* bytes, size_t count, std::string* out);

// Pre: rgb holds width * height pixels of 3 bytes. Appends the commands that
// send the pixels and show them at the cursor over columns x rows cells,
// leaving the cursor where it is and asking for no answer.
void AppendKittyImage(const uint8_t* rgb, int width, int height, int columns, int rows, std::string* out);
// The same for a PNG file's bytes (format 100), which the terminal decodes.
void AppendKittyPng(const std::string& png, int columns, int rows, std::string* out);
// Appends the command that deletes the picture and frees its pixels.
void AppendKittyDelete(std::string* out);
