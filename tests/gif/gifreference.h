// An independent reference decoder for the tests: the system's GIF
// library reads a file's first image, so that the loader's output can be
// compared with a decoder it shares no code with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/vga.h"

struct ReferenceImage {
  int screenWidth = 0, screenHeight = 0;  // logical screen
  std::vector<Rgb> globalColours;         // empty: no global colour table
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  bool localColours = false;    // the first image has a local colour table
  std::vector<uint8_t> pixels;  // width * height, rows from the top; rows not decoded hold 0
  std::vector<bool> rowDone;    // per image row: decoded
  bool complete = false;        // every row decoded
  std::string error;            // why decoding stopped, when it did
};

// Reads the file's first image; false when the file cannot be opened or holds
// no image descriptor before its end (error says why).
bool ReadWithReference(const std::string& path, ReferenceImage* image);
