// Recordings of headless runs as animated GIF pictures, written with the
// project's GIF writer: each frame drawn as the window draws it (the text
// page at 720x400, the title picture stretched over the same area), shown for
// its time to the next frame in hundredths of a second, and only the
// rectangle that changed stored. The animation plays once.
#pragma once

#include <memory>
#include <string>

#include "render/recorder.h"

constexpr int kRecordingWidth = 720, kRecordingHeight = 400;  // pixels: the text page's
// Frames shorter than this are merged into the frame that follows them, as
// players show a shorter frame for far longer (100 ms) than it asks for.
constexpr int kShortestFrame = 2;  // hundredths of a second

// Opens (creates or empties) the file, written frame by frame as each
// frame's delay is known; nullptr with the reason. Text frames need the installed VGA font.
std::unique_ptr<FrameRecorder> OpenGifRecorder(const std::string& path, std::string* error);
