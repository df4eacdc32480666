// The headless front-end: no terminal, a virtual clock, keys from a script
// delivered one step each time the program waits for input, snapshots and a
// trace of the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/pc.h"
#include "frontends/headless/keyscript.h"
#include "render/outfile.h"
#include "render/recorder.h"

constexpr char kExitSnapshot[] = "exit";  // the snapshot written at the run's end

struct HeadlessOptions {
  std::vector<ScriptStep> script;     // the parsed key script
  std::string snapFolder;             // where snap: and exit snapshots go; empty: no exit snapshot
  std::string traceFile;              // the run's trace; empty: none
  FrameRecorder* recorder = nullptr;  // records every presented frame; none: nullptr. Not owned
};

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(HeadlessOptions options);
  ~HeadlessFrontEnd() override;
  bool Open(std::string* error);  // opens the trace file

  int64_t Now() override { return clock_; }
  void Present() override;
  void Sleep(int64_t deadline) override;
  void WaitInput(WaitKind kind, int64_t deadline) override;
  void Trace(const std::string& line) override;
  void Close() override;

  // At the program's end: the exit snapshot (with a snapshot folder), the
  // trace's last line and the trace closed. Returns the status to exit with:
  // the program's, or 2 when a snapshot or the trace could not be written
  // (the reason is on standard error). The same answer the second time.
  int Finish(int status);

 private:
  void Snap(const std::string& name);
  void TraceFailed(int why, bool endRun);
  bool CloseTrace();  // false when the trace could not be written whole

  HeadlessOptions options_;
  size_t next_ = 0;                    // next step of the script
  int64_t clock_ = 0;                  // virtual nanoseconds since the start
  int64_t keyPauses_ = 0;              // the recording's time ahead of the clock: kRecordedKeyPause per key delivered
  int frames_ = 0;                     // frames presented
  uint8_t last_[kTextCells * 2] = {};  // the text page of the last frame
  OutFile trace_;                      // the trace, while it is kept
  bool traceFailed_ = false;           // a write of the trace failed, and was reported
  bool finished_ = false;              // the exit snapshot has been written
  int status_ = 0;                     // Finish's answer
};
