/*
 * Runs the program without a display or keyboard, feeding it from a key script on a clock that
 * jumps ahead when the program sleeps. A wait for input plays script steps until one delivers a
 * key, and presented frames go to the recorder, if there is one, and as counts of changed cells to
 * the trace. Finish takes the last snapshot, ends the recording and commits the trace, and keeps
 * its status for later calls.
 */
#include "frontends/headless/headless.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "render/snapshot.h"

namespace {
std::string Hex4(uint16_t w) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", w);
  return buf;
}
}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(HeadlessOptions options) : options_(std::move(options)) {}

// A run that never closed its front-end (one ended by running out of memory)
// leaves no trace: the destructor gives it up.
HeadlessFrontEnd::~HeadlessFrontEnd() = default;

bool HeadlessFrontEnd::Open(std::string* error) {
  if (options_.traceFile.empty()) return true;
  int why = 0;
  if (!trace_.Open(options_.traceFile, &why))
    *error = "cannot write the trace file " + options_.traceFile + ": " + std::strerror(why);
  return why == 0;
}

void HeadlessFrontEnd::Present() {
  ++frames_;
  // The recording's time is the clock plus the key pauses, so a key takes up time in the recording
  // without moving the program's clock.
  if (options_.recorder) options_.recorder->Frame(clock_ + keyPauses_);
  if (!trace_.IsOpen()) return;  // the frames are only counted and compared for the trace
  uint8_t cells[kTextCells * 2];
  PcCopyTextPage(cells);
  int changed = 0;
  for (int i = 0; i < kTextCells; ++i)
    if (cells[i * 2] != last_[i * 2] || cells[i * 2 + 1] != last_[i * 2 + 1]) ++changed;
  std::memcpy(last_, cells, sizeof last_);
  Trace("frame " + std::to_string(frames_) + " " + std::to_string(changed));
}

void HeadlessFrontEnd::Sleep(int64_t deadline) {
  // Nothing really waits: at clock 500 a deadline of 800 moves it to 800, while one of 300 leaves
  // it at 500.
  if (deadline > clock_) clock_ = deadline;
}

void HeadlessFrontEnd::WaitInput(WaitKind, int64_t) {
  for (;;) {
    // Finish runs first, as an argument, so the snapshot, recording and trace are dealt with
    // before PcEnd; it may turn the 3 into 2.
    if (next_ >= options_.script.size())
      PcEnd(Finish(3), "bcnews: the key script is used up while the program waits for input");
    const ScriptStep& step = options_.script[next_++];
    bool delivered = false;
    for (const ScriptAction& a : step.actions) {
      switch (a.kind) {
        case ScriptAction::Snap: Snap(a.text); break;
        case ScriptAction::Press:
          PcKeyPressOnly();
          Trace("press " + a.text);
          delivered = true;
          break;
        case ScriptAction::Key:
          PcKeyStroke(a.keystroke);
          Trace("key " + a.text + " " + Hex4(a.keystroke));
          delivered = true;
          break;
      }
    }
    // A step of snapshots alone gives the program no input, so the loop goes on to the next step.
    if (delivered) {
      keyPauses_ += kRecordedKeyPause;
      return;
    }
  }
}

void HeadlessFrontEnd::Trace(const std::string& line) {
  if (!trace_.IsOpen()) return;
  if (!trace_.Write(line + "\n")) TraceFailed(trace_.Error(), !finished_);
}

// The trace could not be written: it is closed, kept no further and the
// failure told once; during the run, it ends the run with status 2.
void HeadlessFrontEnd::TraceFailed(int why, bool endRun) {
  trace_.Discard();
  traceFailed_ = true;
  std::string message = "bcnews: cannot write the trace file " + options_.traceFile + ": " + std::strerror(why);
  if (endRun) PcEnd(2, message);
  std::fprintf(stderr, "%s\n", message.c_str());
}

bool HeadlessFrontEnd::CloseTrace() {
  if (!trace_.IsOpen()) return !traceFailed_;
  int why = 0;
  if (!trace_.Commit(&why)) TraceFailed(why, false);
  return !traceFailed_;
}

void HeadlessFrontEnd::Snap(const std::string& name) {
  std::string error;
  if (!WriteSnapshot(options_.snapFolder, name, &error)) PcEnd(2, "bcnews: " + error);
  Trace("snap " + name);
}

int HeadlessFrontEnd::Finish(int status) {
  if (finished_) return status_;
  // Set before the work below, so that a trace write failing there is told on standard error and
  // does not call PcEnd.
  finished_ = true;
  std::string error;
  if (!options_.snapFolder.empty()) {
    if (WriteSnapshot(options_.snapFolder, kExitSnapshot, &error)) {
      Trace(std::string("snap ") + kExitSnapshot);
    } else {
      std::fprintf(stderr, "bcnews: %s\n", error.c_str());
      status = 2;
    }
  }
  if (options_.recorder && !options_.recorder->Finish(clock_ + keyPauses_, &error)) {
    std::fprintf(stderr, "bcnews: %s\n", error.c_str());
    status = 2;
  }
  Trace("end " + std::to_string(status));
  if (!CloseTrace()) status = 2;
  status_ = status;
  return status;
}

// After Finish this finds the trace closed and changes nothing; without it, an open trace is
// committed here.
void HeadlessFrontEnd::Close() { CloseTrace(); }
