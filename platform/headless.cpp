/*
 * Runs the PC with nobody watching: input comes from a script of steps, and time moves when a
 * sleep asks for it, without real waiting. WaitInput plays the script, handing keys to the PC and
 * writing snapshots on the way. Frames, keys, snapshots and the final status go to the trace, if
 * Open started one.
 */
#include "platform/headless.h"

#include <cstring>

#include "platform/pc.h"
#include "platform/snapshot.h"

namespace {
std::string Hex4(uint16_t w) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", w);
  return buf;
}
}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(HeadlessOptions options) : options_(std::move(options)) {}

HeadlessFrontEnd::~HeadlessFrontEnd() { Close(); }

bool HeadlessFrontEnd::Open(std::string* error) {
  if (options_.traceFile.empty()) return true;
  trace_ = std::fopen(options_.traceFile.c_str(), "w");
  if (!trace_) *error = "cannot write the trace file " + options_.traceFile;
  return trace_ != nullptr;
}

void HeadlessFrontEnd::Present() {
  ++frames_;
  // The frame number has already gone up, so it counts frames even without a trace.
  if (!trace_) return;  // the frames are only counted and compared for the trace
  uint8_t cells[4000];
  PcCopyTextPage(cells);
  int changed = 0;
  // A cell is two bytes and counts once, even if both differ.
  for (int i = 0; i < 2000; ++i)
    if (cells[i * 2] != last_[i * 2] || cells[i * 2 + 1] != last_[i * 2 + 1]) ++changed;
  std::memcpy(last_, cells, sizeof last_);
  Trace("frame " + std::to_string(frames_) + " " + std::to_string(changed));
}

void HeadlessFrontEnd::Sleep(int64_t deadline) {
  // A deadline already past leaves the clock alone, so time never runs backwards here.
  if (deadline > clock_) clock_ = deadline;
}

void HeadlessFrontEnd::WaitInput(WaitKind, int64_t) {
  for (;;) {
    if (next_ >= options_.script.size()) {
      // Finish comes first so that the exit snapshot and the end line are written before PcEnd.
      Finish(3);
      PcEnd(3, "bcnews: the key script is used up while the program waits for input");
    }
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
    // A step that only takes snapshots delivers no input, so the next step follows at once.
    if (delivered) return;
  }
}

void HeadlessFrontEnd::Trace(const std::string& line) {
  if (!trace_) return;
  std::fputs(line.c_str(), trace_);
  std::fputc('\n', trace_);
}

void HeadlessFrontEnd::Snap(const std::string& name) {
  std::string error;
  if (!WriteSnapshot(options_.snapFolder, name, &error))
    PcEnd(2, "bcnews: " + error);
  Trace("snap " + name);
}

void HeadlessFrontEnd::Finish(int status) {
  if (finished_) return;
  // Set before the work, so the first status stands and later calls do nothing.
  finished_ = true;
  std::string error;
  if (!options_.snapFolder.empty()) {
    if (!WriteSnapshot(options_.snapFolder, "exit", &error)) std::fprintf(stderr, "bcnews: %s\n", error.c_str());
    else Trace("snap exit");
  }
  Trace("end " + std::to_string(status));
}

void HeadlessFrontEnd::Close() {
  if (trace_) std::fclose(trace_);
  // Cleared so that a second Close, such as the destructor's, does not close the file again.
  trace_ = nullptr;
}
