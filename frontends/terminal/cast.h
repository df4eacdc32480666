// Recordings of terminal sessions as asciicast files (version 2, the form
// that terminal session players replay): a header line with the terminal's
// size, then one event a line, each [seconds, "o", bytes written] or
// [seconds, "r", "COLSxROWS"] for a resize.
//
// The terminal front-end records the bytes of each frame it writes; a
// headless run records the frames a terminal of 80x25 would be sent, at the
// times of its virtual clock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "render/outfile.h"
#include "render/recorder.h"

struct CastFile {
  OutFile file;          // open for writing from OpenCast to CloseCast; given up if never closed
  std::string path;      // as named on the command line
  int64_t start = 0;     // the clock's time of the recording's start (StartCast), nanoseconds
  bool started = false;  // the header is written
  int error = 0;         // errno of the first failure, else 0
};

// Starts the file (whole or absent: render/outfile.h); false with the reason.
bool OpenCast(const std::string& path, CastFile* cast, std::string* error);
// The header, for a terminal of width x height, with now as time 0; then the
// modes that the frames' bytes take for granted (no autowrap, no cursor).
void StartCast(CastFile* cast, int width, int height, int64_t now);
// Pre: started. The bytes written to the terminal at the clock's time now.
void CastOutput(CastFile* cast, int64_t now, const std::string& bytes);
void CastResize(CastFile* cast, int64_t now, int width, int height);
// Closes the file under its name; false with the reason, and no file, when
// any write failed.
bool CloseCast(CastFile* cast, std::string* error);

// The bytes as a JSON string, quotes included: control characters and
// quotes escaped, anything that is not UTF-8 as U+FFFD.
std::string JsonString(const std::string& bytes);

// The recorder of a headless run: each frame composed and written as the
// terminal front-end writes it to a terminal of 80x25 in 24-bit colour.
std::unique_ptr<FrameRecorder> OpenCastRecorder(const std::string& path, std::string* error);
