// Screens recorded from scripted runs of the program: a headless PC that
// keeps every distinct screen it presents (the title picture, each step of
// an animation, each key's result), kept in a file and composed as the
// terminal front-end composes them.
#pragma once

#include <string>
#include <vector>

#include "frontends/terminal/frame.h"

// One screen as the PC showed it: the text page, or the graphics screen
// and its palette.
struct Screen {
  bool graphics = false;
  std::vector<uint8_t> bytes;  // kTextCells * 2 text bytes, or the pixels and kPaletteBytes palette bytes
  bool operator==(const Screen& o) const { return graphics == o.graphics && bytes == o.bytes; }
};

// Runs the program in a child process (its modules start fresh there) in
// the issue folder with the key script, and returns the screens it showed;
// none when the run does not end with status 0.
std::vector<Screen> RecordRun(const std::string& issue, const std::string& keys);

bool SaveScreens(const std::string& path, const std::vector<Screen>& screens);
std::vector<Screen> LoadScreens(const std::string& path);

// The screen as an 80x25 frame of the terminal front-end.
Frame Compose(const Screen& s);
