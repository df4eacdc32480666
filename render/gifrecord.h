// Recordings of headless runs as animated GIF pictures, written with the
// project's GIF writer: each frame the screen's raster as a display of the
// frame's size shows it (render/display.h): 960x720 for the 4:3 display, each
// raster scaled sharply into it, or 720x400 with the rasters' square pixels
// (the text page exactly, the title picture at 640x400 between black bands).
// Each frame is shown for its time to the next in hundredths of a second, and
// only the rectangle that changed is stored. The animation plays once.
#pragma once

#include <memory>
#include <string>

#include "render/display.h"
#include "render/recorder.h"

constexpr int kRecording43Width = 960, kRecording43Height = 720;  // pixels: the 4:3 frame
// The frame's size for the display's shape.
void RecordingSize(Aspect aspect, int* width, int* height);
// Frames shorter than this are merged into the frame that follows them, as
// players show a shorter frame for far longer (100 ms) than it asks for.
constexpr int kShortestFrame = 2;  // hundredths of a second

// Opens (creates or empties) the file, written frame by frame as each
// frame's delay is known; nullptr with the reason. Text frames need the installed VGA font.
std::unique_ptr<FrameRecorder> OpenGifRecorder(const std::string& path, Aspect aspect, std::string* error);
