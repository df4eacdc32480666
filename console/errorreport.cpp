// The error report and the memory kept for strings.
#include "console/errorreport.h"

#include <cstdio>

#include "console/console.h"
#include "console/internal.h"
#include "platform/pc.h"

namespace {

constexpr int kErrorStatus = 1;                // the exit status after a failure
constexpr int64_t kReportPause = 500'000'000;  // before the keys are discarded: 0.5 s
constexpr char kHitAnyKey[] = "Hit any key to return to system";

// Messages by RunError, in its order.
constexpr const char* kMessages[] = {
    "File not found",          // FileNotFound
    "Path/File access error",  // PathFileAccess
    "Permission denied",       // PermissionDenied
    "Illegal function call",   // IllegalFunctionCall
    "Out of string space",     // OutOfStringSpace
};

}  // namespace

RunError RunErrorOfCode(int extendedError) {
  switch (extendedError) {
    case 5: return RunError::PathFileAccess;
    case 32:
    case 33: return RunError::PermissionDenied;
    default: return RunError::FileNotFound;
  }
}

const char* ErrorMessage(RunError error) { return kMessages[size_t(error)]; }

std::string ErrorReportText(RunError error, const ErrorSite& site) {
  char text[96];
  // The precision in %-8.8s cuts a longer module name as well as padding a short one, so the
  // longest line is 22 + 11 + 8 + 12 + 9 = 62 characters and fits text.
  std::snprintf(text, sizeof text, "%s in module %-8.8s at address %04X:%04X", ErrorMessage(error), site.module,
                unsigned(site.segment), unsigned(site.offset));
  return text;
}

void ReportError(RunError error, const ErrorSite& site) {
  std::string text = ErrorReportText(error, site);
  // A read failure arrives here with the file still open; after a failed open this does nothing.
  CloseText();
  LineEndWholeScreen();
  WriteKeepingColours(text);
  LineEndWholeScreen();
  if (PcIsConsole()) {
    // The cursor already stands at column 1, so this leaves one empty row above the prompt.
    LineEndWholeScreen();
    WriteKeepingColours(kHitAnyKey);
    // Keys struck during the pause are still queued when it ends, so discarding comes after it;
    // otherwise one of them would satisfy ReadOneKey at once.
    PcSleepUntil(PcNow() + kReportPause);
    DiscardWaitingKeys();
    ReadOneKey();
    LineEndWholeScreen();
  }
  PcEnd(kErrorStatus, text);
}

void CheckStringSpace(int64_t bytesHeld, const ErrorSite& site) {
  // Exactly 1,048,576 bytes still fit; one more ends the program.
  if (bytesHeld > kStringSpace) ReportError(RunError::OutOfStringSpace, site);
}
